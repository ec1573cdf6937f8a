// The user actions of the expression tool windows at their worst, each from
// the press to the window painted. "stall_ms" is the longest time in the
// action that the window's event loop could not run (a timer of interval 0
// measures the gaps): how long the window was frozen.
//  - derivatives: the hand-over of the longest input (65,535 characters)
//    and the largest answer of the service (1 MB) shown;
//  - preview: the longest and the deepest formulas laid out, painted and
//    scrolled through;
//  - statistics: Calculate, Add, Remove and Remove all with 100,000 rows;
//  - combinatorics at n = k = 9999, rule of three and the quadratic
//    equation for comparison.
#include "bench/BenchMain.h"
#include "bench/EventLoopGaps.h"
#include "core/uProgramState.h"
#include "platform/SysUtils.h"
#include "shell/uShellCommon.h"
#include "shell/uValueListEditor.h"
#include "tools/fDerivacie.h"
#include "tools/fMnohocleny.h"
#include "tools/fNahladVyrazu.h"
#include "tools/fQuadraticEquation.h"
#include "tools/fRuleOfThree.h"
#include "tools/fStatistika.h"
#include "tools/kombinatorika.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHelpEvent>
#include <QHostAddress>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTcpServer>
#include <QTimer>
#include <QToolTip>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>

namespace {

void Settle()
{
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
}

// Runs Action and what it leaves for the event loop, then paints Window;
// the longest gap of the event loop in all that, in milliseconds.
double StallMs(QWidget &window, const std::function<void()> &action)
{
    TEventLoopGaps gaps;
    gaps.Start();
    action();
    QCoreApplication::processEvents();
    benchmark::DoNotOptimize(window.grab());
    QCoreApplication::processEvents();
    return gaps.StopMs();
}

void Measure(benchmark::State &state, QWidget &window, const std::function<void()> &prepare,
             const std::function<void()> &action)
{
    double stalls = 0;
    for (auto _ : state) {
        state.PauseTiming();
        prepare();
        Settle();
        state.ResumeTiming();
        stalls += StallMs(window, action);
    }
    state.counters["stall_ms"] = benchmark::Counter(stalls, benchmark::Counter::kAvgIterations);
}

QString Repeated(const QString &head, const QString &piece, int length)
{
    QString text = head;
    while (text.size() + piece.size() <= length)
        text += piece;
    return text;
}

QString LongestInput()
{
    return Repeated(QStringLiteral("x"), QStringLiteral("+3*x^2*sin(y)"), 65535);
}

// ------------------------------------------------------------ derivatives

void BM_DerivativesHandOver65535(benchmark::State &state)
{
    TderivacieFrm window;
    window.show();
    // With Distinct every operand is a variable of its own, all listed.
    QString text = LongestInput();
    if (state.range(0)) {
        text = QStringLiteral("a0");
        for (int i = 1; text.size() + 8 <= 65535; ++i)
            text += QStringLiteral("+a%1").arg(i);
    }
    Measure(
        state, window, [&] { window.SetFunction(QStringLiteral("x")); }, [&] { window.SetFunction(text); });
    state.SetLabel(state.range(0) ? "every operand a variable" : "two variables");
    QLineEdit *function = window.findChild<QLineEdit *>(QStringLiteral("funkciaEdt"));
    if (function->text() != text.left(function->maxLength()))
        state.SkipWithError("the function was not shown");
}
BENCHMARK(BM_DerivativesHandOver65535)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

// The variable list of that hand-over opened and closed again.
void BM_DerivativesLongestVariableList(benchmark::State &state)
{
    TderivacieFrm window;
    window.show();
    QString text = QStringLiteral("a0");
    for (int i = 1; text.size() + 8 <= 65535; ++i)
        text += QStringLiteral("+a%1").arg(i);
    window.SetFunction(text);
    auto *list = window.findChild<QComboBox *>(QStringLiteral("premenneCmb"));
    Measure(
        state, window, [&] { list->hidePopup(); }, [&] { list->showPopup(); });
    list->hidePopup();
    state.counters["items"] = list->count();
}
BENCHMARK(BM_DerivativesLongestVariableList)->Unit(benchmark::kMillisecond);

// The largest answer the window takes, read and shown as the derivative.
void BM_DerivativesLargestAnswerShown(benchmark::State &state)
{
    TderivacieFrm window;
    window.show();
    QByteArray reply = "OK:";
    while (reply.size() + 14 <= TderivacieFrm::MaxReplyBytes)
        reply += "+6*x*sin(y)*1";
    QString shown;
    Measure(
        state, window, [&] { window.ShowResult(QString()); },
        [&] {
            shown = DerivativeFromReply(reply);
            window.ShowResult(shown);
        });
    QLineEdit *result = window.findChild<QLineEdit *>(QStringLiteral("vysledokEdt"));
    if (shown.size() < 1000000 || result->text() != shown.left(result->maxLength()))
        state.SkipWithError("the answer was not shown");
}
BENCHMARK(BM_DerivativesLargestAnswerShown)->Unit(benchmark::kMillisecond);

// Calculate with the longest function: the request made and sent to a
// local host that never answers (only the window's own part is measured),
// then dropped by the next hand-over.
void BM_DerivativesCalculateLongest(benchmark::State &state)
{
    QTcpServer silent;
    silent.listen(QHostAddress::LocalHost, 0);
    SetMakerWebHost(QStringLiteral("127.0.0.1:%1").arg(silent.serverPort()));
    TderivacieFrm window;
    window.show();
    const QString text = LongestInput();
    auto *calculate = window.findChild<QPushButton *>(QStringLiteral("vypocetBtn"));
    Measure(
        state, window, [&] { window.SetFunction(text); }, [&] { calculate->click(); });
    if (!window.RequestRunning())
        state.SkipWithError("no request was made");
    window.SetFunction(QStringLiteral("x"));
    SetMakerWebHost(QString());
}
BENCHMARK(BM_DerivativesCalculateLongest)->Unit(benchmark::kMillisecond);

// The mouse resting on that answer: its tooltip holds the whole text.
void BM_DerivativesLargestAnswerTooltip(benchmark::State &state)
{
    TderivacieFrm window;
    window.show();
    QString answer = QStringLiteral("1");
    while (answer.size() + 13 <= state.range(0))
        answer += QStringLiteral("+6*x*sin(y)*1");
    window.ShowResult(answer);
    QLineEdit *result = window.findChild<QLineEdit *>(QStringLiteral("vysledokEdt"));
    Measure(
        state, window, [] { QToolTip::hideText(); },
        [&] {
            QHelpEvent hover(QEvent::ToolTip, QPoint(5, 5), result->mapToGlobal(QPoint(5, 5)));
            QCoreApplication::sendEvent(result, &hover);
        });
    if (!QToolTip::isVisible())
        state.SkipWithError("no tooltip was shown");
    QToolTip::hideText();
}
BENCHMARK(BM_DerivativesLargestAnswerTooltip)
    ->Arg(32767)
    ->Arg(TderivacieFrm::MaxReplyBytes)
    ->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- preview

// 65,535 characters of bracketed sums joined by "+", no deeper than the
// tree allows; with Distinct every operand is another name.
QString LongestDrawable(bool distinct)
{
    QString text;
    int name = 0;
    const auto operand = [&] { return distinct ? QStringLiteral("a%1").arg(name++) : QStringLiteral("1"); };
    for (bool full = false; !full;) {
        QString group = (text.isEmpty() ? QStringLiteral("(") : QStringLiteral("+(")) + operand();
        for (int i = 0; i < 600 && !full; ++i) {
            const QString next = u'+' + operand();
            full = text.size() + group.size() + next.size() + 1 > 65535;
            if (!full)
                group += next;
        }
        text += group + u')';
    }
    return text;
}

QString PreviewCase(int which)
{
    switch (which) {
    case 0:
        return LongestDrawable(false);
    case 1: // fractions 250 deep: the tallest formula
        return QStringLiteral("1/(1+").repeated(250) + u'x' + QString(u')').repeated(250);
    case 2: // roots 250 deep
        return QStringLiteral("(2+").repeated(250) + u'x' + QStringLiteral(")^(1/3)").repeated(250);
    case 3: // the tower x^x^...: the exponents shrink to the smallest font
        return Repeated(QStringLiteral("x"), QStringLiteral("^x"), 3999);
    default:
        return LongestDrawable(true);
    }
}

const char *const PreviewNames[] = {"longest sum", "fractions 250 deep", "roots 250 deep", "tower of 2000",
                                    "longest sum of distinct names"};

void BM_PreviewRedraw(benchmark::State &state)
{
    TnahladVyrazuFrm window;
    window.resize(500, 300);
    window.show();
    const QString text = PreviewCase(int(state.range(0)));
    Measure(
        state, window,
        [&] {
            window.SetExpression(QStringLiteral("x"));
            window.Redraw();
        },
        [&] {
            window.SetExpression(text);
            window.Redraw();
        });
    if (!window.Tree())
        state.SkipWithError("the formula was not drawn");
    state.SetLabel(PreviewNames[state.range(0)]);
    state.counters["input"] = double(text.size());
}
BENCHMARK(BM_PreviewRedraw)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

// Scrolled from end to end in ten steps, each painted.
void BM_PreviewScroll(benchmark::State &state)
{
    TnahladVyrazuFrm window;
    window.resize(500, 300);
    window.show();
    window.SetExpression(PreviewCase(int(state.range(0))));
    window.Redraw();
    Settle();
    auto *area = window.findChild<QScrollArea *>();
    QScrollBar *bar = state.range(0) == 1 ? area->verticalScrollBar() : area->horizontalScrollBar();
    // The worst step of each pass, on average.
    double stalls = 0;
    for (auto _ : state) {
        double worst = 0;
        for (int i = 0; i <= 10; ++i)
            worst = std::max(worst, StallMs(window, [&] { bar->setValue(bar->maximum() / 10 * i); }));
        stalls += worst;
    }
    state.counters["stall_ms"] = benchmark::Counter(stalls, benchmark::Counter::kAvgIterations);
    state.SetLabel(PreviewNames[state.range(0)]);
}
BENCHMARK(BM_PreviewScroll)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

// ------------------------------------------------------------- statistics

QStringList ManyRows(int count)
{
    QStringList rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i)
        rows << QStringLiteral("%1.25=%2").arg((i * 7919) % 100000).arg(i % 3 + 1);
    return rows;
}

void BM_StatisticsWithManyRows(benchmark::State &state)
{
    DecimalSeparator = u'.';
    KProgramState::Current()->SetDefaults();
    TstatistikaFrm window;
    window.show();
    const QStringList rows = ManyRows(int(state.range(1)));
    TValueListEditor *grid = window.hodnotyVle();
    const auto fill = [&] {
        grid->SetStrings(rows);
        grid->SetCurrentCell(grid->RowCount() / 2, 0);
    };
    switch (state.range(0)) {
    case 0:
        Measure(state, window, fill, [&] { window.vypocetBtnClick(); });
        if (window.ResultEdit("pocetEdt")->text() != QString::number(rows.size()))
            state.SkipWithError("the statistics were not computed");
        state.SetLabel("Calculate");
        break;
    case 1:
        Measure(state, window, fill, [&] { window.findChild<QPushButton *>(QStringLiteral("novyBtn"))->click(); });
        state.SetLabel("Add");
        break;
    case 2:
        Measure(state, window, fill, [&] { window.findChild<QPushButton *>(QStringLiteral("zmazatBtn"))->click(); });
        state.SetLabel("Remove");
        break;
    default:
        Measure(state, window, fill,
                [&] { window.findChild<QPushButton *>(QStringLiteral("zmazatVsetkoBtn"))->click(); });
        state.SetLabel("Remove all");
        break;
    }
}
BENCHMARK(BM_StatisticsWithManyRows)->ArgsProduct({{0, 1, 2, 3}, {10000, 100000}})->Unit(benchmark::kMillisecond);

// ---------------------------------------------- the small dialogs at their largest

void BM_CombinatoricsLargest(benchmark::State &state)
{
    DecimalSeparator = u'.';
    KProgramState::Current()->SetDefaults();
    TkombinatorikaFrm window;
    window.show();
    window.findChild<QLineEdit *>(QStringLiteral("EdtN"))->setText(QStringLiteral("9999"));
    window.findChild<QLineEdit *>(QStringLiteral("EdtK"))->setText(QStringLiteral("9999"));
    window.findChild<QRadioButton *>(QStringLiteral("RadioButton%1").arg(state.range(0)))->setChecked(true);
    Measure(
        state, window, [] {}, [&] { window.vypocetBtnClick(); });
    state.SetLabel(qPrintable(window.findChild<QLineEdit *>(QStringLiteral("EdtVysledok"))->text().left(40)));
}
BENCHMARK(BM_CombinatoricsLargest)->DenseRange(1, 6)->Unit(benchmark::kMillisecond);

void BM_RuleOfThreeAndQuadratic(benchmark::State &state)
{
    DecimalSeparator = u'.';
    KProgramState::Current()->SetDefaults();
    if (state.range(0) == 0) {
        TRuleOfThreeFrm window;
        window.show();
        for (const char *name : {"Edit1", "Edit2", "Edit3"})
            window.findChild<QLineEdit *>(QLatin1String(name))->setText(QStringLiteral("1.7976931348623157e308"));
        Measure(
            state, window, [] {}, [&] { window.Button1Click(); });
        state.SetLabel("rule of three");
    } else {
        TQuadraticEquationFrm window;
        window.show();
        for (const char *name : {"aEdt", "bEdt", "cEdt"})
            window.findChild<QLineEdit *>(QLatin1String(name))->setText(QStringLiteral("1e300"));
        Measure(
            state, window, [] {}, [&] { window.calculateBtnClick(); });
        state.SetLabel("quadratic equation");
    }
}
BENCHMARK(BM_RuleOfThreeAndQuadratic)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

// The polynomials window, checked only: a key typed at the end of the
// longest P (32,767 characters), until its preview stands.
void BM_PolynomialsKeyInLongestP(benchmark::State &state)
{
    DecimalSeparator = u'.';
    TmnohoclenyFrm window;
    window.resize(700, 450);
    window.show();
    auto *p = window.findChild<QLineEdit *>(QStringLiteral("pEdt"));
    const QString text = Repeated(QStringLiteral("a"), QStringLiteral("+3a^2b"), 32766);
    Measure(
        state, window,
        [&] {
            p->setText(text);
            while (window.Busy())
                QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
            p->setFocus();
            p->end(false);
        },
        [&] {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_C, Qt::NoModifier, QStringLiteral("c"));
            QCoreApplication::sendEvent(p, &press);
            while (window.Busy())
                QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        });
    if (p->text() != text + u'c')
        state.SkipWithError("the key was not typed");
}
BENCHMARK(BM_PolynomialsKeyInLongestP)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return RunBenchmarks<QApplication>(argc, argv);
}
