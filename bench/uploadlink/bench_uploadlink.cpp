// One upload link sending a packed file of 1 GiB (page-cached) the way the client does: the link on
// its own thread with the upload worker beside it, the chunks read and check-valued ahead on the
// file-worker pool, into
//   - a receiver that only counts bytes, and
//   - the local farm server's upload server (chunks checked and written to disk; its end check
//     is skipped: the link's speed is measured),
// each run beside a raw loopback copy of the same bytes in the same write sizes, and (for the
// farm) beside the same copy whose receiver writes what it reads into a file, so that the page
// cache is paid on both sides.
//   bench_uploadlink [MiB, default 1024] [runs, default 3] [both | counter | farm, default both]

#include "FarmServer.h"
#include "FileHandlers.h"
#include "IOByTcp_Upload.h"
#include "PackageHead.h"
#include "SendOneFile.h"
#include "TransferRecords.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QTimer>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

QTextStream out(stdout);
constexpr qint64 kFileId = 5150;
constexpr int kFarm = 1;
constexpr qint64 kWaitMs = 600000;   // the longest any one transfer may take

double mibPerSecond(qint64 bytes, qint64 ms)
{
    return ms > 0 ? (double(bytes) / 1048576.0) / (double(ms) / 1000.0) : 0;
}

// Wakes the waiting main thread once, without it polling beside the threads it measures.
class Finish
{
public:
    void set()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_done = true;
        m_cv.notify_all();
    }
    bool waitMs(qint64 ms)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cv.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_done; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_done = false;
};

// A loopback listener whose reader thread only counts what arrives (or, given a file, writes it
// there with write(2) as it comes), and says when the given number of bytes is in.
class CountingReceiver
{
public:
    explicit CountingReceiver(qint64 expected, const QString &intoFile = QString()) : m_expected(expected)
    {
        if (!intoFile.isEmpty())
            m_file = ::open(QFile::encodeName(intoFile).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        m_listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_listener, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
        listen(m_listener, 1);
        socklen_t len = sizeof addr;
        getsockname(m_listener, reinterpret_cast<sockaddr *>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        m_reader = std::thread([this] {
            pthread_setname_np(pthread_self(), "bench-count");
            const int s = accept(m_listener, nullptr, nullptr);
            std::vector<char> buf(1 << 20);
            ssize_t n;
            bool told = false;
            while (s >= 0 && (n = read(s, buf.data(), buf.size())) > 0) {
                if (m_file >= 0 && !writeAll(m_file, buf.data(), n))
                    break;   // counted short: the run fails
                m_received += n;
                if (!told && m_received.load() >= m_expected) {
                    told = true;
                    m_all.set();
                }
            }
            if (s >= 0)
                close(s);
            m_all.set();   // the sender hung up: the waiter looks at the count
        });
    }
    ~CountingReceiver()
    {
        shutdown(m_listener, SHUT_RDWR);
        if (m_reader.joinable())
            m_reader.join();
        close(m_listener);
        if (m_file >= 0)
            close(m_file);
    }
    bool fileOpen() const { return m_file >= 0; }
    quint16 port() const { return m_port; }
    qint64 received() const { return m_received.load(); }
    // True once every expected byte is in, within ms.
    bool waitAll(qint64 ms) { return m_all.waitMs(ms) && received() >= m_expected; }

private:
    static bool writeAll(int fd, const char *p, ssize_t n)
    {
        while (n > 0) {
            const ssize_t w = ::write(fd, p, static_cast<size_t>(n));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                return false;
            p += w;
            n -= w;
        }
        return true;
    }

    const qint64 m_expected;
    int m_file = -1;
    int m_listener = -1;
    quint16 m_port = 0;
    std::thread m_reader;
    std::atomic<qint64> m_received{0};
    Finish m_all;
};

// The same bytes through a plain loopback socket, the writer as fast as the socket takes them;
// with a file, the receiver writes them into it (a fresh file, as the farm's is).
qint64 rawCopyMs(qint64 total, qint64 writeSize, const QString &intoFile = QString())
{
    CountingReceiver receiver(total, intoFile);
    if (!intoFile.isEmpty() && !receiver.fileOpen())
        return -1;
    const int c = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(receiver.port());
    ::connect(c, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
    std::vector<char> block(static_cast<size_t>(writeSize), 'r');
    QElapsedTimer t;
    t.start();
    qint64 sent = 0;
    while (sent < total) {
        const ssize_t n = write(c, block.data(), static_cast<size_t>(std::min<qint64>(writeSize, total - sent)));
        if (n <= 0)
            break;
        sent += n;
    }
    close(c);
    if (sent < total || !receiver.waitAll(kWaitMs))
        return -1;
    return t.elapsed();
}

void writePacked(const QString &path, qint64 mib)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    QByteArray block(1 << 20, Qt::Uninitialized);
    quint32 x = 7;
    for (qint64 i = 0; i < mib; ++i) {
        for (int j = 0; j < block.size(); j += 4) {
            x = x * 1664525u + 1013904223u;
            memcpy(block.data() + j, &x, 4);
        }
        f.write(block);
    }
}

struct Threads
{
    QThread linkThread;
    IOByTcp_Upload *link = nullptr;
    SendOneFile *worker = nullptr;
    ~Threads()
    {
        QMetaObject::invokeMethod(link, [w = worker, l = link] {
            delete w;
            delete l;
        }, Qt::BlockingQueuedConnection);
        linkThread.quit();
        linkThread.wait();
    }
};

// Sends the file on one link to the port; returns the milliseconds from the first request until
// waitDone says all is in, -1 when it never does.
qint64 sendFile(const QString &zip, quint16 port, const std::function<bool(qint64)> &waitDone)
{
    Threads t;
    t.linkThread.setObjectName(QStringLiteral("bench-link"));
    t.linkThread.start();
    // Both are made on the link's thread, as the client makes them.
    QObject linkHome;
    linkHome.moveToThread(&t.linkThread);
    QMetaObject::invokeMethod(&linkHome, [&t] { t.link = new IOByTcp_Upload(kFarm, FARM_LINK_UPLOAD, 0); }, Qt::BlockingQueuedConnection);
    FileUploadMsg_c msg;
    msg.uploadFileId = kFileId;
    msg.numtype = 1;
    msg.farmId = kFarm;
    msg.localId = 1;
    msg.filename = QStringLiteral("big.max");
    msg.zipPath = zip;
    QMetaObject::invokeMethod(&linkHome, [&] { t.worker = new SendOneFile(msg, 1, 0, msg.filename, t.link); }, Qt::BlockingQueuedConnection);
    Finish connected;
    QObject::connect(t.link, &IOByTcp::signalConnectedToServer, t.link, [&] { connected.set(); });
    QMetaObject::invokeMethod(t.link, [&] { t.link->slotStartConnect(QHostAddress::LocalHost, port, kFarm, 0, FARM_LINK_UPLOAD); });
    if (!connected.waitMs(5000))
        return -1;
    QElapsedTimer timer;
    timer.start();
    QMetaObject::invokeMethod(t.worker, [&] { t.worker->slotSendFile(kFileId, 1, kFarm, 0); });
    if (!waitDone(kWaitMs))
        return -1;
    return timer.elapsed();
}

// The farm's upload server on a thread of its own, as the farm is another process.
class FarmThread : public QThread
{
public:
    FarmThread(const QString &folder, qint64 total) : m_folder(folder), m_total(total) { setObjectName(QStringLiteral("bench-farm")); }
    void run() override
    {
        FarmServer server(FarmRole::Upload);
        FarmFileStore store(m_folder);
        store.setForgetChunkFrames(true);
        store.setSkipEndCheck(true);
        store.install(server);
        store.seedPartialUpload(kFileId, 1, QByteArray());   // the ask was answered: start at 0
        // The store tells when it holds the whole file (its end check skipped): nothing polls it.
        QObject::connect(&store, &FarmFileStore::uploadChecked, [&](qint64 fileId, int kind, int) {
            held = store.uploadedBytes(fileId, kind);
            if (held.load() >= m_total)
                all.set();
        });
        port = server.listen(0) ? server.serverPort() : 0;
        ready.set();
        exec();
    }
    Finish ready;
    Finish all;
    std::atomic<quint16> port{0};
    std::atomic<qint64> held{0};

private:
    QString m_folder;
    const qint64 m_total;
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});   // no log lines
    registerPackageMetaTypes();
    registerTransferRecordMetaTypes();
    const qint64 mib = argc > 1 ? QByteArray(argv[1]).toLongLong() : 1024;
    const int runs = argc > 2 ? atoi(argv[2]) : 3;
    const QByteArray only = argc > 3 ? QByteArray(argv[3]) : QByteArray("both");
    const bool intoCounter = only != "farm", intoFarm = only != "counter";
    QTemporaryDir dir;
    const QString zip = dir.filePath(QStringLiteral("big.zip"));
    writePacked(zip, mib);
    const qint64 total = mib << 20;
    const qint64 chunk = IOByTcp::kPackageSize;
    const qint64 chunks = (total + chunk - 1) / chunk;
    const qint64 wire = total + chunks * IOByTcp_Upload::kChunkHeaderSize;
    out << "file " << mib << " MiB, " << chunks << " chunks, " << wire << " bytes on the wire\n";

    int failures = 0;
    std::vector<double> countRatios, farmRatios, farmFileRatios;
    for (int run = 1; run <= runs; ++run) {
        const qint64 rawMs = rawCopyMs(wire, chunk + IOByTcp_Upload::kChunkHeaderSize);
        qint64 countMs = 0, farmMs = 0, fileMs = 0, fileMs2 = 0;
        // Into a file before and after the farm, as the raw copy brackets the link: the page
        // cache's writeback of earlier runs falls on both alike.
        const auto copyIntoFile = [&] {
            QTemporaryDir copyDir;
            return rawCopyMs(wire, chunk + IOByTcp_Upload::kChunkHeaderSize, copyDir.filePath(QStringLiteral("copy.bin")));
        };
        if (intoCounter) {
            CountingReceiver counter(wire);
            countMs = sendFile(zip, counter.port(), [&](qint64 ms) { return counter.waitAll(ms); });
        }
        const qint64 rawMs2 = rawCopyMs(wire, chunk + IOByTcp_Upload::kChunkHeaderSize);
        if (intoFarm) {
            fileMs = copyIntoFile();
            QTemporaryDir farmDir;
            FarmThread farm(farmDir.path(), total);
            farm.start();
            farmMs = farm.ready.waitMs(5000) && farm.port > 0
                         ? sendFile(zip, farm.port, [&](qint64 ms) { return farm.all.waitMs(ms) && farm.held.load() >= total; })
                         : -1;
            farm.quit();
            farm.wait();
            fileMs2 = copyIntoFile();
        }

        const double raw = mibPerSecond(total, (rawMs + rawMs2) / 2);
        const double count = countMs > 0 ? mibPerSecond(total, countMs) : 0;
        const double farmRate = farmMs > 0 ? mibPerSecond(total, farmMs) : 0;
        const double fileRate = fileMs > 0 && fileMs2 > 0 ? mibPerSecond(total, (fileMs + fileMs2) / 2) : 0;
        out << "run " << run << ": raw loopback copy " << rawMs << " / " << rawMs2 << " ms = " << QString::number(raw, 'f', 0)
            << " MiB/s; upload link into a counter " << countMs << " ms = " << QString::number(count, 'f', 0) << " MiB/s (ratio "
            << QString::number(count / raw, 'f', 2) << ")";
        if (intoFarm)
            out << "; raw copy into a file " << fileMs << " / " << fileMs2 << " ms = " << QString::number(fileRate, 'f', 0)
                << " MiB/s; into the local farm server " << farmMs << " ms = " << QString::number(farmRate, 'f', 0)
                << " MiB/s (ratio " << QString::number(farmRate / raw, 'f', 2) << " to the raw copy, "
                << QString::number(fileRate > 0 ? farmRate / fileRate : 0, 'f', 2) << " to the copy into a file)";
        out << "\n";
        out.flush();
        if (intoCounter && countMs > 0)
            countRatios.push_back(count / raw);
        if (intoFarm && farmMs > 0 && fileRate > 0) {
            farmRatios.push_back(farmRate / raw);
            farmFileRatios.push_back(farmRate / fileRate);
        }
        if (rawMs < 0 || rawMs2 < 0 || countMs < 0 || farmMs < 0 || fileMs < 0 || fileMs2 < 0)
            ++failures;
    }
    const auto median = [](std::vector<double> v) {
        if (v.empty())
            return 0.0;
        std::sort(v.begin(), v.end());
        return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    };
    out << "medians of " << runs << " runs: into a counter / raw copy " << QString::number(median(countRatios), 'f', 2)
        << "; into the farm / raw copy " << QString::number(median(farmRatios), 'f', 2) << ", / raw copy into a file "
        << QString::number(median(farmFileRatios), 'f', 2) << "\n";
    return failures ? 1 : 0;
}
