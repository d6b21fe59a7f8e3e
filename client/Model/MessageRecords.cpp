#include "MessageRecords.h"

#include "RecordJson.h"

using namespace RecordJson;

namespace {
inline QLatin1String k(const char *key) { return QLatin1String(key); }
}

void MsgCenterPage_c::readJson(QJsonObject obj)
{
    readRounded(obj, k("page"), page);
    readRounded(obj, k("total"), total);
    readRounded(obj, k("status"), status);
    forEachObject(obj, k("rows"), [this](const QJsonObject &element) {
        MsgCenterRow_c row;
        row.readJson(element);
        rows.append(row);
    });
}

void MsgCenterRow_c::readJson(QJsonObject obj)
{
    readString(obj, k("MESSAGE_CONTENT"), MESSAGE_CONTENT);
    readString(obj, k("TX_TYPE"), TX_TYPE);
    // Kept whole in 64 bits: cutting the id to 32 would delete or mark another message.
    readRounded(obj, k("ID"), ID);
    readRounded(obj, k("STATUS"), STATUS);
    readString(obj, k("TX_TIME"), TX_TIME);
}

void MsgDel_c::readJson(QJsonObject obj)
{
    readString(obj, k("detail"), detail);
    readString(obj, k("status"), status);
}

void AnnouncementMsg_c::readJson(QJsonObject obj)
{
    readRounded(obj, k("noticeId"), noticeId);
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
}

void registerMessageRecordMetaTypes()
{
    qRegisterMetaType<MsgCenterRow_c>("MsgCenterRow_c");
    qRegisterMetaType<QList<MsgCenterRow_c>>("QList<MsgCenterRow_c>");
    qRegisterMetaType<MsgCenterPage_c>("MsgCenterPage_c");
    qRegisterMetaType<MsgDel_c>("MsgDel_c");
    qRegisterMetaType<AnnouncementMsg_c>("AnnouncementMsg_c");
    qRegisterMetaType<QList<AnnouncementMsg_c>>("QList<AnnouncementMsg_c>");
}
