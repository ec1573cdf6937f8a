#pragma once
// How long a window kept its user waiting: a timer of interval 0 fires once
// per turn of the event loop, and the longest gap between two turns (or
// between Start and the first, or the last and Stop) is the longest time the
// window could not answer.
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>

class TEventLoopGaps
{
public:
    TEventLoopGaps()
    {
        m_tick.setInterval(0);
        QObject::connect(&m_tick, &QTimer::timeout, [this] { Turn(); });
    }

    void Start()
    {
        m_longest = 0;
        m_last = 0;
        m_clock.start();
        m_tick.start();
    }

    // The longest gap since Start, in milliseconds, up to this moment.
    double StopMs()
    {
        Turn();
        m_tick.stop();
        return double(m_longest) / 1e6;
    }

private:
    void Turn()
    {
        const qint64 now = m_clock.nsecsElapsed();
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
    }

    QTimer m_tick;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};
