/*
 * Checks that FrameCutter finds the same frames in a byte stream however the stream is split, and
 * that it recovers from garbage and bad lengths. Streams are built from real packets and go in by
 * two paths: feed(), or a copy straight into the room of a pending frame followed by commit().
 * Both helpers collect the frames in order, so a test can compare them with the packets it built.
 * Single steps of cut() and the limits of the length word have tests of their own.
 */
#include "FrameCutter.h"
#include "PackageHead.h"

#include <QRandomGenerator>
#include <QtEndian>
#include <QtTest>

namespace {

// A reply is a 36-byte header and its body, so bodySize 4 gives a frame of 40 bytes.
QByteArray reply(int sn, int bodySize, char fill = 'x')
{
    return buildReplyPacket(sn, 0, 1, 0, 0, 0, QByteArray(bodySize, fill));
}

// Feeds the stream in the given pieces; returns the frames in order.
QList<QByteArray> feedPieces(FrameCutter &cutter, const QByteArray &stream, const QList<int> &sizes,
                             FrameCutter::Status *last = nullptr)
{
    QList<QByteArray> frames;
    int pos = 0;
    for (int n : sizes) {
        // mid() stops at the end of the stream, so a piece size larger than what is left is
        // harmless.
        const auto st = cutter.feed(stream.mid(pos, n), [&](const QByteArray &f) { frames.append(f); });
        // Overwritten for each piece: the caller sees the status of the last one only.
        if (last)
            *last = st;
        pos += n;
    }
    return frames;
}

// The same through the bytes-only feed, the rest of a pending frame put straight into its room as
// a socket reader does.
QList<QByteArray> feedIntoRoom(FrameCutter &cutter, const QByteArray &stream, const QList<int> &sizes)
{
    QList<QByteArray> frames;
    const auto onFrame = [&](const QByteArray &f) { frames.append(f); };
    int pos = 0;
    for (int n : sizes) {
        const int end = pos + n;
        // One piece may finish a pending frame and hold the start of others, so the room is asked
        // for again until the piece is used up.
        while (pos < end) {
            qint64 room = 0;
            char *into = cutter.pendingRoom(&room);
            if (into && room > 0) {
                // The room may reach past this piece, and the piece past the frame. Taking the
                // smaller keeps the next frame's bytes out of this one.
                const int take = int(qMin<qint64>(room, end - pos));
                memcpy(into, stream.constData() + pos, size_t(take));
                cutter.commit(take, onFrame);
                pos += take;
            } else {
                // With no room on offer, feed() gets the whole rest of the piece and may leave a
                // frame pending for the next.
                cutter.feed(stream.constData() + pos, end - pos, onFrame);
                pos = end;
            }
        }
    }
    return frames;
}

QList<int> splitAt(int total, int at)
{
    // A cut at either end gives one whole piece instead of an empty one: splitAt(66, 0) is {66},
    // splitAt(66, 40) is {40, 26}.
    return at <= 0 || at >= total ? QList<int>{total} : QList<int>{at, total - at};
}

} // namespace

class tst_FrameCutter : public QObject
{
    Q_OBJECT

private slots:
    void cutStep_data();
    void cutStep();
    void everySplitOfAStream_data();
    void everySplitOfAStream();
    void byteByByteAndRandomChunks();
    void pendingFrameTrustsItsLength();
    void garbageIsSkippedToTheNextMagic();
    void oversizedFrameOverflows();
    void headerOnlyFrameAndLengthWords_data();
    void headerOnlyFrameAndLengthWords();
    void requestHeaderSize();
};

void tst_FrameCutter::cutStep_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("kind");
    // For a frame this is its full size, for bad bytes the number to skip, and for NeedMore the
    // expected size, or -1 while the length word is incomplete.
    QTest::addColumn<qint64>("length");
    const QByteArray f = reply(1, 4);   // 40 bytes
    QTest::newRow("whole frame") << f << int(FrameCutter::Frame) << qint64(40);
    QTest::newRow("frame and more") << f + f << int(FrameCutter::Frame) << qint64(40);
    QTest::newRow("magic only") << f.left(4) << int(FrameCutter::NeedMore) << qint64(-1);
    // The length word sits in bytes 4 to 7 and counts what follows it: 32 + 8 = 40.
    QTest::newRow("length known") << f.left(10) << int(FrameCutter::NeedMore) << qint64(40);
    QTest::newRow("empty") << QByteArray() << int(FrameCutter::NeedMore) << qint64(-1);
    QTest::newRow("garbage then frame") << QByteArray("abc") + f << int(FrameCutter::Bad) << qint64(3);
    // Only the two z are skipped. The last two bytes could begin a magic whose rest is still to
    // come.
    QTest::newRow("garbage, partial magic tail") << QByteArray("zz\x11\x12", 4) << int(FrameCutter::Bad) << qint64(2);
    QTest::newRow("no magic at all") << QByteArray("hello") << int(FrameCutter::Bad) << qint64(5);
}

void tst_FrameCutter::cutStep()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, kind);
    QFETCH(qint64, length);
    const FrameCutter::Cut c = FrameCutter::cut(bytes.constData(), bytes.size(), FrameCutter::kReplyHeaderSize);
    QCOMPARE(int(c.kind), kind);
    QCOMPARE(c.length, length);
}

void tst_FrameCutter::everySplitOfAStream_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<int>("frames");
    QTest::newRow("one frame") << reply(1, 30) << 1;
    QTest::newRow("three coalesced frames") << reply(1, 30) + reply(2, 0) + reply(3, 100) << 3;
    // The garbage ends in the first two magic bytes, directly before a real magic: the false start
    // must go without taking the frame with it.
    QTest::newRow("garbage before a frame") << QByteArray("\x01\x02garbage\x11\x12", 11) + reply(4, 20) << 1;
    // A body that carries the magic and a plausible header must stay data.
    QByteArray inner = reply(9, 10);
    // The outer frame is 36 + 46 = 82 bytes. A split at 36 makes the second piece start on the
    // inner magic, yet the count stays 2.
    QTest::newRow("body holding a frame") << buildReplyPacket(5, 0, 1, 0, 0, 0, inner) + reply(6, 1) << 2;
}

void tst_FrameCutter::everySplitOfAStream()
{
    QFETCH(QByteArray, stream);
    QFETCH(int, frames);
    FrameCutter reference;
    // The stream fed in one piece sets the expected frames; their count is checked first, since
    // every split is measured against them.
    const QList<QByteArray> expected = feedPieces(reference, stream, {stream.size()});
    QCOMPARE(expected.size(), frames);
    for (int at = 0; at <= stream.size(); ++at) {
        FrameCutter cutter;
        const QList<QByteArray> got = feedPieces(cutter, stream, splitAt(stream.size(), at));
        QCOMPARE(got, expected);
        QVERIFY(!cutter.isPending());
        FrameCutter straight;
        QCOMPARE(feedIntoRoom(straight, stream, splitAt(stream.size(), at)), expected);
        QVERIFY(!straight.isPending());
    }
}

void tst_FrameCutter::byteByByteAndRandomChunks()
{
    QByteArray stream;
    QList<QByteArray> expected;
    for (int i = 0; i < 40; ++i) {
        // Body sizes run from 0 to below 300 and wrap: i = 8 gives 296, i = 9 gives 333 % 300 =
        // 33.
        expected.append(reply(i, i * 37 % 300));
        stream += expected.last();
    }
    FrameCutter bytewise;
    QCOMPARE(feedPieces(bytewise, stream, QVector<int>(stream.size(), 1).toList()), expected);
    FrameCutter bytewiseStraight;
    QCOMPARE(feedIntoRoom(bytewiseStraight, stream, QVector<int>(stream.size(), 1).toList()), expected);

    // A fixed seed repeats the same chunk sizes on each run, so a failure can be reproduced.
    QRandomGenerator rng(20160401);
    for (int round = 0; round < 50; ++round) {
        QList<int> sizes;
        for (int left = stream.size(); left > 0;) {
            // At least 1, so the loop ends, and at most 700, enough to span several frames; qMin
            // makes the sizes add up to the stream exactly.
            const int n = qMin(left, 1 + int(rng.bounded(700)));
            sizes.append(n);
            left -= n;
        }
        FrameCutter cutter;
        QCOMPARE(feedPieces(cutter, stream, sizes), expected);
        FrameCutter straight;
        QCOMPARE(feedIntoRoom(straight, stream, sizes), expected);
    }
}

void tst_FrameCutter::pendingFrameTrustsItsLength()
{
    // 100 bytes of body; the continuation chunk starts with the magic bytes.
    QByteArray body(100, 'b');
    body.replace(40, 4, QByteArray(kPackageMagic, 4));
    const QByteArray frame = buildReplyPacket(7, 0, 13, 1301, 0, 0, body);
    FrameCutter cutter;
    // The magic lies at 36 + 40 = 76 of 136 bytes, so the second piece of 60 begins with it. Were
    // it read as a new header, the frame would be lost.
    QList<QByteArray> got = feedPieces(cutter, frame, {36 + 40, frame.size() - 76});
    QCOMPARE(got.size(), 1);
    QCOMPARE(got.first(), frame);
    QCOMPARE(cutter.badHeaders(), qint64(0));

    // A continuation shorter than four bytes is appended just the same.
    FrameCutter cutter2;
    got = feedPieces(cutter2, frame, {frame.size() - 2, 2});
    QCOMPARE(got, QList<QByteArray>{frame});
}

void tst_FrameCutter::garbageIsSkippedToTheNextMagic()
{
    const QByteArray a = reply(1, 5);
    const QByteArray b = reply(2, 6);
    FrameCutter cutter;
    const QList<QByteArray> got = feedPieces(cutter, QByteArray("junk!") + a + QByteArray("\x11\x12\x00", 3) + b, {100});
    QCOMPARE(got, (QList<QByteArray>{a, b}));
    // Bad headers are counted per run of garbage, not per byte: five bytes before the first frame,
    // three before the second.
    QCOMPARE(cutter.badHeaders(), qint64(2));

    // A bad length word (below the header) is a bad header too; the good frame behind it survives.
    QByteArray bad = QByteArray(kPackageMagic, 4) + QByteArray(4, '\0');
    // The zero length word makes a frame of 0 + 8 = 8 bytes, less than the 36-byte header.
    FrameCutter cutter2;
    QCOMPARE(feedPieces(cutter2, bad + a, {bad.size() + a.size()}), QList<QByteArray>{a});
    QCOMPARE(cutter2.badHeaders(), qint64(1));
}

void tst_FrameCutter::oversizedFrameOverflows()
{
    QByteArray head = reply(1, 0);
    // The word leaves out the first 8 bytes, so this one announces a frame one byte over the cap.
    qToBigEndian<qint32>(qint32(FrameCutter::kMaxFrameLength - 8 + 1), head.data() + 4);
    FrameCutter cutter;
    FrameCutter::Status st = FrameCutter::Ok;
    const QList<QByteArray> got = feedPieces(cutter, head, {head.size()}, &st);
    QVERIFY(got.isEmpty());
    QCOMPARE(st, FrameCutter::Overflow);
    QCOMPARE(cutter.lastTooLongLength(), FrameCutter::kMaxFrameLength + 1);
    // The header alone is enough to refuse the frame; the cutter does not stay waiting for its
    // body.
    QVERIFY(!cutter.isPending());

    // Exactly the cap is allowed (waits for its bytes).
    qToBigEndian<qint32>(qint32(FrameCutter::kMaxFrameLength - 8), head.data() + 4);
    FrameCutter atCap;
    feedPieces(atCap, head, {head.size()}, &st);
    QCOMPARE(st, FrameCutter::Ok);
    QCOMPARE(atCap.pendingLength(), FrameCutter::kMaxFrameLength);
}

void tst_FrameCutter::headerOnlyFrameAndLengthWords_data()
{
    QTest::addColumn<qint32>("lengthWord");
    QTest::addColumn<bool>("frame");
    // 28 + 8 = 36, just the header with an empty body; 27 gives 35 and is refused.
    QTest::newRow("28: header only") << qint32(28) << true;
    QTest::newRow("27") << qint32(27) << false;
    QTest::newRow("0") << qint32(0) << false;
    QTest::newRow("negative") << qint32(-5) << false;
}

void tst_FrameCutter::headerOnlyFrameAndLengthWords()
{
    QFETCH(qint32, lengthWord);
    QFETCH(bool, frame);
    QByteArray bytes = reply(3, 0);
    qToBigEndian<qint32>(lengthWord, bytes.data() + 4);
    FrameCutter cutter;
    const QList<QByteArray> got = feedPieces(cutter, bytes, {bytes.size()});
    QCOMPARE(got.size(), frame ? 1 : 0);
    // A refused length counts once, and with no further magic in the bytes nothing stays pending.
    QCOMPARE(cutter.badHeaders(), qint64(frame ? 0 : 1));
    QVERIFY(!cutter.isPending());
}

void tst_FrameCutter::requestHeaderSize()
{
    // Requests have a 28-byte header: a heartbeat is a whole frame there, and too short for a reply.
    const QByteArray heartbeat = buildRequestPacket(255, 0, QByteArray(), 1);
    FrameCutter requests(FrameCutter::kRequestHeaderSize);
    // The first 10 bytes hold the length word but not the whole header, so the frame is delivered
    // only with the other 18.
    QCOMPARE(feedPieces(requests, heartbeat, {10, 18}), QList<QByteArray>{heartbeat});
    FrameCutter replies(FrameCutter::kReplyHeaderSize);
    QVERIFY(feedPieces(replies, heartbeat, {28}).isEmpty());
    QCOMPARE(replies.badHeaders(), qint64(1));
}

QTEST_GUILESS_MAIN(tst_FrameCutter)
#include "tst_FrameCutter.moc"
