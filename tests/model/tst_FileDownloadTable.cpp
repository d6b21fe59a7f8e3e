// The download queue model over a real store: paging and refill ticks, taking rows in,
// duplicate and priority rules, removal and every status change.

#include "DataBase.h"
#include "FileDownloadTable.h"
#include "FileIDTable.h"
#include "ModelTestKit.h"
#include "TablesProcess.h"
#include "TempEnv.h"
#include "TransCompleteTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

namespace {

// Builds a record for user "u", the name init() gives the table. The arguments come as path,
// status, farm, id, while makeDownload takes path, id, status, farm. Rows made with the defaults
// share id 1 and farm 1 and differ only by path.
FileDownloadMsg_c held(const QString &path, int status, int farm = 1, qint64 id = 1)
{
    FileDownloadMsg_c m = makeDownload(QStringLiteral("u"), path, id, status, farm);
    return m;
}

// Lists the statuses in the order the table holds its records, so a comparison checks the order as
// well as the values.
QList<int> statuses(FileDownloadTable *t)
{
    QList<int> out;
    for (const FileDownloadMsg_c &m : t->getMsgList())
        out << m.status;
    return out;
}

} // namespace

// QtTest runs init() before and cleanup() after each test function, and again for each row of its
// _data function, so no case sees records or files left by another.
class tst_FileDownloadTable : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before the first test. QSignalSpy keeps signal arguments as QVariants, so the
    // record types must be registered before a spy can carry them.
    void initTestCase() { quietStoreLog(); registerTransferRecordMetaTypes(); }
    void init();
    void cleanup();

    void refillTicks_data();
    void refillTicks();
    void idleQueueSleepsBetweenReads();
    void refillLimits_data();
    void refillLimits();
    void takingInSkipsHeldPaths();
    void pageReadResetsInterrupted();
    void pageReadKeepsReconnectPriority();
    void pageReadKeepsLastingFailures_data();
    void pageReadKeepsLastingFailures();
    void queueBatch_data();
    void queueBatch();
    void queueSingle();
    void nextDownload_data();
    void nextDownload();
    void removal();
    void completeLeavesAndCountsOnce();
    void updateOfUnheldChangesNothing();
    void byLocalPathChangesFarm();
    void byLocalPathOutsideTheWindow_data();
    void byLocalPathOutsideTheWindow();
    void farmDisabledAndEnabled();
    void resetAfterReconnection();
    void downloadFolderMoves();
    void downloadFolderPrefixOnly_data();
    void downloadFolderPrefixOnly();
    void downloadFolderMovesKeptData();
    void receivedSizeFromTempFile();
    void receiveThreadStates();
    void stateOfPathOnAnotherFarm();

private:
    // One object of this class serves all the tests, so these pointers are set anew by init() and
    // deleted by cleanup(). A test that builds its own table or TablesProcess still uses m_db as
    // the store.
    TempEnv *m_env = nullptr;
    DataBase *m_db = nullptr;
    FileIDTable *m_ids = nullptr;
    FileDownloadTable *m_table = nullptr;
};

// The order matters: the database file lies under the root of the environment, and the table is
// given the id table and then the store. User "u" has to match the one held() writes into its
// rows.
void tst_FileDownloadTable::init()
{
    m_env = new TempEnv;
    m_db = new DataBase(m_env->root() + QStringLiteral("/qd4_2.db"));
    m_ids = new FileIDTable;
    m_table = new FileDownloadTable(m_ids);
    m_table->setDataBase(m_db);
    m_table->setUserName(QStringLiteral("u"));
}

// Deletes in the reverse order of init(): the table goes before the id table and store it was
// given, and the environment goes last because the database file lies in its directory.
void tst_FileDownloadTable::cleanup()
{
    delete m_table;
    delete m_ids;
    delete m_db;
    delete m_env;
}

void tst_FileDownloadTable::refillTicks_data()
{
    // "waiting" is how many rows of status 0 are held, "ticks" how often timeout() is called, and
    // "requestTicks" the calls, counted from 1, during which a read is requested.
    QTest::addColumn<int>("waiting");
    QTest::addColumn<int>("ticks");
    QTest::addColumn<QList<int>>("requestTicks");
    QTest::newRow("first request on the second tick") << 0 << 2 << QList<int>{2};
    // Below ten waiting rows the request comes back every 12 ticks after the first: 2, 2 + 12 =
    // 14, 14 + 12 = 26. Running 26 ticks is just enough to see the third one.
    QTest::newRow("9 waiting: every 12 ticks") << 9 << 26 << QList<int>{2, 14, 26};
    // Ten waiting rows are enough to hold back the later requests, but not the first one on tick
    // 2.
    QTest::newRow("10 waiting: only the first") << 10 << 26 << QList<int>{2};
}

void tst_FileDownloadTable::refillTicks()
{
    QFETCH(int, waiting);
    QFETCH(int, ticks);
    QFETCH(QList<int>, requestTicks);
    for (int i = 0; i < waiting; ++i)
        m_table->addMsg_init(held(QStringLiteral("/d/%1").arg(i), 0));
    // The spy starts after the rows are taken in, so it counts only what the ticks cause.
    QSignalSpy spy(m_table, &FileDownloadTable::readDataFromDataBase);
    QList<int> seen;
    for (int t = 1; t <= ticks; ++t) {
        // Comparing the count before and after the call ties a request to the tick that raised it.
        // This relies on the signal being emitted inside timeout() itself.
        const int before = spy.count();
        m_table->timeout();
        if (spy.count() > before)
            seen << t;
    }
    QCOMPARE(seen, requestTicks);
    // The signal carries the user, the row limit and the offset, in that order. The limit at index
    // 1 is checked in refillLimits().
    QCOMPARE(spy.first().at(0).toString(), QStringLiteral("u"));
    QCOMPARE(spy.first().at(2).toInt(), 0);
}

// On the queue's own clock: the same reads as second by second, but the table's thread is woken
// only for them (after the first second); a queued row brings the read forward.
void tst_FileDownloadTable::idleQueueSleepsBetweenReads()
{
    // The stepped clock is declared before the table that uses its service, so the table is
    // destroyed first. This table runs on that clock and is separate from m_table, which no one
    // ticks here.
    SteppedTicks ticks;
    FileDownloadTable table(m_ids, nullptr, &ticks.service);
    table.setDataBase(m_db);
    table.setUserName(QStringLiteral("u"));
    QSignalSpy spy(&table, &FileDownloadTable::readDataFromDataBase);
    QList<qint64> reads;
    // Notes the clock's time whenever the spy has seen more requests than are recorded so far. It
    // adds one time per call, so the size of reads also serves as the count already handled.
    const auto seen = [&] {
        if (spy.count() > reads.size())
            reads << ticks.ms;
    };
    ticks.runUntil(26000, seen);
    QCOMPARE(reads, (QList<qint64>{2000, 14000, 26000}));
    QCOMPARE(ticks.service.wakeUps(), qint64(4));   // at 1, 2, 14 and 26 s

    // Queues the row between two whole seconds. Going by the 12 second spacing, the next read
    // after 26 s would fall at 38 s, so a fourth read before 30 s can only come from the queued
    // row.
    ticks.ms = 27300;
    table.addMsg(makeDownload(QStringLiteral("u"), m_env->root() + QStringLiteral("/d/a.exr"), 7, DOWNLOAD_WAITING));
    ticks.runUntil(30000, seen);
    QCOMPARE(reads.size(), 4);
    // The row was queued at 27.3 s, so the bound of 29 s leaves the read at most 1.7 s to follow.
    // The message prints the actual time when the check fails.
    QVERIFY2(reads.last() <= 29000, qPrintable(QString::number(reads.last())));
}

void tst_FileDownloadTable::refillLimits_data()
{
    // The requested limit is the number of held rows plus 20: 0 + 20 = 20 and 25 + 20 = 45. The
    // held rows must be counted in, because the read starts at offset 0 and meets them again.
    QTest::addColumn<int>("held");
    QTest::addColumn<int>("limit");
    QTest::newRow("nothing held") << 0 << 20;
    QTest::newRow("25 held") << 25 << 45;
}

void tst_FileDownloadTable::refillLimits()
{
    QFETCH(int, held);
    QFETCH(int, limit);
    // The fetched variable "held" hides the helper function of the same name, hence the "::". The
    // rows are paused (status 3), so paused rows count towards the limit too.
    for (int i = 0; i < held; ++i)
        m_table->addMsg_init(::held(QStringLiteral("/d/%1").arg(i), 3));
    QSignalSpy spy(m_table, &FileDownloadTable::readDataFromDataBase);
    m_table->readFromDataBase();
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.first().at(1).toInt(), limit);
    QCOMPARE(spy.first().at(2).toInt(), 0);
    // A request resets the counter: the next due refill waits two ticks.
    m_table->deleteMsg(-5);  // nothing held under that id; makes a refill due
    m_table->timeout();
    QCOMPARE(spy.count(), 1);
    m_table->timeout();
    QCOMPARE(spy.count(), 2);
    // slotGetMore() passes its number on as the limit unchanged; the 20 for an empty table is not
    // added.
    m_table->slotGetMore(33);
    QCOMPARE(spy.last().at(1).toInt(), 33);
}

void tst_FileDownloadTable::takingInSkipsHeldPaths()
{
    QSignalSpy added(m_table, &FileDownloadTable::recvNewData);
    const int first = m_table->addMsg_init(held(QStringLiteral("/d/a"), 0, 1));
    QVERIFY(first > 0);
    // The same path for another farm is still refused with -1: while a path is held, the farm
    // makes no difference.
    QCOMPARE(m_table->addMsg_init(held(QStringLiteral("/d/a"), 0, 2)), -1);
    FileDownloadMsg_c other = held(QStringLiteral("/d/a"), 3, 1);
    // A different status and onoroff do not make it another record either. Together with the farm
    // case above, this shows that the path alone decides.
    other.onoroff = 1;
    QCOMPARE(m_table->addMsg_init(other), -1);
    // Only the accepted row is announced; the two refused ones emit nothing and leave the first
    // record in place.
    QCOMPARE(added.count(), 1);
    QCOMPARE(m_table->getMsgList().size(), 1);
    QCOMPARE(m_table->getMsg(first).localpath, QStringLiteral("/d/a"));
    // Taking in writes nothing.
    Probe p(m_db->fileName());
    // The store is still empty, so a test that needs a stored row must save it itself besides
    // calling addMsg_init().
    QCOMPARE(p.count(QStringLiteral("select count(*) from downloadfile")), 0);
}

void tst_FileDownloadTable::pageReadResetsInterrupted()
{
    // TablesProcess brings its own download table and links it to the store, so a page read here
    // ends in that table and m_table stays out of it.
    TablesProcess tables;
    tables.setDataBase(m_db);
    FileDownloadTable *t = tables.m_pFileDownloadTable;
    t->setUserName(QStringLiteral("u"));
    // One row for each status a page read brings in: waiting 0, downloading 1, paused 3, failed 4
    // and checking 6. The row times rise by a second each, and the expected lists below follow the
    // same order.
    const int stored[] = {0, 1, 3, 4, 6};
    QList<FileDownloadMsg_c> rows;
    for (int i = 0; i < 5; ++i)
        rows << makeDownload(QStringLiteral("u"), QStringLiteral("/d/%1").arg(i), i, stored[i], 1, 0,
                             QStringLiteral("2016-01-01 00:00:0%1").arg(i));
    // This completed row and the other user's row below must not come in: the list checked after
    // the read has five entries, not seven.
    rows << makeDownload(QStringLiteral("u"), QStringLiteral("/d/done"), 9, 2, 1);
    rows << makeDownload(QStringLiteral("other"), QStringLiteral("/d/x"), 9, 0, 1);
    m_db->saveDownloadFilesInfo(rows);

    tables.readDownloadFileFromDataBase(QStringLiteral("u"), 20, 0);
    // Downloading, failed and checking rows come back as waiting, while the paused one stays
    // paused. The failed row has no error set, so it counts as one that may be tried again.
    QCOMPARE(statuses(t), (QList<int>{0, 0, 3, 0, 0}));
    const QList<FileDownloadMsg_c> list = t->getMsgList();
    // Only the rows whose status was reset get priority, in list order. Index 0 was waiting
    // already and index 2 is paused, so neither is in it.
    QCOMPARE(t->getHighPriority(), (QList<int>{list.at(1).localId, list.at(3).localId, list.at(4).localId}));
    for (const FileDownloadMsg_c &m : list) {
        // No transfer is running for a row just read, so it has no serial number (-1) and starts
        // with nothing received.
        QCOMPARE(m.sn, -1);
        QCOMPARE(m.completeSize, qint64(0));
    }
    // The rows themselves keep their statuses until the records change.
    Probe p(m_db->fileName());
    // The query selects the status itself, so the 1 is the stored value and not a number of rows.
    QCOMPARE(p.count(QStringLiteral("select status from downloadfile where localpath = '/d/1'")), 1);

    // Everything is held already: nothing added, and the priority ids stay as they were.
    QSignalSpy added(t, &FileDownloadTable::recvNewData);
    tables.readDownloadFileFromDataBase(QStringLiteral("u"), 20, 0);
    QCOMPARE(added.count(), 0);
    QCOMPARE(t->getHighPriority(), (QList<int>{list.at(1).localId, list.at(3).localId, list.at(4).localId}));
}

void tst_FileDownloadTable::pageReadKeepsReconnectPriority()
{
    // A reconnect queued its interrupted downloads first; a page read must not wipe them.
    TablesProcess tables;
    tables.setDataBase(m_db);
    FileDownloadTable *t = tables.m_pFileDownloadTable;
    // 77 belongs to no record, and the user "nobody" has no rows. The read therefore adds nothing,
    // and whatever is left in the priority list was there before.
    t->addHighPriority(77);
    tables.readDownloadFileFromDataBase(QStringLiteral("nobody"), 20, 0);
    QCOMPARE(t->getHighPriority(), QList<int>{77});
    QVERIFY(t->getMsgList().isEmpty());
}

void tst_FileDownloadTable::pageReadKeepsLastingFailures_data()
{
    // A failed row read back (a restart, a new login): only what a reconnect cures waits again.
    QTest::addColumn<int>("error");
    // The status expected after the read: 0 when the row waits again, 4 when the failure stays.
    QTest::addColumn<int>("statusAfter");
    QTest::newRow("farm lost: waits again") << int(FileDownloadTable::kErrorFarmUnavailable) << 0;
    QTest::newRow("no answer: waits again") << int(FileDownloadTable::kErrorNoAnswer) << 0;
    // Error 0 on a failed row gives no reason to keep the failure, so it is treated like a lost
    // connection.
    QTest::newRow("no cause kept: waits again") << 0 << 0;
    QTest::newRow("bad hash stays") << 100000 << 4;
    QTest::newRow("farm's refusal stays") << 120002 << 4;
    QTest::newRow("refused path stays") << int(FileDownloadTable::kErrorUnsafePath) << 4;
    QTest::newRow("no room stays, for the room check") << int(FileDownloadTable::kErrorNoRoom) << 4;
}

void tst_FileDownloadTable::pageReadKeepsLastingFailures()
{
    QFETCH(int, error);
    QFETCH(int, statusAfter);
    TablesProcess tables;
    tables.setDataBase(m_db);
    FileDownloadTable *t = tables.m_pFileDownloadTable;
    t->setUserName(QStringLiteral("u"));
    FileDownloadMsg_c row = makeDownload(QStringLiteral("u"), QStringLiteral("/d/failed"), 4, 4);
    row.error = error;
    m_db->saveDownloadFilesInfo({row});
    tables.readDownloadFileFromDataBase(QStringLiteral("u"), 20, 0);
    QCOMPARE(statuses(t), QList<int>{statusAfter});
    const FileDownloadMsg_c held = t->getMsgList().first();
    // A row that waits again loses its old error; one that stays failed keeps it, so the cause can
    // still be told.
    QCOMPARE(held.error, statusAfter == 4 ? error : 0);
    // Only a row put back to waiting enters the priority list. A lasting failure must not, or its
    // id would stand in front of downloads that can run.
    QCOMPARE(t->getHighPriority(), statusAfter == 0 ? QList<int>{held.localId} : QList<int>{});
}

void tst_FileDownloadTable::queueBatch_data()
{
    QTest::addColumn<int>("heldStatus");  // -1: not held
    QTest::addColumn<bool>("fileExists");
    QTest::addColumn<int>("overwrite");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("heldAfter");  // status of the held record afterwards, -1 none
    QTest::newRow("new path") << -1 << false << 0 << 1 << -1;
    QTest::newRow("new path, local file, no overwrite") << -1 << true << 0 << 0 << -1;
    QTest::newRow("new path, local file, overwrite") << -1 << true << 1 << 1 << -1;
    // The return value counts new rows only. Continuing a paused record changes its status to 0
    // yet adds nothing, so the count is 0.
    QTest::newRow("held paused: waiting again, not counted") << 3 << false << 0 << 0 << 0;
    QTest::newRow("held waiting: left alone") << 0 << false << 1 << 0 << 0;
    QTest::newRow("held downloading: left alone") << 1 << false << 1 << 0 << 1;
    QTest::newRow("held failed: left alone") << 4 << false << 1 << 0 << 4;
    QTest::newRow("held checking: left alone") << 6 << false << 1 << 0 << 6;
}

void tst_FileDownloadTable::queueBatch()
{
    QFETCH(int, heldStatus);
    QFETCH(bool, fileExists);
    QFETCH(int, overwrite);
    QFETCH(int, count);
    QFETCH(int, heldAfter);
    // The path lies in the test's own directory because the model looks for a real file there. The
    // folder is made in every case, so that the file can be created when a row asks for one.
    const QString path = m_env->root() + QStringLiteral("/down/result.png");
    QDir().mkpath(m_env->root() + QStringLiteral("/down"));
    if (fileExists) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    int localId = -1;
    // The held record is both stored and taken in, with the same path, id 42 and farm 5 as the one
    // queued below. When none is held, localId stays -1 and getMsgState() answers -1, which is
    // what heldAfter expects.
    if (heldStatus >= 0) {
        FileDownloadMsg_c m = held(path, heldStatus, 5, 42);
        m_db->saveDownloadFileInfo(m);
        localId = m_table->addMsg_init(m);
    }
    QSignalSpy changed(m_table, &FileDownloadTable::downloadChanged);
    // The name and size set here must not reach the store. The row gets its name from the last
    // part of the path, its size starts at 0 and its user is the table's own.
    FileDownloadMsg_c given;
    given.localpath = path;
    given.id = 42;
    given.farmId = 5;
    given.filename = QStringLiteral("ignored");
    given.filesize = 999;
    QCOMPARE(m_table->addDownloadList({given}, overwrite), count);
    QCOMPARE(m_table->getMsgState(localId), heldAfter);
    // The paused record put back to waiting is the only one that changes, so no other case may
    // emit downloadChanged.
    QCOMPARE(changed.count(), heldStatus == 3 ? 1 : 0);
    Probe p(m_db->fileName());
    if (count == 1) {
        const QList<QVariantList> rows = p.rows(QStringLiteral("select filename, filesize, status, username from downloadfile"));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().at(0).toString(), QStringLiteral("result.png"));
        QCOMPARE(rows.first().at(1).toLongLong(), qint64(0));
        QCOMPARE(rows.first().at(2).toInt(), 0);
        QCOMPARE(rows.first().at(3).toString(), QStringLiteral("u"));
    }
    // Continuing a paused record must also reach its stored row. The query returns the status, so
    // 0 means waiting here, not an absent row.
    if (heldStatus == 3)
        QCOMPARE(p.count(QStringLiteral("select status from downloadfile")), 0);
    // Queued rows enter memory only through a refill.
    QCOMPARE(m_table->getMsgList().size(), heldStatus >= 0 ? 1 : 0);
}

void tst_FileDownloadTable::queueSingle()
{
    // A path with backslashes must be split on every platform, not just on Windows, for the name
    // to come out as "b.png".
    FileDownloadMsg_c m = held(QStringLiteral("C:\\down\\a\\b.png"), 0);
    QCOMPARE(m_table->addDownloadList({m}, 1), 1);
    Probe p(m_db->fileName());
    QCOMPARE(p.rows(QStringLiteral("select filename from downloadfile")).first().first().toString(), QStringLiteral("b.png"));
    QCOMPARE(m_table->addDownloadList({}, 0), 0);

    // addMsg() and addMsgList() write to the store only, the opposite of addMsg_init(), which
    // fills memory only. The list stays empty until a refill.
    m_table->addMsg(held(QStringLiteral("/d/single"), 0));
    QCOMPARE(p.count(QStringLiteral("select count(*) from downloadfile where localpath = '/d/single'")), 1);
    QVERIFY(m_table->getMsgList().isEmpty());
    m_table->addMsgList({held(QStringLiteral("/d/l1"), 0), held(QStringLiteral("/d/l2"), 0)});
    // The four rows are b.png, single, l1 and l2. All have id 1 and farm 1, so rows with different
    // paths are kept apart even when their ids are equal.
    QCOMPARE(p.count(QStringLiteral("select count(*) from downloadfile")), 4);
    // Only the middle argument differs between the two calls, so it is part of the match along
    // with the id and the farm.
    QVERIFY(m_table->existsInDataBase(1, 0, 1));
    QVERIFY(!m_table->existsInDataBase(1, 1, 1));
}

void tst_FileDownloadTable::nextDownload_data()
{
    QTest::addColumn<QList<int>>("heldStatuses");
    QTest::addColumn<QList<int>>("priority");       // index of a held record; -1 as it is; 9999 an id no record has
    QTest::addColumn<int>("expectedIndex");         // index of the record whose id comes back; -1 none
    QTest::addColumn<QList<int>>("priorityAfter");  // as priority
    QTest::newRow("no priority: first waiting") << QList<int>{3, 0, 0} << QList<int>{} << 1 << QList<int>{};
    QTest::newRow("priority first") << QList<int>{0, 0} << QList<int>{1} << 1 << QList<int>{};
    QTest::newRow("-1 is skipped") << QList<int>{0, 0} << QList<int>{-1, 1} << 1 << QList<int>{};
    // Id 1 is taken from the list first but its record is paused, so it is dropped and the search
    // goes on to 2. Both ids are gone afterwards.
    QTest::newRow("paused since: skipped") << QList<int>{0, 3, 0} << QList<int>{1, 2} << 2 << QList<int>{};
    // The search stops at the first usable id: 9999 is dropped, 1 is returned, and 0 stays in the
    // list for the next call.
    QTest::newRow("removed since: skipped") << QList<int>{0, 0} << QList<int>{9999, 1, 0} << 1 << QList<int>{0};
    // All three entries are used up without a hit (paused, unknown, -1), so the first waiting
    // record in list order is returned instead.
    QTest::newRow("nothing usable: first waiting") << QList<int>{3, 0} << QList<int>{0, 9999, -1} << 1 << QList<int>{};
    QTest::newRow("nothing waiting") << QList<int>{3, 4} << QList<int>{0} << -1 << QList<int>{};
}

void tst_FileDownloadTable::nextDownload()
{
    QFETCH(QList<int>, heldStatuses);
    QFETCH(QList<int>, priority);
    QFETCH(int, expectedIndex);
    QFETCH(QList<int>, priorityAfter);
    QList<int> ids;
    for (int i = 0; i < heldStatuses.size(); ++i)
        ids << m_table->addMsg_init(held(QStringLiteral("/d/%1").arg(i), heldStatuses.at(i)));
    // Turns an index from the data row into the local id of that record. Numbers outside the range
    // pass through unchanged, so -1 and 9999 keep their meaning.
    auto idOf = [&](int p) { return p >= 0 && p < ids.size() ? ids.at(p) : p; };
    // Priority ids enter the list as a reconnect queues them (addHighPriority drops -1 itself).
    QList<int> queued;
    for (int p : priority)
        queued << idOf(p);
    for (int id : queued)
        m_table->addHighPriority(id);
    QList<int> after;
    for (int p : priorityAfter)
        after << idOf(p);
    // getFirstWaitingID() takes entries off the priority list as it searches, so it must run
    // before the list is compared.
    QCOMPARE(m_table->getFirstWaitingID(), expectedIndex < 0 ? -1 : ids.at(expectedIndex));
    QCOMPARE(m_table->getHighPriority(), after);
}

void tst_FileDownloadTable::removal()
{
    const FileDownloadMsg_c a = held(QStringLiteral("/d/a"), 0, 1, 1);
    const FileDownloadMsg_c b = held(QStringLiteral("/d/b"), 1, 1, 2);
    m_db->saveDownloadFilesInfo({a, b});
    const int ia = m_table->addMsg_init(a);
    const int ib = m_table->addMsg_init(b);
    QSignalSpy removed(m_table, &FileDownloadTable::downloadRemoved);
    QVERIFY(m_table->deleteMsg(ia));
    // The first call has removed the record, so the second finds nothing, returns false and emits
    // no signal.
    QVERIFY(!m_table->deleteMsg(ia));
    m_table->deleteMsgAfterSuspend(ib);  // not pending: stays
    QCOMPARE(m_table->getMsgList().size(), 1);
    // Marking the same id twice must not remove or announce it twice. The count of two signals
    // below is one for each of the two records.
    m_table->addDeleteAfterSuspend(ib);
    m_table->addDeleteAfterSuspend(ib);
    m_table->deleteMsgAfterSuspend(ib);
    QVERIFY(m_table->getMsgList().isEmpty());
    QCOMPARE(removed.count(), 2);
    QVERIFY(!m_table->existsLocalPath(QStringLiteral("/d/a")));
    // The row goes back into memory only, so the store, emptied by the two removals, must still
    // count 0 rows at the end.
    QVERIFY(m_table->addMsg_init(a) > 0);  // a removed path may be taken in again
    Probe p(m_db->fileName());
    QCOMPARE(p.count(QStringLiteral("select count(*) from downloadfile")), 0);
}

void tst_FileDownloadTable::completeLeavesAndCountsOnce()
{
    TransCompleteTable completed(m_ids);
    // Both tables use the same id table, and the record keeps its local id when it moves across,
    // which is checked below.
    connect(m_table, &FileDownloadTable::downloadComplete, &completed, &TransCompleteTable::recvNewDataFromDownload);
    FileDownloadMsg_c m = held(QStringLiteral("/d/a"), 6);
    m_db->saveDownloadFileInfo(m);
    const int id = m_table->addMsg_init(m);
    QSignalSpy complete(m_table, &FileDownloadTable::downloadComplete);
    QSignalSpy changed(m_table, &FileDownloadTable::downloadChanged);
    // Status 2 is not handled like other changes: the record leaves the table and downloadComplete
    // is emitted in place of downloadChanged.
    QVERIFY(m_table->changeMsgState(id, 2));
    QCOMPARE(complete.count(), 1);
    QCOMPARE(changed.count(), 0);
    QVERIFY(m_table->getMsgList().isEmpty());
    QVERIFY(!m_table->changeMsgState(id, 2));  // gone: a second completion is impossible
    QCOMPARE(completed.getMsgList().size(), 1);
    QCOMPARE(completed.getMsgList().first().localId, id);
    Probe p(m_db->fileName());
    // The download row stays in the store with status 2 (the query returns the status), and one
    // transcomplete row is written, although "completed" itself is given no store in this test.
    QCOMPARE(p.count(QStringLiteral("select status from downloadfile")), 2);
    QCOMPARE(p.count(QStringLiteral("select count(*) from transcomplete")), 1);
}

void tst_FileDownloadTable::updateOfUnheldChangesNothing()
{
    const int id = m_table->addMsg_init(held(QStringLiteral("/d/a"), 0));
    // A copy of a real record with status 2, sent under an id no one holds. It must neither
    // complete anything nor fall back on the record's own local id.
    FileDownloadMsg_c other = m_table->getMsg(id);
    other.status = 2;
    QSignalSpy complete(m_table, &FileDownloadTable::downloadComplete);
    QVERIFY(!m_table->updateMsg(id + 1000, other));
    QCOMPARE(complete.count(), 0);
    QCOMPARE(m_table->getMsgList().size(), 1);
    // The same copy under the right id is accepted, and the record can then be found by serial
    // number 55 and as the one downloading.
    other.status = 1;
    other.sn = 55;
    QVERIFY(m_table->updateMsg(id, other));
    QCOMPARE(m_table->getMsgBySn(55).localId, id);
    QCOMPARE(m_table->getMsgDownloading().localId, id);
    QCOMPARE(m_table->getDownloadingNum(), 1);
}

void tst_FileDownloadTable::byLocalPathChangesFarm()
{
    m_table->addMsg_init(held(QStringLiteral("/d/a"), 3, 1));
    // The arguments are path, farm and status: the record moves from farm 1 to farm 8 and from
    // paused to waiting in one call.
    QVERIFY(m_table->changeMsgStateByLocalPath(QStringLiteral("/d/a"), 8, 0));
    QCOMPARE(m_table->getMsgList().first().farmId, 8);
    QCOMPARE(m_table->getMsgList().first().status, 0);
    // This path is neither held nor stored, so there is nothing to change and the call returns
    // false.
    QVERIFY(!m_table->changeMsgStateByLocalPath(QStringLiteral("/d/none"), 8, 0));
}

void tst_FileDownloadTable::byLocalPathOutsideTheWindow_data()
{
    QTest::addColumn<int>("stored");
    QTest::newRow("complete, downloaded again") << 2;
    QTest::newRow("complete and acknowledged") << 5;
    QTest::newRow("paused, continued") << 3;
    QTest::newRow("failed") << 4;
}

// A record the table does not hold (beyond its window, or gone while the question was open) is
// queued again through its stored row, and the next refill takes it in.
void tst_FileDownloadTable::byLocalPathOutsideTheWindow()
{
    QFETCH(int, stored);
    FileDownloadMsg_c row = held(QStringLiteral("/d/far"), stored, 1, 77);
    // An old error is set so that the check further down can show that queueing the row again
    // clears it.
    row.error = 100000;
    QVERIFY(m_db->saveDownloadFileInfo(row));
    // A second row with the same status but another path; it must keep its farm and status when
    // the first one is changed.
    m_db->saveDownloadFileInfo(held(QStringLiteral("/d/other"), stored, 1, 78));
    QVERIFY(m_table->getMsgList().isEmpty());
    // One tick passes before the change. The next one is then the second, on which the refill
    // request goes out.
    m_table->timeout();
    QSignalSpy refill(m_table, &FileDownloadTable::readDataFromDataBase);

    QVERIFY(m_table->changeMsgStateByLocalPath(QStringLiteral("/d/far"), 8, 0));
    // Asking with farm 8 finds the row only if the farm was changed along with the status.
    QCOMPARE(m_db->getDownloadState(QStringLiteral("u"), QStringLiteral("/d/far"), 8), 0);
    QCOMPARE(m_db->getDownloadState(QStringLiteral("u"), QStringLiteral("/d/other"), 1), stored);
    m_table->timeout();
    QCOMPARE(refill.count(), 1);
    // Reads the page with the limit the request carried, as the refill would. The loop picks out
    // the wanted path, since in some cases the page may hold the other row too.
    const QList<FileDownloadInfo_c> page = m_db->readDownloadFileInfo(QStringLiteral("u"), refill.first().at(1).toInt(), 0);
    QList<FileDownloadInfo_c> far;
    for (const FileDownloadInfo_c &info : page) {
        if (info.localpath == QStringLiteral("/d/far"))
            far << info;
    }
    QCOMPARE(far.size(), 1);
    QCOMPARE(far.first().status, 0);
    QCOMPARE(far.first().error, 0);
    QCOMPARE(far.first().id, qint64(77));
    // Another user's row of the same path is not theirs to change.
    m_table->setUserName(QStringLiteral("v"));
    QVERIFY(!m_table->changeMsgStateByLocalPath(QStringLiteral("/d/other"), 8, 0));
    QCOMPARE(m_db->getDownloadState(QStringLiteral("u"), QStringLiteral("/d/other"), 1), stored);
}

void tst_FileDownloadTable::farmDisabledAndEnabled()
{
    QList<FileDownloadMsg_c> rows = {held(QStringLiteral("/d/run"), 1, 3, 1), held(QStringLiteral("/d/w1"), 0, 3, 2),
                                     held(QStringLiteral("/d/w2"), 0, 3, 3), held(QStringLiteral("/d/other"), 0, 4, 4)};
    // This row failed earlier for its own reason. Disabling the farm must leave its error alone,
    // while enabling the farm releases it with the rest.
    FileDownloadMsg_c failed = held(QStringLiteral("/d/failed"), 4, 3, 5);
    failed.error = 100000;
    rows << failed;
    m_db->saveDownloadFilesInfo(rows);
    for (const FileDownloadMsg_c &m : rows)
        m_table->addMsg_init(m);
    QSignalSpy changed(m_table, &FileDownloadTable::downloadChanged);
    // The arguments are farm, old status, new status and error. Each call moves only records in
    // the old status, so downloading and waiting rows need a call each.
    m_table->changeFarmStateToState(3, 1, 4, 500000);
    m_table->changeFarmStateToState(3, 0, 4, 500000);
    // One record was downloading and two were waiting, hence three signals. The row on farm 4 and
    // the one already failed are not touched.
    QCOMPARE(changed.count(), 3);
    QCOMPARE(statuses(m_table), (QList<int>{4, 4, 4, 0, 4}));
    Probe p(m_db->fileName());
    // Three rows and not four: the earlier failure is still stored with its error 100000.
    QCOMPARE(p.count(QStringLiteral("select count(*) from downloadfile where farmId = 3 and status = 4 and error = 500000")), 3);
    m_table->changeFarmStateToState(3, 4, 0, 0);
    QCOMPARE(statuses(m_table), (QList<int>{0, 0, 0, 0, 0}));
    for (const FileDownloadMsg_c &m : m_table->getMsgList())
        QCOMPARE(m.error, 0);
    // All five are waiting without an error: the four rows of farm 3 and the one on farm 4, which
    // was never changed.
    QCOMPARE(p.count(QStringLiteral("select count(*) from downloadfile where status = 0 and error = 0")), 5);
}

void tst_FileDownloadTable::resetAfterReconnection()
{
    const int st[] = {0, 1, 3, 1};
    QList<int> ids;
    for (int i = 0; i < 4; ++i)
        ids << m_table->addMsg_init(held(QStringLiteral("/d/%1").arg(i), st[i]));
    // A waiting row put first earlier yields to the downloads that were under way.
    m_table->addHighPriority(ids.at(0));
    m_table->resetUnfinishedMsg();
    QCOMPARE(statuses(m_table), (QList<int>{0, 0, 3, 0}));
    // The two interrupted downloads come first, in list order, and the id that was queued before
    // them moves behind.
    QCOMPARE(m_table->getHighPriority(), (QList<int>{ids.at(1), ids.at(3), ids.at(0)}));
    QCOMPARE(m_table->getFirstWaitingID(), ids.at(1));
    Probe p(m_db->fileName());
    // These rows were never saved, since addMsg_init() writes nothing. The two in the store are
    // the interrupted downloads, written by the reset; the waiting and the paused record did not
    // change.
    QCOMPARE(p.count(QStringLiteral("select count(*) from downloadfile where status = 0")), 2);
}

void tst_FileDownloadTable::downloadFolderMoves()
{
    const QList<FileDownloadMsg_c> rows = {held(QStringLiteral("D:\\down\\a\\b.png"), 1, 1, 1),
                                           held(QStringLiteral("/elsewhere/c.png"), 3, 1, 2),
                                           held(QStringLiteral("d:\\down\\x.png"), 0, 1, 3)};
    m_db->saveDownloadFilesInfo(rows);
    for (const FileDownloadMsg_c &m : rows)
        m_table->addMsg_init(m);
    m_table->changeDownloadPath(QStringLiteral("D:\\down\\"), QStringLiteral("E:\\new\\"));
    const QList<FileDownloadMsg_c> list = m_table->getMsgList();
    QCOMPARE(list.at(0).localpath, QStringLiteral("E:\\new\\a\\b.png"));
    // A download under way cannot go on at the old path, so the moved record is put back to
    // waiting.
    QCOMPARE(list.at(0).status, 0);
    QCOMPARE(list.at(1).localpath, QStringLiteral("/elsewhere/c.png"));
    QCOMPARE(list.at(2).localpath, QStringLiteral("d:\\down\\x.png"));  // case-sensitive
    // The lookup by path must follow the move. Otherwise the new path could be taken in twice and
    // the old one would stay blocked.
    QVERIFY(m_table->existsLocalPath(QStringLiteral("E:\\new\\a\\b.png")));
    QVERIFY(!m_table->existsLocalPath(QStringLiteral("D:\\down\\a\\b.png")));
    QVERIFY(m_table->addMsg_init(held(QStringLiteral("D:\\down\\a\\b.png"), 0)) > 0);  // the old path is free again
    Probe p(m_db->fileName());
    // Still three rows: the moved one was changed in place, and the record just added under the
    // old path is in memory only.
    QCOMPARE(p.count(QStringLiteral("select count(*) from downloadfile")), 3);
    QCOMPARE(p.count(QStringLiteral("select count(*) from downloadfile where localpath = ?"), {QStringLiteral("E:\\new\\a\\b.png")}), 1);
}

void tst_FileDownloadTable::downloadFolderPrefixOnly_data()
{
    QTest::addColumn<QString>("oldFolder");
    QTest::addColumn<QString>("newFolder");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("moved");   // empty: refused, nothing changes
    QTest::newRow("below the folder") << QStringLiteral("/d/res") << QStringLiteral("/e/out") << QStringLiteral("/d/res/a/b.png")
                                      << QStringLiteral("/e/out/a/b.png");
    QTest::newRow("trailing separators") << QStringLiteral("/d/res/") << QStringLiteral("/e/out/") << QStringLiteral("/d/res/b.png")
                                         << QStringLiteral("/e/out/b.png");
    // Only the leading folder is replaced. Replacing every match would give
    // "/e/out/x/e/out/c.png".
    QTest::newRow("the old name again further in") << QStringLiteral("/d/res") << QStringLiteral("/e/out")
                                                   << QStringLiteral("/d/res/x/d/res/c.png") << QStringLiteral("/e/out/x/d/res/c.png");
    // The path is not below the old folder, so it stays. The call still returns true, because
    // moving nothing is not a refusal.
    QTest::newRow("the old name only inside") << QStringLiteral("/d/res") << QStringLiteral("/e/out")
                                              << QStringLiteral("/x/d/res/c.png") << QStringLiteral("/x/d/res/c.png");
    // The match must end at a separator; comparing only the leading characters would turn this
    // into "/e/outx/c.png".
    QTest::newRow("part of a segment") << QStringLiteral("/d/res") << QStringLiteral("/e/out") << QStringLiteral("/d/resx/c.png")
                                       << QStringLiteral("/d/resx/c.png");
    QTest::newRow("empty old folder") << QString() << QStringLiteral("/e/out") << QStringLiteral("/d/res/c.png") << QString();
    QTest::newRow("empty new folder") << QStringLiteral("/d/res") << QString() << QStringLiteral("/d/res/c.png") << QString();
}

void tst_FileDownloadTable::downloadFolderPrefixOnly()
{
    QFETCH(QString, oldFolder);
    QFETCH(QString, newFolder);
    QFETCH(QString, path);
    QFETCH(QString, moved);
    m_db->saveDownloadFileInfo(held(path, 0));
    m_table->addMsg_init(held(path, 0));
    QCOMPARE(m_table->changeDownloadPath(oldFolder, newFolder), !moved.isEmpty());
    QCOMPARE(m_table->getMsgList().first().localpath, moved.isEmpty() ? path : moved);
    Probe p(m_db->fileName());
    // One row in all, and below it one row with the expected path: the move changes the stored row
    // and leaves no copy under the old path.
    QCOMPARE(p.count(QStringLiteral("select count(*) from downloadfile")), 1);
    QCOMPARE(p.count(QStringLiteral("select count(*) from downloadfile where localpath = ?"), {moved.isEmpty() ? path : moved}), 1);
}

void tst_FileDownloadTable::downloadFolderMovesKeptData()
{
    // The partial data moves with its row, so the resume goes on from the new folder.
    const QString oldFolder = m_env->root() + QStringLiteral("/old");
    // The test never creates this folder or its "sub", so the move has to make them before the
    // partial file can arrive.
    const QString newFolder = m_env->root() + QStringLiteral("/new");
    const QString path = oldFolder + QStringLiteral("/sub/a.exr");
    QDir().mkpath(oldFolder + QStringLiteral("/sub"));
    // The partial data lies beside the target under the full file name plus ".Bexo_temp".
    QFile temp(path + QStringLiteral(".Bexo_temp"));
    QVERIFY(temp.open(QIODevice::WriteOnly));
    temp.write(QByteArray(1000, 'k'));
    // Closing writes out the buffered bytes; until then the file on disk may be shorter than 1000.
    temp.close();
    FileDownloadMsg_c waiting = held(path, 4);
    waiting.error = FileDownloadTable::kErrorNoRoom;   // waited for room on the old volume
    m_db->saveDownloadFileInfo(waiting);
    m_table->addMsg_init(waiting);
    QVERIFY(m_table->changeDownloadPath(oldFolder, newFolder));
    const FileDownloadMsg_c after = m_table->getMsgList().first();
    QCOMPARE(after.localpath, newFolder + QStringLiteral("/sub/a.exr"));
    QCOMPARE(after.status, 0);   // the new folder releases it
    QVERIFY(!QFile::exists(path + QStringLiteral(".Bexo_temp")));
    QCOMPARE(QFileInfo(after.localpath + QStringLiteral(".Bexo_temp")).size(), qint64(1000));
}

void tst_FileDownloadTable::receivedSizeFromTempFile()
{
    const QString path = m_env->root() + QStringLiteral("/big.bin");
    m_table->addMsg_init(held(path, 1, 2, 77));
    // No temp file exists yet. That is not a failure: the record is found, the call returns true
    // and the received size is 0.
    QVERIFY(m_table->setCompleteSizeFromTempFile(77, 0, 2));
    QCOMPARE(m_table->getMsgList().first().completeSize, qint64(0));
    QFile temp(path + QStringLiteral(".Bexo_temp"));
    QVERIFY(temp.open(QIODevice::WriteOnly));
    temp.write(QByteArray(1048576, 'x'));
    // The size is taken from the file on disk, so the buffered data must be written out before the
    // next call.
    temp.close();
    QSignalSpy changed(m_table, &FileDownloadTable::downloadChanged);
    QVERIFY(m_table->setCompleteSizeFromTempFile(77, 0, 2));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(m_table->getMsgList().first().completeSize, qint64(1048576));
    // The id and the farm match, but the middle argument does not, so no record is found.
    QVERIFY(!m_table->setCompleteSizeFromTempFile(77, 1, 2));
}

void tst_FileDownloadTable::receiveThreadStates()
{
    // Setting a state for an unknown entry fails and does not create one, as the -1 on the next
    // line shows.
    QVERIFY(!m_table->setRecvThreadState(1, 0, 1, 1));
    QCOMPARE(m_table->getRecvThreadState(1, 0, 1), -1);
    m_table->addRecvThreadState(RecvThreadState_c{1, 0, 0, 1});
    // The same entry added again, with 2 in place of 0 as its state. The later state replaces the
    // earlier one.
    m_table->addRecvThreadState(RecvThreadState_c{1, 0, 2, 1});
    QCOMPARE(m_table->getRecvThreadState(1, 0, 1), 2);
    QVERIFY(m_table->setRecvThreadState(1, 0, 1, 1));
    QCOMPARE(m_table->getRecvThreadState(1, 0, 1), 1);
    QCOMPARE(m_table->getRecvThreadState(1, 1, 1), -1);
    // One removal is enough although the entry was added twice, so the second add left no
    // duplicate behind.
    QVERIFY(m_table->removeRecvThreadState(1, 0, 1));
    QCOMPARE(m_table->getRecvThreadState(1, 0, 1), -1);
}

void tst_FileDownloadTable::stateOfPathOnAnotherFarm()
{
    const FileDownloadMsg_c m = held(QStringLiteral("/d/a"), 3, 1);
    m_db->saveDownloadFileInfo(m);
    m_table->addMsg_init(m);
    QCOMPARE(m_table->getDownloadState(QStringLiteral("/d/a"), 1), 3);
    // The state is looked up by path and farm together, whereas existsLocalPath() asks for the
    // path alone. A path held for one farm thus has no state on another but still counts as taken.
    QCOMPARE(m_table->getDownloadState(QStringLiteral("/d/a"), 2), -1);
    QVERIFY(m_table->existsLocalPath(QStringLiteral("/d/a")));
}

// Makes a main() with a QCoreApplication, so the tests run without a display. The moc include
// below is needed because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(tst_FileDownloadTable)
#include "tst_FileDownloadTable.moc"
