// The buffer of the last large plug-in job serves the next one: only once nothing else holds it,
// only when it is large enough, and not for ever.

#include "JobBufferPool.h"

#include <QtTest>

class tst_JobBufferPool : public QObject
{
    Q_OBJECT

private slots:
    void takenBackOnceLetGo();
    void sizes_data();
    void sizes();
    void letGoAfterTheKeepTime();
    void theLatestIsKept();
};

namespace {
constexpr int kLarge = 6 * 1024 * 1024;
}

void tst_JobBufferPool::takenBackOnceLetGo()
{
    JobBufferPool pool;
    QVERIFY(pool.take(kLarge).isNull());   // nothing kept
    QByteArray job(kLarge, 'j');
    const char *const memory = job.constData();
    pool.keep(job);
    QCOMPARE(pool.keptBytes(), qint64(kLarge));
    // Still being sent: not to be written into.
    QVERIFY(pool.take(kLarge).isNull());
    QCOMPARE(job.count('j'), kLarge);
    job = QByteArray();
    const QByteArray next = pool.take(kLarge - 100);
    QCOMPARE(next.constData(), memory);
    QCOMPARE(next.size(), kLarge - 100);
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
    QTest::newRow("larger job") << kLarge << kLarge + 1 << false;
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
    pool.keep(QByteArray(kept, 'k'));
    const QByteArray buffer = pool.take(wanted);
    QCOMPARE(!buffer.isNull(), served);
    if (served)
        QCOMPARE(buffer.size(), wanted);
}

void tst_JobBufferPool::letGoAfterTheKeepTime()
{
    JobBufferPool pool;
    pool.setKeepTime(50);
    pool.keep(QByteArray(kLarge, 'k'));
    QCOMPARE(pool.keptBytes(), qint64(kLarge));
    QTRY_COMPARE_WITH_TIMEOUT(pool.keptBytes(), qint64(0), 5000);
    QVERIFY(pool.take(kLarge).isNull());
    QCOMPARE(JobBufferPool::kKeepMs, 20000);
}

void tst_JobBufferPool::theLatestIsKept()
{
    JobBufferPool pool;
    QByteArray first(kLarge, 'a');
    QByteArray second(kLarge + 10, 'b');
    const char *const memory = second.constData();
    pool.keep(first);
    pool.keep(second);
    first = QByteArray();
    second = QByteArray();
    QCOMPARE(pool.take(kLarge).constData(), memory);
}

QTEST_GUILESS_MAIN(tst_JobBufferPool)
#include "tst_JobBufferPool.moc"
