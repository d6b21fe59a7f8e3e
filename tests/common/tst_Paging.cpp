// The paging record: pages a total fills, the rule for no records that each list gives, the
// pages one may ask for, and the summary text.

#include "Paging.h"

#include <QtTest>

#include <climits>

// Holds Paging_c to two tables: what a total, a page size and a minimum page count give as page
// count, last page and summary, and how a requested page is clamped and which neighbours it has.
// Every check builds a fresh Paging_c from its row, so nothing carries over between rows.
class TestPaging : public QObject
{
    Q_OBJECT
private slots:
    void pages_data();
    void pages();
    void clamp_data();
    void clamp();
};

void TestPaging::pages_data()
{
    QTest::addColumn<qlonglong>("total");
    QTest::addColumn<int>("pageSize");
    QTest::addColumn<int>("minPages");
    QTest::addColumn<int>("pageCount");
    QTest::addColumn<int>("lastPage");
    QTest::addColumn<QString>("summary");
    QTest::newRow("orders, none") << 0LL << 30 << 1 << 1 << 1 << QStringLiteral("共0条记录，每页30条，共1页");
    QTest::newRow("orders, one full page") << 30LL << 30 << 1 << 1 << 1 << QStringLiteral("共30条记录，每页30条，共1页");
    // Page counts round up: 31 records at 30 a page leave one over, which takes a second page.
    QTest::newRow("orders, one over") << 31LL << 30 << 1 << 2 << 2 << QStringLiteral("共31条记录，每页30条，共2页");
    QTest::newRow("orders, 65") << 65LL << 30 << 1 << 3 << 3 << QStringLiteral("共65条记录，每页30条，共3页");
    // With a minimum of 0 the page count may be 0, but the last page is still 1, so there is a
    // page number to stand on.
    QTest::newRow("messages, none") << 0LL << 20 << 0 << 0 << 1 << QStringLiteral("共0条记录，每页20条，共0页");
    QTest::newRow("messages, 40") << 40LL << 20 << 0 << 2 << 2 << QStringLiteral("共40条记录，每页20条，共2页");
    QTest::newRow("messages, 45") << 45LL << 20 << 0 << 3 << 3 << QStringLiteral("共45条记录，每页20条，共3页");
    QTest::newRow("negative total") << -5LL << 20 << 0 << 0 << 1 << QStringLiteral("共0条记录，每页20条，共0页");
    // A page size of 0 must not be divided by; the result is one page.
    QTest::newRow("no page size") << 10LL << 0 << 1 << 1 << 1 << QStringLiteral("共10条记录，每页0条，共1页");
    // A total beyond what a list can hold is shown at the bound, and its pages follow from it.
    QTest::newRow("beyond the bound") << (qlonglong(INT_MAX) * 4) << 2 << 1 << 1073741824 << 1073741824
                                      << QStringLiteral("共%1条记录，每页2条，共1073741824页").arg(INT_MAX);
    // The total is cut to 2147483647 first; 71582788 pages of 30 hold 2147483640, and the 7 left
    // over need one more. Rounding up by adding 29 in int would overflow here.
    QTest::newRow("2^62") << (Q_INT64_C(1) << 62) << 30 << 1 << 71582789 << 71582789
                          << QStringLiteral("共2147483647条记录，每页30条，共71582789页");
    QTest::newRow("one page of 1") << 1LL << 1 << 1 << 1 << 1 << QStringLiteral("共1条记录，每页1条，共1页");
}

void TestPaging::pages()
{
    QFETCH(qlonglong, total);
    QFETCH(int, pageSize);
    QFETCH(int, minPages);
    const Paging_c paging(total, pageSize, minPages);
    // QTEST compares with the column of that name in the current row, so the expected values need
    // no QFETCH.
    QTEST(paging.pageCount(), "pageCount");
    QTEST(paging.lastPage(), "lastPage");
    QTEST(paging.summary(), "summary");
}

// 95 records at 30 a page make 4 pages, the last holding 5.
void TestPaging::clamp_data()
{
    QTest::addColumn<qlonglong>("total");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("clamped");
    QTest::addColumn<bool>("previous");
    QTest::addColumn<bool>("next");
    QTest::newRow("page 0") << 95LL << 0 << 1 << false << true;
    QTest::newRow("first") << 95LL << 1 << 1 << false << true;
    QTest::newRow("middle") << 95LL << 2 << 2 << true << true;
    QTest::newRow("last") << 95LL << 4 << 4 << true << false;
    QTest::newRow("above the last") << 95LL << 99 << 4 << true << false;
    QTest::newRow("negative") << 95LL << -3 << 1 << false << true;
    // The neighbours are judged by the page as asked, not as clamped: page 5 of 1 has a previous
    // page, though it clamps to page 1.
    QTest::newRow("no records") << 0LL << 5 << 1 << true << false;
}

void TestPaging::clamp()
{
    QFETCH(qlonglong, total);
    QFETCH(int, page);
    const Paging_c paging(total, 30, 1);
    QTEST(paging.clamp(page), "clamped");
    QTEST(paging.hasPrevious(page), "previous");
    QTEST(paging.hasNext(page), "next");
}

QTEST_GUILESS_MAIN(TestPaging)
#include "tst_Paging.moc"
