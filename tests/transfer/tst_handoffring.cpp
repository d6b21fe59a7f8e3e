/*
 * Drives the ring with one pushing and one popping side and checks what each call returns as the
 * ring fills, empties, closes or stops. In the long run the test thread pushes numbers while a
 * second thread pops them into a vector, which is read only after the join. close() lets pop()
 * hand out what is left before it returns false; stop() makes a waiting push() or pop() return
 * false.
 */
#include "HandOffRing.h"

#include <QByteArray>
#include <QtTest>

#include <thread>
#include <vector>

// The ring between a download's writer and its digest: every item once, in order, whether the
// consumer keeps up or not; a stop frees both sides; the items left go where drain() runs.
class TestHandOffRing : public QObject
{
    Q_OBJECT

private slots:
    void everyItemInOrder_data();
    void everyItemInOrder();
    void closedRingGivesTheRestThenEnds();
    void stopFreesAWaitingSide();
    void drainLetsGoOfTheItemsLeft();
};

void TestHandOffRing::everyItemInOrder_data()
{
    QTest::addColumn<int>("consumerPauseEvery");
    QTest::addColumn<int>("producerPauseEvery");
    QTest::newRow("both free") << 0 << 0;
    // The consumer sleeps 200 microseconds after each 97th item, long enough for the producer to
    // fill the four slots and have to wait.
    QTest::newRow("slow consumer: the ring fills") << 97 << 0;
    QTest::newRow("slow producer: the ring empties") << 0 << 89;
}

void TestHandOffRing::everyItemInOrder()
{
    QFETCH(int, consumerPauseEvery);
    QFETCH(int, producerPauseEvery);
    constexpr int kItems = 200000;
    HandOffRing<QByteArray, 4> ring;
    std::vector<int> seen;
    seen.reserve(kItems);
    std::thread consumer([&] {
        QByteArray item;
        while (ring.pop(item)) {
            seen.push_back(item.toInt());
            if (consumerPauseEvery && seen.size() % size_t(consumerPauseEvery) == 0)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    for (int i = 0; i < kItems; ++i) {
        QVERIFY(ring.push(QByteArray::number(i)));
        if (producerPauseEvery && i % producerPauseEvery == 0)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // The consumer's loop ends only when pop() returns false, so join() would wait forever without
    // this close().
    ring.close();
    consumer.join();
    QCOMPARE(int(seen.size()), kItems);
    for (int i = 0; i < kItems; ++i) {
        if (seen[size_t(i)] != i)
            QFAIL(qPrintable(QStringLiteral("item %1 came as %2").arg(i).arg(seen[size_t(i)])));
    }
}

void TestHandOffRing::closedRingGivesTheRestThenEnds()
{
    // Five items fit in eight slots, so no push has to wait and one thread can play both sides.
    HandOffRing<int, 8> ring;
    for (int i = 1; i <= 5; ++i)
        QVERIFY(ring.push(i));
    ring.close();
    int item = 0;
    for (int i = 1; i <= 5; ++i) {
        QVERIFY(ring.pop(item));
        QCOMPARE(item, i);
    }
    QVERIFY(!ring.pop(item));
    QVERIFY(!ring.pop(item));
}

void TestHandOffRing::stopFreesAWaitingSide()
{
    {   // a consumer asleep on an empty ring
        HandOffRing<int, 2> ring;
        // Starts as true so that only a false returned by pop() can pass the check.
        bool popped = true;
        std::thread consumer([&] {
            int item = 0;
            popped = ring.pop(item);
        });
        // Stopping before the consumer sleeps would test a pop() on a stopped ring, not the waking
        // of a waiting one.
        QTRY_VERIFY_WITH_TIMEOUT(ring.hasSleeper(), 20000);
        ring.stop();
        consumer.join();
        QVERIFY(!popped);
    }
    {   // a producer asleep on a full ring
        HandOffRing<int, 2> ring;
        QVERIFY(ring.push(1));
        QVERIFY(ring.push(2));
        bool pushed = true;
        std::thread producer([&] { pushed = ring.push(3); });
        QTRY_VERIFY_WITH_TIMEOUT(ring.hasSleeper(), 20000);
        ring.stop();
        producer.join();
        QVERIFY(!pushed);
    }
}

void TestHandOffRing::drainLetsGoOfTheItemsLeft()
{
    const QByteArray chunk(1 << 20, 'c');
    HandOffRing<QByteArray, 4> ring;
    QVERIFY(ring.push(chunk));
    QVERIFY(ring.push(chunk));
    QVERIFY(!chunk.isDetached());   // shared with the ring, not copied
    ring.stop();
    ring.drain();
    // True only when no other QByteArray shares the data, so both queued copies have been
    // released.
    QVERIFY(chunk.isDetached());
    QByteArray item;
    QVERIFY(!ring.pop(item));
}

QTEST_GUILESS_MAIN(TestHandOffRing)
#include "tst_handoffring.moc"
