/*
 * Builds evaluation contexts from the calculator's state. OfState copies the five mode fields of a
 * given state. Live starts from that copy of the live state and adds the settings' imaginary unit,
 * the user variables and the given constants.
 */
#include "core/uEvaluationContext.h"

#include "core/uProgramSettings.h"
#include "core/uProgramState.h"
#include "core/uVariableManager.h"

TEvaluationContext TEvaluationContext::OfState(const KProgramState &State)
{
    TEvaluationContext context;
    context.NumberSet = State.NumberSet;
    context.Fractions = State.Fractions;
    context.AngleMode = State.AngleMode;
    context.NumeralSystem = State.NumeralSystem;
    // ModuloBase is a quint8, so it widens without loss into the quint16 Modulus.
    context.Modulus = State.ModuloBase;
    return context;
}

TEvaluationContext TEvaluationContext::Live(const TConstantList *Constants)
{
    TEvaluationContext context = OfState(*KProgramState::Current());
    context.ImaginaryUnit = KProgramSettings::Instance()->ImaginaryUnit();
    context.Constants = Constants;
    context.Variables = TVariableManager::Instance();
    return context;
}
