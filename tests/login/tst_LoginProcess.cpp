#include "CommonFunc.h"
#include "FakeWorkers.h"
#include "FarmCluster.h"
#include "LogCapture.h"
#include "LoginHandlers.h"
#include "LoginProcess.h"
#include "LoginTable.h"
#include "TickService.h"
#include "Wiring.h"

#include <QTcpServer>
#include <QtTest>

namespace {

// The log lines of the supervisor's farm pushes, as the daily log would get them.
std::optional<QString> pushLine(QtMsgType, const QMessageLogContext &, const QString &message)
{
    if (message.contains(QStringLiteral("禁用农场")) || message.contains(QStringLiteral("农场推送")))
        return QString(message).remove(CommonFunc::logMarker()).remove(QLatin1Char('"'));
    return std::nullopt;
}

} // namespace

// The farm link supervisor against a local farm: five links per farm, each logged in with its
// connect type; back-off; unusable farms; farm pushes; dropping farms stops their threads.
class tst_LoginProcess : public QObject
{
    Q_OBJECT

private:
    struct Rig
    {
        FarmCluster farm;
        LoginTable table;
        qint64 now = 1000;   // the clock of the push meter's tick service
        TickService ticks{[this] { return now; }};
        LoginProcess process{&table, nullptr, &ticks};
        FakeWorker sendUp{&table, 1}, sendDown{&table, 2}, sendDisk{&table, 3};
        QSet<int> webDiskOnline;   // farms whose web-disk link said it logged in
        FakeWorker recvUp{&table, 1}, recvDown{&table, 2}, recvDisk{&table, 3};
        QString code = QStringLiteral("code-for-tests");
        int lateWorker = -1;

        // The link-specific workers in the order join() takes them.
        enum Worker { SendUp, SendDown, SendDisk, RecvUp, RecvDown, RecvDisk, WorkerCount };

        // All but the late one are joined and announced at once; the late one by joinLate().
        explicit Rig(int late = -1)
            : lateWorker(late)
        {
            installLoginHandlers(farm);
            farm.start();
            farm.world().data.insert(QStringLiteral("login.codes"), QStringList{code});
            process.setRetryDelays(100, 200, 400);
            int failed = 0;
            for (int w = 0; w < WorkerCount; ++w) {
                if (w != late)
                    failed += join(w);
            }
            QCOMPARE(failed, 0);
            QObject::connect(&process, &LoginProcess::signalOnlineSet_WebDisk, &process, [this](int farm) { webDiskOnline.insert(farm); });
            table.setBusinessConnected(true);
            table.setBusinessLoggedIn(true);
        }
        ~Rig() { process.slotStopAllLinks(); }

        int joinLate() { return join(lateWorker); }

        // As the start-up does for each worker once its thread announced it: its joins with the
        // supervisor first, then its address to the supervisor (which keeps it, and waits on it
        // before a link logs in and before a dropped link's thread goes).
        int join(int which)
        {
            using SetLink2 = void (FakeWorker::*)(int, int);
            using SetLink1 = void (FakeWorker::*)(int);
            const Qt::ConnectionType a = Qt::AutoConnection;
            LoginProcess *lp = &process;
            switch (which) {
            case SendUp: {
                const int failed = wireTable({
                    wire(lp, &LoginProcess::signalSetLinks_SendProcess_FileUpload, &sendUp, SetLink2(&FakeWorker::slotSetLink), a, "rig"),
                    wire(lp, &LoginProcess::signalSendFileUploadLogin, &sendUp, &FakeWorker::slotFileUploadLogin, a, "rig"),
                    wire(lp, &LoginProcess::signalSetFarmLinkDisconnected, &sendUp, &FakeWorker::slotSetFarmLinkDisconnected, a, "rig"),
                });
                process.slotGetSendProcess_FileUpload(reinterpret_cast<SendProcess_FileUpload *>(&sendUp));
                return failed;
            }
            case SendDown: {
                const int failed = wireTable({
                    wire(lp, &LoginProcess::signalOnlineSet_FileDownload, &sendDown, &FakeWorker::slotOnlineSet_farm, a, "rig"),
                    wire(lp, &LoginProcess::signalOfflineSet_FileDownload, &sendDown, &FakeWorker::slotOfflineSet_farm, a, "rig"),
                    wire(lp, &LoginProcess::signalOnlineSet_business, &sendDown, &FakeWorker::slotOnlineSet_business, a, "rig"),
                    wire(lp, &LoginProcess::signalOfflineSet_business, &sendDown, &FakeWorker::slotOfflineSet_business, a, "rig"),
                    wire(lp, &LoginProcess::signalSetLinks_SendProcess_FileDownload, &sendDown, SetLink1(&FakeWorker::slotSetLink), a, "rig"),
                    wire(lp, &LoginProcess::signalSendFileDownLoadLogin, &sendDown, &FakeWorker::slotFileDownLoadLogin, a, "rig"),
                    wire(lp, &LoginProcess::signalSetFarmLinkDisconnected, &sendDown, &FakeWorker::slotSetFarmLinkDisconnected, a, "rig"),
                });
                process.slotGetSendProcess_FileDownload(reinterpret_cast<SendProcess_FileDownload *>(&sendDown));
                return failed;
            }
            case SendDisk: {
                const int failed = wireTable({
                    wire(lp, &LoginProcess::signalOnlineSet_FileUpload, &sendDisk, &FakeWorker::slotOnlineSet_farm, a, "rig"),
                    wire(lp, &LoginProcess::signalOnlineSet_WebDisk, &sendDisk, &FakeWorker::slotOnlineSet_farm, a, "rig"),
                    wire(lp, &LoginProcess::signalOfflineSet_FileUpload, &sendDisk, &FakeWorker::slotOfflineSet_farm, a, "rig"),
                    wire(lp, &LoginProcess::signalOnlineSet_business, &sendDisk, &FakeWorker::slotOnlineSet_business, a, "rig"),
                    wire(lp, &LoginProcess::signalOfflineSet_business, &sendDisk, &FakeWorker::slotOfflineSet_business, a, "rig"),
                    wire(lp, &LoginProcess::signalSetLinks_SendProcess_WebDisk, &sendDisk, SetLink1(&FakeWorker::slotSetLink), a, "rig"),
                    wire(lp, &LoginProcess::signalSendFileDiskLogin, &sendDisk, &FakeWorker::slotFileDiskLogin, a, "rig"),
                    wire(lp, &LoginProcess::signalSetFarmLinkDisconnected, &sendDisk, &FakeWorker::slotSetFarmLinkDisconnected, a, "rig"),
                });
                process.slotGetSendProcess_WebDisk(reinterpret_cast<SendProcess_WebDisk *>(&sendDisk));
                return failed;
            }
            case RecvUp: {
                const int failed = wireTable({
                    wire(lp, &LoginProcess::signalSetLinks_RecvProcess_FileUpload, &recvUp, SetLink2(&FakeWorker::slotSetLink), a, "rig"),
                    wire(lp, &LoginProcess::signalSetFarmLinkDisconnected, &recvUp, &FakeWorker::slotSetFarmLinkDisconnected, a, "rig"),
                    wire(&recvUp, &FakeWorker::signalRecvLoginData_FileUpload, lp, &LoginProcess::slotReceiveLoginData_FileUpload, a, "rig"),
                });
                process.slotGetRecvProcess_FileUpload(reinterpret_cast<RecvProcess_FileUpload *>(&recvUp));
                return failed;
            }
            case RecvDown: {
                const int failed = wireTable({
                    wire(lp, &LoginProcess::signalOfflineSet_FileDownload, &recvDown, &FakeWorker::slotOfflineSet_farm, a, "rig"),
                    wire(lp, &LoginProcess::signalOfflineSet_business, &recvDown, &FakeWorker::slotOfflineSet_business, a, "rig"),
                    wire(lp, &LoginProcess::signalSetLinks_RecvProcess_FileDownload, &recvDown, SetLink1(&FakeWorker::slotSetLink), a, "rig"),
                    wire(lp, &LoginProcess::signalSetFarmLinkDisconnected, &recvDown, &FakeWorker::slotSetFarmLinkDisconnected, a, "rig"),
                    wire(&recvDown, &FakeWorker::signalRecvLoginData_FileDownload, lp, &LoginProcess::slotReceiveLoginData_FileDownload, a, "rig"),
                });
                process.slotGetRecvProcess_FileDownload(reinterpret_cast<RecvProcess_FileDownload *>(&recvDown));
                return failed;
            }
            case RecvDisk: {
                const int failed = wireTable({
                    wire(lp, &LoginProcess::signalSetLinks_RecvProcess_WebDisk, &recvDisk, SetLink1(&FakeWorker::slotSetLink), a, "rig"),
                    wire(lp, &LoginProcess::signalSetFarmLinkDisconnected, &recvDisk, &FakeWorker::slotSetFarmLinkDisconnected, a, "rig"),
                    wire(&recvDisk, &FakeWorker::signalRecvLoginData_WebDisk, lp, &LoginProcess::slotReceiveLoginData_WebDisk, a, "rig"),
                });
                process.slotGetRecvProcess_WebDisk(reinterpret_cast<RecvProcess_WebDisk *>(&recvDisk));
                return failed;
            }
            default:
                return 0;
            }
        }

        FarmLogin_c farmRow(int id, bool usable = true) const
        {
            FarmLogin_c f;
            f.farmID = id;
            f.IP_U = f.IP_D = f.IP_W = QStringLiteral("127.0.0.1");
            const FarmPorts p = const_cast<FarmCluster &>(farm).ports();
            f.PORT_U = p.upload;
            f.PORT_D = p.download;
            f.PORT_W = p.webDisk;
            f.isUsable = usable;
            return f;
        }
        RecvLogin_c login(const QList<FarmLogin_c> &rows) const
        {
            RecvLogin_c r;
            r.uuid = code;
            r.rows = rows;
            return r;
        }
        bool allLoggedIn(int farmId)
        {
            const QList<int> indexes = table.getUploadLinkIndexes(farmId);
            if (indexes.size() != 3)
                return false;
            for (int index : indexes) {
                if (!table.isLoggedIn_FileUpload(farmId, index))
                    return false;
            }
            return table.isLoggedIn_FileDownload(farmId) && table.isLoggedIn_WebDisk(farmId);
        }
    };

    static QList<ReceivedFrame> linkLogins(FarmServer &server) { return server.framesFor(10, 1001); }

private slots:
    void initTestCase();
    void wiringMatchesByName();
    void fiveLinksPerFarmLogIn_data();
    void fiveLinksPerFarmLogIn();
    void refusedLoginBacksOff();
    void lostLinkReconnectsWithBackOff();
    void noRetryWithoutBusinessLogin();
    void unusableFarmNeverConnects();
    void farmWithoutAnIdIsNoFarm();
    void farmPushes();
    void disablesOfUnheldFarmsAreCounted();
    void farmsBeyondTheBoundAreDropped_data();
    void farmsBeyondTheBoundAreDropped();
    void secondLoginReplacesLinks();
    void newerWordOnAFarmWins_data();
    void newerWordOnAFarmWins();
    void stopAllLinksLeavesNoThread();
    void builderAnnouncedLateHearsTheBusinessIsOnline_data();
    void builderAnnouncedLateHearsTheBusinessIsOnline();
    void linksMadeBeforeTheirWorkersLogInOnceTheyCome_data();
    void linksMadeBeforeTheirWorkersLogInOnceTheyCome();
};

void tst_LoginProcess::initTestCase()
{
    registerLoginRecordMetaTypes();
}

void tst_LoginProcess::wiringMatchesByName()
{
    // The stand-ins have none of the builders' pair signals; every link connection, made with
    // the real link objects' names, must succeed.
    Rig rig;
    const int before = rig.process.wiringFailures();
    rig.process.initFarms(rig.login({rig.farmRow(5)}));
    QTRY_VERIFY_WITH_TIMEOUT(rig.allLoggedIn(5), 10000);
    QCOMPARE(rig.process.wiringFailures(), before);
}

void tst_LoginProcess::fiveLinksPerFarmLogIn_data()
{
    QTest::addColumn<int>("farms");
    QTest::newRow("one farm") << 1;
    QTest::newRow("three farms") << 3;
}

void tst_LoginProcess::fiveLinksPerFarmLogIn()
{
    QFETCH(int, farms);
    Rig rig;
    QList<FarmLogin_c> rows;
    for (int i = 0; i < farms; ++i)
        rows << rig.farmRow(10 + i);
    rig.process.initFarms(rig.login(rows));
    QCOMPARE(rig.process.linkThreadCount(), 5 * farms);
    for (int i = 0; i < farms; ++i)
        QTRY_VERIFY_WITH_TIMEOUT(rig.allLoggedIn(10 + i), 10000);

    // Every link logged in with the business code and its own connect type.
    const struct { FarmServer *server; int type; int count; } expected[] = {
        {&rig.farm.upload(), 1, 3}, {&rig.farm.download(), 2, 1}, {&rig.farm.webDisk(), 3, 1}};
    for (const auto &e : expected) {
        const QList<ReceivedFrame> frames = linkLogins(*e.server);
        QCOMPARE(frames.size(), e.count * farms);
        for (const ReceivedFrame &f : frames) {
            QVERIFY(f.checkOk);
            QCOMPARE(f.json().value(QStringLiteral("connectType")).toInt(), e.type);
            QCOMPARE(f.json().value(QStringLiteral("code")).toString(), rig.code);
        }
    }
    // Indexes are unique across farms; the schedulers heard each farm come online.
    QSet<int> indexes;
    for (int i = 0; i < farms; ++i) {
        for (int index : rig.table.getUploadLinkIndexes(10 + i))
            indexes.insert(index);
    }
    QCOMPARE(indexes.size(), 3 * farms);
    QTRY_VERIFY_WITH_TIMEOUT(rig.sendDown.onlineFarms.contains(10), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(rig.sendDisk.onlineFarms.contains(10), 20000);   // upload online goes to the web-disk builder
    QTRY_VERIFY_WITH_TIMEOUT(rig.webDiskOnline.contains(10), 20000);          // so does the web-disk link's own login
}

void tst_LoginProcess::refusedLoginBacksOff()
{
    Rig rig;
    rig.code = QStringLiteral("unknown-code");   // the file servers refuse it
    // The delay waited before each login: the back-off's choice, not the machine's speed.
    QList<int> waited;
    connect(&rig.process, &LoginProcess::signalSendFileDownLoadLogin, this,
            [&](QString, int) { waited << rig.process.loginRetryDelay(1); });
    rig.process.initFarms(rig.login({rig.farmRow(20)}));
    // First login at connect, then retries after 100, 200, 400, 400 ms.
    QTRY_VERIFY_WITH_TIMEOUT(waited.size() >= 5, 30000);
    QCOMPARE(waited.mid(0, 5), (QList<int>{0, 100, 200, 400, 400}));
    QTRY_VERIFY_WITH_TIMEOUT(linkLogins(rig.farm.download()).size() >= 5, 10000);
    QVERIFY(rig.table.isConnected_FileDownload(20));
    QVERIFY(!rig.table.isLoggedIn_FileDownload(20));
    QVERIFY(rig.sendDown.onlineFarms.isEmpty());
}

void tst_LoginProcess::lostLinkReconnectsWithBackOff()
{
    Rig rig;
    // A download server that refuses at first: nothing listens on its port.
    QTcpServer placeholder;
    QVERIFY(placeholder.listen(QHostAddress::LocalHost, 0));
    const quint16 port = placeholder.serverPort();
    placeholder.close();
    FarmLogin_c row = rig.farmRow(30);
    row.PORT_D = port;
    QList<int> waited;
    connect(&rig.process, QOverload<QHostAddress, int, int, int, farmLinkType_e>::of(&LoginProcess::signalConnectToServer_FileDownload),
            this, [&](QHostAddress, int, int, int, farmLinkType_e) { waited << rig.process.connectRetryDelay(1); });
    rig.process.initFarms(rig.login({row}));
    QTRY_VERIFY_WITH_TIMEOUT(waited.size() >= 5, 30000);
    // Gaps grow 100, 200, 400 and then stay at 400.
    QCOMPARE(waited.mid(0, 5), (QList<int>{0, 100, 200, 400, 400}));
    // The other kinds were not disturbed: the farm's upload links are logged in.
    QTRY_VERIFY_WITH_TIMEOUT(rig.table.isLoggedIn_WebDisk(30), 10000);
}

void tst_LoginProcess::noRetryWithoutBusinessLogin()
{
    Rig rig;
    rig.table.setBusinessConnected(false);
    QTcpServer placeholder;
    QVERIFY(placeholder.listen(QHostAddress::LocalHost, 0));
    FarmLogin_c row = rig.farmRow(31);
    row.PORT_W = placeholder.serverPort();
    placeholder.close();
    int attempts = 0;
    connect(&rig.process, QOverload<QHostAddress, int, int, int, farmLinkType_e>::of(&LoginProcess::signalConnectToServer_WebDisk),
            this, [&](QHostAddress, int, int, int, farmLinkType_e) { ++attempts; });
    rig.process.initFarms(rig.login({row}));
    QTRY_COMPARE_WITH_TIMEOUT(attempts, 1, 20000);
    QTest::qWait(600);
    QCOMPARE(attempts, 1);
}

void tst_LoginProcess::unusableFarmNeverConnects()
{
    Rig rig;
    int attempts = 0;
    connect(&rig.process, QOverload<QHostAddress, int, int, int, farmLinkType_e>::of(&LoginProcess::signalConnectToServer_FileUpload),
            this, [&](QHostAddress, int, int, int, farmLinkType_e) { ++attempts; });
    FarmLogin_c empty = rig.farmRow(41);
    empty.IP_U.clear();   // an address missing: refused, the others unaffected
    rig.process.initFarms(rig.login({rig.farmRow(40, false), empty}));
    QCOMPARE(rig.process.linkThreadCount(), 10);
    QTRY_VERIFY_WITH_TIMEOUT(rig.table.isLoggedIn_FileDownload(41), 20000);
    QTest::qWait(300);
    QCOMPARE(attempts, 0);
    QVERIFY(!rig.table.isConnected_FileDownload(40));
    QVERIFY(rig.farm.upload().sessions().isEmpty());
}

// A login row naming no farm (no farmID, read as -1, or a negative one) gets no links: it would
// be the farm of every entry and order that names none.
void tst_LoginProcess::farmWithoutAnIdIsNoFarm()
{
    Rig rig;
    FarmLogin_c unnamed = rig.farmRow(0);
    unnamed.farmID = FarmLogin_c().farmID;
    rig.process.initFarms(rig.login({unnamed, rig.farmRow(-3), rig.farmRow(42)}));
    QCOMPARE(rig.table.getFarmIds(), QList<int>{42});
    QCOMPARE(rig.process.linkThreadCount(), 5);
    QTRY_VERIFY_WITH_TIMEOUT(rig.allLoggedIn(42), 10000);
    QVERIFY(rig.table.getUploadLinkIndexes(-1).isEmpty());
}

void tst_LoginProcess::farmPushes()
{
    Rig rig;
    rig.process.initFarms(rig.login({rig.farmRow(50)}));
    QTRY_VERIFY_WITH_TIMEOUT(rig.allLoggedIn(50), 10000);
    const QList<int> before = rig.table.getUploadLinkIndexes(50);

    const auto push = [&](int cmd, const FarmLogin_c &row) {
        QJsonObject obj{{QStringLiteral("farmID"), row.farmID}, {QStringLiteral("IP_U"), row.IP_U},
                        {QStringLiteral("IP_D"), row.IP_D}, {QStringLiteral("IP_W"), row.IP_W},
                        {QStringLiteral("PORT_U"), row.PORT_U}, {QStringLiteral("PORT_D"), row.PORT_D},
                        {QStringLiteral("PORT_W"), row.PORT_W}, {QStringLiteral("isUsable"), row.isUsable ? 1 : 0}};
        rig.process.slotRecvSystemData(buildReplyPacket(0, 0, 20, cmd, 0, 0, QJsonDocument(obj).toJson()));
    };
    // Enable a new farm: five new links log in.
    push(2010, rig.farmRow(51));
    QTRY_VERIFY_WITH_TIMEOUT(rig.allLoggedIn(51), 10000);
    QCOMPARE(rig.process.linkThreadCount(), 10);
    // Re-describe farm 50: its old links go, new ones with new indexes log in.
    push(2012, rig.farmRow(50));
    QTRY_VERIFY_WITH_TIMEOUT(rig.allLoggedIn(50), 10000);
    const QList<int> after = rig.table.getUploadLinkIndexes(50);
    for (int index : after)
        QVERIFY(!before.contains(index));
    QVERIFY(rig.sendUp.detachedFarms.contains(50));
    // Disable farm 51: detached, offline, threads gone, no retries later.
    push(2011, rig.farmRow(51));
    QVERIFY(!rig.table.getFarmIds().contains(51));
    QCOMPARE(rig.process.linkThreadCount(), 5);
    QTRY_VERIFY_WITH_TIMEOUT(rig.sendDown.offlineFarms.contains(51), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(rig.sendDisk.offlineFarms.contains(51), 20000);
    // Other module-20 commands leave the farms alone.
    rig.process.slotRecvSystemData(buildReplyPacket(0, 0, 20, 2013, 0, 0, QByteArray("{\"farmID\":50}")));
    QCOMPARE(rig.table.getFarmIds(), QList<int>{50});
    // A push without an object acts on farm -1 and drops nothing.
    rig.process.slotRecvSystemData(buildReplyPacket(0, 0, 20, 2011, 0, 0, QByteArray("not json")));
    QCOMPARE(rig.table.getFarmIds(), QList<int>{50});
}

// A flood of disable pushes for a farm the client does not hold: a few lines a second and the
// count of the rest, the farm dropped once (not once a push: its queued calls and the download
// queue's database work are what held the replies after such a flood up); a farm it holds keeps
// its own line and is dropped.
void tst_LoginProcess::disablesOfUnheldFarmsAreCounted()
{
    Rig rig;
    rig.process.initFarms(rig.login({rig.farmRow(50)}));
    QTRY_VERIFY_WITH_TIMEOUT(rig.allLoggedIn(50), 10000);
    rig.now = 1000;
    const LogCapture pushes(LogCapture::PassOn::All, pushLine);
    QSignalSpy offlineDownloads(&rig.process, &LoginProcess::signalOfflineSet_FileDownload);
    QSignalSpy offlineUploads(&rig.process, &LoginProcess::signalOfflineSet_FileUpload);
    QSignalSpy detaches(&rig.process, &LoginProcess::signalSetFarmLinkDisconnected);
    const auto disable = [&](int farmId) {
        rig.process.slotRecvSystemData(
            buildReplyPacket(0, 0, 20, 2011, 0, 0, "{\"farmID\":" + QByteArray::number(farmId) + "}"));
    };

    constexpr int kPushes = 5000;
    for (int i = 0; i < kPushes; ++i)
        disable(99);
    QStringList lines = pushes.lines();
    QCOMPARE(lines.count(QStringLiteral("收到禁用农场：99")), ReplyLogMeter::kLinesPerSecond);
    QCOMPARE(lines.size(), ReplyLogMeter::kLinesPerSecond);
    // The farm's drop, once: its detach and both offline signals.
    QCOMPARE(rig.process.unheldFarmDrops(), 1);
    QCOMPARE(offlineDownloads.count(), 1);
    QCOMPARE(offlineUploads.count(), 1);
    QCOMPARE(detaches.count(), 1);
    QCOMPARE(offlineDownloads.first().first().toInt(), 99);
    // Once the second is over the rest go out as one count, without a push to bring them; then
    // the meter's tick stops.
    const QString count = QStringLiteral("未逐条记录的农场推送：module=20 cmd=2011 共%1个").arg(kPushes - ReplyLogMeter::kLinesPerSecond);
    const auto tickAt = [&rig](qint64 at) {
        rig.now = at;
        rig.ticks.runDue();
        QCoreApplication::sendPostedEvents();
    };
    tickAt(1000 + ReplyLogMeter::kSecondMs - 1);
    QCOMPARE(pushes.lines().count(count), 0);
    tickAt(1000 + ReplyLogMeter::kSecondMs);
    QCOMPARE(pushes.lines().count(count), 1);
    QCOMPARE(pushes.lines().size(), ReplyLogMeter::kLinesPerSecond + 1);
    QCOMPARE(rig.ticks.nextDue(), qint64(-1));
    // The held farm is untouched by all that; its own disable keeps its line and drops it.
    QCOMPARE(rig.table.getFarmIds(), QList<int>{50});
    QCOMPARE(rig.process.linkThreadCount(), 5);
    disable(50);
    QCOMPARE(pushes.lines().count(QStringLiteral("收到禁用农场：50")), 1);
    QVERIFY(!rig.table.getFarmIds().contains(50));
    QCOMPARE(rig.process.linkThreadCount(), 0);
    QCOMPARE(offlineDownloads.count(), 2);
    QCOMPARE(detaches.count(), 2);
    QCOMPARE(rig.process.unheldFarmDrops(), 1);
    // A new session's first disable of a farm it never held takes the drop again.
    rig.process.initFarms(rig.login({rig.farmRow(51)}));
    const int detachesBefore = detaches.count();
    disable(99);
    disable(99);
    QCOMPARE(rig.process.unheldFarmDrops(), 2);
    QCOMPARE(detaches.count(), detachesBefore + 1);
}

void tst_LoginProcess::farmsBeyondTheBoundAreDropped_data()
{
    QTest::addColumn<bool>("byPush");
    QTest::newRow("enable pushes") << true;
    QTest::newRow("one login reply") << false;
}

// A farm list names a few farms: farms beyond the bound get no links (five threads each), pushed
// one by one or named by one reply; a farm already held is still re-described when the table is
// full. The farms have no addresses: their links start and never connect.
void tst_LoginProcess::farmsBeyondTheBoundAreDropped()
{
    QFETCH(bool, byPush);
    Rig rig;
    constexpr int kNamed = LoginProcess::kMaxFarms + 40;
    const auto row = [](int id) {
        FarmLogin_c f;
        f.farmID = id;
        return f;
    };
    const auto push = [&](int cmd, int id) {
        rig.process.slotRecvSystemData(buildReplyPacket(0, 0, 20, cmd, 0, 0, QByteArray("{\"farmID\":") + QByteArray::number(id) + "}"));
    };
    if (byPush) {
        for (int id = 1000; id < 1000 + kNamed; ++id)
            push(2010, id);
    } else {
        QList<FarmLogin_c> rows;
        for (int id = 1000; id < 1000 + kNamed; ++id)
            rows.append(row(id));
        rig.process.initFarms(rig.login(rows));
    }
    QCOMPARE(rig.table.getFarmIds().size(), LoginProcess::kMaxFarms);
    QCOMPARE(rig.process.linkThreadCount(), 5 * LoginProcess::kMaxFarms);
    QVERIFY(rig.table.getFarmIds().contains(1000));
    QVERIFY(!rig.table.getFarmIds().contains(1000 + LoginProcess::kMaxFarms));
    // Full: a farm held is described anew in its place, a new one is still dropped.
    const QList<int> before = rig.table.getUploadLinkIndexes(1000);
    push(2012, 1000);
    QVERIFY(rig.table.getUploadLinkIndexes(1000) != before);
    push(2010, 5000);
    QVERIFY(!rig.table.getFarmIds().contains(5000));
    QCOMPARE(rig.process.linkThreadCount(), 5 * LoginProcess::kMaxFarms);
    // A disable makes room again.
    push(2011, 1001);
    push(2010, 5000);
    QVERIFY(rig.table.getFarmIds().contains(5000));
    QCOMPARE(rig.table.getFarmIds().size(), LoginProcess::kMaxFarms);
    QCOMPARE(rig.process.linkThreadCount(), 5 * LoginProcess::kMaxFarms);
}

void tst_LoginProcess::secondLoginReplacesLinks()
{
    Rig rig;
    rig.process.initFarms(rig.login({rig.farmRow(60)}));
    QTRY_VERIFY_WITH_TIMEOUT(rig.allLoggedIn(60), 10000);
    const QList<int> first = rig.table.getUploadLinkIndexes(60);
    rig.process.initFarms(rig.login({rig.farmRow(60)}));
    QCOMPARE(rig.process.linkThreadCount(), 5);
    QTRY_VERIFY_WITH_TIMEOUT(rig.allLoggedIn(60), 10000);
    QCOMPARE(rig.table.getUploadLinkIndexes(60).first(), first.last() + 1);
    // The dropped links' connections are closed on the server side too.
    QTRY_COMPARE_WITH_TIMEOUT(rig.farm.upload().sessions().size(), 3, 10000);
}

void tst_LoginProcess::newerWordOnAFarmWins_data()
{
    QTest::addColumn<bool>("pushAfterReply");
    QTest::newRow("push after the login reply") << true;
    QTest::newRow("login reply after the push") << false;
}

// The farms' addresses come from whichever came last, the login reply or a push: a push that
// follows the reply moves the links even when the rows handed over are the reply's.
void tst_LoginProcess::newerWordOnAFarmWins()
{
    QFETCH(bool, pushAfterReply);
    Rig rig;
    FarmServer upload(FarmRole::Upload, nullptr, rig.farm.worldPtr());
    FarmServer download(FarmRole::Download, nullptr, rig.farm.worldPtr());
    FarmServer disk(FarmRole::WebDisk, nullptr, rig.farm.worldPtr());
    for (FarmServer *s : {&upload, &download, &disk}) {
        installLoginHandlers(*s);
        QVERIFY(s->listen(0));
    }
    FarmLogin_c moved = rig.farmRow(80);
    moved.PORT_U = upload.serverPort();
    moved.PORT_D = download.serverPort();
    moved.PORT_W = disk.serverPort();
    const QJsonObject pushed{{QStringLiteral("farmID"), 80}, {QStringLiteral("IP_U"), moved.IP_U}, {QStringLiteral("IP_D"), moved.IP_D},
                             {QStringLiteral("IP_W"), moved.IP_W}, {QStringLiteral("PORT_U"), moved.PORT_U},
                             {QStringLiteral("PORT_D"), moved.PORT_D}, {QStringLiteral("PORT_W"), moved.PORT_W},
                             {QStringLiteral("isUsable"), 1}};
    const QByteArray reply = buildReplyPacket(1, 0, 255, 1, 0, 0, QByteArray("{}"));
    const QByteArray push = buildReplyPacket(0, 0, 20, 2012, 0, 0, QJsonDocument(pushed).toJson());
    if (pushAfterReply) {
        rig.process.slotRecvLoginData(reply, reply.size());
        rig.process.slotRecvSystemData(push);
    } else {
        rig.process.slotRecvSystemData(push);
        rig.process.slotRecvLoginData(reply, reply.size());
    }
    // The rows the login reply named: farm 80 at the first ports.
    rig.process.initFarms(rig.login({rig.farmRow(80)}));
    QTRY_VERIFY_WITH_TIMEOUT(rig.allLoggedIn(80), 10000);
    QCOMPARE(rig.table.getFarmLogin(80).PORT_D, pushAfterReply ? moved.PORT_D : rig.farmRow(80).PORT_D);
    QTRY_COMPARE_WITH_TIMEOUT(download.sessions().size(), pushAfterReply ? 1 : 0, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(rig.farm.download().sessions().size(), pushAfterReply ? 0 : 1, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(upload.sessions().size(), pushAfterReply ? 3 : 0, 20000);
}

void tst_LoginProcess::stopAllLinksLeavesNoThread()
{
    QList<QPointer<QThread>> threads;
    {
        Rig rig;
        rig.process.initFarms(rig.login({rig.farmRow(70), rig.farmRow(71)}));
        QTRY_VERIFY_WITH_TIMEOUT(rig.allLoggedIn(70) && rig.allLoggedIn(71), 10000);
        for (QThread *t : rig.process.findChildren<QThread *>())
            threads << t;
        rig.process.slotStopAllLinks();
        QCOMPARE(rig.process.linkThreadCount(), 0);
        QVERIFY(rig.table.getFarmIds().isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(rig.farm.upload().sessions().size(), 0, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(rig.farm.download().sessions().size(), 0, 10000);
    }
    // Every link thread has ended and its thread object is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const QPointer<QThread> &t : threads)
        QVERIFY(!t || t->isFinished());
}


void tst_LoginProcess::builderAnnouncedLateHearsTheBusinessIsOnline_data()
{
    QTest::addColumn<QString>("before");   // what the session said before the builder was announced
    QTest::addColumn<int>("heard");        // how often the builder then heard "online" in all
    QTest::newRow("online") << QStringLiteral("online") << 2;
    QTest::newRow("online, then offline") << QStringLiteral("online offline") << 1;
    QTest::newRow("nothing yet") << QString() << 0;
}

// Start-up joins a builder once its thread announces it; under load that can come after the
// business login. A builder that never heard "online" dropped every login of its links.
void tst_LoginProcess::builderAnnouncedLateHearsTheBusinessIsOnline()
{
    QFETCH(QString, before);
    QFETCH(int, heard);
    Rig rig;
    for (const QString &word : before.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (word == QLatin1String("online"))
            rig.process.slotOnlineSet_business();
        else
            rig.process.slotOfflineSet_business();
    }
    rig.process.slotGetSendProcess_WebDisk(reinterpret_cast<SendProcess_WebDisk *>(&rig.sendDisk));
    QCOMPARE(rig.sendDisk.businessOnline, heard);
    QCOMPARE(rig.sendDown.businessOnline, heard);   // every builder hears it again: harmless
}

void tst_LoginProcess::linksMadeBeforeTheirWorkersLogInOnceTheyCome_data()
{
    QTest::addColumn<int>("late");
    QTest::addColumn<int>("kind");   // the link kind it serves: 1 upload, 2 download, 3 web disk
    QTest::newRow("upload builder") << int(Rig::SendUp) << 1;
    QTest::newRow("download builder") << int(Rig::SendDown) << 2;
    QTest::newRow("web-disk builder") << int(Rig::SendDisk) << 3;
    QTest::newRow("upload receiver") << int(Rig::RecvUp) << 1;
    QTest::newRow("download receiver") << int(Rig::RecvDown) << 2;
    QTest::newRow("web-disk receiver") << int(Rig::RecvDisk) << 3;
}

// A builder or receiver whose thread started late is joined and announced after the login, once
// its kind's links exist: what they were told before reached nobody. They log in all the same,
// each once, and the other kinds never wait for it.
void tst_LoginProcess::linksMadeBeforeTheirWorkersLogInOnceTheyCome()
{
    QFETCH(int, late);
    QFETCH(int, kind);
    Rig rig(late);
    rig.process.slotOnlineSet_business();
    rig.process.initFarms(rig.login({rig.farmRow(5)}));
    const auto made = [&rig, kind] {
        if (kind == 2)
            return rig.table.getIOByTcp_FileDownload(5) != nullptr;
        if (kind == 3)
            return rig.table.getIOByTcp_WebDisk(5) != nullptr;
        const QList<int> indexes = rig.table.getUploadLinkIndexes(5);
        for (int index : indexes) {
            if (!rig.table.getIOByTcp_FileUpload(5, index))
                return false;
        }
        return indexes.size() == 3;
    };
    const auto othersLoggedIn = [&rig, kind] {
        bool up = true;
        for (int index : rig.table.getUploadLinkIndexes(5))
            up = up && rig.table.isLoggedIn_FileUpload(5, index);
        return (kind == 1 || up) && (kind == 2 || rig.table.isLoggedIn_FileDownload(5))
               && (kind == 3 || rig.table.isLoggedIn_WebDisk(5));
    };
    QTRY_VERIFY_WITH_TIMEOUT(made() && othersLoggedIn(), 10000);
    QCOMPARE(rig.joinLate(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(rig.allLoggedIn(5), 10000);
    const struct { FarmServer *server; int count; } expected[] = {
        {&rig.farm.upload(), 3}, {&rig.farm.download(), 1}, {&rig.farm.webDisk(), 1}};
    for (const auto &e : expected)
        QCOMPARE(linkLogins(*e.server).size(), e.count);
}

QTEST_GUILESS_MAIN(tst_LoginProcess)
#include "tst_LoginProcess.moc"
