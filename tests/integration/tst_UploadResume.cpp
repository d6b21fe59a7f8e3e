// Uploads through the whole client that stop midway and go on from where the farm stood, whole
// at the end: the farm closes the business link (the client's send thread stops while the farm's
// links go, after their threads have ended or queued behind the end of its link's loop; the
// re-login is answered late; the upload ends whole or is paused after the resume, and no timer of
// the old link's tree is left where the link went), or the user quits from the main menu and starts
// the client again on the same data folder.

#include "CreateNewThread.h"
#include "FarmCluster.h"
#include "FarmSession.h"
#include "FileHandlers.h"
#include "FileUploadTable.h"
#include "IOByTcp_Upload.h"
#include "LoginDlg.h"
#include "LoginHandlers.h"
#include "LoginProcess.h"
#include "LoginTable.h"
#include "ClientRoot.h"
#include "DataBase.h"
#include "MainWindow.h"
#include "SendOneFile.h"
#include "SendProcess.h"
#include "SendProcess_FileUpload.h"
#include "LogRecorder.h"
#include "RecvProcess_WebDisk.h"
#include "SendProcess_WebDisk.h"
#include "StackRig.h"
#include "TablesProcess.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QAction>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QMutex>
#include <QPointer>
#include <QScopeGuard>
#include <QSemaphore>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QtEndian>
#include <QtTest>

#include <atomic>
#include <memory>

using namespace stackrig;

namespace {

int logLinesWith(const QString &text)
{
    return logrecorder::linesWith(text).size();
}

QThread *threadNamed(const QList<QThread *> &threads, const QString &name)
{
    for (QThread *t : threads) {
        if (t->objectName() == name)
            return t;
    }
    return nullptr;
}

// The main menu's "退出", as the user chooses it. Closing, the login window quits the application;
// with no event loop running Qt keeps that quit, and one empty turn of the loop takes it back.
bool quitFromMainMenu(LoginDlg &dlg)
{
    auto *menu = dlg.mainWindow() ? dlg.mainWindow()->findChild<QMenu *>(QStringLiteral("m_mainMenu")) : nullptr;
    QAction *quit = nullptr;
    for (QAction *action : menu ? menu->actions() : QList<QAction *>()) {
        if (action->text() == QStringLiteral("退出"))
            quit = action;
    }
    if (!quit)
        return false;
    quit->trigger();
    QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
    return true;
}

// The objects of a link's tree as its thread ends, by address: a gone one's is compared, never
// followed.
struct TreeMember_c
{
    QObject *object;
    QPointer<QObject> alive;
    QString kind;
};

QVector<TreeMember_c> treeOf(QObject *root)
{
    QObjectList objects = root->findChildren<QObject *>();
    objects.prepend(root);
    QVector<TreeMember_c> tree;
    for (QObject *o : qAsConst(objects)) {
        tree.append({o, o, QString::fromLatin1(o->metaObject()->className()) + QStringLiteral(" of ")
                               + QString::fromLatin1(o->parent() ? o->parent()->metaObject()->className() : "nothing")});
    }
    return tree;
}

// On the calling thread: the members that hold a timer on its dispatcher. One that is gone is taken
// off it, so that the program lives to report it.
QString timersHeldHere(const QVector<TreeMember_c> &tree)
{
    QAbstractEventDispatcher *here = QAbstractEventDispatcher::instance();
    QStringList kinds;
    for (const TreeMember_c &m : tree) {
        if (!here || here->registeredTimers(m.object).isEmpty())
            continue;
        kinds << m.kind + (m.alive ? QString() : QStringLiteral(" (gone)"));
        if (!m.alive)
            here->unregisterTimers(m.object);
    }
    return kinds.join(QStringLiteral(", "));
}

} // namespace

class tst_UploadResume : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void businessDropMidUpload_data();
    void businessDropMidUpload();
    void quitMidUploadResumesAtNextStart();
};

void tst_UploadResume::initTestCase()
{
    logrecorder::install();
    LoginDlg::setBusinessRetryDelays(100, 200, 400);
    LoginDlg::setClientVersion(QStringLiteral("4.5.3.17"));
}

void tst_UploadResume::businessDropMidUpload_data()
{
    QTest::addColumn<int>("numtype");
    QTest::addColumn<int>("askCmd");
    QTest::addColumn<int>("checkedState");
    QTest::addColumn<bool>("stopBehindQuit");
    QTest::addColumn<bool>("pauseAfterResume");
    QTest::addColumn<bool>("goAheadBeforeWriteBack");
    QTest::newRow("project file (11/1106)") << 1 << 1106 << 110800 << false << false << false;
    QTest::newRow("online order file (11/1100)") << 0 << 1100 << 110200 << false << false << false;
    // The link's thread ends while the stop to its worker is still queued to it: the teardown wins.
    QTest::newRow("project file, stop queued behind the link's quit") << 1 << 1106 << 110800 << true << false << false;
    QTest::newRow("project file, stop queued behind the link's quit, paused after the resume")
        << 1 << 1106 << 110800 << true << true << false;
    // The row is ahead of the farm at the drop (chunks asked for the old link that the farm never
    // read), and the re-login's pass is held right after its ask until the farm's go-ahead has been
    // handled: the pass's copy of the row, older than the go-ahead, is written back after it.
    QTest::newRow("project file, go-ahead handled before the asking pass writes its copy back")
        << 1 << 1106 << 110800 << false << false << true;
}

// The farm reads the chunks slowly and closes the business link mid-upload. The upload builder is
// busy until the farm's old links have ended (their threads gone, a stop to their worker still to
// come), or until the sending link's last turn has begun (its disconnection and quit queued while
// it was held, the stop queued behind them: the link's thread ends with the stop unrun and the
// worker's stall timer running). The re-login is answered only once that stop has completed: the
// row is waiting again with no send thread left, and after the re-login the farm's go-ahead (with
// its start point) resumes the file, which the farm then holds whole, or which the user pauses
// once it has gone on. No timer of the old link's tree is left on the thread it moved to, at the
// move or a while later.
void tst_UploadResume::businessDropMidUpload()
{
    QFETCH(int, numtype);
    QFETCH(int, askCmd);
    QFETCH(int, checkedState);
    QFETCH(bool, stopBehindQuit);
    QFETCH(bool, pauseAfterResume);
    QFETCH(bool, goAheadBeforeWriteBack);
    // The old worker's stall timer must still run when its link's thread ends: longer than every
    // bound of this test, so that it cannot end on its own however long the hold takes (the row
    // would fail on a bound first). A timer carried with the link is seen registered, not fired.
    constexpr int kStallMs = 600000;
    constexpr int kLaterMs = 6000;   // the second look at the thread the link went to
    const auto restoreStall = qScopeGuard([] { SendOneFile::setStallTimeoutMs(0); });
    if (stopBehindQuit)
        SendOneFile::setStallTimeoutMs(kStallMs);
    if (QStandardPaths::findExecutable(QStringLiteral("7za")).isEmpty())
        QSKIP("7za is not installed");
    logrecorder::clear();
    LocalFarm rig;
    QVERIFY(rig.store);
    QTemporaryDir local;
    const qint64 chunk = 522240;
    const QByteArray content = pattern(int(60 * chunk + 123), 4242u + quint32(numtype));
    const QString path = local.path() + QStringLiteral("/scenes/long.max");
    QVERIFY(writeTestFile(path, content));
    rig.store->setPace(60);   // about 8.7 MB/s: the farm checks each chunk as it reads

    // The business login: answered at once, or held back while held is set.
    bool holdLogins = false;
    QList<QPair<QPointer<FarmSession>, ReceivedFrame>> heldLogins;
    rig.farm.business().setHandler(proto::user::kLogin, [&](FarmSession &session, const ReceivedFrame &req) {
        if (holdLogins)
            heldLogins.append({QPointer<FarmSession>(&session), req});
        else
            farmlogin::answerLogin(session, req);
    });

    LoginDlg dlg;
    loginAsDemo(dlg);
    if (QTest::currentTestFailed())
        return;
    auto *startUp = dlg.findChild<CreateNewThread *>();
    QVERIFY(startUp);
    QThread *uploadBuilder = threadNamed(startUp->sendThreads(), QStringLiteral("SendProcess_FileUpload"));
    QVERIFY(uploadBuilder);

    // An order's start is confirmed by the business server every time it is asked (the order
    // screen passes the confirmation on, as it does on the reply).
    const QString order = QStringLiteral("O8");
    SendProcess *business = dlg.sendProcess();
    QVERIFY(business);
    connect(&rig.farm.business(), &FarmServer::frameReceived, this, [&](const ReceivedFrame &f) {
        if (f.module == 1 && f.cmd == 198 && f.json().value(QStringLiteral("orderId")).toString() == order)
            QMetaObject::invokeMethod(business, "slotOrderStartUploadConfirm", Qt::QueuedConnection, Q_ARG(QString, order),
                                      Q_ARG(int, kFarm));
    });

    FileUploadTable *queue = dlg.tablesProcess()->getFileUploadTable();
    const qint64 uploadFileId = 9201 + numtype;
    FileUploadMsg_c msg;
    msg.username = dlg.recvLogin().nickname;
    msg.status = 1;
    msg.filename = QFileInfo(path).fileName();
    msg.localpath = path;
    if (numtype == 1) {
        msg.uploadpath = QStringLiteral("/input/") + msg.filename;
        msg.projectnum = QStringLiteral("P8");
    } else {
        msg.uploadpath = QStringLiteral("/scene/") + msg.filename;
        msg.ordernum = order;
    }
    msg.numtype = numtype;
    msg.filesize = content.size();
    msg.uploadFileId = uploadFileId;
    msg.farmId = kFarm;
    queue->addMsg(msg);
    const auto row = [queue, uploadFileId, numtype] { return queue->getMsgByUploadFildIdFromDataBase(uploadFileId, numtype, kFarm); };

    // Mid-upload: the farm holds part of the file.
    QTRY_VERIFY_WITH_TIMEOUT(rig.store->uploadedBytes(uploadFileId, numtype) > 0, 60000);
    QCOMPARE(queue->getSendThreadIds().size(), 1);
    LoginTable *links = LoginTable::instance();
    QList<QPointer<QThread>> oldLinkThreads;
    for (int index : links->getUploadLinkIndexes(kFarm))
        oldLinkThreads << links->getIOByTcp_FileUpload(kFarm, index)->thread();
    const QList<FarmSession *> oldUploadSessions = rig.farm.upload().sessions();

    const int localId = queue->getSendThreadIds().value(0, -1);
    LoginProcess *supervisor = startUp->loginProcess();
    QVERIFY(supervisor);

    // The farm closes the business link while the upload builder is busy; the old links go.
    holdLogins = true;
    QVector<TreeMember_c> oldTree;
    QPointer<QObject> oldWorker;
    bool senderRode = false;
    bool stallRanAtTeardown = false;
    if (!stopBehindQuit) {
        Stall busy(uploadBuilder);
        QVERIFY(busy.running());
        for (FarmSession *session : rig.farm.business().sessions())
            session->close();
        QTRY_COMPARE_WITH_TIMEOUT(dlg.loginState(), int(LOGIN_STATE_OFFLINE), 10000);
        for (const QPointer<QThread> &t : oldLinkThreads)
            QTRY_VERIFY_WITH_TIMEOUT(!t || t->isFinished(), 10000);
    } else {
        IOByTcp_Upload *sending = nullptr;
        for (int index : links->getUploadLinkIndexes(kFarm)) {
            IOByTcp_Upload *link = links->getIOByTcp_FileUpload(kFarm, index);
            qint64 carrying = -1;
            QMetaObject::invokeMethod(link, [link, &carrying] { carrying = link->currentUploadFileId(); }, Qt::BlockingQueuedConnection);
            if (carrying == uploadFileId)
                sending = link;
        }
        QVERIFY(sending);
        // The supervisor takes the drop in only once the sending link is held, so that its worker's
        // last chunk (and its stall timer) is fresh; the builder holds the stop back meanwhile.
        Stall busy(uploadBuilder);
        Stall drop(supervisor->thread());
        QVERIFY(busy.running());
        QVERIFY(drop.running());
        for (FarmSession *session : rig.farm.business().sessions())
            session->close();
        QTRY_COMPARE_WITH_TIMEOUT(dlg.loginState(), int(LOGIN_STATE_OFFLINE), 10000);
        Stall held(sending->thread());
        QVERIFY(held.running());
        drop.resume();
        // The farm is torn down: the sending link's disconnection and quit wait for its next turn.
        QMetaObject::invokeMethod(supervisor, [] {}, Qt::BlockingQueuedConnection);
        // In that turn, before the quit: the stop is asked now, queued behind the end of the loop.
        std::atomic_bool turnDone{false};
        std::atomic_bool stopAsked{false};
        QMetaObject::Connection inTurn;
        const auto unhook = qScopeGuard([&inTurn] { disconnect(inTurn); });
        inTurn = connect(sending, &IOByTcp::signalDisconnectedToServer, sending, [&](int, int) {
            if (turnDone.load())
                return;
            oldTree = treeOf(sending);
            if (auto *worker = sending->findChild<SendOneFile *>()) {
                oldWorker = worker;
                senderRode = true;
                for (QTimer *timer : worker->findChildren<QTimer *>())
                    stallRanAtTeardown = stallRanAtTeardown || timer->isActive();
            }
            busy.resume();
            QElapsedTimer waited;
            waited.start();
            while (queue->getSendThreadState(localId) == SEND_THREAD_SENDING && waited.elapsed() < 20000)
                QThread::msleep(2);
            stopAsked = queue->getSendThreadState(localId) != SEND_THREAD_SENDING;
            turnDone = true;
        }, Qt::DirectConnection);
        held.resume();
        QTRY_VERIFY_WITH_TIMEOUT(turnDone.load(), 30000);
        QVERIFY(stopAsked.load());
        for (const QPointer<QThread> &t : oldLinkThreads)
            QTRY_VERIFY_WITH_TIMEOUT(!t || t->isFinished(), 10000);
        QVERIFY2(senderRode, "no sender rode on the link as its thread ended");
        QVERIFY2(stallRanAtTeardown, "the old worker's stall timer had ended before its link's thread did");
    }

    // The stop completes, well before the held re-login is answered.
    QTRY_COMPARE_WITH_TIMEOUT(queue->getSendThreadIds().size(), 0, 10000);
    QVERIFY(logLinesWith(QStringLiteral("销毁完成")) >= 1);
    QTRY_COMPARE_WITH_TIMEOUT(row().status, 1, 10000);
    QCOMPARE(row().error, 0);
    QTRY_VERIFY_WITH_TIMEOUT(!heldLogins.isEmpty(), 20000);   // the re-login is asked and waits
    // The old worker has gone (and with it whatever Qt queued for its tree where the link went):
    // the thread the link went to holds no timer of that tree, now or a while later.
    QString carriedAtMove;
    const auto later = std::make_shared<std::atomic_bool>(false);
    if (stopBehindQuit) {
        QTRY_VERIFY_WITH_TIMEOUT(oldWorker.isNull(), 20000);
        SendOneFile::setStallTimeoutMs(0);   // the resumed worker waits as long as a user's does
        QMetaObject::invokeMethod(supervisor, [&] {
            carriedAtMove = timersHeldHere(oldTree);
            QTimer::singleShot(kLaterMs, Qt::PreciseTimer, supervisor, [later] { *later = true; });
        }, Qt::BlockingQueuedConnection);
    }
    // What the farm read before the links went is all it holds: the old upload connections closed.
    for (FarmSession *old : oldUploadSessions)
        QTRY_VERIFY_WITH_TIMEOUT(!rig.farm.upload().sessions().contains(old), 20000);
    const qint64 held = rig.store->uploadedBytes(uploadFileId, numtype);
    QVERIFY(held > 0);
    QVERIFY2(held < content.size(), "the farm held the whole file before the drop");
    const int asksBefore = rig.farm.webDisk().framesFor(11, askCmd).size();
    const int startsBefore = rig.store->chunkStarts(uploadFileId, numtype).size();
    const int chunkCmd = numtype == 0 ? 1101 : 1107;
    const int chunksBefore = rig.farm.upload().framesFor(11, chunkCmd).size();
    qint64 rowAt = -1;
    qint64 packedSize = -1;

    // The pass that asks after the re-login is held on its own thread, just after its ask went
    // out, until the farm's go-ahead for the file has been handled on the reply thread. Slots run
    // in the order they were connected: the hold is connected as the new web-disk link's login
    // goes out, after that link's own connection, so that the ask is on its way to the link
    // when the hold begins.
    struct PassHold_c
    {
        std::atomic_bool goAheadSeen{false};
        std::atomic_bool askHeld{false};
        QSemaphore goAheadHandled;
        QMutex mutex;
        QMetaObject::Connection onAsk;
    };
    const auto hold = std::make_shared<PassHold_c>();   // the hooks' threads may outlive a failed row
    QMetaObject::Connection onGoAhead;
    QMetaObject::Connection onLinkLogin;
    const auto unhookPass = qScopeGuard([&] {
        disconnect(onGoAhead);
        disconnect(onLinkLogin);
        QMutexLocker lock(&hold->mutex);
        disconnect(hold->onAsk);
        hold->goAheadHandled.release();
    });
    if (goAheadBeforeWriteBack) {
        // Asked for the old link, never read by the farm: the row says more than the farm holds.
        rowAt = queue->getMsgByUploadFileId(uploadFileId, numtype, kFarm).completeSize;
        packedSize = queue->getMsgByUploadFileId(uploadFileId, numtype, kFarm).zipSize;
        QVERIFY2(rowAt > held, qPrintable(QStringLiteral("the row at %1, the farm holds %2").arg(rowAt).arg(held)));
        RecvProcess_WebDisk *replies = startUp->workers().recvWebDisk;
        SendProcess_WebDisk *pass = startUp->workers().sendWebDisk;
        QVERIFY(replies && pass);
        onGoAhead = connect(replies, &RecvProcess_WebDisk::signalRecvFileUploadRequest, replies,
                            [hold, uploadFileId, numtype](FileUploadMsg_c m) {
                                if (m.uploadFileId == uploadFileId && m.numtype == numtype && !hold->goAheadSeen.exchange(true))
                                    hold->goAheadHandled.release();
                            },
                            Qt::DirectConnection);
        const QByteArray askFor = QByteArrayLiteral("\"fileId\":") + QByteArray::number(uploadFileId);
        onLinkLogin = connect(pass, &SendProcess_WebDisk::signalSendData, pass, [hold, pass, askFor](QByteArray data) {
            if (!data.contains("\"connectType\":3"))
                return;
            QMutexLocker lock(&hold->mutex);
            if (hold->onAsk)
                return;
            hold->onAsk = connect(pass, &SendProcess_WebDisk::signalSendData, pass, [hold, askFor](QByteArray ask) {
                if (hold->askHeld.load() || !ask.contains("\"orderType\"") || !ask.contains(askFor))
                    return;
                hold->askHeld = hold->goAheadHandled.tryAcquire(1, 20000);
            }, Qt::DirectConnection);
        }, Qt::DirectConnection);
    }

    // The re-login is answered: a fresh set of links, a new ask, a go-ahead from the farm's
    // start point, and the rest of the file.
    holdLogins = false;
    for (const auto &login : qAsConst(heldLogins)) {
        if (login.first)
            farmlogin::answerLogin(*login.first, login.second);
    }
    QTRY_COMPARE_WITH_TIMEOUT(dlg.loginState(), int(LOGIN_STATE_ONLINE), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(rig.farm.webDisk().framesFor(11, askCmd).size() > asksBefore, 30000);
    if (goAheadBeforeWriteBack) {
        QTRY_VERIFY_WITH_TIMEOUT(hold->askHeld.load(), 30000);   // the order was as meant
        // Once the sender has ended: the farm holds the file whole, and the upload is complete.
        QTRY_VERIFY_WITH_TIMEOUT(row().status == UPLOAD_COMPLETE || row().status == UPLOAD_FAILED, 120000);
        const QByteArray stored = readAll(rig.store->uploadedFilePath(uploadFileId, numtype));
        const QByteArray storedHash = QCryptographicHash::hash(stored, QCryptographicHash::Sha1).toHex();
        const QByteArray fileHash = QCryptographicHash::hash(content, QCryptographicHash::Sha1).toHex();
        const QList<qint64> taken = rig.store->chunkStarts(uploadFileId, numtype).mid(startsBefore);
        const QList<ReceivedFrame> sent = rig.farm.upload().framesFor(11, chunkCmd).mid(chunksBefore);
        const auto startOf = [](const ReceivedFrame &f) { return qFromBigEndian<qint64>(f.body.constData() + 8); };
        const QString seen = QStringLiteral("status %1 error %2; the row at %3 at the drop, the go-ahead's start %4; "
                                            "the first chunk sent after it starts at %5, the first the farm took at %6; "
                                            "the farm holds %7 of %8 bytes; its copy's hash %9, the file's %10")
                                 .arg(row().status)
                                 .arg(row().error)
                                 .arg(rowAt)
                                 .arg(held)
                                 .arg(sent.isEmpty() || sent.first().body.size() < 16 ? QStringLiteral("none") : QString::number(startOf(sent.first())))
                                 .arg(taken.isEmpty() ? QStringLiteral("none") : QString::number(taken.first()))
                                 .arg(rig.store->uploadedBytes(uploadFileId, numtype))
                                 .arg(packedSize)
                                 .arg(QString::fromLatin1(storedHash), QString::fromLatin1(fileHash));
        QVERIFY2(storedHash == fileHash, qPrintable(seen));
        QVERIFY2(row().status == UPLOAD_COMPLETE, qPrintable(seen));
    }
    if (!pauseAfterResume) {
        QTRY_COMPARE_WITH_TIMEOUT(rig.store->checkState(uploadFileId, numtype), checkedState, 120000);
        QTRY_COMPARE_WITH_TIMEOUT(row().status, 4, 20000);
    } else {
        // Paused as the user does, once the resumed file has gone on past where the farm stood;
        // from then on the farm reads a chunk at most (on this thread), so the file cannot end first.
        QTRY_VERIFY_WITH_TIMEOUT(rig.store->uploadedBytes(uploadFileId, numtype) > held, 30000);
        rig.store->setPace(600000);
        SendProcess_FileUpload *builder = startUp->workers().sendUpload;
        QVERIFY(builder);
        QMetaObject::invokeMethod(builder, [builder, localId] { builder->slotSendFileUploadSuspend(localId); }, Qt::QueuedConnection);
        QTRY_COMPARE_WITH_TIMEOUT(row().status, 5, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(queue->getSendThreadIds().size(), 0, 20000);
    }
    const QList<qint64> starts = rig.store->chunkStarts(uploadFileId, numtype);
    QVERIFY2(starts.contains(held), qPrintable(QString::number(held)));   // went on where the farm stood
    QCOMPARE(starts.count(qint64(0)), 1);                                  // never started over
    if (!pauseAfterResume) {
        QCOMPARE(readAll(rig.store->uploadedFilePath(uploadFileId, numtype)), content);
    } else {
        // What the farm holds of the packed file is its beginning, byte for byte.
        const QByteArray packed = readAll(queue->getMsg(localId).zipPath);
        const QByteArray got = readAll(rig.store->uploadedZipPath(uploadFileId, numtype));
        QVERIFY(!got.isEmpty());
        QVERIFY(got.size() < packed.size());
        QVERIFY(got == packed.left(got.size()));
    }
    QCOMPARE(logLinesWith(QStringLiteral("上传文件的线程已经创建")), 0);
    if (stopBehindQuit) {
        QTRY_VERIFY_WITH_TIMEOUT(later->load(), 4 * kLaterMs + 60000);
        QString carriedLater;
        QMetaObject::invokeMethod(supervisor, [&] { carriedLater = timersHeldHere(oldTree); }, Qt::BlockingQueuedConnection);
        QVERIFY2(carriedAtMove.isEmpty(), qPrintable(QStringLiteral("timers carried with the old link: ") + carriedAtMove));
        QVERIFY2(carriedLater.isEmpty(), qPrintable(QStringLiteral("timers of the old link's tree later: ") + carriedLater));
    }
    shutDown(dlg);
}

// A project file under way when the user quits from the main menu: the quit stores it waiting
// (never failed by its farm's links going), and the next start of the client, on the same data
// folder and against the same farm, which keeps what it had received, takes it up by itself from
// the farm's start point and completes it, whole.
void tst_UploadResume::quitMidUploadResumesAtNextStart()
{
    if (QStandardPaths::findExecutable(QStringLiteral("7za")).isEmpty())
        QSKIP("7za is not installed");
    logrecorder::clear();
    LocalFarm rig;
    QVERIFY(rig.store);
    QTemporaryDir local;
    const qint64 chunk = 522240;
    const QByteArray content = pattern(int(60 * chunk + 77), 5151u);
    const QString path = local.path() + QStringLiteral("/scenes/quit.max");
    QVERIFY(writeTestFile(path, content));
    rig.store->setPace(60);   // the farm checks each chunk as it reads: the quit finds it midway
    const qint64 uploadFileId = 9301;
    const int kind = 1;
    QString dataBaseFile;
    {
        LoginDlg first;
        loginAsDemo(first);
        if (QTest::currentTestFailed())
            return;
        dataBaseFile = first.root()->dataBase()->fileName();
        first.tablesProcess()->getFileUploadTable()->addMsg(
            projectUpload(first, path, content.size(), uploadFileId, QStringLiteral("P9")));
        QTRY_VERIFY_WITH_TIMEOUT(rig.store->uploadedBytes(uploadFileId, kind) > 0, 60000);

        QVERIFY(quitFromMainMenu(first));
        QVERIFY(first.root()->isStopped());
    }
    // Stored as waiting, no reason kept: the quit took the business link offline before the farm
    // links went.
    {
        DataBase store(dataBaseFile);
        const FileUploadMsg_c row = store.readUploadFileInfoByUploadId(uploadFileId, kind, kFarm);
        QCOMPARE(row.status, int(UPLOAD_WAITING));
        QCOMPARE(row.error, 0);
    }
    // What the farm had read before the client's upload connections closed is all it holds.
    QTRY_COMPARE_WITH_TIMEOUT(rig.farm.upload().sessions().size(), 0, 20000);
    const qint64 held = rig.store->uploadedBytes(uploadFileId, kind);
    QVERIFY(held > 0);
    QVERIFY2(held < content.size(), "the farm held the whole file before the quit");
    const int asksBefore = rig.farm.webDisk().framesFor(11, 1106).size();

    // The next start: nobody touches the row.
    LoginDlg second;
    loginAsDemo(second);
    if (QTest::currentTestFailed())
        return;
    QTRY_VERIFY_WITH_TIMEOUT(rig.farm.webDisk().framesFor(11, 1106).size() > asksBefore, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(rig.store->checkState(uploadFileId, kind), 110800, 120000);
    FileUploadTable *queue = second.tablesProcess()->getFileUploadTable();
    QTRY_COMPARE_WITH_TIMEOUT(queue->getMsgByUploadFildIdFromDataBase(uploadFileId, kind, kFarm).status, int(UPLOAD_COMPLETE), 20000);
    QCOMPARE(queue->getMsgByUploadFildIdFromDataBase(uploadFileId, kind, kFarm).error, 0);
    const QList<qint64> starts = rig.store->chunkStarts(uploadFileId, kind);
    QVERIFY2(starts.contains(held), qPrintable(QString::number(held)));   // from the farm's start point
    QCOMPARE(starts.count(qint64(0)), 1);                                  // never from 0 again
    QCOMPARE(readAll(rig.store->uploadedFilePath(uploadFileId, kind)), content);
    shutDown(second);
}

// The login window's style sheets name pictures the offscreen platform cannot load; without a
// limit on warnings the log of a failure stays complete.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    tst_UploadResume tc;
    return QTest::qExec(&tc, stackrig::withoutWarningLimit(app.arguments()));
}
#include "tst_UploadResume.moc"
