#pragma once
// The clock of a transfer queue table on a sleeping tick. The table counts its seconds (ticks)
// and reads a page when a read is wanted; a short queue wants one on the eleventh second after
// the last read. Between those nothing is due, so the tick sleeps through them.

#include <QMutex>
#include <QMutexLocker>
#include <QtGlobal>

#include <functional>

namespace queueseconds {

// seconds came at once: those slept through only count, the last two run as they come (the
// short-queue check of one and the read of the next) through oneSecond, which takes the lock
// itself. Answers the seconds to sleep: one while a read is wanted, else up to that read.
inline int run(QMutex &lock, int &ticks, const bool &refillWanted, int seconds, const std::function<void()> &oneSecond)
{
    const int ran = qMin(seconds, 2);
    {
        QMutexLocker held(&lock);
        ticks += seconds - ran;
    }
    for (int i = 0; i < ran; ++i)
        oneSecond();
    QMutexLocker held(&lock);
    return refillWanted ? 1 : qMax(1, 12 - ticks);
}

} // namespace queueseconds
