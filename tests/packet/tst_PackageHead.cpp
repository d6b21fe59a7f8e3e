#include "PackageHead.h"

#include <QtTest>

class tst_PackageHead : public QObject
{
    Q_OBJECT

private slots:
    void checkValue_data();
    void checkValue();
    void bodyHashCoversSignedBytes();
    void headerOnlyRequest();
    void sequenceNumbers();
    void replyHeader();
};

void tst_PackageHead::checkValue_data()
{
    QTest::addColumn<int>("module");
    QTest::addColumn<int>("cmd");
    QTest::addColumn<quint32>("expected");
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
    QCOMPARE(getHash(module, cmd, QByteArray()), getHash(module, cmd));
}

void tst_PackageHead::bodyHashCoversSignedBytes()
{
    // Chinese text is all bytes >= 0x80: an unsigned reading would give another value.
    const QByteArray body = QStringLiteral("{\"name\":\"渲染\"}").toUtf8();
    QVERIFY(getHash(1, 2, body) != getHash(1, 2));
    QVERIFY(getHash(1, 2, body) != getHash(1, 2, body + ' '));
    QCOMPARE(getHash(1, 2, body), getHash(1, 2, body));
}

void tst_PackageHead::headerOnlyRequest()
{
    int sn = -1;
    const QByteArray packet = buildRequestPacket(255, 0, QByteArray(), 77, &sn);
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
    QCOMPARE(SendPackageHead_c(20, 0, 0, 1, 0, 500).sequenceNumber(), 500);
    QCOMPARE(SendPackageHead_c(20, 0, 0, 1, 0).sequenceNumber(), first + 1);
}

void tst_PackageHead::replyHeader()
{
    RecvPackageHead_c head;
    QVERIFY(!head.fromByteArray(QByteArray(35, '\0')));
    QCOMPARE(head.nSn, 0);

    QByteArray frame = buildReplyPacket(9, 3, 12, 1200, Q_INT64_C(1) << 32, 120001, QByteArray());
    QCOMPARE(frame.size(), 36);
    QVERIFY(head.fromByteArray(frame));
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

QTEST_GUILESS_MAIN(tst_PackageHead)
#include "tst_PackageHead.moc"
