#pragma once
// The fake driver daemon: plays the accelerator's traffic driver on a unix socket (mode 0600,
// peers of other users refused), answering from a FakeDriverLogic script and writing every
// control call as one JSON line to its recording.

#include "AccFakeDriver.h"

#include <QFile>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QPointer>

class QLocalServer;
class QLocalSocket;

class FakeDriverDaemon : public QObject
{
    Q_OBJECT
public:
    explicit FakeDriverDaemon(const platform::acc::FakeDriverScript &script, QObject *parent = nullptr);
    ~FakeDriverDaemon() override;

    // Listens on path; false (with errorText) when it cannot, or another daemon answers there.
    bool listen(const QString &path, QString *errorText);
    // Appends every call to this file (JSON lines); "" records nothing.
    bool setRecording(const QString &path);

    platform::acc::FakeDriverLogic &logic() { return m_logic; }

private:
    void onConnection();
    void onReadyRead(QLocalSocket *socket);
    void handleLine(QLocalSocket *socket, const QByteArray &line);
    void handleIoctl(QLocalSocket *socket, const QJsonObject &request, const QByteArray &input);
    void record(std::size_t fromCall);
    static void reply(QLocalSocket *socket, const QJsonObject &object, const QByteArray &payload = QByteArray());

    struct Partial
    {
        QJsonObject header;
        qint64 need = 0;
    };

    platform::acc::FakeDriverLogic m_logic;
    QLocalServer *m_server = nullptr;
    QFile m_recording;
    QString m_path;
    std::uint64_t m_nextRequest = 1;
    QHash<QLocalSocket *, QList<std::uint64_t>> m_requests;
    QHash<QLocalSocket *, Partial> m_partial;
};
