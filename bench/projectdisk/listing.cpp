// A project disk's listings, one after another, each of another folder: the controller reads the
// farm's reply whole, registers its folders and stores its entries (as the page then finds them),
// beside QJsonDocument::fromJson of the same body in the same run. The folders registered add up
// over the run: the time per listing should stay flat.
// Usage: bench_projectdisk_listing [listings] [entries] (defaults 100 and 5000).

#include "CtrlSkyDrive_offline.h"
#include "PackageHead.h"
#include "SkyDriveTable.h"
#include "TablesProcess.h"

#include "BenchFigures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// One folder's listing: a tenth of it folders, the rest files of a few kinds.
QByteArray body(int folder, int entries)
{
    static const char *const suffixes[] = {"max", "png", "jpg", "exr", "ma", "tga"};
    QJsonArray rows;
    for (int i = 0; i < entries; ++i) {
        const bool isFolder = i % 10 == 0;
        const qint64 id = qint64(folder) * 100000 + i;
        rows.append(QJsonObject{{QStringLiteral("fileId"), id},
                                {QStringLiteral("fileOrDir"), isFolder ? 1 : 0},
                                {QStringLiteral("name"), QStringLiteral("entry_%1_%2").arg(folder).arg(i, 5, 10, QLatin1Char('0'))},
                                {QStringLiteral("suffix"), isFolder ? QString() : QString::fromLatin1(suffixes[i % 6])},
                                {QStringLiteral("size"), qint64(i) * 4099},
                                {QStringLiteral("modifyTime"), QStringLiteral("2024-03-01 12:00:00")},
                                {QStringLiteral("type"), 0},
                                {QStringLiteral("farmID"), 1},
                                {QStringLiteral("capacity"), Q_INT64_C(10737418240)},
                                {QStringLiteral("totalSize"), Q_INT64_C(1073741824)}});
    }
    return QJsonDocument(rows).toJson(QJsonDocument::Compact);
}

double mean(const std::vector<double> &v, size_t from, size_t to)
{
    double sum = 0;
    for (size_t i = from; i < to; ++i)
        sum += v[i];
    return to > from ? sum / double(to - from) : 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The controller's debug lines are not part of the figures.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    const int listings = argc > 1 ? qMax(10, std::atoi(argv[1])) : 100;
    const int entries = argc > 2 ? qMax(10, std::atoi(argv[2])) : 5000;
    TablesProcess tables;
    SkyDriveTable *disk = tables.getSkyDriveTable();
    CtrlSkyDrive_offline ctrl;
    ctrl.setTable(&tables);
    int listed = 0;
    QObject::connect(&ctrl, &CtrlSkyDrive_offline::signalRecvData_OfflineSkyDrive, [&listed] { ++listed; });
    // Each folder as the page asks for it: registered (by the listing above it) and requested.
    disk->addPath_Offline(QStringLiteral("P1"), 1, -1, 1);
    std::vector<double> ours, reference;
    qint64 bytes = 0;
    for (int f = 0; f < listings; ++f) {
        const QString folder = QStringLiteral("P1/folder_%1").arg(f);
        disk->addPath_Offline(folder, 1000 + f, 0, 1);
        disk->setSn_Offline(f + 1);
        disk->setPath_Offline(folder);
        const QByteArray json = body(f, entries);
        bytes += json.size();
        const QByteArray packet = buildReplyPacket(f + 1, 0, 13, 420, 1709640000000, 4200, json);
        QElapsedTimer t;
        t.start();
        const QJsonDocument doc = QJsonDocument::fromJson(json);
        const double parsed = t.nsecsElapsed() / 1e6;
        if (doc.array().size() != entries)
            std::fprintf(stderr, "reference read %d entries\n", int(doc.array().size()));
        t.restart();
        ctrl.slotRecvSkyDriveData(packet, 1);
        ours.push_back(t.nsecsElapsed() / 1e6);
        reference.push_back(parsed);
    }
    if (listed != listings || disk->getFileList_Offline().size() != entries)
        std::fprintf(stderr, "listed %d of %d, %d entries stored\n", listed, listings, int(disk->getFileList_Offline().size()));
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
