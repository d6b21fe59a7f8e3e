// One upload link sending 1 GiB in chunks to the local farm server on loopback, paced as the
// client paces uploads, beside a raw loopback socket copy of the same bytes.

#include "CommonFunc.h"
#include "FarmServer.h"
#include "IOByTcp_Upload.h"
#include "PackageHead.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextStream>
#include <QThread>
#include <QTimer>

namespace {

constexpr qint64 kTotal = Q_INT64_C(1) << 30;

double mbPerSecond(qint64 bytes, qint64 ms)
{
    return ms > 0 ? (double(bytes) / (1024.0 * 1024.0)) / (double(ms) / 1000.0) : 0;
}

// The server side runs on its own thread, as the farm's server would be another process.
class ServerThread : public QThread
{
public:
    void run() override
    {
        FarmServer server(FarmRole::Upload);
        server.setRecordBodies(false);
        server.listen(0);
        port = server.serverPort();
        QTcpServer raw;
        raw.listen(QHostAddress::LocalHost, 0);
        rawPort = raw.serverPort();
        QObject::connect(&raw, &QTcpServer::newConnection, [&raw] {
            QTcpSocket *s = raw.nextPendingConnection();
            QObject::connect(s, &QTcpSocket::readyRead, s, [s] { s->readAll(); });
        });
        ready = true;
        exec();
        frames = server.frameCount();
        received = server.bytesReceived();
    }
    std::atomic<bool> ready{false};
    quint16 port = 0;
    quint16 rawPort = 0;
    int frames = 0;
    qint64 received = 0;
};

QByteArray chunkPacket(qint64 start, const QByteArray &data)
{
    const QByteArray body = CommonFunc::int64ToByteArray(1) + CommonFunc::int64ToByteArray(start)
        + CommonFunc::int64ToByteArray(kTotal) + data;
    SendPackageHead_c head(20 + body.size(), 3, getHash(11, 1101, body), 11, 1101);
    return head.toByteArray() + body;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});   // no log lines
    QTextStream out(stdout);
    ServerThread server;
    server.start();
    while (!server.ready)
        QThread::msleep(1);

    // Upload link.
    IOByTcp_Upload link(1, FARM_LINK_UPLOAD, 0);
    const qint64 chunk = link.getPackageSize();
    const QByteArray data(int(chunk), 'u');
    QElapsedTimer t;
    bool finished = false;
    qint64 asks = 0;
    QObject::connect(&link, &IOByTcp::signalConnectedToServer, [&] {
        t.start();
        const QByteArray p = chunkPacket(0, data);
        link.slotSendData(p, p.size(), SEND_TYPE_FILE_DATA, 1, 0, FARM_LINK_UPLOAD);
    });
    QObject::connect(&link, &IOByTcp_Upload::signalSendNext, [&](qlonglong, int, int, qlonglong pos) {
        ++asks;
        if (pos >= kTotal) {
            finished = true;
            app.quit();
            return;
        }
        const QByteArray p = chunkPacket(pos, pos + chunk <= kTotal ? data : data.left(int(kTotal - pos)));
        link.slotSendData(p, p.size(), SEND_TYPE_FILE_DATA, 1, 0, FARM_LINK_UPLOAD);
    });
    link.slotStartConnect(QHostAddress::LocalHost, server.port, 1, 0, FARM_LINK_UPLOAD);
    QTimer::singleShot(300000, &app, &QCoreApplication::quit);
    app.exec();
    const qint64 linkMs = t.elapsed();

    // Raw loopback copy of the same bytes in the same write sizes, as fast as the socket takes them.
    QTcpSocket raw;
    raw.connectToHost(QHostAddress::LocalHost, server.rawPort);
    raw.waitForConnected(5000);
    const QByteArray rawChunk = chunkPacket(0, data);
    t.restart();
    qint64 sent = 0;
    while (sent < kTotal) {
        raw.write(rawChunk);
        sent += chunk;
        while (raw.bytesToWrite() > 4 * rawChunk.size())
            raw.waitForBytesWritten(1000);
    }
    while (raw.bytesToWrite() > 0)
        raw.waitForBytesWritten(1000);
    const qint64 rawMs = t.elapsed();

    server.quit();
    server.wait();
    out << "upload link: " << (finished ? "finished" : "NOT FINISHED") << ", " << asks << " next-chunk asks, server got "
        << server.frames << " chunk frames, " << server.received << " bytes, " << linkMs << " ms, "
        << QString::number(mbPerSecond(kTotal, linkMs), 'f', 0) << " MB/s\n";
    out << "raw loopback socket: " << rawMs << " ms, " << QString::number(mbPerSecond(kTotal, rawMs), 'f', 0) << " MB/s\n";
    return finished ? 0 : 1;
}
