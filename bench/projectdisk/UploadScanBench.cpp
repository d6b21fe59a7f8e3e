// Figures of the project file upload's local side, each beside a plain reference in the same run:
//  - a drop of 10,000 file addresses (escaped spaces and Chinese among them) turned into paths,
//    duplicates and missing files looked for (the disk answering for every path), beside
//    QString::split of the same text at its line breaks;
//  - the folder scan of 100,000 files in 100 folders, beside `find DIR -type f | wc -l`.
// Usage: bench_projectdisk_uploadscan [runs] (default 3).

#include "DroppedPaths.h"
#include "GetFilesFromFolderThread.h"

#include "BenchFigures.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <cstdio>
#include <vector>

namespace {

constexpr int kAddresses = 10000, kFolders = 100, kFilesPerFolder = 1000;

using benchutil::median;

void line(const char *what, double ours, double reference) { benchutil::ratioLine(what, ours, reference, 52); }

double msSince(const QElapsedTimer &t) { return t.nsecsElapsed() / 1e6; }

// 10,000 files on disk and the text a drop of them leaves in the box.
QString dropText(const QString &root)
{
    QString text;
    for (int i = 0; i < kAddresses; ++i) {
        const QString name = i % 3 == 0 ? QStringLiteral("场景 %1.max").arg(i) : QStringLiteral("frame_%1.png").arg(i, 5, 10, QLatin1Char('0'));
        const QString path = root + QLatin1Char('/') + name;
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write("x");
        text += QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) + QLatin1Char('\n');
    }
    return text;
}

void makeTree(const QString &root)
{
    for (int d = 0; d < kFolders; ++d) {
        const QString folder = root + QStringLiteral("/set%1/maps").arg(d);
        QDir().mkpath(folder);
        for (int i = 0; i < kFilesPerFolder; ++i) {
            QFile f(folder + QStringLiteral("/tex_%1.jpg").arg(i));
            f.open(QIODevice::WriteOnly);
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    const QString dropRoot = dir.filePath(QStringLiteral("drop"));
    QDir().mkpath(dropRoot);
    const QString text = dropText(dropRoot);
    const QString scanRoot = dir.filePath(QStringLiteral("scan"));
    makeTree(scanRoot);

    std::vector<double> parse, intake, split, scan, find;
    int taken = 0, found = 0, counted = 0;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        const QStringList paths = droppedpaths::parse(text);
        parse.push_back(msSince(t));
        t.restart();
        const droppedpaths::Intake_c in = droppedpaths::take(paths, {}, [](const QString &p) { return QFileInfo::exists(p); });
        intake.push_back(parse.back() + msSince(t));
        taken = in.added.size();
        t.restart();
        const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        split.push_back(msSince(t));
        if (lines.size() != kAddresses)
            return 1;

        t.restart();
        GetFilesFromFolderThread walker(scanRoot, QStringLiteral("P7/input"), QStringLiteral("P7"));
        found = walker.scan().size();
        scan.push_back(msSince(t));
        t.restart();
        QProcess sh;
        sh.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("find \"$0\" -type f | wc -l"), scanRoot});
        sh.waitForFinished(-1);
        find.push_back(msSince(t));
        counted = sh.readAllStandardOutput().trimmed().toInt();
    }
    std::printf("project upload, %d runs (medians)\n", runs);
    line("drop of 10,000 addresses: paths", median(parse), median(split));
    line("drop of 10,000 addresses: paths, duplicates, disk", median(intake), median(split));
    line("folder scan of 100,000 files", median(scan), median(find));
    std::printf("  taken %d of %d addresses; scan found %d, find counted %d\n", taken, kAddresses, found, counted);
    return taken == kAddresses && found == counted && found == kFolders * kFilesPerFolder ? 0 : 1;
}
