// The text row of a list: which state a page or a request leaves, its texts, and the time-out of
// an unanswered request on the injected clock and on the real timer.

#include "ListStatusRow.h"

#include <QtTest>

// Each case builds its own ListStatusRow, drives it through requests, pages and refusals, and
// compares the state, the text and the waiting flag after the steps that matter. No state passes
// between cases; Qt Test runs the slots in order and feeds each _data table to the slot of the
// same name. Most cases replace the clock with a lambda over a local variable and call
// checkTimeout() by hand, so time moves only when the test adds to it. One case leaves the clock
// alone and lets the event loop do the work.
class TestListStatusRow : public QObject
{
    Q_OBJECT
private slots:
    void pages_data();
    void pages();
    void timesOutOnTheClock();
    void timeoutTimerRuns();
    void refusedIsNoTimeOut_data();
    void refusedIsNoTimeOut();
};

void TestListStatusRow::pages_data()
{
    // QFETCH and QTEST find columns by these names and exact types, so the state travels as int
    // and pages() casts before comparing.
    QTest::addColumn<bool>("refreshFirst");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("searched");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("text");
    QTest::newRow("rows") << true << 3 << false << int(ListStatusRow::Rows) << QString();
    QTest::newRow("rows of a search") << true << 1 << true << int(ListStatusRow::Rows) << QString();
    QTest::newRow("empty") << true << 0 << false << int(ListStatusRow::Empty) << QStringLiteral("暂无任务");
    QTest::newRow("nothing found") << true << 0 << true << int(ListStatusRow::NotFound)
                                   << QStringLiteral("没有查询到符合条件的记录");
    // Without showRefreshing() the page reaches a row that was not waiting, and it must still
    // replace the text.
    QTest::newRow("silent refresh, empty") << false << 0 << false << int(ListStatusRow::Empty) << QStringLiteral("暂无任务");
}

void TestListStatusRow::pages()
{
    QFETCH(bool, refreshFirst);
    QFETCH(int, rows);
    QFETCH(bool, searched);
    ListStatusRow status(QStringLiteral("暂无任务"));
    qint64 now = 0;
    status.setClock([&now] { return now; });
    if (refreshFirst) {
        status.showRefreshing();
        QCOMPARE(status.state(), ListStatusRow::Refreshing);
        QCOMPARE(status.text(), QStringLiteral("正在刷新……"));
        QVERIFY(status.waitsForPage());
    }
    status.showPage(rows, searched);
    QTEST(int(status.state()), "state");
    QTEST(status.text(), "text");
    QVERIFY(!status.waitsForPage());
    // A page that came in stops the time-out.
    now = ListStatusRow::kTimeoutMs * 2;
    status.checkTimeout();
    QTEST(int(status.state()), "state");
}

void TestListStatusRow::timesOutOnTheClock()
{
    ListStatusRow status(QStringLiteral("暂无任务"));
    qint64 now = 1000;
    status.setClock([&now] { return now; });
    QList<ListStatusRow::State> changed;
    // Sender and receiver share a thread, so the lambda runs inside the emitting call and the list
    // is current at each comparison.
    connect(&status, &ListStatusRow::stateChanged, this, [&changed](ListStatusRow::State state) { changed << state; });
    status.showRefreshing();
    now += ListStatusRow::kTimeoutMs - 1;
    status.checkTimeout();
    QCOMPARE(status.state(), ListStatusRow::Refreshing);
    // A second request starts the time-out again.
    status.showRefreshing();
    // The second request was made at 999 + kTimeoutMs. This check comes kTimeoutMs - 1 after it,
    // though the first request is already 2 * kTimeoutMs - 2 old; one more millisecond reaches the
    // limit, which is inclusive.
    now += ListStatusRow::kTimeoutMs - 1;
    status.checkTimeout();
    QCOMPARE(status.state(), ListStatusRow::Refreshing);
    now += 1;
    status.checkTimeout();
    QCOMPARE(status.state(), ListStatusRow::TimedOut);
    QCOMPARE(status.text(), QStringLiteral("刷新超时，请检查网络后重试"));
    QVERIFY(status.waitsForPage());
    // Two entries for two requests: asking again while already Refreshing emits nothing.
    QCOMPARE(changed, (QList<ListStatusRow::State>{ListStatusRow::Refreshing, ListStatusRow::TimedOut}));
    // The late page still shows; a new request waits again.
    status.showPage(2, false);
    QCOMPARE(status.state(), ListStatusRow::Rows);
    status.showRefreshing();
    QCOMPARE(status.state(), ListStatusRow::Refreshing);
}

void TestListStatusRow::timeoutTimerRuns()
{
    // Braces are needed: with parentheses this line would declare a function.
    ListStatusRow status{QString()};
    status.setTimeout(20);
    status.showRefreshing();
    // The macro keeps processing events, so the 20 ms timer can fire; 20000 is only the ceiling
    // for a slow machine.
    QTRY_COMPARE_WITH_TIMEOUT(status.state(), ListStatusRow::TimedOut, 20000);
}

void TestListStatusRow::refusedIsNoTimeOut_data()
{
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("text");
    // The tags must come back unchanged, neither stripped nor escaped.
    QTest::newRow("the farm's words") << QStringLiteral("<b>订单不存在</b>") << QStringLiteral("<b>订单不存在</b>");
    QTest::newRow("no words") << QString() << QStringLiteral("刷新失败，请稍后重试");
}

// A refused page says the farm refused it, not that the network failed, and no clock turns it into
// the time-out.
void TestListStatusRow::refusedIsNoTimeOut()
{
    QFETCH(QString, reason);
    ListStatusRow status(QStringLiteral("暂无任务"));
    qint64 now = 0;
    status.setClock([&now] { return now; });
    QList<ListStatusRow::State> changed;
    connect(&status, &ListStatusRow::stateChanged, this, [&changed](ListStatusRow::State state) { changed << state; });
    status.showRefreshing();
    status.showRefused(reason);
    QCOMPARE(status.state(), ListStatusRow::Refused);
    QTEST(status.text(), "text");
    QVERIFY(status.text() != status.text(ListStatusRow::TimedOut));
    // A refusal counts as failed yet still waits for a page, as a time-out does.
    QVERIFY(status.waitsForPage());
    QVERIFY(status.failed());
    now += ListStatusRow::kTimeoutMs * 2;
    status.checkTimeout();
    QCOMPARE(status.state(), ListStatusRow::Refused);
    // Another refusal with other words repaints.
    status.showRefused(QStringLiteral("x"));
    QCOMPARE(status.text(), QStringLiteral("x"));
    // Unlike a repeated request, the second refusal is signalled although the state stays Refused,
    // because its text differs.
    QCOMPARE(changed, (QList<ListStatusRow::State>{ListStatusRow::Refreshing, ListStatusRow::Refused, ListStatusRow::Refused}));
    status.showRefreshing();
    QCOMPARE(status.state(), ListStatusRow::Refreshing);
    QVERIFY(!status.failed());
    status.showPage(1, false);
    QCOMPARE(status.state(), ListStatusRow::Rows);
}

// A core application suffices: it supplies the event loop the timer case needs without a display.
QTEST_GUILESS_MAIN(TestListStatusRow)
#include "tst_ListStatusRow.moc"
