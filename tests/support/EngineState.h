#pragma once
// The calculator's process-wide state back to its defaults, so that one
// test's mode, separator or variables never leak into the next: decimal
// separator ".", default settings and live state, no user variables.
#include "core/uConstants.h"
#include "core/uEvaluationContext.h"
#include "core/uProgramSettings.h"
#include "core/uProgramState.h"
#include "core/uVariableManager.h"
#include "platform/SysUtils.h"

inline void ResetEngineState()
{
    KProgramSettings::Instance()->SetDefaults();
    KProgramSettings::Instance()->SetDecimalSeparator(1);
    DecimalSeparator = u'.';
    KProgramState::Current()->SetDefaults();
    TVariableManager::Instance()->Clear();
}

// What the controller hands a calculation started now, with the given user
// constants.
inline TEvaluationContext LiveContext(const TConstantList *Constants = nullptr)
{
    return TEvaluationContext::Live(Constants);
}
