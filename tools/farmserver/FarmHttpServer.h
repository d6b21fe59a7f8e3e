#pragma once
// The web side of the local farm: a tiny HTTP/1.1 server on 127.0.0.1 that answers the client's
// version check, the partner site's balance query and the recharge QR image.
//
//   FarmHttpServer http;
//   http.listen(0);
//   http.setHttpHandler("/api/balance.php", [](const HttpRequest &r) { return HttpReply::json(...); });
//   http.setHang(true);                // accepts, reads, never answers
//
// Built-in endpoints (replace them with setHttpHandler):
//   "/getUpdateVersion.htm"  the text of world "latestVersion" (default "4.5.3.17")
//   "/api/balance.php"       token + sign; sign must be md5("token=" + token + suffix) in lower hex;
//                            {"balance":"<world balances[token]>"} for a known token, else
//                            {"status":"1005"} (expired token); a wrong sign gives 403
//   "/api/login.php"         password (MD5 hex) + sessionid + sign + username [+ captcha]; sign must
//                            be md5("password=…&sessionid=…&username=…" + suffix); world
//                            "partner.accounts" {user: password digest} (default demo / demo123):
//                            {"result":"1","detail":"ok","token":"T<n>-<user>"}, the token then known
//                            to the balance with world "partner.balance" (default "88.80");
//                            a wrong password {"result":"0",…}; a wrong sign 403
//   "/aliQR.htm"             money + userId; a small PNG image
// A reply may carry extra headers, stream a file as its body (bodyFile) or never come (noAnswer).
// Every request is recorded (requests()) and announced (requestReceived).

#include "FarmTypes.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QUrlQuery>

#include <functional>
#include <memory>

class QTcpSocket;

struct HttpRequest
{
    QByteArray method;
    QString path;
    QUrlQuery query;
    QHash<QByteArray, QByteArray> headers;   // names in lower case
    QByteArray body;
    QByteArray rawTarget;                    // the request target exactly as sent
};

struct HttpReply
{
    int status = 200;
    QByteArray contentType = QByteArrayLiteral("text/plain; charset=utf-8");
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;  // extra header lines ("Location", ...)
    QString bodyFile;      // when set, the body is this file, streamed in pieces
    bool noAnswer = false; // keep the connection open and never answer

    static HttpReply text(const QByteArray &body, int status = 200);
    static HttpReply json(const QByteArray &body, int status = 200);
};

class FarmHttpServer : public QObject
{
    Q_OBJECT

public:
    using HttpHandler = std::function<HttpReply(const HttpRequest &request)>;

    explicit FarmHttpServer(QObject *parent = nullptr, std::shared_ptr<FarmWorld> world = {});

    bool listen(quint16 port = 0);   // 127.0.0.1 only
    quint16 serverPort() const { return m_server.serverPort(); }
    QString errorString() const { return m_server.errorString(); }

    FarmWorld &world() { return *m_world; }
    std::shared_ptr<FarmWorld> worldPtr() const { return m_world; }

    void setHttpHandler(const QString &path, HttpHandler handler);   // empty handler: 404
    void setHang(bool hang) { m_hang = hang; }
    // The signing suffix the partner site shares with the client (default: the client's setting on
    // this machine, so a local client and this server agree).
    void setSignSuffix(const QString &suffix) { m_signSuffix = suffix; }
    QString signSuffix() const { return m_signSuffix; }

    QList<HttpRequest> requests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }

signals:
    void requestReceived(const HttpRequest &request);

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const HttpRequest &request);
    void streamMore(QTcpSocket *socket);
    void installDefaults();

    std::shared_ptr<FarmWorld> m_world;
    QTcpServer m_server;
    QHash<QString, HttpHandler> m_handlers;
    QHash<QTcpSocket *, QByteArray> m_pending;
    QHash<QTcpSocket *, class QFile *> m_streams;   // file bodies still being sent
    QList<HttpRequest> m_requests;
    QString m_signSuffix;
    bool m_hang = false;
};
