/*
 * Supplies the thread owner with a CalulateFileHash to run, and passes the new worker on through a
 * typed signal.
 */
#include "CreateHashThread.h"

#include "CalulateFileHash.h"

CreateHashThread::CreateHashThread(TablesProcess *tables, QObject *parent)
    : WorkerThreadBase(QStringLiteral("background-hash"), parent), m_tables(tables)
{
}

CreateHashThread::~CreateHashThread()
{
    if (CalulateFileHash *w = worker())
        w->requestAbort();
    stopOrEndProcess();
}

CalulateFileHash *CreateHashThread::worker() const
{
    // The unchecked cast holds because createWorker makes nothing but a CalulateFileHash; change
    // both together.
    return static_cast<CalulateFileHash *>(workerObject());
}

QObject *CreateHashThread::createWorker()
{
    return new CalulateFileHash(m_tables);
}

void CreateHashThread::announce(QObject *worker)
{
    emit signalHasherReady(static_cast<CalulateFileHash *>(worker));
}
