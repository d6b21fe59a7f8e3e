#pragma once
// One plug-in connection: reads one job frame (a 32-bit little-endian length and the job's JSON),
// hands the JSON on and closes. Nothing is ever sent back.

#include <QByteArray>
#include <QTcpSocket>

class TcpClientSocket : public QTcpSocket
{
    Q_OBJECT

public:
    // A job is a scene description; nothing sane comes near this.
    static constexpr qint32 kMaxJobLength = 16 * 1024 * 1024;

    explicit TcpClientSocket(QObject *parent = nullptr);

signals:
    void signalRecvData(QByteArray data);
    void signalDisconnected(int descriptor);
    // The connection ended without a job that could be handed on (logged already).
    void signalRejected(QString reason);

public slots:
    void slotDataReceived();
    void slotDisconnected();

private:
    void reject(const QString &reason);

    bool m_bLengthRead = false;
    qint32 m_nLength = 0;
    bool m_bDone = false;   // one job per connection
};
