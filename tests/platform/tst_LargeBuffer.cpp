// Buffers of tens of megabytes: the right size, their bytes their own, and (where the system maps
// them so) a mapping of their own from one large-page boundary to another, advised as one piece.

#include "LargeBuffer.h"

#include <QFile>
#include <QtTest>

#include <cstdint>
#include <cstring>

class tst_LargeBuffer : public QObject
{
    Q_OBJECT

private slots:
    void sizes_data();
    void sizes();
    void advisedAsOneMapping();
    void otherBuffersHaveNoBoundary();
};

namespace {

enum Expected { None, Perhaps, Always };   // a mapping of its own from a boundary

// The flags of the mapping that holds address (its line "VmFlags:" in smaps), with its range.
struct Mapping
{
    std::uintptr_t from = 0;
    std::uintptr_t to = 0;
    QByteArray flags;
};

Mapping mappingOf(const void *address)
{
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    Mapping found;
    if (!smaps.open(QIODevice::ReadOnly))
        return found;
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    bool inside = false;
    // The system's files tell no size: read to the end, not while not "at the end".
    const QList<QByteArray> lines = smaps.readAll().split('\n');
    for (const QByteArray &raw : lines) {
        const QByteArray line = raw.trimmed();
        const int dash = line.indexOf('-');
        const int space = line.indexOf(' ');
        if (dash > 0 && space > dash && !line.startsWith("VmFlags")) {
            bool ok1 = false, ok2 = false;
            const std::uintptr_t from = line.left(dash).toULongLong(&ok1, 16);
            const std::uintptr_t to = line.mid(dash + 1, space - dash - 1).toULongLong(&ok2, 16);
            if (ok1 && ok2) {
                inside = at >= from && at < to;
                if (inside)
                    found = {from, to, {}};
                continue;
            }
        }
        if (inside && line.startsWith("VmFlags:"))
            found.flags = line.mid(8).trimmed();
    }
    return found;
}

bool largePagesOff()
{
    QFile mode(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled"));
    return !mode.open(QIODevice::ReadOnly) || mode.readAll().contains("[never]");
}

} // namespace

void tst_LargeBuffer::sizes_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("mapping");
    const int least = platform::kAlignedBufferBytes;
    const int unit = int(platform::kLargePageBytes);
    QTest::newRow("empty") << 0 << int(None);
    QTest::newRow("small") << 1000 << int(None);
    QTest::newRow("just below the least") << least - 1 << int(None);
    // The allocator serves sizes up to its mapping threshold (which moves with what was freed,
    // up to 32 MiB) from its heap at times: a boundary there only when it mapped it.
    QTest::newRow("the least") << least << int(Perhaps);
    QTest::newRow("whole large pages") << 25 * unit << int(Always);
    QTest::newRow("one byte past whole large pages") << 25 * unit + 1 << int(Always);
    QTest::newRow("a job of 50 MB") << 50 * 1000 * 1000 + 17 << int(Always);
}

// Every byte written is read back; the room is at most one large page more than asked (and what
// lies before the first byte is the allocator's own).
void tst_LargeBuffer::sizes()
{
    QFETCH(int, size);
    QFETCH(int, mapping);
    for (const bool advised : {false, true}) {
        QByteArray buffer = advised ? platform::largeBuffer(size) : platform::alignedBuffer(size);
        QCOMPARE(buffer.size(), size);
        QVERIFY(buffer.capacity() >= size);
        QVERIFY(buffer.capacity() - size <= platform::kLargePageBytes);
        char *const data = buffer.data();
        for (int i = 0; i < size; i += 4093)
            data[i] = char(i * 7);
        if (size > 0)
            data[size - 1] = 'z';
        const QByteArray copy = buffer;   // shared, not copied
        QCOMPARE(copy.constData(), buffer.constData());
        for (int i = 0; i < size - 1; i += 4093)
            QCOMPARE(copy.at(i), char(i * 7));
        if (size > 0)
            QCOMPARE(copy.at(size - 1), 'z');
        char *const start = platform::alignedStart(buffer);
        if (mapping == None) {
            QVERIFY(!start);
            continue;
        }
#ifdef Q_OS_LINUX
        if (mapping == Perhaps && !start)
            continue;
        QVERIFY2(start, "a buffer beyond the allocator's threshold is mapped from a large-page boundary");
        QCOMPARE(reinterpret_cast<std::uintptr_t>(start) % std::uintptr_t(platform::kLargePageBytes), std::uintptr_t(0));
        QVERIFY(start < buffer.constData() && buffer.constData() - start < 4096);
        const Mapping m = mappingOf(buffer.constData() + size - 1);
        QCOMPARE(m.from, reinterpret_cast<std::uintptr_t>(start));
        QCOMPARE((m.to - m.from) % std::uintptr_t(platform::kLargePageBytes), std::uintptr_t(0));
#endif
    }
}

// The advice covers the whole mapping in one piece (a part left out would keep its large page in
// small ones), from before the first byte to after the last.
void tst_LargeBuffer::advisedAsOneMapping()
{
#ifndef Q_OS_LINUX
    QSKIP("large pages are advised on Linux only");
#else
    if (largePagesOff())
        QSKIP("this system offers no large pages (transparent_hugepage is never): nothing is advised");
    const int size = 50 * 1000 * 1000 + 17;
    QByteArray buffer = platform::largeBuffer(size);
    char *const start = platform::alignedStart(buffer);
    QVERIFY(start);
    const Mapping first = mappingOf(start);
    const Mapping last = mappingOf(buffer.constData() + size - 1);
    QCOMPARE(first.from, reinterpret_cast<std::uintptr_t>(start));
    QCOMPARE(last.from, first.from);
    QCOMPARE(last.to, first.to);
    QVERIFY2(first.flags.split(' ').contains("hg"), first.flags.constData());
    std::memset(buffer.data(), 'x', size_t(size));
    QCOMPARE(buffer.count('x'), size);
#endif
}

// Only buffers made so have a boundary to advise from.
void tst_LargeBuffer::otherBuffersHaveNoBoundary()
{
    QVERIFY(!platform::alignedStart(QByteArray()));
    QVERIFY(!platform::alignedStart(QByteArray(100, 'a')));
    static const char raw[8] = "rawdata";
    QVERIFY(!platform::alignedStart(QByteArray::fromRawData(raw, sizeof raw)));
}

QTEST_GUILESS_MAIN(tst_LargeBuffer)
#include "tst_LargeBuffer.moc"
