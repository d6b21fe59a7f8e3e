#pragma once
// One update run: fetch the version list, compare the installed files with it, download what
// changed into temporary files beside their targets, and only when every file has passed its
// hash put them all in place; then import the registry files, run the batch files, start the
// client. Asynchronous throughout: it lives on the updater's worker thread and never waits in a
// loop of its own.

#include "UpdateConfig.h"
#include "UpdatePorts.h"
#include "UpdateTargets.h"
#include "VersionList.h"

#include <QCryptographicHash>
#include <QFile>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>

class UpdateRun : public QObject
{
    Q_OBJECT

public:
    UpdateRun(const UpdateConfig &config, UpdatePorts ports, QObject *parent = nullptr);
    ~UpdateRun() override;

    const VersionList &serverList() const { return m_serverList; }
    const VersionList &updateList() const { return m_updateList; }
    bool isRunning() const { return m_running; }

    // Where a registry or batch file waits to be run; the host program for registry files.
    QString updateFolder() const { return m_config.currentDir + QStringLiteral("/update"); }
    QString importerProgram() const;
    QString clientProgram() const;

public slots:
    void doUpdate();

signals:
    void changeStatus(const QString &status);
    void changeFileNumber(const QString &fileNumber);
    void changeProgress(int progress);
    void quit();
    void failedAndQuit(int error);
    void ended(); // after quit or failedAndQuit

private:
    struct Download
    {
        QString request;  // after "?path="
        QString target;
        QString hashCode;
        QString temp;     // staged file, filled while downloading
    };
    struct Replaced
    {
        QString target;
        QString backup;   // empty when there was no file before
    };

    void getFileList();
    void httpFinished(const QByteArray &body);
    int checkFileList();
    void downloadFiles();
    void downloadFile();
    void onFileData(const QByteArray &bytes);
    void onFileFinished(int error);
    int putInPlace();
    void install();
    void runNextInstallStep();
    void startClient();

    bool compareClientFiles();
    bool comparePluginFiles();
    bool queueUpdateFiles();
    void reportCount();
    bool makeFolderFor(const QString &file);
    void discardStaged();
    void rollBack(const QList<Replaced> &done);
    void fail(int error);

    UpdateConfig m_config;
    UpdatePorts m_ports;
    UpdateTargets m_targets;
    VersionList m_serverList;
    VersionList m_updateList;
    QList<Download> m_downloads;       // plug-in files, client files, registry files, batch files
    QStringList m_installSteps;        // staged registry and batch files in run order, by target
    QList<QString> m_installHashes;
    QStringList m_createdFolders;
    int m_next = 0;
    int m_done = 0;
    QPointer<UpdateFetch> m_fetch;
    QByteArray m_listBody;
    std::unique_ptr<QFile> m_tempFile;
    QCryptographicHash m_hash{QCryptographicHash::Sha1};
    bool m_running = false;
};
