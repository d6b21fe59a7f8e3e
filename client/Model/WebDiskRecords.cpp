/*
 * Fills web-disk, recycle-bin, path, project and batch records from JSON objects, key by key,
 * through the RecordJson readers. Where readJson returns a bool, it tells whether the record's own
 * id is usable; the other fields are filled either way, so the caller has to check it before
 * keeping the record. Ids that point elsewhere, such as a farm or an owner, never reject a record.
 * A whole listing body goes through webdisklisting::read with its default placing.
 */
#include "WebDiskRecords.h"

#include "RecordJson.h"
#include "WebDiskListing.h"

using namespace RecordJson;

namespace {

// Times sent with a fraction of a second ("2016-03-01 10:00:00.0") lose the fraction.
void cutFraction(QString &time)
{
    // indexOf gives -1 when there is no dot, and truncate(-1) would empty the string, hence the
    // test. In the example above the dot is at index 19, so the 19 characters up to the seconds
    // stay.
    const int dot = time.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        time.truncate(dot);
}

} // namespace

bool RecvWebDiskFile_c::readJson(QJsonObject obj)
{
    readRounded(obj, k("capacity"), capacity);
    readRounded(obj, k("totalSize"), totalSize);
    const bool named = readId(obj, k("fileId"), fileId);
    readRounded(obj, k("fileOrDir"), fileOrDir);
    readString(obj, k("hash"), hash);
    readString(obj, k("name"), name);
    readString(obj, k("orderId"), orderId);
    readString(obj, k("path"), path);
    readRounded(obj, k("size"), size);
    readString(obj, k("suffix"), suffix);
    readRounded(obj, k("type"), type);
    readId(obj, k("uId"), uId);
    readRounded(obj, k("orderType"), orderType);
    readString(obj, k("modifyTime"), modifyTime);
    cutFraction();
    readString(obj, k("createTime"), createTime);
    readId(obj, k("farmID"), farmID);
    readRounded(obj, k("restDays"), restDays);
    // Told once the name is read: the line says which entry.
    if (!named)
        logLeftOut(logTitle(), k("fileId"), idText(obj.value(k("fileId"))));
    // A missing uId or farmID passes silently; one that is present but names none is logged, and
    // the entry is still kept.
    if (obj.contains(k("uId")) && !isId(uId))
        logNoReference(logTitle(), k("uId"), idText(obj.value(k("uId"))));
    if (obj.contains(k("farmID")) && !isId(farmID))
        logNoReference(logTitle(), k("farmID"), idText(obj.value(k("farmID"))));
    return named;
}

QString RecvWebDiskFile_c::logTitle() const
{
    // The cut comes after the suffix is joined on: a 199-character name with suffix "max" shows
    // the name and the dot.
    constexpr int kShown = 200;
    const QString shown = (suffix.isEmpty() ? name : name + QLatin1Char('.') + suffix).left(kShown);
    return QStringLiteral("网盘条目“%1”").arg(shown);
}

// Without the :: the member would hide the free function of the same name, and the call would not
// compile.
void RecvWebDiskFile_c::cutFraction() { ::cutFraction(modifyTime); }

bool readWebDiskListing(const QByteArray &body, QList<RecvWebDiskFile_c> *files)
{
    webdisklisting::Rules rules;
    rules.nonObjectIsEmpty = true;
    webdisklisting::Listing listing = webdisklisting::read(body, rules);
    // The swap discards whatever the caller's list held, so a failed read leaves no earlier
    // entries behind.
    files->swap(listing.files);
    return listing.ok;
}

bool RecvRecycleList_c::readJson(QJsonObject obj)
{
    const QString record = QStringLiteral("回收站条目");
    const bool named = readOwnId(obj, k("fileId"), fileId, record);
    readString(obj, k("name"), name);
    readString(obj, k("path"), path);
    readRounded(obj, k("size"), size);
    readString(obj, k("suffix"), suffix);
    readRounded(obj, k("fileOrDir"), fileOrDir);
    readString(obj, k("modifyTime"), modifyTime);
    cutFraction(modifyTime);
    readString(obj, k("deleteTime"), deleteTime);
    readReference(obj, k("farmID"), farmID, record);
    return named;
}

bool IdName_c::readJson(QJsonObject obj)
{
    readString(obj, k("name"), name);
    return readOwnId(obj, k("id"), id, QStringLiteral("路径项"));
}

// Returns nothing, so no project is rejected here: PROJECT_SEQ_ID is read as plain text, without
// an id check.
void RecvProjectList_c::readJson(QJsonObject obj)
{
    readString(obj, k("PROJECT_NAME"), PROJECT_NAME);
    readString(obj, k("PROJECT_SEQ_ID"), PROJECT_SEQ_ID);
    readRounded(obj, k("STATUS"), STATUS);
    readString(obj, k("OWNER_ID"), OWNER_ID);
    readString(obj, k("OPERATOR_ID"), OPERATOR_ID);
    readRounded(obj, k("FEE_TYPE"), FEE_TYPE);
    readString(obj, k("CREATE_TIME"), CREATE_TIME);
    readString(obj, k("BEGIN_TIME"), BEGIN_TIME);
    readWhole(obj, k("SURPLUS_DATES"), SURPLUS_DATES);
    readString(obj, k("END_TIME"), END_TIME);
    readWhole(obj, k("BJ_NUM"), BJ_NUM);
    readString(obj, k("SUMSECONDS"), SUMSECONDS);
    readRounded(obj, k("MAX_MACHINE"), MAX_MACHINE);
    readRounded(obj, k("RENDER_TYPE"), RENDER_TYPE);
    readReference(obj, k("farmID"), farmID, QStringLiteral("项目"));
    readReference(obj, k("PROJECT_OWNER_ID"), PROJECT_OWNER_ID, QStringLiteral("项目"));
    readRounded(obj, k("orderCount"), orderCount);
}

bool RecvProjectBatch_c::readJson(QJsonObject obj)
{
    readString(obj, k("name"), name);
    return readOwnId(obj, k("id"), id, QStringLiteral("批次"));
}

void registerWebDiskRecordMetaTypes()
{
    // The string must match the type's spelling in signal signatures, because Qt looks up queued
    // arguments by name.
    registerWithList<RecvWebDiskFile_c>("RecvWebDiskFile_c");
    registerWithList<RecvRecycleList_c>("RecvRecycleList_c");
    registerWithList<IdName_c>("IdName_c");
    registerWithList<RecvProjectList_c>("RecvProjectList_c");
    registerWithList<RecvProjectBatch_c>("RecvProjectBatch_c");
}
