/*
 * Runs the client's upload, download and web-disk processes over loopback links against a farm
 * played in the same program. The constructor wires the processes around one database and login
 * table, and start() brings up the farm, then the download, web-disk and upload links, each logged
 * in before the next is opened. The queue functions then add transfers to the tables, and wait()
 * keeps this thread's events running until a condition holds. The links have threads of their own,
 * and the farm may have one too, so calls to them go through queued invocations or onFarm().
 */
#include "TransferRig.h"

#include "CreateIOThread.h"
#include "DataBase.h"
#include "FileDownloadTable.h"
#include "FileUploadTable.h"
#include "IOByTcp.h"
#include "IOByTcp_Upload.h"
#include "LoginRecords.h"
#include "LoginTable.h"
#include "RecvProcess_FileDownload.h"
#include "RecvProcess_FileUpload.h"
#include "RecvProcess_WebDisk.h"
#include "SendProcess_FileDownload.h"
#include "SendProcess_FileUpload.h"
#include "SendProcess_WebDisk.h"
#include "TablesProcess.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

// Builds and wires the objects but opens no link; that is left to start(), so a test can still
// call runFarmOnThread() in between.
TransferRig::TransferRig(int uploadLinks, QObject *parent)
    : QObject(parent), m_uploadLinkCount(uploadLinks)
{
    // Queued signals copy their arguments through Qt's meta-type system, so the types are
    // registered before anything is connected.
    registerTransferRecordMetaTypes();
    registerPackageMetaTypes();
    m_store = std::make_unique<FarmFileStore>(m_server.path());
    m_db = std::make_unique<DataBase>(m_env.root() + QStringLiteral("/qd4_2.db"));
    m_tables = std::make_unique<TablesProcess>();
    // The tables get their database and login table first, because every process below is built on
    // m_tables.
    m_tables->setDataBase(m_db.get());
    m_loginTable = std::make_unique<LoginTable>();
    m_tables->setLoginTable(m_loginTable.get());
    RecvLogin_c login;
    // The queue functions put this same name on their rows, and the link logins in start() send
    // this same code.
    login.nickname = QStringLiteral("alice");
    login.uuid = QStringLiteral("code-1");
    m_tables->setLoginUser(login);

    m_sendUpload = std::make_unique<SendProcess_FileUpload>(m_tables.get());
    m_webDisk = std::make_unique<SendProcess_WebDisk>(m_tables.get());
    m_sendDownload = std::make_unique<SendProcess_FileDownload>(m_tables.get());
    m_recvWebDisk = std::make_unique<RecvProcess_WebDisk>(m_tables.get());
    m_recvDownload = std::make_unique<RecvProcess_FileDownload>(m_tables.get());
    m_recvUpload = std::make_unique<RecvProcess_FileUpload>(m_tables.get());
    m_recvDownload->setUserName(login.nickname);
    m_webDisk->setTickInterval(100);
    m_sendDownload->setTickInterval(100);

    // The wiring the farm link supervisor makes.
    SendProcess_WebDisk *w = m_webDisk.get();
    SendProcess_FileUpload *u = m_sendUpload.get();
    RecvProcess_WebDisk *rw = m_recvWebDisk.get();
    connect(w, &SendProcess_WebDisk::signalRecvFileUploadRequest, u, &SendProcess_FileUpload::slotRecvFileUploadRequest);
    connect(w, &SendProcess_WebDisk::signalDeleteUploadThread, u, &SendProcess_FileUpload::slotDeleteFileUploadThread);
    connect(w, &SendProcess_WebDisk::signalDeleteUploadingThreads, u, &SendProcess_FileUpload::slotDeleteUploadingThreads);
    // Queued, unlike its neighbours: w reaches u by direct calls in this thread, so a direct
    // answer could re-enter w while it is still in the middle of its own signal.
    connect(u, &SendProcess_FileUpload::signalCheckUploadList, w, &SendProcess_WebDisk::slotCheckUploadList, Qt::QueuedConnection);
    connect(rw, &RecvProcess_WebDisk::signalRecvFileUploadRequest, w, &SendProcess_WebDisk::slotRecvFileUploadRequest);
    connect(rw, &RecvProcess_WebDisk::signalUploadFinished, w, &SendProcess_WebDisk::slotUploadFinished);
    connect(rw, &RecvProcess_WebDisk::signalUploadRequestError, w, &SendProcess_WebDisk::slotUploadRequestError);
    connect(rw, &RecvProcess_WebDisk::signalRecvFileUploadError, w, &SendProcess_WebDisk::slotRecvFileUploadError);
    // The business server confirms every order start on this farm.
    connect(w, &SendProcess_WebDisk::signalSendOrderStartUpload, w, [this, w](const QString &order) {
        // Noted before the check below, so that a test sees the ask even for an order that gets no
        // answer.
        m_orderStartAsks.append(order);
        if (m_unansweredOrders.contains(order))
            return;   // the business server stays silent
        // The confirmation comes from the event loop, after w has finished emitting, as a reply
        // from a network would. The order is captured by value because the signal's reference may
        // be gone by then.
        QMetaObject::invokeMethod(w, [w, order] { w->slotOrderStartUploadConfirm(order, kFarm); }, Qt::QueuedConnection);
    });

    SendProcess_FileDownload *d = m_sendDownload.get();
    RecvProcess_FileDownload *rd = m_recvDownload.get();
    // The two download processes call each other: rd passes on what the farm sent so that d can
    // act, and d tells rd when a download is suspended.
    connect(rd, &RecvProcess_FileDownload::signalRecvFileAsk, d, &SendProcess_FileDownload::slotRecvFileAsk);
    connect(rd, &RecvProcess_FileDownload::signalSendDownloadRequestFile, d, &SendProcess_FileDownload::slotSendDownloadRequestFile);
    connect(rd, &RecvProcess_FileDownload::signalStartNextDownload, d, &SendProcess_FileDownload::slotStartNextDownload);
    connect(rd, &RecvProcess_FileDownload::signalDownloadSuccess, d, &SendProcess_FileDownload::slotSendFileDownloadSuccess);
    connect(d, &SendProcess_FileDownload::signalDownloadSuspend, rd, &RecvProcess_FileDownload::slotDownloadSuspend);
}

// Stops new work first, then takes down workers, link threads and the farm's thread in that order,
// so that nothing still running uses an object that is already gone.
TransferRig::~TransferRig()
{
    m_sendDownload->slotStopTime();
    m_webDisk->slotStopTime();
    m_webDisk->slotOfflineSet_business();
    m_recvDownload->slotDeleteCurrentRecvFileThread();
    // Runs the event loop for 50 ms, so that queued calls and deferred deletions caused by the
    // stops above are handled while the objects still exist.
    QTest::qWait(50);
    // Workers first, then the links they write to.
    m_sendUpload.reset();
    m_recvDownload.reset();
    for (CreateIOThread *t : qAsConst(m_threads)) {
        // A QThread must have ended before it is deleted, hence the quit and the wait of up to 5
        // s.
        t->quit();
        t->wait(5000);
        delete t;
    }
    // The table models live for the whole process (by design): they must not keep the store.
    m_tables->setDataBase(nullptr);
    m_tables->setLoginTable(nullptr);
    if (m_farmThread) {
        // The farm goes back to this thread to end with the rig's members.
        QThread *home = thread();
        // An object can be moved only from the thread it lives in, so the move runs on the farm's
        // thread. The call blocks, so both objects are back before that thread is told to quit.
        onFarm([&] {
            m_farm.moveToThread(home);
            m_store->moveToThread(home);
        });
        m_farmThread->quit();
        m_farmThread->wait();
    }
}

// A second call does nothing. The farm and its store move together, since the handlers installed
// on the farm use the store.
void TransferRig::runFarmOnThread()
{
    if (m_farmThread)
        return;
    m_farmThread = std::make_unique<QThread>();
    m_farmThread->setObjectName(QStringLiteral("farm"));
    m_farm.moveToThread(m_farmThread.get());
    m_store->moveToThread(m_farmThread.get());
    m_farmThread->start();
}

// Runs call where the farm lives and returns only when it is done, so callers may capture locals
// by reference. With a farm thread it must not be called from that thread, where the blocking call
// would wait for itself.
void TransferRig::onFarm(const std::function<void()> &call)
{
    if (m_farmThread)
        QMetaObject::invokeMethod(&m_farm, call, Qt::BlockingQueuedConnection);
    else
        call();
}

// Each step of bringing the links up is bounded, with room for a machine that runs the whole
// suite in parallel (five seconds timed out there).
static constexpr int kStepWaitMs = 20000;

// Tests done() before the deadline, so a condition that already holds succeeds even with 0 ms. On
// a timeout, what completes the reason kept in m_why.
bool TransferRig::wait(const std::function<bool()> &done, int ms, const QString &what)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired()) {
            m_why = QStringLiteral("timed out waiting for ") + what;
            return false;
        }
        // Signals queued to this thread arrive only while events are processed; the short sleep
        // after it keeps the loop from taking a whole processor.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

// Starts the thread, waits for its link object, then has that link connect to port on this
// machine. It returns once the link is connected; logging in is the caller's step.
bool TransferRig::openLink(CreateIOThread *thread, int type, int index, quint16 port)
{
    // Listed before anything can fail, so that the destructor ends and deletes the thread in every
    // case.
    m_threads.append(thread);
    // Both spies exist before the thread starts, so the announcement cannot be missed. A link may
    // announce itself by either signal, so the counts are added.
    QSignalSpy announced(thread, &CreateIOThread::signalGetIOByTcp);
    QSignalSpy announcedUpload(thread, &CreateIOThread::signalGetIOByTcp_upload);
    thread->start();
    if (!wait([&] { return thread->link() != nullptr && (announced.count() + announcedUpload.count()) > 0; }, kStepWaitMs,
              QStringLiteral("link object")))
        return false;
    IOByTcp *link = thread->link();
    QSignalSpy connected(link, &IOByTcp::signalConnectedToServer);
    // The link works in its own thread, so the slot is queued to it rather than called from here.
    QMetaObject::invokeMethod(link, "slotStartConnect", Qt::QueuedConnection, Q_ARG(QHostAddress, QHostAddress(QHostAddress::LocalHost)),
                              Q_ARG(int, port), Q_ARG(int, kFarm), Q_ARG(int, index), Q_ARG(farmLinkType_e, farmLinkType_e(type)));
    return wait([&] { return connected.count() > 0; }, kStepWaitMs, QStringLiteral("connection of link type ") + QString::number(type));
}

// Returns false at the first step that fails, with the reason in m_why; links opened until then
// stay for the destructor. With no upload links asked for, the last loop is skipped and the result
// is still true.
bool TransferRig::start()
{
    bool started = false;
    // The server is started on the thread it lives in, and the file handlers are installed only
    // when that worked.
    onFarm([&] {
        started = m_farm.start();
        if (started)
            installFileHandlers(m_farm, *m_store);
    });
    if (!started) {
        m_why = m_farm.errorString();
        return false;
    }
    FarmLogin_c farmLogin;
    farmLogin.farmID = kFarm;
    m_loginTable->addFarm(farmLogin);
    // openLink() passes a QHostAddress by a queued call made by name, which needs the type
    // registered under that name.
    qRegisterMetaType<QHostAddress>("QHostAddress");
    const FarmPorts ports = m_farm.ports();

    // Download link.
    auto *down = new CreateIOThread(kFarm, FARM_LINK_DOWNLOAD, 0);
    if (!openLink(down, FARM_LINK_DOWNLOAD, 0, ports.download))
        return false;
    // slotSetLink gets only the farm's number, not the link, so the link is entered in the login
    // table before the processes are told. The other two kinds of link follow the same order.
    m_loginTable->setIOByTcp_FileDownload(kFarm, down->link());
    m_loginTable->setConnected_FileDownload(true, kFarm);
    m_sendDownload->slotSetLink(kFarm);
    m_recvDownload->slotSetLink(kFarm);
    // The spy is made before the login is sent, so that the answer is counted however soon it
    // comes.
    QSignalSpy downLogin(m_recvDownload.get(), &RecvProcess_FileDownload::signalRecvLoginData_FileDownload);
    m_sendDownload->slotFileDownLoadLogin(QStringLiteral("code-1"), kFarm);
    if (!wait([&] { return downLogin.count() > 0; }, kStepWaitMs, QStringLiteral("download link login")))
        return false;
    m_loginTable->setLoggedIn_FileDownload(true, kFarm);

    // Web-disk link (its requests need the business link logged in).
    m_webDisk->slotOnlineSet_business();
    auto *web = new CreateIOThread(kFarm, FARM_LINK_QUERY, 0);
    if (!openLink(web, FARM_LINK_QUERY, 0, ports.webDisk))
        return false;
    m_loginTable->setIOByTcp_WebDisk(kFarm, web->link());
    m_loginTable->setConnected_WebDisk(true, kFarm);
    m_webDisk->slotSetLink(kFarm);
    m_recvWebDisk->slotSetLink(kFarm);
    QSignalSpy webLogin(m_recvWebDisk.get(), &RecvProcess_WebDisk::signalRecvLoginData_WebDisk);
    m_webDisk->slotFileDiskLogin(QStringLiteral("code-1"), kFarm);
    if (!wait([&] { return webLogin.count() > 0; }, kStepWaitMs, QStringLiteral("web-disk link login")))
        return false;
    m_loginTable->setLoggedIn_WebDisk(true, kFarm);

    // Upload links.
    for (int i = 0; i < m_uploadLinkCount; ++i) {
        // The login table chooses the index, which need not equal i, and it is used for this link
        // from here on.
        const int index = m_loginTable->addUploadLink(kFarm);
        auto *up = new CreateIOThread(kFarm, FARM_LINK_UPLOAD, index);
        if (!openLink(up, FARM_LINK_UPLOAD, index, ports.upload))
            return false;
        // The cast relies on the thread having been created for an upload link.
        m_loginTable->setIOByTcp_FileUpload(kFarm, index, static_cast<IOByTcp_Upload *>(up->link()));
        m_loginTable->setConnected_FileUpload(true, kFarm, index);
        m_sendUpload->slotSetLink(kFarm, index);
        m_recvUpload->slotSetLink(kFarm, index);
        QSignalSpy upLogin(m_recvUpload.get(), &RecvProcess_FileUpload::signalRecvLoginData_FileUpload);
        m_sendUpload->slotFileUploadLogin(QStringLiteral("code-1"), kFarm, index);
        if (!wait([&] { return upLogin.count() > 0; }, kStepWaitMs, QStringLiteral("upload link login")))
            return false;
        m_loginTable->setLoggedIn_FileUpload(true, kFarm, index);
        // Added only after the login, so m_uploadIndexes holds just the links that are ready, in
        // the order they were opened.
        m_uploadIndexes.append(index);
    }
    return true;
}

// Connects an existing upload link again and logs it in, keeping its object, thread and index, so
// the processes need no new slotSetLink. which counts from 0 in opening order; one out of range
// gives false.
bool TransferRig::reconnectUploadLink(int which)
{
    const int index = m_uploadIndexes.value(which, -1);
    IOByTcp_Upload *link = uploadLink(which);
    if (!link)
        return false;
    QSignalSpy connected(link, &IOByTcp::signalConnectedToServer);
    QMetaObject::invokeMethod(link, "slotStartConnect", Qt::QueuedConnection, Q_ARG(QHostAddress, QHostAddress(QHostAddress::LocalHost)),
                              Q_ARG(int, m_farm.ports().upload), Q_ARG(int, kFarm), Q_ARG(int, index),
                              Q_ARG(farmLinkType_e, FARM_LINK_UPLOAD));
    if (!wait([&] { return connected.count() > 0; }, kStepWaitMs, QStringLiteral("reconnection")))
        return false;
    m_loginTable->setConnected_FileUpload(true, kFarm, index);
    QSignalSpy upLogin(m_recvUpload.get(), &RecvProcess_FileUpload::signalRecvLoginData_FileUpload);
    m_sendUpload->slotFileUploadLogin(QStringLiteral("code-1"), kFarm, index);
    if (!wait([&] { return upLogin.count() > 0; }, kStepWaitMs, QStringLiteral("upload link login again")))
        return false;
    m_loginTable->setLoggedIn_FileUpload(true, kFarm, index);
    // Told last, when the login table already shows the link connected and logged in.
    m_webDisk->slotOnlineSet_farm(kFarm);
    return true;
}

// Turns a test's position into the login table's index: for a position out of range value() gives
// -1, and the result is null.
IOByTcp_Upload *TransferRig::uploadLink(int which) const
{
    const int index = m_uploadIndexes.value(which, -1);
    return index < 0 ? nullptr : m_loginTable->getIOByTcp_FileUpload(kFarm, index);
}

FileUploadTable *TransferRig::uploads() { return m_tables->getFileUploadTable(); }
FileDownloadTable *TransferRig::downloads() { return m_tables->getFileDownloadTable(); }

// start() tells only the web-disk process that the business link is up; the download process is
// told here.
void TransferRig::goOnline()
{
    m_webDisk->slotOnlineSet_business();
    m_sendDownload->slotOnlineSet_business();
}

// Only the two processes are told; the farm links stay open, and their login table entries are not
// changed here.
void TransferRig::dropBusinessLink()
{
    m_webDisk->slotOfflineSet_business();
    m_sendDownload->slotOfflineSet_business();
}

// Links are marked idle and unfinished transfers reset before going online, so that the processes
// do not resume on state left from the session before.
void TransferRig::loginAgain()
{
    for (int index : qAsConst(m_uploadIndexes))
        m_loginTable->setUploadLinkIdle(kFarm, index, true);
    m_tables->resetUnfinishedTransfers();
    goOnline();
}

// Queues a file for a project: numtype 1 with projectnum set. The remote path keeps only the
// file's name, so /tmp/a/tex.png goes to /input/tex.png. Returns what addMsg_init gives.
int TransferRig::queueProjectUpload(const QString &localPath, qint64 uploadFileId, const QString &project)
{
    FileUploadMsg_c msg;
    msg.username = QStringLiteral("alice");
    msg.status = 1;
    msg.filename = QFileInfo(localPath).fileName();
    msg.uploadpath = QStringLiteral("/input/") + msg.filename;
    msg.localpath = localPath;
    msg.projectnum = project;
    msg.numtype = 1;
    stampUploadSource(msg, localPath);   // as the client queues a file
    msg.uploadFileId = uploadFileId;
    msg.farmId = kFarm;
    uploads()->insertMsg(msg);
    return uploads()->addMsg_init(msg);
}

// The same for an order: numtype 0 with ordernum set, and the remote folder is /scene/, so
// /tmp/a/tex.png goes to /scene/tex.png.
int TransferRig::queueOrderUpload(const QString &localPath, qint64 uploadFileId, const QString &order)
{
    FileUploadMsg_c msg;
    msg.username = QStringLiteral("alice");
    msg.status = 1;
    msg.filename = QFileInfo(localPath).fileName();
    msg.uploadpath = QStringLiteral("/scene/") + msg.filename;
    msg.localpath = localPath;
    msg.ordernum = order;
    msg.numtype = 0;
    stampUploadSource(msg, localPath);
    msg.uploadFileId = uploadFileId;
    msg.farmId = kFarm;
    uploads()->insertMsg(msg);
    return uploads()->addMsg_init(msg);
}

// localPath is the full target including the file's name, from which filename is taken. Unlike the
// uploads, the row goes through addMsg_init alone, and its status starts at 0.
int TransferRig::queueDownload(qint64 fileId, const QString &localPath, int type, int onoroff)
{
    FileDownloadMsg_c msg;
    msg.username = QStringLiteral("alice");
    msg.id = fileId;
    msg.status = 0;
    msg.filename = QFileInfo(localPath).fileName();
    msg.localpath = localPath;
    msg.type = type;
    msg.onoroff = onoroff;
    msg.farmId = kFarm;
    return downloads()->addMsg_init(msg);
}

// Reads the row back from the database, so a test checks what was saved.
FileUploadMsg_c TransferRig::storedUpload(qint64 uploadFileId, int kind)
{
    return uploads()->getMsgByUploadFildIdFromDataBase(uploadFileId, kind, kFarm);
}

// Gives repeatable, varied bytes by a xorshift generator: the same size and seed give the same
// data, so blocks lost, swapped or shifted in a transfer show up in a comparison. size must fit an
// int.
QByteArray TransferRig::pattern(qint64 size, int seed)
{
    QByteArray data(static_cast<int>(size), Qt::Uninitialized);
    // Xorshift never leaves a state of 0, so the seed is added to a nonzero start: seed 1 begins
    // at 2463534243.
    quint32 x = 2463534242u + static_cast<quint32>(seed);
    for (int i = 0; i < data.size(); ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        data[i] = char(x);
    }
    return data;
}

// Replaces a file that is already there and makes missing parent folders; a short write counts as
// failure.
bool TransferRig::writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// A file that cannot be opened and an empty one both give an empty array.
QByteArray TransferRig::readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
