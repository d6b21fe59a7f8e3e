/*
 * Checks how SpeedStats turns byte counts into speeds, using a list of records that each test
 * builds for itself. addBytes piles bytes into the record matching its key, and a sweep then turns
 * the pile into a speed. The download sweep is run tick after tick to age records out, while the
 * upload sweep looks for the one record in flight and drops those ahead of it.
 */
#include "IdAndSpeed_c.h"

#include <QtTest>

class tst_IdAndSpeed : public QObject
{
    Q_OBJECT

private slots:
    void burstDecaysAndIsDropped();
    void steadyRate();
    void countingKeysOnFileTypeAndFarm();
    void downloadSweepDropsTwoInARow();
    void uploadSweep_data();
    void uploadSweep();
};

void tst_IdAndSpeed::burstDecaysAndIsDropped()
{
    QList<IdAndSpeed_c> list;
    SpeedStats::addBytes(list, 7, 2, 1, 1000);
    for (int tick = 1; tick <= 10; ++tick) {
        SpeedStats::downloadSweep(list);
        QCOMPARE(list.size(), 1);
        // The speed is the mean over all sweeps so far, in whole numbers: 1000, 500, 333, down to
        // 100 at the tenth.
        QCOMPARE(list.first().speed, qint64(1000 / tick));
    }
    // Nine quiet ticks so far; the tenth drops it.
    QCOMPARE(list.first().idleTicks, 9);
    SpeedStats::downloadSweep(list);
    QVERIFY(list.isEmpty());
}

void tst_IdAndSpeed::steadyRate()
{
    QList<IdAndSpeed_c> list;
    for (int tick = 0; tick < 15; ++tick) {
        SpeedStats::addBytes(list, 1, 2, 3, 1000000);
        SpeedStats::downloadSweep(list);
        QCOMPARE(list.first().speed, qint64(1000000));
    }
    // The sample count runs on past ten while bytes keep coming.
    QCOMPARE(list.first().samples, 15);
}

void tst_IdAndSpeed::countingKeysOnFileTypeAndFarm()
{
    QList<IdAndSpeed_c> list;
    SpeedStats::addBytes(list, 5, 0, 1, 10);
    SpeedStats::addBytes(list, 5, 1, 1, 20);   // same file, other kind: its own record
    SpeedStats::addBytes(list, 5, 0, 1, 30);
    QCOMPARE(list.size(), 2);
    QCOMPARE(list.at(0).curBytes, qint64(40));
    QCOMPARE(list.at(1).curBytes, qint64(20));
    QCOMPARE(list.at(1).type, 1);
}

void tst_IdAndSpeed::downloadSweepDropsTwoInARow()
{
    QList<IdAndSpeed_c> list;
    SpeedStats::addBytes(list, 1, 2, 0, 5);
    SpeedStats::addBytes(list, 2, 2, 0, 5);
    SpeedStats::addBytes(list, 3, 2, 0, 5);
    for (int i = 0; i < 10; ++i) {
        // Sweeping before adding gives record 3 fresh bytes for every sweep. Records 1 and 2 use
        // up theirs in the first, so they leave the loop with nine quiet ticks.
        SpeedStats::downloadSweep(list);
        SpeedStats::addBytes(list, 3, 2, 0, 5);
    }
    QCOMPARE(list.size(), 3);
    SpeedStats::downloadSweep(list);   // the tenth quiet tick of records 1 and 2
    // The two expired records are neighbours: a sweep that skipped the element sliding into a
    // freed slot would leave record 2 behind.
    QCOMPARE(list.size(), 1);
    QCOMPARE(list.first().fileId, qint64(3));
}

void tst_IdAndSpeed::uploadSweep_data()
{
    QTest::addColumn<qint64>("currentId");
    QTest::addColumn<int>("currentKind");
    QTest::addColumn<bool>("reported");
    QTest::addColumn<int>("left");
    QTest::newRow("second record in flight: first dropped") << qint64(2) << 0 << true << 2;
    QTest::newRow("no chunk in flight: all dropped") << qint64(-1) << -1 << false << 0;
    // Record 2 has kind 0, so asking for kind 1 matches nothing and the list empties.
    QTest::newRow("same id, other kind") << qint64(2) << 1 << false << 0;
}

void tst_IdAndSpeed::uploadSweep()
{
    QFETCH(qint64, currentId);
    QFETCH(int, currentKind);
    QFETCH(bool, reported);
    QFETCH(int, left);
    QList<IdAndSpeed_c> list;
    SpeedStats::addBytes(list, 1, 0, 4, 100);
    SpeedStats::addBytes(list, 2, 0, 4, 200);
    SpeedStats::addBytes(list, 3, 0, 4, 300);
    IdAndSpeed_c r;
    QCOMPARE(SpeedStats::uploadSweep(list, currentId, currentKind, 4, &r), reported);
    QCOMPARE(list.size(), left);
    if (reported) {
        QCOMPARE(r.fileId, currentId);
        // First sample: 200 bytes over one sweep.
        QCOMPARE(r.speed, qint64(200));
        QCOMPARE(list.last().curBytes, qint64(300));   // behind it: waits, not aged
    }
}

QTEST_GUILESS_MAIN(tst_IdAndSpeed)
#include "tst_IdAndSpeed.moc"
