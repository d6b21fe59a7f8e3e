// Work that follows a buffer as it is filled: every byte stepped over once, in order, the check
// value the same as one pass over the whole; a step that says stop ends it; destroyed while bytes
// are still to come, it stops at once.

#include "PackageHead.h"
#include "TrailingCheck.h"
#include "TrailingWork.h"

#include <QtTest>

#include <atomic>
#include <cstring>
#include <thread>

class tst_TrailingWork : public QObject
{
    Q_OBJECT

private slots:
    void followsTheFill_data();
    void followsTheFill();
    void stopsWhenTheStepSaysSo();
    void destroyedBeforeTheLastByte();
    void emptyBuffer();
    void checkValueOfTheWhole();
};

void tst_TrailingWork::followsTheFill_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("piece");   // bytes made known per advance
    QTest::newRow("one advance") << 3 * 1024 * 1024 << 3 * 1024 * 1024;
    QTest::newRow("odd pieces") << 2 * 1024 * 1024 + 17 << 65537;
    QTest::newRow("single bytes at the start") << 4096 << 1;
    QTest::newRow("pieces beyond a step") << 5 * 1024 * 1024 << int(TrailingWork::kStep) + 3;
}

// The stretches come in order, each within what was made known, a step at most, all of them once.
void tst_TrailingWork::followsTheFill()
{
    QFETCH(int, size);
    QFETCH(int, piece);
    QByteArray buffer(size, '\0');
    std::atomic<qint64> filled{0};
    qint64 next = 0;
    bool inOrder = true;
    bool known = true;
    bool withinStep = true;
    std::atomic<bool> done{false};
    {
        TrailingWork work(
            QStringLiteral("test"), buffer.constData(), buffer.size(),
            [&](const char *data, qint64 n) {
                inOrder = inOrder && data == buffer.constData() + next;
                next += n;
                known = known && next <= filled.load();
                withinStep = withinStep && n <= TrailingWork::kStep;
                return true;
            },
            [&] { done = true; });
        for (qint64 at = 0; at < size;) {
            const qint64 n = qMin<qint64>(piece, size - at);
            at += n;
            filled = at;
            work.advance(at);
        }
        work.wait();
        QVERIFY(done.load());   // before wait() returns
    }
    QVERIFY(inOrder);
    QVERIFY(known);
    QVERIFY(withinStep);
    QCOMPARE(next, qint64(size));
}

void tst_TrailingWork::stopsWhenTheStepSaysSo()
{
    QByteArray buffer(4 * 1024 * 1024, 'a');
    int steps = 0;
    bool done = false;
    TrailingWork work(QStringLiteral("test"), buffer.constData(), buffer.size(),
                      [&](const char *, qint64) { return ++steps < 2; }, [&] { done = true; });
    work.advance(buffer.size());
    work.wait();   // without the rest: the step said stop
    QCOMPARE(steps, 2);
    QVERIFY(done);
}

// A peer that stops sending: the work is waiting for bytes and ends with its owner, at once.
void tst_TrailingWork::destroyedBeforeTheLastByte()
{
    QByteArray buffer(8 * 1024 * 1024, 'a');
    std::atomic<qint64> stepped{0};
    bool done = false;
    {
        TrailingWork work(QStringLiteral("test"), buffer.constData(), buffer.size(), [&](const char *, qint64 n) {
            stepped += n;
            return true;
        }, [&] { done = true; });
        work.advance(1000);
        QTRY_COMPARE_WITH_TIMEOUT(stepped.load(), qint64(1000), 20000);
    }
    // No more byte ever comes: an owner that waited for the rest would never get here (the test's
    // own time-out ends it), so getting here is the check, whatever the machine's load.
    QVERIFY(!done);
    QCOMPARE(stepped.load(), qint64(1000));
}

void tst_TrailingWork::emptyBuffer()
{
    bool done = false;
    TrailingWork work(QStringLiteral("test"), nullptr, 0, [](const char *, qint64) { return true; }, [&] { done = true; });
    work.wait();
    QVERIFY(done);
}

// Filled from another thread in pieces, as a socket fills it: the value of one pass over the whole.
void tst_TrailingWork::checkValueOfTheWhole()
{
    QByteArray source(6 * 1024 * 1024 + 5, Qt::Uninitialized);
    for (int i = 0; i < source.size(); ++i)
        source[i] = char(i * 7 + (i >> 11));   // bytes from 0x80 on too
    QByteArray buffer(source.size(), '\0');
    int reported = 0;
    TrailingCheck check(1, 1, buffer.constData(), buffer.size(), [&](int value) { reported = value; });
    std::thread filler([&] {
        for (int at = 0; at < source.size(); at += 100003) {
            const int n = qMin(100003, source.size() - at);
            std::memcpy(buffer.data() + at, source.constData() + at, size_t(n));
            check.advance(at + n);
        }
    });
    const int value = check.wait();
    filler.join();
    QCOMPARE(value, getHash(1, 1, source));
    QCOMPARE(reported, value);
}

QTEST_GUILESS_MAIN(tst_TrailingWork)
#include "tst_TrailingWork.moc"
