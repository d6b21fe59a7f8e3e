#pragma once
// A TCP connection on a non-blocking socket of the system, watched by socket notifiers on its
// owner's thread. Its reader takes the bytes straight into a buffer of its own (no copy through a
// buffer of the socket's); its writer hands bytes to the system and is told when there is room.
// recv() returning 0 or an error is the end of the connection: the socket is closed at once and
// errorOccurred() then disconnected() follow from the event loop.
//
//   [unconnected] --connectToHost--> [connecting] --writable, no error--> [connected]
//        ^                              |  error: errorOccurred                | peer closed, error
//        +------------------------------+--------------------------------------+  (errorOccurred,
//        +--------------- close() (no signals) --------------------------------+   disconnected)

#include <QAbstractSocket>
#include <QHostAddress>
#include <QObject>

class QSocketNotifier;

namespace platform {

class StreamSocket : public QObject
{
    Q_OBJECT

public:
    enum State { Unconnected, Connecting, Connected };

    explicit StreamSocket(QObject *parent = nullptr);
    ~StreamSocket() override;

    // The outcome comes as connected() or errorOccurred(); a socket not unconnected is left alone.
    void connectToHost(const QHostAddress &address, quint16 port);
    State state() const { return m_state; }
    qintptr descriptor() const { return m_fd; }
    QAbstractSocket::SocketError error() const { return m_error; }

    // Up to max bytes into into: the count read, 0 when nothing waits, -1 once the connection has
    // ended (peer closed or an error; the socket is unconnected from here on).
    qint64 read(char *into, qint64 max);
    // The bytes the system took at once (0 when its send buffer is full), -1 once the connection
    // has ended. Never raises SIGPIPE.
    qint64 send(const char *data, qint64 size);

    // readyRead() while bytes wait (on by default once connected); off pauses the reader.
    void setReadWatch(bool on);
    // readyWrite() while the system has room for more (off by default).
    void setWriteWatch(bool on);
    // The system's receive buffer; its automatic growth stops.
    void setReceiveBufferSize(int bytes);

    // Closes the connection at once; no signal follows.
    void close();

signals:
    void connected();
    void readyRead();
    void readyWrite();
    void disconnected();
    void errorOccurred(QAbstractSocket::SocketError error);

private:
    void onWritable();
    void finishConnect();
    void lost(int errnoValue);
    void dropDescriptor();
    static QAbstractSocket::SocketError errorFor(int errnoValue);

    int m_fd = -1;
    State m_state = Unconnected;
    QAbstractSocket::SocketError m_error = QAbstractSocket::UnknownSocketError;
    QSocketNotifier *m_readNotifier = nullptr;
    QSocketNotifier *m_writeNotifier = nullptr;
    bool m_readWatch = true;
    quint64 m_generation = 0;   // a late report of an old connection is dropped
};

} // namespace platform
