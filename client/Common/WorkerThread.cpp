#include "WorkerThread.h"

#include "CommonFunc.h"

#include <QCoreApplication>
#include <QEvent>

WorkerThreadBase::WorkerThreadBase(const QString &name, QObject *parent)
    : QThread(parent)
{
    setObjectName(name);
}

WorkerThreadBase::~WorkerThreadBase()
{
    stop();
}

bool WorkerThreadBase::stop(unsigned long ms)
{
    if (QThread::currentThread() == this)
        return false;
    quit();
    if (wait(ms))
        return true;
    CommonFunc::outputLog_Info(QStringLiteral("线程未能按时结束：") + objectName());
    return false;
}

void WorkerThreadBase::announce(QObject *worker)
{
    Q_UNUSED(worker)
}

void WorkerThreadBase::retire(QObject *worker)
{
    delete worker;
}

void WorkerThreadBase::run()
{
    QObject *worker = createWorker();
    m_worker.store(worker);
    announce(worker);
    emit signalWorkerReady(worker);
    exec();
    m_worker.store(nullptr);
    if (worker)
        retire(worker);
    // What the worker left for deferred deletion goes on this thread as well.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
