// Folder scan: walk order and destination folders, the reported folder, hidden entries, and
// symbolic links that would loop.

#include "GetFilesFromFolderThread.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

// initTestCase() builds one tree that walk() and signalsCarryResult() share, while the last three
// tests each build a folder of their own. A change to the shared tree must be matched in the rows
// of walk_data() and in the count of three in signalsCarryResult().
class TestFolderScan : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void walk_data();
    void walk();
    void signalsCarryResult();
    void symlinkLoopIsNotFollowed();
    void linksOutsideTheFolderAreLeftOut_data();
    void linksOutsideTheFolderAreLeftOut();
    void leftOutLinksAreReportedFirst();

private:
    // A failed QVERIFY leaves only this helper: the test counts as failed, but initTestCase() goes
    // on with its next line.
    void touch(const QString &relative)
    {
        const QString path = m_dir.filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    QTemporaryDir m_dir;
};

void TestFolderScan::initTestCase()
{
    QVERIFY(m_dir.isValid());
    touch(QStringLiteral("shot1/a.max"));
    touch(QStringLiteral("shot1/maps/wood.jpg"));
    touch(QStringLiteral("shot1/B.txt"));
    // Neither this file nor the plain file inside the hidden folder appears in the rows for shot1,
    // so both must stay out of the walk.
    touch(QStringLiteral("shot1/.hidden"));
    touch(QStringLiteral("shot1/.hiddendir/x.jpg"));
    QDir().mkpath(m_dir.filePath(QStringLiteral("empty")));
    // Links: one to a file counts as that file, one to a folder and a broken one are left out;
    // a pipe is no file to upload. Case does not change the name order.
    touch(QStringLiteral("links/c.jpg"));
    touch(QStringLiteral("links/sub/d.jpg"));
    touch(QStringLiteral("links/Z.jpg"));
    // QFile::link() takes the target first and the path of the new link second.
    QVERIFY(QFile::link(m_dir.filePath(QStringLiteral("links/c.jpg")), m_dir.filePath(QStringLiteral("links/b-link.jpg"))));
    QVERIFY(QFile::link(m_dir.filePath(QStringLiteral("links/sub")), m_dir.filePath(QStringLiteral("links/a-folder"))));
    // links/none is never created, which is what makes this link a broken one.
    QVERIFY(QFile::link(m_dir.filePath(QStringLiteral("links/none")), m_dir.filePath(QStringLiteral("links/broken"))));
    // mkfifo() returns 0 on success. Opening a pipe for reading waits until a writer comes, so a
    // scan that offered it could hang whoever reads the file.
    QCOMPARE(::mkfifo(QFile::encodeName(m_dir.filePath(QStringLiteral("links/pipe"))).constData(), 0600), 0);
}

void TestFolderScan::walk_data()
{
    QTest::addColumn<QString>("path");        // relative to the temporary folder, "" = none
    QTest::addColumn<QString>("destination");
    QTest::addColumn<QStringList>("files");   // relative paths in walk order
    QTest::addColumn<QStringList>("folders"); // destination folder of each
    QTest::addColumn<QString>("reported");

    // Files and folders are sorted together by name, and a folder is walked at its place in that
    // order. Comparing bytes would put B.txt before a.max; ignoring case gives a.max, B.txt, maps.
    // Each destination is the given one plus the scanned folder's name plus the subfolder:
    // proj/input + shot1 + maps.
    QTest::newRow("folder, name order, depth first")
        << QStringLiteral("shot1") << QStringLiteral("proj/input")
        << QStringList{QStringLiteral("shot1/a.max"), QStringLiteral("shot1/B.txt"), QStringLiteral("shot1/maps/wood.jpg")}
        << QStringList{QStringLiteral("proj/input/shot1"), QStringLiteral("proj/input/shot1"), QStringLiteral("proj/input/shot1/maps")}
        << QStringLiteral("proj/input/shot1");
    // sub sorts between c.jpg and Z.jpg, so d.jpg comes before Z.jpg. b-link.jpg is listed under
    // the link's own path, not its target's. Had the linked folder been followed, a-folder/d.jpg
    // would lead the list.
    QTest::newRow("links, a pipe, letter case")
        << QStringLiteral("links") << QStringLiteral("d")
        << QStringList{QStringLiteral("links/b-link.jpg"), QStringLiteral("links/c.jpg"), QStringLiteral("links/sub/d.jpg"),
                       QStringLiteral("links/Z.jpg")}
        << QStringList{QStringLiteral("d/links"), QStringLiteral("d/links"), QStringLiteral("d/links/sub"), QStringLiteral("d/links")}
        << QStringLiteral("d/links");
    // The separators at the end must not yield an empty last name: the destination is d/maps, and
    // the local path has single slashes.
    QTest::newRow("trailing separators")
        << QStringLiteral("shot1/maps//") << QStringLiteral("d")
        << QStringList{QStringLiteral("shot1/maps/wood.jpg")} << QStringList{QStringLiteral("d/maps")}
        << QStringLiteral("d/maps");
    // A single file goes straight into the destination, with no folder name added.
    QTest::newRow("one file")
        << QStringLiteral("shot1/a.max") << QStringLiteral("dest")
        << QStringList{QStringLiteral("shot1/a.max")} << QStringList{QStringLiteral("dest")} << QStringLiteral("dest");
    // An empty destination still gets the slash before the folder name, giving /maps.
    QTest::newRow("empty destination")
        << QStringLiteral("shot1/maps") << QString()
        << QStringList{QStringLiteral("shot1/maps/wood.jpg")} << QStringList{QStringLiteral("/maps")}
        << QStringLiteral("/maps");
    // With nothing at the path there is no folder name to add, so the destination is reported
    // unchanged; for an existing but empty folder, as in the next row, the name is added.
    QTest::newRow("absent path") << QStringLiteral("nothing/here") << QStringLiteral("dest")
                                 << QStringList{} << QStringList{} << QStringLiteral("dest");
    QTest::newRow("empty folder") << QStringLiteral("empty") << QStringLiteral("dest")
                                  << QStringList{} << QStringList{} << QStringLiteral("dest/empty");
}

void TestFolderScan::walk()
{
    QFETCH(QString, path);
    QFETCH(QString, destination);
    QFETCH(QStringList, files);
    QFETCH(QStringList, folders);
    QFETCH(QString, reported);

    QString full = m_dir.filePath(path);
    full.replace(QLatin1Char('/'), QLatin1Char('\\'));   // backslashes are accepted too
    GetFilesFromFolderThread scan(full, destination, QStringLiteral("carry"));
    // Checked before scan() runs, so the reported folder must be known from construction on and
    // not depend on the walk.
    QCOMPARE(scan.reportedFolder(), reported);
    const QList<uploadInfo_c> list = scan.scan();
    // QCOMPARE returns on a mismatch, so the loop below cannot index past the end of the expected
    // lists.
    QCOMPARE(list.size(), files.size());
    for (int i = 0; i < list.size(); ++i) {
        // The expected path has forward slashes, although the scan was given backslashes.
        QCOMPARE(list.at(i).localPath, m_dir.filePath(files.at(i)));
        QCOMPARE(list.at(i).uploadDir, folders.at(i));
        QCOMPARE(list.at(i).carried, QStringLiteral("carry"));
    }
}

void TestFolderScan::signalsCarryResult()
{
    GetFilesFromFolderThread scan(m_dir.filePath(QStringLiteral("shot1")), QStringLiteral("p"), QString());
    QSignalSpy files(&scan, &GetFilesFromFolderThread::signalUploadFiles);
    QSignalSpy project(&scan, &GetFilesFromFolderThread::signalUploadProjectFiles);
    scan.start();
    QVERIFY(scan.wait(5000));
    // QTRY keeps running the event loop, so a signal that reaches this thread through its queue is
    // counted too.
    QTRY_COMPARE_WITH_TIMEOUT(project.count(), 1, 20000);
    // A plain compare with no further waiting: the file list must have been signalled by the time
    // the project signal is in.
    QCOMPARE(files.count(), 1);
    // The three are a.max, B.txt and maps/wood.jpg.
    QCOMPARE(files.at(0).at(0).value<QList<uploadInfo_c>>().size(), 3);
    QCOMPARE(project.at(0).at(0).toString(), QStringLiteral("p/shot1"));
}

void TestFolderScan::symlinkLoopIsNotFollowed()
{
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("loop"));
    QVERIFY(QDir().mkpath(root + QStringLiteral("/sub")));
    QFile f(root + QStringLiteral("/sub/file.txt"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    // sub/back points at the scanned folder itself: following it would never end.
    QVERIFY(QFile::link(root, root + QStringLiteral("/sub/back")));
    GetFilesFromFolderThread scan(root, QStringLiteral("d"), QString());
    const QList<uploadInfo_c> list = scan.scan();
    // One entry means the link is not entered even once; a single pass through it would add
    // sub/back/sub/file.txt.
    QCOMPARE(list.size(), 1);
    QCOMPARE(list.at(0).localPath, root + QStringLiteral("/sub/file.txt"));
}

void TestFolderScan::linksOutsideTheFolderAreLeftOut_data()
{
    QTest::addColumn<QString>("name");     // the link, directly in the scanned folder
    QTest::addColumn<QString>("target");   // as the link holds it
    QTest::addColumn<bool>("offered");

    // A relative target is resolved from the folder that holds the link:
    // picked/../outside/secret.txt is the file next to picked, not in it.
    QTest::newRow("relative, climbing out") << QStringLiteral("secret.txt") << QStringLiteral("../outside/secret.txt") << false;
    QTest::newRow("absolute, system file") << QStringLiteral("etc") << QStringLiteral("/etc/hostname") << false;
    QTest::newRow("the client's environment") << QStringLiteral("environ") << QStringLiteral("/proc/self/environ") << false;
    // The first step, to secret.txt, stays inside the folder, but that is itself a link to
    // ../outside/secret.txt. The whole chain has to be resolved before deciding.
    QTest::newRow("through a link inside") << QStringLiteral("hop") << QStringLiteral("secret.txt") << false;
    // The target text starts with .. yet ends at picked/sub/own.txt, so the place reached decides,
    // not the spelling.
    QTest::newRow("climbing out and back in") << QStringLiteral("round") << QStringLiteral("../picked/sub/own.txt") << true;
    QTest::newRow("inside, relative") << QStringLiteral("near") << QStringLiteral("sub/own.txt") << true;
}

// A folder unpacked from someone else's archive must not upload the user's own files.
void TestFolderScan::linksOutsideTheFolderAreLeftOut()
{
    QFETCH(QString, name);
    QFETCH(QString, target);
    QFETCH(bool, offered);

    QTemporaryDir dir;
    const QString picked = dir.filePath(QStringLiteral("picked"));
    QVERIFY(QDir().mkpath(picked + QStringLiteral("/sub")));
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("outside"))));
    // Both files exist in each row, so the links to them are never left out merely for being
    // broken.
    for (const QString &f : QStringList{picked + QStringLiteral("/sub/own.txt"), dir.filePath(QStringLiteral("outside/secret.txt"))}) {
        QFile file(f);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    // Only this row needs the link in the middle; in the first row, secret.txt is the name of the
    // tested link itself.
    if (name == QLatin1String("hop"))
        QVERIFY(QFile::link(QStringLiteral("../outside/secret.txt"), picked + QStringLiteral("/secret.txt")));
    QVERIFY(QFile::link(target, picked + QLatin1Char('/') + name));

    GetFilesFromFolderThread scan(picked, QStringLiteral("d"), QString());
    QStringList files;
    for (const uploadInfo_c &entry : scan.scan())
        files << entry.localPath;
    const QString link = picked + QLatin1Char('/') + name;
    QCOMPARE(files.contains(link), offered);
    // Without this, a scan that returned nothing would pass the rows where the link is not
    // offered.
    QVERIFY(files.contains(picked + QStringLiteral("/sub/own.txt")));
    // outsideLinks() is read after scan() has run; the tested link must be in exactly one of the
    // two lists.
    QCOMPARE(scan.outsideLinks().contains(link), !offered);
    // In the "hop" row this also covers the middle link, picked/secret.txt, which must not be
    // offered either.
    for (const QString &f : files)
        QVERIFY2(!f.endsWith(QLatin1String("secret.txt")), qPrintable(f));
}

void TestFolderScan::leftOutLinksAreReportedFirst()
{
    QTemporaryDir dir;
    const QString picked = dir.filePath(QStringLiteral("picked"));
    QVERIFY(QDir().mkpath(picked));
    QVERIFY(QFile::link(QStringLiteral("/etc/hostname"), picked + QStringLiteral("/etc")));
    GetFilesFromFolderThread scan(picked, QStringLiteral("d"), QString());
    QSignalSpy left(&scan, &GetFilesFromFolderThread::signalLinksLeftOut);
    QSignalSpy project(&scan, &GetFilesFromFolderThread::signalUploadProjectFiles);
    scan.start();
    QVERIFY(scan.wait(5000));
    QTRY_COMPARE_WITH_TIMEOUT(project.count(), 1, 20000);
    // Not waited for separately: once the project signal is counted, the report of left-out links
    // must already be there.
    QCOMPARE(left.count(), 1);
    QCOMPARE(left.at(0).at(0).toString(), QStringLiteral("d/picked"));
    QCOMPARE(left.at(0).at(1).toStringList(), QStringList{picked + QStringLiteral("/etc")});
    // The project signal still comes when its file list is empty, so a receiver can rely on it to
    // end the scan.
    QVERIFY(project.at(0).at(1).value<QList<uploadInfo_c>>().isEmpty());
}

// The guiless main makes a QCoreApplication, so the event loop runs without a display. The moc
// include after it is needed because the Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(TestFolderScan)
#include "tst_folderscan.moc"
