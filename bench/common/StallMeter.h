#pragma once
// The longest gap between two turns of the window's event loop while it runs: a precise timer
// ticks every intervalMs, and the longest time between two ticks is what a click at the worst
// moment waits.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

namespace benchutil {

class StallMeter : public QObject
{
public:
    explicit StallMeter(int intervalMs)
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(intervalMs);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_longest = qMax(m_longest, now - m_last);
            m_last = now;
        });
    }
    void start()
    {
        m_longest = 0;
        m_clock.start();
        m_last = 0;
        m_timer.start();
    }
    double longestMs() const { return m_longest / 1e6; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

} // namespace benchutil
