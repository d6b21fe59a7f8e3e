// The project file upload controller over a real upload table: the relative upload path, what each
// picked entry asks, the queue moving on, the answers with upload ids (own files only), the
// overwrite question with replace and skip, folder scans and their threads, and the request bytes.

#include "CtrlUploadProjectFile.h"
#include "DataBase.h"
#include "FileUploadTable.h"
#include "GetFilesFromFolderThread.h"
#include "HeldThread.h"
#include "ModelTestKit.h"
#include "PackageHead.h"
#include "ProjectTable.h"
#include "Protocol.h"
#include "SendProcess_WebDisk.h"
#include "TablesProcess.h"
#include "TempEnv.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

constexpr int kFarm = 4;

QByteArray answer(int state, const QByteArray &body, int cmd = proto::upload::kAskUploadIdOffline.cmd)
{
    return buildReplyPacket(0, 0, proto::upload::kModule, cmd, 0, state, body);
}

QJsonObject row(const QString &local, const QString &upload, const QString &project, qint64 id = -1)
{
    QJsonObject o{{QStringLiteral("fileLocalPath"), local}, {QStringLiteral("fileUploadPath"), upload},
                  {QStringLiteral("projectNum"), project}};
    if (id >= 0)
        o.insert(QStringLiteral("id"), id);
    return o;
}

QByteArray bytes(const QJsonArray &a)
{
    return QJsonDocument(a).toJson(QJsonDocument::Compact);
}

QList<FileUploadMsg_c> recordsOf(const QSignalSpy &spy, int at)
{
    return spy.at(at).at(0).value<QList<FileUploadMsg_c>>();
}

} // namespace

class TestCtrlUploadProjectFile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void relativeUploadPath_data();
    void relativeUploadPath();
    void oneFileAsksOnceAndHidesAtOnce();
    void entriesThatAskNothingMoveOn_data();
    void entriesThatAskNothingMoveOn();
    void folderScanAsksForItsFilesAndEnds();
    void goingBesideAStuckScanLeavesIt();
    void linksOutOfTheFolderAreNamedNotAsked();
    void threeEntriesOneAfterAnother();
    void idsGivenFillTheTable_data();
    void idsGivenFillTheTable();
    void foreignLocalPathIsRefused();
    void unusableAnswers_data();
    void unusableAnswers();
    void alreadyThereAsks_data();
    void alreadyThereAsks();
    void replaceAsksAgainAndRefreshesOnce();
    void skipMovesOn();
    void noAnswerMovesOnAndALateAnswerStillCounts();
    void requestBytes();

private:
    QString file(const QString &relative, const QByteArray &data = "data")
    {
        const QString path = m_dir->filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(data);
        return path;
    }
    std::unique_ptr<CtrlUploadProjectFile> makeCtrl()
    {
        auto ctrl = std::make_unique<CtrlUploadProjectFile>();
        ctrl->setTable(m_tables);
        ctrl->setUserName(QStringLiteral("u1"));
        ctrl->setRefreshPeriod(20);
        return ctrl;
    }
    FileUploadTable *uploads() { return m_tables->getFileUploadTable(); }

    std::unique_ptr<TempEnv> m_env;
    std::unique_ptr<QTemporaryDir> m_dir;
    DataBase *m_db = nullptr;
    TablesProcess *m_tables = nullptr;
};

void TestCtrlUploadProjectFile::init()
{
    quietStoreLog();
    m_env = std::make_unique<TempEnv>();
    m_dir = std::make_unique<QTemporaryDir>(m_env->root() + QStringLiteral("/local-XXXXXX"));
    QVERIFY(m_dir->isValid());
    m_db = new DataBase(m_env->root() + QStringLiteral("/qd4_2.db"));
    m_tables = new TablesProcess;
    m_tables->setDataBase(m_db);
    uploads()->setUserName(QStringLiteral("u1"));
}

void TestCtrlUploadProjectFile::cleanup()
{
    delete m_tables;
    delete m_db;
    m_dir.reset();
    m_env.reset();
}

void TestCtrlUploadProjectFile::relativeUploadPath_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("expected");
    QTest::newRow("input folder") << QStringLiteral("P7/input/scenes") << QStringLiteral("scenes/a.max");
    QTest::newRow("input itself") << QStringLiteral("P7/input") << QStringLiteral("a.max");
    QTest::newRow("project folder") << QStringLiteral("P7/shaders") << QStringLiteral("shaders/a.max");
    QTest::newRow("other") << QStringLiteral("other") << QStringLiteral("other/a.max");
    QTest::newRow("another project") << QStringLiteral("P70/input") << QStringLiteral("P70/input/a.max");
    QTest::newRow("case counts") << QStringLiteral("p7/Input/x") << QStringLiteral("p7/Input/x/a.max");
}

void TestCtrlUploadProjectFile::relativeUploadPath()
{
    QFETCH(QString, folder);
    QFETCH(QString, expected);
    QCOMPARE(CtrlUploadProjectFile::relativeUploadPath(folder, QStringLiteral("a.max"), QStringLiteral("P7")), expected);
}

void TestCtrlUploadProjectFile::oneFileAsksOnceAndHidesAtOnce()
{
    const QString a = file(QStringLiteral("a.max"), "12345");
    auto ctrl = makeCtrl();
    QSignalSpy ask(ctrl.get(), &CtrlUploadProjectFile::signalSendUploadFileInfo);
    QSignalSpy hide(ctrl.get(), &CtrlUploadProjectFile::signalHideDlg);
    // A picked address is used as the path it names.
    ctrl->slotUploadProjectFile({QStringLiteral("file://") + a}, QStringLiteral("P7/input/scenes"), QStringLiteral("P7"));
    QCOMPARE(ask.count(), 1);
    QCOMPARE(hide.count(), 1);
    const QList<FileUploadMsg_c> list = recordsOf(ask, 0);
    QCOMPARE(list.size(), 1);
    const FileUploadMsg_c &m = list.first();
    QCOMPARE(m.localpath, a);
    QCOMPARE(m.filename, QStringLiteral("a.max"));
    QCOMPARE(m.uploadpath, QStringLiteral("scenes/a.max"));
    QCOMPARE(m.projectnum, QStringLiteral("P7"));
    QCOMPARE(m.username, QStringLiteral("u1"));
    QCOMPARE(m.status, 1);
    QCOMPARE(m.numtype, 1);
    QCOMPARE(m.uploadFileId, qint64(-1));
    QCOMPARE(m.farmId, -1);
    QCOMPARE(m.hash, QByteArray(40, '\0'));
    QCOMPARE(ask.at(0).at(1).toString(), QStringLiteral("P7/input/scenes"));
    QCOMPARE(ask.at(0).at(2).toInt(), 0);
    QCOMPARE(ask.at(0).at(3).toInt(), 1);
}

void TestCtrlUploadProjectFile::entriesThatAskNothingMoveOn_data()
{
    QTest::addColumn<QString>("first");   // relative to the local folder; "" for an empty folder
    QTest::newRow(".ms file") << QStringLiteral("x.ms");
    QTest::newRow("missing path") << QStringLiteral("gone.max");
    QTest::newRow("empty folder") << QStringLiteral("empty");
    QTest::newRow("folder of scripts only") << QStringLiteral("scripts");
}

void TestCtrlUploadProjectFile::entriesThatAskNothingMoveOn()
{
    QFETCH(QString, first);
    file(QStringLiteral("x.ms"));
    file(QStringLiteral("scripts/y.ms"));
    QDir().mkpath(m_dir->filePath(QStringLiteral("empty")));
    const QString upper = file(QStringLiteral("x.MS"));
    auto ctrl = makeCtrl();
    QSignalSpy ask(ctrl.get(), &CtrlUploadProjectFile::signalSendUploadFileInfo);
    QSignalSpy hide(ctrl.get(), &CtrlUploadProjectFile::signalHideDlg);
    ctrl->slotUploadProjectFile({m_dir->filePath(first), upper}, QStringLiteral("P7/input"), QStringLiteral("P7"));
    // The entry behind it is asked for without waiting for anything else.
    QTRY_COMPARE_WITH_TIMEOUT(ask.count(), 1, 20000);
    QCOMPARE(recordsOf(ask, 0).size(), 1);
    QCOMPARE(recordsOf(ask, 0).first().filename, QStringLiteral("x.MS"));   // only ".ms" is a script
    QTRY_COMPARE_WITH_TIMEOUT(hide.count(), 1, 20000);
    QCOMPARE(ctrl->queuedCount(), 0);
}

void TestCtrlUploadProjectFile::folderScanAsksForItsFilesAndEnds()
{
    const QString a = file(QStringLiteral("set1/a.max"));
    const QString b = file(QStringLiteral("set1/maps/b.jpg"));
    file(QStringLiteral("set1/x.ms"));
    auto ctrl = makeCtrl();
    QSignalSpy ask(ctrl.get(), &CtrlUploadProjectFile::signalSendUploadFileInfo);
    QSignalSpy hide(ctrl.get(), &CtrlUploadProjectFile::signalHideDlg);
    ctrl->slotUploadProjectFile({m_dir->filePath(QStringLiteral("set1"))}, QStringLiteral("P7/input/scenes"), QStringLiteral("P7"));
    QCOMPARE(hide.count(), 1);   // the last entry is taken: the dialog goes while the scan runs
    QVERIFY(ask.wait(5000));
    const QList<FileUploadMsg_c> list = recordsOf(ask, 0);
    QCOMPARE(list.size(), 2);
    QCOMPARE(list.at(0).localpath, a);
    QCOMPARE(list.at(0).uploadpath, QStringLiteral("scenes/set1/a.max"));
    QCOMPARE(list.at(1).localpath, b);
    QCOMPARE(list.at(1).uploadpath, QStringLiteral("scenes/set1/maps/b.jpg"));
    QCOMPARE(ask.at(0).at(1).toString(), QStringLiteral("P7/input/scenes/set1"));
    QCOMPARE(ask.at(0).at(2).toInt(), 0);
    QCOMPARE(ask.at(0).at(3).toInt(), 0);
    // The scan's thread is deleted once it is done.
    QTRY_COMPARE_WITH_TIMEOUT(ctrl->findChildren<GetFilesFromFolderThread *>().size(), 0, 20000);
}

// The controller goes while a scan is stuck past its stop's bound (a stalled share): the scan is
// logged and left running, not deleted and the client not ended; let go, it ends and goes by itself.
void TestCtrlUploadProjectFile::goingBesideAStuckScanLeavesIt()
{
    WorkerThreadBase::setStopBoundMsForTests(200);
    const auto boundBack = qScopeGuard([] { WorkerThreadBase::setStopBoundMsForTests(0); });
    file(QStringLiteral("set2/a.max"));
    auto held = std::make_unique<HeldThread>(QStringLiteral("folder-scan"));
    auto ctrl = makeCtrl();
    ctrl->slotUploadProjectFile({m_dir->filePath(QStringLiteral("set2"))}, QStringLiteral("P7/input/scenes"), QStringLiteral("P7"));
    QPointer<GetFilesFromFolderThread> scan = ctrl->findChild<GetFilesFromFolderThread *>();
    QVERIFY(scan);
    QVERIFY(held->waitHeld());
    QTest::ignoreMessage(QtDebugMsg, "\"##outputLog_Info##线程未能按时结束：folder-scan\"");
    ctrl.reset();
    QVERIFY(scan && scan->isRunning());
    QVERIFY(!scan->parent());
    QCOMPARE(JobThread::leftRunning(), QStringList{QStringLiteral("folder-scan")});
    held.reset();   // let go: the scan ends and its thread goes
    QTRY_VERIFY_WITH_TIMEOUT(scan.isNull(), 20000);
    QCOMPARE(JobThread::leftRunning(), QStringList());
}

void TestCtrlUploadProjectFile::linksOutOfTheFolderAreNamedNotAsked()
{
    const QString a = file(QStringLiteral("set1/a.max"));
    const QString secret = file(QStringLiteral("outside/secret.txt"));
    const QString link = m_dir->filePath(QStringLiteral("set1/secret.txt"));
    QVERIFY(QFile::link(QStringLiteral("../outside/secret.txt"), link));
    QVERIFY(QFile::link(QStringLiteral("/proc/self/environ"), m_dir->filePath(QStringLiteral("set1/environ"))));
    auto ctrl = makeCtrl();
    QSignalSpy ask(ctrl.get(), &CtrlUploadProjectFile::signalSendUploadFileInfo);
    QSignalSpy told(ctrl.get(), &CtrlUploadProjectFile::signalDialogShowMessage1);
    ctrl->slotUploadProjectFile({m_dir->filePath(QStringLiteral("set1"))}, QStringLiteral("P7/input"), QStringLiteral("P7"));
    QVERIFY(ask.wait(5000));
    const QList<FileUploadMsg_c> list = recordsOf(ask, 0);
    QCOMPARE(list.size(), 1);
    QCOMPARE(list.at(0).localpath, a);
    QCOMPARE(told.count(), 1);   // queued before the result
    const QString text = told.at(0).at(1).toString();
    QVERIFY2(text.contains(link), qPrintable(text));
    QVERIFY2(text.contains(m_dir->filePath(QStringLiteral("set1/environ"))), qPrintable(text));
    QCOMPARE(told.at(0).at(3).toInt(), -1);
    Q_UNUSED(secret);
}

void TestCtrlUploadProjectFile::threeEntriesOneAfterAnother()
{
    const QString a = file(QStringLiteral("a.max")), b = file(QStringLiteral("b.max")), c = file(QStringLiteral("c.max"));
    auto ctrl = makeCtrl();
    QSignalSpy ask(ctrl.get(), &CtrlUploadProjectFile::signalSendUploadFileInfo);
    QSignalSpy hide(ctrl.get(), &CtrlUploadProjectFile::signalHideDlg);
    QSignalSpy tray(ctrl.get(), &CtrlUploadProjectFile::signalshowTrayMsg);
    ctrl->slotUploadProjectFile({a, b, c}, QStringLiteral("P7/input"), QStringLiteral("P7"));
    QCOMPARE(ask.count(), 1);
    QCOMPARE(hide.count(), 0);
    ctrl->slotRecvData(answer(110500, bytes({row(a, QStringLiteral("a.max"), QStringLiteral("P7"), 11)})), kFarm);
    QCOMPARE(ask.count(), 2);
    QCOMPARE(recordsOf(ask, 1).first().localpath, b);
    QCOMPARE(tray.count(), 1);
    QCOMPARE(tray.first().first().toInt(), 110500);
    ctrl->slotUploadProjectFile_DoOverride(1, QStringLiteral("P7/input"), 0, bytes({row(b, QStringLiteral("b.max"), QStringLiteral("P7"))}));
    QCOMPARE(ask.count(), 3);
    QCOMPARE(recordsOf(ask, 2).first().localpath, c);
    QCOMPARE(hide.count(), 1);   // closed when the third is taken
}

void TestCtrlUploadProjectFile::idsGivenFillTheTable_data()
{
    QTest::addColumn<int>("files");
    QTest::newRow("one record") << 1;
    QTest::newRow("several records") << 3;
}

void TestCtrlUploadProjectFile::idsGivenFillTheTable()
{
    QFETCH(int, files);
    auto ctrl = makeCtrl();
    QStringList paths;
    for (int i = 0; i < files; ++i)
        paths.append(file(QStringLiteral("set/f%1.max").arg(i), QByteArray(100 + i, 'x')));
    const QString gone = file(QStringLiteral("set/gone.max"));
    ctrl->slotUploadProjectFile({m_dir->filePath(QStringLiteral("set"))}, QStringLiteral("P7/input"), QStringLiteral("P7"));
    QSignalSpy ask(ctrl.get(), &CtrlUploadProjectFile::signalSendUploadFileInfo);
    QVERIFY(ask.wait(5000));
    QVERIFY(QFile::remove(gone));   // deleted between the question and the answer
    QJsonArray rows;
    for (int i = 0; i < files; ++i)
        rows.append(row(paths.at(i), QStringLiteral("set/f%1.max").arg(i), QStringLiteral("P7"), 500 + i));
    rows.append(row(gone, QStringLiteral("set/gone.max"), QStringLiteral("P7"), 900));
    ctrl->slotRecvData(answer(110500, bytes(rows)), kFarm);
    for (int i = 0; i < files; ++i) {
        const FileUploadMsg_c m = uploads()->getMsgByUploadFildIdFromDataBase(500 + i, 1, kFarm);
        QCOMPARE(m.status, 1);
        QCOMPARE(m.filesize, qint64(100 + i));
        QCOMPARE(m.filename, QStringLiteral("f%1.max").arg(i));
        QCOMPARE(m.localpath, paths.at(i));
        QCOMPARE(m.uploadpath, QStringLiteral("set/f%1.max").arg(i));
        QCOMPARE(m.username, QStringLiteral("u1"));
        QCOMPARE(m.numtype, 1);
    }
    const FileUploadMsg_c missing = uploads()->getMsgByUploadFildIdFromDataBase(900, 1, kFarm);
    QCOMPARE(missing.status, 7);
    QCOMPARE(missing.filesize, qint64(10000));
}

void TestCtrlUploadProjectFile::foreignLocalPathIsRefused()
{
    const QString a = file(QStringLiteral("a.max"));
    const QString secret = file(QStringLiteral("elsewhere/secret.txt"));
    auto ctrl = makeCtrl();
    ctrl->slotUploadProjectFile({a}, QStringLiteral("P7/input"), QStringLiteral("P7"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("did not offer.*secret\\.txt")));
    ctrl->slotRecvData(answer(110500, bytes({row(secret, QStringLiteral("secret.txt"), QStringLiteral("P7"), 77),
                                             row(a, QStringLiteral("a.max"), QStringLiteral("P7"), 78)})),
                       kFarm);
    QCOMPARE(uploads()->getMsgByUploadFildIdFromDataBase(77, 1, kFarm).filename, QString());
    QCOMPARE(uploads()->getMsgByUploadFildIdFromDataBase(78, 1, kFarm).status, 1);
    // An answer for a file already answered is not taken twice.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("did not offer.*a\\.max")));
    ctrl->slotRecvData(answer(110500, bytes({row(a, QStringLiteral("a.max"), QStringLiteral("P7"), 79)})), kFarm);
    QCOMPARE(uploads()->getMsgByUploadFildIdFromDataBase(79, 1, kFarm).filename, QString());
}

void TestCtrlUploadProjectFile::unusableAnswers_data()
{
    QTest::addColumn<int>("cmd");
    QTest::addColumn<int>("state");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("movesOn");
    QTest::addColumn<int>("trays");
    QTest::newRow("110500, object body") << 1105 << 110500 << QByteArray(R"({"id":1})") << true << 1;
    QTest::newRow("110500, broken body") << 1105 << 110500 << QByteArray("[{") << true << 1;
    QTest::newRow("another state of 1105") << 1105 << 110501 << QByteArray("[]") << true << 0;
    QTest::newRow("another command") << 1106 << 110500 << QByteArray("[]") << false << 0;
    QTest::newRow("110505, empty array") << 1105 << 110505 << QByteArray("[]") << true << 0;
    QTest::newRow("110505, object body") << 1105 << 110505 << QByteArray(R"({"id":1})") << true << 0;
}

void TestCtrlUploadProjectFile::unusableAnswers()
{
    QFETCH(int, cmd);
    QFETCH(int, state);
    QFETCH(QByteArray, body);
    QFETCH(bool, movesOn);
    QFETCH(int, trays);
    const QString a = file(QStringLiteral("a.max")), b = file(QStringLiteral("b.max"));
    auto ctrl = makeCtrl();
    QSignalSpy ask(ctrl.get(), &CtrlUploadProjectFile::signalSendUploadFileInfo);
    QSignalSpy tray(ctrl.get(), &CtrlUploadProjectFile::signalshowTrayMsg);
    QSignalSpy question(ctrl.get(), &CtrlUploadProjectFile::signalShowDialogAskOverride);
    ctrl->slotUploadProjectFile({a, b}, QStringLiteral("P7/input"), QStringLiteral("P7"));
    ctrl->slotRecvData(answer(state, body, cmd), kFarm);
    ctrl->slotRecvData(QByteArray("short"), kFarm);
    QCOMPARE(ask.count(), movesOn ? 2 : 1);
    QCOMPARE(tray.count(), trays);
    QCOMPARE(question.count(), 0);
    QCOMPARE(uploads()->getMsgList().size(), 0);
}

void TestCtrlUploadProjectFile::alreadyThereAsks_data()
{
    QTest::addColumn<QString>("isFile");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("flag");
    QTest::newRow("a file") << QStringLiteral("true") << QStringLiteral("a.max") << 1;
    QTest::newRow("a folder") << QStringLiteral("false") << QStringLiteral("set1") << 0;
    QTest::newRow("not exactly true") << QStringLiteral("TRUE") << QStringLiteral("set1") << 0;
}

void TestCtrlUploadProjectFile::alreadyThereAsks()
{
    QFETCH(QString, isFile);
    QFETCH(QString, name);
    QFETCH(int, flag);
    auto ctrl = makeCtrl();
    QSignalSpy question(ctrl.get(), &CtrlUploadProjectFile::signalShowDialogAskOverride);
    QJsonObject first = row(QStringLiteral("/home/u/set1/a.max"), QStringLiteral("scenes/set1/a.max"), QStringLiteral("P7"));
    first.insert(QStringLiteral("uploadDir"), QStringLiteral("P7/input/scenes/set1"));
    first.insert(QStringLiteral("isFile"), isFile);
    const QByteArray body = bytes({first, row(QStringLiteral("/home/u/set1/b.jpg"), QStringLiteral("scenes/set1/b.jpg"), QStringLiteral("P7"))});
    ctrl->slotRecvData(answer(110505, body), kFarm);
    QCOMPARE(question.count(), 1);
    QCOMPARE(question.first().at(0).toString(), name);
    QCOMPARE(question.first().at(1).toInt(), flag);
    QCOMPARE(question.first().at(2).toString(), QStringLiteral("P7/input/scenes/set1"));
    QCOMPARE(question.first().at(3).toByteArray(), body);
}

void TestCtrlUploadProjectFile::replaceAsksAgainAndRefreshesOnce()
{
    const QString a = file(QStringLiteral("set1/a.max")), b = file(QStringLiteral("set1/maps/b.jpg"));
    auto ctrl = makeCtrl();
    QSignalSpy ask(ctrl.get(), &CtrlUploadProjectFile::signalSendUploadFileInfo);
    QSignalSpy refresh(ctrl.get(), &CtrlUploadProjectFile::signalUpdate_OfflineSkyDrive);
    ctrl->slotUploadProjectFile({m_dir->filePath(QStringLiteral("set1"))}, QStringLiteral("P7/input/scenes"), QStringLiteral("P7"));
    QVERIFY(ask.wait(5000));
    const QByteArray echoed = bytes({row(a, QStringLiteral("scenes/set1/a.max"), QStringLiteral("P7")),
                                     row(b, QStringLiteral("scenes/set1/maps/b.jpg"), QStringLiteral("P7")),
                                     row(QStringLiteral("/etc/passwd"), QStringLiteral("x"), QStringLiteral("P7"))});
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("did not offer.*/etc/passwd")));
    ctrl->slotUploadProjectFile_DoOverride(0, QStringLiteral("P7/input/scenes/set1"), 1, echoed);
    QCOMPARE(ask.count(), 2);
    const QList<FileUploadMsg_c> again = recordsOf(ask, 1);
    QCOMPARE(again.size(), 2);   // only what this client offered is asked again
    QCOMPARE(again.at(0).uploadpath, QStringLiteral("scenes/set1/a.max"));
    QCOMPARE(again.at(1).localpath, b);
    QCOMPARE(ask.at(1).at(1).toString(), QStringLiteral("P7/input/scenes/set1"));
    QCOMPARE(ask.at(1).at(2).toInt(), 1);
    QCOMPARE(ask.at(1).at(3).toInt(), 0);
    // A second replace within the period starts it again: one refresh.
    ctrl->slotUploadProjectFile_DoOverride(0, QStringLiteral("P7/input/scenes/set1"), 1, QByteArray("not json"));
    QCOMPARE(ask.count(), 2);
    QVERIFY(refresh.wait(5000));
    QTest::qWait(60);
    QCOMPARE(refresh.count(), 1);
}

void TestCtrlUploadProjectFile::skipMovesOn()
{
    const QString a = file(QStringLiteral("a.max")), b = file(QStringLiteral("b.max"));
    auto ctrl = makeCtrl();
    QSignalSpy ask(ctrl.get(), &CtrlUploadProjectFile::signalSendUploadFileInfo);
    QSignalSpy refresh(ctrl.get(), &CtrlUploadProjectFile::signalUpdate_OfflineSkyDrive);
    ctrl->slotUploadProjectFile({a, b}, QStringLiteral("P7/input"), QStringLiteral("P7"));
    const QByteArray echoed = bytes({row(a, QStringLiteral("a.max"), QStringLiteral("P7"))});
    ctrl->slotUploadProjectFile_DoOverride(1, QStringLiteral("P7/input"), 0, echoed);
    QCOMPARE(ask.count(), 2);
    QCOMPARE(recordsOf(ask, 1).first().localpath, b);
    // The skipped file is no longer ours to take: a late answer for it adds nothing.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("did not offer.*a\\.max")));
    ctrl->slotRecvData(answer(110500, bytes({row(a, QStringLiteral("a.max"), QStringLiteral("P7"), 5)})), kFarm);
    QCOMPARE(uploads()->getMsgByUploadFildIdFromDataBase(5, 1, kFarm).filename, QString());
    QTest::qWait(60);
    QCOMPARE(refresh.count(), 0);
}

void TestCtrlUploadProjectFile::noAnswerMovesOnAndALateAnswerStillCounts()
{
    const QString a = file(QStringLiteral("a.max")), b = file(QStringLiteral("b.max"));
    auto ctrl = makeCtrl();
    QSignalSpy ask(ctrl.get(), &CtrlUploadProjectFile::signalSendUploadFileInfo);
    QSignalSpy hide(ctrl.get(), &CtrlUploadProjectFile::signalHideDlg);
    ctrl->slotUploadProjectFile({a, b}, QStringLiteral("P7/input"), QStringLiteral("P7"));
    QCOMPARE(ask.count(), 1);
    // a's answer never comes: its time-out asks for b.
    QVERIFY(ctrl->expireAnswerWaitForTests());
    QCOMPARE(ask.count(), 2);
    QCOMPARE(recordsOf(ask, 1).first().localpath, b);
    QCOMPARE(hide.count(), 1);
    // b is answered in time: the wait ends and nothing more is taken.
    QVERIFY(ctrl->waitsForAnswer());
    ctrl->slotRecvData(answer(110500, bytes({row(b, QStringLiteral("b.max"), QStringLiteral("P7"), 6)})), kFarm);
    QVERIFY(!ctrl->waitsForAnswer());
    ctrl->slotRecvData(answer(110500, bytes({row(a, QStringLiteral("a.max"), QStringLiteral("P7"), 5)})), kFarm);
    QVERIFY(!ctrl->expireAnswerWaitForTests());
    QCOMPARE(ask.count(), 2);
    QCOMPARE(uploads()->getMsgByUploadFildIdFromDataBase(6, 1, kFarm).localpath, b);
    QCOMPARE(uploads()->getMsgByUploadFildIdFromDataBase(5, 1, kFarm).localpath, a);
}

// Picking a.max for P7/input/scenes sends 11/1105 with these bytes (header words big-endian:
// magic, length = 20 + body, sequence number, type, check value, module, command), and the farm's
// 110500 answer adds a project upload row waiting to go. The file is picked by a relative path so
// that the bytes do not depend on the test's folder.
void TestCtrlUploadProjectFile::requestBytes()
{
    file(QStringLiteral("a.max"), "max!");
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir->path()));
    ProjectTable *projects = m_tables->getProjectTable();
    RecvProjectList_c p7;
    p7.PROJECT_SEQ_ID = QStringLiteral("P7");
    p7.farmID = kFarm;
    projects->addProject(p7);
    SendProcess_WebDisk builder(m_tables);
    builder.slotOnlineSet_business();
    builder.slotStopTime();
    auto ctrl = makeCtrl();
    connect(ctrl.get(), &CtrlUploadProjectFile::signalSendUploadFileInfo, &builder, &SendProcess_WebDisk::slotSendUploadFileInfo);
    QSignalSpy sent(&builder, &SendProcess_WebDisk::signalSendData);
    ctrl->slotUploadProjectFile({QStringLiteral("a.max")}, QStringLiteral("P7/input/scenes"), QStringLiteral("P7"));
    QCOMPARE(sent.count(), 1);
    QCOMPARE(sent.first().at(3).toInt(), kFarm);
    const QByteArray packet = sent.first().at(0).toByteArray();
    const char body[] = R"([{"fileLocalPath":"a.max","fileUploadPath":"scenes/a.max","isFile":"true","isOverride":"false",)"
                        R"("projectNum":"P7","uploadDir":"P7/input/scenes"}])";
    QByteArray header("11121314" "000000a4" "%SN%" "00000000" "c0da1acd" "0000000b" "00000451");
    header.replace("%SN%", packet.mid(8, 4).toHex());
    QCOMPARE(packet.toHex(), QByteArray(QByteArray::fromHex(header) + body).toHex());

    ctrl->slotRecvData(answer(110500, bytes({row(QStringLiteral("a.max"), QStringLiteral("scenes/a.max"), QStringLiteral("P7"), 4242)})), kFarm);
    QVERIFY(QDir::setCurrent(before));
    const FileUploadMsg_c stored = uploads()->getMsgByUploadFildIdFromDataBase(4242, 1, kFarm);
    QCOMPARE(stored.status, 1);
    QCOMPARE(stored.numtype, 1);
    QCOMPARE(stored.farmId, kFarm);
    QCOMPARE(stored.filesize, qint64(4));
    QCOMPARE(stored.uploadpath, QStringLiteral("scenes/a.max"));
    QCOMPARE(stored.projectnum, QStringLiteral("P7"));
}

QTEST_GUILESS_MAIN(TestCtrlUploadProjectFile)
#include "tst_CtrlUploadProjectFile.moc"
