// The transfer lists' controllers over the real tables and store: start, pause and remove of
// uploads and downloads, the cancel confirmation, and the completed list's paging and clearing.

#include "CtrlDownloading.h"
#include "CtrlTransferComplete.h"
#include "CtrlUploading.h"
#include "DataBase.h"
#include "FileDownloadTable.h"
#include "FileUploadTable.h"
#include "ModelTestKit.h"
#include "PackageHead.h"
#include "Protocol.h"
#include "SendProcess_FileDownload.h"
#include "TablesProcess.h"
#include "TempEnv.h"
#include "TransCompleteTable.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// Only the command, the state and the body can vary. A data row that differs from the confirmed
// one in one of them therefore shows which check held the confirmation back. The farm is not part
// of the packet; it is handed to slotRecvUploadCancel beside it.
QByteArray cancelReply(int cmd, int state, const QByteArray &body)
{
    return buildReplyPacket(4, 0, proto::upload::kModule, cmd, 0, state, body);
}

// Builds record i of a series whose order by time is known: record 0 completes at 12:00:00, record
// 69 at 11:58:50. Sorted newest first, position n of the list must therefore hold "f" + n +
// ".png", which the paging tests rely on. The local id is left unset here; the tests read it from
// the records the table gives back.
TransCompleteMsg_c finished(const QString &user, int i)
{
    TransCompleteMsg_c m;
    m.username = user;
    m.filename = QStringLiteral("f%1.png").arg(i);
    m.filesize = 1000 + i;
    m.localpath = QStringLiteral("/out/") + m.filename;
    m.status = uploadCompleteText();
    // Older records first in time: record 0 is the newest.
    m.completetime = QDateTime(QDate(2026, 1, 1), QTime(12, 0)).addSecs(-i).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    return m;
}

} // namespace

// Each test joins a controller made on its own stack to the tables through setTable, then drives
// it by its slots. The outcome is read in two places: signal spies on the controller, and the
// table or database itself, so a signal without the change behind it fails, and so does a change
// without its signal. The tables, the database and the temporary environment are shared members,
// rebuilt for every test.
class TestTransferControllers : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs init and cleanup around every test function and around every row of its data
    // table, so no case sees rows left by the one before.
    void init();
    void cleanup();

    void uploadStart_data();
    void uploadStart();
    void uploadRelaysTableChanges();
    void uploadRemoveWaitsForConfirmation_data();
    void uploadRemoveWaitsForConfirmation();
    void uploadConfirmationPrefersTheAskedRow();

    void downloadStart_data();
    void downloadStart();
    void downloadRemove_data();
    void downloadRemove();
    void pendingDeleteEndsInDeletion();
    void finishedDownloadLeavesPendingDelete();

    void completedNewRowsOnTop();
    void completedGetMoreAddsFifty();
    void completedClearAllTakesUnloadedToo();
    void completedRemoveRefills();

private:
    QString root() const { return m_env->root(); }
    // Returns the local id, by which the controllers' slots address a row; the file id the server
    // knows is a separate value. Adding a row this way is announced by the table, as
    // uploadRelaysTableChanges counts.
    int heldUpload(const FileUploadMsg_c &msg) { return m_tables->getFileUploadTable()->addMsg_init(msg); }
    int heldDownload(const FileDownloadMsg_c &msg) { return m_tables->getFileDownloadTable()->addMsg_init(msg); }
    // Writes straight to the database, past the completed table, so the records stay unknown to
    // the list until it reads them.
    void storeFinished(const QString &user, int count);

    // Holds the directory the database file lies in, so it must outlive m_db.
    std::unique_ptr<TempEnv> m_env;
    // Owned here as a plain pointer: created in init, deleted in cleanup. The tables work on it,
    // so it has to stay alive as long as they do.
    DataBase *m_db = nullptr;
    TablesProcess *m_tables = nullptr;
};

// The order matters: the environment gives the directory, the database opens its file there, and
// the tables get the database before a user name is set or a row is added.
void TestTransferControllers::init()
{
    quietStoreLog();
    m_env = std::make_unique<TempEnv>();
    m_db = new DataBase(root() + QStringLiteral("/qd4_2.db"));
    m_tables = new TablesProcess;
    m_tables->setDataBase(m_db);
    // The rows of these tests belong to u1. The completed table needs the same name to find them;
    // records of u2 appear only to show that another user's are left alone.
    m_tables->getFileUploadTable()->setUserName(QStringLiteral("u1"));
    m_tables->getFileDownloadTable()->setUserName(QStringLiteral("u1"));
    m_tables->getTransCompleteTable()->setUserName(QStringLiteral("u1"));
}

// Takes down in the reverse order of init: first the tables that use the database, then the
// database that uses the directory, and the environment last.
void TestTransferControllers::cleanup()
{
    delete m_tables;
    delete m_db;
    m_env.reset();
}

// Stores the records 0 to count - 1 of one user. A failed QVERIFY leaves only this helper: the
// test is marked as failed, but the lines after the call still run.
void TestTransferControllers::storeFinished(const QString &user, int count)
{
    for (int i = 0; i < count; ++i)
        QVERIFY(m_db->saveTransCompleteInfo(finished(user, i)));
}

// ---- uploads ----

void TestTransferControllers::uploadStart_data()
{
    // The state the row has before the start, and the one it must have after it. Equal values also
    // mean that no change may be announced.
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("after");
    QTest::newRow("paused waits again") << 5 << 1;
    QTest::newRow("failed waits again") << 7 << 1;
    // Starting acts on the states 5 and 7 only. For these five it must neither restart the row nor
    // send it back to waiting.
    for (int s : {1, 2, 3, 4, 6})
        QTest::newRow(qPrintable(QStringLiteral("%1 unchanged").arg(s))) << s << s;
}

// The state is read from the table, not from the signal, so the case holds only if the controller
// really wrote the change through.
void TestTransferControllers::uploadStart()
{
    QFETCH(int, state);
    QFETCH(int, after);
    CtrlUploading ctrl;
    ctrl.setTable(m_tables);
    const int id = heldUpload(makeUpload(QStringLiteral("u1"), QString(), QStringLiteral("P1"), QStringLiteral("/p/a.max"), state, 5, 1));
    QSignalSpy changed(&ctrl, &CtrlUploading::signalUploadChanged);
    ctrl.slotUpload(id);
    QCOMPARE(m_tables->getFileUploadTable()->getMsgState(id), after);
    // One signal for a real change and none otherwise: 5 becoming 1 gives one, 2 staying 2 gives
    // none.
    QCOMPARE(changed.count(), after != state ? 1 : 0);
    ctrl.slotUpload(424242);  // an id the table does not hold changes nothing
}

// The controller passes on what the table reports: a row added or deleted directly in the table,
// with no controller slot involved, has to come out as the controller's own signal.
void TestTransferControllers::uploadRelaysTableChanges()
{
    CtrlUploading ctrl;
    ctrl.setTable(m_tables);
    ctrl.setTable(m_tables);  // a second set-up adds no second relay
    // The spies are made after both setTable calls. With a relay connected twice, the single row
    // added below would be counted as 2.
    QSignalSpy added(&ctrl, &CtrlUploading::signalRecvNewData);
    QSignalSpy removed(&ctrl, &CtrlUploading::signalUploadRemoved);
    QSignalSpy suspend(&ctrl, &CtrlUploading::signalSendFileUploadSuspend);
    const int id = heldUpload(makeUpload(QStringLiteral("u1"), QStringLiteral("T1"), QString(), QStringLiteral("/o/a.max"), 1, 9, 1));
    QCOMPARE(added.count(), 1);
    // The relayed row must already carry its local id, since whoever receives it needs that id to
    // call the slots.
    QCOMPARE(added.first().first().value<FileUploadMsg_c>().localId, id);
    // Asking for a pause only sends the request on. The row stays in the table, which is why
    // deleteMsg below still finds it.
    ctrl.slotSuspend(id);
    QCOMPARE(suspend.count(), 1);
    QVERIFY(m_tables->getFileUploadTable()->deleteMsg(id));
    QCOMPARE(removed.count(), 1);
}

// One reply per row, with the answer to whether it may stop the upload. Apart from the two 64-bit
// rows, each case starts from the confirmed one (command 1109, state 110901, file id 77, farm 1)
// and changes one thing, so a failing row points at one check.
void TestTransferControllers::uploadRemoveWaitsForConfirmation_data()
{
    // 0 makes an order file and 1 a project file; the test fills the matching id of the upload and
    // leaves the other one empty.
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("cmd");
    QTest::addColumn<int>("state");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("farm");
    QTest::addColumn<bool>("stopped");
    // The file id the held row carries, which the fileId of the reply has to equal.
    QTest::addColumn<qint64>("uploadFileId");
    // 9007199254740993 is 2^53 + 1, the first whole number a double cannot hold. Read through a
    // double it becomes 9007199254740992 and would miss its own row.
    QTest::newRow("project file: a 64-bit id keeps every digit") << 1 << 1109 << 110901
                                                                << QByteArray(R"({"fileId":9007199254740993})") << 1 << true
                                                                << qint64(9007199254740993LL);
    // The other side of the same rounding: the reply names ...992 while the row has ...993.
    // Compared as doubles the two would be equal, and the wrong upload would stop.
    QTest::newRow("project file: the neighbouring 64-bit id") << 1 << 1109 << 110901
                                                             << QByteArray(R"({"fileId":9007199254740992})") << 1 << false
                                                             << qint64(9007199254740993LL);
    // Order files and project files must pass the same checks, so the whole set runs once for
    // each.
    for (int kind : {0, 1}) {
        const QString k = kind == 0 ? QStringLiteral("order file: ") : QStringLiteral("project file: ");
        QTest::newRow(qPrintable(k + QStringLiteral("confirmed"))) << kind << 1109 << 110901 << QByteArray(R"({"fileId":77})") << 1 << true << qint64(77);
        QTest::newRow(qPrintable(k + QStringLiteral("other state"))) << kind << 1109 << 110902 << QByteArray(R"({"fileId":77})") << 1 << false << qint64(77);
        QTest::newRow(qPrintable(k + QStringLiteral("other command"))) << kind << 1108 << 110901 << QByteArray(R"({"fileId":77})") << 1 << false << qint64(77);
        // A quoted 77 is not taken for the number, although its digits match the row.
        QTest::newRow(qPrintable(k + QStringLiteral("string fileId"))) << kind << 1109 << 110901 << QByteArray(R"({"fileId":"77"})") << 1 << false << qint64(77);
        // A number that is no whole one names no row: neither the row it would be cut down to, nor
        // the one its reading as missing would give.
        QTest::newRow(qPrintable(k + QStringLiteral("fraction of the id"))) << kind << 1109 << 110901 << QByteArray(R"({"fileId":77.5})") << 1 << false << qint64(77);
        // 0 is a valid id, not a sign for a missing one, so this reply stops the row with id 0.
        QTest::newRow(qPrintable(k + QStringLiteral("id 0"))) << kind << 1109 << 110901 << QByteArray(R"({"fileId":0})") << 1 << true << qint64(0);
        // Cut down to a whole number, 0.5 would give 0 and hit the row that the case above may
        // stop.
        QTest::newRow(qPrintable(k + QStringLiteral("fraction of 0"))) << kind << 1109 << 110901 << QByteArray(R"({"fileId":0.5})") << 1 << false << qint64(0);
        // What counts is the value, not the way it is written: 77.0 is whole and names row 77,
        // while 77.5 names none.
        QTest::newRow(qPrintable(k + QStringLiteral("whole, written with a fraction"))) << kind << 1109 << 110901 << QByteArray(R"({"fileId":77.0})") << 1 << true << qint64(77);
        QTest::newRow(qPrintable(k + QStringLiteral("other farm"))) << kind << 1109 << 110901 << QByteArray(R"({"fileId":77})") << 2 << false << qint64(77);
        QTest::newRow(qPrintable(k + QStringLiteral("other file"))) << kind << 1109 << 110901 << QByteArray(R"({"fileId":78})") << 1 << false << qint64(77);
        // A body that cannot be parsed must end without a match and without a crash; command,
        // state and farm are the right ones here.
        QTest::newRow(qPrintable(k + QStringLiteral("not json"))) << kind << 1109 << 110901 << QByteArray("{fileId") << 1 << false << qint64(77);
    }
}

// Removing an upload takes two steps. slotRemove only asks for the cancel by signalUploadCancel;
// the row is stopped when a reply with the right command, state, farm and file id comes back.
void TestTransferControllers::uploadRemoveWaitsForConfirmation()
{
    QFETCH(int, kind);
    QFETCH(int, cmd);
    QFETCH(int, state);
    QFETCH(QByteArray, body);
    QFETCH(int, farm);
    QFETCH(bool, stopped);
    QFETCH(qint64, uploadFileId);
    CtrlUploading ctrl;
    ctrl.setTable(m_tables);
    const int id = heldUpload(makeUpload(QStringLiteral("u1"), kind == 0 ? QStringLiteral("T1") : QString(),
                                         kind == 1 ? QStringLiteral("P1") : QString(), QStringLiteral("/x/a.max"), 2, uploadFileId, 1));
    QSignalSpy cancel(&ctrl, &CtrlUploading::signalUploadCancel);
    QSignalSpy stop(&ctrl, &CtrlUploading::signalStopUploadingById);
    ctrl.slotRemove(id);
    QCOMPARE(cancel.count(), 1);
    QCOMPARE(cancel.first().first().toInt(), id);
    QCOMPARE(stop.count(), 0);  // nothing goes before the file server answers
    // For an id it does not hold, getMsg gives a message with the local id -1, so this equality
    // shows that the row is still there.
    QCOMPARE(m_tables->getFileUploadTable()->getMsg(id).localId, id);

    ctrl.slotRecvUploadCancel(cancelReply(cmd, state, body), farm);
    // The row has been asked for in every case, so a count of 0 means the reply itself was turned
    // down.
    QCOMPARE(stop.count(), stopped ? 1 : 0);
    // The reply names the file id, for example 77, but the signal must carry the local id: the
    // controller has to find the row between the two.
    if (stopped)
        QCOMPARE(stop.first().first().toInt(), id);
}

void TestTransferControllers::uploadConfirmationPrefersTheAskedRow()
{
    // Rows not asked yet carry the id -1: the confirmation of one of them takes the asked row only.
    CtrlUploading ctrl;
    ctrl.setTable(m_tables);
    // The local id of this row is not needed: it is the second match for -1, the one that must
    // never be stopped.
    heldUpload(makeUpload(QStringLiteral("u1"), QString(), QStringLiteral("P1"), QStringLiteral("/p/a.max"), 1, -1, 1));
    const int asked = heldUpload(makeUpload(QStringLiteral("u1"), QString(), QStringLiteral("P1"), QStringLiteral("/p/b.max"), 1, -1, 1));
    QSignalSpy stop(&ctrl, &CtrlUploading::signalStopUploadingById);
    // Both rows match the id -1 and neither was asked for, so the reply is ambiguous and has to be
    // dropped.
    ctrl.slotRecvUploadCancel(cancelReply(1109, 110901, R"({"fileId":-1})"), 1);
    QCOMPARE(stop.count(), 0);  // asked by nobody, and not one row alone
    // Marks one of the two as asked. The very same reply is then no longer ambiguous and picks
    // this row.
    ctrl.slotRemove(asked);
    ctrl.slotRecvUploadCancel(cancelReply(1109, 110901, R"({"fileId":-1})"), 1);
    QCOMPARE(stop.count(), 1);
    QCOMPARE(stop.first().first().toInt(), asked);
}

// ---- downloads ----

void TestTransferControllers::downloadStart_data()
{
    // As in uploadStart_data, but downloads have their own state numbers: here 3 and 4 go back to
    // 0, while an upload goes from 5 and 7 to 1.
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("after");
    QTest::newRow("paused waits again") << 3 << 0;
    QTest::newRow("failed waits again") << 4 << 0;
    // A row that waits, runs or is in its hash check is already under way; starting it again must
    // not throw it back to 0.
    for (int s : {0, 1, 6})
        QTest::newRow(qPrintable(QStringLiteral("%1 unchanged").arg(s))) << s << s;
}

void TestTransferControllers::downloadStart()
{
    QFETCH(int, state);
    QFETCH(int, after);
    CtrlDownloading ctrl;
    ctrl.setTable(m_tables);
    const int id = heldDownload(makeDownload(QStringLiteral("u1"), root() + QStringLiteral("/out/a.png"), 11, state));
    QSignalSpy changed(&ctrl, &CtrlDownloading::signalDownloadChanged);
    ctrl.slotDownload(id);
    QCOMPARE(m_tables->getFileDownloadTable()->getMsgState(id), after);
    // The state alone could not show a needless announcement for a row that stayed as it was; the
    // count does.
    QCOMPARE(changed.count(), after != state ? 1 : 0);
}

// The states split into two ways of removing: 0, 1 and 6 have to be stopped before the row may go,
// 3 and 4 have nothing running and go at once.
void TestTransferControllers::downloadRemove_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("stoppedFirst");
    QTest::newRow("waiting: stopped first") << 0 << true;
    QTest::newRow("downloading: stopped first") << 1 << true;
    QTest::newRow("hash check: stopped first") << 6 << true;
    QTest::newRow("paused: at once") << 3 << false;
    QTest::newRow("failed: at once") << 4 << false;
}

// Follows both ways to the same end: the row is out of the table and out of the database. For a
// row stopped first, slotRemove only marks it and asks for the pause; the deletion comes later
// through deleteMsgAfterSuspend.
void TestTransferControllers::downloadRemove()
{
    QFETCH(int, state);
    QFETCH(bool, stoppedFirst);
    CtrlDownloading ctrl;
    ctrl.setTable(m_tables);
    FileDownloadTable *table = m_tables->getFileDownloadTable();
    FileDownloadMsg_c msg = makeDownload(QStringLiteral("u1"), root() + QStringLiteral("/out/a.png"), 11, state);
    table->addMsg(msg);  // stored
    // addMsg may store the message without holding a row for it. The lookup by path tells which,
    // and if it finds none the row is added to the held ones by hand.
    int id = table->getMsgByLocalPath(msg.localpath).localId;
    if (id == -1)
        id = heldDownload(msg);
    // Checked before the removal, so that the same question at the end proves a deletion and not a
    // record that was never there.
    QVERIFY(table->existsInDataBase(11, 0, 1));
    // Sets the state of the case once more, so that the test does not depend on what storing or
    // holding the row made of it.
    table->changeMsgState(id, state);
    QSignalSpy suspend(&ctrl, &CtrlDownloading::signalSendFileDownloadSuspend);
    QSignalSpy removed(&ctrl, &CtrlDownloading::signalDownloadRemoved);
    ctrl.slotRemove(id);
    // Exactly one of the two signals may have come by now: the request to pause or the news of the
    // removal.
    QCOMPARE(suspend.count(), stoppedFirst ? 1 : 0);
    QCOMPARE(removed.count(), stoppedFirst ? 0 : 1);
    QCOMPARE(table->isDeletePending(id), stoppedFirst);
    if (stoppedFirst) {
        table->deleteMsgAfterSuspend(id);  // what the receiver does once the transfer stopped
        QCOMPARE(removed.count(), 1);
        QVERIFY(!table->isDeletePending(id));
    }
    // The local id -1 is how getMsg says that no such row is held.
    QCOMPARE(table->getMsg(id).localId, -1);
    QVERIFY(!table->existsInDataBase(11, 0, 1));
}

void TestTransferControllers::pendingDeleteEndsInDeletion()
{
    // The request builder hands every row being removed to the receiver, whatever it waits for;
    // a plain pause of a waiting row changes nothing.
    FileDownloadTable *table = m_tables->getFileDownloadTable();
    // The second argument stays null because this test uses only the suspend slot and its signal.
    SendProcess_FileDownload sender(table, nullptr);
    QSignalSpy handed(&sender, &SendProcess_FileDownload::signalDownloadSuspend);
    const int waiting = heldDownload(makeDownload(QStringLiteral("u1"), root() + QStringLiteral("/out/w.png"), 12, 0));
    const int hashing = heldDownload(makeDownload(QStringLiteral("u1"), root() + QStringLiteral("/out/h.png"), 13, 6));
    // The first call is the control: without the delete mark the waiting row is not handed over,
    // so the later count of 2 comes from the marks alone.
    sender.slotSendFileDownloadSuspend(waiting);
    QCOMPARE(handed.count(), 0);
    QCOMPARE(table->getMsgState(waiting), 0);
    // The mark must be set before the suspend request, since the sender looks at it to decide
    // whether a row in state 0 or 6 is handed over.
    table->addDeleteAfterSuspend(waiting);
    table->addDeleteAfterSuspend(hashing);
    sender.slotSendFileDownloadSuspend(waiting);
    sender.slotSendFileDownloadSuspend(hashing);
    QCOMPARE(handed.count(), 2);
    QCOMPARE(table->getMsgState(hashing), 6);  // not turned into a pause on the way
}

// A download can finish between the wish to remove it and the stop. The delete mark must then go
// together with the row, or the list would keep an id that no row answers to.
void TestTransferControllers::finishedDownloadLeavesPendingDelete()
{
    FileDownloadTable *table = m_tables->getFileDownloadTable();
    const int id = heldDownload(makeDownload(QStringLiteral("u1"), root() + QStringLiteral("/out/a.png"), 11, 1));
    table->addDeleteAfterSuspend(id);
    // Proves that the mark was set, so that its absence after completion means something.
    QVERIFY(table->isDeletePending(id));
    QVERIFY(table->changeMsgState(id, DOWNLOAD_COMPLETE));
    QVERIFY(!table->isDeletePending(id));
    table->addDeleteAfterSuspend(id);  // an id no longer held is not listed
    QVERIFY(!table->isDeletePending(id));
}

// ---- completed list ----

void TestTransferControllers::completedNewRowsOnTop()
{
    CtrlTransferComplete ctrl;
    ctrl.setTable(m_tables);
    storeFinished(QStringLiteral("u1"), 3);
    QSignalSpy appended(&ctrl, &CtrlTransferComplete::signalRecvNewData_append);
    QSignalSpy inserted(&ctrl, &CtrlTransferComplete::signalRecvNewData_insert);
    // The argument is the number of rows wanted in all, not how many to add; with 3 stored, asking
    // for 20 gives 3.
    ctrl.slotGetMore(20);
    QCOMPARE(appended.count(), 3);
    QCOMPARE(appended.at(0).first().value<TransCompleteMsg_c>().filename, QStringLiteral("f0.png"));  // newest first

    FileUploadMsg_c done = makeUpload(QStringLiteral("u1"), QString(), QStringLiteral("P1"), QStringLiteral("/p/new.max"), 4);
    // Later than the records of finished(), which end at 2026-01-01 12:00:00, so the top is the
    // right place by time as well.
    done.completetime = QStringLiteral("2026-02-01 00:00:00");
    // Stored as well as announced. The last slotGetMore therefore meets 4 records in the database
    // and 4 in the list, and would append one twice if it did not compare them.
    m_db->saveTransCompleteInfo([&] {
        TransCompleteMsg_c t;
        t.username = done.username;
        t.filename = done.filename;
        t.localpath = done.localpath;
        t.status = uploadCompleteText();
        t.completetime = done.completetime;
        return t;
    }());
    // A row that finishes while the list is open comes by the insert signal, the pages read from
    // the database by the append signal.
    m_tables->getTransCompleteTable()->recvNewDataFromUpload(done);
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(m_tables->getTransCompleteTable()->getMsgList().first().filename, QStringLiteral("new.max"));
    ctrl.slotGetMore(50);  // everything held already: nothing twice
    QCOMPARE(appended.count(), 3);
}

void TestTransferControllers::completedGetMoreAddsFifty()
{
    CtrlTransferComplete ctrl;
    ctrl.setTable(m_tables);
    storeFinished(QStringLiteral("u1"), 100);
    QSignalSpy appended(&ctrl, &CtrlTransferComplete::signalRecvNewData_append);
    m_tables->getTransCompleteTable()->readFromDataBase();
    QCOMPARE(appended.count(), 20);
    // 70 rows in all with 20 held means 50 new ones; 30 of the 100 stay in the database.
    ctrl.slotGetMore(20 + 50);  // what the list asks at the bottom
    QCOMPARE(appended.count(), 70);
    // The second page must go on at record 20, right after f19.png: no gap and no overlap.
    QCOMPARE(appended.at(20).first().value<TransCompleteMsg_c>().filename, QStringLiteral("f20.png"));
    QCOMPARE(appended.last().first().value<TransCompleteMsg_c>().filename, QStringLiteral("f69.png"));
    // Names alone would not show two rows sharing a local id, and slotRemove needs the id to be
    // unique. A repeated one would leave the set smaller than 70.
    QSet<int> ids;
    for (const QList<QVariant> &a : qAsConst(appended))
        ids.insert(a.first().value<TransCompleteMsg_c>().localId);
    QCOMPARE(ids.size(), 70);
}

void TestTransferControllers::completedClearAllTakesUnloadedToo()
{
    CtrlTransferComplete ctrl;
    ctrl.setTable(m_tables);
    // 30 stored and 20 loaded leaves 10 that only the database knows; clearing must take these
    // too.
    storeFinished(QStringLiteral("u1"), 30);
    storeFinished(QStringLiteral("u2"), 4);
    m_tables->getTransCompleteTable()->readFromDataBase();
    QCOMPARE(m_tables->getTransCompleteTable()->getMsgList().size(), 20);
    QSignalSpy removed(&ctrl, &CtrlTransferComplete::signalRemoveData);
    QSignalSpy cleared(&ctrl, &CtrlTransferComplete::signalClearData);
    // Runs inside each removal signal, as sender and receiver share a thread, and so checks the
    // order, which the counts at the end could not show.
    connect(&ctrl, &CtrlTransferComplete::signalRemoveData, this, [&] { QCOMPARE(cleared.count(), 1); });
    ctrl.slotClearAll();
    QCOMPARE(cleared.count(), 1);  // once, before the entries: the list empties at once
    // Only loaded rows are announced one by one; the 10 unloaded ones were never in the list.
    QCOMPARE(removed.count(), 20);
    QCOMPARE(removed.first().first().value<TransCompleteMsg_c>().filename, QStringLiteral("f0.png"));  // top first
    QVERIFY(m_tables->getTransCompleteTable()->getMsgList().isEmpty());
    // Asks the database and not the table, which is empty by now and could not tell whether the
    // unloaded records went as well.
    QCOMPARE(m_db->readTransCompleteInfo(QStringLiteral("u1"), 100, 0).size(), 0);
    QCOMPARE(m_db->readTransCompleteInfo(QStringLiteral("u2"), 100, 0).size(), 4);
}

void TestTransferControllers::completedRemoveRefills()
{
    CtrlTransferComplete ctrl;
    ctrl.setTable(m_tables);
    storeFinished(QStringLiteral("u1"), 12);
    m_tables->getTransCompleteTable()->readFromDataBase();
    // A copy taken before the removals. The table's own list shifts with each one, so the
    // positions 3, 4 and 5 are safe to use only here.
    const QList<TransCompleteMsg_c> held = m_tables->getTransCompleteTable()->getMsgList();
    QCOMPARE(held.size(), 12);
    QSignalSpy removed(&ctrl, &CtrlTransferComplete::signalRemoveData);
    QSignalSpy appended(&ctrl, &CtrlTransferComplete::signalRecvNewData_append);
    ctrl.slotRemove(held.at(3).localId);
    ctrl.slotRemove(held.at(4).localId);
    ctrl.slotRemove(held.at(5).localId);  // now 9 held: the first 20 are read again, none added twice
    QCOMPARE(removed.count(), 3);
    // All 9 remaining records are held already, so the refill finds nothing to add.
    QCOMPARE(appended.count(), 0);
    QCOMPARE(m_db->readTransCompleteInfo(QStringLiteral("u1"), 100, 0).size(), 9);
    ctrl.slotRemove(-5);  // an id nobody holds
    QCOMPARE(removed.count(), 3);
}

// Runs without a GUI application, as only signals, tables and the store are used. The .moc include
// below is needed because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestTransferControllers)
#include "tst_TransferControllers.moc"
