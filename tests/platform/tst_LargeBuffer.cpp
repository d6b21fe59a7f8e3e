// Buffers of tens of megabytes: the right size, in a mapping of their own of whole large pages
// from a large-page boundary (under any allocator, the sanitizer's too), advised before their first
// byte is written, unmapped when they go but never while a view of them is still read, and read
// through views that share their bytes.

#include "LargeBlockReturn.h"
#include "LargeBuffer.h"

#include <QFile>
#include <QThread>
#include <QtTest>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

class tst_LargeBuffer : public QObject
{
    Q_OBJECT

private slots:
    void sizes_data();
    void sizes();
    void advisedBeforeTheFirstWrite();
    void advisedAheadInWholeUnits();
    void unmappedWhenItGoes();
    void viewsOutliveTheirBuffer();
    void viewReadOnAnotherThreadWhileTheBufferGoes();
    void resizedOnlyWhileNoViewIsHeld();
    void largeBufferIsAdvisedAllocatorMemory();
    void largeBlockFreedOnAnotherThreadGoesBack();
};

namespace {

enum Kind { Allocator, Mapped };

// The mapping that holds address (its line in smaps and its "VmFlags:"), with its range.
struct Mapping
{
    std::uintptr_t from = 0;
    std::uintptr_t to = 0;
    QByteArray flags;
    bool found() const { return to > from; }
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

// Whether anything is mapped at address, read from /proc/self/maps into room reserved beforehand
// (no memory is asked for between a buffer going and this look, so nothing new lands there).
class MapsLook
{
public:
    MapsLook() : m_room(8 * 1024 * 1024) {}
    bool mapped(const void *address)
    {
        const int fd = ::open("/proc/self/maps", O_RDONLY);
        if (fd < 0)
            return false;
        size_t used = 0;
        for (;;) {
            const ssize_t n = ::read(fd, m_room.data() + used, m_room.size() - 1 - used);
            if (n <= 0)
                break;
            used += size_t(n);
        }
        ::close(fd);
        m_room[used] = '\0';
        const auto at = reinterpret_cast<std::uintptr_t>(address);
        for (const char *line = m_room.data(); *line;) {
            char *end = nullptr;
            const std::uintptr_t from = std::strtoull(line, &end, 16);
            const std::uintptr_t to = std::strtoull(end + 1, nullptr, 16);
            if (at >= from && at < to)
                return true;
            const char *next = std::strchr(line, '\n');
            if (!next)
                break;
            line = next + 1;
        }
        return false;
    }

private:
    std::vector<char> m_room;
};

bool hugeAdvised(const Mapping &m)
{
    return m.flags.split(' ').contains("hg");
}

bool largePagesOff()
{
    QFile mode(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled"));
    return !mode.open(QIODevice::ReadOnly) || mode.readAll().contains("[never]");
}

std::uintptr_t address(const void *p)
{
    return reinterpret_cast<std::uintptr_t>(p);
}

constexpr std::uintptr_t kUnit = std::uintptr_t(platform::kLargePageBytes);

} // namespace

void tst_LargeBuffer::sizes_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("kind");
    const int least = platform::kAlignedBufferBytes;
    const int unit = int(platform::kLargePageBytes);
    QTest::newRow("empty") << 0 << int(Allocator);
    QTest::newRow("small") << 1000 << int(Allocator);
    QTest::newRow("just below the least") << least - 1 << int(Allocator);
    QTest::newRow("the least") << least << int(Mapped);
    QTest::newRow("whole large pages less one byte") << 25 * unit - 1 << int(Mapped);
    QTest::newRow("whole large pages") << 25 * unit << int(Mapped);
    QTest::newRow("one byte past whole large pages") << 25 * unit + 1 << int(Mapped);
    QTest::newRow("a job of 50 MB") << 50 * 1000 * 1000 + 17 << int(Mapped);
}

// Every byte written is read back through a view that shares the buffer's bytes; a large buffer
// is whole large pages from a boundary, at most one unit more than asked (with room for the zero
// behind the last byte).
void tst_LargeBuffer::sizes()
{
    QFETCH(int, size);
    QFETCH(int, kind);
    for (const bool advised : {false, true}) {
        platform::LargeBuffer buffer = advised ? platform::LargeBuffer::advised(size) : platform::LargeBuffer(size);
        QVERIFY(!buffer.isNull());
        QCOMPARE(buffer.size(), qint64(size));
        QVERIFY(buffer.capacity() >= size);
        QVERIFY(buffer.capacity() - size < platform::kLargePageBytes);
        char *const data = buffer.data();
        for (int i = 0; i < size; i += 4093)
            data[i] = char(i * 7);
        if (size > 0)
            data[size - 1] = 'z';
        const QByteArray view = buffer.view();
        const QByteArray copy = view;   // shared, not copied
        QCOMPARE(view.size(), size);
        QCOMPARE(view.constData(), buffer.constData());
        QCOMPARE(copy.constData(), buffer.constData());
        QCOMPARE(view.constData()[size], '\0');
        for (int i = 0; i < size - 1; i += 4093)
            QCOMPARE(copy.at(i), char(i * 7));
        if (size > 0)
            QCOMPARE(copy.at(size - 1), 'z');
        QCOMPARE(buffer.isMapped(), kind == Mapped);
        if (kind == Allocator)
            continue;
#ifdef Q_OS_LINUX
        const qint64 length = buffer.capacity() + 1;
        QCOMPARE(length % platform::kLargePageBytes, qint64(0));
        QCOMPARE(address(buffer.constData()) % kUnit, std::uintptr_t(0));
        // The system may join it with a neighbour of the same kind: it lies inside one mapping.
        const Mapping first = mappingOf(buffer.constData());
        const Mapping last = mappingOf(buffer.constData() + length - 1);
        QVERIFY(first.found());
        QCOMPARE(last.from, first.from);
        QVERIFY(first.to >= address(buffer.constData()) + std::uintptr_t(length));
#endif
    }
}

// The whole mapping is advised as one piece (a part left out would keep its large page in small
// ones) before a byte of it is written.
void tst_LargeBuffer::advisedBeforeTheFirstWrite()
{
#ifndef Q_OS_LINUX
    QSKIP("large pages are advised on Linux only");
#else
    if (largePagesOff())
        QSKIP("this system offers no large pages (transparent_hugepage is never): nothing is advised");
    const int size = 50 * 1000 * 1000 + 17;
    platform::LargeBuffer buffer = platform::LargeBuffer::advised(size);
    QVERIFY(buffer.isMapped());
    const qint64 length = buffer.capacity() + 1;
    QCOMPARE(buffer.advisedBytes(), length);
    const Mapping first = mappingOf(buffer.constData());
    const Mapping last = mappingOf(buffer.constData() + length - 1);
    QCOMPARE(first.from, address(buffer.constData()));
    QCOMPARE(last.from, first.from);
    QCOMPARE(last.to, first.to);
    QCOMPARE(first.to, address(buffer.constData()) + std::uintptr_t(length));
    QVERIFY2(hugeAdvised(first), first.flags.constData());
    std::memset(buffer.data(), 'x', size_t(size));
    const QByteArray view = buffer.view();
    QCOMPARE(view.count('x'), size);
#endif
}

// Advised ahead of the bytes as they come: whole units from the start, the rest not yet.
void tst_LargeBuffer::advisedAheadInWholeUnits()
{
#ifndef Q_OS_LINUX
    QSKIP("large pages are advised on Linux only");
#else
    if (largePagesOff())
        QSKIP("this system offers no large pages (transparent_hugepage is never): nothing is advised");
    platform::LargeBuffer buffer(40 * 1024 * 1024);
    QVERIFY(buffer.isMapped());
    QVERIFY(!hugeAdvised(mappingOf(buffer.constData())));
    buffer.adviseUntil(3 * 1024 * 1024);
    QCOMPARE(buffer.advisedBytes(), 2 * platform::kLargePageBytes);
    const Mapping head = mappingOf(buffer.constData());
    QCOMPARE(head.from, address(buffer.constData()));
    QCOMPARE(head.to, address(buffer.constData()) + 2 * kUnit);
    QVERIFY2(hugeAdvised(head), head.flags.constData());
    QVERIFY(!hugeAdvised(mappingOf(buffer.constData() + 2 * kUnit)));
    buffer.adviseUntil(1000);   // already advised: nothing changes
    QCOMPARE(buffer.advisedBytes(), 2 * platform::kLargePageBytes);
    buffer.adviseUntil(buffer.size());
    const Mapping whole = mappingOf(buffer.constData());
    QCOMPARE(whole.from, address(buffer.constData()));
    QCOMPARE(whole.to, address(buffer.constData()) + std::uintptr_t(buffer.capacity() + 1));
    QVERIFY2(hugeAdvised(whole), whole.flags.constData());
#endif
}

// A buffer nobody reads any more takes its mapping with it, and moving it hands the mapping on.
void tst_LargeBuffer::unmappedWhenItGoes()
{
#ifndef Q_OS_LINUX
    QSKIP("mappings of their own on Linux only");
#else
    const char *at = nullptr;
    qint64 length = 0;
    MapsLook maps;
    {
        platform::LargeBuffer buffer = platform::LargeBuffer::advised(8 * 1024 * 1024);
        std::memset(buffer.data(), 'a', size_t(buffer.size()));
        {
            const QByteArray view = buffer.view();
            QCOMPARE(view.count('a'), int(buffer.size()));
        }
        platform::LargeBuffer moved = std::move(buffer);
        QVERIFY(buffer.isNull());
        at = moved.constData();
        length = moved.capacity() + 1;
        QVERIFY(maps.mapped(at));
    }
    QVERIFY(!maps.mapped(at));
    QVERIFY(!maps.mapped(at + length - 1));
    QCOMPARE(platform::retiredBufferBytes(), qint64(0));
#endif
}

// A buffer that goes while a view of it is still read leaves its mapping until the view goes.
void tst_LargeBuffer::viewsOutliveTheirBuffer()
{
    QByteArray view;
    const char *at = nullptr;
    MapsLook maps;
    {
        platform::LargeBuffer buffer(6 * 1024 * 1024);
        QVERIFY(buffer.isMapped());
        std::memset(buffer.data(), 'v', size_t(buffer.size()));
        view = buffer.view();
        at = buffer.constData();
        QVERIFY(buffer.inUse());
    }
    QVERIFY(platform::retiredBufferBytes() >= 6 * 1024 * 1024);
    platform::releaseRetiredBuffers();   // still read: stays
    QCOMPARE(view.constData(), at);
    QCOMPARE(view.count('v'), 6 * 1024 * 1024);
#ifdef Q_OS_LINUX
    QVERIFY(maps.mapped(at));
#endif
    QByteArray copy = view;
    view = QByteArray();
    platform::releaseRetiredBuffers();
    QVERIFY(platform::retiredBufferBytes() > 0);   // a copy is still read
    copy = QByteArray();
    platform::releaseRetiredBuffers();
    QCOMPARE(platform::retiredBufferBytes(), qint64(0));
#ifdef Q_OS_LINUX
    QVERIFY(!maps.mapped(at));
#endif
}

// Views go to other threads (the job to the request builders and the link): one read there while
// its buffer goes here sees every byte, and the mapping goes after it.
void tst_LargeBuffer::viewReadOnAnotherThreadWhileTheBufferGoes()
{
    const int size = 12 * 1024 * 1024;
    auto buffer = std::make_unique<platform::LargeBuffer>(size);
    std::memset(buffer->data(), 'r', size_t(size));
    std::atomic<bool> go{false};
    std::atomic<int> counted{-1};
    QByteArray handed = buffer->view();
    QThread *reader = QThread::create([view = std::move(handed), &go, &counted]() mutable {
        while (!go.load())
            QThread::yieldCurrentThread();
        counted.store(view.count('r'));
        view = QByteArray();
    });
    handed = QByteArray();
    reader->start();
    buffer.reset();   // the reader still holds its view
    go.store(true);
    QVERIFY(reader->wait(10000));
    delete reader;
    QCOMPARE(counted.load(), size);
    platform::releaseRetiredBuffers();
    QCOMPARE(platform::retiredBufferBytes(), qint64(0));
}

// A buffer is filled again only once every view of it has gone; then within its room.
void tst_LargeBuffer::resizedOnlyWhileNoViewIsHeld()
{
    for (const int size : {1000, 6 * 1024 * 1024}) {
        platform::LargeBuffer buffer(size);
        const char *const memory = buffer.constData();
        QVERIFY(!buffer.inUse());
        QByteArray view = buffer.view();
        QVERIFY(buffer.inUse());
        QVERIFY(!buffer.resize(size - 10));
        QCOMPARE(buffer.size(), qint64(size));
        view = QByteArray();
        QVERIFY(!buffer.inUse());
        QVERIFY(!buffer.resize(buffer.capacity() + 1));
        QVERIFY(buffer.resize(size - 10));
        QCOMPARE(buffer.constData(), memory);
        QCOMPARE(buffer.view().size(), size - 10);
        QCOMPARE(buffer.view().constData(), memory);
    }
    QVERIFY(platform::LargeBuffer(-1).isNull());
}

// The allocator's buffers get only the advice, inside their own pages.
void tst_LargeBuffer::largeBufferIsAdvisedAllocatorMemory()
{
    const int size = 3 * 1024 * 1024;
    QByteArray bytes = platform::largeBuffer(size);
    QCOMPARE(bytes.size(), size);
    std::memset(bytes.data(), 'q', size_t(size));
    QCOMPARE(bytes.count('q'), size);
    QCOMPARE(platform::largeCopy(bytes.constData(), size), bytes);
    QCOMPARE(platform::largeCopy("abc", 3), QByteArray("abc"));
}

// Last: what it sets holds for the rest of the process. A large block made on one thread and
// freed on another (a link's frame, a listing's rows) goes back to the system at once, also after
// a larger block has gone before it.
void tst_LargeBuffer::largeBlockFreedOnAnotherThreadGoesBack()
{
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("the sanitizer's allocator keeps freed blocks a while (its quarantine)");
#endif
    platform::mapLargeBlocks();
    const QString stayed = largeblock::staysResident();
    QVERIFY2(stayed.isEmpty(), qPrintable(stayed));
}

QTEST_GUILESS_MAIN(tst_LargeBuffer)
#include "tst_LargeBuffer.moc"
