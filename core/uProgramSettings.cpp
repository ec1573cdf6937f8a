/*
 * Holds the user's options in one process-wide object, gives them defaults, reads them from an INI
 * file and writes them back, and sets the run-time decimal separator from a stored mode. The
 * constructor captures the system's separator before SetDefaults so that mode 0 can restore it
 * later. Load reads each key with the current field as its fallback and accepts the three numeric
 * modes only inside their ranges. Save writes every key through WriteIniAtomically. Within this
 * file, SetDecimalSeparator is the only method that changes the global ::DecimalSeparator.
 */
#include "core/uProgramSettings.h"

#include "platform/IniFiles.h"
#include "platform/SysUtils.h"

namespace {

// The single object: null until Instance first runs, and null again after FreeInstance.
KProgramSettings *TheInstance = nullptr;

// Section names shared by Load and Save, so that both use the same keys.
const QString MainForm = QStringLiteral("MainForm");
const QString Settings = QStringLiteral("Settings");
const QString Memory = QStringLiteral("Memory");

} // namespace

KProgramSettings::KProgramSettings()
{
    // The run-time separator does not start as the system's here, so the
    // system's own is asked for directly.
    SystemDecimalSeparator = ::SystemDecimalSeparator();
    SetDefaults();
    LanguageFile.clear();
}

KProgramSettings *KProgramSettings::Instance()
{
    return SingleInstance(TheInstance, [] { return new KProgramSettings(); });
}

void KProgramSettings::FreeInstance()
{
    FreeSingleInstance(TheInstance);
}

// DecimalSeparator is set to 0 here without calling SetDecimalSeparator, so the run-time character
// stays as it is until that setter runs.
void KProgramSettings::SetDefaults()
{
    Center = true;
    Top = 100;
    Left = 100;
    OnTop = false;
    SaveMemoryData = false;
    MemoryData = QStringLiteral("0");
    SaveHistory = true;
    SaveVariables = false;
    CheckUpdatesAtStart = true;
    CopyResultToClipboard = false;
    InsertAfterCalculation = 1;
    DecimalSeparator = 0;
    ComplexNumberFormat = 1;
    RememberLastState = false;
    ScientificNotation = false;
    AllowOnlyOneInstance = false;
    CloseParentheses = true;
}

TImaginaryUnit KProgramSettings::ImaginaryUnit() const
{
    // Any format other than 0 picks "j" with the flag set; for example, format 1 yields "5+j6" and
    // format 0 yields "5+6i".
    if (ComplexNumberFormat != 0)
        return TImaginaryUnit{u'j', true};
    return TImaginaryUnit{u'i', false};
}

void KProgramSettings::SetDecimalSeparator(quint8 Mode)
{
    DecimalSeparator = Mode;
    // Mode is stored before the switch. An out-of-range Mode such as 3 is therefore kept in
    // DecimalSeparator, and saved later, while the run-time character stays unchanged.
    switch (Mode) {
    // Mode 0 uses the character captured when this object was constructed, not one asked of the
    // system now.
    case 0:
        ::DecimalSeparator = SystemDecimalSeparator;
        break;
    case 1:
        ::DecimalSeparator = QChar(u'.');
        break;
    case 2:
        ::DecimalSeparator = QChar(u',');
        break;
    default:
        break;
    }
}

void KProgramSettings::Load(TIniFile *Ini)
{
    if (!Ini)
        return;
    // The group object lives until Load returns, so it spans every read below.
    const TIniReadGroup group(*Ini);
    Center = Ini->ReadBool(MainForm, QStringLiteral("Center"), Center);
    Top = Ini->ReadInteger(MainForm, QStringLiteral("Top"), Top);
    Left = Ini->ReadInteger(MainForm, QStringLiteral("Left"), Left);
    OnTop = Ini->ReadBool(MainForm, QStringLiteral("OnTop"), OnTop);

    SaveMemoryData = Ini->ReadBool(Settings, QStringLiteral("SaveMemoryData"), SaveMemoryData);
    // Data is read whatever SaveMemoryData says; a file without the key leaves MemoryData
    // unchanged.
    MemoryData = Ini->ReadString(Memory, QStringLiteral("Data"), MemoryData);

    SaveHistory = Ini->ReadBool(Settings, QStringLiteral("SaveHistory"), SaveHistory);
    CheckUpdatesAtStart = Ini->ReadBool(Settings, QStringLiteral("CheckUpdatesAtStart"), CheckUpdatesAtStart);
    LanguageFile = Ini->ReadString(Settings, QStringLiteral("LanguageFile"), LanguageFile);
    SaveVariables = Ini->ReadBool(Settings, QStringLiteral("SaveVariables"), SaveVariables);
    CopyResultToClipboard = Ini->ReadBool(Settings, QStringLiteral("CopyResultToClipboard"), CopyResultToClipboard);

    // UID falls back to "none" rather than to its current value, so a file without the key always
    // resets it.
    UID = Ini->ReadString(Settings, QStringLiteral("UID"), QStringLiteral("none"));

    // The numeric modes are read as ints and kept only inside their ranges. For example,
    // InsertAfterCalculation=5 in the file leaves the current value. A separator of 1 goes through
    // SetDecimalSeparator, so the run-time character becomes "." as well.
    const int insert = Ini->ReadInteger(Settings, QStringLiteral("InsertAfterCalculation"), InsertAfterCalculation);
    if (insert >= 0 && insert <= 2)
        InsertAfterCalculation = quint8(insert);
    const int separator = Ini->ReadInteger(Settings, QStringLiteral("DecimalSeparator"), DecimalSeparator);
    if (separator >= 0 && separator <= 2)
        SetDecimalSeparator(quint8(separator));
    const int complexFormat = Ini->ReadInteger(Settings, QStringLiteral("ComplexNumberFormat"), ComplexNumberFormat);
    if (complexFormat >= 0 && complexFormat <= 1)
        ComplexNumberFormat = quint8(complexFormat);

    RememberLastState = Ini->ReadBool(Settings, QStringLiteral("RememberLastState"), RememberLastState);
    ScientificNotation = Ini->ReadBool(Settings, QStringLiteral("ScientificNotation"), ScientificNotation);
    AllowOnlyOneInstance = Ini->ReadBool(Settings, QStringLiteral("AllowOnlyOneInstance"), AllowOnlyOneInstance);
    CloseParentheses = Ini->ReadBool(Settings, QStringLiteral("CloseParentheses"), CloseParentheses);
}

void KProgramSettings::Save(TIniFile *Ini) const
{
    if (!Ini)
        return;
    // The writes go to the TIniFile that WriteIniAtomically hands to the lambda; Ini itself is
    // used only for its file name.
    WriteIniAtomically(Ini->FileName(), [this](TIniFile &ini) {
        // Top and Left are written only when the window is not centred.
        if (!Center) {
            ini.WriteBool(MainForm, QStringLiteral("Center"), false);
            ini.WriteInteger(MainForm, QStringLiteral("Top"), Top);
            ini.WriteInteger(MainForm, QStringLiteral("Left"), Left);
        } else {
            // The last position stays in the file for a later uncentred start.
            ini.WriteBool(MainForm, QStringLiteral("Center"), true);
        }
        ini.WriteBool(MainForm, QStringLiteral("OnTop"), OnTop);

        // With SaveMemoryData false, the Data key is not written, so the memory contents are not
        // stored.
        if (SaveMemoryData) {
            ini.WriteBool(Settings, QStringLiteral("SaveMemoryData"), true);
            ini.WriteString(Memory, QStringLiteral("Data"), MemoryData);
        } else {
            ini.WriteBool(Settings, QStringLiteral("SaveMemoryData"), false);
        }

        ini.WriteBool(Settings, QStringLiteral("SaveHistory"), SaveHistory);
        ini.WriteBool(Settings, QStringLiteral("CheckUpdatesAtStart"), CheckUpdatesAtStart);
        ini.WriteString(Settings, QStringLiteral("LanguageFile"), LanguageFile);
        ini.WriteBool(Settings, QStringLiteral("SaveVariables"), SaveVariables);
        ini.WriteBool(Settings, QStringLiteral("CopyResultToClipboard"), CopyResultToClipboard);
        // UID is written back as it was read, so a missing key becomes "none" in the file after
        // the next save.
        ini.WriteString(Settings, QStringLiteral("UID"), UID);
        ini.WriteInteger(Settings, QStringLiteral("InsertAfterCalculation"), InsertAfterCalculation);
        // The stored mode number is written, not the run-time character it chose.
        ini.WriteInteger(Settings, QStringLiteral("DecimalSeparator"), DecimalSeparator);
        ini.WriteInteger(Settings, QStringLiteral("ComplexNumberFormat"), ComplexNumberFormat);
        ini.WriteBool(Settings, QStringLiteral("RememberLastState"), RememberLastState);
        ini.WriteBool(Settings, QStringLiteral("ScientificNotation"), ScientificNotation);
        ini.WriteBool(Settings, QStringLiteral("AllowOnlyOneInstance"), AllowOnlyOneInstance);
        ini.WriteBool(Settings, QStringLiteral("CloseParentheses"), CloseParentheses);
    });
}
