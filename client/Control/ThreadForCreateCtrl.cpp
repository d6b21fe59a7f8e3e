#include "ThreadForCreateCtrl.h"

#include "CtrlMsgCenter.h"
#include "RecvProcess.h"
#include "SendProcess.h"
#include "Wiring.h"

#include <QMutexLocker>

ThreadForCreateCtrl::ThreadForCreateCtrl(QObject *parent)
    : WorkerThreadBase(QStringLiteral("controllers"), parent)
{
}

ThreadForCreateCtrl::~ThreadForCreateCtrl()
{
    stop();
}

QObject *ThreadForCreateCtrl::createWorker()
{
    return new CtrlMsgCenter;
}

void ThreadForCreateCtrl::announce(QObject *worker)
{
    {
        QMutexLocker lock(&m_mutex);
        m_pCtrlMsgCenter = qobject_cast<CtrlMsgCenter *>(worker);
    }
    wireMsgCenter();
    emit signalCtrlCreatorIsReady();
}

void ThreadForCreateCtrl::retire(QObject *worker)
{
    {
        QMutexLocker lock(&m_mutex);
        m_pCtrlMsgCenter = nullptr;
    }
    WorkerThreadBase::retire(worker);
}

CtrlMsgCenter *ThreadForCreateCtrl::ctrlMsgCenter() const
{
    QMutexLocker lock(&m_mutex);
    return m_pCtrlMsgCenter;
}

void ThreadForCreateCtrl::setSendProcess(SendProcess *p)
{
    m_pSendProcess = p;
    wireMsgCenter();
}

void ThreadForCreateCtrl::setRecvProcess(RecvProcess *p)
{
    m_pRecvProcess = p;
    wireMsgCenter();
}

// Joins the controller to the builder and the dispatcher as soon as both sides exist (unique
// connections: a second call adds nothing).
void ThreadForCreateCtrl::wireMsgCenter()
{
    CtrlMsgCenter *ctrl = ctrlMsgCenter();
    if (!ctrl)
        return;
    if (m_pSendProcess) {
        wire(ctrl, &CtrlMsgCenter::signalSendGetMsgData, m_pSendProcess, &SendProcess::slotSendGetMsgData,
             Qt::QueuedConnection, "message centre: list request");
        wire(ctrl, &CtrlMsgCenter::signalSendDelMsg, m_pSendProcess, &SendProcess::slotSendDelMsg,
             Qt::QueuedConnection, "message centre: delete request");
    }
    if (m_pRecvProcess) {
        wire(m_pRecvProcess, &RecvProcess::signalRecvMsgCenterData, ctrl, &CtrlMsgCenter::slotRecvData,
             Qt::QueuedConnection, "message centre: list reply");
        wire(m_pRecvProcess, &RecvProcess::signalRecvMsgDel, ctrl, &CtrlMsgCenter::slotRecvData,
             Qt::QueuedConnection, "message centre: delete reply");
    }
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
