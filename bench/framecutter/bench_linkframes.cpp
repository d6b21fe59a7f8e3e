// One million small replies through a link's per-frame handling (the socket owner's cutting and
// hand-on, the link's reply parsing, log lines and hand-on to a dispatcher on another thread),
// beside the frame cutter alone on the same bytes, in the same run.
//   bench_linkframes [runs, default 3] [frames, default 1000000] [ways, default 01234]
// The link runs four ways: 0 debug output off (no log text is built), 1 log texts built and masked
// but dropped by the message handler, 2 the daily log written into a file, and 3 as 0 but with the
// receiver on the link's own thread (the link's work without the hand-off between threads), 4 as 1
// with that receiver.

#include "DailyLog.h"
#include "FrameCutter.h"
#include "IOByTcp.h"
#include "LinkFrames.h"
#include "MyTcp.h"
#include "PackageHead.h"

#include "BenchFigures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

QTextStream out(stdout);
std::atomic<qint64> g_dropped{0};

void dropMessage(QtMsgType, const QMessageLogContext &, const QString &)
{
    ++g_dropped;
}

// The dispatcher's end: counts what arrives on its own thread.
class Counter : public QObject
{
    Q_OBJECT
public:
    std::atomic<qint64> frames{0};
public slots:
    void take(QByteArray frame, qlonglong, int, int)
    {
        if (!frame.isEmpty())
            ++frames;
    }
};

using benchutil::median;

// Far beyond a busy machine's pace: a receiver still short of frames then never gets them.
constexpr qint64 kDeliveryWaitMs = 60000;

QList<QByteArray> makeChunks(int count)
{
    // A reply as the business server sends them: 36-byte head and a short JSON body with a secret.
    const QByteArray body = QByteArrayLiteral(R"({"error":0,"msg":"ok","token":"9f2c41","data":[1,2]})");
    QByteArray stream;
    stream.reserve(count * (36 + body.size()));
    for (int i = 0; i < count; ++i)
        stream += buildReplyPacket(i, 0, 1, 1003, 0, 0, body);
    QRandomGenerator rng(42);
    QList<QByteArray> chunks;
    for (int pos = 0; pos < stream.size();) {
        const int n = qMin(1024 + int(rng.bounded(63 * 1024 + 1)), stream.size() - pos);
        chunks.append(stream.mid(pos, n));
        pos += n;
    }
    return chunks;
}

double timeCutter(const QList<QByteArray> &chunks, qint64 expect)
{
    FrameCutter cutter;
    qint64 frames = 0;
    QElapsedTimer t;
    t.start();
    for (const QByteArray &c : chunks)
        cutter.feed(c, [&](const QByteArray &f) { frames += f.isEmpty() ? 0 : 1; });
    const double sec = t.nsecsElapsed() / 1e9;
    return frames == expect ? sec : -1;
}

// The link's time for all frames, and the time until the receiver has them all. A receiver on
// another thread gets them as the client's dispatchers do (batched hand-off); one on this thread
// is reached directly: the link's own work without the hand-off.
struct Timing
{
    double link;
    double delivered;
};

Timing timeLink(const QList<QByteArray> &chunks, qint64 expect, Counter *counter)
{
    IOByTcp link(3, FARM_LINK_BUSINESS, 0);
    // A dispatcher's LinkFrames is its member: made, attached and gone on the dispatcher's thread.
    std::unique_ptr<LinkFrames> frames;
    const bool local = counter->thread() == QThread::currentThread();
    if (local) {
        QObject::connect(&link, &IOByTcp::signalRecvPackage, counter, &Counter::take, Qt::DirectConnection);
    } else {
        QMetaObject::invokeMethod(counter, [&] {
            frames = std::make_unique<LinkFrames>(counter, &Counter::take);
            frames->attach(&link);
        }, Qt::BlockingQueuedConnection);
    }
    counter->frames = 0;
    QElapsedTimer t;
    t.start();
    // Each chunk is one read of the socket, after which the link's thread is back in its event loop.
    for (const QByteArray &c : chunks) {
        link.myTcp()->makePackage(c, c.size());
        QCoreApplication::sendPostedEvents();
    }
    const double sec = t.nsecsElapsed() / 1e9;
    QElapsedTimer waited;
    waited.start();
    while (counter->frames.load() < expect) {
        if (waited.elapsed() > kDeliveryWaitMs) {
            // The dispatcher's thread may be stuck for good: nothing is waited for any more.
            out << "FAILED: the receiver has " << counter->frames.load() << " of " << expect << " frames after "
                << kDeliveryWaitMs / 1000 << " s\n";
            out.flush();
            std::_Exit(2);
        }
        QThread::usleep(200);
    }
    const double delivered = t.nsecsElapsed() / 1e9;
    if (counter->frames.load() != expect) {
        out << "FAILED: the receiver has " << counter->frames.load() << " frames, not " << expect << "\n";
        out.flush();
        std::_Exit(2);
    }
    if (frames)
        QMetaObject::invokeMethod(counter, [&] { frames.reset(); }, Qt::BlockingQueuedConnection);
    return Timing{sec, delivered};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = qMax(1, app.arguments().value(1, QStringLiteral("3")).toInt());
    const int count = qMax(1, app.arguments().value(2, QStringLiteral("1000000")).toInt());
    const QString chosen = app.arguments().value(3, QStringLiteral("01234"));
    const QList<QByteArray> chunks = makeChunks(count);

    QThread dispatcher;
    Counter counter;
    counter.moveToThread(&dispatcher);
    dispatcher.start();
    Counter local;

    QTemporaryDir logDir;
    DailyLog::setDataFolder(logDir.path());
    FILE *devNull = std::fopen("/dev/null", "w");
    DailyLog::setEchoStream(devNull);

    struct Way {
        const char *name;
        bool debug;
        QtMessageHandler handler;
        Counter *receiver;
    };
    const Way ways[] = {{"link, debug output off", false, dropMessage, &counter},
                        {"link, log texts built, dropped", true, dropMessage, &counter},
                        {"link, daily log file written", true, logMessageHandler, &counter},
                        {"link, debug output off, receiver on the link's thread", false, dropMessage, &local},
                        {"link, log texts built, dropped, receiver on the link's thread", true, dropMessage, &local}};
    const int kWays = 5;

    out << count << " replies of " << (chunks.isEmpty() ? 0 : 36 + 52) << " bytes in " << chunks.size()
        << " reads, " << runs << " runs (median, s; per frame, ns)\n";
    std::vector<double> cut;
    std::vector<std::vector<double>> link(kWays);
    std::vector<std::vector<double>> delivered(kWays);
    for (int r = 0; r < runs; ++r) {
        cut.push_back(timeCutter(chunks, count));
        if (cut.back() < 0) {
            out << "FAILED: the frame cutter did not cut " << count << " frames\n";
            out.flush();
            return 2;
        }
        for (int w = 0; w < kWays; ++w) {
            if (!chosen.contains(QChar(u'0' + w)))
                continue;
            QLoggingCategory::setFilterRules(ways[w].debug ? QStringLiteral("default.debug=true")
                                                           : QStringLiteral("default.debug=false"));
            if (ways[w].handler == logMessageHandler)
                DailyLog::openToday();
            qInstallMessageHandler(ways[w].handler);
            const Timing timing = timeLink(chunks, count, ways[w].receiver);
            link[w].push_back(timing.link);
            delivered[w].push_back(timing.delivered);
            qInstallMessageHandler(nullptr);
            DailyLog::close();
        }
    }
    const double c = median(cut);
    auto row = [&](const char *name, const std::vector<double> &v) {
        out << "  " << name << ": " << median(v) << " s, " << median(v) * 1e9 / count << " ns/frame, "
            << median(v) / c << "x the cutter  runs:";
        for (double s : v)
            out << ' ' << s;
        out << '\n';
    };
    row("frame cutter alone", cut);
    for (int w = 0; w < kWays; ++w) {
        if (link[w].empty())
            continue;
        row(ways[w].name, link[w]);
        row("   until the receiver has them all", delivered[w]);
    }
    const bool met = link[0].empty() || median(link[0]) / c <= 10;
    if (!link[0].empty())
        out << "  goal: debug output off <= 10x the cutter: " << (met ? "met" : "MISSED") << '\n';
    out.flush();
    dispatcher.quit();
    dispatcher.wait();
    std::fclose(devNull);
    // A missed goal is a figure, not a failure: the exit status says whether every step ran.
    return 0;
}

#include "bench_linkframes.moc"
