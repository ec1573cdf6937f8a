// The INI layer as the program uses it. One input is one file, taken as
// "settings.ini" (the settings read at start, then the save at exit), as
// "programState.ini" (the calculator state, then its save) and as a language
// file (its header and the translator's look-ups), and then written once
// more with one value. The promises: every value read lies in its range,
// every written value reads back, every line of text the writes do not touch
// stays byte for byte (a line that is no text is left out, and the old file
// is kept beside the new one), and look-ups find every key as the file
// lists it.
#include "core/uProgramSettings.h"
#include "core/uProgramState.h"
#include "fuzz/FuzzFiles.h"
#include "platform/IniFiles.h"
#include "platform/SysUtils.h"
#include "shell/uProgramTranslator.h"
#include "shell/uTranslationFileInfo.h"

#include <QSet>

#include <cstddef>
#include <cstdint>

namespace {

// A line's section or key name as the reader finds it, folded; empty for
// other lines.
struct TLineName
{
    // Set for a line whose trimmed text starts with "[", whose Name is then the text up to the
    // first "]", or to the line's end when it has none.
    bool Header = false;
    QString Name;
};

// Gives a section header's name or a key's name, trimmed and case-folded; a line that starts with
// ";" or holds no "=" gives an empty Name, which CheckOtherLinesKept treats as never written.
// Example: "  Top = 5" gives Name "top" with Header false.
TLineName NameOf(const QByteArray &Line)
{
    // Read as the program reads a line: a byte-order mark that starts it is
    // a character of it, which QString::fromUtf8 would drop.
    const QString text = DecodeUtf8Lossless(Line);
    const QString trimmed = text.trimmed();
    TLineName n;
    if (trimmed.startsWith(u'[')) {
        n.Header = true;
        const qsizetype close = trimmed.indexOf(u']');
        // For "[Settings]" close is 9, so mid(1, 8) is "Settings", folded to "settings"; with no
        // "]" the length -1 takes the rest of the line.
        n.Name = trimmed.mid(1, close < 0 ? -1 : close - 1).trimmed().toCaseFolded();
    } else if (!trimmed.startsWith(u';') && trimmed.contains(u'=')) {
        // The key is everything before the first "=", so a line "=x" gives an empty Name.
        n.Name = trimmed.left(trimmed.indexOf(u'=')).trimmed().toCaseFolded();
    }
    return n;
}

// After holds Before's lines of text in their order, except that lines of
// the written keys may have changed and lines of written keys and headers of
// written sections may have come in.
void CheckOtherLinesKept(const QByteArray &Before, const QByteArray &After, const QSet<QString> &Keys,
                         const QSet<QString> &Sections)
{
    // Before keeps only its text lines, because the reader leaves the others out and they are not
    // expected in the saved file; After is taken whole.
    const QList<QByteArray> before = TextLines(FileLines(Before));
    const QList<QByteArray> after = FileLines(After);
    // A key line counts as written when its name is in Keys, whatever section it stands in, so a
    // same-named key in an unwritten section may change too.
    const auto written = [&](const QByteArray &Line) {
        const TLineName n = NameOf(Line);
        return !n.Name.isEmpty() && (n.Header ? Sections.contains(n.Name) : Keys.contains(n.Name));
    };
    // i is the next line of Before that After must still show; After is walked once, in order.
    qsizetype i = 0;
    for (const QByteArray &line : after) {
        if (i < before.size() && line == before.at(i)) {
            ++i;
        } else if (i < before.size() && written(before.at(i)) && written(line) && !NameOf(line).Header) {
            ++i; // a written key's new value
        } else if (!written(line)) {
            Fail("a line the writes did not touch changed", QString::fromUtf8(line));
        }
    }
    // Every line of Before must have been used up; before.value(i) gives an empty detail when i is
    // past the end.
    Check(i == before.size(), "a line the writes did not touch is gone", QString::fromUtf8(before.value(i)));
}

// Folded the same way NameOf folds, so the look-ups in CheckOtherLinesKept match names whatever
// their letter case.
QSet<QString> Folded(std::initializer_list<const char *> Names)
{
    QSet<QString> set;
    for (const char *name : Names)
        set.insert(QString::fromLatin1(name).toCaseFolded());
    return set;
}

// The fields the exit save writes, as "name=value" texts.
QStringList SavedFields(const KProgramSettings &S)
{
    // Booleans as "0" or "1".
    const auto b = [](bool v) { return QString::number(int(v)); };
    QStringList f{"Center=" + b(S.Center),
                  "OnTop=" + b(S.OnTop),
                  "SaveMemoryData=" + b(S.SaveMemoryData),
                  "SaveHistory=" + b(S.SaveHistory),
                  "CheckUpdatesAtStart=" + b(S.CheckUpdatesAtStart),
                  "LanguageFile=" + S.LanguageFile,
                  "SaveVariables=" + b(S.SaveVariables),
                  "CopyResultToClipboard=" + b(S.CopyResultToClipboard),
                  "UID=" + S.UID,
                  "InsertAfterCalculation=" + QString::number(S.InsertAfterCalculation),
                  "DecimalSeparator=" + QString::number(S.DecimalSeparator),
                  "ComplexNumberFormat=" + QString::number(S.ComplexNumberFormat),
                  "RememberLastState=" + b(S.RememberLastState),
                  "ScientificNotation=" + b(S.ScientificNotation),
                  "AllowOnlyOneInstance=" + b(S.AllowOnlyOneInstance),
                  "CloseParentheses=" + b(S.CloseParentheses)};
    // Top and Left are listed only when the window is not centred, and Data only when memory is
    // saved, so the lists of both loads line up index by index.
    if (!S.Center)
        f << "Top=" + QString::number(S.Top) << "Left=" + QString::number(S.Left);
    if (S.SaveMemoryData)
        f << "Data=" + S.MemoryData;
    return f;
}

void Settings(const QByteArray &Input)
{
    WriteScratch(QStringLiteral("settings.ini"), Input);
    const QString file = ScratchFile(QStringLiteral("settings.ini"));
    // Freed first, so that Load starts from a fresh object and not from the previous input's
    // values.
    KProgramSettings::FreeInstance();
    KProgramSettings *settings = KProgramSettings::Instance();
    {
        TIniFile ini(file);
        settings->Load(&ini);
        // Load must clamp InsertAfterCalculation and DecimalSeparator to 0..2 and
        // ComplexNumberFormat to 0..1 whatever the file holds.
        Check(settings->InsertAfterCalculation <= 2 && settings->DecimalSeparator <= 2
                  && settings->ComplexNumberFormat <= 1,
              "a setting out of its range");
        try {
            settings->Save(&ini);
        } catch (const EIniFileException &) {
            // A save that throws must leave the file exactly as the input wrote it; the remaining
            // checks are skipped.
            Check(ReadScratch(QStringLiteral("settings.ini")) == Input, "a failed save changed the file");
            return;
        }
    }
    // Some line of the input was left out exactly when it holds a line that is not text.
    const bool leftOut = TextLines(FileLines(Input)).size() != FileLines(Input).size();
    CheckOldFileKept(QStringLiteral("settings.ini"), Input, leftOut);
    CheckOtherLinesKept(Input, ReadScratch(QStringLiteral("settings.ini")),
                        Folded({"Center", "Top", "Left", "OnTop", "SaveMemoryData", "Data", "SaveHistory",
                                "CheckUpdatesAtStart", "LanguageFile", "SaveVariables", "CopyResultToClipboard", "UID",
                                "InsertAfterCalculation", "DecimalSeparator", "ComplexNumberFormat",
                                "RememberLastState", "ScientificNotation", "AllowOnlyOneInstance", "CloseParentheses"}),
                        Folded({"MainForm", "Settings", "Memory"}));

    // The round trip: the fields as saved, then a fresh object loaded from the saved file;
    // again.value(k) is empty when a field is missing, which fails the check.
    const QStringList saved = SavedFields(*settings);
    KProgramSettings::FreeInstance();
    TIniFile ini(file);
    KProgramSettings::Instance()->Load(&ini);
    const QStringList again = SavedFields(*KProgramSettings::Instance());
    for (qsizetype k = 0; k < saved.size(); ++k)
        Check(again.value(k) == saved.at(k), "a saved setting reads back otherwise", saved.at(k));
}

void State(const QByteArray &Input)
{
    WriteScratch(QStringLiteral("programState.ini"), Input);
    const QString file = ScratchFile(QStringLiteral("programState.ini"));
    KProgramState *state = KProgramState::StartUp();
    // Defaults first, so every value the file lacks has a known value before loading.
    state->SetDefaults();
    state->LoadFromFile(file);
    // ModuloBase below 2 counts as out of range.
    Check(IsNumberSet(state->NumberSet) && IsAngleMode(state->AngleMode) && IsNumeralSystem(state->NumeralSystem)
              && state->ModuloBase >= 2,
          "a state value out of its range");
    try {
        state->SaveToFile(file);
    } catch (const EIniFileException &) {
        Check(ReadScratch(QStringLiteral("programState.ini")) == Input, "a failed save changed the file");
        return;
    }
    const bool leftOut = TextLines(FileLines(Input)).size() != FileLines(Input).size();
    CheckOldFileKept(QStringLiteral("programState.ini"), Input, leftOut);
    CheckOtherLinesKept(
        Input, ReadScratch(QStringLiteral("programState.ini")),
        Folded({"NumberSet", "ModuloBase", "AngleMode", "NumeralSystem", "Hyp", "Fractions", "Decimals"}),
        Folded({"ProgramState"}));
    // A second load of the saved file, after SetDefaults, must give each field that state holds.
    KProgramState *again = KProgramState::Current();
    again->SetDefaults();
    again->LoadFromFile(file);
    Check(again->NumberSet == state->NumberSet && again->ModuloBase == state->ModuloBase
              && again->AngleMode == state->AngleMode && again->NumeralSystem == state->NumeralSystem
              && again->Hyp == state->Hyp && again->Fractions == state->Fractions && again->Decimals == state->Decimals,
          "the saved state reads back otherwise");
}

bool Ascii(const QString &S)
{
    for (const QChar c : S)
        if (c.unicode() > 127)
            return false;
    return true;
}

// Flips the case of each character, e.g. "Ab1" becomes "aB1".
QString SwapCase(const QString &S)
{
    QString r = S;
    for (QChar &c : r)
        c = c.isUpper() ? c.toLower() : c.toUpper();
    return r;
}

void Language(const QByteArray &Input)
{
    // WriteScratch creates the "lang" folder on first use.
    WriteScratch(QStringLiteral("lang/xx.txt"), Input);
    const QString file = ScratchFile(QStringLiteral("lang/xx.txt"));
    TTranslationFileInfo info;
    info.LoadFromFile(file);
    Check(info.LanguageIsoCode.size() <= 255, "a language code longer than 255 characters");

    TProgramTranslator *translator = TProgramTranslator::Instance();
    // The input is at most 65536 bytes, and LoadFile must accept it.
    Check(translator->LoadFile(file), "a small language file was refused");
    const TIniFile ini(file, MaxLanguageFileSize);
    QStringList sections;
    ini.ReadSections(sections);
    // A sentinel default: the check below lets a key return it only when the file itself holds
    // that value.
    const QString missing = QStringLiteral("\x01");
    // At most 30 sections and 30 keys each, to bound the work per input.
    for (const QString &section : sections.mid(0, 30)) {
        QStringList keys;
        ini.ReadSection(section, keys);
        const TTranslationGroup texts;
        for (const QString &key : keys.mid(0, 30)) {
            const QString value = translator->Translate(section, key, missing);
            Check(value != missing || ini.ReadString(section, key, QString()) == missing, "a listed key is not found",
                  section + u'/' + key);
            Check(value.size() <= 2047, "a value longer than 2047 characters");
            // Only ASCII names are swapped, since Unicode case folding need not map back one to
            // one.
            if (Ascii(section) && Ascii(key))
                Check(translator->Translate(SwapCase(section), SwapCase(key), missing) == value,
                      "a look-up depends on letter case", section + u'/' + key);
        }
    }
    // A key beginning with "\x02" is taken as absent, so the default must come back.
    Check(translator->Translate(QStringLiteral("Common"), QStringLiteral("\x02none"), QStringLiteral("d")) == "d",
          "a missing key does not give the default");
    // Freed so the next input's language file is loaded into a new translator.
    TProgramTranslator::FreeInstance();
}

// One more write into the settings file: a value that reading could change.
void OneWrite(const QByteArray &Input, uint8_t Choice)
{
    // The last entry's section "New" exercises a write that has to add a section.
    static const struct
    {
        const char *Section, *Key;
    } keys[] = {{"Settings", "UID"}, {"MainForm", "Top"}, {"Memory", "Data"}, {"Common", "Close"}, {"New", "Key"}};
    static const QString values[] = {
        QStringLiteral("plain"),      QStringLiteral(" padded "),   QStringLiteral("\"quoted\""),
        QStringLiteral("a=b;[c]"),    QString::fromUtf8("Zavrieť"), QString(3000, u'x'),
        QStringLiteral("two\nlines"),
    };
    // Choice picks the key by Choice % 5 and the value by Choice / 5 % 7; e.g. 12 gives
    // Memory/Data with "\"quoted\"".
    const auto &key = keys[Choice % std::size(keys)];
    const QString &value = values[Choice / std::size(keys) % std::size(values)];
    // What reading should give: at most 2047 characters, with a newline turned into a space, so
    // the 3000 "x" read back as 2047.
    QString expected = value.left(2047);
    expected.replace(u'\n', u' ');

    WriteScratch(QStringLiteral("write.ini"), Input);
    const QString file = ScratchFile(QStringLiteral("write.ini"));
    try {
        // A temporary TIniFile does the single write; a fresh one reads it back below.
        TIniFile(file).WriteString(QLatin1String(key.Section), QLatin1String(key.Key), value);
    } catch (const EIniFileException &) {
        Check(ReadScratch(QStringLiteral("write.ini")) == Input, "a failed write changed the file");
        return;
    }
    Check(TIniFile(file).ReadString(QLatin1String(key.Section), QLatin1String(key.Key), QString()) == expected,
          "a written value reads back otherwise", QLatin1String(key.Section) + u'/' + QLatin1String(key.Key));
    CheckOldFileKept(QStringLiteral("write.ini"), Input, TextLines(FileLines(Input)).size() != FileLines(Input).size());
    // Only the written key and its section may differ from the input.
    CheckOtherLinesKept(Input, ReadScratch(QStringLiteral("write.ini")), Folded({key.Key}), Folded({key.Section}));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Larger inputs are skipped.
    if (size > 65536)
        return 0;
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    Settings(input);
    State(input);
    Language(input);
    // The last byte chooses the write; an empty input uses 0.
    OneWrite(input, size ? data[size - 1] : 0);
    // Singletons and the global separator are reset so that the next input starts from the same
    // state.
    KProgramSettings::FreeInstance();
    KProgramState::FreeInstances();
    DecimalSeparator = u'.';
    return 0;
}
