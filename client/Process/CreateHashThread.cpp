#include "CreateHashThread.h"

#include "CalulateFileHash.h"

CreateHashThread::CreateHashThread(TablesProcess *tables, QObject *parent)
    : QThread(parent), m_tables(tables)
{
    setObjectName(QStringLiteral("background-hash"));
}

CreateHashThread::~CreateHashThread()
{
    if (m_worker)
        m_worker->requestAbort();
    quit();
    wait();
}

void CreateHashThread::run()
{
    CalulateFileHash worker(m_tables);
    m_worker = &worker;
    emit signalHasherReady(&worker);
    exec();
    m_worker = nullptr;
}
