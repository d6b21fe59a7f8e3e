// The local farm's Maya drives: the running Maya demo project's drives D and E with their scene
// folders (14/1401, 13/420 of a drive's id), a new drive only under a free offered letter (14/1402,
// its folder made on the project's disk) and a drive removed (14/1403).

#include "FarmCluster.h"
#include "FarmState.h"
#include "Handlers.h"
#include "PackageHead.h"
#include "RawFrameClient.h"
#include "WebDiskHandlers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Opens a new connection for the request and hands back the frame if exactly one came. No
// connection, no answer or a second answer gives an empty array.
QByteArray exchange(quint16 port, const QByteArray &request)
{
    RawFrameClient client;
    if (!client.connectTo(port))
        return QByteArray();
    const QList<QByteArray> replies = client.exchange(request);
    return replies.size() == 1 ? replies.first() : QByteArray();
}

// A reply whose header cannot be read becomes -1, a state no test here expects, so a lost answer
// cannot pass for success, which is 0.
int stateOf(const QByteArray &reply)
{
    RecvPackageHead_c head;
    return head.fromByteArray(reply) ? head.nState : -1;
}

} // namespace

// Qt Test runs init and cleanup around each test function and each data row, so a drive added in
// one row is gone in the next.
class tst_FarmMayaDrives : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void theDemoProjectsDrives();
    void aDriveOnlyUnderAFreeLetter_data();
    void aDriveOnlyUnderAFreeLetter();
    void aNewDriveIsAFolderThatGoesAgain();

private:
    QJsonObject drives();
    QStringList listing(qint64 folder);

    std::unique_ptr<QTemporaryDir> m_files;
    // Declared after m_files and so destroyed before it, the order cleanup follows too: the farm
    // goes before the directory its handlers were given.
    std::unique_ptr<FarmCluster> m_farm;
    // Not reset by init: the test object lives through the whole run, so the sequence number keeps
    // rising from test to test.
    int m_sn = 1;
};

void tst_FarmMayaDrives::init()
{
    m_files = std::make_unique<QTemporaryDir>();
    m_farm = std::make_unique<FarmCluster>();
    QVERIFY(m_farm->start());
    installAllHandlers(*m_farm, m_files->path());
}

void tst_FarmMayaDrives::cleanup()
{
    m_farm.reset();
    m_files.reset();
}

// The reply's header is 36 bytes (seven 32-bit words and one 64-bit word), so the JSON begins at
// offset 36. A failed exchange ends as an empty object, and the row counts checked by the tests
// then come out as 0.
QJsonObject tst_FarmMayaDrives::drives()
{
    const QByteArray ask = QStringLiteral(R"({"ownerId":1,"projectId":"%1"})").arg(QLatin1String(farmwebdisk::kDemoDriveProject)).toUtf8();
    return QJsonDocument::fromJson(exchange(m_farm->ports().webDisk, buildRequestPacket(14, 1401, ask, m_sn++)).mid(36)).object();
}

// Names come back in the order of the reply, with the suffix joined on by a dot; a folder has an
// empty suffix and keeps its bare name. One page of 500 rows is asked for, so a larger folder
// would be cut short.
QStringList tst_FarmMayaDrives::listing(qint64 folder)
{
    const QByteArray list = QStringLiteral(R"({"fileId":%1,"orderField":1,"orderType":0,"pageNum":1,"pageSize":500,"searchField":0,"searchValue":""})")
                                .arg(folder).toUtf8();
    QStringList names;
    const QByteArray reply = exchange(m_farm->ports().webDisk, buildRequestPacket(13, 420, list, m_sn++));
    for (const QJsonValue &v : QJsonDocument::fromJson(reply.mid(36)).array()) {
        const QJsonObject o = v.toObject();
        const QString suffix = o.value(QStringLiteral("suffix")).toString();
        names << o.value(QStringLiteral("name")).toString() + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
    }
    return names;
}

void tst_FarmMayaDrives::theDemoProjectsDrives()
{
    const QJsonObject o = drives();
    const QJsonArray rows = o.value(QStringLiteral("rows")).toArray();
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(0).toObject().value(QStringLiteral("name")).toString(), QStringLiteral("D"));
    QCOMPARE(rows.at(1).toObject().value(QStringLiteral("name")).toString(), QStringLiteral("E"));
    // The offered letters carry a colon and still include the two taken ones, while the rows name
    // drives without it. Offered minus taken leaves F as the one free letter.
    QCOMPARE(o.value(QStringLiteral("driveRows")).toArray(), (QJsonArray{QStringLiteral("D:"), QStringLiteral("E:"), QStringLiteral("F:")}));
    // Going through toVariant reads the id as 64 bits, where toInt would fall back to 0 for a
    // value beyond int.
    const qint64 d = rows.at(0).toObject().value(QStringLiteral("id")).toVariant().toLongLong();
    QCOMPARE(listing(d), (QStringList{QStringLiteral("scene_01"), QStringLiteral("scene_02")}));
    const qint64 e = rows.at(1).toObject().value(QStringLiteral("id")).toVariant().toLongLong();
    QCOMPARE(listing(e).size(), 2);
}

// State 0 means the drive was made, 140202 that it was refused. D: is offered but taken, G: is
// free but not offered: a letter must pass both conditions.
void tst_FarmMayaDrives::aDriveOnlyUnderAFreeLetter_data()
{
    QTest::addColumn<QString>("letter");
    QTest::addColumn<int>("state");
    QTest::newRow("free") << "F:" << 0;
    QTest::newRow("free, no colon") << "F" << 0;
    QTest::newRow("taken") << "D:" << 140202;
    QTest::newRow("not offered") << "G:" << 140202;
    QTest::newRow("empty") << "" << 140202;
}

void tst_FarmMayaDrives::aDriveOnlyUnderAFreeLetter()
{
    QFETCH(QString, letter);
    QFETCH(int, state);
    const QByteArray body = QStringLiteral(R"({"driveName":"%1","projectId":"%2"})").arg(letter, QLatin1String(farmwebdisk::kDemoDriveProject)).toUtf8();
    QCOMPARE(stateOf(exchange(m_farm->ports().webDisk, buildRequestPacket(14, 1402, body, m_sn++))), state);
    // The drives are asked for again, so the stored result is checked and not just the answer. A
    // refusal leaves 2 rows; both "F:" and "F" give a third one, placed last and named "F" without
    // the colon.
    const QJsonArray rows = drives().value(QStringLiteral("rows")).toArray();
    QCOMPARE(rows.size(), state == 0 ? 3 : 2);
    if (state == 0)
        QCOMPARE(rows.at(2).toObject().value(QStringLiteral("name")).toString(), QStringLiteral("F"));
}

void tst_FarmMayaDrives::aNewDriveIsAFolderThatGoesAgain()
{
    const QByteArray body = QStringLiteral(R"({"driveName":"F:","projectId":"%1"})").arg(QLatin1String(farmwebdisk::kDemoDriveProject)).toUtf8();
    QCOMPARE(stateOf(exchange(m_farm->ports().webDisk, buildRequestPacket(14, 1402, body, m_sn++))), 0);
    // The new drive follows D and E, hence index 2. Its id is also a folder id, used below both to
    // list it and to remove it.
    const qint64 f = drives().value(QStringLiteral("rows")).toArray().at(2).toObject().value(QStringLiteral("id")).toVariant().toLongLong();
    // The drive's folder lies on the project's disk, beside D and E.
    const qint64 root = farmwebdisk::projectDiskRoot(m_farm->business(), QString::fromLatin1(farmwebdisk::kDemoDriveProject), false);
    QCOMPARE(listing(root), (QStringList{QStringLiteral("D"), QStringLiteral("E"), QStringLiteral("F")}));
    QVERIFY(listing(f).isEmpty());
    const QByteArray remove = QStringLiteral(R"({"fileId":%1})").arg(f).toUtf8();
    QCOMPARE(stateOf(exchange(m_farm->ports().webDisk, buildRequestPacket(14, 1403, remove, m_sn++))), 0);
    QCOMPARE(drives().value(QStringLiteral("rows")).toArray().size(), 2);
    // The same removal sent twice: the drive is already gone, so the second one is refused with a
    // state of its own rather than answered with 0 again.
    QCOMPARE(stateOf(exchange(m_farm->ports().webDisk, buildRequestPacket(14, 1403, remove, m_sn++))), 140402);
}

QTEST_MAIN(tst_FarmMayaDrives)
#include "tst_FarmMayaDrives.moc"
