/*
 * Guards one meter and its clock with a mutex, and passes the collected counts to the m_say
 * callback after the lock is released, so a callback that uses this object again doesn't deadlock.
 */
#include "SharedReplyLog.h"

#include "SteadyClock.h"

#include <QMutexLocker>

SharedReplyLog::SharedReplyLog(Say say, Clock clock) : m_say(std::move(say)), m_clock(std::move(clock)) {}

void SharedReplyLog::setClock(Clock clock)
{
    QMutexLocker lock(&m_mutex);
    m_clock = std::move(clock);
}

qint64 SharedReplyLog::now() const
{
    return m_clock ? m_clock() : steadyMs();
}

bool SharedReplyLog::take(int module, int cmd)
{
    QVector<ReplyLogMeter::Count_c> due;
    bool line;
    {
        QMutexLocker lock(&m_mutex);
        const qint64 t = now();
        // Has to come before take() and use the same time: take() would open a new second, and the
        // old counts would wait for its end.
        due = m_meter.due(t);
        line = m_meter.take(module, cmd, t);
    }
    say(due);
    return line;
}

void SharedReplyLog::sayDue()
{
    QVector<ReplyLogMeter::Count_c> due;
    {
        QMutexLocker lock(&m_mutex);
        due = m_meter.due(now());
    }
    say(due);
}

void SharedReplyLog::sayAll()
{
    QVector<ReplyLogMeter::Count_c> all;
    {
        QMutexLocker lock(&m_mutex);
        all = m_meter.takeAll();
    }
    say(all);
}

bool SharedReplyLog::counting()
{
    QMutexLocker lock(&m_mutex);
    return m_meter.counting();
}

void SharedReplyLog::say(const QVector<ReplyLogMeter::Count_c> &counts) const
{
    // Calling an empty std::function throws, so without a callback the counts are dropped.
    if (!m_say)
        return;
    for (const ReplyLogMeter::Count_c &c : counts)
        m_say(c);
}
