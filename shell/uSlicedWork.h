#pragma once
// Long work of a window (thousands of terms of a series, a curve's samples)
// done in short slices on the interface thread. Between two slices the
// window paints, answers the mouse and the keyboard, and can stop the work:
// Escape in the window stops work that runs (only with none running does it
// close the window), and so does hiding the window.
// The calculation engine keeps its state in the program's single objects
// (settings, memory, variables), which only the interface thread touches,
// so the work is cut into pieces rather than moved to a worker thread.
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

class QWidget;

class TSlicedWork : public QObject
{
public:
    // Does one small piece of the work (one term, one sample); true while
    // work remains. It must not throw: a throw ends the work without Done
    // and is passed on.
    using TStep = std::function<bool()>;
    using TDone = std::function<void()>;

    // The time one slice may take before the window gets its turn.
    static constexpr int SliceMs = 25;

    // Owner shows the busy cursor while work remains after the first slice,
    // and its Escape and hiding stop the work.
    explicit TSlicedWork(QWidget *owner);
    ~TSlicedWork() override;

    // Stops the work running (without its Done), then runs Step until it
    // is done. The first slice runs at once, so work shorter than a slice
    // is done (Done called) before Start returns; the rest follows from
    // the event loop.
    void Start(TStep step, TDone done);
    // Ends the work without calling its Done.
    void Stop();
    bool Busy() const { return m_step != nullptr; }

    // What the owner does when its Escape or its hiding stopped the work
    // (not after Stop or a new Start).
    std::function<void()> Stopped;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void RunSlice();
    void ShowBusy(bool busy);

    QPointer<QWidget> m_owner;
    QTimer m_next;
    std::shared_ptr<TStep> m_step;
    TDone m_done;
    bool m_busyShown = false;
    quint64 m_run = 0;
};
