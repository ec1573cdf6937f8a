// The road of one calculation: typed text in, display text out.
#include "core/uCalculation.h"

#include "core/uProgramSettings.h"
#include "core/uProgramState.h"
#include "core/uVariableManager.h"

#include <QFile>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

// Resets the settings, the program state and the variables, so each benchmark starts from the same
// state.
void Prepare()
{
    KProgramSettings::Instance()->SetDefaults();
    KProgramSettings::Instance()->SetDecimalSeparator(1);
    KProgramState::Current()->SetDefaults();
    TVariableManager::Instance()->Clear();
}

// The input is calculated once before timing. A failure, or a display text other than expected,
// skips the benchmark, so a time is reported only for a correct result.
void Road(benchmark::State &state, const QString &input, const QString &expected)
{
    Prepare();
    const TEvaluationContext context = TEvaluationContext::Live(nullptr);
    const TCalculationOutcome first = CalculateExpression(input, context);
    if (!first.Ok() || first.DisplayText != expected) {
        state.SkipWithError("unexpected result");
        return;
    }
    for (auto _ : state) {
        TCalculationOutcome out = CalculateExpression(input, context);
        benchmark::DoNotOptimize(out.DisplayText);
    }
}

void BM_RoadShort(benchmark::State &state)
{
    Road(state, QStringLiteral("2+3*4"), QStringLiteral("14"));
}

void BM_RoadSixtyCharacters(benchmark::State &state)
{
    // 60 characters: brackets, functions, powers, decimals and a negative.
    static const QString input = QStringLiteral("(12.5+3*4)/2-sin(30)+ln(10)*2^3-sqrt(16)+abs(-7)*3.25-1/8+90");
    Prepare();
    // The expected text comes from the engine itself, so this case checks only that the
    // calculation succeeds and repeats the same text after a fresh Prepare.
    const QString expected = CalculateExpression(input, TEvaluationContext::Live(nullptr)).DisplayText;
    Road(state, input, expected);
}

// A working day's worth of typing in one go: 20,000 mixed expressions
// (scripts/arithmetic-lines.py mixed 20000 7 calc), angles in radians,
// reported as expressions per second.
void BM_Throughput20000Mixed(benchmark::State &state)
{
    // The directory comes from the TANDOREL_BENCH_DATA macro, joined to the file name as adjacent
    // string literals.
    QFile file(QStringLiteral(TANDOREL_BENCH_DATA "/mixed-20000.txt"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        state.SkipWithError("bench/data/mixed-20000.txt cannot be read");
        return;
    }
    // Empty lines are dropped, so a trailing newline adds no expression.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    Prepare();
    // The radians mode is set after Prepare, because Prepare resets the program state to its
    // defaults.
    KProgramState::Current()->AngleMode = AngleMode::Radians;
    const TEvaluationContext context = TEvaluationContext::Live(nullptr);
    // Every line is checked once, untimed; a single line without a result skips the whole
    // benchmark.
    for (const QString &line : lines)
        if (!CalculateExpression(line, context).Ok()) {
            state.SkipWithError(("no result for " + line.toStdString()).c_str());
            return;
        }
    for (auto _ : state)
        for (const QString &line : lines) {
            TCalculationOutcome out = CalculateExpression(line, context);
            benchmark::DoNotOptimize(out.DisplayText);
        }
    // Each iteration counts as lines.size() items, which gives the rate in expressions per second.
    state.SetItemsProcessed(state.iterations() * lines.size());
}

BENCHMARK(BM_RoadShort);
BENCHMARK(BM_RoadSixtyCharacters);
BENCHMARK(BM_Throughput20000Mixed)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
