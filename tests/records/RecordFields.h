/*
 * Flattens a record into a QVariantMap keyed by member name, with one overload of fields() per
 * record type, so whole records can be compared without test code for each type. readTwice fills a
 * record from JSON and calls fields() on it; the overload follows from the record's type at
 * compile time, and the maps then go to sameFields or defaultsHold. Values keep the member's own
 * type, which those checks use to convert expected literals. The functions only read the record
 * and share no state. A member left out of its overload is not compared.
 */
#pragma once
// Every field of a record as name -> value, so tests can compare whole records at once.
// Lists show as their element count; a nested record as its own map.

#include <QVariantMap>

#include "OrderRecords.h"
#include "LoginRecords.h"
#include "TransferRecords.h"
#include "WebDiskRecords.h"
#include "MessageRecords.h"

// The map is sorted by key, so the order of the inserts affects neither the result nor which
// difference is reported first. If both xh and BATCH differ, sameFields names BATCH, since upper
// case sorts before lower case. A new member of the record needs a line of its own here; until
// then a row naming it in `changed` fails with "no field named".
inline QVariantMap fields(const OrderMsg_c &r)
{
    QVariantMap m;
    // fromValue takes the type from the member's declaration, so a change of that type reaches the
    // checks by itself. A row's literal is converted to it: for a QString member an expected 5
    // becomes "5", while an expected double is refused for a member that is not a double.
    m.insert(QStringLiteral("xh"), QVariant::fromValue(r.xh));
    m.insert(QStringLiteral("SOFTWARE"), QVariant::fromValue(r.SOFTWARE));
    m.insert(QStringLiteral("TRANS_ID"), QVariant::fromValue(r.TRANS_ID));
    m.insert(QStringLiteral("NAME"), QVariant::fromValue(r.NAME));
    m.insert(QStringLiteral("TOTAL_FRAME"), QVariant::fromValue(r.TOTAL_FRAME));
    m.insert(QStringLiteral("SUCCESS_FRAME"), QVariant::fromValue(r.SUCCESS_FRAME));
    m.insert(QStringLiteral("FAILURE_FRAME"), QVariant::fromValue(r.FAILURE_FRAME));
    m.insert(QStringLiteral("CREATE_TIME"), QVariant::fromValue(r.CREATE_TIME));
    m.insert(QStringLiteral("YW_STATUS"), QVariant::fromValue(r.YW_STATUS));
    m.insert(QStringLiteral("ERROR_MSG"), QVariant::fromValue(r.ERROR_MSG));
    m.insert(QStringLiteral("FINISH_TIME"), QVariant::fromValue(r.FINISH_TIME));
    m.insert(QStringLiteral("NATURE_MONEY"), QVariant::fromValue(r.NATURE_MONEY));
    m.insert(QStringLiteral("RENDER_STATUS_TEXT"), QVariant::fromValue(r.RENDER_STATUS_TEXT));
    m.insert(QStringLiteral("UNTREATED_FRAME"), QVariant::fromValue(r.UNTREATED_FRAME));
    m.insert(QStringLiteral("RENDERING_FRAME"), QVariant::fromValue(r.RENDERING_FRAME));
    m.insert(QStringLiteral("CANCEL_FRAME"), QVariant::fromValue(r.CANCEL_FRAME));
    m.insert(QStringLiteral("DOWNLOADED_TASK_SIZE"), QVariant::fromValue(r.DOWNLOADED_TASK_SIZE));
    // NICKNAME and nickname are two members and, as the keys are case-sensitive, two entries.
    // Folding the case of the keys would make the second insert replace the first.
    m.insert(QStringLiteral("NICKNAME"), QVariant::fromValue(r.NICKNAME));
    m.insert(QStringLiteral("nickname"), QVariant::fromValue(r.nickname));
    m.insert(QStringLiteral("DIFF_RENDER"), QVariant::fromValue(r.DIFF_RENDER));
    m.insert(QStringLiteral("USER_ID"), QVariant::fromValue(r.USER_ID));
    m.insert(QStringLiteral("FEE_USER_ID"), QVariant::fromValue(r.FEE_USER_ID));
    m.insert(QStringLiteral("PROJECT_SEQ_ID"), QVariant::fromValue(r.PROJECT_SEQ_ID));
    m.insert(QStringLiteral("BATCH"), QVariant::fromValue(r.BATCH));
    // The four online entries and the four offline ones below have parallel names. fromValue
    // accepts either member, so a key paired with the member of the other group would still
    // compile, and a difference would then be reported under the wrong name.
    m.insert(QStringLiteral("onlineStage"), QVariant::fromValue(r.onlineStage));
    m.insert(QStringLiteral("onlineStatus"), QVariant::fromValue(r.onlineStatus));
    m.insert(QStringLiteral("onlineResult"), QVariant::fromValue(r.onlineResult));
    m.insert(QStringLiteral("onlineSubtype"), QVariant::fromValue(r.onlineSubtype));
    m.insert(QStringLiteral("offlineStage"), QVariant::fromValue(r.offlineStage));
    m.insert(QStringLiteral("offlineStatus"), QVariant::fromValue(r.offlineStatus));
    m.insert(QStringLiteral("offlineResult"), QVariant::fromValue(r.offlineResult));
    m.insert(QStringLiteral("offlineSubtype"), QVariant::fromValue(r.offlineSubtype));
    m.insert(QStringLiteral("farmID"), QVariant::fromValue(r.farmID));
    m.insert(QStringLiteral("remainDays"), QVariant::fromValue(r.remainDays));
    m.insert(QStringLiteral("id"), QVariant::fromValue(r.id));
    m.insert(QStringLiteral("uploadProgress"), QVariant::fromValue(r.uploadProgress));
    // commitSn and detailSn are compared like the rest: checkReadJson passes an empty skip list,
    // so a readJson that altered either would fail the row unless `changed` names it.
    m.insert(QStringLiteral("commitSn"), QVariant::fromValue(r.commitSn));
    m.insert(QStringLiteral("detailSn"), QVariant::fromValue(r.detailSn));
    return m;
}

// Relies on the OrderMsg_c overload, which has to be declared above this one for the nested call
// to compile.
inline QVariantMap fields(const OrderListRow_c &r)
{
    QVariantMap m;
    m.insert(QStringLiteral("isChecked"), QVariant::fromValue(r.isChecked));
    // The nested map is a single entry and is compared as a whole, so a difference in one of its
    // members is reported only as "order: got {map}, expected {map}". In defaultsHold the zero
    // value for this key is an empty map, which cannot equal the filled one; a defaults check has
    // to put "order" in `skip` or give the full map in `nonZero`.
    m.insert(QStringLiteral("order"), fields(r.order));
    return m;
}

// Rows find an entry by its exact text, so the keys repeat the member names letter for letter. A
// row that writes CAMERAS instead of CAMERS fails with "no field named CAMERAS" before a single
// value is compared.
inline QVariantMap fields(const OrderDetailRow_c &r)
{
    QVariantMap m;
    m.insert(QStringLiteral("SOFTWARE"), QVariant::fromValue(r.SOFTWARE));
    m.insert(QStringLiteral("INPUT_PATH"), QVariant::fromValue(r.INPUT_PATH));
    m.insert(QStringLiteral("FRAMES"), QVariant::fromValue(r.FRAMES));
    m.insert(QStringLiteral("WIDTH"), QVariant::fromValue(r.WIDTH));
    m.insert(QStringLiteral("HEIGHT"), QVariant::fromValue(r.HEIGHT));
    m.insert(QStringLiteral("CAMERS"), QVariant::fromValue(r.CAMERS));
    m.insert(QStringLiteral("MUL_FLAG"), QVariant::fromValue(r.MUL_FLAG));
    m.insert(QStringLiteral("RENDER_MODE"), QVariant::fromValue(r.RENDER_MODE));
    m.insert(QStringLiteral("MAYA_LAYERS"), QVariant::fromValue(r.MAYA_LAYERS));
    m.insert(QStringLiteral("RENDER_TYPE_INFO"), QVariant::fromValue(r.RENDER_TYPE_INFO));
    return m;
}

// The six frame entries have the same keys as in the OrderMsg_c map. A row can therefore name
// TOTAL_FRAME for either record; the reader chosen through the row's `record` decides which
// overload answers.
inline QVariantMap fields(const OrderInfo_c &r)
{
    QVariantMap m;
    m.insert(QStringLiteral("detail"), QVariant::fromValue(r.detail));
    m.insert(QStringLiteral("status"), QVariant::fromValue(r.status));
    m.insert(QStringLiteral("TOTAL_FRAME"), QVariant::fromValue(r.TOTAL_FRAME));
    m.insert(QStringLiteral("SUCCESS_FRAME"), QVariant::fromValue(r.SUCCESS_FRAME));
    m.insert(QStringLiteral("FAILURE_FRAME"), QVariant::fromValue(r.FAILURE_FRAME));
    m.insert(QStringLiteral("UNTREATED_FRAME"), QVariant::fromValue(r.UNTREATED_FRAME));
    m.insert(QStringLiteral("RENDERING_FRAME"), QVariant::fromValue(r.RENDERING_FRAME));
    m.insert(QStringLiteral("CANCEL_FRAME"), QVariant::fromValue(r.CANCEL_FRAME));
    // Only the number of elements is kept. Replacing two rows by two different ones gives 2 both
    // times and goes unnoticed, so the contents of the rows need a check of their own. A third row
    // is caught as "rows: got 3, expected 2".
    m.insert(QStringLiteral("rows"), r.rows.size());
    return m;
}

// status and status_text are separate entries. A JSON text that changes both needs both in
// `changed`; with only status named, status_text is still expected to hold its value from
// `before`.
inline QVariantMap fields(const RecvOrderSubJob_c &r)
{
    QVariantMap m;
    m.insert(QStringLiteral("xh"), QVariant::fromValue(r.xh));
    m.insert(QStringLiteral("id"), QVariant::fromValue(r.id));
    m.insert(QStringLiteral("job_id"), QVariant::fromValue(r.job_id));
    // The count and the range are copied as they stand, and neither is derived from the other. A
    // record with frame_count 3, frame_from 1, frame_to 10 and frame_step 1 passes through
    // unchanged.
    m.insert(QStringLiteral("frame_count"), QVariant::fromValue(r.frame_count));
    m.insert(QStringLiteral("frame_from"), QVariant::fromValue(r.frame_from));
    m.insert(QStringLiteral("frame_to"), QVariant::fromValue(r.frame_to));
    m.insert(QStringLiteral("frame_step"), QVariant::fromValue(r.frame_step));
    m.insert(QStringLiteral("status"), QVariant::fromValue(r.status));
    m.insert(QStringLiteral("status_text"), QVariant::fromValue(r.status_text));
    m.insert(QStringLiteral("seconds"), QVariant::fromValue(r.seconds));
    m.insert(QStringLiteral("start_time"), QVariant::fromValue(r.start_time));
    m.insert(QStringLiteral("end_time"), QVariant::fromValue(r.end_time));
    m.insert(QStringLiteral("camera"), QVariant::fromValue(r.camera));
    m.insert(QStringLiteral("maya_layer"), QVariant::fromValue(r.maya_layer));
    m.insert(QStringLiteral("ip_addr"), QVariant::fromValue(r.ip_addr));
    m.insert(QStringLiteral("download_state"), QVariant::fromValue(r.download_state));
    m.insert(QStringLiteral("orderNum"), QVariant::fromValue(r.orderNum));
    m.insert(QStringLiteral("orderName"), QVariant::fromValue(r.orderName));
    m.insert(QStringLiteral("localId"), QVariant::fromValue(r.localId));
    m.insert(QStringLiteral("cancelSn"), QVariant::fromValue(r.cancelSn));
    m.insert(QStringLiteral("previewSn"), QVariant::fromValue(r.previewSn));
    return m;
}

// create_pople is how the member is spelled, so the key is spelled that way too. The key is only
// text: changing it here alone would still compile, but rows using the present spelling would no
// longer find their entry.
inline QVariantMap fields(const RendingOrderMsg_c &r)
{
    QVariantMap m;
    m.insert(QStringLiteral("trans_id"), QVariant::fromValue(r.trans_id));
    m.insert(QStringLiteral("name"), QVariant::fromValue(r.name));
    m.insert(QStringLiteral("id"), QVariant::fromValue(r.id));
    m.insert(QStringLiteral("create_time"), QVariant::fromValue(r.create_time));
    m.insert(QStringLiteral("create_pople"), QVariant::fromValue(r.create_pople));
    return m;
}

// Both entries are compared even when a row names one of them: with only reason in `changed`, id
// must still equal what reading `before` alone gave.
inline QVariantMap fields(const CancelReason_c &r)
{
    QVariantMap m;
    m.insert(QStringLiteral("id"), QVariant::fromValue(r.id));
    m.insert(QStringLiteral("reason"), QVariant::fromValue(r.reason));
    return m;
}

// defaultsHold builds the expected value from the type of each entry: 0 for a number, false for a
// bool, empty for a string. A record whose isUsable starts out as true would need that name in
// `nonZero` or `skip`.
inline QVariantMap fields(const FarmLogin_c &r)
{
    QVariantMap m;
    m.insert(QStringLiteral("IP_U"), QVariant::fromValue(r.IP_U));
    m.insert(QStringLiteral("IP_D"), QVariant::fromValue(r.IP_D));
    m.insert(QStringLiteral("IP_W"), QVariant::fromValue(r.IP_W));
    m.insert(QStringLiteral("PORT_U"), QVariant::fromValue(r.PORT_U));
    m.insert(QStringLiteral("PORT_D"), QVariant::fromValue(r.PORT_D));
    m.insert(QStringLiteral("PORT_W"), QVariant::fromValue(r.PORT_W));
    m.insert(QStringLiteral("farmID"), QVariant::fromValue(r.farmID));
    m.insert(QStringLiteral("isOfflineAble"), QVariant::fromValue(r.isOfflineAble));
    m.insert(QStringLiteral("isUsable"), QVariant::fromValue(r.isUsable));
    return m;
}

// On a mismatch, shown() prints these values through toString, apart from byte arrays and maps. A
// member whose type QVariant cannot turn into text would be reported by name but with an empty
// value.
inline QVariantMap fields(const RecvLogin_c &r)
{
    QVariantMap m;
    m.insert(QStringLiteral("nickname"), QVariant::fromValue(r.nickname));
    m.insert(QStringLiteral("user_type"), QVariant::fromValue(r.user_type));
    m.insert(QStringLiteral("qq"), QVariant::fromValue(r.qq));
    m.insert(QStringLiteral("user_id"), QVariant::fromValue(r.user_id));
    m.insert(QStringLiteral("sessionId"), QVariant::fromValue(r.sessionId));
    m.insert(QStringLiteral("uuid"), QVariant::fromValue(r.uuid));
    // An empty list gives 0, which is also the zero value defaultsHold expects of an integer, so a
    // record with no rows passes there without being named in `nonZero`.
    m.insert(QStringLiteral("rows"), r.rows.size());
    m.insert(QStringLiteral("logID"), QVariant::fromValue(r.logID));
    return m;
}

// Similar members are not spelled alike in all records: the key is farmId here but farmID in the
// OrderMsg_c map. A row has to use the spelling of its own record, as farmID would be rejected
// here as an unknown field.
inline QVariantMap fields(const FileUploadMsg_c &r)
{
    QVariantMap m;
    m.insert(QStringLiteral("username"), QVariant::fromValue(r.username));
    m.insert(QStringLiteral("status"), QVariant::fromValue(r.status));
    m.insert(QStringLiteral("hash"), QVariant::fromValue(r.hash));
    m.insert(QStringLiteral("filename"), QVariant::fromValue(r.filename));
    m.insert(QStringLiteral("uploadpath"), QVariant::fromValue(r.uploadpath));
    m.insert(QStringLiteral("localpath"), QVariant::fromValue(r.localpath));
    m.insert(QStringLiteral("ordernum"), QVariant::fromValue(r.ordernum));
    m.insert(QStringLiteral("projectnum"), QVariant::fromValue(r.projectnum));
    m.insert(QStringLiteral("numtype"), QVariant::fromValue(r.numtype));
    m.insert(QStringLiteral("filesize"), QVariant::fromValue(r.filesize));
    m.insert(QStringLiteral("filemtime"), QVariant::fromValue(r.filemtime));
    m.insert(QStringLiteral("zipSize"), QVariant::fromValue(r.zipSize));
    m.insert(QStringLiteral("zipPath"), QVariant::fromValue(r.zipPath));
    m.insert(QStringLiteral("createtime"), QVariant::fromValue(r.createtime));
    m.insert(QStringLiteral("completetime"), QVariant::fromValue(r.completetime));
    m.insert(QStringLiteral("uploadFileId"), QVariant::fromValue(r.uploadFileId));
    m.insert(QStringLiteral("farmId"), QVariant::fromValue(r.farmId));
    // A filled error does not stop or shorten the comparison; it is plain data, compared like the
    // other entries.
    m.insert(QStringLiteral("error"), QVariant::fromValue(r.error));
    m.insert(QStringLiteral("localId"), QVariant::fromValue(r.localId));
    m.insert(QStringLiteral("sn"), QVariant::fromValue(r.sn));
    m.insert(QStringLiteral("completeSize"), QVariant::fromValue(r.completeSize));
    return m;
}

// Holds the thirteen entries of the FileDownloadInfo_c map plus localId, sn and completeSize. The
// two lists are written out separately, so a member added to both records has to be added in both
// overloads.
inline QVariantMap fields(const FileDownloadMsg_c &r)
{
    QVariantMap m;
    m.insert(QStringLiteral("username"), QVariant::fromValue(r.username));
    m.insert(QStringLiteral("localId"), QVariant::fromValue(r.localId));
    m.insert(QStringLiteral("id"), QVariant::fromValue(r.id));
    m.insert(QStringLiteral("sn"), QVariant::fromValue(r.sn));
    m.insert(QStringLiteral("status"), QVariant::fromValue(r.status));
    m.insert(QStringLiteral("hash"), QVariant::fromValue(r.hash));
    m.insert(QStringLiteral("filename"), QVariant::fromValue(r.filename));
    m.insert(QStringLiteral("localpath"), QVariant::fromValue(r.localpath));
    m.insert(QStringLiteral("filesize"), QVariant::fromValue(r.filesize));
    m.insert(QStringLiteral("completeSize"), QVariant::fromValue(r.completeSize));
    m.insert(QStringLiteral("type"), QVariant::fromValue(r.type));
    m.insert(QStringLiteral("createtime"), QVariant::fromValue(r.createtime));
    m.insert(QStringLiteral("completetime"), QVariant::fromValue(r.completetime));
    m.insert(QStringLiteral("onoroff"), QVariant::fromValue(r.onoroff));
    m.insert(QStringLiteral("farmId"), QVariant::fromValue(r.farmId));
    m.insert(QStringLiteral("error"), QVariant::fromValue(r.error));
    return m;
}

// A row that names localId, sn or completeSize for this record fails at once, since sameFields
// looks up the names in `changed` before it compares values. The inserts stand in another order
// than in the overload above, which makes no difference in a sorted map.
inline QVariantMap fields(const FileDownloadInfo_c &r)
{
    QVariantMap m;
    m.insert(QStringLiteral("username"), QVariant::fromValue(r.username));
    m.insert(QStringLiteral("id"), QVariant::fromValue(r.id));
    m.insert(QStringLiteral("status"), QVariant::fromValue(r.status));
    m.insert(QStringLiteral("hash"), QVariant::fromValue(r.hash));
    m.insert(QStringLiteral("filename"), QVariant::fromValue(r.filename));
    m.insert(QStringLiteral("localpath"), QVariant::fromValue(r.localpath));
    m.insert(QStringLiteral("filesize"), QVariant::fromValue(r.filesize));
    m.insert(QStringLiteral("createtime"), QVariant::fromValue(r.createtime));
    m.insert(QStringLiteral("completetime"), QVariant::fromValue(r.completetime));
    m.insert(QStringLiteral("type"), QVariant::fromValue(r.type));
    m.insert(QStringLiteral("onoroff"), QVariant::fromValue(r.onoroff));
    m.insert(QStringLiteral("farmId"), QVariant::fromValue(r.farmId));
    m.insert(QStringLiteral("error"), QVariant::fromValue(r.error));
    return m;
}

// Inserting a key a second time replaces the first value without notice. When a line is copied to
// add a member, both the key and the member have to be changed; a new line still keyed "filename"
// would take the real filename out of the comparison.
inline QVariantMap fields(const TransCompleteMsg_c &r)
{
    QVariantMap m;
    m.insert(QStringLiteral("username"), QVariant::fromValue(r.username));
    m.insert(QStringLiteral("filename"), QVariant::fromValue(r.filename));
    m.insert(QStringLiteral("filesize"), QVariant::fromValue(r.filesize));
    m.insert(QStringLiteral("localpath"), QVariant::fromValue(r.localpath));
    m.insert(QStringLiteral("status"), QVariant::fromValue(r.status));
    m.insert(QStringLiteral("completetime"), QVariant::fromValue(r.completetime));
    m.insert(QStringLiteral("localId"), QVariant::fromValue(r.localId));
    return m;
}

// The check stops at the first difference in key order, so one mistake can hide another. If a
// value meant for orderId is read into uId, both entries are wrong, but orderId is reported and
// uId is not reached.
inline QVariantMap fields(const RecvWebDiskFile_c &r)
{
    QVariantMap m;
    m.insert(QStringLiteral("capacity"), QVariant::fromValue(r.capacity));
    m.insert(QStringLiteral("totalSize"), QVariant::fromValue(r.totalSize));
    m.insert(QStringLiteral("fileId"), QVariant::fromValue(r.fileId));
    m.insert(QStringLiteral("fileOrDir"), QVariant::fromValue(r.fileOrDir));
    m.insert(QStringLiteral("hash"), QVariant::fromValue(r.hash));
    m.insert(QStringLiteral("name"), QVariant::fromValue(r.name));
    m.insert(QStringLiteral("orderId"), QVariant::fromValue(r.orderId));
    m.insert(QStringLiteral("path"), QVariant::fromValue(r.path));
    m.insert(QStringLiteral("size"), QVariant::fromValue(r.size));
    m.insert(QStringLiteral("suffix"), QVariant::fromValue(r.suffix));
    m.insert(QStringLiteral("type"), QVariant::fromValue(r.type));
    m.insert(QStringLiteral("uId"), QVariant::fromValue(r.uId));
    m.insert(QStringLiteral("orderType"), QVariant::fromValue(r.orderType));
    m.insert(QStringLiteral("modifyTime"), QVariant::fromValue(r.modifyTime));
    m.insert(QStringLiteral("createTime"), QVariant::fromValue(r.createTime));
    m.insert(QStringLiteral("farmID"), QVariant::fromValue(r.farmID));
    m.insert(QStringLiteral("restDays"), QVariant::fromValue(r.restDays));
    return m;
}

// Shares fileId, fileOrDir, name, path, size, suffix, modifyTime and farmID with the
// RecvWebDiskFile_c map. deleteTime, restoreSn and deleteSn are found only here, so a row naming
// them cannot be reused for the other record.
inline QVariantMap fields(const RecvRecycleList_c &r)
{
    QVariantMap m;
    m.insert(QStringLiteral("fileId"), QVariant::fromValue(r.fileId));
    m.insert(QStringLiteral("fileOrDir"), QVariant::fromValue(r.fileOrDir));
    m.insert(QStringLiteral("name"), QVariant::fromValue(r.name));
    m.insert(QStringLiteral("path"), QVariant::fromValue(r.path));
    m.insert(QStringLiteral("size"), QVariant::fromValue(r.size));
    m.insert(QStringLiteral("suffix"), QVariant::fromValue(r.suffix));
    m.insert(QStringLiteral("deleteTime"), QVariant::fromValue(r.deleteTime));
    m.insert(QStringLiteral("modifyTime"), QVariant::fromValue(r.modifyTime));
    m.insert(QStringLiteral("farmID"), QVariant::fromValue(r.farmID));
    m.insert(QStringLiteral("restoreSn"), QVariant::fromValue(r.restoreSn));
    m.insert(QStringLiteral("deleteSn"), QVariant::fromValue(r.deleteSn));
    return m;
}

// Yields the same two keys as the RecvProjectBatch_c overload. The map carries no type name, so
// maps of the two records would compare equal if their values did; only the reader named by the
// row keeps them apart.
inline QVariantMap fields(const IdName_c &r)
{
    QVariantMap m;
    m.insert(QStringLiteral("name"), QVariant::fromValue(r.name));
    m.insert(QStringLiteral("id"), QVariant::fromValue(r.id));
    return m;
}

// Times such as CREATE_TIME, BEGIN_TIME and END_TIME are handed on in the form the record stores,
// with no parsing or reformatting. Where that form is text, "2020-1-1" and "2020-01-01" count as
// different, so a row must expect the stored spelling.
inline QVariantMap fields(const RecvProjectList_c &r)
{
    QVariantMap m;
    m.insert(QStringLiteral("PROJECT_SEQ_ID"), QVariant::fromValue(r.PROJECT_SEQ_ID));
    m.insert(QStringLiteral("PROJECT_NAME"), QVariant::fromValue(r.PROJECT_NAME));
    m.insert(QStringLiteral("CREATE_TIME"), QVariant::fromValue(r.CREATE_TIME));
    m.insert(QStringLiteral("BEGIN_TIME"), QVariant::fromValue(r.BEGIN_TIME));
    m.insert(QStringLiteral("SUMSECONDS"), QVariant::fromValue(r.SUMSECONDS));
    m.insert(QStringLiteral("OPERATOR_ID"), QVariant::fromValue(r.OPERATOR_ID));
    m.insert(QStringLiteral("OWNER_ID"), QVariant::fromValue(r.OWNER_ID));
    m.insert(QStringLiteral("STATUS"), QVariant::fromValue(r.STATUS));
    m.insert(QStringLiteral("FEE_TYPE"), QVariant::fromValue(r.FEE_TYPE));
    m.insert(QStringLiteral("SURPLUS_DATES"), QVariant::fromValue(r.SURPLUS_DATES));
    m.insert(QStringLiteral("BJ_NUM"), QVariant::fromValue(r.BJ_NUM));
    m.insert(QStringLiteral("MAX_MACHINE"), QVariant::fromValue(r.MAX_MACHINE));
    m.insert(QStringLiteral("RENDER_TYPE"), QVariant::fromValue(r.RENDER_TYPE));
    m.insert(QStringLiteral("END_TIME"), QVariant::fromValue(r.END_TIME));
    m.insert(QStringLiteral("farmID"), QVariant::fromValue(r.farmID));
    m.insert(QStringLiteral("PROJECT_OWNER_ID"), QVariant::fromValue(r.PROJECT_OWNER_ID));
    // Unlike the rows entries of other records, this is a stored member and not the length of a
    // list counted here.
    m.insert(QStringLiteral("orderCount"), QVariant::fromValue(r.orderCount));
    m.insert(QStringLiteral("localId"), QVariant::fromValue(r.localId));
    return m;
}

// readerOf<RecvProjectBatch_c>() instantiates a call to fields() with this type. A record with no
// fitting overload therefore shows up as a compile error, not as a failed test.
inline QVariantMap fields(const RecvProjectBatch_c &r)
{
    QVariantMap m;
    m.insert(QStringLiteral("id"), QVariant::fromValue(r.id));
    m.insert(QStringLiteral("name"), QVariant::fromValue(r.name));
    return m;
}

// In key order ID comes first, then MESSAGE_CONTENT, STATUS, TX_TIME and TX_TYPE. When several
// values are wrong, they come to light in that order, one per run.
inline QVariantMap fields(const MsgCenterRow_c &r)
{
    QVariantMap m;
    m.insert(QStringLiteral("MESSAGE_CONTENT"), QVariant::fromValue(r.MESSAGE_CONTENT));
    m.insert(QStringLiteral("ID"), QVariant::fromValue(r.ID));
    m.insert(QStringLiteral("TX_TIME"), QVariant::fromValue(r.TX_TIME));
    m.insert(QStringLiteral("STATUS"), QVariant::fromValue(r.STATUS));
    m.insert(QStringLiteral("TX_TYPE"), QVariant::fromValue(r.TX_TYPE));
    return m;
}

inline QVariantMap fields(const MsgCenterPage_c &r)
{
    QVariantMap m;
    m.insert(QStringLiteral("page"), QVariant::fromValue(r.page));
    m.insert(QStringLiteral("total"), QVariant::fromValue(r.total));
    m.insert(QStringLiteral("status"), QVariant::fromValue(r.status));
    // total is the stored member, while rows is the actual length of the list. The two may differ,
    // for instance total 45 with rows 20, and both are compared.
    m.insert(QStringLiteral("rows"), r.rows.size());
    return m;
}

// A second text of "{}" does call readJson, while an empty text skips the call. A row with "{}"
// and nothing in `changed` thus requires detail and status to survive a read that finds no values.
inline QVariantMap fields(const MsgDel_c &r)
{
    QVariantMap m;
    m.insert(QStringLiteral("detail"), QVariant::fromValue(r.detail));
    m.insert(QStringLiteral("status"), QVariant::fromValue(r.status));
    return m;
}

// The map owns copies of the values, which is why readTwice can return it although the record it
// was made from is a local that ends with the call. Later changes to a record do not show in a map
// taken earlier.
inline QVariantMap fields(const AnnouncementMsg_c &r)
{
    QVariantMap m;
    m.insert(QStringLiteral("noticeId"), QVariant::fromValue(r.noticeId));
    m.insert(QStringLiteral("CONTENT"), QVariant::fromValue(r.CONTENT));
    m.insert(QStringLiteral("NOTICE_URL"), QVariant::fromValue(r.NOTICE_URL));
    m.insert(QStringLiteral("adminId"), QVariant::fromValue(r.adminId));
    m.insert(QStringLiteral("createTime"), QVariant::fromValue(r.createTime));
    m.insert(QStringLiteral("beginTime"), QVariant::fromValue(r.beginTime));
    m.insert(QStringLiteral("endTime"), QVariant::fromValue(r.endTime));
    m.insert(QStringLiteral("grade"), QVariant::fromValue(r.grade));
    m.insert(QStringLiteral("status"), QVariant::fromValue(r.status));
    m.insert(QStringLiteral("type"), QVariant::fromValue(r.type));
    return m;
}
