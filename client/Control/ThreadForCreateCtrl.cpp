#include "ThreadForCreateCtrl.h"

#include <QMutexLocker>

ThreadForCreateCtrl::ThreadForCreateCtrl(QObject *parent)
    : WorkerThreadBase(QStringLiteral("controllers"), parent)
{
}

ThreadForCreateCtrl::~ThreadForCreateCtrl()
{
    stop();
}

void ThreadForCreateCtrl::announce(QObject *worker)
{
    Q_UNUSED(worker)
    emit signalCtrlCreatorIsReady();
}

void ThreadForCreateCtrl::setTable(TablesProcess *tables)
{
    m_pTables = tables;
    emit signalSetTable(tables);
}

void ThreadForCreateCtrl::setLoginInfo(RecvLogin_c login)
{
    {
        QMutexLocker lock(&m_mutex);
        m_loginInfo = login;
    }
    emit signalSetLoginInfo(login);
}

RecvLogin_c ThreadForCreateCtrl::loginInfo() const
{
    QMutexLocker lock(&m_mutex);
    return m_loginInfo;
}
