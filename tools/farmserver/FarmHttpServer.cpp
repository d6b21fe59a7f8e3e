/*
 * Answers HTTP requests on the loopback address from a table of handlers keyed by path. Bytes
 * gather per socket in m_pending until a request is whole; it is then recorded, announced and,
 * unless the server is set to hang, passed to answer(), which runs the handler and writes the
 * reply. A body held in memory goes out with the headers, while a file body is fed by streamMore()
 * as the socket drains. The connection closes once a reply has been sent. The built-in handlers
 * work on the shared FarmWorld, so a login changes what a later balance query finds.
 */
#include "FarmHttpServer.h"

#include "ClientSettings.h"
#include "CompactJson.h"
#include "FarmReply.h"

#include <QFile>
#include <QDebug>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QUrl>

namespace {

// Requests are small; anything bigger is no client of ours.
constexpr int kMaxRequestBytes = 1024 * 1024;

// A status outside the list still gets a non-empty phrase, so a handler may return any number.
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return QByteArrayLiteral("OK");
    case 301: return QByteArrayLiteral("Moved Permanently");
    case 302: return QByteArrayLiteral("Found");
    case 307: return QByteArrayLiteral("Temporary Redirect");
    case 400: return QByteArrayLiteral("Bad Request");
    case 403: return QByteArrayLiteral("Forbidden");
    case 404: return QByteArrayLiteral("Not Found");
    case 500: return QByteArrayLiteral("Internal Server Error");
    default: return QByteArrayLiteral("Status");
    }
}

QByteArray demoQrImage()
{
    // A QR-like picture of the size the recharge dialog shows (174 x 174, 29 modules of 6 px).
    return QByteArray::fromBase64(QByteArrayLiteral(
        "iVBORw0KGgoAAAANSUhEUgAAAK4AAACuAQMAAACVwqStAAAABlBMVEX///8AAABVwtN+AAAACXBIWXMAAA9hAAAPYQGoP6dp"
        "AAABLklEQVRIx8WX0Y3DMAxDBXiAjOTVM5IHMKATSbmXCUwjCNqXfggUxaiROG88b93HmvHg+w4D3hFgaxZL4LeABz+5HxS4"
        "A9WpUiOuexU4Crgx+haF04nZtAi2i1J9enkVy8hUS9fX31exzlixo138OVfxwGT/iprQCQ8dGGMNgskOKBcmLOfiglqB+4PA"
        "u4+Pi/GRwzQplQOzb4ncRXUsNi0YUq1Q+hIz/xy4vDOYdsUGr3bVdZzNJqKXgnG2DFgVlTxdaQ06fmLAuf7LrAKVvhasAuUa"
        "vogg23bgPI3aLdikmwxY1elQJISxB3fSZNI+WnUtWMvCWaAQvQOBZ8BaoJD9xztsmgP3eqsn/brePqzAo07wshGPs1omfeTB"
        "PVXy9Ox/RQ58Fu1U02SibcB/zayTWoxrdFcAAAAASUVORK5CYII="));
}

} // namespace

HttpReply HttpReply::text(const QByteArray &body, int status)
{
    HttpReply r;
    r.status = status;
    r.body = body;
    return r;
}

HttpReply HttpReply::json(const QByteArray &body, int status)
{
    HttpReply r;
    r.status = status;
    r.contentType = QByteArrayLiteral("application/json; charset=utf-8");
    r.body = body;
    return r;
}

// Without a world given, the server makes its own, so m_world is never null. The built-in handlers
// read m_signSuffix when a request comes in, so a later setSignSuffix() applies to them too.
FarmHttpServer::FarmHttpServer(QObject *parent, std::shared_ptr<FarmWorld> world)
    : QObject(parent)
    , m_world(world ? std::move(world) : std::make_shared<FarmWorld>())
    , m_server(this)   // a child: moving the farm to a thread moves its listening socket too
    , m_signSuffix(ClientSettings::partnerSignSuffix())
{
    connect(&m_server, &QTcpServer::newConnection, this, &FarmHttpServer::onNewConnection);
    installDefaults();
}

bool FarmHttpServer::listen(quint16 port)
{
    return m_server.listen(QHostAddress::LocalHost, port);
}

// The path has to match exactly. Inserting replaces an existing entry, which is how a caller
// overrides a built-in endpoint.
void FarmHttpServer::setHttpHandler(const QString &path, HttpHandler handler)
{
    if (handler)
        m_handlers.insert(path, std::move(handler));
    else
        m_handlers.remove(path);
}

void FarmHttpServer::installDefaults()
{
    setHttpHandler(QStringLiteral("/getUpdateVersion.htm"), [this](const HttpRequest &) {
        const QString v = m_world->data.value(QStringLiteral("latestVersion"), QStringLiteral("4.5.3.17")).toString();
        return HttpReply::text(v.toUtf8());
    });
    setHttpHandler(QStringLiteral("/api/balance.php"), [this](const HttpRequest &r) {
        const QString token = r.query.queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded);
        const QString sign = r.query.queryItemValue(QStringLiteral("sign"), QUrl::FullyDecoded);
        // The digest covers the decoded token: for T1-demo it is the MD5 of "token=T1-demo"
        // followed by the suffix. Checking it before the lookup gives a wrong sign 403 whether or
        // not the token is known.
        if (sign != farmreply::md5Hex(QStringLiteral("token=") + token + m_signSuffix))
            return HttpReply::json(QByteArrayLiteral("{\"status\":\"1001\"}"), 403);
        const QVariantMap balances = m_world->data.value(QStringLiteral("balances")).toMap();
        QJsonObject o;
        // An unknown token is still answered with HTTP 200; only the JSON body tells the two cases
        // apart.
        if (balances.contains(token))
            o.insert(QStringLiteral("balance"), balances.value(token).toString());
        else
            o.insert(QStringLiteral("status"), QStringLiteral("1005"));
        return HttpReply::json(CompactJson::write(o.toVariantMap()));
    });
    // The partner login: the sign covers the three signed values in key order and the suffix; a
    // known user with the right password digest gets a new token, which the balance then knows.
    setHttpHandler(QStringLiteral("/api/login.php"), [this](const HttpRequest &r) {
        auto value = [&r](const char *k) { return r.query.queryItemValue(QLatin1String(k), QUrl::FullyDecoded); };
        const QString password = value("password");
        const QString user = value("username");
        // The order password, sessionid, username is part of the signature; the same values joined
        // in another order give another digest. Other query parameters are not covered by it.
        const QString signedText = QStringLiteral("password=") + password + QStringLiteral("&sessionid=") + value("sessionid")
                                   + QStringLiteral("&username=") + user + m_signSuffix;
        if (value("sign") != farmreply::md5Hex(signedText))
            return HttpReply::json(QByteArrayLiteral("{\"result\":\"0\",\"detail\":\"sign\"}"), 403);
        QVariantMap accounts = m_world->data.value(QStringLiteral("partner.accounts")).toMap();
        // The demo account exists only while the world holds no accounts, and only in this local
        // copy. Storing a first account in "partner.accounts" therefore removes it.
        if (accounts.isEmpty())
            accounts.insert(QStringLiteral("demo"), farmreply::md5Hex(QStringLiteral("demo123")));
        // Both sides are MD5 digests, compared as plain strings. md5Hex() writes lower case, so an
        // upper-case digest does not match the demo account.
        if (!accounts.contains(user) || accounts.value(user).toString() != password)
            return HttpReply::json(QByteArrayLiteral("{\"result\":\"0\",\"detail\":\"password\"}"));
        // A missing counter reads as 0, so the first login of demo yields T1-demo and the second
        // T2-demo. Earlier tokens keep their entries in "balances".
        const int n = m_world->data.value(QStringLiteral("partner.logins")).toInt() + 1;
        m_world->data.insert(QStringLiteral("partner.logins"), n);
        const QString token = QStringLiteral("T%1-").arg(n) + user;
        QVariantMap balances = m_world->data.value(QStringLiteral("balances")).toMap();
        // The amount is copied at login: changing "partner.balance" later affects only tokens
        // issued from then on.
        balances.insert(token, m_world->data.value(QStringLiteral("partner.balance"), QStringLiteral("88.80")).toString());
        m_world->data.insert(QStringLiteral("balances"), balances);
        QJsonObject o;
        o.insert(QStringLiteral("result"), QStringLiteral("1"));
        o.insert(QStringLiteral("detail"), QStringLiteral("ok"));
        o.insert(QStringLiteral("token"), token);
        return HttpReply::json(CompactJson::write(o.toVariantMap()));
    });
    // The customer-service chat page that the client's default chat link names.
    setHttpHandler(QStringLiteral("/chat"), [](const HttpRequest &r) {
        const QString uin = r.query.queryItemValue(QStringLiteral("uin"), QUrl::FullyDecoded);
        // An empty uin starts as false and the loop cannot make it true. The range test accepts
        // ASCII digits only, where QChar::isDigit() would also take other Unicode digits, so the
        // value needs no HTML escaping in the page below.
        bool digits = !uin.isEmpty();
        for (QChar c : uin)
            digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
        if (!digits)
            return HttpReply::text(QByteArrayLiteral("uin must be digits"), 400);
        HttpReply reply = HttpReply::text(QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
                                                         "<title>在线客服</title></head><body><p>在线客服 %1</p>"
                                                         "</body></html>").arg(uin).toUtf8());
        reply.contentType = QByteArrayLiteral("text/html; charset=utf-8");
        return reply;
    });
    setHttpHandler(QStringLiteral("/aliQR.htm"), [](const HttpRequest &r) {
        // Only the presence of the two parameters is tested; their values do not change the
        // picture.
        if (!r.query.hasQueryItem(QStringLiteral("money")) || !r.query.hasQueryItem(QStringLiteral("userId")))
            return HttpReply::text(QByteArrayLiteral("missing money or userId"), 400);
        HttpReply reply = HttpReply::text(demoQrImage());
        reply.contentType = QByteArrayLiteral("image/png");
        return reply;
    });
}

void FarmHttpServer::onNewConnection()
{
    // One newConnection signal may stand for several waiting connections, so the queue is drained.
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] { streamMore(socket); });
        // Both tables are keyed by the raw socket pointer, so their entries must go before the
        // socket does. take() yields null when no file was being sent, and deleting null does
        // nothing. The socket itself is deleted later because this runs inside its own signal.
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_pending.remove(socket);
            delete m_streams.take(socket);
            socket->deleteLater();
        });
    }
}

// Runs for each chunk that arrives and parses the gathered bytes from the start again; an
// incomplete request just returns and waits for more.
void FarmHttpServer::onReadyRead(QTcpSocket *socket)
{
    QByteArray &buf = m_pending[socket];
    buf += socket->readAll();
    // abort() can run the disconnected handler at once, which removes the m_pending entry that buf
    // refers to, so buf must not be touched after it.
    if (buf.size() > kMaxRequestBytes) {
        socket->abort();
        return;
    }
    const int headerEnd = buf.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;

    HttpRequest req;
    // Lines are split at the line feed alone; trimmed() takes off the carriage return left at the
    // end.
    const QList<QByteArray> lines = buf.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    if (requestLine.size() < 2) {
        socket->abort();
        return;
    }
    req.method = requestLine.at(0);
    req.rawTarget = requestLine.at(1);
    for (int i = 1; i < lines.size(); ++i) {
        const int colon = lines.at(i).indexOf(':');
        // Names are lowered so that lookups such as "content-length" work however the client wrote
        // them. A repeated header keeps its last value, and a line without a name is skipped.
        if (colon > 0)
            req.headers.insert(lines.at(i).left(colon).trimmed().toLower(), lines.at(i).mid(colon + 1).trimmed());
    }
    const int contentLength = req.headers.value(QByteArrayLiteral("content-length"), QByteArrayLiteral("0")).toInt();
    // The 4 is the blank-line separator: with the headers ending at byte 100 and a Content-Length
    // of 20, the request is whole at 124 bytes. Without that header the length is 0.
    if (buf.size() < headerEnd + 4 + contentLength)
        return;
    req.body = buf.mid(headerEnd + 4, contentLength);
    // Emptied before the signal and the handler run; from here on only the copies in req are used.
    buf.clear();

    const QUrl url(QString::fromLatin1(req.rawTarget), QUrl::StrictMode);
    req.path = url.path();
    // The query stays encoded until a handler reads a value, so an encoded "&" or "=" inside a
    // value does not split it.
    req.query = QUrlQuery(url.query(QUrl::FullyEncoded));
    // Recorded and announced before the hang check, so a request that gets no answer can still be
    // observed.
    m_requests.append(req);
    emit requestReceived(req);
    if (m_hang)
        return;
    answer(socket, req);
}

void FarmHttpServer::answer(QTcpSocket *socket, const HttpRequest &request)
{
    const auto handler = m_handlers.constFind(request.path);
    HttpReply reply = handler != m_handlers.constEnd()
        ? handler.value()(request)
        : HttpReply::text(QByteArrayLiteral("not found"), 404);
    // Nothing is written and the socket stays open until the client closes it.
    if (reply.noAnswer)
        return;
    std::unique_ptr<QFile> file;
    qint64 length = reply.body.size();
    // The file is opened before any header is written, since its size goes into Content-Length and
    // a failed open replaces the whole reply, extra headers included, with a 404.
    if (!reply.bodyFile.isEmpty()) {
        file = std::make_unique<QFile>(reply.bodyFile);
        if (!file->open(QIODevice::ReadOnly)) {
            file.reset();
            reply = HttpReply::text(QByteArrayLiteral("not found"), 404);
            length = reply.body.size();
        } else {
            length = file->size();
        }
    }
    QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
    out += "Content-Type: " + reply.contentType + "\r\n";
    out += "Content-Length: " + QByteArray::number(length) + "\r\n";
    for (const auto &header : qAsConst(reply.headers))
        out += header.first + ": " + header.second + "\r\n";
    out += "Connection: close\r\n\r\n";
    if (!file)
        out += reply.body;
    socket->write(out);
    if (file) {
        // m_streams now owns the file; it is deleted at its end by streamMore() or when the socket
        // disconnects. This first call starts the sending, and bytesWritten drives the rest.
        m_streams.insert(socket, file.release());
        streamMore(socket);
        return;
    }
    // Closes only after the queued bytes are written, so the reply is not cut short.
    socket->disconnectFromHost();
}

// Called on every bytesWritten, also for replies without a file, hence the early return.
void FarmHttpServer::streamMore(QTcpSocket *socket)
{
    QFile *file = m_streams.value(socket);
    if (!file)
        return;
    // A few pieces in flight at a time: memory stays flat whatever the file's size.
    constexpr qint64 kPiece = 256 * 1024;
    // Tops up while under 524288 bytes are queued, so at most 786431 bytes wait at once: one byte
    // below the limit plus a full piece of 262144.
    while (socket->bytesToWrite() < 2 * kPiece) {
        const QByteArray piece = file->read(kPiece);
        if (piece.isEmpty()) {
            delete m_streams.take(socket);
            socket->disconnectFromHost();
            return;
        }
        socket->write(piece);
    }
}
