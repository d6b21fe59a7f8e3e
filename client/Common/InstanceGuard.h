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
        NotListening     // no client of this user answered but the name could not be taken (or
                         // there is none): run unreachable
    };

    static QString socketName() { return QStringLiteral("HALVORN-KORVANE-CLIENT"); }
    // The socket's full path: $XDG_RUNTIME_DIR (else the private runtime folder Qt makes for the
    // user under $TMPDIR) plus the socket name; /tmp/korvane-<uid> when that folder is too long for
    // a socket's name. Another user's client listens under another path. "" with the reason in
    // *why when no private folder can be had (another user made /tmp/korvane-<uid> first, or a
    // link or a file of that name): never a name another user could listen on first.
    static QString defaultName(QString *why = nullptr);

    explicit InstanceGuard(const QString &name = defaultName(), QObject *parent = nullptr);
    ~InstanceGuard() override;

    // Probes the name for up to probeTimeoutMs and listens when no client of this user answered.
    // A process of another user that answers is not this user's client, nor is a name this user
    // may not connect to (another user's socket, as a plain user meets it): when the name lies in
    // a folder that is this user's alone, it is taken back and listened on; elsewhere the client
    // runs unreachable. A name the probe did not clear (a client that did not answer in time) is
    // not listened over either. An empty name: not listening.
    Outcome start(int probeTimeoutMs = 3000);
    bool isListening() const;
    QString name() const { return m_name; }
    // Why start() did not listen, or that another user's process listened under the name; ""
    // otherwise.
    QString problem() const { return m_problem; }

    // A name left behind by a client that died is removed only when the probe proved that nobody
    // listens; a probe that merely timed out may have met a busy client. (Another user's name in
    // this user's own folder goes too: see start().)
    static bool mayRemoveStaleName(QLocalSocket::LocalSocketError probeError);

signals:
    void showUp(); // once for every process that connected

private slots:
    void slotConnectionEstablished();

private:
    QString m_name;
    QString m_problem;
    QLocalServer *m_server = nullptr;
};
