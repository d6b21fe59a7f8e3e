// Frame cutter throughput: 256 MiB of 512 KiB frames in random 1-64 KiB reads, and one million
// 100-byte frames, beside a plain memcpy of the same bytes.

#include "FrameCutter.h"
#include "PackageHead.h"

#include <QElapsedTimer>
#include <QList>
#include <QRandomGenerator>
#include <QTextStream>
#include <cstring>

namespace {

double mbPerSecond(qint64 bytes, qint64 ns)
{
    // 268435456 bytes in 500000000 ns is 256 / 0.5 = 512, so the unit is MiB per second. A zero
    // time gives 0 instead of a division by zero.
    return ns > 0 ? (double(bytes) / (1024.0 * 1024.0)) / (double(ns) / 1e9) : 0;
}

// False when the cutter gave other frames than the stream holds.
bool run(QTextStream &out, const char *name, const QByteArray &stream, const QList<int> &reads, int expectFrames)
{
    // Chunks as the socket would hand them over.
    QList<QByteArray> chunks;
    // The read sizes repeat when the list runs out, and the last read is cut to what is left. The
    // list must not be empty, and its sizes must be positive or pos would never reach the end.
    for (int pos = 0, i = 0; pos < stream.size(); ++i) {
        const int n = qMin(reads.at(i % reads.size()), stream.size() - pos);
        chunks.append(stream.mid(pos, n));
        pos += n;
    }

    // One cutter takes all the chunks in order, since a frame can start in one read and end in a
    // later one.
    FrameCutter cutter;
    qint64 frames = 0, frameBytes = 0;
    QElapsedTimer t;
    t.start();
    for (const QByteArray &c : chunks)
        cutter.feed(c, [&](const QByteArray &f) { ++frames; frameBytes += f.size(); });
    const qint64 cutNs = t.nsecsElapsed();

    QByteArray sink(stream.size(), '\0');   // touched before timing: no page faults in the copy
    t.restart();
    qint64 pos = 0;
    for (const QByteArray &c : chunks) {
        std::memcpy(sink.data() + pos, c.constData(), size_t(c.size()));
        pos += c.size();
    }
    const qint64 copyNs = t.nsecsElapsed();

    // The byte total catches frames of a wrong length that the count alone would miss; contents
    // are not compared.
    const bool right = frames == expectFrames && frameBytes == stream.size();
    out << name << ": " << frames << " frames (" << (right ? "ok" : "WRONG")
        << "), " << chunks.size() << " reads, cutter " << QString::number(mbPerSecond(stream.size(), cutNs), 'f', 0)
        << " MB/s, memcpy " << QString::number(mbPerSecond(stream.size(), copyNs), 'f', 0) << " MB/s\n";
    out.flush();
    return right;
}

} // namespace

int main()
{
    QTextStream out(stdout);
    // A fixed seed repeats the same read sizes from run to run, so figures stay comparable.
    QRandomGenerator rng(42);
    bool right = true;

    {
        const int frameSize = 512 * 1024;
        const int count = 512;   // 256 MiB
        const QByteArray frame = buildReplyPacket(1, 3, 12, 1202, 0, 0, QByteArray(frameSize - 36, 'd'));
        QByteArray stream;
        stream.reserve(frameSize * count);
        for (int i = 0; i < count; ++i)
            stream += frame;
        // bounded() excludes its limit, so sizes run from 1024 to 1024 + 64512 = 65536.
        QList<int> reads;
        for (int i = 0; i < 4096; ++i)
            reads.append(1024 + int(rng.bounded(63 * 1024 + 1)));
        right = run(out, "256 MiB of 512 KiB frames, random 1-64 KiB reads", stream, reads, count) && right;
    }
    {
        const int count = 1000000;
        // With the 36-byte head each frame is 100 bytes, so a full 64 KiB read spans about 655
        // frames.
        const QByteArray frame = buildReplyPacket(7, 0, 1, 0, 0, 0, QByteArray(100 - 36, 'j'));
        QByteArray stream;
        stream.reserve(100 * count);
        for (int i = 0; i < count; ++i)
            stream += frame;
        QList<int> reads;
        for (int i = 0; i < 4096; ++i)
            reads.append(1024 + int(rng.bounded(63 * 1024 + 1)));
        // run() stands left of && so that an earlier failure does not skip it.
        right = run(out, "1,000,000 frames of 100 bytes, random 1-64 KiB reads", stream, reads, count) && right;
    }
    return right ? 0 : 1;
}
