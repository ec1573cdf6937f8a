// Feeds arbitrary text to the complex, fraction and modulo checkers and
// evaluators, and to the complex and fraction readers. Exceptions of the
// platform's kinds are the evaluators' documented way of passing faults to
// the controller's guard and are accepted; anything else (a crash, a hang,
// a sanitizer report, a foreign exception) is a finding.
//
// Input: byte 0 chooses the number set and the imaginary unit, byte 1 the
// decimal separator and the modulus (with byte 2); the rest is the
// expression in UTF-8, at most 400 bytes (the evaluators are quadratic).
#include "core/KomplexnyAnalyzator.h"
#include "core/ModuloAnalyzator.h"
#include "core/ZlomkovyAnalyzator.h"

#include <cstddef>
#include <cstdint>

namespace {

template <typename F>
void Guarded(F &&f)
{
    try {
        f();
    } catch (const Exception &) {}
}

void Complex(const TEvaluationContext &context, const QString &expr)
{
    const TImaginaryUnit &unit = context.ImaginaryUnit;
    TCalculationError err;
    CheckComplexSyntax(context, expr, err, FunctionNames());
    QString value;
    TEvaluation evaluation(context);
    TCalculationError eval;
    Guarded([&] { EvaluateComplex(evaluation, expr, eval, value); });
    if (eval.ErrorCode == ErrorCode::None && err.ErrorCode == ErrorCode::None) {
        Guarded([&] {
            TComplex z;
            StrToComplex(value, z, unit.Char);
            QString shown;
            ComplexToDisplayString(z, 6, 16, shown, false, unit);
            ComplexToDisplayString(z, 6, 10, shown, true, unit);
        });
    }
    Guarded([&] {
        TComplex z;
        StrToComplex(expr, z, unit.Char);
        QString token;
        ComplexToStr(z, token, unit, context.NumeralSystem);
        z.ExpForm = !z.ExpForm;
        ComplexToStr(z, token, unit, context.NumeralSystem);
    });
}

void Fraction(const TEvaluationContext &context, const QString &expr)
{
    QString value;
    TEvaluation evaluation(context);
    TCalculationError eval;
    Guarded([&] { EvaluateFraction(evaluation, expr, eval, value); });
    if (eval.ErrorCode == ErrorCode::None)
        Guarded([&] {
            QString shown;
            FormatFractionString(value, 2, shown);
        });
    Guarded([&] {
        QString shown;
        FormatFractionString(expr, 10, shown);
    });
    ExpressionHasNoFunction(expr, FunctionNames());
}

void Modulo(const TEvaluationContext &context, const QString &expr)
{
    TCalculationError err;
    CheckModuloSyntax(expr, err, FunctionNames());
    QString value;
    TEvaluation evaluation(context);
    TCalculationError eval;
    Guarded([&] { EvaluateModulo(evaluation, expr, eval, value); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3 || size > 403)
        return 0;
    const quint8 mode = data[0];
    const QString expr = QString::fromUtf8(reinterpret_cast<const char *>(data + 3), qsizetype(size - 3));

    TEvaluationContext context;
    context.ImaginaryUnit = TImaginaryUnit{(mode & 4) ? u'i' : u'j', !(mode & 4)};
    DecimalSeparator = (data[1] & 1) ? u',' : u'.';

    switch (mode % 4) {
    case 0:
        context.NumberSet = NumberSet::Complex;
        Complex(context, expr);
        break;
    case 1:
        context.NumberSet = NumberSet::Real;
        Fraction(context, expr);
        break;
    default:
        context.NumberSet = NumberSet::Modulo;
        // Mostly small moduli, now and then 0, 1 or a large one.
        context.Modulus = quint16(((data[1] >> 1) | (data[2] << 7)) % ((mode & 8) ? 65535 : 100));
        Modulo(context, expr);
        break;
    }
    return 0;
}
