/*
 * Reads orders, order details, sub-jobs, queued orders and cancel reasons from JSON, one
 * RecordJson call a field. Readers of records that are later addressed by their own id return
 * whether that id names something, so the caller can leave the row out. An order or a detail row
 * has no such verdict and is kept whatever it holds. The detail reply collects its rows through
 * appendEach(), and the registration at the end lets the records travel through queued signals.
 */
#include "OrderRecords.h"

#include "RecordJson.h"

using namespace RecordJson;

namespace {

// The frame counters an order and its detail both carry.
template <typename Order>
void readFrameCounts(const QJsonObject &obj, Order &order)
{
    // The member names are resolved at compile time, so the two records need no common base, but
    // both must keep all six counters under these names.
    readRounded(obj, k("TOTAL_FRAME"), order.TOTAL_FRAME);
    readRounded(obj, k("SUCCESS_FRAME"), order.SUCCESS_FRAME);
    readRounded(obj, k("FAILURE_FRAME"), order.FAILURE_FRAME);
    readRounded(obj, k("UNTREATED_FRAME"), order.UNTREATED_FRAME);
    readRounded(obj, k("RENDERING_FRAME"), order.RENDERING_FRAME);
    readRounded(obj, k("CANCEL_FRAME"), order.CANCEL_FRAME);
}

} // namespace

void OrderMsg_c::readJson(QJsonObject obj)
{
    readRounded(obj, k("xh"), xh);
    readString(obj, k("SOFTWARE"), SOFTWARE);
    readString(obj, k("TRANS_ID"), TRANS_ID);
    readString(obj, k("NAME"), NAME);
    readFrameCounts(obj, *this);
    readRounded(obj, k("DOWNLOADED_TASK_SIZE"), DOWNLOADED_TASK_SIZE);
    readString(obj, k("RENDER_STATUS_TEXT"), RENDER_STATUS_TEXT);
    readString(obj, k("CREATE_TIME"), CREATE_TIME);
    readRounded(obj, k("YW_STATUS"), YW_STATUS);
    readString(obj, k("ERROR_MSG"), ERROR_MSG);
    readString(obj, k("FINISH_TIME"), FINISH_TIME);
    readReal(obj, k("NATURE_MONEY"), NATURE_MONEY);
    // The owner's name comes in two spellings; each keeps its own field.
    readString(obj, k("nickname"), nickname);
    readString(obj, k("NICKNAME"), NICKNAME);
    readTruncated(obj, k("DIFF_RENDER"), DIFF_RENDER);
    // A reference that names nobody becomes -1 and the order still stays in the list, unlike a
    // record's own id, whose failure drops the row.
    readReference(obj, k("USER_ID"), USER_ID, QStringLiteral("订单"));
    readReference(obj, k("FEE_USER_ID"), FEE_USER_ID, QStringLiteral("订单"));
    readString(obj, k("PROJECT_SEQ_ID"), PROJECT_SEQ_ID);
    readString(obj, k("BATCH"), BATCH);
    readRounded(obj, k("onlineStage"), onlineStage);
    readRounded(obj, k("onlineStatus"), onlineStatus);
    readRounded(obj, k("onlineResult"), onlineResult);
    readRounded(obj, k("onlineSubtype"), onlineSubtype);
    readRounded(obj, k("offlineStage"), offlineStage);
    readRounded(obj, k("offlineStatus"), offlineStatus);
    readRounded(obj, k("offlineResult"), offlineResult);
    readRounded(obj, k("offlineSubtype"), offlineSubtype);
    readReference(obj, k("farmID"), farmID, QStringLiteral("订单"));
    readRounded(obj, k("remainDays"), remainDays);
}

// Each id is tested before it is compared because -1 stands for no user on both sides: without
// isId(), a caller without a user (-1) would own every order that names none. With USER_ID -1 and
// FEE_USER_ID 7, user 7 gets true and -1 gets false.
bool OrderMsg_c::namesUser(qint64 userId) const
{
    return (isId(USER_ID) && USER_ID == userId) || (isId(FEE_USER_ID) && FEE_USER_ID == userId);
}

void OrderInfo_c::readJson(QJsonObject obj)
{
    readString(obj, k("detail"), detail);
    readString(obj, k("status"), status);
    readFrameCounts(obj, *this);
    // Appends: a record read twice holds the rows of both replies.
    appendEach(obj, k("rows"), rows);
}

void OrderDetailRow_c::readJson(QJsonObject obj)
{
    readString(obj, k("SOFTWARE"), SOFTWARE);
    readString(obj, k("INPUT_PATH"), INPUT_PATH);
    readString(obj, k("FRAMES"), FRAMES);
    readNumberText(obj, k("WIDTH"), WIDTH);
    readNumberText(obj, k("HEIGHT"), HEIGHT);
    readString(obj, k("CAMERS"), CAMERS);
    readRounded(obj, k("MUL_FLAG"), MUL_FLAG);
    readRounded(obj, k("RENDER_MODE"), RENDER_MODE);
    readString(obj, k("MAYA_LAYERS"), MAYA_LAYERS);
    readRounded(obj, k("RENDER_TYPE_INFO"), RENDER_TYPE_INFO);
}

bool RecvOrderSubJob_c::readJson(QJsonObject obj)
{
    readString(obj, k("xh"), xh);
    // The && stops at the first failure: when id names nothing, job_id is not read and a fresh
    // record keeps its -1 there.
    const bool named = readOwnId(obj, k("id"), id, logName()) && readOwnId(obj, k("job_id"), job_id, logName());
    readRounded(obj, k("frame_count"), frame_count);
    readRounded(obj, k("frame_from"), frame_from);
    readRounded(obj, k("frame_to"), frame_to);
    // The step is read in 64 bits and cut afterwards. Starting from the present value keeps
    // frame_step as it was if the reader sets nothing.
    qint64 step = frame_step;
    readRounded(obj, k("frame_step"), step);
    // Going through unsigned types makes the cut plain modulo arithmetic: 4294967298 (2^32 + 2)
    // becomes 2, and -1 comes back as -1.
    frame_step = int(quint32(quint64(step)));  // the low 32 bits
    readWhole(obj, k("status"), status);
    readString(obj, k("status_text"), status_text);
    readRounded(obj, k("seconds"), seconds);
    readString(obj, k("start_time"), start_time);
    readString(obj, k("end_time"), end_time);
    readString(obj, k("camera"), camera);
    readString(obj, k("maya_layer"), maya_layer);
    readString(obj, k("ip_addr"), ip_addr);
    readString(obj, k("download_state"), download_state);
    readString(obj, k("orderNum"), orderNum);
    readString(obj, k("orderName"), orderName);
    return named;
}

bool RendingOrderMsg_c::readJson(QJsonObject obj)
{
    // The id is kept whole in 64 bits: cutting it to 32 would name another order.
    const bool named = readOwnId(obj, k("id"), id, QStringLiteral("排队订单"));
    readString(obj, k("trans_id"), trans_id);
    readString(obj, k("name"), name);
    readString(obj, k("create_time"), create_time);
    readString(obj, k("create_pople"), create_pople);
    return named;
}

// The text is read before the id is judged, so reason may be set even when the result is false.
bool CancelReason_c::readJson(QJsonObject obj)
{
    readString(obj, k("reason"), reason);
    return readOwnId(obj, k("id"), id, QStringLiteral("取消原因"));
}

void registerOrderRecordMetaTypes()
{
    registerWithList<OrderMsg_c>("OrderMsg_c");
    registerWithList<OrderListRow_c>("OrderListRow_c");
    registerWithList<OrderDetailRow_c>("OrderDetailRow_c");
    // The detail reply is the one record here registered without a list type, as its rows already
    // sit inside it.
    qRegisterMetaType<OrderInfo_c>("OrderInfo_c");
    registerWithList<RecvOrderSubJob_c>("RecvOrderSubJob_c");
    registerWithList<RendingOrderMsg_c>("RendingOrderMsg_c");
    registerWithList<CancelReason_c>("CancelReason_c");
}
