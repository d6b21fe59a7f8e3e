// Driver control on the in-process fake driver: the blocks byte for byte, start-up and shutdown,
// the grant, the statistics buffer, the process notification, the driver file's version.

#include "AccFixture.h"
#include "AccEvent.h"
#include "AccSystem.h"
#include <cstring>
#include "AccWinCodes.h"
#include "CQzvException.h"
#include "WinPath.h"

#include <QtTest>

#include <fcntl.h>
#include <unistd.h>

namespace {
// Registry key under HKLM where initWithFlagSetting plants the "Flags" DWORD. That value alone
// makes Init send its two empty blocks and look at the flag word before it decides whether to
// write it.
const char kParams[] = "SYSTEM\\CurrentControlSet\\Services\\QZVACC\\Parameters";

// Makes a deep copy, which the callers need: they pass the temporary vector a block builder
// returns, and it is gone at the end of the statement.
QByteArray bytes(const std::vector<std::uint8_t> &v)
{
    return QByteArray(reinterpret_cast<const char *>(v.data()), int(v.size()));
}

// Reads a little-endian 32-bit value, so the bytes 64 00 00 20 give 0x20000064. There is no bounds
// check of its own; at + 3 has to lie inside the block.
quint32 u32(const QByteArray &b, int at)
{
    // Each byte goes through quint8 first. Where char is signed, a byte such as B8 would otherwise
    // widen to a negative number and its sign bits would overwrite the higher bytes in the OR.
    return quint8(b[at]) | quint32(quint8(b[at + 1])) << 8 | quint32(quint8(b[at + 2])) << 16 |
           quint32(quint8(b[at + 3])) << 24;
}
} // namespace

class TestAccEngine : public QObject
{
    Q_OBJECT
    AccFixture f;

    // Init with the grant and return after clearing the calls.
    void initGranted(std::uint32_t levels = 5)
    {
        // The level count has to be in the script before Init, because the first request Init
        // sends asks the driver for it. Clearing the calls afterwards makes callInput(0) the first
        // request of the test itself.
        f.driver->script().levelCount = levels;
        CEngine::Init(4518, false);
        f.driver->logic.clearCalls();
    }

private slots:
    // Qt Test runs init and cleanup around each test function and also around each data row, so a
    // row starts from its own setUp and not from what the row before it left.
    void init() { f.setUp(); }
    void cleanup() { f.tearDown(); }

    void emptyBlocks();
    void oneProcess();
    void dscpThenNone();
    void levelMapping_data();
    void levelMapping();
    void bandwidthIn64Bits_data();
    void bandwidthIn64Bits();
    void tooManyEntries();
    void contentTypeBlock();

    void initWithoutFlagSetting();
    void initWithFlagSetting_data();
    void initWithFlagSetting();
    void initLevelCounts_data();
    void initLevelCounts();
    void grantAnswers_data();
    void grantAnswers();
    void writeOpenWithoutAccess();
    void noDevice();
    void uninitSendsEmptyState();
    void wanStatsGrowOnce();
    void pidsArmedCompletedCancelled();
    void pidsNotSupported();
    void cancelThatNeverCompletesIsBounded();
    void driverVersion();
    void traceMessages_data();
    void traceMessages();
    void linuxAdapters();
};

void TestAccEngine::emptyBlocks()
{
    // A null list and an empty list have to give the same block. Four calls for four Config calls
    // also shows that the empty process block goes out without the flag word being read first,
    // unlike the filled one in oneProcess.
    initGranted();
    CEngine e;
    e.Open(CEngine::OPEN_READ | CEngine::OPEN_WRITE);
    const std::vector<CEngine::CLSF_ENTRY> none;
    e.ConfigProcessProfiles(nullptr);
    e.ConfigProcessProfiles(&none);
    const std::vector<CEngine::CLSF_CONTENT_TYPE_ENTRY> noTypes;
    e.ConfigContentTypeProfiles(nullptr);
    e.ConfigContentTypeProfiles(&noTypes);
    QCOMPARE(f.driver->calls().size(), std::size_t(4));
    QCOMPARE(f.callInput(0), QByteArray::fromHex("00000000"));
    QCOMPARE(f.callInput(1), QByteArray::fromHex("00000000"));
    // Little-endian 0x20000000. The content-type block carries this bit in its first word even
    // when the length part is zero, while the empty process block is a plain zero.
    QCOMPARE(f.callInput(2), QByteArray::fromHex("00000020"));
    QCOMPARE(f.callInput(3), QByteArray::fromHex("00000020"));
}

void TestAccEngine::oneProcess()
{
    initGranted();
    // The driver's word is 0x208C. Only its 0x2008 part may reach the entry: 0x80 is there to show
    // that other bits are dropped, and 0x4 is already part of the 6 that an enabled entry carries.
    f.driver->script().flags = 0x2008 | 0x80 | 0x4;
    CEngine e;
    e.Open(CEngine::OPEN_READ | CEngine::OPEN_WRITE);
    CEngine::CLSF_ENTRY entry;
    entry.pid = 1234;
    entry.priority = 2;
    const std::vector<CEngine::CLSF_ENTRY> list{entry};
    e.ConfigProcessProfiles(&list);
    // The current flag word is read once, then the block goes.
    QCOMPARE(f.callCodes(), (QList<quint32>{CEngine::IOCTL_GET_FLAGS, CEngine::IOCTL_CONFIG_PROFILES}));
    const QByteArray b = f.callInput(1);
    // For n entries the block is 4 bytes of length, 108 per entry, a 72-byte view record and 4
    // bytes per entry after it: 4 + 108 + 72 + 4 = 188 for one.
    QCOMPARE(b.size(), 188);
    // The first word counts the bytes that follow it, so 188 - 4 = 184 = 0xB8.
    QCOMPARE(b.left(4), QByteArray::fromHex("B8000000"));
    QCOMPARE(b.mid(4, 4), QByteArray::fromHex("64000020"));
    QCOMPARE(b.mid(8, 9), QByteArray("PID-1234\0", 9));
    // Offsets are written as 4 + n, where 4 skips the length word and n is the place inside the
    // entry. The value is 0x2008 from the driver's word with 6 added, 0x200E.
    QCOMPARE(u32(b, 4 + 36), 0x2008u | 6u);
    QCOMPARE(int(b[4 + 48]), 3); // priority 2 with five levels
    QCOMPARE(int(b[4 + 49]), 3);
    QCOMPARE(u32(b, 4 + 92), 1u);
    QCOMPARE(int(b[4 + 96]), 1);
    QCOMPARE(u32(b, 4 + 100), 1234u);
    QCOMPARE(u32(b, 4 + 104), 1234u);
    // The view record comes right after the last entry, so its start moves with the number of
    // entries: 4 + 108 * n.
    const int view = 4 + 108;
    QCOMPARE(b.mid(view, 4), QByteArray::fromHex("E8030060"));
    QCOMPARE(b.mid(view + 4, 8), QByteArray("PIDVIEW\0", 8));
    QCOMPARE(int(b[view + 47]), 1);
    QCOMPARE(int(b[view + 52]), 1);
    QCOMPARE(int(b[view + 53]), 1);
    // The number of entries the view lists, followed at view + 72 by their ids. The single id
    // here, 0x20000064, has to equal the one at the start of the entry, or the view would refer to
    // an entry that is not in the block.
    QCOMPARE(u32(b, view + 68), 1u);
    QCOMPARE(b.mid(view + 72, 4), QByteArray::fromHex("64000020"));
}

// Covers what a single plain entry cannot: the extra 0x100 bit that comes with a DSCP value, and
// an entry that is switched off between the enabled ones and the view record. The builder is
// called directly, so no driver or grant is involved.
void TestAccEngine::dscpThenNone()
{
    CEngine::CLSF_ENTRY a, b, c;
    a.pid = 1;
    a.dscp = 46;
    b.pid = 2;
    c.pid = 3;
    c.enabled = 0;
    const CEngine::CLSF_ENTRY list[] = {a, b, c};
    // A flag word with every bit set shows that the builder masks it. Entry b still comes out as
    // 0x200E, so nothing beyond 0x2008 is copied from the driver's word.
    const QByteArray block = bytes(CEngine::BuildProcessBlock(list, 3, 0xFFFFFFFFu, 5));
    QCOMPARE(u32(block, 4 + 36), 0x2008u | 6u | 0x100u);
    QCOMPARE(int(quint8(block[4 + 44])), 46);
    QCOMPARE(u32(block, 4 + 108 + 36), 0x2008u | 6u);
    // A disabled entry keeps its 108-byte slot with a zero flag word. It is not left out, so the
    // entries after it and the view record stay at their computed offsets.
    QCOMPARE(u32(block, 4 + 216 + 36), 0u); // not enabled
    // Three and not two: the disabled entry is counted in the view as well.
    QCOMPARE(u32(block, 4 + 324 + 68), 3u);
}

// With five levels the four priorities spread to 0, 1, 3, 4, leaving 2 unused. With four levels
// the top one is held at 3, so priorities 2 and 3 share it. With a single level the priorities
// pass through unchanged.
void TestAccEngine::levelMapping_data()
{
    QTest::addColumn<int>("levels");
    QTest::addColumn<QByteArray>("mapped"); // for priorities 0, 1, 2, 3
    QTest::newRow("1 level") << 1 << QByteArray::fromHex("00010203");
    QTest::newRow("4 levels") << 4 << QByteArray::fromHex("00010303");
    QTest::newRow("5 levels") << 5 << QByteArray::fromHex("00010304");
}

void TestAccEngine::levelMapping()
{
    QFETCH(int, levels);
    QFETCH(QByteArray, mapped);
    CEngine::CLSF_ENTRY entries[4];
    CEngine::CLSF_CONTENT_TYPE_ENTRY types[4];
    for (int p = 0; p < 4; ++p) {
        entries[p].pid = std::uint32_t(10 + p);
        entries[p].priority = std::uint8_t(p);
        types[p].priority = std::uint8_t(p);
    }
    const QByteArray block = bytes(CEngine::BuildProcessBlock(entries, 4, 0, std::uint8_t(levels)));
    const QByteArray typeBlock = bytes(CEngine::BuildContentTypeBlock(types, 4, std::uint8_t(levels)));
    for (int p = 0; p < 4; ++p) {
        // An entry carries the mapped level twice, at 48 and 49, and the content-type record once,
        // in its last byte. The same table has to hold for both builders, or an application and a
        // content type of equal priority would land on different levels.
        QCOMPARE(block[4 + 108 * p + 48], mapped[p]);
        QCOMPARE(block[4 + 108 * p + 49], mapped[p]);
        QCOMPARE(typeBlock[8 + 8 * p + 7], mapped[p]);
    }
}

// The value sent is kbit * 1024 / 100, rounded down. 4194303 * 1024 still fits 32 bits and gives
// 42949662; 4194304 * 1024 is exactly 2^32, which 32-bit arithmetic would turn into 0 instead of
// 42949672. For 0xFFFFFFFF even the quotient is too large, so the result is held at the 32-bit
// maximum.
void TestAccEngine::bandwidthIn64Bits_data()
{
    QTest::addColumn<quint32>("kbit");
    QTest::addColumn<quint32>("sent");
    QTest::newRow("100") << 100u << 1024u;
    QTest::newRow("just below the wrap") << 4194303u << 42949662u;
    QTest::newRow("the old wrap point") << 4194304u << 42949672u;
    QTest::newRow("clamped") << 0xFFFFFFFFu << 0xFFFFFFFFu;
}

void TestAccEngine::bandwidthIn64Bits()
{
    QFETCH(quint32, kbit);
    QFETCH(quint32, sent);
    CEngine::CLSF_ENTRY e;
    e.pid = 5;
    e.outBw = kbit;
    e.inBw = kbit;
    const QByteArray block = bytes(CEngine::BuildProcessBlock(&e, 1, 0, 5));
    QCOMPARE(u32(block, 4 + 68), sent);
    QCOMPARE(u32(block, 4 + 72), sent);
}

void TestAccEngine::tooManyEntries()
{
    initGranted();
    CEngine e;
    e.Open(CEngine::OPEN_READ | CEngine::OPEN_WRITE);
    // One entry more than the limit of 8192, with pids counting up from 1000 so that the last
    // entry kept can be told from the one cut off.
    std::vector<CEngine::CLSF_ENTRY> list(8193);
    for (std::size_t i = 0; i < list.size(); ++i)
        list[i].pid = std::uint32_t(1000 + i);
    e.ConfigProcessProfiles(&list);
    // The first 8192 go, not the empty block that would drop every classification.
    const QByteArray b = f.callInput(f.driver->calls().size() - 1);
    // By the size rule from oneProcess, 112 * 8192 + 76 = 917580 bytes. The entry at index 8191
    // must hold pid 9191, and the view must count 8192, the cut number and not the 8193 passed in.
    QCOMPARE(b.size(), 112 * 8192 + 76);
    QCOMPARE(u32(b, 4 + 108 * 8191 + 100), 1000u + 8191u);
    QCOMPARE(u32(b, 4 + 108 * 8192 + 68), 8192u);

    std::vector<CEngine::CLSF_CONTENT_TYPE_ENTRY> types(8193);
    e.ConfigContentTypeProfiles(&types);
    // Content types have the same limit with smaller records: 8 bytes each after an 8-byte header,
    // 65544 bytes in all.
    QCOMPARE(f.callInput(f.driver->calls().size() - 1).size(), 8 * 8192 + 8);
}

void TestAccEngine::contentTypeBlock()
{
    initGranted();
    CEngine e;
    e.Open(CEngine::OPEN_READ | CEngine::OPEN_WRITE);
    CEngine::CLSF_CONTENT_TYPE_ENTRY video;
    // Five characters are copied without a terminator. The name field is seven bytes long and
    // padded with zeros, so "video" goes out as 76 69 64 65 6F 00 00.
    std::memcpy(video.name, "video", 5);
    video.priority = 3;
    const std::vector<CEngine::CLSF_CONTENT_TYPE_ENTRY> list{video};
    e.ConfigContentTypeProfiles(&list);
    // The first word is 0x20000000 with the 12 bytes that follow it, then the count 1, then the
    // name and the level. Priority 3 becomes level 4 because initGranted scripts five levels. No
    // flag read comes first, so the block is call 0.
    QCOMPARE(f.callInput(0), QByteArray::fromHex("0C000020010000007669646" "56F000004"));
}

void TestAccEngine::initWithoutFlagSetting()
{
    // The upper half is filled so that the write back can prove it is cleared: 0xABCD1234 is read
    // and 0x1234 is sent.
    f.driver->script().options = 0xABCD1234u;
    CEngine::Init(4518, false);
    // The order matters. The levels are asked for first because their count sizes the later level
    // block, and the grant comes before the first request that writes. The indexes used below are
    // positions in this list.
    QCOMPARE(f.callCodes(), (QList<quint32>{CEngine::IOCTL_GET_LEVELS, CEngine::IOCTL_ACQUIRE_WRITE,
                                            CEngine::IOCTL_SET_LEVELS, CEngine::IOCTL_SET_FLAGS,
                                            CEngine::IOCTL_GET_OPTIONS, CEngine::IOCTL_SET_OPTIONS}));
    QCOMPARE(f.callInput(2), QByteArray::fromHex("0505050505"));
    QCOMPARE(u32(f.callInput(3), 0), 4518u);
    QCOMPARE(u32(f.callInput(5), 0), 0x1234u);
    // 3 is the access value after a successful grant; grantAnswers shows 1 where the grant was
    // refused or failed.
    QCOMPARE(CEngine::GetAccess(), 3u);
    QCOMPARE(int(CEngine::LevelCount()), 5);
    QCOMPARE(CEngine::IdleFlags(), 16u);
    QCOMPARE(f.driver->openHandles(), std::size_t(1)); // the private handle that holds the grant
}

// With the setting present the current word decides. 0, the idle word 16 and the initial word
// itself are left alone. Otherwise bit 0x4 chooses: 0x1126 has it and gets the initial word 4102,
// 0x1122 lacks it and gets 16.
void TestAccEngine::initWithFlagSetting_data()
{
    QTest::addColumn<quint32>("current");
    QTest::addColumn<bool>("writes");
    QTest::addColumn<quint32>("written");
    QTest::newRow("idle word: nothing") << 16u << false << 0u;
    QTest::newRow("zero: nothing") << 0u << false << 0u;
    QTest::newRow("the initial word: nothing") << 4102u << false << 0u;
    QTest::newRow("active 0x1126: initial") << 0x1126u << true << 4102u;
    QTest::newRow("inactive 0x1122: idle") << 0x1122u << true << 16u;
}

void TestAccEngine::initWithFlagSetting()
{
    QFETCH(quint32, current);
    QFETCH(bool, writes);
    QFETCH(quint32, written);
    // Has to be written before Init. Without the value Init takes the path of
    // initWithoutFlagSetting, which writes the flag word unconditionally and sends no empty
    // blocks.
    AccFixture::setHklmDword(kParams, "Flags", 1);
    f.driver->script().flags = current;
    CEngine::Init(4102, false);
    QList<quint32> expected{CEngine::IOCTL_GET_LEVELS, CEngine::IOCTL_ACQUIRE_WRITE, CEngine::IOCTL_SET_LEVELS,
                            CEngine::IOCTL_CONFIG_PROFILES, CEngine::IOCTL_CONFIG_PROFILES, CEngine::IOCTL_GET_FLAGS};
    // The write sits between the flag read and the options. It is therefore call 6 when it
    // happens; without it, call 6 is the options read, which is why the last check is guarded too.
    if (writes)
        expected << CEngine::IOCTL_SET_FLAGS;
    expected << CEngine::IOCTL_GET_OPTIONS << CEngine::IOCTL_SET_OPTIONS;
    QCOMPARE(f.callCodes(), expected);
    QCOMPARE(f.callInput(3), QByteArray::fromHex("00000000"));
    QCOMPARE(f.callInput(4), QByteArray::fromHex("00000020"));
    if (writes)
        QCOMPARE(u32(f.callInput(6), 0), written);
}

// Counts from 1 to 8 are accepted. The block has one byte per level: the first five hold 5 and the
// rest 0, so eight levels give five 05 bytes and three 00. A single level gets 0 and not 5.
void TestAccEngine::initLevelCounts_data()
{
    QTest::addColumn<int>("levels");
    QTest::addColumn<bool>("raises");
    QTest::addColumn<QByteArray>("sent");
    QTest::newRow("0") << 0 << true << QByteArray();
    QTest::newRow("1: zeros") << 1 << false << QByteArray::fromHex("00");
    QTest::newRow("4") << 4 << false << QByteArray::fromHex("05050505");
    QTest::newRow("8") << 8 << false << QByteArray::fromHex("0505050505000000");
    QTest::newRow("9") << 9 << true << QByteArray();
}

void TestAccEngine::initLevelCounts()
{
    QFETCH(int, levels);
    QFETCH(bool, raises);
    QFETCH(QByteArray, sent);
    f.driver->script().levelCount = std::uint32_t(levels);
    if (raises) {
        // 0x8007139F is the HRESULT form of Win32 error 5023, ERROR_INVALID_STATE. No handle may
        // stay open after the failure.
        QVERIFY_RAISES(CEngine::Init(4518, false), 0x8007139Fu, "CEngine::Init");
        QCOMPARE(f.driver->openHandles(), std::size_t(0));
        return;
    }
    CEngine::Init(4518, false);
    QCOMPARE(f.callInput(2), sent);
}

// A refusal is no error: Init succeeds and the program goes on read-only. A grant that never comes
// raises the wait timeout, 0x80070102, and an answer of the wrong size raises E_FAIL. In all three
// cases the access must read 1 afterwards, never a half-taken 3.
void TestAccEngine::grantAnswers_data()
{
    QTest::addColumn<int>("grant");
    QTest::addColumn<quint32>("raised"); // 0: none
    QTest::addColumn<quint32>("access");
    using G = platform::acc::FakeDriverScript::Grant;
    QTest::newRow("yes") << int(G::Yes) << 0u << 3u;
    QTest::newRow("no: read-only") << int(G::No) << 0u << 1u;
    QTest::newRow("never") << int(G::Never) << 0x80070102u << 1u;
    QTest::newRow("wrong size") << int(G::WrongSize) << 0x80004005u << 1u;
}

void TestAccEngine::grantAnswers()
{
    QFETCH(int, grant);
    QFETCH(quint32, raised);
    QFETCH(quint32, access);
    f.driver->script().grant = platform::acc::FakeDriverScript::Grant(grant);
    // Taken from the platform clock, the one the wait is measured on. The difference of two
    // unsigned readings stays right even if the counter wraps between them.
    const std::uint32_t before = platform::acc::clock().nowMs();
    if (raised) {
        QVERIFY_RAISES(CEngine::Init(4518, false), raised, "_ENGINE_PRIVATE::AcquireWriteAccess");
    } else {
        CEngine::Init(4518, false);
    }
    QCOMPARE(CEngine::GetAccess(), access);
    if (grant == int(platform::acc::FakeDriverScript::Grant::Never))
        QCOMPARE(platform::acc::clock().nowMs() - before, 10000u); // the whole bounded wait
    // Without the grant Init must stop short of the writing requests, so the level block may not
    // appear in the calls.
    if (access == 1u)
        QVERIFY(!f.callCodes().contains(CEngine::IOCTL_SET_LEVELS));
}

void TestAccEngine::writeOpenWithoutAccess()
{
    f.driver->script().grant = platform::acc::FakeDriverScript::Grant::No;
    CEngine::Init(4518, false);
    // Counted after Init, so that the failed open can be shown to be refused up front: no request
    // reaches the driver and no handle is left over.
    const std::size_t calls = f.driver->calls().size();
    const std::size_t handles = f.driver->openHandles();
    CEngine e;
    QVERIFY_RAISES(e.Open(CEngine::OPEN_READ | CEngine::OPEN_WRITE), 0x80070005u, "CEngine::Open");
    QCOMPARE(f.driver->calls().size(), calls);
    // The same object can be opened again after a failed Open.
    QCOMPARE(f.driver->openHandles(), handles);
    // A read open works; a write code on it is refused by the handle's access.
    e.Open(CEngine::OPEN_READ);
    QVERIFY_RAISES(e.SetFlags(1), 0x80070005u, "CEngine::IoControlRaw");
    // Reading still works on this handle, and the value 0 shows that the refused SetFlags(1) did
    // not get through.
    QCOMPARE(e.GetFlags(), 0u);
}

void TestAccEngine::noDevice()
{
    f.driver->present = false;
    try {
        CEngine::Init(4518, false);
        QFAIL("nothing raised");
    } catch (const CQzvException &e) {
        // Win32 error 2, file not found, as an HRESULT. Init lets the failure from Open pass
        // unchanged, so the record names CEngine::Open and not Init.
        QCOMPARE(quint32(e.Code()), 0x80070002u);
        QCOMPARE(QByteArray(e.Function()), QByteArray("CEngine::Open"));
        // Start and end are compared separately because the source line number sits between them
        // and moves with every edit of CEngine.cpp.
        QVERIFY(e.ErrorMessage().startsWith(QStringLiteral("ERROR: 0x80070002 @ CEngine::Open (CEngine.cpp: ")));
        QVERIFY(e.ErrorMessage().endsWith(QStringLiteral(")\nThe system cannot find the file specified.\r\n")));
    }
}

void TestAccEngine::uninitSendsEmptyState()
{
    CEngine::Init(4518, false);
    f.driver->logic.clearCalls();
    CEngine::Uninit();
    // Uninit puts the driver back to an empty state while it still has the grant: no process
    // classes, no content types, and five zero levels in place of the 05 bytes Init sent. Only
    // then may the handle that holds the grant be closed.
    QCOMPARE(f.callCodes(), (QList<quint32>{CEngine::IOCTL_CONFIG_PROFILES, CEngine::IOCTL_CONFIG_PROFILES,
                                            CEngine::IOCTL_SET_LEVELS}));
    QCOMPARE(f.callInput(0), QByteArray::fromHex("00000000"));
    QCOMPARE(f.callInput(1), QByteArray::fromHex("00000020"));
    QCOMPARE(f.callInput(2), QByteArray::fromHex("0000000000"));
    QCOMPARE(CEngine::GetAccess(), 1u);
    QCOMPARE(f.driver->openHandles(), std::size_t(0));
    // Without the grant there is nothing to send.
    f.driver->logic.clearCalls();
    CEngine::Uninit();
    QVERIFY(f.driver->calls().empty());
}

// Each record is 64 bytes. The first request offers 256 bytes, room for 4; ten records do not fit,
// so the buffer grows to ten and the second request offers 640. Byte 0 is the lowest byte of the
// LUID and byte 50 the kind.
void TestAccEngine::wanStatsGrowOnce()
{
    for (int i = 0; i < 10; ++i) {
        std::vector<std::uint8_t> rec(64, 0);
        rec[0] = std::uint8_t(i + 1);
        rec[50] = 4;
        f.driver->script().wanRecords.push_back(rec);
    }
    CEngine e;
    // A read handle is enough, so this runs without Init and without the grant.
    e.Open(CEngine::OPEN_READ);
    CEngine::WanStatsBuffer buffer;
    QCOMPARE(e.GetWanIfStats(buffer), 10u);
    QCOMPARE(buffer.capacity, 10u);
    QCOMPARE(f.callCodes(), (QList<quint32>{CEngine::IOCTL_GET_WAN_STATS, CEngine::IOCTL_GET_WAN_STATS}));
    QCOMPARE(f.driver->calls().at(0).outSize, 256u);
    QCOMPARE(f.driver->calls().at(1).outSize, 640u);
    QCOMPARE(buffer.records[9].Luid(), 10ull);
    QCOMPARE(int(buffer.records[9].Kind()), 4);
    // The buffer is kept: the next call asks once.
    f.driver->logic.clearCalls();
    QCOMPARE(e.GetWanIfStats(buffer), 10u);
    QCOMPARE(f.driver->calls().size(), std::size_t(1));
}

void TestAccEngine::pidsArmedCompletedCancelled()
{
    CEngine::Init(4518, false);
    platform::acc::Event *event = _ENGINE_PRIVATE::GetEvent();
    QVERIFY(event);
    // The request reports into this array, while GetPidsResult hands back only the status and the
    // count. The array must therefore stay alive until the request has completed or been
    // cancelled.
    std::uint32_t pids[4] = {};
    _ENGINE_PRIVATE::GetPids(pids, 4);
    QVERIFY(f.driver->logic.pidsArmed());
    QVERIFY(!event->isSet());
    // A second arm while the first still runs is refused.
    QVERIFY_RAISES(_ENGINE_PRIVATE::GetPids(pids, 4), 0x8007139Fu, "_ENGINE_PRIVATE::GetPids");

    // Completing the request sets the event, and only then is the result read. Two pids are
    // reported into room for four, so the count says how much of the array is valid.
    f.driver->logic.reportPids({7, 9});
    QVERIFY(event->isSet());
    std::uint32_t count = 0;
    QCOMPARE(_ENGINE_PRIVATE::GetPidsResult(&count), 0u);
    QCOMPARE(count, 2u);
    QCOMPARE(pids[0], 7u);
    QCOMPARE(pids[1], 9u);

    // Arming again works once the earlier request has finished, and it resets the event. If the
    // event stayed set, a waiter would take the old signal for a new result.
    _ENGINE_PRIVATE::GetPids(pids, 4);
    QVERIFY(!event->isSet());
    _ENGINE_PRIVATE::CancelPids();
    QVERIFY(!f.driver->logic.pidsArmed());
    // A cancel sets the event too, so whoever waits on it wakes up and has to tell the two cases
    // apart by the status: 0 for a report, STATUS_CANCELLED with a count of 0 here.
    QVERIFY(event->isSet());
    QCOMPARE(_ENGINE_PRIVATE::GetPidsResult(&count), wincode::STATUS_CANCELLED_);
    QCOMPARE(count, 0u);
    // The grant survives the cancel.
    QCOMPARE(CEngine::GetAccess(), 3u);
}

void TestAccEngine::pidsNotSupported()
{
    f.driver->script().pidsSupported = false;
    CEngine::Init(4518, false);
    std::uint32_t pids[4] = {};
    // 0x80070032 is ERROR_NOT_SUPPORTED. It comes out of IoControlRaw when the request is made, so
    // Init still succeeds with a driver that lacks the notification.
    QVERIFY_RAISES(_ENGINE_PRIVATE::GetPids(pids, 4), 0x80070032u, "CEngine::IoControlRaw");
}

// A backend whose cancel never completes the request.
class StuckDriver : public platform::acc::FakeDriver
{
protected:
    // Doing nothing leaves the request pending for good, which forces CancelPids to end its wait
    // by its own time limit.
    void backendCancel(platform::acc::DeviceHandle) override {}
};

void TestAccEngine::cancelThatNeverCompletesIsBounded()
{
    StuckDriver stuck;
    // The port has to be swapped before Init, so that the private handle and the later request
    // both go to the stuck driver.
    platform::acc::setDevicePort(&stuck);
    CEngine::Init(4518, false);
    std::uint32_t pids[4] = {};
    _ENGINE_PRIVATE::GetPids(pids, 4);
    const std::uint32_t before = platform::acc::clock().nowMs();
    // Must be announced before the cancel. Qt Test then swallows the warning, and fails the test
    // if it never comes.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("did not finish the cancelled")));
    _ENGINE_PRIVATE::CancelPids();
    // The wait ends after 2000 ms on the platform clock, and the request counts as given up and no
    // longer pending, so shutdown is not held up by it.
    QCOMPARE(platform::acc::clock().nowMs() - before, 2000u);
    QVERIFY(!_ENGINE_PRIVATE::PidsPending());
    // Uninit runs while the stuck driver is still the port, so the handle is closed where it was
    // opened. The port is then put back before this local driver goes out of scope, or it would
    // point to a dead object.
    CEngine::Uninit();
    platform::acc::setDevicePort(f.driver.get());
}

void TestAccEngine::driverVersion()
{
    QVERIFY_RAISES(CEngine::GetVersion(), 0x80070002u, "CEngine::GetVersion");

    const QString path = CEngine::DriverFilePath();
    QVERIFY(path.endsWith(QStringLiteral("/C/Windows/System32/drivers/brannicDrv.sys")));
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(64, 'x'));
    // The flush is needed because GetVersion reads the file by itself while this one is still
    // open; unflushed bytes would not be there for it.
    QVERIFY(file.flush());
    QVERIFY_RAISES(CEngine::GetVersion(), 0x80070002u, "CEngine::GetVersion"); // no version block

    // VS_FIXEDFILEINFO: signature, struct version, file version MS (1.2), LS (3.4).
    file.write(QByteArray::fromHex("BD04EFFE00000100" "02000100" "04000300"));
    file.close();
    const CEngine::Version v = CEngine::GetVersion();
    QCOMPARE(int(v.major), 1);
    QCOMPARE(int(v.minor), 2);
    QCOMPARE(int(v.build), 3);
    QCOMPARE(int(v.revision), 4);
}

// The setting is a level and a flag mask, and both have to fit. Level 3 with bit 1 prints; level 2
// is too low, and level 4 with mask 2 lacks the bit. The mask may be given in hex.
void TestAccEngine::traceMessages_data()
{
    QTest::addColumn<QByteArray>("setting");
    QTest::addColumn<bool>("traced");
    QTest::newRow("off") << QByteArray() << false;
    QTest::newRow("level 3, flag 1") << QByteArray("3,1") << true;
    QTest::newRow("level 2") << QByteArray("2,1") << false;
    QTest::newRow("flag 2 only") << QByteArray("4,0x2") << false;
}

void TestAccEngine::traceMessages()
{
    QFETCH(QByteArray, setting);
    QFETCH(bool, traced);
    if (setting.isEmpty())
        qunsetenv("VELOCAST_TRACE");
    else
        qputenv("VELOCAST_TRACE", setting);
    // The trace state is reloaded by hand after the variable changes, here and again at the end,
    // so that the setting of one row does not carry over to the tests after it.
    platform::acc::reloadTraceState();
    initGranted();
    // Catch stderr in a file for the two calls.
    const QString path = f.env->root() + QStringLiteral("/stderr.txt");
    // Anything already buffered goes to the real stderr first. The flush after the two calls
    // matters just as much: text still buffered when descriptor 2 is restored would miss the file.
    std::fflush(stderr);
    const int saved = ::dup(2);
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(fd, 2);
    {
        CEngine e;
        e.Open(CEngine::OPEN_READ | CEngine::OPEN_WRITE);
        e.ConfigProcessProfiles(nullptr);
        e.ConfigContentTypeProfiles(nullptr);
    }
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    ::close(fd);
    qunsetenv("VELOCAST_TRACE");
    platform::acc::reloadTraceState();
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // All checks come after stderr is restored. QCOMPARE returns from the function on failure, and
    // a check inside the redirected part would leave the later output of the run in the file.
    const QByteArray text = file.readAll();
    QCOMPARE(text.contains("velocast trace 10: process classes 0"), traced);
    QCOMPARE(text.contains("velocast trace 11: content types 0"), traced);
}

void TestAccEngine::linuxAdapters()
{
    // The real interfaces: the loopback is there on every Linux machine.
    platform::acc::LinuxNetConfig host;
    std::vector<platform::acc::AdapterAddresses> adapters;
    QCOMPARE(host.adapters(&adapters), 0u);
    bool loopback = false;
    for (const auto &a : adapters) {
        // The interface type sits in the top 16 bits of the LUID, as in the Windows NET_LUID
        // layout, so the two fields of an adapter must agree.
        QCOMPARE(a.luid >> 48, std::uint64_t(a.ifType));
        // A GUID in braces: 36 characters and the two braces.
        QCOMPARE(int(a.adapterName.size()), 38);
        if (a.friendlyName == "lo") {
            loopback = true;
            QCOMPARE(a.ifType, wincode::IF_TYPE_SOFTWARE_LOOPBACK);
        }
    }
    QVERIFY(loopback);
    std::vector<platform::acc::BindingLower> bound;
    QCOMPARE(host.bindingsBelow("brannic_acc", &bound), 0);
    // The WAN entry closes the list, and the loopback is never bound, although adapters() does
    // report it.
    QCOMPARE(bound.back().componentId, std::string("ms_ndiswanip"));
    for (const auto &b : bound)
        QVERIFY(b.componentId != "linux_lo");
    QCOMPARE(host.bindingsBelow("other", &bound), wincode::E_NOINTERFACE_);
    std::uint64_t luid = 0;
    // Uses the list from the first query again, so it relies on the refused query for "other"
    // leaving those entries in place.
    QVERIFY(host.guidToLuid(bound.back().instanceGuid, &luid));
    QCOMPARE(luid, platform::acc::LinuxNetConfig::kNdisWanLuid);
}

QTEST_GUILESS_MAIN(TestAccEngine)
#include "tst_accengine.moc"
