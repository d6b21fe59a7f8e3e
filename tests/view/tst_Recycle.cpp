// The recycle bin page fed with listings and results, and the main window's answers to the
// web-disk and Maya-drive replies (parent paths, the recycle bin, restore, deletion, drives).

#include "DataBase.h"
#include "Dialog.h"
#include "FormProjectDrivers.h"
#include "FormRecycle.h"
#include "FormSelectFile.h"
#include "FormSelectFolder.h"
#include "HeaderViewRecycle.h"
#include "MainWindow.h"
#include "ModalAnswer.h"
#include "PackageHead.h"
#include "ProjectTable.h"
#include "Protocol.h"
#include "Screenshots.h"
#include "SkyDriveTable.h"
#include "TablesProcess.h"
#include "TempEnv.h"
#include "TextChecks.h"
#include "ui_MainWindow.h"

#include <QDir>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTranslator>
#include <QtTest>

#include <memory>

namespace {

// Builds one listing entry. An empty suffix makes it a folder (fileOrDir 1), anything else a file.
// The default farm 5 is the one the result calls must name to match an entry, 2048 bytes is shown
// as 2K, and the fixed day equals the listing date used below, so the row shows a time instead of
// a date.
RecvRecycleList_c entry(qint64 id, const QString &name, const QString &suffix, int farm = 5, qint64 size = 2048)
{
    RecvRecycleList_c e;
    e.fileId = id;
    e.name = name;
    e.suffix = suffix;
    e.farmID = farm;
    e.size = size;
    e.fileOrDir = suffix.isEmpty() ? 1 : 0;
    e.modifyTime = QStringLiteral("2016-04-01 09:15:00");
    return e;
}

// Row r holds id r + 1, which the tests use to turn row numbers into ids. The third entry has no
// suffix, so it is the folder.
QList<RecvRecycleList_c> threeEntries()
{
    return {entry(1, QStringLiteral("a"), QStringLiteral("max")), entry(2, QStringLiteral("b"), QStringLiteral("png")),
            entry(3, QStringLiteral("c"), QString())};
}

// Keeps the order of the rows, so one comparison checks both which entries are left and how they
// are ordered. It serves the restore queue too, which holds the same row type.
QList<qint64> ids(const QList<RecycleListRow_c> &rows)
{
    QList<qint64> out;
    for (const RecycleListRow_c &r : rows)
        out.append(r.file.fileId);
    return out;
}

// Local noon, in milliseconds. replies() stamps its packets with it, and the recycle rows expect
// the date 2016-04-01 back from the window; noon is twelve hours away from either midnight.
const qint64 kApril1 = QDateTime(QDate(2016, 4, 1), QTime(12, 0)).toMSecsSinceEpoch();


} // namespace

// Qt Test runs the private slots as tests, except init and cleanup, which it calls around each
// test and each data row, and the slots ending in _data, which supply the rows for the test of the
// same name.
class TestRecycle : public QObject
{
    Q_OBJECT

private slots:
    // A fresh environment for each row: replies() and the picker test open their database under
    // its root, so rows must not share one.
    void init() { m_env = std::make_unique<TempEnv>(); }
    // Runs after a failed test too. Pages, windows and databases are locals of the tests and are
    // already destroyed when the environment goes.
    void cleanup() { m_env.reset(); }
    void emptyListAndFirstLook();
    void rowsShowTheirTexts();
    void restoresOneAtATime();
    void lateResultOfAnEarlierBatch();
    void deleteResults_data();
    void deleteResults();
    void iconCacheIsBounded();
    void pickersOpenAndAnswer_data();
    void pickersOpenAndAnswer();
    void clicksWhileRefreshingDoNothing();
    void boxesByKeyboard();
    void boxesArePainted();
    void sortClickAsksOnce();
    void sampleIconFileOnlyForPlainSuffix_data();
    void sampleIconFileOnlyForPlainSuffix();
    void replies_data();
    void replies();
    void screenshot_data();
    void screenshot();

private:
    std::unique_ptr<TempEnv> m_env;
};

void TestRecycle::emptyListAndFirstLook()
{
    FormRecycle page;
    QVERIFY(page.restoreButton()->isEnabled());   // before any list
    QSignalSpy restore(&page, &FormRecycle::signalRestore);
    {
        // The answer has to be waiting before the click, because the slot blocks in the dialog. 0
        // picks the first button, and seen records what each dialog showed. The inner scope limits
        // the answering to this one click.
        ModalAnswer answers({0});
        page.on_m_pushButtonRestore_clicked();
        QCOMPARE(answers.seen.size(), 1);
        QCOMPARE(answers.seen.at(0).text, QStringLiteral("您尚未选中要还原的文件。"));
        QCOMPARE(answers.seen.at(0).title, QStringLiteral("还原"));
    }
    QCOMPARE(restore.count(), 0);
    // An empty listing disables the restore button, which was enabled while no list had arrived.
    page.slotRecvData({}, QStringLiteral("2016-04-01"));
    QCOMPARE(page.table()->rowCount(), 0);
    QVERIFY(!page.header()->isChecked());
    QVERIFY(!page.restoreButton()->isEnabled());
    // isHidden() reads the explicit hidden state. The page is not shown here, so isVisible() would
    // be false for a visible button as well.
    QVERIFY(page.findChild<QPushButton *>(QStringLiteral("m_pushButtonDelete"))->isHidden());
}

void TestRecycle::rowsShowTheirTexts()
{
    FormRecycle page;
    QList<RecvRecycleList_c> list = threeEntries();
    // Another day than the listing date passed below, so column 3 of this row shows the date
    // 2016-03-02, while row 0, changed on the listing day, shows 09:15:00.
    list[1].modifyTime = QStringLiteral("2016-03-02 08:00:00");
    page.slotRecvData(list, QStringLiteral("2016-04-01"));
    QTableWidget *t = page.table();
    QCOMPARE(t->item(0, 1)->text(), QStringLiteral("a.max"));
    QCOMPARE(t->item(0, 2)->text(), QStringLiteral("2K"));
    QCOMPARE(t->item(2, 2)->text(), QString());          // a folder: no size
    QCOMPARE(t->item(0, 3)->text(), QStringLiteral("09:15:00"));
    QCOMPARE(t->item(1, 3)->text(), QStringLiteral("2016-03-02"));
    // Unticked rows alternate between two colours, starting with this one on row 0. A ticked row
    // turns #bdcddf and goes back to its own colour when unticked.
    QCOMPARE(t->item(0, 1)->background().color(), QColor("#e3e7ec"));
    QCOMPARE(t->item(1, 1)->background().color(), QColor("#d9e2ed"));
    // Each row's box wears its row's colour and ticks its own row when clicked.
    auto box = [t](int row) { return t->item(row, 0); };
    QVERIFY(box(0) && box(1));
    QCOMPARE(box(0)->background().color(), QColor("#e3e7ec"));
    QCOMPARE(box(1)->background().color(), QColor("#d9e2ed"));
    QCOMPARE(box(1)->checkState(), Qt::Unchecked);
    page.resize(900, 400);
    page.show();
    // The click below is sent to a position in the viewport, so the table must be laid out and on
    // screen before boxRect() means anything.
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QSignalSpy boxClicked(t, &QTableWidget::cellClicked);
    QTest::mouseClick(t->viewport(), Qt::LeftButton, Qt::NoModifier, page.boxRect(1).center());
    QCOMPARE(boxClicked.count(), 1);
    QCOMPARE(boxClicked.at(0).at(0).toInt(), 1);
    QCOMPARE(t->item(1, 1)->background().color(), QColor("#bdcddf"));
    QCOMPARE(box(1)->checkState(), Qt::Checked);
    QCOMPARE(box(1)->background().color(), QColor("#bdcddf"));
    QVERIFY(page.rows().at(1).checked);
    // A click in another column toggles the row just as a click on its box does.
    page.slotCellClicked(1, 3);
    QCOMPARE(t->item(1, 1)->background().color(), QColor("#d9e2ed"));
    QCOMPARE(box(1)->background().color(), QColor("#d9e2ed"));
    QCOMPARE(box(1)->checkState(), Qt::Unchecked);
    page.slotCellClicked(1, 3);
    QCOMPARE(t->item(1, 1)->background().color(), QColor("#bdcddf"));
    QVERIFY(page.restoreButton()->isEnabled());
    // The header box follows: checked only while every row is.
    page.slotSelectAll(true);
    QVERIFY(page.header()->isChecked());
    // A new list keeps the ticks of the entries still listed.
    page.slotCellClicked(0, 0);
    // The ticks follow the entry, not the row number. Before this list a is unticked while b and c
    // are ticked; the new order is b, a, n, giving true, false, false. Ticks kept by row would
    // have given false, true, true.
    page.slotRecvData({list.at(1), list.at(0), entry(9, QStringLiteral("n"), QStringLiteral("txt"))}, QStringLiteral("2016-04-01"));
    QCOMPARE(page.rows().at(0).checked, true);
    QCOMPARE(page.rows().at(1).checked, false);
    QCOMPARE(page.rows().at(2).checked, false);
}

// The queue is traced through here. Selecting all queues 1, 2, 3 and sends 1; one more request for
// c makes it 1, 2, 3, 3. Each answer takes the head off and sends the next, so four signals go out
// in the order 1, 2, 3, 3. A success also removes the row; a failure leaves it in the list.
void TestRecycle::restoresOneAtATime()
{
    FormRecycle page;
    page.slotRecvData(threeEntries(), QString());
    page.slotSelectAll(true);
    QSignalSpy restore(&page, &FormRecycle::signalRestore);
    {
        ModalAnswer answers({0});
        page.on_m_pushButtonRestore_clicked();
        QCOMPARE(answers.seen.at(0).text, QStringLiteral("你确定要还原选中文件吗？"));
        QCOMPARE(answers.seen.at(0).buttons, (QStringList{QStringLiteral("还原"), QStringLiteral("取消")}));
    }
    QCOMPARE(restore.count(), 1);
    // The signal carries the id first and then the farm, while slotRecvRestoreResult takes the
    // farm before the id.
    QCOMPARE(restore.at(0), (QList<QVariant>{qint64(1), 5}));
    // The head is out: asking for one more row does not send it again.
    {
        ModalAnswer answers({0});
        // The argument is a row number: row 2 is c, id 3, already queued by the batch. It is
        // queued a second time, which is why c is sent again after its first failure.
        page.slotRestore(2);
    }
    QCOMPARE(restore.count(), 1);
    // 130102 is the state that counts as restored: the entry leaves the list and the next in the
    // queue goes out.
    page.slotRecvRestoreResult(130102, 5, 1);
    QCOMPARE(ids(page.rows()), (QList<qint64>{2, 3}));
    QCOMPARE(restore.count(), 2);
    QCOMPARE(restore.at(1).at(0).toLongLong(), qint64(2));
    // Over capacity: the window told the user; the entry stays and the batch goes on.
    page.slotRecvRestoreResult(10, 5, 2);
    QCOMPARE(ids(page.rows()), (QList<qint64>{2, 3}));
    QCOMPARE(restore.count(), 3);
    QCOMPARE(restore.at(2).at(0).toLongLong(), qint64(3));
    // Another failure names the entry and its state, and still goes on.
    {
        ModalAnswer answers({0});
        page.slotRecvRestoreResult(500, 5, 3);
        QCOMPARE(answers.seen.size(), 1);
        QCOMPARE(answers.seen.at(0).text, QStringLiteral("文件“c”还原失败（状态 500）。"));
    }
    QCOMPARE(restore.count(), 4);   // the single row asked for, c's neighbour in the queue
    page.slotRecvRestoreResult(130102, 5, 3);
    QVERIFY(page.restoreQueue().isEmpty());
    // b is left because its restore was refused with state 10; c went on its second attempt.
    QCOMPARE(ids(page.rows()), (QList<qint64>{2}));
}

// The test deletes rows 0 and 1, so ids 1 and 2 are queued and id 1 is out. An answer that matches
// the queue sends id 2, making sent 2; an answer that matches nothing in it leaves sent at 1 and
// the list whole.
void TestRecycle::deleteResults_data()
{
    QTest::addColumn<int>("result");
    QTest::addColumn<qint64>("fileId");
    QTest::addColumn<int>("farm");
    QTest::addColumn<QList<qint64>>("left");
    QTest::addColumn<int>("sent");   // deletions sent after the answer, the first included
    QTest::newRow("deleted") << 130102 << qint64(1) << 5 << QList<qint64>{2, 3} << 2;
    // A state other than 130102 keeps the entry in the list but still takes it off the queue, so a
    // single refusal does not block the rest.
    QTest::newRow("refused: stays, the next goes") << 3 << qint64(1) << 5 << QList<qint64>{1, 2, 3} << 2;
    // Id 3 is in the list but was not asked for, so even a success state must not remove it.
    QTest::newRow("an entry never asked") << 130102 << qint64(3) << 5 << QList<qint64>{1, 2, 3} << 1;
    QTest::newRow("no entry named") << 130102 << qint64(-1) << 5 << QList<qint64>{1, 2, 3} << 1;
    QTest::newRow("the same id on another farm") << 130102 << qint64(1) << 6 << QList<qint64>{1, 2, 3} << 1;
}

// A permanent deletion's answer names its entry by id and farm; only the queued entry it names
// leaves the list, and the batch goes on after it whatever it said.
void TestRecycle::deleteResults()
{
    QFETCH(int, result);
    QFETCH(qint64, fileId);
    QFETCH(int, farm);
    FormRecycle page;
    page.slotRecvData(threeEntries(), QString());
    QSignalSpy sent(&page, &FormRecycle::signalDelete);
    {
        // Two answers, one for each slotDelete call. The second call only adds to the queue,
        // because the first deletion is still unanswered.
        ModalAnswer answers({0, 0});
        page.slotDelete(0);
        page.slotDelete(1);
    }
    QCOMPARE(sent.count(), 1);
    QCOMPARE(sent.at(0).at(0).toLongLong(), qint64(1));
    page.slotRecvDeleteResult(result, fileId, farm);
    QTEST(ids(page.rows()), "left");
    // QTEST compares with the column's exact type, here int, and the type count() returns depends
    // on the Qt version, hence the cast.
    QTEST(int(sent.count()), "sent");
    if (sent.count() == 2)
        QCOMPARE(sent.at(1).at(0).toLongLong(), qint64(2));
}

// A farm that names endless suffixes does not grow the page's icons without end.
void TestRecycle::iconCacheIsBounded()
{
    // A folder inside the temporary environment, since a plain suffix leaves a sample file in the
    // folder it is given.
    const QString folder = m_env->root() + QStringLiteral("/icons");
    // Four times the limit in distinct plain suffixes. Each must still get an icon, so a full
    // cache may drop entries but not refuse new ones.
    for (int i = 0; i < FormRecycle::kIconCacheLimit * 4; ++i)
        QVERIFY(!FormRecycle::iconFor(QStringLiteral("x%1").arg(i), folder).isNull());
    QVERIFY(FormRecycle::iconCacheSize() <= FormRecycle::kIconCacheLimit);
    // Suffixes that are not plain share one entry.
    const int before = FormRecycle::iconCacheSize();
    FormRecycle::iconFor(QStringLiteral("../a b"), folder);
    FormRecycle::iconFor(QStringLiteral("<odd>"), folder);
    QVERIFY(FormRecycle::iconCacheSize() <= qMax(before, FormRecycle::kIconCacheLimit));
}

void TestRecycle::pickersOpenAndAnswer_data()
{
    QTest::addColumn<bool>("folders");
    QTest::newRow("file picker") << false;
    QTest::newRow("folder picker") << true;
}

// The 3ds Max job form's pickers: each opens modal over the window on the project's top level, and
// a choice closes it and goes on as the window's signal with what was chosen.
void TestRecycle::pickersOpenAndAnswer()
{
    QFETCH(bool, folders);
    // Database, tables and window are declared in the order they depend on each other, so they are
    // destroyed in reverse and the window goes before the tables and database it uses.
    DataBase db(m_env->root() + QStringLiteral("/qd4_2.db"));
    TablesProcess tables;
    tables.setDataBase(&db);
    MainWindow w;
    w.setTablesProcess(&tables);
    w.setUserName(QStringLiteral("u"));
    // The cast gives both branches of the conditional one pointer type; two sibling classes have
    // no common type that the operator would find by itself.
    WebDiskPicker *picker = folders ? static_cast<WebDiskPicker *>(w.findChild<FormSelectFolder *>())
                                    : w.findChild<FormSelectFile *>();
    QVERIFY(picker);
    Dialog *dialog = nullptr;
    // The picker need not be a direct child of its dialog, so the search climbs the parents until
    // it meets one.
    for (QObject *o = picker->parent(); o && !dialog; o = o->parent())
        dialog = qobject_cast<Dialog *>(o);
    QVERIFY(dialog);
    // The spies are attached before the picker opens, because the request for the first listing
    // goes out during the opening call.
    QSignalSpy asks(picker, &WebDiskPicker::signalRequestFile);
    QSignalSpy fileChosen(&w, &MainWindow::signalGetSelectFileID);
    QSignalSpy foldersChosen(&w, &MainWindow::signalGetSelectFolderFileIDs);
    if (folders)
        w.slotGetSelectFolderDialog(QStringLiteral("P7"));
    else
        w.slotGetSelectFileDialog(QStringLiteral("P7"));
    QVERIFY(dialog->isVisible());
    QVERIFY(dialog->isModal());
    QCOMPARE(asks.count(), 1);
    // -1 asks for the top level instead of a particular folder.
    QCOMPARE(asks.at(0).at(0).toLongLong(), qint64(-1));
    if (folders) {
        w.slotSelectFolder_OfflineSkyDrive(QStringLiteral("31,32"), 1);
        QCOMPARE(foldersChosen.count(), 1);
        QCOMPARE(foldersChosen.at(0), (QList<QVariant>{QStringLiteral("31,32"), 1}));
    } else {
        // This id is 2^53 + 1, the first whole number a double cannot hold. Passed through a
        // double anywhere on the way it would come back ending in 992 and the comparison would
        // fail.
        w.slotSelectFile_OfflineSkyDrive(Q_INT64_C(9007199254740993), 0, QStringLiteral("P7/a.max"));
        QCOMPARE(fileChosen.count(), 1);
        QCOMPARE(fileChosen.at(0), (QList<QVariant>{Q_INT64_C(9007199254740993), QStringLiteral("P7/a.max")}));
    }
    QVERIFY(!dialog->isVisible());
    if (folders)
        return;
    // Cancel hides the file picker and chooses nothing.
    w.slotGetSelectFileDialog(QStringLiteral("P7"));
    QVERIFY(dialog->isVisible());
    w.slotCancelSelectFile();
    QVERIFY(!dialog->isVisible());
    QCOMPARE(fileChosen.count(), 1);
}

// The first batch is a and b, with a sent. The clicks then untick both and tick c, and the new
// batch replaces the queue, so b is not sent at all. The late answer for a still removes its row,
// but the queue keeps c and nothing new is sent.
void TestRecycle::lateResultOfAnEarlierBatch()
{
    FormRecycle page;
    page.slotRecvData(threeEntries(), QString());
    page.slotCellClicked(0, 1);
    page.slotCellClicked(1, 1);
    QSignalSpy restore(&page, &FormRecycle::signalRestore);
    {
        ModalAnswer answers({0});
        page.on_m_pushButtonRestore_clicked();
    }
    QCOMPARE(restore.count(), 1);
    // A new batch before the first result: its own head goes out.
    page.slotCellClicked(0, 1);
    page.slotCellClicked(1, 1);
    page.slotCellClicked(2, 1);
    {
        ModalAnswer answers({0});
        page.on_m_pushButtonRestore_clicked();
    }
    QCOMPARE(restore.count(), 2);
    QCOMPARE(restore.at(1).at(0).toLongLong(), qint64(3));
    // The first batch's result comes late: its entry goes, the new head is not sent twice.
    page.slotRecvRestoreResult(130102, 5, 1);
    QCOMPARE(ids(page.rows()), (QList<qint64>{2, 3}));
    QCOMPARE(restore.count(), 2);
    QCOMPARE(ids(page.restoreQueue()), (QList<qint64>{3}));
    // A result of another farm's entry with the same id is not this one.
    page.slotRecvRestoreResult(130102, 6, 3);
    // Had the id alone been compared, the answer from farm 6 would have emptied the queue. Entries
    // are matched by id and farm together.
    QCOMPARE(ids(page.restoreQueue()), (QList<qint64>{3}));
    page.slotRecvRestoreResult(130102, 5, 3);
    QCOMPARE(ids(page.rows()), (QList<qint64>{2}));
    QVERIFY(page.restoreQueue().isEmpty());
}

// While refreshing, the table holds one placeholder row, but rows() still holds the three entries.
// A click on table row 0 would therefore tick entry a if it were not ignored.
void TestRecycle::clicksWhileRefreshingDoNothing()
{
    FormRecycle page;
    page.slotRecvData(threeEntries(), QString());
    page.showRefreshing();
    QCOMPARE(page.table()->rowCount(), 1);
    QCOMPARE(page.table()->item(0, 1)->text(), QStringLiteral("正在刷新……"));
    page.slotCellClicked(0, 1);
    QVERIFY(!page.rows().at(0).checked);
    page.slotRecvData(threeEntries(), QString());
    // The arriving list ends the refreshing state, and the table goes back from the placeholder to
    // a row for each entry.
    QVERIFY(!page.isRequestOut());
    QCOMPARE(page.table()->rowCount(), 3);
}

void TestRecycle::boxesByKeyboard()
{
    FormRecycle page;
    // Gives the page another widget that can take the focus. It is declared after the page, so it
    // is destroyed first and detaches itself before the page deletes its children.
    QPushButton before(QStringLiteral("before"), &page);
    page.slotRecvData(threeEntries(), QString());
    page.resize(900, 400);
    page.show();
    // Focus moves only in the active window (on a real display too, not only offscreen).
    page.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&page));
    QTableWidget *t = page.table();
    // Tab reaches the first box, Space ticks it, Tab walks on box by box and Shift+Tab back.
    t->setFocus(Qt::TabFocusReason);
    // Focus arriving by Tab puts the current cell on the first box, without any arrow key or
    // click.
    QCOMPARE(t->currentRow(), 0);
    QCOMPARE(t->currentColumn(), 0);
    QTest::keyClick(t, Qt::Key_Space);
    QVERIFY(page.rows().at(0).checked);
    QCOMPARE(t->item(0, 0)->checkState(), Qt::Checked);
    QTest::keyClick(t, Qt::Key_Tab);
    QTest::keyClick(t, Qt::Key_Tab);
    QCOMPARE(t->currentRow(), 2);
    QTest::keyClick(t, Qt::Key_Space);
    QTest::keyClick(t, Qt::Key_Backtab);
    // Two Tabs went from row 0 to row 2, and Shift+Tab came back one. The two Spaces that follow
    // tick row 1 and untick it again, so it ends unticked between two ticked rows.
    QCOMPARE(t->currentRow(), 1);
    QTest::keyClick(t, Qt::Key_Space);
    QTest::keyClick(t, Qt::Key_Space);
    QCOMPARE(ids(page.rows()), (QList<qint64>{1, 2, 3}));
    QCOMPARE(page.rows().at(0).checked, true);
    QCOMPARE(page.rows().at(1).checked, false);
    QCOMPARE(page.rows().at(2).checked, true);
    QVERIFY(page.restoreButton()->isEnabled());
    // After the last box Tab leaves the table.
    QTest::keyClick(t, Qt::Key_Tab);
    // The first Tab goes from row 1 to row 2, the last box; this second one has no further box and
    // hands the focus on.
    QTest::keyClick(t, Qt::Key_Tab);
    QVERIFY(!t->hasFocus());
    // While a listing is out Space ticks nothing.
    page.showRefreshing();
    t->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(t, Qt::Key_Space);
    QCOMPARE(page.rows().at(1).checked, false);
}

void TestRecycle::boxesArePainted()
{
    FormRecycle page;
    page.slotRecvData(threeEntries(), QString());
    page.slotCellClicked(1, 1);
    page.resize(900, 400);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    const QImage shot = page.table()->viewport()->grab().toImage();
    // Reads a pixel by its offset inside the box cell of a row, adding the cell's position in the
    // viewport, which is what was grabbed.
    const auto at = [&shot, &page](int row, int x, int y) {
        const QRect cell = page.table()->visualRect(page.table()->model()->index(row, 0));
        return QColor(shot.pixel(cell.x() + x, cell.y() + y));
    };
    // Unticked rows: their colour around the box; the ticked row: its colour and the orange marker.
    QCOMPARE(at(0, 3, 3), QColor("#e3e7ec"));
    QCOMPARE(at(0, 32, 3), QColor("#e3e7ec"));
    // The marker covers x = 3 but has ended by x = 8, where the ticked row's own colour shows
    // again.
    QCOMPARE(at(1, 3, 3), QColor("#df902f"));
    QCOMPARE(at(1, 8, 3), QColor("#bdcddf"));
    QCOMPARE(at(2, 3, 3), QColor("#e3e7ec"));
    // The box itself is drawn, and ticked differs from unticked.
    const QRect box = page.boxRect(0).translated(-page.table()->visualRect(page.table()->model()->index(0, 0)).topLeft());
    QVERIFY(at(0, box.center().x(), box.center().y()) != QColor("#e3e7ec"));
    QImage unticked = shot.copy(page.boxRect(0));
    QImage ticked = shot.copy(page.boxRect(1));
    QVERIFY(unticked != ticked);
    // The refreshing row has no box.
    page.showRefreshing();
    QVERIFY(!page.table()->item(0, 0));
}

// A first click on a column sorts ascending and a second on the same column descending; another
// column starts at ascending again. The page asks for a new listing and keeps its rows meanwhile.
void TestRecycle::sortClickAsksOnce()
{
    FormRecycle page;
    page.slotRecvData(threeEntries(), QString());
    QSignalSpy request(&page, &FormRecycle::signalRequest);
    page.header()->slotHeaderClicked(2);
    page.header()->slotHeaderClicked(2);
    page.header()->slotHeaderClicked(3);
    QCOMPARE(request.count(), 3);
    QCOMPARE(request.at(0), (QList<QVariant>{QStringLiteral("size"), QStringLiteral("asc")}));
    QCOMPARE(request.at(1), (QList<QVariant>{QStringLiteral("size"), QStringLiteral("desc")}));
    QCOMPARE(request.at(2), (QList<QVariant>{QStringLiteral("modify_time"), QStringLiteral("asc")}));
    QCOMPARE(page.rows().size(), 3);
}

// A sample file is made for suffixes of letters, digits and underscores, up to sixteen characters.
// The lower-case picture suffix png gets its icon without one. A literal streamed into a QString
// column is stored as a QString.
void TestRecycle::sampleIconFileOnlyForPlainSuffix_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<bool>("sample");
    QTest::newRow("plain") << "txt" << true;
    QTest::newRow("capital JPG is plain, not a picture") << "JPG" << true;
    QTest::newRow("underscore and digits") << "max_2016" << true;
    QTest::newRow("sixteen") << "abcdefghijklmnop" << true;
    QTest::newRow("seventeen") << "abcdefghijklmnopq" << false;
    // Joined to the folder as temp. plus the suffix, this would resolve to a file x beside the
    // icon folder, the very place the test looks at afterwards.
    QTest::newRow("climbs") << "/../../x" << false;
    QTest::newRow("slash") << "a/b" << false;
    QTest::newRow("blank") << "a b" << false;
    QTest::newRow("picture: no sample") << "png" << false;
}

void TestRecycle::sampleIconFileOnlyForPlainSuffix()
{
    QFETCH(QString, suffix);
    QFETCH(bool, sample);
    const QString folder = FormRecycle::iconFolder();
    // Starts from no folder at all, so whatever is found afterwards was made by the single call
    // below.
    QDir(folder).removeRecursively();
    // An icon comes back for each suffix, including those that get no sample file.
    QVERIFY(!FormRecycle::iconFor(suffix).isNull());
    QStringList made = QDir(folder).entryList(QDir::Files);
    QCOMPARE(made, sample ? QStringList{QStringLiteral("temp.") + suffix} : QStringList());
    // Nothing is made outside the icon folder.
    QVERIFY(!QFile::exists(QFileInfo(folder).dir().filePath(QStringLiteral("x"))));
}

// A row is one reply packet and the text of everything it should cause, joined by semicolons in
// the order replies() collects it. An empty expectation means the window must do nothing visible.
void TestRecycle::replies_data()
{
    QTest::addColumn<int>("cmd");
    QTest::addColumn<int>("state");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("currentSn");   // the stored request number of the kind, else a stale one
    QTest::addColumn<QString>("expect");   // what the window did, as text

    // Ids and names are paired by position, and each id is stored under the path so far, beginning
    // with the user name: u/a is 11, u/a/b is 22. The window then signals the full path with id -1
    // and an empty name.
    QTest::newRow("parent path") << 1304 << 130102 << QByteArray("{\"ids\":\"11/22/33/\",\"path\":\"a/b/c/\"}") << true
                                 << "paths u/a=11,u/a/b=22,u/a/b/c=33; setPath u/a/b/c/ -1 ''";
    QTest::newRow("parent path: unequal counts") << 1304 << 130102 << QByteArray("{\"ids\":\"11/22/33\",\"path\":\"a/b\"}") << true << "";
    QTest::newRow("parent path: other state") << 1304 << 3 << QByteArray("{\"ids\":\"11\",\"path\":\"a\"}") << true << "";
    QTest::newRow("parent path: names not a string") << 1304 << 130102 << QByteArray("{\"ids\":\"1\",\"path\":[1]}") << true << "";
    // An entry without a name still counts; its id is enough. The date comes from the packet's
    // time.
    QTest::newRow("recycle list") << 1313 << 131102 << QByteArray("[{\"fileId\":4,\"name\":\"x\"},{\"fileId\":5}]") << true
                                  << "recycle 2 2016-04-01";
    // Of the five objects only id 4 is kept: 4.5 is not whole, "6" is a string, one has no id, and
    // -1 is negative.
    QTest::newRow("recycle list: entries named by no whole id are left out") << 1313 << 131102
        << QByteArray(R"([{"fileId":4,"name":"x"},{"fileId":4.5,"name":"y"},{"fileId":"6","name":"z"},{"name":"w"},{"fileId":-1}])")
        << true << "recycle 1 2016-04-01";
    // A body that is no array still counts as an answer and gives an empty list, which is passed
    // on.
    QTest::newRow("recycle list: no array") << 1313 << 131102 << QByteArray("{\"rows\":[]}") << true << "recycle 0 2016-04-01";
    QTest::newRow("recycle list: other state") << 1313 << 131103 << QByteArray("[]") << true << "";
    // The 5 is the farm passed along with the packet, and 77 is the entry found through the stored
    // request number.
    QTest::newRow("restored") << 1306 << 130102 << QByteArray("{}") << true << "restore 130102 5 77";
    QTest::newRow("restore: over capacity") << 1306 << 10 << QByteArray("{}") << true
                                            << "notice 提示; restore 10 5 77";
    // With a stale number no entry is found, so the id is -1, but the result is passed on all the
    // same.
    QTest::newRow("restore: other failure") << 1306 << 4 << QByteArray("{}") << false << "restore 4 5 -1";
    // The order differs from the restore text: here the id comes before the farm, as in the
    // signal's own arguments.
    QTest::newRow("deleted for good") << 6 << 0 << QByteArray("{}") << true << "delete 0 78 5";
    // The project P1 comes from the stored request, not from the P0 the panel was showing. The
    // drives are also entered in the offline paths, so P1/D can be looked up by name.
    QTest::newRow("drives") << 1401 << 0 << QByteArray("{\"rows\":[{\"id\":40,\"name\":\"D\"},{\"id\":41,\"name\":\"E\"}],\"driveRows\":[\"D:\",\"E:\",\"F:\"]}")
                            << true << "drives P1 D=40,E=41 D:,E:,F:; offline P1/D=40,P1/E=41";
    QTest::newRow("drives: drives named by no whole id are left out") << 1401 << 0
        << QByteArray(R"({"rows":[{"id":40,"name":"D"},{"id":40.5,"name":"E"},{"id":-1,"name":"F"},{"name":"G"}],"driveRows":["D:","E:"]})")
        << true << "drives P1 D=40 D:,E:; offline P1/D=40";
    QTest::newRow("drives: stale") << 1401 << 0 << QByteArray("{\"rows\":[{\"id\":40,\"name\":\"D\"}]}") << false << "";
    // The two lists are read separately: the drives are empty but the letter D: is still offered.
    // The double space is where the empty drive list was joined in.
    QTest::newRow("drives: rows not an array") << 1401 << 0 << QByteArray("{\"rows\":{},\"driveRows\":[\"D:\"]}") << true
                                               << "drives P1  D:; offline ";
    // Creating or deleting a drive makes the window ask again for the project the panel shows, P0.
    // Creation checks the request number; the deletion rows pass a stale one and are still acted
    // on.
    QTest::newRow("drive created") << 1402 << 0 << QByteArray("{}") << true << "ask drives P0";
    QTest::newRow("drive created: stale") << 1402 << 0 << QByteArray("{}") << false << "";
    QTest::newRow("drive deleted") << 1403 << 0 << QByteArray("{}") << false << "ask drives P0";
    QTest::newRow("drive deletion failed") << 1403 << 140402 << QByteArray("{}") << false << "notice 删除; ask drives P0";
    QTest::newRow("listing: the controller's") << 1301 << 130102 << QByteArray("[]") << true << "";
}

void TestRecycle::replies()
{
    QFETCH(int, cmd);
    QFETCH(int, state);
    QFETCH(QByteArray, body);
    QFETCH(bool, currentSn);
    DataBase db(m_env->root() + QStringLiteral("/qd4_2.db"));
    TablesProcess tables;
    tables.setDataBase(&db);
    MainWindow w;
    w.setTablesProcess(&tables);
    w.setUserName(QStringLiteral("u"));
    SkyDriveTable *disk = tables.getSkyDriveTable();
    ProjectTable *projects = tables.getProjectTable();
    FormProjectDrivers *drivers = w.findChild<FormProjectDrivers *>(QStringLiteral("m_widgetProjectDrivers"));
    QVERIFY(drivers);
    drivers->setProjectNum(QStringLiteral("P0"));
    // A current reply carries 40 and a stale one 41. All four kinds of request below share the
    // number, so the command alone decides which stored request a reply answers.
    const int sn = 40;
    disk->addRecycleList({entry(77, QStringLiteral("r"), QStringLiteral("txt")), entry(78, QStringLiteral("d"), QStringLiteral("txt"))});
    disk->setSn_RestoreRecycle(77, sn);
    disk->setSn_DeleteRecycle(78, sn);
    projects->setSn_MayaDrivers(sn, QStringLiteral("P1"));
    projects->setSn_CreateMayaDriver(sn);

    QStringList did;
    connect(&w, &MainWindow::signalSetPath_OnlineSkyDrive, this, [&](QString p, int f, QString n) {
        did << QStringLiteral("setPath %1 %2 '%3'").arg(p).arg(f).arg(n);
    });
    connect(&w, &MainWindow::signalRecvData_Recycle, this, [&](QList<RecvRecycleList_c> l, QString d) {
        did << QStringLiteral("recycle %1 %2").arg(l.size()).arg(d);
    });
    connect(&w, &MainWindow::signalRecvRestoreResult_Recycle, this, [&](int r, int f, qint64 id) {
        did << QStringLiteral("restore %1 %2 %3").arg(r).arg(f).arg(id);
    });
    connect(&w, &MainWindow::signalRecvDeleteResult_Recycle, this, [&](int r, qint64 id, int farm) {
        did << QStringLiteral("delete %1 %2 %3").arg(r).arg(id).arg(farm);
    });
    connect(&w, &MainWindow::signalSendRequestMayaDrivers, this, [&](QString p) { did << QStringLiteral("ask drives ") + p; });

    // Commands 1401 to 1403 belong to the Maya drives, and every other command in the rows goes to
    // the web disk module.
    const int module = cmd >= 1401 && cmd <= 1403 ? proto::mayaDrive::kModule : proto::webDisk::kModule;
    // Has to exist before the packet is handed over, since a notice blocks inside
    // slotRecvSkyDriveData until it is answered.
    ModalAnswer answers({0});
    const QList<RecvRecycleList_c> before = disk->getRecycleList();
    w.slotRecvSkyDriveData(buildReplyPacket(currentSn ? sn : sn + 1, 0, module, cmd, kApril1, state, body), 5);
    // The dialogs are recorded apart from the signals, so their order against each other is not
    // known; notices are put first and the expectations are written that way.
    for (const SeenDialog &d : answers.seen)
        did.prepend(QStringLiteral("notice ") + d.title);
    // Stored paths send no signal, so the table is asked directly, and -1 means no such path. "u/"
    // is asked as well, so that an entry made from an empty name after the last slash would show
    // up in the text.
    if (cmd == 1304) {
        QStringList paths;
        for (const QString &p : {QStringLiteral("u/a"), QStringLiteral("u/a/b"), QStringLiteral("u/a/b/c"), QStringLiteral("u/")}) {
            const SkyDrivePath_c r = disk->getPathByName_Online(p);
            if (r.id != -1)
                paths << QStringLiteral("%1=%2").arg(p).arg(r.id);
        }
        if (!paths.isEmpty())
            did.prepend(QStringLiteral("paths ") + paths.join(QLatin1Char(',')));
    }
    // Offered letters show that the drive reply reached the panel. A stale reply leaves them empty
    // and adds nothing to the text.
    if (cmd == 1401 && !drivers->offeredLetters().isEmpty()) {
        QStringList rows;
        for (const IdName_c &d : drivers->drives())
            rows << QStringLiteral("%1=%2").arg(d.name).arg(d.id);
        QStringList offline;
        for (const IdName_c &d : drivers->drives())
            offline << QStringLiteral("P1/%1=%2").arg(d.name).arg(disk->getPathByName_Offline(QStringLiteral("P1/") + d.name).id);
        // Passing the three strings in one arg() call replaces the markers in a single pass, so a
        // percent sign inside a value is not taken for another marker.
        did << QStringLiteral("drives %1 %2 %3").arg(drivers->projectNum(), rows.join(QLatin1Char(',')), drivers->offeredLetters().join(QLatin1Char(',')));
        did << QStringLiteral("offline ") + offline.join(QLatin1Char(','));
    }
    QTEST(did.join(QStringLiteral("; ")), "expect");
    // A refused recycle listing leaves the stored list as it was.
    if (cmd == 1313 && state != 131102)
        QCOMPARE(disk->getRecycleList().size(), before.size());
}

void TestRecycle::screenshot_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("zh-cn") << QStringLiteral("zh-cn");
    QTest::newRow("en-us") << QStringLiteral("en-us");
}

void TestRecycle::screenshot()
{
    QFETCH(QString, language);
    QTranslator translator;
    // The translator is installed before the page is built, because the texts are looked up then.
    // The Chinese row needs none, as the source texts are Chinese.
    if (language == QLatin1String("en-us")) {
        QVERIFY(translator.load(QStringLiteral(KORVANE_QM)));
        QCoreApplication::installTranslator(&translator);
    }
    // Runs on each way out, including the early return of a failed QVERIFY, so English does not
    // leak into later tests. It is declared after the translator and therefore runs before that is
    // destroyed. Removing one that was not installed does nothing.
    const auto removeTranslator = qScopeGuard([&translator] { QCoreApplication::removeTranslator(&translator); });
    FormRecycle page;
    page.resize(900, 480);
    QList<RecvRecycleList_c> list;
    const char *const names[][2] = {{"客厅", "max"}, {"卧室", "max"}, {"贴图", ""}, {"0001", "png"}, {"0002", "jpg"},
                                    {"场景备份", "zip"}, {"灯光", "rar"}, {"说明", "txt"}};
    // Each size is eight times the one before, from 1.5K through 12K and 96K up to 3G, so the
    // picture shows several units. The last, 1536 shifted by 21, exceeds a 32-bit int, hence
    // qint64.
    for (int i = 0; i < 8; ++i)
        list.append(entry(i + 1, QString::fromUtf8(names[i][0]), QString::fromUtf8(names[i][1]), 5, qint64(1536) << (i * 3)));
    // One row from another day, so the picture has a date among the times.
    list[5].modifyTime = QStringLiteral("2016-03-20 18:00:00");
    page.slotRecvData(list, QStringLiteral("2016-04-01"));
    page.slotCellClicked(1, 1);
    page.slotCellClicked(3, 1);
    page.header()->slotHeaderClicked(1);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    if (language == QLatin1String("en-us")) {
        // Only the page's own labels are checked, because the file names in the list are Chinese
        // in both languages. Column 0 holds the boxes, so the headings start at 1.
        QStringList texts{page.restoreButton()->text(), page.backButton()->text()};
        for (int c = 1; c < 4; ++c)
            texts << page.table()->horizontalHeaderItem(c)->text();
        for (const QString &t : texts)
            QVERIFY2(!hasChinese(t), qPrintable(t));
    }
    QVERIFY(keepScreenshot(&page, QStringLiteral("recycle-") + language + QStringLiteral(".png")));
}

// Makes the application object and runs the slots. The class with Q_OBJECT is defined in this
// source file, so the generated moc code has to be included after it.
QTEST_MAIN(TestRecycle)
#include "tst_Recycle.moc"
