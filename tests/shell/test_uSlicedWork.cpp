// Long work in slices: short work ends at once, long work leaves the window
// answering between slices, and stopped or replaced work never reports.
#include "shell/uSlicedWork.h"

#include <QKeyEvent>
#include <QTest>
#include <QThread>
#include <QWidget>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// One step of about a millisecond; counts down from Steps.
struct TCountDown
{
    int Steps;
    int *Done;
    bool operator()()
    {
        QThread::usleep(1000);
        ++*Done;
        return --Steps > 0;
    }
};

} // namespace

TEST(SlicedWork, WorkShorterThanASliceIsDoneBeforeStartReturns)
{
    QWidget window;
    TSlicedWork work(&window);
    int steps = 0;
    bool done = false;
    // Steps that do not sleep: a busy machine may wake a sleeping one late.
    work.Start([&] { return ++steps < 3; }, [&] { done = true; });
    EXPECT_EQ(steps, 3);
    EXPECT_TRUE(done);
    EXPECT_FALSE(work.Busy());
    EXPECT_EQ(window.cursor().shape(), Qt::ArrowCursor);
}

TEST(SlicedWork, LongWorkLetsTheWindowAnswerBetweenSlicesWithTheBusyCursor)
{
    QWidget window;
    TSlicedWork work(&window);
    int steps = 0;
    bool done = false;
    work.Start(TCountDown{400, &steps}, [&] { done = true; });
    // The first slice only, then the window's turn.
    EXPECT_GT(steps, 0);
    EXPECT_LT(steps, 400);
    EXPECT_TRUE(work.Busy());
    EXPECT_EQ(window.cursor().shape(), Qt::BusyCursor);

    // Events are served all along: a timer of the window fires between
    // slices, long before the work ends.
    int stepsWhenTimerFired = -1;
    QTimer::singleShot(0, &window, [&] { stepsWhenTimerFired = steps; });
    // A step lasts at least a millisecond, so a turn of the event loop that
    // did more steps than a slice has milliseconds held the window too long,
    // however busy the machine.
    int mostStepsInOneTurn = 0;
    while (!done) {
        const int before = steps;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        mostStepsInOneTurn = qMax(mostStepsInOneTurn, steps - before);
    }
    EXPECT_GT(stepsWhenTimerFired, 0);
    EXPECT_LT(stepsWhenTimerFired, 400);
    EXPECT_GT(mostStepsInOneTurn, 0);
    EXPECT_LE(mostStepsInOneTurn, TSlicedWork::SliceMs);
    EXPECT_EQ(steps, 400);
    EXPECT_FALSE(work.Busy());
    EXPECT_EQ(window.cursor().shape(), Qt::ArrowCursor);
}

TEST(SlicedWork, TheCursorStaysBusyUntilTheLastWorkOfTheWindowEnds)
{
    QWidget window;
    TSlicedWork loading(&window);
    TSlicedWork editing(&window);
    int loaded = 0;
    int edited = 0;
    loading.Start(TCountDown{100, &loaded}, nullptr);
    editing.Start(TCountDown{400, &edited}, nullptr);
    ASSERT_TRUE(loading.Busy() && editing.Busy());
    while (loading.Busy())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    ASSERT_TRUE(editing.Busy());
    EXPECT_EQ(window.cursor().shape(), Qt::BusyCursor);
    editing.Stop();
    EXPECT_EQ(window.cursor().shape(), Qt::ArrowCursor);
}

TEST(SlicedWork, StoppedOrReplacedWorkNeverReports)
{
    QWidget window;
    TSlicedWork work(&window);
    int firstSteps = 0;
    int secondSteps = 0;
    int firstDone = 0;
    int secondDone = 0;
    work.Start(TCountDown{400, &firstSteps}, [&] { ++firstDone; });
    work.Stop();
    EXPECT_FALSE(work.Busy());
    EXPECT_EQ(window.cursor().shape(), Qt::ArrowCursor);
    const int stoppedAt = firstSteps;

    work.Start(TCountDown{400, &secondSteps}, [&] { ++secondDone; });
    // Replaced by a third from within its own step.
    int thirdSteps = 0;
    int thirdDone = 0;
    bool replaced = false;
    work.Start(
        [&] {
            if (!replaced) {
                replaced = true;
                work.Start(TCountDown{2, &thirdSteps}, [&] { ++thirdDone; });
            }
            return true;
        },
        [&] { ++secondDone; });
    QTest::qWait(50);
    EXPECT_EQ(firstSteps, stoppedAt);
    EXPECT_EQ(firstDone, 0);
    EXPECT_EQ(secondDone, 0);
    EXPECT_EQ(thirdSteps, 2);
    EXPECT_EQ(thirdDone, 1);
    EXPECT_FALSE(work.Busy());
}

TEST(SlicedWork, AThrowingStepEndsTheWorkAndIsPassedOn)
{
    QWidget window;
    TSlicedWork work(&window);
    bool done = false;
    EXPECT_THROW(work.Start([]() -> bool { throw std::runtime_error("fault"); }, [&] { done = true; }),
                 std::runtime_error);
    EXPECT_FALSE(work.Busy());
    EXPECT_FALSE(done);
}

TEST(SlicedWork, EscapeOrHidingTheOwnerStopsRunningWorkAndIdleEscapeIsTheOwners)
{
    for (const bool hide : {false, true}) {
        QWidget window;
        window.show();
        TSlicedWork work(&window);
        int stopped = 0;
        work.Stopped = [&] { ++stopped; };
        int steps = 0;
        bool done = false;
        work.Start(TCountDown{400, &steps}, [&] { done = true; });
        ASSERT_TRUE(work.Busy());
        if (hide)
            window.hide();
        else
            QTest::keyClick(&window, Qt::Key_Escape);
        EXPECT_FALSE(work.Busy()) << hide;
        EXPECT_EQ(stopped, 1) << hide;
        QTest::qWait(30);
        EXPECT_FALSE(done) << hide;
        EXPECT_EQ(window.cursor().shape(), Qt::ArrowCursor) << hide;
    }
    // With nothing running, Escape reaches the window as before.
    struct TWindow : QWidget
    {
        int Escapes = 0;
        void keyPressEvent(QKeyEvent *event) override { Escapes += event->key() == Qt::Key_Escape; }
    } window;
    window.show();
    TSlicedWork work(&window);
    int stopped = 0;
    work.Stopped = [&] { ++stopped; };
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_EQ(window.Escapes, 1);
    EXPECT_EQ(stopped, 0);
}
