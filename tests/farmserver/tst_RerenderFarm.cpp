// The local farm's re-render conversations, byte for byte where a body is written out by hand
// (keys sorted): the re-render query by job (3ds Max frames and cameras, Maya layers, a test's
// both or neither, an unknown job), the manual re-render asks recorded and answered, the
// continue-or-cancel answer recorded and answered with 247/873, and the priority-frame push.

#include "BusinessHandlers.h"
#include "FarmServer.h"
#include "OfflineJobHandlers.h"
#include "PackageHead.h"
#include "RawFrameClient.h"
#include "RerenderHandlers.h"
#include "TempEnv.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

// Talks to a real farm server over a socket and compares whole reply packets, header words
// included. A test puts scripted answers into the server's world().data where it needs them, sends
// one packet through ask(), then checks the reply and what the handlers left in that same data.
// Server and client are built anew for each data row, so a recorded ask from one row can't be
// counted in the next. Scripts must go in after the handlers are installed and before the request
// is sent.
class tst_RerenderFarm : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void rerenderQuery_data();
    void rerenderQuery();
    void manualRerenderRecorded_data();
    void manualRerenderRecorded();
    void continueChoiceAnswered_data();
    void continueChoiceAnswered();
    void priorityFramesPushReachesEverySession();

private:
    QList<QByteArray> ask(int cmd, const QByteArray &body, int sn = 7);

    // Lives as long as the test object, while the server and the client last for one row.
    TempEnv m_env;
    FarmServer *m_server = nullptr;
    RawFrameClient *m_client = nullptr;
};

void tst_RerenderFarm::init()
{
    // The three installs share one server, and the check after them fails the row unless
    // replacedHandlers() is empty. A new handler set added here has to pass that check too.
    m_server = new FarmServer(FarmRole::Business);
    installBusinessHandlers(*m_server);
    installOfflineJobHandlers(*m_server);
    installRerenderHandlers(*m_server);
    QVERIFY(m_server->replacedHandlers().isEmpty());
    // Port 0 leaves the choice of port to the system, so the client must ask serverPort() after
    // listen().
    QVERIFY(m_server->listen(0));
    m_client = new RawFrameClient;
    QVERIFY(m_client->connectTo(m_server->serverPort()));
}

void tst_RerenderFarm::cleanup()
{
    delete m_client;
    delete m_server;
}

QList<QByteArray> tst_RerenderFarm::ask(int cmd, const QByteArray &body, int sn)
{
    // Fixes the module at 247. The number sn has to come back in the reply, so the callers pass
    // different ones (41, 9, 12).
    return m_client->exchange(buildRequestPacket(247, cmd, body, sn));
}

void tst_RerenderFarm::rerenderQuery_data()
{
    QTest::addColumn<QString>("order");
    QTest::addColumn<QVariantMap>("scripted");   // empty: the answer made from the job
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("3ds Max job") << "XD20240301001" << QVariantMap()
                                 << QByteArray(R"({"CAMERS":"Camera001,Camera002","MAX_FRAMES":"1-6"})");
    // One entry per layer, each with its own frames; the three share the camera persp.
    QTest::newRow("Maya job")
        << "XD20240215001" << QVariantMap()
        << QByteArray(R"({"MAYA_FRAMES":[{"CAMERS":"persp","FRAMES":"1,4","LAYER":"masterLayer"},)"
                      R"({"CAMERS":"persp","FRAMES":"2,5","LAYER":"characterLayer"},)"
                      R"({"CAMERS":"persp","FRAMES":"3,6","LAYER":"shadowLayer"}]})");
    QTest::newRow("unknown job: neither") << "XD0" << QVariantMap() << QByteArray("{}");
    QVariantMap both;
    both.insert(QStringLiteral("MAX_FRAMES"), QStringLiteral("1-3"));
    both.insert(QStringLiteral("MAYA_FRAMES"), QVariantList());
    // The same order as in the first row, but the script takes the place of the whole answer:
    // CAMERS is gone and 1-6 has become 1-3. The empty list is still written, as [].
    QTest::newRow("scripted both") << "XD20240301001" << both << QByteArray(R"({"MAX_FRAMES":"1-3","MAYA_FRAMES":[]})");
}

void tst_RerenderFarm::rerenderQuery()
{
    QFETCH(QString, order);
    QFETCH(QVariantMap, scripted);
    QFETCH(QByteArray, body);
    // Keyed by order number. With no script the key stays unset and the handler answers from the
    // job.
    if (!scripted.isEmpty())
        m_server->world().data.insert(QStringLiteral("rerender.queries"), QVariantMap{{order, scripted}});
    const QList<QByteArray> replies = ask(863, QStringLiteral(R"({"trans_id":"%1"})").arg(order).toUtf8(), 41);
    QCOMPARE(replies.size(), 1);
    QCOMPARE(replies.first(), buildReplyPacket(41, 0, 247, 863, 0, 0, body));
}

// Command 828 carries a camera, 830 a camera and a layer. The reply repeats the request's order
// and project and adds the job's name.
void tst_RerenderFarm::manualRerenderRecorded_data()
{
    QTest::addColumn<int>("cmd");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("reply");
    QTest::newRow("3ds Max")
        << 828 << QByteArray(R"({"camera":"camA","frames":"1,50-60,100","orderId":"XD20240301001","projectId":"XM20240301","type":0})")
        << QByteArray(R"({"orderId":"XD20240301001","orderName":"镜头01","projectId":"XM20240301","status":"00"})");
    QTest::newRow("Maya")
        << 830 << QByteArray(R"({"camera":"persp","frames":"2","layer":"characterLayer","orderId":"XD20240215001","projectId":"XM20240215","type":1})")
        << QByteArray(R"({"orderId":"XD20240215001","orderName":"角色动画1","projectId":"XM20240215","status":"00"})");
    // A job the farm doesn't know gives status "01" and an empty name in the body, while the
    // header's state stays 0.
    QTest::newRow("unknown job")
        << 828 << QByteArray(R"({"camera":"","frames":"1","orderId":"XD0","projectId":"XM20240301","type":0})")
        << QByteArray(R"({"orderId":"XD0","orderName":"","projectId":"XM20240301","status":"01"})");
}

void tst_RerenderFarm::manualRerenderRecorded()
{
    QFETCH(int, cmd);
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, reply);
    const QList<QByteArray> replies = ask(cmd, request, 9);
    QCOMPARE(replies.size(), 1);
    QCOMPARE(replies.first(), buildReplyPacket(9, 0, 247, cmd, 0, 0, reply));
    // The ask is recorded for the unknown job as well, so the list holds one entry in all three
    // rows.
    const QVariantList asked = m_server->world().data.value(QStringLiteral("rerender.manual")).toList();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().toMap().value(QStringLiteral("cmd")).toInt(), cmd);
    // The frames are compared as the request wrote them: "1,50-60,100" must not be expanded or
    // reordered.
    QCOMPARE(asked.first().toMap().value(QStringLiteral("frames")),
             QJsonDocument::fromJson(request).object().value(QStringLiteral("frames")).toVariant());
}

void tst_RerenderFarm::continueChoiceAnswered_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QVariantMap>("scripted");
    QTest::addColumn<QByteArray>("reply");
    QTest::newRow("continue a known job")
        << QByteArray(R"({"OPERATOR":"op1","TRANS_ID":"XD20240301001","renderOrCancel":0})") << QVariantMap()
        << QByteArray(R"({"detail":"","orderNO":"XD20240301001","renderOrCancel":0,"status":0})");
    QTest::newRow("cancel an unknown job")
        << QByteArray(R"({"OPERATOR":"op1","TRANS_ID":"T100","renderOrCancel":1})") << QVariantMap()
        << QByteArray(R"({"detail":"订单不存在","orderNO":"T100","renderOrCancel":1,"status":1})");
    // T100 is unknown in the row above and gets status 1; here the script under that same number
    // changes the answer to status 9 with its own detail.
    QTest::newRow("scripted failure")
        << QByteArray(R"({"OPERATOR":"op1","TRANS_ID":"T100","renderOrCancel":0})")
        << QVariantMap{{QStringLiteral("T100"), QVariantMap{{QStringLiteral("status"), 9}, {QStringLiteral("detail"), QStringLiteral("节点忙")}}}}
        << QByteArray(R"({"detail":"节点忙","orderNO":"T100","renderOrCancel":0,"status":9})");
}

void tst_RerenderFarm::continueChoiceAnswered()
{
    QFETCH(QByteArray, request);
    QFETCH(QVariantMap, scripted);
    QFETCH(QByteArray, reply);
    if (!scripted.isEmpty())
        m_server->world().data.insert(QStringLiteral("rerender.choiceStates"), scripted);
    const QList<QByteArray> replies = ask(872, request, 12);
    QCOMPARE(replies.size(), 1);
    // The question goes out as 872 and the answer comes back as 873, with the request's number 12.
    // The header's state is 0 even when the body reports a failure.
    QCOMPARE(replies.first(), buildReplyPacket(12, 0, 247, 873, 0, 0, reply));
    const QVariantList choices = m_server->world().data.value(QStringLiteral("rerender.choices")).toList();
    QCOMPARE(choices.size(), 1);
    // Holds only because the request rows write their keys sorted, capitals first, which is how
    // the JSON writer puts them out again.
    QCOMPARE(QJsonDocument::fromVariant(choices.first()).toJson(QJsonDocument::Compact), request);
}

void tst_RerenderFarm::priorityFramesPushReachesEverySession()
{
    RawFrameClient second;
    QVERIFY(second.connectTo(m_server->serverPort()));
    // The server takes the second connection in its own time. Pushing before both sessions are
    // there could leave the second client without a frame.
    QTRY_COMPARE_WITH_TIMEOUT(m_server->sessions().size(), 2, 5000);
    farmrerender::pushPriorityFramesDone(*m_server, QStringLiteral("op1"), QStringLiteral("T100"), 1);
    // A push answers no request, so its number is 0. It uses 872, the command the client's own
    // choice is sent with, and the last argument of the call becomes RENDER_FLAG.
    const QByteArray expected = buildReplyPacket(0, 0, 247, 872, 0, 0, R"({"OPERATOR":"op1","RENDER_FLAG":1,"TRANS_ID":"T100"})");
    for (RawFrameClient *client : {m_client, &second}) {
        const QList<QByteArray> pushed = client->waitForFrames(1, 5000);
        QCOMPARE(pushed.size(), 1);
        QCOMPARE(pushed.first(), expected);
    }
}

QTEST_GUILESS_MAIN(tst_RerenderFarm)
#include "tst_RerenderFarm.moc"
