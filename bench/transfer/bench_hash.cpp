// Hashing a large file: the streamed SHA-1 of the hashing threads beside sha1sum on the same
// file, with the peak memory of this process (constant: one read buffer).
//   bench_transfer_hash [size in MiB, default 2048] [folder, default the system temp folder]

#include "FileHasher.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <sys/resource.h>

static long peakRssKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const qint64 mib = argc > 1 ? QByteArray(argv[1]).toLongLong() : 2048;
    QTemporaryDir dir(argc > 2 ? QString::fromLocal8Bit(argv[2]) + QStringLiteral("/hash-XXXXXX") : QDir::tempPath() + QStringLiteral("/hash-XXXXXX"));
    QTextStream out(stdout);
    const QString path = dir.filePath(QStringLiteral("big.bin"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        QByteArray block(1 << 20, Qt::Uninitialized);
        quint32 x = 12345;
        for (qint64 i = 0; i < mib; ++i) {
            for (int j = 0; j < block.size(); j += 4) {
                x = x * 1664525u + 1013904223u;
                memcpy(block.data() + j, &x, 4);
            }
            if (f.write(block) != block.size())
                return 1;
        }
    }
    const long rssBefore = peakRssKiB();
    // Warm the page cache for both readers alike.
    QProcess warm;
    warm.setStandardOutputFile(QProcess::nullDevice());
    warm.start(QStringLiteral("cat"), {path});
    warm.waitForFinished(-1);

    QElapsedTimer t;
    t.start();
    const FileHasher::Outcome ours = FileHasher::sha1OfFile(path);
    const double oursSec = t.elapsed() / 1000.0;

    t.restart();
    QProcess sha1sum;
    sha1sum.start(QStringLiteral("sha1sum"), {path});
    sha1sum.waitForFinished(-1);
    const double theirsSec = t.elapsed() / 1000.0;
    const QByteArray theirs = sha1sum.readAllStandardOutput().left(40);

    out << "file: " << mib << " MiB\n";
    out << "FileHasher: " << oursSec << " s, " << (mib / oursSec) << " MiB/s, digest " << ours.hex << "\n";
    out << "sha1sum:    " << theirsSec << " s, " << (mib / theirsSec) << " MiB/s, digest " << theirs << "\n";
    out << "speed ratio (ours / sha1sum): " << (theirsSec / oursSec) << "\n";
    out << "peak RSS before hashing: " << rssBefore << " KiB, after: " << peakRssKiB() << " KiB\n";
    out << (ours.hex == theirs ? "digests agree\n" : "DIGESTS DIFFER\n");
    return ours.hex == theirs ? 0 : 2;
}
