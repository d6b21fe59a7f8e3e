/*
 * Supervises the file-server links of the user's farms: it starts a thread for each link, presents
 * the finished link to its builder and receiver, then drives connecting, logging in and retrying.
 * The LoginTable holds the shared state; the slots record what a link reports there, and the retry
 * passes read those flags to choose the links that still need work. The three link kinds share one
 * set of functions that take a Kind, and the slots named after a kind lead into them. Dropping a
 * farm follows a fixed order, so that holders of a link's address can let go of it before the link
 * is deleted.
 */
#include "LoginProcess.h"

// Life of one file-server link (upload, download or web disk), as LoginTable records it:
//
//   (announced) --> Down --connected--> Connected --login 100102--> LoggedIn
//                    ^  ^                 |    ^ \                     |
//                    |  |                 |    | +--refused: login retry (1/5/25 s)
//                    |  |                 |    +--no answer within the login time-out: dropped
//                    |  |                 |       (then as a disconnection: connect retry)
//                    |  +--error/closed---+----+-----------------------+
//                    |        farm usable and business logged in: connect retry (1/5/25 s)
//                    |        farm unusable or unknown: farm dropped, its threads stopped
//                    +--connect retry fires (usable farm, link not connected)
//
// One connect timer and one login timer per link kind; a pending retry serves every link of
// the kind, and the delay goes back to zero as soon as any link of the kind succeeds.

#include "BoundedWait.h"
#include "CommonFunc.h"
#include "CreateIOThread.h"
#include "IOByTcp.h"
#include "IOByTcp_Upload.h"
#include "LoginTable.h"
#include "RecvProcess_FileDownload.h"
#include "RecvProcess_FileUpload.h"
#include "RecvProcess_WebDisk.h"
#include "ReplyReader.h"
#include "SendProcess_FileDownload.h"
#include "SendProcess_FileUpload.h"
#include "SendProcess_WebDisk.h"
#include "TransferRecords.h"
#include "Wiring.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace {

// Log texts by link kind (upload, download, web disk).
struct KindText_c
{
    const char *attempt;
    const char *connected;
    const char *error;
    const char *disconnected;
    const char *accepted;
    const char *refused;
};

// Indexed by Kind, so the rows must stay in the order upload, download, web disk. The texts are
// plain bytes here and become QString through fromUtf8 where they are logged.
const KindText_c kKindText[3] = {
    {" 发起对上传服务器的连接", " 上传服务连接成功", " 上传服务连接出错",
     " 与文件上传服务器之间的连接断开了", "登录上传服务器成功", "登录上传服务器失败"},
    {" 发起对下载服务器的连接", " 下载服务连接成功", " 下载服务连接出错",
     " 与下载服务器之间的连接断开了", "登录下载服务器成功", "登录下载服务器失败"},
    {" 发起对文件查询服务器的连接", " 文件查询服务连接成功", " 文件查询服务连接出错",
     " 与查询服务器之间的连接断开了", "登录文件查询服务器成功", "登录文件查询服务器失败"},
};

using proto::state::kLinkLoginAccepted;

QString farmText(int farmid)
{
    return QStringLiteral("农场：") + QString::number(farmid);
}

QString linkText(int farmid, int index)
{
    return farmText(farmid) + QStringLiteral(" 连接") + QString::number(index);
}

// Translates a Kind into the type that orders to a link carry. Kind 2, the web disk, takes the
// default branch and gives FARM_LINK_QUERY.
farmLinkType_e linkType(int kind)
{
    switch (kind) {
    case 0: return FARM_LINK_UPLOAD;
    case 1: return FARM_LINK_DOWNLOAD;
    default: return FARM_LINK_QUERY;
    }
}

} // namespace

LoginProcess::LoginProcess(LoginTable *table, QObject *parent, TickService *ticks)
    : QObject(parent)
    , m_pLoginTable(table)
    , m_pTimerConnect_FileUpload(new QTimer)
    , m_pTimerConnect_FileDownload(new QTimer)
    , m_pTimerConnect_WebDisk(new QTimer)
    , m_pTimerLogin_FileUpload(new QTimer)
    , m_pTimerLogin_FileDownload(new QTimer)
    , m_pTimerLogin_WebDisk(new QTimer)
    , m_pushLogTick(this, [this] { flushPushLog(); }, ticks)
{
    // Types carried by queued signals must be known to the meta-object system by name before the
    // first such signal is sent, so they are registered ahead of everything else.
    registerPackageMetaTypes();
    registerFarmLinkMetaType();
    registerLoginRecordMetaTypes();
    qRegisterMetaType<QHostAddress>("QHostAddress");
    qRegisterMetaType<QAbstractSocket::SocketError>("QAbstractSocket::SocketError");
    qRegisterMetaType<FileUploadMsg_c>("FileUploadMsg_c");

    connect(m_pTimerConnect_FileUpload, &QTimer::timeout, this, &LoginProcess::slotTimeToConnectToServer_FileUpload);
    connect(m_pTimerConnect_FileDownload, &QTimer::timeout, this, &LoginProcess::slotTimeToConnectToServer_FileDownload);
    connect(m_pTimerConnect_WebDisk, &QTimer::timeout, this, &LoginProcess::slotTimeToConnectToServer_WebDisk);
    connect(m_pTimerLogin_FileUpload, &QTimer::timeout, this, &LoginProcess::slotTimeToLoginToServer_FileUpload);
    connect(m_pTimerLogin_FileDownload, &QTimer::timeout, this, &LoginProcess::slotTimeToLoginToServer_FileDownload);
    connect(m_pTimerLogin_WebDisk, &QTimer::timeout, this, &LoginProcess::slotTimeToLoginToServer_WebDisk);
}

LoginProcess::~LoginProcess()
{
    // Pushes that were counted but not yet logged would vanish with the meter, so their counts are
    // written now.
    logPushCounts(m_pushLog.takeAll());
    qDeleteAll(m_loginWaits);
    // The six timers were created without a parent, so no QObject parent deletes them.
    delete m_pTimerConnect_FileUpload;
    delete m_pTimerConnect_FileDownload;
    delete m_pTimerConnect_WebDisk;
    delete m_pTimerLogin_FileUpload;
    delete m_pTimerLogin_FileDownload;
    delete m_pTimerLogin_WebDisk;
}

void LoginProcess::setRetryDelays(int first, int second, int last)
{
    // Connect and login retries of all three kinds get the same three steps, though each of the
    // six keeps its own position in them.
    for (BackOff *b : {&m_connectBackOff[0], &m_connectBackOff[1], &m_connectBackOff[2], &m_loginBackOff[0],
                       &m_loginBackOff[1], &m_loginBackOff[2]})
        b->setSteps(first, second, last);
}

// ---------------------------------------------------------------- builders and receivers
// The start-up joins them to this supervisor; it keeps their addresses to know when each has
// worked through what was queued to it (see afterQueuedTo).

void LoginProcess::slotGetSendProcess(SendProcess *p)
{
    m_pSendProcess = p;
    repeatBusinessOnline();
}

void LoginProcess::slotGetSendProcess_FileUpload(SendProcess_FileUpload *p)
{
    // Links of a kind need both a builder and a receiver. Whichever of the two slots runs second
    // finds the pair complete in releaseWaitingLinks and sets the waiting links going; the first
    // one changes nothing there.
    m_pSendProcess_FileUpload = p;
    releaseWaitingLinks(KindUpload);
}

void LoginProcess::slotGetSendProcess_FileDownload(SendProcess_FileDownload *p)
{
    m_pSendProcess_FileDownload = p;
    repeatBusinessOnline();
    releaseWaitingLinks(KindDownload);
}

// The business word goes out before the waiting links are told: the web-disk builder drops a
// link login that it hears before that word.
void LoginProcess::slotGetSendProcess_WebDisk(SendProcess_WebDisk *p)
{
    m_pSendProcess_WebDisk = p;
    repeatBusinessOnline();
    releaseWaitingLinks(KindWebDisk);
}

void LoginProcess::slotGetRecvProcess(RecvProcess *p)
{
    m_pRecvProcess = p;
}

void LoginProcess::slotGetRecvProcess_FileUpload(RecvProcess_FileUpload *p)
{
    m_pRecvProcess_FileUpload = p;
    releaseWaitingLinks(KindUpload);
}

void LoginProcess::slotGetRecvProcess_FileDownload(RecvProcess_FileDownload *p)
{
    m_pRecvProcess_FileDownload = p;
    releaseWaitingLinks(KindDownload);
}

void LoginProcess::slotGetRecvProcess_WebDisk(RecvProcess_WebDisk *p)
{
    m_pRecvProcess_WebDisk = p;
    releaseWaitingLinks(KindWebDisk);
}

bool LoginProcess::kindWorkersKnown(Kind kind) const
{
    // Both pointers must be set: without the builder no login could be sent on the link, and
    // without the receiver the reply to it would not be heard.
    switch (kind) {
    case KindUpload: return m_pSendProcess_FileUpload && m_pRecvProcess_FileUpload;
    case KindDownload: return m_pSendProcess_FileDownload && m_pRecvProcess_FileDownload;
    case KindWebDisk: return m_pSendProcess_WebDisk && m_pRecvProcess_WebDisk;
    }
    return false;
}

void LoginProcess::awaitWorkers(Kind kind, int farmid, int index, QObject *link)
{
    CommonFunc::outputLog_Info(linkText(farmid, index) + QStringLiteral(" 的收发处理尚未就绪，就绪后再连接"));
    // The link's address is kept beside its farm and index so that releaseWaitingLinks can tell
    // whether the table still holds this very link.
    m_linksAwaitingWorkers.append({kind, farmid, index, link});
}

// The links that came up before their kind's builder and receiver (a worker thread that started
// late) are told to them now, and connect: the start-up joins a worker to this object before it
// announces it here, so both hear everything from now on.
void LoginProcess::releaseWaitingLinks(Kind kind)
{
    if (!kindWorkersKnown(kind))
        return;
    // The matching entries move to a local list first. Wiring and connecting then run over a list
    // that the calls made from the loop cannot change.
    QList<WaitingLink_c> ready;
    for (auto it = m_linksAwaitingWorkers.begin(); it != m_linksAwaitingWorkers.end();) {
        if (it->kind == kind) {
            ready.append(*it);
            it = m_linksAwaitingWorkers.erase(it);
        } else {
            ++it;
        }
    }
    for (const WaitingLink_c &w : qAsConst(ready)) {
        // The waiting address is only compared with the table's, not followed, until the two
        // agree. A farm replaced in the meantime has the same id and index but another link
        // object, and that is what this catches.
        const QObject *current = nullptr;
        switch (kind) {
        case KindUpload: current = m_pLoginTable->getIOByTcp_FileUpload(w.farmId, w.index); break;
        case KindDownload: current = m_pLoginTable->getIOByTcp_FileDownload(w.farmId); break;
        case KindWebDisk: current = m_pLoginTable->getIOByTcp_WebDisk(w.farmId); break;
        }
        if (current != w.link)
            continue;   // its farm was dropped or replaced meanwhile
        // wireLink comes before attachAndConnect because the connect order is itself a signal: a
        // link that is not yet wired would not hear it.
        wireLink(static_cast<IOByTcp *>(w.link), kind);
        attachAndConnect(kind, w.farmId, w.index);
    }
}

// ---------------------------------------------------------------- farms and link threads

void LoginProcess::initFarms(RecvLogin_c login)
{
    // A new list of farms starts with a clean memory of unheld farms, so a later disable of a farm
    // that is not in it clears that farm's waiting transfers once more.
    m_unheldDropped.clear();
    // A farm without an id would be the farm of every entry and order that names none (-1), as a
    // push without one would be.
    const auto noId = std::remove_if(login.rows.begin(), login.rows.end(), [](const FarmLogin_c &row) { return row.farmID < 0; });
    if (noId != login.rows.end()) {
        CommonFunc::outputLog_Info(QStringLiteral("登录回复中有%1个农场没有农场id，已忽略").arg(int(login.rows.end() - noId)));
        login.rows.erase(noId, login.rows.end());
    }
    // A push is newer than the reply it followed, so it overrides the reply's row. If the reply
    // lists farms 3 and 5 and a disable of 3 came afterwards, only 5 is left; an enable of 3 would
    // remove the old row and append the pushed one at the end.
    for (const FarmPush_c &push : qAsConst(m_pushesSinceReply)) {
        const int farmid = push.farm.farmID;
        login.rows.erase(std::remove_if(login.rows.begin(), login.rows.end(),
                                        [farmid](const FarmLogin_c &row) { return row.farmID == farmid; }),
                         login.rows.end());
        if (push.cmd != proto::farmSystem::kDisable.cmd)
            login.rows.append(push.farm);
    }
    // The bound is applied after the pushes have been merged, so it counts the final list. Pushed
    // farms stand at the end of the rows and are therefore the first to be cut.
    if (login.rows.size() > kMaxFarms) {
        CommonFunc::outputLog_Info(QStringLiteral("农场数量超过上限%1，只连接前%1个，忽略%2个")
                                       .arg(kMaxFarms).arg(login.rows.size() - kMaxFarms));
        login.rows.erase(login.rows.begin() + kMaxFarms, login.rows.end());
    }
    // The old farms are dropped while the table still lists them, since slotDisconnectToFileServer
    // takes its ids from there. Clearing the table first would leave their threads running and
    // their links attached.
    slotDisconnectToFileServer();
    m_pLoginTable->clear();
    m_pLoginTable->setFarms(login);
    const QList<FarmLink_c> farms = m_pLoginTable->getFarmLinks();
    for (const FarmLink_c &farm : farms) {
        const int farmid = farm.getFarmId();
        // Each farm gets five link threads: three for uploads, one for downloads and one for the
        // web disk.
        for (int i = 0; i < 3; ++i)
            slotAddLink_upload(farmid);
        startLinkThread(farmid, KindDownload, 0);
        startLinkThread(farmid, KindWebDisk, 0);
    }
}

void LoginProcess::slotAddLink_upload(int farmid)
{
    // The table assigns the index. From here on it identifies the link in the thread's name, in
    // connect and disconnect orders, in log lines and in the key of the login wait.
    const int index = m_pLoginTable->addUploadLink(farmid);
    startLinkThread(farmid, KindUpload, index);
}

void LoginProcess::startLinkThread(int farmid, Kind kind, int index)
{
    // The thread has no parent, so its deletion is left to retireThread, which waits until nobody
    // needs the link any more.
    auto *thread = new CreateIOThread(farmid, linkType(kind), index, nullptr);
    thread->setObjectName(QStringLiteral("link %1/%2/%3").arg(farmid).arg(int(linkType(kind))).arg(index));
    LinkThread_c info;
    info.farmId = farmid;
    info.kind = kind;
    info.index = index;
    // Entered before the thread starts, because recordAnnouncedLink accepts a link only when its
    // thread has an entry here.
    m_threadInfo.insert(thread, info);
    if (kind == KindUpload) {
        // The connections are made before start(), so the announcement cannot be missed. Passing
        // this as the context runs the lambda on this object's thread, where the table and the
        // maps are used without a lock.
        connect(thread, &CreateIOThread::signalGetIOByTcp_upload, this, [this, thread](IOByTcp_Upload *link, int f, int i) {
            if (!recordAnnouncedLink(thread, link))
                return;
            slotGetIOByTcp_FileUpload(link, f, i);
        });
    } else if (kind == KindDownload) {
        connect(thread, &CreateIOThread::signalGetIOByTcp, this, [this, thread](IOByTcp *link, int f) {
            if (!recordAnnouncedLink(thread, link))
                return;
            slotGetIOByTcp_FileDownload(link, f);
        });
    } else {
        connect(thread, &CreateIOThread::signalGetIOByTcp, this, [this, thread](IOByTcp *link, int f) {
            if (!recordAnnouncedLink(thread, link))
                return;
            slotGetIOByTcp_WebDisk(link, f);
        });
    }
    thread->start(QThread::InheritPriority);
    m_listIOThread.append(thread);
}

bool LoginProcess::recordAnnouncedLink(QObject *thread, QObject *link)
{
    // The entry exists from startLinkThread until quitFarmThreads, so finding it proves that the
    // thread's farm has not been dropped since the thread was started.
    auto it = m_threadInfo.find(static_cast<CreateIOThread *>(thread));
    if (it == m_threadInfo.end()) {
        // Its farm was dropped or replaced before the link came up: the link must not take the
        // place of the new farm's own link (a second connection, a second login).
        CommonFunc::outputLog_Info(QStringLiteral("已停止的连接线程报到，不再使用：") + thread->objectName());
        return false;
    }
    // The address is needed when the farm is dropped: quitFarmThreads uses it to close the socket
    // on the link's own thread.
    it->link = link;
    return true;
}

void LoginProcess::quitFarmThreads(int farmid)
{
    for (auto it = m_loginWaits.begin(); it != m_loginWaits.end();) {
        // The key reads kind/farm/index, so section 1 is the farm: for 0/7/2 it gives 7. Deleting
        // the timer here keeps a wait of the dropped farm from ending a link of a new farm with
        // the same id.
        if (it.key().section(QLatin1Char('/'), 1, 1).toInt() == farmid) {
            delete it.value();
            it = m_loginWaits.erase(it);
        } else {
            ++it;
        }
    }
    m_linksAwaitingWorkers.erase(std::remove_if(m_linksAwaitingWorkers.begin(), m_linksAwaitingWorkers.end(),
                                                [farmid](const WaitingLink_c &w) { return w.farmId == farmid; }),
                                 m_linksAwaitingWorkers.end());
    // The position moves on only past threads of other farms. When an entry is removed, the next
    // one slides into the same place and must be looked at too.
    for (int i = 0; i < m_listIOThread.size();) {
        CreateIOThread *thread = m_listIOThread.at(i);
        const LinkThread_c info = m_threadInfo.value(thread);
        if (info.farmId != farmid) {
            ++i;
            continue;
        }
        // Both records go before the thread has ended. An announcement already on its way then
        // finds no entry and is turned away by recordAnnouncedLink.
        m_listIOThread.removeAt(i);
        m_threadInfo.remove(thread);
        // The socket is closed on the link's own thread first; then that thread ends and its
        // thread object goes, taking the link object with it (see retireThread).
        retireThread(thread);
        // These are QPointers, which turn null when their thread object is deleted. The null ones
        // are swept out here so the list does not grow with every dropped farm.
        m_stoppingThreads.removeAll(nullptr);
        m_stoppingThreads.append(thread);
        if (info.link) {
            auto *link = static_cast<IOByTcp *>(info.link);
            // It hears no more orders: its farm's new link has the same farm, index and kind, and
            // a connect meant for that one, handled in the same pass as the quit, would open a
            // connection too many.
            QObject::disconnect(this, nullptr, link, nullptr);
            // The values are copied into the lambda because it runs later, on the link's thread,
            // when info no longer exists.
            const int farmId = info.farmId, index = info.index;
            const farmLinkType_e type = linkType(info.kind);
            QMetaObject::invokeMethod(link, [link, farmId, index, type] { link->slotEndConnect(farmId, index, type); },
                                      Qt::QueuedConnection);
            // Queued to the same object as slotEndConnect, and calls posted to one object run in
            // the order they were posted. The thread's event loop therefore ends only after the
            // socket has been told to close.
            QMetaObject::invokeMethod(info.link, [thread] { thread->quit(); }, Qt::QueuedConnection);
        } else {
            // No link has been announced, so there is no object on which to queue a close, and the
            // thread is told to quit directly.
            thread->quit();
        }
    }
}

// A marker object queued on the worker's thread behind what is already there: its deletion
// (reported back here) means the worker has handled every call queued to it before now.
void LoginProcess::afterQueuedTo(const QObject *worker, const std::function<void()> &then)
{
    // With no worker there is nothing to wait for, and the callback runs at once, before this call
    // returns. Callers must not count on it running later.
    if (!worker) {
        then();
        return;
    }
    auto *marker = new QObject;
    marker->moveToThread(worker->thread());
    // The context object brings the callback back to this object's thread, so it may use the table
    // and emit signals there. The connection must exist before deleteLater(), since the worker's
    // thread may delete the marker right away.
    connect(marker, &QObject::destroyed, this, then);
    marker->deleteLater();
}

// The builders and receivers hold the link's address and may still have a queued
// signalSetFarmLinkDisconnected naming it, which they handle by disconnecting from the link. The
// thread object (and with it the link) is deleted only once the thread has ended and each of them
// has worked through everything queued to it before now.
void LoginProcess::retireThread(CreateIOThread *thread)
{
    // Starts at one for the thread's own end, and each known holder adds one. With all six holders
    // known the count is 7, and the seventh release deletes the thread object. A plain int is
    // enough, because each release runs on this object's thread.
    auto pending = std::make_shared<int>(1);
    const auto release = [thread, pending] {
        if (--*pending == 0)
            thread->deleteLater();
    };
    // Connected before quitFarmThreads asks the thread to quit, so that the end cannot come before
    // somebody listens for it.
    connect(thread, &QThread::finished, this, release);
    const QObject *const holders[] = {m_pSendProcess_FileUpload,
                                      m_pSendProcess_FileDownload,
                                      m_pSendProcess_WebDisk,
                                      m_pRecvProcess_FileUpload,
                                      m_pRecvProcess_FileDownload,
                                      m_pRecvProcess_WebDisk};
    for (const QObject *holder : holders) {
        if (!holder)
            continue;
        // Counted before the marker is queued, so the total cannot fall to zero while holders are
        // still being added.
        ++*pending;
        afterQueuedTo(holder, release);
    }
}

// Every link thread has ended when it returns, or the bound has passed (each one past it logged).
void LoginProcess::slotStopAllLinks()
{
    const std::shared_ptr<ThreadEndLatch> ended = ThreadEndLatch::make();
    quitAllLinks(*ended);
    // The calling thread is blocked for at most the stop bound. A true result means that all the
    // threads in the latch have ended, and then there is nothing to report.
    if (ended->wait(QDeadlineTimer(qint64(WorkerThreadBase::stopBoundMs()))))
        return;
    for (const QString &name : ended->running())
        CommonFunc::outputLog_Info(QStringLiteral("连接线程未能按时结束：") + name);
}

void LoginProcess::quitAllLinks(ThreadEndLatch &ended, LinksEnd end)
{
    // Pending retries are cancelled first, as they would otherwise fire later, when the links they
    // were meant for are gone.
    m_pTimerConnect_FileUpload->stop();
    m_pTimerConnect_FileDownload->stop();
    m_pTimerConnect_WebDisk->stop();
    m_pTimerLogin_FileUpload->stop();
    m_pTimerLogin_FileDownload->stop();
    m_pTimerLogin_WebDisk->stop();
    // The ids are taken as a list of their own, because slotDeleteFarm removes each farm from the
    // table while the loop runs.
    const QList<int> ids = m_pLoginTable->getFarmIds();
    for (int farmid : ids)
        slotDeleteFarm(farmid);
    // Threads of farms the table no longer knows (a late announcement) go too.
    while (!m_listIOThread.isEmpty())
        quitFarmThreads(m_threadInfo.value(m_listIOThread.first()).farmId);
    // A thread past the bound stays (its object goes only once it has ended, see retireThread), and
    // stays counted: one left at a user switch is waited for and named again at the quit, and only
    // there, so that no later switch freezes the windows for it once more.
    m_stoppingThreads.removeAll(nullptr);
    // Threads that ended since the last switch have become null here and need no further waiting.
    m_waitedThreads.removeAll(nullptr);
    for (const QPointer<CreateIOThread> &thread : qAsConst(m_stoppingThreads))
        ended.add(thread.data());
    // At a quit the latch gets this round's threads and those left over from earlier switches. If
    // one thread outlived a switch and five stop now, six are waited for.
    if (end == LinksEnd::Quit) {
        for (const QPointer<CreateIOThread> &thread : qAsConst(m_waitedThreads))
            ended.add(thread.data());
        return;
    }
    // At a switch this round's threads move to the waited list. A later switch then waits only for
    // its own threads, while a quit still finds these.
    m_waitedThreads += m_stoppingThreads;
    m_stoppingThreads.clear();
}

void LoginProcess::wireLink(IOByTcp *link, Kind kind)
{
    using ConnectAddr = void (LoginProcess::*)(QHostAddress, int, int, int, farmLinkType_e);
    using ConnectName = void (LoginProcess::*)(QString, int, int, int, farmLinkType_e);
    using Disconnect = void (LoginProcess::*)(int, int, farmLinkType_e);
    using Lookup = void (LoginProcess::*)(QString, int, int);
    using Error = void (LoginProcess::*)(QAbstractSocket::SocketError, int, int);
    using State = void (LoginProcess::*)(int, int);
    // One row of member pointers for each kind lets a single function wire all three. The alias
    // types above also choose between the overloads, such as connecting by address or by name.
    struct KindSlots
    {
        ConnectAddr connectAddr;
        ConnectName connectName;
        Disconnect disconnect;
        Lookup lookup;
        Error error;
        State connected;
        State closed;
    };
    // Indexed by Kind, so the row order must match the enum. A swapped row would report one kind's
    // events under another.
    static const KindSlots kSlots[3] = {
        {&LoginProcess::signalConnectToServer_FileUpload, &LoginProcess::signalConnectToServer_FileUpload,
         &LoginProcess::signalDisconnectToServer_FileUpload, &LoginProcess::slotLookupError_FileUpload,
         &LoginProcess::slotShowError_FileUpload, &LoginProcess::slotConnectedToServer_FileUpload,
         &LoginProcess::slotDisconnectedToServer_FileUpload},
        {&LoginProcess::signalConnectToServer_FileDownload, &LoginProcess::signalConnectToServer_FileDownload,
         &LoginProcess::signalDisconnectToServer_FileDownload, &LoginProcess::slotLookupError_FileDownload,
         &LoginProcess::slotShowError_FileDownload, &LoginProcess::slotConnectedToServer_FileDownload,
         &LoginProcess::slotDisconnectedToServer_FileDownload},
        {&LoginProcess::signalConnectToServer_WebDisk, &LoginProcess::signalConnectToServer_WebDisk,
         &LoginProcess::signalDisconnectToServer_WebDisk, &LoginProcess::slotLookupError_WebDisk,
         &LoginProcess::slotShowError_WebDisk, &LoginProcess::slotConnectedToServer_WebDisk,
         &LoginProcess::slotDisconnectedToServer_WebDisk},
    };
    const KindSlots &k = kSlots[kind];
    // Each order signal reaches every wired link of its kind, and the farm, index and type it
    // carries say which link is meant. What wireTable returns is added up in m_nWiringFailures
    // over all links.
    m_nWiringFailures += wireTable({
        wire(this, k.connectAddr, link, &IOByTcp::slotStartConnect, Qt::AutoConnection, "LoginProcess: link connect"),
        wire(this, k.connectName, link, &IOByTcp::slotStartConnectToDomain, Qt::AutoConnection, "LoginProcess: link connect by name"),
        wire(this, k.disconnect, link, &IOByTcp::slotEndConnect, Qt::AutoConnection, "LoginProcess: link disconnect"),
        wire(link, &IOByTcp::signalLookUpError, this, k.lookup, Qt::AutoConnection, "LoginProcess: link lookup error"),
        wire(link, &IOByTcp::signalShowConnectError, this, k.error, Qt::AutoConnection, "LoginProcess: link error"),
        wire(link, &IOByTcp::signalConnectedToServer, this, k.connected, Qt::AutoConnection, "LoginProcess: link connected"),
        wire(link, &IOByTcp::signalDisconnectedToServer, this, k.closed, Qt::AutoConnection, "LoginProcess: link closed"),
    });
}

void LoginProcess::slotGetIOByTcp_FileUpload(IOByTcp_Upload *link, int farmid, int index)
{
    // The table learns of the link even when its workers are not ready, because
    // releaseWaitingLinks later compares the waiting address with the one stored here.
    m_pLoginTable->setIOByTcp_FileUpload(farmid, index, link);
    if (!kindWorkersKnown(KindUpload)) {
        awaitWorkers(KindUpload, farmid, index, link);
        return;
    }
    wireLink(link, KindUpload);
    attachAndConnect(KindUpload, farmid, index);
}

void LoginProcess::slotGetIOByTcp_FileDownload(IOByTcp *link, int farmid)
{
    m_pLoginTable->setIOByTcp_FileDownload(farmid, link);
    // Index 0 is used throughout for downloads and the web disk, which have one link for each
    // farm.
    if (!kindWorkersKnown(KindDownload)) {
        awaitWorkers(KindDownload, farmid, 0, link);
        return;
    }
    wireLink(link, KindDownload);
    attachAndConnect(KindDownload, farmid, 0);
}

void LoginProcess::slotGetIOByTcp_WebDisk(IOByTcp *link, int farmid)
{
    m_pLoginTable->setIOByTcp_WebDisk(farmid, link);
    if (!kindWorkersKnown(KindWebDisk)) {
        awaitWorkers(KindWebDisk, farmid, 0, link);
        return;
    }
    wireLink(link, KindWebDisk);
    attachAndConnect(KindWebDisk, farmid, 0);
}

// The builder and the receiver attach to the link the table holds; the receiver must listen on
// it before the link's login reply can come back, so the connection waits for it.
void LoginProcess::attachAndConnect(Kind kind, int farmid, int index)
{
    switch (kind) {
    case KindUpload:
        emit signalSetLinks_SendProcess_FileUpload(farmid, index);
        emit signalSetLinks_RecvProcess_FileUpload(farmid, index);
        // By the time this callback runs the farm may have been dropped, or another link may have
        // taken the place. It therefore carries only ids, and connectTo asks the table again
        // whether the farm is usable.
        afterQueuedTo(m_pRecvProcess_FileUpload, [this, farmid, index] { connectToServer_FileUpload(farmid, index); });
        break;
    case KindDownload:
        emit signalSetLinks_SendProcess_FileDownload(farmid);
        emit signalSetLinks_RecvProcess_FileDownload(farmid);
        afterQueuedTo(m_pRecvProcess_FileDownload, [this, farmid] { connectToServer_FileDownload(farmid); });
        break;
    case KindWebDisk:
        emit signalSetLinks_SendProcess_WebDisk(farmid);
        emit signalSetLinks_RecvProcess_WebDisk(farmid);
        afterQueuedTo(m_pRecvProcess_WebDisk, [this, farmid] { connectToServer_WebDisk(farmid); });
        break;
    }
}

// ---------------------------------------------------------------- connection and login

void LoginProcess::connectToServer_FileUpload(int farmid, int index)
{
    connectTo(KindUpload, farmid, index);
}

void LoginProcess::connectToServer_FileDownload(int farmid)
{
    connectTo(KindDownload, farmid, 0);
}

void LoginProcess::connectToServer_WebDisk(int farmid)
{
    connectTo(KindWebDisk, farmid, 0);
}

void LoginProcess::connectTo(Kind kind, int farmid, int index)
{
    // Each kind has its own address and port in the farm's record. They are read anew at each
    // attempt, so a retry uses what the table holds at that moment.
    const FarmLogin_c farm = m_pLoginTable->getFarmLogin(farmid);
    const QString address = kind == KindUpload ? farm.IP_U : kind == KindDownload ? farm.IP_D : farm.IP_W;
    const int port = kind == KindUpload ? farm.PORT_U : kind == KindDownload ? farm.PORT_D : farm.PORT_W;
    // This also stops attempts for a farm that was dropped while the call was on its way. No timer
    // is started here, so such an attempt ends with the log line.
    if (address.isEmpty() || !m_pLoginTable->isFarmUsable(farmid)) {
        CommonFunc::outputLog_Info(kind == KindUpload ? linkText(farmid, index) + QStringLiteral(" ip不对或不可用")
                                                      : farmText(farmid) + QStringLiteral(" ip不对或不可用"));
        return;
    }
    QString line = farmText(farmid) + QString::fromUtf8(kKindText[kind].attempt);
    if (kind == KindUpload)
        line += QString::number(index);
    CommonFunc::outputLog_Info(line);

    QHostAddress host;
    // setAddress accepts only a numeric address. For a host name it returns false, and the
    // overload taking a string is emitted instead, which leads to the link's
    // slotStartConnectToDomain.
    const bool literal = host.setAddress(address);
    const farmLinkType_e type = linkType(kind);
    switch (kind) {
    case KindUpload:
        if (literal)
            emit signalConnectToServer_FileUpload(host, port, farmid, index, type);
        else
            emit signalConnectToServer_FileUpload(address, port, farmid, index, type);
        break;
    case KindDownload:
        if (literal)
            emit signalConnectToServer_FileDownload(host, port, farmid, index, type);
        else
            emit signalConnectToServer_FileDownload(address, port, farmid, index, type);
        break;
    case KindWebDisk:
        if (literal)
            emit signalConnectToServer_WebDisk(host, port, farmid, index, type);
        else
            emit signalConnectToServer_WebDisk(address, port, farmid, index, type);
        break;
    }
}

bool LoginProcess::isLinkConnected(Kind kind, int farmid, int index)
{
    switch (kind) {
    case KindUpload: return m_pLoginTable->isConnected_FileUpload(farmid, index);
    case KindDownload: return m_pLoginTable->isConnected_FileDownload(farmid);
    default: return m_pLoginTable->isConnected_WebDisk(farmid);
    }
}

bool LoginProcess::isLinkLoggedIn(Kind kind, int farmid, int index)
{
    switch (kind) {
    case KindUpload: return m_pLoginTable->isLoggedIn_FileUpload(farmid, index);
    case KindDownload: return m_pLoginTable->isLoggedIn_FileDownload(farmid);
    default: return m_pLoginTable->isLoggedIn_WebDisk(farmid);
    }
}

// Records that the link is no longer connected, which is the state onConnectRetry looks for. A
// link left marked as connected would be passed over by each retry.
void LoginProcess::markDown(Kind kind, int farmid, int index)
{
    switch (kind) {
    case KindUpload:
        m_pLoginTable->setConnected_FileUpload(false, farmid, index);
        break;
    case KindDownload:
        m_pLoginTable->setConnected_FileDownload(false, farmid);
        m_pLoginTable->setLoggedIn_FileDownload(false, farmid);
        break;
    case KindWebDisk:
        m_pLoginTable->setConnected_WebDisk(false, farmid);
        m_pLoginTable->setLoggedIn_WebDisk(false, farmid);
        break;
    }
}

// Asks the builder of the kind to send the login. The index is passed on only for uploads, where a
// farm has several links.
void LoginProcess::sendLinkLogin(Kind kind, const QString &code, int farmid, int index)
{
    switch (kind) {
    case KindUpload: emit signalSendFileUploadLogin(code, farmid, index); break;
    case KindDownload: emit signalSendFileDownLoadLogin(code, farmid); break;
    case KindWebDisk: emit signalSendFileDiskLogin(code, farmid); break;
    }
}

void LoginProcess::backOff(QTimer *timer, BackOff &delay)
{
    // A running timer is left alone and no step is used up. If three upload links of a farm fail
    // together with steps of 1, 5 and 25 seconds, the first starts the 1-second wait and the other
    // two join it; 5 seconds follow only if a link fails after that wait has fired.
    if (timer->isActive())
        return;
    timer->start(delay.next());
}

void LoginProcess::onConnected(Kind kind, int farmid, int index)
{
    // A replaced link may still report under the same farm and index. Without this check it would
    // mark the new link as connected before that one is.
    if (isStaleLink(kind, farmid, index))
        return;
    CommonFunc::outputLog_Info(linkText(farmid, index) + QString::fromUtf8(kKindText[kind].connected));
    switch (kind) {
    case KindUpload: m_pLoginTable->setConnected_FileUpload(true, farmid, index); break;
    case KindDownload: m_pLoginTable->setConnected_FileDownload(true, farmid); break;
    case KindWebDisk: m_pLoginTable->setConnected_WebDisk(true, farmid); break;
    }
    // The login uses the code from the business login held in the table. The connected flag is
    // already set at this point, so if the login is refused the login retry will pick this link
    // up.
    sendLinkLogin(kind, m_pLoginTable->getBusinessInfo().loginCode, farmid, index);
    // From here the server has a limited time to answer; onLoginReply or a broken connection ends
    // the wait.
    armLoginWait(kind, farmid, index);
    // A connection that came up ends the series of failures, so the next failure of this kind
    // starts again at the first delay, even if the login is still to be refused.
    m_connectBackOff[kind].reset();
}

void LoginProcess::onLoginReply(Kind kind, const QByteArray &data, int farmid, int index)
{
    // Even a refusal is an answer, so the wait ends before the reply is read. Otherwise a refused
    // link would also be cut off when the wait ran out.
    disarmLoginWait(kind, farmid, index);
    const Reply_c reply = readReply(data);
    const QString prefix = kind == KindUpload ? linkText(farmid, index) : farmText(farmid);
    // Only this one state counts as accepted. A reply with another state goes down the refusal
    // path below.
    if (reply.state() == kLinkLoginAccepted) {
        CommonFunc::outputLog_Info(prefix + QString::fromUtf8(kKindText[kind].accepted));
        switch (kind) {
        case KindUpload:
            // The flag is set before the online signal goes out, so a listener that looks at the
            // table finds the link logged in.
            m_pLoginTable->setLoggedIn_FileUpload(true, farmid, index);
            emit signalOnlineSet_FileUpload(farmid);
            m_loginBackOff[KindUpload].reset();
            break;
        case KindDownload:
            m_pLoginTable->setLoggedIn_FileDownload(true, farmid);
            emit signalOnlineSet_FileDownload(farmid);
            m_loginBackOff[KindDownload].reset();
            break;
        case KindWebDisk:
            m_pLoginTable->setLoggedIn_WebDisk(true, farmid);
            emit signalOnlineSet_WebDisk(farmid);
            m_loginBackOff[KindWebDisk].reset();
            break;
        }
        return;
    }
    CommonFunc::outputLog_Info(prefix + QString::fromUtf8(kKindText[kind].refused));
    // The link stays connected after a refusal. The timer leads to onLoginRetry, which sends the
    // login again over the same connection.
    switch (kind) {
    case KindUpload: backOff(m_pTimerLogin_FileUpload, m_loginBackOff[KindUpload]); break;
    case KindDownload: backOff(m_pTimerLogin_FileDownload, m_loginBackOff[KindDownload]); break;
    case KindWebDisk: backOff(m_pTimerLogin_WebDisk, m_loginBackOff[KindWebDisk]); break;
    }
}

void LoginProcess::onSocketError(Kind kind, int farmid, int index)
{
    if (isStaleLink(kind, farmid, index))
        return;
    // The connection is broken, so no login reply can come, and the wait must not outlive it.
    disarmLoginWait(kind, farmid, index);
    CommonFunc::outputLog_Info(linkText(farmid, index) + QString::fromUtf8(kKindText[kind].error));
    markDown(kind, farmid, index);
    // An unusable farm gets no retry: it leaves the table and its threads are stopped.
    if (!m_pLoginTable->isFarmUsable(farmid)) {
        m_pLoginTable->removeFarm(farmid);
        quitFarmThreads(farmid);
        return;
    }
    // Without a business login no connect retry is scheduled. The link stays marked as down, and
    // the next initFarms starts new links in any case.
    if (!m_pLoginTable->isBusinessLoggedIn())
        return;
    switch (kind) {
    case KindUpload: backOff(m_pTimerConnect_FileUpload, m_connectBackOff[KindUpload]); break;
    case KindDownload: backOff(m_pTimerConnect_FileDownload, m_connectBackOff[KindDownload]); break;
    case KindWebDisk: backOff(m_pTimerConnect_WebDisk, m_connectBackOff[KindWebDisk]); break;
    }
}

void LoginProcess::onDisconnected(Kind kind, int farmid, int index)
{
    if (isStaleLink(kind, farmid, index))
        return;
    disarmLoginWait(kind, farmid, index);
    CommonFunc::outputLog_Info(linkText(farmid, index) + QString::fromUtf8(kKindText[kind].disconnected));
    // Asked before anything is changed, because the answer separates a link that should come back
    // from the last trace of a farm that is going away.
    if (m_pLoginTable->isFarmUsable(farmid)) {
        markDown(kind, farmid, index);
        if (kind == KindDownload)
            emit signalOfflineSet_FileDownload(farmid);
        else
            emit signalOfflineSet_FileUpload(farmid);
        if (!m_pLoginTable->isBusinessLoggedIn())
            return;
        // A broken connection may be reported both as an error and as a disconnection. The second
        // report finds the timer running, so backOff does not lengthen the delay twice for one
        // event.
        switch (kind) {
        case KindUpload: backOff(m_pTimerConnect_FileUpload, m_connectBackOff[KindUpload]); break;
        case KindDownload: backOff(m_pTimerConnect_FileDownload, m_connectBackOff[KindDownload]); break;
        case KindWebDisk: backOff(m_pTimerConnect_WebDisk, m_connectBackOff[KindWebDisk]); break;
        }
        return;
    }
    if (kind == KindUpload) {
        markDown(kind, farmid, index);
        emit signalOfflineSet_FileUpload(farmid);
    }
    m_pLoginTable->removeFarm(farmid);
    quitFarmThreads(farmid);
}

void LoginProcess::onConnectRetry(Kind kind)
{
    // One timer serves a whole kind, so the pass goes through all farms and not just the one whose
    // failure started it.
    const QList<FarmLink_c> farms = m_pLoginTable->getFarmLinks();
    for (const FarmLink_c &farm : farms) {
        const int farmid = farm.getFarmId();
        if (!farm.farmLogin.isUsable)
            continue;
        if (kind == KindUpload) {
            for (int index : farm.getUploadLinkIndexes()) {
                // Links that are up are skipped. If one of three upload links is down, only that
                // one gets a connect order and the others keep their transfers running.
                if (!farm.isConnected_FileUpload(index))
                    connectToServer_FileUpload(farmid, index);
            }
        } else if (kind == KindDownload) {
            if (!farm.connected_FileDownload)
                connectToServer_FileDownload(farmid);
        } else if (!farm.connected_WebDisk) {
            connectToServer_WebDisk(farmid);
        }
    }
}

void LoginProcess::onLoginRetry(Kind kind)
{
    // Read when the retry fires, so a business login renewed during the delay is used with its new
    // code.
    const QString code = m_pLoginTable->getBusinessInfo().loginCode;
    const QList<FarmLink_c> farms = m_pLoginTable->getFarmLinks();
    for (const FarmLink_c &farm : farms) {
        const int farmid = farm.getFarmId();
        if (!farm.farmLogin.isUsable)
            continue;
        if (kind == KindUpload) {
            for (int index : farm.getUploadLinkIndexes()) {
                // Being connected without being logged in marks the links this pass is for. Of
                // three upload links, one logged in, one refused and one down, only the refused
                // one is sent a login; the one that is down is left to the connect retry.
                if (farm.isConnected_FileUpload(index) && !farm.isLoggedIn_FileUpload(index)) {
                    sendLinkLogin(kind, code, farmid, index);
                    // Each repeated login gets the full time to answer, as the first one did.
                    armLoginWait(kind, farmid, index);
                }
            }
        } else if (kind == KindDownload) {
            if (farm.connected_FileDownload && !farm.loggedIn_FileDownload) {
                sendLinkLogin(kind, code, farmid, 0);
                armLoginWait(kind, farmid, 0);
            }
        } else if (farm.connected_WebDisk && !farm.loggedIn_WebDisk) {
            sendLinkLogin(kind, code, farmid, 0);
            armLoginWait(kind, farmid, 0);
        }
    }
}

void LoginProcess::slotConnectedToServer_FileUpload(int farmid, int index) { onConnected(KindUpload, farmid, index); }
void LoginProcess::slotConnectedToServer_FileDownload(int farmid, int index) { onConnected(KindDownload, farmid, index); }
void LoginProcess::slotConnectedToServer_WebDisk(int farmid, int index) { onConnected(KindWebDisk, farmid, index); }

void LoginProcess::slotShowError_FileUpload(QAbstractSocket::SocketError, int farmid, int index) { onSocketError(KindUpload, farmid, index); }
void LoginProcess::slotShowError_FileDownload(QAbstractSocket::SocketError, int farmid, int index) { onSocketError(KindDownload, farmid, index); }
void LoginProcess::slotShowError_WebDisk(QAbstractSocket::SocketError, int farmid, int index) { onSocketError(KindWebDisk, farmid, index); }

void LoginProcess::slotDisconnectedToServer_FileUpload(int farmid, int index) { onDisconnected(KindUpload, farmid, index); }
void LoginProcess::slotDisconnectedToServer_FileDownload(int farmid, int index) { onDisconnected(KindDownload, farmid, index); }
void LoginProcess::slotDisconnectedToServer_WebDisk(int farmid, int index) { onDisconnected(KindWebDisk, farmid, index); }

void LoginProcess::slotLookupError_FileUpload(QString, int farmid, int index)
{
    // A failed name lookup of a replaced link says nothing about the current one, so it must not
    // clear the current link's flags.
    if (!isStaleLink(KindUpload, farmid, index))
        markDown(KindUpload, farmid, index);
}

void LoginProcess::slotLookupError_FileDownload(QString, int farmid, int index)
{
    if (!isStaleLink(KindDownload, farmid, index))
        markDown(KindDownload, farmid, index);
}

void LoginProcess::slotLookupError_WebDisk(QString, int farmid, int index)
{
    if (!isStaleLink(KindWebDisk, farmid, index))
        markDown(KindWebDisk, farmid, index);
}

void LoginProcess::slotReceiveLoginData_FileUpload(QByteArray DATA, int farmid, int index) { onLoginReply(KindUpload, DATA, farmid, index); }
void LoginProcess::slotReceiveLoginData_FileDownload(QByteArray DATA, int farmid) { onLoginReply(KindDownload, DATA, farmid, 0); }
void LoginProcess::slotReceiveLoginData_WebDisk(QByteArray DATA, int farmid) { onLoginReply(KindWebDisk, DATA, farmid, 0); }

void LoginProcess::slotTimeToConnectToServer_FileUpload()
{
    // These timers repeat unless stopped, so stopping here makes each wait fire once. It comes
    // before the retry pass because backOff ignores a failure while its timer is active.
    m_pTimerConnect_FileUpload->stop();
    onConnectRetry(KindUpload);
}

void LoginProcess::slotTimeToConnectToServer_FileDownload()
{
    m_pTimerConnect_FileDownload->stop();
    onConnectRetry(KindDownload);
}

void LoginProcess::slotTimeToConnectToServer_WebDisk()
{
    m_pTimerConnect_WebDisk->stop();
    onConnectRetry(KindWebDisk);
}

void LoginProcess::slotTimeToLoginToServer_FileUpload()
{
    m_pTimerLogin_FileUpload->stop();
    onLoginRetry(KindUpload);
}

void LoginProcess::slotTimeToLoginToServer_FileDownload()
{
    CommonFunc::outputLog_Info(QStringLiteral("slotTimeToLoginToServer_FileDownload"));
    // The timer must be idle before logins are sent again, so that a new refusal can start the
    // next delay.
    m_pTimerLogin_FileDownload->stop();
    onLoginRetry(KindDownload);
}

void LoginProcess::slotTimeToLoginToServer_WebDisk()
{
    m_pTimerLogin_WebDisk->stop();
    onLoginRetry(KindWebDisk);
}

void LoginProcess::slotOnlineSet_business()
{
    // Remembered as well as announced, so that repeatBusinessOnline can repeat the word to a
    // builder that is made known later.
    m_businessOnline = true;
    emit signalOnlineSet_business();
}

// A builder announced after the business link came online was joined too late to hear it, and
// would hold its requests (its links' logins among them) for good: it hears it again. Hearing it
// twice only restarts a builder's timers.
void LoginProcess::repeatBusinessOnline()
{
    // While the business link is down nothing is sent: the builder will hear the signal when
    // slotOnlineSet_business runs.
    if (m_businessOnline)
        emit signalOnlineSet_business();
}

void LoginProcess::slotOfflineSet_business()
{
    // Cleared before the signal goes out, so a builder announced from now on is not told that the
    // business link is up.
    m_businessOnline = false;
    emit signalOfflineSet_business();
}

// A link keeps its (farm, index, kind) triple for life, so the link of a farm that was replaced
// reports under the same triple as the new one; only the link the table holds speaks for it.
// Calls that come from no link (direct calls) are taken as they are.
bool LoginProcess::isStaleLink(Kind kind, int farmid, int index) const
{
    // sender() names the object whose signal is being handled and is null for a plain call. The
    // check therefore has to run inside the slot that the link's signal started, not in something
    // queued from it.
    const QObject *from = sender();
    if (!from || from == this)
        return false;
    const QObject *current = nullptr;
    switch (kind) {
    case KindUpload: current = m_pLoginTable->getIOByTcp_FileUpload(farmid, index); break;
    case KindDownload: current = m_pLoginTable->getIOByTcp_FileDownload(farmid); break;
    case KindWebDisk: current = m_pLoginTable->getIOByTcp_WebDisk(farmid); break;
    }
    // Only addresses are compared. When the table no longer holds the farm's link, they differ and
    // the report is ignored.
    return from != current;
}

QString LoginProcess::linkKey(Kind kind, int farmid, int index)
{
    // Upload link 2 of farm 7 gets the key 0/7/2. quitFarmThreads cuts the farm out of the middle
    // part, so the order of the parts must stay as it is.
    return QString::number(int(kind)) + QLatin1Char('/') + QString::number(farmid) + QLatin1Char('/') + QString::number(index);
}

void LoginProcess::armLoginWait(Kind kind, int farmid, int index)
{
    // The reference points into the map: an unknown key gives a null entry, and the timer created
    // below is stored through it. A link thus has at most one wait.
    QTimer *&timer = m_loginWaits[linkKey(kind, farmid, index)];
    if (!timer) {
        timer = new QTimer;
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, this, [this, kind, farmid, index] { onLoginWaitExpired(kind, farmid, index); });
    }
    // Starting a timer that is already running begins its time anew, so a repeated login does not
    // inherit what was left of the earlier wait.
    timer->start(m_nLoginReplyTimeoutMs);
}

void LoginProcess::disarmLoginWait(Kind kind, int farmid, int index)
{
    // take() removes the entry and gives null for an unknown key, and deleting null does nothing.
    // The call is therefore harmless when no wait is running.
    delete m_loginWaits.take(linkKey(kind, farmid, index));
}

// The file server took the connection but never answered the login: the link would stay
// connected and unusable. Drop it; its disconnection brings the connect retry with the back-off.
void LoginProcess::onLoginWaitExpired(Kind kind, int farmid, int index)
{
    // This runs inside the timer's own timeout signal, so the timer is taken out of the map now
    // but deleted later. Deleting it here would destroy the object that is still emitting.
    if (QTimer *timer = m_loginWaits.take(linkKey(kind, farmid, index)))
        timer->deleteLater();
    // The state may have changed by the time the wait ends. A link that is down already has its
    // own retry path, and one that is logged in must not be cut off.
    if (!isLinkConnected(kind, farmid, index) || isLinkLoggedIn(kind, farmid, index))
        return;
    const QString prefix = kind == KindUpload ? linkText(farmid, index) : farmText(farmid);
    CommonFunc::outputLog_Info(prefix + QStringLiteral(" 文件服务器登录没有回应，断开后重新连接"));
    // Only the order to disconnect goes out here; the flags are left to onDisconnected, which runs
    // when the link reports that it has closed.
    switch (kind) {
    case KindUpload: emit signalDisconnectToServer_FileUpload(farmid, index, FARM_LINK_UPLOAD); break;
    case KindDownload: emit signalDisconnectToServer_FileDownload(farmid, 0, FARM_LINK_DOWNLOAD); break;
    case KindWebDisk: emit signalDisconnectToServer_WebDisk(farmid, 0, FARM_LINK_QUERY); break;
    }
}

// ---------------------------------------------------------------- farm pushes

void LoginProcess::slotRecvSystemData(QByteArray DATA)
{
    const Reply_c reply = readReply(DATA);
    if (!reply.ok)
        return;
    const RecvPackageHead_c &head = reply.head;
    // Other commands of this module end here, so the default branch of the switch below is reached
    // only by the farm-information command.
    if (head.nCmd != proto::farmSystem::kEnable.cmd && head.nCmd != proto::farmSystem::kDisable.cmd
        && head.nCmd != proto::farmSystem::kFarmInfo.cmd)
        return;
    FarmLogin_c farm;
    if (reply.json.isObject)
        farm.readJson(reply.json.object);
    if (!reply.json.isObject || farm.farmID < 0) {
        // Acting on the default record would open links for a farm -1 that has no address.
        CommonFunc::outputLog_Info(QStringLiteral("农场推送的内容不是农场信息，忽略 cmd=") + QString::number(head.nCmd)
                                   + QStringLiteral(" length=") + QString::number(DATA.size()));
        return;
    }
    const QString id = QString::number(farm.farmID);
    // A disable passes without this check because it needs no room. The check comes before the
    // push is remembered, so an ignored farm does not reappear through initFarms either.
    if (head.nCmd != proto::farmSystem::kDisable.cmd && !roomForFarm(farm.farmID)) {
        CommonFunc::outputLog_Info(QStringLiteral("农场数量已达上限%1，忽略推送的农场：").arg(kMaxFarms) + id);
        return;
    }
    // Remembered over a re-login whose reply came before this push.
    m_pushesSinceReply.erase(std::remove_if(m_pushesSinceReply.begin(), m_pushesSinceReply.end(),
                                            [&farm](const FarmPush_c &p) { return p.farm.farmID == farm.farmID; }),
                             m_pushesSinceReply.end());
    // Disables of farms nobody has are not held without end either.
    if (m_pushesSinceReply.size() >= 4 * kMaxFarms)
        m_pushesSinceReply.removeFirst();
    // Earlier pushes for the same farm were removed above, so the last word counts: an enable
    // followed by a disable leaves only the disable. The whole record is kept, because initFarms
    // may have to use it as the farm's row.
    m_pushesSinceReply.append({head.nCmd, farm});
    switch (head.nCmd) {
    case proto::farmSystem::kEnable.cmd:
        CommonFunc::outputLog_Info(QStringLiteral("收到启用农场：") + id);
        slotAddFarm(farm);
        break;
    case proto::farmSystem::kDisable.cmd:
        // The table decides between a full drop with its log line and the cheaper path for a farm
        // that is not held.
        if (!m_pLoginTable->getFarmIds().contains(farm.farmID)) {
            onDisableOfUnheldFarm(farm.farmID);
            break;
        }
        CommonFunc::outputLog_Info(QStringLiteral("收到禁用农场：") + id);
        slotDeleteFarm(farm.farmID);
        break;
    default:
        CommonFunc::outputLog_Info(QStringLiteral("收到询问农场信息：") + id);
        // Farm information is handled like an enable: the held farm is dropped and built up again
        // with the pushed record, so a changed address or port takes effect.
        slotAddFarm(farm);
        break;
    }
}

// A farm the client does not hold: nothing of it is left but what the first drop clears (the
// farm's waiting transfers marked offline). A flood of such pushes costs a count each, not a log
// line, nine queued calls and the download queue's database work.
void LoginProcess::onDisableOfUnheldFarm(int farmid)
{
    const qint64 now = m_pushLogTick.now();
    // Counts that have become due are written first, so they appear in the log ahead of the line
    // for the present push.
    logPushCounts(m_pushLog.due(now));
    // take() decides whether this push gets a line of its own. If it does not, the tick is started
    // so that the count is written later even when no further push arrives.
    if (m_pushLog.take(proto::farmSystem::kDisable.module, proto::farmSystem::kDisable.cmd, now))
        CommonFunc::outputLog_Info(QStringLiteral("收到禁用农场：") + QString::number(farmid));
    else if (!m_pushLogTick.isActive())
        m_pushLogTick.startAt(int(ReplyLogMeter::kSecondMs), m_pushLog.dueAt());
    // The first disable of an unheld farm does the clearing below, and repeats for the same id
    // stop here. The id is forgotten when slotAddFarm or initFarms runs, after which one more
    // disable does the work again.
    if (m_unheldDropped.contains(farmid))
        return;
    // Any farm id may be pushed: the ids remembered stay few.
    if (m_unheldDropped.size() >= 4 * kMaxFarms)
        m_unheldDropped.clear();
    // Remembered before the drop. The number of remembered ids stays at or below four times
    // kMaxFarms, because a full set is emptied before the insertion.
    m_unheldDropped.insert(farmid);
    ++m_unheldDrops;
    slotDeleteFarm(farmid);
}

void LoginProcess::flushPushLog()
{
    logPushCounts(m_pushLog.due(m_pushLogTick.now()));
    // With nothing left to count the tick stops; the next push that is not logged singly starts it
    // again.
    if (!m_pushLog.counting())
        m_pushLogTick.stop();
}

void LoginProcess::logPushCounts(const QVector<ReplyLogMeter::Count_c> &counts)
{
    // One line stands for a whole group of pushes with the same module and command, with their
    // number at the end.
    for (const ReplyLogMeter::Count_c &c : counts)
        CommonFunc::outputLog_Info(QStringLiteral("未逐条记录的农场推送：module=") + QString::number(c.module)
                                   + QStringLiteral(" cmd=") + QString::number(c.cmd) + QStringLiteral(" 共")
                                   + QString::number(c.replies) + QStringLiteral("个"));
}

void LoginProcess::slotRecvLoginData(QByteArray data, qlonglong length)
{
    Q_UNUSED(length)
    RecvPackageHead_c head;
    // Only an accepted login clears the list, since its reply brings the farms up to date. After a
    // refused login, or with data whose head cannot be read, the pushes are kept.
    if (head.fromByteArray(data) && head.nModule == proto::user::kLogin.module && head.nCmd == proto::user::kLogin.cmd
        && head.nState == proto::state::kLoginAccepted)
        m_pushesSinceReply.clear();
}

// A farm the table holds is replaced in its place; a new one needs room under the bound.
bool LoginProcess::roomForFarm(int farmid) const
{
    // A full table still has room for a farm it already holds, because slotAddFarm removes the old
    // entry before adding the new one. Only an unknown id needs a count below kMaxFarms.
    const QList<int> ids = m_pLoginTable->getFarmIds();
    return ids.contains(farmid) || ids.size() < kMaxFarms;
}

void LoginProcess::slotAddFarm(FarmLogin_c farminfo)
{
    // Asked before anything is dropped, so a refused farm leaves the existing ones untouched.
    if (!roomForFarm(farminfo.farmID)) {
        CommonFunc::outputLog_Info(QStringLiteral("农场数量已达上限%1，忽略农场：").arg(kMaxFarms)
                                   + QString::number(farminfo.farmID));
        return;
    }
    // The old links go first, even when the farm is already held. They carry the same ids as the
    // new ones and would otherwise compete with them.
    slotDeleteFarm(farminfo.farmID);
    // The farm is now held, so its next disable as an unheld farm must again be treated as the
    // first.
    m_unheldDropped.remove(farminfo.farmID);
    m_pLoginTable->addFarm(farminfo);
    // Needs the entry made by addFarm: slotConnectToFarm asks the table whether the farm is usable
    // and takes the upload indexes from it.
    slotConnectToFarm(farminfo.farmID);
}

void LoginProcess::slotDeleteFarm(int farmid)
{
    // Marked unusable before anything else, so the farm record sent out below and any connect call
    // still on its way see a farm that must not be used.
    m_pLoginTable->setFarmUsable(farmid, false);
    // The signal needs the link addresses, so it goes out while the table still has the farm. It
    // must also precede quitFarmThreads: the markers queued there come behind it, and so the links
    // outlive its handling by the builders and receivers.
    emit signalSetFarmLinkDisconnected(m_pLoginTable->getFarmLink(farmid));
    m_pLoginTable->removeFarm(farmid);
    quitFarmThreads(farmid);
    // The offline signals come last, when the table no longer offers the farm to anyone who looks
    // it up in answer to them.
    emit signalOfflineSet_FileDownload(farmid);
    emit signalOfflineSet_FileUpload(farmid);
}

void LoginProcess::slotConnectToFarm(int farmid)
{
    // A farm that the table marks as unusable gets no threads at all.
    if (!m_pLoginTable->isFarmUsable(farmid))
        return;
    // Each call adds three upload links with new indexes. For downloads and the web disk, a link
    // already in the table is connected again and no second one is made.
    for (int i = 0; i < 3; ++i)
        slotAddLink_upload(farmid);
    // A new thread connects later by itself, once its link has been announced and attached. Only
    // an existing link that is down gets the connect order directly.
    if (!m_pLoginTable->getIOByTcp_FileDownload(farmid))
        startLinkThread(farmid, KindDownload, 0);
    else if (!m_pLoginTable->isConnected_FileDownload(farmid))
        connectToServer_FileDownload(farmid);
    if (!m_pLoginTable->getIOByTcp_WebDisk(farmid))
        startLinkThread(farmid, KindWebDisk, 0);
    else if (!m_pLoginTable->isConnected_WebDisk(farmid))
        connectToServer_WebDisk(farmid);
}

void LoginProcess::slotDisconnectToFileServer()
{
    // Works on a list of ids taken beforehand, since each drop shortens the table.
    const QList<int> ids = m_pLoginTable->getFarmIds();
    for (int farmid : ids)
        slotDeleteFarm(farmid);
}

void LoginProcess::slotDisconnectToFarm(int farmid)
{
    // Closes the connections but leaves the farm in the table and its threads running. What
    // follows is decided in onDisconnected as each link reports, so a usable farm is connected
    // again after the retry delay while the business login holds.
    for (int index : m_pLoginTable->getUploadLinkIndexes(farmid))
        emit signalDisconnectToServer_FileUpload(farmid, index, FARM_LINK_UPLOAD);
    emit signalDisconnectToServer_FileDownload(farmid, 0, FARM_LINK_DOWNLOAD);
    emit signalDisconnectToServer_WebDisk(farmid, 0, FARM_LINK_QUERY);
}
