/*
 * Turns message pages, replies to message operations and announcements from JSON into records. A
 * message or announcement reader reports whether its id names something, and the page keeps just
 * the rows whose reader says so. Registration lets the records travel through queued signals.
 */
#include "MessageRecords.h"

#include "RecordJson.h"

using namespace RecordJson;

void MsgCenterPage_c::readJson(QJsonObject obj)
{
    readRounded(obj, k("page"), page);
    readRounded(obj, k("total"), total);
    readRounded(obj, k("status"), status);
    // Rows are added, not replaced: reading two pages of 20 into one record leaves 40 rows, so
    // each page needs a fresh record.
    appendEach(obj, k("rows"), rows);
}

bool MsgCenterRow_c::readJson(QJsonObject obj)
{
    readString(obj, k("MESSAGE_CONTENT"), MESSAGE_CONTENT);
    readString(obj, k("TX_TYPE"), TX_TYPE);
    // Kept whole in 64 bits: cutting the id to 32 would delete or mark another message.
    const bool named = readOwnId(obj, k("ID"), ID, QStringLiteral("消息"));
    readRounded(obj, k("STATUS"), STATUS);
    readString(obj, k("TX_TIME"), TX_TIME);
    return named;
}

void MsgDel_c::readJson(QJsonObject obj)
{
    readString(obj, k("detail"), detail);
    readString(obj, k("status"), status);
}

bool AnnouncementMsg_c::readJson(QJsonObject obj)
{
    // Reading goes on after an id that names nothing, so the other fields may be filled although
    // the result is false.
    const bool named = readOwnId(obj, k("noticeId"), noticeId, QStringLiteral("公告"));
    readString(obj, k("CONTENT"), CONTENT);
    readString(obj, k("NOTICE_URL"), NOTICE_URL);
    // These four arrive as strings that hold numbers.
    readTextInteger(obj, k("adminId"), adminId);
    readString(obj, k("createTime"), createTime);
    readString(obj, k("beginTime"), beginTime);
    readString(obj, k("endTime"), endTime);
    readTextInteger(obj, k("grade"), grade);
    readTextInteger(obj, k("status"), status);
    readTextInteger(obj, k("type"), type);
    return named;
}

void registerMessageRecordMetaTypes()
{
    registerWithList<MsgCenterRow_c>("MsgCenterRow_c");
    qRegisterMetaType<MsgCenterPage_c>("MsgCenterPage_c");
    qRegisterMetaType<MsgDel_c>("MsgDel_c");
    registerWithList<AnnouncementMsg_c>("AnnouncementMsg_c");
}
