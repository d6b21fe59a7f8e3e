#pragma once
// A whole transfer road in one test: the local farm's file servers with their files on disk in a
// temporary folder, the client's tables over a private database, the real links (each on its own
// thread, logged in to the farm), the request builders and reply dispatchers of the upload and
// download sides, wired as the farm link supervisor wires them.

#include "FileHandlers.h"
#include "FarmCluster.h"
#include "TempEnv.h"
#include "TransferRecords.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

class CreateIOThread;
class DataBase;
class IOByTcp;
class IOByTcp_Upload;
class LoginTable;
class QThread;
class RecvProcess_FileDownload;
class RecvProcess_FileUpload;
class RecvProcess_WebDisk;
class SendProcess_FileDownload;
class SendProcess_FileUpload;
class SendProcess_WebDisk;
class TablesProcess;
class FileUploadTable;
class FileDownloadTable;

class TransferRig : public QObject
{
    Q_OBJECT

public:
    static constexpr int kFarm = 3;

    explicit TransferRig(int uploadLinks = 1, QObject *parent = nullptr);
    ~TransferRig() override;

    // Starts the farm, opens and logs in every link; false (with why()) when a step times out.
    bool start();
    QString why() const { return m_why; }
    // Before start(): the farm runs on a thread of its own, as it would in its own process (so the
    // farm and the client's dispatchers do not take turns on one thread). Its store and servers
    // are then reached through onFarm() only.
    void runFarmOnThread();
    // Runs call on the farm's thread and waits for it (at once when the farm shares this one).
    void onFarm(const std::function<void()> &call);

    // Brings one upload link back after the farm dropped it: reconnect, log in, farm online.
    bool reconnectUploadLink(int which);

    FarmCluster &farm() { return m_farm; }
    FarmFileStore &store() { return *m_store; }
    FileUploadTable *uploads();
    FileDownloadTable *downloads();
    LoginTable *loginTable() { return m_loginTable.get(); }
    QString localDir() const { return m_local.path(); }
    QString serverDir() const { return m_server.path(); }

    SendProcess_FileUpload *sendUpload() { return m_sendUpload.get(); }
    SendProcess_WebDisk *scheduler() { return m_webDisk.get(); }
    SendProcess_FileDownload *sendDownload() { return m_sendDownload.get(); }
    RecvProcess_WebDisk *recvWebDisk() { return m_recvWebDisk.get(); }
    RecvProcess_FileDownload *recvDownload() { return m_recvDownload.get(); }
    QList<int> uploadLinkIndexes() const { return m_uploadIndexes; }
    IOByTcp_Upload *uploadLink(int which) const;

    // Queues one project file for upload (status 1) and returns its local id.
    int queueProjectUpload(const QString &localPath, qint64 uploadFileId, const QString &project = QStringLiteral("P1"));
    // Queues one online-order file; the rig answers the order's start request as the business
    // server would (confirmed on this farm).
    int queueOrderUpload(const QString &localPath, qint64 uploadFileId, const QString &order = QStringLiteral("O1"));
    // The business server leaves the start request of these orders unanswered.
    void setUnansweredOrder(const QString &order) { m_unansweredOrders.append(order); }
    // Every order start request, in the order they were sent.
    QStringList orderStartAsks() const { return m_orderStartAsks; }
    // Queues one download (file: type 1; folder: type 0) and returns its local id.
    int queueDownload(qint64 fileId, const QString &localPath, int type = 1, int onoroff = 0);

    // Lets the schedulers run (the business link counts as logged in).
    void goOnline();
    // The business link drops: the schedulers hear of it, as from the login window.
    void dropBusinessLink();
    // The user is logged in again while the main window stays: the farm links are made anew
    // (their upload slots free), the queues reset their interrupted rows, the schedulers run.
    void loginAgain();

    // The record's state in the database (uploads leave memory once complete).
    FileUploadMsg_c storedUpload(qint64 uploadFileId, int kind);

    static QByteArray pattern(qint64 size, int seed = 1);
    static bool writeFile(const QString &path, const QByteArray &data);
    static QByteArray readFile(const QString &path);

private:
    bool openLink(CreateIOThread *thread, int farmLinkType, int index, quint16 port);
    bool wait(const std::function<bool()> &done, int ms, const QString &what);

    TempEnv m_env;
    QTemporaryDir m_server;
    QTemporaryDir m_local;
    FarmCluster m_farm;
    std::unique_ptr<QThread> m_farmThread;
    std::unique_ptr<FarmFileStore> m_store;
    std::unique_ptr<DataBase> m_db;
    std::unique_ptr<TablesProcess> m_tables;
    std::unique_ptr<LoginTable> m_loginTable;
    std::unique_ptr<SendProcess_FileUpload> m_sendUpload;
    std::unique_ptr<SendProcess_WebDisk> m_webDisk;
    std::unique_ptr<SendProcess_FileDownload> m_sendDownload;
    std::unique_ptr<RecvProcess_WebDisk> m_recvWebDisk;
    std::unique_ptr<RecvProcess_FileDownload> m_recvDownload;
    std::unique_ptr<RecvProcess_FileUpload> m_recvUpload;
    QList<CreateIOThread *> m_threads;
    QList<int> m_uploadIndexes;
    int m_uploadLinkCount;
    QString m_why;
    QStringList m_unansweredOrders;
    QStringList m_orderStartAsks;
};
