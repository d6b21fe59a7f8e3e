// The local farm's project lists byte for byte: the project list's paging, sort and filters
// (247/860), a project's detail and its failure (247/862), the demo world's projects and the
// operator account. Expected frames are written out by hand (header words big-endian: magic,
// length = 28 + body, sn, type, module, command, 64-bit value, state; then the body).

#include "BusinessHandlers.h"
#include "FarmServer.h"
#include "LoginHandlers.h"
#include "PackageHead.h"
#include "ProjectHandlers.h"
#include "RawFrameClient.h"
#include "TempEnv.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

// Builds one stored project with just the fields that the lists sort, filter and print. There is
// no owner field and no order count, though replies show an orderCount of 0.
QVariantMap row(const char *number, int status, int renderType, const char *created)
{
    QVariantMap r;
    r.insert(QStringLiteral("PROJECT_SEQ_ID"), QString::fromUtf8(number));
    // The explicit QString keeps the value a string even where QStringBuilder is switched on and +
    // yields an expression object.
    r.insert(QStringLiteral("PROJECT_NAME"), QString(QStringLiteral("片") + QString::fromUtf8(number)));
    r.insert(QStringLiteral("STATUS"), status);
    r.insert(QStringLiteral("RENDER_TYPE"), renderType);
    r.insert(QStringLiteral("CREATE_TIME"), QString::fromUtf8(created));
    return r;
}

// Skips the 36 header bytes. An empty frame or a body that isn't a JSON object gives an empty
// object, so later comparisons fail instead of crashing.
QJsonObject bodyOf(const QByteArray &frame)
{
    return QJsonDocument::fromJson(frame.mid(36)).object();
}

// Keeps the order of the reply, which is what the sort cases compare.
QStringList numbersOf(const QJsonObject &reply)
{
    QStringList out;
    for (const QJsonValue &v : reply.value(QStringLiteral("rows")).toArray())
        out << v.toObject().value(QStringLiteral("PROJECT_SEQ_ID")).toString();
    return out;
}

} // namespace

// Tests one Business server in isolation, without a cluster. Replies are checked in two ways:
// whole frames where every byte counts, and only the order of numbers and the total where many
// filters have to be covered.
class tst_FarmProjects : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void goldenReplies_data();
    void goldenReplies();
    void listQueries_data();
    void listQueries();
    void demoWorldPages();
    void operatorLogsInAsUserType5();

private:
    TempEnv m_env;
    // Both are made in init() and deleted in cleanup(), once for each data row.
    FarmServer *m_server = nullptr;
    RawFrameClient *m_client = nullptr;
};

void tst_FarmProjects::init()
{
    m_server = new FarmServer(FarmRole::Business);
    // A small world of four projects; the demo world is tested on its own.
    m_server->world().data.insert(QStringLiteral("business.projects"),
                                  QVariantList{row("P1", 1, 2, "2024-01-02 09:00:00"), row("P2", 2, 1, "2024-02-03 09:00:00"),
                                               row("P3", 1, 1, "2024-03-04 09:00:00"), row("P10", 1, 2, "2023-12-30 09:00:00")});
    installLoginHandlers(*m_server);
    installBusinessHandlers(*m_server);
    // Port 0 asks for any free port; the client then reads the real one from serverPort().
    QVERIFY(m_server->listen(0));
    m_client = new RawFrameClient;
    QVERIFY(m_client->connectTo(m_server->serverPort()));
}

void tst_FarmProjects::cleanup()
{
    // The client goes first, so its connection ends while the server still exists.
    delete m_client;
    delete m_server;
}

void tst_FarmProjects::goldenReplies_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("reply");
    // Numbers sort by value: P10 after P3.
    QTest::newRow("860 page 2 of 2, by number descending")
        << buildRequestPacket(247, 860, R"({"targetId":"-1","page":2,"pageSize":3,"column":"PROJECT_SEQ_ID","desc":"desc"})", 41)
        << golden("11121314" "000000eb" "00000029" "00000000" "000000f7" "0000035c" "0000000000000000" "00000000",
                  R"({"page":2,"rows":[{"CREATE_TIME":"2024-01-02 09:00:00","PROJECT_NAME":"片P1","PROJECT_SEQ_ID":"P1","RENDER_TYPE":2,"STATUS":1,"orderCount":0}],"runProjectNum":3,"stopProjectNum":1,"targetId":"-1","total":4})");
    // The status filter cuts total to 1, but runProjectNum and stopProjectNum stay at 3 and 1:
    // they count the projects regardless of that filter.
    QTest::newRow("860 ended only")
        << buildRequestPacket(247, 860, R"({"targetId":"-1","status":"2","page":1,"pageSize":10})", 42)
        << golden("11121314" "000000eb" "0000002a" "00000000" "000000f7" "0000035c" "0000000000000000" "00000000",
                  R"({"page":1,"rows":[{"CREATE_TIME":"2024-02-03 09:00:00","PROJECT_NAME":"片P2","PROJECT_SEQ_ID":"P2","RENDER_TYPE":1,"STATUS":2,"orderCount":0}],"runProjectNum":3,"stopProjectNum":1,"targetId":"-1","total":1})");
    QTest::newRow("862 detail")
        << buildRequestPacket(247, 862, R"({"targetId":"-1","project_seq_id":"P3"})", 43)
        << golden("11121314" "000000bd" "0000002b" "00000000" "000000f7" "0000035e" "0000000000000000" "00000000",
                  R"({"detail":"","rows":[{"CREATE_TIME":"2024-03-04 09:00:00","PROJECT_NAME":"片P3","PROJECT_SEQ_ID":"P3","RENDER_TYPE":1,"STATUS":1,"orderCount":0}],"status":"00"})");
    // The header state is 0 as for a success; the failure shows only in the body's status "01".
    // Its five Chinese characters take 15 bytes, so the body is 42 bytes and the length 70, or
    // 0x46.
    QTest::newRow("862 unknown project")
        << buildRequestPacket(247, 862, R"({"targetId":"-1","project_seq_id":"P9"})", 44)
        << golden("11121314" "00000046" "0000002c" "00000000" "000000f7" "0000035e" "0000000000000000" "00000000",
                  R"({"detail":"项目不存在","status":"01"})");
}

void tst_FarmProjects::goldenReplies()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, reply);
    const QList<QByteArray> r = m_client->exchange(request);
    QCOMPARE(r.size(), 1);
    QCOMPARE(r.first(), reply);
}

void tst_FarmProjects::listQueries_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("numbers");   // in reply order, comma-separated
    QTest::addColumn<int>("total");
    QTest::newRow("stored order, no paging") << QByteArray("{}") << "P1,P2,P3,P10" << 4;
    // This is the row that tells value order from text order, since by text the first three would
    // be P1, P10, P2.
    QTest::newRow("by number ascending, page 1 of 2")
        << QByteArray(R"({"page":1,"pageSize":3,"column":"PROJECT_SEQ_ID","desc":"asc"})") << "P1,P2,P3" << 4;
    // A page too far is no error: the rows are empty and the total still says 4.
    QTest::newRow("page past the end") << QByteArray(R"({"page":3,"pageSize":3})") << "" << 4;
    // The status is sent as a string, though the stored STATUS is a number; project_type further
    // down is sent as a number.
    QTest::newRow("running") << QByteArray(R"({"status":"1"})") << "P1,P3,P10" << 3;
    QTest::newRow("number contains") << QByteArray(R"({"project_seq_id":"P1"})") << "P1,P10" << 2;
    QTest::newRow("name contains") << QByteArray(R"({"project_name":"片P3"})") << "P3" << 1;
    // The bounds are days and both are inclusive. P2, created at 09:00 on the first day, is in,
    // and below P1, created at 09:00 on the last day, is in as well.
    QTest::newRow("created from") << QByteArray(R"({"project_fromdate":"2024-02-03"})") << "P2,P3" << 2;
    QTest::newRow("created to") << QByteArray(R"({"project_todate":"2024-01-02"})") << "P1,P10" << 2;
    QTest::newRow("Maya") << QByteArray(R"({"project_type":1})") << "P2,P3" << 2;
    // No project in this small world has an owner, so a name given here matches none and the total
    // is 0.
    QTest::newRow("owner") << QByteArray(R"({"project_owner_nickname":"nobody"})") << "" << 0;
    QTest::newRow("by creation, newest first")
        << QByteArray(R"({"column":"CREATE_TIME","desc":"desc"})") << "P3,P2,P1,P10" << 4;
}

// Sends the body as an 860 request and compares the numbers as one joined string, so a wrong order
// fails just as a missing project does.
void tst_FarmProjects::listQueries()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, numbers);
    QFETCH(int, total);
    const QList<QByteArray> r = m_client->exchange(buildRequestPacket(247, 860, body, 50));
    QCOMPARE(r.size(), 1);
    const QJsonObject reply = bodyOf(r.first());
    QCOMPARE(numbersOf(reply).join(QLatin1Char(',')), numbers);
    QCOMPARE(reply.value(QStringLiteral("total")).toInt(), total);
}

void tst_FarmProjects::demoWorldPages()
{
    const QVariantList demo = farmproject::demoProjects();
    QCOMPARE(demo.size(), 25);
    // Sets drop repeats, so the comparisons below check that each kind, state and fee type occurs
    // at least once and that no other value does.
    QSet<int> kinds;
    QSet<int> states;
    QSet<int> fees;
    for (const QVariant &p : demo) {
        kinds << p.toMap().value(QStringLiteral("RENDER_TYPE")).toInt();
        states << p.toMap().value(QStringLiteral("STATUS")).toInt();
        fees << p.toMap().value(QStringLiteral("FEE_TYPE")).toInt();
    }
    QCOMPARE(kinds, (QSet<int>{1, 2}));
    QCOMPARE(states, (QSet<int>{1, 2}));
    QCOMPARE(fees, (QSet<int>{0, 1, 2, 3}));
    // The first page the operator's list asks for: the demo project on top, 25 in all.
    m_server->world().data.insert(QStringLiteral("business.projects"), demo);
    const QList<QByteArray> r = m_client->exchange(buildRequestPacket(
        247, 860, R"({"column":"PROJECT_SEQ_ID","desc":"desc","page":1,"pageSize":10,"project_fromdate":"2015-01-01","project_todate":"2099-12-31","targetId":"-1"})", 51));
    // With no reply, value(0) gives an empty frame and the total reads as 0, which fails the next
    // check.
    const QJsonObject reply = bodyOf(r.value(0));
    QCOMPARE(reply.value(QStringLiteral("total")).toInt(), 25);
    QCOMPARE(numbersOf(reply).size(), 10);
    const QJsonObject first = reply.value(QStringLiteral("rows")).toArray().first().toObject();
    QCOMPARE(first.value(QStringLiteral("PROJECT_SEQ_ID")).toString(), QStringLiteral("XM20240301"));
    QCOMPARE(first.value(QStringLiteral("FEE_TYPE")).toInt(), 0);
    QCOMPARE(first.value(QStringLiteral("SURPLUS_DATES")).toInt(), 30);
    QCOMPARE(first.value(QStringLiteral("BJ_NUM")).toInt(), 5);
    // A missing END_TIME also reads as an empty string, so either form passes.
    QCOMPARE(first.value(QStringLiteral("END_TIME")).toString(), QString());
}

void tst_FarmProjects::operatorLogsInAsUserType5()
{
    // The login carries the MD5 digest of the password as lowercase hex, not the password itself.
    const QByteArray digest = QCryptographicHash::hash("op123", QCryptographicHash::Md5).toHex();
    const QList<QByteArray> r = m_client->exchange(
        buildRequestPacket(255, 1, R"({"userName":"op","password":")" + digest + R"("})", 60));
    QCOMPARE(r.size(), 1);
    const QJsonObject reply = bodyOf(r.first());
    QCOMPARE(reply.value(QStringLiteral("user_type")).toInt(), 5);
    QCOMPARE(reply.value(QStringLiteral("user_id")).toInt(), 1002);
    QCOMPARE(reply.value(QStringLiteral("nickname")).toString(), QStringLiteral("运营专员"));
}

QTEST_GUILESS_MAIN(tst_FarmProjects)
#include "tst_FarmProjects.moc"
