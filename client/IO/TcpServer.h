#pragma once
// Receives render jobs from the plug-ins on the loopback address: one job per connection, taken
// only from a peer socket that belongs to the same user (others are closed and logged). A storm of
// connects waits in a deep queue and each costs one look-up of its peer; the idle time-outs of all
// connections are watched on one clock by one timer, set for the earliest.

#include "JobBufferPool.h"

#include <QByteArray>
#include <QList>
#include <QTcpServer>
#include <QTimer>

#include <functional>

class QTcpSocket;

class TcpClientSocket;

class TcpServer : public QTcpServer
{
    Q_OBJECT

public:
    static constexpr quint16 kPluginPort = 46157;
    // What all open connections together may announce and hold: two jobs of the largest size.
    static constexpr qint64 kTotalJobBytes = Q_INT64_C(1024) * 1024 * 1024;
    // Connects the system queues before they are accepted (it caps the number at its own limit).
    static constexpr int kListenBacklog = 1024;
    using Clock = std::function<qint64()>;   // monotonic milliseconds

    explicit TcpServer(QObject *parent = nullptr);
    ~TcpServer() override;

    // Loopback only: another machine must never hand this client a job.
    bool listenLocal(quint16 port = kPluginPort);
    int socketCount() const { return m_listSocket.size(); }
    // Connections handed to the server since it started (benchmarks).
    qint64 acceptedCount() const { return m_accepted; }
    qint64 bookedBytes() const { return m_booked; }
    // Tests shorten the idle time-out and lower the cap (for connections accepted from now on).
    void setIdleTimeout(int ms) { m_idleMs = ms; }
    // Tests drive the idle time-outs by a clock of their own and call sweepIdle() as it moves.
    void setClock(Clock clock);
    // Closes every connection whose idle time-out has passed, and sets the timer for the next.
    void sweepIdle();
    // Out of descriptors, accepting pauses this long and goes on (tests shorten it).
    void setResumeDelay(int ms) { m_resumeAccepting.setInterval(ms); }
    void setTotalCap(qint64 bytes) { m_cap = bytes; }
    void setProgressPeriod(int ms) { m_progressMs = ms; }

    // The memory the open connections' jobs hold so far, and the buffer kept for the next job.
    qint64 heldBytes() const;
    JobBufferPool &bufferPool() { return m_pool; }

    // While signalRecvData hands a job on: its 1/1 check value, worked out as it came, and (when
    // asked) the text of its "commitpath" member. False for any other bytes (a copy that was
    // changed, a job from elsewhere), and after the signal.
    bool checkValueOf(const QByteArray &job, int *check, QByteArray *commitText = nullptr) const;

signals:
    void signalRecvData(QByteArray data);
    // A plug-in's job was refused (too large, too much at once, malformed, stalled): why, with its
    // figures, and the kind of refusal (TcpClientSocket::Refusal).
    void signalJobRefused(QString reason, int kind);

public slots:
    void slotRecvData(QByteArray data);
    void slotDisconnected(int descriptor);

protected:
    void incomingConnection(qintptr handle) override;

private:
    bool peerIsThisUser(const QTcpSocket *socket) const;
    qint64 now() const { return m_clock(); }
    void armIdleSweep(qint64 due);

    JobBufferPool m_pool;   // the buffer of the last large job, for the next one
    QList<TcpClientSocket *> m_listSocket;
    QByteArray m_delivering;   // the job signalRecvData is handing on, for checkValueOf
    int m_deliveringCheck = 0;
    QByteArray m_deliveringCommit;
    qint64 m_booked = 0;
    qint64 m_accepted = 0;
    bool m_diagFindsPeers = true;   // the socket diagnostics found the listener (asked at listen)
    qint64 m_cap = kTotalJobBytes;
    int m_idleMs = 30000;   // TcpClientSocket::kIdleTimeoutMs
    int m_progressMs = 1000;   // TcpClientSocket::kProgressPeriodMs
    Clock m_clock;
    QTimer m_idleSweep;
    qint64 m_sweepAt = -1;   // the deadline the timer is set for
    QTimer m_resumeAccepting;
};
