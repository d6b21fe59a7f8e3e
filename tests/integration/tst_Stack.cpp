// The client as the program assembles it: the login window registers the real factories, the
// start-up threads create the real request builders, reply dispatchers and farm-link supervisor,
// and everything talks to a complete local farm (login, business, file servers) on 127.0.0.1.
// Nothing is wired by hand here: whatever the program would fail to join, these tests see.

#include "CreateNewThread.h"
#include "Wiring.h"
#include "DownloadPaths.h"
#include "FarmCluster.h"
#include "FarmSession.h"
#include "FileDownloadTable.h"
#include "FileHandlers.h"
#include "FileUploadTable.h"
#include "FormFloatMessage.h"
#include "FormMsgCenter.h"
#include "CtrlMsgCenter.h"
#include "Dialog.h"
#include "GetFileZipThread.h"
#include "Handlers.h"
#include "IOByTcp.h"
#include "IOByTcp_Upload.h"
#include "LoginDlg.h"
#include "LoginHandlers.h"
#include "LoginProcess.h"
#include "LoginTable.h"
#include "MainWindow.h"
#include "PackageHead.h"
#include "SendProcess.h"
#include "LogRecorder.h"
#include "StackRig.h"
#include "TablesProcess.h"
#include "TempEnv.h"
#include "ThreadForCreateCtrl.h"
#include "TransCompleteTable.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QLineEdit>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QPushButton>
#include <QSemaphore>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

using namespace stackrig;

namespace {

QStringList logLinesWith(const QString &text)
{
    return logrecorder::linesWith(text);
}

// What Qt reports when a by-name connection, a queued call or a queued argument cannot work.
// The offscreen platform's own tray warning is not ours.
QStringList joiningProblems()
{
    QStringList found;
    const QStringList log = logrecorder::lines();
    for (const QString &line : log) {
        if (line.contains(QLatin1String("QPlatformNativeInterface")))
            continue;
        if (line.contains(QLatin1String("QObject::connect")) || line.contains(QLatin1String("Cannot queue arguments"))
            || line.contains(QLatin1String("No such method")) || line.contains(QLatin1String("信号连接失败"))
            || line.contains(QLatin1String("connection not made")))
            found << line;
    }
    return found;
}

// The client's threads: the in-process farm's named threads ("farm-…") are the farm's, not the
// client's; its pooled ones (Qt 5 names them "Thread (pooled)") end a second after their last work.
int osThreadCount()
{
    int count = 0;
    for (const QString &task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(QStringLiteral("/proc/self/task/") + task + QStringLiteral("/comm"));
        if (!comm.open(QIODevice::ReadOnly) || !comm.readAll().startsWith("farm-"))
            ++count;
    }
    return count;
}

// The pooled threads of any pool of the process (Qt 5 names them "Thread (pooled)").
int pooledThreadCount()
{
    int count = 0;
    for (const QString &task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(QStringLiteral("/proc/self/task/") + task + QStringLiteral("/comm"));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().startsWith("Thread (pooled)"))
            ++count;
    }
    return count;
}

// A baseline without the idle pool threads an earlier case left: they end a second after their
// last work, however long the machine takes for that second, so they are waited for (bounded).
int settledThreadCount()
{
    if (!QTest::qWaitFor([] { return pooledThreadCount() == 0; }, 30000))
        qWarning("%d pooled threads stay: they are counted in the baseline", pooledThreadCount());
    return osThreadCount();
}


QThread *threadNamed(const QList<QThread *> &threads, const QString &name)
{
    for (QThread *t : threads) {
        if (t->objectName() == name)
            return t;
    }
    return nullptr;
}

} // namespace

class tst_Stack : public QObject
{
    Q_OBJECT

private:
    struct Rig : stackrig::LocalFarm
    {
        QTemporaryDir downloads;
    };

    // Runs f on the supervisor's own thread and waits for it.
    static void onSupervisor(LoginDlg &dlg, const std::function<void(LoginProcess *)> &f)
    {
        LoginProcess *process = dlg.loginProcess();
        QVERIFY(process);
        QMetaObject::invokeMethod(process, [process, &f] { f(process); }, Qt::BlockingQueuedConnection);
    }

    // The window connected, short file-link back-offs, then the demo login sent: the links of
    // the farm come up from here on.
    static void startDemoLogin(LoginDlg &dlg, int loginReplyTimeoutMs = LoginProcess::kLoginReplyTimeoutMs)
    {
        QTRY_COMPARE_WITH_TIMEOUT(dlg.loginState(), int(LOGIN_STATE_CONNECTED), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(dlg.loginProcess(), 20000);
        onSupervisor(dlg, [loginReplyTimeoutMs](LoginProcess *p) {
            p->setRetryDelays(100, 200, 400);
            p->setLoginReplyTimeout(loginReplyTimeoutMs);
        });
        sendDemoLogin(dlg);
    }

    // Offers a file on the farm's download server under this id.
    static bool offer(Rig &rig, qint64 fileId, const QByteArray &content)
    {
        const QString path = rig.serverFiles.path() + QStringLiteral("/offer/") + QString::number(fileId);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
            return false;
        f.close();
        rig.store->addDownloadFile(fileId, path);
        return true;
    }

    // Queues one farm file into the download folder, as the result-file screen does.
    static void queueDownload(LoginDlg &dlg, qint64 fileId, const QString &local, qint64 size)
    {
        FileDownloadMsg_c msg;
        msg.username = dlg.recvLogin().nickname;
        msg.id = fileId;
        msg.status = 0;
        msg.filename = QFileInfo(local).fileName();
        msg.localpath = local;
        msg.filesize = size;
        msg.type = 1;
        msg.onoroff = 0;
        msg.farmId = kFarm;
        dlg.tablesProcess()->getFileDownloadTable()->addMsg(msg);
    }

private slots:
    void initTestCase();
    void init();
    void loginBringsUpEveryFarmLink();
    void downloadQueuedInTheTableArrives();
    void uploadQueuedInTheTableArrives_data();
    void uploadQueuedInTheTableArrives();
    void linksAndDownloadsReturnAfterBusinessLinkLoss();
    void linkLogsInThoughItsReceiverIsBusy();
    void droppedLinksOutliveBusyWorkers();
    void fileLoginUnansweredIsDroppedAndRetried();
    void fileLinkReconnectsInMidFrame();
    void farmInfoPushOpensOneConnectionPerLink_data();
    void farmInfoPushOpensOneConnectionPerLink();
    void pushWithoutFarmRecordIsIgnored_data();
    void pushWithoutFarmRecordIsIgnored();
    void businessDropLeavesUploadsWaiting();
    void quitStopsEveryThread();
    void unreadMessagesPopUp();
};

void tst_Stack::initTestCase()
{
    logrecorder::install();
    // Short back-offs only; the builders and dispatchers are the program's own, every kind.
    LoginDlg::setBusinessRetryDelays(100, 200, 400);
    LoginDlg::setClientVersion(QStringLiteral("4.5.3.17"));
    QCOMPARE(LoginDlg::workerKinds(), CreateNewThread::kAllKinds);
}

void tst_Stack::init()
{
    logrecorder::clear();
}

void tst_Stack::loginBringsUpEveryFarmLink()
{
    Rig rig;
    LoginDlg dlg;
    loginAsDemo(dlg);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(dlg.mainWindow()->userName(), QStringLiteral("演示用户"));

    // The real builders and dispatchers were made, on threads of their own, and joined.
    auto *startUp = dlg.findChild<CreateNewThread *>();
    QVERIFY(startUp);
    QCOMPARE(startUp->sendThreads().size(), 4);
    QCOMPARE(startUp->recvThreads().size(), 4);
    QCOMPARE(startUp->missingConnections(), 0);
    QVERIFY(dlg.loginProcess());
    QCOMPARE(dlg.loginProcess()->linkThreadCount(), 5);
    QCOMPARE(dlg.loginProcess()->wiringFailures(), 0);
    QCOMPARE(logLinesWith(QStringLiteral("信号连接失败")), QStringList());
    QCOMPARE(joiningProblems(), QStringList());
    QCOMPARE(wiring::failures(), QStringList());

    // Each file server saw exactly the link logins of its kind, each with the code it handed out.
    const struct
    {
        FarmServer *server;
        int count;
        int connectType;
    } servers[] = {{&rig.farm.upload(), 3, 1}, {&rig.farm.download(), 1, 2}, {&rig.farm.webDisk(), 1, 3}};
    const QStringList codes = rig.farm.world().data.value(QStringLiteral("login.codes")).toStringList();
    QVERIFY(!codes.isEmpty());
    for (const auto &s : servers) {
        const QList<ReceivedFrame> logins = s.server->framesFor(10, 1001);
        QCOMPARE(logins.size(), s.count);
        for (const ReceivedFrame &login : logins) {
            QCOMPARE(login.json().value(QStringLiteral("connectType")).toInt(), s.connectType);
            QVERIFY(codes.contains(login.json().value(QStringLiteral("code")).toString()));
        }
        QCOMPARE(s.server->sessions().size(), s.count);
    }
    // Three distinct upload links, each its own object on its own thread.
    QSet<QObject *> uploadLinks;
    QSet<QThread *> linkThreads;
    for (int index : LoginTable::instance()->getUploadLinkIndexes(kFarm)) {
        IOByTcp_Upload *link = LoginTable::instance()->getIOByTcp_FileUpload(kFarm, index);
        QVERIFY(link);
        uploadLinks << link;
        linkThreads << link->thread();
    }
    linkThreads << LoginTable::instance()->getIOByTcp_FileDownload(kFarm)->thread()
                << LoginTable::instance()->getIOByTcp_WebDisk(kFarm)->thread();
    QCOMPARE(uploadLinks.size(), 3);
    QCOMPARE(linkThreads.size(), 5);
    QVERIFY(!linkThreads.contains(qApp->thread()));
    shutDown(dlg);
}

void tst_Stack::downloadQueuedInTheTableArrives()
{
    Rig rig;
    QVERIFY(rig.store);
    const qint64 fileId = 77;
    const QByteArray content = pattern(3 * 522240 + 17);   // several data chunks
    QVERIFY(offer(rig, fileId, content));

    LoginDlg dlg;
    loginAsDemo(dlg);
    if (QTest::currentTestFailed())
        return;
    TablesProcess *tables = dlg.tablesProcess();
    QVERIFY(tables && tables->getFileDownloadTable());
    FileDownloadTable *queue = tables->getFileDownloadTable();

    const QString local = rig.downloads.path() + QStringLiteral("/results/job1/frame0001.exr");
    queueDownload(dlg, fileId, local, content.size());

    QTRY_VERIFY_WITH_TIMEOUT(rig.store->successReports().contains(fileId), 60000);
    QTRY_COMPARE_WITH_TIMEOUT(readAll(local), content, 10000);
    QVERIFY(!QFile::exists(DownloadPaths::tempPath(local)));
    QCOMPARE(rig.store->dataRequestStarts(fileId), QList<qint64>{0});
    QTRY_COMPARE_WITH_TIMEOUT(queue->getMsgByFileId(fileId, 0, kFarm).localId, -1, 10000);   // left the queue
    QCOMPARE(queue->getDownloadingNum(), 0);
    // The finished list hears of it across threads.
    TransCompleteTable *done = tables->getTransCompleteTable();
    QVERIFY(done);
    const auto finished = [done, &local] {
        for (const TransCompleteMsg_c &row : done->getMsgList()) {
            if (row.localpath == local)
                return row;
        }
        return TransCompleteMsg_c();
    };
    QTRY_COMPARE_WITH_TIMEOUT(finished().localpath, local, 10000);
    QCOMPARE(finished().status, QStringLiteral("下载完成"));
    QCOMPARE(finished().filesize, qint64(content.size()));
    QCOMPARE(dlg.loginProcess()->wiringFailures(), 0);
    QCOMPARE(joiningProblems(), QStringList());
    shutDown(dlg);
}

void tst_Stack::uploadQueuedInTheTableArrives_data()
{
    QTest::addColumn<int>("numtype");
    QTest::addColumn<int>("askCmd");
    QTest::addColumn<int>("checkedState");
    QTest::newRow("project file") << 1 << 1106 << 110800;
    QTest::newRow("online order file") << 0 << 1100 << 110200;
}

void tst_Stack::uploadQueuedInTheTableArrives()
{
    QFETCH(int, numtype);
    QFETCH(int, askCmd);
    QFETCH(int, checkedState);
    // The local farm checks the archives it receives with 7za.
    if (QStandardPaths::findExecutable(QStringLiteral("7za")).isEmpty())
        QSKIP("7za is not installed");
    Rig rig;
    QVERIFY(rig.store);
    const QByteArray content = pattern(2 * 522240 + 301);
    const QString local = rig.downloads.path() + QStringLiteral("/scenes/shot1.max");
    QVERIFY(QDir().mkpath(QFileInfo(local).absolutePath()));
    {
        QFile f(local);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(content), qint64(content.size()));
    }

    // Qt's network helper threads stay for the life of the process: have them up before counting.
    { QNetworkAccessManager warmUp; }
    const int baseline = settledThreadCount();
    {
        LoginDlg dlg;
        loginAsDemo(dlg);
        if (QTest::currentTestFailed())
            return;
        FileUploadTable *queue = dlg.tablesProcess()->getFileUploadTable();
        QVERIFY(queue);

        // One file, as the upload screens hand it over once the farm gave it an id.
        const qint64 uploadFileId = 9001;
        const QString order = QStringLiteral("O7");
        FileUploadMsg_c msg;
        msg.username = dlg.recvLogin().nickname;
        msg.status = 1;
        msg.filename = QFileInfo(local).fileName();
        msg.localpath = local;
        if (numtype == 1) {
            msg.uploadpath = QStringLiteral("/input/") + msg.filename;
            msg.projectnum = QStringLiteral("P7");
        } else {
            msg.uploadpath = QStringLiteral("/scene/") + msg.filename;
            msg.ordernum = order;
        }
        msg.numtype = numtype;
        msg.filesize = content.size();
        msg.uploadFileId = uploadFileId;
        msg.farmId = kFarm;
        queue->addMsg(msg);

        if (numtype == 0) {
            // The scheduler asks the business server to start the order; the order screen passes the
            // farm's confirmation back to the business builder, as it does on the reply.
            const auto startAsked = [&rig, &order] {
                for (const ReceivedFrame &f : rig.farm.business().framesFor(1, 198)) {
                    if (f.json().value(QStringLiteral("orderId")).toString() == order)
                        return true;
                }
                return false;
            };
            QTRY_VERIFY_WITH_TIMEOUT(startAsked(), 20000);
            QVERIFY(dlg.sendProcess());
            QVERIFY(QMetaObject::invokeMethod(dlg.sendProcess(), "slotOrderStartUploadConfirm", Qt::QueuedConnection,
                                              Q_ARG(QString, order), Q_ARG(int, kFarm)));
        }

        // Asked on the web-disk link, sent in chunks on an upload link, checked whole by the farm.
        QTRY_COMPARE_WITH_TIMEOUT(rig.store->checkState(uploadFileId, numtype), checkedState, 60000);
        QCOMPARE(readAll(rig.store->uploadedFilePath(uploadFileId, numtype)), content);
        QVERIFY(!rig.farm.webDisk().framesFor(11, askCmd).isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(queue->getMsgByUploadFildIdFromDataBase(uploadFileId, numtype, kFarm).status, 4, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(LoginTable::instance()->getFreeUploadLink(kFarm) != -1, 20000);   // link handed back
        QCOMPARE(dlg.loginProcess()->wiringFailures(), 0);
        QCOMPARE(joiningProblems(), QStringList());
        shutDown(dlg);
    }
    // Quitting after an upload leaves none of the client's threads (hashing, packing, sending).
    QTRY_VERIFY_WITH_TIMEOUT(osThreadCount() <= baseline, 20000);
}

void tst_Stack::linksAndDownloadsReturnAfterBusinessLinkLoss()
{
    Rig rig;
    QVERIFY(rig.store);
    LoginDlg dlg;
    loginAsDemo(dlg);
    if (QTest::currentTestFailed())
        return;
    QPointer<QObject> firstDownloadLink = LoginTable::instance()->getIOByTcp_FileDownload(kFarm);

    // The business server drops the client: the farms go, the login is sent again after the
    // back-off, and the supervisor opens and logs in a fresh set of links.
    for (FarmSession *session : rig.farm.business().sessions())
        session->close();
    QTRY_COMPARE_WITH_TIMEOUT(dlg.loginState(), int(LOGIN_STATE_OFFLINE), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(dlg.loginState(), int(LOGIN_STATE_ONLINE), 15000);
    LoginTable *links = LoginTable::instance();
    QTRY_VERIFY_WITH_TIMEOUT(links->getIOByTcp_FileDownload(kFarm) && links->getIOByTcp_FileDownload(kFarm) != firstDownloadLink,
                             15000);
    QTRY_COMPARE_WITH_TIMEOUT(links->getUploadLinkIndexes(kFarm).size(), 3, 15000);
    for (int index : links->getUploadLinkIndexes(kFarm))
        QTRY_VERIFY_WITH_TIMEOUT(links->isLoggedIn_FileUpload(kFarm, index), 15000);
    QTRY_VERIFY_WITH_TIMEOUT(links->isLoggedIn_FileDownload(kFarm), 15000);
    QTRY_VERIFY_WITH_TIMEOUT(links->isLoggedIn_WebDisk(kFarm), 15000);
    QCOMPARE(dlg.loginProcess()->linkThreadCount(), 5);
    QCOMPARE(rig.farm.upload().framesFor(10, 1001).size(), 6);
    QCOMPARE(rig.farm.download().framesFor(10, 1001).size(), 2);
    QCOMPARE(rig.farm.webDisk().framesFor(10, 1001).size(), 2);
    QTRY_COMPARE_WITH_TIMEOUT(rig.farm.download().sessions().size(), 1, 20000);   // the old link closed

    // The builders and dispatchers follow the new links: a download goes through them.
    const QByteArray content = pattern(522240 + 9);
    QVERIFY(offer(rig, 78, content));
    const QString local = rig.downloads.path() + QStringLiteral("/results/again.exr");
    queueDownload(dlg, 78, local, content.size());
    QTRY_VERIFY_WITH_TIMEOUT(rig.store->successReports().contains(78), 60000);
    QTRY_COMPARE_WITH_TIMEOUT(readAll(local), content, 10000);
    QCOMPARE(dlg.loginProcess()->wiringFailures(), 0);
    QCOMPARE(joiningProblems(), QStringList());
    shutDown(dlg);
}

void tst_Stack::linkLogsInThoughItsReceiverIsBusy()
{
    Rig rig;
    LoginDlg dlg;
    QTRY_COMPARE_WITH_TIMEOUT(dlg.loginState(), int(LOGIN_STATE_CONNECTED), 15000);
    auto *startUp = dlg.findChild<CreateNewThread *>();
    QVERIFY(startUp);
    QThread *receiver = threadNamed(startUp->recvThreads(), QStringLiteral("RecvProcess_WebDisk"));
    QVERIFY(receiver);
    // The web-disk receiver is busy while the farm's links come up: its link must not log in
    // before the receiver listens, or the reply is lost and the link never counts as logged in.
    Stall busy(receiver);
    QVERIFY(busy.running());
    dlg.findChild<QLineEdit *>(QStringLiteral("m_lineEditUserName"))->setText(QStringLiteral("demo"));
    auto *box = dlg.findChild<QLineEdit *>(QStringLiteral("m_lineEditPassWord"));
    box->clear();
    box->setText(QStringLiteral("demo123"));
    dlg.findChild<QPushButton *>(QStringLiteral("m_pushButtonLogin"))->click();
    QTRY_COMPARE_WITH_TIMEOUT(dlg.loginState(), int(LOGIN_STATE_ONLINE), 15000);
    LoginTable *links = LoginTable::instance();
    QTRY_VERIFY_WITH_TIMEOUT(links->isLoggedIn_FileDownload(kFarm), 15000);   // the others go ahead
    QTest::qWait(300);
    QVERIFY(!links->isLoggedIn_WebDisk(kFarm));
    busy.resume();
    QTRY_VERIFY_WITH_TIMEOUT(links->isLoggedIn_WebDisk(kFarm), 10000);
    QCOMPARE(rig.farm.webDisk().framesFor(10, 1001).size(), 1);
    QCOMPARE(joiningProblems(), QStringList());
    shutDown(dlg);
}

void tst_Stack::droppedLinksOutliveBusyWorkers()
{
    Rig rig;
    LoginDlg dlg;
    loginAsDemo(dlg);
    if (QTest::currentTestFailed())
        return;
    auto *startUp = dlg.findChild<CreateNewThread *>();
    QVERIFY(startUp);
    LoginTable *links = LoginTable::instance();
    QList<QPointer<QObject>> linkObjects;
    QList<QPointer<QThread>> linkThreads;
    for (int index : links->getUploadLinkIndexes(kFarm))
        linkObjects << links->getIOByTcp_FileUpload(kFarm, index);
    linkObjects << links->getIOByTcp_FileDownload(kFarm) << links->getIOByTcp_WebDisk(kFarm);
    for (const QPointer<QObject> &link : linkObjects)
        linkThreads << link->thread();

    // The farm is disabled while the upload builder is busy: the builder still has to disconnect
    // from the farm's links when it gets to it, so they must not be gone by then.
    Stall busy(threadNamed(startUp->sendThreads(), QStringLiteral("SendProcess_FileUpload")));
    QVERIFY(busy.running());
    farmlogin::pushFarm(rig.farm.business(), 2011, QJsonObject{{QStringLiteral("farmID"), kFarm}});
    QTRY_VERIFY_WITH_TIMEOUT(links->getFarmIds().isEmpty(), 10000);
    for (const QPointer<QThread> &t : linkThreads)
        QTRY_VERIFY_WITH_TIMEOUT(!t || t->isFinished(), 10000);
    QTest::qWait(300);
    for (const QPointer<QObject> &link : linkObjects)
        QVERIFY(link);
    busy.resume();
    // Once every worker is through, the links and their threads go.
    for (const QPointer<QObject> &link : linkObjects)
        QTRY_VERIFY_WITH_TIMEOUT(!link, 10000);
    for (const QPointer<QThread> &t : linkThreads)
        QTRY_VERIFY_WITH_TIMEOUT(!t, 10000);
    QCOMPARE(dlg.loginProcess()->linkThreadCount(), 0);
    QCOMPARE(joiningProblems(), QStringList());
    shutDown(dlg);
}

// The download server takes the connection and never answers the link login: the link is dropped
// after the login time-out and connected again with the back-off, and then logs in.
void tst_Stack::fileLoginUnansweredIsDroppedAndRetried()
{
    Rig rig;
    rig.farm.download().hangCommand(10, 1001);
    LoginDlg dlg;
    startDemoLogin(dlg, 300);
    if (QTest::currentTestFailed())
        return;
    QTRY_COMPARE_WITH_TIMEOUT(rig.farm.download().framesFor(10, 1001).size(), 1, 15000);
    rig.farm.download().hangCommand(10, 1001, false);
    QTRY_VERIFY_WITH_TIMEOUT(!logLinesWith(QStringLiteral("文件服务器登录没有回应")).isEmpty(), 20000);
    LoginTable *links = LoginTable::instance();
    QTRY_VERIFY_WITH_TIMEOUT(links->isLoggedIn_FileDownload(kFarm), 10000);
    QCOMPARE(rig.farm.download().framesFor(10, 1001).size(), 2);
    QTRY_COMPARE_WITH_TIMEOUT(rig.farm.download().sessions().size(), 1, 20000);   // the silent one closed
    // The others were answered at once and never dropped.
    QCOMPARE(rig.farm.upload().framesFor(10, 1001).size(), 3);
    QCOMPARE(rig.farm.webDisk().framesFor(10, 1001).size(), 1);
    QCOMPARE(joiningProblems(), QStringList());
    shutDown(dlg);
}

// The download server drops its first connection in the middle of the login reply; the link's
// next connection must read its own login reply, not the tail of the old frame.
void tst_Stack::fileLinkReconnectsInMidFrame()
{
    Rig rig;
    int replies = 0;
    rig.farm.download().setHandler(10, 1001, [&replies](FarmSession &session, const ReceivedFrame &req) {
        const QByteArray reply = buildReplyPacket(req.sn, 0, 10, 1001, 0, 100102, QByteArrayLiteral("{\"msg\":\"ok\"}"));
        if (++replies == 1) {
            session.sendRaw(reply.left(20));
            session.close();
        } else {
            session.sendRaw(reply);
        }
    });
    LoginDlg dlg;
    startDemoLogin(dlg);
    if (QTest::currentTestFailed())
        return;
    LoginTable *links = LoginTable::instance();
    QTRY_VERIFY_WITH_TIMEOUT(links->isLoggedIn_FileDownload(kFarm), 15000);
    QCOMPARE(replies, 2);
    // Heartbeats go on being answered on the new connection.
    IOByTcp *link = links->getIOByTcp_FileDownload(kFarm);
    QVERIFY(link);
    QMetaObject::invokeMethod(link, [link] { link->sendOneHeartBeat(); }, Qt::QueuedConnection);
    QTRY_VERIFY_WITH_TIMEOUT(!rig.farm.download().framesFor(10, 1000).isEmpty(), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(!logLinesWith(QStringLiteral("module=10 cmd=1000 state=0 length=36"))
                                  .filter(QStringLiteral("下载连接0 接收回应"))
                                  .isEmpty(),
                             20000);
    QCOMPARE(logLinesWith(QStringLiteral("报文头不正确")), QStringList());
    shutDown(dlg);
}

// A farm-information push with new file-server addresses: each of the five links gets exactly one
// new connection and one login there, and the old servers are left.
void tst_Stack::farmInfoPushOpensOneConnectionPerLink_data()
{
    QTest::addColumn<bool>("linksUp");
    QTest::newRow("links logged in") << true;
    QTest::newRow("links still coming up") << false;
}

void tst_Stack::farmInfoPushOpensOneConnectionPerLink()
{
    QFETCH(bool, linksUp);
    Rig rig;
    LoginDlg dlg;
    startDemoLogin(dlg);
    if (QTest::currentTestFailed())
        return;
    if (linksUp)
        waitAllLinksLoggedIn();
    if (QTest::currentTestFailed())
        return;
    FarmServer upload(FarmRole::Upload, nullptr, rig.farm.worldPtr());
    FarmServer download(FarmRole::Download, nullptr, rig.farm.worldPtr());
    FarmServer webDisk(FarmRole::WebDisk, nullptr, rig.farm.worldPtr());
    for (FarmServer *server : {&upload, &download, &webDisk}) {
        QVERIFY(server->listen(0));
        installLoginHandlers(*server);
    }
    farmlogin::pushFarm(rig.farm.business(), 2012,
                        QJsonObject{{QStringLiteral("farmID"), kFarm},
                                    {QStringLiteral("IP_U"), QStringLiteral("127.0.0.1")},
                                    {QStringLiteral("IP_D"), QStringLiteral("127.0.0.1")},
                                    {QStringLiteral("IP_W"), QStringLiteral("127.0.0.1")},
                                    {QStringLiteral("PORT_U"), int(upload.serverPort())},
                                    {QStringLiteral("PORT_D"), int(download.serverPort())},
                                    {QStringLiteral("PORT_W"), int(webDisk.serverPort())},
                                    {QStringLiteral("isUsable"), 1}});
    LoginTable *links = LoginTable::instance();
    QTRY_VERIFY_WITH_TIMEOUT(links->getFarmLogin(kFarm).PORT_D == download.serverPort(), 10000);
    waitAllLinksLoggedIn();
    if (QTest::currentTestFailed())
        return;
    QTest::qWait(500);   // room for a second connection, were one to come
    const struct
    {
        FarmServer *server;
        int count;
    } expected[] = {{&upload, 3}, {&download, 1}, {&webDisk, 1}};
    for (const auto &e : expected) {
        QCOMPARE(e.server->framesFor(10, 1001).size(), e.count);
        QCOMPARE(e.server->sessions().size(), e.count);
    }
    for (FarmServer *old : {&rig.farm.upload(), &rig.farm.download(), &rig.farm.webDisk()})
        QTRY_COMPARE_WITH_TIMEOUT(old->sessions().size(), 0, 20000);
    QCOMPARE(dlg.loginProcess()->linkThreadCount(), 5);
    QCOMPARE(joiningProblems(), QStringList());
    shutDown(dlg);
}

void tst_Stack::pushWithoutFarmRecordIsIgnored_data()
{
    QTest::addColumn<int>("cmd");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("enable, array") << 2010 << QByteArray("[1,2]");
    QTest::newRow("information, not JSON") << 2012 << QByteArray("farm 1");
    QTest::newRow("information, empty") << 2012 << QByteArray();
    QTest::newRow("enable, object without farm id") << 2010 << QByteArray("{\"IP_U\":\"127.0.0.1\"}");
}

// A push that names no farm leaves the farms and their links as they are.
void tst_Stack::pushWithoutFarmRecordIsIgnored()
{
    QFETCH(int, cmd);
    QFETCH(QByteArray, body);
    Rig rig;
    LoginDlg dlg;
    startDemoLogin(dlg);
    if (QTest::currentTestFailed())
        return;
    waitAllLinksLoggedIn();
    if (QTest::currentTestFailed())
        return;
    rig.farm.business().broadcast(buildReplyPacket(0, 0, 20, cmd, 0, 0, body));
    QTRY_VERIFY_WITH_TIMEOUT(!logLinesWith(QStringLiteral("农场推送的内容不是农场信息，忽略")).isEmpty(), 20000);
    QTest::qWait(200);
    QCOMPARE(LoginTable::instance()->getFarmIds(), QList<int>{kFarm});
    QCOMPARE(dlg.loginProcess()->linkThreadCount(), 5);
    QVERIFY(LoginTable::instance()->isLoggedIn_FileDownload(kFarm));
    shutDown(dlg);
}

// The business link drops while a project file is being asked about: the file waits again during
// the outage (not failed with 300000), and after re-login it uploads and completes with no error.
void tst_Stack::businessDropLeavesUploadsWaiting()
{
    // The local farm checks the archives it receives with 7za.
    if (QStandardPaths::findExecutable(QStringLiteral("7za")).isEmpty())
        QSKIP("7za is not installed");
    Rig rig;
    QVERIFY(rig.store);
    const QByteArray content = pattern(522240 + 77);
    const QString local = rig.downloads.path() + QStringLiteral("/scenes/drop.max");
    QVERIFY(QDir().mkpath(QFileInfo(local).absolutePath()));
    {
        QFile f(local);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(content), qint64(content.size()));
    }
    rig.farm.webDisk().hangCommand(11, 1106);
    LoginDlg dlg;
    startDemoLogin(dlg);
    if (QTest::currentTestFailed())
        return;
    waitAllLinksLoggedIn();
    if (QTest::currentTestFailed())
        return;
    FileUploadTable *queue = dlg.tablesProcess()->getFileUploadTable();
    const qint64 uploadFileId = 9101;
    FileUploadMsg_c msg;
    msg.username = dlg.recvLogin().nickname;
    msg.status = 1;
    msg.filename = QFileInfo(local).fileName();
    msg.localpath = local;
    msg.uploadpath = QStringLiteral("/input/") + msg.filename;
    msg.projectnum = QStringLiteral("P9");
    msg.numtype = 1;
    msg.filesize = content.size();
    msg.uploadFileId = uploadFileId;
    msg.farmId = kFarm;
    queue->addMsg(msg);
    const auto row = [queue, uploadFileId] { return queue->getMsgByUploadFildIdFromDataBase(uploadFileId, 1, kFarm); };
    QTRY_VERIFY_WITH_TIMEOUT(!rig.farm.webDisk().framesFor(11, 1106).isEmpty(), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(row().status, 2, 20000);

    for (FarmSession *session : rig.farm.business().sessions())
        session->close();
    QTRY_COMPARE_WITH_TIMEOUT(dlg.loginState(), int(LOGIN_STATE_OFFLINE), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(row().status, 1, 20000);
    QCOMPARE(row().error, 0);
    rig.farm.webDisk().hangCommand(11, 1106, false);

    QTRY_COMPARE_WITH_TIMEOUT(dlg.loginState(), int(LOGIN_STATE_ONLINE), 15000);
    QTRY_COMPARE_WITH_TIMEOUT(rig.store->checkState(uploadFileId, 1), 110800, 60000);
    QTRY_COMPARE_WITH_TIMEOUT(row().status, 4, 10000);
    QCOMPARE(row().error, 0);
    QCOMPARE(readAll(rig.store->uploadedFilePath(uploadFileId, 1)), content);
    QCOMPARE(joiningProblems(), QStringList());
    shutDown(dlg);
}

void tst_Stack::quitStopsEveryThread()
{
    Rig rig;
    // Qt's own network helper threads (bearer and D-Bus) start with the first network access manager
    // and stay for the life of the process: have them up before counting, whatever ran before.
    { QNetworkAccessManager warmUp; }
    QVERIFY(rig.store);
    const qint64 fileId = 78;
    const QByteArray content = pattern(2 * 522240 + 5);
    QVERIFY(offer(rig, fileId, content));
    const int baseline = settledThreadCount();
    QList<QPointer<QThread>> threads;
    QSet<QThread *> distinct;
    {
        LoginDlg dlg;
        loginAsDemo(dlg);
        if (QTest::currentTestFailed())
            return;
        // A transfer before quitting: its per-file receiving thread must go as well.
        const QString local = rig.downloads.path() + QStringLiteral("/results/quit/frame0001.exr");
        queueDownload(dlg, fileId, local, content.size());
        QTRY_VERIFY_WITH_TIMEOUT(rig.store->successReports().contains(fileId), 60000);
        QTRY_COMPARE_WITH_TIMEOUT(readAll(local), content, 10000);
        auto *startUp = dlg.findChild<CreateNewThread *>();
        QVERIFY(startUp && startUp->businessLink());
        for (QThread *t : dlg.findChildren<QThread *>())
            threads << t;
        for (QThread *t : startUp->sendThreads() + startUp->recvThreads())
            threads << t;
        threads << startUp->businessLink()->thread() << dlg.loginProcess()->thread() << dlg.ctrlCreator();
        LoginTable *links = LoginTable::instance();
        for (int index : links->getUploadLinkIndexes(kFarm))
            threads << links->getIOByTcp_FileUpload(kFarm, index)->thread();
        threads << links->getIOByTcp_FileDownload(kFarm)->thread() << links->getIOByTcp_WebDisk(kFarm)->thread();
        for (const QPointer<QThread> &t : threads) {
            QVERIFY(t && t->isRunning());
            distinct << t.data();
        }
        // Database, start-up (the supervisor's too), controllers, business link, 4 builders,
        // 4 dispatchers, 5 farm links.
        QCOMPARE(distinct.size(), 17);
        QVERIFY(osThreadCount() >= baseline + distinct.size());

        shutDown(dlg);
        QVERIFY(dlg.isQuitting());
        for (const QPointer<QThread> &t : threads)
            QVERIFY2(!t || !t->isRunning(), t ? qPrintable(t->objectName()) : "");
        QCOMPARE(logLinesWith(QStringLiteral("线程未能按时结束")), QStringList());
        QCOMPARE(logLinesWith(QStringLiteral("连接线程未能按时结束")), QStringList());
        QCOMPARE(joiningProblems(), QStringList());
    }
    // Nothing of the client keeps running: the process is back to the threads it had before.
    QTRY_VERIFY_WITH_TIMEOUT(osThreadCount() <= baseline, 20000);
    for (FarmServer *server : {&rig.farm.business(), &rig.farm.upload(), &rig.farm.download(), &rig.farm.webDisk()})
        QTRY_COMPARE_WITH_TIMEOUT(server->sessions().size(), 0, 20000);
}

// The farm's unread message comes up as a pop-up notice once the main window is online, through
// the real controller, builders and dispatchers; a read one never does, and the next poll of the
// same page opens nothing new.
void tst_Stack::unreadMessagesPopUp()
{
    CtrlMsgCenter::setDefaultIntervals(50, CtrlMsgCenter::kCentreIntervalMs);
    Rig rig;
    LoginDlg dlg;
    loginAsDemo(dlg);
    CtrlMsgCenter::setDefaultIntervals(CtrlMsgCenter::kFloatIntervalMs, CtrlMsgCenter::kCentreIntervalMs);
    if (QTest::currentTestFailed())
        return;
    auto *centre = dlg.mainWindow()->findChild<FormMsgCenter *>();
    QVERIFY(centre);
    QTRY_COMPARE_WITH_TIMEOUT(centre->popups().size(), 1, 10000);
    QPointer<Dialog> popup = centre->popups().first();
    QVERIFY(popup);
    QCOMPARE(popup->findChild<FormFloatMessage *>()->message(), QStringLiteral("订单1渲染完成"));
    QVERIFY(popup->isVisible());
    QTest::qWait(300);   // several more polls of the same page
    QCOMPARE(centre->popups().size(), 1);
    QCOMPARE(centre->openPopups(), 1);
    delete popup.data();
}

// The login window's style sheets name pictures the offscreen platform cannot load; without a
// limit on warnings the log of a failure stays complete.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    tst_Stack tc;
    return QTest::qExec(&tc, stackrig::withoutWarningLimit(app.arguments()));
}
#include "tst_Stack.moc"
