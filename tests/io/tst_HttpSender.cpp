#include "FarmHttpServer.h"
#include "HttpSender.h"
#include "TempEnv.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

class tst_HttpSender : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void balanceBodies_data();
    void balanceBodies();
    void balanceAgainstTheLocalSite_data();
    void balanceAgainstTheLocalSite();
    void queryValuesCannotInject();
    void barcode();
    void notFound();
    void serverThatNeverAnswers();
    void deadServer();
    void secondRequestInFlightLeavesTheFirstWaiting();

private:
    HttpSender *makeSender();

    TempEnv *m_env = nullptr;
    FarmHttpServer *m_http = nullptr;
    const QString m_suffix = QStringLiteral("&key=0123456789abcdefghijk");
};

void tst_HttpSender::init()
{
    m_env = new TempEnv();
    m_http = new FarmHttpServer();
    m_http->setSignSuffix(m_suffix);
    QVERIFY(m_http->listen(0));
}

void tst_HttpSender::cleanup()
{
    delete m_http;
    delete m_env;
}

HttpSender *tst_HttpSender::makeSender()
{
    auto *s = new HttpSender(this);
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(m_http->serverPort());
    s->setPartnerApiBaseUrl(base);
    s->setWebBaseUrl(base);
    s->setSignSuffix(m_suffix);
    return s;
}

void tst_HttpSender::balanceBodies_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<double>("balance");
    QTest::addColumn<int>("status");
    QTest::newRow("string balance") << QByteArray(R"({"balance":"12.5"})") << 12.5 << 0;
    // A number counts as well as a numeric string.
    QTest::newRow("number balance") << QByteArray(R"({"balance":12.5})") << 12.5 << 0;
    QTest::newRow("expired token") << QByteArray(R"({"status":"1005"})") << 0.0 << 1;
    QTest::newRow("status as a number") << QByteArray(R"({"status":1005})") << 0.0 << 0;
    QTest::newRow("both keys") << QByteArray(R"({"balance":"3","status":"1005"})") << 3.0 << 0;
    QTest::newRow("not JSON") << QByteArray("balance=3") << 0.0 << 0;
    QTest::newRow("array") << QByteArray("[1]") << 0.0 << 0;
    QTest::newRow("no number") << QByteArray(R"({"balance":"abc"})") << 0.0 << 0;
}

void tst_HttpSender::balanceBodies()
{
    QFETCH(QByteArray, body);
    QFETCH(double, balance);
    QFETCH(int, status);
    int flag = 0;
    QCOMPARE(HttpSender::parseBalance(body, &flag), balance);
    QCOMPARE(flag, status);
}

void tst_HttpSender::balanceAgainstTheLocalSite_data()
{
    QTest::addColumn<QString>("token");
    QTest::addColumn<double>("balance");
    QTest::addColumn<int>("status");
    QTest::newRow("known token") << QStringLiteral("tok-1") << 88.25 << 0;
    QTest::newRow("expired token") << QStringLiteral("old") << 0.0 << 1;
    QTest::newRow("empty token still signed") << QString() << 0.0 << 1;
}

void tst_HttpSender::balanceAgainstTheLocalSite()
{
    QFETCH(QString, token);
    QFETCH(double, balance);
    QFETCH(int, status);
    m_http->world().data.insert(QStringLiteral("balances"), QVariantMap{{QStringLiteral("tok-1"), QStringLiteral("88.25")}});
    HttpSender *sender = makeSender();
    int flag = 0;
    QCOMPARE(sender->sendQueryAccount(QStringLiteral("user"), QStringLiteral("pw"), token, &flag), balance);
    QCOMPARE(flag, status);
    QCOMPARE(sender->lastOutcome(), HttpSender::Answered);
    QCOMPARE(m_http->requests().size(), 1);
    const HttpRequest r = m_http->requests().first();
    QCOMPARE(r.path, QStringLiteral("/api/balance.php"));
    QVERIFY(r.query.hasQueryItem(QStringLiteral("token")));
    QCOMPARE(r.query.queryItemValue(QStringLiteral("sign")), HttpSender::signature(token, m_suffix));
    // The signature is the MD5 of "token=" + token + suffix in lower-case hex.
    QCOMPARE(HttpSender::signature(QString(), m_suffix),
             QString::fromLatin1(QCryptographicHash::hash((QStringLiteral("token=") + m_suffix).toUtf8(), QCryptographicHash::Md5).toHex()));
}

void tst_HttpSender::queryValuesCannotInject()
{
    const QUrl u = HttpSender::balanceUrl(QStringLiteral("http://h"), QStringLiteral("a&sign=x b+c=d"), QStringLiteral("s"));
    const QUrlQuery q(u);
    QCOMPARE(q.queryItems().size(), 2);
    QCOMPARE(q.queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded), QStringLiteral("a&sign=x b+c=d"));
    const QUrl b = HttpSender::barcodeUrl(QStringLiteral("http://h/"), QStringLiteral("100&userId=1"), 42);
    QCOMPARE(b.path(), QStringLiteral("/aliQR.htm"));
    QCOMPARE(QUrlQuery(b).queryItemValue(QStringLiteral("userId")), QStringLiteral("42"));
    QCOMPARE(QUrlQuery(b).queryItemValue(QStringLiteral("money"), QUrl::FullyDecoded), QStringLiteral("100&userId=1"));

    // The local site sees the token as sent and accepts the signature over it.
    m_http->world().data.insert(QStringLiteral("balances"), QVariantMap{{QStringLiteral("a&b=c"), QStringLiteral("1.5")}});
    int flag = 0;
    QCOMPARE(makeSender()->sendQueryAccount(QString(), QString(), QStringLiteral("a&b=c"), &flag), 1.5);
}

void tst_HttpSender::barcode()
{
    HttpSender *sender = makeSender();
    const QByteArray image = sender->sendGetBarcode(QStringLiteral("100"), 7001);
    QVERIFY(image.startsWith("\x89PNG"));
    const HttpRequest r = m_http->requests().first();
    QCOMPARE(r.query.queryItemValue(QStringLiteral("money")), QStringLiteral("100"));
    QCOMPARE(r.query.queryItemValue(QStringLiteral("userId")), QStringLiteral("7001"));

    // Whatever a 2xx body holds is returned unchecked.
    m_http->setHttpHandler(QStringLiteral("/aliQR.htm"), [](const HttpRequest &) { return HttpReply::text("no picture"); });
    QCOMPARE(sender->sendGetBarcode(QStringLiteral("5"), 1), QByteArray("no picture"));
}

void tst_HttpSender::notFound()
{
    m_http->setHttpHandler(QStringLiteral("/api/balance.php"), {});
    m_http->setHttpHandler(QStringLiteral("/aliQR.htm"), {});
    HttpSender *sender = makeSender();
    int flag = 0;
    QCOMPARE(sender->sendQueryAccount(QString(), QString(), QStringLiteral("t"), &flag), 0.0);
    QCOMPARE(sender->lastOutcome(), HttpSender::HttpStatusError);
    QCOMPARE(sender->lastHttpStatus(), 404);
    QVERIFY(sender->sendGetBarcode(QStringLiteral("1"), 1).isEmpty());
    QCOMPARE(sender->lastHttpStatus(), 404);
}

void tst_HttpSender::serverThatNeverAnswers()
{
    m_http->setHang(true);
    HttpSender *sender = makeSender();
    sender->setTimeoutMs(300);
    QElapsedTimer t;
    t.start();
    int flag = 0;
    QCOMPARE(sender->sendQueryAccount(QString(), QString(), QStringLiteral("t"), &flag), 0.0);
    QCOMPARE(sender->lastOutcome(), HttpSender::TimedOut);   // told apart from an answer of 0
    QCOMPARE(m_http->requests().size(), 1);   // it was asked, and its own time-out ended the wait
    // Far less than the 30 s default, however busy the machine.
    QVERIFY2(t.elapsed() < 20000, qPrintable(QString::number(t.elapsed())));
    QVERIFY(sender->sendGetBarcode(QStringLiteral("1"), 1).isEmpty());
    QCOMPARE(sender->lastOutcome(), HttpSender::TimedOut);
    QCOMPARE(m_http->requests().size(), 2);
    QCOMPARE(HttpSender::kTimeoutMs, 30000);
}

void tst_HttpSender::deadServer()
{
    const quint16 port = m_http->serverPort();
    delete m_http;   // nobody listens there now
    m_http = nullptr;
    HttpSender sender;
    sender.setPartnerApiBaseUrl(QStringLiteral("http://127.0.0.1:%1").arg(port));
    sender.setSignSuffix(m_suffix);
    int flag = 0;
    QCOMPARE(sender.sendQueryAccount(QString(), QString(), QStringLiteral("t"), &flag), 0.0);
    QCOMPARE(sender.lastOutcome(), HttpSender::NetworkError);
}

// The balance query is unanswered while the QR request, started during its wait, is answered:
// the answer to the second must not end the first as a "status 0".
void tst_HttpSender::secondRequestInFlightLeavesTheFirstWaiting()
{
    // One sender, one network manager, as the account page uses it.
    HttpSender *first = makeSender();
    HttpSender *second = first;
    first->setTimeoutMs(1500);
    m_http->setHang(true);
    QByteArray image;
    // The second request goes once the farm holds the first, however slow the machine is.
    QMetaObject::Connection once;
    once = connect(m_http, &FarmHttpServer::requestReceived, this, [this, second, &image, &once] {
        disconnect(once);
        // After the farm has left the first one hanging, not inside its handler.
        QTimer::singleShot(0, this, [this, second, &image] {
            m_http->setHang(false);
            image = second->sendGetBarcode(QStringLiteral("100"), 7001);
        });
    });
    int flag = 0;
    QCOMPARE(first->sendQueryAccount(QString(), QString(), QStringLiteral("t"), &flag), 0.0);
    // The second was answered while the first waited, and the first still ended by its own
    // time-out: cut short by the other answer it would end as a status, not as timed out.
    QVERIFY(image.startsWith("\x89PNG"));
    QCOMPARE(first->lastOutcome(), HttpSender::TimedOut);
    QCOMPARE(first->lastHttpStatus(), 0);
}

QTEST_GUILESS_MAIN(tst_HttpSender)
#include "tst_HttpSender.moc"
