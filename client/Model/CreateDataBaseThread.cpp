#include "CreateDataBaseThread.h"

#include "DataBase.h"
#include "TablesProcess.h"

CreateDataBaseThread::CreateDataBaseThread(QObject *parent)
    : QThread(parent)
    , m_pParent(parent)
{
    setObjectName(QStringLiteral("DataBaseThread"));
    qRegisterMetaType<DataBase *>("DataBase*");
    qRegisterMetaType<TablesProcess *>("TablesProcess*");
}

void CreateDataBaseThread::run()
{
    // Both live until the process ends; the store opens its own connection on this thread.
    auto *db = new DataBase();
    auto *tables = new TablesProcess();
    tables->setDataBase(db);
    m_pDataBase = db;
    m_pTablesProcess = tables;
    emit signalGetDataBase(db, tables);
    exec();
}
