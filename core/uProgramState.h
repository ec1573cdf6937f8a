#pragma once
// The calculator mode that every calculation reads. There are exactly two
// states: instance 0 is the live one (Current: the main window's, which every
// calculation started there is made with), instance 1 the start-up state
// (StartUp) that the preferences edit and "programState.ini" holds.
#include "core/uModes.h"
#include "core/uSingleton.h"
#include "platform/IOUtils.h"

#include <QString>
#include <QtGlobal>

class KProgramState : public TSingleton
{
public:
    bool JustCalculated = false; // right after a calculation showed its result
    TNumberSet NumberSet = NumberSet::Real;
    quint8 ModuloBase = 5;
    TAngleMode AngleMode = AngleMode::Degrees;
    TNumeralSystem NumeralSystem = NumeralSystem::Decimal;
    QString Ans;            // previous result, never saved
    QString LastExpression; // expression that produced Ans, never saved
    // The result the last calculation wrote Ans from, never saved: a change
    // of numeral system shows the answer again from it, not from the
    // rounded digits of Ans. It belongs to Ans only while Ans is ShownAs
    // (whatever else sets Ans leaves it behind).
    struct TAnswerValue
    {
        QString Result; // the evaluator's result in decimal, "" for none
        TNumberSet NumberSet = NumberSet::Real;
        bool Fractions = false;
        QString ShownAs;
    };
    TAnswerValue AnsValue;
    bool Hyp = false;
    bool Fractions = false;
    quint8 Decimals = 6;

    static constexpr quint8 CurrentIndex = 0;
    static constexpr quint8 StartUpIndex = 1;
    // Instance 0 or 1 (created on first use with defaults), nullptr for any
    // other index.
    static KProgramState *GetInstance(quint8 Index);
    // The live state and the start-up state.
    static KProgramState *Current() { return GetInstance(CurrentIndex); }
    static KProgramState *StartUp() { return GetInstance(StartUpIndex); }
    // Destroys both instances; the next GetInstance creates them afresh.
    static void FreeInstances();

    void SetDefaults();
    // Copies every field from instance FromIndex; nothing when that is this
    // object or the index names no instance.
    void Assign(quint8 FromIndex);
    // 2, 8, 10 or 16 for NumeralSystem; 10 for a number that names none.
    int GetRadix() const;

    // Section "ProgramState". A missing or unreadable file, a missing key or
    // a value out of range leaves the field as it was. What reading came to
    // is returned.
    TFileReading LoadFromFile(const QString &FileName);
    // Writes the saved fields; raises EIniFileException when the file cannot
    // be written, in which case the old file stays as it was.
    void SaveToFile(const QString &FileName) const;

protected:
    KProgramState();
    ~KProgramState() override = default;
};
