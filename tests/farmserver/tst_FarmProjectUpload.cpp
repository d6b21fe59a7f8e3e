// The local farm's project file upload byte for byte: upload ids for new files (11/1105 -> 110500),
// the question for a file or folder the disk holds (110505, the request sent back), the overwrite
// flag, refused requests; and a file that passed its end check becoming an entry of the disk.
// Expected frames are written out by hand (header words big-endian: magic, length = 28 + body,
// sn, type, module, command, 64-bit value, state; then the body).

#include "BusinessHandlers.h"
#include "FarmCluster.h"
#include "FileHandlers.h"
#include "Handlers.h"
#include "PackageHead.h"
#include "Protocol.h"
#include "RawFrameClient.h"
#include "WebDiskHandlers.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// The request constants are JSON arrays of file rows, split over raw literals that the compiler
// joins. Keys stand in alphabetical order without blanks, the form QJsonDocument writes when
// compact, so a request can be compared byte for byte when the farm sends it back. The flags are
// the strings "true" and "false", not JSON booleans.
const char kNew[] = R"([{"fileLocalPath":"/home/u/new.max","fileUploadPath":"scenes/new.max","isFile":"true","isOverride":"false",)"
                    R"("projectNum":"XM20240301","uploadDir":"XM20240301/input/scenes"}])";
// The file name has to match the one init() puts under projectupload.silentNames; change one and
// the other must follow.
const char kSilent[] = R"([{"fileLocalPath":"/home/u/无应答.max","fileUploadPath":"scenes/无应答.max","isFile":"true","isOverride":"false",)"
                       R"("projectNum":"XM20240301","uploadDir":"XM20240301/input/scenes"}])";
const char kThere[] = R"([{"fileLocalPath":"/home/u/a.max","fileUploadPath":"scenes/a.max","isFile":"true","isOverride":"false",)"
                      R"("projectNum":"XM20240301","uploadDir":"XM20240301/input/scenes"}])";
// The same file as kThere, with isOverride now "true": that flag alone turns the question into an
// id.
const char kThereAgain[] = R"([{"fileLocalPath":"/home/u/a.max","fileUploadPath":"scenes/a.max","isFile":"true","isOverride":"true",)"
                           R"("projectNum":"XM20240301","uploadDir":"XM20240301/input/scenes"}])";
// With isFile "false" the row is part of a folder upload, and the question is about the folder
// rather than about c.max.
const char kFolderThere[] = R"([{"fileLocalPath":"/home/u/scenes/c.max","fileUploadPath":"scenes/c.max","isFile":"false","isOverride":"false",)"
                            R"("projectNum":"XM20240301","uploadDir":"XM20240301/input/scenes"}])";
// Both rows carry the top folder as uploadDir; only fileUploadPath shows that b.jpg lies one level
// deeper, in set9/maps.
const char kNewFolder[] = R"([{"fileLocalPath":"/home/u/set9/a.max","fileUploadPath":"set9/a.max","isFile":"false","isOverride":"false",)"
                          R"("projectNum":"XM20240301","uploadDir":"XM20240301/input/set9"},)"
                          R"({"fileLocalPath":"/home/u/set9/maps/b.jpg","fileUploadPath":"set9/maps/b.jpg","isFile":"false","isOverride":"false",)"
                          R"("projectNum":"XM20240301","uploadDir":"XM20240301/input/set9"}])";
// The path climbs two levels up, and the refusal repeats it as sent in its detail text.
const char kUnsafe[] = R"([{"fileLocalPath":"/home/u/a.max","fileUploadPath":"../../a.max","isFile":"true","isOverride":"false",)"
                       R"("projectNum":"XM20240301","uploadDir":"XM20240301/input"}])";
const char kUnknown[] = R"([{"fileLocalPath":"/home/u/a.max","fileUploadPath":"a.max","isFile":"true","isOverride":"false",)"
                        R"("projectNum":"NOPE","uploadDir":"NOPE/input"}])";

// Scans the farm's flat list of disk entries for one under the given parent. Name and suffix are
// stored apart, so a.max is looked up as "a" and "max", and a folder with an empty suffix. No
// match, or no list at all, gives an empty map.
QVariantMap entryNamed(FarmCluster &farm, qint64 parent, const QString &name, const QString &suffix)
{
    for (const QVariant &v : farm.world().data.value(QStringLiteral("business.projectdisk")).toList()) {
        const QVariantMap e = v.toMap();
        if (e.value(QStringLiteral("parentId")).toLongLong() == parent && e.value(QStringLiteral("name")).toString() == name
            && e.value(QStringLiteral("suffix")).toString() == suffix)
            return e;
    }
    return {};
}

// An empty map from entryNamed() becomes -1, so a failed lookup shows up in the callers' "> 0"
// checks.
qint64 idOf(const QVariantMap &e) { return e.value(QStringLiteral("fileId"), -1).toLongLong(); }

} // namespace

// Runs each case against a whole farm of its own, talking to it over real connections. Where an
// upload has to be finished, the tests skip the transfer itself: they write the bytes into the
// file store and emit its end check signal by hand.
class tst_FarmProjectUpload : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() and cleanup() around every test function and around every data row, so
    // nothing uploaded in one row is seen by the next.
    void init();
    void cleanup();
    void replies_data();
    void replies();
    void checkedUploadBecomesAnEntry();
    void overwriteKeepsTheEntry();
    void uploadedFolderDownloadsWhole();

private:
    // Asks for ids and hands the farm the bytes of each as its end check would; the ids.
    QList<qint64> upload(const QByteArray &request, const QList<QByteArray> &contents);
    // Takes a path such as input/set9, relative to the demo project's disk root, and gives the id
    // of its last folder.
    qint64 folder(const QString &path);

    std::unique_ptr<QTemporaryDir> m_files;
    std::unique_ptr<FarmCluster> m_farm;
    // Borrowed from the farm's object tree and never deleted here; init() looks it up again for
    // each new farm.
    FarmFileStore *m_store = nullptr;
};

void tst_FarmProjectUpload::init()
{
    m_files = std::make_unique<QTemporaryDir>();
    m_farm = std::make_unique<FarmCluster>();
    // A failed QVERIFY in init() makes Qt Test skip the test function, so the tests can use the
    // farm and m_store without checking them again.
    QVERIFY(m_farm->start());
    installAllHandlers(*m_farm, m_files->path());
    m_store = m_farm->findChild<FarmFileStore *>();
    QVERIFY(m_store);
    // Set after the handlers are installed, so the silent row depends on this list being read when
    // an ask arrives.
    m_farm->world().data.insert(QStringLiteral("projectupload.silentNames"), QStringList{QStringLiteral("无应答.max")});
}

void tst_FarmProjectUpload::cleanup()
{
    // The farm goes first because its handlers were given the path of the temporary directory,
    // which QTemporaryDir deletes when it is destroyed.
    m_farm.reset();
    m_files.reset();
}

void tst_FarmProjectUpload::replies_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("reply");
    // The length word counts everything after itself: 28 header bytes plus a body of 109 make 137,
    // or 0x89. The state 0x0001afa4 is 110500, and sn 41 comes back as 0x29. The id is 660000 in
    // each accepted row because each row starts with a fresh farm.
    QTest::newRow("a new file gets its id")
        << buildRequestPacket(11, 1105, kNew, 41)
        << golden("11121314" "00000089" "00000029" "00000000" "0000000b" "00000451" "0000000000000000" "0001afa4",
                  R"([{"fileLocalPath":"/home/u/new.max","fileUploadPath":"scenes/new.max","id":660000,"projectNum":"XM20240301"}])");
    // An ask for a file of a silent name is never answered: the answer to the next ask, on the
    // same connection, is the first and only frame back.
    QTest::newRow("a silent name's ask goes unanswered")
        << buildRequestPacket(11, 1105, kSilent, 40) + buildRequestPacket(11, 1105, kNew, 41)
        << golden("11121314" "00000089" "00000029" "00000000" "0000000b" "00000451" "0000000000000000" "0001afa4",
                  R"([{"fileLocalPath":"/home/u/new.max","fileUploadPath":"scenes/new.max","id":660000,"projectNum":"XM20240301"}])");
    // State 0x0001afa9 is 110505. The body is the request itself, so the length is 28 + 168 = 196,
    // or 0xc4.
    QTest::newRow("a file the disk holds is asked about")
        << buildRequestPacket(11, 1105, kThere, 42)
        << golden("11121314" "000000c4" "0000002a" "00000000" "0000000b" "00000451" "0000000000000000" "0001afa9", kThere);
    QTest::newRow("overwriting it gets an id")
        << buildRequestPacket(11, 1105, kThereAgain, 43)
        << golden("11121314" "00000085" "0000002b" "00000000" "0000000b" "00000451" "0000000000000000" "0001afa4",
                  R"([{"fileLocalPath":"/home/u/a.max","fileUploadPath":"scenes/a.max","id":660000,"projectNum":"XM20240301"}])");
    QTest::newRow("a folder the disk holds is asked about")
        << buildRequestPacket(11, 1105, kFolderThere, 44)
        << golden("11121314" "000000cc" "0000002c" "00000000" "0000000b" "00000451" "0000000000000000" "0001afa9", kFolderThere);
    // Lengths count UTF-8 bytes, not characters: the six Chinese characters, the wide colon
    // included, take 18 bytes, the path 11 and the JSON around them 27. That makes 56, and with 28
    // header bytes 84, or 0x54. State 0x0001afa5 is 110501.
    QTest::newRow("a path out of the disk is refused")
        << buildRequestPacket(11, 1105, kUnsafe, 45)
        << golden("11121314" "00000054" "0000002d" "00000000" "0000000b" "00000451" "0000000000000000" "0001afa5",
                  R"({"detail":"路径不合法：../../a.max","status":"01"})");
    QTest::newRow("an unknown project is refused")
        << buildRequestPacket(11, 1105, kUnknown, 46)
        << golden("11121314" "0000004d" "0000002e" "00000000" "0000000b" "00000451" "0000000000000000" "0001afa5",
                  R"({"detail":"项目不存在：NOPE","status":"01"})");
    QTest::newRow("no array is refused")
        << buildRequestPacket(11, 1105, R"({"fileLocalPath":"/a"})", 47)
        << golden("11121314" "0000004f" "0000002f" "00000000" "0000000b" "00000451" "0000000000000000" "0001afa5",
                  R"({"detail":"请求不是文件列表","status":"01"})");
}

void tst_FarmProjectUpload::replies()
{
    QFETCH(QByteArray, request);
    RawFrameClient client;
    QVERIFY(client.connectTo(m_farm->ports().webDisk));
    const QList<QByteArray> r = client.exchange(request);
    // Checked before first() is called, which must not be used on an empty list. For the silent
    // row this is also what proves that the first ask got no frame.
    QCOMPARE(r.size(), 1);
    QTEST(r.first(), "reply");
}

// Pairs reply rows with contents by position and stops at the shorter list. A failed connection, a
// reply count other than one or a file that can't be opened gives an empty list, so callers
// compare the number of ids with what they sent.
QList<qint64> tst_FarmProjectUpload::upload(const QByteArray &request, const QList<QByteArray> &contents)
{
    RawFrameClient client;
    // A plain return instead of QVERIFY, whose bare return does not fit a function with a result.
    if (!client.connectTo(m_farm->ports().webDisk))
        return {};
    const QList<QByteArray> r = client.exchange(buildRequestPacket(11, 1105, request, 50));
    if (r.size() != 1)
        return {};
    QList<qint64> ids;
    // The header is nine fields in 36 bytes: seven words of 4 and one value of 8; the JSON starts
    // right behind it.
    const QJsonArray rows = QJsonDocument::fromJson(r.first().mid(36)).array();
    for (int i = 0; i < rows.size() && i < contents.size(); ++i) {
        const qint64 id = rows.at(i).toObject().value(QStringLiteral("id")).toVariant().toLongLong();
        // The end check's outcome: the unpacked bytes where the store keeps them.
        m_store->seedPartialUpload(id, 1, QByteArray());
        QFile f(m_store->uploadedFilePath(id, 1));
        if (!f.open(QIODevice::WriteOnly))
            return {};
        f.write(contents.at(i));
        // Closing flushes the bytes to disk before the signal tells its receivers that the file is
        // complete.
        f.close();
        // The tests read the disk list as soon as upload() returns, so they rely on the receivers
        // having run by the end of this emit.
        emit m_store->uploadChecked(id, 1, proto::state::kCheckPassedOffline);
        ids.append(id);
    }
    return ids;
}

qint64 tst_FarmProjectUpload::folder(const QString &path)
{
    qint64 at = farmwebdisk::projectDiskRoot(m_farm->webDisk(), QString::fromUtf8(farmbusiness::kDemoProject), false);
    // Walks down one name at a time, each id found being the parent of the next lookup. A missing
    // folder turns the id into -1.
    for (const QString &name : path.split(QLatin1Char('/')))
        at = idOf(entryNamed(*m_farm, at, name, QString()));
    return at;
}

void tst_FarmProjectUpload::checkedUploadBecomesAnEntry()
{
    const QList<qint64> ids = upload(kNewFolder, {QByteArray("scene bytes"), QByteArray("jpeg bytes!")});
    QCOMPARE(ids.size(), 2);
    const qint64 set9 = folder(QStringLiteral("input/set9"));
    QVERIFY(set9 > 0);
    const QVariantMap a = entryNamed(*m_farm, set9, QStringLiteral("a"), QStringLiteral("max"));
    // Both contents are 11 bytes long, so the size alone can't tell the files apart; the byte
    // comparison below does that for b.jpg.
    QCOMPARE(a.value(QStringLiteral("size")).toLongLong(), qint64(11));
    QCOMPARE(a.value(QStringLiteral("fileOrDir")).toInt(), 0);
    const qint64 maps = folder(QStringLiteral("input/set9/maps"));
    QVERIFY(maps > 0);
    const QVariantMap b = entryNamed(*m_farm, maps, QStringLiteral("b"), QStringLiteral("jpg"));
    QCOMPARE(b.value(QStringLiteral("size")).toLongLong(), qint64(11));
    // Its bytes are offered for download under the entry's id.
    bool offered = false;
    for (const auto &f : m_store->offeredFiles()) {
        if (f.first == idOf(b)) {
            QFile file(f.second);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), QByteArray("jpeg bytes!"));
            offered = true;
        }
    }
    // Without this flag the test would pass when the loop never met the entry's id.
    QVERIFY(offered);
    // A second end check of the same upload adds nothing.
    const int entries = m_farm->world().data.value(QStringLiteral("business.projectdisk")).toList().size();
    emit m_store->uploadChecked(ids.first(), 1, proto::state::kCheckPassedOffline);
    QCOMPARE(m_farm->world().data.value(QStringLiteral("business.projectdisk")).toList().size(), entries);
}

void tst_FarmProjectUpload::overwriteKeepsTheEntry()
{
    const qint64 scenes = folder(QStringLiteral("input/scenes"));
    const qint64 before = idOf(entryNamed(*m_farm, scenes, QStringLiteral("a"), QStringLiteral("max")));
    // The test needs a.max on the demo disk from the start; with no entry there, nothing would be
    // overwritten.
    QVERIFY(before > 0);
    QCOMPARE(upload(kThereAgain, {QByteArray("replaced")}).size(), 1);
    const QVariantMap a = entryNamed(*m_farm, scenes, QStringLiteral("a"), QStringLiteral("max"));
    // It is the entry's id that must stay, not the upload id. The new size, 8, is the length of
    // "replaced" and shows that the entry took over the new content.
    QCOMPARE(idOf(a), before);
    QCOMPARE(a.value(QStringLiteral("size")).toLongLong(), qint64(8));
}

// A folder uploaded after the farm started is a folder of the download link as any other (12/1211).
void tst_FarmProjectUpload::uploadedFolderDownloadsWhole()
{
    QCOMPARE(upload(kNewFolder, {QByteArray("scene bytes"), QByteArray("jpeg bytes!")}).size(), 2);
    const qint64 set9 = folder(QStringLiteral("input/set9"));
    QVERIFY(set9 > 0);
    RawFrameClient client;
    // Folder asks go to the download port, not to the web disk port that upload() uses.
    QVERIFY(client.connectTo(m_farm->ports().download));
    const QByteArray ask = QStringLiteral(R"({"fileId":%1})").arg(set9).toUtf8();
    const QList<QByteArray> r = client.exchange(buildRequestPacket(12, 1211, ask, 60));
    QCOMPARE(r.size(), 1);
    RecvPackageHead_c head;
    QVERIFY(head.fromByteArray(r.first()));
    QCOMPARE(head.nState, proto::state::kFolderAskOkOffline);
    const QJsonArray rows = QJsonDocument::fromJson(r.first().mid(36)).array();
    QCOMPARE(rows.size(), 2);
    // Paths begin with the name of the folder asked for, not with the disk root: set9/a.max here,
    // and maps/b.jpg when the subfolder is asked for below.
    QCOMPARE(rows.at(0).toObject().value(QStringLiteral("path")).toString(), QStringLiteral("set9/a.max"));
    QCOMPARE(rows.at(0).toObject().value(QStringLiteral("size")).toInt(), 11);
    // The hash is the SHA-1 of the file's content as lowercase hex.
    QCOMPARE(rows.at(0).toObject().value(QStringLiteral("hash")).toString(),
             QString::fromLatin1(QCryptographicHash::hash("scene bytes", QCryptographicHash::Sha1).toHex()));
    QCOMPARE(rows.at(1).toObject().value(QStringLiteral("path")).toString(), QStringLiteral("set9/maps/b.jpg"));
    // Its subfolder too; an id that is no folder of any disk is still refused.
    const QList<QByteArray> maps = client.exchange(buildRequestPacket(12, 1211, QStringLiteral(R"({"fileId":%1})").arg(folder(QStringLiteral("input/set9/maps"))).toUtf8(), 61));
    QCOMPARE(maps.size(), 1);
    QCOMPARE(QJsonDocument::fromJson(maps.first().mid(36)).array().at(0).toObject().value(QStringLiteral("path")).toString(),
             QStringLiteral("maps/b.jpg"));
    const QList<QByteArray> none = client.exchange(buildRequestPacket(12, 1211, R"({"fileId":987654321})", 62));
    QCOMPARE(none.size(), 1);
    QVERIFY(head.fromByteArray(none.first()));
    // The refusal still arrives as one well-formed frame; only the state in its header tells it
    // from an accepted ask.
    QCOMPARE(head.nState, proto::state::kFolderAskUnknownOffline);
}

// The main function made here needs no display. The moc file is included because the Q_OBJECT
// class is declared in this source file, not in a header.
QTEST_GUILESS_MAIN(tst_FarmProjectUpload)
#include "tst_FarmProjectUpload.moc"
