// farmserver: a local farm on 127.0.0.1 for trying the client without a farm.

#include "BusinessHandlers.h"
#include "DemoRender.h"
#include "FarmCluster.h"
#include "FarmState.h"
#include "FileHandlers.h"
#include "Handlers.h"
#include "UpdateSite.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QStandardPaths>
#include <QTextStream>

namespace {

// Text that is not a number gives 0. The cast keeps the low 16 bits, so "9909" stays 9909 but
// 65537 would become 1.
quint16 portOption(const QCommandLineParser &parser, const QCommandLineOption &option)
{
    return static_cast<quint16>(parser.value(option).toUInt());
}

} // namespace

// The order matters throughout: the farm listens first, then the handlers go in, then the saved
// state is loaded or the demo seeded, and saving starts once the world is complete. Failing to
// listen or to make a folder ends the program with 1.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("farmserver"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Local farm: business, file and web servers on 127.0.0.1."));
    parser.addHelpOption();
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Business server port."), QStringLiteral("port"), QStringLiteral("9909"));
    const QCommandLineOption upload(QStringLiteral("upload-port"), QStringLiteral("Upload file server port."), QStringLiteral("port"), QStringLiteral("9910"));
    const QCommandLineOption download(QStringLiteral("download-port"), QStringLiteral("Download file server port."), QStringLiteral("port"), QStringLiteral("9911"));
    const QCommandLineOption webDisk(QStringLiteral("webdisk-port"), QStringLiteral("Web-disk file server port."), QStringLiteral("port"), QStringLiteral("9912"));
    const QCommandLineOption http(QStringLiteral("http-port"), QStringLiteral("Web server port."), QStringLiteral("port"), QStringLiteral("8080"));
    const QCommandLineOption data(QStringLiteral("data"),
                                  QStringLiteral("Data folder: the farm's state (orders, files) kept across restarts, and its files."),
                                  QStringLiteral("folder"),
                                  QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/halvorn/farm"));
    // It has no default value here because the default depends on --data, which is known once the
    // command line is parsed.
    const QCommandLineOption files(QStringLiteral("files"), QStringLiteral("Folder of the file servers' files (default: <data>/files)."),
                                   QStringLiteral("folder"));
    const QCommandLineOption release(QStringLiteral("release"),
                                     QStringLiteral("Release folder the update pages serve (files/, plugins/, regs/, bats/)."),
                                     QStringLiteral("folder"));
    const QCommandLineOption pace(QStringLiteral("pace"),
                                  QStringLiteral("Milliseconds each upload or download chunk is held back (to watch transfers)."),
                                  QStringLiteral("ms"), QStringLiteral("0"));
    const QCommandLineOption render(QStringLiteral("render"),
                                    QStringLiteral("Milliseconds an order from a plug-in job renders once its files are checked; "
                                                   "then its frame is pushed as a result (-1: never)."),
                                    QStringLiteral("ms"), QStringLiteral("-1"));
    parser.addOptions({port, upload, download, webDisk, http, data, files, release, pace, render});
    // For --help or an unknown option this call ends the program itself, so nothing below runs.
    parser.process(app);

    FarmPorts ports;
    ports.business = portOption(parser, port);
    ports.upload = portOption(parser, upload);
    ports.download = portOption(parser, download);
    ports.webDisk = portOption(parser, webDisk);
    ports.http = portOption(parser, http);

    FarmCluster farm;
    // A long-running farm: its job body's pages are in place before the first plug-in job.
    farm.business().setWarmBodyBytes(FarmServer::kWarmBodyBytes);
    QTextStream out(stdout);
    // Listening comes before any folder is made or state is read, so a second farm on the same
    // ports stops here without touching the first one's data.
    if (!farm.start(ports)) {
        QTextStream(stderr) << "farmserver: cannot listen: " << farm.errorString()
                            << " (is another farm or program using the port? choose others with --port, --upload-port, "
                               "--download-port, --webdisk-port, --http-port)\n";
        return 1;
    }
    const QString dataFolder = parser.value(data);
    // With --data /tmp/f and no --files, the files go to /tmp/f/files. An explicit --files may lie
    // anywhere.
    const QString fileFolder = parser.isSet(files) ? parser.value(files) : dataFolder + QStringLiteral("/files");
    // mkpath also succeeds for a folder that exists already, so a later run on the same data
    // passes.
    if (!QDir().mkpath(dataFolder) || !QDir().mkpath(fileFolder)) {
        QTextStream(stderr) << "farmserver: cannot make the data folder " << dataFolder << " or " << fileFolder << '\n';
        return 1;
    }
    // After start: the handler sets read the ports the farm listens on.
    installAllHandlers(farm, fileFolder);
    // Ids go on from one run to the next: the client keeps its transfer rows between runs, and a
    // new order's files must never meet the rows of an old one with the same ids.
    QVariantMap &world = farm.business().world().data;
    // Each second of clock time is worth 100 ids: a start at second 1700000000 gives 170000000000,
    // and a start one second later begins 100 higher. The product does not fit in 32 bits, hence
    // qint64.
    const qint64 firstId = QDateTime::currentSecsSinceEpoch() * 100;
    // Both counters hold a usable value before the state is loaded or the demo cases are seeded.
    world.insert(QStringLiteral("business.nextId"), firstId);
    world.insert(QStringLiteral("projectupload.nextId"), firstId);
    // The store is found as a child of the farm and dereferenced on the next line, so it must
    // exist by now.
    auto *store = farm.findChild<FarmFileStore *>();
    FarmState state(farm, *store, dataFolder);   // after the farm: gone, with a last save, before it
    // The demo cases and history are made when no state could be loaded. After a successful load
    // they are not seeded again on top of the loaded orders.
    if (!state.load()) {
        farmbusiness::seedDemoCases(farm.business());
        farmbusiness::seedDemoHistory(farm.business(), farmbusiness::demoHistoryEnd(), 36);
    }
    // Loading can replace the counters, so the larger value wins. A loaded 620 against a first id
    // of 500 stays 620, while a loaded 300 is raised to 500. This keeps ids rising even when the
    // clock was set back or a run used more than 100 ids a second.
    for (const QString &counter : {QStringLiteral("business.nextId"), QStringLiteral("projectupload.nextId")})
        world.insert(counter, qMax(firstId, world.value(counter).toLongLong()));
    // Saving begins after the seeding and the counter correction, so a save does not catch the
    // world half prepared.
    state.startSaving(1000);
    store->setPace(parser.value(pace).toInt());
    // 0 is a valid delay and turns rendering on; a negative value, such as the default -1, leaves
    // it off.
    if (parser.value(render).toInt() >= 0)
        new DemoRender(farm.business(), *store, fileFolder, parser.value(render).toInt(), &farm);
    if (parser.isSet(release))
        farm.findChild<UpdateSite *>()->setReleaseFolder(parser.value(release));
    // The ports are asked back from the farm, so the line printed shows what it reports and not
    // what the options requested.
    const FarmPorts p = farm.ports();
    out << "farmserver on 127.0.0.1: business " << p.business << ", upload " << p.upload << ", download "
        << p.download << ", web disk " << p.webDisk << ", http " << p.http << "; state in " << state.path() << '\n';
    // exec() does not return while the farm runs, so without the flush the line could sit in the
    // stream's buffer unseen.
    out.flush();
    return app.exec();
}
