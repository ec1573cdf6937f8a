// One evaluation of a 40-character expression in each of the complex,
// fraction and modulo number sets, preparation included, as the controller
// runs it after a clean syntax check. Run with the default repetitions to
// read the median.
#include "core/KomplexnyAnalyzator.h"
#include "core/ModuloAnalyzator.h"
#include "core/ZlomkovyAnalyzator.h"

#include <benchmark/benchmark.h>

namespace {

const QString ComplexExpression = QStringLiteral("(1+j2)*(3-j4)/(2+j)+abs(3+4j)^2-2e^j30*j");
const QString FractionExpression = QStringLiteral("1/3+2/5*(3/4-1/6)^2+5 nad 2-7 div 2+8%-1");
const QString ModuloExpression = QStringLiteral("(3+5)*(2-6)/3+4*(5-1)/(2+3)-6*7+100/9-10");

// Called after the loop, so it sees the error left by the final evaluation; any code other than
// None marks the run as failed instead of reporting its time.
void Fail(benchmark::State &state, const TCalculationError &err)
{
    if (err.ErrorCode != ErrorCode::None)
        state.SkipWithError("the expression did not evaluate");
}

void Complex(benchmark::State &state)
{
    TEvaluationContext context;
    context.NumberSet = NumberSet::Complex;
    TCalculationError err;
    QString value;
    for (auto _ : state) {
        // Built inside the loop so that each iteration pays for a fresh evaluation, preparation
        // included.
        TEvaluation evaluation(context);
        EvaluateComplex(evaluation, ComplexExpression, err, value);
        // Keeps the result string live so the evaluation cannot be optimized away.
        benchmark::DoNotOptimize(value);
    }
    Fail(state, err);
}

void Fraction(benchmark::State &state)
{
    // Unlike the other two, this context keeps its default settings.
    const TEvaluationContext context;
    TCalculationError err;
    QString value;
    for (auto _ : state) {
        TEvaluation evaluation(context);
        EvaluateFraction(evaluation, FractionExpression, err, value);
        benchmark::DoNotOptimize(value);
    }
    Fail(state, err);
}

void Modulo(benchmark::State &state)
{
    TEvaluationContext context;
    context.NumberSet = NumberSet::Modulo;
    // Modulo results are taken with respect to 97 here.
    context.Modulus = 97;
    TCalculationError err;
    QString value;
    for (auto _ : state) {
        TEvaluation evaluation(context);
        EvaluateModulo(evaluation, ModuloExpression, err, value);
        benchmark::DoNotOptimize(value);
    }
    Fail(state, err);
}

} // namespace

// Nine repetitions of each benchmark, reported only as aggregates such as the mean and median.
BENCHMARK(Complex)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(Fraction)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(Modulo)->Repetitions(9)->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
