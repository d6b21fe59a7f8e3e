// The partner-site login job against the local farm's web side: every answer ends in exactly one
// finished() with the outcome the window shows.

#include "ClientSettings.h"
#include "FarmHttpServer.h"
#include "PartnerLogin.h"
#include "QtRegistry.h"
#include "TempEnv.h"

#include <QCryptographicHash>
#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

// QSignalSpy keeps each signal argument as a QVariant, and the tests read it back with
// value<PartnerLoginResult_c>(). That needs this declaration, at global scope and ahead of the
// first such use.
Q_DECLARE_METATYPE(PartnerLoginResult_c)

namespace {
// Works out the digest apart from the job, so the expected values do not come from the code under
// test. The text is hashed as UTF-8 and written as 32 lower-case hex digits; another encoding
// would change the digest of a name such as 李.
QString md5(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}
// Sends the job to a local port by writing the host and the signing suffix to the current user's
// settings. Each test calls it after building its TempEnv, once the port is known, and before
// start().
void pointAt(quint16 port)
{
    platform::regWriteString(platform::RegHive::CurrentUser, ClientSettings::settingsKey(),
                             ClientSettings::partnerApiHostName(), QStringLiteral("127.0.0.1:%1").arg(port));
    // signedRequest() repeats this suffix literally at the end of the text it signs, so the two
    // must change together.
    platform::regWriteString(platform::RegHive::CurrentUser, ClientSettings::settingsKey(),
                             ClientSettings::partnerSignSuffixName(), QStringLiteral("&key=local-test-suffix"));
}
} // namespace

// Each test builds its own TempEnv and job, and those that need an answer or a hang also build a
// server; no state is shared through members. The spy is created before start(), so an early
// finished() cannot be missed.
class tst_PartnerLogin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { qRegisterMetaType<PartnerLoginResult_c>(); }
    void signedRequest();
    void answers_data();
    void answers();
    void noAnswerWithinTheLimit();
    void nobodyListening();
    void aNewStartDropsTheOldRequest();
};

// Checks the request as the server received it: the form content type, the decoded items, the
// signature and the raw order of the query.
void tst_PartnerLogin::signedRequest()
{
    TempEnv env;
    FarmHttpServer http;
    QVERIFY(http.listen(0));
    pointAt(http.serverPort());
    http.setHttpHandler(QStringLiteral("/api/login.php"), [](const HttpRequest &) {
        return HttpReply::json("{\"result\":\"1\"}");
    });
    PartnerLogin job;
    QSignalSpy done(&job, &PartnerLogin::finished);
    // The user name holds a non-ASCII letter, a space and an ampersand. If the ampersand were sent
    // unescaped, the query would split there and username would read back as "李 a".
    job.start(QStringLiteral("77"), QStringLiteral("李 a&b"), QStringLiteral("pw"), false, QStringLiteral("c1"));
    QVERIFY(job.isBusy());
    QVERIFY(done.wait(5000));
    QCOMPARE(http.requests().size(), 1);
    const HttpRequest r = http.requests().first();
    QCOMPARE(r.headers.value("content-type"), QByteArray("application/x-www-form-urlencoded"));
    const QString hash = md5(QStringLiteral("pw"));
    const QUrlQuery q = r.query;
    QCOMPARE(q.queryItemValue(QStringLiteral("password"), QUrl::FullyDecoded), hash);
    QCOMPARE(q.queryItemValue(QStringLiteral("sessionid"), QUrl::FullyDecoded), QStringLiteral("77"));
    QCOMPARE(q.queryItemValue(QStringLiteral("username"), QUrl::FullyDecoded), QStringLiteral("李 a&b"));
    QCOMPARE(q.queryItemValue(QStringLiteral("captcha"), QUrl::FullyDecoded), QStringLiteral("c1"));
    // The signature covers the decoded values, not the percent-encoded ones: password, sessionid
    // and username in that order, then the suffix. The captcha "c1" is sent but is not part of the
    // signed text.
    QCOMPARE(q.queryItemValue(QStringLiteral("sign"), QUrl::FullyDecoded),
             md5(QStringLiteral("password=") + hash + QStringLiteral("&sessionid=77&username=李 a&b&key=local-test-suffix")));
    // Looking items up by name cannot show their order, so the raw target is checked for the
    // password coming first.
    QVERIFY(r.rawTarget.startsWith("/api/login.php?password="));
    // A saved digest travels unchanged; no captcha item without a captcha.
    QCOMPARE(PartnerLogin::passwordHash(hash, true), hash);
    QVERIFY(!PartnerLogin::signedUrl(QStringLiteral("1"), QStringLiteral("u"), hash, QString()).contains(QStringLiteral("captcha")));
    QVERIFY(!job.isBusy());
}

// One row for each kind of answer. An empty detail or token column means that the result must
// leave that field empty.
void tst_PartnerLogin::answers_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("token");
    QTest::addColumn<bool>("answered");
    const QByteArray json = "application/json; charset=utf-8";
    using R = PartnerLoginResult_c;
    // This row and the next show that both "1" and "ok" count as acceptance, and that the token is
    // optional.
    QTest::newRow("accepted, token") << 200 << json << QByteArray("{\"result\":\"1\",\"token\":\"t-9\"}") << int(R::Accepted) << QString() << QStringLiteral("t-9") << true;
    QTest::newRow("accepted, no token") << 200 << json << QByteArray("{\"result\":\"ok\"}") << int(R::Accepted) << QString() << QString() << true;
    QTest::newRow("refused") << 200 << json << QByteArray("{\"result\":\"0\",\"detail\":\"密码错误\"}") << int(R::Refused) << QStringLiteral("密码错误") << QString() << true;
    // The body does carry a token, yet the expected token is empty: a refused answer must not hand
    // one on.
    QTest::newRow("no result is no acceptance") << 200 << json << QByteArray("{\"token\":\"t\"}") << int(R::Refused) << QString() << QString() << true;
    // The number 1 is not the text "1", so the JSON type matters as well as the value.
    QTest::newRow("result not a text") << 200 << json << QByteArray("{\"result\":1}") << int(R::Refused) << QString() << QString() << true;
    // The body alone would be accepted; the content type is what makes it NotJson. Both NotJson
    // rows still count as answered, unlike the 500 row.
    QTest::newRow("not json") << 200 << QByteArray("text/html") << QByteArray("{\"result\":\"1\"}") << int(R::NotJson) << QString() << QString() << true;
    QTest::newRow("broken json") << 200 << json << QByteArray("{\"result\":") << int(R::NotJson) << QString() << QString() << true;
    QTest::newRow("server error") << 500 << json << QByteArray("{}") << int(R::HttpStatus) << QString() << QString() << false;
}

void tst_PartnerLogin::answers()
{
    QFETCH(int, status);
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    QFETCH(int, outcome);
    QFETCH(QString, detail);
    QFETCH(QString, token);
    QFETCH(bool, answered);
    TempEnv env;
    FarmHttpServer http;
    QVERIFY(http.listen(0));
    pointAt(http.serverPort());
    // The handler runs later, while the spy waits, and captures the row's values by copy.
    http.setHttpHandler(QStringLiteral("/api/login.php"), [=](const HttpRequest &) {
        HttpReply reply = HttpReply::json(body, status);
        reply.contentType = contentType;
        return reply;
    });
    PartnerLogin job;
    QSignalSpy done(&job, &PartnerLogin::finished);
    job.start(QStringLiteral("5"), QStringLiteral("demo"), QStringLiteral("x"), false, QString());
    QVERIFY(done.wait(5000));
    QCOMPARE(done.count(), 1);
    const auto result = done.first().first().value<PartnerLoginResult_c>();
    QCOMPARE(int(result.outcome), outcome);
    QCOMPARE(result.detail, detail);
    QCOMPARE(result.token, token);
    QCOMPARE(result.answered(), answered);
    // The status is compared only for the HttpStatus outcome; the other rows make no demand on
    // that field.
    if (outcome == PartnerLoginResult_c::HttpStatus)
        QCOMPARE(result.status, status);
}

void tst_PartnerLogin::noAnswerWithinTheLimit()
{
    TempEnv env;
    FarmHttpServer http;
    QVERIFY(http.listen(0));
    pointAt(http.serverPort());
    // The server takes the request but holds back its answer, so only the job's own limit can end
    // the wait.
    http.setHang(true);
    PartnerLogin job;
    // The limit of 100 ms lies far below the spy's 5000 ms, so a timely finished() comes from the
    // job and not from the test giving up.
    job.setTimeoutMs(100);
    QSignalSpy done(&job, &PartnerLogin::finished);
    job.start(QStringLiteral("5"), QStringLiteral("demo"), QStringLiteral("x"), false, QString());
    QVERIFY(done.wait(5000));
    QCOMPARE(int(done.first().first().value<PartnerLoginResult_c>().outcome), int(PartnerLoginResult_c::TimedOut));
    QVERIFY(!job.isBusy());
    QTest::qWait(20);   // the aborted request reports nothing more
    QCOMPARE(done.count(), 1);
}

void tst_PartnerLogin::nobodyListening()
{
    TempEnv env;
    quint16 port = 0;
    {
        // Port 0 lets the system pick a free port. The server closes at the end of the block,
        // which leaves a port number with no listener behind it.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        port = closed.serverPort();
    }
    pointAt(port);
    PartnerLogin job;
    QSignalSpy done(&job, &PartnerLogin::finished);
    job.start(QStringLiteral("5"), QStringLiteral("demo"), QStringLiteral("x"), false, QString());
    QVERIFY(done.wait(5000));
    const auto result = done.first().first().value<PartnerLoginResult_c>();
    QCOMPARE(int(result.outcome), int(PartnerLoginResult_c::NetworkError));
    // The wording of a network error depends on the platform, so the test only asks that there is
    // some text.
    QVERIFY(!result.detail.isEmpty());
}

void tst_PartnerLogin::aNewStartDropsTheOldRequest()
{
    TempEnv env;
    FarmHttpServer http;
    QVERIFY(http.listen(0));
    pointAt(http.serverPort());
    // The answer echoes the session id as the token, which tells the test which of the two
    // requests was reported.
    http.setHttpHandler(QStringLiteral("/api/login.php"), [](const HttpRequest &r) {
        return HttpReply::json("{\"result\":\"1\",\"token\":\"" + r.query.queryItemValue(QStringLiteral("sessionid")).toUtf8() + "\"}");
    });
    PartnerLogin job;
    QSignalSpy done(&job, &PartnerLogin::finished);
    job.start(QStringLiteral("1"), QStringLiteral("demo"), QStringLiteral("x"), false, QString());
    // The test does not return to its event loop between the two calls, so the second start()
    // meets a first request that has not yet been reported. The token "2" below shows that the
    // later one won.
    job.start(QStringLiteral("2"), QStringLiteral("demo"), QStringLiteral("x"), false, QString());
    QVERIFY(done.wait(5000));
    QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 20000);
    QCOMPARE(done.first().first().value<PartnerLoginResult_c>().token, QStringLiteral("2"));
}

QTEST_MAIN(tst_PartnerLogin)
#include "tst_PartnerLogin.moc"
