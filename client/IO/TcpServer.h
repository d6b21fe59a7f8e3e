#pragma once
// Receives render jobs from the plug-ins on the loopback address: one job per connection.

#include <QByteArray>
#include <QList>
#include <QTcpServer>

class TcpClientSocket;

class TcpServer : public QTcpServer
{
    Q_OBJECT

public:
    static constexpr quint16 kPluginPort = 46157;

    explicit TcpServer(QObject *parent = nullptr);

    // Loopback only: another machine must never hand this client a job.
    bool listenLocal(quint16 port = kPluginPort);
    int socketCount() const { return m_listSocket.size(); }

signals:
    void signalRecvData(QByteArray data);

public slots:
    void slotRecvData(QByteArray data);
    void slotDisconnected(int descriptor);

protected:
    void incomingConnection(qintptr handle) override;

private:
    QList<TcpClientSocket *> m_listSocket;
};
