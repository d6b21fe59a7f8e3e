#pragma once
// A price server for tests and the demo: answers POST /price/sumPriceParam.htm on 127.0.0.1 in
// the way the test asks (Content-Length, chunked, read until close, a hang, a body that is not
// JSON), and keeps the last request's bytes.

#include <QByteArray>
#include <QHostAddress>
#include <QTcpServer>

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

    QByteArray lastRequest() const { return m_lastRequest; }
    int requestCount() const { return m_requests; }
    // The reply bytes that a mode sends for a body.
    static QByteArray reply(Mode mode, const QByteArray &body);

signals:
    void requestReceived(const QByteArray &request);

protected:
    void incomingConnection(qintptr handle) override;

private:
    Mode m_mode = Mode::ContentLength;
    QByteArray m_answer;
    QByteArray m_before;
    QByteArray m_after;
    QByteArray m_lastRequest;
    int m_requests = 0;
};
