/*
 * Gathers the bytes of each connection until a whole HTTP request is in, records it, then answers
 * at once or parks the socket until releaseHeld. The reply is built from the mode, answer and
 * wrapping in force when it is sent, not when the request came in.
 */
#include "PriceServer.h"

#include <QTcpSocket>

namespace {

// A whole request: the headers and Content-Length bytes of body (and the two trailing bytes the
// plug-in adds, when they are there).
bool complete(const QByteArray &data, int *size)
{
    const int end = data.indexOf("\r\n\r\n");
    if (end < 0)
        return false;
    const QByteArray headers = data.left(end).toLower();
    const int at = headers.indexOf("content-length:");
    int length = 0;
    if (at >= 0) {
        const int lineEnd = headers.indexOf("\r\n", at);
        // The last header has no line break after it, because the text stops before the blank
        // line; -1 then takes the rest. A missing or unreadable length counts as 0.
        length = headers.mid(at + 15, lineEnd < 0 ? -1 : lineEnd - at - 15).trimmed().toInt();
    }
    *size = end + 4 + length;
    // With the blank line at 100 and a length of 20, size is 124; 126 bytes also pass.
    return data.size() >= *size;
}

} // namespace

PriceServer::PriceServer(QObject *parent)
    : QTcpServer(parent)
    , m_answer(R"({"status":"00","total_value":0.5,"original_value":1,"discount":0.5})")
{
}

void PriceServer::setWrapping(const QByteArray &before, const QByteArray &after)
{
    m_before = before;
    m_after = after;
}

QByteArray PriceServer::reply(Mode mode, const QByteArray &body)
{
    const QByteArray status = "HTTP/1.1 200 OK\r\nServer: priceserver\r\nContent-Type: text/html;charset=UTF-8\r\n";
    switch (mode) {
    case Mode::ContentLength:
    case Mode::NotJson:
        return status + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    case Mode::LowerCaseLength:
        return status + "content-length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    case Mode::Chunked:
        // The chunk size is in hex: a 26-byte body is announced as "1a".
        return status + "Transfer-Encoding: chunked\r\n\r\n" + QByteArray::number(body.size(), 16) + "\r\n" + body
            + "\r\n0\r\n\r\n";
    case Mode::Close:
        return status + "Connection: close\r\n\r\n" + body;
    case Mode::Hang:
        return QByteArray();
    }
    return QByteArray();
}

void PriceServer::incomingConnection(qintptr handle)
{
    auto *socket = new QTcpSocket(this);
    socket->setSocketDescriptor(handle);
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
        // A request can arrive in pieces, so the bytes so far stay with their socket.
        QByteArray data = socket->property("buffer").toByteArray() + socket->readAll();
        socket->setProperty("buffer", data);
        int size = 0;
        // One reply per connection: bytes after the first whole request are buffered but start
        // nothing.
        if (socket->property("answered").toBool() || !complete(data, &size))
            return;
        socket->setProperty("answered", true);
        m_lastRequest = data;
        ++m_requests;
        // Emitted after the request is stored and before the hold check, so a directly connected
        // slot can still call holdNext or setAnswer for this very request.
        emit requestReceived(data);
        if (m_holdNext) {
            m_holdNext = false;
            m_held.append(socket);
            return;
        }
        answer(socket);
    });
}

void PriceServer::answer(QTcpSocket *socket)
{
    const QByteArray body = m_mode == Mode::NotJson ? QByteArray("price server busy") : m_before + m_answer + m_after;
    socket->write(reply(m_mode, body));
    // disconnectFromHost sends the pending bytes before it closes.
    if (m_mode == Mode::Close || m_mode == Mode::NotJson)
        socket->disconnectFromHost();
    // Content-Length and chunked replies leave the connection open: the reader must stop on
    // the length. A hang sends nothing at all.
}

void PriceServer::releaseHeld()
{
    const QList<QPointer<QTcpSocket>> held = m_held;
    m_held.clear();
    for (const QPointer<QTcpSocket> &socket : held) {
        // The pointer is null if the client hung up while held, since disconnected deletes the
        // socket.
        if (socket)
            answer(socket);
    }
}
