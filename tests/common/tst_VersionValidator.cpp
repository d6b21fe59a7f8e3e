// The version check against an HTTP server on 127.0.0.1 inside the test, answering by hand.

#include "ClientSettings.h"
#include "QtRegistry.h"
#include "TempEnv.h"
#include "VersionValidator.h"

#include <QElapsedTimer>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

namespace {

// Answers every request with one canned reply, or never when hang is set.
class TinyHttpServer : public QObject
{
public:
    // Sent byte for byte, status line and headers included, so it has to be a whole HTTP message
    // such as httpReply() builds. It is read when a request is complete, so it must be set before
    // the client asks.
    QByteArray reply;
    bool hang = false;
    QByteArray lastRequest;

    // Port 0 lets the system pick a free port, so port() tells something useful only after this
    // has returned true.
    bool listen() { return m_server.listen(QHostAddress::LocalHost, 0); }
    quint16 port() const { return m_server.serverPort(); }

    // The server has no thread of its own. Its handlers run on the thread that made it, and so
    // only while that thread processes events.
    TinyHttpServer()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal may stand for several waiting sockets, hence the loop until
            // null.
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    m_buffer += socket->readAll();
                    // A request can arrive in pieces, so nothing is answered until the blank line
                    // that ends the headers is there. With hang set the bytes are kept, the
                    // connection stays open and lastRequest stays empty.
                    if (!m_buffer.contains("\r\n\r\n") || hang)
                        return;
                    lastRequest = m_buffer;
                    m_buffer.clear();
                    socket->write(reply);
                    // Qt closes the socket only after the written bytes have gone out, so the
                    // reply is not cut short.
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

private:
    QTcpServer m_server;
    QByteArray m_buffer;
};

// Content-Length is taken from the array's size, not from a C string length, so a body with a zero
// byte inside goes out whole. Any status but 200 gets the reason "Not Found".
QByteArray httpReply(int status, const QByteArray &body)
{
    const QByteArray reason = status == 200 ? "OK" : "Not Found";
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\nContent-Type: text/plain\r\nContent-Length: "
        + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

// Needs a port that is already known, so it comes after listen(). The tests call it before they
// make the validator.
void pointUpdateHostAt(quint16 port)
{
    platform::regWriteString(platform::RegHive::CurrentUser, ClientSettings::settingsKey(),
                             ClientSettings::updateHostName(), QStringLiteral("127.0.0.1:%1").arg(port));
}

} // namespace

class tst_VersionValidator : public QObject
{
    Q_OBJECT
private slots:
    void answers_data();
    void answers();
    void noAnswerWithinTheLimit();
    void nobodyListens();
    void addressFromSettings_data();
    void addressFromSettings();
};

void tst_VersionValidator::answers_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("version");
    QTest::addColumn<int>("error");

    const int garbage = QNetworkReply::UnknownContentError;
    QTest::newRow("equal") << 200 << QByteArray("4.5.3.17") << "4.5.3.17" << 0;
    QTest::newRow("newer") << 200 << QByteArray("4.5.3.18") << "4.5.3.18" << 0;
    QTest::newRow("line break trimmed") << 200 << QByteArray("4.5.3.17\r\n") << "4.5.3.17" << 0;
    // The explicit length 13 counts 8 characters, the zero byte and 4 more. Without it the array
    // would end at the zero byte and the row would be the same as a plain version.
    QTest::newRow("up to a zero byte") << 200 << QByteArray("4.5.10.2\0junk", 13) << "4.5.10.2" << 0;
    QTest::newRow("garbage") << 200 << QByteArray("<html>busy</html>") << "0.0.0.0" << garbage;
    QTest::newRow("three numbers") << 200 << QByteArray("4.5.3") << "0.0.0.0" << garbage;
    QTest::newRow("letters inside") << 200 << QByteArray("4.5.3.x") << "0.0.0.0" << garbage;
    QTest::newRow("empty body") << 200 << QByteArray() << "0.0.0.0" << garbage;
    QTest::newRow("page missing") << 404 << QByteArray("4.5.3.18") << "0.0.0.0" << int(QNetworkReply::ContentNotFoundError);
}

void tst_VersionValidator::answers()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, version);
    QFETCH(int, error);

    // Made first and so destroyed last, after the validator and the server.
    TempEnv env;
    TinyHttpServer server;
    QVERIFY(server.listen());
    server.reply = httpReply(status, body);
    pointUpdateHostAt(server.port());

    VersionValidator validator;
    validator.setTimeoutMs(5000);
    QCOMPARE(validator.getVersion(), version);
    QCOMPARE(validator.errorCode(), error);
    QVERIFY2(server.lastRequest.startsWith("GET /getUpdateVersion.htm HTTP/1.1\r\n"), server.lastRequest.constData());
}

void tst_VersionValidator::noAnswerWithinTheLimit()
{
    TempEnv env;
    TinyHttpServer server;
    QVERIFY(server.listen());
    server.hang = true;
    pointUpdateHostAt(server.port());

    VersionValidator validator;
    // Pins the default, because the 20 s bound below proves something only while the default is
    // longer than that.
    QCOMPARE(VersionValidator::defaultTimeoutMs, 30000);
    validator.setTimeoutMs(300);
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(validator.getVersion(), VersionValidator::failedVersion());
    // Ended by the time-out set, far sooner than the 30 s default, however busy the machine.
    QVERIFY2(timer.elapsed() < 20000, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(validator.errorCode(), int(QNetworkReply::TimeoutError));
}

void tst_VersionValidator::nobodyListens()
{
    TempEnv env;
    quint16 port;
    {
        // The system hands out a free port and the probe gives it up at the end of the block, so a
        // connection to it is refused and does not run into the time-out.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
    }
    pointUpdateHostAt(port);
    VersionValidator validator;
    validator.setTimeoutMs(5000);
    QCOMPARE(validator.getVersion(), VersionValidator::failedVersion());
    QCOMPARE(validator.errorCode(), int(QNetworkReply::ConnectionRefusedError));
}

void tst_VersionValidator::addressFromSettings_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("url");
    QTest::newRow("unset") << QString() << "http://127.0.0.1:8080/getUpdateVersion.htm";
    QTest::newRow("bare host") << "update.example" << "http://update.example/getUpdateVersion.htm";
    QTest::newRow("host, port, slash") << "10.0.0.5:81/" << "http://10.0.0.5:81/getUpdateVersion.htm";
    QTest::newRow("with scheme") << "https://u.example" << "https://u.example/getUpdateVersion.htm";
}

void tst_VersionValidator::addressFromSettings()
{
    QFETCH(QString, setting);
    QFETCH(QString, url);
    TempEnv env;
    // The row "unset" writes nothing, so url() has to fall back to its built-in address.
    if (!setting.isEmpty())
        platform::regWriteString(platform::RegHive::CurrentUser, ClientSettings::settingsKey(),
                                 ClientSettings::updateHostName(), setting);
    QCOMPARE(VersionValidator().url(), url);
}

QTEST_GUILESS_MAIN(tst_VersionValidator)
#include "tst_VersionValidator.moc"
