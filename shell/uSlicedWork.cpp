#include "shell/uSlicedWork.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QWidget>

TSlicedWork::TSlicedWork(QWidget *owner) : QObject(owner), m_owner(owner)
{
    // Zero: the next slice as soon as the events waiting have been served.
    m_next.setSingleShot(true);
    m_next.setInterval(0);
    connect(&m_next, &QTimer::timeout, this, &TSlicedWork::RunSlice);
    if (owner)
        owner->installEventFilter(this);
}

TSlicedWork::~TSlicedWork()
{
    Stop();
}

void TSlicedWork::Start(TStep step, TDone done)
{
    Stop();
    m_step = std::make_shared<TStep>(std::move(step));
    m_done = std::move(done);
    RunSlice();
}

void TSlicedWork::Stop()
{
    ++m_run;
    m_next.stop();
    m_step = nullptr;
    m_done = nullptr;
    ShowBusy(false);
}

bool TSlicedWork::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_owner || !Busy())
        return false;
    const bool escape = event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape;
    if (!escape && event->type() != QEvent::Hide)
        return false;
    Stop();
    if (Stopped)
        Stopped();
    if (!escape)
        return false;
    event->accept();
    return true;
}

void TSlicedWork::RunSlice()
{
    // A Step may stop this work or start other work on this object; the
    // run number tells, and the step is held alive until it returns.
    const quint64 run = m_run;
    const std::shared_ptr<TStep> step = m_step;
    QElapsedTimer slice;
    slice.start();
    bool more = true;
    try {
        while (more && m_run == run && slice.elapsed() < SliceMs)
            more = (*step)();
    } catch (...) {
        if (m_run == run)
            Stop();
        throw;
    }
    if (m_run != run)
        return;
    if (more) {
        ShowBusy(true);
        m_next.start();
        return;
    }
    const TDone done = std::move(m_done);
    Stop();
    if (done)
        done();
}

void TSlicedWork::ShowBusy(bool busy)
{
    if (busy == m_busyShown || !m_owner)
        return;
    m_busyShown = busy;
    if (busy) {
        m_owner->setCursor(Qt::BusyCursor);
        return;
    }
    // A window may run several kinds of work at once (loading and editing):
    // the cursor stays busy until the last of them ends.
    for (const QObject *child : m_owner->children()) {
        const auto *other = dynamic_cast<const TSlicedWork *>(child);
        if (other && other != this && other->m_busyShown)
            return;
    }
    m_owner->unsetCursor();
}
