// The project lists (the customer's and the operator's, one base), their project cards, the
// project detail window and the breadcrumb bars.

#include "FormOperate.h"
#include "FormProject.h"
#include "FormProjectDetail.h"
#include "FormProjectJobAddress.h"
#include "FormProject_TableItem.h"
#include "FormRequestNewProject.h"
#include "ClientSettings.h"
#include "TempEnv.h"
#include "LineEditPageNum.h"
#include "ListStatusRow.h"
#include "ProjectListModel.h"
#include "MyLineEdit.h"
#include "PagingBar.h"
#include "WidgetAnnouncement.h"
#include "Screenshots.h"
#include "ToolRowLooks.h"
#include "StyledComboBox.h"

#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTextBrowser>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <QTranslator>
#include <QElapsedTimer>
#include <QFile>

#include <memory>

namespace {

// The day the tests take as today. Pages get it through setToday, so the default end date on the
// wire can be compared with the fixed text 2026-12-16 whatever day the tests run.
const QDate kToday(2026, 12, 16);

// Builds one project record from its number: "P3" gets the name "项目P3". The defaults describe a
// running 3ds Max project, as status 1 is what the cards show as running and render type 2 gets
// the max picture. The name and the date are repeated as literals in card(), so a change here must
// be made there too.
RecvProjectList_c project(const QString &number, int status = 1, int renderType = 2)
{
    RecvProjectList_c p;
    p.PROJECT_SEQ_ID = number;
    p.PROJECT_NAME = QStringLiteral("项目") + number;
    p.BEGIN_TIME = QStringLiteral("2024-03-01");
    p.OWNER_ID = QStringLiteral("演示用户");
    p.STATUS = status;
    p.RENDER_TYPE = renderType;
    p.orderCount = 7;
    return p;
}

// The numbers run from P0 to P(n-1) in list order. The tests lean on this: the card in row i must
// carry the number "P" followed by i, and P5 is the project of row 5.
QList<RecvProjectList_c> projects(int n, int status = 1)
{
    QList<RecvProjectList_c> list;
    for (int i = 0; i < n; ++i)
        list << project(QStringLiteral("P%1").arg(i), status);
    return list;
}

// Creates the page for one data row; the caller owns it. A kind other than "operator" gives the
// customer's page, so a misspelt kind would silently test that one. The page is not shown, and the
// tests that need real painting or layout call show() themselves.
std::unique_ptr<ProjectListPage> makePage(const QString &kind)
{
    std::unique_ptr<ProjectListPage> page;
    if (kind == QLatin1String("operator"))
        page = std::make_unique<FormOperate>();
    else
        page = std::make_unique<FormProject>();
    // The day comes in as a function rather than a date, so the page can ask for it again later;
    // endDateFollowsTheDay() relies on that.
    page->setToday([] { return kToday; });
    page->resize(933, 700);
    return page;
}

// Reads the message row that takes the place of the cards while a request is out, after a time-out
// or when there are no projects. It goes by the row count alone: a row count other than one gives
// an empty string, so comparing with a message also proves that nothing else is listed.
QString textRow(ProjectListPage &page)
{
    return page.shownRowCount() == 1 ? page.model()->index(0, 0).data().toString() : QString();
}

// The row must have a card, since the pointer is used without a check. On a message row, or past
// the last project, cardAt() has none to give.
QString colourOf(ProjectListPage &page, int row)
{
    return page.cardAt(row)->rowColour();
}

} // namespace

// Drives both list pages through their common base and checks what they ask for and what they
// show. Tests feed replies in by calling slotUpdateData() or setPage() directly, and catch
// requests with a spy on signalUpdateData, so no server takes part. A typical test fills the page,
// attaches the spy, triggers something, then compares the signal's arguments by position and the
// rows, cards and paging controls. Further tests cover the detail window, the breadcrumb bars and
// the new-project window in the same way.
class tst_ProjectLists : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test pairs slots by name: query_data() fills a table and query() then runs once for each
    // row of it. The column names given to addColumn must equal the variable names in QFETCH, with
    // the same types, or the fetch aborts the test at run time.
    void query_data();
    void query();
    void filtersTravel_data();
    void filtersTravel();
    void clearKeepsTheChoices_data();
    void clearKeepsTheChoices();
    void endDateFollowsTheDay();
    void replies_data();
    void replies();
    void emptyLaterPageAsksFirstPageOnce_data();
    void emptyLaterPageAsksFirstPageOnce();
    void unansweredRequestTimesOut();
    void card_data();
    void card();
    void cardsFollowEachFill_data();
    void cardsFollowEachFill();
    void hoverAndDoubleClick();
    void detailTexts_data();
    void detailTexts();
    void detailRefillsAndMessages();
    void breadcrumbs();
    void newProjectWindow_data();
    void newProjectWindow();
    void newProjectWindowShowsSettingsAsText();
    void screenshots();
    void bigAnswerShowsOnePage_data();
    void bigAnswerShowsOnePage();
    void toolRowsStandStillWhileTheListLoads_data();
    void toolRowsStandStillWhileTheListLoads();
    void bottomRowHoldsTickerAndPaging_data();
    void bottomRowHoldsTickerAndPaging();
    void namesFitTheirColumnWhenShown();
    void screens_data();
    void screens();
};

// Page 2 of 3 on show; then the trigger with the page box as given. The reload the window asks
// for (slotNeedUpdateData) is the one trigger that goes back to page 1.
void tst_ProjectLists::query_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<QString>("box");
    // The pages asked for, in order. A list rather than a number lets the comparison catch a
    // second query as well as a wrong page.
    QTest::addColumn<QList<int>>("pages");
    struct Row
    {
        // One trigger with the text of the page box and the expected pages for both kinds of list.
        // They are kept side by side because the two lists differ in a few cases.
        const char *trigger;
        const char *box;
        QList<int> customer;
        QList<int> operatorPages;
    };
    // The paging buttons count from the page box, not from the page on show, and the result is
    // held within 1 to 3. With 99 in the box both "previous" and "next" end on page 3, and
    // "previous" from 1 stays on 1. An empty box is where the lists part: the customer's
    // "previous" asks for page 3, the operator's for page 2 - 1 = 1.
    const Row rows[] = {
        {"reload", "2", {1}, {1}},
        {"refresh", "2", {2}, {2}},
        {"search", "2", {2}, {2}},
        {"clear", "2", {2}, {2}},
        {"state filter", "2", {2}, {2}},
        {"sort", "2", {2}, {2}},
        {"first", "2", {1}, {1}},
        {"last", "2", {3}, {3}},
        {"previous", "2", {1}, {1}},
        {"previous", "99", {3}, {3}},
        {"previous", "", {3}, {1}},   // the operator's: the current page less one
        {"previous", "1", {1}, {1}},
        {"next", "2", {3}, {3}},
        {"next", "99", {3}, {3}},
        {"next", "", {3}, {3}},
        {"enter in page box", "99", {3}, {3}},
        {"enter in page box", "1", {1}, {1}},
        {"enter in search box", "2", {2}, {1}},   // one query; the operator's goes to page 1
        {"time-out slot", "2", {2}, {2}},
    };
    // Each entry becomes one data row per kind of list, so the 19 triggers make 38 runs. Trigger
    // and box text both go into the row's name, because "previous" and "next" occur several times
    // and would otherwise be told apart by position alone.
    for (const Row &r : rows) {
        for (const char *kind : {"customer", "operator"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1: %2, box '%3'")
                                         .arg(QLatin1String(kind), QLatin1String(r.trigger), QLatin1String(r.box))))
                << QString::fromLatin1(kind) << QString::fromLatin1(r.trigger) << QString::fromLatin1(r.box)
                << (qstrcmp(kind, "operator") == 0 ? r.operatorPages : r.customer);
        }
    }
}

void tst_ProjectLists::query()
{
    QFETCH(QString, kind);
    QFETCH(QString, trigger);
    QFETCH(QString, box);
    QFETCH(QList<int>, pages);
    auto page = makePage(kind);
    // 25 projects at 10 a page make 3 pages. Starting on the middle one means that staying, going
    // back, going forward and jumping to either end can be told apart, except that "first" and
    // "previous" both give 1.
    page->slotUpdateData(projects(10), 25, 2);
    QCOMPARE(page->currentPage(), 2);
    QCOMPARE(page->totalPages(), 3);
    // Attached after the fill, so that only what the trigger sends is counted.
    QSignalSpy sent(page.get(), &ProjectListPage::signalUpdateData);
    // Set after the fill, because a reply writes its own page number into the box.
    page->pageBox()->setText(box);
    // Maps the trigger's name to the call or input event that sets it off. The last branch takes
    // whatever is not matched above, so a new trigger needs a branch of its own or it will quietly
    // run the time-out slot.
    if (trigger == QLatin1String("reload"))
        page->slotNeedUpdateData();
    else if (trigger == QLatin1String("refresh"))
        QTest::mouseClick(kind == QLatin1String("operator") ? page->titleButton() : page->refreshButton(), Qt::LeftButton);
    else if (trigger == QLatin1String("search"))
        page->on_m_pushButtonRequest_clicked();
    else if (trigger == QLatin1String("clear"))
        page->on_m_pushButtonClear_clicked();
    else if (trigger == QLatin1String("state filter"))
        page->stateBox()->setCurrentIndex(1);
    else if (trigger == QLatin1String("sort"))
        page->slotHeaderClicked(1, 0);
    else if (trigger == QLatin1String("first"))
        page->on_m_pushButtonFirstPage_clicked();
    else if (trigger == QLatin1String("last"))
        page->on_m_pushButtonLastPage_clicked();
    else if (trigger == QLatin1String("previous"))
        page->on_m_pushButtonPrePage_clicked();
    else if (trigger == QLatin1String("next"))
        page->on_m_pushButtonNextPage_clicked();
    else if (trigger == QLatin1String("enter in page box"))
        QTest::keyClick(page->pageBox(), Qt::Key_Return);
    else if (trigger == QLatin1String("enter in search box"))
        QTest::keyClick(page->searchBox(), Qt::Key_Return);
    else
        page->slotTimeOut();
    // Gathers the page argument of each query sent. Argument 2 is the page size and stays 10
    // whatever the trigger.
    QList<int> asked;
    for (const QList<QVariant> &args : sent) {
        asked << args.at(1).toInt();
        QCOMPARE(args.at(2).toInt(), 10);
    }
    QCOMPARE(asked, pages);
    // While the request is out: one refreshing row; the paging keeps the last reply's values but
    // for the page a return to the first page set.
    QCOMPARE(textRow(*page), QStringLiteral("正在刷新……"));
    // The old projects are dropped as soon as the request goes out, not when the reply arrives, so
    // nothing can act on a row that is no longer on show.
    QVERIFY(page->projects().isEmpty());
    // Two triggers set the current page to 1 at once. The others leave it at 2 until the reply:
    // "last", for instance, asks for page 3 while currentPage() still says 2.
    const bool backToFirst = trigger == QLatin1String("reload")
                             || (trigger == QLatin1String("enter in search box") && kind == QLatin1String("operator"));
    QCOMPARE(page->currentPage(), backToFirst ? 1 : 2);
    QCOMPARE(page->totalPages(), 3);
    // Column 1 maps to the field PROJECT_NAME, and the first click on it sorts upwards. Without a
    // click the order is PROJECT_SEQ_ID downwards, as filtersTravel() checks.
    if (trigger == QLatin1String("sort"))
        QCOMPARE(sent.first().at(3).toString(), QStringLiteral("PROJECT_NAME"));
    if (trigger == QLatin1String("sort"))
        QCOMPARE(sent.first().at(4).toString(), QStringLiteral("asc"));
}

void tst_ProjectLists::filtersTravel_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("numOrName");
    QTest::addColumn<QString>("typed");
    // The one search box feeds two arguments. The choice box beside it decides which of them gets
    // the text, and the other must stay empty.
    QTest::addColumn<QString>("projectnum");
    QTest::addColumn<QString>("projectname");
    for (const char *kind : {"customer", "operator"}) {
        const QString k = QString::fromLatin1(kind);
        QTest::newRow(qPrintable(k + QStringLiteral(": all, nothing typed"))) << k << 0 << 0 << "" << "" << "";
        // The blanks around the number are deliberate: the text travels as typed, without
        // trimming.
        QTest::newRow(qPrintable(k + QStringLiteral(": running, a number"))) << k << 1 << 0 << " XM1 " << " XM1 " << "";
        QTest::newRow(qPrintable(k + QStringLiteral(": ended, a name"))) << k << 2 << 1 << "城市" << "" << "城市";
    }
}

void tst_ProjectLists::filtersTravel()
{
    QFETCH(QString, kind);
    QFETCH(int, state);
    QFETCH(int, numOrName);
    QFETCH(QString, typed);
    QFETCH(QString, projectnum);
    QFETCH(QString, projectname);
    auto page = makePage(kind);
    page->stateBox()->setCurrentIndex(state);
    page->numOrNameBox()->setCurrentIndex(numOrName);
    page->searchBox()->setText(typed);
    // The spy comes after the controls are set, because changing the state box sends a query of
    // its own and the count below would then be too high.
    QSignalSpy sent(page.get(), &ProjectListPage::signalUpdateData);
    page->on_m_pushButtonRequest_clicked();
    QCOMPARE(sent.count(), 1);
    const QList<QVariant> a = sent.first();
    // The arguments are read by position. 0 is the state, 3 and 4 are the sort field and
    // direction, 5 and 6 the number and the name, 10 and 11 the two dates. A new parameter in the
    // middle of the signal would shift the checks after it.
    QCOMPARE(a.at(0).toInt(), state);
    QCOMPARE(a.at(3).toString(), QStringLiteral("PROJECT_SEQ_ID"));
    QCOMPARE(a.at(4).toString(), QStringLiteral("desc"));
    QCOMPARE(a.at(5).toString(), projectnum);
    QCOMPARE(a.at(6).toString(), projectname);
    QCOMPARE(a.at(7).toString(), QString());   // owner: its box is hidden
    QCOMPARE(a.at(8).toString(), QString());   // creator
    QCOMPARE(a.at(9).toInt(), 0);              // type: its box is hidden
    // The start date of an untouched filter, the same one that Clear restores. Dates travel as
    // text with year, month and day.
    QCOMPARE(a.at(10).toString(), QStringLiteral("2015-01-01"));
    QCOMPARE(a.at(11).toString(), QStringLiteral("2026-12-16"));
}

void tst_ProjectLists::clearKeepsTheChoices_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("customer") << "customer";
    QTest::newRow("operator") << "operator";
}

void tst_ProjectLists::clearKeepsTheChoices()
{
    QFETCH(QString, kind);
    auto page = makePage(kind);
    // Each control is moved away from its starting value first, so the test can tell a control
    // that Clear resets from one that it leaves alone.
    page->stateBox()->setCurrentIndex(2);
    page->numOrNameBox()->setCurrentIndex(1);
    page->searchBox()->setText(QStringLiteral("角色"));
    page->fromDate()->setDate(QDate(2024, 1, 1));
    page->toDate()->setDate(QDate(2024, 2, 1));
    QSignalSpy sent(page.get(), &ProjectListPage::signalUpdateData);
    page->on_m_pushButtonClear_clicked();
    // Clear resets the text and both dates in one go but must send a single query, not one for
    // each control it changes.
    QCOMPARE(sent.count(), 1);
    // The state filter and the choice between number and name survive; the search text and the
    // date range do not.
    QCOMPARE(sent.first().at(0).toInt(), 2);
    QCOMPARE(page->numOrNameBox()->currentIndex(), 1);
    QCOMPARE(page->searchBox()->text(), QString());
    QCOMPARE(sent.first().at(6).toString(), QString());
    QCOMPARE(sent.first().at(10).toString(), QStringLiteral("2015-01-01"));
    QCOMPARE(sent.first().at(11).toString(), QStringLiteral("2026-12-16"));
}

void tst_ProjectLists::endDateFollowsTheDay()
{
    QDate day = kToday;
    FormOperate page;
    // The variable is captured by reference, so assigning to day later in the test moves the
    // page's today. It must outlive the page's use of it, which holds because it is declared
    // before the page.
    page.setToday([&day] { return day; });
    // Puts the end date on the injected day. The page was built before setToday(), so its date
    // field may have been filled from another day.
    page.on_m_pushButtonClear_clicked();
    QSignalSpy sent(&page, &ProjectListPage::signalUpdateData);
    // The next day: the untouched end date moves with it, on screen and on the wire.
    day = kToday.addDays(1);
    page.on_m_pushButtonRequest_clicked();
    QCOMPARE(sent.last().at(11).toString(), QStringLiteral("2026-12-17"));
    QCOMPARE(page.toDate()->date(), day);
    // A date the user chose stays.
    page.toDate()->setDate(QDate(2025, 6, 1));
    // The day moves on once more, to 2026-12-18. Had the page gone on following the day, that date
    // would be sent in place of the chosen one.
    day = kToday.addDays(2);
    page.on_m_pushButtonRequest_clicked();
    QCOMPARE(sent.last().at(11).toString(), QStringLiteral("2025-06-01"));
}

void tst_ProjectLists::replies_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("rows");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("pages");
    QTest::addColumn<bool>("previous");
    QTest::addColumn<bool>("next");
    for (const char *kind : {"customer", "operator"}) {
        const QString k = QString::fromLatin1(kind);
        // The page count is the total divided by 10 and rounded up, but at least 1: a total of 0
        // still reads as one page, 10 fills exactly one, and 11 needs two. The row counts fit
        // their pages, so page 3 of 25 holds the last 5. The arrows follow from page and count:
        // "previous" needs a page above 1, "next" a page below the last.
        QTest::newRow(qPrintable(k + QStringLiteral(" total 0"))) << k << 0 << qint64(0) << 1 << "共0条记录，每页10条，共1页" << 1 << false << false;
        QTest::newRow(qPrintable(k + QStringLiteral(" total 10"))) << k << 10 << qint64(10) << 1 << "共10条记录，每页10条，共1页" << 1 << false << false;
        QTest::newRow(qPrintable(k + QStringLiteral(" total 11"))) << k << 10 << qint64(11) << 1 << "共11条记录，每页10条，共2页" << 2 << false << true;
        QTest::newRow(qPrintable(k + QStringLiteral(" total 25, page 3"))) << k << 5 << qint64(25) << 3 << "共25条记录，每页10条，共3页" << 3 << true << false;
        QTest::newRow(qPrintable(k + QStringLiteral(" total 25, page 2"))) << k << 10 << qint64(25) << 2 << "共25条记录，每页10条，共3页" << 3 << true << true;
    }
}

void tst_ProjectLists::replies()
{
    QFETCH(QString, kind);
    QFETCH(int, rows);
    QFETCH(qint64, total);
    QFETCH(int, page);
    QFETCH(QString, label);
    QFETCH(int, pages);
    QFETCH(bool, previous);
    QFETCH(bool, next);
    auto list = makePage(kind);
    // Before any reply: the form's placeholder, no picture on the arrows, the empty-list row.
    QCOMPARE(list->pageInfo()->text(), QStringLiteral("共1条记录，每页30条，共1页"));
    QCOMPARE(list->pageBox()->text(), QStringLiteral("1"));
    // The arrows get their pictures with the first reply, so before it there is no icon to
    // compare.
    QVERIFY(list->previousButton()->icon().isNull());
    QCOMPARE(textRow(*list), QStringLiteral("当前没有项目！"));
    list->slotUpdateData(projects(rows), total, page);
    QCOMPARE(list->pageInfo()->text(), label);
    QCOMPARE(list->totalPages(), pages);
    QCOMPARE(list->pageBox()->text(), QString::number(page));
    // On the first page there is nothing before and on the last nothing after, so with a single
    // page both buttons are off.
    QCOMPARE(list->previousButton()->isEnabled(), previous);
    QCOMPARE(list->nextButton()->isEnabled(), next);
    // The path is read from a property because an icon does not tell which file it came from. The
    // numbers in the file names cross over: "previous" uses 翻页1 when enabled but 翻页2-置灰 when
    // greyed, and "next" the other way round. Making them look consistent would put the wrong
    // picture on a greyed arrow.
    QCOMPARE(list->previousButton()->property("iconPath").toString(),
             previous ? QStringLiteral(":/resources/4.5.3/客户端新版界面-翻页1.gif") : QStringLiteral(":/resources/4.5.3/客户端新版界面-翻页2-置灰.gif"));
    QCOMPARE(list->nextButton()->property("iconPath").toString(),
             next ? QStringLiteral(":/resources/4.5.3/客户端新版界面-翻页2.gif") : QStringLiteral(":/resources/4.5.3/客户端新版界面-翻页1-置灰.gif"));
    // An empty reply still leaves one row, the one that holds the message.
    QCOMPARE(list->shownRowCount(), qMax(rows, 1));
    if (rows == 0) {
        QCOMPARE(textRow(*list), QStringLiteral("当前没有项目！"));
        return;
    }
    // Checks that the cards stand in the order of the reply and that the row colours alternate,
    // white on even rows and pale blue on odd ones.
    for (int i = 0; i < rows; ++i) {
        auto *card = list->cardAt(i);
        QVERIFY(card);
        QCOMPARE(card->project().PROJECT_SEQ_ID, QStringLiteral("P%1").arg(i));
        QCOMPARE(colourOf(*list, i), i % 2 ? QStringLiteral("#f2f7fd") : QStringLiteral("#ffffff"));
    }
    // The customer's table has a second column next to the cards, the operator's has the cards
    // alone. hoverAndDoubleClick() uses that second column.
    QCOMPARE(list->model()->columnCount(), kind == QLatin1String("operator") ? 1 : 2);
}

void tst_ProjectLists::emptyLaterPageAsksFirstPageOnce_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("customer") << "customer";
    QTest::newRow("operator") << "operator";
}

void tst_ProjectLists::emptyLaterPageAsksFirstPageOnce()
{
    QFETCH(QString, kind);
    auto page = makePage(kind);
    // Page 3 of 25 is on show, so the filter change below asks for page 3 again, although the
    // filtered list may be shorter than that.
    page->slotUpdateData(projects(5), 25, 3);
    QSignalSpy sent(page.get(), &ProjectListPage::signalUpdateData);
    page->stateBox()->setCurrentIndex(1);
    QCOMPARE(sent.count(), 1);
    QCOMPARE(sent.last().at(1).toInt(), 3);
    // The filter leaves no page 3: page 1 is asked for, and the list waits for it.
    page->slotUpdateData({}, 4, 3);
    // The second query is the page's own: the reply said 4 projects in total but brought none for
    // page 3. The repeat keeps the user's filter, hence the check that argument 0 is still 1.
    QCOMPARE(sent.count(), 2);
    QCOMPARE(sent.last().at(1).toInt(), 1);
    QCOMPARE(sent.last().at(0).toInt(), 1);
    QCOMPARE(textRow(*page), QStringLiteral("正在刷新……"));
    // The page number is not moved ahead of the answer; it still names the page of the last reply.
    QCOMPARE(page->currentPage(), 3);
    // A server that answers that with another empty later page is not asked again.
    page->slotUpdateData({}, 4, 3);
    // The limit of one automatic repeat keeps an inconsistent server from driving an endless loop
    // of requests. The list gives up and shows the empty message instead.
    QCOMPARE(sent.count(), 2);
    QCOMPARE(textRow(*page), QStringLiteral("当前没有项目！"));
    // The next query of the user may ask once more.
    page->on_m_pushButtonRequest_clicked();
    page->slotUpdateData({}, 4, 3);
    // Four in all: the filter change, its automatic repeat, the click on search and the repeat
    // that this new query allows.
    QCOMPARE(sent.count(), 4);
    QCOMPARE(sent.last().at(1).toInt(), 1);
}

void tst_ProjectLists::unansweredRequestTimesOut()
{
    FormOperate page;
    // A clock the test moves by hand, in milliseconds. It has to be in place before the request,
    // since the waiting time is measured from the moment the request goes out.
    qint64 now = 1000;
    page.statusRow()->setClock([&now] { return now; });
    page.on_m_pushButtonRequest_clicked();
    QCOMPARE(textRow(page), QStringLiteral("正在刷新……"));
    // The request went out at 1000, so this is 999 + kTimeoutMs, one millisecond short of the
    // limit. The step of 1 below reaches it exactly, which shows that the limit itself already
    // counts as timed out.
    now += ListStatusRow::kTimeoutMs - 1;
    // Called directly instead of waiting for a timer, so the test takes no real time.
    page.statusRow()->checkTimeout();
    QCOMPARE(textRow(page), QStringLiteral("正在刷新……"));
    now += 1;
    page.statusRow()->checkTimeout();
    QCOMPARE(textRow(page), QStringLiteral("刷新超时，请检查网络后重试"));
    // A late reply still fills the list.
    page.slotUpdateData(projects(2), 2, 1);
    QCOMPARE(page.shownRowCount(), 2);
    QVERIFY(page.cardAt(0));
}

void tst_ProjectLists::card_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("renderType");
    QTest::addColumn<bool>("running");
    QTest::addColumn<QString>("picture");
    // Only status 1 counts as running; 0 and 2 both give the ended look. Only render type 1 is
    // Maya; 0 and 2 both give the 3ds Max picture. Ended projects use the greyed file of the same
    // program.
    QTest::newRow("running 3ds Max") << 1 << 2 << true << "客户端新版界面-9-max.png";
    QTest::newRow("running Maya") << 1 << 1 << true << "客户端新版界面-9-maya.png";
    QTest::newRow("running, kind 0 is 3ds Max") << 1 << 0 << true << "客户端新版界面-9-max.png";
    QTest::newRow("ended Maya") << 2 << 1 << false << "客户端新版界面-9-maya-置灰.png";
    QTest::newRow("state 0 is closed") << 0 << 2 << false << "客户端新版界面-9-max-置灰.png";
}

void tst_ProjectLists::card()
{
    QFETCH(int, status);
    QFETCH(int, renderType);
    QFETCH(bool, running);
    QFETCH(QString, picture);
    RecvProjectList_c p = project(QStringLiteral("XM1"), status, renderType);
    // A count of zero must still be written out, as "全部任务：0", rather than left blank.
    p.orderCount = 0;
    FormProject_TableItem card(p);
    // Finds a part of the card by its object name and returns null if there is none. The names
    // come from the form, so renaming a widget there breaks these lookups at run time, not at
    // compile time.
    const auto child = [&card](const char *name) { return card.findChild<QWidget *>(QLatin1String(name)); };
    QCOMPARE(card.findChild<QLabel *>(QStringLiteral("m_labelProjectNum"))->text(), QStringLiteral("XM1"));
    QCOMPARE(card.findChild<QPushButton *>(QStringLiteral("m_pushButtonProjectName"))->text(), QStringLiteral("项目XM1"));
    // A name wider than the card's column ends in an ellipsis; the whole name is in the tip.
    RecvProjectList_c longName = p;
    // Forty wide characters are far more than the 140 pixels of the name column can hold, so the
    // text has to be shortened whatever font is in use.
    longName.PROJECT_NAME = QString(40, QChar(0x6D77));
    FormProject_TableItem longCard(longName);
    auto *nameButton = longCard.findChild<QPushButton *>(QStringLiteral("m_pushButtonProjectName"));
    QVERIFY(nameButton->text().endsWith(QChar(0x2026)));
    // The width is measured on the shortened text with the button's own font, so the ellipsis
    // itself must fit within the limit too.
    QVERIFY(nameButton->fontMetrics().horizontalAdvance(nameButton->text()) <= 140);
    QCOMPARE(nameButton->toolTip(), longName.PROJECT_NAME);
    QCOMPARE(card.findChild<QLabel *>(QStringLiteral("m_labelProjectTime"))->text(), QStringLiteral("2024-03-01"));
    QCOMPARE(card.findChild<QLabel *>(QStringLiteral("m_labelProjectOwner"))->text(), QStringLiteral("演示用户"));
    QCOMPARE(card.findChild<QPushButton *>(QStringLiteral("m_pushButtonProjectJobCount"))->text(), QStringLiteral("全部任务：0"));
    QCOMPARE(card.findChild<QPushButton *>(QStringLiteral("m_pushButtonProjectDetail"))->text(), QStringLiteral("项目详情"));
    QCOMPARE(card.findChild<QLabel *>(QStringLiteral("m_labelProjectStateText"))->text(), running ? QStringLiteral("进行中") : QStringLiteral("已结案"));
    // The pictures are set through the style sheet, so its text is what can be checked. The file
    // name includes its ending, which keeps the normal picture from matching the greyed one:
    // "max.png" is not part of "max-置灰.png".
    QVERIFY(card.styleSheet().contains(QStringLiteral("#m_pushButtonProjectIcon{background-image:url(:/resources/4.5.3/") + picture));
    QVERIFY(card.styleSheet().contains(running ? QStringLiteral("9-0进行中") : QStringLiteral("9-0已完结")));
    // An ended project greys the parts of its card one by one, so each is checked by name.
    for (const char *name : {"m_labelProjectNum", "m_pushButtonProjectName", "m_pushButtonProjectIcon", "m_labelProjectTime",
                             "m_labelProjectOwner", "m_pushButtonProjectDetail", "m_pushButtonProjectJobCount",
                             "m_pushButtonProjectStatePic", "m_labelProjectStateText"})
        QCOMPARE(child(name)->isEnabled(), running);
    QSignalSpy detail(&card, &FormProject_TableItem::signalDetail);
    QSignalSpy jobs(&card, &FormProject_TableItem::signalJobList);
    QSignalSpy enter(&card, &FormProject_TableItem::signalEnter);
    // The signal is emitted directly, since a disabled button would swallow a mouse click. With an
    // ended project the counts below therefore show that the card itself refuses to pass the
    // request on. Name, icon and job count all lead to the job list, which gives 3 signals for a
    // running project.
    for (const char *name : {"m_pushButtonProjectName", "m_pushButtonProjectIcon", "m_pushButtonProjectJobCount"})
        emit qobject_cast<QPushButton *>(child(name))->clicked();
    emit qobject_cast<QPushButton *>(child("m_pushButtonProjectDetail"))->clicked();
    QCOMPARE(jobs.count(), running ? 3 : 0);
    QCOMPARE(detail.count(), running ? 1 : 0);
    if (running)
        QCOMPARE(jobs.first().first().toString(), QStringLiteral("XM1"));
    // Entering a row is reported in both states.
    QEvent enterEvent(QEvent::Enter);
    // The event is sent straight to the card, so the test does not depend on where the mouse
    // pointer is.
    QCoreApplication::sendEvent(&card, &enterEvent);
    QCOMPARE(enter.count(), 1);
    QCOMPARE(enter.first().first().toString(), QStringLiteral("XM1"));
}

void tst_ProjectLists::cardsFollowEachFill_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("customer") << "customer";
    QTest::newRow("operator") << "operator";
}

// Cards are reused from fill to fill: each one shows its new project whole (texts, pictures,
// state, colour, what its buttons report), and those left over stay out of sight.
void tst_ProjectLists::cardsFollowEachFill()
{
    QFETCH(QString, kind);
    auto page = makePage(kind);
    QSignalSpy jobs(page.get(), &ProjectListPage::signalCheckProject);
    QSignalSpy details(page.get(), &ProjectListPage::signalDetail);
    // Makes a fill whose states and programs move along with shift, so a row keeps changing
    // character. Row 0 is ended Max at shift 0, running Maya at 1, running Max at 2 and ended Maya
    // at 3. A reused card that kept something from its last project would show it.
    const auto fillOf = [](int n, int shift) {
        QList<RecvProjectList_c> list;
        for (int i = 0; i < n; ++i) {
            RecvProjectList_c p = project(QStringLiteral("F%1-%2").arg(shift).arg(i), (i + shift) % 3 == 0 ? 2 : 1,
                                          (i + shift) % 2 ? 1 : 2);
            // Gives each row of each fill its own count, for example 32 for row 2 of shift 3, so a
            // count left over from an earlier fill is noticed.
            p.orderCount = shift * 10 + i;
            list << p;
        }
        return list;
    };
    for (int shift = 0; shift < 12; ++shift) {
        // Shifts 3, 7 and 11 bring only 3 projects after a fill of 10, which leaves 7 cards
        // without a row. The fill after shifts 3 and 7 then needs them again.
        const QList<RecvProjectList_c> list = fillOf(shift % 4 == 3 ? 3 : 10, shift);
        // Odd shifts go through the refreshing row first, even ones fill straight over the cards
        // on show. Both ways must end in the same state.
        if (shift % 2)
            page->on_m_pushButtonRequest_clicked();
        page->slotUpdateData(list, 100, 1 + shift % 2);
        QCOMPARE(page->shownRowCount(), list.size());
        // Collects the cards found in the rows. It catches one card being used for two rows, and
        // later tells the cards in use from the spare ones.
        QSet<QWidget *> shown;
        for (int i = 0; i < list.size(); ++i) {
            const RecvProjectList_c &p = list.at(i);
            const bool running = p.STATUS == 1;
            auto *card = page->cardAt(i);
            QVERIFY(card);
            // isHidden() and not isVisible(): the page itself is never shown here, so isVisible()
            // would be false for all cards.
            QVERIFY(!card->isHidden());
            QVERIFY(!shown.contains(card));
            shown << card;
            QCOMPARE(card->project().PROJECT_SEQ_ID, p.PROJECT_SEQ_ID);
            QCOMPARE(card->findChild<QLabel *>(QStringLiteral("m_labelProjectNum"))->text(), p.PROJECT_SEQ_ID);
            QCOMPARE(card->findChild<QPushButton *>(QStringLiteral("m_pushButtonProjectName"))->text(), p.PROJECT_NAME);
            QCOMPARE(card->findChild<QPushButton *>(QStringLiteral("m_pushButtonProjectJobCount"))->text(),
                     QStringLiteral("全部任务：%1").arg(p.orderCount));
            QCOMPARE(card->findChild<QLabel *>(QStringLiteral("m_labelProjectStateText"))->text(),
                     running ? QStringLiteral("进行中") : QStringLiteral("已结案"));
            // Compares the whole sheet with a freshly computed one, so a leftover from the card's
            // former project or row colour cannot slip through.
            QCOMPARE(card->styleSheet(), FormProject_TableItem::styleSheetFor(p, colourOf(*page, i)));
            const QString picture = p.RENDER_TYPE == 1 ? QStringLiteral("9-maya") : QStringLiteral("9-max");
            QVERIFY(card->styleSheet().contains(QStringLiteral("#m_pushButtonProjectIcon{background-image:url(:/resources/4.5.3/客户端新版界面-")
                                                + picture + (running ? QStringLiteral(".png") : QStringLiteral("-置灰.png"))));
            QVERIFY(card->styleSheet().contains(running ? QStringLiteral("9-0进行中") : QStringLiteral("9-0已完结")));
            QCOMPARE(colourOf(*page, i), i % 2 ? QStringLiteral("#f2f7fd") : QStringLiteral("#ffffff"));
            auto *name = card->findChild<QPushButton *>(QStringLiteral("m_pushButtonProjectName"));
            QCOMPARE(name->isEnabled(), running);
            // The spies are shared by all rows, so they are emptied before each one; the counts
            // and the first entry then belong to this card.
            jobs.clear();
            details.clear();
            // Emitted directly for the same reason as in card(): a card that went from running to
            // ended must stop reporting by itself.
            emit name->clicked();
            emit card->findChild<QPushButton *>(QStringLiteral("m_pushButtonProjectDetail"))->clicked();
            QCOMPARE(jobs.count(), running ? 1 : 0);
            QCOMPARE(details.count(), running ? 1 : 0);
            if (running) {
                QCOMPARE(jobs.first().first().toString(), p.PROJECT_SEQ_ID);
                QCOMPARE(details.first().first().toString(), p.PROJECT_SEQ_ID);
            }
        }
        // The cards of no row are hidden, and their number stays within a few pages.
        const QList<FormProject_TableItem *> all = page->table()->viewport()->findChildren<FormProject_TableItem *>();
        // At 10 rows a page this allows 40 cards over the 12 fills. Creating new cards for each
        // fill would pass 40 by the fifth.
        QVERIFY(all.size() <= 4 * ProjectListPage::kPageSize);
        // Checks both directions at once: a spare card that is still visible fails, and so does a
        // card in use that is hidden.
        for (FormProject_TableItem *card : all)
            QCOMPARE(card->isHidden(), !shown.contains(card));
    }
    // The text row hides every card.
    page->on_m_pushButtonRequest_clicked();
    QCOMPARE(textRow(*page), QStringLiteral("正在刷新……"));
    for (FormProject_TableItem *card : page->table()->viewport()->findChildren<FormProject_TableItem *>())
        QVERIFY(card->isHidden());
}

void tst_ProjectLists::hoverAndDoubleClick()
{
    FormProject page;
    QList<RecvProjectList_c> list = projects(6);
    // Makes row 4 an ended project, for the double click further down.
    list[4].STATUS = 2;
    page.slotUpdateData(list, 6, 1);
    // Entering a table cell highlights the whole row. The card takes the colour through its style
    // sheet and the second column through the model's background role, so both are checked.
    page.slotCellEnter(2, 0);
    QCOMPARE(colourOf(page, 2), QStringLiteral("#d3e2f4"));
    QCOMPARE(page.model()->index(2, 1).data(Qt::BackgroundRole).value<QColor>(), QColor(QStringLiteral("#d3e2f4")));
    // The mouse over a card is reported by project number, not by row, and the page has to look
    // the row up. P5 is in row 5, so the highlight leaves row 2, which goes back to the white of
    // an even row.
    page.slotProjectWidgetEnter(QStringLiteral("P5"));
    QCOMPARE(colourOf(page, 2), QStringLiteral("#ffffff"));
    QCOMPARE(colourOf(page, 5), QStringLiteral("#d3e2f4"));
    QCOMPARE(page.hoverRow(), 5);
    // None of these three calls may move the highlight: the first names the row that already has
    // it, the second a row past the six on show, the third a number not in the list.
    page.slotCellEnter(5, 0);
    page.slotCellEnter(9, 0);
    page.slotProjectWidgetEnter(QStringLiteral("nope"));
    QCOMPARE(page.hoverRow(), 5);
    // A refill keeps the highlight on the same row index.
    page.slotUpdateData(list, 6, 1);
    QCOMPARE(colourOf(page, 5), QStringLiteral("#d3e2f4"));
    // A double click on an ended project's row still asks for its detail; a text row asks nothing.
    QSignalSpy detail(&page, &ProjectListPage::signalDetail);
    // The double click goes through the table and not through the card, so the block that ended
    // cards put on their own buttons does not apply here.
    page.slotCellDoubleClicked(4, 1);
    QCOMPARE(detail.count(), 1);
    QCOMPARE(detail.first().first().toString(), QStringLiteral("P4"));
    // Now row 0 holds the refreshing message and no project. Without a check in the slot, a double
    // click on it would look for a project that is not there. The same goes for the empty message
    // below.
    page.on_m_pushButtonRequest_clicked();
    page.slotCellDoubleClicked(0, 0);
    QCOMPARE(detail.count(), 1);
    page.slotUpdateData({}, 0, 1);
    page.slotCellDoubleClicked(0, 0);
    QCOMPARE(detail.count(), 1);
}

void tst_ProjectLists::detailTexts_data()
{
    QTest::addColumn<int>("feeType");
    QTest::addColumn<qint64>("days");
    QTest::addColumn<qint64>("nodes");
    QTest::addColumn<int>("renderType");
    QTest::addColumn<QString>("endTime");
    QTest::addColumn<QString>("fee");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("end");
    // Fee type 0 spells out days and nodes, the other types do not. The numbers are printed as
    // they come, so an overdue project shows -3 days. An unknown fee type such as 3 gives an empty
    // text. Only a completely empty end time turns into "--"; a single blank stays a blank.
    QTest::newRow("0: machines") << 0 << qint64(30) << qint64(5) << 2 << "" << "包机 (剩余：30天 节点数：5)" << "max" << "--";
    QTest::newRow("0: nothing left") << 0 << qint64(0) << qint64(0) << 1 << "2024-05-01" << "包机 (剩余：0天 节点数：0)" << "maya" << "2024-05-01";
    QTest::newRow("0: overdue") << 0 << qint64(-3) << qint64(2) << 0 << " " << "包机 (剩余：-3天 节点数：2)" << "max" << " ";
    QTest::newRow("1") << 1 << qint64(0) << qint64(0) << 2 << "" << "定量" << "max" << "--";
    QTest::newRow("2") << 2 << qint64(0) << qint64(0) << 1 << "" << "核小时收费" << "maya" << "--";
    QTest::newRow("3") << 3 << qint64(0) << qint64(0) << 2 << "" << "" << "max" << "--";
}

void tst_ProjectLists::detailTexts()
{
    QFETCH(int, feeType);
    QFETCH(qint64, days);
    QFETCH(qint64, nodes);
    QFETCH(int, renderType);
    QFETCH(QString, endTime);
    QFETCH(QString, fee);
    QFETCH(QString, kind);
    QFETCH(QString, end);
    RecvProjectList_c p = project(QStringLiteral("XM7"), 1, renderType);
    p.FEE_TYPE = feeType;
    p.SURPLUS_DATES = days;
    p.BJ_NUM = nodes;
    p.END_TIME = endTime;
    FormProjectDetail detail;
    detail.setProjectDetail(p);
    QTableWidget *t = detail.table();
    // Row 0 comes before the five caption and value pairs, which is why the loop reads row i + 1.
    QCOMPARE(t->rowCount(), 6);
    const QStringList captions{QStringLiteral("项目单号："), QStringLiteral("项目名称："), QStringLiteral("项目类型："),
                               QStringLiteral("计费模式："), QStringLiteral("截止时间：")};
    const QStringList values{QStringLiteral("XM7"), QStringLiteral("项目XM7"), kind, fee, end};
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(t->item(i + 1, 0)->text(), captions.at(i));
        QCOMPARE(t->item(i + 1, 1)->text(), values.at(i));
        // The flag is checked on the value cells and the edit triggers on the table, so neither
        // way of typing over a value is open.
        QVERIFY(!(t->item(i + 1, 1)->flags() & Qt::ItemIsEditable));
    }
    QCOMPARE(t->editTriggers(), QAbstractItemView::NoEditTriggers);
}

void tst_ProjectLists::detailRefillsAndMessages()
{
    FormProjectDetail detail;
    detail.setProjectDetail(project(QStringLiteral("A")));
    // The second fill must replace the first. If rows were added instead, the count would go
    // beyond 6 and row 1 would still read "A".
    detail.setProjectDetail(project(QStringLiteral("B")));
    QCOMPARE(detail.table()->rowCount(), 6);
    QCOMPARE(detail.table()->item(1, 1)->text(), QStringLiteral("B"));
    // The message has to appear as plain text. If the browser read it as HTML, toPlainText() would
    // return just the words between the tags and the comparison below would fail.
    detail.setMessage(QStringLiteral("<a href=\"http://127.0.0.1:1/\">项目已删除</a>"));
    // Table and text browser take turns: a message hides the table, and the next project hides the
    // browser again.
    QVERIFY(detail.table()->isHidden());
    QVERIFY(!detail.textBrowser()->isHidden());
    QCOMPARE(detail.textBrowser()->toPlainText(), QStringLiteral("<a href=\"http://127.0.0.1:1/\">项目已删除</a>"));
    detail.setProjectDetail(project(QStringLiteral("C")));
    QVERIFY(detail.textBrowser()->isHidden());
    QCOMPARE(detail.table()->rowCount(), 6);
    QSignalSpy hide(&detail, &FormProjectDetail::signalHideProjectDetailDlg);
    // The window does not close itself in this check; the button reports the wish through a
    // signal, once per click.
    QTest::mouseClick(detail.findChild<QPushButton *>(QStringLiteral("m_pushButtonOK")), Qt::LeftButton);
    QCOMPARE(hide.count(), 1);
}

void tst_ProjectLists::breadcrumbs()
{
    FormProjectJobAddress one;
    FormProjectJobSubjobAddress two;
    QSignalSpy oneBack(&one, &FormProjectJobAddress::signalGoToProjectList);
    QSignalSpy twoProjects(&two, &FormProjectJobSubjobAddress::signalGoToProjectList);
    QSignalSpy twoJobs(&two, &FormProjectJobSubjobAddress::signalGoToJobList);
    const auto click = [](QWidget *bar, const char *name) {
        QTest::mouseClick(bar->findChild<QPushButton *>(QLatin1String(name)), Qt::LeftButton);
    };
    // "PushButton" is the caption from the form, which stays until setAddress() is called.
    QCOMPARE(one.currentProjectButton()->text(), QStringLiteral("PushButton"));
    QCOMPARE(two.jobListButton()->text(), QStringLiteral("PushButton"));
    QCOMPARE(two.currentJobButton()->text(), QStringLiteral("PushButton"));
    click(&one, "m_pushButtonGoToProjectList");
    click(&two, "m_pushButtonGoToJobList");
    // Before an address is set the sort field and direction are empty strings, and the signal is
    // sent all the same, so receivers must cope with empty values.
    QCOMPARE(oneBack.last(), (QList<QVariant>{QString(), QString()}));
    QCOMPARE(twoJobs.last(), (QList<QVariant>{QString(), QString()}));
    // The bar keeps the sort field and direction along with the names, and hands them back
    // unchanged on the way back, so that the list can be shown in the same order again.
    one.setAddress(QStringLiteral("城市宣传片"), QStringLiteral("TRANS_ID"), QStringLiteral("asc"));
    two.setAddress(QStringLiteral("城市宣传片"), QStringLiteral("镜头01"), QStringLiteral("NAME"), QStringLiteral("desc"));
    QCOMPARE(one.currentProjectButton()->text(), QStringLiteral("城市宣传片"));
    QCOMPARE(two.jobListButton()->text(), QStringLiteral("城市宣传片"));
    QCOMPARE(two.currentJobButton()->text(), QStringLiteral("镜头01"));
    click(&one, "m_pushButtonGoToProjectList");
    click(&two, "m_pushButtonGoToJobList");
    click(&two, "m_pushButtonGoToProjectList");
    QCOMPARE(oneBack.last(), (QList<QVariant>{QStringLiteral("TRANS_ID"), QStringLiteral("asc")}));
    QCOMPARE(twoJobs.last(), (QList<QVariant>{QStringLiteral("NAME"), QStringLiteral("desc")}));
    // Both links of the longer bar report the same pair, since it stores one sort order and not
    // one per level.
    QCOMPARE(twoProjects.last(), twoJobs.last());
    // The last crumbs answer nothing.
    click(&one, "m_pushButtonCurrentProject");
    click(&two, "m_pushButtonCurrentJobName");
    // Two signals from the short bar, two from the job link and one from the project link of the
    // longer bar make 5. The two clicks just above have added none.
    QCOMPARE(oneBack.count() + twoJobs.count() + twoProjects.count(), 5);
}

void tst_ProjectLists::newProjectWindow_data()
{
    QTest::addColumn<bool>("chatRunning");
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("recorded");
    QTest::addColumn<QString>("message");
    // The address that is expected in the recorder file, closed by a line break. Both buttons lead
    // to the same link.
    const QString link = QStringLiteral("http://127.0.0.1:8080/chat?uin=800123456&Site=&Menu=yes\n");
    QTest::newRow("customer service") << true << "800123456" << "m_pushButtonOnlineCustomerServer" << link << "";
    QTest::newRow("regional sales") << true << "800123456" << "m_pushButtonRegionalSales" << link << "";
    // Without the chat program nothing is opened and the window shows a message instead. In the
    // other rows the message stays empty, even where no link could be made.
    QTest::newRow("chat program not running") << false << "800123456" << "m_pushButtonRegionalSales" << ""
                                              << "请先登录QQ后再试！";
    // An account that would add parameters of its own makes no link at all.
    QTest::newRow("account with parameters") << true << "1&Menu=no" << "m_pushButtonOnlineCustomerServer" << "" << "";
    QTest::newRow("no account yet") << true << "" << "m_pushButtonRegionalSales" << "" << "";
}

void tst_ProjectLists::newProjectWindow()
{
    QFETCH(bool, chatRunning);
    QFETCH(QString, account);
    QFETCH(QString, button);
    QFETCH(QString, recorded);
    QFETCH(QString, message);
    TempEnv env;
    QTemporaryDir dir;
    // The process number makes the program name unique, so a second test run on the same machine
    // cannot be mistaken for the chat program of this one.
    const QString standIn = QStringLiteral("QQ-new-project-%1").arg(QCoreApplication::applicationPid());
    // Tells the code under test which process name to look for in place of the real one, so the
    // outcome does not depend on what is running on the machine.
    qputenv("KORVANE_TEST_PROGRAM_NAMES", QStringLiteral("QQ.exe=%1").arg(standIn).toUtf8());
    const QString recorder = dir.filePath(QStringLiteral("urls"));
    // Sends the opened address to a file instead of a browser. The file lies in the temporary
    // directory and disappears with it.
    qputenv("KORVANE_URL_RECORDER", recorder.toUtf8());
    QProcess chat;
    if (chatRunning) {
        // A copy of sleep under the agreed name is enough to count as running. Its 30 seconds only
        // need to outlast the click; the process is ended below.
        QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), dir.filePath(standIn)));
        chat.start(dir.filePath(standIn), {QStringLiteral("30")});
        QVERIFY(chat.waitForStarted(5000));
    }
    FormRequestNewProject window;
    window.setServiceChatId(account);
    QTest::mouseClick(window.findChild<QPushButton *>(button), Qt::LeftButton);
    QFile file(recorder);
    // If no link was opened there is no file, and the text stays empty, which is what the rows
    // without a link expect.
    const QString got = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    // The process is ended and the variables are cleared before the comparisons, because a failing
    // QCOMPARE returns at once and would skip what follows. Leftover variables would change how
    // later tests behave.
    if (chatRunning) {
        chat.kill();
        QVERIFY(chat.waitForFinished(5000));
    }
    qunsetenv("KORVANE_URL_RECORDER");
    qunsetenv("KORVANE_TEST_PROGRAM_NAMES");
    QCOMPARE(got, recorded);
    QCOMPARE(window.messageLabel()->isHidden(), message.isEmpty());
    QCOMPARE(window.messageLabel()->text(), message);
}

void tst_ProjectLists::newProjectWindowShowsSettingsAsText()
{
    TempEnv env;
    // Written before the window is built, so that the window finds the value when it fills its
    // labels.
    QVERIFY(ClientSettings::write(QStringLiteral("SalesTelephone"), QStringLiteral("<b>400</b>")));
    FormRequestNewProject window;
    const QString text = window.findChild<QLabel *>(QStringLiteral("label_Telephone"))->text();
    // The label may show rich text, so the setting's markup must arrive escaped. Unescaped, the
    // tags would vanish from the screen and set the number in bold.
    QVERIFY2(text.contains(QStringLiteral("&lt;b&gt;400&lt;/b&gt;")), qPrintable(text));
    QVERIFY(window.findChild<QLabel *>(QStringLiteral("label_EMail"))->text().contains(QStringLiteral("sales@localhost")));
}

// The customer's list, which no account reaches in the window, and the detail window.
void tst_ProjectLists::screenshots()
{
    FormProject page;
    page.setToday([] { return kToday; });
    page.resize(1100, 760);
    QList<RecvProjectList_c> list;
    // The numbers count down as in the default order, from XM20240310 to XM20240301, padded to two
    // digits. Rows 3 and 7 are ended and rows 1, 4 and 7 are Maya, so the picture shows all the
    // card variants.
    for (int i = 0; i < 10; ++i)
        list << project(QStringLiteral("XM202403%1").arg(10 - i, 2, 10, QLatin1Char('0')), i % 4 == 3 ? 2 : 1, i % 3 == 1 ? 1 : 2);
    page.slotUpdateData(list, 25, 1);
    // Puts the highlight on row 1 without needing a mouse pointer there.
    page.slotCellEnter(1, 0);
    page.show();
    // Waits until the window system has really put the window up; a picture taken earlier could be
    // empty or without its final layout.
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QVERIFY(keepScreenshot(&page, QStringLiteral("project-list.png")));
    FormProjectDetail detail;
    RecvProjectList_c p = list.first();
    p.FEE_TYPE = 0;
    p.SURPLUS_DATES = 30;
    p.BJ_NUM = 5;
    detail.setProjectDetail(p);
    detail.show();
    QVERIFY(QTest::qWaitForWindowExposed(&detail));
    QVERIFY(keepScreenshot(&detail, QStringLiteral("project-detail.png")));
    FormRequestNewProject newProject;
    newProject.show();
    QVERIFY(QTest::qWaitForWindowExposed(&newProject));
    QVERIFY(keepScreenshot(&newProject, QStringLiteral("new-project.png")));
}

namespace {

// The resident memory of this process in kB (Linux), 0 where it cannot be read.
qint64 residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // A line looks like "VmRSS:     1234 kB". Cutting 6 characters removes the label, trimming the
    // blanks, and the first word left is the number, here 1234. The file is read in one go because
    // files under /proc report a size of 0.
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

} // namespace

void tst_ProjectLists::bigAnswerShowsOnePage_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("rows");
    QTest::newRow("customer, 2,000") << "customer" << 2000;
    QTest::newRow("customer, 100,000") << "customer" << 100000;
    QTest::newRow("operator, 100,000") << "operator" << 100000;
}

// An answer that carries every project at once shows one page of cards, and the page stays quick
// and small; the figures go to the test's output.
void tst_ProjectLists::bigAnswerShowsOnePage()
{
    QFETCH(QString, kind);
    QFETCH(int, rows);
    std::unique_ptr<ProjectListPage> page = makePage(kind);
    page->show();
    QVERIFY(QTest::qWaitForWindowExposed(page.get()));
    // Built before the first memory reading, so that the test's own list of up to 100,000 projects
    // is not charged to the page.
    const QList<RecvProjectList_c> list = projects(rows);
    const qint64 before = residentKb();
    QElapsedTimer clock;
    clock.start();
    // The reply claims a page size of 10 but carries the whole list, so it is the page that has to
    // cut it down.
    page->setPage(OfflineProjectPage_c{list, rows, 1, ProjectListPage::kPageSize});
    // Lets the posted layout and paint events run while the clock is still going, so the time
    // covers the display and not just the call.
    QCoreApplication::processEvents();
    const qint64 ms = clock.elapsed();
    const qint64 grown = residentKb() - before;
    qInfo("%d projects: shown in %lld ms, resident memory grown by %lld kB", rows, ms, grown);
    QCOMPARE(page->shownRowCount(), ProjectListPage::kPageSize);
    // The page keeps only the projects it shows, not the whole answer.
    QCOMPARE(page->projects().size(), ProjectListPage::kPageSize);
    QVERIFY(page->table()->viewport()->findChildren<FormProject_TableItem *>().size() <= 4 * ProjectListPage::kPageSize);
    // Rows count from 0, so row 9 is the last card of the page and row 10 must have none.
    QCOMPARE(page->cardAt(9)->project().PROJECT_SEQ_ID, QStringLiteral("P9"));
    QVERIFY(!page->cardAt(10));
    // Both sizes divide evenly by 10, so plain division gives the page count: 200 pages for 2,000
    // projects and 10,000 for 100,000.
    QCOMPARE(page->pageInfo()->text(), QStringLiteral("共%1条记录，每页10条，共%2页").arg(rows).arg(rows / 10));
    // The old page built a card per project (36 s for 2,000): the cards made are counted above, so
    // the time is only shown; the memory bound is wide.
    QVERIFY2(grown < 100 * 1024, qPrintable(QString::number(grown)));
}

void tst_ProjectLists::toolRowsStandStillWhileTheListLoads_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("filters");
    QTest::newRow("customer") << "customer" << "m_widget_offlineProject_1" << "m_widget_offlineProject_2";
    QTest::newRow("operator") << "operator" << "m_widgetOperate_1" << "m_widgetOperate_2";
}

// From the first paint on the title and filter rows stand as the list leaves them: neither the
// request nor the list's arrival moves or changes a control.
void tst_ProjectLists::toolRowsStandStillWhileTheListLoads()
{
    QFETCH(QString, kind);
    QFETCH(QString, title);
    QFETCH(QString, filters);
    std::unique_ptr<ProjectListPage> page = makePage(kind);
    page->resize(1240, 700);
    page->show();
    QVERIFY(QTest::qWaitForWindowExposed(page.get()));
    // Takes down the state of both rows as one list of texts. The rows are looked up by name on
    // each call, so the comparison also covers a row that was rebuilt in between.
    const auto looks = [&page, &title, &filters] {
        return toolRowLooks(page.get(), page->findChild<QWidget *>(title))
               + toolRowLooks(page.get(), page->findChild<QWidget *>(filters));
    };
    // Taken before the first request, as the measure for both later states. Its output, like the
    // later one, goes to the log to help find what moved.
    const QStringList first = looks();
    printToolRow("first paint", first);
    page->on_m_pushButtonRefresh_clicked();
    // Makes sure the page really is waiting; otherwise the next comparison would only look at the
    // idle state twice.
    QVERIFY(page->statusRow()->waitsForPage());
    // Layout changes are carried out later through the event loop. Without letting them settle, a
    // shift could still be pending and go unnoticed.
    settleLayouts();
    QCOMPARE(looks(), first);
    page->setPage(OfflineProjectPage_c{projects(ProjectListPage::kPageSize), 100000, 1, ProjectListPage::kPageSize});
    settleLayouts();
    const QStringList shown = looks();
    printToolRow("list shown", shown);
    QCOMPARE(shown, first);
}

void tst_ProjectLists::bottomRowHoldsTickerAndPaging_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("bottom");
    // The underscore keeps the column apart from the local variable page in the test, as QFETCH
    // declares a variable with the column's name.
    QTest::addColumn<QString>("page_");
    QTest::newRow("customer") << "customer" << "m_widget_offlineProject_4" << "m_widget_offlineProject";
    QTest::newRow("operator") << "operator" << "m_widgetOperate_4" << "m_widget_Operate";
}

// The ticker and the transfer button sit in the bottom row with the paging controls, the ticker
// whole, at the default size and maximised alike; the containers carry the forms' names.
void tst_ProjectLists::bottomRowHoldsTickerAndPaging()
{
    QFETCH(QString, kind);
    QFETCH(QString, bottom);
    std::unique_ptr<ProjectListPage> page = makePage(kind);
    QFETCH(QString, page_);
    QVERIFY(page->findChild<QWidget *>(page_));
    // The same page goes through both sizes, so the second round also checks that showing the
    // button and filling the list again changes nothing in the arrangement.
    for (const QSize &size : {QSize(900, 630), QSize(1280, 900)}) {
        page->resize(size);
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
        // Switches the transfer button on, so the row is checked at its fullest.
        page->slotShowTransBtn(1);
        page->slotUpdateData(projects(3), 3, 1);
        QCoreApplication::processEvents();
        auto *row = page->findChild<QWidget *>(bottom);
        QVERIFY(row);
        QCOMPARE(page->announcementStrip()->parentWidget(), row);
        QCOMPARE(page->announcementStrip()->objectName(), QStringLiteral("widget_Annoncement"));
        // The button sits in a small container of its own, and that container is what lies in the
        // bottom row.
        QCOMPARE(page->transListButton()->parentWidget()->objectName(), QStringLiteral("widgetTransBtn"));
        QCOMPARE(page->transListButton()->parentWidget()->parentWidget(), row);
        QCOMPARE(page->pagingBar()->parentWidget(), row);
        QVERIFY(page->transListButton()->isVisible());
        // The visible region leaves out what a parent cuts off or a sibling covers, so a height of
        // 44 shows that the strip is seen in full and not merely that it has that size.
        QCOMPARE(page->announcementStrip()->visibleRegion().boundingRect().height(), 44);
        QVERIFY(page->findChild<QWidget *>(QStringLiteral("m_widgetAnnouncementBar"))->isHidden());
        // The right edge of the paging bar in the page's coordinates. If the row needed more width
        // than the page has, the bar would stick out on the right and this value would exceed the
        // page's width.
        const int right = page->pagingBar()->mapTo(page.get(), QPoint(page->pagingBar()->width(), 0)).x();
        QVERIFY2(right <= page->width(), qPrintable(QStringLiteral("%1 > %2").arg(right).arg(page->width())));
    }
}

// On a shown page the names are measured in their own 14 px: one that does not fit ends in an
// ellipsis instead of being cut.
void tst_ProjectLists::namesFitTheirColumnWhenShown()
{
    FormProject page;
    page.resize(900, 630);
    QList<RecvProjectList_c> list = projects(3);
    // Three lengths: one near the limit, which may or may not be shortened depending on the font,
    // one that is surely too long, and one that is short.
    list[0].PROJECT_NAME = QStringLiteral("项目XM20240310");
    list[1].PROJECT_NAME = QStringLiteral("一个名字很长很长很长的项目用来看省略号");
    list[2].PROJECT_NAME = QStringLiteral("P2");
    page.slotUpdateData(list, 3, 1);
    page.show();
    // The style sheet's font takes effect when the widgets are shown. Before that, widths would be
    // measured with another font, so the checks have to wait for this point.
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    for (int i = 0; i < list.size(); ++i) {
        auto *name = page.cardAt(i)->findChild<QPushButton *>(QStringLiteral("m_pushButtonProjectName"));
        const QFontMetrics metrics = name->fontMetrics();
        QCOMPARE(name->font().pixelSize(), 14);
        // The button got the width its text asks for: nothing of the text is cut.
        QVERIFY2(name->sizeHint().width() <= name->width(), qPrintable(name->text()));
        QVERIFY2(name->width() <= 140, qPrintable(name->text()));
        // Nothing of the card lies over the name: the start time's column begins after it.
        auto *time = page.cardAt(i)->findChild<QWidget *>(QStringLiteral("widget_2"));
        // Both edges are translated into the card's coordinates, as the two widgets need not share
        // a parent.
        QVERIFY(name->mapTo(page.cardAt(i), QPoint(name->width(), 0)).x() <= time->mapTo(page.cardAt(i), QPoint()).x());
        // A name is either shown whole or ends in an ellipsis, so the two conditions must be
        // opposites. Row 1 is required to be shortened, which keeps the test from passing with no
        // shortened name at all.
        const bool fits = name->text() == list.at(i).PROJECT_NAME;
        QCOMPARE(name->text().endsWith(QChar(0x2026)), !fits);
        if (i == 1)
            QVERIFY(!fits);
        QCOMPARE(name->toolTip(), list.at(i).PROJECT_NAME);
    }
}

void tst_ProjectLists::screens_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("zh-cn") << QStringLiteral("zh-cn");
    QTest::newRow("en-us") << QStringLiteral("en-us");
}

// The customer's project list at the default size and maximised (kept under KORVANE_SCREENSHOT_DIR).
void tst_ProjectLists::screens()
{
    QFETCH(QString, language);
    // Declared before the page, so it is destroyed after it, and installed before the page is
    // built, so that texts fetched in the constructor are translated too.
    QTranslator translator;
    if (language == QLatin1String("en-us")) {
        QVERIFY(translator.load(QStringLiteral(KORVANE_QM)));
        QCoreApplication::installTranslator(&translator);
    }
    // Runs however the test ends, including an early return from a failed QVERIFY, so the language
    // does not carry over to the next data row. For the Chinese row nothing was installed, and
    // removing it then does nothing.
    const auto restore = qScopeGuard([&translator] { QCoreApplication::removeTranslator(&translator); });
    FormProject page;
    page.setToday([] { return kToday; });
    QList<RecvProjectList_c> list;
    for (int i = 0; i < 10; ++i) {
        // The same mix of states and programs as in screenshots(). Row 2 gets an overlong name, so
        // the pictures also show the ellipsis.
        RecvProjectList_c p = project(QStringLiteral("XM202403%1").arg(10 - i, 2, 10, QLatin1Char('0')), i % 4 == 3 ? 2 : 1, i % 3 == 1 ? 1 : 2);
        if (i == 2)
            p.PROJECT_NAME = QStringLiteral("一个名字很长很长很长的项目用来看省略号");
        list << p;
    }
    page.slotUpdateData(list, 25, 1);
    page.slotShowTransBtn(1);
    // Fills the ticker and starts it at its first entry, so the bottom row appears with all its
    // parts in the picture.
    page.slotRecvAnnounceData({QStringLiteral("项目渲染农场今晚维护")}, {QString()}, 1);
    page.slotShowAnnouncement(0);
    page.resize(900, 630);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    page.slotCellEnter(1, 0);
    QVERIFY(keepScreenshot(&page, QStringLiteral("project-list-%1-900x630.png").arg(language)));
    page.showMaximized();
    // KORVANE_SCREEN_PAUSE_MS holds the maximised window for a picture of the whole screen.
    QTest::qWait(qMax(200, qEnvironmentVariableIntValue("KORVANE_SCREEN_PAUSE_MS")));
    // The wait above lasts at least 200 ms, even with the variable unset, to give the window time
    // to reach its new size before the picture is taken.
    QVERIFY(keepScreenshot(&page, QStringLiteral("project-list-%1-maximised.png").arg(language)));
}

// Supplies main() with an application object, which widgets need before they can be created. The
// moc include after it is required because a class with Q_OBJECT is defined in this source file
// itself.
QTEST_MAIN(tst_ProjectLists)
#include "tst_ProjectLists.moc"
