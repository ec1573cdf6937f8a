/*
 * Keeps the calculator's modes in two lazily created objects, the live state and the start-up
 * state, held at slots 0 and 1 of a static array. GetInstance creates each on first use, and
 * FreeInstances destroys both. Assign copies either one into the other. LoadFromFile and
 * SaveToFile carry the mode fields, Hyp, Fractions and Decimals through the "ProgramState"
 * section. JustCalculated, Ans, LastExpression and AnsValue stay in memory only.
 */
#include "core/uProgramState.h"

#include "platform/IniFiles.h"

namespace {

// Slot 0 holds Current and slot 1 holds StartUp; each is null until its first GetInstance and
// again after FreeInstances.
KProgramState *Instances[2] = {nullptr, nullptr};

const QString Section = QStringLiteral("ProgramState");

} // namespace

KProgramState::KProgramState()
{
    SetDefaults();
}

KProgramState *KProgramState::GetInstance(quint8 Index)
{
    // Index is unsigned, so only values above 1 are out of range; for example, GetInstance(2)
    // returns nullptr and creates nothing.
    if (Index > 1)
        return nullptr;
    return SingleInstance(Instances[Index], [] { return new KProgramState(); });
}

void KProgramState::FreeInstances()
{
    for (KProgramState *&p : Instances)
        FreeSingleInstance(p);
}

void KProgramState::SetDefaults()
{
    JustCalculated = false;
    NumberSet = NumberSet::Real;
    ModuloBase = 5;
    AngleMode = AngleMode::Degrees;
    NumeralSystem = NumeralSystem::Decimal;
    Ans.clear();
    LastExpression.clear();
    AnsValue = TAnswerValue();
    Hyp = false;
    Fractions = false;
    Decimals = 6;
}

void KProgramState::Assign(quint8 FromIndex)
{
    // Because the source is fetched through GetInstance, it is created with defaults if it did not
    // exist yet.
    const KProgramState *from = GetInstance(FromIndex);
    if (!from || from == this)
        return;
    JustCalculated = from->JustCalculated;
    NumberSet = from->NumberSet;
    ModuloBase = from->ModuloBase;
    AngleMode = from->AngleMode;
    NumeralSystem = from->NumeralSystem;
    Ans = from->Ans;
    LastExpression = from->LastExpression;
    AnsValue = from->AnsValue;
    Hyp = from->Hyp;
    Fractions = from->Fractions;
    Decimals = from->Decimals;
}

int KProgramState::GetRadix() const
{
    return RadixOf(NumeralSystem);
}

TFileReading KProgramState::LoadFromFile(const QString &FileName)
{
    // The INI reader gives the default for a missing or unreadable file or
    // key, and every default is the field's current value.
    const TIniFile ini(FileName);
    const TIniReadGroup group(ini);
    // read keeps a value only inside low..high and narrows it to quint8. For example,
    // ModuloBase=300 or ModuloBase=1 leaves the current 5.
    const auto read = [&](const char *key, quint8 current, int high, int low = 0) -> quint8 {
        const int v = ini.ReadInteger(Section, QString::fromLatin1(key), current);
        return (v >= low && v <= high) ? quint8(v) : current;
    };
    // readMode checks the number with the matching Is… function from uModes and casts it back to
    // the field's own enum type through decltype. For example, NumeralSystem=4 fails
    // IsNumeralSystem and keeps the current system.
    const auto readMode = [&](const char *key, auto current, bool (*names)(int)) {
        const int v = ini.ReadInteger(Section, QString::fromLatin1(key), current);
        return names(v) ? decltype(current)(v) : current;
    };
    NumberSet = readMode("NumberSet", NumberSet, IsNumberSet);
    AngleMode = readMode("AngleMode", AngleMode, IsAngleMode);
    NumeralSystem = readMode("NumeralSystem", NumeralSystem, IsNumeralSystem);
    // A modulus or a number of decimals beyond 0..255 cannot be held, so it
    // is ignored like every other value out of range. A modulus of 0 or 1
    // would make every residue 0 and every calculation a division by zero.
    ModuloBase = read("ModuloBase", ModuloBase, 255, 2);
    Hyp = ini.ReadBool(Section, QStringLiteral("Hyp"), Hyp);
    Fractions = ini.ReadBool(Section, QStringLiteral("Fractions"), Fractions);
    Decimals = read("Decimals", Decimals, 255);
    return ini.Reading();
}

void KProgramState::SaveToFile(const QString &FileName) const
{
    WriteIniAtomically(FileName, [this](TIniFile &ini) {
        // The enums are written as their stored numbers, which are the same ones LoadFromFile
        // range-checks.
        ini.WriteInteger(Section, QStringLiteral("NumberSet"), NumberSet);
        ini.WriteInteger(Section, QStringLiteral("ModuloBase"), ModuloBase);
        ini.WriteInteger(Section, QStringLiteral("AngleMode"), AngleMode);
        ini.WriteInteger(Section, QStringLiteral("NumeralSystem"), NumeralSystem);
        ini.WriteBool(Section, QStringLiteral("Hyp"), Hyp);
        ini.WriteBool(Section, QStringLiteral("Fractions"), Fractions);
        ini.WriteInteger(Section, QStringLiteral("Decimals"), Decimals);
    });
}
