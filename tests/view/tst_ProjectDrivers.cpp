// The cloud-drive page of a Maya project fed with drive lists: its rows, the free letters, Add,
// the double click that opens a drive, deletion, hover colours and its text rows.

#include "FormProjectDrivers.h"
#include "ListStatusRow.h"
#include "LogRecorder.h"
#include "ModalAnswer.h"
#include "StyledComboBox.h"
#include "TempEnv.h"
#include "ToolRowLooks.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QtTest>

#include <memory>

namespace {

// Builds a list entry from the two values the page needs here: the name that ends up in the row
// text and the id that the open and delete signals carry.
IdName_c drive(const QString &name, qint64 id)
{
    IdName_c d;
    d.name = name;
    d.id = id;
    return d;
}

// The letters carry a colon while the drives in most rows are named without one, so the page has
// to match "D" with "D:". The order matters too: tests pick from the letter box by index.
const QStringList kOffered = {QStringLiteral("D:"), QStringLiteral("E:"), QStringLiteral("F:")};

// Reads the letter box itself, in index order, so a comparison also checks the order and does not
// lean on the page's own freeLetters().
QStringList comboItems(const FormProjectDrivers &page)
{
    QStringList out;
    for (int i = 0; i < page.letterBox()->count(); ++i)
        out << page.letterBox()->itemText(i);
    return out;
}

// A row without an item gives an empty string, so it still counts as a row and shows up as a
// failed comparison instead of a null access.
QStringList rowTexts(const FormProjectDrivers &page)
{
    QStringList out;
    for (int row = 0; row < page.table()->rowCount(); ++row)
        out << (page.table()->item(row, 0) ? page.table()->item(row, 0)->text() : QString());
    return out;
}

// Needs an item in that row. name() gives lower-case "#rrggbb" text, which is the form the hover
// test compares with.
QString background(const FormProjectDrivers &page, int row)
{
    return page.table()->item(row, 0)->background().color().name();
}

} // namespace

class TestProjectDrivers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { logrecorder::install(); }
    // QtTest runs this before each test function and again before each data row, so a row starts
    // with its own environment and an empty log.
    void init()
    {
        m_env = std::make_unique<TempEnv>();
        logrecorder::clear();
    }
    // Runs after the test's local page is gone, so the page does not outlive the environment it
    // was made in. It also leaves the pointer empty before the next init() fills it.
    void cleanup() { m_env.reset(); }
    void freeLetters_data();
    void freeLetters();
    void addAsksForTheChosenLetter();
    void nothingToAddBeforeTheFirstList();
    void toolRowStandsStillWhileTheListLoads();
    void doubleClickOpensTheDrivesFolder();
    void textRowsTakeNoClicks_data();
    void textRowsTakeNoClicks();
    void hoverPaintsTheEnteredRow();
    void deletionAsksFirst();

private:
    std::unique_ptr<TempEnv> m_env;
};

// Each row gives the drives a project has, the letters offered, the letters that should be left in
// the box, and whether Add can be pressed. The column types must be the same as in the QFETCH
// lines.
void TestProjectDrivers::freeLetters_data()
{
    QTest::addColumn<QList<IdName_c>>("drives");
    QTest::addColumn<QStringList>("offered");
    QTest::addColumn<QStringList>("free");
    QTest::addColumn<bool>("addEnabled");
    QTest::newRow("D and E") << QList<IdName_c>{drive(QStringLiteral("D"), 1), drive(QStringLiteral("E"), 2)} << kOffered
                             << QStringList{QStringLiteral("F:")} << true;
    // The drives come in the order F, D, E, and the table is expected to keep that order instead
    // of sorting. With no letter left, Add is disabled.
    QTest::newRow("every letter taken") << QList<IdName_c>{drive(QStringLiteral("F"), 3), drive(QStringLiteral("D"), 1),
                                                           drive(QStringLiteral("E"), 2)}
                                        << kOffered << QStringList() << false;
    // With no drive nothing is taken away: the box shows the offered list unchanged.
    QTest::newRow("no drive") << QList<IdName_c>() << kOffered << kOffered << true;
    // The name is compared exactly, the offered text is kept as the farm sent it.
    QTest::newRow("name with colon, lower case") << QList<IdName_c>{drive(QStringLiteral("D:"), 1), drive(QStringLiteral("e"), 2)}
                                                 << kOffered << kOffered << true;
    // The colon is optional on the offered side: "D" is taken by drive D, and "G" stays as
    // written, with no colon added.
    QTest::newRow("letters without colon") << QList<IdName_c>{drive(QStringLiteral("D"), 1)}
                                           << QStringList{QStringLiteral("D"), QStringLiteral("G")}
                                           << QStringList{QStringLiteral("G")} << true;
    // A drive is listed but there is no letter to choose, so Add stays disabled.
    QTest::newRow("nothing offered") << QList<IdName_c>{drive(QStringLiteral("D"), 1)} << QStringList() << QStringList() << false;
}

void TestProjectDrivers::freeLetters()
{
    QFETCH(QList<IdName_c>, drives);
    QFETCH(QStringList, offered);
    QFETCH(QStringList, free);
    QFETCH(bool, addEnabled);
    FormProjectDrivers page;
    page.setProjectNum(QStringLiteral("P7"));
    // Puts the refreshing text row in the table first, so the list has to replace that row and not
    // merely fill an empty table.
    page.showRefreshing();
    page.setDriversData(drives, offered);
    QCOMPARE(comboItems(page), free);
    QCOMPARE(page.freeLetters(), free);
    QCOMPARE(page.addButton()->isEnabled(), addEnabled);
    QStringList rows;
    // The expected rows are built in the order of the drives, one row for each.
    for (const IdName_c &d : drives)
        rows << QStringLiteral("云端驱动盘(%1)").arg(d.name);
    QCOMPARE(rowTexts(page), drives.isEmpty() ? QStringList{QStringLiteral("空")} : rows);
}

void TestProjectDrivers::addAsksForTheChosenLetter()
{
    FormProjectDrivers page;
    page.setProjectNum(QStringLiteral("P7"));
    // E is taken, which leaves D: at index 0 and F: at index 1 of the letter box.
    page.setDriversData({drive(QStringLiteral("E"), 2)}, kOffered);
    QSignalSpy create(&page, &FormProjectDrivers::signalCreateMayaDriver);
    page.letterBox()->setCurrentIndex(1);
    QTest::mouseClick(page.addButton(), Qt::LeftButton);
    QCOMPARE(create.size(), 1);
    QCOMPARE(create.at(0), (QVariantList{QStringLiteral("P7"), QStringLiteral("F:")}));
    // The row's icon and its place.
    QTableWidgetItem *item = page.table()->item(0, 0);
    QVERIFY(!item->icon().isNull());
    QCOMPARE(item->textAlignment(), int(Qt::AlignLeft | Qt::AlignVCenter));
    QCOMPARE(page.table()->iconSize(), QSize(23, 18));
}

// The slot is called directly because a disabled button swallows clicks; the slot itself must
// refuse. It is tried before any list came, and again when the one offered letter, D:, is already
// taken.
void TestProjectDrivers::nothingToAddBeforeTheFirstList()
{
    FormProjectDrivers page;
    page.setProjectNum(QStringLiteral("P7"));
    QSignalSpy create(&page, &FormProjectDrivers::signalCreateMayaDriver);
    QVERIFY(!page.addButton()->isEnabled());
    page.on_m_pushButtonAddDriver_clicked();
    page.setDriversData({drive(QStringLiteral("D"), 1)}, {QStringLiteral("D:")});
    page.on_m_pushButtonAddDriver_clicked();
    QCOMPARE(create.size(), 0);
}

// The add row stands where it is from the first paint on: the list's arrival only enables 添加驱动
// (greyed until the farm names the free letters).
void TestProjectDrivers::toolRowStandsStillWhileTheListLoads()
{
    FormProjectDrivers page;
    page.resize(1240, 700);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    const QWidget *row = page.findChild<QWidget *>(QStringLiteral("m_widget_ProjectDrivers_2"));
    printToolRow("first paint", toolRowLooks(&page, row));
    // The row's looks are recorded before a project number is set; the same reading is repeated
    // after the refresh starts and after the list arrives, and both must equal this one.
    const QStringList first = toolRowLooks(&page, row, true);
    page.setProjectNum(QStringLiteral("XM1"));
    page.showRefreshing();
    settleLayouts();
    QCOMPARE(toolRowLooks(&page, row, true), first);
    page.setDriversData({drive(QStringLiteral("D"), 1)}, kOffered);
    settleLayouts();
    printToolRow("list shown", toolRowLooks(&page, row));
    QCOMPARE(toolRowLooks(&page, row, true), first);
}

void TestProjectDrivers::doubleClickOpensTheDrivesFolder()
{
    FormProjectDrivers page;
    page.setProjectNum(QStringLiteral("P7"));
    page.setDriversData({drive(QStringLiteral("D"), 9001), drive(QStringLiteral("E"), 9002)}, kOffered);
    QSignalSpy open(&page, &FormProjectDrivers::signalRequestSkyDrive_mayaDrivers);
    // Column 4 does not exist in this one-column table, yet row 0 opens: only the row decides
    // which drive is meant.
    page.slotCellDoubleClicked(0, 4);
    page.slotCellDoubleClicked(1, 0);
    // Row 2 lies past the last drive and is ignored, which is why two signals are expected after
    // three calls.
    page.slotCellDoubleClicked(2, 0);
    QCOMPARE(open.size(), 2);
    QCOMPARE(open.at(0), (QVariantList{QStringLiteral("P7"), qint64(9001)}));
    QCOMPARE(open.at(1), (QVariantList{QStringLiteral("P7"), qint64(9002)}));
    // Through the table as a user would.
    page.resize(600, 400);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    const QRect rect = page.table()->visualItemRect(page.table()->item(0, 0));
    // An item view takes a double click for a cell only if that cell was pressed before, so a
    // plain click goes first. visualItemRect() is in viewport coordinates, hence the viewport as
    // target.
    QTest::mouseClick(page.table()->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    QTest::mouseDClick(page.table()->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    // One more signal for the click and the double click together: the single click opens nothing.
    QCOMPARE(open.size(), 3);
    QCOMPARE(open.at(2).at(1).toLongLong(), qint64(9001));
}

void TestProjectDrivers::textRowsTakeNoClicks_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("text");
    QTest::newRow("refreshing") << "refreshing" << "正在刷新……";
    QTest::newRow("empty") << "empty" << "空";
    QTest::newRow("timed out") << "timed out" << "刷新超时，请检查网络后重试";
}

void TestProjectDrivers::textRowsTakeNoClicks()
{
    QFETCH(QString, state);
    QFETCH(QString, text);
    FormProjectDrivers page;
    page.setProjectNum(QStringLiteral("P7"));
    // A real drive is shown first. Once the text row has replaced it, row 0 must no longer lead to
    // drive 1.
    page.setDriversData({drive(QStringLiteral("D"), 1)}, kOffered);
    qint64 now = 0;
    // The clock reads a local variable, so the timeout is reached without waiting: the refresh
    // starts at 0 with a limit of 50, and 60 is past it.
    page.statusRow()->setClock([&now] { return now; });
    page.statusRow()->setTimeout(50);
    page.showRefreshing();
    if (state == QLatin1String("empty"))
        page.setDriversData({}, kOffered);
    if (state == QLatin1String("timed out")) {
        now = 60;
        page.statusRow()->checkTimeout();
    }
    QCOMPARE(rowTexts(page), QStringList{text});
    QCOMPARE(page.table()->item(0, 0)->textAlignment(), int(Qt::AlignCenter));
    QSignalSpy open(&page, &FormProjectDrivers::signalRequestSkyDrive_mayaDrivers);
    page.slotCellDoubleClicked(0, 0);
    page.slotCellEnter(0, 0);
    QCOMPARE(open.size(), 0);
    // A text row has no background brush, and entering it with the mouse must not give it the
    // hover colour.
    QCOMPARE(page.table()->item(0, 0)->background().style(), Qt::NoBrush);
    // Refreshing keeps the letters it had.
    if (state == QLatin1String("refreshing"))
        QCOMPARE(comboItems(page), (QStringList{QStringLiteral("E:"), QStringLiteral("F:")}));
    // The table has one column: its text row asks the view for nothing it refuses.
    QCOMPARE(logrecorder::linesWith(QStringLiteral("QTableView")), QStringList());
}

void TestProjectDrivers::hoverPaintsTheEnteredRow()
{
    FormProjectDrivers page;
    page.setDriversData({drive(QStringLiteral("D"), 1), drive(QStringLiteral("E"), 2), drive(QStringLiteral("F"), 3)}, kOffered);
    // Rows alternate, white for row 0 and pale blue for row 1. Leaving a hovered row must bring
    // back its own stripe colour, not simply white.
    QCOMPARE(background(page, 0), QStringLiteral("#ffffff"));
    QCOMPARE(background(page, 1), QStringLiteral("#f2f7fd"));
    page.slotCellEnter(0, 0);
    QCOMPARE(background(page, 0), QStringLiteral("#d3e2f4"));
    page.slotCellEnter(1, 0);
    QCOMPARE(background(page, 0), QStringLiteral("#ffffff"));
    QCOMPARE(background(page, 1), QStringLiteral("#d3e2f4"));
    // Rows outside the table, past the end or negative, change nothing: row 1 keeps its hover
    // colour.
    page.slotCellEnter(5, 0);
    page.slotCellEnter(-1, 0);
    QCOMPARE(background(page, 1), QStringLiteral("#d3e2f4"));
    page.slotCellEnter(2, 0);
    QCOMPARE(background(page, 1), QStringLiteral("#f2f7fd"));
    QCOMPARE(background(page, 2), QStringLiteral("#d3e2f4"));
}

void TestProjectDrivers::deletionAsksFirst()
{
    FormProjectDrivers page;
    page.setProjectNum(QStringLiteral("P7"));
    page.setDriversData({drive(QStringLiteral("D"), 9001), drive(QStringLiteral("E"), 9002)}, kOffered);
    QSignalSpy removed(&page, &FormProjectDrivers::signalDeleteMayaDriver);
    {
        // The number is the index of the button to press: 1 is 取消, so the question is seen but no
        // delete signal follows.
        ModalAnswer answers({1});
        page.deleteDrive(1);
        QCOMPARE(answers.seen.size(), 1);
        QCOMPARE(answers.seen.at(0).text, QStringLiteral("确定删除云端驱动盘(E)吗？"));
        QCOMPARE(answers.seen.at(0).buttons, (QStringList{QStringLiteral("删除"), QStringLiteral("取消")}));
    }
    QCOMPARE(removed.size(), 0);
    {
        ModalAnswer answers({0});
        page.deleteDrive(1);
    }
    QCOMPARE(removed.size(), 1);
    // The row index 1 passed to deleteDrive() has become the id of the second drive, 9002.
    QCOMPARE(removed.at(0), (QVariantList{QStringLiteral("P7"), qlonglong(9002)}));
    // While refreshing, row 0 is a text row and not a drive, so deleteDrive(0) adds no signal to
    // the one already counted.
    page.showRefreshing();
    page.deleteDrive(0);
    QCOMPARE(removed.size(), 1);
}

QTEST_MAIN(TestProjectDrivers)
#include "tst_ProjectDrivers.moc"
