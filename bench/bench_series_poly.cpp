// Speed of the series and polynomial models: the longest series the window
// runs (2,999 terms) must take well under a blink, and the five-letter sum
// raised to 30 (46,376 terms) must compute and print well under a second.
// Every run checks its result, so a faster model that computes something
// else fails here.
#include "core/PrevodySustav.h"
#include "core/uCommon.h"
#include "core/uProgramState.h"
#include "core/uVariableManager.h"
#include "shell/uUpDown.h"
#include "tools/fMnohocleny.h"
#include "tools/fSuma.h"
#include "tools/model/uCyklickeVypocty.h"
#include "tools/model/uPolynomy.h"

#include "bench/BenchMain.h"
#include "bench/EventLoopGaps.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

#include <cmath>

#include <benchmark/benchmark.h>

namespace {

void BM_SeriesSum2999Terms(benchmark::State &state)
{
    DecimalSeparator = u'.';
    KProgramState::Current()->SetDefaults();
    TVariableManager::Instance()->Clear();
    const auto compute = [] {
        TCyklickeVypocty calc;
        calc.Context = TEvaluationContext::Live(nullptr);
        calc.SetVariableName(QStringLiteral("n"));
        calc.SetExpression(QStringLiteral("1/n^2"));
        QString text;
        TCalculationError err;
        calc.Calculate(1, 2999, text, false, err);
        return err.ErrorCode == ErrorCode::None ? calc.Result : Extended(-1);
    };
    // The sum of 1/n^2 to 2,999, within the rounding of its terms.
    const Extended sum = compute();
    if (std::fabs(sum - 1.64460067795317L) > 1e-12L) {
        state.SkipWithError(qPrintable(QStringLiteral("the sum is %1").arg(double(sum), 0, 'g', 17)));
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(compute());
}
BENCHMARK(BM_SeriesSum2999Terms)->Unit(benchmark::kMillisecond);

// The longest expressions a term can be: 32,767 characters handed over
// from the main window. Each case repeats one piece up to that length.
struct TLongSeries
{
    const char *Name;
    const char *Piece; // repeated, joined by "+"
};
const TLongSeries LongSeries[] = {
    {"index_everywhere", "n"},               // the index at every other character
    {"index_in_brackets", "(n)"},            // the same, short enough to evaluate
    {"plain_arithmetic", "1/n^2"},           // read in one pass
    {"few_indices", "sin(2)*3.5"},           // a long text, the index once
    {"operator_words", "n mod 7"},           // the passes
    {"factorials_percent", "(n mod 4)!+n%"}, // more of the passes
};

QString LongSeriesExpression(const TLongSeries &c)
{
    const QString piece = QString::fromLatin1(c.Piece);
    QString expr = piece;
    while (expr.size() + 1 + piece.size() <= 32767)
        expr += u'+' + piece;
    if (!expr.contains(u'n'))
        expr += QStringLiteral("+n");
    return expr;
}

// One term of each long expression, as the window evaluates it: "ms" per
// term is the longest single piece of work the series can do.
void BM_SeriesLongTerm(benchmark::State &state)
{
    DecimalSeparator = u'.';
    KProgramState::Current()->SetDefaults();
    TVariableManager::Instance()->Clear();
    const TLongSeries &c = LongSeries[state.range(0)];
    state.SetLabel(c.Name);
    TCyklickeVypocty calc;
    calc.Context = TEvaluationContext::Live(nullptr);
    calc.SetVariableName(QStringLiteral("n"));
    // The preparation, once per calculation.
    QElapsedTimer prepare;
    prepare.start();
    calc.SetExpression(LongSeriesExpression(c));
    state.counters["prepare_ms"] = double(prepare.nsecsElapsed()) / 1e6;
    TCalculationError err;
    for (auto _ : state) {
        QString text;
        calc.Calculate(7, 7, text, false, err);
        benchmark::DoNotOptimize(calc.Result);
    }
    state.counters["error"] = err.ErrorCode;
}
BENCHMARK(BM_SeriesLongTerm)->DenseRange(0, std::size(LongSeries) - 1)->Unit(benchmark::kMillisecond);

// One click of Calculate in the series window with each long expression and
// 100 terms, from the press to the window hidden with the result: "stall_ms"
// is the longest time the window's event loop could not run (a timer of
// interval 0 measures the gaps), that is how long the window was frozen.
void BM_SeriesLongClick(benchmark::State &state)
{
    DecimalSeparator = u'.';
    KProgramState::Current()->SetDefaults();
    TVariableManager::Instance()->Clear();
    const TLongSeries &c = LongSeries[state.range(0)];
    state.SetLabel(c.Name);
    TsumaFrm window;
    window.SetExpression(LongSeriesExpression(c));
    window.findChild<QLineEdit *>(QStringLiteral("OdEdt"))->setText(QStringLiteral("1"));
    window.findChild<QLineEdit *>(QStringLiteral("DoEdt"))->setText(QStringLiteral("100"));
    auto *calculate = window.findChild<QPushButton *>(QStringLiteral("vypocetBtn"));
    TEventLoopGaps gaps;
    // What the series gives at once, for the check of the window's result.
    TCyklickeVypocty direct;
    direct.Context = TEvaluationContext::Live(nullptr);
    direct.SetVariableName(QStringLiteral("n"));
    direct.SetExpression(LongSeriesExpression(c).toLower());
    QString directText;
    TCalculationError directErr;
    direct.Calculate(1, 100, directText, false, directErr);
    const QString marker = QStringLiteral("unchanged");
    const QString expected = directErr.ErrorCode != ErrorCode::None
                                 ? marker
                                 : FormatNumber(KProgramState::Current()->Decimals, 10, false, direct.Result);
    state.counters["error"] = directErr.ErrorCode;
    double stalls = 0;
    for (auto _ : state) {
        KProgramState::Current()->Ans = marker;
        window.show();
        QCoreApplication::processEvents();
        gaps.Start();
        calculate->click();
        while (window.Busy())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        QCoreApplication::processEvents();
        stalls += gaps.StopMs();
        if (KProgramState::Current()->Ans != expected) {
            state.SkipWithError(qPrintable(KProgramState::Current()->Ans + u' ' + expected));
            return;
        }
    }
    state.counters["stall_ms"] = benchmark::Counter(stalls, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SeriesLongClick)->DenseRange(0, std::size(LongSeries) - 1)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_PolynomPower30(benchmark::State &state)
{
    DecimalSeparator = u'.';
    const auto compute = [] {
        TPolynom p;
        p.Parse(QStringLiteral("a+b+c+d+e"), TPolynom::FreshVariables(), false, true);
        p.Power(30);
        return std::make_pair(p.Count(), p.ToText());
    };
    const auto first = compute();
    if (first.first != 46376 || !first.second.startsWith(QStringLiteral("a^30+30a^29b+"))) {
        state.SkipWithError(qPrintable(QStringLiteral("%1 terms: %2").arg(first.first).arg(first.second.left(40))));
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(compute());
}
BENCHMARK(BM_PolynomPower30)->Unit(benchmark::kMillisecond);

// One click of "P^n" in the polynomials window with P = a+b+c+d+e and n = 30,
// from the press to the result on screen: the power, the picture, the result
// text in its edit and the window painted. "stall_ms" is the longest time in
// the click that the window's event loop could not run (a timer of interval
// 0 measures the gaps), that is how long the window was frozen.
void BM_PolynomPower30Drawn(benchmark::State &state)
{
    DecimalSeparator = u'.';
    TmnohoclenyFrm window;
    window.resize(700, 450);
    window.show();
    auto *p = window.findChild<QLineEdit *>(QStringLiteral("pEdt"));
    auto *result = window.findChild<QLineEdit *>(QStringLiteral("vysEdt"));
    auto *power = window.findChild<QPushButton *>(QStringLiteral("umocniPBtn"));
    window.findChild<TUpDown *>(QStringLiteral("UpDown1"))->SetPosition(30);
    p->setText(QStringLiteral("a+b+c+d+e"));
    // The focus arrives with the first events and previews P: before the
    // clicks, not in between.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    TEventLoopGaps gaps;
    double stalls = 0;
    const auto click = [&] {
        gaps.Start();
        power->click();
        // The click is over when the result stands in its edit.
        while (window.Busy())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        benchmark::DoNotOptimize(window.grab());
        QCoreApplication::processEvents();
        stalls += gaps.StopMs();
    };
    click();
    if (window.PolynomP().Count() != 46376 || !result->text().startsWith(QStringLiteral("a^30+30a^29b+"))
        || window.Picture().Width() < 1000000) {
        state.SkipWithError(qPrintable(QStringLiteral("%1 terms, %2 px: %3")
                                           .arg(window.PolynomP().Count())
                                           .arg(window.Picture().Width())
                                           .arg(result->text().left(40))));
        return;
    }
    stalls = 0;
    for (auto _ : state)
        click();
    state.counters["stall_ms"] = benchmark::Counter(stalls, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PolynomPower30Drawn)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return RunBenchmarks<QApplication>(argc, argv);
}
