// The program's line files: "history.dat" (the history), "variables.txt"
// (the user variables) and "const.dat" (the constants). One input is one
// file, loaded and saved by each. The promises: the saved file holds every
// line of the input that is text and has what its format needs (" = ", a
// name, an ID) byte for byte, in order, with CR LF line ends; when a line was
// left out, the old file is kept beside the new one; loading what was saved
// and saving again changes nothing; a constant's line comes back as it was
// read. The length of the input chooses the decimal separator.
#include "core/uConstants.h"
#include "core/uVariableManager.h"
#include "fuzz/FuzzFiles.h"
#include "platform/Classes.h"
#include "platform/SysUtils.h"
#include "shell/uHistoryModel.h"

#include <cstddef>
#include <cstdint>
#include <functional>

namespace {

// A line of blanks and tabs only holds nothing; a reader skips it.
bool Blank(const QByteArray &Line)
{
    for (const char c : Line)
        if (c != ' ' && c != '\t')
            return false;
    return true;
}

// The lines of Input a reader keeps: text, not blank, and usable.
QList<QByteArray> KeptLines(const QByteArray &Input, const std::function<bool(const QString &)> &Usable)
{
    QList<QByteArray> kept;
    for (const QByteArray &line : TextLines(FileLines(Input, false)))
        if (!Blank(line) && Usable(DecodeUtf8Lossless(line)))
            kept.append(line);
    return kept;
}

// Whether a reader leaves a line of Input out.
bool LeavesOut(const QByteArray &Input, const std::function<bool(const QString &)> &Usable)
{
    qsizetype lines = 0;
    for (const QByteArray &line : FileLines(Input, false))
        if (!Blank(line))
            ++lines;
    return KeptLines(Input, Usable).size() != lines;
}

// Load from the scratch file Name, save to Name + ".saved"; the saved bytes.
template <class List>
QByteArray RoundTrip(List &L, const QString &Name)
{
    L.LoadFromFile(ScratchFile(Name));
    L.SaveToFile(ScratchFile(Name + QStringLiteral(".saved")));
    return ReadScratch(Name + QStringLiteral(".saved"));
}

template <class List>
void CheckKept(List &L, const QByteArray &Input, const QString &Name,
               const std::function<bool(const QString &)> &Usable)
{
    WriteScratch(Name, Input);
    // Saved in place, as the program does, so that a damaged file is kept.
    L.LoadFromFile(ScratchFile(Name));
    L.SaveToFile(ScratchFile(Name));
    const QByteArray saved = ReadScratch(Name);
    Check(saved == CrLfFile(KeptLines(Input, Usable)), "a line file did not keep its lines byte for byte", Name);
    CheckOldFileKept(Name, Input, LeavesOut(Input, Usable));
    Check(RoundTrip(L, Name) == saved, "saving a saved file changed it", Name);
}

bool HistoryLine(const QString &Line)
{
    return Line.contains(QStringLiteral(" = "));
}

bool VariableLine(const QString &Line)
{
    return Line.indexOf(u'=') > 0;
}

bool ConstantLine(const QString &Line)
{
    return Line.startsWith(u'$');
}

void Constants(const QByteArray &Input)
{
    WriteScratch(QStringLiteral("const.dat"), Input);
    TStringList lines;
    lines.LoadLinesFromFile(ScratchFile(QStringLiteral("const.dat")), ConstantLine);
    QList<TConstantLine> constants;
    ReadConstantFile(ScratchFile(QStringLiteral("const.dat")), constants);
    Check(constants.size() == lines.Count(), "the constants file gives other lines than the reader keeps");
    TStringList written;
    const QChar other = DecimalSeparator == u'.' ? u',' : u'.';
    for (const QString &line : lines.Lines()) {
        const TConstantLine constant = ReadConstantLine(line);
        const QString text = ConstantLineText(constant);
        const TConstantLine again = ReadConstantLine(text);
        Check(again.Id == constant.Id && again.Description == constant.Description && again.Value == constant.Value
                  && again.Unit == constant.Unit,
              "a constant's line reads back otherwise", line);
        // A line of the program's own form comes back as it was.
        if (line.count(u'#') == 3 && !line.section(u'#', 2, 2).contains(other))
            Check(text == line, "a constant's line changed", line);
        written.Add(text);
    }
    written.SaveToFile(ScratchFile(QStringLiteral("const.dat")));
    CheckOldFileKept(QStringLiteral("const.dat"), Input, LeavesOut(Input, ConstantLine));
    TStringList reread;
    reread.LoadLinesFromFile(ScratchFile(QStringLiteral("const.dat")), ConstantLine);
    Check(reread.Lines() == written.Lines(), "the saved constants read back otherwise");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 65536)
        return 0;
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    DecimalSeparator = (size & 1) ? u',' : u'.';
    THistoryModel history;
    CheckKept(history, input, QStringLiteral("history.dat"), HistoryLine);
    Check(history.Count() == KeptLines(input, HistoryLine).size(), "the history lost lines when loaded");
    CheckKept(*TVariableManager::Instance(), input, QStringLiteral("variables.txt"), VariableLine);
    Constants(input);
    TVariableManager::FreeInstance();
    DecimalSeparator = u'.';
    return 0;
}
