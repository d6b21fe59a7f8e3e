/*
 * Brings the transport's threads up and takes them down again: the start-up thread LoginProcess
 * lives on, the business link thread, then a builder and a dispatcher thread for each kind asked
 * for. Control moves by queued signals: the link's announcement starts the builders and
 * dispatchers, and each worker they announce is kept in m_workers and makes the wiring table run
 * again. loginProcess is written there on the start-up thread before the link thread starts, the
 * other pointers on the owner's thread. stopAll() closes the farm links first and ends the
 * start-up thread last, since closing them needs its event loop.
 */
#include "CreateNewThread.h"

#include "BoundedWait.h"
#include "CommonFunc.h"
#include "CreateIOThread.h"
#include "CreateRecvThread.h"
#include "CreateSendThread.h"
#include "IOByTcp.h"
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
#include "Wiring.h"

#include <QAbstractSocket>
#include <QHostAddress>

/*
 * run (start-up thread)                       slotGetIOByTcp_Business (owner's thread)
 *   business link thread created                 announce the link, put it in the login table
 *   LoginProcess created (lives here)            start the builder threads asked for, then the
 *   business link thread started  ---link--->    dispatcher threads; each worker is announced
 *   announce LoginProcess, event loop            here and the wiring table runs again
 */

CreateNewThread::CreateNewThread(TablesProcess *tables, int kinds, QObject *parent)
    : WorkerThreadBase(QStringLiteral("transport start-up"), parent)
    , m_pTables(tables)
    , m_nKinds(kinds)
    , m_pBusinessThread(new CreateIOThread(-1, FARM_LINK_BUSINESS, 0))
{
    // A queued connection copies its arguments into an event, which Qt can do only for registered
    // types. Registering in the constructor puts this before the start of any thread made here, so
    // no first signal is dropped for an unknown type.
    qRegisterMetaType<QHostAddress>("QHostAddress");
    qRegisterMetaType<QAbstractSocket::SocketError>("QAbstractSocket::SocketError");
    registerPackageMetaTypes();
}

// Null once stopAll() has run, which also deletes the thread if it ended in time, so a caller
// should not keep this pointer across a stop.
QThread *CreateNewThread::businessThread() const
{
    return m_pBusinessThread;
}

// After an explicit stopAll() whose threads all ended, this second call finds empty lists, a null
// link thread and cleared workers, and has nothing left to do. Without an earlier stop it does the
// whole shutdown, with no report.
CreateNewThread::~CreateNewThread()
{
    stopAll();
}

QObject *CreateNewThread::createWorker()
{
    // Made without a parent: this runs on the start-up thread while the CreateNewThread object
    // belongs to its owner's thread, and Qt does not let a parent and child live on different
    // threads.
    m_workers.loginProcess = new LoginProcess(LoginTable::instance(), nullptr);
    return m_workers.loginProcess;
}

// Runs on the start-up thread after createWorker(). The generic pointer is not needed, as the
// typed one is already in m_workers.
void CreateNewThread::announce(QObject *worker)
{
    Q_UNUSED(worker)
    // Queued: the slot runs on this object's own thread (the owner's).
    connect(m_pBusinessThread, &CreateIOThread::signalGetIOByTcp, this, &CreateNewThread::slotGetIOByTcp_Business,
            Qt::QueuedConnection);
    // Started only after the connect above, since a link announced before it would be lost and no
    // builder or dispatcher would ever start. From here two threads post to the owner, so a
    // receiver of signalGetLoginProcess must not count on hearing of LoginProcess before the
    // business link.
    m_pBusinessThread->start(QThread::currentThread()->priority());
    emit signalGetLoginProcess(m_workers.loginProcess);
}

// Stops in reverse order of dependence: farm links, builders, dispatchers, business link, start-up
// thread. A step that runs out of time adds names to m_leftRunning and the next step still runs.
// Each step clears what it handled, so a second call does not touch deleted threads.
void CreateNewThread::stopAll(const StopReport &report)
{
    // The report is optional. A null thread says that a step begins; a thread says that it has
    // ended within that step, and it is reported before its deletion so that the receiver can
    // still read its name.
    const auto told = [&report](const char *step, const QThread *thread) {
        if (report)
            report(step, thread);
    };
    // The farm links are closed by LoginProcess on the start-up thread, so that thread must still
    // be running its loop. A call made from that same thread skips the step, as it would be
    // waiting for itself. The result is not needed here: links that did not end are added to
    // m_leftRunning.
    if (m_workers.loginProcess && isRunning() && QThread::currentThread() != this) {
        told("farm links", nullptr);
        stopFarmLinks(QDeadlineTimer(qint64(stopBoundMs())), &m_leftRunning);
    }
    // Every thread of a step is asked at once, then each is waited for on the step's one bound.
    const auto stopThreads = [this, &told](QList<QThread *> &threads, const char *step) {
        // An empty list is not reported as a step, as when no kind was asked for or the business
        // link was never announced.
        if (threads.isEmpty())
            return;
        told(step, nullptr);
        // One deadline for the whole list keeps the step within a single bound however many
        // threads it holds. With a bound of 3000 ms, if the first thread takes 2000 ms to end, the
        // second has 1000 ms left, not a fresh 3000.
        const QDeadlineTimer deadline{qint64(stopBoundMs())};
        for (QThread *t : qAsConst(threads))
            t->quit();
        for (QThread *t : qAsConst(threads)) {
            // The cast is unchecked, so only threads derived from WorkerThreadBase may be put in
            // these two lists. They have no parent, so the delete below is what frees them.
            if (static_cast<WorkerThreadBase *>(t)->stop(unsigned(msLeft(deadline)))) {
                told(step, t);
                delete t;
            } else {
                // Deleting it running would abort: it stays, and ends with the process.
                m_leftRunning << t->objectName();
            }
        }
        // The pointers are either deleted or given up by now, and neither kind may be met again by
        // a later stopAll().
        threads.clear();
    };
    stopThreads(m_listSendThread, "request builders");
    stopThreads(m_listRecvThread, "reply dispatchers");
    // Comes after the builders and dispatchers because they look the business link up when
    // constructed and may use it until they end.
    if (m_pBusinessThread) {
        told("business link", nullptr);
        if (m_pBusinessThread->stop()) {
            told("business link", m_pBusinessThread);
            delete m_pBusinessThread;
        } else {
            m_leftRunning << m_pBusinessThread->objectName();
        }
        // Cleared in both cases: a deleted thread must not be stopped twice, and one that is still
        // running is given up for good, with only its name kept.
        m_pBusinessThread = nullptr;
    }
    // The link table outlives this run: a later run of the transport in this process finds no
    // business link of this one there (the object is gone) and no session of it.
    LoginTable *table = LoginTable::instance();
    // Only the addresses are compared, as the link object may already be gone. If the table holds
    // a different link, that one and its connected state are left alone.
    if (m_workers.business && table->getIOByTcp_Business() == m_workers.business) {
        table->setIOByTcp_Business(nullptr);
        table->setBusinessConnected(false);
    }
    // Last, because LoginProcess lives on this thread and the farm link step needed its loop.
    // Nothing is reported if the thread never started or has already ended.
    if (isRunning()) {
        told("transport start-up", nullptr);
        if (stop())
            told("transport start-up", this);
        else
            m_leftRunning << objectName();
    }
    // The workers went with their threads, so the addresses would dangle. A null loginProcess also
    // makes a later stopFarmLinks() return at once.
    m_workers = TransportWorkers_c();
}

// Asks LoginProcess, on its own thread, to quit the farm links, then waits for their threads to
// end. The deadline is a fixed point in time shared by both waits: with 5000 ms in all, a request
// answered after 1000 ms leaves 4000 ms for the threads. Returns true only if everything ended in
// time.
bool CreateNewThread::stopFarmLinks(QDeadlineTimer deadline, QStringList *left, bool sessionEnd)
{
    LoginProcess *process = m_workers.loginProcess;
    // Without a LoginProcess or a running loop there is nobody to ask, which counts as success.
    if (!process || !isRunning())
        return true;
    // Shared, and captured by value in the request below: if the request is answered only after
    // this function has given up and returned, the latch it writes to still exists.
    const std::shared_ptr<ThreadEndLatch> ended = ThreadEndLatch::make();
    const LoginProcess::LinksEnd end = sessionEnd ? LoginProcess::LinksEnd::Session : LoginProcess::LinksEnd::Quit;
    if (!callWithin(process, [process, ended, end] { process->quitAllLinks(*ended, end); }, deadline)) {
        // Its own step names it if it is still stuck then.
        CommonFunc::outputLog_Info(QStringLiteral("线程未能按时应答：") + objectName());
        return false;
    }
    // The latch is waited on only after the request has been answered, because quitAllLinks() is
    // handed the latch and has to run before the wait means anything.
    if (ended->wait(deadline))
        return true;
    // Names the threads that are still running. The list is optional; without one the names go to
    // the log only. If the request itself timed out, this point is not reached and the list stays
    // as it was.
    for (const QString &name : ended->running()) {
        CommonFunc::outputLog_Info(QStringLiteral("连接线程未能按时结束：") + name);
        if (left)
            *left << name;
    }
    return false;
}

// Runs on the owner's thread by way of the queued connection made in announce(). Slots connected
// directly to the signal emitted here run before the login table holds the link, so they must use
// the pointer they are given and not look it up.
void CreateNewThread::slotGetIOByTcp_Business(IOByTcp *io, int farmid)
{
    Q_UNUSED(farmid);
    m_workers.business = io;
    emit signalGetIOByTcp_Business(io);
    // Before any builder or dispatcher exists: they look the business link up when constructed.
    LoginTable::instance()->setIOByTcp_Business(io);
    // Builder threads are started before dispatcher threads, but they run in parallel, so their
    // workers may be announced in any order. The wiring table copes with that by running at each
    // announcement.
    startWorkerThreads(true);
    startWorkerThreads(false);
}

void CreateNewThread::startWorkerThreads(bool send)
{
    for (int kind = 0; kind < 4; ++kind) {
        // One bit for each kind. With m_nKinds = 5 (binary 0101), 1 << 0 and 1 << 2 match, so
        // kinds 0 and 2 are made: two threads in this call and four over both calls. With 0 no
        // thread is made.
        if (!(m_nKinds & (1 << kind)))
            continue;
        QThread *t = send ? static_cast<QThread *>(new CreateSendThread(m_pTables, kind, nullptr))
                          : static_cast<QThread *>(new CreateRecvThread(m_pTables, kind, nullptr));
        // Must come before start(): the thread announces its worker once it runs, and a signal
        // emitted before the connect is lost.
        joinThread(t, send, kind);
        (send ? m_listSendThread : m_listRecvThread).append(t);
        t->start(QThread::currentThread()->priority());
    }
}

// Each announcement arrives here (queued to this object's thread), is kept, handed on, and the
// wiring table runs again.
void CreateNewThread::joinThread(QThread *thread, bool send, int kind)
{
    // Queued with this object as context, so the handlers below run one at a time on the owner's
    // thread and m_workers needs no lock for them.
    const Qt::ConnectionType queued = Qt::QueuedConnection;
    if (send) {
        // The cast relies on send matching the type that startWorkerThreads() created; the two
        // have to change together.
        auto *t = static_cast<CreateSendThread *>(thread);
        switch (kind) {
        case 0:
            // The order inside these handlers matters. The pointer is stored first so that
            // announced() can wire it, and the signal goes out last because its own join to
            // LoginProcess is a row of the same table: at the first announcement that row exists
            // only after announced() has run.
            connect(t, &CreateSendThread::signalGetSendProcess, this, [this](SendProcess *p) {
                m_workers.send = p;
                announced();
                emit signalGetSendProcess(p);
            }, queued);
            break;
        case 1:
            connect(t, &CreateSendThread::signalGetSendProcess_FileUpload, this, [this](SendProcess_FileUpload *p) {
                m_workers.sendUpload = p;
                announced();
                emit signalGetSendProcess_FileUpload(p);
            }, queued);
            break;
        case 2:
            connect(t, &CreateSendThread::signalGetSendProcess_FileDownload, this, [this](SendProcess_FileDownload *p) {
                m_workers.sendDownload = p;
                announced();
                emit signalGetSendProcess_FileDownload(p);
            }, queued);
            break;
        // Kind 3, the last one the loop in startWorkerThreads() can pass. A new kind needs its own
        // case here and in the dispatcher switch below, or it would be joined as a web-disk
        // worker.
        default:
            connect(t, &CreateSendThread::signalGetSendProcess_WebDisk, this, [this](SendProcess_WebDisk *p) {
                m_workers.sendWebDisk = p;
                announced();
                emit signalGetSendProcess_WebDisk(p);
            }, queued);
            break;
        }
        return;
    }
    auto *t = static_cast<CreateRecvThread *>(thread);
    // The same kinds as for the builders, with the same order in each handler: store, wire, emit.
    switch (kind) {
    case 0:
        connect(t, &CreateRecvThread::signalGetRecvProcess, this, [this](RecvProcess *p) {
            m_workers.recv = p;
            announced();
            emit signalGetRecvProcess(p);
        }, queued);
        break;
    case 1:
        connect(t, &CreateRecvThread::signalGetRecvProcess_FileUpload, this, [this](RecvProcess_FileUpload *p) {
            m_workers.recvUpload = p;
            announced();
            emit signalGetRecvProcess_FileUpload(p);
        }, queued);
        break;
    case 2:
        connect(t, &CreateRecvThread::signalGetRecvProcess_FileDownload, this, [this](RecvProcess_FileDownload *p) {
            m_workers.recvDownload = p;
            announced();
            emit signalGetRecvProcess_FileDownload(p);
        }, queued);
        break;
    default:
        connect(t, &CreateRecvThread::signalGetRecvProcess_WebDisk, this, [this](RecvProcess_WebDisk *p) {
            m_workers.recvWebDisk = p;
            announced();
            emit signalGetRecvProcess_WebDisk(p);
        }, queued);
        break;
    }
}

void CreateNewThread::announced()
{
    wireWorkers();
}

// The joins between the transport's workers, as one table. A row runs once both of its ends
// have been announced.
void CreateNewThread::wireWorkers()
{
    // With all kinds on, the table runs up to eight times, once for each announced worker, and a
    // row whose ends are both known goes to wire() again each time. Nothing may be added here that
    // has to happen only once.
    const TransportWorkers_c &w = m_workers;
    LoginProcess *lp = w.loginProcess;
    // A row with a null end is skipped and not counted, so kinds that were not asked for do not
    // show up in m_nMissing. The counter counts failed attempts, not distinct rows: a row that
    // fails in three runs adds three.
    const auto row = [this](auto *src, auto signal, auto *dst, auto slot, Qt::ConnectionType type, const char *where) {
        if (src && dst && !wire(src, signal, dst, slot, type, where))
            ++m_nMissing;
    };
    // With an automatic connection Qt compares the emitting thread with the receiver's thread at
    // each emission. Between workers on different threads the call is therefore queued and runs on
    // the receiver's own thread.
    const Qt::ConnectionType a = Qt::AutoConnection;

    // Each worker's address reaches the link supervisor.
    row(this, &CreateNewThread::signalGetSendProcess, lp, &LoginProcess::slotGetSendProcess, a, "start-up: SendProcess to LoginProcess");
    row(this, &CreateNewThread::signalGetSendProcess_FileUpload, lp, &LoginProcess::slotGetSendProcess_FileUpload, a, "start-up: SendProcess_FileUpload to LoginProcess");
    row(this, &CreateNewThread::signalGetSendProcess_FileDownload, lp, &LoginProcess::slotGetSendProcess_FileDownload, a, "start-up: SendProcess_FileDownload to LoginProcess");
    row(this, &CreateNewThread::signalGetSendProcess_WebDisk, lp, &LoginProcess::slotGetSendProcess_WebDisk, a, "start-up: SendProcess_WebDisk to LoginProcess");
    row(this, &CreateNewThread::signalGetRecvProcess, lp, &LoginProcess::slotGetRecvProcess, a, "start-up: RecvProcess to LoginProcess");
    row(this, &CreateNewThread::signalGetRecvProcess_FileUpload, lp, &LoginProcess::slotGetRecvProcess_FileUpload, a, "start-up: RecvProcess_FileUpload to LoginProcess");
    row(this, &CreateNewThread::signalGetRecvProcess_FileDownload, lp, &LoginProcess::slotGetRecvProcess_FileDownload, a, "start-up: RecvProcess_FileDownload to LoginProcess");
    row(this, &CreateNewThread::signalGetRecvProcess_WebDisk, lp, &LoginProcess::slotGetRecvProcess_WebDisk, a, "start-up: RecvProcess_WebDisk to LoginProcess");

    // The supervisor and the business builder.
    row(lp, &LoginProcess::signalOnlineSet_business, w.send, &SendProcess::slotOnlineSet_business, a, "LoginProcess: signalOnlineSet_business");
    // The business state goes to three builders: this one, the download builder and the web-disk
    // builder. The upload builder has no row for it.
    row(lp, &LoginProcess::signalOfflineSet_business, w.send, &SendProcess::slotOfflineSet_business, a, "LoginProcess: signalOfflineSet_business");
    row(w.recv, &RecvProcess::signalRecvSystemData, lp, &LoginProcess::slotRecvSystemData, a, "LoginProcess: signalRecvSystemData");
    row(w.recv, &RecvProcess::signalRecvLoginData, lp, &LoginProcess::slotRecvLoginData, a, "LoginProcess: signalRecvLoginData");

    // The supervisor and the upload builder and receiver.
    row(lp, &LoginProcess::signalSetLinks_SendProcess_FileUpload, w.sendUpload, &SendProcess_FileUpload::slotSetLink, a, "LoginProcess: signalSetLinks_SendProcess_FileUpload");
    // First half of a farm login: the supervisor asks the builder to send it, and the reply comes
    // back from the dispatcher of the same kind by its signalRecvLoginData row. Download and web
    // disk have the same round trip.
    row(lp, &LoginProcess::signalSendFileUploadLogin, w.sendUpload, &SendProcess_FileUpload::slotFileUploadLogin, a, "LoginProcess: signalSendFileUploadLogin");
    // One signal shared by all three farm link kinds: it reaches the builder and the dispatcher of
    // upload, download and web disk, six receivers in all. A change to its arguments touches each
    // of them.
    row(lp, &LoginProcess::signalSetFarmLinkDisconnected, w.sendUpload, &SendProcess_FileUpload::slotSetFarmLinkDisconnected, a, "LoginProcess: signalSetFarmLinkDisconnected");
    row(lp, &LoginProcess::signalSetLinks_RecvProcess_FileUpload, w.recvUpload, &RecvProcess_FileUpload::slotSetLink, a, "LoginProcess: signalSetLinks_RecvProcess_FileUpload");
    row(lp, &LoginProcess::signalSetFarmLinkDisconnected, w.recvUpload, &RecvProcess_FileUpload::slotSetFarmLinkDisconnected, a, "LoginProcess: signalSetFarmLinkDisconnected");
    row(w.recvUpload, &RecvProcess_FileUpload::signalRecvLoginData_FileUpload, lp, &LoginProcess::slotReceiveLoginData_FileUpload, a, "LoginProcess: signalRecvLoginData_FileUpload");

    // The supervisor and the download builder and receiver.
    row(lp, &LoginProcess::signalOnlineSet_FileDownload, w.sendDownload, &SendProcess_FileDownload::slotOnlineSet_farm, a, "LoginProcess: signalOnlineSet_FileDownload");
    row(lp, &LoginProcess::signalOfflineSet_FileDownload, w.sendDownload, &SendProcess_FileDownload::slotOfflineSet_farm, a, "LoginProcess: signalOfflineSet_FileDownload");
    row(lp, &LoginProcess::signalOnlineSet_business, w.sendDownload, &SendProcess_FileDownload::slotOnlineSet_business, a, "LoginProcess: signalOnlineSet_business");
    row(lp, &LoginProcess::signalOfflineSet_business, w.sendDownload, &SendProcess_FileDownload::slotOfflineSet_business, a, "LoginProcess: signalOfflineSet_business");
    row(lp, &LoginProcess::signalSetLinks_SendProcess_FileDownload, w.sendDownload, &SendProcess_FileDownload::slotSetLink, a, "LoginProcess: signalSetLinks_SendProcess_FileDownload");
    row(lp, &LoginProcess::signalSendFileDownLoadLogin, w.sendDownload, &SendProcess_FileDownload::slotFileDownLoadLogin, a, "LoginProcess: signalSendFileDownLoadLogin");
    row(lp, &LoginProcess::signalSetFarmLinkDisconnected, w.sendDownload, &SendProcess_FileDownload::slotSetFarmLinkDisconnected, a, "LoginProcess: signalSetFarmLinkDisconnected");
    // The download receiver is told only when a farm or the business link goes offline; it has no
    // row for coming online.
    row(lp, &LoginProcess::signalOfflineSet_FileDownload, w.recvDownload, &RecvProcess_FileDownload::slotOfflineSet_farm, a, "LoginProcess: signalOfflineSet_FileDownload");
    row(lp, &LoginProcess::signalOfflineSet_business, w.recvDownload, &RecvProcess_FileDownload::slotOfflineSet_business, a, "LoginProcess: signalOfflineSet_business");
    row(lp, &LoginProcess::signalSetLinks_RecvProcess_FileDownload, w.recvDownload, &RecvProcess_FileDownload::slotSetLink, a, "LoginProcess: signalSetLinks_RecvProcess_FileDownload");
    row(lp, &LoginProcess::signalSetFarmLinkDisconnected, w.recvDownload, &RecvProcess_FileDownload::slotSetFarmLinkDisconnected, a, "LoginProcess: signalSetFarmLinkDisconnected");
    row(w.recvDownload, &RecvProcess_FileDownload::signalRecvLoginData_FileDownload, lp, &LoginProcess::slotReceiveLoginData_FileDownload, a, "LoginProcess: signalRecvLoginData_FileDownload");

    // The supervisor and the web-disk builder and receiver.
    row(lp, &LoginProcess::signalOnlineSet_FileUpload, w.sendWebDisk, &SendProcess_WebDisk::slotOnlineSet_farm, a, "LoginProcess: signalOnlineSet_FileUpload");
    // Only the web-disk link logged in again: its farm's uploads that the drop failed wait again.
    row(lp, &LoginProcess::signalOnlineSet_WebDisk, w.sendWebDisk, &SendProcess_WebDisk::slotOnlineSet_farm, a, "LoginProcess: signalOnlineSet_WebDisk");
    // The state of the upload link goes to the web-disk builder, not to the upload builder,
    // because the web-disk builder is the one that hands upload requests to the upload builder
    // further down.
    row(lp, &LoginProcess::signalOfflineSet_FileUpload, w.sendWebDisk, &SendProcess_WebDisk::slotOfflineSet_farm, a, "LoginProcess: signalOfflineSet_FileUpload");
    row(lp, &LoginProcess::signalOnlineSet_business, w.sendWebDisk, &SendProcess_WebDisk::slotOnlineSet_business, a, "LoginProcess: signalOnlineSet_business");
    row(lp, &LoginProcess::signalOfflineSet_business, w.sendWebDisk, &SendProcess_WebDisk::slotOfflineSet_business, a, "LoginProcess: signalOfflineSet_business");
    row(lp, &LoginProcess::signalSetLinks_SendProcess_WebDisk, w.sendWebDisk, &SendProcess_WebDisk::slotSetLink, a, "LoginProcess: signalSetLinks_SendProcess_WebDisk");
    row(lp, &LoginProcess::signalSendFileDiskLogin, w.sendWebDisk, &SendProcess_WebDisk::slotFileDiskLogin, a, "LoginProcess: signalSendFileDiskLogin");
    row(lp, &LoginProcess::signalSetFarmLinkDisconnected, w.sendWebDisk, &SendProcess_WebDisk::slotSetFarmLinkDisconnected, a, "LoginProcess: signalSetFarmLinkDisconnected");
    row(lp, &LoginProcess::signalSetLinks_RecvProcess_WebDisk, w.recvWebDisk, &RecvProcess_WebDisk::slotSetLink, a, "LoginProcess: signalSetLinks_RecvProcess_WebDisk");
    row(lp, &LoginProcess::signalSetFarmLinkDisconnected, w.recvWebDisk, &RecvProcess_WebDisk::slotSetFarmLinkDisconnected, a, "LoginProcess: signalSetFarmLinkDisconnected");
    row(w.recvWebDisk, &RecvProcess_WebDisk::signalRecvLoginData_WebDisk, lp, &LoginProcess::slotReceiveLoginData_WebDisk, a, "LoginProcess: signalRecvLoginData_WebDisk");

    // Business builder and web-disk builder (order uploads).
    row(w.send, &SendProcess::signalOrderStartUploadConfirm, w.sendWebDisk, &SendProcess_WebDisk::slotOrderStartUploadConfirm, a, "start-up: signalOrderStartUploadConfirm");
    // Order uploads go both ways between these two: the web-disk builder asks for the start here,
    // and the business builder confirms it through the row above.
    row(w.sendWebDisk, &SendProcess_WebDisk::signalSendOrderStartUpload, w.send, &SendProcess::slotSendOrderStartUpload, a, "start-up: signalSendOrderStartUpload");
    row(w.sendWebDisk, &SendProcess_WebDisk::signalOrderUploadFileNotFound, w.send, &SendProcess::slotOrderUploadFileNotFound, a, "start-up: signalOrderUploadFileNotFound");
    row(w.sendWebDisk, &SendProcess_WebDisk::signalSendOrderSpeed, w.send, &SendProcess::slotSendOrderSpeed, a, "start-up: signalSendOrderSpeed");

    // Web-disk builder and upload builder (the per-file send threads).
    row(w.sendWebDisk, &SendProcess_WebDisk::signalRecvFileUploadRequest, w.sendUpload, &SendProcess_FileUpload::slotRecvFileUploadRequest, a, "start-up: signalRecvFileUploadRequest");
    // The web-disk builder directs the upload builder: it hands over requests and has upload
    // threads deleted. The only row back is signalCheckUploadList.
    row(w.sendWebDisk, &SendProcess_WebDisk::signalDeleteUploadThread, w.sendUpload, &SendProcess_FileUpload::slotDeleteFileUploadThread, a, "start-up: signalDeleteUploadThread");
    row(w.sendWebDisk, &SendProcess_WebDisk::signalDeleteUploadingThreads, w.sendUpload, &SendProcess_FileUpload::slotDeleteUploadingThreads, a, "start-up: signalDeleteUploadingThreads");
    row(w.sendUpload, &SendProcess_FileUpload::signalCheckUploadList, w.sendWebDisk, &SendProcess_WebDisk::slotCheckUploadList, a, "start-up: signalCheckUploadList");

    // Download builder and download receiver.
    row(w.recvDownload, &RecvProcess_FileDownload::signalSendDownloadRequestFile, w.sendDownload, &SendProcess_FileDownload::slotSendDownloadRequestFile, a, "start-up: signalSendDownloadRequestFile");
    // The one row from the download builder to the receiver; the other four in this group run from
    // the receiver to the builder.
    row(w.sendDownload, &SendProcess_FileDownload::signalDownloadSuspend, w.recvDownload, &RecvProcess_FileDownload::slotDownloadSuspend, a, "start-up: signalDownloadSuspend");
    row(w.recvDownload, &RecvProcess_FileDownload::signalRecvFileAsk, w.sendDownload, &SendProcess_FileDownload::slotRecvFileAsk, a, "start-up: signalRecvFileAsk");
    row(w.recvDownload, &RecvProcess_FileDownload::signalDownloadSuccess, w.sendDownload, &SendProcess_FileDownload::slotSendFileDownloadSuccess, a, "start-up: signalDownloadSuccess");
    row(w.recvDownload, &RecvProcess_FileDownload::signalStartNextDownload, w.sendDownload, &SendProcess_FileDownload::slotStartNextDownload, a, "start-up: signalStartNextDownload");

    // Web-disk receiver and web-disk builder (upload answers).
    row(w.recvWebDisk, &RecvProcess_WebDisk::signalUploadFinished, w.sendWebDisk, &SendProcess_WebDisk::slotUploadFinished, a, "start-up: signalUploadFinished");
    row(w.recvWebDisk, &RecvProcess_WebDisk::signalUploadRequestError, w.sendWebDisk, &SendProcess_WebDisk::slotUploadRequestError, a, "start-up: signalUploadRequestError");
    // The signal has the same name as the one from the web-disk builder to the upload builder
    // above, but it is a separate hop: the receiver reaches only the web-disk builder and has no
    // row to the upload builder.
    row(w.recvWebDisk, &RecvProcess_WebDisk::signalRecvFileUploadRequest, w.sendWebDisk, &SendProcess_WebDisk::slotRecvFileUploadRequest, a, "start-up: signalRecvFileUploadRequest");
    row(w.recvWebDisk, &RecvProcess_WebDisk::signalRecvFileUploadError, w.sendWebDisk, &SendProcess_WebDisk::slotRecvFileUploadError, a, "start-up: signalRecvFileUploadError");
}
