// The buffer of the last large plug-in job serves the next one: only once nothing else holds it,
// only when it is large enough, and not for ever.

#include "JobBufferPool.h"

#include <QtTest>

#include <cstring>

class tst_JobBufferPool : public QObject
{
    Q_OBJECT

private slots:
    void takenBackOnceLetGo();
    void sizes_data();
    void sizes();
    void letGoAfterTheKeepTime();
    void letGoWhileTheJobIsStillRead();
    void theLatestIsKept();
};

namespace {
constexpr int kLarge = 6 * 1024 * 1024;

platform::LargeBuffer filled(int size, char c)
{
    platform::LargeBuffer buffer(size);
    std::memset(buffer.data(), c, size_t(size));
    return buffer;
}
} // namespace

void tst_JobBufferPool::takenBackOnceLetGo()
{
    JobBufferPool pool;
    QVERIFY(pool.take(kLarge).isNull());   // nothing kept
    platform::LargeBuffer buffer = filled(kLarge, 'j');
    const char *const memory = buffer.constData();
    QByteArray job = buffer.view();
    pool.keep(std::move(buffer));
    QVERIFY(pool.keptBytes() >= kLarge);
    // Still being sent: not to be written into.
    QVERIFY(pool.take(kLarge).isNull());
    QCOMPARE(job.count('j'), kLarge);
    QCOMPARE(job.constData(), memory);
    job = QByteArray();
    platform::LargeBuffer next = pool.take(kLarge - 100);
    QCOMPARE(next.constData(), memory);
    QCOMPARE(next.size(), qint64(kLarge - 100));
    QCOMPARE(pool.keptBytes(), qint64(0));
    QVERIFY(pool.take(kLarge).isNull());   // it is the next job's now
}

void tst_JobBufferPool::sizes_data()
{
    QTest::addColumn<int>("kept");
    QTest::addColumn<int>("wanted");
    QTest::addColumn<bool>("served");
    const int min = int(JobBufferPool::kMinBytes);
    QTest::newRow("the same size") << kLarge << kLarge << true;
    QTest::newRow("smaller job") << kLarge << min << true;
    QTest::newRow("larger job") << kLarge << int(platform::kLargePageBytes * 4) << false;
    QTest::newRow("job below the least") << kLarge << min - 1 << false;
    QTest::newRow("buffer below the least") << min - 1 << min - 1 << false;
    QTest::newRow("buffer of the least") << min << min << true;
}

void tst_JobBufferPool::sizes()
{
    QFETCH(int, kept);
    QFETCH(int, wanted);
    QFETCH(bool, served);
    JobBufferPool pool;
    pool.keep(filled(kept, 'k'));
    const platform::LargeBuffer buffer = pool.take(wanted);
    QCOMPARE(!buffer.isNull(), served);
    if (served)
        QCOMPARE(buffer.size(), qint64(wanted));
}

void tst_JobBufferPool::letGoAfterTheKeepTime()
{
    JobBufferPool pool;
    pool.setKeepTime(50);
    pool.keep(filled(kLarge, 'k'));
    QVERIFY(pool.keptBytes() >= kLarge);
    QTRY_COMPARE_WITH_TIMEOUT(pool.keptBytes(), qint64(0), 5000);
    QVERIFY(pool.take(kLarge).isNull());
    QCOMPARE(JobBufferPool::kKeepMs, 20000);
}

// The keep time ends while the job is still on its way: the job's bytes stay readable, and the
// memory goes with the job's last view.
void tst_JobBufferPool::letGoWhileTheJobIsStillRead()
{
    JobBufferPool pool;
    pool.setKeepTime(50);
    pool.setSweepTime(20);
    platform::LargeBuffer buffer = filled(kLarge, 's');
    QByteArray job = buffer.view();
    pool.keep(std::move(buffer));
    QTRY_COMPARE_WITH_TIMEOUT(pool.keptBytes(), qint64(0), 5000);
    QVERIFY(platform::retiredBufferBytes() >= kLarge);
    QCOMPARE(job.count('s'), kLarge);
    // A later job takes the place of one still on its way the same way (kept now for longer
    // than this test: only the sweep lets the two go).
    pool.setKeepTime(600000);
    platform::LargeBuffer second = filled(kLarge, 't');
    QByteArray secondJob = second.view();
    pool.keep(std::move(second));
    pool.keep(filled(kLarge, 'u'));
    QCOMPARE(secondJob.count('t'), kLarge);
    job = QByteArray();
    secondJob = QByteArray();
    // Unmapped without another buffer being made or going.
    QTRY_COMPARE_WITH_TIMEOUT(platform::retiredBufferBytes(), qint64(0), 5000);
    QCOMPARE(JobBufferPool::kSweepMs, 1000);
}

void tst_JobBufferPool::theLatestIsKept()
{
    JobBufferPool pool;
    platform::LargeBuffer first = filled(kLarge, 'a');
    platform::LargeBuffer second = filled(kLarge + 10, 'b');
    const char *const memory = second.constData();
    pool.keep(std::move(first));
    pool.keep(std::move(second));
    QCOMPARE(pool.take(kLarge).constData(), memory);
}

QTEST_GUILESS_MAIN(tst_JobBufferPool)
#include "tst_JobBufferPool.moc"
