#pragma once
// A price server for tests and the demo: answers POST /price/sumPriceParam.htm on 127.0.0.1 in
// the way the test asks (Content-Length, chunked, read until close, a hang, a body that is not
// JSON), and keeps the last request's bytes.

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

class PriceServer : public QTcpServer
{
    Q_OBJECT

public:
    enum class Mode { ContentLength, LowerCaseLength, Chunked, Close, Hang, NotJson };

    explicit PriceServer(QObject *parent = nullptr);
    bool listenLocal(quint16 port = 0) { return listen(QHostAddress::LocalHost, port); }

    void setMode(Mode mode) { m_mode = mode; }
    // The JSON the server answers with (default: status "00", 0.5 per frame, discount 0.5).
    void setAnswer(const QByteArray &json) { m_answer = json; }
    // Text around the JSON (the plug-in takes the part from the first "{" to the last "}").
    void setWrapping(const QByteArray &before, const QByteArray &after);

    // The next request waits unanswered until releaseHeld (which answers it as the server answers
    // then): an answer that arrives after a later one.
    void holdNext() { m_holdNext = true; }
    void releaseHeld();
    int heldCount() const { return m_held.size(); }

    QByteArray lastRequest() const { return m_lastRequest; }
    int requestCount() const { return m_requests; }
    // The reply bytes that a mode sends for a body.
    static QByteArray reply(Mode mode, const QByteArray &body);

signals:
    void requestReceived(const QByteArray &request);

protected:
    void incomingConnection(qintptr handle) override;

private:
    void answer(QTcpSocket *socket);

    bool m_holdNext = false;
    QList<QPointer<QTcpSocket>> m_held;
    Mode m_mode = Mode::ContentLength;
    QByteArray m_answer;
    QByteArray m_before;
    QByteArray m_after;
    QByteArray m_lastRequest;
    int m_requests = 0;
};
