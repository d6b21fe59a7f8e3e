// A picker's listing beside a plain index: bench_excel_picker [runs] (default 5). 5,000 entries
// (50 scene folders of 99 scenes and the folders themselves) go through the folder picker's
// slotRequestResult, the tree with its items and icons included, beside a QHash insert of the
// same paths. Shows no window; QT_QPA_PLATFORM=offscreen works.

#include "BenchFigures.h"
#include "FormSelectFolder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Runs whose picker or index did not keep every entry: the figure of such a run means nothing.
int s_wrong = 0;

const QString kProject = QStringLiteral("XM20240228");

QList<RecvWebDiskFile_c> listing()
{
    QList<RecvWebDiskFile_c> list;
    qint64 id = 1;
    for (int folder = 0; folder < 50; ++folder) {
        RecvWebDiskFile_c dir;
        dir.fileId = id++;
        dir.fileOrDir = 1;
        dir.path = kProject + QStringLiteral("/D/scene_%1").arg(folder, 2, 10, QLatin1Char('0'));
        list.append(dir);
        for (int scene = 0; scene < 99; ++scene) {
            RecvWebDiskFile_c file;
            file.fileId = id++;
            file.fileOrDir = 0;
            file.suffix = scene % 3 ? QStringLiteral("mb") : QStringLiteral("ma");
            file.path = dir.path + QStringLiteral("/shot_%1.%2").arg(scene, 3, 10, QLatin1Char('0')).arg(file.suffix);
            list.append(file);
        }
    }
    return list;
}

double pickerFill(const QList<RecvWebDiskFile_c> &entries)
{
    FormSelectFolder picker;
    picker.setProjectNum(kProject);
    picker.initTree(QString());
    QElapsedTimer t;
    t.start();
    picker.slotRequestResult(entries);
    const double ms = t.nsecsElapsed() / 1e6;
    if (picker.records().size() != entries.size()) {
        std::fprintf(stderr, "picker kept %d of %d entries\n", int(picker.records().size()), int(entries.size()));
        ++s_wrong;
    }
    return ms;
}

double hashInsert(const QList<RecvWebDiskFile_c> &entries)
{
    QElapsedTimer t;
    t.start();
    QHash<QString, int> index;
    for (int i = 0; i < entries.size(); ++i)
        index.insert(entries.at(i).path, i);
    const double ms = t.nsecsElapsed() / 1e6;
    if (index.size() != entries.size()) {
        std::fprintf(stderr, "index holds %d\n", int(index.size()));
        ++s_wrong;
    }
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int runs = argc > 1 ? qMax(1, atoi(argv[1])) : 5;
    // The scene icons' sample files go to a data folder of this run only.
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    qputenv("KORVANE_REGISTRY_DIR", (home.path() + QStringLiteral("/registry")).toUtf8());
    const QList<RecvWebDiskFile_c> entries = listing();
    pickerFill(entries);  // the icons' first look-up is not the fill
    std::vector<double> picker, hash;
    for (int r = 0; r < runs; ++r) {
        picker.push_back(pickerFill(entries));
        hash.push_back(hashInsert(entries));
    }
    std::printf("web-disk picker, %d entries, median of %d runs\n", int(entries.size()), runs);
    benchutil::ratioLine("folder picker: listing into its tree", benchutil::median(picker), benchutil::median(hash));
    return s_wrong == 0 ? 0 : 1;
}
