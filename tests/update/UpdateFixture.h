#pragma once
// A machine to update: a private registry and data home, an install folder, a release folder
// served by the local farm server's update pages on 127.0.0.1, and the updater's log lines.

#include "FarmHttpServer.h"
#include "LogCapture.h"
#include "TempEnv.h"
#include "UpdateConfig.h"
#include "UpdatePorts.h"
#include "UpdateSite.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// Records every program the run asks for; each run ends at once with exit code 0, or with
// realRuns the program really runs (detached starts are only recorded either way).
class RecordingSystem : public UpdateSystem
{
public:
    bool realRuns = false;
    struct Call
    {
        QString program;
        QStringList arguments;
        QString directory;
        bool detached = false;
    };
    std::shared_ptr<QList<Call>> calls = std::make_shared<QList<Call>>();
    // Run before a program "runs" (to change the world in between).
    std::function<void(const Call &)> onRun;

    void run(const QString &program, const QStringList &arguments, const QString &workingDirectory,
             std::function<void(int)> done) override;
    bool startDetached(const QString &program, const QStringList &arguments, const QString &workingDirectory) override;
};

class UpdateFixture
{
public:
    UpdateFixture();

    QString installDir() const { return m_install.path(); }
    QString releaseDir() const { return m_release.path(); }
    FarmHttpServer &http() { return *m_http; }
    UpdateSite &site() { return *m_site; }

    // A file of the release ("files/bin/a.dll", "regs/x.reg") and of the install folder ("bin/a.dll").
    void release(const QString &relative, const QByteArray &bytes);
    void installed(const QString &relative, const QByteArray &bytes);
    QByteArray readInstalled(const QString &relative) const;

    // Every file below the install folder with its bytes (relative path -> bytes).
    QMap<QString, QByteArray> snapshot() const;

    UpdateConfig config(const QString &version = QStringLiteral("4.5.3.18")) const;
    // Stream request paths the server saw, in order ("files//bin/a.dll"); the list is "list".
    QStringList requestedPaths() const;

    static QByteArray sha1(const QByteArray &bytes);

    // The log lines of the run (debug and warnings), collected while the fixture lives.
    QStringList logLines() const { return m_log.lines(); }

private:
    TempEnv m_env;
    QTemporaryDir m_install;
    QTemporaryDir m_release;
    std::unique_ptr<FarmHttpServer> m_http;
    // The updater logs from its own thread too.
    LogCapture m_log{LogCapture::PassOn::None};
    std::unique_ptr<UpdateSite> m_site;
};
