// The online web disk's first listing of a folder, from the farm's reply to the rows on the page:
// the controller reads the reply, registers its folders and stores its entries, the page
// (FormSkyDrive_online, shown on the environment's platform) takes the list and paints. Beside it,
// QJsonDocument::fromJson of the same body. Each side runs in a fresh process of its own, so both
// take their first listing on fresh memory; a third process gives the controller's share alone.
// Per size: ours / reference, the time per entry, and each side's peak heap beside the answer's
// bytes (the heap counted by the allocator: HeapMeter).
//   bench_webdisk_listing [runs] [entries...]        (defaults 3; 50000 100000 200000)

#include "CtrlSkyDrive_online.h"
#include "FormSkyDrive_online.h"
#include "PackageHead.h"
#include "Protocol.h"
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

// One folder's listing as the farm writes it (keys in the order QJsonDocument writes them): a tenth
// of it folders, the rest frames and scenes of a few kinds.
QByteArray body(int entries)
{
    static const char *const suffixes[] = {"exr", "png", "jpg", "max", "tga", "zip"};
    QByteArray out;
    out.reserve(entries * 240);
    out += '[';
    char entry[512];
    for (int i = 0; i < entries; ++i) {
        const bool isFolder = i % 10 == 0;
        const int n = std::snprintf(entry, sizeof entry,
                                    "%s{\"capacity\":10737418240,\"farmID\":1,\"fileId\":%lld,\"fileOrDir\":%d,"
                                    "\"modifyTime\":\"2024-03-01 12:00:00\",\"name\":\"frame_%06d\",\"orderId\":\"DD20240301001\","
                                    "\"size\":%lld,\"suffix\":\"%s\",\"totalSize\":1073741824,\"type\":0}",
                                    i ? "," : "", 7000000LL + i, isFolder ? 1 : 0, i, (long long)(i) * 4099,
                                    isFolder ? "" : suffixes[i % 6]);
        out.append(entry, n);
    }
    out += ']';
    return out;
}

// Prints: total ms, controller ms, peak bytes, answer bytes. withPage false: the controller alone.
int runSide(bool ours, bool withPage, int entries, int argc, char **argv)
{
    QApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    const QByteArray json = body(entries);
    const int sn = 7;
    const QByteArray packet = buildReplyPacket(sn, 0, proto::webDisk::kModule, proto::webDisk::kList.cmd, 1709640000000,
                                               proto::state::kWebDiskFound, json);
    QElapsedTimer t;
    if (!ours)
        return benchutil::runReferenceSide(json, entries, int(packet.size()));
    TablesProcess tables;
    SkyDriveTable *disk = tables.getSkyDriveTable();
    CtrlSkyDrive_online ctrl;
    ctrl.setTable(&tables);
    FormSkyDrive_online page;
    page.setSkyDriveTable(disk);
    page.setUserName(QStringLiteral("u1"));
    page.resize(1100, 700);
    if (withPage)
        page.show();
    double controllerMs = 0;
    int shown = 0;
    QObject::connect(&ctrl, &CtrlSkyDrive_online::signalRecvData_OnlineSkyDrive, &ctrl,
                     [&] { controllerMs = t.nsecsElapsed() / 1e6; }, Qt::DirectConnection);
    if (withPage)
        QObject::connect(&ctrl, &CtrlSkyDrive_online::signalRecvData_OnlineSkyDrive, &page, &FormSkyDrive_online::slotRecvData,
                         Qt::DirectConnection);
    QObject::connect(&ctrl, &CtrlSkyDrive_online::signalRecvData_OnlineSkyDrive, &ctrl, [&shown] { ++shown; });
    const QString folder = QStringLiteral("u1/DD20240301001/output");
    disk->addPath_Online(folder, 77, 0, 1);
    disk->setListing_Online(sn, folder);
    QApplication::processEvents();   // the window's first show is not the listing
    const long long base = benchutil::startPeak();
    t.start();
    ctrl.slotRecvSkyDriveData(packet, 1);
    QApplication::processEvents();   // laid out and painted
    const double ms = t.nsecsElapsed() / 1e6;
    const long long peak = heapmeter::peakBytes() - base;
    QTableWidget *table = page.table();
    std::printf("%.3f %.3f %lld %d\n", ms, controllerMs, peak, int(packet.size()));
    // A side that shows another number of rows than the answer holds fails the benchmark.
    if (shown != 1 || disk->getFileList_Online().size() != entries || (withPage && table->rowCount() != entries)) {
        std::fprintf(stderr, "shown %d, %d rows of %d\n", shown, table->rowCount(), entries);
        return 1;
    }
    return 0;
}

int firstListings(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int runs = 0;
    std::vector<int> sizes;
    benchutil::readRunsAndSizes(argc, argv, {50000, 100000, 200000}, &runs, &sizes);
    const QString program = QCoreApplication::applicationFilePath();
    std::printf("online web disk, first listing of a folder, from the reply to the painted page, %d runs each side, fresh processes\n",
                runs);
    for (int entries : sizes) {
        std::vector<benchutil::SideFigures> ours, reference, controller;
        if (!benchutil::runThreeSides(program, entries, runs, &ours, &reference, &controller))
            return 1;
        const double refMs = benchutil::medianOf(reference, &benchutil::SideFigures::ms);
        const double controllerMs = benchutil::medianOf(controller, &benchutil::SideFigures::ms);
        benchutil::printFirstListing(entries, ours, reference);
        benchutil::printPeakHeap(ours, reference);
        std::printf("    the controller alone (no page): %.3f ms = %.2f x fromJson\n", controllerMs, controllerMs / refMs);
        std::fflush(stdout);
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 3 && std::strcmp(argv[1], "--side") == 0)
        return runSide(std::strcmp(argv[2], "reference") != 0, std::strcmp(argv[2], "controller") != 0, qMax(10, std::atoi(argv[3])),
                       argc, argv);
    return firstListings(argc, argv);
}
