// Updater benchmarks, each beside its reference in the same run:
//   compare [files] [MB total]   the comparison pass over an install folder whose every file is
//                                current (default 2000 files, 2000 MB), beside `xargs sha1sum`
//   download [MB]                one file from the local farm server's update pages (default 500),
//                                time and peak memory, beside `curl -o` from the same server
// Everything stays on 127.0.0.1; files live in a temporary folder that is removed afterwards.

#include "FarmHttpServer.h"
#include "ProcessUpdateSystem.h"
#include "QtUpdateNetwork.h"
#include "UpdateRun.h"
#include "UpdateSite.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

namespace {

// Times a real update run against a shell command doing comparable work and prints both with their
// ratio. Each benchmark writes its own files, starts a Server in this process, drives one
// UpdateRun to its end and then runs the reference. Server and updater are driven from the main
// thread, so waiting is done in a nested event loop; a blocking wait would leave requests
// unanswered. Mind the two meanings of -1: from runUpdate it is success, from timeCommand it is
// failure.
QTextStream out(stdout);

// Peak resident memory of this process so far, in KiB.
long peakKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray &line : status.readAll().split('\n')) {
        // A line such as "VmHWM:   20480 kB" loses its six-character key, is trimmed and cut at
        // the space, giving 20480.
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    // Reached when no such line was read; download() divides by 1024 in integers, so this would
    // print as 0 MB.
    return -1;
}

// Fills a new file with a repeating pattern and returns the SHA-1 of exactly those bytes as
// lowercase hex, so the caller need not read the file back. A size of 0 leaves an empty file and
// the hash of no data.
QByteArray writeFile(const QString &path, qint64 size, quint32 seed)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    QCryptographicHash hash(QCryptographicHash::Sha1);
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (int i = 0; i < block.size(); ++i)
        block[i] = char((i * 131 + seed) & 0xFF);
    for (qint64 done = 0; done < size;) {
        // The last block may be short: 2.5 MiB goes out as 1 MiB, 1 MiB and 0.5 MiB.
        const int n = int(qMin<qint64>(block.size(), size - done));
        f.write(block.constData(), n);
        hash.addData(block.constData(), n);
        done += n;
        block[0] = char(done ^ seed);
    }
    return hash.result().toHex();
}

// One whole update run on this thread; returns the failure code or -1.
int runUpdate(const UpdateConfig &config)
{
    UpdatePorts ports;
    ports.network = std::make_unique<QtUpdateNetwork>(config.transferTimeoutMs);
    ports.system = std::make_unique<ProcessUpdateSystem>();
    UpdateRun run(config, std::move(ports));
    // Stays -1 unless failedAndQuit delivers a code; that signal only records it, and the loop is
    // left on ended.
    int error = -1;
    QObject::connect(&run, &UpdateRun::failedAndQuit, [&](int e) { error = e; });
    QEventLoop loop;
    QObject::connect(&run, &UpdateRun::ended, &loop, &QEventLoop::quit);
    // Queued so that the run starts inside loop.exec(). Called directly, an ended emitted before
    // exec() would be lost and the loop would go on waiting.
    QMetaObject::invokeMethod(&run, &UpdateRun::doUpdate, Qt::QueuedConnection);
    loop.exec();
    return error;
}

// Returns the wall time in seconds, shell start included, or -1 after printing the command's error
// output.
double timeCommand(const QString &shell)
{
    QElapsedTimer t;
    t.start();
    QProcess p;
    QEventLoop loop; // the server answering the reference lives on this thread
    QObject::connect(&p, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), &loop, &QEventLoop::quit);
    p.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), shell});
    loop.exec();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        out << "reference failed: " << shell << '\n' << p.readAllStandardError() << '\n';
        return -1;
    }
    return t.elapsed() / 1000.0;
}

// The HTTP side of the local farm, served by the same event loop (one thread, as in the tests).
struct Server
{
    FarmHttpServer http;
    // Must stay declared after http: it is constructed from it, and members are built in
    // declaration order and destroyed in reverse.
    UpdateSite site{http};
    quint16 port = 0;

    explicit Server(const QString &release, const QByteArray &list = QByteArray())
    {
        site.setReleaseFolder(release);
        if (!list.isEmpty())
            site.setList(list);
        // Port 0 lets the system pick a free port, so the number can only be read after listening.
        http.listen(0);
        port = http.serverPort();
    }
};

int compare(int files, qint64 totalMb)
{
    QTemporaryDir dir;
    const QString install = dir.path() + QStringLiteral("/install");
    // Integer division drops the remainder, and files must not be 0. The defaults give 2000 *
    // 1048576 / 2000 = 1048576 bytes a file.
    const qint64 size = totalMb * 1024 * 1024 / files;
    QByteArray list = "<release version=\"bench\"><files>";
    for (int i = 0; i < files; ++i) {
        const QString folder = QStringLiteral("/d%1").arg(i % 20);
        const QString name = QStringLiteral("f%1.bin").arg(i);
        // The hash of what was just written goes into the list, which is what makes each file
        // count as current. Writing also warms the page cache before either side is timed.
        const QByteArray hash = writeFile(install + folder + QLatin1Char('/') + name, size, quint32(i));
        list += "<f name=\"" + name.toUtf8() + "\" path=\"" + folder.toUtf8() + "\" hashCode=\"" + hash + "\"/>";
    }
    list += "</files></release>";
    Server server(dir.path() + QStringLiteral("/release"), list);
    UpdateConfig config;
    config.version = QStringLiteral("bench");
    config.baseUrl = QStringLiteral("http://127.0.0.1:%1/").arg(server.port);
    config.currentDir = install;
    config.clientExe = QStringLiteral("/bin/true"); // nothing to restart
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});

    QElapsedTimer t;
    t.start();
    const int error = runUpdate(config);
    const double ours = t.elapsed() / 1000.0;
    const double ref = timeCommand(QStringLiteral("cd '%1' && find . -type f -print0 | xargs -0 sha1sum > /dev/null").arg(install));
    out << "comparison pass: " << files << " files, " << totalMb << " MB (page cache warm for both)\n";
    out << "  updater (whole run, every file current): " << ours << " s" << (error == -1 ? "" : " FAILED") << '\n';
    out << "  xargs sha1sum:                           " << ref << " s\n";
    out << "  ratio updater / sha1sum:                 " << ours / ref << '\n';
    return error == -1 && ref >= 0 ? 0 : 1;
}

int download(qint64 mb)
{
    QTemporaryDir dir;
    const QString release = dir.path() + QStringLiteral("/release");
    writeFile(release + QStringLiteral("/files/big.bin"), mb * 1024 * 1024, 7);
    const QString install = dir.path() + QStringLiteral("/install");
    // Left empty, so big.bin is absent and has to be downloaded.
    QDir().mkpath(install);
    Server server(release);
    UpdateConfig config;
    config.version = QStringLiteral("bench");
    config.baseUrl = QStringLiteral("http://127.0.0.1:%1/").arg(server.port);
    config.currentDir = install;
    config.clientExe = QStringLiteral("/bin/true");
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});

    // The peak is a high-water mark, so this figure already includes writing the big file. The
    // server lives in this process too, and its memory counts in both readings.
    const long before = peakKiB();
    QElapsedTimer t;
    t.start();
    const int error = runUpdate(config);
    const double ours = t.elapsed() / 1000.0;
    const long peak = peakKiB();
    const QString url = QStringLiteral("http://127.0.0.1:%1/getVersionStream.htm?path=files//big.bin&version=bench").arg(server.port);
    // GNU time writes curl's peak resident size in KiB to curl.mem. The two-argument arg() fills
    // both %1 and the %2 in one pass and leaves %M alone, as it is no numbered marker.
    const double ref = timeCommand(QStringLiteral("/usr/bin/time -f '%M' -o '%1/curl.mem' curl -s -o '%1/curl.bin' '%2'")
                                       .arg(dir.path(), url));
    QFile mem(dir.path() + QStringLiteral("/curl.mem"));
    mem.open(QIODevice::ReadOnly);
    out << "download of " << mb << " MB from the local farm server (list fetch, download, hash check, put in place):\n";
    out << "  updater: " << ours << " s, " << (mb / ours) << " MB/s" << (error == -1 ? "" : " FAILED") << '\n';
    out << "  peak memory of the benchmark process: before " << before / 1024 << " MB, after " << peak / 1024 << " MB\n";
    out << "  curl -o: " << ref << " s, " << (mb / ref) << " MB/s, peak " << mem.readAll().trimmed().toLong() / 1024 << " MB\n";
    out << "  ratio updater / curl (time): " << ours / ref << '\n';
    return error == -1 && ref >= 0 ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString mode = args.value(1, QStringLiteral("compare"));
    // Exit code: 0 when both sides ran, 1 when either failed, 2 for an unknown mode. A slow ratio
    // does not change it.
    int rc = 0;
    if (mode == QLatin1String("compare"))
        rc = compare(args.value(2, QStringLiteral("2000")).toInt(), args.value(3, QStringLiteral("2000")).toLongLong());
    else if (mode == QLatin1String("download"))
        rc = download(args.value(2, QStringLiteral("500")).toLongLong());
    else
        rc = 2;
    out.flush();
    return rc;
}
