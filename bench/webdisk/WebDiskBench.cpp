// Figures of the web-disk tables, each beside a plain reference in the same run:
//  - a 5,000-entry listing shown by the browser base (the online disk's table), then listed again
//    with 2,500 rows ticked (the ticks kept by id), beside a plain QTableWidget filled with
//    5,000 x 5 items;
//  - a 500-row recycle bin with 50 suffixes (system icons through their sample files) shown by
//    the recycle page, beside `ls -l` of a folder of 500 files.
// Usage: bench_webdisk [runs] (default 3). Shows the windows on the environment's platform.

#include "FormRecycle.h"
#include "SkyDriveBrowser.h"

#include "BenchFigures.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTableWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kEntries = 5000, kTicked = 2500, kRecycleRows = 500, kSuffixes = 50;

using benchutil::median;

void line(const char *what, double ours, double reference) { benchutil::ratioLine(what, ours, reference, 52); }

QList<RecvWebDiskFile_c> listing()
{
    static const char *const suffixes[] = {"png", "jpg", "exr", "max", "zip", ""};
    QList<RecvWebDiskFile_c> files;
    for (int i = 0; i < kEntries; ++i) {
        RecvWebDiskFile_c f;
        f.fileId = 1000 + i;
        f.suffix = QString::fromLatin1(suffixes[i % 6]);
        f.fileOrDir = f.suffix.isEmpty() ? 1 : 0;
        f.name = QStringLiteral("frame_%1").arg(i, 5, 10, QLatin1Char('0'));
        f.size = qint64(i) * 4099;
        f.modifyTime = QStringLiteral("2024-03-01 12:%1:00").arg(i % 60, 2, 10, QLatin1Char('0'));
        f.path = QStringLiteral("u/o/output/") + f.name;
        files.append(f);
    }
    return files;
}

// Sets *ticksKept to false when a relisting loses the ticks: a fault of the
// page, not a slow figure, so the run fails.
double browserFill(const QList<RecvWebDiskFile_c> &files, double *relisted, bool *ticksKept)
{
    QTableWidget table;
    table.resize(1000, 700);
    SkyDriveBrowser browser(&table);
    table.show();
    QApplication::processEvents();   // the window's first show is not the fill
    QElapsedTimer t;
    t.start();
    browser.showRows(files, QStringLiteral("2024-03-01"), false);
    QApplication::processEvents();
    const double fill = t.nsecsElapsed() / 1e6;
    for (int i = 0; i < kTicked; ++i)
        browser.cellClicked(i * 2, SkyDriveBrowser::ColCheck, Qt::NoModifier);
    browser.showRefreshing();
    t.restart();
    browser.showRows(files, QStringLiteral("2024-03-01"), true);
    QApplication::processEvents();
    *relisted = t.nsecsElapsed() / 1e6;
    *ticksKept = browser.checkedCount() == kTicked;
    if (!*ticksKept)
        std::fprintf(stderr, "ticks lost: %d of %d kept\n", browser.checkedCount(), kTicked);
    return fill;
}

double plainFill(const QList<RecvWebDiskFile_c> &files)
{
    QTableWidget table;
    table.resize(1000, 700);
    table.setColumnCount(5);
    table.show();
    QApplication::processEvents();
    QElapsedTimer t;
    t.start();
    table.setRowCount(files.size());
    for (int i = 0; i < files.size(); ++i) {
        const RecvWebDiskFile_c &f = files.at(i);
        table.setItem(i, 0, new QTableWidgetItem());
        table.setItem(i, 1, new QTableWidgetItem(QString::number(f.fileId)));
        table.setItem(i, 2, new QTableWidgetItem(f.name));
        table.setItem(i, 3, new QTableWidgetItem(QString::number(f.size)));
        table.setItem(i, 4, new QTableWidgetItem(f.modifyTime));
    }
    QApplication::processEvents();
    return t.nsecsElapsed() / 1e6;
}

double recycleFill()
{
    QList<RecvRecycleList_c> list;
    for (int i = 0; i < kRecycleRows; ++i) {
        RecvRecycleList_c e;
        e.fileId = i;
        e.name = QStringLiteral("deleted_%1").arg(i);
        e.suffix = QStringLiteral("ext%1").arg(i % kSuffixes);
        e.size = qint64(i) * 1000;
        e.modifyTime = QStringLiteral("2024-03-01 12:00:00");
        e.farmID = 1;
        list.append(e);
    }
    FormRecycle page;
    page.resize(900, 600);
    page.show();
    QApplication::processEvents();
    QElapsedTimer t;
    t.start();
    page.slotRecvData(list, QStringLiteral("2024-03-01"));
    QApplication::processEvents();
    return t.nsecsElapsed() / 1e6;
}

double lsFolder(const QString &folder)
{
    QElapsedTimer t;
    t.start();
    QProcess ls;
    ls.start(QStringLiteral("ls"), {QStringLiteral("-l"), folder});
    if (!ls.waitForFinished(30000) || ls.exitCode() != 0)
        return -1;
    ls.readAllStandardOutput();
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int runs = argc > 1 ? qMax(1, atoi(argv[1])) : 3;
    // The recycle page's sample icon files go to a data folder of this run only.
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    qputenv("KORVANE_REGISTRY_DIR", (home.path() + QStringLiteral("/registry")).toUtf8());
    QTemporaryDir files;
    for (int i = 0; i < kRecycleRows; ++i) {
        QFile f(files.path() + QStringLiteral("/deleted_%1.ext%2").arg(i).arg(i % kSuffixes));
        f.open(QIODevice::WriteOnly);
    }
    const QList<RecvWebDiskFile_c> entries = listing();
    std::vector<double> fill, relist, plain, recycle, ls;
    bool allTicksKept = true;
    for (int r = 0; r < runs; ++r) {
        double again = 0;
        bool kept = true;
        fill.push_back(browserFill(entries, &again, &kept));
        allTicksKept = allTicksKept && kept;
        relist.push_back(again);
        plain.push_back(plainFill(entries));
        recycle.push_back(recycleFill());
        ls.push_back(lsFolder(files.path()));
        if (ls.back() < 0) {
            std::fprintf(stderr, "ls -l failed\n");
            return 1;
        }
    }
    std::printf("web disk, median of %d runs\n", runs);
    line("5,000-entry listing shown", median(fill), median(plain));
    line("listed again with 2,500 ticked (ticks kept)", median(relist), median(plain));
    line("500-row recycle bin, 50 suffixes", median(recycle), median(ls));
    return allTicksKept ? 0 : 1;
}
