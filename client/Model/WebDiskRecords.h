#pragma once
// Web-disk and offline-project records, and their JSON readers.

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QtGlobal>

// One entry (file or folder) of a web-disk listing; every entry also carries the disk's sizes.
struct RecvWebDiskFile_c
{
    qint64 capacity = 0;
    qint64 totalSize = 1;
    qint64 fileId = -1;
    int fileOrDir = 0;  // 0 a file, anything else a folder
    QString hash;
    QString name;
    QString orderId;
    QString path;
    qint64 size = 0;
    QString suffix;
    int type = 0;
    qint64 uId = -1;   // -1: no owner
    int orderType = 0;
    QString modifyTime;  // without fractional seconds
    QString createTime;
    int farmID = -1;
    int restDays = -1;

    // False when fileId names no file (RecordJson's ids): the entry is left out, never listed,
    // deleted or downloaded under another id. uId and farmID that name none read as -1.
    bool readJson(QJsonObject obj);
    // modifyTime as readJson leaves it, for readers of the same keys.
    void cutFraction();
    // What the log lines call the entry: its kind and name.
    QString logTitle() const;
};

// The entries of a web-disk listing body (a JSON array of entries, each read by
// RecvWebDiskFile_c::readJson; an element that is no object reads as an empty entry), as read:
// no path built, nothing dropped but the entries that name no file (WebDiskListing.h places
// them). False, with files empty, for a body that is no JSON array.
bool readWebDiskListing(const QByteArray &body, QList<RecvWebDiskFile_c> *files);

// One entry of the web disk's recycle bin.
struct RecvRecycleList_c
{
    qint64 fileId = -1;
    int fileOrDir = 0;
    QString name;
    QString path;
    qint64 size = 0;
    QString suffix;
    QString deleteTime;
    QString modifyTime;  // without fractional seconds
    int farmID = -1;
    // No request sets these; -1 is never a sequence number, so no reply matches by chance.
    int restoreSn = -1;
    int deleteSn = -1;

    // False when fileId names no file: the entry is left out. A farmID naming none reads as -1.
    bool readJson(QJsonObject obj);
};

// One step of a web-disk path.
struct IdName_c
{
    QString name;
    qint64 id = -1;

    // False when id names none: the step is left out.
    bool readJson(QJsonObject obj);
};

// One offline project.
struct RecvProjectList_c
{
    QString PROJECT_SEQ_ID;
    QString PROJECT_NAME;
    QString CREATE_TIME;
    QString BEGIN_TIME;
    QString SUMSECONDS;
    QString OPERATOR_ID;
    QString OWNER_ID;
    int STATUS = 0;
    int FEE_TYPE = 0;
    qint64 SURPLUS_DATES = -1;
    qint64 BJ_NUM = -1;
    int MAX_MACHINE = 0;
    int RENDER_TYPE = 0;
    QString END_TIME;
    int farmID = -1;
    qint64 PROJECT_OWNER_ID = -1;   // -1: no owner (and none is sent for it)
    int orderCount = 0;
    int localId = -1;  // kept by the project list model, never read from JSON

    // farmID and PROJECT_OWNER_ID that name none read as -1.
    void readJson(QJsonObject obj);
};

// One batch of a project.
struct RecvProjectBatch_c
{
    qint64 id = -1;
    QString name;

    // False when id names no batch: the batch is left out, never committed to as another.
    bool readJson(QJsonObject obj);
};

Q_DECLARE_METATYPE(RecvWebDiskFile_c)
Q_DECLARE_METATYPE(RecvRecycleList_c)
Q_DECLARE_METATYPE(IdName_c)
Q_DECLARE_METATYPE(RecvProjectList_c)
Q_DECLARE_METATYPE(RecvProjectBatch_c)

// Registers the web-disk and project records and their lists ("RecvWebDiskFile_c",
// "QList<RecvWebDiskFile_c>", ...). Safe to call more than once.
void registerWebDiskRecordMetaTypes();
