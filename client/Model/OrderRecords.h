#pragma once
// Order records as the business server describes them, and their JSON readers.

#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QtGlobal>

// One order as the order lists show it (online orders and project orders).
// Fields are named after the JSON keys; the last four belong to the order list model.
struct OrderMsg_c
{
    qint64 xh = -1;
    QString SOFTWARE;
    QString TRANS_ID;
    QString NAME;
    int TOTAL_FRAME = 0;
    int SUCCESS_FRAME = 0;
    int FAILURE_FRAME = 0;
    QString CREATE_TIME = QStringLiteral("2015-02-13 11:20:30");
    int YW_STATUS = -1;
    QString ERROR_MSG;
    QString FINISH_TIME;
    double NATURE_MONEY = 0.0;
    QString RENDER_STATUS_TEXT;
    int UNTREATED_FRAME = 0;
    int RENDERING_FRAME = 0;
    int CANCEL_FRAME = 0;
    int DOWNLOADED_TASK_SIZE = 0;
    QString NICKNAME;
    QString nickname;
    int DIFF_RENDER = 1;
    qint64 USER_ID = -1;       // -1: no user
    qint64 FEE_USER_ID = -1;   // likewise
    QString PROJECT_SEQ_ID;
    QString BATCH;
    int onlineStage = 0;
    int onlineStatus = 0;
    int onlineResult = 0;
    int onlineSubtype = 0;
    int offlineStage = 0;
    int offlineStatus = 0;
    int offlineResult = 0;
    int offlineSubtype = 0;
    int farmID = -1;
    int remainDays = -1;
    // Kept by the order list model, never read from JSON.
    int id = -1;
    int uploadProgress = 0;
    int commitSn = -1;
    int detailSn = -1;

    // USER_ID, FEE_USER_ID and farmID that name none (RecordJson's ids) read as -1.
    void readJson(QJsonObject obj);
    // The user placed or pays for the order; an order naming no user is nobody's.
    bool namesUser(qint64 userId) const;
};

// An order of a list screen with its check box.
struct OrderListRow_c
{
    bool isChecked = false;
    OrderMsg_c order;
};

// One row of an order's detail (one scene or job of the order).
struct OrderDetailRow_c
{
    QString SOFTWARE = QStringLiteral("max");  // a missing software is a 3ds Max task
    QString INPUT_PATH;
    QString FRAMES;
    QString WIDTH;   // decimal text of the number the server sends
    QString HEIGHT;  // likewise
    QString CAMERS;
    int MUL_FLAG = 0;
    int RENDER_MODE = 0;
    QString MAYA_LAYERS;
    int RENDER_TYPE_INFO = -1;

    void readJson(QJsonObject obj);
};

// The reply to an order-detail request.
struct OrderInfo_c
{
    QString detail;
    QString status;
    int TOTAL_FRAME = 0;
    int SUCCESS_FRAME = 0;
    int FAILURE_FRAME = 0;
    int UNTREATED_FRAME = 0;
    int RENDERING_FRAME = 0;
    int CANCEL_FRAME = 0;
    QList<OrderDetailRow_c> rows;  // appended to by every read, never emptied by it

    void readJson(QJsonObject obj);
};

// One sub-job (a frame task) of an order.
struct RecvOrderSubJob_c
{
    QString xh;  // a string here, unlike the order rows
    qint64 id = -1;
    qint64 job_id = -1;
    qint64 frame_count = 0;
    qint64 frame_from = 0;
    qint64 frame_to = 0;
    int frame_step = 0;
    int status = 0;
    QString status_text;
    qint64 seconds = 0;
    QString start_time;
    QString end_time;
    QString camera;
    QString maya_layer;
    QString ip_addr;
    QString download_state;
    QString orderNum;
    QString orderName;
    // Kept by the sub-job list model, never read from JSON.
    int localId = -1;
    int cancelSn = -1;
    int previewSn = -1;

    // False when id or job_id names none (RecordJson's ids): a sub-job is named by both, and one
    // without them is left out, never cancelled or shown under another.
    bool readJson(QJsonObject obj);
    // What the log lines call a sub-job.
    static QString logName() { return QStringLiteral("子任务"); }
};

// One order of the rendering queue that the user may re-arrange.
struct RendingOrderMsg_c
{
    QString trans_id;
    QString name;
    qint64 id = -1;
    QString create_time;
    QString create_pople;

    // False when id names no order: it is left out.
    bool readJson(QJsonObject obj);
};

// One reason the user may give for cancelling.
struct CancelReason_c
{
    qint64 id = -1;
    QString reason;

    // False when id names no reason: it is left out.
    bool readJson(QJsonObject obj);
};

Q_DECLARE_METATYPE(OrderMsg_c)
Q_DECLARE_METATYPE(OrderListRow_c)
Q_DECLARE_METATYPE(OrderDetailRow_c)
Q_DECLARE_METATYPE(OrderInfo_c)
Q_DECLARE_METATYPE(RecvOrderSubJob_c)
Q_DECLARE_METATYPE(RendingOrderMsg_c)
Q_DECLARE_METATYPE(CancelReason_c)

// Registers the order records and their lists under their own names
// ("OrderMsg_c", "QList<OrderMsg_c>", ...). Safe to call more than once.
void registerOrderRecordMetaTypes();
