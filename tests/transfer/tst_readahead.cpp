// The uploads' read-ahead ring: chunk packets prepared on the file-worker pool and taken by the
// link's thread in order, never more than the ring holds; a link that asks again from another
// position after a reconnect, and a stop while the ring is full.

#include "ChunkPrefetcher.h"
#include "FileWorkerPool.h"
#include "PackageHead.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

namespace {

qint32 be32At(const QByteArray &b, int at) { return qFromBigEndian<qint32>(b.constData() + at); }
qint64 be64At(const QByteArray &b, int at) { return qFromBigEndian<qint64>(b.constData() + at); }

QByteArray pattern(qint64 size, int seed)
{
    QByteArray out(static_cast<int>(size), Qt::Uninitialized);
    quint32 x = 2166136261u ^ quint32(seed);
    for (int i = 0; i < out.size(); ++i) {
        x = x * 16777619u + 7u;
        out[i] = char(x >> 24);
    }
    return out;
}

} // namespace

class TestReadAhead : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void inOrderAndBounded_data();
    void inOrderAndBounded();
    void askedAgainFromElsewhere_data();
    void askedAgainFromElsewhere();
    void stopWhileFull_data();
    void stopWhileFull();
    void buffersAreBounded();

private:
    QString file(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return QString();
        return path;
    }
    // Checks one packet against the file's bytes; returns its sequence number.
    static int checkPacket(const QByteArray &packet, const QByteArray &bytes, qint64 start, qint64 chunk, int cmd, qint64 id)
    {
        const qint64 n = qMin(chunk, qint64(bytes.size()) - start);
        if (packet.size() != 52 + n)
            return -1;
        if (be32At(packet, 4) != 44 + n || be32At(packet, 12) != 3 || be32At(packet, 20) != 11 || be32At(packet, 24) != cmd)
            return -2;
        if (be32At(packet, 16) != getHash(11, cmd, packet.mid(28)))
            return -3;
        if (be64At(packet, 28) != id || be64At(packet, 36) != start || be64At(packet, 44) != bytes.size())
            return -4;
        if (packet.mid(52) != bytes.mid(static_cast<int>(start), static_cast<int>(n)))
            return -5;
        return be32At(packet, 8);
    }
    QTemporaryDir m_dir;
};

void TestReadAhead::inOrderAndBounded_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<qint64>("chunk");
    QTest::newRow("one short chunk") << qint64(10) << qint64(4096);
    QTest::newRow("exactly one chunk") << qint64(4096) << qint64(4096);
    QTest::newRow("as many chunks as the ring holds") << qint64(ChunkPrefetcher::kAhead * 4096) << qint64(4096);
    QTest::newRow("one past the ring") << qint64(ChunkPrefetcher::kAhead * 4096 + 1) << qint64(4096);
    QTest::newRow("many chunks, a short last one") << qint64(37 * 1000 + 333) << qint64(1000);
}

// Taken as the link takes them (each take followed by the read-ahead from the next position):
// every packet whole and right, the sequence numbers in the order they leave, the ring never past
// its size.
void TestReadAhead::inOrderAndBounded()
{
    QFETCH(qint64, size);
    QFETCH(qint64, chunk);
    const QByteArray bytes = pattern(size, int(size));
    const qint64 id = 7000 + size;
    ChunkPrefetcher ring(file(QStringLiteral("order-%1.zip").arg(size), bytes), id, 1107, chunk);
    QVERIFY(ring.open());
    QCOMPARE(ring.size(), size);
    int lastSn = -1;
    int taken = 0;
    for (qint64 start = 0; start < size; start += chunk) {
        const QByteArray packet = ring.take(start);
        const int sn = checkPacket(packet, bytes, start, chunk, 1107, id);
        QVERIFY2(sn >= 0, qPrintable(QStringLiteral("chunk at %1: fault %2").arg(start).arg(sn)));
        if (lastSn >= 0)
            QVERIFY(sn > lastSn);
        lastSn = sn;
        ++taken;
        ring.prefetch(start + chunk);
        QVERIFY(ring.preparedCount() <= ChunkPrefetcher::kAhead);
        const qint64 left = qMax<qint64>(0, size - start - chunk);
        QVERIFY(ring.preparedCount() <= (left + chunk - 1) / chunk);   // nothing past the end
    }
    QCOMPARE(taken, int((size + chunk - 1) / chunk));
    QCOMPARE(ring.preparedCount(), 0);
    QVERIFY(ring.take(size).isEmpty());   // the end: nothing to send
}

void TestReadAhead::askedAgainFromElsewhere_data()
{
    QTest::addColumn<int>("again");   // the chunk asked after the third one was taken
    QTest::newRow("the link dropped: the last chunk again") << 2;
    QTest::newRow("the farm's offset after a reconnect: further back") << 0;
    QTest::newRow("a resume further on") << 6;
}

// After a reconnect the link asks from another position: what was read ahead is dropped and the
// packets from there on are right and in order.
void TestReadAhead::askedAgainFromElsewhere()
{
    QFETCH(int, again);
    const qint64 chunk = 2048;
    const QByteArray bytes = pattern(10 * chunk + 5, again);
    ChunkPrefetcher ring(file(QStringLiteral("again-%1.zip").arg(again), bytes), 42, 1101, chunk);
    QVERIFY(ring.open());
    for (int i = 0; i < 3; ++i) {
        QVERIFY(checkPacket(ring.take(i * chunk), bytes, i * chunk, chunk, 1101, 42) >= 0);
        ring.prefetch((i + 1) * chunk);
    }
    QVERIFY(ring.preparedCount() > 0);
    int lastSn = -1;
    for (qint64 start = again * chunk; start < bytes.size(); start += chunk) {
        const int sn = checkPacket(ring.take(start), bytes, start, chunk, 1101, 42);
        QVERIFY2(sn >= 0, qPrintable(QStringLiteral("chunk at %1: fault %2").arg(start).arg(sn)));
        QVERIFY(sn > lastSn);
        lastSn = sn;
        ring.prefetch(start + chunk);
    }
}

void TestReadAhead::stopWhileFull_data()
{
    QTest::addColumn<bool>("destroy");   // else dropped and asked again
    QTest::newRow("stopped: the ring goes with its chunks still being read") << true;
    QTest::newRow("dropped, then asked again") << false;
}

// A full ring stopped (a pause, a refusal, the end of the worker): nothing of it is handed on,
// the pool is not held up, and a later ask reads the file as it is.
void TestReadAhead::stopWhileFull()
{
    QFETCH(bool, destroy);
    const qint64 chunk = 256 * 1024;
    const QByteArray bytes = pattern(40 * chunk, destroy ? 1 : 2);
    const QString path = file(QStringLiteral("full-%1.zip").arg(destroy), bytes);
    auto ring = std::make_unique<ChunkPrefetcher>(path, 9, 1107, chunk);
    QVERIFY(ring->open());
    QVERIFY(checkPacket(ring->take(0), bytes, 0, chunk, 1107, 9) >= 0);
    ring->prefetch(chunk);
    QCOMPARE(ring->preparedCount(), ChunkPrefetcher::kAhead);
    if (destroy) {
        ring.reset();
    } else {
        ring->drop();
        QCOMPARE(ring->preparedCount(), 0);
        QVERIFY(checkPacket(ring->take(3 * chunk), bytes, 3 * chunk, chunk, 1107, 9) >= 0);
    }
    QVERIFY(FileWorkerPool::instance().waitForDone(10000));
}

// Packets handed on come back as the buffers of later chunks once the link has let go of them;
// never more are kept than the ring can use.
void TestReadAhead::buffersAreBounded()
{
    const qint64 chunk = 4096;
    const QByteArray bytes = pattern(30 * chunk, 3);
    ChunkPrefetcher ring(file(QStringLiteral("buffers.zip"), bytes), 5, 1107, chunk);
    QVERIFY(ring.open());
    QList<QByteArray> held;   // a link that keeps every packet: none of them can be read into
    for (qint64 start = 0; start < bytes.size(); start += chunk) {
        QByteArray packet = ring.take(start);
        QVERIFY(checkPacket(packet, bytes, start, chunk, 1107, 5) >= 0);
        held.append(packet);
        ring.recycle(std::move(packet));
        ring.prefetch(start + chunk);
    }
    for (int i = 0; i < held.size(); ++i)   // what the link sent stays as it was sent
        QVERIFY(checkPacket(held.at(i), bytes, i * chunk, chunk, 1107, 5) >= 0);
}

QTEST_GUILESS_MAIN(TestReadAhead)
#include "tst_readahead.moc"
