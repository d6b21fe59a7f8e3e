// Golden bytes for the codec the client and the local farm server share: frames written out by
// hand, and the protocol numbers pinned to the values the farm speaks.

#include "PackageHead.h"
#include "Protocol.h"
#include "RequestName.h"

#include <QtTest>

// Pins the wire format and the numeric constants of the protocol against literals, so a change in
// the codec or the command table shows up as a failed comparison. The reply test builds a frame
// and compares it with literal bytes, then decodes those same bytes back into header fields. The
// request test does the building half for one login packet, and the number tests compare named
// constants with plain integers. A last test walks the whole command table and looks up a log name
// for each entry. The tests share no state and can run in any order.
class tst_ProtocolGolden : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test does not run a slot ending in _data as a test: it calls it to fill the table for the
    // slot of the same name without the suffix, which then runs once per row. Rename both
    // together.
    void replyBytesAsWritten_data();
    void replyBytesAsWritten();
    void requestFromNamedCommand();
    void commandNumbers_data();
    void commandNumbers();
    void stateNumbers_data();
    void stateNumbers();
    void everyNamedCommandHasItsLogName();
};

void tst_ProtocolGolden::replyBytesAsWritten_data()
{
    // Column names and types must agree with the QFETCH lines of the test, and each row must
    // stream its values in this order.
    QTest::addColumn<int>("sn");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("module");
    QTest::addColumn<int>("cmd");
    QTest::addColumn<int>("state");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("expected");
    // magic, length (28 + body), sn, type, module, command, 64-bit value, state, body.
    QTest::newRow("link login accepted")
        << 7 << 0 << proto::fileLink::kLogin.module << proto::fileLink::kLogin.cmd << proto::state::kLinkLoginAccepted
        << QByteArray("{}")
        << QByteArray("\x11\x12\x13\x14" "\x00\x00\x00\x1E" "\x00\x00\x00\x07" "\x00\x00\x00\x00"
                      "\x00\x00\x00\x0A" "\x00\x00\x03\xE9" "\x00\x00\x00\x00\x00\x00\x00\x00"
                      "\x00\x01\x87\x06" "{}", 38);
    // The explicit sizes are needed because the bytes contain zeros, at which a plain C string
    // would end. The literal is split before "ab" because a and b are hex digits and would be read
    // as part of the \x00 escape. Here the body is 18 bytes, so the length field is 28 + 18 = 46
    // (0x2E) and the frame is 8 + 46 = 54 bytes: magic and length do not count themselves.
    QTest::newRow("download chunk")
        << 9 << 3 << proto::download::kData.module << proto::download::kData.cmd << proto::state::kDataChunk
        << QByteArray("\x00\x00\x00\x00\x00\x00\x00\x05" "\x00\x00\x00\x00\x00\x00\x00\x00" "ab", 18)
        << QByteArray("\x11\x12\x13\x14" "\x00\x00\x00\x2E" "\x00\x00\x00\x09" "\x00\x00\x00\x03"
                      "\x00\x00\x00\x0C" "\x00\x00\x04\xB2" "\x00\x00\x00\x00\x00\x00\x00\x00"
                      "\x00\x00\x0C\x9C"
                      "\x00\x00\x00\x00\x00\x00\x00\x05" "\x00\x00\x00\x00\x00\x00\x00\x00" "ab", 54);
    // 0x1E occurs twice for different reasons: as the length, 28 + 2 = 30, and as the command
    // number 30.
    QTest::newRow("session ended push")
        << 0 << 0 << proto::user::kSessionEnd.module << proto::user::kSessionEnd.cmd << 1 << QByteArray("{}")
        << QByteArray("\x11\x12\x13\x14" "\x00\x00\x00\x1E" "\x00\x00\x00\x00" "\x00\x00\x00\x00"
                      "\x00\x00\x00\xFF" "\x00\x00\x00\x1E" "\x00\x00\x00\x00\x00\x00\x00\x00"
                      "\x00\x00\x00\x01" "{}", 38);
}

void tst_ProtocolGolden::replyBytesAsWritten()
{
    QFETCH(int, sn);
    QFETCH(int, type);
    QFETCH(int, module);
    QFETCH(int, cmd);
    QFETCH(int, state);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, expected);
    const QByteArray frame = buildReplyPacket(sn, type, module, cmd, 0, state, body);
    // Compared as hex so that a mismatch prints readable digits instead of raw bytes.
    QCOMPARE(frame.toHex(), expected.toHex());

    RecvPackageHead_c head;
    // Decodes the literal bytes, not the built frame, so the parser is held to the written format
    // and not merely to agreement with the builder.
    QVERIFY(head.fromByteArray(expected));
    QCOMPARE(head.nLength, 28 + body.size());
    QCOMPARE(head.nSn, sn);
    QCOMPARE(head.nType, type);
    QCOMPARE(head.nModule, module);
    QCOMPARE(head.nCmd, cmd);
    QCOMPARE(head.i64Value, qint64(0));
    QCOMPARE(head.nState, state);
}

void tst_ProtocolGolden::requestFromNamedCommand()
{
    // The file-link login as the upload links send it: 10/1001, sn 3, body {"a":1}.
    const QByteArray body("{\"a\":1}");
    // The serial number comes last here, while buildReplyPacket takes it first.
    const QByteArray packet = buildRequestPacket(proto::fileLink::kLogin.module, proto::fileLink::kLogin.cmd, body, 3);
    // The check comes from getHash itself, so the comparison below pins its position and byte
    // order, not its value.
    const quint32 check = static_cast<quint32>(getHash(10, 1001, body));
    // A request has no value or state field. After the length come five 4-byte fields and the
    // body, so the length is 20 + 7 = 27 (0x1B).
    QByteArray expected("\x11\x12\x13\x14" "\x00\x00\x00\x1B" "\x00\x00\x00\x03" "\x00\x00\x00\x00", 16);
    // Most significant byte first: a check of 0x01020304 is appended as 01 02 03 04.
    expected += char(check >> 24);
    expected += char(check >> 16);
    expected += char(check >> 8);
    expected += char(check);
    expected += QByteArray("\x00\x00\x00\x0A" "\x00\x00\x03\xE9", 8) + body;
    QCOMPARE(packet.toHex(), expected.toHex());
    // The overload taking a named command must hash the same as the one taking the two numbers.
    QCOMPARE(getHash(proto::fileLink::kLogin, body), getHash(10, 1001, body));
}

void tst_ProtocolGolden::commandNumbers_data()
{
    QTest::addColumn<int>("module");
    QTest::addColumn<int>("cmd");
    QTest::addColumn<int>("expectedModule");
    QTest::addColumn<int>("expectedCmd");
    // The expected numbers are typed out in each row, never taken from the table, or the
    // comparison would prove nothing.
    auto row = [](const char *name, const proto::Command_c &c, int m, int k) {
        QTest::newRow(name) << c.module << c.cmd << m << k;
    };
    row("user heartbeat", proto::user::kHeartbeat, 255, 0);
    row("user login", proto::user::kLogin, 255, 1);
    row("session ended", proto::user::kSessionEnd, 255, 30);
    row("partner session id", proto::user::kPartnerSessionId, 255, 50);
    row("machine info", proto::partner::kMachineInfo, 0, 71);
    row("order list", proto::order::kList, 1, 0);
    row("result push ack", proto::order::kResultPushAck, 1, 199);
    row("link heartbeat", proto::fileLink::kHeartbeat, 10, 1000);
    row("link login", proto::fileLink::kLogin, 10, 1001);
    row("upload ask", proto::upload::kAsk, 11, 1100);
    row("upload chunk offline", proto::upload::kChunkOffline, 11, 1107);
    row("upload check offline", proto::upload::kCheckOffline, 11, 1108);
    row("download data", proto::download::kData, 12, 1202);
    row("download pause offline", proto::download::kPauseOffline, 12, 1213);
    row("web disk listing", proto::webDisk::kList, 13, 1301);
    row("maya drive query", proto::mayaDrive::kQuery, 14, 1401);
    row("farm enabled", proto::farmSystem::kEnable, 20, 2010);
    row("project max commit", proto::project::kMaxCommit, 247, 820);
    row("project continue", proto::project::kContinueChoice, 247, 872);
    row("recharge link", proto::thirdParty::kRechargeLink, 9, 901);
}

void tst_ProtocolGolden::commandNumbers()
{
    QFETCH(int, module);
    QFETCH(int, cmd);
    QFETCH(int, expectedModule);
    QFETCH(int, expectedCmd);
    // A failed QCOMPARE leaves the function, so a wrong module hides the command check for that
    // row.
    QCOMPARE(module, expectedModule);
    QCOMPARE(cmd, expectedCmd);
}

void tst_ProtocolGolden::stateNumbers_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("expected");
    // State values differ in length (3228, 30211, 110003), so each is pinned as a whole number.
    QTest::newRow("link login accepted") << proto::state::kLinkLoginAccepted << 100102;
    QTest::newRow("link login refused") << proto::state::kLinkLoginRefused << 100103;
    QTest::newRow("upload go") << proto::state::kUploadGo << 110003;
    QTest::newRow("upload go offline") << proto::state::kUploadGoOffline << 110603;
    QTest::newRow("chunk accepted offline") << proto::state::kChunkAcceptedOffline << 110700;
    QTest::newRow("check passed") << proto::state::kCheckPassed << 110200;
    QTest::newRow("check failed offline") << proto::state::kCheckFailedOffline << 110802;
    QTest::newRow("file ask ok offline") << proto::state::kFileAskOkOffline << 3202;
    QTest::newRow("folder ask ok") << proto::state::kFolderAskOk << 120101;
    QTest::newRow("data chunk") << proto::state::kDataChunk << 3228;
    QTest::newRow("data finished offline") << proto::state::kDataFinishedOffline << 3027;
    QTest::newRow("data gone") << proto::state::kDataGone << 30211;
}

void tst_ProtocolGolden::stateNumbers()
{
    QFETCH(int, state);
    QFETCH(int, expected);
    QCOMPARE(state, expected);
}

void tst_ProtocolGolden::everyNamedCommandHasItsLogName()
{
    // The links' log lines come from the same table: a named command logs "<module> <name>".
    for (const proto::Command_c &c : proto::kAllCommands) {
        const QString name = getRequestName(c.module, c.cmd);
        // The loop has no data rows to name the failing entry, so the message carries it, for
        // example "10/1001". The first failure ends the loop.
        QVERIFY2(!name.isEmpty(), qPrintable(QStringLiteral("%1/%2").arg(c.module).arg(c.cmd)));
        // logName may be null; such a command only needs a non-empty name. Otherwise just the
        // ending is compared, because the module comes first.
        if (c.logName)
            QVERIFY(name.endsWith(QString::fromUtf8(c.logName)));
    }
}

// Runs the tests without creating an application object, so a test added here cannot rely on one,
// for instance for an event loop.
QTEST_APPLESS_MAIN(tst_ProtocolGolden)
#include "tst_ProtocolGolden.moc"
