// The project disk's first listing, from the farm's reply to the rows on the page: the controller
// reads the reply, registers its folders and stores its entries, and the page (FormSkyDrive_offline,
// shown on the environment's platform) takes them and paints. Beside it, QJsonDocument::fromJson of
// the same body. Each side runs in a fresh process of its own, so both take their first listing on
// fresh memory. Per size: ours / reference, the time per entry, and each side's peak heap beside the
// answer's bytes (the heap counted by the allocator: HeapMeter).
//   bench_projectdisk_listing [runs] [entries...]        (defaults 3; 10000 50000 200000)
// (a third process per run gives the controller's share alone, without the page).
// And the listings of one session one after another, each of another folder (the folders
// registered add up: the time per listing should stay flat), controller only:
//   bench_projectdisk_listing --series [listings] [entries]   (defaults 100 and 5000)

#include "CtrlSkyDrive_offline.h"
#include "FormSkyDrive_offline.h"
#include "PackageHead.h"
#include "SkyDriveTable.h"
#include "TablesProcess.h"

#include "BenchFigures.h"
#include "HeapMeter.h"
#include "HeapSide.h"
#include "SideRuns.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTableWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// ---- the answer ----------------------------------------------------------------------------------

// One folder's listing as the farm writes it (keys in the order QJsonDocument writes them): a tenth
// of it folders, the rest files of a few kinds.
QByteArray body(int folder, int entries)
{
    static const char *const suffixes[] = {"max", "png", "jpg", "exr", "ma", "tga"};
    QByteArray out;
    out.reserve(entries * 200);
    out += '[';
    char entry[512];
    for (int i = 0; i < entries; ++i) {
        const bool isFolder = i % 10 == 0;
        const long long id = (long long)(folder) * 1000000 + i;
        const int n = std::snprintf(entry, sizeof entry,
                                    "%s{\"capacity\":10737418240,\"farmID\":1,\"fileId\":%lld,\"fileOrDir\":%d,"
                                    "\"modifyTime\":\"2024-03-01 12:00:00\",\"name\":\"entry_%d_%06d\",\"size\":%lld,"
                                    "\"suffix\":\"%s\",\"totalSize\":1073741824,\"type\":0}",
                                    i ? "," : "", id, isFolder ? 1 : 0, folder, i, (long long)(i) * 4099,
                                    isFolder ? "" : suffixes[i % 6]);
        out.append(entry, n);
    }
    out += ']';
    return out;
}

// The page's folder, registered by the listing above it, and requested.
QString prepareFolder(SkyDriveTable *disk, int f)
{
    const QString folder = QStringLiteral("P1/folder_%1").arg(f);
    disk->addPath_Offline(folder, 1000 + f, 0, 1);
    disk->setSn_Offline(f + 1);
    disk->setPath_Offline(folder);
    return folder;
}

// ---- one side, in a process of its own ----------------------------------------------------------

// Prints: total ms, controller ms (ours), peak bytes, answer bytes. withPage false: the controller
// alone (read, register, store).
int runSide(bool ours, bool withPage, int entries, int argc, char **argv)
{
    QApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    const QByteArray json = body(0, entries);
    const QByteArray packet = buildReplyPacket(1, 0, 13, 420, 1709640000000, 4200, json);
    QElapsedTimer t;
    if (!ours)
        return benchutil::runReferenceSide(json, entries, int(packet.size()));
    TablesProcess tables;
    SkyDriveTable *disk = tables.getSkyDriveTable();
    CtrlSkyDrive_offline ctrl;
    ctrl.setTable(&tables);
    FormSkyDrive_offline page;
    page.setSkyDriveTable(disk);
    page.resize(1100, 700);
    if (withPage)
        page.show();
    double controllerMs = 0;
    int shown = 0;
    // The controller's share ends where the page's begins (connected first: called first).
    QObject::connect(&ctrl, &CtrlSkyDrive_offline::signalRecvData_OfflineSkyDrive, &ctrl,
                     [&] { controllerMs = t.nsecsElapsed() / 1e6; }, Qt::DirectConnection);
    if (withPage)
        QObject::connect(&ctrl, &CtrlSkyDrive_offline::signalRecvData_OfflineSkyDrive, &page, &FormSkyDrive_offline::slotRecvData,
                         Qt::DirectConnection);
    QObject::connect(&ctrl, &CtrlSkyDrive_offline::signalRecvData_OfflineSkyDrive, &ctrl, [&shown] { ++shown; });
    disk->addPath_Offline(QStringLiteral("P1"), 1, -1, 1);
    prepareFolder(disk, 0);
    QApplication::processEvents();   // the window's first show is not the listing
    const long long base = benchutil::startPeak();
    t.start();
    ctrl.slotRecvSkyDriveData(packet, 1);
    QApplication::processEvents();   // laid out and painted
    const double ms = t.nsecsElapsed() / 1e6;
    const long long peak = heapmeter::peakBytes() - base;
    QTableWidget *table = page.findChild<QTableWidget *>();
    std::printf("%.3f %.3f %lld %d\n", ms, controllerMs, peak, int(packet.size()));
    // A side that did not show every row has no figure: its process fails.
    if (shown != 1 || disk->getFileList_Offline().size() != entries || (withPage && (!table || table->rowCount() != entries))) {
        std::fprintf(stderr, "shown %d, %d rows\n", shown, table ? table->rowCount() : -1);
        return 1;
    }
    return 0;
}

int firstListings(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int runs = 0;
    std::vector<int> sizes;
    benchutil::readRunsAndSizes(argc, argv, {10000, 50000, 200000}, &runs, &sizes);
    const QString program = QCoreApplication::applicationFilePath();
    std::printf("first listing of a folder, from the reply to the painted page, %d runs each side, fresh processes\n", runs);
    std::vector<double> perEntry;
    for (int entries : sizes) {
        std::vector<benchutil::SideFigures> ours, reference, controller;
        if (!benchutil::runThreeSides(program, entries, runs, &ours, &reference, &controller))
            return 1;
        // Every run of every side gave its figures (a side with the wrong rows gives none).
        if (int(ours.size()) != runs || int(reference.size()) != runs || int(controller.size()) != runs) {
            std::printf("WRONG: of %d runs, ours gave %d, the reference %d, the controller %d\n", runs, int(ours.size()),
                        int(reference.size()), int(controller.size()));
            return 1;
        }
        const double oursMs = benchutil::medianOf(ours, &benchutil::SideFigures::ms);
        const double refMs = benchutil::medianOf(reference, &benchutil::SideFigures::ms);
        const double controllerMs = benchutil::medianOf(controller, &benchutil::SideFigures::ms);
        const double answer = double(ours.front().answer);
        benchutil::printFirstListing(entries, ours, reference);
        std::printf("    per entry: ours %.0f ns, reference %.0f ns\n", oursMs * 1e6 / entries, refMs * 1e6 / entries);
        benchutil::printPeakHeap(ours, reference);
        std::printf("    the controller alone (no page): %.3f ms = %.2f x fromJson, peak heap %.1f MB = %.2f x the answer\n",
                    controllerMs, controllerMs / refMs, benchutil::medianPeak(controller) / 1e6,
                    benchutil::medianPeak(controller) / answer);
        std::fflush(stdout);
        perEntry.push_back(oursMs / entries);
    }
    if (perEntry.size() > 1)
        std::printf("time per entry, largest / smallest over the sizes: %.2f\n",
                    *std::max_element(perEntry.begin(), perEntry.end()) / *std::min_element(perEntry.begin(), perEntry.end()));
    return 0;
}

// ---- listings one after another ------------------------------------------------------------------

double mean(const std::vector<double> &v, size_t from, size_t to)
{
    double sum = 0;
    for (size_t i = from; i < to; ++i)
        sum += v[i];
    return to > from ? sum / double(to - from) : 0;
}

int series(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    const int listings = argc > 2 ? qMax(10, std::atoi(argv[2])) : 100;
    const int entries = argc > 3 ? qMax(10, std::atoi(argv[3])) : 5000;
    TablesProcess tables;
    SkyDriveTable *disk = tables.getSkyDriveTable();
    CtrlSkyDrive_offline ctrl;
    ctrl.setTable(&tables);
    int listed = 0;
    QObject::connect(&ctrl, &CtrlSkyDrive_offline::signalRecvData_OfflineSkyDrive, [&listed] { ++listed; });
    disk->addPath_Offline(QStringLiteral("P1"), 1, -1, 1);
    std::vector<double> ours, reference;
    qint64 bytes = 0;
    for (int f = 0; f < listings; ++f) {
        prepareFolder(disk, f);
        const QByteArray json = body(f, entries);
        bytes += json.size();
        const QByteArray packet = buildReplyPacket(f + 1, 0, 13, 420, 1709640000000, 4200, json);
        QElapsedTimer t;
        t.start();
        const QJsonDocument doc = QJsonDocument::fromJson(json);
        const double parsed = t.nsecsElapsed() / 1e6;
        if (doc.array().size() != entries) {
            std::fprintf(stderr, "reference read %d entries\n", int(doc.array().size()));
            return 1;
        }
        t.restart();
        ctrl.slotRecvSkyDriveData(packet, 1);
        ours.push_back(t.nsecsElapsed() / 1e6);
        reference.push_back(parsed);
    }
    if (listed != listings || disk->getFileList_Offline().size() != entries) {
        std::fprintf(stderr, "listed %d of %d, %d entries stored\n", listed, listings, int(disk->getFileList_Offline().size()));
        return 1;
    }
    std::printf("%d listings of %d entries (%.1f KB each), %d folders registered at the end\n", listings, entries,
                bytes / 1024.0 / listings, listings * (entries / 10) + listings + 1);
    benchutil::ratioLine("a listing, median (ours: read, register, store)", benchutil::median(ours), benchutil::median(reference), 56);
    const size_t tenth = size_t(qMax(1, listings / 10));
    benchutil::ratioLine("a listing, mean of the first tenth", mean(ours, 0, tenth), mean(reference, 0, tenth), 56);
    benchutil::ratioLine("a listing, mean of the last tenth", mean(ours, ours.size() - tenth, ours.size()),
                         mean(reference, reference.size() - tenth, reference.size()), 56);
    std::printf("  flatness (last tenth / first tenth of ours) %.2f\n", mean(ours, ours.size() - tenth, ours.size()) / mean(ours, 0, tenth));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 3 && std::strcmp(argv[1], "--side") == 0)
        return runSide(std::strcmp(argv[2], "reference") != 0, std::strcmp(argv[2], "controller") != 0, qMax(10, std::atoi(argv[3])),
                       argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--series") == 0)
        return series(argc, argv);
    return firstListings(argc, argv);
}
