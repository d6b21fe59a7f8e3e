// fakedriver: the accelerator's traffic driver played on a unix socket, for tests and demos.
//
//   fakedriver [--socket PATH] [--record FILE] [--levels N] [--grant yes|no|never|wrong-size]
//              [--flags N] [--options N] [--no-pids] [--wan-records N] [--wan-metrics M,M,...]
//              [--wan-traffic BYTES-PER-SECOND] [--wan-names NAME,NAME,...]

#include "AccSystem.h"
#include "FakeDriverDaemon.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

// Base 0 accepts decimal, hex with 0x and octal with a leading zero: "0x10" gives 16 and "010"
// gives 8. Parsing in 64 bits lets 4294967296 be refused instead of wrapping to 0. On failure
// *value is left as it was.
bool parseNumber(const QString &text, std::uint32_t *value)
{
    bool ok = false;
    const qulonglong v = text.toULongLong(&ok, 0);
    if (!ok || v > 0xFFFFFFFFull)
        return false;
    *value = std::uint32_t(v);
    return true;
}

// SIGTERM and SIGINT end the loop through a pipe (nothing else is safe in a signal handler),
// so that the socket file is removed on the way out.
int g_signalPipe[2] = {-1, -1};

void onSignal(int)
{
    // The byte's value does not matter: the notifier in main only waits for the pipe to become
    // readable.
    const char byte = 1;
    (void)!::write(g_signalPipe[1], &byte, 1);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("fakedriver"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Plays the accelerator's traffic driver on a unix socket."));
    parser.addHelpOption();
    const QCommandLineOption socketOpt(QStringLiteral("socket"), QStringLiteral("Socket path."), QStringLiteral("path"));
    const QCommandLineOption recordOpt(QStringLiteral("record"), QStringLiteral("Recording (JSON lines)."), QStringLiteral("file"));
    const QCommandLineOption levelsOpt(QStringLiteral("levels"), QStringLiteral("Priority levels (0-9)."), QStringLiteral("n"), QStringLiteral("5"));
    const QCommandLineOption grantOpt(QStringLiteral("grant"), QStringLiteral("yes, no, never or wrong-size."), QStringLiteral("answer"), QStringLiteral("yes"));
    const QCommandLineOption flagsOpt(QStringLiteral("flags"), QStringLiteral("Engine flag word."), QStringLiteral("n"), QStringLiteral("0"));
    const QCommandLineOption optionsOpt(QStringLiteral("options"), QStringLiteral("Option word."), QStringLiteral("n"), QStringLiteral("0"));
    const QCommandLineOption noPidsOpt(QStringLiteral("no-pids"), QStringLiteral("Refuse the process notification."));
    const QCommandLineOption wanOpt(QStringLiteral("wan-records"), QStringLiteral("WAN statistics records."), QStringLiteral("n"), QStringLiteral("0"));
    const QCommandLineOption metricsOpt(QStringLiteral("wan-metrics"),
                                        QStringLiteral("WAN records with these metrics (LUIDs 1, 2, ...)."),
                                        QStringLiteral("list"));
    const QCommandLineOption trafficOpt(QStringLiteral("wan-traffic"),
                                        QStringLiteral("Received bytes per second of the first WAN record."),
                                        QStringLiteral("n"), QStringLiteral("0"));
    const QCommandLineOption namesOpt(QStringLiteral("wan-names"),
                                      QStringLiteral("Names of the WAN records' adapters (\"Fake WAN 1\", ... by default)."),
                                      QStringLiteral("list"));
    parser.addOptions({socketOpt, recordOpt, levelsOpt, grantOpt, flagsOpt, optionsOpt, noPidsOpt, wanOpt, metricsOpt,
                       trafficOpt, namesOpt});
    // Prints the help or an error and leaves the program by itself for --help and unknown options.
    parser.process(app);

    platform::acc::FakeDriverScript script;
    std::uint32_t wan = 0;
    // Numbers are parsed straight into the script and then checked against their limits. Bad
    // arguments exit with 2, failures while setting up with 1.
    if (!parseNumber(parser.value(levelsOpt), &script.levelCount) || script.levelCount > 9 ||
        !parseNumber(parser.value(flagsOpt), &script.flags) || !parseNumber(parser.value(optionsOpt), &script.options) ||
        !parseNumber(parser.value(wanOpt), &wan) || wan > 64 ||
        !parseNumber(parser.value(trafficOpt), &script.wanBytesPerSecond)) {
        std::fprintf(stderr, "fakedriver: bad number\n");
        return 2;
    }
    const QString grant = parser.value(grantOpt);
    if (grant == QLatin1String("yes"))
        script.grant = platform::acc::FakeDriverScript::Grant::Yes;
    else if (grant == QLatin1String("no"))
        script.grant = platform::acc::FakeDriverScript::Grant::No;
    else if (grant == QLatin1String("never"))
        script.grant = platform::acc::FakeDriverScript::Grant::Never;
    else if (grant == QLatin1String("wrong-size"))
        script.grant = platform::acc::FakeDriverScript::Grant::WrongSize;
    else {
        std::fprintf(stderr, "fakedriver: --grant takes yes, no, never or wrong-size\n");
        return 2;
    }
    script.pidsSupported = !parser.isSet(noPidsOpt);
    // The length of this list decides how many WAN records there are. --wan-records 3 gives three
    // with metric 0; --wan-metrics replaces the list, so "5,10" gives two records whatever
    // --wan-records says.
    std::vector<std::uint32_t> metrics(wan, 0);
    if (parser.isSet(metricsOpt)) {
        metrics.clear();
        for (const QString &part : parser.value(metricsOpt).split(QLatin1Char(','))) {
            std::uint32_t m = 0;
            // An empty part is not a number, so "5,,10" is refused. The size test comes before the
            // push and keeps the list at 64 or fewer.
            if (!parseNumber(part.trimmed(), &m) || metrics.size() >= 64) {
                std::fprintf(stderr, "fakedriver: --wan-metrics takes up to 64 numbers\n");
                return 2;
            }
            metrics.push_back(m);
        }
    }
    // Empty names are skipped, not counted: "A,,B" names the first two records. Records beyond the
    // list get a default, such as "Fake WAN 3" for the third.
    const QStringList names = parser.value(namesOpt).split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (std::size_t i = 0; i < metrics.size(); ++i) {
        const QString name = int(i) < names.size() ? names[int(i)].trimmed() : QStringLiteral("Fake WAN %1").arg(i + 1);
        script.adapters.emplace_back(i + 1, name.toStdString());
        std::vector<std::uint8_t> record(64, 0);
        // One byte is enough, as there are at most 64 records. The adapter entry above carries the
        // same i + 1, which ties the name to this record.
        record[0] = std::uint8_t(i + 1); // LUID
        record[50] = 3;                  // kind
        // Lowest byte first: metric 300 (0x12C) puts 0x2C in byte 52 and 0x01 in byte 53, with 54
        // and 55 zero.
        for (int b = 0; b < 4; ++b)
            record[52 + b] = std::uint8_t(metrics[i] >> (8 * b)); // metric
        script.wanRecords.push_back(record);
    }

    std::string why;
    const QString path = parser.isSet(socketOpt) ? parser.value(socketOpt)
                                                 : QString::fromStdString(platform::acc::driverSocketPath(&why));
    if (path.isEmpty()) {
        std::fprintf(stderr, "fakedriver: no private runtime folder for the socket (%s); --socket names one\n",
                     why.c_str());
        return 1;
    }
    // Declared after app and therefore destroyed before it. Its destructor removes the socket file
    // once the event loop has ended.
    FakeDriverDaemon daemon(script);
    QString error;
    // The recording is opened before the socket exists, so no call can arrive unrecorded and a
    // failure here leaves no socket behind.
    if (!daemon.setRecording(parser.value(recordOpt))) {
        std::fprintf(stderr, "fakedriver: cannot write the recording\n");
        return 1;
    }
    if (!daemon.listen(path, &error)) {
        std::fprintf(stderr, "fakedriver: %s\n", qPrintable(error));
        return 1;
    }
    // The handlers are installed only when the pipe and its notifier are ready. Without a pipe the
    // signals keep their default effect and end the process at once, with no clean-up.
    if (::pipe(g_signalPipe) == 0) {
        auto *notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
        std::signal(SIGTERM, onSignal);
        std::signal(SIGINT, onSignal);
    }
    // Printed only once clients can connect. Output to a pipe or file is buffered, so without the
    // flush a program waiting for this line might not see it while the daemon runs.
    std::printf("fakedriver: listening on %s\n", qPrintable(path));
    std::fflush(stdout);
    return app.exec();
}
