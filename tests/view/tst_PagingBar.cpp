// The paging bar the lists share: the page each control asks for under each list's rules, the
// buttons and pictures by the pages around the one shown, the names the lists' style sheets know.

#include "LineEditPageNum.h"
#include "PagingBar.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

// QVariant has to carry these enums: all three are columns of the test data, and Source is also
// the second argument of pageWanted that the signal spy records.
Q_DECLARE_METATYPE(PagingBar::Source)
Q_DECLARE_METATYPE(PagingBar::Step)
Q_DECLARE_METATYPE(PagingBar::EmptyBox)

class TestPagingBar : public QObject
{
    Q_OBJECT

private slots:
    void pageAsked_data();
    void pageAsked();
    void buttonsFollowThePages_data();
    void buttonsFollowThePages();
    void clicksAndEnterAsk();
    void namesAndLook();
};

// Each row gives a list's rules, the bar's state and the control used, and last the page that must
// be asked for.
void TestPagingBar::pageAsked_data()
{
    QTest::addColumn<PagingBar::Step>("step");
    // Previous and next have a rule each, because the operator's list reads an empty box
    // differently for the two.
    QTest::addColumn<PagingBar::EmptyBox>("emptyPrevious");
    QTest::addColumn<PagingBar::EmptyBox>("emptyNext");
    // Clamped pages are held between 1 and the last page.
    QTest::addColumn<bool>("clamped");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("last");
    QTest::addColumn<QString>("box");
    QTest::addColumn<PagingBar::Source>("source");
    QTest::addColumn<int>("typed");  // the number Enter hands over
    QTest::addColumn<int>("page");

    using S = PagingBar::Step;
    using E = PagingBar::EmptyBox;
    using P = PagingBar;
    // The project job list and the order list: from the box, an empty box read as 0.
    QTest::newRow("box: previous of 3") << S::FromBox << E::AsZero << E::AsZero << true << 3 << 5 << "3" << P::Previous << 0 << 2;
    // 1 - 1 gives 0, which is raised to 1.
    QTest::newRow("box: previous of 1 stays 1") << S::FromBox << E::AsZero << E::AsZero << true << 1 << 5 << "1" << P::Previous << 0 << 1;
    // 5 + 1 gives 6, which is lowered to the last page, 5.
    QTest::newRow("box: next of the last stays") << S::FromBox << E::AsZero << E::AsZero << true << 5 << 5 << "5" << P::Next << 0 << 5;
    // The step starts from the 4 in the box and not from page 1 on show: 4 + 1 = 5.
    QTest::newRow("box: typed without Enter counts") << S::FromBox << E::AsZero << E::AsZero << true << 1 << 5 << "4" << P::Next << 0 << 5;
    // 0 - 1 gives -1, raised to 1. Next in the row below gets 0 + 1 = 1 without any clamping.
    QTest::newRow("box: empty, previous") << S::FromBox << E::AsZero << E::AsZero << true << 3 << 5 << "" << P::Previous << 0 << 1;
    QTest::newRow("box: empty, next") << S::FromBox << E::AsZero << E::AsZero << true << 3 << 5 << "" << P::Next << 0 << 1;
    QTest::newRow("enter 0 asks 1") << S::FromBox << E::AsZero << E::AsZero << true << 1 << 4 << "0" << P::Box << 0 << 1;
    // Enter hands over its number and takes no step from it; 99 is only lowered to 4.
    QTest::newRow("enter 99 of 4 asks 4") << S::FromBox << E::AsZero << E::AsZero << true << 1 << 4 << "99" << P::Box << 99 << 4;
    QTest::newRow("first") << S::FromBox << E::AsZero << E::AsZero << true << 3 << 4 << "3" << P::First << 0 << 1;
    QTest::newRow("last") << S::FromBox << E::AsZero << E::AsZero << true << 1 << 4 << "1" << P::Last << 0 << 4;
    // With 0 pages the lower limit wins over the upper one, so page 0 is never asked for.
    QTest::newRow("last of no pages is 1") << S::FromBox << E::AsZero << E::AsZero << true << 1 << 0 << "1" << P::Last << 0 << 1;
    // The customer's project list: an empty box asks for the last page both ways.
    QTest::newRow("customer: empty, previous") << S::FromBox << E::AsLastPage << E::AsLastPage << true << 2 << 3 << "" << P::Previous << 0 << 3;
    // The last page itself is the answer, with no step added or taken: previous in the row above
    // asks for 3 and not 2.
    QTest::newRow("customer: empty, next") << S::FromBox << E::AsLastPage << E::AsLastPage << true << 2 << 3 << "" << P::Next << 0 << 3;
    // A filled box follows the usual way: 7 + 1 = 8, lowered to 3.
    QTest::newRow("customer: 7 in the box of 3, next") << S::FromBox << E::AsLastPage << E::AsLastPage << true << 1 << 3 << "7" << P::Next << 0 << 3;
    // The operator's: previous of an empty box steps back from the page shown.
    QTest::newRow("operator: empty, previous") << S::FromBox << E::AsCurrent << E::AsLastPage << true << 2 << 3 << "" << P::Previous << 0 << 1;
    // Only previous falls back on the page shown, 2 - 1 = 1 above; next goes to the last page, 3.
    QTest::newRow("operator: empty, next") << S::FromBox << E::AsCurrent << E::AsLastPage << true << 2 << 3 << "" << P::Next << 0 << 3;
    // The sub-job lists: from the page shown, whatever the box says.
    QTest::newRow("current: previous") << S::FromCurrent << E::AsZero << E::AsZero << true << 2 << 3 << "9" << P::Previous << 0 << 1;
    // The 9 in the box is ignored: 2 + 1 = 3. Taken from the box, previous in the row above would
    // have given 3 and not 1.
    QTest::newRow("current: next") << S::FromCurrent << E::AsZero << E::AsZero << true << 2 << 3 << "9" << P::Next << 0 << 3;
    QTest::newRow("current: next of the last") << S::FromCurrent << E::AsZero << E::AsZero << true << 3 << 3 << "" << P::Next << 0 << 3;
    // The message centre steps freely: its arrows are off at the ends.
    QTest::newRow("free: next before any reply") << S::FromBox << E::AsZero << E::AsZero << false << 1 << 1 << "2" << P::Next << 0 << 3;
    // 2 - 1 = 1 needs no limit. Next in the row above gives 2 + 1 = 3 although the last page is 1,
    // which shows that nothing is clamped.
    QTest::newRow("free: previous") << S::FromBox << E::AsZero << E::AsZero << false << 1 << 1 << "2" << P::Previous << 0 << 1;
}

void TestPagingBar::pageAsked()
{
    QFETCH(PagingBar::Step, step);
    QFETCH(PagingBar::EmptyBox, emptyPrevious);
    QFETCH(PagingBar::EmptyBox, emptyNext);
    QFETCH(bool, clamped);
    QFETCH(int, current);
    QFETCH(int, last);
    QFETCH(QString, box);
    QFETCH(PagingBar::Source, source);
    QFETCH(int, typed);
    PagingBar::Rules_c rules;
    rules.step = step;
    rules.emptyPrevious = emptyPrevious;
    rules.emptyNext = emptyNext;
    rules.clamped = clamped;
    PagingBar bar(PagingBar::Look_c(), rules);
    // The pages are set before the box, so that the row's text stands whatever setPages does with
    // the box.
    bar.setPages(1, current, last);
    // setText does not press Enter, so this is the state of a number typed but not yet confirmed.
    bar.pageBox()->setText(box);
    // pageFor only works out the page; the signal that carries it is tested in clicksAndEnterAsk.
    QTEST(bar.pageFor(source, typed), "page");
}

// Previous is on while the current page is above the first, next while it is below the last.
void TestPagingBar::buttonsFollowThePages_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("last");
    QTest::addColumn<bool>("previous");
    QTest::addColumn<bool>("next");
    QTest::newRow("one page") << 1 << 1 << 1 << false << false;
    QTest::newRow("first of three") << 1 << 1 << 3 << false << true;
    QTest::newRow("middle") << 1 << 2 << 3 << true << true;
    QTest::newRow("last") << 1 << 3 << 3 << true << false;
    // The first page is 0 here, so current 0 is already the lower end, while next can ask for page
    // 1.
    QTest::newRow("before a first reply") << 0 << 0 << 1 << false << true;
}

void TestPagingBar::buttonsFollowThePages()
{
    QFETCH(int, first);
    QFETCH(int, current);
    QFETCH(int, last);
    QFETCH(bool, previous);
    QFETCH(bool, next);
    PagingBar bar;
    bar.setPages(first, current, last);
    QCOMPARE(bar.button(PagingBar::Previous)->isEnabled(), previous);
    // The first-page button shares the state of previous, and the last-page button that of next.
    QCOMPARE(bar.button(PagingBar::First)->isEnabled(), previous);
    QCOMPARE(bar.button(PagingBar::Next)->isEnabled(), next);
    QCOMPARE(bar.button(PagingBar::Last)->isEnabled(), next);
    // The grey pictures are named crosswise: each arrow keeps its direction.
    QCOMPARE(bar.button(PagingBar::Previous)->property("iconPath").toString(),
             previous ? QStringLiteral(":/resources/4.5.3/客户端新版界面-翻页1.gif")
                      : QStringLiteral(":/resources/4.5.3/客户端新版界面-翻页2-置灰.gif"));
    // A QIcon does not tell which file it came from, so the path is compared through the button's
    // property.
    QCOMPARE(bar.button(PagingBar::Next)->property("iconPath").toString(),
             next ? QStringLiteral(":/resources/4.5.3/客户端新版界面-翻页2.gif")
                  : QStringLiteral(":/resources/4.5.3/客户端新版界面-翻页1-置灰.gif"));
}

void TestPagingBar::clicksAndEnterAsk()
{
    PagingBar bar;
    QSignalSpy wanted(&bar, &PagingBar::pageWanted);
    // 95 records at 30 a page fill three pages and part of a fourth, so there are 4 pages, with
    // page 2 on show.
    bar.showPage(Paging_c(95, 30, 1), 2);
    QCOMPARE(bar.pageBox()->text(), QStringLiteral("2"));
    QCOMPARE(bar.summaryLabel()->text(), QStringLiteral("共95条记录，每页30条，共4页"));
    bar.button(PagingBar::Next)->click();
    // Asks for 1, not 2: the click on next only asked for page 3, and the bar stays on page 2
    // until it is told to show another.
    bar.button(PagingBar::Previous)->click();
    QTest::keyClicks(bar.pageBox(), QStringLiteral("0"));  // "20"
    // Enter on 20 asks for page 4, the last one.
    QTest::keyClick(bar.pageBox(), Qt::Key_Return);
    // Two clicks and one Enter; typing the digit asked for nothing.
    QCOMPARE(wanted.count(), 3);
    QCOMPARE(wanted.at(0), (QList<QVariant>{3, QVariant::fromValue(PagingBar::Next)}));
    QCOMPARE(wanted.at(1), (QList<QVariant>{1, QVariant::fromValue(PagingBar::Previous)}));
    QCOMPARE(wanted.at(2), (QList<QVariant>{4, QVariant::fromValue(PagingBar::Box)}));
}

void TestPagingBar::namesAndLook()
{
    PagingBar::Look_c look;
    // The object names can be chosen, since a style sheet or findChild finds a widget by them.
    look.summaryName = QStringLiteral("lbl_PageInfo");
    look.previousName = QStringLiteral("pb_Previous");
    look.boxName = QStringLiteral("le_PageNum");
    look.firstText = QStringLiteral("首页");
    look.lastText = QStringLiteral("尾页");
    look.edgeButtonsShown = true;
    look.boxEditable = false;
    QWidget host;
    // The host owns the bar and deletes it. It is also where the lookups by name below start.
    auto *bar = new PagingBar(look, PagingBar::Rules_c(), &host);
    QCOMPARE(host.findChild<QLabel *>(QStringLiteral("lbl_PageInfo")), bar->summaryLabel());
    QCOMPARE(host.findChild<QPushButton *>(QStringLiteral("pb_Previous")), bar->button(PagingBar::Previous));
    // QCOMPARE wants both sides of one type, so the box's own class is cast to the QLineEdit that
    // findChild returns.
    QCOMPARE(host.findChild<QLineEdit *>(QStringLiteral("le_PageNum")), static_cast<QLineEdit *>(bar->pageBox()));
    QVERIFY(!bar->pageBox()->isEnabled());
    QCOMPARE(bar->button(PagingBar::First)->text(), QStringLiteral("首页"));
    // The host is never shown, so the button's own hidden flag is asked and not isVisible.
    QVERIFY(!bar->button(PagingBar::First)->isHidden());
    // The usual look: the pictures of the first and last page, both hidden.
    PagingBar plain;
    QVERIFY(plain.button(PagingBar::First)->text().isEmpty());
    // Without a text in the look, the button carries a picture instead.
    QVERIFY(!plain.button(PagingBar::First)->icon().isNull());
    QVERIFY(plain.button(PagingBar::First)->isHidden());
    QVERIFY(plain.button(PagingBar::Last)->isHidden());
    // The bar was never shown or laid out by a parent, so these sizes must already hold after
    // construction.
    QCOMPARE(plain.button(PagingBar::Previous)->size(), QSize(24, 24));
    QCOMPARE(plain.pageBox()->size(), QSize(38, 20));
}

QTEST_MAIN(TestPagingBar)
#include "tst_PagingBar.moc"
