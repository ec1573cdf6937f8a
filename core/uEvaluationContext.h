#pragma once
// What an evaluation reads besides its text, handed to it as one value: the
// number set, the angle unit, the numeral system, the modulus, the
// imaginary unit, the user constants and the user variables. The caller
// builds it: the controller from the live state, the graph with radians, a
// test with what it tests. Nothing of the engine reads the calculator's
// state on its own. (The decimal separator is the one process-wide setting
// every number text uses.)
//
// One evaluation, with the nested evaluations of its brackets, shares a
// TEvaluation: the context and what the outermost call leaves for the
// nested ones.
#include "core/KomplexneCisla.h"
#include "core/uModes.h"

#include <QChar>
#include <QtGlobal>

class TConstantList;
class KProgramState;
class TVariableManager;

struct TEvaluationContext
{
    TNumberSet NumberSet = NumberSet::Real;
    // Among real numbers, exact fractions where the text has no function.
    bool Fractions = false;
    TAngleMode AngleMode = AngleMode::Degrees;
    // Outside decimal the tokens keep every digit of a whole number.
    TNumeralSystem NumeralSystem = NumeralSystem::Decimal;
    // The modulus of modulo arithmetic.
    quint16 Modulus = 5;
    TImaginaryUnit ImaginaryUnit;
    // The "$" names; none known without them.
    const TConstantList *Constants = nullptr;
    // The user variables; none without them. A calculation registers the
    // names it meets there.
    TVariableManager *Variables = nullptr;

    // The number set, fractions, angle unit, numeral system and modulus of
    // State; the rest as given by default.
    static TEvaluationContext OfState(const KProgramState &State);
    // A calculation of the calculator as it stands, as the main window's
    // are made: the modes of the live state (KProgramState::Current), the
    // imaginary unit of the settings, the user variables and Constants.
    static TEvaluationContext Live(const TConstantList *Constants);

    quint8 Radix() const { return RadixOf(NumeralSystem); }
    // What a number may hold besides its digits and the separator: the
    // imaginary unit among complex numbers, nothing (the character 0)
    // elsewhere.
    QChar ExtraDigit() const { return NumberSet == NumberSet::Complex ? ImaginaryUnit.Char : QChar(u'\0'); }
};

struct TEvaluation
{
    explicit TEvaluation(const TEvaluationContext &Context) : Context(Context) {}

    const TEvaluationContext Context;
    // The real evaluator's gate: it evaluates nothing while it is false.
    // An operator's arithmetic fault closes it, and so does a bracket that
    // reduces to nothing, so that the rest gives nothing either.
    bool ExpressionValid = true;
    // The text has been prepared (blanks deleted, variables and constants
    // substituted, numbers made tokens, omitted multiplication signs
    // written): the outermost call prepares it and sets this, so that the
    // nested ones do not. A caller that prepared the text itself (the
    // graph's points, a series' terms) sets it first.
    bool Preprocessed = false;
};
