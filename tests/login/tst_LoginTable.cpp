/*
 * Drives LoginTable and the FarmLink_c records through their setters alone, so no socket is
 * opened. The usual path is to add a farm, add an upload slot, mark it connected and then logged
 * in, occupy it with an upload, and compare the index that comes back, where -1 means no slot.
 * Slot indexes run on from one farm record to the next, so the tests keep the index they were
 * given instead of assuming 0. Each test builds its own table or records, but not a fresh index
 * count.
 */
#include "LoginTable.h"

#include <QtTest>

// The registry and the farm record: slot choice, matching, copies, absent farms.
class tst_LoginTable : public QObject
{
    Q_OBJECT

private:
    // isOfflineAble keeps its default here; a test that needs the offline farm sets it on the
    // returned record.
    static FarmLogin_c farm(int id, bool usable = true)
    {
        FarmLogin_c f;
        f.farmID = id;
        f.IP_U = QStringLiteral("127.0.0.1");
        f.isUsable = usable;
        return f;
    }
    // The farmId stored in the message is separate from the farm whose slots are searched, and
    // both take part in finding an upload again.
    static FileUploadMsg_c upload(qint64 id, int farmId, int numtype = 0)
    {
        FileUploadMsg_c m;
        m.uploadFileId = id;
        m.farmId = farmId;
        m.numtype = numtype;
        m.filename = QStringLiteral("scene.max");
        return m;
    }

private slots:
    void newTableIsEmpty();
    void businessFlags();
    void freeSlotNeedsIdleConnectedLoggedIn_data();
    void freeSlotNeedsIdleConnectedLoggedIn();
    void occupyTakesSlotsInOrder();
    void uploadMatchesOnIdFarmAndKind_data();
    void uploadMatchesOnIdFarmAndKind();
    void indexesContinueAcrossFarms();
    void copiesShareNoSlot();
    void absentFarmResults();
    void downloadFlagsAreIndependent();
    void farmListOperations();
};

void tst_LoginTable::newTableIsEmpty()
{
    LoginTable table;
    QVERIFY(!table.getIOByTcp_Business());
    QVERIFY(!table.isBusinessConnected());
    QVERIFY(!table.isBusinessLoggedIn());
    QVERIFY(table.getFarmIds().isEmpty());
    // Farm 3 was never added, and an unknown farm gives the same -1 as a record without slots.
    QCOMPARE(table.getFreeUploadLink(3), -1);
    FarmLink_c record;
    QCOMPARE(record.getFarmId(), -1);
    QVERIFY(record.farmLogin.isUsable);
    QCOMPARE(record.getFreeUploadLink(), -1);
    QVERIFY(record.getBusyUploadLinks().isEmpty());
}

void tst_LoginTable::businessFlags()
{
    LoginTable table;
    table.setBusinessConnected(true);
    table.setBusinessLoggedIn(true);
    RecvLogin_c login;
    login.uuid = QStringLiteral("code-1");
    login.rows << farm(1) << farm(2);
    table.setFarms(login);
    QCOMPARE(table.getBusinessInfo().loginCode, QStringLiteral("code-1"));
    QCOMPARE(table.getFarmIds(), (QList<int>{1, 2}));
    table.clear();   // keeps the business flags
    QVERIFY(table.isBusinessLoggedIn());
    QVERIFY(table.getFarmIds().isEmpty());
    QVERIFY(table.getBusinessInfo().loginCode.isEmpty());
    // Losing the connection also drops the login. Connecting again does not restore it, so a new
    // login has to follow.
    table.setBusinessConnected(false);
    QVERIFY(!table.isBusinessLoggedIn());
    table.setBusinessConnected(true);
    QVERIFY(!table.isBusinessLoggedIn());
}

void tst_LoginTable::freeSlotNeedsIdleConnectedLoggedIn_data()
{
    QTest::addColumn<bool>("connected");
    QTest::addColumn<bool>("loggedIn");
    QTest::addColumn<bool>("busy");
    QTest::addColumn<bool>("free");
    QTest::newRow("fresh slot") << false << false << false << false;
    QTest::newRow("connected only") << true << false << false << false;
    QTest::newRow("logged in, idle") << true << true << false << true;
    // Differs from the row above only in busy, so it fails if the idle state is ignored.
    QTest::newRow("logged in, busy") << true << true << true << false;
}

void tst_LoginTable::freeSlotNeedsIdleConnectedLoggedIn()
{
    QFETCH(bool, connected);
    QFETCH(bool, loggedIn);
    QFETCH(bool, busy);
    QFETCH(bool, free);
    LoginTable table;
    table.addFarm(farm(7));
    const int index = table.addUploadLink(7);
    table.setConnected_FileUpload(connected, 7, index);
    table.setLoggedIn_FileUpload(loggedIn, 7, index);
    // A new slot starts idle: the "logged in, idle" row skips this call and still expects the slot
    // to be free.
    if (busy)
        table.setUploadLinkIdle(7, index, false);
    // Looking for a free slot does not take it, so the occupy call that follows must get the same
    // index.
    QCOMPARE(table.getFreeUploadLink(7), free ? index : -1);
    QCOMPARE(table.occupyUploadLink(7, upload(1, 7)), free ? index : -1);
}

void tst_LoginTable::occupyTakesSlotsInOrder()
{
    LoginTable table;
    table.addFarm(farm(3));
    QList<int> idx;
    for (int i = 0; i < 3; ++i) {
        idx << table.addUploadLink(3);
        table.setConnected_FileUpload(true, 3, idx.last());
        table.setLoggedIn_FileUpload(true, 3, idx.last());
    }
    QCOMPARE(table.occupyUploadLink(3, upload(10, 3)), idx[0]);
    QCOMPARE(table.getFreeUploadLink(3), idx[1]);
    QCOMPARE(table.occupyUploadLink(3, upload(11, 3)), idx[1]);
    QCOMPARE(table.occupyUploadLink(3, upload(12, 3)), idx[2]);
    // With three slots taken, a fourth upload is refused with -1 and displaces none of the others.
    QCOMPARE(table.occupyUploadLink(3, upload(13, 3)), -1);
    QCOMPARE(table.getBusyUploadLinks(3).size(), 3);
    // Releasing the first slot makes it the answer again while the other two stay busy.
    table.setUploadLinkIdle(3, idx[0], true);
    QCOMPARE(table.getFreeUploadLink(3), idx[0]);
    // A lost link is no longer free, and comes back only when logged in again.
    table.setConnected_FileUpload(false, 3, idx[0]);
    QVERIFY(!table.isLoggedIn_FileUpload(3, idx[0]));
    QCOMPARE(table.getFreeUploadLink(3), -1);
}

void tst_LoginTable::uploadMatchesOnIdFarmAndKind_data()
{
    QTest::addColumn<qint64>("id");
    QTest::addColumn<int>("farmId");
    QTest::addColumn<int>("numtype");
    QTest::addColumn<bool>("found");
    QTest::newRow("same upload") << qint64(120045) << 3 << 0 << true;
    QTest::newRow("other kind") << qint64(120045) << 3 << 1 << false;
    // The search still runs over the slots of farm 3; only the farmId inside the message is 4, so
    // this row proves that field is compared.
    QTest::newRow("other farm") << qint64(120045) << 4 << 0 << false;
    QTest::newRow("other id") << qint64(120046) << 3 << 0 << false;
}

void tst_LoginTable::uploadMatchesOnIdFarmAndKind()
{
    QFETCH(qint64, id);
    QFETCH(int, farmId);
    QFETCH(int, numtype);
    QFETCH(bool, found);
    LoginTable table;
    table.addFarm(farm(3));
    const int index = table.addUploadLink(3);
    table.setConnected_FileUpload(true, 3, index);
    table.setLoggedIn_FileUpload(true, 3, index);
    table.occupyUploadLink(3, upload(120045, 3));
    FileUploadMsg_c probe = upload(id, farmId, numtype);
    // The stored upload is named scene.max, so a match here shows that the file name plays no
    // part.
    probe.filename = QStringLiteral("other name.max");
    // A default QDateTime is invalid, so isValid() tells whether the search wrote a time into it.
    QDateTime when;
    QCOMPARE(table.getUploadLinkOfMsg(3, probe, when), found ? index : -1);
    QCOMPARE(when.isValid(), found);
    // An idle slot that still holds the upload is not found, and the time is left alone.
    table.setUploadLinkIdle(3, index, true);
    QDateTime untouched;
    QCOMPARE(table.getUploadLinkOfMsg(3, probe, untouched), -1);
    QVERIFY(!untouched.isValid());
}

void tst_LoginTable::indexesContinueAcrossFarms()
{
    FarmLink_c a;
    FarmLink_c b;
    // The first index is read, not assumed, because earlier tests in the same process have already
    // used some. If it is 5, a gets 5 and 6, b gets 7, and after a is cleared b gets 8: clearing
    // never hands an index out again.
    const int first = a.addUploadLink(nullptr);
    QCOMPARE(a.addUploadLink(nullptr), first + 1);
    QCOMPARE(b.addUploadLink(nullptr), first + 2);
    a.clearUploadLinks();
    QCOMPARE(b.addUploadLink(nullptr), first + 3);
    QCOMPARE(a.getUploadLinkIndexes(), QList<int>());
}

void tst_LoginTable::copiesShareNoSlot()
{
    QObject parent;
    FarmLink_c source(&parent);
    // No object lives at this address. The pointer is only stored, copied and compared, so code on
    // this path must not dereference it.
    auto *link = reinterpret_cast<IOByTcp_Upload *>(quintptr(0x1000));
    const int index = source.addUploadLink(link);
    FarmLink_c copy(source);
    // The source has a parent but its copy has none, so whoever makes the copy owns it.
    QVERIFY(!copy.parent());
    copy.setConnected_FileUpload(index, true);
    QVERIFY(!source.isConnected_FileUpload(index));
    // The slot state is separate after copying, yet both records still point to the same link
    // object.
    QCOMPARE(copy.getIOByTcp_FileUpload(index), source.getIOByTcp_FileUpload(index));
    FarmLink_c assigned;
    assigned = copy;
    QVERIFY(assigned.isConnected_FileUpload(index));
    // Passing through a QVariant copies the record again, and the slots must survive that too.
    QVariant carried = QVariant::fromValue(copy);
    QCOMPARE(carried.value<FarmLink_c>().getUploadLinkIndexes(), QList<int>{index});
}

void tst_LoginTable::absentFarmResults()
{
    LoginTable table;
    QCOMPARE(table.addUploadLink(9), -1);
    QVERIFY(!table.setIOByTcp_FileUpload(9, 0, nullptr));
    QVERIFY(!table.isFarmUsable(9));
    // An absent farm yields a default record, which has farmID -1 but claims to be usable.
    // isFarmUsable() says false for the same farm, so ask that, or check the id, before relying on
    // the record's flag.
    QCOMPARE(table.getFarmLogin(9).farmID, -1);
    QVERIFY(table.getFarmLogin(9).isUsable);
    QCOMPARE(table.getFarmLink(9).getFarmId(), -1);
    QVERIFY(table.getUploadLinkIndexes(9).isEmpty());
    QVERIFY(table.getBusyUploadLinks(9).isEmpty());
    table.setUploadLinkIdle(9, 0, true);   // only logs
    table.addFarm(farm(1));
    QVERIFY(!table.setIOByTcp_FileUpload(1, 12345, nullptr));   // missing slot
}

void tst_LoginTable::downloadFlagsAreIndependent()
{
    LoginTable table;
    table.addFarm(farm(5));
    table.setConnected_FileDownload(true, 5);
    table.setLoggedIn_FileDownload(true, 5);
    // Unlike an upload slot or the business link, the download link keeps its login flag when the
    // connection drops.
    table.setConnected_FileDownload(false, 5);
    QVERIFY(table.isLoggedIn_FileDownload(5));   // the supervisor clears it separately
    table.setConnected_WebDisk(true, 5);
    QVERIFY(table.isConnected_WebDisk(5));
    QVERIFY(!table.isLoggedIn_WebDisk(5));
}

void tst_LoginTable::farmListOperations()
{
    LoginTable table;
    table.addFarm(farm(1));
    const int index = table.addUploadLink(1);
    QVERIFY(index >= 0);
    table.addFarm(farm(1));   // replaces: the slots go with the old entry
    QVERIFY(table.getUploadLinkIndexes(1).isEmpty());
    FarmLogin_c offline = farm(2);
    offline.isOfflineAble = true;
    table.addFarm(offline);
    // Farm 1 is also in the table but lacks the isOfflineAble flag, so the choice rests on the
    // flag and not on list order.
    QCOMPARE(table.getOfflineFarmLink().getFarmId(), 2);
    table.setFarmUsable(2, false);
    QVERIFY(!table.isFarmUsable(2));
    table.removeFarm(1);
    QCOMPARE(table.getFarmIds(), QList<int>{2});
}

// Runs on a QCoreApplication, so no display is needed. The moc include that follows is required
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(tst_LoginTable)
#include "tst_LoginTable.moc"
