#pragma once
// Request-body records of the business requests: one plain record per kind of body, each with
// toJson, which returns the compact JSON text that is logged, sent as UTF-8 and hashed. Which key
// is written when, and as which JSON type, is protocol: every rule lives in the record's toJson.
// The two row records that screens hand to the builder in lists are here as well.

#include "RequestFrame.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QtGlobal>

// One imported row of Maya job parameters.
struct CreateMayaJobParams_c
{
    QString fileName;
    QString layerName;
    QString frames;
    QString firstFrames;
};

// One batch of a project to add or change.
struct ProjectBatch_c
{
    qint64 batchId = -1;
    QString batchName;
    int type = 0;
    QString project_seq_id;
};

Q_DECLARE_METATYPE(CreateMayaJobParams_c)
Q_DECLARE_METATYPE(ProjectBatch_c)

// Registers the two row records and their lists ("QList<CreateMayaJobParams_c>",
// "QList<ProjectBatch_c>") for queued connections. Safe to call more than once.
void registerSendRecordMetaTypes();

// Login (255/1) and machine description (0/71). The constructor gathers the machine description.
struct SendLogin_c
{
    SendLogin_c(const QString &maxVersions, const QString &version, const QString &userName,
                const QString &password, const QString &captcha, const QString &targetId, int logID);

    QString userName;
    QString password;
    QString cpu;
    QString diskNo;
    QString mac;
    QString screenW;
    QString screenH;
    QString targetId;   // kept, never written: the body's "targetId" is the number -1
    QString captcha;
    QString version;
    int logID = 0;
    QString os;
    QString maxVersions;

    QString toJson() const;
};

struct SendAnnouncementQuery_c
{
    QString targetId = QStringLiteral("-1");
    int page = 0;
    int pageSize = 0;
    QString toJson() const;
};

struct SendMsgQuery_c
{
    QString targetId = QStringLiteral("-1");
    int page = 0;
    int pageSize = 0;
    int status = 0;
    QString toJson() const;
};

struct SendOrderSpeed_c
{
    QString trans_id;
    qint64 speed = 0;
    qint64 upload_size = 0;
    qint64 uploading_size = 0;
    int state = 0;
    QString toJson() const;
};

// Web-disk listing; shared with the web-disk link's own listing.
struct SendSkyDriveQuery_c
{
    qint64 fileId = -1;
    int orderField = 0;
    int orderType = 0;    // toJson folds every value but 0 into 1, in the record itself
    int pageNum = 1;
    int pageSize = 500;
    int searchField = 0;  // carried, never written as given
    QString searchValue;
    QString orderId;
    QString toJson();
};

struct SendOrderList_c
{
    QString targetId = QStringLiteral("-1");
    QString trans_id;
    int page = 0;
    int pageSize = 0;
    QString column;
    QString desc;
    int currentDays = 0;
    int orderStatus = 0;
    QString toJson() const;
};

struct SendRendingOrderList_c
{
    int page = 0;
    int pagesize = 0;
    QString project_seq_id;
    int render_flag = 0;
    QString toJson() const;
};

struct SendOrderState_c
{
    QString trans_id;
    QString targetId = QStringLiteral("-1");
    int YW_STATUS = -1;
    int onOrOff = 0;
    QString toJson() const;
};

struct SendOrderOnOff_c
{
    QString targetId = QStringLiteral("-1");
    QString trans_id;
    int onOrOff = 0;
    QString toJson() const;
    // The check value over module, command and this record's own JSON text.
    int getHash(int module, int cmd) const;
};

struct SendSubJobList_c
{
    QString targetId = QStringLiteral("-1");
    QString trans_id;
    int status = -1;      // the screen's filter; see wireStatus
    int page = -1;
    int pageSize = -1;
    QString column;
    QString desc;
    int onOrOff = 0;
    QString toJson() const;
    // The screen's filter as sent: -1 for no key (filters -1 and 0), 1 -> 1, 2 -> 0, n -> n - 1.
    static int wireStatus(int status);
};

struct SendSubJobDetail_c
{
    QString targetId = QStringLiteral("-1");
    QString detail;
    qint64 job_id = -1;
    qint64 sub_job_id = -1;
    QString orderNum;
    QString toJson() const;
};

struct SendSubJobPreview_c
{
    QString targetId = QStringLiteral("-1");
    QString orderNum;
    qint64 job_id = -1;
    qint64 sub_job_id = -1;
    QString toJson() const;
};

struct SendCancelReason_c
{
    QString reasonIDs;
    QString otherReason;
    int neverAsk = 0;
    QString orderNum;
    qint64 subJobID = -1;
    qint64 jobID = -1;
    QString toJson() const;
};

struct SendSubJobAction_c
{
    QString targetId = QStringLiteral("-1");
    QString orderNum;
    qint64 subJobID = -1;
    QString orderName;
    QString toJson() const;
};

// Single 3ds Max job of a project (247/820).
struct SendCommitJob_c
{
    qint64 fileId = -1;
    int orderType = 1;
    QString orderId;
    QString version;
    int renderType = 0;
    int maxNode = -1;
    QString batchId;
    int picOrAnimation = 0;
    QString cameras;
    int isFirstFrameSet = -1;
    QString firstFrames;
    int isRenderLeftChecked = -1;
    QString batchName;
    QString toJson() const;
};

// Batch of 3ds Max jobs (247/821).
struct SendCommitJobMulti_c
{
    QString fileIds;
    int orderType = 1;
    QString projectId;
    QString version;
    int renderType = 0;
    qint64 batchId = -1;
    QString batchName;
    QString toJson() const;
};

// Single Maya job (247/800).
struct SendCommitMayaJob_c
{
    qint64 fileId = -1;
    int orderType = 1;
    QString projectId;
    QString version;
    int renderType = 0;
    QString batchId;
    QString layerName;
    bool isFirstFrameSet = false;
    QString firstFrames;
    bool isRenderLeftChecked = false;
    QString toJson() const;
};

// Batch of Maya jobs (247/801).
struct SendCommitMayaJobBatch_c
{
    QString fileIds;
    int orderType = 1;
    QString projectId;
    QString version;
    int renderType = 0;
    QString batchId;
    QList<CreateMayaJobParams_c> rows;
    QString batchName;
    QString toJson() const;
};

struct SendProjectList_c
{
    QString targetId = QStringLiteral("-1");
    int status = 0;
    int page = -1;
    int pageSize = -1;
    QString column;
    QString desc;
    QString project_seq_id;
    QString project_name;
    QString project_owner_nickname;
    QString project_creator;
    int project_type = 0;
    QString project_fromdate;
    QString project_todate;
    QString toJson() const;
};

struct SendBatchChange_c
{
    QList<ProjectBatch_c> rows;
    QString toJson() const;
};

struct SendOfflineOrderList_c
{
    QString targetId = QStringLiteral("-1");
    QString project_seq_id;
    int state = 0;
    int page = 0;
    int pageSize = 0;
    QString column;
    QString desc;
    QString trans_id;
    QString trans_name;
    QString commit_person;
    QString batch;
    QString commitTime_start;
    QString commitTime_end;
    QString toJson() const;
};

struct SendRerenderManual_c
{
    QString projectId;
    QString orderId;
    QString frames;
    int type = 0;
    QString camera;
    QString layer;
    QString toJson() const;
};
