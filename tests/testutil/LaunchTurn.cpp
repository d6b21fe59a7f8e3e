#include "LaunchTurn.h"

#include "Platform.h"

#include <QDir>
#include <QElapsedTimer>
#include <QThread>

bool LaunchTurn::take(int waitMs)
{
    release();
    m_lock = std::make_unique<QLockFile>(QDir::tempPath() + QStringLiteral("/korvane-launch-test.lock"));
    if (m_lock->tryLock(waitMs))
        return true;
    m_lock.reset();
    return false;
}

void LaunchTurn::release(int waitMs)
{
    if (!m_lock)
        return;
    // A detached stand-in may still be on its way out; the next test must not count it.
    QElapsedTimer clock;
    clock.start();
    while (!platform::processIdsByName(QStringLiteral("Korvane"), platform::currentUserId()).isEmpty()
           && clock.elapsed() < waitMs)
        QThread::msleep(20);
    m_lock.reset();
}
