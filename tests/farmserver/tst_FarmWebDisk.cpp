// The local farm's web disk byte for byte: folder listings on the web-disk link, root listings on
// the business link and the Maya drives, and the demo world's order results (real pictures).

#include "FarmCluster.h"
#include "FileHandlers.h"
#include "Handlers.h"
#include "PackageHead.h"
#include "RawFrameClient.h"
#include "WebDiskHandlers.h"
#include "BusinessHandlers.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Fixes what the rows here have in common: size 0 and farm 3, which is the farmID in the expected
// listings. fileOrDir is 1 for a folder and 0 for a file, and a parent of -1 marks an order's
// root.
QVariantMap entry(qint64 id, qint64 parent, int fileOrDir, const char *name, const char *suffix, const char *order)
{
    return farmwebdisk::diskEntry(id, parent, fileOrDir, QString::fromUtf8(name), QString::fromUtf8(suffix), 0,
                                  QString::fromUtf8(order), 3);
}

} // namespace

// Every test and every data row starts with a farm and folder of its own from init(), so a test
// may overwrite the world's data without putting it back.
class tst_FarmWebDisk : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void replies_data();
    void replies();
    void demoOrderHoldsItsResults();
    void olderDemoFramesBecomePictures();

private:
    std::unique_ptr<QTemporaryDir> m_files;
    std::unique_ptr<FarmCluster> m_farm;
};

void tst_FarmWebDisk::init()
{
    m_files = std::make_unique<QTemporaryDir>();
    m_farm = std::make_unique<FarmCluster>();
    // A QVERIFY that fails in init() makes Qt Test skip the test itself, so the tests can count on
    // a running farm.
    QVERIFY(m_farm->start());
    installAllHandlers(*m_farm, m_files->path());
}

void tst_FarmWebDisk::cleanup()
{
    // The farm goes before the folder, since it serves files out of it.
    m_farm.reset();
    m_files.reset();
}

void tst_FarmWebDisk::replies_data()
{
    QTest::addColumn<bool>("webDiskLink");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("reply");
    // Headers by hand: magic, length, sn, type, module, command, the farm's time, state.
    QTest::newRow("13/1301 unknown folder")
        << true << buildRequestPacket(13, 1301, R"({"fileId":999,"orderField":1,"orderType":0,"pageNum":1,"pageSize":500})", 31)
        << golden("11121314" "0000001e" "0000001f" "00000000" "0000000d" "00000515" "0000018e0e7c2200" "00000003", "[]");
    // With fileId -1 the order number picks the root. The reply lists what lies in that root, the
    // folder 77, and not the root entry 70 itself.
    QTest::newRow("13/1301 order root")
        << true << buildRequestPacket(13, 1301, R"({"fileId":-1,"orderField":1,"orderId":"o1","orderType":1,"pageNum":1,"pageSize":500})", 32)
        << golden("11121314" "000000d2" "00000020" "00000000" "0000000d" "00000515" "0000018e0e7c2200" "0001fc36",
                  R"([{"capacity":10737418240,"farmID":3,"fileId":77,"fileOrDir":1,"modifyTime":"2024-03-01 12:00:00","name":"output","orderId":"o1","size":0,"suffix":"","totalSize":1073741824,"type":0}])");
    // The body is as empty as for an unknown folder, but the state is the one of a listing that
    // worked.
    QTest::newRow("13/1301 a known order that left nothing")
        << true << buildRequestPacket(13, 1301, R"({"fileId":-1,"orderId":"DD20240228007"})", 33)
        << golden("11121314" "0000001e" "00000021" "00000000" "0000000d" "00000515" "0000018e0e7c2200" "0001fc36", "[]");
    // The case row for folder 77 comes first and has only the four fields it was given: no
    // capacity, time or farm is filled in, and its name goes out unchanged. The folder's ordinary
    // row follows it.
    QTest::newRow("13/1301 a case folder adds its rows as they stand")
        << true << buildRequestPacket(13, 1301, R"({"fileId":77,"orderField":1,"orderType":0,"pageNum":1,"pageSize":500})", 37)
        << golden("11121314" "00000111" "00000025" "00000000" "0000000d" "00000515" "0000018e0e7c2200" "0001fc36",
                  R"([{"fileId":81,"fileOrDir":0,"name":"../../ESCAPE","suffix":"max"},{"capacity":10737418240,"farmID":3,"fileId":80,"fileOrDir":0,"modifyTime":"2024-03-01 12:00:00","name":"a","orderId":"o1","size":0,"suffix":"png","totalSize":1073741824,"type":0}])");
    // Folder 78 has no entry in the tree; its stored text is sent as the body, an object where
    // other listings send an array. Its 11 bytes make the length 28 + 11 = 0x27.
    QTest::newRow("13/1301 a case folder answers its body as it stands")
        << true << buildRequestPacket(13, 1301, R"({"fileId":78,"orderField":1,"orderType":0,"pageNum":1,"pageSize":500})", 38)
        << golden("11121314" "00000027" "00000026" "00000000" "0000000d" "00000515" "0000018e0e7c2200" "0001fc36", R"({"rows":[]})");
    // This request goes over the business link, hence the false in the first column.
    QTest::newRow("13/1312 no order matches")
        << false << buildRequestPacket(13, 1312, R"({"fileId":-1,"searchValue":"zz"})", 34)
        << golden("11121314" "0000001e" "00000022" "00000000" "0000000d" "00000520" "0000018e0e7c2200" "0002001f", "[]");
    // The project has drive D alone, while driveRows lists the three letters on offer. Replies of
    // module 14 carry a zero time, so the clock does not matter to them.
    QTest::newRow("14/1401 drives and the letters offered")
        << true << buildRequestPacket(14, 1401, R"({"ownerId":1,"projectId":"P1"})", 35)
        << golden("11121314" "0000005a" "00000023" "00000000" "0000000e" "00000579" "0000000000000000" "00000000",
                  R"({"driveRows":["D:","E:","F:"],"rows":[{"id":9000,"name":"D"}]})");
    // The one drive set up has id 9000, so id 5 finds nothing.
    QTest::newRow("14/1403 no such drive")
        << true << buildRequestPacket(14, 1403, R"({"fileId":5})", 36)
        << golden("11121314" "00000044" "00000024" "00000000" "0000000e" "0000057b" "0000000000000000" "00022472",
                  R"({"detail":"no such drive","status":"01"})");
}

void tst_FarmWebDisk::replies()
{
    QFETCH(bool, webDiskLink);
    QFETCH(QByteArray, request);
    // A reference to the farm's live data: changes made after the handlers were installed still
    // count, because the replies are worked out when a request comes.
    QVariantMap &world = m_farm->world().data;
    // A fixed clock is what allows a whole reply, time field included, to be compared byte for
    // byte.
    world.insert(QStringLiteral("orders.clock"), Q_INT64_C(1709640000000));
    // Replaces the demo entries with one short chain: root 70 holds folder 77, which holds the
    // file 80.
    world.insert(QStringLiteral("webdisk.entries"),
                 QVariantList{entry(70, -1, 1, "o1", "", "o1"), entry(77, 70, 1, "output", "", "o1"), entry(80, 77, 0, "a", "png", "o1")});
    QVariantMap drives;
    drives.insert(QStringLiteral("P1"), QVariantList{QVariantMap{{QStringLiteral("id"), 9000}, {QStringLiteral("name"), QStringLiteral("D")}}});
    world.insert(QStringLiteral("webdisk.drives"), drives);
    // Keyed by the folder's id as text, so these rows turn up only in the listing of folder 77.
    world.insert(QStringLiteral("demo.foreignRows"),
                 QVariantMap{{QStringLiteral("77"), QVariantList{QVariantMap{{QStringLiteral("fileId"), 81}, {QStringLiteral("fileOrDir"), 0},
                                                                             {QStringLiteral("name"), QStringLiteral("../../ESCAPE")},
                                                                             {QStringLiteral("suffix"), QStringLiteral("max")}}}}});
    world.insert(QStringLiteral("demo.malformedFolders"), QVariantMap{{QStringLiteral("78"), QStringLiteral("{\"rows\":[]}")}});
    RawFrameClient client;
    QVERIFY(client.connectTo(webDiskLink ? m_farm->ports().webDisk : m_farm->ports().business));
    const QList<QByteArray> r = client.exchange(request);
    QCOMPARE(r.size(), 1);
    QTEST(r.first(), "reply");
}

void tst_FarmWebDisk::demoOrderHoldsItsResults()
{
    // The demo world: the order's root holds output, with two camera folders and a dozen frames.
    const QVariantList entries = m_farm->world().data.value(QStringLiteral("webdisk.entries")).toList();
    int frames = 0;
    int folders = 0;
    for (const QVariant &v : entries) {
        const QVariantMap e = v.toMap();
        (e.value(QStringLiteral("fileOrDir")).toInt() == 1 ? folders : frames)++;
    }
    QCOMPARE(frames, 12);
    // The order's root, output and the two camera folders.
    QCOMPARE(folders, 4);
    QCOMPARE(m_farm->world().data.value(QStringLiteral("webdisk.recycle")).toList().size(), 10);
    const QVariantList drives = m_farm->world().data.value(QStringLiteral("webdisk.drives")).toMap()
                                    .value(QString::fromUtf8(farmbusiness::kDemoProject)).toList();
    QCOMPARE(drives.size(), 2);
    QCOMPARE(drives.at(1).toMap().value(QStringLiteral("name")).toString(), QStringLiteral("E"));
    RawFrameClient client;
    QVERIFY(client.connectTo(m_farm->ports().webDisk));
    const QByteArray ask = QStringLiteral(R"({"fileId":-1,"orderId":"%1"})").arg(QString::fromUtf8(farmbusiness::kDemoOrder)).toUtf8();
    const QList<QByteArray> root = client.exchange(buildRequestPacket(13, 1301, ask, 40));
    QCOMPARE(root.size(), 1);
    QVERIFY(root.first().mid(36).contains("\"name\":\"output\""));
    // Every frame is a file of the download link: its folder offers it too.
    const QString served = m_files->path() + QStringLiteral("/webdisk/") + QString::fromUtf8(farmbusiness::kDemoOrder)
                           + QStringLiteral("/output/camera01/0004.png");
    QVERIFY(QFileInfo(served).size() > 0);
    // A picture a viewer opens, of the size the listing gives.
    QImage frame;
    // Naming the format keeps QImage from accepting another kind of picture under the .png name.
    QVERIFY(frame.load(served, "PNG"));
    QVERIFY(!frame.isNull());
    // Stays -1 if no entry matches, which no file size can equal, so a missing entry fails the
    // comparison.
    qint64 listed = -1;
    for (const QVariant &v : entries) {
        const QVariantMap e = v.toMap();
        // Both the folder and the name are matched, as a frame number alone need not be unique
        // across camera folders. The name is kept without its suffix.
        if (e.value(QStringLiteral("parentId")).toLongLong() == 7002 && e.value(QStringLiteral("name")).toString() == QStringLiteral("0004"))
            listed = e.value(QStringLiteral("size")).toLongLong();
    }
    QCOMPARE(listed, QFileInfo(served).size());
}

// A farm state kept by an older farm lists the demo frames at the size of the text files they
// were, and those files are still there: the frames are listed and written anew as pictures.
void tst_FarmWebDisk::olderDemoFramesBecomePictures()
{
    const QString frame = m_files->path() + QStringLiteral("/webdisk/") + QString::fromUtf8(farmbusiness::kDemoOrder)
                          + QStringLiteral("/output/0001.png");
    // Only the farm is dropped. The folder stays, with the output directory the first farm made,
    // and the file opened below needs that directory.
    m_farm.reset();
    QVariantList entries;
    const QString order = QString::fromUtf8(farmbusiness::kDemoOrder);
    // A small older tree whose frame is listed with 4096 bytes, exactly the length of the text
    // written below, so listing and disk agree with each other before the farm starts.
    entries << farmwebdisk::diskEntry(7000, -1, 1, order, QString(), 0, order, 1)
            << farmwebdisk::diskEntry(7001, 7000, 1, QStringLiteral("output"), QString(), 0, order, 1)
            << farmwebdisk::diskEntry(farmwebdisk::kDemoFirstFrameId, 7001, 0, QStringLiteral("0001"), QStringLiteral("png"), 4096, order, 1);
    QFile text(frame);
    QVERIFY(text.open(QIODevice::WriteOnly));
    QVERIFY(text.write(QByteArray(4096, 'K')) == 4096);
    // Closed before the new farm is set up, so the farm finds all 4096 bytes on disk and is free
    // to write the file again.
    text.close();
    m_farm = std::make_unique<FarmCluster>();
    // The old entries have to be in the world before the handlers are installed, since it is
    // during that set-up that the frames are renewed.
    m_farm->world().data.insert(QStringLiteral("webdisk.entries"), entries);
    QVERIFY(m_farm->start());
    installAllHandlers(*m_farm, m_files->path());
    QImage picture;
    // 4096 letters K are no PNG, so this succeeds only if the file was rewritten.
    QVERIFY(picture.load(frame, "PNG"));
    // The frame was third in the old list, and it is expected to keep that place while its size
    // changes.
    const QVariantMap listed = m_farm->world().data.value(QStringLiteral("webdisk.entries")).toList().at(2).toMap();
    QCOMPARE(listed.value(QStringLiteral("size")).toLongLong(), QFileInfo(frame).size());
}

QTEST_MAIN(tst_FarmWebDisk)
#include "tst_FarmWebDisk.moc"
