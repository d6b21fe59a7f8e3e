#pragma once
// Keeps one client running per user: the first client listens on a local socket in the user's
// runtime folder (only that user reaches it); a later start (or the first-start guide) connects to
// it, which brings the running client forward, and ends. A connection is the whole message:
// nothing is written or read.

#include <QLocalSocket>
#include <QObject>
#include <QString>

class QLocalServer;

class InstanceGuard : public QObject
{
    Q_OBJECT
public:
    enum class Outcome {
        AnotherAnswered, // another client runs and has been woken up: end this one
        Listening,       // this process is now the client others reach
        NotListening     // nobody answered but the name could not be taken: run unreachable
    };

    static QString socketName() { return QStringLiteral("HALVORN-KORVANE-CLIENT"); }
    // The socket's full path: $XDG_RUNTIME_DIR (else the private runtime folder Qt makes for the
    // user under $TMPDIR) plus the socket name; /tmp/korvane-<uid> when that folder is too long for
    // a socket's name. Another user's client listens under another path.
    static QString defaultName();

    explicit InstanceGuard(const QString &name = defaultName(), QObject *parent = nullptr);
    ~InstanceGuard() override;

    // Probes the name for up to probeTimeoutMs and listens when no client answered.
    Outcome start(int probeTimeoutMs = 3000);
    bool isListening() const;
    QString name() const { return m_name; }

    // A name left behind by a client that died is removed only when the probe proved that nobody
    // listens; a probe that merely timed out may have met a busy client.
    static bool mayRemoveStaleName(QLocalSocket::LocalSocketError probeError);

signals:
    void showUp(); // once for every process that connected

private slots:
    void slotConnectionEstablished();

private:
    QString m_name;
    QLocalServer *m_server = nullptr;
};
