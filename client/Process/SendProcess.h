#pragma once
// Builder of every request of the business link. Lives on a thread of its own (CreateSendThread),
// owns no socket: each request slot turns its call into one framed packet (28-byte header, compact
// UTF-8 JSON body) and hands it to the business IOByTcp with signalSendData. Slots are reached only
// through queued connections and run one at a time.
//
// Where a reply must be matched to its request, the header's sequence number is stored in the
// table model that will hold the reply, after the header is built and before the packet leaves,
// so a reply can never arrive before its number is stored.

#include "OfflineRecords.h"
#include "OrderRecords.h"
#include "PackageHead.h"
#include "RequestFrame.h"
#include "SendRecords.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class IOByTcp;
class TablesProcess;
class FileDownloadTable;
class FileIDTable;
class SkyDriveTable;
class OrderTable;
class RendingOrderTable;
class SubJobTable;
class FileUploadTable;
class ProjectTable;

class SendProcess : public QObject
{
    Q_OBJECT

public:
    explicit SendProcess(TablesProcess *tables, QObject *parent = nullptr);

    // The check value of a request (the one the transport and the farm compute); logs
    // "sendprocess getHash" first.
    int getHash(int module, int cmd);
    int getHash(int module, int cmd, QByteArray body);
    int getHash(const proto::Command_c &c) { return getHash(c.module, c.cmd); }
    int getHash(const proto::Command_c &c, const QByteArray &body) { return getHash(c.module, c.cmd, body); }

    bool isBusinessOnline() const { return m_nOnline == 1; }
    int loginSn() const { return m_nLoginSn; }

signals:
    void signalSendData(QByteArray DATA, qlonglong LENGTH, sendType_e nType, int farmid = -1, int index = 0,
                        farmLinkType_e linktype = FARM_LINK_BUSINESS);
    // A request with a large body: its header and the body as the caller gave it (not copied
    // behind the header), written to the link one after the other in one go.
    void signalSendRequest(QByteArray head, QByteArray body, int farmid = -1, int index = 0,
                           farmLinkType_e linktype = FARM_LINK_BUSINESS);
    void signalOrderStartUploadConfirm(QString strOrderNum, int nFarmId);

public slots:
    void slotOnlineSet_business();
    void slotOfflineSet_business();

    // Login and session.
    void slotSendLogin(QString strversion, QString strusername, QString strpassword, QString strCaptcha,
                       bool pswIsEncoded, bool useOldSn, QString maxVersions);
    void slotSendMachineInfo(int logId, QString maxVersions);
    void slotSendAskSessionId(QString clientversion);
    void slotSendAskNewCaptcha();
    void slotSendOneHeartBeat(int farmid, int index);
    void slotSendInitFinished();

    // Account, messages, announcements.
    void slotSendQueryAccount();
    void slotSendGetAnnouncements(int page, int pagesize);
    void slotSendGetMsgData(int pagesize, int page, int status);
    void slotSendDelMsg(QString strIds);
    void slotSendOrderSpeed(QString ordernum, qlonglong totalsize, qlonglong uploadsize, qlonglong speed, int state);
    void slotSendRequestOfflineTaocan();
    void slotSendSetAutoClearDays(int days);
    void slotSendAskAutoClearDays();
    void slotSendGetWebToken(QString username, QString password);
    void slotSendGetNetTestUrl();
    void slotSendGetChargeLink();

    // Plug-in orders and render results.
    void slotSendCommitOrder_Plugin(int orderid, QByteArray baData);
    // The same with the check value already worked out over the job and the text of its
    // "commitpath" member found (by the job port).
    void slotSendCheckedOrder_Plugin(int orderid, QByteArray baData, int check, QByteArray commitText);
    void slotSendGetRenderResult(QString result_fileids);
    void slotOrderStartUploadConfirm(QString strOrderNum, int nFarmId);

    // Online web disk on the business link.
    void slotSendSkyDriveRootRequest_Online(qlonglong fileid, int fileordir, int usertype, int filetype,
                                            int sortfield, int orderby, int searchfield, QString searchvalue,
                                            int fullmatch, QString strpath);
    void slotSendSkyDriveRootByOrderRequest_Online(qlonglong fileid, int fileordir, int usertype, int filetype,
                                                   int sortfield, int orderby, int searchfield,
                                                   QString searchvalue, int fullmatch, QString strpath);
    void slotSendSkyDriveCapacity_Online(QString username, int usertype);

    // Online orders.
    void slotSendOrderRequest(QString trans_id, int page, int pagesize, QString column, QString desc,
                              int currentDays, int orderStatus);
    void slotSendRendingOrderRequest(QString projectID, int render_flag, int page, int pagesize);
    void slotMyTaskArrange(qlonglong job_id_to, QString Ids, bool isMoveAfter);
    void slotSendChangeOrderStateRequest(QString ordernum);
    void slotSendDelOrdersRequest(QString orders, int isDelFiles);
    void slotOrderUploadFileNotFound(QString orderid, qlonglong uploadid);
    void slotSendOrderStartUpload(QString strOrderNum);

    // Online sub-jobs.
    void slotSendOrderDetail_Online(QString ordernum);
    void slotSendOrderDetail_Online(int orderid);
    void slotSendOrderGetSubJobListInfo_Online(int orderid);
    void slotSendGetSubJobListInfo_Online(QString ordernum);
    void slotSendOrderGetSubJob_Online(int orderid, int status, int page, int pagesize, QString column, QString desc);
    void slotSendGetSubJobList_Online(QString ordernum, int page, int pagesize, QString column, QString desc);
    void slotSendCancelSubJobRequest(QString ordernum, qlonglong job_id, qlonglong subjobid, QString detail);
    void slotSendPreviewSubJob_Online(QString ordernum, qlonglong jobid, qlonglong subjobid);
    void slotSendJobCancelReason(QString selectReasonIds, QString reason, bool isNeverAsk, QString ordernum,
                                 qlonglong subjobid, qlonglong jobid);
    void slotSendGetJobCancelChargeRequest(QString ordernum);
    void slotSendGetSubJobCancelChargeRequest(QString ordernum, qlonglong subjobid);

    // Projects: lists, detail, batches.
    void slotSendProjectList(OfflineProjectQuery_c query);
    void slotSendProjectDetail(QString projectnum);
    void slotQueryBatch(QString projectnum);
    void slotProcessBatchChange(QList<ProjectBatch_c> list);

    // Projects: job commits.
    void slotSendCommitNewJob(int maxnode, QString projectnum, int jobtype, QString version, qlonglong fileid,
                              QString batchId, int picOrAnimation, QString cameras, int isFirstFrameSet,
                              QString firstframes, int isRenderLeftChecked, QString batchName);
    void slotSendBatchCommitNewJob(qint64 batchid, QString projectnum, int jobtype, QString version,
                                   QString folderfileids, QString batchName);
    void slotSendSingleCommitNewMayaJob(QString projectnum, QString batchId, int jobtype, QString version,
                                        QString layername, bool isFirstFrameSet, QString firstframes,
                                        bool isRenderLeftChecked, qlonglong fileid);
    void slotSendBatchCommitNewMayaJob(QString projectnum, QString batchId, int jobtype, QString version,
                                       QString fileids, QList<CreateMayaJobParams_c> params, QString batchName);

    // Projects: orders and sub-jobs.
    void slotSendOrderRequest_Offline(OfflineJobQuery_c query);
    void slotSendChangeOrderStateRequest_Offline(QString ordernum);
    void slotSendOrderDetail_Offline(int orderid);
    void slotSendGetSubJobListInfo_Offline(QString ordernum);
    void slotSendOrderGetSubJobListInfo_Offline(QString projectnum, int orderid);
    void slotSendGetSubJobList_Offline(QString ordernum, int page, int pagesize, QString column, QString desc);
    void slotSendOrderGetSubJob_Offline(int orderid, int status, int page, int pagesize, QString column,
                                        QString desc);
    void slotSendCancelSubJobRequest_Offline(QString ordernum, qlonglong jobid, qlonglong subjobid, QString detail);
    void slotSendPreviewSubJob_Offline(QString ordernum, qlonglong jobid, qlonglong subjobid);

    // Re-render and the Maya render choice.
    void slotSendRerenderRequest(QString projectnum, QString ordernum);
    void slotSendRerenderManual_max(int type, QString projectnum, QString ordernum, QString frames, QString camera);
    void slotSendRerenderManual_maya(int type, QString projectnum, QString ordernum, QString frames,
                                     QString camera, QString layer);
    void slotSendRerenderAuto(QString projectnum, QString ordernum);
    void slotSendMayaRenderInfo(QString strTransID, QString strOperator, int render);

private:
    using RecordSn = std::function<void(int sn)>;

    // commitText, when given, is the job's "commitpath" text: the job is not scanned again for it.
    void sendPluginOrder(int orderid, const QByteArray &baData, const int *check, const QByteArray *commitText);

    // The common recipe: check value over exactly the body bytes (the builder's own getHash
    // unless a check value is given), header, the sequence number handed to record (the table
    // that will hold the reply) and only then the emission. Returns the header's number.
    int sendBytes(int module, int cmd, const QByteArray &body, const RecordSn &record = RecordSn(), int sn = -1,
                  const int *check = nullptr);
    // The same for a JSON body; a non-null description gives the second log line
    // (description followed by the body, secrets masked).
    int sendJson(int module, int cmd, const QString &description, const QString &json,
                 const RecordSn &record = RecordSn(), const int *check = nullptr);
    // A request without a body: the 28-byte header alone, hashed over module and command.
    int sendEmpty(int module, int cmd);
    int sendBytes(const proto::Command_c &c, const QByteArray &body, const RecordSn &record = RecordSn(), int sn = -1,
                  const int *check = nullptr)
    {
        return sendBytes(c.module, c.cmd, body, record, sn, check);
    }
    int sendJson(const proto::Command_c &c, const QString &description, const QString &json,
                 const RecordSn &record = RecordSn(), const int *check = nullptr)
    {
        return sendJson(c.module, c.cmd, description, json, record, check);
    }
    int sendEmpty(const proto::Command_c &c) { return sendEmpty(c.module, c.cmd); }
    void emitPacket(const RequestPacket_c &packet);
    static void log(const QString &text);

    void sendSkyDriveListing(int cmd, qlonglong fileid, int sortfield, int orderby, int searchfield,
                             const QString &searchvalue, const QString &strpath);
    void sendOrderDetail_Online(const QString &transId, OrderMsg_c order);
    void sendSubJobListInfo(int module, const QString &description, const QString &transId, int onOrOff,
                            bool checkFromRecord, bool offline);

    IOByTcp *m_pIOByTcp_Business = nullptr;
    TablesProcess *m_pTablesProcess = nullptr;
    FileDownloadTable *m_pFileDownloadTable = nullptr;
    FileIDTable *m_pFileIDTable = nullptr;
    SkyDriveTable *m_pSkyDriveTable = nullptr;
    OrderTable *m_pOrderTable = nullptr;
    RendingOrderTable *m_pRendingOrderTable = nullptr;
    SubJobTable *m_pSubJobTable = nullptr;
    FileUploadTable *m_pFileUploadTable = nullptr;
    ProjectTable *m_pProjectTable = nullptr;
    int m_nLoginSn = -1;
    int m_nOnline = 0;
};
