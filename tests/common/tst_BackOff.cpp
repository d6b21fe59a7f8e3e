/*
 * Checks a stepped delay counter: next() hands out the first, second and last delay in turn and
 * then keeps repeating the last, while current() reports the delay handed out most recently, or 0
 * before the first call and after reset(). One slot takes its steps from a table, the other relies
 * on the default steps 1000, 5000 and 25000.
 */
#include "BackOff.h"

#include <QtTest>

class tst_BackOff : public QObject
{
    Q_OBJECT

private slots:
    void steps_data();
    void steps();
    void successStartsOver();
};

void tst_BackOff::steps_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::addColumn<int>("last");
    QTest::addColumn<QList<int>>("delays");
    QTest::newRow("the farm's steps") << 1000 << 5000 << 25000 << QList<int>{1000, 5000, 25000, 25000, 25000};
    QTest::newRow("test steps") << 100 << 200 << 400 << QList<int>{100, 200, 400, 400};
    QTest::newRow("equal steps") << 50 << 50 << 50 << QList<int>{50, 50, 50};
}

void tst_BackOff::steps()
{
    QFETCH(int, first);
    QFETCH(int, second);
    QFETCH(int, last);
    QFETCH(QList<int>, delays);
    BackOff b(first, second, last);
    QCOMPARE(b.current(), 0);
    QList<int> got;
    for (int i = 0; i < delays.size(); ++i)
        got << b.next();
    QCOMPARE(got, delays);
    // Reading current() does not advance: after 100, 200, 400, 400 it still gives 400.
    QCOMPARE(b.current(), delays.last());
}

void tst_BackOff::successStartsOver()
{
    BackOff b;
    QCOMPARE(b.next(), 1000);
    QCOMPARE(b.next(), 5000);
    b.reset();
    QCOMPARE(b.current(), 0);
    QCOMPARE(b.next(), 1000);
    QCOMPARE(b.next(), 5000);
    QCOMPARE(b.next(), 25000);
}

QTEST_APPLESS_MAIN(tst_BackOff)
#include "tst_BackOff.moc"
