// The local farm's project disks byte for byte: the root ids of a project's disk and result disk
// (13/427, 13/428), folder listings sorted, searched and paged (13/420), and deletions (14/1404),
// the locked entry refused; the demo projects' disks, their files offered and kept across a restart.

#include "FarmCluster.h"
#include "FarmState.h"
#include "FileHandlers.h"
#include "Handlers.h"
#include "PackageHead.h"
#include "RawFrameClient.h"
#include "WebDiskHandlers.h"
#include "BusinessHandlers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Fixes the project to P1 and leaves the rest to the caller. A parent of -1 marks a disk's root,
// fileOrDir is 1 for a folder and 0 for a file, and disk tells the project's own disk ("files")
// from its result disk ("results").
QVariantMap entry(qint64 id, qint64 parent, int fileOrDir, const char *name, const char *suffix, qint64 size, const char *disk)
{
    return farmwebdisk::projectEntry(id, parent, fileOrDir, QString::fromUtf8(name), QString::fromUtf8(suffix), size,
                                     QStringLiteral("P1"), QString::fromUtf8(disk));
}

// Each call uses a connection of its own, so tests may reuse a sequence number. Anything but
// exactly one reply comes back as an empty array.
QByteArray exchange(quint16 port, const QByteArray &request)
{
    RawFrameClient client;
    if (!client.connectTo(port))
        return QByteArray();
    const QList<QByteArray> replies = client.exchange(request);
    return replies.size() == 1 ? replies.first() : QByteArray();
}

QStringList namesOf(const QByteArray &reply)
{
    QStringList names;
    for (const QJsonValue &v : QJsonDocument::fromJson(reply.mid(36)).array())
        names.append(v.toObject().value(QStringLiteral("name")).toString());
    return names;
}

} // namespace

class tst_FarmProjectDisk : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void replies_data();
    void replies();
    void deletionTakesTheFolderBelow();
    void driveFolderLists();
    void demoDisksAndTheirFiles();

private:
    void seedSmallDisk();

    // Must outlive m_farm, whose handlers are given its path; cleanup therefore resets the farm
    // first.
    std::unique_ptr<QTemporaryDir> m_files;
    std::unique_ptr<FarmCluster> m_farm;
};

void tst_FarmProjectDisk::init()
{
    m_files = std::make_unique<QTemporaryDir>();
    m_farm = std::make_unique<FarmCluster>();
    QVERIFY(m_farm->start());
    installAllHandlers(*m_farm, m_files->path());
}

void tst_FarmProjectDisk::cleanup()
{
    m_farm.reset();
    m_files.reset();
}

// Replaces the whole project disk with a small tree of known ids, so it has to run after init has
// installed the handlers. demoDisksAndTheirFiles leaves it out because it needs the demo entries.
void tst_FarmProjectDisk::seedSmallDisk()
{
    QVariantMap &world = m_farm->world().data;
    // Pins the farm's time, which listing replies carry in their 64-bit header word: 1709640000000
    // is 0x0000018e0e7c2200, the value in the 13/420 frames below. With a running clock those
    // frames could not be compared byte for byte.
    world.insert(QStringLiteral("orders.clock"), Q_INT64_C(1709640000000));
    // Lies directly under root 900 and not in folder 901, so it stays out of the listings of 901.
    // The locked flag is no parameter of entry and is added afterwards.
    QVariantMap locked = entry(905, 900, 0, "l", "txt", 5, "files");
    locked.insert(QStringLiteral("locked"), true);
    // Two trees: 900 holds folder 901 and the locked 905; 901 holds files 902, 903 and 904 and
    // folder 906, which holds 907. The result disk has root 950 with file 951. Files 902 to 904
    // are stored as a, b, abc, an order that matches neither name nor size, so a sort that does
    // nothing would show.
    world.insert(QStringLiteral("business.projectdisk"),
                 QVariantList{entry(900, -1, 1, "P1", "", 0, "files"), entry(901, 900, 1, "input", "", 0, "files"),
                              entry(902, 901, 0, "a", "max", 100, "files"), entry(903, 901, 0, "b", "max", 300, "files"),
                              entry(904, 901, 0, "abc", "png", 200, "files"), locked,
                              entry(906, 901, 1, "deep", "", 0, "files"), entry(907, 906, 0, "x", "max", 1, "files"),
                              entry(950, -1, 1, "P1", "", 0, "results"), entry(951, 950, 0, "0001", "png", 9, "results")});
}

// The length word counts the bytes after itself: 28 of header plus the body. For the first row the
// body {"id":900} has 10 bytes, and 28 + 10 = 38 = 0x26. The sequence number returns in the reply,
// 41 as 0x29. State words are hex as well: 0x1090 is 4240.
void tst_FarmProjectDisk::replies_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("reply");
    // Headers by hand: magic, length, sn, type, module, command, the farm's time, state.
    QTest::newRow("13/427 the project's disk")
        << buildRequestPacket(13, 427, R"({"projectId":"P1"})", 41)
        << golden("11121314" "00000026" "00000029" "00000000" "0000000d" "000001ab" "0000000000000000" "00001090", R"({"id":900})");
    QTest::newRow("13/428 its result disk")
        << buildRequestPacket(13, 428, R"({"projectId":"P1"})", 42)
        << golden("11121314" "00000026" "0000002a" "00000000" "0000000d" "000001ac" "0000000000000000" "0000109a", R"({"id":950})");
    // An unknown project gets state 4241 (0x1091) where a known one gets 4240, and a body with
    // detail and status in place of the id.
    QTest::newRow("13/427 a project the farm does not know")
        << buildRequestPacket(13, 427, R"({"projectId":"NOPE"})", 43)
        << golden("11121314" "00000046" "0000002b" "00000000" "0000000d" "000001ab" "0000000000000000" "00001091",
                  R"({"detail":"no such project","status":"01"})");
    // Folder 901 has four children. By falling size they are b (300), abc (200), a (100) and the
    // folder deep (0), so a page of 3 ends before deep. The path is put together from the parents'
    // names: P1, input, b.max.
    QTest::newRow("13/420 by size, down; folders have no size")
        << buildRequestPacket(13, 420, R"({"fileId":901,"orderField":3,"orderType":1,"pageNum":1,"pageSize":3,"searchField":0,"searchValue":""})", 44)
        << golden("11121314" "00000285" "0000002c" "00000000" "0000000d" "000001a4" "0000018e0e7c2200" "00001068",
                  R"([{"capacity":10737418240,"farmID":1,"fileId":903,"fileOrDir":0,"modifyTime":"2024-03-01 12:00:00","name":"b","orderId":"","path":"P1/input/b.max","size":300,"suffix":"max","totalSize":1073741824,"type":0},)"
                  R"({"capacity":10737418240,"farmID":1,"fileId":904,"fileOrDir":0,"modifyTime":"2024-03-01 12:00:00","name":"abc","orderId":"","path":"P1/input/abc.png","size":200,"suffix":"png","totalSize":1073741824,"type":0},)"
                  R"({"capacity":10737418240,"farmID":1,"fileId":902,"fileOrDir":0,"modifyTime":"2024-03-01 12:00:00","name":"a","orderId":"","path":"P1/input/a.max","size":100,"suffix":"max","totalSize":1073741824,"type":0}])");
    // Upper-case ABC matches the name abc, so the search ignores case. The file a shares a letter
    // only and is left out.
    QTest::newRow("13/420 searching ABC finds abc.png")
        << buildRequestPacket(13, 420, R"({"fileId":901,"orderField":3,"orderType":1,"pageNum":1,"pageSize":500,"searchField":1,"searchValue":"ABC"})", 45)
        << golden("11121314" "000000ed" "0000002d" "00000000" "0000000d" "000001a4" "0000018e0e7c2200" "00001068",
                  R"([{"capacity":10737418240,"farmID":1,"fileId":904,"fileOrDir":0,"modifyTime":"2024-03-01 12:00:00","name":"abc","orderId":"","path":"P1/input/abc.png","size":200,"suffix":"png","totalSize":1073741824,"type":0}])");
    // State 4201 (0x1069) replaces 4200 (0x1068), and the body is an empty array, not an error
    // object: 28 + 2 = 30 = 0x1e.
    QTest::newRow("13/420 a folder the farm does not have")
        << buildRequestPacket(13, 420, R"({"fileId":999,"orderField":3,"orderType":1,"pageNum":1,"pageSize":500,"searchField":0,"searchValue":""})", 46)
        << golden("11121314" "0000001e" "0000002e" "00000000" "0000000d" "000001a4" "0000018e0e7c2200" "00001069", "[]");
    // Pages count from 1: page 2 of size 3 skips (2 - 1) * 3 = 3 rows of the order shown above and
    // leaves the folder deep, with size 0, an empty suffix and a path without a dot.
    QTest::newRow("13/420 the second page of three rows")
        << buildRequestPacket(13, 420, R"({"fileId":901,"orderField":3,"orderType":1,"pageNum":2,"pageSize":3,"searchField":0,"searchValue":""})", 47)
        << golden("11121314" "000000e6" "0000002f" "00000000" "0000000d" "000001a4" "0000018e0e7c2200" "00001068",
                  R"([{"capacity":10737418240,"farmID":1,"fileId":906,"fileOrDir":1,"modifyTime":"2024-03-01 12:00:00","name":"deep","orderId":"","path":"P1/input/deep","size":0,"suffix":"","totalSize":1073741824,"type":0}])");
    // Success is state 140401 (0x22471) with status "00" in the body; the refusal in the next row
    // is 140402 (0x22472) with "01". Unlike a listing, a deletion's reply has 0 in the time word.
    QTest::newRow("14/1404 deleted")
        << buildRequestPacket(14, 1404, R"({"fileId":902,"isFile":"true"})", 48)
        << golden("11121314" "00000037" "00000030" "00000000" "0000000e" "0000057c" "0000000000000000" "00022471", R"({"detail":"","status":"00"})");
    QTest::newRow("14/1404 a locked file stays")
        << buildRequestPacket(14, 1404, R"({"fileId":905,"isFile":"true"})", 49)
        << golden("11121314" "00000049" "00000031" "00000000" "0000000e" "0000057c" "0000000000000000" "00022472",
                  R"({"detail":"the file is locked","status":"01"})");
}

// Every row starts from a freshly seeded disk, so the row that deletes 902 does not disturb the
// others.
void tst_FarmProjectDisk::replies()
{
    QFETCH(QByteArray, request);
    seedSmallDisk();
    QTEST(exchange(m_farm->ports().webDisk, request), "reply");
}

void tst_FarmProjectDisk::deletionTakesTheFolderBelow()
{
    seedSmallDisk();
    const quint16 port = m_farm->ports().webDisk;
    // Order field 1 with type 0 is expected to sort by name, rising: the stored order a, b, abc,
    // deep must come back as a, abc, b, deep.
    const QByteArray list = R"({"fileId":901,"orderField":1,"orderType":0,"pageNum":1,"pageSize":500,"searchField":0,"searchValue":""})";
    QCOMPARE(namesOf(exchange(port, buildRequestPacket(13, 420, list, 1))),
             (QStringList{QStringLiteral("a"), QStringLiteral("abc"), QStringLiteral("b"), QStringLiteral("deep")}));
    // Bytes 32 to 35 of a frame are the state word, the last one of the header, so the body does
    // not matter here. The request names folder 906, which holds file 907.
    QCOMPARE(exchange(port, buildRequestPacket(14, 1404, R"({"fileId":906,"isFile":"false"})", 2)).mid(32, 4).toHex(), QByteArray("00022471"));
    QCOMPARE(namesOf(exchange(port, buildRequestPacket(13, 420, list, 3))),
             (QStringList{QStringLiteral("a"), QStringLiteral("abc"), QStringLiteral("b")}));
    // Its file went with it: asked again, it is no more.
    QCOMPARE(exchange(port, buildRequestPacket(14, 1404, R"({"fileId":907,"isFile":"true"})", 4)).mid(32, 4).toHex(), QByteArray("00022472"));
    // A disk's root is never deleted.
    QCOMPARE(exchange(port, buildRequestPacket(14, 1404, R"({"fileId":900,"isFile":"false"})", 5)).mid(32, 4).toHex(), QByteArray("00022472"));
}

// No entry is added for 9000 itself; 960 merely names it as its parent. The listing has to find
// the file through that parent id.
void tst_FarmProjectDisk::driveFolderLists()
{
    // A Maya drive is a folder: the files below its id are listed.
    seedSmallDisk();
    QVariantList entries = m_farm->world().data.value(QStringLiteral("business.projectdisk")).toList();
    entries.append(entry(960, 9000, 0, "shot", "mb", 7, "files"));
    // toList gave a copy, so the extended list must be put back into the world before the farm can
    // see it.
    m_farm->world().data.insert(QStringLiteral("business.projectdisk"), entries);
    const QByteArray list = R"({"fileId":9000,"orderField":1,"orderType":0,"pageNum":1,"pageSize":500,"searchField":0,"searchValue":""})";
    QCOMPARE(namesOf(exchange(m_farm->ports().webDisk, buildRequestPacket(13, 420, list, 1))), QStringList{QStringLiteral("shot")});
}

void tst_FarmProjectDisk::demoDisksAndTheirFiles()
{
    const QString project = QString::fromUtf8(farmbusiness::kDemoProject);
    const quint16 port = m_farm->ports().webDisk;
    const QByteArray ask = QStringLiteral(R"({"projectId":"%1"})").arg(project).toUtf8();
    const QJsonObject files = QJsonDocument::fromJson(exchange(port, buildRequestPacket(13, 427, ask, 1)).mid(36)).object();
    const QJsonObject results = QJsonDocument::fromJson(exchange(port, buildRequestPacket(13, 428, ask, 2)).mid(36)).object();
    const qint64 filesRoot = files.value(QStringLiteral("id")).toVariant().toLongLong();
    const qint64 resultsRoot = results.value(QStringLiteral("id")).toVariant().toLongLong();
    // A reply without an id would read as 0, so this also catches a refused or missing answer.
    QVERIFY(filesRoot > 0);
    QVERIFY(resultsRoot > 0 && resultsRoot != filesRoot);
    // Leaves out searchField and searchValue, so a listing must also work without them.
    const auto listing = [&](qint64 folder) {
        const QByteArray body = QStringLiteral(R"({"fileId":%1,"orderField":1,"orderType":0,"pageNum":1,"pageSize":500})").arg(folder).toUtf8();
        return exchange(port, buildRequestPacket(13, 420, body, 3));
    };
    // Returns the id of the first row with that name, suffix not considered, or -1 if there is
    // none.
    const auto idOf = [](const QByteArray &reply, const QString &name) {
        for (const QJsonValue &v : QJsonDocument::fromJson(reply.mid(36)).array()) {
            if (v.toObject().value(QStringLiteral("name")).toString() == name)
                return v.toObject().value(QStringLiteral("fileId")).toVariant().toLongLong();
        }
        return qint64(-1);
    };
    const QByteArray root = listing(filesRoot);
    QVERIFY(namesOf(root).contains(QStringLiteral("input")));
    QVERIFY(namesOf(root).contains(QStringLiteral("maps")));
    // Walks down two levels, from the root to input and from there to scenes, taking each folder's
    // id out of its parent's listing.
    const QByteArray scenes = listing(idOf(listing(idOf(root, QStringLiteral("input"))), QStringLiteral("scenes")));
    QVERIFY(namesOf(scenes).contains(QStringLiteral("a")));
    QVERIFY(namesOf(scenes).contains(QStringLiteral("b")));
    // A name outside ASCII has to come through the UTF-8 body unchanged.
    QVERIFY(namesOf(scenes).contains(QStringLiteral("角色")));
    QVERIFY(namesOf(listing(idOf(root, QStringLiteral("maps")))).contains(QStringLiteral("textures")));
    // The result disk: a folder a job, rendered frames in it, each a real file of the download link.
    const QByteArray jobs = listing(resultsRoot);
    const qint64 job = idOf(jobs, QStringLiteral("XD20240301001"));
    QVERIFY(job > 0);
    const QByteArray frames = listing(job);
    QCOMPARE(namesOf(frames).size(), 4);
    // The store is found as a QObject child of the cluster, so it is the farm's own and not a
    // second one; the null check guards its uses below.
    FarmFileStore *store = m_farm->findChild<FarmFileStore *>();
    QVERIFY(store);
    const qint64 frame = idOf(frames, QStringLiteral("0001"));
    QString served;
    // If the frame's id is not among the offered files, served stays empty, and an empty path has
    // size 0, so the check after the loop fails for that case too.
    for (const auto &offered : store->offeredFiles()) {
        if (offered.first == frame)
            served = offered.second;
    }
    QVERIFY(QFileInfo(served).size() > 0);

    // A deletion is kept across a restart, as the rest of the farm's state.
    QTemporaryDir state;
    {
        FarmState saver(*m_farm, *store, state.path());
        // The frame is deleted through the port, as a client would do it, and the save comes
        // after; the other way round the state on disk would still hold the frame.
        QVERIFY(exchange(port, buildRequestPacket(14, 1404, QStringLiteral(R"({"fileId":%1,"isFile":"true"})").arg(frame).toUtf8(), 4))
                    .mid(32, 4).toHex() == "00022471");
        QVERIFY(saver.save());
    }
    FarmCluster again;
    QVERIFY(again.start());
    QTemporaryDir files2;
    // The handlers go in before the state is loaded: the loader needs this farm's file store by
    // reference, and the saved data has to win over the demo data of a new farm.
    installAllHandlers(again, files2.path());
    FarmState loader(again, *again.findChild<FarmFileStore *>(), state.path());
    QVERIFY(loader.load());
    const QByteArray body = QStringLiteral(R"({"fileId":%1,"orderField":1,"orderType":0,"pageNum":1,"pageSize":500})").arg(job).toUtf8();
    // The first farm listed 4 frames and one was deleted, so 3 must be left. A farm showing its
    // demo data again would answer 4. The job's folder is asked for by the id the first farm gave
    // it.
    QCOMPARE(namesOf(exchange(again.ports().webDisk, buildRequestPacket(13, 420, body, 5))).size(), 3);
}

QTEST_MAIN(tst_FarmProjectDisk)
#include "tst_FarmProjectDisk.moc"
