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

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTableWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

long long startPeak()
{
    heapmeter::markPeak();
    return heapmeter::heldBytes();
}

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
    if (!ours) {
        const long long base = startPeak();
        t.start();
        const QJsonDocument doc = QJsonDocument::fromJson(json);
        const double ms = t.nsecsElapsed() / 1e6;
        const long long peak = heapmeter::peakBytes() - base;
        if (doc.array().size() != entries)
            std::fprintf(stderr, "reference read %d entries\n", int(doc.array().size()));
        std::printf("%.3f 0 %lld %d\n", ms, peak, int(packet.size()));
        return 0;
    }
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
    const long long base = startPeak();
    t.start();
    ctrl.slotRecvSkyDriveData(packet, 1);
    QApplication::processEvents();   // laid out and painted
    const double ms = t.nsecsElapsed() / 1e6;
    const long long peak = heapmeter::peakBytes() - base;
    QTableWidget *table = page.table();
    if (shown != 1 || disk->getFileList_Online().size() != entries || (withPage && table->rowCount() != entries))
        std::fprintf(stderr, "shown %d, %d rows\n", shown, table->rowCount());
    std::printf("%.3f %.3f %lld %d\n", ms, controllerMs, peak, int(packet.size()));
    return 0;
}

struct Figures
{
    double ms = 0, controllerMs = 0;
    long long peak = 0;
    int answer = 0;
};

bool runChild(const QString &program, const QStringList &args, Figures *out)
{
    QProcess child;
    child.start(program, args);
    if (!child.waitForFinished(600000) || child.exitCode() != 0) {
        std::fprintf(stderr, "%s %s failed: %s\n", qPrintable(program), qPrintable(args.join(QLatin1Char(' '))),
                     child.readAllStandardError().constData());
        return false;
    }
    const QByteArray err = child.readAllStandardError();
    if (!err.isEmpty())
        std::fprintf(stderr, "%s", err.constData());
    return std::sscanf(child.readAllStandardOutput().constData(), "%lf %lf %lld %d", &out->ms, &out->controllerMs, &out->peak,
                       &out->answer)
           == 4;
}

double medianOf(const std::vector<Figures> &runs, double Figures::*field)
{
    std::vector<double> v;
    for (const Figures &f : runs)
        v.push_back(f.*field);
    return benchutil::median(v);
}

long long medianPeak(const std::vector<Figures> &runs)
{
    std::vector<double> v;
    for (const Figures &f : runs)
        v.push_back(double(f.peak));
    return (long long)(benchutil::median(v));
}

int firstListings(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? qMax(1, std::atoi(argv[1])) : 3;
    std::vector<int> sizes;
    for (int i = 2; i < argc; ++i)
        sizes.push_back(qMax(10, std::atoi(argv[i])));
    if (sizes.empty())
        sizes = {50000, 100000, 200000};
    const QString program = QCoreApplication::applicationFilePath();
    std::printf("online web disk, first listing of a folder, from the reply to the painted page, %d runs each side, fresh processes\n",
                runs);
    for (int entries : sizes) {
        std::vector<Figures> ours, reference, controller;
        for (int r = 0; r < runs; ++r) {
            Figures f;
            if (runChild(program, {QStringLiteral("--side"), QStringLiteral("reference"), QString::number(entries)}, &f))
                reference.push_back(f);
            if (runChild(program, {QStringLiteral("--side"), QStringLiteral("ours"), QString::number(entries)}, &f))
                ours.push_back(f);
            if (runChild(program, {QStringLiteral("--side"), QStringLiteral("controller"), QString::number(entries)}, &f))
                controller.push_back(f);
        }
        if (ours.empty() || reference.empty() || controller.empty())
            return 1;
        const double oursMs = medianOf(ours, &Figures::ms), refMs = medianOf(reference, &Figures::ms);
        const double answer = double(ours.front().answer);
        std::printf("%d entries, answer %.1f MB\n", entries, answer / 1e6);
        benchutil::ratioLine("first listing shown (ours) / fromJson", oursMs, refMs, 40);
        std::printf("    of it the controller %.3f ms, the page %.3f ms\n", medianOf(ours, &Figures::controllerMs),
                    oursMs - medianOf(ours, &Figures::controllerMs));
        std::printf("    peak heap: ours %.1f MB = %.2f x the answer, reference %.1f MB = %.2f x\n", medianPeak(ours) / 1e6,
                    medianPeak(ours) / answer, medianPeak(reference) / 1e6, medianPeak(reference) / answer);
        std::printf("    the controller alone (no page): %.3f ms = %.2f x fromJson\n", medianOf(controller, &Figures::ms),
                    medianOf(controller, &Figures::ms) / refMs);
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
