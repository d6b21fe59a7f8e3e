// The transfer request builders and reply dispatchers without a network: packets as the farm
// must see them, the scheduler's rules, and the dispatch of web-disk and upload-link replies.

#include "CalulateFileHash.h"
#include "DataBase.h"
#include "DownloadPaths.h"
#include "FileDownloadTable.h"
#include "FileUploadTable.h"
#include "LogRecorder.h"
#include "LoginRecords.h"
#include "LoginTable.h"
#include "PackageHead.h"
#include "ProjectTable.h"
#include "IOByTcp_Upload.h"
#include "RecvProcess_FileUpload.h"
#include "SendFileThread.h"
#include "RecvProcess_FileDownload.h"
#include "RecvProcess_WebDisk.h"
#include "SendProcess_FileDownload.h"
#include "SendProcess_FileUpload.h"
#include "SendProcess_WebDisk.h"
#include "SkyDriveTable.h"
#include "TablesProcess.h"
#include "TempEnv.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QtEndian>
#include <QtTest>

#include <limits>
#include <memory>

// Drives the request builders and reply dispatchers directly, through their slots, and catches
// what they emit with signal spies. Each data row gets its own tables, login table and database
// from init(), filled by addDownload() and addUpload() or by writing to the database. Builder
// tests cut the emitted packet at fixed offsets. Dispatcher tests feed in a packet from
// buildReplyPacket() and then read the row back from memory or from the database.
class TestBuilders : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the tests, so log lines are already being recorded when
    // goAheadStartsAtAByteOfTheFile() searches them.
    void initTestCase() { logrecorder::install(); }
    void init();
    void cleanup();
    void heartbeats_data();
    void heartbeats();
    void linkLogins_data();
    void linkLogins();
    void downloadAsks_data();
    void downloadAsks();
    void dataRequestStartsAtTempSize_data();
    void dataRequestStartsAtTempSize();
    void unknownFarmFailsItsDownloads();
    void successReportedOnceUntilItsAnswerIsLate_data();
    void successReportedOnceUntilItsAnswerIsLate();
    void successAnswerNamesAWholeId_data();
    void successAnswerNamesAWholeId();
    void suspendOnlyWhileDownloading_data();
    void suspendOnlyWhileDownloading();
    void goAheadRules_data();
    void goAheadRules();
    void goAheadWhileTheOldThreadStops_data();
    void goAheadWhileTheOldThreadStops();
    void resumeGoesOnAtTheGoAhead_data();
    void resumeGoesOnAtTheGoAhead();
    void askKeepsTheFarmsAnswer_data();
    void askKeepsTheFarmsAnswer();
    void uploadLinkReplies_data();
    void uploadLinkReplies();
    void webDiskDispatch_data();
    void webDiskDispatch();
    void endChecks_data();
    void endChecks();
    void uploadRepliesReachTheRowTheyName_data();
    void uploadRepliesReachTheRowTheyName();
    void goAheadStartsAtAByteOfTheFile_data();
    void goAheadStartsAtAByteOfTheFile();
    void downloadGoAheadStartsTheRowItNames_data();
    void downloadGoAheadStartsTheRowItNames();
    void backgroundHashing();

private:
    // Takes the packet from a recorded signal's first argument and drops the 28-byte head, leaving
    // the JSON. A packet of 55 bytes gives a body of 27, and a packet that is all head gives an
    // empty one.
    static QByteArray body(const QList<QVariant> &signal) { return signal.at(0).toByteArray().mid(28); }
    // Puts a download row for alice in the in-memory queue and returns its local id, which is not
    // the farm's file id passed in. The local path is built from the name, so a test that needs
    // two rows with separate files has to pass two names.
    int addDownload(qint64 id, int status, int type = 1, int farm = 3, const QString &name = QStringLiteral("f.exr"))
    {
        FileDownloadMsg_c msg;
        msg.username = QStringLiteral("alice");
        msg.id = id;
        msg.status = status;
        msg.type = type;
        msg.farmId = farm;
        msg.filename = name;
        msg.localpath = m_env->root() + QStringLiteral("/res/") + name;
        return m_tables->getFileDownloadTable()->addMsg_init(msg);
    }
    // Adds an upload row for farm 3 to the database and then to the queue. Kind 1 makes a project
    // file with a project number, kind 0 an order file with an order number. The id is part of the
    // upload path and the zip path, so rows with different ids do not share either. The returned
    // copy holds the local id but does not follow later changes: tests ask the table again after
    // each step.
    FileUploadMsg_c addUpload(qint64 id, int status, int kind = 1)
    {
        FileUploadMsg_c msg;
        msg.username = QStringLiteral("alice");
        msg.status = status;
        msg.filename = QStringLiteral("a.max");
        msg.localpath = m_env->root() + QStringLiteral("/a.max");
        msg.uploadpath = QStringLiteral("/in/a.max") + QString::number(id);
        msg.projectnum = kind ? QStringLiteral("P1") : QString();
        msg.ordernum = kind ? QString() : QStringLiteral("O1");
        msg.numtype = kind;
        msg.uploadFileId = id;
        msg.farmId = 3;
        msg.zipPath = m_env->root() + QStringLiteral("/zip-%1.zip").arg(id);
        m_tables->getFileUploadTable()->insertMsg(msg);
        msg.localId = m_tables->getFileUploadTable()->addMsg_init(msg);
        return msg;
    }
    // Holds the folder in which the database file and the test files lie, so it is made first and
    // released last.
    std::unique_ptr<TempEnv> m_env;
    std::unique_ptr<DataBase> m_db;
    // Handed to the builders and dispatchers as a raw pointer. They are locals of the test
    // functions and are gone before cleanup() runs.
    std::unique_ptr<TablesProcess> m_tables;
    std::unique_ptr<LoginTable> m_login;
};

// QtTest calls this before each data row, not just before each test function, so no row sees the
// queue or the database of the one before. The metatypes are registered first because the spies
// have to store records such as FileUploadMsg_c inside a QVariant.
void TestBuilders::init()
{
    registerTransferRecordMetaTypes();
    registerPackageMetaTypes();
    m_env = std::make_unique<TempEnv>();
    m_db = std::make_unique<DataBase>(m_env->root() + QStringLiteral("/qd4_2.db"));
    m_tables = std::make_unique<TablesProcess>();
    m_tables->setDataBase(m_db.get());
    m_login = std::make_unique<LoginTable>();
    m_tables->setLoginTable(m_login.get());
    // The same user name as in the rows the helpers add and in the database lookups by user.
    RecvLogin_c login;
    login.nickname = QStringLiteral("alice");
    m_tables->setLoginUser(login);
    // Farm 3 is known to the login table, but none of its links is logged in yet. A test that
    // wants something sent has to log the link in itself.
    FarmLogin_c farm;
    farm.farmID = 3;
    m_login->addFarm(farm);
}

// Takes the database and the login table out of m_tables before they are destroyed, because the
// released object lives on and would otherwise keep pointers to freed memory. The database goes
// before the environment, since its file lies in that folder.
void TestBuilders::cleanup()
{
    m_tables->setDataBase(nullptr);
    m_tables->setLoginTable(nullptr);
    m_tables.release();   // table models live for the whole process
    m_login.reset();
    m_db.reset();
    m_env.reset();
}

// Both rows call the slot with index 3. The upload side has to pass it on, while the download side
// has to replace it with 0.
void TestBuilders::heartbeats_data()
{
    QTest::addColumn<int>("kind");   // 1 upload, 2 download
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("sentIndex");
    QTest::newRow("upload link keeps its index") << 1 << 3 << 3;
    QTest::newRow("download link is always index 0") << 2 << 3 << 0;
}

// Checks the packet head byte by byte, on a packet without a body. The integers are read as
// big-endian at fixed offsets, so a change in the head's layout or byte order shows here first.
void TestBuilders::heartbeats()
{
    QFETCH(int, kind);
    QFETCH(int, index);
    QFETCH(int, sentIndex);
    // Both builders are made whatever the kind, which lets one body serve both rows; the spy of
    // the unused one is not looked at.
    SendProcess_FileUpload up(m_tables.get());
    SendProcess_FileDownload down(m_tables.get());
    QSignalSpy upSpy(&up, &SendProcess_FileUpload::signalSendData);
    QSignalSpy downSpy(&down, &SendProcess_FileDownload::signalSendData);
    if (kind == 1)
        up.slotSendOneHeartBeat(3, index);
    else
        down.slotSendOneHeartBeat(3, index);
    QSignalSpy &spy = kind == 1 ? upSpy : downSpy;
    QCOMPARE(spy.count(), 1);
    const QByteArray packet = spy.first().at(0).toByteArray();
    // A heartbeat is the bare head: 28 bytes and no JSON after it.
    QCOMPARE(packet.size(), 28);
    QCOMPARE(packet.left(4), QByteArray("\x11\x12\x13\x14", 4));
    QCOMPARE(qFromBigEndian<qint32>(packet.constData() + 4), 20);
    // The value at offset 16 is derived from the module and command that follow at offsets 20 and
    // 24, here 10 and 1000. The three have to change together.
    QCOMPARE(qFromBigEndian<qint32>(packet.constData() + 16), getHash(10, 1000));
    QCOMPARE(qFromBigEndian<qint32>(packet.constData() + 20), 10);
    QCOMPARE(qFromBigEndian<qint32>(packet.constData() + 24), 1000);
    // Arguments 4 and 5 of signalSendData carry the link index and the link type. The kinds 1 and
    // 2 of the table are the numeric values of the link type, hence the plain cast.
    QCOMPARE(spy.first().at(4).toInt(), sentIndex);
    QCOMPARE(spy.first().at(5).value<farmLinkType_e>(), farmLinkType_e(kind));
}

// An empty code still has to be sent as an empty string and not left out, and a quote inside a
// code has to arrive escaped. The connectType value is the same number as the kind.
void TestBuilders::linkLogins_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("upload, empty code") << 1 << QString() << QByteArray(R"({"code":"","connectType":1})");
    QTest::newRow("download") << 2 << QStringLiteral("k\"1") << QByteArray(R"({"code":"k\"1","connectType":2})");
}

// Compares the body as bytes, not as parsed JSON, so key order, spacing and escaping are all fixed
// by this test.
void TestBuilders::linkLogins()
{
    QFETCH(int, kind);
    QFETCH(QString, code);
    QFETCH(QByteArray, expected);
    SendProcess_FileUpload up(m_tables.get());
    SendProcess_FileDownload down(m_tables.get());
    QSignalSpy upSpy(&up, &SendProcess_FileUpload::signalSendData);
    QSignalSpy downSpy(&down, &SendProcess_FileDownload::signalSendData);
    if (kind == 1)
        up.slotFileUploadLogin(code, 3, 0);
    else
        down.slotFileDownLoadLogin(code, 3);
    QSignalSpy &spy = kind == 1 ? upSpy : downSpy;
    QCOMPARE(spy.count(), 1);
    QCOMPARE(body(spy.first()), expected);
    // Argument 1 is the length of the whole packet, head included. The upload row has a body of 27
    // bytes, so it has to be 55.
    QCOMPARE(spy.first().at(1).toLongLong(), qint64(28 + expected.size()));
}

// The type picks the command: 1 (file) asks with 1200, 0 (folder) with 1201. The body then depends
// on the id.
void TestBuilders::downloadAsks_data()
{
    QTest::addColumn<qint64>("id");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("cmd");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("file") << qint64(7) << 1 << 1200 << QByteArray(R"({"fileId":7})");
    QTest::newRow("folder by id") << qint64(7) << 0 << 1201 << QByteArray(R"({"fileId":7})");
    // A folder with id -1 is asked for by order instead: the row's file name, "123", is sent as
    // orderId beside the -1.
    QTest::newRow("folder by order") << qint64(-1) << 0 << 1201 << QByteArray(R"({"fileId":-1,"orderId":"123"})");
    // This is 2^53+1, which a double cannot hold. An id that passed through a double on its way
    // into the JSON would come out as 9007199254740992 and ask for another file.
    QTest::newRow("64-bit id") << qint64(9007199254740993LL) << 1 << 1200 << QByteArray(R"({"fileId":9007199254740993})");
}

// Follows one waiting row through a scheduling check: the ask goes out, the row turns from 0 to 1,
// and the serial number at offset 8 of the packet is stored on it.
void TestBuilders::downloadAsks()
{
    QFETCH(qint64, id);
    QFETCH(int, type);
    QFETCH(int, cmd);
    QFETCH(QByteArray, expected);
    // Without this login the check would send nothing and fail the row, as
    // unknownFarmFailsItsDownloads() shows.
    m_login->setLoggedIn_FileDownload(true, 3);
    const int localId = addDownload(id, 0, type, 3, QStringLiteral("123"));
    SendProcess_FileDownload down(m_tables.get());
    QSignalSpy spy(&down, &SendProcess_FileDownload::signalSendData);
    down.slotCheckDownloadList();
    QCOMPARE(spy.count(), 1);
    const QByteArray packet = spy.first().at(0).toByteArray();
    QCOMPARE(qFromBigEndian<qint32>(packet.constData() + 24), cmd);
    QCOMPARE(body(spy.first()), expected);
    const FileDownloadMsg_c msg = m_tables->getFileDownloadTable()->getMsg(localId);
    QCOMPARE(msg.status, 1);
    QCOMPARE(msg.sn, qFromBigEndian<qint32>(packet.constData() + 8));   // kept for the reply
}

// A resumed download goes on where the temporary file ends, so the file's size is the start
// position: 1048576 bytes kept means a start of 1048576, and no file means 0.
void TestBuilders::dataRequestStartsAtTempSize_data()
{
    QTest::addColumn<int>("tempSize");   // -1: no temporary file
    QTest::newRow("no temporary file") << -1;
    QTest::newRow("1 MiB kept") << 1048576;
}

void TestBuilders::dataRequestStartsAtTempSize()
{
    QFETCH(int, tempSize);
    const int localId = addDownload(11, 1);
    const FileDownloadMsg_c msg = m_tables->getFileDownloadTable()->getMsg(localId);
    // The folder has to exist first, because opening a QFile for writing does not create missing
    // folders.
    QDir().mkpath(QFileInfo(msg.localpath).absolutePath());
    if (tempSize >= 0) {
        QFile f(DownloadPaths::tempPath(msg.localpath));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The file object goes out of scope right after this, which flushes and closes it. The
        // request built below therefore sees the full size on disk.
        f.write(QByteArray(tempSize, 'd'));
    }
    SendProcess_FileDownload down(m_tables.get());
    QSignalSpy spy(&down, &SendProcess_FileDownload::signalSendData);
    down.slotSendDownloadRequestFile(11, 0, 3);
    QCOMPARE(spy.count(), 1);
    const QJsonObject o = QJsonDocument::fromJson(body(spy.first())).object();
    // The marker -1 for "no file" becomes 0 here. Going through QVariant reads the number as a
    // 64-bit integer.
    QCOMPARE(o.value(QStringLiteral("startPosition")).toVariant().toLongLong(), qint64(qMax(0, tempSize)));
}

// Shows both directions of a farm's state: a check without a logged-in download link fails each of
// the two waiting rows with error 500000 and sends nothing, and the farm coming online puts a row
// failed that way back to waiting with its error cleared.
void TestBuilders::unknownFarmFailsItsDownloads()
{
    const int a = addDownload(21, 0, 1, 3);
    const int b = addDownload(22, 0, 1, 3, QStringLiteral("g.exr"));
    SendProcess_FileDownload down(m_tables.get());
    QSignalSpy spy(&down, &SendProcess_FileDownload::signalSendData);
    down.slotCheckDownloadList();   // the farm's download link is not logged in
    QCOMPARE(spy.count(), 0);
    for (int id : {a, b}) {
        QCOMPARE(m_tables->getFileDownloadTable()->getMsg(id).status, 4);
        QCOMPARE(m_tables->getFileDownloadTable()->getMsg(id).error, 500000);
    }
    down.slotOnlineSet_farm(3);
    QCOMPARE(m_tables->getFileDownloadTable()->getMsg(a).status, 0);
    QCOMPARE(m_tables->getFileDownloadTable()->getMsg(a).error, 0);
}

// One 12/880 per finished file: checks that run before the farm's answer came (the next files of
// a folder finishing, a tick) send nothing more, whichever comes first, the stored row or its
// success signal; only an answer that has not come within its time-out makes it go again.
void TestBuilders::successReportedOnceUntilItsAnswerIsLate_data()
{
    // Each letter is one call, run in order. The rows vary whether the check or the success signal
    // meets the stored row first, and each still has to end with one report.
    QTest::addColumn<QString>("steps");   // s: the success signal, c: a scheduling check
    QTest::newRow("success, then the next files' checks") << QStringLiteral("sccc");
    QTest::newRow("a check finds the row before its success") << QStringLiteral("cscc");
    QTest::newRow("two checks find it first") << QStringLiteral("ccscc");
}

// Time is a plain number moved by hand, so the waits are tested without waiting. The row is
// written to the database only, not to the in-memory queue, so the check has to find it there.
void TestBuilders::successReportedOnceUntilItsAnswerIsLate()
{
    QFETCH(QString, steps);
    m_login->setLoggedIn_FileDownload(true, 3);
    FileDownloadMsg_c done;
    done.username = QStringLiteral("alice");
    done.id = 77;
    done.status = DOWNLOAD_COMPLETE;
    done.farmId = 3;
    done.filename = QStringLiteral("frame.exr");
    done.localpath = m_env->root() + QStringLiteral("/res/frame.exr");
    QVERIFY(m_db->saveDownloadFileInfo(done));   // stored complete, before its success signal is handled
    qint64 clock = 1000;
    SendProcess_FileDownload down(m_tables.get());
    // The builder reads the clock through a reference to the local variable, which is declared
    // before the builder and so outlives it.
    down.setClock([&clock] { return clock; });
    QSignalSpy spy(&down, &SendProcess_FileDownload::signalSendData);
    // Counts packets by the command at offset 24, so anything else the builder sends does not
    // disturb the count.
    const auto reports = [&spy] {
        int n = 0;
        for (const auto &call : spy)
            n += qFromBigEndian<qint32>(call.at(0).toByteArray().constData() + 24) == 880 ? 1 : 0;
        return n;
    };
    for (const QChar step : steps) {
        if (step == QLatin1Char('s'))
            down.slotSendFileDownloadSuccess(77, 0, 3);
        else
            down.slotCheckDownloadList();
        // Small steps keep the whole sequence inside the answer time: "ccscc" moves the clock by
        // 15 in all.
        clock += 3;
    }
    QCOMPARE(reports(), 1);
    QCOMPARE(body(spy.first()), QByteArray(R"({"fileId":77})"));

    // No answer within its time: once more, and then again only after a longer wait.
    clock += SendProcess_FileDownload::kReportAnswerMs;
    down.slotCheckDownloadList();
    // A second check at the same moment adds nothing, because the repeat has started a new wait of
    // its own.
    down.slotCheckDownloadList();
    QCOMPARE(reports(), 2);
    // After the second report one answer time is no longer enough and two are. With the last
    // report at time T, the check at T + kReportAnswerMs stays silent and the one at T + 2 *
    // kReportAnswerMs sends the third.
    clock += SendProcess_FileDownload::kReportAnswerMs;
    down.slotCheckDownloadList();
    QCOMPARE(reports(), 2);
    clock += SendProcess_FileDownload::kReportAnswerMs;
    down.slotCheckDownloadList();
    QCOMPARE(reports(), 3);

    // Answered: never again.
    QVERIFY(m_db->setDownloadedConfirm(QStringLiteral("alice"), 77, 0, 3));
    // Moves the clock on by the longest wait, so the silence comes from the stored confirmation
    // and not from a wait still running.
    clock += SendProcess_FileDownload::kReportMaxWaitMs;
    down.slotCheckDownloadList();
    QCOMPARE(reports(), 3);
}

// The farm's answer to a finished download's report (12/880) acknowledges the row it names by a
// whole id only: another number names none, neither the row it would be cut down to nor the rows
// that have no id (-1, as a folder's entry without one is kept).
void TestBuilders::successAnswerNamesAWholeId_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("acknowledged");   // the row of id 1
    QTest::newRow("1") << QByteArray(R"({"fileId":1})") << true;
    QTest::newRow("1, written with a fraction") << QByteArray(R"({"fileId":1.0})") << true;
    QTest::newRow("1.5") << QByteArray(R"({"fileId":1.5})") << false;
    QTest::newRow("1e300") << QByteArray(R"({"fileId":1e300})") << false;
    QTest::newRow("no id") << QByteArray(R"({"size":1})") << false;
}

void TestBuilders::successAnswerNamesAWholeId()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, acknowledged);
    // QVERIFY returns from the lambda only, so a failed save is recorded but the test function
    // itself goes on.
    const auto stored = [this](qint64 id, int status) {
        FileDownloadMsg_c msg;
        msg.username = QStringLiteral("alice");
        msg.id = id;
        msg.status = status;
        msg.farmId = 3;
        msg.filename = QStringLiteral("f%1.exr").arg(id);
        msg.localpath = m_env->root() + QStringLiteral("/res/") + msg.filename;
        QVERIFY(m_db->saveDownloadFileInfo(msg));
    };
    stored(1, DOWNLOAD_COMPLETE);
    // The bystander, a failed row whose id is -1. It has to keep its state whatever the reply
    // says.
    stored(-1, DOWNLOAD_FAILED);
    RecvProcess_FileDownload recv(m_tables.get());
    const QByteArray reply = buildReplyPacket(0, 0, 12, 880, 0, 0, body);
    recv.slotRecvPackage_FileDownload(reply, reply.size(), 3, 0);
    // Looks the state up by user, local path and farm, not by id, so the check does not depend on
    // the id matching under test.
    const auto state = [this](const char *name) {
        return m_db->getDownloadState(QStringLiteral("alice"), m_env->root() + QStringLiteral("/res/") + QLatin1String(name), 3);
    };
    // Status 5 is the acknowledged state in the database. A refused reply leaves the row complete,
    // which means it is still due to be reported.
    QCOMPARE(state("f1.exr"), acknowledged ? 5 : int(DOWNLOAD_COMPLETE));
    QCOMPARE(state("f-1.exr"), int(DOWNLOAD_FAILED));
}

void TestBuilders::suspendOnlyWhileDownloading_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("sent");
    QTest::newRow("downloading") << 1 << true;
    QTest::newRow("waiting") << 0 << false;
    QTest::newRow("paused") << 3 << false;
    QTest::newRow("failed") << 4 << false;
}

// Pausing has three effects that belong together: the suspend signal, the packet with command 1213
// and status 3 on the row. In other states none of them may happen, so a failed row, for one,
// stays failed.
void TestBuilders::suspendOnlyWhileDownloading()
{
    QFETCH(int, status);
    QFETCH(bool, sent);
    const int localId = addDownload(31, status);
    SendProcess_FileDownload down(m_tables.get());
    QSignalSpy data(&down, &SendProcess_FileDownload::signalSendData);
    QSignalSpy suspend(&down, &SendProcess_FileDownload::signalDownloadSuspend);
    down.slotSendFileDownloadSuspend(localId);
    QCOMPARE(suspend.count(), sent ? 1 : 0);
    // Only packets with command 1213 count as a pause; the spy may hold others.
    int pauses = 0;
    for (const auto &call : data)
        pauses += qFromBigEndian<qint32>(call.at(0).toByteArray().constData() + 24) == 1213 ? 1 : 0;
    QCOMPARE(pauses, sent ? 1 : 0);
    QCOMPARE(m_tables->getFileDownloadTable()->getMsg(localId).status, sent ? 3 : status);
}

// Two ways a go-ahead can come at the wrong time. For a row paused meanwhile nothing changes and
// its link stays taken; for a link that has lost its login the row fails and gives the link up, so
// that another file can use it.
void TestBuilders::goAheadRules_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("loggedIn");
    QTest::addColumn<int>("newStatus");
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("linkFreed");
    QTest::newRow("paused: nothing, link kept") << 5 << true << 5 << 0 << false;
    QTest::newRow("link not logged in: failed, link freed") << 2 << false << 7 << 500000 << true;
}

void TestBuilders::goAheadRules()
{
    QFETCH(int, status);
    QFETCH(bool, loggedIn);
    QFETCH(int, newStatus);
    QFETCH(int, error);
    QFETCH(bool, linkFreed);
    // The link is first brought into working order and given to the row. The case's own login
    // state is set afterwards, so the row holds the link before the login is lost.
    const int index = m_login->addUploadLink(3);
    m_login->setConnected_FileUpload(true, 3, index);
    m_login->setLoggedIn_FileUpload(true, 3, index);
    FileUploadMsg_c msg = addUpload(41, status);
    m_tables->getFileUploadTable()->setCurrentUploadProjectNum(QStringLiteral("P1"));
    m_tables->getFileUploadTable()->setCurrentUploadFarmId(3);
    QCOMPARE(m_login->occupyUploadLink(3, msg), index);
    m_login->setLoggedIn_FileUpload(loggedIn, 3, index);
    SendProcess_FileUpload up(m_tables.get());
    up.slotRecvFileUploadRequest(msg);
    QCOMPARE(m_tables->getFileUploadTable()->getMsg(msg.localId).status, newStatus);
    QCOMPARE(m_tables->getFileUploadTable()->getMsg(msg.localId).error, error);
    // The value -1 means there is no sender for this row; neither case may leave one behind.
    QCOMPARE(m_tables->getFileUploadTable()->getSendThreadState(msg.localId), -1);
    QDateTime taken;
    // The lookup returns -1 when no link belongs to the row, which is how a freed link shows. The
    // time it also fills in is not used here.
    QCOMPARE(m_login->getUploadLinkOfMsg(3, msg, taken) == -1, linkFreed);
}

void TestBuilders::goAheadWhileTheOldThreadStops_data()
{
    QTest::addColumn<int>("oldState");
    QTest::addColumn<int>("rowMeanwhile");   // the row's status when the old thread has stopped (-1: as it was)
    QTest::addColumn<bool>("startedAfter");
    // Starting or sending: nothing is started, and nothing later either.
    QTest::newRow("old thread starting") << int(SEND_THREAD_CREATED) << -1 << false;
    QTest::newRow("old thread sending") << int(SEND_THREAD_SENDING) << -1 << false;
    // Stopping: the go-ahead is kept and started once the old thread's handshake has ended.
    QTest::newRow("old thread stopping") << int(SEND_THREAD_STOPPING) << -1 << true;
    // A kept go-ahead is checked against the row again when the old thread ends. A row that has
    // left status 2 meanwhile, paused (5) or waiting (1), does not start, and the kept go-ahead
    // has no effect.
    QTest::newRow("old thread stopping, row paused meanwhile") << int(SEND_THREAD_STOPPING) << 5 << false;
    QTest::newRow("old thread stopping, row waiting again") << int(SEND_THREAD_STOPPING) << 1 << false;
}

// One row must not have two senders at once. The old one exists here as a state entry alone,
// without a thread behind it, so the test decides when it ends.
void TestBuilders::goAheadWhileTheOldThreadStops()
{
    QFETCH(int, oldState);
    QFETCH(int, rowMeanwhile);
    QFETCH(bool, startedAfter);
    IOByTcp_Upload link(3, FARM_LINK_UPLOAD, 0);
    const int index = m_login->addUploadLink(3);
    // The login table keeps the bare pointer to this local link. It outlives the test function, so
    // the pointer is cleared again at the end.
    m_login->setIOByTcp_FileUpload(3, index, &link);
    m_login->setConnected_FileUpload(true, 3, index);
    m_login->setLoggedIn_FileUpload(true, 3, index);
    FileUploadTable *queue = m_tables->getFileUploadTable();
    FileUploadMsg_c msg = addUpload(42, 2);
    queue->setCurrentUploadProjectNum(QStringLiteral("P1"));
    queue->setCurrentUploadFarmId(3);
    QCOMPARE(m_login->occupyUploadLink(3, msg), index);
    SendThreadState_c old;
    old.state = oldState;
    old.id = msg.localId;
    old.farmId = 3;
    queue->addSendThreadState(old);
    SendProcess_FileUpload up(m_tables.get());
    // Set on the local copy only: the start point travels with the message given to the slot, not
    // through the row.
    msg.completeSize = 4096;   // the farm's start point
    up.slotRecvFileUploadRequest(msg);
    // Nothing starts while the old thread is there.
    QCOMPARE(up.findChildren<SendFileThread *>().size(), 0);
    QCOMPARE(queue->getSendThreadState(msg.localId), oldState);

    if (rowMeanwhile != -1)
        queue->changeMsgState(msg.localId, rowMeanwhile);
    up.slotSendFileThreadIsReadyToBeDeleted(msg.localId, nullptr);   // the old thread's handshake ends
    // Started senders are children of the builder, which is how the test counts them. The new one
    // stays in the created state, since nothing has reported it ready.
    const QList<SendFileThread *> started = up.findChildren<SendFileThread *>();
    QCOMPARE(started.size(), startedAfter ? 1 : 0);
    QCOMPARE(queue->getSendThreadState(msg.localId), startedAfter ? int(SEND_THREAD_CREATED) : int(SEND_THREAD_NONE));
    // Deleting a child also takes it out of its parent's list, so the builder does not delete it a
    // second time.
    for (SendFileThread *t : started)
        delete t;
    m_login->setIOByTcp_FileUpload(3, index, nullptr);
}

// An ask has to pass two conditions to move the row: it comes from the link the sender uses, and
// that sender has not been told to stop. The rows break one condition at a time.
void TestBuilders::resumeGoesOnAtTheGoAhead_data()
{
    QTest::addColumn<bool>("fromGoneLink");   // the ask comes from a link the sender does not use
    QTest::addColumn<bool>("afterStop");      // the sender was told to stop before the ask came
    QTest::addColumn<bool>("moves");
    QTest::newRow("the sending link asks") << false << false << true;
    QTest::newRow("a link that has gone asks") << true << false << false;
    QTest::newRow("the sending link asks after its sender was told to stop") << false << true << false;
}

// After a drop the row may be ahead of the farm (positions asked for the old link that the farm
// never got): the new sender starts at the go-ahead's start, and only its own link's asks move the
// row from there.
void TestBuilders::resumeGoesOnAtTheGoAhead()
{
    QFETCH(bool, fromGoneLink);
    QFETCH(bool, afterStop);
    QFETCH(bool, moves);
    // The positions are multiples of 522240: the go-ahead is at 37 times that, the row at 40
    // times, three steps further than the farm has got, and the next ask at 38 times, which is
    // 19845120. Since the next ask is below the row's old position, the test also shows that the
    // row really went back first.
    constexpr qint64 kGoAhead = 19322880;
    constexpr qint64 kAskedForOldLink = 20889600;
    constexpr qint64 kNext = kGoAhead + 522240;
    IOByTcp_Upload link(3, FARM_LINK_UPLOAD, 0);
    IOByTcp_Upload gone(3, FARM_LINK_UPLOAD, 1);
    const int index = m_login->addUploadLink(3);
    m_login->setIOByTcp_FileUpload(3, index, &link);
    m_login->setConnected_FileUpload(true, 3, index);
    m_login->setLoggedIn_FileUpload(true, 3, index);
    FileUploadTable *queue = m_tables->getFileUploadTable();
    FileUploadMsg_c msg = addUpload(43, 2);
    queue->setCurrentUploadProjectNum(QStringLiteral("P1"));
    queue->setCurrentUploadFarmId(3);
    QCOMPARE(m_login->occupyUploadLink(3, msg), index);
    SendProcess_FileUpload up(m_tables.get());
    up.slotSetLink(3, index);
    // The link that has gone is wired to the same slot by hand, so its ask does arrive and has to
    // be turned away inside the slot.
    connect(&gone, &IOByTcp_Upload::signalSendNext, &up, &SendProcess_FileUpload::slotSendNext);
    QVERIFY(queue->changeMsgCompleteSize(43, 1, 3, kAskedForOldLink));

    msg.completeSize = kGoAhead;
    up.slotRecvFileUploadRequest(msg);
    QCOMPARE(up.findChildren<SendFileThread *>().size(), 1);
    QSignalSpy sendFile(&up, &SendProcess_FileUpload::signalSendFile);
    // Sending starts in two stages: the go-ahead makes the thread, and the start position goes out
    // when the thread has reported ready.
    up.slotSendFileThreadIsReady(msg.localId);
    QCOMPARE(sendFile.count(), 1);
    QCOMPARE(sendFile.first().at(3).toLongLong(), kGoAhead);
    // The row has moved back from 20889600 to 19322880, so the progress kept is what the farm has
    // and not what was once asked for.
    QCOMPARE(queue->getMsg(msg.localId).completeSize, kGoAhead);

    if (afterStop)
        up.slotDeleteFileUploadThread(msg.localId);
    // Emits from one of two objects of the same type with the same arguments, so the sender is the
    // only difference the slot can act on.
    emit (fromGoneLink ? gone : link).signalSendNext(43, 1, 3, kNext);
    QCOMPARE(queue->getMsg(msg.localId).completeSize, moves ? kNext : kGoAhead);
    for (SendFileThread *t : up.findChildren<SendFileThread *>())
        delete t;
    m_login->setIOByTcp_FileUpload(3, index, nullptr);
}

void TestBuilders::askKeepsTheFarmsAnswer_data()
{
    QTest::addColumn<bool>("refused");
    QTest::newRow("go-ahead from the farm's start point") << false;
    QTest::newRow("refused by the farm") << true;
}

// The farm's answer to the upload ask is handled on another thread, and may be handled before the
// asking pass has stored what the ask changed: the pass's older copy of the row never goes back
// over it.
void TestBuilders::askKeepsTheFarmsAnswer()
{
    QFETCH(bool, refused);
    constexpr qint64 kGoAhead = 19322880;
    constexpr qint64 kAskedForOldLink = 20889600;
    constexpr int kRefusal = 110699;
    const int index = m_login->addUploadLink(3);
    m_login->setConnected_FileUpload(true, 3, index);
    m_login->setLoggedIn_FileUpload(true, 3, index);
    FileUploadTable *queue = m_tables->getFileUploadTable();
    FileUploadMsg_c msg = addUpload(44, 1);
    QFile local(msg.localpath);
    QVERIFY(local.open(QIODevice::WriteOnly));
    local.write(QByteArray(4096, 'a'));
    local.close();
    // The row gets its size and a made-up hash beforehand, since no hashing worker runs in this
    // test. The size is that of the file just written.
    msg.filesize = 4096;
    msg.setHash(QByteArray(40, 'b'));
    QVERIFY(queue->updateMsg(msg));
    QVERIFY(queue->changeMsgCompleteSize(44, 1, 3, kAskedForOldLink));
    queue->setCurrentUploadProjectNum(QStringLiteral("P1"));
    queue->setCurrentUploadFarmId(3);

    SendProcess_WebDisk pass(m_tables.get());
    pass.slotOnlineSet_business();
    int asks = 0;
    // As the ask goes out, the farm's answer is handled, as the reply dispatcher handles it.
    connect(&pass, &SendProcess_WebDisk::signalSendData, this, [&](QByteArray data) {
        // The pass may send other packets too; the upload ask is recognised by the orderType
        // member in its body.
        if (!data.contains("\"orderType\""))
            return;
        ++asks;
        if (!refused) {
            // An accepted ask changes the start position alone. Status and serial number are the
            // pass's own and must still be stored.
            queue->changeMsgCompleteSize(44, 1, 3, kGoAhead);
            return;
        }
        // A refusal changes status and error on the row as it is at this moment, not on the copy
        // taken before the ask.
        FileUploadMsg_c failed = queue->getMsg(msg.localId);
        failed.status = UPLOAD_FAILED;
        failed.error = kRefusal;
        queue->updateMsg(failed);
    }, Qt::DirectConnection);
    pass.slotSendFileUploadRequest(msg.localId);
    QCOMPARE(asks, 1);

    const FileUploadMsg_c row = queue->getMsg(msg.localId);
    QVERIFY(row.sn != -1);   // what the ask itself changed is stored
    QCOMPARE(row.filesize, qint64(4096));
    // Both writers' changes have to be there together. After a go-ahead the position is the farm's
    // 19322880 while the status is the pass's; after a refusal the failure stands, although the
    // pass had its own status to store.
    if (!refused) {
        QCOMPARE(row.completeSize, kGoAhead);
        QCOMPARE(row.status, int(UPLOAD_SENDING));
    } else {
        QCOMPARE(row.status, int(UPLOAD_FAILED));
        QCOMPARE(row.error, kRefusal);
        // The failure has to be in the database as well, or the refused row would come back
        // differently when it is next loaded.
        QCOMPARE(queue->getMsgByUploadFildIdFromDataBase(44, 1, 3).status, int(UPLOAD_FAILED));
    }
    pass.slotOfflineSet_business();
}

void TestBuilders::uploadLinkReplies_data()
{
    QTest::addColumn<int>("module");
    QTest::addColumn<int>("cmd");
    QTest::addColumn<bool>("login");
    QTest::newRow("link login") << 10 << 1001 << true;
    QTest::newRow("heartbeat") << 10 << 1000 << false;
    QTest::newRow("chunk acknowledgement") << 11 << 1101 << false;
}

// Of the replies on an upload link only the login is passed on, with the farm and link index it
// came from. The others are taken without this signal.
void TestBuilders::uploadLinkReplies()
{
    QFETCH(int, module);
    QFETCH(int, cmd);
    QFETCH(bool, login);
    RecvProcess_FileUpload recv(m_tables.get());
    QSignalSpy spy(&recv, &RecvProcess_FileUpload::signalRecvLoginData_FileUpload);
    const QByteArray reply = buildReplyPacket(1, 0, module, cmd, 0, 100102, "{}");
    // The buffer is longer than the size given with it, as when more data follows in the same
    // read. The dispatcher has to go by the size, so the signal must carry the reply without the
    // trailing bytes.
    recv.slotRecvPackage_FileUpload(reply + QByteArray("trailing"), reply.size(), 3, 2);
    QCOMPARE(spy.count(), login ? 1 : 0);
    if (login) {
        QCOMPARE(spy.first().at(0).toByteArray(), reply);
        QCOMPARE(spy.first().at(1).toInt(), 3);
        QCOMPARE(spy.first().at(2).toInt(), 2);
    }
}

// One command can answer several kinds of request, so the serial number decides who gets the
// reply. With command 420, number 7 goes to the project disk, 8 to the result disk, and 99, which
// no open request has, to nobody.
void TestBuilders::webDiskDispatch_data()
{
    QTest::addColumn<int>("module");
    QTest::addColumn<int>("cmd");
    QTest::addColumn<int>("sn");
    QTest::addColumn<QString>("expected");   // the signal that fires, "" none
    QTest::newRow("1302 online deletion wins") << 13 << 1302 << 5 << QStringLiteral("online");
    QTest::newRow("1302 project-disk deletion") << 13 << 1302 << 6 << QStringLiteral("offline");
    QTest::newRow("420 project disk") << 13 << 420 << 7 << QStringLiteral("offline");
    QTest::newRow("420 result disk") << 13 << 420 << 8 << QStringLiteral("result");
    QTest::newRow("420 late reply") << 13 << 420 << 99 << QString();
    QTest::newRow("1404 project-disk deletion") << 14 << 1404 << 6 << QStringLiteral("offline");
    // Serial number 5 belongs to a deletion, but under command 6 that must not count: numbers are
    // compared within the requests a command can answer.
    QTest::newRow("recycle delete without request") << 13 << 6 << 5 << QString();
    QTest::newRow("business command dropped") << 1 << 0 << 5 << QString();
}

void TestBuilders::webDiskDispatch()
{
    QFETCH(int, module);
    QFETCH(int, cmd);
    QFETCH(int, sn);
    QFETCH(QString, expected);
    SkyDriveTable *sky = m_tables->getSkyDriveTable();
    sky->setSn_RemoveOnline(5);
    // In the rows with number 5 both deletions hold the same number, which makes the tie that the
    // online side has to win. In the other rows the two numbers differ.
    sky->setSn_RemoveOffline(sn == 5 ? 5 : 6);
    sky->setSn_Offline(7);
    sky->setSn_OfflineResult(8);
    RecvProcess_WebDisk recv(m_tables.get());
    QSignalSpy online(&recv, &RecvProcess_WebDisk::signalRecvSkyDriveData);
    QSignalSpy offline(&recv, &RecvProcess_WebDisk::signalRecvSkyDriveData_offline);
    QSignalSpy result(&recv, &RecvProcess_WebDisk::signalRecvSkyDriveData_offline_result);
    const QByteArray reply = buildReplyPacket(sn, 0, module, cmd, 0, 0, "{}");
    recv.slotRecvPackage_WebDisk(reply, reply.size(), 3, 0);
    // All three signals are checked each time, so a reply that reached two receivers would fail as
    // surely as one that reached none.
    QCOMPARE(online.count(), expected == QLatin1String("online") ? 1 : 0);
    QCOMPARE(offline.count(), expected == QLatin1String("offline") ? 1 : 0);
    QCOMPARE(result.count(), expected == QLatin1String("result") ? 1 : 0);
}

// The end check has its own command for projects (1108) and orders (1102). One state of each means
// success and gives status 4; another state gives status 7, known to the dispatcher (110802) or
// not (110299).
void TestBuilders::endChecks_data()
{
    QTest::addColumn<int>("cmd");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("status");
    QTest::newRow("project checked") << 1108 << 110800 << 4;
    QTest::newRow("project mismatch") << 1108 << 110802 << 7;
    QTest::newRow("order checked") << 1102 << 110200 << 4;
    QTest::newRow("order other") << 1102 << 110299 << 7;
}

// Both outcomes delete the packed archive. A failure also stores the farm's state as the error and
// clears the hash, so the next attempt does not reuse the old one.
void TestBuilders::endChecks()
{
    QFETCH(int, cmd);
    QFETCH(int, state);
    QFETCH(int, status);
    // The kind follows from the command and is part of the lookup, beside the file id and the
    // farm.
    const int kind = cmd == 1108 ? 1 : 0;
    FileUploadMsg_c msg = addUpload(51, 3, kind);
    msg.setHash(QByteArray("a9993e364706816aba3e25717850c26c9cd0d89d"));
    QFile zip(msg.zipPath);
    // Opening for writing creates an empty file, which is enough to see later that it was deleted.
    QVERIFY(zip.open(QIODevice::WriteOnly));
    zip.close();
    m_tables->getFileUploadTable()->updateMsg(msg);
    RecvProcess_WebDisk recv(m_tables.get());
    const QByteArray reply = buildReplyPacket(0, 0, 11, cmd, 0, state, R"({"fileId":51})");
    recv.slotRecvPackage_WebDisk(reply, reply.size(), 3, 0);
    // Read from the database, because an upload that is complete is no longer in the in-memory
    // queue.
    const FileUploadMsg_c stored = m_tables->getFileUploadTable()->getMsgByUploadFildIdFromDataBase(51, kind, 3);
    QCOMPARE(stored.status, status);
    QVERIFY(!QFile::exists(msg.zipPath));   // the archive goes either way
    if (status == 7) {
        QCOMPARE(stored.error, state);
        QVERIFY(stored.hashText().isEmpty());
    }
}

// Ids of 2^53 and above, as the farm hands them out: every reply names its row exactly, never
// the neighbour a double would round the id to (2^53+1 reads as 2^53, 2^63-1 as no id at all).
// The start point is past 2^53 too, and odd, so that a double would name another position.
void TestBuilders::uploadRepliesReachTheRowTheyName_data()
{
    QTest::addColumn<int>("cmd");
    QTest::addColumn<int>("state");
    QTest::addColumn<QByteArray>("body");   // as the farm writes it
    QTest::addColumn<qint64>("named");      // the row the reply is about
    QTest::addColumn<qint64>("neighbour");  // a row beside it, left alone
    QTest::addColumn<int>("before");        // both rows' status before the reply
    QTest::addColumn<int>("after");         // the named row's status after it
    const qint64 k2p53 = Q_INT64_C(9007199254740992);
    const qint64 kMax = std::numeric_limits<qint64>::max();
    QTest::newRow("project go-ahead for 2^53+1")
        << 1106 << 110603 << QByteArray(R"({"fileId":9007199254740993,"operation":1,"startPoint":9007199254740995})")
        << k2p53 + 1 << k2p53 << 2 << 2;
    QTest::newRow("project go-ahead for 2^53")
        << 1106 << 110603 << QByteArray(R"({"fileId":9007199254740992,"operation":1,"startPoint":9007199254740995})")
        << k2p53 << k2p53 + 1 << 2 << 2;
    QTest::newRow("order go-ahead for 2^63-1")
        << 1100 << 110003 << QByteArray(R"({"fileId":9223372036854775807,"operation":1,"startPoint":9007199254740995})")
        << kMax << kMax - 1 << 2 << 2;
    QTest::newRow("order file the farm holds, 2^53+1")
        << 1100 << 110004 << QByteArray(R"({"fileId":9007199254740993,"operation":1})") << k2p53 + 1 << k2p53 << 2 << 4;
    QTest::newRow("project chunk refused, 2^53+1")
        << 1107 << 110702 << QByteArray(R"({"fileId":9007199254740993,"size":0})") << k2p53 + 1 << k2p53 << 2 << 7;
    QTest::newRow("project end check passed, 2^53+1")
        << 1108 << 110800 << QByteArray(R"({"fileId":9007199254740993})") << k2p53 + 1 << k2p53 << 3 << 4;
}

// Two rows with adjacent ids are queued in the same state, then one reply comes in. Just the named
// row may change, so a lookup that rounded the id would show up twice: in the row that did not
// move and in the one that did.
void TestBuilders::uploadRepliesReachTheRowTheyName()
{
    QFETCH(int, cmd);
    QFETCH(int, state);
    QFETCH(QByteArray, body);
    QFETCH(qint64, named);
    QFETCH(qint64, neighbour);
    QFETCH(int, before);
    QFETCH(int, after);
    // This is 2^53+3. A double would round it to 2^53+4, 9007199254740996, so a start point that
    // went through one is off by a byte and the comparison fails.
    const qint64 kStart = Q_INT64_C(9007199254740995);
    const int kind = (cmd == 1100 || cmd == 1101 || cmd == 1102) ? 0 : 1;
    const FileUploadMsg_c mine = addUpload(named, before, kind);
    const FileUploadMsg_c beside = addUpload(neighbour, before, kind);
    FileUploadTable *queue = m_tables->getFileUploadTable();
    RecvProcess_WebDisk recv(m_tables.get());
    QSignalSpy started(&recv, &RecvProcess_WebDisk::signalRecvFileUploadRequest);
    QSignalSpy stopped(&recv, &RecvProcess_WebDisk::signalRecvFileUploadError);
    const QByteArray reply = buildReplyPacket(0, 0, 11, cmd, 0, state, body);
    recv.slotRecvPackage_WebDisk(reply, reply.size(), 3, 0);

    QCOMPARE(queue->getMsgByUploadFildIdFromDataBase(named, kind, 3).status, after);
    QCOMPARE(queue->getMsgByUploadFildIdFromDataBase(neighbour, kind, 3).status, before);
    QCOMPARE(queue->getMsg(beside.localId).completeSize, qint64(0));
    // Only these two states start a worker. The state for a file the farm already holds, 110004,
    // completes the row without one, and the refusal stops it.
    const bool goAhead = state == 110003 || state == 110603;
    QCOMPARE(started.count(), goAhead ? 1 : 0);
    if (goAhead) {
        const FileUploadMsg_c handed = started.first().at(0).value<FileUploadMsg_c>();
        QCOMPARE(handed.uploadFileId, named);
        QCOMPARE(handed.localId, mine.localId);
        QCOMPARE(handed.completeSize, kStart);
        QCOMPARE(queue->getMsg(mine.localId).completeSize, kStart);
    }
    QCOMPARE(stopped.count(), after == 7 ? 1 : 0);
    if (after == 7) {
        // The stop signal names the row by its local id, while the reply named it by the farm's
        // id.
        QCOMPARE(stopped.first().at(0).toInt(), mine.localId);
        QCOMPARE(queue->getMsgByUploadFildIdFromDataBase(named, kind, 3).error, state);
    }
}

// The start of a go-ahead is a byte of the file: a whole number from 0 within the 64-bit range.
// Any other number names none: no chunk may go out (the worker is not started), the row fails
// with the invalid-start line and the link goes to the next file. A start taken as some other
// number (1.5 as 1, 1e300 as 2^63-1) would send the file from a byte the farm never asked for.
void TestBuilders::goAheadStartsAtAByteOfTheFile_data()
{
    QTest::addColumn<int>("cmd");
    QTest::addColumn<int>("state");
    QTest::addColumn<QByteArray>("start");   // the "startPoint" member as the farm writes it, or none
    QTest::addColumn<qint64>("resumed");     // where the upload goes on; -1: it fails
    QTest::addColumn<QString>("logged");     // the start as the invalid-start line names it
    // Runs the same eleven starts for order and project files, since each has its own command and
    // state for the go-ahead.
    for (int online : {0, 1}) {
        const int cmd = online ? 1100 : 1106;
        const int state = online ? 110003 : 110603;
        const QString k = online ? QStringLiteral("order file, ") : QStringLiteral("project file, ");
        // Streams the two columns that stay the same and returns the row, so that each line below
        // adds just the remaining three.
        auto row = [&](const char *name) -> QTestData & { return QTest::newRow(qPrintable(k + QLatin1String(name))) << cmd << state; };
        // The member brings its own trailing comma, so leaving it out entirely still gives valid
        // JSON when it is put before fileId.
        row("a half") << QByteArray(R"("startPoint":1.5,)") << qint64(-1) << QStringLiteral("1.5");
        row("1e300") << QByteArray(R"("startPoint":1e300,)") << qint64(-1) << QStringLiteral("1e+300");
        // The log names the value as a double prints it, with the shortest digits that identify
        // it, so the last digits differ from those sent.
        row("2^64") << QByteArray(R"("startPoint":18446744073709551616,)") << qint64(-1)
                    << QStringLiteral("18446744073709552000");
        // One more than the largest 64-bit number, 9223372036854775807. A range check done in
        // doubles can let this one through, because that maximum itself rounds up to 2^63.
        row("2^63") << QByteArray(R"("startPoint":9223372036854775808,)") << qint64(-1)
                    << QStringLiteral("9223372036854776000");
        row("negative") << QByteArray(R"("startPoint":-5,)") << qint64(-1) << QStringLiteral("-5");
        // Cut down to a whole number this would be 0, a valid start, so the fraction has to be
        // noticed before any conversion.
        row("negative fraction") << QByteArray(R"("startPoint":-0.5,)") << qint64(-1) << QStringLiteral("-0.5");
        row("a whole start resumes there") << QByteArray(R"("startPoint":522240,)") << qint64(522240) << QString();
        row("a whole start written with an exponent") << QByteArray(R"("startPoint":5.2224e5,)") << qint64(522240) << QString();
        row("a whole start written with a fraction") << QByteArray(R"("startPoint":522240.0,)") << qint64(522240) << QString();
        row("the first byte") << QByteArray(R"("startPoint":0,)") << qint64(0) << QString();
        row("no start named: the first byte") << QByteArray() << qint64(0) << QString();
    }
}

void TestBuilders::goAheadStartsAtAByteOfTheFile()
{
    QFETCH(int, cmd);
    QFETCH(int, state);
    QFETCH(QByteArray, start);
    QFETCH(qint64, resumed);
    QFETCH(QString, logged);
    const int kind = cmd == 1100 ? 0 : 1;
    const FileUploadMsg_c mine = addUpload(51, UPLOAD_SENDING, kind);
    FileUploadTable *queue = m_tables->getFileUploadTable();
    RecvProcess_WebDisk recv(m_tables.get());
    QSignalSpy started(&recv, &RecvProcess_WebDisk::signalRecvFileUploadRequest);
    QSignalSpy freed(&recv, &RecvProcess_WebDisk::signalUploadRequestError);
    // Lines of earlier rows would otherwise be counted with those of this reply.
    logrecorder::clear();
    const QByteArray reply = buildReplyPacket(0, 0, 11, cmd, 0, state, "{" + start + R"("fileId":51,"operation":1})");
    recv.slotRecvPackage_WebDisk(reply, reply.size(), 3, 0);

    const FileUploadMsg_c stored = queue->getMsg(mine.localId);
    const QStringList invalid = logrecorder::linesWith(QStringLiteral("服务器给出的上传起始位置无效"));
    // A bad start has to end in one way throughout: no worker, the link handed back once with this
    // row's message, the row failed with its own error code, its position untouched and one log
    // line. The log must not say that the file began to upload.
    if (resumed < 0) {
        QCOMPARE(started.count(), 0);   // no worker: not one chunk goes out
        QCOMPARE(freed.count(), 1);
        QCOMPARE(freed.first().at(1).value<FileUploadMsg_c>().localId, mine.localId);
        QCOMPARE(stored.status, int(UPLOAD_FAILED));
        QCOMPARE(stored.error, RecvProcess_WebDisk::kBadStartPoint);
        QCOMPARE(stored.completeSize, qint64(0));
        QCOMPARE(invalid.size(), 1);
        QVERIFY2(invalid.first().contains(QStringLiteral("fileid=51 startPoint=") + logged), qPrintable(invalid.first()));
        QVERIFY(logrecorder::linesWith(QStringLiteral("文件开始上传")).isEmpty());
        return;
    }
    QCOMPARE(started.count(), 1);
    QCOMPARE(freed.count(), 0);
    QVERIFY(invalid.isEmpty());
    const FileUploadMsg_c handed = started.first().at(0).value<FileUploadMsg_c>();
    QCOMPARE(handed.localId, mine.localId);
    // The message handed to the worker and the row in the queue have to agree on the position,
    // since sending starts from the one and progress is kept in the other.
    QCOMPARE(handed.completeSize, resumed);
    QCOMPARE(stored.completeSize, resumed);
    QCOMPARE(stored.status, int(UPLOAD_SENDING));
}

// The download side: the farm's go-ahead (an accepted file ask) for a 64-bit id starts the
// download of that row, with the size it names, and no other row's.
void TestBuilders::downloadGoAheadStartsTheRowItNames_data()
{
    QTest::addColumn<int>("cmd");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("onoroff");
    QTest::addColumn<QByteArray>("body");   // as the farm writes it
    QTest::addColumn<qint64>("named");
    QTest::addColumn<qint64>("neighbour");
    QTest::addColumn<qint64>("size");
    const qint64 k2p53 = Q_INT64_C(9007199254740992);
    const qint64 kMax = std::numeric_limits<qint64>::max();
    QTest::newRow("go-ahead for 2^53+1")
        << 1200 << 120001 << 0 << QByteArray(R"({"fileId":9007199254740993,"hash":"00","size":5000})")
        << k2p53 + 1 << k2p53 << qint64(5000);
    QTest::newRow("go-ahead for 2^53")
        << 1200 << 120001 << 0 << QByteArray(R"({"fileId":9007199254740992,"hash":"00","size":5000})")
        << k2p53 << k2p53 + 1 << qint64(5000);
    QTest::newRow("go-ahead for 2^53+1 with a size past 2^53")
        << 1200 << 120001 << 0 << QByteArray(R"({"fileId":9007199254740993,"hash":"00","size":9007199254740995})")
        << k2p53 + 1 << k2p53 << Q_INT64_C(9007199254740995);
    // Offline files use another command and state for the same answer. The onoroff value is part
    // of what identifies the row, beside the id and the farm.
    QTest::newRow("offline go-ahead for 2^63-1")
        << 1210 << 3202 << 1 << QByteArray(R"({"fileId":9223372036854775807,"hash":"00","size":5000})")
        << kMax << kMax - 1 << qint64(5000);
    // A size is a whole number: 5000.0 is one; 5000.5 and 1e300 are none (as a go-ahead without a
    // size), never 5000 or 2^63-1.
    QTest::newRow("size written with a fraction")
        << 1200 << 120001 << 0 << QByteArray(R"({"fileId":9007199254740993,"hash":"00","size":5000.0})")
        << k2p53 + 1 << k2p53 << qint64(5000);
    // An unusable size does not stop the go-ahead: the download starts all the same and its size
    // stays 0, as for one whose size is not known.
    QTest::newRow("size with a fraction")
        << 1200 << 120001 << 0 << QByteArray(R"({"fileId":9007199254740993,"hash":"00","size":5000.5})")
        << k2p53 + 1 << k2p53 << qint64(0);
    QTest::newRow("size beyond the 64-bit range")
        << 1200 << 120001 << 0 << QByteArray(R"({"fileId":9007199254740993,"hash":"00","size":1e300})")
        << k2p53 + 1 << k2p53 << qint64(0);
}

// Two rows are already downloading when the reply arrives. The named one has to get a receiving
// thread state and the size; the other keeps no thread, size 0 and status 1.
void TestBuilders::downloadGoAheadStartsTheRowItNames()
{
    QFETCH(int, cmd);
    QFETCH(int, state);
    QFETCH(int, onoroff);
    QFETCH(QByteArray, body);
    QFETCH(qint64, named);
    QFETCH(qint64, neighbour);
    QFETCH(qint64, size);
    // Room for any size: the go-ahead is judged by its id here, not by the test machine's disk.
    DownloadPaths::setFreeSpaceFunction([](const QString &) { return quint64(std::numeric_limits<qint64>::max()); });
    // A failed QCOMPARE returns from the function at once, so the disk-space function is restored
    // by a guard and not by a last line that might not be reached.
    const auto roomBack = qScopeGuard([] { DownloadPaths::setFreeSpaceFunction({}); });
    FileDownloadTable *queue = m_tables->getFileDownloadTable();
    // Adds a row as it is after its ask was sent: status 1 with a serial number. The number and
    // onoroff are written in a second step because addDownload() does not set them.
    const auto downloading = [&](qint64 id, int sn, const QString &name) {
        const int localId = addDownload(id, 1, 1, 3, name);
        FileDownloadMsg_c msg = queue->getMsg(localId);
        msg.onoroff = onoroff;
        msg.sn = sn;
        queue->updateMsg(localId, msg);
        return localId;
    };
    const int mine = downloading(named, 21, QStringLiteral("mine.exr"));
    const int beside = downloading(neighbour, 22, QStringLiteral("beside.exr"));
    RecvProcess_FileDownload recv(m_tables.get());
    QSignalSpy asked(&recv, &RecvProcess_FileDownload::signalRecvFileAsk);
    // The reply carries serial number 21, that of the named row, so number and id point to the
    // same row.
    const QByteArray reply = buildReplyPacket(21, 0, 12, cmd, 0, state, body);
    recv.slotRecvPackage_FileDownload(reply, reply.size(), 3, 0);

    QCOMPARE(asked.count(), 1);
    QCOMPARE(asked.first().at(0).toInt(), mine);
    QVERIFY(queue->getRecvThreadState(named, onoroff, 3) != -1);
    QCOMPARE(queue->getRecvThreadState(neighbour, onoroff, 3), -1);
    QCOMPARE(queue->getMsg(mine).filesize, size);
    QCOMPARE(queue->getMsg(beside).filesize, qint64(0));
    QCOMPARE(queue->getMsg(beside).status, 1);
}

// Lets the real worker run against one readable and one unreadable file. The expected text is the
// published SHA-1 of "abc", so it does not depend on the code under test.
void TestBuilders::backgroundHashing()
{
    FileUploadMsg_c missing = addUpload(61, 1);   // its local file does not exist
    QFile f(m_env->root() + QStringLiteral("/b.max"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("abc");
    f.close();
    FileUploadMsg_c present = addUpload(62, 1);
    // addUpload() points its rows at a.max, which this test does not create; this row is moved to
    // the file just written.
    present.localpath = f.fileName();
    present.createtime = QStringLiteral("2000-01-01 00:00:00");   // the oldest: taken first
    m_tables->getFileUploadTable()->updateMsg(present);
    CalulateFileHash hasher(m_tables.get());
    // A short interval lets several polls fit into the wait further down.
    hasher.setPollInterval(20);
    // Keeps the event loop running while it waits and goes on as soon as the hash is there; the
    // five seconds are only the limit.
    QTRY_COMPARE_WITH_TIMEOUT(m_tables->getFileUploadTable()->getMsg(present.localId).hashText(),
                              QStringLiteral("a9993e364706816aba3e25717850c26c9cd0d89d"), 5000);
    // By now the readable file is done, so this leaves the worker time to reach the unreadable
    // one. Without it the empty hash would prove nothing.
    QTest::qWait(100);
    // A file that cannot be read never gets the digest of empty input; the worker keeps polling.
    QVERIFY(m_tables->getFileUploadTable()->getMsg(missing.localId).hashText().isEmpty());
    QVERIFY(hasher.isPolling());
}

// Starts the tests with a QCoreApplication: there is an event loop for timers and queued signals,
// but no display is needed.
QTEST_GUILESS_MAIN(TestBuilders)
#include "tst_builders.moc"
