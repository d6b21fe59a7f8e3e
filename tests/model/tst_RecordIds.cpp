// The ids the farm sends, through every reader of a record that has one: a whole number in the
// field's range is kept exactly; any other value leaves the record out (its own id) or reads as
// none (a reference to a farm, user or owner: the record kept), with a log line naming the value.
// Ids start at 0: a negative one is none (the client's own none is -1, and -1 asks for a root);
// 2^63 and above do not fit the 64-bit ids, 2^31 and above not a farm's.

#include "FileIDTable.h"
#include "FileUploadTable.h"
#include "JsonShape.h"
#include "LogRecorder.h"
#include "MessageRecords.h"
#include "ModelTestKit.h"
#include "OrderRecords.h"
#include "RecordJson.h"
#include "RendingOrderTable.h"
#include "SubJobTable.h"
#include "TempEnv.h"
#include "UploadFolders.h"
#include "WebDiskListing.h"
#include "WebDiskRecords.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <functional>
#include <limits>
#include <type_traits>

namespace {

constexpr qint64 kNone = RecordJson::kNoId;
constexpr qint64 kI64Max = std::numeric_limits<qint64>::max();

// One id as the farm may write it: its JSON (empty: the key is missing), what a 64-bit id and a
// farm's 32-bit id read, how a log line shows it where it names none, and whether the readers by
// parts take it (an integer beyond 64 bits they hand over to the document reader).
struct IdValue_c
{
    const char *name;
    const char *json;
    qint64 wide;
    qint64 narrow;
    const char *shown;
    bool byParts = true;
};

const IdValue_c kValues[] = {
    {"2", "2", 2, 2, ""},
    {"2.0", "2.0", 2, 2, ""},
    {"0", "0", 0, 0, ""},
    {"2^31-1", "2147483647", 2147483647, 2147483647, ""},
    {"2^32+1", "4294967297", Q_INT64_C(4294967297), kNone, "4294967297"},
    {"2^63-1", "9223372036854775807", kI64Max, kNone, "9223372036854775807"},
    {"1.5", "1.5", kNone, kNone, "1.5"},
    {"-3", "-3", kNone, kNone, "-3"},
    {"-1", "-1", kNone, kNone, "-1"},
    {"2^63", "9223372036854775808", kNone, kNone, "9223372036854776000"},
    {"2^64", "18446744073709551616", kNone, kNone, "18446744073709552000", false},
    {"1e300", "1e300", kNone, kNone, "1e+300"},
    {"a string", "\"2\"", kNone, kNone, "\"2\""},
    {"null", "null", kNone, kNone, "null"},
    {"missing", "", kNone, kNone, "（无）"},
};

// What a reader made of the record holding the value.
struct Outcome_c
{
    bool kept = false;
    qint64 id = kNone;
};

// The member "key":value followed by a comma; nothing for a missing value.
QByteArray member(const char *key, const QByteArray &json)
{
    return json.isEmpty() ? QByteArray() : "\"" + QByteArray(key) + "\":" + json + ",";
}

QJsonObject object(const QByteArray &text)
{
    return QJsonDocument::fromJson(text).object();
}

int g_middles = 0;   // the readers by parts reached the middle of a body
void countMiddle() { ++g_middles; }

// An entry the fast listing reader gives up on: a value nested deeper than it reads.
QByteArray deepEntry()
{
    return R"({"fileId":7,"name":"deep","x":)" + QByteArray(80, '[') + QByteArray(80, ']') + "}";
}

// The listing of P1 as the project disk reads it, a window an entry; entry "a" holds the value.
Outcome_c listed(const QByteArray &body, const char *key)
{
    webdisklisting::Rules rules;
    rules.placing = webdisklisting::Placing::ProjectDisk;
    rules.folder = QStringLiteral("P1");
    const webdisklisting::Listing listing = webdisklisting::read(body, rules, 1);
    Outcome_c out;
    for (const RecvWebDiskFile_c &f : listing.files) {
        if (f.name == QLatin1String("a"))
            out = {true, QByteArray(key) == "uId" ? f.uId : QByteArray(key) == "farmID" ? f.farmID : f.fileId};
    }
    return out;
}

QByteArray entryA(const char *key, const QByteArray &json)
{
    return "{" + member(key, json) + (QByteArray(key) == "fileId" ? "" : R"("fileId":1,)") + R"("name":"a","suffix":"max"})";
}

Outcome_c fastListing(const char *key, const QByteArray &json)
{
    return listed("[" + entryA(key, json) + R"(,{"fileId":8,"name":"b"},{"fileId":9,"name":"c"}])", key);
}

Outcome_c documentListing(const char *key, const QByteArray &json)
{
    return listed("[" + entryA(key, json) + "," + deepEntry() + R"(,{"fileId":9,"name":"c"}])", key);
}

// The sub-jobs of a project order; the row with camera "a" holds the value, after it the rows
// the body gives (one with a 0.0 hands the body over to the whole reading).
Outcome_c subJobList(const char *key, const QByteArray &json, const QByteArray &rest)
{
    const QByteArray other = QByteArray(key) == "id" ? R"("job_id":7,)" : R"("id":7,)";
    SubJobTable table;
    table.parseSubJobListBody_Offline(R"({"rows":[{)" + member(key, json) + other + R"("camera":"a"},)" + rest + "]}");
    for (const RecvOrderSubJob_c &job : table.getSubJobList_Offline()) {
        if (job.camera == QLatin1String("a"))
            return {true, QByteArray(key) == "id" ? job.id : job.job_id};
    }
    return {};
}

// A reader of one record kind: its log title, the key, the width of the field, and (for the
// listing) the road it must take: 1 by parts, 0 the document, -1 either.
struct Reader_c
{
    const char *name;
    QString record;
    const char *key;
    bool narrow;
    int byParts;
    std::function<Outcome_c(const QByteArray &json)> read;
};

template <typename Record, typename Field>
std::function<Outcome_c(const QByteArray &)> single(const char *key, QByteArray rest, Field Record::*field)
{
    return [key, rest, field](const QByteArray &json) {
        Record r;
        const QJsonObject obj = object("{" + member(key, json) + rest + "}");
        if constexpr (std::is_same_v<decltype(r.readJson(obj)), bool>) {
            const bool kept = r.readJson(obj);
            return Outcome_c{kept, kept ? qint64(r.*field) : kNone};
        } else {
            r.readJson(obj);
            return Outcome_c{true, qint64(r.*field)};
        }
    };
}

QList<Reader_c> ownIdReaders()
{
    const QString entry = QStringLiteral("网盘条目“a.max”");
    return {
        {"web-disk entry", entry, "fileId", false, -1,
         single<RecvWebDiskFile_c>("fileId", R"("name":"a","suffix":"max")", &RecvWebDiskFile_c::fileId)},
        {"listing, fast road", entry, "fileId", false, 1, [](const QByteArray &j) { return fastListing("fileId", j); }},
        {"listing, document road", entry, "fileId", false, 0, [](const QByteArray &j) { return documentListing("fileId", j); }},
        {"recycle entry", QStringLiteral("回收站条目"), "fileId", false, -1,
         single<RecvRecycleList_c>("fileId", R"("name":"a")", &RecvRecycleList_c::fileId)},
        {"Maya drive", QStringLiteral("路径项"), "id", false, -1, single<IdName_c>("id", R"("name":"D")", &IdName_c::id)},
        {"batch", QStringLiteral("批次"), "id", false, -1,
         single<RecvProjectBatch_c>("id", R"("name":"第一批")", &RecvProjectBatch_c::id)},
        {"sub-job", QStringLiteral("子任务"), "id", false, -1, single<RecvOrderSubJob_c>("id", R"("job_id":7)", &RecvOrderSubJob_c::id)},
        {"sub-job's job", QStringLiteral("子任务"), "job_id", false, -1,
         single<RecvOrderSubJob_c>("job_id", R"("id":7)", &RecvOrderSubJob_c::job_id)},
        {"sub-job list by parts", QStringLiteral("子任务"), "id", false, -1,
         [](const QByteArray &j) { return subJobList("id", j, R"({"id":8,"job_id":7},{"id":9,"job_id":7})"); }},
        {"sub-job list by parts, the job", QStringLiteral("子任务"), "job_id", false, -1,
         [](const QByteArray &j) { return subJobList("job_id", j, R"({"id":8,"job_id":7},{"id":9,"job_id":7})"); }},
        {"sub-job list, whole body", QStringLiteral("子任务"), "id", false, -1,
         [](const QByteArray &j) { return subJobList("id", j, R"({"id":8,"job_id":7},{"id":9,"job_id":7,"seconds":0.0})"); }},
        {"queued order", QStringLiteral("排队订单"), "id", false, -1,
         [](const QByteArray &j) {
             RendingOrderTable table;
             table.parseRendingOrderList(object(R"({"rows":[{)" + member("id", j) + R"("trans_id":"T1"},{"id":9,"trans_id":"T2"}]})"));
             for (const RendingOrderMsg_c &order : table.getRendingOrderList()) {
                 if (order.trans_id == QLatin1String("T1"))
                     return Outcome_c{true, order.id};
             }
             return Outcome_c{};
         }},
        {"cancel reason", QStringLiteral("取消原因"), "id", false, -1,
         single<CancelReason_c>("id", R"("reason":"r")", &CancelReason_c::id)},
        {"message of a page", QStringLiteral("消息"), "ID", false, -1,
         [](const QByteArray &j) {
             MsgCenterPage_c page;
             page.readJson(object(R"({"rows":[{)" + member("ID", j) + R"("MESSAGE_CONTENT":"a"},{"ID":9,"MESSAGE_CONTENT":"b"}]})"));
             for (const MsgCenterRow_c &row : page.rows) {
                 if (row.MESSAGE_CONTENT == QLatin1String("a"))
                     return Outcome_c{true, row.ID};
             }
             return Outcome_c{};
         }},
        {"announcement", QStringLiteral("公告"), "noticeId", false, -1,
         single<AnnouncementMsg_c>("noticeId", R"("CONTENT":"c")", &AnnouncementMsg_c::noticeId)},
    };
}

QList<Reader_c> referenceReaders()
{
    const QString entry = QStringLiteral("网盘条目“a.max”");
    const QByteArray fileA = R"("fileId":1,"name":"a","suffix":"max")";
    const QByteArray order = R"("TRANS_ID":"T1")";
    return {
        {"web-disk entry's owner", entry, "uId", false, -1, single<RecvWebDiskFile_c>("uId", fileA, &RecvWebDiskFile_c::uId)},
        {"web-disk entry's farm", entry, "farmID", true, -1, single<RecvWebDiskFile_c>("farmID", fileA, &RecvWebDiskFile_c::farmID)},
        {"listing's owner, fast road", entry, "uId", false, 1, [](const QByteArray &j) { return fastListing("uId", j); }},
        {"listing's owner, document road", entry, "uId", false, 0, [](const QByteArray &j) { return documentListing("uId", j); }},
        {"listing's farm, fast road", entry, "farmID", true, 1, [](const QByteArray &j) { return fastListing("farmID", j); }},
        {"listing's farm, document road", entry, "farmID", true, 0, [](const QByteArray &j) { return documentListing("farmID", j); }},
        {"recycle entry's farm", QStringLiteral("回收站条目"), "farmID", true, -1,
         single<RecvRecycleList_c>("farmID", R"("fileId":1)", &RecvRecycleList_c::farmID)},
        {"project's farm", QStringLiteral("项目"), "farmID", true, -1,
         single<RecvProjectList_c>("farmID", R"("PROJECT_SEQ_ID":"P1")", &RecvProjectList_c::farmID)},
        {"project's owner", QStringLiteral("项目"), "PROJECT_OWNER_ID", false, -1,
         single<RecvProjectList_c>("PROJECT_OWNER_ID", R"("PROJECT_SEQ_ID":"P1")", &RecvProjectList_c::PROJECT_OWNER_ID)},
        {"order's user", QStringLiteral("订单"), "USER_ID", false, -1, single<OrderMsg_c>("USER_ID", order, &OrderMsg_c::USER_ID)},
        {"order's payer", QStringLiteral("订单"), "FEE_USER_ID", false, -1,
         single<OrderMsg_c>("FEE_USER_ID", order, &OrderMsg_c::FEE_USER_ID)},
        {"order's farm", QStringLiteral("订单"), "farmID", true, -1, single<OrderMsg_c>("farmID", order, &OrderMsg_c::farmID)},
    };
}

void addRows(const QList<Reader_c> &readers)
{
    QTest::addColumn<QString>("reader");
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<qint64>("wide");
    QTest::addColumn<qint64>("narrow");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("byParts");   // the listing reads it by parts where its body lets it
    for (const Reader_c &r : readers) {
        for (const IdValue_c &v : kValues) {
            QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(r.name), QLatin1String(v.name))))
                << QString::fromLatin1(r.name) << QByteArray(v.json) << v.wide << v.narrow << QString::fromUtf8(v.shown)
                << (r.byParts == 1 && v.byParts);
        }
    }
}

Reader_c readerNamed(const QList<Reader_c> &readers, const QString &name)
{
    for (const Reader_c &r : readers) {
        if (name == QLatin1String(r.name))
            return r;
    }
    return {};
}

// A job committed with one scene, and the farm's answer naming it under the given id and farm.
struct Intake_c
{
    TempEnv env;
    DataBase db{env.root() + QStringLiteral("/qd4_2.db")};
    FileIDTable ids;
    FileUploadTable table{&ids};
    QString scene = UploadFolders::pluginJobRoot() + QStringLiteral("/house_1/house.max");

    Intake_c()
    {
        table.setDataBase(&db);
        table.setUserName(QStringLiteral("u"));
        QDir().mkpath(QFileInfo(scene).absolutePath());
        QFile f(scene);
        f.open(QIODevice::WriteOnly);
        f.write("scene");
    }

    // The stored row: its upload id, farm and error.
    QVariantList answer(const QByteArray &idMember, const QByteArray &farmMember)
    {
        const QJsonObject job{{QStringLiteral("commitpath"), QJsonObject{{QStringLiteral("renderfiles"), scene}}}};
        table.addCommittedJob(QJsonDocument(job).toJson(QJsonDocument::Compact), 31);
        // Written as text: a QJsonObject built in code would hold 2^63-1 as a double.
        const QByteArray path = QJsonDocument(QJsonArray{scene}).toJson(QJsonDocument::Compact).chopped(1).mid(1);
        table.slotUploadFileAndOrder(R"({"trans_id":"T1","rows":[{)" + idMember + farmMember + R"("path":)" + path + "}]}", 31);
        const QList<QVariantList> rows = Probe(db.fileName()).rows(QStringLiteral("select uploadFileId, farmId, error from uploadfile"));
        return rows.size() == 1 ? rows.first() : QVariantList();
    }
};

} // namespace

class tst_RecordIds : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void ownIds_data();
    void ownIds();
    void references_data();
    void references();
    void orderFileIds_data();
    void orderFileIds();
    void orderNamingNoUserIsNobodys();
};

void tst_RecordIds::initTestCase()
{
    quietStoreLog();
    logrecorder::install();
    JsonShape::setMiddleElementHookForTests(&countMiddle);
}

void tst_RecordIds::init()
{
    logrecorder::clear();
    g_middles = 0;
}

void tst_RecordIds::ownIds_data()
{
    addRows(ownIdReaders());
}

// A whole id is kept exactly; any other value leaves the record out, with one line naming it.
void tst_RecordIds::ownIds()
{
    QFETCH(QString, reader);
    QFETCH(QByteArray, json);
    QFETCH(qint64, wide);
    QFETCH(QString, shown);
    QFETCH(bool, byParts);
    const Reader_c r = readerNamed(ownIdReaders(), reader);
    QVERIFY(r.read);
    const Outcome_c got = r.read(json);
    if (r.byParts >= 0)
        QCOMPARE(g_middles > 0, byParts);
    QCOMPARE(got.kept, wide != kNone);
    QCOMPARE(got.id, wide);
    const QString line = QStringLiteral("略去%1：%2为%3，").arg(r.record, QLatin1String(r.key), shown);
    QCOMPARE(logrecorder::linesWith(line).size(), got.kept ? 0 : 1);
    QCOMPARE(logrecorder::linesWith(QStringLiteral("略去")).size(), got.kept ? 0 : 1);
}

void tst_RecordIds::references_data()
{
    addRows(referenceReaders());
}

// A reference that names none reads as none and the record stays; a value given is logged.
void tst_RecordIds::references()
{
    QFETCH(QString, reader);
    QFETCH(QByteArray, json);
    QFETCH(qint64, wide);
    QFETCH(qint64, narrow);
    QFETCH(QString, shown);
    QFETCH(bool, byParts);
    const Reader_c r = readerNamed(referenceReaders(), reader);
    QVERIFY(r.read);
    const Outcome_c got = r.read(json);
    if (r.byParts >= 0)
        QCOMPARE(g_middles > 0, byParts);
    const qint64 expected = r.narrow ? narrow : wide;
    QVERIFY(got.kept);
    QCOMPARE(got.id, expected);
    const bool told = expected == kNone && !json.isEmpty();
    const QString line = QStringLiteral("%1的%2为%3，").arg(r.record, QLatin1String(r.key), shown);
    QCOMPARE(logrecorder::linesWith(line).size(), told ? 1 : 0);
    QCOMPARE(logrecorder::linesWith(QStringLiteral("按无处理")).size(), told ? 1 : 0);
}

void tst_RecordIds::orderFileIds_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<qint64>("wide");
    QTest::addColumn<qint64>("narrow");
    for (const IdValue_c &v : kValues)
        QTest::newRow(v.name) << QByteArray(v.json) << v.wide << v.narrow;
}

// A file of an order the farm names by no id is an error row that names none, never queued
// under another; a farm that names none is no farm (the row fails for it when its turn comes).
void tst_RecordIds::orderFileIds()
{
    QFETCH(QByteArray, json);
    QFETCH(qint64, wide);
    QFETCH(qint64, narrow);
    {
        Intake_c intake;
        const QVariantList row = intake.answer(member("id", json), R"("farmID":3,)");
        QCOMPARE(row.size(), 3);
        QCOMPARE(row.at(0).toLongLong(), wide);
        QCOMPARE(row.at(1).toInt(), 3);
        QCOMPARE(row.at(2).toInt(), wide == kNone ? int(FileUploadTable::kErrorNoFileId) : 0);
    }
    Intake_c intake;
    const QVariantList row = intake.answer(R"("id":7,)", member("farmID", json));
    QCOMPARE(row.size(), 3);
    QCOMPARE(row.at(0).toLongLong(), qint64(7));
    QCOMPARE(row.at(1).toLongLong(), narrow);
}

// USER_ID and FEE_USER_ID that name none match no user, whatever id the user has.
void tst_RecordIds::orderNamingNoUserIsNobodys()
{
    OrderMsg_c nobodys;
    nobodys.readJson(object(R"({"USER_ID":1.5,"FEE_USER_ID":null})"));
    for (qint64 user : {kNone, qint64(0), qint64(1), qint64(2)})
        QVERIFY(!nobodys.namesUser(user));
    OrderMsg_c placed;
    placed.readJson(object(R"({"USER_ID":2,"FEE_USER_ID":-3})"));
    QVERIFY(placed.namesUser(2));
    QVERIFY(!placed.namesUser(kNone));
    QVERIFY(!placed.namesUser(-3));
    OrderMsg_c paid;
    paid.readJson(object(R"({"USER_ID":"2","FEE_USER_ID":0})"));
    QVERIFY(paid.namesUser(0));
    QVERIFY(!paid.namesUser(2));
}

QTEST_GUILESS_MAIN(tst_RecordIds)
#include "tst_RecordIds.moc"
