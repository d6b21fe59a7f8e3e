// The store on real SQLite files: schema and migration, and every store operation as
// (rows before, call, rows after), read back through an independent connection.

#include "DataBase.h"
#include "ModelTestKit.h"
#include "TempEnv.h"

#include <QFile>
#include <QSqlError>
#include <QThread>
#include <QtTest>

#include <memory>

#include <functional>

using StoreCall = std::function<void(DataBase &)>;
// QTest keeps the values of a data row through Qt's meta-type system, so the std::function needs
// this declaration before addColumn and QFETCH can carry it.
Q_DECLARE_METATYPE(StoreCall)

namespace {

// Order matters: the list is compared as a whole with the table's columns, both for a new file and
// for a migrated one. The last five, from uploadFileId on, are absent from the old table in
// migrationKeepsOldRows(), so a migration has to append them in this order.
const QStringList kUploadColumns = {
    QStringLiteral("username"), QStringLiteral("localpath"), QStringLiteral("uploadpath"),
    QStringLiteral("filename"), QStringLiteral("hash"), QStringLiteral("filesize"),
    QStringLiteral("ordernum"), QStringLiteral("projectnum"), QStringLiteral("numtype"),
    QStringLiteral("status"), QStringLiteral("createtime"), QStringLiteral("completetime"),
    QStringLiteral("uploadFileId"), QStringLiteral("storageFileId"), QStringLiteral("farmId"),
    QStringLiteral("error"), QStringLiteral("filemtime")};
// The same rule as for uploads: farmId and error come last because the old table lacks them and
// the migration adds them behind the existing columns.
const QStringList kDownloadColumns = {
    QStringLiteral("username"), QStringLiteral("localpath"), QStringLiteral("id"),
    QStringLiteral("filename"), QStringLiteral("hash"), QStringLiteral("filesize"),
    QStringLiteral("status"), QStringLiteral("createtime"), QStringLiteral("completetime"),
    QStringLiteral("type"), QStringLiteral("onoroff"), QStringLiteral("farmId"),
    QStringLiteral("error")};

// Every row of the select as its columns joined by "|" (NULL for SQL NULL), sorted.
QStringList joinedRows(Probe &p, const QString &select)
{
    QStringList out;
    for (const QVariantList &r : p.rows(select)) {
        QStringList parts;
        // SQL NULL is spelled out so that a column never written differs from one holding an empty
        // text, which leaves nothing between its bars.
        for (const QVariant &v : r)
            parts << (v.isNull() ? QStringLiteral("NULL") : v.toString());
        out << parts.join(QLatin1Char('|'));
    }
    // The selects passed in have no "order by", so the rows are sorted here to make a comparison
    // independent of the order SQLite returns them in.
    out.sort();
    return out;
}

// "user|order|project|uploadpath|status|farm" of every upload row, sorted.
QStringList uploadRows(Probe &p)
{
    // An order upload without a project number shows two bars in a row: user u, order O1, path a,
    // status 1, farm 3 becomes "u|O1||a|1|3".
    return joinedRows(p, QStringLiteral(
        "select username, ordernum, projectnum, uploadpath, status, farmId from uploadfile"));
}

// "user|localpath|id|onoroff|farm|status|error" of every download row, sorted; status stands after
// the farm here, unlike in the download table itself.
QStringList downloadRows(Probe &p)
{
    return joinedRows(p, QStringLiteral(
        "select username, localpath, id, onoroff, farmId, status, error from downloadfile"));
}

// 32 hex digits, the form in which an older client's login column is still accepted as it stands
// (see savedLoginColumnForms).
const QString kDigest = QStringLiteral("0123456789abcdef0123456789abcdef");

} // namespace

// Drives a DataBase on a fresh SQLite file per test and checks the outcome through a Probe, which
// has its own connection and so sees what was committed, not what the store believes it wrote.
// Table-driven tests put the rows before, a StoreCall and the expected rows into a data function;
// the test of the same name saves the first, runs the second and compares the third with
// uploadRows() or downloadRows(). init() and cleanup() give each run its own environment, so no
// test depends on rows left by another.
class tst_DataBase : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { quietStoreLog(); }
    // QTest runs init() and cleanup() around every test function, and around every data row of a
    // table-driven one, so each row also starts without a database file.
    void init();
    void cleanup();

    void schemaOfNewFile();
    void migrationKeepsOldRows();
    void secondStartChangesNothing();

    // QTest pairs a slot with its "_data" slot by name; renaming one without the other leaves the
    // test without its rows.
    void uploadStore_data();
    void uploadStore();
    void uploadReads();
    void orderUploadState_data();
    void orderUploadState();
    void uploadSums();
    void uselessFiles_data();
    void uselessFiles();
    void uselessZipFiles();
    void leftoverQueriesFailSafe();
    void completedUploadListedOnce();
    void batchCommits_data();
    void batchCommits();
    void statementsReboundPerRowAndThread();

    void downloadStore_data();
    void downloadStore();
    void downloadReads();
    void completedDownloadCountedOnce();

    void completedStore();

    void savedLoginIsProtected();
    void savedLoginReplacedInOneTransaction();
    void savedLoginColumnForms_data();
    void savedLoginColumnForms();

    void awkwardTextsRoundTrip_data();
    void awkwardTextsRoundTrip();

    void damageToldFromDiskTrouble_data();
    void damageToldFromDiskTrouble();

private:
    // Created in init() and deleted in cleanup(); valid only between the two.
    TempEnv *m_env = nullptr;
    // Path of the database inside the current environment. The file itself does not exist until a
    // test opens a DataBase or a Probe on it.
    QString m_file;
};

// The path has to match the one DataBase picks by default, which schemaOfNewFile() checks; the
// other tests pass it explicitly.
void tst_DataBase::init()
{
    m_env = new TempEnv;
    m_file = m_env->dataHome() + QStringLiteral("/Korvane/qd4_2.db");
}

// QTest calls this after a failed check too. The stores and probes are locals of the test
// functions, so their connections are gone by the time the environment is removed.
void tst_DataBase::cleanup()
{
    delete m_env;
    m_env = nullptr;
}

void tst_DataBase::schemaOfNewFile()
{
    DataBase db;  // the default file in the data folder
    // Ties the default constructor to m_file: if the default path changed, the probe below would
    // open a different file and find none of the tables.
    QCOMPARE(db.fileName(), m_file);
    QVERIFY(QFile::exists(m_file));
    Probe p(m_file);
    // The full list is compared, so a table too many fails just as a missing one does.
    QCOMPARE(p.tables(), (QStringList{QStringLiteral("downloadfile"), QStringLiteral("login"),
                                      QStringLiteral("recentlogin"), QStringLiteral("transcomplete"),
                                      QStringLiteral("uploadfile")}));
    QCOMPARE(p.columns(QStringLiteral("uploadfile")), kUploadColumns);
    QCOMPARE(p.columns(QStringLiteral("downloadfile")), kDownloadColumns);
    // Both login tables share one layout; a column added to one of them has to be added to the
    // other, or this list has to be split.
    const QStringList loginColumns = {QStringLiteral("username"), QStringLiteral("password"),
                                      QStringLiteral("autologin"), QStringLiteral("savepsw")};
    QCOMPARE(p.columns(QStringLiteral("login")), loginColumns);
    QCOMPARE(p.columns(QStringLiteral("recentlogin")), loginColumns);
    QCOMPARE(p.columns(QStringLiteral("transcomplete")),
             (QStringList{QStringLiteral("username"), QStringLiteral("filename"), QStringLiteral("filesize"),
                          QStringLiteral("localpath"), QStringLiteral("status"), QStringLiteral("completetime")}));
}

// Builds an old file by hand, opens it with the store and checks three things: the columns match
// those of a new file, the old rows survive with NULL in the added columns, and the reads turn
// those NULLs into the "unknown" values the callers expect.
void tst_DataBase::migrationKeepsOldRows()
{
    // SQLite creates a missing file but not a missing folder, and no DataBase has run yet that
    // could have made it.
    QDir().mkpath(QFileInfo(m_file).absolutePath());
    {
        // A file of an older client: the tables without the added columns, with rows.
        Probe old(m_file);
        // The first 12 of the 17 upload columns, with the primary key on user, order, project and
        // upload path. That key is what lets the later save replace the old row instead of adding
        // a second one.
        QVERIFY(old.exec(QStringLiteral(
            "create table uploadfile (username varchar, localpath varchar, uploadpath varchar, "
            "filename varchar, hash varchar, filesize bigint, ordernum varchar, projectnum varchar, "
            "numtype int, status int, createtime varchar, completetime varchar, "
            "primary key (username, ordernum, projectnum, uploadpath))")));
        QVERIFY(old.exec(QStringLiteral(
            "create table downloadfile (username varchar, localpath varchar, id bigint, filename varchar, "
            "hash varchar, filesize bigint, status int, createtime varchar, completetime varchar, "
            "type int, onoroff int, primary key (username, id, onoroff, localpath))")));
        // The values go in by position, so they follow the old column order: filesize 5, order O1,
        // empty project number, numtype 0, status 1.
        QVERIFY(old.exec(QStringLiteral("insert into uploadfile values ('u', '/l/a', 'a', 'a', '', 5, "
                                        "'O1', '', 0, 1, '2016-01-01 00:00:00', '')")));
        QVERIFY(old.exec(QStringLiteral("insert into downloadfile values ('u', '/d/a', 7, 'a', '', 5, 0, "
                                        "'2016-01-01 00:00:00', '', 1, 0)")));
    }
    // Opening the store is the migration. The old probe is closed by the end of its block, so the
    // schema change does not meet another open connection.
    DataBase db(m_file);
    Probe p(m_file);
    QCOMPARE(p.columns(QStringLiteral("uploadfile")), kUploadColumns);
    QCOMPARE(p.columns(QStringLiteral("downloadfile")), kDownloadColumns);
    // The added columns stay NULL in the file; the migration does not invent ids for old rows.
    QCOMPARE(p.count(QStringLiteral("select count(*) from uploadfile where uploadFileId is null and "
                                    "storageFileId is null and farmId is null and error is null")), 1);
    QCOMPARE(p.count(QStringLiteral("select count(*) from downloadfile where farmId is null and error is null")), 1);

    // Reading maps the NULLs: the ids become -1, while error and filemtime become 0. An id of 0
    // would look like a real farm or upload.
    const QList<FileUploadMsg_c> ups = db.readUploadFileInfo(QStringLiteral("u"), 10, 0);
    QCOMPARE(ups.size(), 1);
    QCOMPARE(ups.first().uploadFileId, qint64(-1));
    QCOMPARE(ups.first().farmId, -1);
    QCOMPARE(ups.first().error, 0);
    QCOMPARE(ups.first().filemtime, qint64(0));   // not known: its file is compared by size alone
    // The migrated table keeps what a new row records of its file.
    FileUploadMsg_c stamped = ups.first();
    stamped.filesize = 7;
    stamped.filemtime = 1700000000123LL;
    // User, order, project and path are unchanged, so this save overwrites the migrated row: size
    // 5 becomes 7 and the list read back still has one entry.
    QVERIFY(db.saveUploadFileInfo(stamped));
    const QList<FileUploadMsg_c> again = db.readUploadFileInfo(QStringLiteral("u"), 10, 0);
    QCOMPARE(again.size(), 1);
    QCOMPARE(again.first().filesize, qint64(7));
    QCOMPARE(again.first().filemtime, qint64(1700000000123LL));
    const QList<FileDownloadInfo_c> downs = db.readDownloadFileInfo(QStringLiteral("u"), 10, 0);
    QCOMPARE(downs.size(), 1);
    QCOMPARE(downs.first().error, 0);
    QCOMPARE(downs.first().farmId, -1);   // no farm yet, as for uploads
}

// The migration step has to notice that its columns are already there. Adding them again would
// fail in SQLite or change the column list, and rebuilding the table could lose the row saved by
// the first store.
void tst_DataBase::secondStartChangesNothing()
{
    {
        // The first store is closed at the end of the block, so the second one opens the file as a
        // restarted program would.
        DataBase first(m_file);
        first.saveUploadFileInfo(makeUpload(QStringLiteral("u"), QStringLiteral("O1"), QString(), QStringLiteral("a"), 1, 5, 3));
    }
    DataBase second(m_file);
    Probe p(m_file);
    QCOMPARE(p.columns(QStringLiteral("uploadfile")), kUploadColumns);
    QCOMPARE(uploadRows(p), QStringList{QStringLiteral("u|O1||a|1|3")});
}

// Each row gives the uploads to save first, one store call, and the table content expected
// afterwards as uploadRows() texts.
void tst_DataBase::uploadStore_data()
{
    QTest::addColumn<QList<FileUploadMsg_c>>("before");
    QTest::addColumn<StoreCall>("call");
    QTest::addColumn<QStringList>("after");

    const QString u = QStringLiteral("u");
    // One row for each way a statement can go too far: two rows of order O1 with different
    // statuses, two projects on different farms, and a row of user v on the same farm 12 with the
    // same status 7 as rows of u.
    const QList<FileUploadMsg_c> mixed = {
        makeUpload(u, QStringLiteral("O1"), QString(), QStringLiteral("a"), 1, 11, 12),
        makeUpload(u, QStringLiteral("O1"), QString(), QStringLiteral("b"), 7, 12, 12),
        makeUpload(u, QString(), QStringLiteral("P1"), QStringLiteral("c"), 7, 13, 12),
        makeUpload(u, QString(), QStringLiteral("P2"), QStringLiteral("d"), 2, 14, 5),
        makeUpload(QStringLiteral("v"), QStringLiteral("O9"), QString(), QStringLiteral("e"), 7, 15, 12),
    };
    // Same order as mixed, so all.at(i) is the text of mixed.at(i) and an expected result can be
    // written as the untouched entries plus the changed ones.
    const QStringList all = {QStringLiteral("u|O1||a|1|12"), QStringLiteral("u|O1||b|7|12"),
                             QStringLiteral("u||P1|c|7|12"), QStringLiteral("u||P2|d|2|5"),
                             QStringLiteral("v|O9||e|7|12")};

    // User, order, project and path are equal in both saves, so the second replaces the first:
    // status 1 and farm 3 become status 5 and farm 4.
    QTest::newRow("save twice, one row with the second values")
        << QList<FileUploadMsg_c>{makeUpload(u, QStringLiteral("O1"), QString(), QStringLiteral("a"), 1, 11, 3)}
        << StoreCall([u](DataBase &db) {
               db.saveUploadFileInfo(makeUpload(u, QStringLiteral("O1"), QString(), QStringLiteral("a"), 5, 11, 4));
           })
        << QStringList{QStringLiteral("u|O1||a|5|4")};
    // Order uploads a and b have an empty project number. A plain match on the empty text would
    // delete both, so an empty number has to be refused.
    QTest::newRow("empty project number deletes nothing")
        << mixed << StoreCall([u](DataBase &db) { db.deleteUploadFileByProject(u, QString()); }) << all;
    QTest::newRow("project number deletes that project")
        << mixed << StoreCall([u](DataBase &db) { db.deleteUploadFileByProject(u, QStringLiteral("P1")); })
        << QStringList{all.at(0), all.at(1), all.at(3), all.at(4)};
    // The mirror case: c and d belong to projects and have an empty order number, so matching on
    // it would delete them.
    QTest::newRow("empty order number deletes nothing")
        << mixed << StoreCall([u](DataBase &db) { db.deleteUploadFileByOrder(u, QString()); }) << all;
    QTest::newRow("order number deletes that order of that user")
        << mixed << StoreCall([u](DataBase &db) { db.deleteUploadFileByOrder(u, QStringLiteral("O1")); })
        << QStringList(all.mid(2));
    // Path "x" exists in no row, so the record can only be matched by its id: upload-file id 12 on
    // farm 12 is row b.
    QTest::newRow("delete by upload-file id, kind and farm")
        << mixed << StoreCall([u](DataBase &db) {
               db.deleteUploadFile(u, makeUpload(u, QStringLiteral("O1"), QString(), QStringLiteral("x"), 1, 12, 12));
           })
        << QStringList{all.at(0), all.at(2), all.at(3), all.at(4)};
    // Id -1 means that no upload-file id is known. The delete then falls back to user, order,
    // project and path, which name row d.
    QTest::newRow("delete without upload-file id uses the key")
        << mixed << StoreCall([u](DataBase &db) {
               db.deleteUploadFile(u, makeUpload(u, QString(), QStringLiteral("P2"), QStringLiteral("d"), 2, -1, 5));
           })
        << QStringList{all.at(0), all.at(1), all.at(2), all.at(4)};
    // b and c match user, farm and old status and change. a is already at 1, d is on farm 5, and e
    // belongs to v although its farm and status match.
    QTest::newRow("farm 12, 7 -> 1, this user only")
        << mixed << StoreCall([u](DataBase &db) { db.changeFarmUploadStateToState(12, u, 7, 1); })
        << QStringList{QStringLiteral("u|O1||a|1|12"), QStringLiteral("u|O1||b|1|12"),
                       QStringLiteral("u||P1|c|1|12"), QStringLiteral("u||P2|d|2|5"),
                       QStringLiteral("v|O9||e|7|12")};
    // Within order O1 just b has status 7. Row a keeps its 1: the old status is a condition, not
    // only the order number.
    QTest::newRow("order 7 -> 4")
        << mixed << StoreCall([u](DataBase &db) { db.changeOrderUploadStateToState(QStringLiteral("O1"), u, 7, 4); })
        << QStringList{QStringLiteral("u|O1||a|1|12"), QStringLiteral("u|O1||b|4|12"),
                       all.at(2), all.at(3), all.at(4)};
    // The farm changes for both rows of the order whatever their status, and the statuses 1 and 7
    // stay as they were.
    QTest::newRow("order moves to a farm")
        << mixed << StoreCall([u](DataBase &db) { db.setOrderFarmid(u, QStringLiteral("O1"), 30); })
        << QStringList{QStringLiteral("u|O1||a|1|30"), QStringLiteral("u|O1||b|7|30"),
                       all.at(2), all.at(3), all.at(4)};
    // Starts from an empty table and saves three rows in one call, so each must get its own path:
    // f0, f1 and f2.
    QTest::newRow("batch of new rows")
        << QList<FileUploadMsg_c>{}
        << StoreCall([u](DataBase &db) {
               QList<FileUploadMsg_c> list;
               for (int i = 0; i < 3; ++i)
                   list << makeUpload(u, QStringLiteral("O2"), QString(), QStringLiteral("f%1").arg(i), 1, i, 2);
               db.saveUploadFilesInfo(list);
           })
        << QStringList{QStringLiteral("u|O2||f0|1|2"), QStringLiteral("u|O2||f1|1|2"), QStringLiteral("u|O2||f2|1|2")};
}

// Runs one data row: save the rows before, make the call, read the file back. The return values of
// the saves are not looked at here; a save that failed shows up as a missing row in the
// comparison.
void tst_DataBase::uploadStore()
{
    QFETCH(QList<FileUploadMsg_c>, before);
    QFETCH(StoreCall, call);
    QFETCH(QStringList, after);
    DataBase db(m_file);
    for (const FileUploadMsg_c &m : before)
        db.saveUploadFileInfo(m);
    call(db);
    Probe p(m_file);
    QStringList expected = after;
    expected.removeAll(QString());
    // uploadRows() returns sorted texts, so the expected ones are sorted the same way and the data
    // rows may list them in any order.
    expected.sort();
    QCOMPARE(uploadRows(p), expected);
}

// Pages, filters and single lookups on four rows of one order with statuses 1, 2, 4 and 6.
void tst_DataBase::uploadReads()
{
    DataBase db(m_file);
    const QString u = QStringLiteral("u");
    // Saved first but created a day after "early", so a read in insertion order would fail the
    // checks below.
    FileUploadMsg_c late = makeUpload(u, QStringLiteral("O1"), QString(), QStringLiteral("late"), 1, 3, 1);
    late.createtime = QStringLiteral("2016-01-02 00:00:00");
    FileUploadMsg_c early = makeUpload(u, QStringLiteral("O1"), QString(), QStringLiteral("early"), 2, 4, 1);
    early.createtime = QStringLiteral("2016-01-01 00:00:00");
    early.setHash(QStringLiteral("abc"));
    FileUploadMsg_c done = makeUpload(u, QStringLiteral("O1"), QString(), QStringLiteral("done"), 4, 5, 1);
    FileUploadMsg_c synced = makeUpload(u, QStringLiteral("O1"), QString(), QStringLiteral("synced"), 6, 6, 1);
    for (const FileUploadMsg_c &m : {late, early, done, synced})
        db.saveUploadFileInfo(m);

    // A limit of 10 and an offset of 0. Statuses 4 and 6 are left out, and the rest come oldest
    // first by createtime.
    const QList<FileUploadMsg_c> unfinished = db.readUploadFileInfo(u, 10, 0);
    QCOMPARE(unfinished.size(), 2);
    QCOMPARE(unfinished.at(0).uploadpath, QStringLiteral("early"));
    QCOMPARE(unfinished.at(0).hashText(), QStringLiteral("abc"));
    // The hash is held in a fixed 40 bytes whatever its length, so code needing the text has to
    // use hashText(), which gives back the three characters "abc".
    QCOMPARE(unfinished.at(0).hash.size(), 40);
    QCOMPARE(unfinished.at(1).uploadpath, QStringLiteral("late"));
    // One row from offset 1 is the second of the two unfinished rows, so the offset counts rows
    // after filtering and sorting.
    QCOMPARE(db.readUploadFileInfo(u, 1, 1).first().uploadpath, QStringLiteral("late"));

    // "early" has a hash and is passed over although it is older; "late" is the first row that
    // still needs one.
    QCOMPARE(db.readNoHashUploadFileInfo(u, 1, 0).uploadpath, QStringLiteral("late"));
    late.setHash(QStringLiteral("ffff"));
    db.saveUploadFileInfo(late);
    // Once "late" has its hash, "done" and "synced" are the rows without one. The row with status
    // 4 is skipped and the one with status 6 is returned, so the status filter here differs from
    // that of readUploadFileInfo().
    QCOMPARE(db.readNoHashUploadFileInfo(u, 1, 0).uploadpath, QStringLiteral("synced"));

    QCOMPARE(db.readUploadFileInfoByUploadId(4, 0, 1).uploadpath, QStringLiteral("early"));
    // The id and the farm still match "early", but with 1 in place of 0 the row must not be found;
    // the answer is then a record whose localId is -1.
    QCOMPARE(db.readUploadFileInfoByUploadId(4, 1, 1).localId, -1);
}

// The state sums up the row statuses of an order. No rows and nothing but status 1 both give 0, so
// a caller cannot tell these two apart by the state. A single unfinished row is enough to keep the
// order from 4: "4 4" gives 4, while "1 4" gives 2 and "3 4" gives 3.
void tst_DataBase::orderUploadState_data()
{
    QTest::addColumn<QList<int>>("statuses");
    QTest::addColumn<int>("state");
    QTest::newRow("no rows") << QList<int>{} << 0;
    QTest::newRow("1 1") << QList<int>{1, 1} << 0;
    QTest::newRow("1 2") << QList<int>{1, 2} << 1;
    QTest::newRow("1 4") << QList<int>{1, 4} << 2;
    QTest::newRow("4 4") << QList<int>{4, 4} << 4;
    QTest::newRow("4 6") << QList<int>{4, 6} << 3;
    QTest::newRow("3 4") << QList<int>{3, 4} << 3;
}

void tst_DataBase::orderUploadState()
{
    QFETCH(QList<int>, statuses);
    QFETCH(int, state);
    DataBase db(m_file);
    // The path carries the index, so rows of equal status do not replace each other under the same
    // key.
    for (int i = 0; i < statuses.size(); ++i)
        db.saveUploadFileInfo(makeUpload(QStringLiteral("u"), QStringLiteral("O1"), QString(),
                                         QStringLiteral("f%1").arg(i), statuses.at(i), i, 1));
    QCOMPARE(db.getOrderUploadState(QStringLiteral("u"), QStringLiteral("O1")), state);
}

void tst_DataBase::uploadSums()
{
    DataBase db(m_file);
    const int statuses[] = {4, 6, 2};
    // The sizes are 10, 20 and 30 for statuses 4, 6 and 2. The total is 60, and the completed part
    // is 10 + 20 = 30, so status 6 counts as complete as well.
    for (int i = 0; i < 3; ++i)
        db.saveUploadFileInfo(makeUpload(QStringLiteral("u"), QStringLiteral("O1"), QString(),
                                         QStringLiteral("f%1").arg(i), statuses[i], i, 1, (i + 1) * 10));
    const UploadSizeInfo info = db.getUploadSizeInfo(QStringLiteral("u"), QStringLiteral("O1"));
    QCOMPARE(info.totalSize, qint64(60));
    QCOMPARE(info.completeSize, qint64(30));
    QCOMPARE(info.orderNum, QStringLiteral("O1"));
    QCOMPARE(db.UploadProgressForOrder(QStringLiteral("u"), QStringLiteral("O1")), 0);
    // An order without rows has to read as size 0, not as an error or an unset value.
    QCOMPARE(db.getUploadSizeInfo(QStringLiteral("u"), QStringLiteral("none")).totalSize, qint64(0));
}

// Of the three paths a.max, b.max and c.max just b.max has an upload row. The expected count is 2
// while that upload still needs the file and 3 once it does not.
void tst_DataBase::uselessFiles_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("user");
    QTest::addColumn<int>("useless");
    QTest::newRow("uploading keeps it") << 2 << QStringLiteral("u") << 2;
    // The lookup goes by path across all users: a file one user no longer needs may still be
    // waiting in another user's upload.
    QTest::newRow("another user's upload keeps it") << 1 << QStringLiteral("other") << 2;
    QTest::newRow("complete frees it") << 4 << QStringLiteral("u") << 3;
}

void tst_DataBase::uselessFiles()
{
    QFETCH(int, status);
    QFETCH(QString, user);
    QFETCH(int, useless);
    DataBase db(m_file);
    FileUploadMsg_c m = makeUpload(user, QStringLiteral("O1"), QString(), QStringLiteral("b"), status, 1, 1);
    // makeUpload() takes no local path, and the local path is what getUselessFiles() matches on.
    m.localpath = QStringLiteral("/jobs/j/b.max");
    db.saveUploadFileInfo(m);
    const QList<QString> paths = {QStringLiteral("/jobs/j/a.max"), QStringLiteral("/jobs/j/b.max"),
                                  QStringLiteral("/jobs/j/c.max")};
    const QList<QString> result = db.getUselessFiles(paths);
    // The count together with a.max and c.max being present settles b.max: with 2 it was held
    // back, with 3 it was released.
    QCOMPARE(result.size(), useless);
    QVERIFY(result.contains(QStringLiteral("/jobs/j/a.max")));
    QVERIFY(result.contains(QStringLiteral("/jobs/j/c.max")));
}

// A zip is tied to an upload by its path alone: the folder names the farm and the file name the
// upload-file id. The row with id 3456 on farm 12 therefore protects 12/3456.zip and nothing else.
void tst_DataBase::uselessZipFiles()
{
    DataBase db(m_file);
    db.saveUploadFileInfo(makeUpload(QStringLiteral("u"), QStringLiteral("O1"), QString(), QStringLiteral("a"), 2, 3456, 12));
    const QList<QString> paths = {
        QStringLiteral("/zip/12/3456.zip"),        // unfinished upload: kept out
        QStringLiteral("C:\\zip\\12\\3456.zip"),   // either separator
        QStringLiteral("/zip/12/3457.zip"),        // nobody needs it
        QStringLiteral("/zip/13/3456.zip"),        // another farm
        QStringLiteral("/zip/12/notanumber.zip"),  // not one of the uploads
        QStringLiteral("3456.zip"),                // no farm folder: never reported
    };
    const QList<QString> useless = db.getUselessZipFiles(paths);
    // The result keeps the order of the paths passed in, and this comparison depends on it.
    QCOMPARE(useless, (QList<QString>{QStringLiteral("/zip/12/3457.zip"), QStringLiteral("/zip/13/3456.zip"),
                                      QStringLiteral("/zip/12/notanumber.zip")}));
    // The same key with status 4 replaces the unfinished row, so the zip that was held back above
    // is now reported.
    db.saveUploadFileInfo(makeUpload(QStringLiteral("u"), QStringLiteral("O1"), QString(), QStringLiteral("a"), 4, 3456, 12));
    QVERIFY(db.getUselessZipFiles({QStringLiteral("/zip/12/3456.zip")}).contains(QStringLiteral("/zip/12/3456.zip")));
}

// The results of both queries are taken as files that may be deleted. If a failed query were read
// as "no upload uses this file", every path would be reported, so a failure has to return an empty
// list.
void tst_DataBase::leftoverQueriesFailSafe()
{
    // The store opens first and creates its tables; dropping one afterwards makes its later
    // statements fail while the connection itself stays good.
    DataBase db(m_file);
    {
        Probe p(m_file);
        QVERIFY(p.exec(QStringLiteral("drop table uploadfile")));
    }
    // The queries cannot run: nothing may be reported as deletable.
    QVERIFY(db.getUselessFiles({QStringLiteral("/jobs/j/a.max")}).isEmpty());
    QVERIFY(db.getUselessZipFiles({QStringLiteral("/zip/1/2.zip")}).isEmpty());
}

// An entry in transcomplete belongs to the step into the completed status, not to each save of a
// completed row. The sizes tell the uploads apart in that table: 9 for a, 5 for c and 7 for d.
void tst_DataBase::completedUploadListedOnce()
{
    DataBase db(m_file);
    FileUploadMsg_c m = makeUpload(QStringLiteral("u"), QStringLiteral("O1"), QString(), QStringLiteral("a"), 4, 1, 1, 9);
    m.completetime = QStringLiteral("2016-01-01 10:00:00");
    db.saveUploadFileInfo(m);
    // The row in the file is already complete when this second save comes, so it must not add
    // another entry.
    db.saveUploadFileInfo(m);
    FileUploadMsg_c batchDone = makeUpload(QStringLiteral("u"), QStringLiteral("O1"), QString(), QStringLiteral("b"), 4, 2, 1);
    db.saveUploadFilesInfo({batchDone});
    // Saved on its way (waiting, then sending) and then complete: listed once it completes. A
    // row that went on to rendering is complete already: saving it as complete lists nothing.
    FileUploadMsg_c onItsWay = makeUpload(QStringLiteral("u"), QStringLiteral("O1"), QString(), QStringLiteral("c"), UPLOAD_WAITING, 3, 1, 5);
    db.saveUploadFileInfo(onItsWay);
    onItsWay.status = 2;
    db.saveUploadFileInfo(onItsWay);
    FileUploadMsg_c rendering = makeUpload(QStringLiteral("u"), QStringLiteral("O1"), QString(), QStringLiteral("d"), UPLOAD_RENDERING, 4, 1, 7);
    db.saveUploadFileInfo(rendering);
    rendering.status = UPLOAD_COMPLETE;
    db.saveUploadFileInfo(rendering);
    Probe p(m_file);
    // Row c has been saved twice by now, but never as complete, so it has no entry yet.
    QCOMPARE(p.count(QStringLiteral("select count(*) from transcomplete where filesize = 5")), 0);
    onItsWay.status = UPLOAD_COMPLETE;
    db.saveUploadFileInfo(onItsWay);
    QCOMPARE(p.count(QStringLiteral("select count(*) from transcomplete where filesize = 5")), 1);
    // Row d was first saved as rendering, which already counts as complete, so its change to
    // UPLOAD_COMPLETE is not a new completion.
    QCOMPARE(p.count(QStringLiteral("select count(*) from transcomplete where filesize = 7")), 0);
    const QList<QVariantList> rows = p.rows(QStringLiteral("select username, filename, filesize, localpath, status, completetime from transcomplete where filesize = 9"));
    QCOMPARE(rows.size(), 1);
    // The status column holds the text to show, not the number, so changing the wording also
    // changes what is stored in new rows.
    QCOMPARE(rows.first().at(4).toString(), QStringLiteral("上传完成"));
    QCOMPARE(rows.first().at(2).toLongLong(), qint64(9));
    QCOMPARE(rows.first().at(5).toString(), m.completetime);
}

// Upload batches commit after the rows at index 100, 200 and so on, and once more for what is
// left. With 250 rows that makes 101 + 100 + 49, so 3 commits.
void tst_DataBase::batchCommits_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("commits");
    QTest::newRow("uploads 100: one") << QStringLiteral("up") << 100 << 1;
    // The last row is the one at index 100, so nothing is left over and no second commit may
    // follow.
    QTest::newRow("uploads 101: one (index 100 commits the first 101)") << QStringLiteral("up") << 101 << 1;
    // One row more than the case before: index 101 is left after the first commit and needs a
    // commit of its own.
    QTest::newRow("uploads 102: two") << QStringLiteral("up") << 102 << 2;
    QTest::newRow("uploads 250: 101, 100, 49") << QStringLiteral("up") << 250 << 3;
    // Downloads are saved in a single transaction whatever their number, unlike uploads.
    QTest::newRow("downloads 250: one") << QStringLiteral("down") << 250 << 1;
    // Rewriting the status of a farm's rows follows the same rhythm as the upload batch.
    QTest::newRow("farm rewrite 250: 101, 100, 49") << QStringLiteral("rewrite") << 250 << 3;
}

void tst_DataBase::batchCommits()
{
    QFETCH(QString, kind);
    QFETCH(int, rows);
    QFETCH(int, commits);
    DataBase db(m_file);
    QList<FileUploadMsg_c> ups;
    QList<FileDownloadMsg_c> downs;
    for (int i = 0; i < rows; ++i) {
        // Status 7 and farm 4 are what the rewrite case selects on; the index in path and id keeps
        // the rows apart.
        ups << makeUpload(QStringLiteral("u"), QStringLiteral("O1"), QString(), QStringLiteral("f%1").arg(i), 7, i, 4);
        downs << makeDownload(QStringLiteral("u"), QStringLiteral("/d/f%1").arg(i), i, 0);
    }
    // The rows to rewrite have to be in the file before the counter is attached, or the commits
    // that save them would be counted as well.
    if (kind == QLatin1String("rewrite"))
        db.saveUploadFilesInfo(ups);
    CommitCounter counter(&db);
    // Without this check a counter that failed to attach would stay at 0 and make the store look
    // at fault.
    QVERIFY(counter.attached());
    if (kind == QLatin1String("up"))
        db.saveUploadFilesInfo(ups);
    else if (kind == QLatin1String("down"))
        db.saveDownloadFilesInfo(downs);
    else
        db.changeFarmUploadStateToState(4, QStringLiteral("u"), 7, 1);
    // Read before the probe opens; the counter watches the store's connection of this thread,
    // which is also the thread that made the calls.
    QCOMPARE(counter.commits(), commits);
    Probe p(m_file);
    const QString table = kind == QLatin1String("down") ? QStringLiteral("downloadfile") : QStringLiteral("uploadfile");
    // The right number of commits says nothing about the rows of the last, partial group, so the
    // rows are counted too.
    QCOMPARE(p.count(QStringLiteral("select count(*) from ") + table), rows);
    if (kind == QLatin1String("rewrite"))
        QCOMPARE(p.count(QStringLiteral("select count(*) from uploadfile where status = 1")), rows);
}

// The hot writes keep one parsed statement per thread: each row gets its own values (no value
// carried over from the row before), and a thread that ends takes its statements with its
// connection, so a later thread writes as well.
void tst_DataBase::statementsReboundPerRowAndThread()
{
    DataBase db(m_file);
    // Saves 150 uploads and 150 downloads in the thread that calls it. Odd indexes have an order
    // number and even ones have none, so a value left bound from the row before would show up in
    // an even row.
    auto batch = [&db](int from) {
        QList<FileUploadMsg_c> ups;
        QList<FileDownloadMsg_c> downs;
        for (int i = from; i < from + 150; ++i) {
            ups << makeUpload(QStringLiteral("u"), i % 2 ? QStringLiteral("O%1").arg(i) : QString(), QString(),
                              QStringLiteral("f%1").arg(i), 7, i, i % 5);
            downs << makeDownload(QStringLiteral("u"), QStringLiteral("/d/f%1").arg(i), i, i % 4);
        }
        // The downloads are not tried when the uploads fail; the result is false in either case.
        return db.saveUploadFilesInfo(ups) && db.saveDownloadFilesInfo(downs);
    };
    // Both start as false, so a thread that never got to its batch fails the checks below.
    bool first = false;
    bool third = false;
    // Three batches in three threads, one after the other: a worker with indexes 0 to 149, this
    // thread with 150 to 299, and a new worker with 300 to 449. The last one fails if the store
    // still holds statements of the first worker's closed connection.
    std::unique_ptr<QThread> t1(QThread::create([&] { first = batch(0); }));
    t1->start();
    // wait() returns when the thread has ended, so its write to first is complete before the value
    // is read.
    QVERIFY(t1->wait(20000));
    QVERIFY(batch(150));
    std::unique_ptr<QThread> t2(QThread::create([&] { third = batch(300); }));
    t2->start();
    QVERIFY(t2->wait(20000));
    QVERIFY(first);
    QVERIFY(third);
    Probe p(m_file);
    const QList<QVariantList> ups = p.rows(QStringLiteral("select uploadFileId, ordernum, farmId from uploadfile order by uploadFileId"));
    // 3 batches of 150 rows with distinct paths; fewer rows would mean that a bound path was
    // repeated and one row replaced another.
    QCOMPARE(ups.size(), 450);
    // The ids run from 0 to 449 without a gap and the rows are ordered by id, so the position
    // gives every value the row must have.
    for (int i = 0; i < ups.size(); ++i) {
        QCOMPARE(ups.at(i).at(0).toInt(), i);
        // QString compares a null and an empty text as equal, so this holds whether the missing
        // order number was stored as NULL or as an empty text.
        QCOMPARE(ups.at(i).at(1).toString(), i % 2 ? QStringLiteral("O%1").arg(i) : QString());
        QCOMPARE(ups.at(i).at(2).toInt(), i % 5);
    }
    const QList<QVariantList> downs = p.rows(QStringLiteral("select id, localpath, status from downloadfile order by id"));
    QCOMPARE(downs.size(), 450);
    for (int i = 0; i < downs.size(); ++i) {
        QCOMPARE(downs.at(i).at(1).toString(), QStringLiteral("/d/f%1").arg(i));
        QCOMPARE(downs.at(i).at(2).toInt(), i % 4);
    }
}

// The same scheme as uploadStore_data(), with the expected rows written as downloadRows() texts.
void tst_DataBase::downloadStore_data()
{
    QTest::addColumn<QList<FileDownloadMsg_c>>("before");
    QTest::addColumn<StoreCall>("call");
    QTest::addColumn<QStringList>("after");
    const QString u = QStringLiteral("u");
    // Each row differs from b in one thing a statement has to check: a in status, c in farm, e in
    // user.
    const QList<FileDownloadMsg_c> rows = {
        makeDownload(u, QStringLiteral("/d/a"), 1, 1, 3),
        makeDownload(u, QStringLiteral("/d/b"), 2, 0, 3),
        makeDownload(u, QStringLiteral("/d/c"), 3, 0, 4),
        makeDownload(QStringLiteral("v"), QStringLiteral("/d/e"), 5, 0, 3),
    };
    const QStringList all = {QStringLiteral("u|/d/a|1|0|3|1|0"), QStringLiteral("u|/d/b|2|0|3|0|0"),
                             QStringLiteral("u|/d/c|3|0|4|0|0"), QStringLiteral("v|/d/e|5|0|3|0|0")};
    // Status and error change together, and just for b: a has status 1, c is on farm 4 and e
    // belongs to v.
    QTest::newRow("farm 3 disabled: 0 -> 4 with 500000, this user only")
        << rows << StoreCall([u](DataBase &db) { db.changeFarmDownloadStateToState(3, u, 0, 4, 500000); })
        << QStringList{all.at(0), QStringLiteral("u|/d/b|2|0|3|4|500000"), all.at(2), all.at(3)};
    // No row has status 6, so even the error must stay as it is.
    QTest::newRow("no row in the from status changes nothing")
        << rows << StoreCall([u](DataBase &db) { db.changeFarmDownloadStateToState(3, u, 6, 0, 0); }) << all;
    QTest::newRow("confirm sets 5")
        << rows << StoreCall([u](DataBase &db) { db.setDownloadedConfirm(u, 2, 0, 3); })
        << QStringList{all.at(0), QStringLiteral("u|/d/b|2|0|3|5|0"), all.at(2), all.at(3)};
    // The first call names b by id, onoroff and farm but with a wrong path, so b has to stay. The
    // second matches a in all five values and removes it.
    QTest::newRow("delete needs all five values")
        << rows << StoreCall([u](DataBase &db) {
               db.deleteDownloadFileInfo(u, 2, 0, 3, QStringLiteral("/d/x"));
               db.deleteDownloadFileInfo(u, 1, 0, 3, QStringLiteral("/d/a"));
           })
        << QStringList(all.mid(1));
    // The same user, id, onoroff and path: status 0 becomes 3 and the number of rows stays four.
    QTest::newRow("save replaces the row with the same key")
        << rows << StoreCall([u](DataBase &db) { db.saveDownloadFileInfo(makeDownload(u, QStringLiteral("/d/b"), 2, 3, 3)); })
        << QStringList{all.at(0), QStringLiteral("u|/d/b|2|0|3|3|0"), all.at(2), all.at(3)};
}

void tst_DataBase::downloadStore()
{
    QFETCH(QList<FileDownloadMsg_c>, before);
    QFETCH(StoreCall, call);
    QFETCH(QStringList, after);
    DataBase db(m_file);
    // Saved as one batch here, while uploadStore() saves its rows one by one.
    db.saveDownloadFilesInfo(before);
    call(db);
    Probe p(m_file);
    QStringList expected = after;
    expected.sort();
    QCOMPARE(downloadRows(p), expected);
}

void tst_DataBase::downloadReads()
{
    DataBase db(m_file);
    const QString u = QStringLiteral("u");
    // The ids run against the creation times, so a page sorted by id instead of createtime would
    // put "/d/new" first. The statuses are 0, 4, 2 and 5.
    db.saveDownloadFilesInfo({
        makeDownload(u, QStringLiteral("/d/new"), 1, 0, 3, 0, QStringLiteral("2016-01-03 00:00:00")),
        makeDownload(u, QStringLiteral("/d/old"), 2, 4, 3, 0, QStringLiteral("2016-01-01 00:00:00")),
        makeDownload(u, QStringLiteral("/d/done"), 3, 2, 3, 0, QStringLiteral("2016-01-02 00:00:00")),
        makeDownload(u, QStringLiteral("/d/ack"), 4, 5, 3, 0, QStringLiteral("2016-01-02 00:00:00")),
    });
    const QList<FileDownloadInfo_c> page = db.readDownloadFileInfo(u, 100, 0);
    // Rows with status 0 and 4 are still to be dealt with and are listed; those with 2 and 5 are
    // not.
    QCOMPARE(page.size(), 2);
    QCOMPARE(page.at(0).localpath, QStringLiteral("/d/old"));
    QCOMPARE(page.at(1).localpath, QStringLiteral("/d/new"));
    // A download without a hash still has 40 bytes, all zero, so testing the array for emptiness
    // does not tell whether a hash is known.
    QCOMPARE(page.at(0).hash, QByteArray(40, '\0'));
    QCOMPARE(db.getDownloadedFilesInfo(u).size(), 1);
    QCOMPARE(db.getDownloadState(u, QStringLiteral("/d/old"), 3), 4);
    // The path exists, but on farm 3. Asking with another farm gives -1, which is not a status
    // used by these rows.
    QCOMPARE(db.getDownloadState(u, QStringLiteral("/d/old"), 9), -1);
    QVERIFY(db.existsInDataBase_Download(u, 2, 0, 3));
    // The id and the farm match; onoroff alone differs, and that is enough to make it another
    // download.
    QVERIFY(!db.existsInDataBase_Download(u, 2, 1, 3));
    QVERIFY(db.existsInDataBase_Download(u, QStringLiteral("/d/new")));
    QVERIFY(!db.existsInDataBase_Download(QStringLiteral("v"), QStringLiteral("/d/new")));

    Probe p(m_file);
    // Inserted past the store because the columns left out, farmId among them, have to be NULL, as
    // in a row of an older client.
    QVERIFY(p.exec(QStringLiteral("insert into downloadfile (username, localpath, id, status, createtime) "
                                  "values ('v', '/d/v', 9, 0, '2016')")));
    QVERIFY(p.exec(QStringLiteral("insert into downloadfile (username, localpath, id, status, createtime) "
                                  "values ('w', '/d/w', 10, 0, '2016')")));
    // A row without a farm is no farm's row: never farm 0.
    QCOMPARE(db.readDownloadFileInfo(QStringLiteral("v"), 10, 0).value(0).farmId, -1);
    // Gives farm 21 to the row of v that had none. The row of w is in the same state and shows
    // whether the user is checked.
    db.updateDownloadFileFarmIdInfo(QStringLiteral("v"), 21);
    QCOMPARE(p.count(QStringLiteral("select farmId from downloadfile where username = 'v'")), 21);
    QCOMPARE(p.count(QStringLiteral("select count(*) from downloadfile where farmId = 21")), 1);
    // Another user's rows are not touched.
    QCOMPARE(p.count(QStringLiteral("select count(*) from downloadfile where username = 'w' and farmId is null")), 1);
    // -1 stands for "no farm" and must not be written as one: the call returns false and the
    // column stays NULL.
    QVERIFY(!db.updateDownloadFileFarmIdInfo(QStringLiteral("w"), -1));
    QCOMPARE(p.count(QStringLiteral("select count(*) from downloadfile where username = 'w' and farmId is null")), 1);
}

void tst_DataBase::completedDownloadCountedOnce()
{
    DataBase db(m_file);
    FileDownloadMsg_c m = makeDownload(QStringLiteral("u"), QStringLiteral("/d/a"), 1, 2);
    m.completetime = QStringLiteral("2016-01-01 10:00:00");
    db.saveDownloadFileInfo(m);
    db.saveDownloadFileInfo(m);  // saved again: still one completed entry
    // A completed row saved through the batch adds no entry; the single entry counted below is the
    // one for "/d/a".
    db.saveDownloadFilesInfo({makeDownload(QStringLiteral("u"), QStringLiteral("/d/b"), 2, 2)});
    Probe p(m_file);
    QCOMPARE(p.count(QStringLiteral("select count(*) from transcomplete")), 1);
    QCOMPARE(p.count(QStringLiteral("select count(*) from transcomplete where status = '下载完成' and localpath = '/d/a'")), 1);

    // Downloaded again later: a new completion is counted.
    m.status = 0;
    // Going back to 0 is what makes the next save with status 2 a new step into completion.
    // Without this save in between, the count would stay at 1.
    db.saveDownloadFileInfo(m);
    m.status = 2;
    db.saveDownloadFileInfo(m);
    QCOMPARE(p.count(QStringLiteral("select count(*) from transcomplete")), 2);
}

// The table has no unique key on its entries: equal ones are kept side by side, listed newest
// first, and deleted together.
void tst_DataBase::completedStore()
{
    DataBase db(m_file);
    // Builds an entry whose file name is the last part of the path, so "/a" gets the name "a".
    auto entry = [](const QString &user, const QString &path, const QString &time, qint64 size) {
        TransCompleteMsg_c m;
        m.username = user;
        m.filename = path.section(QLatin1Char('/'), -1);
        m.localpath = path;
        m.status = QStringLiteral("下载完成");
        m.completetime = time;
        m.filesize = size;
        return m;
    };
    db.saveTransCompleteInfo(entry(QStringLiteral("u"), QStringLiteral("/a"), QStringLiteral("2016-01-01 00:00:01"), 1));
    db.saveTransCompleteInfo(entry(QStringLiteral("u"), QStringLiteral("/b"), QStringLiteral("2016-01-01 00:00:03"), 1));
    // Identical to the entry before on purpose; both have to be kept, which gives user u three
    // entries in all.
    db.saveTransCompleteInfo(entry(QStringLiteral("u"), QStringLiteral("/b"), QStringLiteral("2016-01-01 00:00:03"), 1));
    db.saveTransCompleteInfo(entry(QStringLiteral("v"), QStringLiteral("/c"), QStringLiteral("2016-01-01 00:00:02"), 1));

    const QList<TransCompleteMsg_c> page = db.readTransCompleteInfo(QStringLiteral("u"), 10, 0);
    QCOMPARE(page.size(), 3);
    QCOMPARE(page.first().localpath, QStringLiteral("/b"));  // newest first
    QCOMPARE(page.last().localpath, QStringLiteral("/a"));
    QCOMPARE(page.first().localId, -1);
    // Offset 3 is just past the last of the three entries, so the page is empty.
    QVERIFY(db.readTransCompleteInfo(QStringLiteral("u"), 10, 3).isEmpty());

    // Another size still names the row; both identical rows go.
    QVERIFY(db.deleteTransCompleteFile(entry(QStringLiteral("u"), QStringLiteral("/b"), QStringLiteral("2016-01-01 00:00:03"), 99)));
    // Three entries less the two identical ones leaves "/a".
    QCOMPARE(db.readTransCompleteInfo(QStringLiteral("u"), 10, 0).size(), 1);
    db.clearTransCompleteFile(QStringLiteral("u"));
    QVERIFY(db.readTransCompleteInfo(QStringLiteral("u"), 10, 0).isEmpty());
    QCOMPARE(db.readTransCompleteInfo(QStringLiteral("v"), 10, 0).size(), 1);
}

void tst_DataBase::savedLoginIsProtected()
{
    DataBase db(m_file);
    // With no saved login the read returns a record with an empty name, so callers have to test
    // the name and not expect an error.
    QCOMPARE(db.readRecentUserInfo().username, QString());
    QVERIFY(db.readUserInfo().isEmpty());

    Login_c a{QStringLiteral("alice"), kDigest, true, true};
    QVERIFY(db.saveUserInfo(a));
    // The protection has to be undone on reading: the caller gets back the digest it saved,
    // although the file holds something else.
    const Login_c back = db.readRecentUserInfo();
    QCOMPARE(back.username, QStringLiteral("alice"));
    QCOMPARE(back.password, kDigest);
    QVERIFY(back.autologin);
    QVERIFY(back.savepsw);

    {
        Probe p(m_file);
        const QList<QVariantList> rows = p.rows(QStringLiteral("select password, autologin, savepsw from recentlogin"));
        QCOMPARE(rows.size(), 1);
        // Both checks are needed: an empty column would differ from the digest too, but the
        // password would be lost.
        QVERIFY(!rows.first().at(0).toString().isEmpty());
        QVERIFY(rows.first().at(0).toString() != kDigest);
        QCOMPARE(rows.first().at(1).toInt(), 1);
        QCOMPARE(rows.first().at(2).toInt(), 1);
    }
    // Nowhere in the file in the clear.
    QFile raw(m_file);
    QVERIFY(raw.open(QIODevice::ReadOnly));
    // Searches the raw bytes, which also covers other tables and pages no query reads any more.
    // The digest is plain ASCII, so its Latin-1 bytes equal those of a UTF-8 text.
    QVERIFY(!raw.readAll().contains(kDigest.toLatin1()));

    Login_c b{QStringLiteral("bob"), QString(), false, true};
    QVERIFY(db.saveUserInfo(b));
    Probe p(m_file);
    const QList<QVariantList> rows = p.rows(QStringLiteral("select username, password, autologin, savepsw from recentlogin"));
    // recentlogin holds a single login: saving bob removes alice.
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().at(0).toString(), QStringLiteral("bob"));
    // An empty password is stored as empty and not as the protected form of nothing, so the column
    // shows that none was saved.
    QCOMPARE(rows.first().at(1).toString(), QString());
    QCOMPARE(db.readRecentUserInfo().password, QString());
}

// Replacing the login takes a delete and an insert. If the insert fails after the delete was
// committed, the saved login is gone, so both have to succeed or be undone together.
void tst_DataBase::savedLoginReplacedInOneTransaction()
{
    DataBase db(m_file);
    QVERIFY(db.saveUserInfo(Login_c{QStringLiteral("alice"), kDigest, false, true}));
    {
        Probe p(m_file);
        // The trigger makes SQLite refuse the insert for one user name, which gives a failure at
        // the second step without touching the disk or the store.
        QVERIFY(p.exec(QStringLiteral("create trigger refuse before insert on recentlogin "
                                      "when new.username = 'broken' begin select raise(abort, 'refused'); end")));
    }
    QVERIFY(!db.saveUserInfo(Login_c{QStringLiteral("broken"), QString(), true, false}));
    // The name and the digest of alice are back after the refused save, so the old row was
    // restored as a whole.
    const Login_c kept = db.readRecentUserInfo();
    QCOMPARE(kept.username, QStringLiteral("alice"));
    QCOMPARE(kept.password, kDigest);
}

// What may stand in the password column and what the reader makes of it. A digest in the clear is
// taken over, so users of an older client stay logged in; anything else that cannot be unprotected
// reads as no password.
void tst_DataBase::savedLoginColumnForms_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("digest");
    QTest::newRow("plain digest of an older client") << kDigest << kDigest;
    QTest::newRow("neither protected nor a digest") << QStringLiteral("not-a-digest") << QString();
    QTest::newRow("base64 that is not ours") << QStringLiteral("aGVsbG8gd29ybGQgaGVsbG8gd29ybGQ=") << QString();
    QTest::newRow("empty") << QString() << QString();
}

void tst_DataBase::savedLoginColumnForms()
{
    QFETCH(QString, column);
    QFETCH(QString, digest);
    DataBase db(m_file);
    {
        Probe p(m_file);
        // A null QString would be bound as SQL NULL; the literal is empty but not null, so the
        // column really holds an empty text.
        QVERIFY(p.exec(QStringLiteral("insert into recentlogin values ('u', ?, 1, 0)"), {column.isNull() ? QStringLiteral("") : column}));
        QVERIFY(p.exec(QStringLiteral("insert into login values ('u', ?, 1, 0)"), {column.isNull() ? QStringLiteral("") : column}));
    }
    const Login_c login = db.readRecentUserInfo();
    // An unreadable password costs the user just the password: the login itself is still returned
    // with its flags.
    QCOMPARE(login.password, digest);
    QVERIFY(login.autologin);
    QVERIFY(!login.savepsw);
    const QList<Login_c> all = db.readUserInfo();
    QCOMPARE(all.size(), 1);
    QCOMPARE(all.first().password, digest);
    // Unlike the recent login above, an entry of this list comes back with savepsw set although
    // the inserted column holds 0.
    QVERIFY(all.first().savepsw);
}

// Texts that would end or change a statement put together from strings. The last one closes the
// literal and then drops the upload table.
void tst_DataBase::awkwardTextsRoundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("double quote") << QStringLiteral("a\"b");
    QTest::newRow("apostrophe") << QStringLiteral("o'neil");
    QTest::newRow("backslash") << QStringLiteral("C:\\temp\\x");
    QTest::newRow("sql") << QStringLiteral("x'); drop table uploadfile; --");
}

void tst_DataBase::awkwardTextsRoundTrip()
{
    QFETCH(QString, text);
    DataBase db(m_file);
    // The text goes into the user, order and path columns, and below into the local path, so both
    // stored values and search values are covered.
    FileUploadMsg_c up = makeUpload(text, text, QString(), text, 1, 1, 1);
    up.localpath = text;
    db.saveUploadFileInfo(up);
    // value(0) gives a default record when the list is empty, so a row not found ends as a failed
    // comparison and not as an access past the end.
    QCOMPARE(db.readUploadFileInfo(text, 10, 0).value(0).localpath, text);
    FileDownloadMsg_c down = makeDownload(text, text, 1, 0);
    db.saveDownloadFileInfo(down);
    QVERIFY(db.existsInDataBase_Download(text, text));
    // Id 1, onoroff 0 and farm 1 are what makeDownload() gave the row, partly by its defaults; the
    // delete needs all of them to match.
    QVERIFY(db.deleteDownloadFileInfo(text, 1, 0, 1, text));
    QVERIFY(!db.existsInDataBase_Download(text, text));
    QVERIFY(db.saveUserInfo(Login_c{text, QString(), false, false}));
    QCOMPARE(db.readRecentUserInfo().username, text);
    Probe p(m_file);
    // Shows that the upload table still exists and holds its row, so the text with "drop table"
    // was stored and not run.
    QCOMPARE(p.count(QStringLiteral("select count(*) from uploadfile")), 1);
}

void tst_DataBase::damageToldFromDiskTrouble_data()
{
    QTest::addColumn<QString>("code");    // SQLite's result code as the driver gives it
    QTest::addColumn<bool>("damage");
    QTest::addColumn<QString>("text");
    QTest::newRow("corrupt") << "11" << true << "database disk image is malformed";
    // SQLite keeps the basic result code in the low byte of an extended one: 267 = 256 + 11, so
    // this is "corrupt" again. Comparing the whole number with 11 would miss it.
    QTest::newRow("corrupt, extended (vtab)") << "267" << true << "database disk image is malformed";
    QTest::newRow("not a database") << "26" << true << "file is not a database";
    QTest::newRow("full") << "13" << false << QStringLiteral("磁盘空间不足");
    QTest::newRow("I/O error") << "10" << false << "disk I/O error";
    // 4874 = 19 * 256 + 10, an I/O error by its low byte and so no damage.
    QTest::newRow("I/O error, shared memory size") << "4874" << false << "disk I/O error";
    QTest::newRow("read-only") << "8" << false << "attempt to write a readonly database";
    QTest::newRow("cannot open") << "14" << false << "unable to open database file";
    QTest::newRow("busy") << "5" << false << "database is locked";
    // A driver that gives no code leaves the cause open, and an open cause must not count as
    // damage.
    QTest::newRow("no code") << "" << false << "database is locked";
}

// Only a file SQLite finds damaged is set aside at start; a full or failing disk keeps it.
void tst_DataBase::damageToldFromDiskTrouble()
{
    QFETCH(QString, code);
    QFETCH(bool, damage);
    QFETCH(QString, text);
    // For a full disk the user sees a translated text, so the driver's own English message goes in
    // and the translation is expected out. In the other rows the driver's text itself has to come
    // through.
    const QString driverText = text == QStringLiteral("磁盘空间不足") ? QStringLiteral("database or disk is full") : text;
    // The second argument is the text from the database and the last one the native code as a
    // string, which is the form isDamage() has to parse.
    const QSqlError error(QStringLiteral("Unable to execute statement"), driverText, QSqlError::StatementError, code);
    QCOMPARE(DataBase::isDamage(error), damage);
    // A containment check, so problemText() may put more words around the message.
    QVERIFY(DataBase::problemText(error).contains(text));
}

// Runs on a QCoreApplication, so the tests need no display. The moc file is included below because
// the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_DataBase)
#include "tst_DataBase.moc"
