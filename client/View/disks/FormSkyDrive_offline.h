#pragma once
// A project's web disk (its render files): browse by the address bar, search, sort; download,
// delete one request at a time, commit scene files or folders as jobs, upload into the shown folder.
// Download and commit are reached by the context menu (their buttons stay hidden).

#include "ProjectDiskPage.h"
#include "SkyDriveBrowser.h"

#include <QTimer>

class FormSkyDrive_offline : public ProjectDiskPage
{
    Q_OBJECT
public:
    explicit FormSkyDrive_offline(QWidget *parent = nullptr);

    QPushButton *uploadButton() const { return m_pushButtonUpload; }
    QPushButton *deleteButton() const { return m_pushButtonDelete; }
    QPushButton *commitButton() const { return m_pushButtonCommitJob; }
    const QList<SkyDriveListRow_c> &deleteQueue() const { return m_listDeleteQueue; }
    // How long a delete request may go unanswered before the queue gives up (tests shorten it).
    void setDeleteTimeout(int ms) { m_deleteTimer.setInterval(ms); }
    static constexpr int kDeleteTimeoutMs = 30000;

    // The commit rule: the ids to commit and whether they go as one job; or the message that stops it.
    struct Commit_c
    {
        QString message;       // not empty: nothing is committed
        QList<qint64> ids;     // files, or else folders, in list order
        bool single = false;   // exactly one scene file
    };
    static Commit_c commitOf(const QList<SkyDriveListRow_c> &rows, int renderType);

signals:
    void signalJumpToParent(qint64 fileid, int fileordir);
    void singalBackToDriversList(QString projectnum);
    void signalSendSkyDriveRequest_Offline(qint64 fileid, int fileordir, int usertype, int filetype, int sortfield, int orderby, int searchfield, QString searchvalue, int fullmatch, int farmid);
    void signalDelete(RecvWebDiskFile_c file);
    void signalDownload(qint64 id, QString strDownloadLocalPath, int fileordir);
    void signalDownload_batch(QList<FileDownloadMsg_c> list);
    void signalSendGetProjectId(QString projectnum);
    void signalCommitJob(RecvProjectList_c project, qint64 fileid);
    void signalCommitJob_multi(RecvProjectList_c project, QList<qint64> list_fileid);
    void signalUpload(QString uploadPath, RecvProjectList_c project);

public slots:
    void slotRecvData(QString strPath, QString strDate);
    void slotRecvRemoveResult(int result);
    void slotUpdateOfflineSkyDrive();
    void slotBackToRoot(QString projectnum);
    void on_m_pushButtonDelete_clicked();
    void on_m_pushButtonUpload_clicked();
    void on_m_pushButtonCommitJob_clicked();
    void slotDelete_menu();
    void slotCommit_menu();
    void slotContextMenuRequested(QPoint pos);

protected:
    void sendListing(qint64 fileid, int searchfield, const QString &searchvalue, int fullmatch, int farmid) override;
    void sendRootId(const QString &projectNum) override;
    void sendDownloads(const QList<FileDownloadMsg_c> &records) override;
    void sendDownload(qint64 id, const QString &localPath, int fileordir) override;
    void onSelection(int total, int checked) override;

private:
    void setBtnsEnable(int which, bool enable);
    void sendNextDelete();
    bool removeRecord(qint64 fileId, int fileOrDir, int farmId);
    void onDeleteTimeout();

    QPushButton *m_pushButtonUpload = nullptr;
    QPushButton *m_pushButtonDelete = nullptr;
    QPushButton *m_pushButtonCommitJob = nullptr;
    QList<SkyDriveListRow_c> m_listDeleteQueue;
    QTimer m_deleteTimer;
};
