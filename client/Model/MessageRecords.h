#pragma once
// Message-centre and announcement records, and their JSON readers.

#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QtGlobal>

// One message of the message centre.
struct MsgCenterRow_c
{
    QString MESSAGE_CONTENT;
    qint64 ID = -1;
    QString TX_TIME;
    int STATUS = 0;
    QString TX_TYPE;

    // False when ID names no message (RecordJson's ids): it is left out, never marked or deleted
    // as another.
    bool readJson(QJsonObject obj);
};

// One page of the message centre.
struct MsgCenterPage_c
{
    qint64 page = 0;
    qint64 total = 0;
    int status = 0;  // a number here, unlike MsgDel_c
    QList<MsgCenterRow_c> rows;   // without the rows that name no message

    void readJson(QJsonObject obj);
};

// The reply to a message operation such as deleting messages.
struct MsgDel_c
{
    QString detail;
    QString status;

    void readJson(QJsonObject obj);
};

// One announcement.
struct AnnouncementMsg_c
{
    qint64 noticeId = -1;
    QString CONTENT;
    QString NOTICE_URL;
    qint64 adminId = 0;
    QString createTime;
    QString beginTime;
    QString endTime;
    int grade = 0;
    int status = 0;
    int type = 0;

    // False when noticeId names no announcement: it is left out.
    bool readJson(QJsonObject obj);
};

Q_DECLARE_METATYPE(MsgCenterRow_c)
Q_DECLARE_METATYPE(MsgCenterPage_c)
Q_DECLARE_METATYPE(MsgDel_c)
Q_DECLARE_METATYPE(AnnouncementMsg_c)

// Registers the message records and their lists ("MsgCenterRow_c", "QList<MsgCenterRow_c>", ...).
// Safe to call more than once.
void registerMessageRecordMetaTypes();
