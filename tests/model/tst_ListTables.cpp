// The in-memory lists: sub-jobs, projects, rendering queue, web disk and orders (merge rules,
// stable ids, stale-reply sequence numbers, 64-bit ids), the completed list, the id table and
// the registry's user change.

#include "DataBase.h"
#include "FileIDTable.h"
#include "FileUploadTable.h"
#include "ModelTestKit.h"
#include "OrderTable.h"
#include "ProjectTable.h"
#include "RendingOrderTable.h"
#include "SkyDriveTable.h"
#include "SubJobTable.h"
#include "TablesProcess.h"
#include "TempEnv.h"
#include "TransCompleteTable.h"
#include "WebDiskRecords.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonObject>
#include <QtTest>

namespace {

// One row of a sub-job reply. Both ids pass through double, the number type of JSON, which is
// exact for integers up to 2^53, so an id such as 5000000000 arrives unchanged. The order number
// defaults to "T1", so two rows made without it can differ in their id and job_id alone.
QJsonObject subJob(qint64 id, qint64 jobId, const QString &order = QStringLiteral("T1"))
{
    return QJsonObject{{QStringLiteral("id"), double(id)}, {QStringLiteral("job_id"), double(jobId)},
                       {QStringLiteral("orderNum"), order}};
}

// Wraps rows in the envelope that the list parsers take. The paging is fixed at page 2 and total
// 77, values an untouched table does not start with, so a test that finds them knows the paging
// was read. A test that needs other members inserts them afterwards or builds its own object.
QJsonObject rowsReply(const QJsonArray &rows)
{
    return QJsonObject{{QStringLiteral("targetId"), QStringLiteral("-1")}, {QStringLiteral("page"), 2},
                       {QStringLiteral("total"), 77}, {QStringLiteral("rows"), rows}};
}

// One order row, keyed by TRANS_ID. The default stage 3 gives an upload progress of 100 (see
// orderStageProgress_data), so tests about merging can use a table that has no database set.
QJsonObject order(const QString &trans, int stage = 3, int status = 0, int result = 0)
{
    return QJsonObject{{QStringLiteral("TRANS_ID"), trans}, {QStringLiteral("onlineStage"), stage},
                       {QStringLiteral("onlineStatus"), status}, {QStringLiteral("onlineResult"), result}};
}

// One project row. A STATUS of 2 marks the project as ended, 1 takes that mark away again, and 3
// leaves it alone. The farm defaults to 1 so that tests about lookups can pass another number and
// recognise the row it came from.
QJsonObject project(const QString &num, int status, int farm = 1)
{
    return QJsonObject{{QStringLiteral("PROJECT_SEQ_ID"), num}, {QStringLiteral("STATUS"), status},
                       {QStringLiteral("farmID"), farm}};
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot whose name ends in _data
// fills the rows for the slot of the same name, which then runs once for each row. Each test
// builds its own tables, so no list or request number passes from one test to the next. The id
// counter behind FileIDTable is the exception, as it belongs to the process, so tests compare such
// ids with each other and not with fixed values.
class tst_ListTables : public QObject
{
    Q_OBJECT

private slots:
    // initTestCase runs once, before the first test and the first data slot.
    void initTestCase() { quietStoreLog(); }

    void subJobMergeKeepsIdsAndNumbers();
    void subJobRepliesWithoutRows_data();
    void subJobRepliesWithoutRows();
    void subJobPreviewAndCancel();

    void projectMergeAndEnded();
    void projectLookups();
    void openProjectStaysKnown();
    void projectBatchSaves();
    void projectListReadsAsTheDocument_data();
    void projectListReadsAsTheDocument();

    void rendingOrderQueue_data();
    void rendingOrderQueue();

    void skyDriveListingReadsAsTheDocument_data();
    void skyDriveListingReadsAsTheDocument();
    void skyDriveStaleReplies();
    void skyDriveLists();
    void skyDrivePathsAndRecycle();
    void projectDisksKeepTheirOwnFolders();
    void projectDiskFolderNamedByItsChildStaysFound();

    void orderMerge();
    void orderStaleReplyNumbers();
    void orderProgress_data();
    void orderProgress();
    void orderStageProgress_data();
    void orderStageProgress();
    void pluginOrders();

    void completedList();
    void idTable();
    void userChangeClearsEveryList();
};

// A sub-job is recognised across refreshes by its id together with its job_id. A row found again
// keeps its localId and the request numbers stored on it, while a row not seen before gets a new
// localId and -1 for both numbers. Without this, the answer to a cancel or preview request sent
// before a refresh would find no row.
void tst_ListTables::subJobMergeKeepsIdsAndNumbers()
{
    SubJobTable t;
    QCOMPARE(t.getSn_SubJobList_Online(), -1);
    QCOMPARE(t.getPreview_Online().previewSn, -1);
    // This reply is the first page, and both rows are new to the table. The order id is absent
    // from it, so listReply_Online.orderId is expected to read -1.
    t.parseSubJobList_Online(rowsReply({subJob(7, 3), subJob(8, 3)}));
    QList<RecvOrderSubJob_c> first = t.getSubJobList_Online();
    QCOMPARE(first.size(), 2);
    const int id7 = first.at(0).localId;
    QVERIFY(id7 > 0);
    QCOMPARE(t.listReply_Online.page, 2);
    QCOMPARE(t.listReply_Online.total, qint64(77));
    QCOMPARE(t.listReply_Online.orderId, -1);
    // The setters take the server's id, here 7, but the lookups further down return the row's
    // localId. The two kinds of id must not be mixed up.
    t.setSn_CancelSubJob(7, 41);
    t.setSn_Previw(7, 42);

    // Refresh: (7, 3) stays, (7, 4) is another sub-job, 8 is gone, 5000000000 is new.
    t.parseSubJobList_Online(rowsReply({subJob(5000000000LL, 3), subJob(7, 4), subJob(7, 3)}));
    // The new list follows the order of the reply: index 0 is 5000000000, index 1 is (7, 4) and
    // index 2 is (7, 3). So the old row moved from index 0 to index 2 and took its localId and the
    // numbers 41 and 42 along.
    const QList<RecvOrderSubJob_c> second = t.getSubJobList_Online();
    QCOMPARE(second.size(), 3);
    QCOMPARE(second.at(0).id, qint64(5000000000LL));
    QCOMPARE(second.at(2).localId, id7);
    QCOMPARE(second.at(2).cancelSn, 41);
    QCOMPARE(second.at(2).previewSn, 42);
    // The same id 7 under job 4 must not inherit anything from job 3. If the match used the id
    // alone, this row would take over the cancel number 41 and the answer would reach the wrong
    // sub-job.
    QVERIFY(second.at(1).localId != id7);
    QCOMPARE(second.at(1).cancelSn, -1);
    QCOMPARE(t.getIdFromSn_CancelSubJob(41), id7);
    QCOMPARE(t.getIdFromSn_Previw(42), id7);
    QCOMPARE(t.getIdFromSn_Previw(99), -1);

    // The project list numbers its rows on its own.
    t.parseSubJobList_Offline(rowsReply({subJob(1, 1)}));
    QVERIFY(t.getSubJobList_Offline().first().localId >= 1);
    // Deleting takes a localId and reports whether a row was found. Generated ids are positive, so
    // -5 can match nothing and the call returns false.
    QVERIFY(!t.deleteSubJob_Offline(-5));
    QVERIFY(t.deleteSubJob_Offline(t.getSubJobList_Offline().first().localId));
}

void tst_ListTables::subJobRepliesWithoutRows_data()
{
    QTest::addColumn<QJsonObject>("reply");
    QTest::newRow("no rows") << QJsonObject{{QStringLiteral("page"), 5}};
    QTest::newRow("empty rows") << QJsonObject{{QStringLiteral("page"), 5}, {QStringLiteral("rows"), QJsonArray()}};
    QTest::newRow("rows not an array") << QJsonObject{{QStringLiteral("page"), 5}, {QStringLiteral("rows"), 3}};
}

// A reply without usable rows still counts as an answer: it empties the page instead of leaving
// the old rows. Paging is read member by member, so page changes from 2 to 5 while total stays at
// 77.
void tst_ListTables::subJobRepliesWithoutRows()
{
    QFETCH(QJsonObject, reply);
    SubJobTable t;
    t.parseSubJobList_Online(rowsReply({subJob(1, 1)}));
    t.parseSubJobList_Online(reply);
    QVERIFY(t.getSubJobList_Online().isEmpty());
    QCOMPARE(t.listReply_Online.page, 5);
    QCOMPARE(t.listReply_Online.total, qint64(77));  // absent: kept
}

// Covers two places that hold request numbers: those stored on a row, which are lost with the row,
// and the single record of the latest preview request, which does not depend on the page. It also
// fixes which row is used when a page lists the same sub-job twice.
void tst_ListTables::subJobPreviewAndCancel()
{
    SubJobTable t;
    t.parseSubJobList_Online(rowsReply({subJob(7, 3), subJob(7, 3)}));
    t.setSn_CancelSubJob(7, 10);  // the earlier of two rows
    QCOMPARE(t.getSubJobList_Online().at(0).cancelSn, 10);
    QCOMPARE(t.getSubJobList_Online().at(1).cancelSn, -1);
    QCOMPARE(t.getSubJob(7).localId, t.getSubJobList_Online().at(1).localId);  // the later one
    // No row has the id 99, so the number 11 is stored nowhere and the lookup on the next line
    // gives -1. A request for a row that has left the page therefore does not end up on another
    // one.
    t.setSn_CancelSubJob(99, 11);  // unknown: nothing
    QCOMPARE(t.getIdFromSn_CancelSubJob(11), -1);

    t.setPreview_Online(QStringLiteral("T1"), 3, 7, 20);
    QCOMPARE(t.getPreview_Online().previewSn, 20);
    QCOMPARE(t.getPreview_Online().id, qint64(7));
    // Not on the page any more (the preview window asks again after paging): the latest request
    // still names the answer it waits for.
    t.setPreview_Online(QStringLiteral("T1"), 3, 99, 21);
    QCOMPARE(t.getPreview_Online().previewSn, 21);
    QCOMPARE(t.getPreview_Online().id, qint64(99));
    QCOMPARE(t.getPreview_Online().orderNum, QStringLiteral("T1"));

    t.parseSubJobList_Offline(rowsReply({subJob(9, 2, QStringLiteral("P1"))}));
    // The number 30 goes to both places: this call puts it on the row, where
    // getIdFromSn_Previw_Offline finds it, and the next call puts it in the record of the latest
    // preview. One does not set the other.
    t.setSn_Previw_Offline(9, 30);
    t.setPreview_Offline(QStringLiteral("P1"), 2, 9, 30);
    QCOMPARE(t.getPreview_Offline().previewSn, 30);
    QCOMPARE(t.getIdFromSn_Previw_Offline(30), t.getSubJobList_Offline().first().localId);
    t.setSn_CancelSubJob_Offline(9, 31);
    // A cancel answer goes from request number to localId, and the localId leads back to the same
    // number. Once the row is deleted the number goes with it, so an answer that comes a second
    // time finds -1.
    const int local = t.getIdFromSn_CancelSubJob_Offline(31);
    QCOMPARE(t.getSnFromId_CancelSubJob_Offline(local), 31);
    QVERIFY(t.deleteSubJob_Offline(local));
    QCOMPARE(t.getIdFromSn_CancelSubJob_Offline(31), -1);
}

// Which projects have ended is remembered apart from the rows of the current page. That lets
// isProjectEnd answer for a project that paging or filtering has taken off the list. A list that
// names the project again can change the answer, and one that leaves it out does not.
void tst_ListTables::projectMergeAndEnded()
{
    ProjectTable t;
    QCOMPARE(t.getSn_ProjectList(), -1);
    QCOMPARE(t.getProjectNum_MayaDrivers(), QString());
    QVERIFY(!t.isProjectEnd(QStringLiteral("P1")));
    QJsonObject reply = rowsReply({project(QStringLiteral("P1"), 2), project(QStringLiteral("P2"), 1)});
    reply.insert(QStringLiteral("runProjectNum"), 4);
    reply.insert(QStringLiteral("stopProjectNum"), 6);
    // P1 has status 2 and becomes ended; P2 has status 1 and does not. The two counters sit beside
    // the rows in the reply and are inserted here because rowsReply does not supply them.
    t.parseProjectList(reply);
    QCOMPARE(t.listReply_Project.runProjectNum, qint64(4));
    QCOMPARE(t.listReply_Project.stopProjectNum, qint64(6));
    QVERIFY(t.isProjectEnd(QStringLiteral("P1")));
    QVERIFY(!t.isProjectEnd(QStringLiteral("P2")));
    const int p2 = t.getIdByProjectNum(QStringLiteral("P2"));

    // P1 leaves the page but stays ended; P2 keeps its id; status 3 changes nothing.
    t.parseProjectList(rowsReply({project(QStringLiteral("P2"), 3), project(QStringLiteral("P3"), 0)}));
    QCOMPARE(t.getProjectList().size(), 2);
    QCOMPARE(t.getIdByProjectNum(QStringLiteral("P2")), p2);
    QVERIFY(t.isProjectEnd(QStringLiteral("P1")));
    // Status 1 withdraws the mark that P1 has carried since the first list, so a project that is
    // resumed stops counting as ended.
    t.parseProjectList(rowsReply({project(QStringLiteral("P1"), 1)}));
    QVERIFY(!t.isProjectEnd(QStringLiteral("P1")));

    // A project can be marked without ever having been listed, and marking it twice does no harm.
    // P9 appears in no reply of this test.
    t.setProjectEnd(QStringLiteral("P9"));
    t.setProjectEnd(QStringLiteral("P9"));
    t.parseProjectList(QJsonObject{{QStringLiteral("page"), 1}});  // no rows: emptied, ended kept
    QVERIFY(t.getProjectList().isEmpty());
    QVERIFY(t.isProjectEnd(QStringLiteral("P9")));
}

// When a page lists a number twice, the two lookups differ: getProject gives the last row and
// getFarmIdByProjectNum the first. With farms 4 and 5 for P1, the results are 5 and 4. An unknown
// number gives farm -1 from both, so -1 has to be treated as "not found".
void tst_ListTables::projectLookups()
{
    ProjectTable t;
    t.parseProjectList(rowsReply({project(QStringLiteral("P1"), 0, 4), project(QStringLiteral("P1"), 1, 5)}));
    QCOMPARE(t.getProject(QStringLiteral("P1")).farmID, 5);          // the later one
    QCOMPARE(t.getFarmIdByProjectNum(QStringLiteral("P1")), 4);      // the earlier one
    QCOMPARE(t.getFarmIdByProjectNum(QStringLiteral("none")), -1);
    QCOMPARE(t.getProject(QStringLiteral("none")).farmID, -1);
    t.setSn_MayaDrivers(12, QStringLiteral("P1"));
    QCOMPARE(t.getSn_MayaDrivers(), 12);
    QCOMPARE(t.getProjectNum_MayaDrivers(), QStringLiteral("P1"));
}

// The project the user has open stays known by its number while lists leave it out (a filter, an
// empty answer), as the newest list that had it gave it; another one opened, or a user switch,
// forgets it; one never listed is not made up.
void tst_ListTables::openProjectStaysKnown()
{
    ProjectTable t;
    t.parseProjectList(rowsReply({project(QStringLiteral("P1"), 1, 4), project(QStringLiteral("P2"), 1, 5)}));
    // P1 is on the page at this moment, so the table can take its row from there. The lookups
    // below fall back on that row when the current page has none for P1.
    t.keepOpenProject(QStringLiteral("P1"));
    const int p1 = t.getIdByProjectNum(QStringLiteral("P1"));
    t.parseProjectList(rowsReply({project(QStringLiteral("P2"), 1, 5)}));
    // The open project is not added to the visible list, which still shows just what the reply
    // had. It is the lookups by number that know it, and they return the same id as before.
    QCOMPARE(t.getProjectList().size(), 1);
    QCOMPARE(t.getProject(QStringLiteral("P1")).PROJECT_SEQ_ID, QStringLiteral("P1"));
    QCOMPARE(t.getFarmIdByProjectNum(QStringLiteral("P1")), 4);
    QCOMPARE(t.getIdByProjectNum(QStringLiteral("P1")), p1);
    t.parseProjectList(QJsonObject{{QStringLiteral("page"), 1}});   // no rows
    QCOMPARE(t.getProject(QStringLiteral("P1")).farmID, 4);
    // Listed again with news: the open project as that list gives it.
    t.parseProjectList(rowsReply({project(QStringLiteral("P1"), 2, 6)}));
    t.parseProjectList(rowsReply({project(QStringLiteral("P3"), 1)}));
    QCOMPARE(t.getProject(QStringLiteral("P1")).farmID, 6);
    QCOMPARE(t.getProject(QStringLiteral("P1")).STATUS, 2);
    // P2 is not open: left out, it is unknown.
    QCOMPARE(t.getProject(QStringLiteral("P2")).PROJECT_SEQ_ID, QString());
    QCOMPARE(t.getFarmIdByProjectNum(QStringLiteral("P2")), -1);
    // Another opened: the first is forgotten; one never listed is not made up.
    t.keepOpenProject(QStringLiteral("P9"));
    QCOMPARE(t.getProject(QStringLiteral("P1")).PROJECT_SEQ_ID, QString());
    QCOMPARE(t.getProject(QStringLiteral("P9")).PROJECT_SEQ_ID, QString());
    t.parseProjectList(rowsReply({project(QStringLiteral("P9"), 1, 7)}));
    t.parseProjectList(rowsReply({}));
    QCOMPARE(t.getFarmIdByProjectNum(QStringLiteral("P9")), 7);
    t.clearUserData();
    QCOMPARE(t.getFarmIdByProjectNum(QStringLiteral("P9")), -1);
}

// The batch saves sent, each with its project: an answer's number finds its save once; the
// newest is the one the batch window waits for; at most 256 are kept, the oldest going first.
void tst_ListTables::projectBatchSaves()
{
    ProjectTable t;
    QString project;
    QCOMPARE(t.getSn_BatchChange(), -1);
    t.addSn_BatchChange(QStringLiteral("P1"), 10);
    t.addSn_BatchChange(QStringLiteral("P2"), 11);
    QCOMPARE(t.getSn_BatchChange(), 11);
    QVERIFY(t.getProjectNum_BatchChange(10, &project));
    QCOMPARE(project, QStringLiteral("P1"));
    QVERIFY(t.takeProjectNum_BatchChange(10, &project));
    QCOMPARE(project, QStringLiteral("P1"));
    QVERIFY(!t.takeProjectNum_BatchChange(10, &project));
    QVERIFY(!t.getProjectNum_BatchChange(10, &project));
    QVERIFY(!t.getProjectNum_BatchChange(-1, &project));
    // Number 11 is still held when this loop adds 100 to 355, which are 256 entries. Together that
    // is one more than the limit, so 11, the oldest, goes and 100 stays.
    for (int sn = 100; sn < 100 + 256; ++sn)
        t.addSn_BatchChange(QStringLiteral("P3"), sn);
    QVERIFY(!t.getProjectNum_BatchChange(11, &project));
    QVERIFY(t.takeProjectNum_BatchChange(100, &project));
    QCOMPARE(project, QStringLiteral("P3"));
    t.clearUserData();
    // 355 was the newest entry, so the size limit cannot have removed it. That it is gone comes
    // from clearing the user's data.
    QVERIFY(!t.getProjectNum_BatchChange(355, &project));
    QCOMPARE(t.getSn_BatchChange(), -1);
}

// A project list read row by row gives what the framework's reading of the whole body gives, on
// bodies it takes and on those it refuses (which leave the table as it was).
void tst_ListTables::projectListReadsAsTheDocument_data()
{
    QTest::addColumn<QByteArray>("body");
    // This row fills each member that the comparison looks at. PROJECT_OWNER_ID is 5000000001,
    // beyond 32 bits, and END_TIME is present but empty, which the comparison tells apart from a
    // missing one.
    const QByteArray row = QStringLiteral(R"({"PROJECT_SEQ_ID":"XM1","PROJECT_NAME":"城市宣传片","STATUS":2,)"
                                          R"("OWNER_ID":"演示用户","OPERATOR_ID":"运营专员","FEE_TYPE":1,)"
                                          R"("CREATE_TIME":"2024-03-01 09:00:00","BEGIN_TIME":"2024-03-01",)"
                                          R"("SURPLUS_DATES":30,"END_TIME":"","BJ_NUM":5,"SUMSECONDS":"3600",)"
                                          R"("MAX_MACHINE":20,"RENDER_TYPE":2,"farmID":1,"PROJECT_OWNER_ID":5000000001,)"
                                          R"("orderCount":35})").toUtf8();
    // Leaves most members out, so their defaults must be the same in both readings. It also has a
    // fraction and a negative number where the other row has positive integers.
    const QByteArray other = R"({"PROJECT_SEQ_ID":"XM2","STATUS":1,"SURPLUS_DATES":2.5,"BJ_NUM":-1})";
    const QByteArray paging = R"("targetId":"-1","page":3,"total":250,"runProjectNum":7,"stopProjectNum":9)";
    QTest::newRow("rows and paging") << QByteArray("{" + paging + R"(,"rows":[)" + row + "," + other + "]}");
    QTest::newRow("rows first, white space") << QByteArray(" {\n\"rows\" : [ " + row + " ] , " + paging + "} ");
    QTest::newRow("empty rows") << QByteArray("{" + paging + R"(,"rows":[]})");
    QTest::newRow("no rows") << QByteArray("{" + paging + "}");
    QTest::newRow("rows not an array") << QByteArray("{" + paging + R"(,"rows":{"a":[1]}})");
    QTest::newRow("rows that are no objects") << QByteArray(R"({"rows":[)" + row + R"(,5,"x",null,[1]]})");
    QTest::newRow("rows twice, the last counts") << QByteArray(R"({"rows":[)" + row + R"(],"page":1,"rows":[)" + other + "]}");
    QTest::newRow("rows, then rows not an array") << QByteArray(R"({"rows":[)" + row + R"(],"rows":7})");
    // JSON allows any character of a name to be written as an escape, so these two names mean
    // "rows" and "page". A reader that compared the raw bytes would miss both. STATUS appears
    // twice, and both readings must settle on the same one.
    QTest::newRow("escaped names, a key twice")
        << QByteArray(R"({"r\u006fws":[{"PROJECT_SEQ_ID":"a","STATUS":1,"STATUS":2}],"page":1,"p\u0061ge":4})");
    QTest::newRow("paging of other types") << QByteArray(R"({"page":"2","total":null,"targetId":5,"rows":[]})");
    // Read member by member, the paging keeps every digit, as the whole body's reading does.
    QTest::newRow("total past 2^53") << QByteArray(R"({"total":9007199254740993,"rows":[]})");
    QTest::newRow("largest total") << QByteArray(R"({"total":9223372036854775807,"rows":[)" + row + "]}");
    QTest::newRow("number that underflows in a row") << QByteArray(R"({"rows":[)" + row + R"(,{"BJ_NUM":1e-400}]})");
    QTest::newRow("number that underflows in the paging") << QByteArray(R"({"total":1e-400,"rows":[)" + row + "]}");
    QTest::newRow("number too large") << QByteArray(R"({"rows":[{"BJ_NUM":1e400}]})");
    // Qt's parser accepts 1024 levels of nesting. Inside a row, the outer object, the rows array
    // and the row itself already use three, so 1020, 1021 and 1022 arrays reach 1023, 1024 and
    // 1025 levels. A reader that parses a row on its own starts counting afresh and has to add
    // those three, or it would take a body that the whole reading refuses.
    for (int levels : {1020, 1021, 1022}) {
        QTest::addRow("%d levels inside a row", levels)
            << QByteArray(R"({"rows":[{"x":)" + QByteArray(levels, '[') + QByteArray(levels, ']') + "}]}");
        QTest::addRow("%d levels in the paging", levels)
            << QByteArray(R"({"rows":[],"x":)" + QByteArray(levels + 1, '[') + QByteArray(levels + 1, ']') + "}");
    }
    QTest::newRow("an array") << QByteArray("[" + row + "]");
    QTest::newRow("cut") << QByteArray(R"({"rows":[)" + row);
    QTest::newRow("trailing garbage") << QByteArray(R"({"rows":[)" + row + "]}x");
    // The NUL is appended as a QByteArray of length 1 because a string literal converted to
    // QByteArray ends at its first NUL. The byte is part of the body's size and so has to be
    // judged like any other trailing character.
    QTest::newRow("a NUL after it") << QByteArray(R"({"rows":[)" + row + "]}" + QByteArray(1, '\0'));
    QTest::newRow("invalid UTF-8 in a row") << QByteArray(R"({"rows":[{"PROJECT_NAME":"\xff"}]})");
    QTest::newRow("not JSON") << QByteArray("\x89PNG");
    QTest::newRow("empty") << QByteArray();
}

// The expected result is not written down per row but taken from QJsonDocument, so the data rows
// need no verdict of their own. Both tables start alike; one then reads the raw bytes, the other
// the parsed object, and the two must end up equal.
void tst_ListTables::projectListReadsAsTheDocument()
{
    QFETCH(QByteArray, body);
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    // A body can be valid JSON and still be refused: a project list has to be an object, so the
    // row with a top-level array counts as not taken.
    const bool taken = error.error == QJsonParseError::NoError && doc.isObject();
    // Both tables held a page before: a refused body changes nothing, rows and paging alike.
    ProjectTable read, expected;
    // P0 with status 2 gives both tables a row, an ended project and the paging 2 and 77. If a
    // refused body altered any of these before the error was found, the comparisons below would
    // show it, since the expected table is then not touched again.
    for (ProjectTable *t : {&read, &expected})
        t->parseProjectList(rowsReply({project(QStringLiteral("P0"), 2)}));
    QCOMPARE(read.readProjectList(body), taken);
    if (taken)
        expected.parseProjectList(doc.object());
    const QList<RecvProjectList_c> got = read.getProjectList(), want = expected.getProjectList();
    // QCOMPARE leaves the test function when it fails, so the loop below never indexes past the
    // end of a shorter list.
    QCOMPARE(got.size(), want.size());
    for (int i = 0; i < want.size(); ++i) {
        const RecvProjectList_c &g = got.at(i), &w = want.at(i);
        QCOMPARE(g.PROJECT_SEQ_ID, w.PROJECT_SEQ_ID);
        QCOMPARE(g.PROJECT_NAME, w.PROJECT_NAME);
        QCOMPARE(g.CREATE_TIME, w.CREATE_TIME);
        QCOMPARE(g.BEGIN_TIME, w.BEGIN_TIME);
        QCOMPARE(g.SUMSECONDS, w.SUMSECONDS);
        QCOMPARE(g.OPERATOR_ID, w.OPERATOR_ID);
        QCOMPARE(g.OWNER_ID, w.OWNER_ID);
        QCOMPARE(g.END_TIME, w.END_TIME);
        // QString treats a null and an empty string as equal, so the comparison above cannot tell
        // a missing END_TIME from an empty one. This line does.
        QCOMPARE(g.END_TIME.isNull(), w.END_TIME.isNull());
        QCOMPARE(g.STATUS, w.STATUS);
        QCOMPARE(g.FEE_TYPE, w.FEE_TYPE);
        QCOMPARE(g.SURPLUS_DATES, w.SURPLUS_DATES);
        QCOMPARE(g.BJ_NUM, w.BJ_NUM);
        QCOMPARE(g.MAX_MACHINE, w.MAX_MACHINE);
        QCOMPARE(g.RENDER_TYPE, w.RENDER_TYPE);
        QCOMPARE(g.farmID, w.farmID);
        QCOMPARE(g.PROJECT_OWNER_ID, w.PROJECT_OWNER_ID);
        QCOMPARE(g.orderCount, w.orderCount);
        QCOMPARE(read.isProjectEnd(g.PROJECT_SEQ_ID), expected.isProjectEnd(w.PROJECT_SEQ_ID));
    }
    QCOMPARE(read.isProjectEnd(QStringLiteral("P0")), expected.isProjectEnd(QStringLiteral("P0")));
    QCOMPARE(read.listReply_Project.targetId, expected.listReply_Project.targetId);
    QCOMPARE(read.listReply_Project.page, expected.listReply_Project.page);
    QCOMPARE(read.listReply_Project.total, expected.listReply_Project.total);
    QCOMPARE(read.listReply_Project.runProjectNum, expected.listReply_Project.runProjectNum);
    QCOMPARE(read.listReply_Project.stopProjectNum, expected.listReply_Project.stopProjectNum);
}

// The last column is the number of rows left in a queue that held one row before. Here a reply
// without a usable rows member keeps the old row, unlike the sub-job, project and order lists,
// which such a reply empties. An array that is present but empty does clear the queue.
void tst_ListTables::rendingOrderQueue_data()
{
    QTest::addColumn<QJsonObject>("reply");
    QTest::addColumn<int>("rows");
    QTest::newRow("three rows") << rowsReply({QJsonObject{{QStringLiteral("id"), 5000000001.0}},
                                              QJsonObject{{QStringLiteral("id"), 2}}, QJsonObject{{QStringLiteral("id"), 3}}}) << 3;
    QTest::newRow("empty rows empty it") << rowsReply({}) << 0;
    QTest::newRow("no rows keeps it") << QJsonObject{{QStringLiteral("page"), 2}, {QStringLiteral("total"), 77}} << 1;
    QTest::newRow("rows not an array keeps it") << QJsonObject{{QStringLiteral("page"), 2}, {QStringLiteral("total"), 77},
                                                               {QStringLiteral("rows"), QStringLiteral("x")}} << 1;
}

void tst_ListTables::rendingOrderQueue()
{
    QFETCH(QJsonObject, reply);
    QFETCH(int, rows);
    RendingOrderTable t;
    QCOMPARE(t.getSn_RendingOrder(), -1);
    QCOMPARE(t.page, 0);
    t.parseRendingOrderList(rowsReply({QJsonObject{{QStringLiteral("id"), 9}}}));
    t.parseRendingOrderList(reply);
    QCOMPARE(t.getRendingOrderList().size(), rows);
    // The paging is taken from the reply in all four cases, also when its rows are not. So page
    // and total can come from a later reply than the rows beside them.
    QCOMPARE(t.page, 2);
    QCOMPARE(t.total, qint64(77));
    if (rows == 3)
        QCOMPARE(t.getRendingOrderList().first().id, qint64(5000000001LL));
}

// A listing read entry by entry gives what the framework's reading of the whole body gives, on
// bodies it takes and on those it refuses.
void tst_ListTables::skyDriveListingReadsAsTheDocument_data()
{
    QTest::addColumn<QByteArray>("body");
    const QByteArray entry = R"({"fileId":7,"fileOrDir":0,"name":"a","suffix":"exr","size":1536,"orderId":"o1",)"
                             R"("modifyTime":"2024-03-01 12:00:00.0"})";
    QTest::newRow("entries") << QByteArray("[" + entry + "," + entry + " , {\"fileId\":8,\"fileOrDir\":1,\"name\":\"f\"}]");
    QTest::newRow("empty") << QByteArray(" [ ] ");
    QTest::newRow("an entry that is no object") << QByteArray("[" + entry + ",5,\"x\",null,[1]]");
    QTest::newRow("escaped names, a key twice") << QByteArray(R"([{"fileId":1,"n\u0061me":"b","size":1,"size":2}])");
    QTest::newRow("Chinese") << QStringLiteral(R"([{"fileId":1,"name":"渲染","suffix":"png"}])").toUtf8();
    QTest::newRow("number that underflows") << QByteArray("[" + entry + R"(,{"size":1e-400}])");
    QTest::newRow("number too large") << QByteArray(R"([{"size":1e400}])");
    // The listing's array and the entry's object take two levels, so 1023 arrays inside make 1025,
    // one more than Qt's parser accepts. The next row has 1022 arrays and reaches 1024 exactly.
    QTest::newRow("deep inside an entry") << QByteArray("[{\"x\":" + QByteArray(1023, '[') + QByteArray(1023, ']') + "}]");
    QTest::newRow("at the bound inside an entry") << QByteArray("[{\"fileId\":1,\"x\":" + QByteArray(1022, '[') + QByteArray(1022, ']') + "}]");
    QTest::newRow("an object") << QByteArray(R"({"rows":[]})");
    QTest::newRow("cut") << QByteArray("[" + entry);
    QTest::newRow("trailing garbage") << QByteArray("[" + entry + "]x");
    QTest::newRow("not JSON") << QByteArray("\x89PNG");
}

void tst_ListTables::skyDriveListingReadsAsTheDocument()
{
    QFETCH(QByteArray, body);
    // For a refused body or a top-level object, isArray() is false and array() is empty. The test
    // then also requires that nothing was put into the list that readWebDiskListing fills.
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    QList<RecvWebDiskFile_c> read;
    QCOMPARE(readWebDiskListing(body, &read), doc.isArray());
    // The entries the record reader keeps: one that names no file is left out.
    QList<RecvWebDiskFile_c> entries;
    // toObject() turns a value that is no object into an empty object, so entries such as 5 or
    // null go through the same record reader as the others, and it decides whether they are kept.
    for (const QJsonValue &v : doc.array()) {
        RecvWebDiskFile_c entry;
        if (entry.readJson(v.toObject()))
            entries.append(entry);
    }
    QCOMPARE(read.size(), entries.size());
    for (int i = 0; i < entries.size(); ++i) {
        const RecvWebDiskFile_c &expected = entries.at(i);
        const RecvWebDiskFile_c &got = read.at(i);
        QCOMPARE(got.fileId, expected.fileId);
        QCOMPARE(got.fileOrDir, expected.fileOrDir);
        QCOMPARE(got.name, expected.name);
        QCOMPARE(got.suffix, expected.suffix);
        QCOMPARE(got.size, expected.size);
        QCOMPARE(got.orderId, expected.orderId);
        QCOMPARE(got.modifyTime, expected.modifyTime);
        // Tells a missing suffix from an empty one, which the plain comparison of the two strings
        // treats as equal.
        QCOMPARE(got.suffix.isNull(), expected.suffix.isNull());
    }
}

// The table holds one request number per kind of listing, and a newer request overwrites the
// older. A reply is compared with the number held at that moment, so whoever handles replies has
// to make that check before clearing the list.
void tst_ListTables::skyDriveStaleReplies()
{
    SkyDriveTable t;
    QCOMPARE(t.getSn_Online(), -1);
    // Two listing requests; the reply of the older one comes last and must be dropped.
    t.setSn_Online(10);
    t.setPath_Online(QStringLiteral("/a"));
    t.setSn_Online(11);
    t.setPath_Online(QStringLiteral("/b"));
    // The replies arrive in reverse order of their requests. 11 matches and fills the list; 10 no
    // longer matches and is skipped. Each reply stores its own number as the fileId, so the final
    // value 11 tells which one was applied.
    const int replies[] = {11, 10};
    for (int sn : replies) {
        if (sn != t.getSn_Online())
            continue;  // what the dispatcher and the controller do
        t.clearFileList_Online();
        RecvWebDiskFile_c f;
        f.fileId = sn;
        t.addFile_Online(f);
    }
    QCOMPARE(t.getFileList_Online().size(), 1);
    QCOMPARE(t.getFileList_Online().first().fileId, qint64(11));
    QCOMPARE(t.getPath_Online(), QStringLiteral("/b"));

    // Command 420: project listing first, then result listing.
    t.setSn_Offline(20);
    t.setSn_OfflineResult(21);
    // Both project listings share one command, so the request number is what tells their replies
    // apart. Each is checked against its own slot, and a number in neither, such as 19, goes
    // nowhere.
    auto route = [&t](int sn) {
        if (sn == t.getSn_Offline())
            return 1;
        if (sn == t.getSn_OfflineResult())
            return 2;
        return 0;
    };
    QCOMPARE(route(20), 1);
    QCOMPARE(route(21), 2);
    QCOMPARE(route(19), 0);
    t.setSn_ProjectFileId(QStringLiteral("P7"), 30);
    QCOMPARE(t.getSn_ProjectFileId(), 30);
    QCOMPARE(t.getProjectNum_ProjectFileId(), QStringLiteral("P7"));
}

// The project disk and the result disk use the same path names with different ids. Each therefore
// has its own paths, files and request number, and a lookup in one must not see what the other
// holds.
void tst_ListTables::projectDisksKeepTheirOwnFolders()
{
    SkyDriveTable t;
    // Both disks have the project number as root: two records, two request numbers.
    t.addPath_Offline(QStringLiteral("P1"), 777, -1, 3);
    t.addPath_OfflineResult(QStringLiteral("P1"), 900, -1, 4);
    t.setSn_ProjectFileId(QStringLiteral("P1"), 30);
    t.setSn_ProjectResultFileId(QStringLiteral("P1"), 31);
    QCOMPARE(t.getSn_ProjectFileId(), 30);
    QCOMPARE(t.getSn_ProjectResultFileId(), 31);
    QCOMPARE(t.getProjectNum_ProjectResultFileId(), QStringLiteral("P1"));
    QCOMPARE(t.getPathByName_Offline(QStringLiteral("P1")).id, qint64(777));
    QCOMPARE(t.getPathByName_OfflineResult(QStringLiteral("P1")).farmId, 4);
    // 777 is the root's id on the project disk. On the result disk the same root is 900, so 777 is
    // unknown there and the lookup returns a record with id -1.
    QCOMPARE(t.getPathById_OfflineResult(777).id, qint64(-1));
    // A folder listed again under a new id is found by the new id only.
    t.addPaths_Offline({SkyDrivePath_c{QStringLiteral("P1/a"), 10, 0, 3}, SkyDrivePath_c{QStringLiteral("P1/a/b"), 11, 0, 3}});
    // Paths are the key on this disk, so P1/a moves from id 10 to id 12 instead of getting a
    // second record. The old id has to stop working, or a reply that names it would still lead to
    // the folder.
    t.addPath_Offline(QStringLiteral("P1/a"), 12, 0, 3);
    QCOMPARE(t.getPathById_Offline(10).id, qint64(-1));
    QCOMPARE(t.getPathById_Offline(12).path, QStringLiteral("P1/a"));
    QCOMPARE(t.getPathByName_Offline(QStringLiteral("P1/a")).id, qint64(12));
    // Folders below a path go, the others stay findable.
    t.removePathsUnder_Offline(QStringLiteral("P1/a/"));
    QCOMPARE(t.getPathById_Offline(11).id, qint64(-1));
    QCOMPARE(t.getPathById_Offline(12).path, QStringLiteral("P1/a"));
    QCOMPARE(t.getPathById_Offline(777).path, QStringLiteral("P1"));
    // A whole listing replaces the entries of its own disk only.
    RecvWebDiskFile_c f;
    f.fileId = 5;
    t.replaceFileList_Offline({f});
    // Replacing the whole listing keeps entries as given, even two with the same fileId. Adding
    // files one at a time behaves differently, as skyDriveLists shows: there a repeated fileId
    // replaces the earlier entry.
    t.replaceFileList_OfflineResult({f, f});
    QCOMPARE(t.getFileList_Offline().size(), 1);
    QCOMPARE(t.getFileList_OfflineResult().size(), 2);
    RecvWebDiskFile_c found;
    QVERIFY(t.getFile_OfflineResult(5, 0, found));
    t.clearUserData();
    QVERIFY(t.getFileList_OfflineResult().isEmpty());
    QCOMPARE(t.getPathByName_OfflineResult(QStringLiteral("P1")).id, qint64(-1));
    QCOMPARE(t.getSn_ProjectResultFileId(), -1);
}

// The project disks find folders by path (an id by its first record): a listing's folder that
// carries the id of the folder listed or of its parent takes neither one's place.
void tst_ListTables::projectDiskFolderNamedByItsChildStaysFound()
{
    SkyDriveTable t;
    using Add = void (SkyDriveTable::*)(const QList<SkyDrivePath_c> &);
    using ByName = SkyDrivePath_c (SkyDriveTable::*)(QString);
    using ById = SkyDrivePath_c (SkyDriveTable::*)(qint64);
    const struct { Add add; ByName byName; ById byId; } disks[] = {
        {&SkyDriveTable::addPaths_Offline, &SkyDriveTable::getPathByName_Offline, &SkyDriveTable::getPathById_Offline},
        {&SkyDriveTable::addPaths_OfflineResult, &SkyDriveTable::getPathByName_OfflineResult,
         &SkyDriveTable::getPathById_OfflineResult}};
    for (const auto &disk : disks) {
        (t.*disk.add)({SkyDrivePath_c{QStringLiteral("P1"), 777, -1, 3}, SkyDrivePath_c{QStringLiteral("P1/a"), 10, 0, 3}});
        (t.*disk.add)({SkyDrivePath_c{QStringLiteral("P1/a/self"), 10, 0, 3}, SkyDrivePath_c{QStringLiteral("P1/a/up"), 777, 0, 3}});
        QCOMPARE((t.*disk.byName)(QStringLiteral("P1/a")).id, qint64(10));
        QCOMPARE((t.*disk.byName)(QStringLiteral("P1")).id, qint64(777));
        QCOMPARE((t.*disk.byId)(10).path, QStringLiteral("P1/a"));
        QCOMPARE((t.*disk.byId)(777).path, QStringLiteral("P1"));
    }
}

// Adding a file whose fileId is already listed does not lengthen the list: the old entry goes and
// the new one is put at the end. After files 1, 2 and 3, adding 1 again leaves three entries with
// "renamed" last.
void tst_ListTables::skyDriveLists()
{
    SkyDriveTable t;
    for (int i = 1; i <= 3; ++i) {
        RecvWebDiskFile_c f;
        f.fileId = i;
        f.fileOrDir = 0;
        f.name = QStringLiteral("f%1").arg(i);
        t.addFile_Online(f);
    }
    RecvWebDiskFile_c again;
    again.fileId = 1;
    again.name = QStringLiteral("renamed");
    t.addFile_Online(again);
    const QList<RecvWebDiskFile_c> list = t.getFileList_Online();
    QCOMPARE(list.size(), 3);
    QCOMPARE(list.last().name, QStringLiteral("renamed"));
    RecvWebDiskFile_c out;
    QVERIFY(t.getFile_Online(1, 0, -1, out));
    // A lookup must match fileOrDir as well as the id. File 1 is held with 0, so asking for 1
    // finds nothing although the id exists.
    QVERIFY(!t.getFile_Online(1, 1, -1, out));
    RecvWebDiskFile_c big;
    big.fileId = 5000000000LL;
    big.fileOrDir = 1;
    t.addFile_Offline(big);
    QVERIFY(t.getFile_Offline(5000000000LL, 1, out));
    QCOMPARE(out.fileId, qint64(5000000000LL));
}

// The online disk identifies a folder by id and farm together, while the project disk identifies
// it by path. The same kind of call can therefore add a record on one and replace one on the
// other.
void tst_ListTables::skyDrivePathsAndRecycle()
{
    SkyDriveTable t;
    t.addPath_Online(QStringLiteral("/a"), 5000000000LL, 1, 3);
    t.addPath_Online(QStringLiteral("/a"), 5000000000LL, 1, 4);  // same id, other farm: both kept
    t.addPath_Online(QStringLiteral("/a2"), 5000000000LL, 1, 3);  // same id and farm: replaced in place
    QCOMPARE(t.getPathById_Online(5000000000LL, 3).path, QStringLiteral("/a2"));
    QCOMPARE(t.getPathById_Online(5000000000LL, 4).path, QStringLiteral("/a"));
    QCOMPARE(t.getPathByName_Online(QStringLiteral("/never")).id, qint64(-1));
    QCOMPARE(t.getPathByName_Online(QStringLiteral("/never")).farmId, -1);

    t.addPath_Offline(QStringLiteral("/p"), 1, 0, 3);
    // On the project disk this replaces the record for "/p" although id and farm are both new. Id
    // 1 is then unknown, and its lookup gives an empty path.
    t.addPath_Offline(QStringLiteral("/p"), 2, -1, 4);  // keyed by path
    QCOMPARE(t.getPathByName_Offline(QStringLiteral("/p")).id, qint64(2));
    QCOMPARE(t.getPathById_Offline(1).path, QString());

    RecvRecycleList_c a, b;
    a.fileId = 1;
    a.restoreSn = 57;
    b.fileId = 2;
    b.deleteSn = 58;
    t.addRecycleList({a, b});
    RecvRecycleList_c a2;
    // Each call to addRecycleList replaces the whole list, but an entry with the same fileId takes
    // over the request numbers already held. File 1 keeps 57, so the answer to a pending restore
    // is still matched; file 2 is not in the new list, and its number 58 is dropped with it.
    a2.fileId = 1;  // arrives with no numbers of its own
    t.addRecycleList({a2});
    QCOMPARE(t.getRecycleList().size(), 1);
    QCOMPARE(t.getRecycleList().first().restoreSn, 57);
    QCOMPARE(t.getFileIdFromSn_RestoreRecycle(57), qint64(1));
    QCOMPARE(t.getFileIdFromSn_DeleteRecycle(58), qint64(-1));  // its entry is gone
}

// Orders are matched by TRANS_ID, and local ids only grow. An order that stays on the page keeps
// its id through a refresh, and one that left and returns is treated as new. An id held from an
// earlier page can thus point to the same order or to none, but not to a different one.
void tst_ListTables::orderMerge()
{
    OrderTable t;
    t.parseOrderList_Online(rowsReply({order(QStringLiteral("A")), order(QStringLiteral("B"))}));
    const QList<OrderMsg_c> first = t.getOrderList_Online();
    QCOMPARE(first.size(), 2);
    QCOMPARE(t.page_Online, 2);
    QCOMPARE(t.total_Online, qint64(77));
    const int idB = first.at(1).id;
    QVERIFY(first.at(0).id > 0 && idB > first.at(0).id);

    t.parseOrderList_Online(rowsReply({order(QStringLiteral("C")), order(QStringLiteral("B"))}));
    const QList<OrderMsg_c> second = t.getOrderList_Online();
    QCOMPARE(second.size(), 2);
    QCOMPARE(second.at(0).TRANS_ID, QStringLiteral("C"));  // reply order, no sorting
    QVERIFY(second.at(0).id > idB);
    QCOMPARE(second.at(1).id, idB);
    // A's number comes back: a new id, not its old one.
    t.parseOrderList_Online(rowsReply({order(QStringLiteral("A"))}));
    QVERIFY(t.getOrderList_Online().first().id > second.at(0).id);
    QCOMPARE(t.getOrder_Online(-7).id, -1);

    // With no rows the order list is emptied, and the page number is taken all the same.
    t.parseOrderList_Online(QJsonObject{{QStringLiteral("page"), 9}});
    QVERIFY(t.getOrderList_Online().isEmpty());
    QCOMPARE(t.page_Online, 9);
}

// Covers how replies about a project's orders are matched, and what a refresh does to numbers
// still waiting. The detail number of an order does not survive a refresh, unlike the cancel and
// preview numbers of a sub-job.
void tst_ListTables::orderStaleReplyNumbers()
{
    OrderTable t;
    QCOMPARE(t.getSn_OrderList_Online(), -1);
    QCOMPARE(t.getSn_OrderList_Offline(), -1);
    QCOMPARE(t.getSn_Rerender(), -1);
    t.parseOrderList_Offline(rowsReply({order(QStringLiteral("X")), order(QStringLiteral("Y"))}));
    const int idX = t.getOrderList_Offline().first().id;
    // These rows use stage 3 and the table has no database, so the progress of 100 is not worked
    // out from stored files.
    for (const OrderMsg_c &o : t.getOrderList_Offline())
        QCOMPARE(o.uploadProgress, 100);
    t.setSn_OrderDetail_Offline(idX, 500);
    QCOMPARE(t.getOrderIDFromSn_OrderDetail_Offline(500), idX);
    // A refresh between the detail request and its reply resets the number: the reply is dropped.
    t.parseOrderList_Offline(rowsReply({order(QStringLiteral("X"))}));
    QCOMPARE(t.getOrderList_Offline().first().id, idX);
    QCOMPARE(t.getOrderIDFromSn_OrderDetail_Offline(500), -1);

    // getOrder_Offline hands out a copy. Changing its detailSn affects the current order once the
    // copy is stored there, and that record is separate from the rows of either list.
    OrderMsg_c current = t.getOrder_Offline(idX);
    current.detailSn = 600;
    t.setCurrentOrder_Online(current);
    QCOMPARE(t.getCurrentOrder_Online().detailSn, 600);
    t.setSn_Rerender(700, QStringLiteral("P1"), QStringLiteral("X"));
    QCOMPARE(t.getSn_Rerender(), 700);
    QCOMPARE(t.getProjectNum_Rerender(), QStringLiteral("P1"));
    QCOMPARE(t.getOrderNum_Rerender(), QStringLiteral("X"));
}

// The percentage is by size, not by number of files. Statuses 4 and 6 count as complete, a file
// with status 3 counts with its full size here, and one with status 1 adds nothing. For sizes 30,
// 3 and 67 that is (30 + 3) / 100, or 33. In the first row the sum is 100 of 100, but one file is
// not complete yet, so the result is held at 99. An order with no files gives 0 and must not
// divide by the total.
void tst_ListTables::orderProgress_data()
{
    QTest::addColumn<QList<qint64>>("sizes");
    QTest::addColumn<QList<int>>("statuses");
    QTest::addColumn<int>("percent");
    QTest::newRow("50 done, 50 in progress: 99") << QList<qint64>{50, 50} << QList<int>{4, 3} << 99;
    QTest::newRow("all complete: 100") << QList<qint64>{50, 50} << QList<int>{4, 6} << 100;
    QTest::newRow("nothing: 0") << QList<qint64>{} << QList<int>{} << 0;
    QTest::newRow("30 done, 3 running of 100: 33") << QList<qint64>{30, 3, 67} << QList<int>{4, 3, 1} << 33;
}

void tst_ListTables::orderProgress()
{
    QFETCH(QList<qint64>, sizes);
    QFETCH(QList<int>, statuses);
    QFETCH(int, percent);
    // Declared before the database, so it is destroyed after it: the database file lies below this
    // object's root.
    TempEnv env;
    DataBase db(env.root() + QStringLiteral("/qd4_2.db"));
    FileIDTable ids;
    FileUploadTable uploads(&ids);
    uploads.setDataBase(&db);
    uploads.setUserName(QStringLiteral("u"));
    // Each file is written to the database, and those with status 3 are also put in the upload
    // table. The order table needs both sources, the stored rows for sizes and finished files and
    // the upload table for what is in progress.
    for (int i = 0; i < sizes.size(); ++i) {
        const FileUploadMsg_c m = makeUpload(QStringLiteral("u"), QStringLiteral("T1"), QString(),
                                             QStringLiteral("f%1").arg(i), statuses.at(i), i, 1, sizes.at(i));
        db.saveUploadFileInfo(m);
        if (m.status == 3)
            uploads.addMsg_init(m);  // the window counts a file in the farm's check in full
    }
    OrderTable t;
    t.setDataBase(&db);
    t.setUserName(QStringLiteral("u"));
    t.setFileUploadTable(&uploads);
    QCOMPARE(t.getUploadProgress(QStringLiteral("T1")), percent);
    // The total size covers files of all statuses, so the last data row gives 30 + 3 + 67 = 100
    // although 33 of it has been sent.
    qint64 total = 0;
    for (qint64 s : sizes)
        total += s;
    QCOMPARE(t.getUploadTotalSize(QStringLiteral("T1")), total);
}

// Stage, status and result together decide the progress. Stage 1 gives 0 and stage 3 gives 100. In
// stage 2, status 2 lets the result choose between 100 for result 1 and 0 for result 2, while
// status 3 computes the progress from the stored files.
void tst_ListTables::orderStageProgress_data()
{
    QTest::addColumn<int>("stage");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("progress");
    QTest::newRow("stage 2, status 2, result 2") << 2 << 2 << 2 << 0;
    QTest::newRow("stage 2, status 2, result 1") << 2 << 2 << 1 << 100;
    QTest::newRow("stage 2, status 3: computed") << 2 << 3 << 0 << 33;
    QTest::newRow("stage 1") << 1 << 0 << 0 << 0;
    QTest::newRow("stage 3") << 3 << 0 << 0 << 100;
}

void tst_ListTables::orderStageProgress()
{
    QFETCH(int, stage);
    QFETCH(int, status);
    QFETCH(int, result);
    QFETCH(int, progress);
    TempEnv env;
    DataBase db(env.root() + QStringLiteral("/qd4_2.db"));
    // The stored sizes are 33 complete and 67 not complete, so a computed progress is 33. That
    // differs from the fixed values 0 and 100, which makes it clear which path a data row took.
    db.saveUploadFileInfo(makeUpload(QStringLiteral("u"), QStringLiteral("T1"), QString(), QStringLiteral("a"), 4, 1, 1, 33));
    db.saveUploadFileInfo(makeUpload(QStringLiteral("u"), QStringLiteral("T1"), QString(), QStringLiteral("b"), 1, 2, 1, 67));
    OrderTable t;
    t.setDataBase(&db);
    t.setUserName(QStringLiteral("u"));
    t.parseOrderList_Online(rowsReply({order(QStringLiteral("T1"), stage, status, result)}));
    QCOMPARE(t.getOrderList_Online().first().uploadProgress, progress);
}

// Orders from the plugin carry no number that could tell them apart, so recvDataFromPlugin gives
// each a local id and returns it. A commit number is stored under that id, and the reply's number
// leads back to it. Setting one for an unknown id is ignored, so 102 is not found.
void tst_ListTables::pluginOrders()
{
    OrderTable t;
    const int a = t.recvDataFromPlugin(OrderMsg_c());
    const int b = t.recvDataFromPlugin(OrderMsg_c());
    QVERIFY(a != b);
    t.setSn_CommitOrder(a, 100);
    t.setSn_CommitOrder(b, 101);
    t.setSn_CommitOrder(-3, 102);
    QCOMPARE(t.getOrderIDFromSn_CommitOrder(100), a);
    QCOMPARE(t.getOrderIDFromSn_CommitOrder(101), b);
    QCOMPARE(t.getOrderIDFromSn_CommitOrder(102), -1);
}

// The completed list loads from the database in portions, newest first, and loads again when
// deletions leave it short. Counting the signals shows that a window following them sees each row
// appear and disappear once.
void tst_ListTables::completedList()
{
    TempEnv env;
    DataBase db(env.root() + QStringLiteral("/qd4_2.db"));
    TablesProcess tables;
    tables.setDataBase(&db);
    TransCompleteTable *t = tables.m_pTransCompleteTable;
    t->setUserName(QStringLiteral("u"));
    for (int i = 0; i < 35; ++i) {
        TransCompleteMsg_c m;
        m.username = QStringLiteral("u");
        m.localpath = QStringLiteral("/f%1").arg(i);
        m.status = QStringLiteral("上传完成");
        // The seconds are padded to two digits, so sorting the times as text gives the same order
        // as sorting them as times. /f34 is the newest and /f0 the oldest.
        m.completetime = QStringLiteral("2016-01-01 00:00:%1").arg(i, 2, 10, QLatin1Char('0'));
        db.saveTransCompleteInfo(m);
    }
    QSignalSpy appended(t, &TransCompleteTable::recvNewData_append);
    QSignalSpy removed(t, &TransCompleteTable::transCompleteRemoved);
    t->readFromDataBase();  // same thread: answered at once
    QCOMPARE(appended.count(), 20);
    QCOMPARE(t->getMsgList().first().localpath, QStringLiteral("/f34"));
    // The first load brought /f34 down to /f15, and this adds the ten from /f14 to /f5. Five rows,
    // /f4 to /f0, are still just in the database.
    t->slotGetMore(30);
    QCOMPARE(appended.count(), 30);

    // Deleting until 9 remain reloads the newest 20; those still held are skipped.
    const QList<TransCompleteMsg_c> held = t->getMsgList();
    for (int i = 0; i < 21; ++i)
        QVERIFY(t->deleteMsg(held.at(i).localId));
    // An unknown id returns false and emits nothing, which is why the count of removals stays at
    // 21.
    QVERIFY(!t->deleteMsg(-9));
    QCOMPARE(removed.count(), 21);
    // The 21 newest rows were deleted, so the database holds 14, /f13 to /f0. The reload reads
    // them all but adds five, since nine are in the list already. Without that check those nine
    // would be shown twice.
    QCOMPARE(t->getMsgList().size(), 9 + 5);  // rows 0..4 never loaded before
    // Clearing emits one removal for each of the 14 rows and also deletes them from the database,
    // so they do not come back at the next load.
    t->slotClearAll();
    QCOMPARE(removed.count(), 21 + 14);
    QVERIFY(db.readTransCompleteInfo(QStringLiteral("u"), 100, 0).isEmpty());

    // A finished upload without a local id gets one; a download keeps its own.
    QSignalSpy inserted(t, &TransCompleteTable::recvNewData_insert);
    FileUploadMsg_c up;
    // The table fills in what the finished transfer leaves open. An upload left at its default
    // gets a positive local id, while the download keeps even the -1 it arrives with; its status
    // text is set here too.
    t->recvNewDataFromUpload(up);
    FileDownloadMsg_c down;
    down.localId = -1;
    t->recvNewDataFromDownload(down);
    QCOMPARE(inserted.count(), 2);
    QVERIFY(inserted.at(0).at(0).value<TransCompleteMsg_c>().localId > 0);
    QCOMPARE(inserted.at(1).at(0).value<TransCompleteMsg_c>().localId, -1);
    QCOMPARE(inserted.at(1).at(0).value<TransCompleteMsg_c>().status, QStringLiteral("下载完成"));
}

// Ids come from a counter shared by all FileIDTable objects and are not given out again after
// removal. A stale id therefore cannot match another table's entry or a later one. An unknown id
// is reported by a record with id -1.
void tst_ListTables::idTable()
{
    FileIDTable t;
    const int a = t.addId(2);
    const int b = t.addId(0);
    QCOMPARE(b, a + 1);
    QCOMPARE(t.getType(b).type, 0);
    QCOMPARE(t.getType(-4).id, -1);
    QVERIFY(!t.contains(-4));
    QVERIFY(t.removeId(a));
    QVERIFY(t.addId(4) > b);  // never reused
    FileIDTable other;
    QVERIFY(other.addId(1) > b);  // one counter for the process
}

// Logging in as another user must leave nothing of the previous one behind, neither rows nor the
// numbers of requests still waiting. A number left over would let a late reply for alice fill
// bob's lists.
void tst_ListTables::userChangeClearsEveryList()
{
    TempEnv env;
    DataBase db(env.root() + QStringLiteral("/qd4_2.db"));
    TablesProcess tables;
    tables.setDataBase(&db);
    RecvLogin_c alice;
    alice.nickname = QStringLiteral("alice");
    alice.user_type = 2;
    alice.user_id = 5000000000LL;
    tables.setLoginUser(alice);
    QCOMPARE(tables.m_pOrderTable->getUserId(), qint64(5000000000LL));

    // Gives the order, sub-job, project, web disk and queue tables something to lose, with request
    // numbers and a visited path as well, so that the checks after the switch mean something.
    tables.m_pOrderTable->parseOrderList_Online(rowsReply({order(QStringLiteral("A"))}));
    tables.m_pOrderTable->setSn_OrderList_Online(5);
    tables.m_pSubJobTable->parseSubJobList_Online(rowsReply({subJob(1, 1)}));
    tables.m_pSubJobTable->setSn_SubJobList_Online(6);
    tables.m_pProjectTable->parseProjectList(rowsReply({project(QStringLiteral("P1"), 2)}));
    RecvWebDiskFile_c f;
    tables.m_pSkyDriveTable->addFile_Online(f);
    tables.m_pSkyDriveTable->addPath_Online(QStringLiteral("/a"), 1, 0, 1);
    tables.m_pSkyDriveTable->setSn_Online(7);
    tables.m_pRendingOrderTable->parseRendingOrderList(rowsReply({QJsonObject{{QStringLiteral("id"), 1}}}));

    // The same user again (a reconnection) keeps the lists.
    tables.setLoginUser(alice);
    QCOMPARE(tables.m_pOrderTable->getOrderList_Online().size(), 1);

    RecvLogin_c bob;
    bob.nickname = QStringLiteral("bob");
    tables.setLoginUser(bob);
    QVERIFY(tables.m_pOrderTable->getOrderList_Online().isEmpty());
    QCOMPARE(tables.m_pOrderTable->getSn_OrderList_Online(), -1);
    QVERIFY(tables.m_pSubJobTable->getSubJobList_Online().isEmpty());
    QCOMPARE(tables.m_pSubJobTable->getSn_SubJobList_Online(), -1);
    QVERIFY(tables.m_pProjectTable->getProjectList().isEmpty());
    // P1 was marked ended by its status 2. An empty project list would not remove that mark, as
    // projectMergeAndEnded shows, so this checks that the switch clears it separately.
    QVERIFY(!tables.m_pProjectTable->isProjectEnd(QStringLiteral("P1")));
    QVERIFY(tables.m_pSkyDriveTable->getFileList_Online().isEmpty());
    QCOMPARE(tables.m_pSkyDriveTable->getPathById_Online(1, 1).id, qint64(-1));
    QCOMPARE(tables.m_pSkyDriveTable->getSn_Online(), -1);
    QVERIFY(tables.m_pRendingOrderTable->getRendingOrderList().isEmpty());

    // clearTables empties the lists on request, with bob still logged in, so it does not depend on
    // a change of user.
    tables.m_pOrderTable->parseOrderList_Online(rowsReply({order(QStringLiteral("B"))}));
    tables.clearTables();
    QVERIFY(tables.m_pOrderTable->getOrderList_Online().isEmpty());
}

// The guiless main creates a QCoreApplication, so the tests run without a display. The moc output
// is included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_ListTables)
#include "tst_ListTables.moc"
