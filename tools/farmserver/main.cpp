// farmserver: a local farm on 127.0.0.1 for trying the client without a farm.

#include "DemoRender.h"
#include "FarmCluster.h"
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

quint16 portOption(const QCommandLineParser &parser, const QCommandLineOption &option)
{
    return static_cast<quint16>(parser.value(option).toUInt());
}

} // namespace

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
    const QCommandLineOption files(QStringLiteral("files"), QStringLiteral("Folder of the file servers' files."), QStringLiteral("folder"),
                                   QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/files"));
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
    parser.addOptions({port, upload, download, webDisk, http, files, release, pace, render});
    parser.process(app);

    FarmPorts ports;
    ports.business = portOption(parser, port);
    ports.upload = portOption(parser, upload);
    ports.download = portOption(parser, download);
    ports.webDisk = portOption(parser, webDisk);
    ports.http = portOption(parser, http);

    FarmCluster farm;
    QTextStream out(stdout);
    if (!farm.start(ports)) {
        QTextStream(stderr) << "farmserver: " << farm.errorString() << '\n';
        return 1;
    }
    // After start: the handler sets read the ports the farm listens on.
    QDir().mkpath(parser.value(files));
    installAllHandlers(farm, parser.value(files));
    // Ids go on from one run to the next: the client keeps its transfer rows between runs, and a
    // new order's files must never meet the rows of an old one with the same ids.
    farm.business().world().data.insert(QStringLiteral("business.nextId"), QDateTime::currentSecsSinceEpoch() * 100);
    if (auto *store = farm.findChild<FarmFileStore *>()) {
        store->setPace(parser.value(pace).toInt());
        if (parser.value(render).toInt() >= 0)
            new DemoRender(farm.business(), *store, parser.value(files), parser.value(render).toInt(), &farm);
    }
    if (parser.isSet(release))
        farm.findChild<UpdateSite *>()->setReleaseFolder(parser.value(release));
    const FarmPorts p = farm.ports();
    out << "farmserver on 127.0.0.1: business " << p.business << ", upload " << p.upload << ", download "
        << p.download << ", web disk " << p.webDisk << ", http " << p.http << '\n';
    out.flush();
    return app.exec();
}
