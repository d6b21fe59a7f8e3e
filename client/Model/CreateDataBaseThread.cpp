/*
 * Makes the store and the tables that work on it, hands both out in one signal and deletes them at
 * the end.
 */
#include "CreateDataBaseThread.h"

#include "DataBase.h"
#include "TablesProcess.h"

CreateDataBaseThread::CreateDataBaseThread(QObject *parent)
    : WorkerThreadBase(QStringLiteral("DataBaseThread"), parent)
{
    // Qt needs both pointer types registered to carry signalGetDataBase to another thread.
    qRegisterMetaType<DataBase *>("DataBase*");
    qRegisterMetaType<TablesProcess *>("TablesProcess*");
}

CreateDataBaseThread::~CreateDataBaseThread()
{
    // Called here because the base destructor could no longer reach the overrides below.
    stopOrEndProcess();
}

QObject *CreateDataBaseThread::createWorker()
{
    // The store opens its own connection on this thread.
    m_pDataBase = new DataBase();
    auto *tables = new TablesProcess();
    tables->setDataBase(m_pDataBase);
    return tables;
}

void CreateDataBaseThread::announce(QObject *worker)
{
    emit signalGetDataBase(m_pDataBase, static_cast<TablesProcess *>(worker));
}

void CreateDataBaseThread::retire(QObject *worker)
{
    delete worker;
    delete m_pDataBase;
    m_pDataBase = nullptr;
}
