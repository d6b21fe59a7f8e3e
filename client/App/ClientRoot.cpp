#include "ClientRoot.h"

#include "BoundedWait.h"
#include "BusinessConnector.h"
#include "CommonFunc.h"
#include "CreateDataBaseThread.h"
#include "DataBase.h"
#include "FileDownloadTable.h"
#include "FileUploadTable.h"
#include "FileWorkerPool.h"
#include "IOByTcp.h"
#include "LargeBuffer.h"
#include "LoginProcess.h"
#include "LoginTable.h"
#include "RecvProcess.h"
#include "RecvProcess_FileDownload.h"
#include "RecvProcess_FileUpload.h"
#include "RecvProcess_WebDisk.h"
#include "SendProcess.h"
#include "SendProcess_FileDownload.h"
#include "SendProcess_FileUpload.h"
#include "SendProcess_WebDisk.h"
#include "TablesProcess.h"
#include "ThreadForCreateCtrl.h"
#include "TickService.h"
#include "Wiring.h"

#include <QAbstractSocket>
#include <QHostAddress>

/*
 * A run of the client, as the root sees it:
 *
 *   [idle] --start--> store thread --ready--> controllers + transport --builder and dispatcher
 *   announced--> [transport ready] --startSession, sessionOnline--> [session]
 *        ^                                                                |
 *        +----------------------- endSession (sessionStopOrder) ----------+
 *   any state --stopAll (exitStopOrder)--> [stopped]
 */

int ClientRoot::s_workerKinds = CreateNewThread::kAllKinds;

namespace {
// One bound for each step of a stop.
QDeadlineTimer stepDeadline()
{
    return QDeadlineTimer(qint64(WorkerThreadBase::stopBoundMs()));
}
} // namespace

ClientRoot::ClientRoot(QObject *parent)
    : QObject(parent)
    , m_pBusinessConnector(new BusinessConnector(this))
{
    setObjectName(QStringLiteral("client root"));
    // Large frames and listings are freed on other threads than the one that made them: their
    // room must go back to the system then, not stay with a thread's heap.
    platform::mapLargeBlocks();
    registerPackageMetaTypes();
    registerLoginRecordMetaTypes();
    qRegisterMetaType<QHostAddress>("QHostAddress");
    qRegisterMetaType<QAbstractSocket::SocketError>("QAbstractSocket::SocketError");
}

ClientRoot::~ClientRoot()
{
    stopAll();
}

void ClientRoot::setWorkerKinds(int kinds)
{
    s_workerKinds = kinds;
}

int ClientRoot::workerKinds()
{
    return s_workerKinds;
}

const QStringList &ClientRoot::exitStopOrder()
{
    static const QStringList order = {
        // Nothing more is asked from the screens.
        QStringLiteral("main window"),
        // As at a user switch: the uploads under way wait again and the current job is cleared,
        // stored so, before any farm goes; the farms dropped next then find nothing of theirs to
        // mark failed, and the next start takes them up by itself.
        QStringLiteral("business offline"),
        // Who asks goes before who answers: the links, then the builders that feed them, the
        // dispatchers that read them, the business link and the thread that started them all.
        QStringLiteral("farm links"),
        QStringLiteral("request builders"),
        QStringLiteral("reply dispatchers"),
        QStringLiteral("business link"),
        QStringLiteral("transport start-up"),
        QStringLiteral("controllers"),
        // After every thread that reads and writes the tables.
        QStringLiteral("store"),
        // The file-worker pool: its jobs' owners have stopped them by now; its idle threads
        // would linger a second after the process means to end.
        QStringLiteral("file workers"),
        // The clock of the others' periodic work: nothing is left to tick for.
        QStringLiteral("ticks"),
    };
    return order;
}

const QStringList &ClientRoot::sessionStopOrder()
{
    // Business offline before the farms go: the uploads under way return to waiting and the
    // current job is cleared, so that the farms dropped next find nothing of theirs to mark failed.
    static const QStringList order = {
        QStringLiteral("main window"),
        QStringLiteral("business offline"),
        QStringLiteral("farm links"),
        QStringLiteral("tables"),
        QStringLiteral("business link"),
    };
    return order;
}

void ClientRoot::record(const QString &step, const QThread *thread)
{
    m_stopRecord << (thread ? step + QStringLiteral(": ") + thread->objectName() : step);
}

// ================================================================ start-up

void ClientRoot::start()
{
    if (m_bStarted || m_bStopped)
        return;
    m_bStarted = true;
    m_pStoreThread = new CreateDataBaseThread(this);
    wire(m_pStoreThread, &CreateDataBaseThread::signalGetDataBase, this, &ClientRoot::onStoreReady,
         Qt::QueuedConnection, "root: store ready");
    m_pStoreThread->start(QThread::InheritPriority);
}

void ClientRoot::onStoreReady(DataBase *dataBase, TablesProcess *tables)
{
    if (m_bStopped)
        return;
    m_pDataBase = dataBase;
    m_pTables = tables;
    // The registry cannot build the link table itself (it lives with the links); hand it the one instance.
    if (m_pTables && !m_pTables->getLoginTable())
        m_pTables->setLoginTable(LoginTable::instance());
    emit signalStoreReady(dataBase, tables);
    makeControllers();
    makeTransport();
}

// ---- attach point of the controller factory ----------------------------------------------
// The factory and its thread are made here, once, when the store is up; everything it is handed
// comes through feedControllers() and startSession().
void ClientRoot::makeControllers()
{
    m_pCtrlCreator = new ThreadForCreateCtrl(this);
    connect(m_pCtrlCreator, &ThreadForCreateCtrl::signalCtrlCreatorIsReady, this, [this] {
        if (m_pCtrlCreator && m_pTables)
            m_pCtrlCreator->setTable(m_pTables);
    });
    m_pCtrlCreator->start(QThread::InheritPriority);
}

void ClientRoot::feedControllers()
{
    ThreadForCreateCtrl *c = m_pCtrlCreator;
    if (!c)
        return;
    const TransportWorkers_c &w = m_workers;
    if (w.send)
        c->setSendProcess(w.send);
    if (w.sendUpload)
        c->setSendProcess_FileUpload(w.sendUpload);
    if (w.sendDownload)
        c->setSendProcess_FileDownload(w.sendDownload);
    if (w.sendWebDisk)
        c->setSendProcess_WebDisk(w.sendWebDisk);
    if (w.recv)
        c->setRecvProcess(w.recv);
    if (w.recvUpload)
        c->setRecvProcess_FileUpload(w.recvUpload);
    if (w.recvDownload)
        c->setRecvProcess_FileDownload(w.recvDownload);
    if (w.recvWebDisk)
        c->setRecvProcess_WebDisk(w.recvWebDisk);
}

void ClientRoot::makeTransport()
{
    m_pTransport = new CreateNewThread(m_pTables, s_workerKinds, this);
    joinTransport();
    m_pTransport->start(QThread::InheritPriority);
}

// Every announcement arrives on this object's thread; the root keeps it, feeds the controllers
// and tells the windows.
void ClientRoot::joinTransport()
{
    CreateNewThread *t = m_pTransport;
    const Qt::ConnectionType direct = Qt::DirectConnection;
    const auto transportReady = [this] {
        if (!m_bTransportReady && m_workers.send && m_workers.recv) {
            m_bTransportReady = true;
            emit signalTransportReady();
        }
    };
    connect(t, &CreateNewThread::signalGetIOByTcp_Business, this, [this](IOByTcp *io) {
        m_workers.business = io;
        m_pBusinessConnector->attach(io);
        emit signalBusinessLinkReady(io);
    }, direct);
    // Announced from the start-up thread itself.
    connect(t, &CreateNewThread::signalGetLoginProcess, this, [this](LoginProcess *p) {
        m_workers.loginProcess = p;
        emit signalLoginProcessReady(p);
    }, Qt::QueuedConnection);
    connect(t, &CreateNewThread::signalGetSendProcess, this, [this, transportReady](SendProcess *p) {
        m_workers.send = p;
        feedControllers();
        emit signalSendProcessReady(p);
        transportReady();
    }, direct);
    connect(t, &CreateNewThread::signalGetRecvProcess, this, [this, transportReady](RecvProcess *p) {
        m_workers.recv = p;
        feedControllers();
        emit signalRecvProcessReady(p);
        transportReady();
    }, direct);
    connect(t, &CreateNewThread::signalGetSendProcess_FileUpload, this, [this](SendProcess_FileUpload *p) {
        m_workers.sendUpload = p;
        feedControllers();
    }, direct);
    connect(t, &CreateNewThread::signalGetSendProcess_FileDownload, this, [this](SendProcess_FileDownload *p) {
        m_workers.sendDownload = p;
        feedControllers();
    }, direct);
    connect(t, &CreateNewThread::signalGetSendProcess_WebDisk, this, [this](SendProcess_WebDisk *p) {
        m_workers.sendWebDisk = p;
        feedControllers();
    }, direct);
    connect(t, &CreateNewThread::signalGetRecvProcess_FileUpload, this, [this](RecvProcess_FileUpload *p) {
        m_workers.recvUpload = p;
        feedControllers();
    }, direct);
    connect(t, &CreateNewThread::signalGetRecvProcess_FileDownload, this, [this](RecvProcess_FileDownload *p) {
        m_workers.recvDownload = p;
        feedControllers();
    }, direct);
    connect(t, &CreateNewThread::signalGetRecvProcess_WebDisk, this, [this](RecvProcess_WebDisk *p) {
        m_workers.recvWebDisk = p;
        feedControllers();
    }, direct);
}

// ================================================================ the session

void ClientRoot::startSession(const RecvLogin_c &login)
{
    m_login = login;
    if (m_pCtrlCreator)
        m_pCtrlCreator->setLoginInfo(login);
    if (m_pTables)
        m_pTables->setLoginUser(login);
    const TransportWorkers_c &w = m_workers;
    if (w.recv)
        w.recv->setUserName(login.nickname);
    if (w.recvUpload)
        w.recvUpload->setUserName(login.nickname);
    if (w.recvDownload)
        w.recvDownload->setUserName(login.nickname);
    if (w.recvWebDisk)
        w.recvWebDisk->setUserName(login.nickname);
}

void ClientRoot::sessionOnline(bool first)
{
    if (!first && m_pTables)
        m_pTables->resetUnfinishedTransfers();
    LoginTable::instance()->setBusinessLoggedIn(true);
    LoginProcess *process = m_workers.loginProcess;
    if (process)
        QMetaObject::invokeMethod(process, &LoginProcess::slotOnlineSet_business, Qt::QueuedConnection);
    if (first) {
        // Results of a farm that keeps them while the client is away are fetched from that farm.
        int offlineFarm = -1;
        for (const FarmLogin_c &farm : qAsConst(m_login.rows)) {
            if (farm.isOfflineAble) {
                offlineFarm = farm.farmID;
                break;
            }
        }
        if (m_pTables && m_pTables->getFileDownloadTable())
            m_pTables->getFileDownloadTable()->updateFarmIdInfo(offlineFarm);
    }
    if (process) {
        const RecvLogin_c login = m_login;
        QMetaObject::invokeMethod(process, [process, login] { process->initFarms(login); }, Qt::QueuedConnection);
    }
}

void ClientRoot::setBusinessOffline()
{
    if (LoginProcess *process = m_workers.loginProcess)
        QMetaObject::invokeMethod(process, &LoginProcess::slotOfflineSet_business, Qt::QueuedConnection);
}

void ClientRoot::dropFarmLinks()
{
    if (LoginProcess *process = m_workers.loginProcess)
        QMetaObject::invokeMethod(process, &LoginProcess::slotDisconnectToFileServer, Qt::QueuedConnection);
}

void ClientRoot::disconnectBusinessLink()
{
    if (IOByTcp *io = m_workers.business)
        QMetaObject::invokeMethod(io, [io] { io->slotEndConnect(-1, 0, FARM_LINK_BUSINESS); }, Qt::QueuedConnection);
}

ClientRoot::PendingTransfers_c ClientRoot::pendingTransfers() const
{
    PendingTransfers_c pending;
    FileUploadTable *uploads = m_pTables ? m_pTables->getFileUploadTable() : nullptr;
    FileDownloadTable *downloads = m_pTables ? m_pTables->getFileDownloadTable() : nullptr;
    if (!uploads || !downloads)
        return pending;
    pending.uploads = uploads->getFirstWaitingID() != -1 || !uploads->getMsgUploading().isEmpty();
    pending.downloads = downloads->getFirstWaitingID() != -1 || downloads->getDownloadingNum() != 0;
    return pending;
}

void ClientRoot::attachMainWindow(QObject *window)
{
    m_mainWindow = window;
}

void ClientRoot::stopMainWindow()
{
    if (!m_mainWindow)
        return;
    record(QStringLiteral("main window"));
    QObject *window = m_mainWindow.data();
    m_mainWindow = nullptr;
    window->deleteLater();
}

void ClientRoot::endSession()
{
    stopMainWindow();
    LoginProcess *process = m_workers.loginProcess;
    if (process && process->thread()->isRunning()) {
        record(QStringLiteral("business offline"));
        QMetaObject::invokeMethod(process, &LoginProcess::slotOfflineSet_business, Qt::QueuedConnection);
        // Queued behind the offline call; every link thread has ended when it returns, or the
        // step's bound has passed (logged). One left past it at an earlier switch is not waited
        // for again: the quit does.
        record(QStringLiteral("farm links"));
        m_pTransport->stopFarmLinks(stepDeadline(), nullptr, true);
    }
    if (m_pTables) {
        record(QStringLiteral("tables"));
        m_pTables->clearTables();
    }
    if (m_workers.business) {
        record(QStringLiteral("business link"));
        disconnectBusinessLink();
    }
    m_login = RecvLogin_c();
}

// The quit's business offline: unlike a user switch, the builders stop right after it, so the
// root waits until the supervisor has told them and each of them has dealt with it (the web-disk
// builder's stop of the upload senders reaches the upload builder last), all within the step's
// bound. One that has not answered by then is logged; the quit goes on.
void ClientRoot::settleBusinessOffline()
{
    LoginProcess *process = m_workers.loginProcess;
    if (!process || !process->thread()->isRunning())
        return;
    record(QStringLiteral("business offline"));
    const QDeadlineTimer deadline = stepDeadline();
    const auto heard = [&deadline](QObject *worker, std::function<void()> call) {
        if (!callWithin(worker, std::move(call), deadline))
            CommonFunc::outputLog_Info(QStringLiteral("线程未能按时应答：") + worker->thread()->objectName());
    };
    heard(process, [process] { process->slotOfflineSet_business(); });
    const TransportWorkers_c &w = m_workers;
    QObject *const builders[] = {w.send, w.sendDownload, w.recvDownload, w.sendWebDisk, w.sendUpload};
    for (QObject *worker : builders) {
        if (worker && worker->thread()->isRunning())
            heard(worker, [] {});
    }
}

// Asked when the quit is over: a window that went with the main window (after the steps ran) may
// have left its thread then.
QStringList ClientRoot::leftRunning() const
{
    return m_leftRunning + JobThread::leftRunning();
}

// A thread past its bound is logged by its stop and left: not deleted with this object (deleting
// it running aborts); the process ends it.
void ClientRoot::leave(QThread *thread, const QString &name)
{
    if (!name.isEmpty())
        m_leftRunning << name;
    if (thread && thread->parent() == this)
        thread->setParent(nullptr);
}

void ClientRoot::stopAll()
{
    if (m_bStopped)
        return;
    m_bStopped = true;
    stopMainWindow();
    settleBusinessOffline();
    if (m_pTransport) {
        m_pTransport->stopAll([this](const char *step, const QThread *thread) {
            record(QString::fromLatin1(step), thread);
        });
        m_leftRunning << m_pTransport->leftRunning();
        if (m_pTransport->isRunning())
            leave(m_pTransport, QString());
    }
    if (m_pCtrlCreator) {
        record(QStringLiteral("controllers"));
        if (m_pCtrlCreator->stop())
            record(QStringLiteral("controllers"), m_pCtrlCreator);
        else
            leave(m_pCtrlCreator, m_pCtrlCreator->objectName());
    }
    if (m_pStoreThread) {
        record(QStringLiteral("store"));
        if (m_pStoreThread->stop())
            record(QStringLiteral("store"), m_pStoreThread);
        else
            leave(m_pStoreThread, m_pStoreThread->objectName());
    }
    record(QStringLiteral("file workers"));
    if (FileWorkerPool::stopInstance(int(WorkerThreadBase::stopBoundMs()))) {
        record(QStringLiteral("file workers: file-workers"));
    } else {
        CommonFunc::outputLog_Info(QStringLiteral("文件工作线程未能按时结束"));
        leave(nullptr, QStringLiteral("file-workers"));
    }
    record(QStringLiteral("ticks"));
    if (TickService::stopInstance(WorkerThreadBase::stopBoundMs())) {
        record(QStringLiteral("ticks: ticks"));
    } else {
        CommonFunc::outputLog_Info(QStringLiteral("线程未能按时结束：ticks"));
        leave(nullptr, QStringLiteral("ticks"));
    }
    // Their workers went with their threads (or stay with one left running).
    m_workers = TransportWorkers_c();
    m_pTables = nullptr;
    m_pDataBase = nullptr;
}
