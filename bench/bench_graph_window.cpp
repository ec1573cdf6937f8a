// The graph window as a user meets it at its worst: curves of expressions
// of 32,767 characters (the longest a tool window takes), one or five of
// them, and every control that redraws them. For each click it prints how
// long the click itself holds the window (the time), the longest the
// window then waits for its turn while the curves are still being sampled
// (gap_ms) and how long until the picture is complete (total_ms).
#include "bench/BenchMain.h"
#include "bench/EventLoopGaps.h"
#include "shell/uUpDown.h"
#include "tools/fFunctionGraph.h"

#include "core/uProgramState.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

namespace {

constexpr int LongestExpression = 32767;

// A sum of functions of x as long as a tool window takes; Tail tells the
// curves apart.
QString LongSum(const QString &term, int tail)
{
    const QString end = QStringLiteral("x+%1").arg(tail);
    QString text;
    while (text.size() + term.size() + end.size() <= LongestExpression)
        text += term;
    return text + end;
}

// Sums the plain one-pass reading takes, and one the passes must rewrite.
QString Plain(int tail)
{
    return LongSum(QStringLiteral("sin(x)+cos(2*x)/3+"), tail);
}
QString Passes(int tail)
{
    return LongSum(QStringLiteral("(x mod 3)+"), tail);
}

void Mouse(QWidget *widget, QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

bool Busy(const QWidget *window)
{
    return window->testAttribute(Qt::WA_SetCursor) && window->cursor().shape() == Qt::BusyCursor;
}

struct TWindow
{
    std::unique_ptr<TFunctionGraphFrm> Window;

    explicit TWindow(int curves, QString (*expression)(int))
    {
        KProgramState::Current()->SetDefaults();
        Window = std::make_unique<TFunctionGraphFrm>();
        Window->show();
        QApplication::processEvents();
        for (int i = 0; i < curves; ++i) {
            Window->ShowFunction(expression(i));
            WaitUntilDone();
        }
    }

    QPushButton *Button(const char *name) const { return Window->findChild<QPushButton *>(name); }

    void WaitUntilDone() const
    {
        while (Busy(Window.get()))
            QApplication::processEvents(QEventLoop::AllEvents, 5);
    }

    // Runs Action as a click; the time is how long it held the window.
    void Measure(benchmark::State &state, const std::function<void()> &action) const
    {
        Extended y = 0;
        if (Window->Graph()->FunctionCount() > 0 && !Window->Graph()->TryValueAt(1, y)) {
            state.SkipWithError("the curve has no value at x = 1");
            return;
        }
        double longestGap = 0, total = 0;
        for (auto _ : state) {
            QElapsedTimer clock;
            clock.start();
            action();
            const double blocked = clock.nsecsElapsed() / 1e9;
            state.SetIterationTime(blocked);
            // The event loop's turns while the work goes on.
            TEventLoopGaps gaps;
            gaps.Start();
            WaitUntilDone();
            longestGap = std::max(longestGap, gaps.StopMs());
            total = std::max(total, clock.nsecsElapsed() / 1e6);
        }
        state.counters["gap_ms"] = longestGap;
        state.counters["total_ms"] = total;
    }
};

QString (*const Expressions[2])(int) = {&Plain, &Passes};

// Arg 0: curves; arg 1: 0 plain sums, 1 sums for the passes.
void BM_HandOver(benchmark::State &state)
{
    TWindow w(int(state.range(0)) - 1, Expressions[state.range(1)]);
    const QString text = Expressions[state.range(1)](99);
    w.Measure(state, [&] {
        w.Window->ShowFunction(text);
        QApplication::processEvents();
    });
}

void Click(benchmark::State &state, const char *button)
{
    TWindow w(int(state.range(0)), Expressions[state.range(1)]);
    w.Measure(state, [&] { w.Button(button)->click(); });
}

void BM_ZoomIn(benchmark::State &state)
{
    Click(state, "zoomInBtn");
}
void BM_GridZoomIn(benchmark::State &state)
{
    Click(state, "gridZoomOutBtn");
}
void BM_Home(benchmark::State &state)
{
    Click(state, "moveHomeBtn");
}

void BM_Gon(benchmark::State &state)
{
    TWindow w(int(state.range(0)), Expressions[state.range(1)]);
    w.Measure(state, [&] { w.Window->findChild<QAbstractButton *>("goniometricScaleChb")->click(); });
}

// The largest move step, 200 pixels.
void BM_MoveLeft200(benchmark::State &state)
{
    TWindow w(int(state.range(0)), Expressions[state.range(1)]);
    w.Window->findChild<TUpDown *>("movingPixelCountUpd")->SetPosition(200);
    w.Measure(state, [&] { w.Button("moveLeftBtn")->click(); });
}

// A drag of 60 pixels in one frame.
void BM_Drag(benchmark::State &state)
{
    TWindow w(int(state.range(0)), Expressions[state.range(1)]);
    QWidget *picture = w.Window->findChild<QWidget *>("graphImg");
    w.Measure(state, [&] {
        Mouse(picture, QEvent::MouseButtonPress, QPoint(100, 100), Qt::LeftButton);
        Mouse(picture, QEvent::MouseMove, QPoint(160, 100), Qt::LeftButton);
        Mouse(picture, QEvent::MouseButtonRelease, QPoint(160, 100), Qt::NoButton);
    });
}

void BM_Resize(benchmark::State &state)
{
    TWindow w(int(state.range(0)), Expressions[state.range(1)]);
    bool wide = false;
    w.Measure(state, [&] {
        wide = !wide;
        w.Window->resize(wide ? QSize(1000, 600) : QSize(774, 427));
    });
}

void BM_MouseReadOut(benchmark::State &state)
{
    TWindow w(int(state.range(0)), Expressions[state.range(1)]);
    QWidget *picture = w.Window->findChild<QWidget *>("graphImg");
    int column = 100;
    w.Measure(state, [&] { Mouse(picture, QEvent::MouseMove, QPoint(column++ % 700, 100), Qt::NoButton); });
}

void BM_CopyToClipboard(benchmark::State &state)
{
    Click(state, "copyToClipboardBtn");
}

#define GRAPH_CLICK(name)                                                                                              \
    BENCHMARK(name)->Args({1, 0})->Args({5, 0})->Args({1, 1})->UseManualTime()->Iterations(3)->Unit(                   \
        benchmark::kMillisecond)
GRAPH_CLICK(BM_HandOver);
GRAPH_CLICK(BM_ZoomIn);
GRAPH_CLICK(BM_GridZoomIn);
GRAPH_CLICK(BM_Home);
GRAPH_CLICK(BM_Gon);
GRAPH_CLICK(BM_MoveLeft200);
GRAPH_CLICK(BM_Drag);
GRAPH_CLICK(BM_Resize);
GRAPH_CLICK(BM_MouseReadOut);
GRAPH_CLICK(BM_CopyToClipboard);

} // namespace

int main(int argc, char **argv)
{
    return RunBenchmarks<QApplication>(argc, argv);
}
