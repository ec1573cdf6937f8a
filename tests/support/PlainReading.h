#pragma once
// One real text read both ways: by the one-pass reading of plain arithmetic
// and by the passes, which must agree on every text the reading takes.
#include "core/Analyzator.h"
#include "core/uCommon.h"

struct TBothReadings
{
    bool Plain = false;  // the one-pass reading took the text
    QString PlainToken;  // its token
    QString PassesToken; // the passes' token
    int PassesCode = 0;  // their error code; 29 for an exception they pass on
};

// Prepared: a text the passes find preprocessed (the graph's, a series').
inline TBothReadings ReadBothWays(const TEvaluationContext &context, const QString &text, bool prepared)
{
    TBothReadings r;
    r.Plain = EvaluatePlainArithmetic(context, text, FunctionNames(), r.PlainToken, prepared);
    TCalculationError err;
    TEvaluation evaluation(context);
    evaluation.Preprocessed = prepared;
    try {
        EvaluateRealByPasses(evaluation, text, err, FunctionNames(), r.PassesToken);
        r.PassesCode = err.ErrorCode;
    } catch (const Exception &) {
        r.PassesCode = 29;
    }
    return r;
}
