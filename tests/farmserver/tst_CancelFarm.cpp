// The local farm's cancelling and arranging, byte for byte: the charge states and keys on every
// ask, the reasons, record deletion, the render queue and its moves, and detail rows per software.

#include "BusinessHandlers.h"
#include "CancelHandlers.h"
#include "FarmServer.h"
#include "OrderRoadHandlers.h"
#include "PackageHead.h"
#include "RawFrameClient.h"
#include "TempEnv.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

// Each test talks to a fresh business server over a real connection. The data map of the server's
// world is the shared state: a test writes settings there, such as the charge state or the queue
// size, sends requests, and then reads back what the handlers recorded, such as the number of asks
// or the moves.
class tst_CancelFarm : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void charge_data();
    void charge();
    void reasonsAndDeletion();
    void queueAndMoves();
    void detailRows();

private:
    // Sends one request of module 1 and gives back the body of its answer. No answer, or more than
    // one, gives "none", which no expected body equals, so a double reply fails as well.
    QByteArray ask(int cmd, const QByteArray &body, int sn = 5)
    {
        const QList<QByteArray> r = m_client->exchange(buildRequestPacket(1, cmd, body, sn));
        // Skips the reply header of 36 bytes: six 4-byte words, the 64-bit value and the state.
        return r.size() == 1 ? r.first().mid(36) : QByteArray("none");
    }
    TempEnv m_env;
    FarmServer *m_server = nullptr;
    RawFrameClient *m_client = nullptr;
};

// The handlers go in before the server listens, so no request can meet a server without them. Port
// 0 lets the system pick a free one, which is why the client asks serverPort() afterwards.
void tst_CancelFarm::init()
{
    m_server = new FarmServer(FarmRole::Business);
    installBusinessHandlers(*m_server);
    farmorder::installOrderRoadHandlers(*m_server);
    QVERIFY(m_server->listen(0));
    m_client = new RawFrameClient;
    QVERIFY(m_client->connectTo(m_server->serverPort()));
}

// The client goes first, so the connection is closed while its server still exists.
void tst_CancelFarm::cleanup()
{
    delete m_client;
    delete m_server;
}

// The expected replies are whole bodies, so the order of the keys and the way numbers are written
// count too.
void tst_CancelFarm::charge_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("cmd");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("reply");
    const QByteArray order = R"({"orderName":"客厅效果图","orderNum":"DD20240301001","targetId":"-1"})";
    QTest::newRow("order, 19501") << 19501 << 195 << order
        << QByteArray(R"({"coreUnitPrice":0.2,"cost":12.5,"orderName":"客厅效果图","orderNum":"DD20240301001","state":19501})");
    // The same reply with only the state exchanged: the literal stops after "state": and the
    // number and the closing brace are added.
    for (int state : {19502, 19503, 19504, 19505, 19506})
        QTest::newRow(qPrintable(QString::number(state))) << state << 195 << order
            << QByteArray(R"({"coreUnitPrice":0.2,"cost":12.5,"orderName":"客厅效果图","orderNum":"DD20240301001","state":)")
                   + QByteArray::number(state) + '}';
    // Command 193 asks for a sub-job and 195 for an order. The id 9007199254740993 is 2^53 + 1,
    // which a double would turn into ...992, so it must come back digit for digit.
    QTest::newRow("sub-job, 64-bit ids") << 19501 << 193
        << QByteArray(R"({"orderNum":"DD20240301001","subJobID":9007199254740993,"targetId":"-1"})")
        << QByteArray(R"({"coreUnitPrice":0.2,"cost":12.5,"jobID":8000000000001,"orderName":"客厅效果图","orderNum":"DD20240301001","state":19501,"subJobID":9007199254740993})");
}

void tst_CancelFarm::charge()
{
    QFETCH(int, state);
    QFETCH(int, cmd);
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, reply);
    // 19501 is what the server answers with nothing set, so that case covers the default too.
    if (state != 19501)
        m_server->world().data.insert(QStringLiteral("cancel.chargeState"), state);
    // Every refresh is answered afresh.
    QCOMPARE(ask(cmd, request, 7), reply);
    QCOMPARE(ask(cmd, request, 8), reply);
    // The two asks differ only in their sequence number, 7 and 8. A count of 2 shows that the
    // second one reached the handler.
    QCOMPARE(m_server->world().data.value(QStringLiteral("cancel.chargeAsks")).toInt(), 2);
}

void tst_CancelFarm::reasonsAndDeletion()
{
    const QByteArray cancelled = ask(2, R"({"trans_id":"DD20240301001"})");
    const QJsonArray reasons = QJsonDocument::fromJson(cancelled).object().value(QStringLiteral("reasonRows")).toArray();
    // Six reasons come without any setting; the list put into the world below replaces them
    // instead of adding to them.
    QCOMPARE(reasons.size(), 6);
    QCOMPARE(reasons.at(2).toObject().value(QStringLiteral("id")).toInt(), 3);
    m_server->world().data.insert(QStringLiteral("cancel.reasons"), QVariantList{QVariantMap{{QStringLiteral("id"), 9}, {QStringLiteral("reason"), QStringLiteral("x")}}});
    QCOMPARE(QJsonDocument::fromJson(ask(2, R"({"trans_id":"DD20240228007"})")).object().value(QStringLiteral("reasonRows")).toArray().size(), 1);
    const QByteArray answer = R"({"neverAsk":0,"orderNum":"DD20240301001","reasonIDs":"3,5"})";
    QCOMPARE(ask(194, answer), QByteArray(R"({"detail":"","status":"00"})"));
    // The answer is recorded as the text that was sent, so "3,5" and the other keys can be
    // compared unparsed.
    QCOMPARE(m_server->world().data.value(QStringLiteral("cancel.reasonAnswers")).toList(), QVariantList{QString::fromUtf8(answer)});
    m_server->world().data.insert(QStringLiteral("orders.deleteFails"), true);
    QVERIFY(ask(197, R"({"isDel":0,"orders":"DD20240301001"})").contains(R"("status":"01")"));
    // A refused deletion must leave both orders in place, not only report the status 01.
    QCOMPARE(m_server->world().data.value(QStringLiteral("business.orders")).toList().size(), 2);
    m_server->world().data.insert(QStringLiteral("orders.deleteFails"), false);
    // Several orders come in one string separated by commas, and all of them go with a single
    // request.
    QCOMPARE(ask(197, R"({"isDel":0,"orders":"DD20240301001,DD20240228007"})"), QByteArray(R"({"detail":"","status":"00"})"));
    QCOMPARE(m_server->world().data.value(QStringLiteral("business.orders")).toList().size(), 0);
}

void tst_CancelFarm::queueAndMoves()
{
    m_server->world().data.insert(QStringLiteral("queue.size"), 3);
    // A page size far above the queue's length, so one request shows the whole order of the queue.
    const QByteArray list = R"({"page":1,"pagesize":60000,"project_seq_id":"","render_flag":0})";
    auto ids = [this, &list] {
        QStringList out;
        // The ids start at 2147483748, above the largest signed 32-bit number 2147483647, so
        // toInt() would not do here.
        for (const QJsonValue &row : QJsonDocument::fromJson(ask(21, list)).object().value(QStringLiteral("rows")).toArray())
            out << QString::number(row.toObject().value(QStringLiteral("id")).toVariant().toLongLong());
        return out.join(QLatin1Char(','));
    };
    QCOMPARE(ids(), QStringLiteral("2147483748,2147483749,2147483750"));
    QCOMPARE(ask(20, R"({"insert_after_position":false,"job_id_to":2147483748,"job_ids_from":"2147483749"})"),
             QByteArray(R"({"detail":"调度成功","status":"00"})"));
    // With insert_after_position false the moved order lands before its target: 749 now stands
    // ahead of 748.
    QCOMPARE(ids(), QStringLiteral("2147483749,2147483748,2147483750"));
    // The first 20 bytes are the 11 of the key and its opening quote plus three Chinese characters
    // of 3 bytes each, just enough to tell success from refusal.
    QCOMPARE(ask(20, R"({"insert_after_position":true,"job_id_to":2147483750,"job_ids_from":"2147483749,2147483748"})").left(20),
             QByteArray(R"({"detail":"调度成功")").left(20));
    // Several orders move as a block and keep the order they were named in: 749 and 748, both
    // after 750.
    QCOMPARE(ids(), QStringLiteral("2147483750,2147483749,2147483748"));
    // A move naming no order of the queue is refused and changes nothing.
    QVERIFY(ask(20, R"({"insert_after_position":true,"job_id_to":1,"job_ids_from":"2147483749"})").contains(R"("status":"01")"));
    QCOMPARE(ids(), QStringLiteral("2147483750,2147483749,2147483748"));
    // The refused move is recorded as well: two that took effect and one that did not.
    QCOMPARE(m_server->world().data.value(QStringLiteral("queue.moves")).toList().size(), 3);
    m_server->world().data.insert(QStringLiteral("queue.size"), 1000);
    const QJsonObject big = QJsonDocument::fromJson(ask(21, R"({"page":2,"pagesize":600,"project_seq_id":"","render_flag":0})")).object();
    // Page 2 of 600 holds what is left of the 1000, which is 400; the total still counts the whole
    // queue.
    QCOMPARE(big.value(QStringLiteral("rows")).toArray().size(), 400);
    QCOMPARE(big.value(QStringLiteral("total")).toInt(), 1000);
}

// The rows of an order depend on its software: the order left as it is gives one row with the
// scene's path, the one turned into a Maya order gives one row per render layer.
void tst_CancelFarm::detailRows()
{
    QVariantList orders = m_server->world().data.value(QStringLiteral("business.orders")).toList();
    QVariantMap maya = orders.at(1).toMap();
    maya.insert(QStringLiteral("SOFTWARE"), QStringLiteral("Maya 2016"));
    // The list and the map are copies, so the changed map goes back into the list and the list
    // back into the world; otherwise the server would not see the change.
    orders[1] = maya;
    m_server->world().data.insert(QStringLiteral("business.orders"), orders);
    const auto rows = [this](const char *order) {
        return QJsonDocument::fromJson(ask(10, QByteArray(R"({"onOrOff":0,"targetId":"-1","trans_id":")") + order + "\"}"))
            .object().value(QStringLiteral("rows")).toArray();
    };
    const QJsonArray max = rows("DD20240301001");
    QCOMPARE(max.size(), 1);
    QCOMPARE(max.at(0).toObject().value(QStringLiteral("INPUT_PATH")).toString(), QStringLiteral("D:/场景/客厅.max"));
    const QJsonArray layers = rows("DD20240228007");
    QCOMPARE(layers.size(), 2);
    QCOMPARE(layers.at(0).toObject().value(QStringLiteral("MAYA_LAYERS")).toString(), QStringLiteral("masterLayer"));
    QCOMPARE(layers.at(1).toObject().value(QStringLiteral("MAYA_LAYERS")).toString(), QStringLiteral("beauty"));
}

// No GUI is needed, but the sockets need the event loop's application object, which this macro
// creates.
QTEST_GUILESS_MAIN(tst_CancelFarm)
#include "tst_CancelFarm.moc"
