#pragma once
// Request builder of the upload links: their login and heartbeat, the life of the per-file
// upload threads (start, progress, end, failure, pause, removal, the deletion handshake) and the
// per-file speeds shown by the main window.

#include "IdAndSpeed_c.h"
#include "PackageHead.h"
#include "TransferRecords.h"

#include <QHash>
#include <QList>
#include <QObject>

class FarmLink_c;
class TickService;
class FileUploadTable;
class LoginTable;
class SendFileThread;
class TablesProcess;

class SendProcess_FileUpload : public QObject
{
    Q_OBJECT

public:
    // Error numbers of failed records (600000 + the worker's error type).
    enum UploadError { LinkNotLoggedIn = 500000, WorkerError = 600000 };

    SendProcess_FileUpload(TablesProcess *tables, QObject *parent = nullptr);
    SendProcess_FileUpload(FileUploadTable *uploadTable, LoginTable *loginTable, QObject *parent = nullptr);
    ~SendProcess_FileUpload() override;

    int getHash(int module, int cmd);
    int getHash(int module, int cmd, const QByteArray &body);
    int getHash(const proto::Command_c &c) { return getHash(c.module, c.cmd); }
    int getHash(const proto::Command_c &c, const QByteArray &body) { return getHash(c.module, c.cmd, body); }
    QList<IdAndSpeed_c> speedList() const { return m_speeds; }
    // The clock of the send threads' stop bound (null: the process's; tests give their own).
    void setTickService(TickService *ticks) { m_ticks = ticks; }
    TickService *tickService() const { return m_ticks; }

signals:
    void signalSendData(QByteArray DATA, qlonglong LENGTH, sendType_e nType, int farmid, int index, farmLinkType_e type);
    void signalSendFile(qlonglong uploadfileid, int onoroff, int farmid, qlonglong i64StartPos);
    void signalDeleteSendFileThread(int id);
    void signalSpeed(qlonglong sendbitspersecond, qlonglong recvbitspersecond, QList<IdAndSpeed_c> list);
    void signalCheckUploadList();

public slots:
    void slotSetLink(int farmid, int index);
    void slotSetFarmLinkDisconnected(FarmLink_c farmlink);
    void slotFileUploadLogin(QString strCode, int farmid, int index);
    void slotSendOneHeartBeat(int farmid, int index);
    void slotRecvFileUploadRequest(FileUploadMsg_c msg);
    void slotSendFileThreadIsReady(int id);
    void slotSendNext(qlonglong uploadfileid, int onoroff, int farmid, qlonglong startpos);
    void slotSendFileIsFinished(FileUploadMsg_c msg);
    void slotSendFileThreadError(FileUploadMsg_c msg, int nType);
    void slotSendFileError(FileUploadMsg_c msg, int nType);
    void slotSendFileUploadSuspend(int nID);
    void slotStopUploadingById(int id);
    void slotDeleteFileUploadThread(int id);
    void slotDeleteUploadingThreads();
    void slotSendFileThreadIsReadyToBeDeleted(int id, SendFileThread *thread);
    void slotSpeed_upload(qlonglong sendbitspersecond, qlonglong recvbitspersecond, IdAndSpeed_c idandspeed, int farmid, int index);

private:
    void releaseLink(const FileUploadMsg_c &msg);
    void startHeldGoAhead(int id);
    // The record's thread that has not ended, if any.
    SendFileThread *currentSender(int id) const;

    TablesProcess *m_tables = nullptr;
    TickService *m_ticks = nullptr;
    // Go-aheads that came while the record's old thread was stopping, by local id: started once
    // its handshake has ended.
    QHash<int, FileUploadMsg_c> m_heldGoAheads;
    FileUploadTable *m_uploadTable = nullptr;
    LoginTable *m_loginTable = nullptr;
    QList<IdAndSpeed_c> m_speeds;
};
