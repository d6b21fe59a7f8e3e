// The upload queue model over a real store: refill mapping and priority, writers, plug-in order
// intake (only files the committed job named), the reset after a reconnection and the clean-up.

#include "DataBase.h"
#include "FileIDTable.h"
#include "FileUploadTable.h"
#include "ModelTestKit.h"
#include "TempEnv.h"
#include "UploadFolders.h"

#include <QtRegistry.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <chrono>
#include <filesystem>

namespace {

// Writes `size` bytes of 'x' to `path` and creates the parent folders first, because opening a
// file for writing does not make them. The size matters to the intake tests, which compare it with
// the stored file size; the clean-up tests just need the file to exist.
void touch(const QString &path, int size = 4)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(QByteArray(size, 'x'));
}

// Builds the job document handed to addCommittedJob(). Its shape is {"name", "commitpath":
// {"renderfiles": a string, "externalfiles": [{"path", "file"}]}}. The paths given here are the
// ones a later order reply may refer to, so a test controls what the job names through these two
// arguments.
QByteArray jobDocument(const QString &render, const QStringList &external)
{
    QJsonArray files;
    // The full path goes into "file" and "path" stays empty, so the intake has to find the named
    // files through the "file" member.
    for (const QString &f : external)
        files.append(QJsonObject{{QStringLiteral("path"), QString()}, {QStringLiteral("file"), f}});
    QJsonObject commit{{QStringLiteral("renderfiles"), render}, {QStringLiteral("externalfiles"), files}};
    return QJsonDocument(QJsonObject{{QStringLiteral("name"), QStringLiteral("job")},
                                     {QStringLiteral("commitpath"), commit}})
        .toJson(QJsonDocument::Compact);
}

// Builds the farm's reply to a committed job: the order number as "trans_id" and one entry in
// "rows" for each pair of file id and path. The order number and farm 3 end up in the queued rows,
// where the intake test reads them back.
QByteArray orderReply(const QString &order, const QList<QPair<qint64, QString>> &rows)
{
    QJsonArray array;
    for (const auto &r : rows) {
        // JSON numbers are doubles, which hold whole numbers exactly up to 2^53. An id such as
        // 5000000000 therefore survives the conversion although it does not fit in 32 bits.
        QJsonObject o{{QStringLiteral("id"), double(r.first)}, {QStringLiteral("farmID"), 3}};
        // A null path leaves the member out altogether, while an empty but non-null string would
        // be written as "". Pass QString() to get a row without a path.
        if (!r.second.isNull())
            o.insert(QStringLiteral("path"), r.second);
        array.append(o);
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("trans_id"), order}, {QStringLiteral("rows"), array}})
        .toJson(QJsonDocument::Compact);
}

} // namespace

// Each test drives one FileUploadTable over a real database file and checks both sides: the
// records held in memory (the window) through the table's getters, and the stored rows through a
// separate Probe on the same file. Many writers change both sides while a refill maps states in
// memory alone, so a test that looked at one side would miss half of the contract.
class tst_FileUploadTable : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { quietStoreLog(); registerTransferRecordMetaTypes(); }
    // Qt Test calls init() and cleanup() around each test function and again around each data row,
    // so no row sees the window, the priority list or the stored records of the row before it.
    void init();
    void cleanup();

    void refillMapping_data();
    void refillMapping();
    void refillSizesAndTicks();
    void idleQueueSleepsBetweenReads();
    void refillMergesHashOnly();
    void refillEmptiesPriority();
    void nextUpload();
    void writers();
    void completionLeavesWindow();
    void deletionsByNumber_data();
    void deletionsByNumber();
    void inProgressBytes();
    void lateHash_data();
    void lateHash();
    void currentUpload();

    void intakeAcceptsOnlyNamedFiles();
    void intakeMatchesAnotherCase();
    void intakeMalformedReplies_data();
    void intakeMalformedReplies();
    void pathRules_data();
    void pathRules();

    void resetNeverResendsCompleteFiles();
    void resetPutsTheInterruptedRowFirst_data();
    void resetPutsTheInterruptedRowFirst();
    void cleanupOfJobCopies();
    void cleanupOfPackedFiles();
    void cleanupKeepsEverythingWhenQueriesFail();
    void cleanupFollowsTheSetting();

private:
    // Runs one clean-up and waits for its end: packed files if `zip` is true, otherwise the job
    // copies. Returns the number the clean-up reports, or -1 if no report came in time.
    int runCleanup(bool zip);

    // These four are made in init() and deleted in cleanup(). The table works on the id table and
    // the database by pointer, so both must outlive it.
    TempEnv *m_env = nullptr;
    DataBase *m_db = nullptr;
    FileIDTable *m_ids = nullptr;
    FileUploadTable *m_table = nullptr;
};

// The order of the steps follows the dependencies: the environment gives the folder for the
// database file, and the table needs the id table in its constructor. The user name must match the
// "u" that the tests store their rows under, otherwise a refill would not be for these rows.
void tst_FileUploadTable::init()
{
    m_env = new TempEnv;
    m_db = new DataBase(m_env->root() + QStringLiteral("/qd4_2.db"));
    m_ids = new FileIDTable;
    m_table = new FileUploadTable(m_ids);
    m_table->setDataBase(m_db);
    m_table->setUserName(QStringLiteral("u"));
}

void tst_FileUploadTable::cleanup()
{
    // Reverse order of init(): the table goes before the id table and the database it points to,
    // and the environment goes last because the database file lies inside its root.
    delete m_table;
    delete m_ids;
    delete m_db;
    delete m_env;
}

int tst_FileUploadTable::runCleanup(bool zip)
{
    // The spy is connected before the clean-up starts, so a signal emitted during the call itself
    // is recorded too.
    QSignalSpy done(m_table, &FileUploadTable::signalCleanupDone);
    if (zip)
        m_table->clearUselessZipFiles();
    else
        m_table->clearUselessTempFiles();
    // QSignalSpy::wait() waits for a further emission, so it would run into the 5 second limit if
    // the signal had already arrived; hence the check for an empty spy first. QVERIFY cannot be
    // used here because it returns without a value, so a timeout is reported as -1, which no
    // expected count equals.
    if (done.isEmpty() && !done.wait(5000))
        return -1;
    return done.first().first().toInt();
}

// The states used throughout these tests are 1 waiting, 2 sending, 3 awaiting the farm's check, 4
// complete, 5 paused and 7 failed. Work in flight (2 or 3) cannot be continued from a stored row,
// so it comes back as waiting and urgent. A failed file is retried for an order but not for a
// project: stored 7 becomes 1 with kind 0 and stays 7 with kind 1. A kind that is neither gets
// state 0 and is not urgent.
void tst_FileUploadTable::refillMapping_data()
{
    QTest::addColumn<int>("numtype");
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("inMemory");
    QTest::addColumn<bool>("urgent");
    QTest::newRow("order, uploading") << 0 << 2 << 1 << true;
    QTest::newRow("order, checking") << 0 << 3 << 1 << true;
    QTest::newRow("order, failed: tried again") << 0 << 7 << 1 << true;
    QTest::newRow("order, paused") << 0 << 5 << 5 << false;
    QTest::newRow("order, waiting") << 0 << 1 << 1 << false;
    QTest::newRow("project, uploading") << 1 << 2 << 1 << true;
    QTest::newRow("project, failed stays failed") << 1 << 7 << 7 << false;
    QTest::newRow("unknown kind") << 5 << 1 << 0 << false;
}

// Stores one row, lets the table read it and compares the record in memory with the expected
// mapping, then checks that the stored row was left alone.
void tst_FileUploadTable::refillMapping()
{
    QFETCH(int, numtype);
    QFETCH(int, stored);
    QFETCH(int, inMemory);
    QFETCH(bool, urgent);
    FileUploadMsg_c m = makeUpload(QStringLiteral("u"), QStringLiteral("O1"), QString(), QStringLiteral("a"), stored, 5, 1);
    m.numtype = numtype;
    m.error = 33;
    m_db->saveUploadFileInfo(m);
    QSignalSpy added(m_table, &FileUploadTable::recvNewData);
    m_table->readFromDataBase();
    QCOMPARE(added.count(), 1);
    const FileUploadMsg_c held = m_table->getMsgList().first();
    QCOMPARE(held.status, inMemory);
    QCOMPARE(held.error, 33);   // why it failed, as stored
    // The local id is given out on loading and is what the priority list and the id table are
    // keyed by, so it has to be a positive number before the next two checks mean anything.
    QVERIFY(held.localId > 0);
    QCOMPARE(m_table->getHighPriority().contains(held.localId), urgent);
    // The shared id table learns the kind together with the local id, and keeps it as stored even
    // for the unknown kind 5.
    QCOMPARE(m_ids->getType(held.localId).type, numtype);
    // Memory only: the row keeps its state until the record is saved.
    Probe p(m_db->fileName());
    QCOMPARE(p.count(QStringLiteral("select status from uploadfile")), stored);
}

// Calls timeout() by hand, one call per tick, to check when the table reads and how many records
// it asks for. The window grows in steps: empty asks for 30, 30 held ask for 50, and an explicit
// request for 100 gets the 60 unfinished rows that exist.
void tst_FileUploadTable::refillSizesAndTicks()
{
    QList<FileUploadMsg_c> rows;
    for (int i = 0; i < 60; ++i)
        rows << makeUpload(QStringLiteral("u"), QStringLiteral("O1"), QString(), QStringLiteral("f%1").arg(i, 2, 10, QLatin1Char('0')), 5, i, 1);
    // The 61st row is complete. It makes the last count meaningful: a read that did not filter on
    // the state would end with 61 records instead of 60.
    rows << makeUpload(QStringLiteral("u"), QStringLiteral("O1"), QString(), QStringLiteral("done"), 4, 99, 1);
    m_db->saveUploadFilesInfo(rows);

    m_table->timeout();
    QVERIFY(m_table->getMsgList().isEmpty());  // first tick: nothing
    m_table->timeout();
    QCOMPARE(m_table->getMsgList().size(), 30);  // an empty window asks for 30
    // The first read came on tick 2. Eleven more ticks reach tick 13 without a read, and the
    // single call after the loop is tick 14, when the next read is due.
    for (int t = 0; t < 11; ++t)
        m_table->timeout();
    QCOMPARE(m_table->getMsgList().size(), 30);  // paused records are not waked: due after 11 ticks
    m_table->timeout();
    QCOMPARE(m_table->getMsgList().size(), 50);  // 30 held ask for 50
    m_table->slotGetMore(100);
    QCOMPARE(m_table->getMsgList().size(), 60);  // completed rows never enter
}

// On the queue's own clock: rows stored behind the table's back are read at the short-queue read
// of the fourteenth second, with the table's thread woken only for the reads; rows queued
// through the table are read within two seconds.
void tst_FileUploadTable::idleQueueSleepsBetweenReads()
{
    // Declared before the table because the table keeps using the tick service; locals are
    // destroyed in reverse order, so the table goes first.
    SteppedTicks ticks;
    FileUploadTable table(m_ids, nullptr, &ticks.service);
    table.setDataBase(m_db);
    table.setUserName(QStringLiteral("u"));
    ticks.runUntil(2500);
    QVERIFY(table.getMsgList().isEmpty());
    // Written straight to the database, so the table gets no hint that there is something to read
    // and must find the row at its regular time.
    m_db->saveUploadFilesInfo({makeUpload(QStringLiteral("u"), QStringLiteral("O1"), QString(), QStringLiteral("a"), 5, 1, 1)});
    ticks.runUntil(13900);
    QVERIFY(table.getMsgList().isEmpty());
    ticks.runUntil(14000);
    QCOMPARE(table.getMsgList().size(), 1);
    // Counts how often the table's thread was woken. A table that woke on each second would have
    // 14 wake-ups by now, so this fails if the sleep between reads is lost even though the row
    // still arrives on time.
    QCOMPARE(ticks.service.wakeUps(), qint64(3));   // at 1, 2 and 14 s

    // Moves the clock without running any ticks, so the row below is queued in the middle of a
    // sleep and addMsgList() has to bring the next read forward by itself.
    ticks.ms = 15300;
    table.addMsgList({makeUpload(QStringLiteral("u"), QStringLiteral("O1"), QString(), QStringLiteral("b"), 5, 2, 1)});
    ticks.runUntil(17000);
    QCOMPARE(table.getMsgList().size(), 2);
    // Queuing costs a single extra wake-up: the one that does the read.
    QCOMPARE(ticks.service.wakeUps(), qint64(4));
}

// A refill that meets a record already in the window takes over the stored hash and nothing else.
// Memory is the newer side for a held record, so the stored state 5 must not pause a record that
// memory has as waiting.
void tst_FileUploadTable::refillMergesHashOnly()
{
    FileUploadMsg_c m = makeUpload(QStringLiteral("u"), QStringLiteral("O1"), QString(), QStringLiteral("a"), 1, 5, 1);
    m_db->saveUploadFileInfo(m);
    m_table->readFromDataBase();
    m.setHash(QStringLiteral("0123456789abcdef0123456789abcdef01234567"));
    m.status = 5;
    m_db->saveUploadFileInfo(m);
    QSignalSpy added(m_table, &FileUploadTable::recvNewData);
    m_table->readFromDataBase();
    // recvNewData announces records that entered the window. Merging a hash into a held one is no
    // new record, so there is no signal.
    QCOMPARE(added.count(), 0);
    QCOMPARE(m_table->getMsgList().size(), 1);
    QCOMPARE(m_table->getMsgList().first().hashText(), m.hashText());
    QCOMPARE(m_table->getMsgList().first().status, 1);
}

// The priority list belongs to one read: the first makes the in-flight row urgent, the second
// finds the record already held and leaves the list empty. Code that needs an order to survive a
// refill cannot rely on this list, which is why the reset after a reconnection is tested with a
// refill in between.
void tst_FileUploadTable::refillEmptiesPriority()
{
    FileUploadMsg_c m = makeUpload(QStringLiteral("u"), QStringLiteral("O1"), QString(), QStringLiteral("a"), 3, 5, 1);
    m_db->saveUploadFileInfo(m);
    m_table->readFromDataBase();
    QCOMPARE(m_table->getHighPriority().size(), 1);
    m_table->readFromDataBase();
    QVERIFY(m_table->getHighPriority().isEmpty());
}

// Checks which record is offered next. An empty window gives -1, then urgent records go before
// earlier ones in the window: "x" was stored as sending, so it is loaded as waiting and urgent and
// overtakes "w".
void tst_FileUploadTable::nextUpload()
{
    QCOMPARE(m_table->getFirstWaitingID(), -1);
    m_db->saveUploadFilesInfo({makeUpload(QStringLiteral("u"), QStringLiteral("O1"), QString(), QStringLiteral("w"), 1, 1, 1),
                               makeUpload(QStringLiteral("u"), QStringLiteral("O1"), QString(), QStringLiteral("x"), 2, 2, 1)});
    m_table->readFromDataBase();
    const QList<FileUploadMsg_c> list = m_table->getMsgList();
    const int urgent = list.at(1).localId;
    QCOMPARE(m_table->getFirstWaitingID(), urgent);
    // Asking does not take the record off the list. A caller that asks again without changing the
    // state gets the same id, so it must move the record out of waiting before it asks for the
    // next one.
    QCOMPARE(m_table->getFirstWaitingID(), urgent);  // stays first until it leaves waiting
    m_table->changeMsgState(urgent, 2);
    QCOMPARE(m_table->getFirstWaitingID(), list.at(0).localId);
    QVERIFY(m_table->getHighPriority().isEmpty());
}

// Goes through the setters one after another on a single record. The steps build on each other:
// the state goes 1, 5, 7, and the later ones match on the state the earlier ones left.
void tst_FileUploadTable::writers()
{
    FileUploadMsg_c m = makeUpload(QStringLiteral("u"), QStringLiteral("O1"), QString(), QStringLiteral("a"), 1, 5, 1, 100);
    m_db->saveUploadFileInfo(m);
    m_table->readFromDataBase();
    const int id = m_table->getMsgList().first().localId;
    QSignalSpy changed(m_table, &FileUploadTable::uploadChanged);

    QVERIFY(m_table->changeMsgErrorByOrderNum(QStringLiteral("O1"), 300000));
    QVERIFY(!m_table->changeMsgErrorByOrderNum(QStringLiteral("none"), 1));
    // Names the record by its upload file id 5 instead of its local id. With 50 of 100 bytes done
    // and no packed size known, the progress is 50 percent of the plain file size.
    QVERIFY(m_table->changeMsgCompleteSize(5, 0, 1, 50));
    QCOMPARE(m_table->getProgess(id), 50);  // percent of the file (no packed size yet)
    QCOMPARE(m_table->getMsg(id).completeSize, qint64(50));
    m_table->changeOrderStateToState(QStringLiteral("O1"), 1, 5);
    QCOMPARE(m_table->getMsgState(id), 5);
    // Matches by farm and state: records of farm 1 in state 5 become 7. It has to come before
    // setOrderFarmId(), after which the record belongs to farm 9 and would no longer match.
    m_table->changeFarmStateToState(1, 5, 7);
    QCOMPARE(m_table->getMsgState(id), 7);
    // Four signals for five calls so far: error, complete size, order state and farm state. The
    // call for the order "none" matched no record and must not signal a change.
    QCOMPARE(changed.count(), 4);
    m_table->setOrderFarmId(QStringLiteral("O1"), 9);
    QCOMPARE(m_table->getMsg(id).farmId, 9);

    // This copy is stale on purpose: it still has state 1, farm 1 and no error, while the record
    // has moved on to state 7, farm 9 and error 300000. The row read below still shows the newer
    // values, so the hash setter must not write the whole copy back.
    FileUploadMsg_c hashed = m;
    hashed.setHash(QStringLiteral("beef"));
    QVERIFY(m_table->changeMsgHash(hashed));
    hashed.zipSize = 77;
    hashed.zipPath = QStringLiteral("/zip/9/5.zip");
    QVERIFY(m_table->changeMsgZipSize(hashed));
    QVERIFY(m_table->changeMsgZipPath(hashed));
    QCOMPARE(m_table->getMsg(id).zipSize, qint64(77));

    Probe p(m_db->fileName());
    const QList<QVariantList> row = p.rows(QStringLiteral("select status, error, farmId, hash from uploadfile"));
    QCOMPARE(row.first().at(0).toInt(), 7);
    QCOMPARE(row.first().at(1).toInt(), 300000);
    QCOMPARE(row.first().at(2).toInt(), 9);
    QCOMPARE(row.first().at(3).toString(), QStringLiteral("beef"));

    // A hash for a record that has no row any more brings no row back.
    FileUploadMsg_c outside = makeUpload(QStringLiteral("u"), QStringLiteral("O2"), QString(), QStringLiteral("z"), 1, 6, 1);
    outside.setHash(QStringLiteral("cafe"));
    QVERIFY(!m_table->changeMsgHash(outside));
    QCOMPARE(p.count(QStringLiteral("select count(*) from uploadfile where hash = 'cafe'")), 0);

    // addMsg writes the row, memory untouched.
    m_table->addMsg(makeUpload(QStringLiteral("u"), QStringLiteral("O3"), QString(), QStringLiteral("n"), 1, 7, 1));
    QCOMPARE(m_table->getMsgList().size(), 1);
    // This record has neither an order nor a project number, so it cannot be stored under a key.
    // The count stays at 2: the row of O1 and the one addMsg() wrote for O3.
    m_table->insertMsg(makeUpload(QStringLiteral("u"), QString(), QString(), QStringLiteral("nokey"), 1, 8, 1));
    QCOMPARE(p.count(QStringLiteral("select count(*) from uploadfile")), 2);
}

// Completing an order takes its records out of the window, reports each and files each in
// transcomplete, while the upload rows stay with state 4. All three have to go in one call
// although each completion shrinks the window.
void tst_FileUploadTable::completionLeavesWindow()
{
    QList<FileUploadMsg_c> rows;
    for (int i = 0; i < 3; ++i)
        rows << makeUpload(QStringLiteral("u"), QStringLiteral("O1"), QString(), QStringLiteral("f%1").arg(i), 3, i, 1);
    m_db->saveUploadFilesInfo(rows);
    m_table->readFromDataBase();
    QSignalSpy complete(m_table, &FileUploadTable::uploadComplete);
    QVERIFY(m_table->changeMsgStateByOrderNum(QStringLiteral("O1"), 4));
    QCOMPARE(complete.count(), 3);
    QVERIFY(m_table->getMsgList().isEmpty());
    Probe p(m_db->fileName());
    QCOMPARE(p.count(QStringLiteral("select count(*) from uploadfile where status = 4")), 3);
    QCOMPARE(p.count(QStringLiteral("select count(*) from transcomplete")), 3);

    // updateMsg of a record not in the window saves nothing and reports no completion.
    FileUploadMsg_c ghost = makeUpload(QStringLiteral("u"), QStringLiteral("O9"), QString(), QStringLiteral("g"), 4, 50, 1);
    QVERIFY(!m_table->updateMsg(ghost));
    QCOMPARE(complete.count(), 3);
    QCOMPARE(p.count(QStringLiteral("select count(*) from uploadfile where ordernum = 'O9'")), 0);
}

// A "-" means that this deletion is not called at all, whereas an empty string is passed on. The
// difference matters because project rows are stored without an order number and order rows
// without a project number: an empty number taken literally would match the two rows of the other
// kind.
void tst_FileUploadTable::deletionsByNumber_data()
{
    QTest::addColumn<QString>("order");
    QTest::addColumn<QString>("project");
    QTest::addColumn<int>("memoryAfter");
    QTest::addColumn<int>("rowsAfter");
    QTest::newRow("empty order number: nothing") << QString() << QStringLiteral("-") << 4 << 4;
    QTest::newRow("empty project number: nothing") << QStringLiteral("-") << QString() << 4 << 4;
    // A running file held on would write its deleted row back on its next save.
    QTest::newRow("order removes its running file too") << QStringLiteral("O1") << QStringLiteral("-") << 2 << 2;
    QTest::newRow("project removes all of it") << QStringLiteral("-") << QStringLiteral("P1") << 2 << 2;
}

void tst_FileUploadTable::deletionsByNumber()
{
    QFETCH(QString, order);
    QFETCH(QString, project);
    QFETCH(int, memoryAfter);
    QFETCH(int, rowsAfter);
    // Two rows of order O1 and two of project P1, so each valid deletion leaves 2 of 4 in memory
    // and in the database.
    m_db->saveUploadFilesInfo({makeUpload(QStringLiteral("u"), QStringLiteral("O1"), QString(), QStringLiteral("a"), 1, 1, 1),
                               makeUpload(QStringLiteral("u"), QStringLiteral("O1"), QString(), QStringLiteral("b"), 1, 2, 1),
                               makeUpload(QStringLiteral("u"), QString(), QStringLiteral("P1"), QStringLiteral("c"), 1, 3, 1),
                               makeUpload(QStringLiteral("u"), QString(), QStringLiteral("P1"), QStringLiteral("d"), 2, 4, 1)});
    m_table->readFromDataBase();
    m_table->changeMsgStateByFileUploadId(2, 0, 1, 2);  // one order file runs
    if (order != QLatin1String("-"))
        m_table->deleteMsgByOrder(order);
    if (project != QLatin1String("-"))
        m_table->deleteMsgByProject(project);
    QCOMPARE(m_table->getMsgList().size(), memoryAfter);
    Probe p(m_db->fileName());
    QCOMPARE(p.count(QStringLiteral("select count(*) from uploadfile")), rowsAfter);
}

void tst_FileUploadTable::lateHash_data()
{
    // The background hasher read a waiting record (uploadFileId 5, O1, "a"); meanwhile it moved on.
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<bool>("written");
    QTest::newRow("still waiting in memory") << QStringLiteral("waiting") << true;
    QTest::newRow("waiting outside the window") << QStringLiteral("stored only") << true;
    QTest::newRow("hashed meanwhile") << QStringLiteral("hashed") << false;
    QTest::newRow("completed") << QStringLiteral("completed") << false;
    QTest::newRow("deleted") << QStringLiteral("deleted") << false;
    QTest::newRow("replaced by another record of that key") << QStringLiteral("replaced") << false;
}

// `read` is the snapshot a slow hasher would still hold. The test moves the real record on in one
// of several ways and then delivers the snapshot with a new hash. It may be written just when the
// same file still waits without a hash, whether or not it is in the window.
void tst_FileUploadTable::lateHash()
{
    QFETCH(QString, meanwhile);
    QFETCH(bool, written);
    FileUploadMsg_c read = makeUpload(QStringLiteral("u"), QStringLiteral("O1"), QString(), QStringLiteral("a"), 1, 5, 1, 10);
    m_db->saveUploadFileInfo(read);
    // Without this read the window stays empty and `id` is -1, so the table can find the waiting
    // record through the database alone.
    if (meanwhile != QLatin1String("stored only"))
        m_table->readFromDataBase();
    const int id = m_table->getMsgList().isEmpty() ? -1 : m_table->getMsgList().first().localId;
    if (meanwhile == QLatin1String("hashed")) {
        FileUploadMsg_c m = m_table->getMsg(id);
        m.setHash(QStringLiteral("beef"));
        m_table->updateMsg(m);
    } else if (meanwhile == QLatin1String("completed")) {
        m_table->changeMsgState(id, 4);
    } else if (meanwhile == QLatin1String("deleted")) {
        m_table->deleteMsg(id);
    } else if (meanwhile == QLatin1String("replaced")) {
        m_table->deleteMsg(id);
        // Same user, order and path as the snapshot, but upload file id 6 instead of 5. Matching
        // on the order and path alone would give the new file the hash of the old one.
        m_db->saveUploadFileInfo(makeUpload(QStringLiteral("u"), QStringLiteral("O1"), QString(), QStringLiteral("a"), 1, 6, 1, 10));
    }
    // Connected after the changes above, so that they are not counted.
    QSignalSpy changed(m_table, &FileUploadTable::uploadChanged);
    read.setHash(QStringLiteral("cafe"));
    QCOMPARE(m_table->changeMsgHash(read), written);

    Probe p(m_db->fileName());
    QCOMPARE(p.count(QStringLiteral("select count(*) from uploadfile where hash = 'cafe'")), written ? 1 : 0);
    // The snapshot still says waiting. Saving it as a whole would turn the complete row back from
    // 4 to 1 and have the file sent again.
    if (meanwhile == QLatin1String("completed"))
        QCOMPARE(p.count(QStringLiteral("select status from uploadfile where uploadFileId = 5")), 4);
    // The late hash must update an existing row and never insert one, or the deleted upload would
    // come back.
    if (meanwhile == QLatin1String("deleted"))
        QCOMPARE(p.count(QStringLiteral("select count(*) from uploadfile")), 0);
    if (meanwhile == QLatin1String("hashed"))
        QCOMPARE(m_table->getMsg(id).hashText(), QStringLiteral("beef"));
    if (meanwhile == QLatin1String("waiting"))
        QCOMPARE(m_table->getMsg(id).hashText(), QStringLiteral("cafe"));
}

// Checks how packed bytes sent are converted to bytes of the original file, and which records
// count for an order. The value for a record is complete size * file size / packed size, so the
// sum is comparable with the plain file sizes.
void tst_FileUploadTable::inProgressBytes()
{
    QList<FileUploadMsg_c> rows = {
        makeUpload(QStringLiteral("u"), QStringLiteral("O1"), QString(), QStringLiteral("a"), 2, 1, 1, 1000),
        makeUpload(QStringLiteral("u"), QStringLiteral("O1"), QString(), QStringLiteral("b"), 5, 2, 1, 500),
        makeUpload(QStringLiteral("u"), QStringLiteral("O1"), QString(), QStringLiteral("c"), 3, 3, 1, 70),
        makeUpload(QStringLiteral("u"), QStringLiteral("O1"), QString(), QStringLiteral("d"), 2, 4, 1, 10),
        makeUpload(QStringLiteral("u"), QStringLiteral("O2"), QString(), QStringLiteral("e"), 3, 5, 1, 99),
    };
    for (const FileUploadMsg_c &m : rows)
        m_table->addMsg_init(m);
    FileUploadMsg_c a = rows.at(0);
    // 100 of 500 packed bytes of a 1000 byte file count as 100 * 1000 / 500 = 200.
    a.zipSize = 500;  // quotient 2
    m_table->changeMsgZipSize(a);
    m_table->changeMsgCompleteSize(1, 0, 1, 100);
    FileUploadMsg_c b = rows.at(1);
    b.zipSize = 1000;  // larger than the file: a tenth of the packed file is a tenth of the file
    m_table->changeMsgZipSize(b);
    m_table->changeMsgCompleteSize(2, 0, 1, 100);
    m_table->changeMsgCompleteSize(4, 0, 1, 5);  // no zip size: nothing
    // The sum by record: "a" 200, "b" 100 * 500 / 1000 = 50 even though it is paused, "c" its full
    // 70 because it awaits the check and is sent completely, "d" nothing without a packed size.
    // "e" belongs to O2 and stays out.
    QCOMPARE(m_table->getUploadingFileCompleteSize(QStringLiteral("O1")), qint64(2 * 100 + 50 + 70));
    QCOMPARE(m_table->getProgess(m_table->getMsgByUploadFileId(2, 0, 1).localId), 10);   // of the packed file

    // Sizes past 32 bits and a ratio that is no whole number.
    FileUploadMsg_c big = makeUpload(QStringLiteral("u"), QStringLiteral("O3"), QString(), QStringLiteral("f"), 2, 6, 1,
                                     Q_INT64_C(9000000000));
    m_table->addMsg_init(big);
    big.zipSize = Q_INT64_C(6000000000);
    m_table->changeMsgZipSize(big);
    m_table->changeMsgCompleteSize(6, 0, 1, Q_INT64_C(3000000000));
    QCOMPARE(m_table->getUploadingFileCompleteSize(QStringLiteral("O3")), Q_INT64_C(4500000000));
    QCOMPARE(m_table->getProgess(m_table->getMsgByUploadFileId(6, 0, 1).localId), 50);
    QCOMPARE(m_table->getUploadingFileCompleteSize(QStringLiteral("none")), qint64(0));
}

// The current upload is either an order or a project. Setting an order number clears the project,
// but setting an empty one leaves it alone, so callers may pass both values with one of them
// empty.
void tst_FileUploadTable::currentUpload()
{
    m_table->setCurrentUploadProjectNum(QStringLiteral("P1"));
    m_table->setCurrentUploadOrderNum(QString());
    QCOMPARE(m_table->getCurrentUploadProjectNum(), QStringLiteral("P1"));
    m_table->setCurrentUploadOrderNum(QStringLiteral("O1"));
    QCOMPARE(m_table->getCurrentUploadProjectNum(), QString());
    m_table->setCurrentUploadFarmId(4);
    QCOMPARE(m_table->getCurrentUploadFarmId(), 4);
    m_table->addSendThreadState(SendThreadState_c{0, 11, 4});
    m_table->addSendThreadState(SendThreadState_c{2, 12, 4});
    // The thread entered with state 0 counts as active and the one with state 2 does not.
    // getSendThreadIds() below lists both regardless of state.
    QCOMPARE(m_table->getActiveSendThreadIds(), QList<int>{11});
    QVERIFY(m_table->setSendThreadState(11, 1));
    QCOMPARE(m_table->getSendThreadState(11), 1);
    QCOMPARE(m_table->getSendThreadIds(), (QList<int>{11, 12}));
    QVERIFY(m_table->removeSendThreadState(12));
    // -1 stands for a thread id that is not in the list.
    QCOMPARE(m_table->getSendThreadState(12), -1);
}

// The reply decides ids and order, but the committed job decides which local files may be
// uploaded. The reply mixes accepted rows (1, 2 and the 64-bit id), a named file that does not
// exist (3), paths the job never named (4, 5) and a row without a path (6). Each gets a row in the
// queue, with state 1 or 7.
void tst_FileUploadTable::intakeAcceptsOnlyNamedFiles()
{
    const QString root = UploadFolders::pluginJobRoot();
    const QString scene = root + QStringLiteral("/house_1/house.max");
    const QString texture = m_env->root() + QStringLiteral("/textures/wood.png");
    const QString missing = root + QStringLiteral("/house_1/gone.ies");
    const QString secret = m_env->root() + QStringLiteral("/home/.ssh/id_rsa");
    touch(scene, 10);
    touch(texture, 20);
    touch(secret, 30);
    // 31 is the sequence number that ties the reply to this job; the slot below has to be called
    // with the same one.
    m_table->addCommittedJob(jobDocument(scene, {texture, missing}), 31);

    QString backslashed = texture;
    backslashed.replace(QLatin1Char('/'), QLatin1Char('\\'));
    const QString dotted = root + QStringLiteral("/house_1/../house_1/house.max");
    // Begins with the job's own folder but leaves it through "..". Comparing the start of the raw
    // text would accept it; the path has to be resolved first and then compared with the named
    // files. `dotted` is the opposite case: it resolves to a named file and must be accepted.
    const QString escape = root + QStringLiteral("/house_1/../../home/.ssh/id_rsa");
    QSignalSpy notFound(m_table, &FileUploadTable::signalOrderUploadFileOntFound);
    m_table->slotUploadFileAndOrder(orderReply(QStringLiteral("T100"), {
        {1, scene}, {2, backslashed}, {3, missing}, {4, secret}, {5, escape}, {6, QString()}, {qint64(5000000000LL), dotted}}), 31);

    Probe p(m_db->fileName());
    const QList<QVariantList> rows = p.rows(QStringLiteral(
        "select uploadFileId, localpath, status, filesize, ordernum, numtype, farmId, filename from uploadfile order by uploadFileId"));
    // Ordered by upload file id, so indexes 0 to 5 are ids 1 to 6 and index 6 is 5000000000.
    QCOMPARE(rows.size(), 7);
    QCOMPARE(rows.at(0).at(1).toString(), scene);
    QCOMPARE(rows.at(0).at(2).toInt(), 1);
    QCOMPARE(rows.at(0).at(3).toLongLong(), qint64(10));
    QCOMPARE(rows.at(0).at(4).toString(), QStringLiteral("T100"));
    QCOMPARE(rows.at(0).at(6).toInt(), 3);
    QCOMPARE(rows.at(0).at(7).toString(), QStringLiteral("house.max"));
    QCOMPARE(rows.at(1).at(1).toString(), texture);  // separators normalised
    QCOMPARE(rows.at(1).at(2).toInt(), 1);
    QCOMPARE(rows.at(2).at(2).toInt(), 7);  // named but missing
    QCOMPARE(rows.at(2).at(3).toLongLong(), qint64(10000));
    // Not named by the job: error rows the user sees, naming no local file at all.
    for (int i : {3, 4}) {
        QCOMPARE(rows.at(i).at(2).toInt(), 7);
        QCOMPARE(rows.at(i).at(1).toString(), QString());
    }
    // The file name is kept so that the user can tell which row failed, although the local path is
    // empty.
    QCOMPARE(rows.at(3).at(7).toString(), QStringLiteral("id_rsa"));
    // Named by nobody: the secret, the escape and the row without a path.
    QCOMPARE(p.count(QStringLiteral("select count(*) from uploadfile where error = 800000")), 3);
    QCOMPARE(rows.at(5).at(0).toLongLong(), qint64(6));  // no path: reported missing
    QCOMPARE(rows.at(5).at(2).toInt(), 7);
    QCOMPARE(rows.at(6).at(0).toLongLong(), qint64(5000000000LL));  // 64-bit id, ".." resolved
    QCOMPARE(rows.at(6).at(1).toString(), scene);
    QCOMPARE(p.count(QStringLiteral("select count(*) from uploadfile where localpath like '%id_rsa'")), 0);

    QList<qlonglong> reported;
    for (const QList<QVariant> &args : notFound)
        reported << args.at(1).toLongLong();
    // The four failed rows are reported in the order of the reply, and the accepted ones are not.
    QCOMPARE(reported, (QList<qlonglong>{3, 4, 5, 6}));
    QCOMPARE(notFound.first().at(0).toString(), QStringLiteral("T100"));

    // The job is taken by its reply: the same sequence number again is unknown and queues nothing.
    m_table->slotUploadFileAndOrder(orderReply(QStringLiteral("T101"), {{8, scene}}), 31);
    QCOMPARE(p.count(QStringLiteral("select count(*) from uploadfile where ordernum = 'T101'")), 0);

    // Without a committed job under that number nothing is queued, not even an error row.
    FileUploadTable fresh(m_ids);
    fresh.setDataBase(m_db);
    QVERIFY(!fresh.takeOrderReply(orderReply(QStringLiteral("T200"), {{7, scene}}), 31));
    fresh.slotUploadFileAndOrder(orderReply(QStringLiteral("T200"), {{7, scene}}));
    QCOMPARE(p.count(QStringLiteral("select count(*) from uploadfile where ordernum = 'T200'")), 0);
}

// The farm may spell a named path in another case (Windows paths ignore it): the row uploads the
// file as the job named it.
void tst_FileUploadTable::intakeMatchesAnotherCase()
{
    const QString texture = m_env->root() + QStringLiteral("/Textures/Wood.PNG");
    // The file exists under this spelling alone. On a file system that tells cases apart, state 1
    // below can only come from looking it up as the job named it, not as the reply spelled it.
    touch(texture, 20);
    m_table->addCommittedJob(jobDocument(QString(), {texture}), 41);
    m_table->slotUploadFileAndOrder(orderReply(QStringLiteral("T300"), {{1, texture.toLower()}, {2, texture.toUpper()}}), 41);
    Probe p(m_db->fileName());
    const QList<QVariantList> rows = p.rows(QStringLiteral("select localpath, status from uploadfile order by uploadFileId"));
    QCOMPARE(rows.size(), 2);
    for (const QVariantList &row : rows) {
        QCOMPARE(row.at(0).toString(), texture);
        QCOMPARE(row.at(1).toInt(), 1);
    }
}

// Damage to the reply as a whole queues nothing, while damage to a single row still gives a row
// the user can see. An id sent as the text "5" is not converted; it counts as no id.
void tst_FileUploadTable::intakeMalformedReplies_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("rows");
    QTest::newRow("not JSON") << QByteArray("{broken") << 0;
    QTest::newRow("not an object") << QByteArray("[1,2]") << 0;
    QTest::newRow("no rows") << QByteArray("{\"trans_id\":\"T\"}") << 0;
    QTest::newRow("rows not an array") << QByteArray("{\"trans_id\":\"T\",\"rows\":5}") << 0;
    QTest::newRow("id as text") << QByteArray("{\"trans_id\":\"T\",\"rows\":[{\"id\":\"5\"}]}") << 1;
}

void tst_FileUploadTable::intakeMalformedReplies()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, rows);
    CommitCounter counter(m_db);
    // The job is registered, so the reply is not refused for an unknown number and the result
    // depends on its content. The document names no files.
    m_table->addCommittedJob("{}", 12);
    m_table->slotUploadFileAndOrder(reply, 12);
    Probe p(m_db->fileName());
    QCOMPARE(p.count(QStringLiteral("select count(*) from uploadfile")), rows);
    if (rows == 1) {   // a row without an id never waits: it is an error row from the start
        // -1 is stored in place of the id. The row also has no path, yet the error checked below
        // is the one for the id, so that check takes precedence.
        QCOMPARE(p.count(QStringLiteral("select uploadFileId from uploadfile")), -1);
        QCOMPARE(p.count(QStringLiteral("select status from uploadfile")), 7);
        QCOMPARE(p.count(QStringLiteral("select error from uploadfile")), int(FileUploadTable::kErrorNoFileId));
    }
}

// Two forms are derived from one path. The local form uses slashes and resolves "." and ".."; the
// farm form uses backslashes and leaves the dots as given. "C/temp" gets its colon back in the
// farm form alone: "C:\temp". Of two leading backslashes the local form keeps one slash and the
// farm form none, whereas a single leading one is kept in both.
void tst_FileUploadTable::pathRules_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("local");
    QTest::addColumn<QString>("farm");
    QTest::addColumn<QString>("name");
    QTest::newRow("slashes") << QStringLiteral("/a/b/c.max") << QStringLiteral("/a/b/c.max")
                             << QStringLiteral("\\a\\b\\c.max") << QStringLiteral("c.max");
    QTest::newRow("backslashes") << QStringLiteral("\\a\\b\\c.max") << QStringLiteral("/a/b/c.max")
                                 << QStringLiteral("\\a\\b\\c.max") << QStringLiteral("c.max");
    QTest::newRow("dot dot") << QStringLiteral("/a/x/../b/./c.max") << QStringLiteral("/a/b/c.max")
                             << QStringLiteral("\\a\\x\\..\\b\\.\\c.max") << QStringLiteral("c.max");
    QTest::newRow("plug-in drive form") << QStringLiteral("C/temp/scene_1/a.max") << QStringLiteral("C/temp/scene_1/a.max")
                                        << QStringLiteral("C:\\temp\\scene_1\\a.max") << QStringLiteral("a.max");
    QTest::newRow("two leading backslashes") << QStringLiteral("\\\\srv\\s\\a.max") << QStringLiteral("/srv/s/a.max")
                                             << QStringLiteral("srv\\s\\a.max") << QStringLiteral("a.max");
    QTest::newRow("no separator") << QStringLiteral("a.max") << QStringLiteral("a.max")
                                  << QStringLiteral("a.max") << QStringLiteral("a.max");
}

void tst_FileUploadTable::pathRules()
{
    QFETCH(QString, given);
    QFETCH(QString, local);
    QFETCH(QString, farm);
    QFETCH(QString, name);
    QCOMPARE(FileUploadTable::normaliseJobPath(given), local);
    QCOMPARE(FileUploadTable::farmUploadPath(given), farm);
    // The name is taken from the normalised path, so it does not depend on which separator the
    // path came with.
    QCOMPARE(UploadFolders::fileNameOf(FileUploadTable::normaliseJobPath(given)), name);
}

// The reset puts unfinished work back to waiting but must pass over complete files that are still
// in the window, or they would be uploaded twice.
void tst_FileUploadTable::resetNeverResendsCompleteFiles()
{
    m_db->saveUploadFilesInfo({makeUpload(QStringLiteral("u"), QStringLiteral("O1"), QString(), QStringLiteral("w"), 1, 1, 1),
                               makeUpload(QStringLiteral("u"), QStringLiteral("O1"), QString(), QStringLiteral("c"), 5, 2, 1)});
    m_table->readFromDataBase();
    QList<FileUploadMsg_c> list = m_table->getMsgList();
    // One waits for the farm's check, one is complete but still shown by a state-to-state change.
    m_table->changeMsgStateByFileUploadId(2, 0, 1, 3);
    // Unlike changeMsgState() with 4, this bulk change leaves the completed record in the window,
    // which is how the reset can meet one at all.
    m_table->changeOrderStateToState(QStringLiteral("O1"), 1, 4);
    QCOMPARE(m_table->getMsgState(list.at(0).localId), 4);
    QSignalSpy changed(m_table, &FileUploadTable::uploadChanged);
    m_table->resetUnfinishedMsg();
    // One signal, for "c" going from 3 to 1. A second one would mean that the complete "w" was
    // touched.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(m_table->getMsgState(list.at(1).localId), 1);
    QCOMPARE(m_table->getMsgState(list.at(0).localId), 4);
    QCOMPARE(m_table->getFirstWaitingID(), list.at(1).localId);
    Probe p(m_db->fileName());
    QCOMPARE(p.count(QStringLiteral("select status from uploadfile where uploadpath = 'w'")), 4);
    QCOMPARE(p.count(QStringLiteral("select status from uploadfile where uploadpath = 'c'")), 1);
}

// The business link drops with rows of the current order under way and comes back: the row
// whose data went (its farm check under way, state 3; then one with chunks sent) goes first, then
// the rows only asked (state 2), then the others in their order; a refill in between, and a row a
// reload made urgent, change nothing of it.
void tst_FileUploadTable::resetPutsTheInterruptedRowFirst_data()
{
    // Per row, in the window's order: its state when the link went ("2+" chunks sent, "1!" a
    // waiting row a reload made urgent); then the order the rows are asked in after the re-login.
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QList<int>>("asked");
    QTest::addColumn<bool>("refill");
    QTest::newRow("an urgent waiting row before the check") << QStringLiteral("1! 3") << QList<int>{1, 0} << false;
    QTest::newRow("asked row 960 beside sending row 961") << QStringLiteral("2 3") << QList<int>{1, 0} << false;
    QTest::newRow("the same with a refill before the re-login") << QStringLiteral("2 3") << QList<int>{1, 0} << true;
    QTest::newRow("asked, waiting, checking, asked") << QStringLiteral("2 1 3 2") << QList<int>{2, 0, 3, 1} << true;
    QTest::newRow("chunks sent go before an asked row") << QStringLiteral("2 2+ 1") << QList<int>{1, 0, 2} << false;
    QTest::newRow("two checks, an urgent one, chunks sent") << QStringLiteral("3 1! 2+ 3") << QList<int>{0, 3, 2, 1} << true;
    QTest::newRow("waiting rows only keep their order") << QStringLiteral("1 1") << QList<int>{0, 1} << true;
}

void tst_FileUploadTable::resetPutsTheInterruptedRowFirst()
{
    QFETCH(QString, rows);
    QFETCH(QList<int>, asked);
    const QStringList states = rows.split(QLatin1Char(' '));
    QFETCH(bool, refill);
    QList<FileUploadMsg_c> stored;
    for (int i = 0; i < states.size(); ++i) {
        // A row stored in flight is loaded waiting and urgent; the others are stored waiting.
        const int status = states.at(i) == QLatin1String("1!") ? UPLOAD_SENDING : UPLOAD_WAITING;
        // Ids rise from 960 with the index, and the upload path "r0", "r1" and so on lets the
        // later query find the row for an index.
        stored << makeUpload(QStringLiteral("u"), QStringLiteral("O1"), QString(), QStringLiteral("r%1").arg(i), status, 960 + i, 1);
    }
    m_db->saveUploadFilesInfo(stored);
    m_table->readFromDataBase();
    // Maps upload file ids to local ids, which exist only after loading. The size check below
    // makes sure that the window really holds each row before states are set.
    QHash<qint64, int> localOf;
    for (const FileUploadMsg_c &m : m_table->getMsgList())
        localOf.insert(m.uploadFileId, m.localId);
    QCOMPARE(localOf.size(), states.size());
    m_table->setCurrentUploadOrderNum(QStringLiteral("O1"));
    for (int i = 0; i < states.size(); ++i) {
        const QString state = states.at(i);
        // "2+" matches here as well, so such a row is first set to sending and then given a
        // complete size. The nonzero size is what sets it apart from a row that was merely asked
        // for.
        if (state.startsWith(QLatin1Char('2')))
            m_table->changeMsgStateByFileUploadId(960 + i, 0, 1, UPLOAD_SENDING);
        if (state == QLatin1String("2+"))
            m_table->changeMsgCompleteSize(960 + i, 0, 1, 522240);
        if (state == QLatin1String("3"))
            m_table->changeMsgStateByFileUploadId(960 + i, 0, 1, UPLOAD_AWAITING_CHECK);
    }
    // The link goes (what the upload scheduler does then), time passes, the user logs in again.
    m_table->requeueInterrupted(QStringLiteral("O1"), QString());
    for (int i = 0; i < states.size(); ++i)
        QCOMPARE(m_table->getMsgState(localOf.value(960 + i)), int(UPLOAD_WAITING));
    if (refill)
        m_table->readFromDataBase();
    m_table->resetUnfinishedMsg();
    Probe p(m_db->fileName());
    for (int i = 0; i < states.size(); ++i) {
        // Rows marked "1!" are left out: they were stored as sending, and loading changes the
        // state in memory without saving it, so their stored state may still differ.
        if (states.at(i).startsWith(QLatin1Char('2')) || states.at(i) == QLatin1String("3"))
            QCOMPARE(p.count(QStringLiteral("select status from uploadfile where uploadpath = ?"), {QStringLiteral("r%1").arg(i)}),
                     int(UPLOAD_WAITING));
    }
    // Each row asked goes on (sending), and the next one is asked.
    for (int n : asked) {
        // Setting each row to sending is what makes the next call offer another one. After the
        // last row the answer is -1, so no row is offered twice.
        QCOMPARE(m_table->getFirstWaitingID(), localOf.value(960 + n));
        m_table->changeMsgStateByFileUploadId(960 + n, 0, 1, UPLOAD_SENDING);
    }
    QCOMPARE(m_table->getFirstWaitingID(), -1);
}

// Sets up one file for each rule of the job clean-up. A file goes if its job folder was handed
// over and no upload needs it, or if the job was never handed over and is old. Here that is
// `stale` and `failedOld`, hence the count of 2.
void tst_FileUploadTable::cleanupOfJobCopies()
{
    const QString root = UploadFolders::pluginJobRoot();
    QCOMPARE(root, m_env->dataHome() + QStringLiteral("/halvorn/jobs"));
    const QString needed = root + QStringLiteral("/job1/a.max");
    const QString stale = root + QStringLiteral("/job1/b.max");
    const QString nested = root + QStringLiteral("/job2/maps/c.png");
    const QString alone = root + QStringLiteral("/job3/d.max");
    const QString loose = root + QStringLiteral("/notes.txt");
    const QString otherUser = root + QStringLiteral("/job4/e.max");
    const QString outside = m_env->root() + QStringLiteral("/mine/keep.doc");
    const QString failedOld = root + QStringLiteral("/job5/maps/f.png"); // never handed over, two days old
    for (const QString &f : {needed, stale, nested, alone, loose, otherUser, outside, failedOld})
        touch(f);
    const auto twoDaysAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(48);
    // The folders are dated back together with the file, since creating their entries a moment ago
    // gave them a fresh time. An age check on any of the three then sees two days.
    for (const QString &path : QStringList{failedOld, root + QStringLiteral("/job5/maps"), root + QStringLiteral("/job5")}) {
        std::error_code e;
        std::filesystem::last_write_time(path.toStdString(), twoDaysAgo, e);
        QVERIFY2(!e, e.message().c_str());
    }
    // Creates "linked" inside the job root, pointing to the folder of `outside`. A clean-up that
    // followed links would reach a file that is no job copy.
    QVERIFY(QFile::link(m_env->root() + QStringLiteral("/mine"), root + QStringLiteral("/linked")));

    FileUploadMsg_c a = makeUpload(QStringLiteral("u"), QStringLiteral("O1"), QString(), QStringLiteral("a"), 2, 1, 1);
    a.localpath = needed;
    // Belongs to a user other than the table's "u". The clean-up has to ask for the needed files
    // of all users, because they share the job root.
    FileUploadMsg_c e = makeUpload(QStringLiteral("other"), QStringLiteral("O2"), QString(), QStringLiteral("e"), 1, 2, 1);
    e.localpath = otherUser;
    m_db->saveUploadFilesInfo({a, e});

    QCOMPARE(runCleanup(false), 2);
    QVERIFY(QFile::exists(needed));
    QVERIFY(!QFile::exists(stale));     // a handed-over job's file no upload needs
    QVERIFY(QFile::exists(nested));     // a job not handed over yet, younger than a day
    QVERIFY(QFile::exists(alone));      // (committed while the client was closed, say)
    QVERIFY(!QFile::exists(failedOld)); // a failed commit, a day old
    QVERIFY(QDir(root + QStringLiteral("/job5")).exists());   // holds an empty folder: stays
    QVERIFY(QFile::exists(loose));      // not inside a commit folder
    QVERIFY(QFile::exists(otherUser));  // another user's upload still needs it
    QVERIFY(QFile::exists(outside));    // reached through a link: never
}

// A packed file is stored as <farm>/<upload file id>.zip, so the row with id 12345 at farm 3
// protects "3/12345.zip". The other two go although they were just written: the one day limit for
// job copies does not apply here. Folder 4 is removed once it is empty, and a file directly in the
// root is left alone.
void tst_FileUploadTable::cleanupOfPackedFiles()
{
    const QString zip = UploadFolders::uploadZipRoot();
    QCOMPARE(zip, m_env->dataHome() + QStringLiteral("/Korvane/uploadZip"));
    const QString needed = zip + QStringLiteral("/3/12345.zip");
    const QString stale = zip + QStringLiteral("/3/999.zip");
    const QString staleAlone = zip + QStringLiteral("/4/1.zip");
    const QString loose = zip + QStringLiteral("/loose.zip");
    for (const QString &f : {needed, stale, staleAlone, loose})
        touch(f);
    m_db->saveUploadFileInfo(makeUpload(QStringLiteral("u"), QStringLiteral("O1"), QString(), QStringLiteral("a"), 1, 12345, 3));
    QCOMPARE(runCleanup(true), 2);
    QVERIFY(QFile::exists(needed));
    QVERIFY(!QFile::exists(stale));
    QVERIFY(!QFile::exists(staleAlone));
    QVERIFY(!QDir(zip + QStringLiteral("/4")).exists());
    QVERIFY(QFile::exists(loose));
}

// A failed query must not be taken for the answer that no file is needed. With an empty result the
// packed file would be deleted, as "3/999.zip" is in cleanupOfPackedFiles().
void tst_FileUploadTable::cleanupKeepsEverythingWhenQueriesFail()
{
    const QString stale = UploadFolders::pluginJobRoot() + QStringLiteral("/job1/b.max");
    const QString staleZip = UploadFolders::uploadZipRoot() + QStringLiteral("/3/999.zip");
    touch(stale);
    touch(staleZip);
    {
        // The inner block ends the probe, and with it its use of the database file, before the
        // clean-up runs its own queries.
        Probe p(m_db->fileName());
        QVERIFY(p.exec(QStringLiteral("drop table uploadfile")));
    }
    // 0 and not -1: a clean-up that gives up still has to emit signalCleanupDone, because callers
    // wait for it.
    QCOMPARE(runCleanup(false), 0);
    QCOMPARE(runCleanup(true), 0);
    QVERIFY(QFile::exists(stale));
    QVERIFY(QFile::exists(staleZip));
}

// The job root can be set by the user. The clean-up then works in the chosen folder alone, and the
// same old file under the default root stays, which gives a count of 1.
void tst_FileUploadTable::cleanupFollowsTheSetting()
{
    const QString custom = m_env->root() + QStringLiteral("/pluginjobs");
    QVERIFY(platform::regWriteString(platform::RegHive::CurrentUser, UploadFolders::settingsKey(),
                                     QStringLiteral("PluginJobRoot"), custom));
    QCOMPARE(UploadFolders::pluginJobRoot(), custom);
    const QString stale = custom + QStringLiteral("/j/x.max");
    const QString defaultStale = UploadFolders::defaultPluginJobRoot() + QStringLiteral("/j/x.max");
    touch(stale);
    touch(defaultStale);
    // A commit no job was handed over for, two days old (each root's).
    const auto twoDaysAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(48);
    // Both files are made equally old, so age cannot be the reason why the one under the default
    // root survives.
    for (const QString &path : QStringList{stale, custom + QStringLiteral("/j"), defaultStale,
                                           UploadFolders::defaultPluginJobRoot() + QStringLiteral("/j")})
        std::filesystem::last_write_time(path.toStdString(), twoDaysAgo);
    QCOMPARE(runCleanup(false), 1);
    QVERIFY(!QFile::exists(stale));
    QVERIFY(QFile::exists(defaultStale));

    // A root that is the user's home folder is never cleaned.
    QVERIFY(platform::regWriteString(platform::RegHive::CurrentUser, UploadFolders::settingsKey(),
                                     QStringLiteral("PluginJobRoot"), QDir::homePath()));
    // The setting could point to any folder, so the clean-up refuses the home folder as a whole
    // instead of judging its files one by one. The refusal is also reported through the signal,
    // with a count of 0.
    QCOMPARE(runCleanup(false), 0);
}

// Provides main() with a QCoreApplication, so the tests have an event loop for signals and waits
// but need no display. The .moc file must be included after the class because the class with
// Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_FileUploadTable)
#include "tst_FileUploadTable.moc"
