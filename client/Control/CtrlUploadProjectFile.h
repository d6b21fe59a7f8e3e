#pragma once
// The controller of the project file upload, on the controllers' thread: the picked paths wait in a
// queue and are put to the project's file server one entry at a time (11/1105), folders are
// scanned on threads of their own, an existing file or folder raises the overwrite question, and
// the records the server accepted go into the upload table.

#include "TransferRecords.h"
#include "UploadInfo_c.h"

#include <QByteArray>
#include <QJsonArray>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

class FileUploadTable;
struct Reply_c;
class TablesProcess;

class CtrlUploadProjectFile : public QObject
{
    Q_OBJECT
public:
    static constexpr int kRefreshPeriodMs = 1000;
    // A 1105 the server never answers ends its entry after this long, so the queue goes on.
    static constexpr int kAnswerTimeoutMs = 30000;

    explicit CtrlUploadProjectFile(QObject *parent = nullptr);
    ~CtrlUploadProjectFile() override;

    void setTable(TablesProcess *ptable);
    void setUserName(QString username) { m_strUserName = username; }
    // The wait between an overwrite request and the disk's new listing (tests shorten it).
    void setRefreshPeriod(int ms) { m_refreshTimer.setInterval(ms); }
    // Ends the wait for the farm's answer now, as its time-out would (false when none is under way).
    bool expireAnswerWaitForTests()
    {
        if (!m_answerTimer.isActive())
            return false;
        m_answerTimer.stop();
        onNoAnswer();
        return true;
    }
    bool waitsForAnswer() const { return m_answerTimer.isActive(); }

    // The web-disk path of a file below its folder, relative to the project's input folder:
    // P7/input/scenes + a.max -> scenes/a.max; P7/shaders -> shaders/a.max; other -> other/a.max.
    static QString relativeUploadPath(const QString &folder, const QString &fileName, const QString &projectNum);

    int queuedCount() const { return m_queue.size(); }

public slots:
    void slotUploadProjectFile(QStringList fileLocalPathList, QString strUploadPath, QString strProjectNum);
    void slotGetUploadFiles(QString uploaddir, QList<uploadInfo_c> list);
    // A scan left out links whose targets lie outside the picked folder: the user is told which.
    void slotLinksLeftOut(QString uploaddir, QStringList links);
    void slotRecvData(QByteArray data, int farmid);
    void slotUploadProjectFile_DoOverride(int isFile, QString uploadDir, int override, QByteArray baJson);
    void slotTimeOut_updateSkyDriveOffline();

signals:
    void signalSendUploadFileInfo(QList<FileUploadMsg_c> list, QString uploaddir, int override, int isfile);
    void signalshowTrayMsg(int type);
    void signalHideDlg();
    void signalShowDialogAskOverride(QString name, int isFile, QString uploadDir, QByteArray baJson);
    void signalUpdate_OfflineSkyDrive();
    void signalDialogShowMessage1(QString title, QString content, QString btnContent, int dosomething);

private:
    // Takes entries off the queue until one makes a request (or starts a scan that will).
    void sendUploadFiles();
    bool sendEntry(const uploadInfo_c &entry);
    void startFolderScan(const QString &localPath, const QString &uploadPath, const QString &projectNum);
    FileUploadMsg_c questionRecord(const QString &localPath, const QString &folder, const QString &projectNum) const;
    void send(const QList<FileUploadMsg_c> &records, const QString &uploaddir, int override, int isfile);
    // The records of an answer that name a file this controller put to the server; others are logged.
    QList<FileUploadMsg_c> ownRecords(const QJsonArray &rows, const char *answer) const;
    void onIdsGiven(const QJsonArray &rows, int farmid);
    void onAlreadyThere(const Reply_c &reply);
    void onNoAnswer();

    TablesProcess *m_pTablesProcess = nullptr;
    FileUploadTable *m_pUploadTable = nullptr;
    QString m_strUserName;
    QList<uploadInfo_c> m_queue;
    QSet<QString> m_offered;   // local paths put to the server and not yet answered
    QTimer m_refreshTimer;
    QTimer m_answerTimer;
};
