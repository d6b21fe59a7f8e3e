/*
 * Checks the check value of a packet and the byte layout of requests and replies. The value is
 * computed in one go, in parts, while copying and for several bodies at once, and the batch
 * results are held against a plain byte-by-byte reference in this file. Fixed numbers and
 * hand-written packets pin down the results, so an error shared by writer and reader still shows.
 * The vector tests change a lane limit that outlives the call and put it back at the end. Sequence
 * numbers come from a shared counter, so tests either pass their own or compare relative to its
 * current value.
 */
#include "PackageHead.h"

#include <QtTest>

class tst_PackageHead : public QObject
{
    Q_OBJECT

private slots:
    void checkValue_data();
    void checkValue();
    void bodyHashCoversSignedBytes();
    void checkInParts_data();
    void checkInParts();
    void severalAtOnceAsOneByOne_data();
    void severalAtOnceAsOneByOne();
    void everyVectorPathAsOneByOne_data();
    void everyVectorPathAsOneByOne();
    void headerOnlyRequest();
    void sequenceNumbers();
    void replyHeader();
    void requestBytesAsWritten_data();
    void requestBytesAsWritten();
};

void tst_PackageHead::checkValue_data()
{
    QTest::addColumn<int>("module");
    QTest::addColumn<int>("cmd");
    QTest::addColumn<quint32>("expected");
    // The same value appears again at bytes 16 to 19 of the heartbeat packet in headerOnlyRequest
    // and requestBytesAsWritten_data.
    QTest::newRow("heartbeat 255/0") << 255 << 0 << 0x6412F337u;
    QTest::newRow("link login 10/1000") << 10 << 1000 << 0x019BFB0Du;
    QTest::newRow("order 1/0") << 1 << 0 << 0x69C4C501u;
}

void tst_PackageHead::checkValue()
{
    QFETCH(int, module);
    QFETCH(int, cmd);
    QFETCH(quint32, expected);
    QCOMPARE(static_cast<quint32>(getHash(module, cmd)), expected);
    // An empty body adds no bytes, so both overloads must agree.
    QCOMPARE(getHash(module, cmd, QByteArray()), getHash(module, cmd));
}

void tst_PackageHead::bodyHashCoversSignedBytes()
{
    // Chinese text is all bytes >= 0x80: an unsigned reading would give another value.
    const QByteArray body = QStringLiteral("{\"name\":\"渲染\"}").toUtf8();
    QVERIFY(getHash(1, 2, body) != getHash(1, 2));
    QVERIFY(getHash(1, 2, body) != getHash(1, 2, body + ' '));
    // The same input twice must give the same value: nothing may carry over from one call to the
    // next.
    QCOMPARE(getHash(1, 2, body), getHash(1, 2, body));
}

void tst_PackageHead::checkInParts_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("cut");
    // The five extra bytes keep the length off any multiple of 4 or 8, so a form working in blocks
    // has a tail to handle. The term i * 131 repeats after 256 bytes; adding i >> 9 shifts the
    // pattern every 512 bytes, so swapped blocks would show.
    QByteArray large(3 * 1024 * 1024 + 5, '\0');
    for (int i = 0; i < large.size(); ++i)
        large[i] = char(i * 131 + (i >> 9));
    QTest::newRow("empty") << QByteArray() << 0;
    // Nine ASCII bytes come first, so a cut at 11 falls after two of the first character's three
    // bytes.
    QTest::newRow("Chinese, cut inside a character") << QStringLiteral("{\"name\":\"渲染\"}").toUtf8() << 11;
    // The cut leaves a single byte for the second part.
    QTest::newRow("0xFF bytes") << QByteArray(300, '\xff') << 299;
    QTest::newRow("three megabytes") << large << 1024 * 1024 + 1;
}

void tst_PackageHead::checkInParts()
{
    QFETCH(QByteArray, body);
    QFETCH(int, cut);
    const int whole = getHash(1, 1, body);
    // The parts have to be added in body order, since the value depends on the order of the bytes.
    // The cut lies between 0 and the body size; for the empty body both parts have length 0.
    CheckValue_c parts(1, 1);
    parts.add(body.constData(), cut);
    parts.add(body.constData() + cut, body.size() - cut);
    QCOMPARE(parts.value(), whole);

    QByteArray copy(body.size(), '\0');
    CheckValue_c copied(1, 1);
    // addCopy fills the destination as it hashes, so the caller provides room for the part and
    // moves the target on by the bytes already added.
    copied.addCopy(body.constData(), cut, copy.data());
    copied.addCopy(body.constData() + cut, body.size() - cut, copy.data() + cut);
    QCOMPARE(copied.value(), whole);
    QVERIFY(copy == body);
    // Worked out by hand from the rule for one body.
    QCOMPARE(static_cast<quint32>(getHash(1, 1, QStringLiteral("{\"name\":\"渲染\"}").toUtf8())), 0xBE90A126u);
}

namespace {

// The check value as the protocol defines it, one byte after the other: what every faster form
// must give bit for bit.
int referenceCheck(int module, int cmd, const QByteArray &body)
{
    // Module and command enter the hash as eight big-endian bytes ahead of the body.
    QByteArray bytes(8, '\0');
    qToBigEndian<qint32>(module, bytes.data());
    qToBigEndian<qint32>(cmd, bytes.data() + 4);
    bytes += body;
    quint32 h = 2166136261u;
    for (char c : bytes) {
        // Going through qint8 extends the sign even where plain char is unsigned: byte 0xE6 enters
        // as 0xFFFFFFE6 and flips the upper 24 bits as well.
        h ^= static_cast<quint32>(static_cast<qint32>(static_cast<qint8>(c)));
        // Unsigned arithmetic wraps modulo 2^32; in a signed int this overflow would be undefined.
        h *= 16777619u;
    }
    h += h << 13;
    // The right shift works on the signed value and copies the sign bit: 0x80000000 becomes
    // 0xFF000000, where an unsigned shift would give 0x01000000.
    h = h ^ static_cast<quint32>(static_cast<qint32>(h) >> 7);
    h += h << 3;
    h = h ^ static_cast<quint32>(static_cast<qint32>(h) >> 17);
    h += h << 5;
    return static_cast<qint32>(h);
}

// The same seed always gives the same bytes, so a failure can be repeated. The top byte is taken
// because the low bits of such a generator repeat after a few steps.
QByteArray noise(int size, quint32 seed)
{
    QByteArray out(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i) {
        seed = seed * 1664525u + 1013904223u;
        out[i] = static_cast<char>(seed >> 24);   // high bytes too: they enter with their sign
    }
    return out;
}

} // namespace

void tst_PackageHead::severalAtOnceAsOneByOne_data()
{
    QTest::addColumn<QList<int>>("sizes");
    const int chunk = 522240 + 24;   // a file-data body: the three fields and a whole chunk
    QTest::newRow("one empty") << QList<int>{0};
    QTest::newRow("one chunk") << QList<int>{chunk};
    QTest::newRow("two equal") << QList<int>{chunk, chunk};
    // 25 bytes are the three fields and a single byte of file data.
    QTest::newRow("two, the last chunk shorter") << QList<int>{chunk, 25};
    QTest::newRow("three") << QList<int>{chunk, chunk, 1000};
    QTest::newRow("four equal") << QList<int>{chunk, chunk, chunk, chunk};
    // The empty body stands between others, so a result written to the wrong place would show.
    QTest::newRow("four, one empty") << QList<int>{7, 0, 7, 3};
    QTest::newRow("four, each its own length") << QList<int>{1, 4096, 3, 65537};
    QTest::newRow("five") << QList<int>{100, 100, 100, 100, 99};
    QTest::newRow("eight equal") << QList<int>{chunk, chunk, chunk, chunk, chunk, chunk, chunk, chunk};
    QTest::newRow("eight, the last chunk shorter") << QList<int>{chunk, chunk, chunk, chunk, chunk, chunk, chunk, 4099};
    QTest::newRow("eight, each its own length") << QList<int>{5, 0, 3, 4, 1, 8191, 2, 7};
    QTest::newRow("eleven: eight, two and one") << QList<int>{9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
    QTest::newRow("twelve: eight and four") << QList<int>{4096, 4097, 4098, 4099, 4100, 4101, 4102, 4103, 1, 2, 3, 4};
}

void tst_PackageHead::severalAtOnceAsOneByOne()
{
    QFETCH(QList<int>, sizes);
    QList<QByteArray> bodies;
    std::vector<const char *> data;
    std::vector<qint64> lengths;
    for (int i = 0; i < sizes.size(); ++i)
        bodies.append(noise(sizes.at(i), 17u + quint32(i)));
    // The pointers are collected once the list is complete and stay valid while bodies is
    // unchanged. qAsConst keeps the loop from detaching the list.
    for (const QByteArray &b : qAsConst(bodies)) {
        data.push_back(b.constData());
        lengths.push_back(b.size());
    }
    std::vector<int> checks(bodies.size(), 0);
    // The three arrays run in parallel: entry i holds the start, the length and the result of body
    // i.
    getHashes(11, 1107, data.data(), lengths.data(), checks.data(), int(bodies.size()));
    for (int i = 0; i < bodies.size(); ++i) {
        const int expected = referenceCheck(11, 1107, bodies.at(i));
        // The single-body forms are held against the reference too, so a mistake shared with the
        // batch form cannot hide.
        QCOMPARE(getHash(11, 1107, bodies.at(i)), expected);
        QCOMPARE(getHash(11, 1107, bodies.at(i).constData(), bodies.at(i).size()), expected);
        QCOMPARE(checks.at(size_t(i)), expected);
    }
}

void tst_PackageHead::everyVectorPathAsOneByOne_data()
{
    QTest::addColumn<int>("lanes");
    QTest::addColumn<QList<int>>("sizes");
    const int chunk = 522240 + 24;
    const QList<QPair<int, const char *>> paths{{16, "AVX-512"}, {8, "AVX2"}, {1, "scalar"}};
    for (const auto &path : paths) {
        // Seventeen is one more than the widest path has lanes, so both partly filled groups and a
        // full group with one left over occur.
        for (int count = 1; count <= 17; ++count) {
            QList<int> mixed, equal;
            for (int j = 0; j < count; ++j) {
                // For two bodies this gives lengths 6 and 13; for one body, 3.
                mixed.append((7 * j + 3 * count) % 71);   // lengths 0..70, each group its own mix
                equal.append(64 + count);
            }
            QTest::addRow("%s, %d bodies, mixed lengths", path.second, count) << path.first << mixed;
            QTest::addRow("%s, %d bodies, equal lengths", path.second, count) << path.first << equal;
        }
        QList<int> every;
        // These 71 bodies make four full groups of sixteen with seven left over.
        for (int size = 0; size <= 70; ++size)
            every.append(size);
        QTest::addRow("%s, every length 0..70", path.second) << path.first << every;
        QList<int> chunks;
        // The short body sits at index 11, so one lane runs out in the middle of a group while its
        // neighbours go on.
        for (int j = 0; j < 16; ++j)
            chunks.append(j == 11 ? 4099 : chunk);
        QTest::addRow("%s, sixteen chunks, one shorter", path.second) << path.first << chunks;
        QTest::addRow("%s, large and odd", path.second) << path.first << QList<int>{chunk, 65537, 1, chunk - 3, 0, 8191, 70000, 17, 33};
    }
}

void tst_PackageHead::everyVectorPathAsOneByOne()
{
    QFETCH(int, lanes);
    QFETCH(QList<int>, sizes);
    // The limit outlives this function, and QCOMPARE and QSKIP return early. A destructor restores
    // it on those paths too, so later tests are not held to a narrow path.
    struct Restore {
        ~Restore() { limitHashVectorLanes(16); }
    } restore;
    limitHashVectorLanes(lanes);
    // The limit only caps the width. On a processor without the wanted path another one would run,
    // so the row is skipped rather than passed under the wrong name.
    if (hashVectorLanes() != lanes)
        QSKIP(qPrintable(QStringLiteral("this processor has no %1-lane path (widest: %2)").arg(lanes).arg(hashVectorLanes())));
    QList<QByteArray> bodies;
    std::vector<const char *> data;
    std::vector<qint64> lengths;
    for (int i = 0; i < sizes.size(); ++i) {
        QByteArray b = noise(sizes.at(i), 91u + quint32(i));
        // An empty body has no last byte, and index -1 would be out of range. The index stays at
        // 70 or less here, so the final bytes differ from body to body.
        if (!b.isEmpty())
            b[b.size() - 1] = char(0x80 | i);   // every body ends on a negative byte
        bodies.append(b);
    }
    for (const QByteArray &b : qAsConst(bodies)) {
        data.push_back(b.constData());
        lengths.push_back(b.size());
    }
    std::vector<int> checks(bodies.size(), 0);
    getHashes(12, 1101, data.data(), lengths.data(), checks.data(), int(bodies.size()));
    for (int i = 0; i < bodies.size(); ++i)
        QCOMPARE(checks.at(size_t(i)), referenceCheck(12, 1101, bodies.at(i)));
}

void tst_PackageHead::headerOnlyRequest()
{
    // Starting at -1 shows whether the builder really stored the number.
    int sn = -1;
    const QByteArray packet = buildRequestPacket(255, 0, QByteArray(), 77, &sn);
    // Four bytes of magic and six fields of four bytes make 28. The length field leaves out the
    // magic and itself, hence 20.
    QCOMPARE(packet.size(), 28);
    QCOMPARE(sn, 77);
    QCOMPARE(packet.left(4), QByteArray("\x11\x12\x13\x14", 4));
    QCOMPARE(qFromBigEndian<qint32>(packet.constData() + 4), 20);
    QCOMPARE(qFromBigEndian<qint32>(packet.constData() + 8), 77);
    QCOMPARE(qFromBigEndian<quint32>(packet.constData() + 16), 0x6412F337u);
    QCOMPARE(qFromBigEndian<qint32>(packet.constData() + 20), 255);
}

void tst_PackageHead::sequenceNumbers()
{
    // The counter is process-wide: take its current value first.
    const int first = SendPackageHead_c(20, 0, 0, 1, 0).sequenceNumber();
    // A number passed in must not advance the counter; otherwise the next line would see first +
    // 2.
    QCOMPARE(SendPackageHead_c(20, 0, 0, 1, 0, 500).sequenceNumber(), 500);
    QCOMPARE(SendPackageHead_c(20, 0, 0, 1, 0).sequenceNumber(), first + 1);
}

void tst_PackageHead::replyHeader()
{
    RecvPackageHead_c head;
    // One byte short of the 36-byte reply header.
    QVERIFY(!head.fromByteArray(QByteArray(35, '\0')));
    QCOMPARE(head.nSn, 0);

    // 2^32 needs the upper half of the 64-bit field; reading only 32 bits would give 0.
    QByteArray frame = buildReplyPacket(9, 3, 12, 1200, Q_INT64_C(1) << 32, 120001, QByteArray());
    QCOMPARE(frame.size(), 36);
    QVERIFY(head.fromByteArray(frame));
    // As with requests, the length leaves out the first eight bytes: 36 - 8 = 28.
    QCOMPARE(head.nLength, 28);
    QCOMPARE(head.nSn, 9);
    QCOMPARE(head.nType, 3);
    QCOMPARE(head.nModule, 12);
    QCOMPARE(head.nCmd, 1200);
    QCOMPARE(head.i64Value, Q_INT64_C(4294967296));
    QCOMPARE(head.nState, 120001);

    frame[0] = 'x';   // the cutter tests the magic; the parser copies it
    QVERIFY(head.fromByteArray(frame));
    QCOMPARE(head.head[0], 'x');
}

void tst_PackageHead::requestBytesAsWritten_data()
{
    QTest::addColumn<int>("module");
    QTest::addColumn<int>("cmd");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("expected");
    // Hand-written: magic, length, sn 5, type 0, check, module, command.
    QTest::newRow("business heartbeat") << 255 << 0 << QByteArray()
        << QByteArray("\x11\x12\x13\x14" "\x00\x00\x00\x14" "\x00\x00\x00\x05" "\x00\x00\x00\x00"
                      "\x64\x12\xF3\x37" "\x00\x00\x00\xFF" "\x00\x00\x00\x00", 28);
    QTest::newRow("file-server heartbeat") << 10 << 1000 << QByteArray()
        << QByteArray("\x11\x12\x13\x14" "\x00\x00\x00\x14" "\x00\x00\x00\x05" "\x00\x00\x00\x00"
                      "\x01\x9B\xFB\x0D" "\x00\x00\x00\x0A" "\x00\x00\x03\xE8", 28);
    const QByteArray body("{}");
    // The check comes from getHash because this row tests the layout; the hash itself is fixed by
    // other tests.
    const quint32 check = static_cast<quint32>(getHash(1, 0, body));
    // 0x16 is 22: the 20 header bytes that count and two of body. The explicit size is needed
    // because the literal contains zero bytes, which would otherwise end it.
    QByteArray withBody("\x11\x12\x13\x14" "\x00\x00\x00\x16" "\x00\x00\x00\x05" "\x00\x00\x00\x00", 16);
    // The highest byte goes first, as in the other fields; the cast to char keeps the low eight
    // bits of each shift.
    withBody += char(check >> 24);
    withBody += char(check >> 16);
    withBody += char(check >> 8);
    withBody += char(check);
    withBody += QByteArray("\x00\x00\x00\x01" "\x00\x00\x00\x00" "{}", 10);
    QTest::newRow("order list with body") << 1 << 0 << body << withBody;
}

void tst_PackageHead::requestBytesAsWritten()
{
    QFETCH(int, module);
    QFETCH(int, cmd);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, expected);
    // Passing 5 keeps the packet the same from run to run, whatever the shared counter holds.
    const QByteArray packet = buildRequestPacket(module, cmd, body, 5);
    // Comparing hex text makes a failure readable, as most of these bytes are not printable.
    QCOMPARE(packet.toHex(), expected.toHex());

    // Read back as the local farm server reads it.
    ParsedRequestHead_c head;
    // 27 bytes are one short of a full request header.
    QVERIFY(!head.fromByteArray(packet.left(27)));
    QVERIFY(head.fromByteArray(packet));
    QCOMPARE(head.nLength, 20 + body.size());
    QCOMPARE(head.nSn, 5);
    QCOMPARE(head.nModule, module);
    QCOMPARE(head.nCmd, cmd);
    QVERIFY(head.checkMatches(packet));
    QByteArray tampered = packet;
    // With a body this changes its last byte, } to ]; without one it changes the low byte of the
    // command, 0xE8 to 0xC8 for command 1000. The header still parses, and only the check gives
    // the change away.
    tampered[tampered.size() - 1] = char(tampered[tampered.size() - 1] ^ 0x20);
    ParsedRequestHead_c tamperedHead;
    QVERIFY(tamperedHead.fromByteArray(tampered));
    QVERIFY(!tamperedHead.checkMatches(tampered));
}

// Only a QCoreApplication is created, so the test runs without a display.
QTEST_GUILESS_MAIN(tst_PackageHead)
#include "tst_PackageHead.moc"
