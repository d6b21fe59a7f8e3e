// priceserver [--port 8081] [--mode length|chunked|close|hang|notjson]
// The price server for the demo and manual tests, on 127.0.0.1 only.

#include "PriceServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1."), QStringLiteral("port"), QStringLiteral("8081"));
    QCommandLineOption modeOption(QStringLiteral("mode"), QStringLiteral("length, chunked, close, hang or notjson."),
                                  QStringLiteral("mode"), QStringLiteral("length"));
    parser.addOption(portOption);
    parser.addOption(modeOption);
    // Ends the program itself on --help or an unknown option, so the code below sees only options
    // that parsed.
    parser.process(app);

    PriceServer server;
    const QString mode = parser.value(modeOption);
    // "length" and any unrecognised word match no branch and leave the server in its initial
    // ContentLength mode.
    if (mode == QStringLiteral("chunked"))
        server.setMode(PriceServer::Mode::Chunked);
    else if (mode == QStringLiteral("close"))
        server.setMode(PriceServer::Mode::Close);
    else if (mode == QStringLiteral("hang"))
        server.setMode(PriceServer::Mode::Hang);
    else if (mode == QStringLiteral("notjson"))
        server.setMode(PriceServer::Mode::NotJson);
    // Listening fails when the port is taken, for example; the program then exits with 1 before
    // any event loop starts.
    if (!server.listenLocal(static_cast<quint16>(parser.value(portOption).toUInt()))) {
        QTextStream(stderr) << "priceserver: cannot listen: " << server.errorString() << '\n';
        return 1;
    }
    // Prints the port really bound, which matters with --port 0, where the system picks a free
    // one. The temporary stream flushes as the statement ends, before exec blocks.
    QTextStream(stdout) << "priceserver on 127.0.0.1:" << server.serverPort() << '\n';
    return app.exec();
}
