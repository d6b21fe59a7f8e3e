/*
 * Brings up the business link, the login supervisor and the worker threads in order, and joins
 * them by signal and slot names. run makes the supervisor and starts the link's thread; the link's
 * queued announcement then carries control to slotGetIOByTcp_Business on this object's own thread.
 * There the link is wired and put in the login table before startWorkerThreads makes the builders
 * and dispatchers. The factories have to be set before the thread starts, since a step without its
 * factory is skipped.
 */
#include "CreateNewThread.h"

#include "CommonFunc.h"
#include "CreateIOThread.h"
#include "IOByTcp.h"
#include "LoginTable.h"

#include <QAbstractSocket>
#include <QHostAddress>
#include <QMutex>

/*
 * run (start-up thread)                       slotGetIOByTcp_Business (login window's thread)
 *   business link thread created                 join login window <-> business link
 *   LoginProcess created (lives here)            announce the link, put it in the login table
 *   business link thread started  ---link--->    start builder threads 0..3, then dispatchers 0..3
 *   announce LoginProcess, event loop            (each pointer goes to the window and LoginProcess)
 */

namespace {

// Guards g_factories, which more than one thread reads. Readers get a copy, so no factory runs
// with the lock held.
QMutex g_factoryMutex;
TransportFactories_c g_factories;

// The four tables share one index, the kind: kind 2 joins signalGetSendProcess_FileDownload to
// slotGetSendProcess_FileDownload. Qt matches these strings at run time, so a signature changed
// elsewhere still compiles and shows up only as a connection that join can't make.
const char *const kSendSignals[4] = {
    SIGNAL(signalGetSendProcess(SendProcess*)),
    SIGNAL(signalGetSendProcess_FileUpload(SendProcess_FileUpload*)),
    SIGNAL(signalGetSendProcess_FileDownload(SendProcess_FileDownload*)),
    SIGNAL(signalGetSendProcess_WebDisk(SendProcess_WebDisk*)),
};
const char *const kSendSlots[4] = {
    SLOT(slotGetSendProcess(SendProcess*)),
    SLOT(slotGetSendProcess_FileUpload(SendProcess_FileUpload*)),
    SLOT(slotGetSendProcess_FileDownload(SendProcess_FileDownload*)),
    SLOT(slotGetSendProcess_WebDisk(SendProcess_WebDisk*)),
};
const char *const kRecvSignals[4] = {
    SIGNAL(signalGetRecvProcess(RecvProcess*)),
    SIGNAL(signalGetRecvProcess_FileUpload(RecvProcess_FileUpload*)),
    SIGNAL(signalGetRecvProcess_FileDownload(RecvProcess_FileDownload*)),
    SIGNAL(signalGetRecvProcess_WebDisk(RecvProcess_WebDisk*)),
};
const char *const kRecvSlots[4] = {
    SLOT(slotGetRecvProcess(RecvProcess*)),
    SLOT(slotGetRecvProcess_FileUpload(RecvProcess_FileUpload*)),
    SLOT(slotGetRecvProcess_FileDownload(RecvProcess_FileDownload*)),
    SLOT(slotGetRecvProcess_WebDisk(RecvProcess_WebDisk*)),
};

} // namespace

CreateNewThread::CreateNewThread(TablesProcess *tables, QObject *parent)
    : QThread(parent)
    , m_pTables(tables)
    , m_pLoginWindow(parent)
{
    setObjectName(QStringLiteral("transport start-up"));
}

void CreateNewThread::setFactories(const TransportFactories_c &factories)
{
    QMutexLocker lock(&g_factoryMutex);
    g_factories = factories;
}

TransportFactories_c CreateNewThread::factories()
{
    QMutexLocker lock(&g_factoryMutex);
    return g_factories;
}

// A null side returns false without raising m_nMissing; only a connection that Qt refuses is
// counted. The + 1 in the log text skips the digit that SIGNAL and SLOT put before the signature.
bool CreateNewThread::join(const QObject *sender, const char *signal, const QObject *receiver, const char *method)
{
    if (!sender || !receiver)
        return false;
    if (QObject::connect(sender, signal, receiver, method))
        return true;
    ++m_nMissing;
    CommonFunc::outputLog_Info(QStringLiteral("CreateNewThread: connection not made ") + QLatin1String(signal + 1)
                               + QStringLiteral(" -> ") + QLatin1String(method + 1));
    return false;
}

void CreateNewThread::run()
{
    // Made here and not in the constructor, so the thread object belongs to the start-up thread,
    // which is where its retire moves the link when the link's loop ends.
    m_pBusinessThread = new CreateIOThread(-1, FARM_LINK_BUSINESS, 0);
    const TransportFactories_c f = factories();
    if (f.loginProcess) {
        m_pLoginProcess = f.loginProcess(LoginTable::instance());
        if (m_pLoginProcess && f.loginProcessObject)
            m_pLoginProcessObject = f.loginProcessObject(m_pLoginProcess);
    } else
        CommonFunc::outputLog_Info(QStringLiteral("CreateNewThread: no LoginProcess factory registered"));
    // Queued: the slot runs on this object's own thread (the login window's).
    connect(m_pBusinessThread, &CreateIOThread::signalGetIOByTcp, this, &CreateNewThread::slotGetIOByTcp_Business,
            Qt::QueuedConnection);
    // Started after the connection, so the link's announcement can't be missed, and after
    // m_pLoginProcessObject is set, which the slot's thread reads later.
    m_pBusinessThread->start(QThread::currentThread()->priority());
    // Emitted without a factory too, so receivers may get null.
    emit signalGetLoginProcess(m_pLoginProcess);
    exec();
}

void CreateNewThread::slotGetIOByTcp_Business(IOByTcp *io, int farmid)
{
    Q_UNUSED(farmid);
    m_pIOByTcp_Business = io;
    // Argument types must be registered before a queued connection can carry them between threads.
    qRegisterMetaType<QHostAddress>("QHostAddress");
    qRegisterMetaType<QAbstractSocket::SocketError>("QAbstractSocket::SocketError");
    registerPackageMetaTypes();

    QObject *w = m_pLoginWindow;
    if (w) {
        join(w, SIGNAL(signalConnectToServer_Business(QHostAddress,int,int,int,farmLinkType_e)),
             io, SLOT(slotStartConnect(QHostAddress,int,int,int,farmLinkType_e)));
        join(w, SIGNAL(signalConnectToServer_Business(QString,int,int,int,farmLinkType_e)),
             io, SLOT(slotStartConnectToDomain(QString,int,int,int,farmLinkType_e)));
        join(w, SIGNAL(signalDisconnectToServer_Business(int,int,farmLinkType_e)),
             io, SLOT(slotEndConnect(int,int,farmLinkType_e)));
        join(io, SIGNAL(signalLookUpError(QString,int,int)), w, SLOT(slotLookupError(QString,int,int)));
        join(io, SIGNAL(signalShowConnectError(QAbstractSocket::SocketError,int,int)),
             w, SLOT(slotShowError(QAbstractSocket::SocketError,int,int)));
        join(io, SIGNAL(signalConnectedToServer(int,int)), w, SLOT(slotConnectedToServer(int,int)));
        join(io, SIGNAL(signalDisconnectedToServer(int,int)), w, SLOT(slotDisconnectedToServer(int,int)));
    }
    emit signalGetIOByTcp_Business(io);
    // Before any builder or dispatcher exists: they look the business link up when constructed.
    LoginTable::instance()->setIOByTcp_Business(io);
    startWorkerThreads(true);
    startWorkerThreads(false);
}

void CreateNewThread::startWorkerThreads(bool send)
{
    const TransportFactories_c f = factories();
    const auto &make = send ? f.sendThread : f.recvThread;
    if (!make) {
        CommonFunc::outputLog_Info(send ? QStringLiteral("CreateNewThread: no request-builder factory registered")
                                        : QStringLiteral("CreateNewThread: no reply-dispatcher factory registered"));
        return;
    }
    for (int kind = 0; kind < 4; ++kind) {
        QThread *t = make(m_pTables, kind);
        // A null from the factory skips this kind only; the other kinds still start.
        if (!t)
            continue;
        const char *signal = send ? kSendSignals[kind] : kRecvSignals[kind];
        const char *slot = send ? kSendSlots[kind] : kRecvSlots[kind];
        // Joined before the start, so a pointer announced early in the thread's run still reaches
        // both receivers.
        join(t, signal, m_pLoginWindow, slot);
        join(t, signal, m_pLoginProcessObject, slot);
        (send ? m_listSendThread : m_listRecvThread).append(t);
        t->start(QThread::currentThread()->priority());
    }
}
