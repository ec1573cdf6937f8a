// Arbitrary text through the real syntax checker and, when it passes, the
// real evaluator, the way the calculator runs a calculation; also through
// the base conversion before it, the prepared evaluation of the graph and
// the display formatting after it. Codes and the calculator's own exception
// classes are the engine's answers; a crash, a sanitizer report, any other
// exception or a hang is a finding. So is a text that the plain reading of
// arithmetic answers otherwise than the passes do.
//
// The first byte chooses the surroundings: bit 0 the decimal separator,
// bits 1-2 the angle unit, bit 3 a few user variables, bits 4-5 the numeral
// system the text is typed in, bit 6 the prepared evaluation.
#include "core/Analyzator.h"
#include "core/PrevodySustav.h"
#include "core/uCommon.h"
#include "core/uProgramState.h"
#include "core/uVariableManager.h"
#include "fuzz/FuzzInput.h"
#include "tests/support/PlainReading.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// Where the plain reading takes a text, the passes must give the very same
// token and no fault.
void ComparePlainReading(const TEvaluationContext &context, const QString &text, bool prepared)
{
    const TBothReadings r = ReadBothWays(context, text, prepared);
    if (r.Plain && (r.PassesCode != 0 || r.PassesToken != r.PlainToken)) {
        std::fprintf(stderr, "plain reading %s, passes %s (code %d)\n", qPrintable(r.PlainToken),
                     qPrintable(r.PassesToken), r.PassesCode);
        std::abort();
    }
}

void Evaluate(const TEvaluationContext &context, const QString &typed)
{
    const quint8 radix = context.Radix();
    TCalculationError err;
    QString text = typed;
    CheckRealSyntax(text, err, FunctionNames());
    if (err.ErrorCode != ErrorCode::None)
        return;
    if (radix != 10) {
        ConvertExpressionBase(radix, 10, QChar(0), text, err, context.NumberSet);
        if (err.ErrorCode != ErrorCode::None)
            return;
    }
    ComparePlainReading(context, text, false);
    TEvaluation evaluation(context);
    QString value;
    EvaluateReal(evaluation, text, err, FunctionNames(), value);
    if (err.ErrorCode != ErrorCode::None)
        return;
    value.remove(u'[');
    value.remove(u']');
    Extended x;
    if (TryStrToFloat(value, x))
        FormatNumber(6, radix, false, x);
}

void EvaluatePrepared(const TEvaluationContext &context, const QString &typed)
{
    QString prepared = typed;
    PrepareExpression(context, prepared, QStringLiteral("x"));
    for (const Extended point : {Extended(2), Extended(-0.5L), Extended(0), Extended(1e-30L)}) {
        QString text = prepared;
        ReplaceWholeWord(text, QStringLiteral("x"), FloatToStr(point));
        ComparePlainReading(context, text, true);
        Extended y;
        EvaluatePreparedAt(context, prepared, QStringLiteral("x"), point, y);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::optional<TFuzzInput> input = ReadFuzzInput(data, size);
    if (!input)
        return 0;
    const auto &[mode, text] = *input;
    static const TNumeralSystem systems[] = {NumeralSystem::Decimal, NumeralSystem::Binary, NumeralSystem::Octal,
                                             NumeralSystem::Hexadecimal};

    DecimalSeparator = (mode & 1) ? u',' : u'.';
    KProgramState *state = KProgramState::Current();
    state->SetDefaults();
    // The numeral system decides how many digits the tokens keep.
    state->NumeralSystem = systems[mode >> 4 & 3];
    state->AngleMode = TAngleMode((mode >> 1 & 3) % 3);
    TVariableManager *variables = TVariableManager::Instance();
    variables->Clear();
    if (mode & 8) {
        variables->SetValue(QStringLiteral("x"), QStringLiteral("2"));
        variables->SetValue(QStringLiteral("y"), QStringLiteral("-0.5"));
        variables->SetValue(QStringLiteral("ab"), QString());
    }

    const TEvaluationContext context = TEvaluationContext::Live(nullptr);
    try {
        if (mode & 64)
            EvaluatePrepared(context, text);
        else
            Evaluate(context, text);
    } catch (const Exception &) {
        // A fault the engine passes on to the calculation controller.
    }
    return 0;
}
