// The local farm's account side, byte for byte: balance, announcements, the charge link, the
// speed-test address, the rendering queue and its re-arrangement, the project-commit and recharge
// pushes, and on the web side the partner login, the partner balance and the recharge QR image.
// Each expected frame is written out by hand (header words big-endian: magic, length = 28 + body,
// sn, type, module, command, 64-bit value, state; then the body).

#include "BusinessHandlers.h"
#include "FarmHttpServer.h"
#include "FarmServer.h"
#include "OrderRoadHandlers.h"
#include "PackageHead.h"
#include "RawFrameClient.h"
#include "TempEnv.h"

#include <QCryptographicHash>
#include <QTcpSocket>
#include <QtTest>

namespace {

// One whole HTTP exchange on a raw socket: the answer exactly as the server wrote it.
QByteArray httpGet(quint16 port, const QByteArray &target)
{
    // The server runs on this thread: the wait keeps its event loop going.
    QTcpSocket s;
    // Connecting is asynchronous. The request may be written at once, because the socket keeps it
    // until the connection stands.
    s.connectToHost(QHostAddress::LocalHost, port);
    s.write("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    QByteArray answer;
    QElapsedTimer t;
    t.start();
    // The limit only guards against a server that never closes. What has come by then is returned,
    // so the comparison in the test fails instead of the run hanging.
    while (t.elapsed() < 30000) {   // ends when the server closes, long before on any machine
        QTest::qWait(5);
        answer += s.readAll();
        // The end of the answer is the server's closing, not the Content-Length. The socket is
        // also unconnected when nothing ever arrived, hence the check for an empty answer.
        if (s.state() == QAbstractSocket::UnconnectedState && !answer.isEmpty())
            break;
    }
    // Takes whatever was still in the buffer when the loop ended.
    return answer + s.readAll();
}

// Gives 32 lower-case hex digits. The signatures hash this text again, so upper case would lead to
// another sign.
QByteArray md5(const QByteArray &text)
{
    return QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex();
}

} // namespace

// The frame tests share a business server and a raw client made anew by init for every case. The
// web tests start their own FarmHttpServer and speak plain HTTP to it. Both compare complete
// answers, header included, wherever the content is fixed.
class tst_FarmAccount : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void businessReplies_data();
    void businessReplies();
    void pushes();
    void partnerLoginAndBalance();
    void rechargeImage();
    void chatPage();

private:
    TempEnv m_env;
    FarmServer *m_server = nullptr;
    RawFrameClient *m_client = nullptr;
};

// Fills the server's world with fixed values before it listens, because the expected frames hold
// them byte for byte.
void tst_FarmAccount::init()
{
    m_server = new FarmServer(FarmRole::Business);
    installBusinessHandlers(*m_server);
    farmorder::installOrderRoadHandlers(*m_server);
    // A reference, so each insert goes straight into the server's own data.
    QVariantMap &d = m_server->world().data;
    // 20.0 is written as 20 in the JSON reply, while 125.5 keeps its fraction.
    d.insert(QStringLiteral("business.account"), QVariantMap{{QStringLiteral("balance"), 125.5}, {QStringLiteral("fee_dj"), 20.0}});
    d.insert(QStringLiteral("business.announcements"),
             QVariantList{QVariantMap{{QStringLiteral("CONTENT"), QStringLiteral("维护")},
                                      {QStringLiteral("NOTICE_URL"), QStringLiteral("http://127.0.0.1/n/1")}}});
    // Replaces the orders installed by default with a single one, so the queue reply has exactly
    // one row.
    d.insert(QStringLiteral("business.orders"),
             QVariantList{QVariantMap{{QStringLiteral("TRANS_ID"), QStringLiteral("DD1")}, {QStringLiteral("NAME"), QStringLiteral("a")},
                                      {QStringLiteral("CREATE_TIME"), QStringLiteral("2024-03-01 10:00:00")},
                                      {QStringLiteral("YW_STATUS"), 1}}});
    // Fixes the server's clock in milliseconds. 1709640000000 is 0x18e0e7c2200, the 64-bit value
    // in the header of the queue reply; with a running clock that frame could not be written down.
    d.insert(QStringLiteral("orders.clock"), Q_INT64_C(1709640000000));
    QVERIFY(m_server->listen(0));
    m_client = new RawFrameClient;
    QVERIFY(m_client->connectTo(m_server->serverPort()));
}

void tst_FarmAccount::cleanup()
{
    delete m_client;
    delete m_server;
}

// Each row is named by module and command. The sequence numbers 21 to 26 are all different and
// must come back in the reply, 21 as 00000015.
void tst_FarmAccount::businessReplies_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("reply");
    // The length word 0x39 is 57: 28 for the rest of the header and 29 for the body.
    QTest::newRow("255/6 balance")
        << buildRequestPacket(255, 6, "{}", 21)
        << golden("11121314" "00000039" "00000015" "00000000" "000000ff" "00000006" "0000000000000000" "00000000",
                  R"({"balance":125.5,"fee_dj":20})");
    // Lengths count UTF-8 bytes, not characters: the two Chinese characters take 6 of the body's
    // 102 bytes, and 28 + 102 is 0x82. The page and targetId of the request come back in the
    // reply, pageSize does not.
    QTest::newRow("255/5 announcements")
        << buildRequestPacket(255, 5, R"({"targetId":"-1","page":1,"pageSize":10})", 22)
        << golden("11121314" "00000082" "00000016" "00000000" "000000ff" "00000005" "0000000000000000" "00000000",
                  R"({"page":1,"rows":[{"CONTENT":"维护","NOTICE_URL":"http://127.0.0.1/n/1"}],"targetId":"-1","total":1})");
    // The request has no body at all, and the handler must still answer it.
    QTest::newRow("9/901 charge link")
        << buildRequestPacket(9, 901, QByteArray(), 23)
        << golden("11121314" "00000047" "00000017" "00000000" "00000009" "00000385" "0000000000000000" "00000000",
                  R"({"chargeUrl":"http://127.0.0.1/charge.htm"})");
    QTest::newRow("20/2013 speed test")
        << buildRequestPacket(20, 2013, QByteArray(), 24)
        << golden("11121314" "0000004d" "00000018" "00000000" "00000014" "000007dd" "0000000000000000" "00000000",
                  R"({"netTestServerUrl":"http://127.0.0.1/speedtest"})");
    // A move that names no order of the queue is refused (tst_CancelFarm moves orders).
    QTest::newRow("1/20 re-arrangement")
        << buildRequestPacket(1, 20, R"({"insert_after_position":true,"job_id_to":1,"job_ids_from":"2"})", 25)
        << golden("11121314" "0000005b" "00000019" "00000000" "00000001" "00000014" "0000000000000000" "00000000",
                  R"({"detail":"调度失败，订单不在队列中","status":"01"})");
    // The queue's header carries the server's time (2024-03-05 12:00 UTC here).
    QTest::newRow("1/21 rendering queue")
        << buildRequestPacket(1, 21, R"({"project_seq_id":"","render_flag":0,"page":1,"pagesize":10})", 26)
        << golden("11121314" "000000b9" "0000001a" "00000000" "00000001" "00000015" "0000018e0e7c2200" "00000000",
                  R"({"page":1,"rows":[{"create_pople":"演示用户","create_time":"2024-03-01 10:00:00","id":2147483748,"name":"a","trans_id":"DD1"}],"targetId":"-1","total":1})");
}

// Compares the whole frame, so a wrong sequence number, length or state fails as surely as a wrong
// body.
void tst_FarmAccount::businessReplies()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, reply);
    const QList<QByteArray> r = m_client->exchange(request);
    QCOMPARE(r.size(), 1);
    QCOMPARE(r.first(), reply);
}

// Frames the server sends unasked. They carry the sequence number 0, as no request stands behind
// them.
void tst_FarmAccount::pushes()
{
    // The client can be connected before the server has taken the connection in. A push sent
    // before that would have no session to go to.
    QTRY_COMPARE(m_server->sessions().size(), 1);
    // The two numbers come out in different header words: the first as the command, the second as
    // the state. 1 and 0 here, 0 and 6 below.
    farmorder::pushCommitOutcome(*m_server, 1, 0);
    // An empty request sends no frame and only collects what arrives. value(0) gives an empty
    // array if nothing came, so the comparison fails without reading past the list.
    QCOMPARE(m_client->exchange(QByteArray()).value(0),
             golden("11121314" "0000001e" "00000000" "00000000" "00000007" "00000001" "0000000000000000" "00000000", "{}"));
    farmorder::pushCommitOutcome(*m_server, 0, 6);
    QCOMPARE(m_client->exchange(QByteArray()).value(0),
             golden("11121314" "0000001e" "00000000" "00000000" "00000007" "00000000" "0000000000000000" "00000006", "{}"));
    // The amount is passed as text and stays text in the body, "12.5" with quotes.
    farmorder::pushRechargeSuccess(*m_server, QStringLiteral("12.5"));
    QCOMPARE(m_client->exchange(QByteArray()).value(0),
             golden("11121314" "0000002d" "00000000" "00000000" "00000014" "000007de" "0000000000000000" "00000000",
                    R"({"amount":"12.5"})"));
}

// A request is signed over its parameters in alphabetical order, followed by the shared suffix,
// then hashed with MD5. The cases break one thing at a time to tell a wrong password, a wrong sign
// and an unknown token apart.
void tst_FarmAccount::partnerLoginAndBalance()
{
    FarmHttpServer web;
    const QByteArray suffix = "&key=0123456789abcdefghijkl";
    web.setSignSuffix(QString::fromLatin1(suffix));
    QVERIFY(web.listen(0));
    // The password travels as its MD5 digest, and the sign is made over that digest, not over the
    // plain word.
    const QByteArray digest = md5("demo123");
    const QByteArray sign = md5("password=" + digest + "&sessionid=-1&username=demo" + suffix);
    // The sign itself stands among the parameters in the address but is not part of the text it is
    // made from.
    const QByteArray login = "/api/login.php?password=" + digest + "&sessionid=-1&sign=" + sign + "&username=demo";
    QCOMPARE(httpGet(web.serverPort(), login),
             QByteArray("HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: 46\r\n"
                        "Connection: close\r\n\r\n"
                        R"({"detail":"ok","result":"1","token":"T1-demo"})"));
    // A captcha is not signed; a wrong password is refused; a wrong sign is forbidden.
    QVERIFY(httpGet(web.serverPort(), login + "&captcha=abcd").endsWith(R"("token":"T2-demo"})"));
    // This request is signed correctly for its wrong password. The refusal therefore comes from
    // the password check, as a normal 200 answer with the result 0.
    const QByteArray wrong = md5("nope");
    const QByteArray wrongSign = md5("password=" + wrong + "&sessionid=-1&username=demo" + suffix);
    QCOMPARE(httpGet(web.serverPort(), "/api/login.php?password=" + wrong + "&sessionid=-1&sign=" + wrongSign + "&username=demo"),
             QByteArray("HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: 34\r\n"
                        "Connection: close\r\n\r\n"
                        R"({"result":"0","detail":"password"})"));
    // The opposite case: the right password with a wrong sign is turned away at the HTTP level
    // with 403.
    QVERIFY(httpGet(web.serverPort(), "/api/login.php?password=" + digest + "&sessionid=-1&sign=00&username=demo")
                .startsWith("HTTP/1.1 403 Forbidden\r\n"));

    // The new token is known to the balance.
    const QByteArray balance = "/api/balance.php?token=T1-demo&sign=" + md5("token=T1-demo" + suffix);
    // T1-demo comes from the first login. It still works although a second login has since handed
    // out T2-demo.
    QCOMPARE(httpGet(web.serverPort(), balance),
             QByteArray("HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: 19\r\n"
                        "Connection: close\r\n\r\n"
                        R"({"balance":"88.80"})"));
    // Signed correctly as well, so the status 1005 is about the unknown token and not about the
    // sign.
    const QByteArray stale = "/api/balance.php?token=old&sign=" + md5("token=old" + suffix);
    QVERIFY(httpGet(web.serverPort(), stale).endsWith(R"({"status":"1005"})"));
}

// No sign suffix is set here, as the image address carries no sign.
void tst_FarmAccount::rechargeImage()
{
    FarmHttpServer web;
    QVERIFY(web.listen(0));
    // The expected picture, 398 bytes once decoded, the length the header must name. The server
    // has to produce these exact bytes, so a change in how it draws or packs the image shows here.
    const QByteArray png = QByteArray::fromBase64(
        "iVBORw0KGgoAAAANSUhEUgAAAK4AAACuAQMAAACVwqStAAAABlBMVEX///8AAABVwtN+AAAACXBIWXMAAA9hAAAPYQGoP6dp"
        "AAABLklEQVRIx8WX0Y3DMAxDBXiAjOTVM5IHMKATSbmXCUwjCNqXfggUxaiROG88b93HmvHg+w4D3hFgaxZL4LeABz+5HxS4"
        "A9WpUiOuexU4Crgx+haF04nZtAi2i1J9enkVy8hUS9fX31exzlixo138OVfxwGT/iprQCQ8dGGMNgskOKBcmLOfiglqB+4PA"
        "u4+Pi/GRwzQplQOzb4ncRXUsNi0YUq1Q+hIz/xy4vDOYdsUGr3bVdZzNJqKXgnG2DFgVlTxdaQ06fmLAuf7LrAKVvhasAuUa"
        "vogg23bgPI3aLdikmwxY1elQJISxB3fSZNI+WnUtWMvCWaAQvQOBZ8BaoJD9xztsmgP3eqsn/brePqzAo07wshGPs1omfeTB"
        "PVXy9Ox/RQ58Fu1U02SibcB/zayTWoxrdFcAAAAASUVORK5CYII=");
    QCOMPARE(httpGet(web.serverPort(), "/aliQR.htm?money=12.5&userId=7"),
             QByteArray("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: 398\r\nConnection: close\r\n\r\n") + png);
    // The amount alone is not enough: without a userId there is no image but a 400.
    QVERIFY(httpGet(web.serverPort(), "/aliQR.htm?money=12.5").startsWith("HTTP/1.1 400 Bad Request\r\n"));
}

// Looks only at the start of the answer and at the line with the number, so the rest of the page
// may change freely.
void tst_FarmAccount::chatPage()
{
    FarmHttpServer web;
    QVERIFY(web.listen(0));
    const QByteArray page = httpGet(web.serverPort(), "/chat?uin=800123456");
    QVERIFY(page.startsWith("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n"));
    // The number from the address must appear in the page's text, compared as UTF-8 bytes.
    QVERIFY(page.contains(QStringLiteral("在线客服 800123456").toUtf8()));
    // The value decodes to a b tag in angle brackets. It has to be refused, not written into the
    // page, where it would act as markup.
    QVERIFY(httpGet(web.serverPort(), "/chat?uin=%3Cb%3E").startsWith("HTTP/1.1 400 Bad Request\r\n"));
    // A missing uin is treated like an unusable one.
    QVERIFY(httpGet(web.serverPort(), "/chat").startsWith("HTTP/1.1 400 Bad Request\r\n"));
}

// An application object without a GUI is enough: the servers, the sockets and the waiting in
// httpGet need only its event loop.
QTEST_GUILESS_MAIN(tst_FarmAccount)
#include "tst_FarmAccount.moc"
