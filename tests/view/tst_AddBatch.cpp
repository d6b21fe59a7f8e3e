// The table form of the add-batch page as a component: its form, the one new row, the checks of
// 确定 (repeated, empty and ill-formed names), what it sends, and the save answers.

#include "FormAddBatch.h"
#include "BatchRows.h"
#include "ModalAnswer.h"
#include "TempEnv.h"

#include <QHeaderView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QtTest>

namespace {

// Captions and messages here are Chinese, so literals go through UTF-8; fromLatin1 would garble
// them and the text comparisons would fail.
QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// Found by object name. findChild gives null when no child has that name, and the callers use the
// result unchecked, so renaming the widget crashes these tests instead of failing a comparison.
QTableWidget *table(FormAddBatch &page)
{
    return page.findChild<QTableWidget *>(QStringLiteral("m_tableWidget"));
}

QPushButton *button(FormAddBatch &page, const char *name)
{
    return page.findChild<QPushButton *>(QLatin1String(name));
}

// The page for P1 with two loaded batches and one new row named name.
void withNewRow(FormAddBatch &page, const QString &name)
{
    // The project number goes first: setting it drops an unsaved row, as
    // reopeningDropsTheUnsavedRow checks, so it has to come before the rows are built.
    page.setProjectNum(s("P1"));
    // With true the rows are a plain load and no message is expected; saveAnswers passes false and
    // a status to play the answer to a save.
    page.slotGetProjectBatch(batchRows({{4, "100"}, {9, "200"}}), true, QString());
    // The click must create the name item itself, because the next line writes to it. The loaded
    // batches take rows 0 and 1, so the new one is row 2, an index the tests below rely on.
    button(page, "m_pushButtonAdd")->click();
    table(page)->item(2, 1)->setText(name);
}

} // namespace

class tst_AddBatch : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test function and every data row, so each starts with a fresh environment.
    // The pages are locals of the test functions and are gone before cleanup() resets it.
    void init() { m_env = std::make_unique<TempEnv>(); }
    void cleanup() { m_env.reset(); }
    void formAsBuilt();
    void loadedBatchesAreFixedRows();
    void addGivesOneNewRow();
    void okChecks_data();
    void okChecks();
    void okWithNothingNewIsDone();
    void secondOkSendsTheRowOnce();
    void reopeningDropsTheUnsavedRow();
    void saveAnswers_data();
    void saveAnswers();
    void cancelIsDone();

private:
    std::unique_ptr<TempEnv> m_env;
};

void tst_AddBatch::formAsBuilt()
{
    FormAddBatch page;
    QCOMPARE(page.windowTitle(), s("Form"));
    QCOMPARE(page.size(), QSize(400, 300));
    QCOMPARE(page.minimumSize(), QSize(400, 300));
    QCOMPARE(button(page, "m_pushButtonAdd")->text(), s("添加"));
    QCOMPARE(button(page, "m_pushButtonOK")->text(), s("确定"));
    QCOMPARE(button(page, "m_pushButtonCancel")->text(), s("取消"));
    for (const char *name : {"m_pushButtonAdd", "m_pushButtonOK", "m_pushButtonCancel"})
        QCOMPARE(button(page, name)->cursor().shape(), Qt::PointingHandCursor);
    QTableWidget *t = table(page);
    QCOMPARE(t->columnCount(), 2);
    QCOMPARE(t->rowCount(), 0);
    QCOMPARE(t->horizontalHeaderItem(0)->text(), s("id"));
    QCOMPARE(t->horizontalHeaderItem(1)->text(), s("name"));
    // The hidden column still holds the batch id, which other tests read through item(row, 0).
    QVERIFY(t->isColumnHidden(0));
    QVERIFY(t->horizontalHeader()->isHidden());
    QVERIFY(t->verticalHeader()->isHidden());
    QVERIFY(t->hasMouseTracking());
    QCOMPARE(t->horizontalHeader()->sectionResizeMode(1), QHeaderView::Stretch);
}

void tst_AddBatch::loadedBatchesAreFixedRows()
{
    FormAddBatch page;
    page.setProjectNum(s("P1"));
    page.slotGetProjectBatch(batchRows({{4, "100"}, {9, "200"}}), true, QString());
    QTableWidget *t = table(page);
    QCOMPARE(t->rowCount(), 2);
    QCOMPARE(t->item(1, 0)->text(), s("9"));
    QCOMPARE(t->item(1, 1)->text(), s("200"));
    QCOMPARE(t->item(0, 1)->textAlignment(), int(Qt::AlignCenter));
    QCOMPARE(t->item(0, 1)->flags(), Qt::NoItemFlags);
    // A double click on a loaded name does not reach it: its item takes no events.
    QCOMPARE(page.batches().size(), 2);
    // A list that comes again replaces the rows.
    page.slotGetProjectBatch(batchRows({{4, "100"}}), true, QString());
    // The second list has one batch, so 1 shows replacement; appending would give 3. The table
    // pointer taken earlier is still used, so the refill has to keep the same widget.
    QCOMPARE(t->rowCount(), 1);
}

void tst_AddBatch::addGivesOneNewRow()
{
    FormAddBatch page;
    withNewRow(page, QString());
    QTableWidget *t = table(page);
    QCOMPARE(t->rowCount(), 3);
    QVERIFY(!t->item(2, 0));   // a new row has no id
    QVERIFY(t->item(2, 1)->flags() & Qt::ItemIsEditable);
    QCOMPARE(t->currentRow(), 2);
    QCOMPARE(t->currentColumn(), 1);
    // Only one unsaved row at a time: the button stays off until the row is dropped, for instance
    // by setProjectNum().
    QVERIFY(!button(page, "m_pushButtonAdd")->isEnabled());
    // Its double click empties it for the editor.
    t->item(2, 1)->setText(s("12"));
    // The slot is called directly with row 2, column 1, so no mouse event or open editor is
    // involved.
    page.slotUpdateTable(2, 1);
    QCOMPARE(t->item(2, 1)->text(), QString());
}

void tst_AddBatch::okChecks_data()
{
    QTest::addColumn<QString>("name");      // the new row's
    QTest::addColumn<QString>("message");   // empty: sent
    QTest::addColumn<bool>("emptied");      // the new row's name cell emptied
    // The blanks are allowed: the name is sent trimmed, " 300 " going out as "300".
    QTest::newRow("a new number") << s(" 300 ") << QString() << false;
    QTest::newRow("fifteen digits") << s("123456789012345") << QString() << false;
    // One digit over the limit; with the fifteen-digit row above, it pins both sides of the
    // boundary.
    QTest::newRow("sixteen digits") << s("1234567890123456") << s("批次只能由数字组成，且最大长度为15！") << true;
    QTest::newRow("a letter") << s("12a") << s("批次只能由数字组成，且最大长度为15！") << true;
    // "200" is the second batch that withNewRow() loads.
    QTest::newRow("a loaded name") << s("200") << s("批次不能重复！") << true;
    QTest::newRow("empty") << s("  ") << s("批次名称不能为空！") << false;
}

void tst_AddBatch::okChecks()
{
    QFETCH(QString, name);
    QFETCH(QString, message);
    QFETCH(bool, emptied);
    FormAddBatch page;
    withNewRow(page, name);
    QSignalSpy change(&page, &FormAddBatch::signalSendProjectChangeData);
    QSignalSpy hide(&page, &FormAddBatch::signalHideAddBatchDlg);
    // Set up before the click, since the answers seen are read right after click() returns. The 0
    // picks the box's only button.
    ModalAnswer answers({0});
    button(page, "m_pushButtonOK")->click();
    // Holds for a sent row too: sending does not finish the page, the save's answer does (see
    // saveAnswers).
    QCOMPARE(hide.size(), 0);
    if (message.isEmpty()) {
        QVERIFY(answers.seen.isEmpty());
        QCOMPARE(change.size(), 1);
        const QList<ProjectBatch_c> list = change.first().first().value<QList<ProjectBatch_c>>();
        // Only the new row travels; the two loaded batches are not sent again.
        QCOMPARE(list.size(), 1);
        // The new row has no id cell, and goes out with -1 as its id.
        QCOMPARE(list.first().batchId, -1);
        QCOMPARE(list.first().batchName, name.trimmed());
        QCOMPARE(list.first().type, 0);
        QCOMPARE(list.first().project_seq_id, s("P1"));
        return;
    }
    QCOMPARE(change.size(), 0);
    QCOMPARE(answers.seen.size(), 1);
    QCOMPARE(answers.seen.first().title, s("提示"));
    QCOMPARE(answers.seen.first().text, message);
    QCOMPARE(answers.seen.first().buttons, QStringList{s("确定")});
    // Blank input counts as empty whether or not the page cleared it: for "  " emptied is false,
    // but the trimmed name is empty, so an empty cell is still expected.
    QCOMPARE(table(page)->item(2, 1)->text().trimmed().isEmpty(), emptied || name.trimmed().isEmpty());
    QCOMPARE(table(page)->item(1, 1)->text(), s("200"));   // a loaded name stays
}

void tst_AddBatch::okWithNothingNewIsDone()
{
    FormAddBatch page;
    page.setProjectNum(s("P1"));
    page.slotGetProjectBatch(batchRows({{4, "100"}}), true, QString());
    QSignalSpy change(&page, &FormAddBatch::signalSendProjectChangeData);
    QSignalSpy hide(&page, &FormAddBatch::signalHideAddBatchDlg);
    button(page, "m_pushButtonOK")->click();
    QCOMPARE(change.size(), 0);
    QCOMPARE(hide.size(), 1);
}

void tst_AddBatch::secondOkSendsTheRowOnce()
{
    FormAddBatch page;
    withNewRow(page, s("300"));
    QSignalSpy change(&page, &FormAddBatch::signalSendProjectChangeData);
    button(page, "m_pushButtonOK")->click();
    button(page, "m_pushButtonOK")->click();
    QCOMPARE(change.size(), 2);
    // Two clicks give two signals, but the second list again holds one row, so the list must not
    // grow from click to click.
    QCOMPARE(change.at(1).first().value<QList<ProjectBatch_c>>().size(), 1);
}

void tst_AddBatch::reopeningDropsTheUnsavedRow()
{
    FormAddBatch page;
    withNewRow(page, s("300"));
    // The same project number as before: setting it again is enough to drop the row and free the
    // add button.
    page.setProjectNum(s("P1"));
    QCOMPARE(table(page)->rowCount(), 2);
    QVERIFY(button(page, "m_pushButtonAdd")->isEnabled());
    QVERIFY(page.pending().isEmpty());
}

void tst_AddBatch::saveAnswers_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("answer");   // -1: the title bar
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("hides");
    QTest::newRow("00") << s("00") << 0 << s("保存成功！") << 1;
    QTest::newRow("01") << s("01") << 0 << s("保存失败！") << 1;
    // A status other than "00" and "01" reads as a failure with the status in brackets.
    QTest::newRow("another status") << s("07") << 0 << s("保存失败！ (07)") << 1;
    // Closed by its title bar a message answers its last button: done as well.
    QTest::newRow("closed by the title bar") << s("00") << -1 << s("保存成功！") << 1;
}

void tst_AddBatch::saveAnswers()
{
    QFETCH(QString, status);
    QFETCH(int, answer);
    QFETCH(QString, text);
    QFETCH(int, hides);
    FormAddBatch page;
    withNewRow(page, s("300"));
    button(page, "m_pushButtonOK")->click();
    QSignalSpy hide(&page, &FormAddBatch::signalHideAddBatchDlg);
    ModalAnswer answers({answer});
    // The list now includes the saved batch as id 12.
    page.slotGetProjectBatch(batchRows({{4, "100"}, {9, "200"}, {12, "300"}}), false, status);
    QCOMPARE(answers.seen.size(), 1);
    QCOMPARE(answers.seen.first().text, text);
    QCOMPARE(hide.size(), hides);
    // Checked for the failure statuses as well: the rows are replaced whatever the status. Row 2
    // was the unsaved row without an id and now shows 12.
    QCOMPARE(table(page)->rowCount(), 3);
    QCOMPARE(table(page)->item(2, 0)->text(), s("12"));
}

void tst_AddBatch::cancelIsDone()
{
    FormAddBatch page;
    QSignalSpy hide(&page, &FormAddBatch::signalHideAddBatchDlg);
    button(page, "m_pushButtonCancel")->click();
    QCOMPARE(hide.size(), 1);
}

// The class with Q_OBJECT is declared in this .cpp, so moc's output has to be included after it,
// or the build lacks its meta-object.
QTEST_MAIN(tst_AddBatch)
#include "tst_AddBatch.moc"
