#pragma once
// Request builder of the per-farm web-disk links and the upload scheduler: one upload job (an
// online order or a project, on one farm) at a time, one file per idle logged-in upload link;
// each file is hashed, asked for, packed and handed to the upload request builder. Also the
// web-disk, Maya-drive and project-upload requests of that link.

#include "PackageHead.h"
#include "TransferRecords.h"
#include "WebDiskRecords.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QTimer>

class FarmLink_c;
class FileUploadTable;
class IOByTcp;
class LoginTable;
class OrderTable;
class ProjectTable;
class SkyDriveTable;
class TablesProcess;

class SendProcess_WebDisk : public QObject
{
    Q_OBJECT

public:
    enum UploadError {
        FarmUnavailable = 300000,
        OrderNotConfirmed = 300001,   // the business server never confirmed the order's start
        NoFarm = 400000,
        LocalFileMissing = kUploadSourceMissing,
        SourceChanged = kUploadSourceChanged,   // the local file changed after part of it went to the farm
        SourceEmptied = kUploadSourceEmptied,   // the local file holds nothing now (see uploadSourceState)
        NoRoomToPack = 210001,        // the packing folder has no room for the packed copy
    };
    // Times a file may be found changed between its hash and its first chunk before it fails.
    static constexpr int kSourceHashAttempts = 3;
    // Asks for an order's start before that order fails.
    static constexpr int kOrderAskAttempts = 4;
    // The errors a farm link's new login can cure (link lost, time-outs); others wait for the user.
    static QList<int> reconnectCurableErrors();

    SendProcess_WebDisk(TablesProcess *tables, QObject *parent = nullptr);
    // Stops the hashing and packing threads it still runs (they are its children).
    ~SendProcess_WebDisk() override;
    SendProcess_WebDisk(FileUploadTable *uploadTable, LoginTable *loginTable, OrderTable *orders, ProjectTable *projects,
                        SkyDriveTable *skyDrive, QObject *parent = nullptr);

    int getHash(int module, int cmd);
    int getHash(int module, int cmd, QByteArray body);
    int getHash(const proto::Command_c &c) { return getHash(c.module, c.cmd); }
    int getHash(const proto::Command_c &c, const QByteArray &body) { return getHash(c.module, c.cmd, body); }

    void slotStartTime();
    void slotStopTime();
    // Running and not asleep: with nothing held and no link taken the timer sleeps until a row
    // is taken in.
    bool isTimerAwake() const;
    void wakeTimer();
    void sendFileUploadAsk(FileUploadMsg_c msg);

    bool isBusinessOnline() const { return m_businessOnline != 0; }
    // Tests shorten the scheduling tick (1000 ms) and the order-speed interval (4000 ms).
    void setTickInterval(int ms) { m_tickMs = ms > 0 ? ms : 1000; }

signals:
    void signalSendData(QByteArray DATA, qlonglong LENGTH, sendType_e nType, int id, int index, farmLinkType_e type);
    void signalRecvFileUploadRequest(FileUploadMsg_c msg);
    void signalDeleteUploadThread(int id);
    void signalDeleteUploadingThreads();
    void signalSendOrderStartUpload(QString strOrderNum);
    void signalOrderUploadFileNotFound(QString orderid, qlonglong uploadid);
    void signalCheckUploadList();
    void signalSendOrderSpeed(QString ordernum, qlonglong totalsize, qlonglong uploadsize, qlonglong speed, int state);

public slots:
    void slotSendSkyDriveRequest_Online(qlonglong fileid, int fileordir, int usertype, int filetype, int sortfield, int orderby,
                                        int searchfield, QString searchvalue, int fullmatch, int farmid, QString filename);
    void slotSendSkyDriveRequest_Offline(qlonglong fileid, int fileordir, int usertype, int filetype, int sortfield, int orderby,
                                         int searchfield, QString searchvalue, int fullmatch, int farmid);
    void slotSendSkyDriveRequest_Offline_result(qlonglong fileid, int fileordir, int usertype, int filetype, int sortfield,
                                                int orderby, int searchfield, QString searchvalue, int fullmatch, int farmid);
    void slotSendSkyDriveRequest_OfflineFileSelect(qlonglong fileid, int fileordir, int usertype, int filetype, QString strPath);
    void slotSendSkyDriveRequest_OfflineFileSelect_OnlyInput(qlonglong fileid, int fileordir, int usertype, int filetype, QString strPath);
    void slotSendSkyDriveRequest_ProjectFileUploadPathSelect(qlonglong fileid, int fileordir, int usertype, int filetype, QString strPath);
    void slotSendSkyDriveRequest_ProjectFileUploadPathSelect_OnlyInput(qlonglong fileid, int fileordir, int usertype, int filetype,
                                                                       QString strPath);
    void slotSendSkyDriveRemove_Online(qlonglong fileid, int fileordir, int delorder, QString filename, int farmid);
    void slotSendSkyDriveGetParent_Online(qlonglong i64fileid, int nfileordir);
    void slotSendSkyDriveRemove_Offline(RecvWebDiskFile_c file);
    void slotSendSkyDriveGetParent_Offline(qlonglong i64fileid, int nfileordir);
    void slotSendSkyDriveRestore_Recycle(qlonglong fileid, int farmid);
    void slotSendSkyDriveDelete_Recycle(qlonglong fileid);
    void slotSendGetFileIdByProjectNum(QString projectnum);
    void slotSendGetResultFileIdByProjectNum(QString projectnum);
    void slotSendCreateMayaDriver(QString projectnum, QString drivername);
    void slotSendRequestMayaDrivers(QString projectnum);
    void slotSendDeleteMayaDrivers(QString projectnum, qlonglong driverid);
    void slotSendOneHeartBeat(int farmid, int index);
    void slotFileDiskLogin(QString strCode, int farmid);
    void slotSetLink(int farmid);
    void slotSetFarmLinkDisconnected(FarmLink_c farmlink);
    void slotTimeOut();
    void slotOrderSpeed();
    void slotCheckUploadList();
    void slotOrderStartUploadConfirm(QString strOrderNum, int nFarmId);
    void slotUploadFinished(int farmid, FileUploadMsg_c msg);
    void slotUploadRequestError(int farmid, FileUploadMsg_c msg);
    void slotStopUploadingByOrder(QString ordernum);
    void slotSendFileUploadRequest(int nID);
    void slotRecvFileUploadRequest(FileUploadMsg_c msg);
    void slotGetFileZip(FileUploadMsg_c msg, int result);
    void slotRecvFileUploadError(int id);
    void slotSendUploadFileInfo(QList<FileUploadMsg_c> list, QString uploaddir, int override, int isfile);
    void slotGetFileHash(FileUploadMsg_c msg);
    void slotUploadCancel(int id);
    void slotOfflineSet_business();
    void slotOnlineSet_business();
    void slotOfflineSet_farm(int farmid);
    void slotOnlineSet_farm(int farmid);

private:
    void emitRequest(int module, int cmd, const QByteArray &body, int farmid, int *usedSn = nullptr, int sn = -1);
    void emitRequest(const proto::Command_c &c, const QByteArray &body, int farmid, int *usedSn = nullptr, int sn = -1)
    {
        emitRequest(c.module, c.cmd, body, farmid, usedSn, sn);
    }
    void freeLinkOf(int farmid, const FileUploadMsg_c &msg);
    void failUpload(FileUploadMsg_c record, int error);
    // At a row's turn: an emptied file fails it (false); a changed one loses its old hash, to be
    // hashed again before the ask (false when the row could not be recorded).
    bool takeSourceAsItIs(FileUploadMsg_c &msg);
    void startHash(FileUploadMsg_c msg);
    // The local file no longer is what was hashed (seen at the go-ahead or after packing): sent
    // again from the start it is hashed afresh; with part of it on the farm the row fails. False
    // when the row can go on.
    bool sourceMovedOn(const FileUploadMsg_c &msg);
    static QString sourceKey(const FileUploadMsg_c &msg);
    void askOrderStart(const QString &ordernum);
    // False when no link of the current farm is taken.
    bool sweepFalselyTakenLinks();
    QByteArray listingBody(qlonglong fileid, int sortfield, int orderby, const QString &searchvalue, const QString &orderId);

    TablesProcess *m_tables = nullptr;
    FileUploadTable *m_uploadTable = nullptr;
    LoginTable *m_loginTable = nullptr;
    OrderTable *m_orderTable = nullptr;
    ProjectTable *m_projectTable = nullptr;
    SkyDriveTable *m_skyDriveTable = nullptr;
    int m_businessOnline = 0;
    QTimer *m_uploadTimer = nullptr;
    int m_tickCount = 0;
    QStringList m_lastPassLines;   // the log lines of the last timed pass
    int m_tickMs = 1000;
    QTimer m_orderSpeedTimer;
    qint64 m_lastUploadedSize = 0;
    IOByTcp *m_link = nullptr;
    struct OrderAsk
    {
        QString order;
        int attempts = 0;
        int waitChecks = 0;
    };
    OrderAsk m_orderAsk;   // the order whose start confirmation is awaited
    // By "uploadFileId/numtype/farmId": rows whose file changed since what was asked before (a
    // farm that holds part of them holds the old file), and how often a row's file was found
    // moving on between its hash and its first chunk (a file written all the time fails).
    QSet<QString> m_sourceRestarted;
    QHash<QString, int> m_sourceMoves;
};
