/*
 * Tests the platform services on Linux in two ways. Functions that work on text or lists, such as
 * those for the mount table, the processor description and the network adapters, get fixed input
 * from data tables, so the outcome does not depend on the machine. Their counterparts that ask the
 * running system are then checked against the kernel's own answers or for the form of their
 * result. Folders, files and processes are real ones, made in temporary folders and judged by
 * their mode, owner or process id. The processor affinity is the one setting of the test process
 * itself that is changed, and it is put back within the same test.
 */
#include "PinnedToOneCore.h"
#include "Platform.h"
#include "SquattedFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;

namespace {
int modeOf(const QString &path)
{
    // The word struct is needed because the function stat hides the type of the same name.
    struct stat st;
    // The mask keeps the set-user, set-group and sticky bits beside the nine usual ones, so a
    // stray one shows up as a difference. A failed stat gives -1, which equals no mode. Links are
    // followed.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}
} // namespace

// There are no init or cleanup slots: each test makes its own temporary folder and undoes what it
// changed, so a test can be run alone or moved without affecting the others.
class tst_platform_services : public QObject
{
    Q_OBJECT

private slots:
    void hostProcessNames_data();
    void hostProcessNames();
    void findsOwnProcessByFullName();
    void processesOfOneOwner_data();
    void processesOfOneOwner();
    void privateFoldersAndFiles();
    void privateFolderLeavesWhatIsNotOurs_data();
    void privateFolderLeavesWhatIsNotOurs();
    void startDetachedPassesArgumentsWithoutShell();
    void startDetachedFailures();
    void diskFree_data();
    void diskFree();
    void drivesFromMountTable_data();
    void drivesFromMountTable();
    void drivesOfThisMachine();
    void macAddressChoice_data();
    void macAddressChoice();
    void macAddressOfThisMachine();
    void cpuDescriptionFromText_data();
    void cpuDescriptionFromText();
    void cpuDescriptionOfThisMachine();
    void usableProcessorsFollowTheAffinity();
    void poolThreadsFollowTheProcessors_data();
    void poolThreadsFollowTheProcessors();
    void volumeIdIsStable();
};

void tst_platform_services::hostProcessNames_data()
{
    QTest::addColumn<QString>("windowsName");
    QTest::addColumn<QString>("hostName");
    QTest::newRow("client") << "Korvane.exe" << "Korvane";
    // Only the .exe goes; the number after the dash is part of the process name and stays.
    QTest::newRow("updater") << "Korvaneu-160401.exe" << "Korvaneu-160401";
    QTest::newRow("guide") << "Tourel.exe" << "Tourel";
    QTest::newRow("accelerator") << "Velocast.exe" << "Velocast";
    QTest::newRow("3ds Max") << "3dsmax.exe" << "3dsmax";
    QTest::newRow("Maya") << "maya.exe" << "maya";
    QTest::newRow("unknown loses .exe") << "7z.exe" << "7z";
    // The suffix is recognised in any case, but the name in front of it keeps its own: SETUP stays
    // in capitals, and korvane below does not become Korvane.
    QTest::newRow("upper-case suffix") << "SETUP.EXE" << "SETUP";
    QTest::newRow("no suffix stays") << "bash" << "bash";
    QTest::newRow("wrong case is not the client") << "korvane.exe" << "korvane";
}

void tst_platform_services::hostProcessNames()
{
    QFETCH(QString, windowsName);
    QFETCH(QString, hostName);
    QCOMPARE(hostProcessName(windowsName), hostName);
}

void tst_platform_services::findsOwnProcessByFullName()
{
    // The name is longer than the kernel's 15-character comm, so only the full name finds it.
    const QString self = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    // A condition of the test and not of the code: with a name of 15 characters or fewer the
    // kernel's short name would be complete and the checks below would prove nothing.
    // "tst_platform_services" has 21.
    QVERIFY(self.size() > 15);
    const quint32 pid = quint32(QCoreApplication::applicationPid());
    QVERIFY(processIdsByName(self).contains(pid));
    // The match is exact. Another case, the first 15 characters and an added .exe each have to
    // miss the running process, so a caller must convert a Windows name with hostProcessName()
    // first.
    QVERIFY(!processIdsByName(self.toUpper()).contains(pid));
    QVERIFY(!processIdsByName(self.left(15)).contains(pid));
    QVERIFY(!processIdsByName(self + QStringLiteral(".exe")).contains(pid));
    // An empty name finds nothing, rather than every process.
    QVERIFY(processIdsByName(QString()).isEmpty());

    // A child started from a copy with another name is found under that name.
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("Korvaneu-160401"));
    QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), copy));
    QProcess child;
    // Thirty seconds outlast the 5 seconds allowed for the start and the 20 for the search
    // together, so the child cannot end by itself while it is still being looked for.
    child.start(copy, {QStringLiteral("30")});
    QVERIFY(child.waitForStarted(5000));
    QTRY_VERIFY_WITH_TIMEOUT(processIdsByName(hostProcessName(QStringLiteral("Korvaneu-160401.exe")))
                                 .contains(quint32(child.processId())),
                             20000);
    QVERIFY(!processIdsByName(QStringLiteral("korvaneu-160401")).contains(quint32(child.processId())));
    // The child is ended and waited for here, so that no sleeping process is left over and its
    // program file is free when the temporary folder is removed.
    child.kill();
    QVERIFY(child.waitForFinished(5000));
}

void tst_platform_services::processesOfOneOwner_data()
{
    QTest::addColumn<bool>("sameOwner");
    QTest::newRow("this user") << true;
    QTest::newRow("another user") << false;
}

// Another user's program of the same name is not counted with this user's.
void tst_platform_services::processesOfOneOwner()
{
    QFETCH(bool, sameOwner);
    const QString self = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    const quint32 pid = quint32(QCoreApplication::applicationPid());
    // The second id only has to differ from this user's; no such account needs to exist. The test
    // process then has the right name but the wrong owner, and must be missing from the list.
    const uint owner = sameOwner ? currentUserId() : currentUserId() + 4242;
    QCOMPARE(currentUserId(), uint(::getuid()));
    QCOMPARE(processIdsByName(self, owner).contains(pid), sameOwner);
    // PID 1 belongs to root: never in the list of an ordinary user's programs.
    if (currentUserId() != 0)
        QVERIFY(!processIdsByName(QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/1/exe"))).fileName(), owner).contains(1));
}

void tst_platform_services::privateFoldersAndFiles()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("a/b/Korvane"));
    // Neither a nor b exists yet, so the call has to create the folders on the way as well as the
    // last one.
    QVERIFY(makePrivateFolder(folder));
    QCOMPARE(modeOf(folder), 0700);
    // An existing folder open to everyone is narrowed.
    const QString open = dir.filePath(QStringLiteral("open"));
    QVERIFY(QDir().mkpath(open));
    // Qt writes permissions as one hexadecimal digit each for owner, user, group and others, so
    // 0x7777 is mode 0777; the 0x6644 further down is mode 0644.
    QVERIFY(QFile::setPermissions(open, QFileDevice::Permissions(0x7777)));
    QVERIFY(makePrivateFolder(open));
    QCOMPARE(modeOf(open), 0700);

    const QString file = folder + QStringLiteral("/log.txt");
    QVERIFY(makePrivateFile(file));
    QCOMPARE(modeOf(file), 0600);
    {
        // The block closes the file before its size is read, so the four bytes of "kept" have left
        // the buffer by then.
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("kept");
    }
    QVERIFY(QFile::setPermissions(file, QFileDevice::Permissions(0x6644)));
    QVERIFY(makePrivateFile(file));   // narrowed, contents kept
    QCOMPARE(modeOf(file), 0600);
    // Four bytes are still there, so an existing file is narrowed and not created anew or emptied.
    QCOMPARE(QFileInfo(file).size(), qint64(4));
    // Unlike the folder call, the file call does not create a missing parent; it fails.
    QVERIFY(!makePrivateFile(dir.filePath(QStringLiteral("missing/x.txt"))));
    QVERIFY(!makePrivateFolder(QString()));
}

void tst_platform_services::privateFolderLeavesWhatIsNotOurs_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("said"); // what the refusal says after the path; "" when made private
    using K = squat::Kind;
    // The kind is stored as an int, a type QtTest tables take without a declaration; the test
    // casts it back.
    QTest::newRow("another user's 0700 folder") << int(K::OtherFolder0700) << QStringLiteral(" belongs to user 65534");
    QTest::newRow("another user's 0777 folder") << int(K::OtherFolder0777) << QStringLiteral(" belongs to user 65534");
    QTest::newRow("a link to a folder") << int(K::LinkToFolder) << QStringLiteral(" is a link");
    QTest::newRow("a plain file") << int(K::PlainFile) << QStringLiteral(" is not a folder");
    // The counterpart to the refusals: the same wide mode as the other user's folder above, but
    // owned by this user, so it is narrowed to 0700 and no reason is given.
    QTest::newRow("this user's 0777 folder") << int(K::OwnFolder0777) << QString();
}

// The data folder and the socket folders are narrowed only when they are this user's own folders:
// nothing is changed through a link, nor on a file or another user's folder.
void tst_platform_services::privateFolderLeavesWhatIsNotOurs()
{
    QFETCH(int, kind);
    QFETCH(QString, said);
    squat::SocketBase base;
    QVERIFY(base.isValid());
    const QString path = base.path() + QStringLiteral("/Korvane");
    // Giving a folder to another user takes rights that an ordinary user lacks, so those kinds are
    // skipped where it cannot be done. The link, the plain file and the own folder do not depend
    // on it.
    SQUAT_SKIP_WITHOUT_OTHER_USER(squat::needsOtherUser(squat::Kind(kind)));
    QString why;
    QVERIFY2(base.make(path, squat::Kind(kind), &why), qPrintable(why));
    // Mode and owner are noted before the call, since a refusal must leave both as they were and
    // not merely return false.
    const int modeBefore = squat::modeOf(path);
    const qint64 ownerBefore = squat::ownerOf(path);
    // The string was already used for the setup. It is emptied so that what it holds afterwards
    // comes from makePrivateFolder() alone, which has to leave it empty on success.
    why.clear();
    QCOMPARE(makePrivateFolder(path, &why), said.isEmpty());
    if (said.isEmpty()) {
        QCOMPARE(squat::modeOf(path), 0700);
        QCOMPARE(why, QString());
        return;
    }
    QCOMPARE(why, path + said);
    QCOMPARE(squat::modeOf(path), modeBefore);
    QCOMPARE(squat::ownerOf(path), ownerBefore);
    // Changing the mode of a link acts on the folder it leads to, so the target is looked at
    // separately: it must still have its 0755.
    if (kind == int(squat::Kind::LinkToFolder))
        QCOMPARE(squat::modeOf(base.target()), 0755);
}

void tst_platform_services::startDetachedPassesArgumentsWithoutShell()
{
    QTemporaryDir dir;
    // Shell characters in an argument must reach the program as they are.
    const QString odd = dir.filePath(QStringLiteral("a b;touch injected $(id) `x`"));
    qint64 pid = 0;
    // The bare name is looked up in the PATH. The odd name goes in as a single argument and has to
    // arrive as one.
    QVERIFY(startDetached(QStringLiteral("touch"), {odd}, QString(), &pid));
    QVERIFY(pid > 0);
    // A detached process is no child that could be waited for, so the file it makes is polled for.
    // It appears under this very name only if nothing split the argument at the blanks or the
    // semicolon, or expanded what stands in it.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(odd), 20000);
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("injected"))));

    // A relative argument is taken in the given working folder.
    QVERIFY(startDetached(QStringLiteral("/usr/bin/touch"), {QStringLiteral("made here")}, dir.path()));
    // The name was given without a folder, so it turns up here only if the working folder was
    // passed on to the program.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(dir.filePath(QStringLiteral("made here"))), 20000);
}

void tst_platform_services::startDetachedFailures()
{
    QVERIFY(!startDetached(QString(), {}));
    // A program that does not exist is reported through the return value, so a caller learns at
    // once that nothing was started.
    QVERIFY(!startDetached(QStringLiteral("/nonexistent/Korvaneu-160401"), {QStringLiteral("4.5.4.0")}));
}

void tst_platform_services::diskFree_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("expectSpace");
    QTest::newRow("temp folder") << QDir::tempPath() << true;
    QTest::newRow("file in the temp folder") << QString() << true; // filled in below
    // For a path that does not exist the answer is 0, the same as for a full disk, so the number
    // alone does not tell a caller which of the two it is.
    QTest::newRow("missing path") << QDir::tempPath() + QStringLiteral("/no/such/folder") << false;
    QTest::newRow("empty path") << QString() << false;
}

void tst_platform_services::diskFree()
{
    QFETCH(QString, path);
    QFETCH(bool, expectSpace);
    QTemporaryFile file;
    // The path of this row is known only at run time, because QTemporaryFile gets its name when it
    // is opened. The file then exists until the function returns.
    if (QByteArray(QTest::currentDataTag()) == "file in the temp folder") {
        QVERIFY(file.open());
        path = file.fileName();
    }
    const quint64 free = diskFreeBytes(path);
    if (!expectSpace) {
        QCOMPARE(free, quint64(0));
        return;
    }
    QVERIFY(free > 0);
    // What this user may write: the blocks kept for root are not counted.
    QStorageInfo storage(path);
    storage.refresh();
    // Other programs write to the disk between the two readings, so the figures may differ by up
    // to 256 MiB either way. The margin is added to the smaller side and never subtracted, as the
    // numbers are unsigned and would wrap around on a nearly full disk.
    QVERIFY(free + (quint64(256) << 20) >= quint64(storage.bytesAvailable()));
    QVERIFY(free <= quint64(storage.bytesAvailable()) + (quint64(256) << 20));
    // The blocks free for root are at least as many as those free for the user, so this is the
    // outer bound to the one above it.
    QVERIFY(free <= quint64(storage.bytesFree()) + (quint64(256) << 20));
}

void tst_platform_services::drivesFromMountTable_data()
{
    QTest::addColumn<QByteArray>("mounts");
    QTest::addColumn<QStringList>("expected");
    // The kernel's own file systems, the memory ones, the read-only snap image and the desktop's
    // fuse mount are left out, and three real volumes stay. Blanks in a mount point are written as
    // \040 in the table, so the last one has to be turned back into "render disk".
    QTest::newRow("desktop")
        << QByteArray("sysfs /sys sysfs rw,nosuid 0 0\n"
                      "proc /proc proc rw 0 0\n"
                      "udev /dev devtmpfs rw 0 0\n"
                      "tmpfs /run tmpfs rw 0 0\n"
                      "/dev/nvme0n1p2 / ext4 rw,relatime 0 0\n"
                      "cgroup2 /sys/fs/cgroup cgroup2 rw 0 0\n"
                      "/dev/nvme0n1p1 /boot/efi vfat rw 0 0\n"
                      "/dev/sda1 /mnt/render\\040disk ext4 rw 0 0\n"
                      "/dev/loop3 /snap/core/1 squashfs ro 0 0\n"
                      "gvfsd-fuse /run/user/1000/gvfs fuse.gvfsd-fuse rw 0 0\n")
        << QStringList{QStringLiteral("/"), QStringLiteral("/boot/efi"), QStringLiteral("/mnt/render disk")};
    // The root comes first wherever the table lists it, and it counts although its device is
    // "overlay" and no path under /dev. A mount point listed twice is given once.
    QTest::newRow("container: root listed late, bind mounts twice")
        << QByteArray("proc /proc proc rw 0 0\n"
                      "/dev/sdb1 /data xfs rw 0 0\n"
                      "overlay / overlay rw,lowerdir=/x 0 0\n"
                      "/dev/sdb1 /data xfs rw 0 0\n"
                      "shm /dev/shm tmpfs rw 0 0\n")
        << QStringList{QStringLiteral("/"), QStringLiteral("/data")};
    // The mount point must be an absolute path, so "relative" is dropped. The last line has no
    // line break after it and still counts.
    QTest::newRow("garbage lines are skipped")
        << QByteArray("\n\nnot a mount line\n/dev/sda1 relative ext4 rw 0 0\n/dev/sda2 /home btrfs rw 0 0")
        << QStringList{QStringLiteral("/home")};
    QTest::newRow("empty") << QByteArray() << QStringList();
}

void tst_platform_services::drivesFromMountTable()
{
    QFETCH(QByteArray, mounts);
    QFETCH(QStringList, expected);
    // Whole lists are compared, so the order and any repetition matter as much as the entries.
    QCOMPARE(drivesFromMounts(mounts, false), expected);
}

void tst_platform_services::drivesOfThisMachine()
{
    const QStringList list = drives();
    QVERIFY(!list.isEmpty());
    QCOMPARE(list.first(), QStringLiteral("/"));
    QVERIFY(!list.contains(QStringLiteral("/proc")));
    QVERIFY(!list.contains(QStringLiteral("/sys")));
    for (const QString &point : list)
        QVERIFY2(QFileInfo(point).isDir(), qPrintable(point));
}

void tst_platform_services::macAddressChoice_data()
{
    QTest::addColumn<QStringList>("interfaces"); // "name|human name|address|loopback"
    QTest::addColumn<QString>("expected");
    // Packs one adapter into a single text so that a table row stays readable. The four fields are
    // split again at the bars in macAddressChoice(), so none of them may contain one.
    const auto row = [](const char *name, const char *human, const char *mac, bool loopback = false) -> QString {
        return QString::fromUtf8(name) + QLatin1Char('|') + QString::fromUtf8(human) + QLatin1Char('|')
               + QString::fromUtf8(mac) + QLatin1Char('|') + (loopback ? QLatin1Char('1') : QLatin1Char('0'));
    };
    QTest::newRow("one physical adapter, upper-cased")
        << QStringList{row("lo", "lo", "00:00:00:00:00:00", true), row("enp3s0", "enp3s0", "a4:bb:6d:01:02:0f")}
        << "A4:BB:6D:01:02:0F";
    // With two physical adapters the later one wins, as the next row shows. The VMware adapter
    // stands last here, so it would be chosen if it were not filtered out.
    QTest::newRow("physical before VMware")
        << QStringList{row("eth0", "Realtek PCIe GbE", "10:20:30:40:50:60"),
                       row("eth1", "VMware Virtual Ethernet Adapter for VMnet8", "00:50:56:C0:00:08")}
        << "10:20:30:40:50:60";
    QTest::newRow("two physical: the last wins")
        << QStringList{row("eno1", "eno1", "10:20:30:40:50:60"), row("wlp2s0", "wlp2s0", "70:80:90:A0:B0:C0")}
        << "70:80:90:A0:B0:C0";
    // The adapters to be skipped all follow eth0, so any one let through would replace it in the
    // result. The choice goes by name and not by address: eth0 has the same 02:42 beginning as
    // docker0 and is kept.
    QTest::newRow("Linux virtual interfaces skipped")
        << QStringList{row("eth0", "eth0", "02:42:AC:11:00:02"), row("docker0", "docker0", "02:42:1F:2E:3D:4C"),
                       row("veth12ab", "veth12ab", "1E:2F:3A:4B:5C:6D"), row("br-9f8e", "br-9f8e", "02:42:00:11:22:33"),
                       row("virbr0", "virbr0", "52:54:00:12:34:56"), row("vmnet1", "vmnet1", "00:50:56:C0:00:01"),
                       row("tun0", "tun0", "11:22:33:44:55:66"), row("tap3", "tap3", "66:55:44:33:22:11"),
                       row("ifb0", "ifb0", "7A:73:6E:42:F6:CA"), row("wg0", "wg0", "7A:73:6E:42:F6:CB")}
        << "02:42:AC:11:00:02";
    // Here the short names say nothing and the descriptions decide, in any mix of capitals.
    QTest::newRow("Windows virtual names, any case")
        << QStringList{row("e1", "Intel Ethernet", "AA:AA:AA:AA:AA:01"),
                       row("e2", "Teredo Tunneling Pseudo-Interface", "AA:AA:AA:AA:AA:02"),
                       row("e3", "isatap.{12345}", "AA:AA:AA:AA:AA:03"),
                       row("e4", "Software LOOPBACK Interface 1", "AA:AA:AA:AA:AA:04"),
                       row("e5", "vmware network adapter", "AA:AA:AA:AA:AA:05")}
        << "AA:AA:AA:AA:AA:01";
    // The ib0 address has more than the six pairs of an Ethernet one. It is skipped whole, not cut
    // to its first six.
    QTest::newRow("all-zero and malformed addresses skipped")
        << QStringList{row("eth0", "eth0", "10:20:30:40:50:60"), row("eth1", "eth1", "00:00:00:00:00:00"),
                       row("ib0", "ib0", "80:00:00:48:FE:80:00:00:00:00:00:00:00:00:00:00:00:00:00:00"),
                       row("sit0", "sit0", "")}
        << "10:20:30:40:50:60";
    // Neither its name nor its address gives this adapter away; only the flag does.
    QTest::newRow("loopback flag alone is enough")
        << QStringList{row("eth0", "eth0", "10:20:30:40:50:60"), row("weird", "weird", "12:34:56:78:9A:BC", true)}
        << "10:20:30:40:50:60";
    QTest::newRow("none qualifies") << QStringList{row("lo", "lo", "00:00:00:00:00:00", true)} << QString();
}

void tst_platform_services::macAddressChoice()
{
    QFETCH(QStringList, interfaces);
    QFETCH(QString, expected);
    QList<NetworkInterfaceInfo> list;
    for (const QString &line : interfaces) {
        const QStringList f = line.split(QLatin1Char('|'));
        NetworkInterfaceInfo info;
        info.name = f.at(0);
        info.humanReadableName = f.at(1);
        info.hardwareAddress = f.at(2);
        info.loopback = f.at(3) == QLatin1String("1");
        list << info;
    }
    QCOMPARE(pickMacAddress(list), expected);
}

void tst_platform_services::macAddressOfThisMachine()
{
    const QString mine = macAddress();
    // An empty answer is allowed, as a container may have no adapter that qualifies. Otherwise it
    // has to be six pairs in capitals, the form pickMacAddress() gives.
    QVERIFY2(mine.isEmpty() || QRegularExpression(QStringLiteral("^[0-9A-F]{2}(:[0-9A-F]{2}){5}$")).match(mine).hasMatch(),
             qPrintable(mine));
    QVERIFY(mine != QLatin1String("00:00:00:00:00:00"));
}

void tst_platform_services::cpuDescriptionFromText_data()
{
    QTest::addColumn<QByteArray>("cpuinfo");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("expected");
    // The first two blocks are two processors of one package, both with physical id 0; the third
    // has id 1 and so stands for a second package. Its model name ends in two blanks, which must
    // not reach the result.
    const QByteArray a0 = "processor\t: 0\nvendor_id\t: GenuineIntel\nmodel name\t: Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz\n"
                          "physical id\t: 0\n\n";
    const QByteArray a1 = "processor\t: 1\nmodel name\t: Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz\nphysical id\t: 0\n\n";
    const QByteArray b0 = "processor\t: 2\nmodel name\t: Intel(R) Xeon(R) Gold 6130 CPU @ 2.10GHz  \nphysical id\t: 1\n\n";
    // The number is the processor count passed in, while a name is listed once for each package:
    // two processors with one physical id give one name.
    QTest::newRow("one package") << a0 + a1 << 2 << "number2-name[Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz]";
    QTest::newRow("two packages")
        << a0 + a1 + b0 << 3
        << "number3-name[Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz,Intel(R) Xeon(R) Gold 6130 CPU @ 2.10GHz]";
    // Without any physical id all processors are taken as one package, so the name appears once
    // and not twice.
    QTest::newRow("no physical id: one package")
        << QByteArray("processor : 0\nmodel name : AMD EPYC 7B12\n\nprocessor : 1\nmodel name : AMD EPYC 7B12\n") << 2
        << "number2-name[AMD EPYC 7B12]";
    // There is no "model name" here, so the line beginning with a capital "Processor" supplies it
    // and must not be confused with the lower-case one that numbers the cores. The 4 comes from
    // the argument, as the text lists one core.
    QTest::newRow("old ARM names the processor otherwise")
        << QByteArray("Processor\t: ARMv7 Processor rev 4 (v7l)\nprocessor\t: 0\nBogoMIPS\t: 38.40\n") << 4
        << "number4-name[ARMv7 Processor rev 4 (v7l)]";
    // Without the text the form stays whole, with the count and an empty name between the
    // brackets.
    QTest::newRow("unreadable") << QByteArray() << 8 << "number8-name[]";
}

void tst_platform_services::cpuDescriptionFromText()
{
    QFETCH(QByteArray, cpuinfo);
    QFETCH(int, count);
    QFETCH(QString, expected);
    QCOMPARE(cpuDescriptionFrom(cpuinfo, count), expected);
}

// A process pinned to some cores (taskset, a container) sizes its thread pools to those.
void tst_platform_services::usableProcessorsFollowTheAffinity()
{
    cpu_set_t before;
    // The mask of the calling thread is read first, so that the later comparisons use what this
    // run was given. Under taskset or in a container that may be fewer cores than the machine has.
    QCOMPARE(::sched_getaffinity(0, sizeof(before), &before), 0);
    QCOMPARE(platform::usableProcessors(), CPU_COUNT(&before));
    PinnedToOneCore pin;
    QVERIFY(pin.ok());
    // Both values are taken while the thread is pinned but compared only after the restore.
    // QCOMPARE leaves the function when it fails, so comparing here would do so with the pin still
    // on.
    const int pinned = platform::usableProcessors();
    // Without a second argument poolThreads() goes by the usable processors, so of the 8 wanted
    // threads 1 remains.
    const int pool = platform::poolThreads(8);
    pin.restore();
    QCOMPARE(platform::usableProcessors(), CPU_COUNT(&before));
    QCOMPARE(pinned, 1);
    QCOMPARE(pool, 1);
}

void tst_platform_services::poolThreadsFollowTheProcessors_data()
{
    QTest::addColumn<int>("most");
    QTest::addColumn<int>("processors");
    QTest::addColumn<int>("threads");
    // The result is the smaller of the two numbers but never below 1: 8 wanted on 2 cores give 2,
    // and 2 wanted on 8 cores give 2.
    QTest::newRow("two cores of eight") << 8 << 2 << 2;
    QTest::newRow("one core") << 8 << 1 << 1;
    QTest::newRow("more cores than wanted") << 2 << 8 << 2;
    QTest::newRow("as many") << 4 << 4 << 4;
    // A pool needs one thread to do any work, so a count of 0 on either side, here and in the next
    // row, still gives 1.
    QTest::newRow("no processor known") << 8 << 0 << 1;
    QTest::newRow("nothing wanted") << 0 << 8 << 1;
}

// Pools are sized by the cores the process may use, not by every online one.
void tst_platform_services::poolThreadsFollowTheProcessors()
{
    QFETCH(int, most);
    QFETCH(int, processors);
    QFETCH(int, threads);
    // The processor count is passed in, so the outcome does not depend on the cores of the machine
    // that runs the test.
    QCOMPARE(platform::poolThreads(most, processors), threads);
}

void tst_platform_services::cpuDescriptionOfThisMachine()
{
    const QString text = cpuDescription();
    // What the kernel's file gives, read here too: a file read, no program run.
    QFile cpuinfo(QStringLiteral("/proc/cpuinfo"));
    QVERIFY(cpuinfo.open(QIODevice::ReadOnly));
    // The count is that of the processors online, not of those this process may use, so pinning
    // the process does not change the description.
    QCOMPARE(text, cpuDescriptionFrom(cpuinfo.readAll(), int(::sysconf(_SC_NPROCESSORS_ONLN))));
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^number(\\d+)-name\\[(.*)\\]$")).match(text);
    QVERIFY2(m.hasMatch(), qPrintable(text));
    QCOMPARE(m.captured(1).toLong(), ::sysconf(_SC_NPROCESSORS_ONLN));
}

void tst_platform_services::volumeIdIsStable()
{
    QTemporaryDir dir;
    const QString id = volumeId(dir.path());
    // Two groups of four hexadecimal digits in capitals, 32 bits in all, whatever the file system
    // beneath has as its own id.
    QVERIFY2(QRegularExpression(QStringLiteral("^[0-9A-F]{4}-[0-9A-F]{4}$")).match(id).hasMatch(), qPrintable(id));
    QFile file(dir.filePath(QStringLiteral("x")));
    // Opening for writing creates the file, which has to exist: a missing path gives an empty id,
    // as checked below, and not that of the folder it would lie in.
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The id belongs to the volume and not to the path, so a file and the folder it lies in share
    // it.
    QCOMPARE(volumeId(file.fileName()), id);
    QCOMPARE(volumeId(dir.path()), id);
    QCOMPARE(volumeId(dir.filePath(QStringLiteral("missing"))), QString());
    QCOMPARE(volumeId(QString()), QString());
}

// Starts the tests with a QCoreApplication, so no display is needed; that object also provides the
// program path and process id used above.
QTEST_GUILESS_MAIN(tst_platform_services)
#include "tst_platform_services.moc"
