// The local farm's order-road commands, byte for byte: each reply below is written out by hand
// (header words big-endian: magic, length = 28 + body, sn, type, module, command, 64-bit value,
// state; then the body).

#include "DemoRender.h"
#include "FarmServer.h"
#include "FileHandlers.h"
#include "OrderRoadHandlers.h"
#include "PackageHead.h"
#include "Protocol.h"
#include "RawFrameClient.h"
#include "TempEnv.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

// Plays one client against a business server that has just the order-road handlers, and compares
// whole packets so that a changed key, digit or header word shows. Most tests prepare the server's
// world data directly, send a request, then read the answer and sometimes the world again. Two
// tests add a file store and a demo renderer: signals emitted on the store stand for finished
// uploads and downloads, and the resulting pushes arrive at the same client. Those pushes need an
// accepted session, which some tests wait for.
class tst_OrderRoad : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void createAnswersWithTheJobsFiles();
    void startUpload();
    void missingFile();
    void resultPushAndAnswer();
    void demoRenderPushesOnceAllFilesPassed();
    void demoRenderGoesOnAfterARestart();
    void orderPage();
    void cancel();

private:
    TempEnv m_env;
    FarmServer *m_server = nullptr;
    RawFrameClient *m_client = nullptr;
};

void tst_OrderRoad::init()
{
    m_server = new FarmServer(FarmRole::Business);
    farmorder::installOrderRoadHandlers(*m_server);
    // New orders are numbered by the farm's day.
    m_server->world().data.insert(QStringLiteral("orders.clock"), QDateTime(QDate(2026, 12, 16), QTime(12, 0)).toMSecsSinceEpoch());
    QVERIFY(m_server->listen(0));
    m_client = new RawFrameClient;
    QVERIFY(m_client->connectTo(m_server->serverPort()));
}

void tst_OrderRoad::cleanup()
{
    delete m_client;
    delete m_server;
}

void tst_OrderRoad::createAnswersWithTheJobsFiles()
{
    // In a raw string the doubled backslashes reach the wire as they stand, and JSON reads each
    // pair as one.
    const QByteArray job = R"({"name":"a","commitpath":{"renderfiles":"C:\\temp\\a_1\\a.max","externalfiles":[{"path":"","file":"C:\\temp\\a_1\\t.jpg"}]}})";
    const QList<QByteArray> r = m_client->exchange(buildRequestPacket(1, 1, job, 11));
    QCOMPARE(r.size(), 1);
    const char body[] = R"({"rows":[{"farmID":1,"id":5000,"path":"C:\\temp\\a_1\\a.max"},{"farmID":1,"id":5001,"path":"C:\\temp\\a_1\\t.jpg"}],"status":"00","trans_id":"DD20261216001"})";
    // The render file is numbered first and the external file after it, 5000 and 5001. The body
    // has 157 bytes, and 28 + 157 = 185 = 0xb9.
    QCOMPARE(r.first(), golden("11121314" "000000b9" "0000000b" "00000000" "00000001" "00000001" "0000000000000000" "00000000", body));
    // A job that names no file makes no order.
    const QList<QByteArray> none = m_client->exchange(buildRequestPacket(1, 1, "{}", 12));
    // The failure shows in the header's state 1 as well. Its status is the bare number 3, not a
    // string such as the "00" of a success.
    QCOMPARE(none.first(), golden("11121314" "00000028" "0000000c" "00000000" "00000001" "00000001" "0000000000000000" "00000001",
                                  R"({"status":3})"));
}

void tst_OrderRoad::startUpload()
{
    // Orders named in this list are refused, so DD2 is turned down while DD1, which isn't in it,
    // goes through.
    m_server->world().data.insert(QStringLiteral("orders.refuseUpload"), QStringList{QStringLiteral("DD2")});
    QList<QByteArray> r = m_client->exchange(buildRequestPacket(1, 198, R"({"orderId":"DD1","totalSize":1024})", 21));
    QCOMPARE(r.first(), golden("11121314" "00000071" "00000015" "00000000" "00000001" "000000c6" "0000000000000000" "00000000",
                               R"({"capacity":1099511627776,"farmID":1,"orderId":"DD1","totalSize":1024,"uploadable":1})"));
    r = m_client->exchange(buildRequestPacket(1, 198, R"({"orderId":"DD2","totalSize":0})", 22));
    // The refusal is carried by uploadable 0 alone. The header state stays 0, and capacity and
    // farm number are sent as for an accepted order.
    QCOMPARE(r.first(), golden("11121314" "0000006e" "00000016" "00000000" "00000001" "000000c6" "0000000000000000" "00000000",
                               R"({"capacity":1099511627776,"farmID":1,"orderId":"DD2","totalSize":0,"uploadable":0})"));
}

void tst_OrderRoad::missingFile()
{
    m_server->world().data.insert(QStringLiteral("business.orders"),
                                  QVariantList{QVariantMap{{QStringLiteral("TRANS_ID"), QStringLiteral("DD7")}, {QStringLiteral("YW_STATUS"), 1}}});
    // 9007199254740993 is 2^53 + 1, which a double can't hold: it would come back ending in 992.
    // The exact reply shows that the id doesn't pass through a double. It is called uploadFileId
    // in the request and fileUploadId in the answer.
    QList<QByteArray> r = m_client->exchange(buildRequestPacket(1, 196, R"({"orderId":"DD7","uploadFileId":9007199254740993})", 31));
    QCOMPARE(r.first(), golden("11121314" "0000005b" "0000001f" "00000000" "00000001" "000000c4" "0000000000000000" "00000000",
                               R"({"fileUploadId":9007199254740993,"orderId":"DD7","status":"00"})"));
    // The report changes the order itself, from status 1 to 9.
    QCOMPARE(m_server->world().data.value(QStringLiteral("business.orders")).toList().first().toMap().value(QStringLiteral("YW_STATUS")).toInt(), 9);
    r = m_client->exchange(buildRequestPacket(1, 196, R"({"orderId":"DD8","uploadFileId":1})", 32));
    QCOMPARE(r.first(), golden("11121314" "0000002b" "00000020" "00000000" "00000001" "000000c4" "0000000000000000" "00000001",
                               R"({"status":"01"})"));
    // Both reports are kept, even the one for DD8, which was answered with state 1 because there
    // is no such order.
    QCOMPARE(m_server->world().data.value(QStringLiteral("orders.missing")).toList().size(), 2);
}

void tst_OrderRoad::resultPushAndAnswer()
{
    // The client can be connected before the server has taken the connection in. A push goes to
    // existing sessions, so the test runs the event loop until there is one.
    QVERIFY(QTest::qWaitFor([this] { return !m_server->sessions().isEmpty(); }, 5000));
    farmorder::pushResults(*m_server, 2, {{9007199254740993LL, QStringLiteral("p/a.png")}});
    // An empty request makes this a wait for the push, which has sn 0 because it answers nothing.
    const QList<QByteArray> r = m_client->exchange(QByteArray());
    QCOMPARE(r.first(), golden("11121314" "0000005a" "00000000" "00000000" "00000001" "00000064" "0000000000000000" "00000000",
                               R"({"farmID":2,"rows":[{"id":9007199254740993,"path":"p/a.png"}]})"));
    // The answer is kept, not answered.
    const QByteArray answer = R"({"farmID":2,"isRefuse":0,"rows":[]})";
    QCOMPARE(m_client->exchange(buildRequestPacket(1, 199, answer, 41), 1, 300).size(), 0);
    // The answer is stored as its original text, so spacing and key order are kept as received.
    QCOMPARE(m_server->world().data.value(QStringLiteral("orders.resultAnswers")).toList(), QVariantList{QString::fromUtf8(answer)});
}

void tst_OrderRoad::demoRenderPushesOnceAllFilesPassed()
{
    QTemporaryDir folder;
    FarmFileStore store(folder.path());
    // Declared after the store and the folder it refers to, so it is destroyed before them.
    DemoRender render(*m_server, store, folder.path(), 0);
    const QByteArray job = R"({"name":"a","commitpath":{"renderfiles":"C:\\temp\\a_1\\a.max","externalfiles":[{"path":"","file":"C:\\temp\\a_1\\t.jpg"}]}})";
    QCOMPARE(m_client->exchange(buildRequestPacket(1, 1, job, 11)).size(), 1);   // DD20261216001, rows 5000 and 5001
    // Links files and order in both directions: the order gives its row ids as strings, a row id
    // gives its order, and an id nobody issued gives an empty string.
    QCOMPARE(farmorder::uploadRowsOf(*m_server, QStringLiteral("DD20261216001")), (QStringList{QStringLiteral("5000"), QStringLiteral("5001")}));
    QCOMPARE(farmorder::orderOfUploadRow(*m_server, 5001), QStringLiteral("DD20261216001"));
    QCOMPARE(farmorder::orderOfUploadRow(*m_server, 77), QString());

    // One file in, one failed, a project upload of the same id and an unknown file: no render yet.
    emit store.uploadChecked(5000, 0, proto::state::kCheckPassed);
    emit store.uploadChecked(5001, 0, proto::state::kCheckFailed);
    emit store.uploadChecked(5001, 1, proto::state::kCheckPassedOffline);
    emit store.uploadChecked(77, 0, proto::state::kCheckPassed);
    QCOMPARE(m_client->exchange(QByteArray(), 1, 300).size(), 0);

    // The last file in: the order renders and its frame is offered and pushed, once.
    emit store.uploadChecked(5001, 0, proto::state::kCheckPassed);
    emit store.uploadChecked(5001, 0, proto::state::kCheckPassed);
    // Asks for two messages and expects one, since waiting for a single one would hide a duplicate
    // push.
    const QList<QByteArray> pushed = m_client->exchange(QByteArray(), 2, 1000);
    QCOMPARE(pushed.size(), 1);
    // sn 0, type 0, module 1, command 100, value 0, state 0
    QCOMPARE(pushed.first().mid(8, 28), QByteArray::fromHex("00000000" "00000000" "00000001" "00000064" "0000000000000000" "00000000"));
    const QJsonObject body = QJsonDocument::fromJson(pushed.first().mid(36)).object();
    QCOMPARE(body.value(QStringLiteral("farmID")).toInt(), 1);
    const QJsonArray rows = body.value(QStringLiteral("rows")).toArray();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().toObject().value(QStringLiteral("path")).toString(), QStringLiteral("DD20261216001/0001.png"));
    const qint64 resultId = qint64(rows.first().toObject().value(QStringLiteral("id")).toDouble());
    // Result ids continue the numbering of the upload rows: 5000 and 5001 were the files, so the
    // frame gets 5002. That is small enough to pass through a double unchanged.
    QCOMPARE(resultId, qint64(5002));
    QVERIFY(QFileInfo(folder.path() + QStringLiteral("/rendered/5002.png")).size() > 0);
    QImage frame;
    QVERIFY(frame.loadFromData(DemoRender::framePicture(QStringLiteral("DD20261216001")), "PNG"));
    QCOMPARE(frame.size(), QSize(320, 180));
    // The order ends rendered: every frame done and charged, none downloaded yet.
    const auto demoOrder = [this] { return m_server->world().data.value(QStringLiteral("business.orders")).toList().first().toMap(); };
    QVariantMap order = demoOrder();
    QCOMPARE(order.value(QStringLiteral("YW_STATUS")).toInt(), int(proto::orderStatus::kRendered));
    QCOMPARE(order.value(QStringLiteral("RENDER_STATUS_TEXT")).toString(), QStringLiteral("渲染完成"));
    QCOMPARE(order.value(QStringLiteral("onlineStage")).toInt(), 7);
    // The single frame must be in one counter and no other: success is 1, and failed, rendering,
    // untreated and cancelled are 0.
    QCOMPARE(order.value(QStringLiteral("TOTAL_FRAME")).toInt(), 1);
    QCOMPARE(order.value(QStringLiteral("SUCCESS_FRAME")).toInt(), 1);
    QCOMPARE(order.value(QStringLiteral("FAILURE_FRAME")).toInt(), 0);
    QCOMPARE(order.value(QStringLiteral("RENDERING_FRAME")).toInt(), 0);
    QCOMPARE(order.value(QStringLiteral("UNTREATED_FRAME")).toInt(), 0);
    QCOMPARE(order.value(QStringLiteral("CANCEL_FRAME")).toInt(), 0);
    QCOMPARE(order.value(QStringLiteral("NATURE_MONEY")).toDouble(), DemoRender::kFramePrice);
    QCOMPARE(order.value(QStringLiteral("DOWNLOADED_TASK_SIZE")).toInt(), 0);

    // Its frame reported downloaded counts once, however often it is reported; other files not.
    emit store.downloadReported(77);
    emit store.downloadReported(resultId);
    emit store.downloadReported(resultId);
    order = demoOrder();
    QCOMPARE(order.value(QStringLiteral("DOWNLOADED_TASK_SIZE")).toInt(), 1);
    QCOMPARE(order.value(QStringLiteral("YW_STATUS")).toInt(), int(proto::orderStatus::kRendered));
}

// A farm started again over its kept state: an order left rendering renders, and a file held whole
// before counts as passed.
void tst_OrderRoad::demoRenderGoesOnAfterARestart()
{
    QVariantMap rendering{{QStringLiteral("TRANS_ID"), QStringLiteral("DD1")}, {QStringLiteral("TOTAL_FRAME"), 1}};
    setOrderState(rendering, proto::orderStatus::kRendering);
    QVariantMap waiting{{QStringLiteral("TRANS_ID"), QStringLiteral("DD2")}, {QStringLiteral("TOTAL_FRAME"), 1}};
    setOrderState(waiting, proto::orderStatus::kUploading);
    // The kept state must be in the world before the renderer is built, because no signal is ever
    // sent for DD1: construction has to find it.
    m_server->world().data.insert(QStringLiteral("business.orders"), QVariantList{rendering, waiting});
    m_server->world().data.insert(QStringLiteral("orders.uploadRows"),
                                  QVariantMap{{QStringLiteral("DD1"), QStringList{QStringLiteral("11")}},
                                              {QStringLiteral("DD2"), QStringList{QStringLiteral("21"), QStringLiteral("22")}}});
    QTemporaryDir folder;
    FarmFileStore store(folder.path());
    // Tells the store that file 21 is already there, with 0 for an order upload as in the signals.
    // DD2 then waits for 22 alone.
    store.addKnownUpload(21, 0);
    // The session has to exist before the renderer does, since the push for DD1 follows from its
    // construction.
    QVERIFY(QTest::qWaitFor([this] { return !m_server->sessions().isEmpty(); }, 5000));
    DemoRender render(*m_server, store, folder.path(), 0);
    QList<QByteArray> pushed = m_client->exchange(QByteArray(), 1, 5000);
    QCOMPARE(pushed.size(), 1);
    // DD1 renders although its file 11 was never reported to this store: an order already
    // rendering isn't held back by its files.
    QCOMPARE(QJsonDocument::fromJson(pushed.first().mid(36)).object().value(QStringLiteral("rows")).toArray().first().toObject()
                 .value(QStringLiteral("path")).toString(), QStringLiteral("DD1/0001.png"));
    // File 22 passes now and 21 was known from before, so the set is complete without a new signal
    // for 21.
    emit store.uploadChecked(22, 0, proto::state::kCheckPassed);
    pushed = m_client->exchange(QByteArray(), 1, 5000);
    QCOMPARE(pushed.size(), 1);
    QCOMPARE(QJsonDocument::fromJson(pushed.first().mid(36)).object().value(QStringLiteral("rows")).toArray().first().toObject()
                 .value(QStringLiteral("path")).toString(), QStringLiteral("DD2/0001.png"));
    for (const QVariant &row : m_server->world().data.value(QStringLiteral("business.orders")).toList())
        QCOMPARE(row.toMap().value(QStringLiteral("YW_STATUS")).toInt(), int(proto::orderStatus::kRendered));
}

void tst_OrderRoad::orderPage()
{
    QVariantList orders;
    for (const char *id : {"DD1", "DD2", "DD3"})
        orders << QVariantMap{{QStringLiteral("TRANS_ID"), QString::fromLatin1(id)}};
    m_server->world().data.insert(QStringLiteral("business.orders"), orders);
    // The answer carries this clock in the header's 64-bit value: 1700000000123 is 0x18bcfe5687b.
    m_server->world().data.insert(QStringLiteral("orders.clock"), qint64(1700000000123LL));
    const QList<QByteArray> r = m_client->exchange(buildRequestPacket(1, 0, R"({"targetId":"-1","page":2,"pageSize":2})", 51));
    // Page 2 with two rows a page skips DD1 and DD2, which leaves DD3, while the total still
    // counts all three. The targetId is sent back as it came.
    QCOMPARE(r.first(), golden("11121314" "0000005c" "00000033" "00000000" "00000001" "00000000" "0000018bcfe5687b" "00000000",
                               R"({"page":2,"rows":[{"TRANS_ID":"DD3"}],"targetId":"-1","total":3})"));
}

void tst_OrderRoad::cancel()
{
    m_server->world().data.insert(QStringLiteral("business.orders"),
                                  QVariantList{QVariantMap{{QStringLiteral("TRANS_ID"), QStringLiteral("DD4")}}});
    // The reasons offered are the world's (six by default).
    m_server->world().data.insert(QStringLiteral("cancel.reasons"),
                                  QVariantList{QVariantMap{{QStringLiteral("id"), 1}, {QStringLiteral("reason"), QStringLiteral("不想渲染了")}},
                                               QVariantMap{{QStringLiteral("id"), 2}, {QStringLiteral("reason"), QStringLiteral("参数设置错误")}}});
    QList<QByteArray> r = m_client->exchange(buildRequestPacket(1, 2, R"({"trans_id":"DD4","targetId":"-1"})", 61));
    // The Chinese reasons are spelled as UTF-8 bytes, 15 for the first and 18 for the second. The
    // body comes to 122 bytes, and 28 + 122 = 150 = 0x96.
    QCOMPARE(r.first(), golden("11121314" "00000096" "0000003d" "00000000" "00000001" "00000002" "0000000000000000" "00000000",
                               "{\"orderNum\":\"DD4\",\"reasonRows\":[{\"id\":1,\"reason\":\"\xe4\xb8\x8d\xe6\x83\xb3\xe6\xb8\xb2\xe6\x9f\x93\xe4\xba\x86\"},"
                               "{\"id\":2,\"reason\":\"\xe5\x8f\x82\xe6\x95\xb0\xe8\xae\xbe\xe7\xbd\xae\xe9\x94\x99\xe8\xaf\xaf\"}],\"status\":\"00\"}"));
    r = m_client->exchange(buildRequestPacket(1, 2, R"({"trans_id":"DD9"})", 62));
    // An unknown order is refused in the body alone, with "01" and state 0. The missing-file
    // command answers the same case with state 1.
    QCOMPARE(r.first(), golden("11121314" "00000046" "0000003e" "00000000" "00000001" "00000002" "0000000000000000" "00000000",
                               "{\"detail\":\"\xe8\xae\xa2\xe5\x8d\x95\xe4\xb8\x8d\xe5\xad\x98\xe5\x9c\xa8\",\"status\":\"01\"}"));
}

// Creates a GUI application when Qt Gui is linked in, so running it then needs a usable platform
// plugin, unlike a test with QTEST_GUILESS_MAIN.
QTEST_MAIN(tst_OrderRoad)
#include "tst_OrderRoad.moc"
