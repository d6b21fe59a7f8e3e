// The local farm's job creation in projects byte for byte: a project's batches (247/851), new
// batches with each save status (247/850), and the job commits (247/820, 821, 800, 801): every
// commit recorded as sent, an accepted one answered with its success state, followed by the
// module-7 outcome push and its new jobs in the project's list; refusals for unknown and ended
// projects and a scripted answer. Expected frames are written out by hand (header words
// big-endian: magic, length = 28 + body, sn, type, module, command, 64-bit value, state).

#include "BusinessHandlers.h"
#include "FarmServer.h"
#include "LoginHandlers.h"
#include "PackageHead.h"
#include "ProjectJobHandlers.h"
#include "RawFrameClient.h"
#include "TempEnv.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// The number serves as the name too. Status 1 is a project that takes jobs, 2 one that has ended
// and refuses them.
QVariantMap project(const char *number, int status, int renderType)
{
    return {{s("PROJECT_SEQ_ID"), s(number)}, {s("PROJECT_NAME"), s(number)}, {s("STATUS"), status},
            {s("RENDER_TYPE"), renderType}, {s("MAX_MACHINE"), 20}};
}

QVariantMap batch(int id, const char *name)
{
    return {{s("id"), id}, {s("name"), s(name)}};
}

// Skips the 36 header bytes. A body that is no JSON object gives an empty object, so the
// comparisons on its fields fail.
QJsonObject bodyOf(const QByteArray &frame)
{
    return QJsonDocument::fromJson(frame.mid(36)).object();
}

// Reads the big-endian word at bytes 32 to 35. The frame must have at least 36 bytes; the caller
// checks the number of replies before it asks.
int stateOf(const QByteArray &frame)
{
    return int(qFromBigEndian<quint32>(frame.constData() + 32));
}

// The project's jobs in list order: number, name, batch, software.
QList<QStringList> jobsOf(FarmServer &server, const QString &projectNum)
{
    // Read straight from the server's world and not through a request, so the stored jobs are
    // checked apart from the answers. acceptedCommits uses the fields by position: 0 number, 1
    // name, 2 batch, 3 software.
    QList<QStringList> out;
    for (const QVariant &j : server.world().data.value(s("business.projectOrders")).toList()) {
        const QVariantMap job = j.toMap();
        if (job.value(s("PROJECT_SEQ_ID")).toString() == projectNum)
            out << QStringList{job.value(s("TRANS_ID")).toString(), job.value(s("NAME")).toString(),
                               job.value(s("BATCH")).toString(), job.value(s("SOFTWARE")).toString()};
    }
    return out;
}

// The eight header words of the push, module 7 and command 1. Its length 0x1e is 30 = 28 + 2, so
// it fits the body {} and no other length. Its sequence number is 0, not that of the commit it
// follows.
const char kOutcomePush[] = "11121314" "0000001e" "00000000" "00000000" "00000007" "00000001" "0000000000000000" "00000000";

} // namespace

class tst_FarmProjectJobs : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void batchQueryAndSaves_data();
    void batchQueryAndSaves();
    void acceptedCommits_data();
    void acceptedCommits();
    void refusedCommits_data();
    void refusedCommits();
    void silentAndUnreadableBatchChanges_data();
    void silentAndUnreadableBatchChanges();

private:
    TempEnv m_env;
    // Made by init and deleted by cleanup, so server and client are new for every data row.
    FarmServer *m_server = nullptr;
    RawFrameClient *m_client = nullptr;
};

// Sets up a single business server instead of a whole cluster. The world is filled before the
// server listens, so the client cannot meet a half-filled one.
void tst_FarmProjectJobs::init()
{
    m_server = new FarmServer(FarmRole::Business);
    QVariantMap &world = m_server->world().data;
    // P1 and P3 are running and P2 has ended. P9, named in some commits below, is left out on
    // purpose of this list and stands for an unknown project.
    world.insert(s("business.projects"), QVariantList{project("P1", 1, 2), project("P2", 2, 1), project("P3", 1, 1)});
    // P1 alone has batches, with ids 4 and 9. A batch id sent for P3 therefore finds no name.
    world.insert(s("business.batches"), QVariantMap{{s("P1"), QVariantList{batch(4, "b1"), batch(9, "b2")}}});
    // Starts empty, so jobs found after a commit come from that commit.
    world.insert(s("business.projectOrders"), QVariantList());
    // Gives the commits' file ids their names: 7 is a.max and 8 is b.max.
    world.insert(s("business.projectdisk"),
                 QVariantList{QVariantMap{{s("fileId"), 7}, {s("name"), s("a")}, {s("suffix"), s("max")}},
                              QVariantMap{{s("fileId"), 8}, {s("name"), s("b")}, {s("suffix"), s("max")}}});
    installLoginHandlers(*m_server);
    installBusinessHandlers(*m_server);
    // Port 0 lets the system choose a free port, which the client then reads back from the server.
    QVERIFY(m_server->listen(0));
    m_client = new RawFrameClient;
    QVERIFY(m_client->connectTo(m_server->serverPort()));
}

// The client goes first, so its connection is closed while the server still exists.
void tst_FarmProjectJobs::cleanup()
{
    delete m_client;
    delete m_server;
}

void tst_FarmProjectJobs::batchQueryAndSaves_data()
{
    QTest::addColumn<QString>("status");     // "projectjobs.batchStatus"; empty: not set
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("reply");   // empty: checked by the rows below
    QTest::addColumn<QStringList>("names");  // P1's batches afterwards
    const QStringList before{s("b1"), s("b2")};
    QTest::newRow("851 rows in stored order")
        << QString() << buildRequestPacket(247, 851, R"({"project_seq_id":"P1"})", 21)
        << golden("11121314" "00000080" "00000015" "00000000" "000000f7" "00000353" "0000000000000000" "00000000",
                  R"({"detail":"","project_seq_id":"P1","rows":[{"id":4,"name":"b1"},{"id":9,"name":"b2"}],"status":"00"})")
        << before;
    // The new batch's id is not fixed, so the frame is not written out; the test checks status,
    // row count and id instead.
    QTest::newRow("850 saved")
        << QString() << buildRequestPacket(247, 850, R"({"rows":[{"batchId":-1,"batchName":"123","project_seq_id":"P1","type":0}]})", 22)
        << QByteArray() << QStringList{s("b1"), s("b2"), s("123")};
    // A name already in the project is refused in the body, with status "01" and the rows as they
    // were, while the header's state stays 0. The length counts UTF-8 bytes: the six characters of
    // the detail take 18, the body 96, and 28 + 96 = 124 = 0x7c.
    QTest::newRow("850 a name the project has")
        << QString() << buildRequestPacket(247, 850, R"({"rows":[{"batchId":-1,"batchName":"b2","project_seq_id":"P1","type":0}]})", 23)
        << golden("11121314" "0000007c" "00000017" "00000000" "000000f7" "00000352" "0000000000000000" "00000000",
                  R"({"detail":"批次保存失败","rows":[{"id":4,"name":"b1"},{"id":9,"name":"b2"}],"status":"01"})")
        << before;
    // The name 5 is new to the project, so the refusal comes from the scripted status alone. The
    // answer has the same form as for a name already there.
    QTest::newRow("850 refused by the world")
        << s("01") << buildRequestPacket(247, 850, R"({"rows":[{"batchId":-1,"batchName":"5","project_seq_id":"P1","type":0}]})", 24)
        << golden("11121314" "0000007c" "00000018" "00000000" "000000f7" "00000352" "0000000000000000" "00000000",
                  R"({"detail":"批次保存失败","rows":[{"id":4,"name":"b1"},{"id":9,"name":"b2"}],"status":"01"})")
        << before;
    // A status other than "00" and "01" is passed on as it is, without a detail, and nothing is
    // saved either.
    QTest::newRow("850 another status")
        << s("07") << buildRequestPacket(247, 850, R"({"rows":[{"batchId":-1,"batchName":"5","project_seq_id":"P1","type":0}]})", 25)
        << golden("11121314" "0000005e" "00000019" "00000000" "000000f7" "00000352" "0000000000000000" "00000000",
                  R"({"rows":[{"id":4,"name":"b1"},{"id":9,"name":"b2"}],"status":"07"})")
        << before;
}

void tst_FarmProjectJobs::batchQueryAndSaves()
{
    QFETCH(QString, status);
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, reply);
    QFETCH(QStringList, names);
    if (!status.isEmpty())
        m_server->world().data.insert(s("projectjobs.batchStatus"), status);
    const QList<QByteArray> r = m_client->exchange(request);
    QCOMPARE(r.size(), 1);
    if (!reply.isEmpty()) {
        QCOMPARE(r.first(), reply);
    } else {
        const QJsonObject body = bodyOf(r.first());
        QCOMPARE(body.value(s("status")).toString(), s("00"));
        QCOMPARE(body.value(s("rows")).toArray().size(), names.size());
        // The new batch gets an id of its own.
        QVERIFY(body.value(s("rows")).toArray().last().toObject().value(s("id")).toInt() > 9);
    }
    QStringList now;
    for (const QVariant &b : m_server->world().data.value(s("business.batches")).toMap().value(s("P1")).toList())
        now << b.toMap().value(s("name")).toString();
    // Compares the names held by the server, in order: a saved batch is added at the end, and a
    // refused one leaves b1 and b2.
    QCOMPARE(now, names);
}

// A batch change is left unanswered, or answered with a body that is no JSON, by the names it
// carries. Each change is followed on the same connection by a batch query: the first frame back
// is the next one the farm wrote, so a silent change shows as the query's answer coming first.
void tst_FarmProjectJobs::silentAndUnreadableBatchChanges_data()
{
    QTest::addColumn<QByteArray>("change");
    QTest::addColumn<QByteArray>("first");   // the first frame back
    // The answer to the query sent behind each change, recognised by its sequence number 0x35. It
    // lists b1 and b2 alone, so it also shows that the silent change added nothing.
    const QByteArray query = golden("11121314" "00000080" "00000035" "00000000" "000000f7" "00000353" "0000000000000000" "00000000",
                                    R"({"detail":"","project_seq_id":"P1","rows":[{"id":4,"name":"b1"},{"id":9,"name":"b2"}],"status":"00"})");
    QTest::newRow("silent: its name")
        << buildRequestPacket(247, 850, R"({"rows":[{"batchId":-1,"batchName":"404","project_seq_id":"P1","type":0}]})", 0x31)
        << query;
    // The name 7 is not scripted, yet one silent name is enough to leave the whole change
    // unanswered, and 7 is not saved.
    QTest::newRow("silent: a name among others")
        << buildRequestPacket(247, 850, R"({"rows":[{"batchId":-1,"batchName":"7","project_seq_id":"P1","type":0},)"
                                        R"({"batchId":-1,"batchName":"404","project_seq_id":"P1","type":0}]})", 0x32)
        << query;
    // The frame itself is sound: the cut-off body has 29 bytes, and 28 + 29 = 57 = 0x39. The
    // client can thus read it whole, and it is the JSON that fails.
    QTest::newRow("unreadable: its name")
        << buildRequestPacket(247, 850, R"({"rows":[{"batchId":-1,"batchName":"500","project_seq_id":"P1","type":0}]})", 0x33)
        << golden("11121314" "00000039" "00000033" "00000000" "000000f7" "00000352" "0000000000000000" "00000000",
                  R"({"status":"00","rows":[{"id":)");
}

void tst_FarmProjectJobs::silentAndUnreadableBatchChanges()
{
    QFETCH(QByteArray, change);
    QFETCH(QByteArray, first);
    m_server->world().data.insert(s("projectjobs.silentBatches"), QStringList{s("404")});
    m_server->world().data.insert(s("projectjobs.unreadableBatches"), QStringList{s("500")});
    // Both packets go out in one write, and the farm has to split them. The number of replies is
    // left open, as the query's answer may or may not have arrived behind an unreadable one.
    const QList<QByteArray> r = m_client->exchange(change + buildRequestPacket(247, 851, R"({"project_seq_id":"P1"})", 0x35));
    QVERIFY(!r.isEmpty());
    QCOMPARE(r.first(), first);
    // Nothing was saved.
    QCOMPARE(m_server->world().data.value(s("business.batches")).toMap().value(s("P1")).toList().size(), 2);
}

void tst_FarmProjectJobs::acceptedCommits_data()
{
    QTest::addColumn<int>("cmd");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("projectNum");
    QTest::addColumn<int>("state");
    QTest::addColumn<QStringList>("names");   // the new jobs, newest first
    QTest::addColumn<QString>("batch");
    QTest::addColumn<QString>("software");
    // For 820 the project's number travels in orderId and the batch id is a string. File 7 gives
    // the name a.max, and the version 2015 becomes "3ds Max 2015".
    QTest::newRow("820 one 3ds Max scene")
        << 820 << QByteArray(R"({"batchId":"9","batchName":"b2","fileId":7,"orderId":"P1","orderType":1,"picOrAnimation":1,"renderType":1,"version":"2015"})")
        << s("P1") << 8208 << QStringList{s("a.max")} << s("b2") << s("3ds Max 2015");
    // Ids "7,8" make two jobs, a.max and then b.max. The newest stands first in the list, so b.max
    // is expected on top. The batch id is a number here, not a string.
    QTest::newRow("821 two 3ds Max scenes")
        << 821 << QByteArray(R"({"batchId":9,"batchName":"b2","fileIds":"7,8","orderType":1,"projectId":"P1","renderType":1,"version":"2014"})")
        << s("P1") << 0 << QStringList{s("b.max"), s("a.max")} << s("b2") << s("3ds Max 2014");
    // No batch name is sent, and P3 has no batches in which id 4 could be looked up, so the job's
    // batch stays empty.
    QTest::newRow("800 one Maya scene, batch by id")
        << 800 << QByteArray(R"({"batchId":"4","fileId":8,"orderType":1,"projectId":"P3","renderType":0,"version":"2016"})")
        << s("P3") << 8001 << QStringList{s("b.max")} << QString() << s("Maya 2016");
    // Names come from the rows and not from the file ids: 1 and 2 are not on the seeded disk, and
    // one row makes one job. The batch name is taken as sent, though P3 has no such batch.
    QTest::newRow("801 Maya rows")
        << 801 << QByteArray(R"({"batchId":"3","batchName":"b","fileIds":"1,2","orderType":1,"projectId":"P3","renderType":1,"rows":[{"fileName":"a.mb","firstFrames":"","frames":"1-10","layerName":"L1"}],"version":"2016"})")
        << s("P3") << 0 << QStringList{s("a.mb")} << s("b") << s("Maya 2016");
}

void tst_FarmProjectJobs::acceptedCommits()
{
    QFETCH(int, cmd);
    QFETCH(QByteArray, body);
    QFETCH(QString, projectNum);
    QFETCH(int, state);
    QFETCH(QStringList, names);
    QFETCH(QString, batch);
    QFETCH(QString, software);
    // Waits for two frames, since the push follows the reply on the same connection. Their order
    // is part of the check: first the answer, then the push.
    const QList<QByteArray> r = m_client->exchange(buildRequestPacket(247, cmd, body, 31), 2);
    QCOMPARE(r.size(), 2);
    QCOMPARE(stateOf(r.at(0)), state);
    QCOMPARE(r.at(1), golden(kOutcomePush, "{}"));
    const QList<QStringList> jobs = jobsOf(*m_server, projectNum);
    // Has to hold before the loop and the reply checks below, which index into names and take the
    // first job.
    QCOMPARE(jobs.size(), names.size());
    for (int i = 0; i < jobs.size(); ++i) {
        QCOMPARE(jobs.at(i).at(1), names.at(i));
        QCOMPARE(jobs.at(i).at(2), batch);
        QCOMPARE(jobs.at(i).at(3), software);
    }
    const QJsonObject reply = bodyOf(r.at(0));
    if (cmd == 820) {
        QCOMPARE(reply, (QJsonObject{{s("projectId"), s("P1")}, {s("orderId"), jobs.first().first()}}));
    } else if (cmd == 800) {
        // The two single commits name things differently: 820 returns the new job's number as
        // orderId, while 800 puts the project there and the job's number in offlineOrderId.
        QCOMPARE(reply, (QJsonObject{{s("resolvingStatus"), s("00")}, {s("orderId"), s("P3")},
                                     {s("offlineOrderId"), jobs.first().first()}}));
    } else {
        QCOMPARE(reply.value(s("status")).toString(), s("00"));
    }
    // The body must be kept byte for byte as sent, not written anew from parsed JSON, and once for
    // this command.
    QCOMPARE(farmprojectjobs::commitBodies(*m_server, cmd), QStringList{QString::fromUtf8(body)});
}

void tst_FarmProjectJobs::refusedCommits_data()
{
    QTest::addColumn<QVariantMap>("scripted");   // "projectjobs.commitReply"; empty: not set
    QTest::addColumn<int>("cmd");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("reply");
    // P9 is not in the world, so the state is 0x2009 = 8201 in place of the 8208 of an accepted
    // 820, and the body merely repeats the project.
    QTest::newRow("820 unknown project")
        << QVariantMap() << 820 << buildRequestPacket(247, 820, R"({"batchId":"9","fileId":7,"orderId":"P9","version":"2015"})", 41)
        << golden("11121314" "0000002e" "00000029" "00000000" "000000f7" "00000334" "0000000000000000" "00002009",
                  R"({"projectId":"P9"})");
    // P2 exists but has status 2. Here the header's state, 6, carries the refusal and the body is
    // empty.
    QTest::newRow("800 ended project")
        << QVariantMap() << 800 << buildRequestPacket(247, 800, R"({"batchId":"4","fileId":8,"projectId":"P2","version":"2016"})", 42)
        << golden("11121314" "0000001e" "0000002a" "00000000" "000000f7" "00000320" "0000000000000000" "00000006", "{}");
    // For 821 the header's state stays 0 as on success, so a client has to read status "01" in the
    // body to notice the refusal.
    QTest::newRow("821 unknown project")
        << QVariantMap() << 821 << buildRequestPacket(247, 821, R"({"batchId":9,"fileIds":"7,8","projectId":"P9","version":"2015"})", 43)
        << golden("11121314" "00000052" "0000002b" "00000000" "000000f7" "00000335" "0000000000000000" "00000000",
                  R"({"detail":"项目未开始或已结案","status":"01"})");
    // The script is keyed by the command's number as text. P1 is running and file 7 exists, so
    // this commit would be accepted without it. State 8205 appears as 0x200d, and the body's keys
    // come out sorted, orderId before projectId.
    QTest::newRow("820 scripted camera error")
        << QVariantMap{{s("820"), QVariantMap{{s("state"), 8205},
                                              {s("body"), QVariantMap{{s("projectId"), s("P1")}, {s("orderId"), s("XD1")}}}}}}
        << 820 << buildRequestPacket(247, 820, R"({"batchId":"9","fileId":7,"orderId":"P1","version":"2015"})", 44)
        << golden("11121314" "0000003e" "0000002c" "00000000" "000000f7" "00000334" "0000000000000000" "0000200d",
                  R"({"orderId":"XD1","projectId":"P1"})");
}

void tst_FarmProjectJobs::refusedCommits()
{
    QFETCH(QVariantMap, scripted);
    QFETCH(int, cmd);
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, reply);
    if (!scripted.isEmpty())
        m_server->world().data.insert(s("projectjobs.commitReply"), scripted);
    // No outcome push follows a refusal: a second frame is waited for in vain.
    const QList<QByteArray> r = m_client->exchange(request, 2, 300);
    QCOMPARE(r.size(), 1);
    QCOMPARE(r.first(), reply);
    // A refusal must leave no job behind, in P1 or in another project, so the whole list is
    // checked and not one project's part.
    QVERIFY(m_server->world().data.value(s("business.projectOrders")).toList().isEmpty());
    // The refused commit is recorded all the same, the scripted one included.
    QCOMPARE(farmprojectjobs::commitBodies(*m_server, cmd).size(), 1);
}

// Runs on a QCoreApplication, which gives the sockets their event loop without needing a display.
QTEST_GUILESS_MAIN(tst_FarmProjectJobs)
#include "tst_FarmProjectJobs.moc"
