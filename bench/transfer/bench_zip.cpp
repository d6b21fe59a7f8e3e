// Packing an upload file: the built-in zip writer beside 7za on the same file, in the same run.
//   bench_transfer_zip [size in MiB, default 1024] [runs, default 3] [folder, default the temp folder]
//     text-like data against `7za a -tzip -mx=1`, random data against `7za a -tzip -mx=0` (store);
//     the last archive of each is then tested by `7za t` and `unzip -t`
//   bench_transfer_zip --sparse [size in MiB, default 5120] [folder]
//     a sparse file (zip64), timed, then checked by `7za t` and `unzip -t`

#include "ZipWriter.h"

#include "BenchFigures.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Makes a source file, packs it with the zip writer and hands the resulting archive to the outside
// readers. The comparison also times 7za on the same source and alternates the two packers within
// each run, so a slow spell of the machine can touch both. The timing functions report failure as
// -1 seconds, which callers must test before using a figure. Text goes through this one buffered
// stream, flushed at the points where a long step follows.
QTextStream out(stdout);

bool writeFile(const QString &path, qint64 mib, bool text)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    static const char *const words[] = {"vertex", "normal", "material", "frame", "render", "light",
                                        "camera", "mesh", "=", "{", "}", "\n", "0.25", "1024"};
    QByteArray block(1 << 20, Qt::Uninitialized);
    // The fixed seed makes each call produce the same bytes for the same arguments, so timings and
    // archive sizes can be compared between runs. The state carries on from block to block, so the
    // blocks are not copies of one another.
    quint32 x = 12345;
    for (qint64 i = 0; i < mib; ++i) {
        if (text) {
            int at = 0;
            while (at < block.size()) {
                x = x * 1103515245u + 12345u;
                QByteArray word = QByteArray(words[(x >> 16) % 14]) + ' ';
                // The low three bits of this generator repeat with period 8 (1, 6, 7, 4, 5, 2, 3,
                // 0), so exactly every eighth word gets a number.
                if ((x & 7) == 0)
                    word += QByteArray::number(x % 100000);
                // Cuts the last word to fit: with 3 bytes left, "vertex " gives "ver". The block
                // is then exactly full, with no uninitialized bytes.
                const int n = std::min(word.size(), block.size() - at);
                memcpy(block.data() + at, word.constData(), size_t(n));
                at += n;
            }
        } else {
            for (int j = 0; j < block.size(); j += 4) {
                x = x * 1664525u + 1013904223u;
                // Multiplication binds before the xor, so the shifted and multiplied high bits are
                // mixed into x; the state itself stays unchanged.
                const quint32 v = x ^ (x >> 13) * 2654435761u;
                memcpy(block.data() + j, &v, 4);
            }
        }
        if (f.write(block) != block.size())
            return false;
    }
    return true;
}

// Reads the whole file once, so that the first timed packer does not pay alone for loading it into
// the page cache.
void warm(const QString &path)
{
    QProcess cat;
    cat.setStandardOutputFile(QProcess::nullDevice());
    cat.start(QStringLiteral("cat"), {path});
    cat.waitForFinished(-1);
}

double timeOurs(const QString &source, const QString &zip, qint64 *size)
{
    QFile::remove(zip);
    QElapsedTimer t;
    t.start();
    if (ZipWriter::writeSingleEntry(source, zip, QStringLiteral("1")) != ZipWriter::Ok)
        return -1;
    const double sec = t.nsecsElapsed() / 1e9;
    *size = QFileInfo(zip).size();
    return sec;
}

double time7za(const QString &source, const QString &zip, const QString &level, qint64 *size)
{
    // The "a" command would update an archive already there, so the old one must go before the
    // clock starts. The measured time includes starting the process.
    QFile::remove(zip);
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    // The "--" ends the switches, so a path that begins with a dash is still taken as a file name.
    p.start(QStringLiteral("7za"), {QStringLiteral("a"), QStringLiteral("-tzip"), level, QStringLiteral("--"), zip, source});
    if (!p.waitForFinished(-1) || p.exitCode() != 0)
        return -1;
    const double sec = t.nsecsElapsed() / 1e9;
    *size = QFileInfo(zip).size();
    return sec;
}

using benchutil::median;

// Both reference readers test the archive; each that fails counts once.
int checkArchive(const QString &zip, bool verbose)
{
    int failed = 0;
    for (const QStringList &check : {QStringList{QStringLiteral("7za"), QStringLiteral("t"), zip},
                                     QStringList{QStringLiteral("unzip"), QStringLiteral("-tv"), zip}}) {
        QElapsedTimer t;
        t.start();
        QProcess p;
        // Error text joins the normal output, so one readAll() below gets both.
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(check.first(), check.mid(1));
        p.waitForFinished(-1);
        const bool ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        out << "  " << check.join(QLatin1Char(' ')) << ": exit " << p.exitCode() << " in " << t.elapsed() / 1000.0 << " s\n";
        const QString said = QString::fromUtf8(p.readAll());
        if (verbose || !ok)
            out << said << "\n";
        // Shows this result before the next reader starts, which can take long on a big archive.
        out.flush();
        if (!ok)
            ++failed;
    }
    return failed;
}

// Returns 2 if a source cannot be written, 3 if a timed step fails, and otherwise the number of
// failed archive tests, from 0 to 4.
int compare(qint64 mib, int runs, const QString &folder)
{
    QTemporaryDir dir(folder + QStringLiteral("/zip-XXXXXX"));
    const struct {
        const char *what;
        bool text;
        const char *level;
        double goal;   // 7za seconds over ours
    } cases[] = {{"text-like", true, "-mx=1", 10.0}, {"random", false, "-mx=0", 0.8}};
    int failed = 0;
    for (const auto &c : cases) {
        const QString source = dir.filePath(QStringLiteral("source.bin"));
        if (!writeFile(source, mib, c.text))
            return 2;
        warm(source);
        std::vector<double> ours, theirs;
        qint64 oursSize = 0, theirSize = 0;
        for (int i = 0; i < runs; ++i) {
            ours.push_back(timeOurs(source, dir.filePath(QStringLiteral("ours.zip")), &oursSize));
            theirs.push_back(time7za(source, dir.filePath(QStringLiteral("7za.zip")), QString::fromLatin1(c.level), &theirSize));
            // Stops before a -1 can enter the median as if it were a very fast run.
            if (ours.back() < 0 || theirs.back() < 0)
                return 3;
        }
        // Above 1 the zip writer is faster. 7za at 20 s against 2 s gives 10, which just meets the
        // text goal; 4 s against 5 s gives 0.8, which just meets the random one.
        const double ratio = median(theirs) / median(ours);
        out << c.what << ", " << mib << " MiB, " << runs << " runs (median):\n";
        out << "  zip writer:    " << median(ours) << " s  archive " << oursSize << " bytes  runs:";
        for (double s : ours)
            out << ' ' << s;
        out << "\n  7za " << c.level << ":    " << median(theirs) << " s  archive " << theirSize << " bytes  runs:";
        for (double s : theirs)
            out << ' ' << s;
        // A missed goal is a figure, not a failure: the exit status says whether every step ran.
        out << "\n  7za time / ours: " << ratio << " (goal >= " << c.goal << (ratio < c.goal ? ": MISSED" : ": met") << ")\n";
        out.flush();
        // Each run replaced ours.zip, so this tests the last one.
        failed += checkArchive(dir.filePath(QStringLiteral("ours.zip")), false);
        QFile::remove(source);
    }
    return failed;
}

int sparse(qint64 mib, const QString &folder)
{
    QTemporaryDir dir(folder + QStringLiteral("/zip-XXXXXX"));
    const QString source = dir.filePath(QStringLiteral("sparse.bin"));
    const QString zip = dir.filePath(QStringLiteral("sparse.zip"));
    {
        // Growing the file by resize writes no data. The default 5120 MiB is 5,368,709,120 bytes,
        // past the 4,294,967,295 that a plain zip size field can hold. The enclosing block closes
        // the file, and so flushes the tail, before the packer reads it.
        QFile f(source);
        if (!f.open(QIODevice::WriteOnly) || !f.resize(mib << 20))
            return 2;
        // A few bytes far out, so the CRC is not that of zeros alone.
        f.seek((mib << 20) - 5);
        f.write("tail\n");
    }
    qint64 size = 0;
    const double sec = timeOurs(source, zip, &size);
    out << "sparse " << mib << " MiB: zip writer " << sec << " s, archive " << size << " bytes\n";
    // The readers run even after a failed write, so the result is 0 to 3.
    return (sec < 0 ? 1 : 0) + checkArchive(zip, true);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    // The option shifts the positions by one: "--sparse 8192 /data" has its size at index 1, while
    // a comparison has it at index 0. Absent arguments take the defaults.
    if (!args.isEmpty() && args.first() == QLatin1String("--sparse"))
        return sparse(args.value(1, QStringLiteral("5120")).toLongLong(), args.value(2, QDir::tempPath()));
    return compare(args.value(0, QStringLiteral("1024")).toLongLong(), args.value(1, QStringLiteral("3")).toInt(),
                   args.value(2, QDir::tempPath()));
}
