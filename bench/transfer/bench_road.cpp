// The transfer roads through the local farm server on loopback, beside a raw loopback copy.
//   bench_transfer_road upload <MiB>     1 file up: packed, sent in chunks, checked by the farm
//   bench_transfer_road download <MiB>   1 file down: streamed, appended, hash-checked, renamed
//   bench_transfer_road many <count> <KiB>   many small downloads with the real 1 s scheduler tick
//   bench_transfer_road manyup <count> <KiB> many small project files uploaded over three links,
//                                            with the real 1 s scheduler tick
//   bench_transfer_road raw <MiB>        the same bytes through one plain loopback socket
//   bench_transfer_road rawfile <MiB>    the same, the receiver writing them into a file
//   bench_transfer_road rawfilesha <MiB> the same, the receiver's SHA-1 of them on a second thread
//                                        (write(2), a ring of 16 x 512 KiB, no lock per chunk):
//                                        the most a download that checks its file can reach
//   bench_transfer_road downcompare <MiB> [runs]  rawfilesha, download and rawfile alternated in
//                                        one run: medians, the download against rawfilesha (goal
//                                        >= 0.9) and against rawfile, peak memory; the CPU per MiB
//                                        of both, with the farm's own reading of the file it sends
//                                        apart (the references' sender sends from memory)

#include "TransferRig.h"

#include "DownloadPaths.h"
#include "FileHasher.h"
#include "FileDownloadTable.h"
#include "FileUploadTable.h"
#include "GetFileZipThread.h"
#include "RecvProcess_FileDownload.h"
#include "SendProcess_FileDownload.h"
#include "SendProcess_WebDisk.h"

#include "BenchFigures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSignalSpy>
#include <QTest>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <ctime>
#include <map>
#include <atomic>
#include <cstdio>
#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/futex.h>
#include <netinet/in.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

QTextStream out(stdout);

// CPU seconds of every thread of the process so far: what a transfer costs on a busy machine.
double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// CPU nanoseconds of each live thread of the process, summed by thread name.
std::map<QString, qint64> threadCpuNs()
{
    std::map<QString, qint64> byName;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(tid + QStringLiteral("/comm")));
        QFile sched(tasks.filePath(tid + QStringLiteral("/schedstat")));
        if (!comm.open(QIODevice::ReadOnly) || !sched.open(QIODevice::ReadOnly))
            continue;   // ended meanwhile
        const QString name = QString::fromUtf8(comm.readAll()).trimmed();
        byName[name] += sched.readAll().split(' ').value(0).toLongLong();
    }
    return byName;
}

long peakRssMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// The thread's event loop runs meanwhile and sleeps while nothing comes, as the client's threads
// do: the rig's dispatchers and builders on this thread see their events at once, not after a
// poll's sleep.
bool waitFor(const std::function<bool()> &done, int seconds)
{
    QElapsedTimer t;
    t.start();
    QEventLoop loop;
    QTimer look;
    look.setInterval(1);
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (done() || t.elapsed() > seconds * 1000)
            loop.quit();
    });
    look.start();
    if (!done())
        loop.exec();
    return done();
}

void writeBig(const QString &path, qint64 mib)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    QByteArray block(1 << 20, Qt::Uninitialized);
    quint32 x = 99;
    for (qint64 i = 0; i < mib; ++i) {
        for (int j = 0; j < block.size(); j += 4) {
            x = x * 1664525u + 1013904223u;
            memcpy(block.data() + j, &x, 4);
        }
        f.write(block);
    }
    // On the disk before the timed part: a farm's file is not freshly written, and its writeback
    // must not run beside the download (the references write after no such file).
    f.flush();
    fsync(f.handle());
}

// SHA-1 of the bytes a reader hands on, on a thread of its own, from a ring of 16 buffers of
// 512 KiB (as many bytes as a download link holds). The reader owns the count of buffers filled,
// the hasher the count hashed; each only reads the other's, so a chunk passes with no lock. A
// side that finds the ring full (or empty) spins briefly, then sleeps on the other's count, and
// is woken only then: no system call per chunk while both keep up.
class HashRing
{
public:
    static constexpr uint32_t kSlots = 16;
    static constexpr size_t kSlotBytes = 512 << 10;
    HashRing()
        // Mapped, not from the heap: handed back whole at the end.
        : m_ring(static_cast<char *>(mmap(nullptr, kSlots * kSlotBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)))
        , m_thread([this] { run(); })
    {
    }
    ~HashRing()
    {
        finish();
        munmap(m_ring, kSlots * kSlotBytes);
    }
    // The next buffer to fill, once the hasher has let go of it.
    char *take()
    {
        const uint32_t filled = m_filled.load(std::memory_order_relaxed);
        waitWhile(m_hashed, m_readerSleeps, [&](uint32_t hashed) { return filled - hashed == kSlots; });
        return slot(filled);
    }
    // The buffer take() gave holds n bytes (0: the end).
    void hand(size_t n)
    {
        const uint32_t filled = m_filled.load(std::memory_order_relaxed);
        m_lengths[filled % kSlots] = n;
        publish(m_filled, filled + 1, m_hasherSleeps);
    }
    QByteArray finish()
    {
        if (m_thread.joinable()) {
            take();
            hand(0);
            m_thread.join();
        }
        return m_sum;
    }

private:
    using Count = std::atomic<uint32_t>;
    char *slot(uint32_t i) const { return m_ring + size_t(i % kSlots) * kSlotBytes; }
    static long futex(Count &word, int op, uint32_t value)
    {
        return syscall(SYS_futex, reinterpret_cast<uint32_t *>(&word), op, value, nullptr, nullptr, 0);
    }
    // Waits while blocked(other) holds; `mine` tells the other side that this one sleeps.
    template<typename Blocked>
    static void waitWhile(Count &other, std::atomic<bool> &mine, Blocked blocked)
    {
        for (int spin = 0; spin < 2000; ++spin) {
            if (!blocked(other.load(std::memory_order_acquire)))
                return;
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#endif
        }
        for (;;) {
            mine.store(true);   // seq_cst: the other side's publish sees it or this sees the count
            const uint32_t seen = other.load();
            if (!blocked(seen)) {
                mine.store(false, std::memory_order_relaxed);
                return;
            }
            futex(other, FUTEX_WAIT_PRIVATE, seen);
            mine.store(false, std::memory_order_relaxed);
        }
    }
    static void publish(Count &count, uint32_t value, std::atomic<bool> &otherSleeps)
    {
        count.store(value);   // seq_cst, paired with the sleeper's flag
        if (otherSleeps.load())
            futex(count, FUTEX_WAKE_PRIVATE, 1);
    }
    void run()
    {
        for (;;) {
            const uint32_t hashed = m_hashed.load(std::memory_order_relaxed);
            waitWhile(m_filled, m_hasherSleeps, [&](uint32_t filled) { return filled == hashed; });
            const size_t n = m_lengths[hashed % kSlots];
            if (n == 0)
                break;
            m_sha1.add(slot(hashed), qint64(n));
            publish(m_hashed, hashed + 1, m_readerSleeps);
        }
        m_sum = m_sha1.finish();
    }
    char *m_ring;
    size_t m_lengths[kSlots] = {};
    alignas(64) Count m_filled{0};   // written by the reader only
    alignas(64) Count m_hashed{0};   // written by the hasher only
    alignas(64) std::atomic<bool> m_readerSleeps{false};
    alignas(64) std::atomic<bool> m_hasherSleeps{false};
    FileHasher::Running m_sha1;
    QByteArray m_sum;
    std::thread m_thread;
};

bool writeAll(int fd, const char *data, size_t n)
{
    while (n > 0) {
        const ssize_t w = write(fd, data, n);
        if (w <= 0)
            return false;
        data += w;
        n -= size_t(w);
    }
    return true;
}

// The references of a download: the bytes in frame-sized writes through one loopback socket,
// the receiver only reading them, or writing them into a file with write(2), or also hashing them
// on a second thread through the ring above.
int raw(qint64 mib, const QString &intoFile = QString(), double *rate = nullptr, bool hashBeside = false, double *cpuMsPerMiB = nullptr)
{
    const int sink = intoFile.isEmpty() ? -1 : ::open(intoFile.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
    listen(listener, 1);
    socklen_t len = sizeof addr;
    getsockname(listener, reinterpret_cast<sockaddr *>(&addr), &len);
    qint64 received = 0;
    bool written = true;
    double readerCpu = 0;   // the receiver's thread (reads and writes), seconds
    std::thread reader([&] {
        const int s = accept(listener, nullptr, nullptr);
        if (hashBeside) {
            HashRing hash;
            for (;;) {
                char *buf = hash.take();
                const ssize_t n = read(s, buf, HashRing::kSlotBytes);
                if (n <= 0)
                    break;
                received += n;
                if (sink >= 0)
                    written = writeAll(sink, buf, size_t(n)) && written;
                hash.hand(size_t(n));
            }
            hash.finish();
        } else {
            std::vector<char> buf(HashRing::kSlotBytes);
            ssize_t n;
            while ((n = read(s, buf.data(), buf.size())) > 0) {
                received += n;
                if (sink >= 0)
                    written = writeAll(sink, buf.data(), size_t(n)) && written;
            }
        }
        if (sink >= 0)
            ::close(sink);
        close(s);
        timespec cpu{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
        readerCpu = cpu.tv_sec + cpu.tv_nsec / 1e9;
    });
    const int c = socket(AF_INET, SOCK_STREAM, 0);
    connect(c, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
    std::vector<char> block(522240 + 52, 'r');   // a download frame's size
    QElapsedTimer t;
    t.start();
    const double cpuBefore = cpuSeconds();
    const qint64 total = mib << 20;
    qint64 sent = 0;
    while (sent < total) {
        const ssize_t n = write(c, block.data(), std::min<qint64>(block.size(), total - sent));
        if (n <= 0)
            break;
        sent += n;
    }
    close(c);
    reader.join();
    const double sec = t.elapsed() / 1000.0;
    const double cpu = cpuSeconds() - cpuBefore;
    if (sink >= 0)
        QFile::remove(intoFile);
    out << (hashBeside ? "raw loopback copy into a file, SHA-1 beside it: " : sink >= 0 ? "raw loopback copy into a file: " : "raw loopback copy: ") << mib << " MiB in " << sec << " s = " << (mib / sec) << " MiB/s, CPU "
        << cpu << " s (" << (cpu * 1000 / mib) << " ms/MiB; the receiver's thread " << (readerCpu * 1000 / mib) << ")\n";
    if (rate)
        *rate = mib / sec;
    if (cpuMsPerMiB)
        *cpuMsPerMiB = cpu * 1000 / mib;
    close(listener);
    return received == total && written ? 0 : 1;
}

int upload(qint64 mib)
{
    TransferRig rig(1);
    if (!rig.start()) {
        out << rig.why() << "\n";
        return 1;
    }
    const qint64 id = 424242;
    const QString path = rig.localDir() + QStringLiteral("/src/big.max");
    writeBig(path, mib);
    // Packing, timed on its own (the road reuses the archive).
    FileUploadMsg_c msg;
    msg.localpath = path;
    msg.uploadFileId = id;
    msg.zipPath = GetFileZipThread::zipPathFor(TransferRig::kFarm, id);
    QElapsedTimer t;
    t.start();
    GetFileZipThread pack(msg, 0, nullptr);
    QSignalSpy packed(&pack, &GetFileZipThread::signalGetFileZip);
    pack.start();
    waitFor([&] { return packed.count() > 0; }, 3600);
    pack.wait();
    const double packSec = t.elapsed() / 1000.0;
    const qint64 zipSize = QFileInfo(msg.zipPath).size();

    rig.store().setForgetChunkFrames(true);
    QElapsedTimer first;
    double firstAt = -1, lastAt = 0;
    t.restart();
    QObject::connect(&rig.farm().upload(), &FarmServer::frameReceived, [&](const ReceivedFrame &f) {
        if (f.cmd != 1107)
            return;
        if (firstAt < 0)
            firstAt = t.elapsed() / 1000.0;
        lastAt = t.elapsed() / 1000.0;
    });
    QElapsedTimer check;
    double checkAt = 0;
    QObject::connect(&rig.store(), &FarmFileStore::uploadChecked, [&] { checkAt = t.elapsed() / 1000.0; });
    rig.queueProjectUpload(path, id);
    rig.goOnline();
    const bool ok = waitFor([&] { return rig.storedUpload(id, 1).status == 4; }, 3600);
    const double total = t.elapsed() / 1000.0;
    const double zipMiB = zipSize / 1048576.0;
    out << "upload " << mib << " MiB (archive " << zipMiB << " MiB): " << (ok ? "complete" : "NOT COMPLETE") << "\n";
    out << "  packing (zip writer): " << packSec << " s\n";
    out << "  hashing + ask + chunks: first chunk at " << firstAt << " s, last at " << lastAt << " s; chunks "
        << (zipMiB / (lastAt - firstAt)) << " MiB/s\n";
    out << "  farm's end check (unpack + SHA-1) done at " << checkAt << " s; record complete at " << total << " s\n";
    out << "  peak RSS " << peakRssMiB() << " MiB\n";
    return ok ? 0 : 1;
}

// What one download cost: its rate, the CPU of the farm and the client per MiB, and the part of
// it that is the farm's own reading of the file it sends (the references' senders send from
// memory and do not pay it).
struct DownloadFigures
{
    double rate = 0;
    double cpuMsPerMiB = 0;
    double farmReadMsPerMiB = 0;
};

int download(qint64 mib, DownloadFigures *figures = nullptr)
{
    TransferRig rig(1);
    rig.runFarmOnThread();   // as the farm would run in its own process
    if (!rig.start()) {
        out << rig.why() << "\n";
        return 1;
    }
    const QString source = rig.serverDir() + QStringLiteral("/offer/big");
    writeBig(source, mib);
    QElapsedTimer t;
    t.start();
    rig.onFarm([&] { rig.store().addDownloadFile(77, source); });
    const double serverHash = t.elapsed() / 1000.0;
    const QString local = rig.localDir() + QStringLiteral("/res/big.exr");
    std::atomic<qint64> firstAtUs{-1};
    QObject::connect(&rig.store(), &FarmFileStore::downloadStreamed, &rig.store(), [&] {
        qint64 none = -1;
        firstAtUs.compare_exchange_strong(none, t.nsecsElapsed() / 1000);
    }, Qt::DirectConnection);
    double endAt = -1;
    double total = -1;
    double cpuAtEnd = 0;
    std::map<QString, qint64> threadsAtEnd;
    QObject::connect(rig.recvDownload(), &RecvProcess_FileDownload::signalStartNextDownload, [&] {
        if (endAt < 0) {
            endAt = t.elapsed() / 1000.0;
            cpuAtEnd = cpuSeconds();
            threadsAtEnd = threadCpuNs();
        }
    });
    QObject::connect(rig.recvDownload(), &RecvProcess_FileDownload::signalDownloadSuccess, [&] {
        if (total < 0)
            total = t.elapsed() / 1000.0;
    });
    const std::map<QString, qint64> threadsBefore = threadCpuNs();
    const qint64 readNsBefore = rig.store().streamReadCpuNs();
    t.restart();
    const double cpuBefore = cpuSeconds();
    rig.queueDownload(77, local);
    rig.goOnline();
    waitFor([&] { return endAt >= 0; }, 3600);
    const bool ok = waitFor([&] { return total >= 0; }, 3600);
    const double firstAt = firstAtUs.load() / 1e6;
    out << "download " << mib << " MiB: " << (ok && QFileInfo(local).size() == (mib << 20) ? "complete" : "NOT COMPLETE") << "\n";
    out << "  (farm on its own thread hashed its copy in " << serverHash << " s)\n";
    out << "  first chunk at " << firstAt << " s, end of file at " << endAt << " s: " << (mib / (endAt - firstAt)) << " MiB/s\n";
    out << "  CPU of the farm and the client up to the end of file " << (cpuAtEnd - cpuBefore) << " s ("
        << ((cpuAtEnd - cpuBefore) * 1000 / mib) << " ms/MiB)\n";
    // The file was written and hashed by the farm just before: its reads come from the page cache.
    const double farmReadMs = (rig.store().streamReadCpuNs() - readNsBefore) / 1e6;
    out << "  of it the farm's reading of the file it sends: " << (farmReadMs / 1000) << " s (" << (farmReadMs / mib)
        << " ms/MiB); without it " << ((cpuAtEnd - cpuBefore) * 1000 / mib - farmReadMs / mib) << " ms/MiB\n";
    out << "  by thread (ms/MiB):";
    for (const auto &entry : threadsAtEnd) {
        const auto before = threadsBefore.find(entry.first);
        const qint64 ns = entry.second - (before == threadsBefore.end() ? 0 : before->second);
        if (ns >= 1000000)
            out << " " << entry.first << " " << (ns / 1e6 / mib) << ";";
    }
    out << "\n";
    if (figures) {
        figures->rate = mib / (endAt - firstAt);
        figures->cpuMsPerMiB = (cpuAtEnd - cpuBefore) * 1000 / mib;
        figures->farmReadMsPerMiB = farmReadMs / mib;
    }
    out << "  hash check and rename done at " << total << " s\n";
    out << "  peak RSS " << peakRssMiB() << " MiB\n";
    return ok ? 0 : 1;
}

using benchutil::median;

// Ours and its references alternated, so that all meet the same load: the raw copy into a file
// with SHA-1 beside it (what a download that checks its file reaches at best: the goal's
// reference) and the raw copy into a file alone.
int downCompare(qint64 mib, int runs)
{
    std::vector<double> ours, reference, plain, oursCpu, referenceCpu, farmRead;
    int failed = 0;
    for (int r = 0; r < runs; ++r) {
        double rate = 0;
        double cpu = 0;
        QTemporaryDir dir;
        failed += raw(mib, dir.filePath(QStringLiteral("rawsha.bin")), &rate, true, &cpu);
        reference.push_back(rate);
        referenceCpu.push_back(cpu);
        DownloadFigures figures;
        failed += download(mib, &figures);
        ours.push_back(figures.rate);
        oursCpu.push_back(figures.cpuMsPerMiB);
        farmRead.push_back(figures.farmReadMsPerMiB);
        failed += raw(mib, dir.filePath(QStringLiteral("raw.bin")), &rate);
        plain.push_back(rate);
    }
    // The references hold at most 8 MiB of buffers, well under the download's own peak.
    const long peak = peakRssMiB();
    const double ratio = median(ours) / median(reference);
    out << "raw copy into a file " << median(plain) << " MiB/s; with SHA-1 beside it " << median(reference) << " MiB/s = "
        << (median(reference) / median(plain)) << " of it\n";
    out << "download into a file " << median(ours) << " MiB/s (medians of " << runs << "): " << ratio
        << " of the copy with SHA-1 beside it; goal >= 0.9 " << (ratio >= 0.9 ? "met" : "MISSED") << "; "
        << (median(ours) / median(plain)) << " of the plain copy; peak RSS " << peak << " MiB\n";
    // The CPU side by side: the farm's reading of the file it sends is ours alone.
    const double withoutRead = median(oursCpu) - median(farmRead);
    out << "CPU per MiB (medians): download " << median(oursCpu) << " ms, of it the farm's reading of the file "
        << median(farmRead) << " ms, without it " << withoutRead << " ms; the copy with SHA-1 beside it "
        << median(referenceCpu) << " ms (" << (median(referenceCpu) / median(oursCpu)) << " of ours, "
        << (median(referenceCpu) / withoutRead) << " of ours without the farm's reading)\n";
    return failed ? 1 : 0;
}

int many(int count, int kib)
{
    TransferRig rig(1);
    rig.runFarmOnThread();   // as the farm would run in its own process
    if (!rig.start()) {
        out << rig.why() << "\n";
        return 1;
    }
    rig.sendDownload()->setTickInterval(1000);   // the real scheduler tick
    for (int i = 0; i < count; ++i) {
        const QString source = rig.serverDir() + QStringLiteral("/offer/f%1").arg(i);
        TransferRig::writeFile(source, TransferRig::pattern(kib * 1024, i));
        rig.onFarm([&] { rig.store().addDownloadFile(1000 + i, source); });
    }
    QSignalSpy success(rig.recvDownload(), &RecvProcess_FileDownload::signalDownloadSuccess);
    for (int i = 0; i < count; ++i)
        rig.queueDownload(1000 + i, rig.localDir() + QStringLiteral("/res/f%1.exr").arg(i));
    QElapsedTimer t;
    t.start();
    rig.goOnline();
    const bool ok = waitFor([&] { return success.count() >= count; }, 3600);
    const double sec = t.elapsed() / 1000.0;
    out << count << " files of " << kib << " KiB: " << success.count() << " done in " << sec << " s = " << (success.count() / sec)
        << " files/s" << (ok ? "" : " (NOT ALL)") << "\n";
    return ok ? 0 : 1;
}

int manyUp(int count, int kib)
{
    TransferRig rig(3);
    rig.runFarmOnThread();
    if (!rig.start()) {
        out << rig.why() << "\n";
        return 1;
    }
    rig.scheduler()->setTickInterval(1000);   // the real scheduler tick
    QList<qint64> ids;
    for (int i = 0; i < count; ++i) {
        const QString path = rig.localDir() + QStringLiteral("/src/s%1.max").arg(i);
        TransferRig::writeFile(path, TransferRig::pattern(kib * 1024, i));
        ids.append(50000 + i);
        rig.queueProjectUpload(path, ids.last());
    }
    int done = 0;
    // Counted on this thread: the farm's store lives on the farm's.
    QObject::connect(&rig.store(), &FarmFileStore::uploadChecked, QCoreApplication::instance(), [&](qint64, int, int state) {
        if (state == proto::state::kCheckPassedOffline)
            ++done;
    });
    QElapsedTimer t;
    t.start();
    rig.goOnline();
    // A stored row that is complete stays so: each look reads on from the first one that was not.
    int firstOpen = 0;
    const bool ok = waitFor([&] {
        if (done < count)
            return false;
        while (firstOpen < ids.size() && rig.storedUpload(ids.at(firstOpen), 1).status == 4)
            ++firstOpen;
        return firstOpen == ids.size();
    }, 3600);
    const double sec = t.elapsed() / 1000.0;
    out << count << " files of " << kib << " KiB up over three links: " << done << " checked by the farm, "
        << (ok ? "all complete" : "NOT ALL COMPLETE") << " in " << sec << " s = " << (done / sec) << " files/s\n";
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    qputenv("QT_LOGGING_RULES", "*.debug=false");
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &msg) {
        if (type >= QtWarningMsg && !msg.contains(QStringLiteral("outputLog")))
            fprintf(stderr, "%s\n", qPrintable(msg));
    });
    const QString mode = argc > 1 ? QString::fromLatin1(argv[1]) : QStringLiteral("raw");
    const qint64 a = argc > 2 ? QByteArray(argv[2]).toLongLong() : 1024;
    if (mode == QLatin1String("raw"))
        return raw(a);
    if (mode == QLatin1String("rawfile")) {
        QTemporaryDir dir;
        return raw(a, dir.filePath(QStringLiteral("raw.bin")));
    }
    if (mode == QLatin1String("rawfilesha")) {
        QTemporaryDir dir;
        return raw(a, dir.filePath(QStringLiteral("raw.bin")), nullptr, true);
    }
    if (mode == QLatin1String("downcompare"))
        return downCompare(a, argc > 3 ? qMax(1, atoi(argv[3])) : 3);
    if (mode == QLatin1String("upload"))
        return upload(a);
    if (mode == QLatin1String("download"))
        return download(a);
    if (mode == QLatin1String("manyup"))
        return manyUp(static_cast<int>(argc > 2 ? a : 1000), argc > 3 ? atoi(argv[3]) : 10);
    if (mode == QLatin1String("many"))
        return many(static_cast<int>(argc > 2 ? a : 1000), argc > 3 ? atoi(argv[3]) : 10);
    return 2;
}
