/*
 * Answers questions about the Linux machine and the processes on it, and does a few small jobs
 * that need system calls: private files and folders, detached starts, sends that do not block.
 * Much of it is read as text from /proc, and the mount, network and processor parts are split in
 * two: a function that gathers the raw data and one that only interprets what it is given, so the
 * second can run on made-up input. Nothing is cached, so a repeated call asks the system again.
 * Failures come back as an empty value, 0, -1 or false, not as exceptions.
 */
#include "Platform.h"

#include "PrivateFolder.h"
#include "ProgramNames.h"
#include "Registry.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkInterface>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cerrno>

#include <dirent.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/un.h>
#include <sched.h>
#include <unistd.h>

namespace platform {

namespace {

// File systems that hold no user files.
const char *const kPseudoFileSystems[] = {
    "proc",      "sysfs",       "tmpfs",     "devtmpfs",  "devpts",     "cgroup",   "cgroup2",
    "securityfs", "pstore",     "debugfs",   "tracefs",   "configfs",   "fusectl",  "mqueue",
    "hugetlbfs", "bpf",         "autofs",    "binfmt_misc", "efivarfs", "rpc_pipefs", "nsfs",
    "ramfs",     "squashfs",    "selinuxfs", "devfs",     "nfsd",       "none",     "fuse.gvfsd-fuse",
    "fuse.portal", "fuse.lxcfs",
};

// Interface names of virtual adapters on Linux (prefixes) and on Windows (anywhere in the name).
const char *const kVirtualPrefixes[] = {"docker", "veth", "br-", "virbr", "vmnet", "tun", "tap",
                                         "ifb", "dummy", "wg"};
const char *const kVirtualWords[] = {"VMware", "Tunnel", "Loopback", "Pseudo", "isatap"};

// A file that cannot be opened gives the same empty array as an empty one, so callers see a
// process that has just ended as one without data.
QByteArray readProcFile(const QByteArray &path)
{
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll(); // /proc files report size 0: read to the end
}

// The executable's file name of a process: its exe link, else the first word of its command line.
QByteArray executableName(const QByteArray &pidText)
{
    const QByteArray base = "/proc/" + pidText;
    char target[4096];
    const QByteArray exe = base + "/exe";
    // readlink writes no closing zero, so the name's length is taken from n below.
    const ssize_t n = ::readlink(exe.constData(), target, sizeof target - 1);
    QByteArray path;
    if (n > 0) {
        path = QByteArray(target, static_cast<int>(n));
        if (path.endsWith(" (deleted)")) // the program file was replaced while it runs
            path.chop(10);
    } else {
        // The exe link of another user's process is often unreadable, while its command line
        // usually is not. A kernel thread has neither, which leaves an empty name.
        const QByteArray cmdline = readProcFile(base + "/cmdline");
        path = cmdline.left(cmdline.indexOf('\0') < 0 ? cmdline.size() : cmdline.indexOf('\0'));
    }
    const int slash = path.lastIndexOf('/');
    return slash >= 0 ? path.mid(slash + 1) : path;
}

// The mount table writes blanks and backslashes inside a field as a backslash and three octal
// digits: "/mnt/My\040Disk" becomes "/mnt/My Disk", since octal 040 is 32, the space.
QByteArray unescapeMountField(const QByteArray &field)
{
    QByteArray out;
    for (int i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int c = field.mid(i + 1, 3).toInt(&ok, 8);
            // A value beyond one byte, such as \777 (511), is no escape: its backslash is copied
            // as it stands and the digits follow as ordinary characters.
            if (ok && c >= 0 && c < 256) {
                out += static_cast<char>(c);
                // Skips the three digits; the loop's own step then passes the backslash.
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

} // namespace

QString hostProcessName(const QString &windowsName)
{
    return QString::fromStdString(hostProgramName(windowsName.toStdString()));
}

// The match is exact and case-sensitive on the file name without its folder. An empty name is
// refused at once, because it would match the processes whose name cannot be found.
QList<quint32> processIdsByName(const QString &name)
{
    QList<quint32> ids;
    if (name.isEmpty())
        return ids;
    DIR *dir = ::opendir("/proc");
    if (!dir)
        return ids;
    const QByteArray wanted = name.toLocal8Bit();
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray pidText(entry->d_name);
        bool ok = false;
        // Entries of /proc that are not processes, such as "self" or "meminfo", fail this
        // conversion.
        const quint32 pid = pidText.toUInt(&ok);
        if (!ok || pid == 0)
            continue;
        if (executableName(pidText) == wanted)
            ids << pid;
    }
    ::closedir(dir);
    // The order in which a folder is read is not guaranteed; sorting gives callers a stable,
    // ascending list.
    std::sort(ids.begin(), ids.end());
    return ids;
}

// The owner of /proc/<pid> stands for the owner of the process. A process that ends between the
// scan and the stat is left out.
QList<quint32> processIdsByName(const QString &name, uint ownerUid)
{
    QList<quint32> ids;
    for (quint32 pid : processIdsByName(name)) {
        struct stat st;
        const QByteArray dir = "/proc/" + QByteArray::number(pid);
        if (::stat(dir.constData(), &st) == 0 && st.st_uid == ownerUid)
            ids << pid;
    }
    return ids;
}

// An empty result can mean unset, set to nothing or not readable; readable singles out the last
// case. The kernel shows the environment the process was started with, so variables it sets later
// need not appear.
QString processEnvironmentValue(quint32 pid, const QByteArray &name, bool *readable)
{
    QFile file(QStringLiteral("/proc/%1/environ").arg(pid));
    const bool opened = file.open(QIODevice::ReadOnly);
    if (readable)
        *readable = opened;
    if (!opened)
        return QString();
    // The '=' belongs to the prefix, so that asking for HOME does not find HOMEDIR=...
    const QByteArray prefix = name + '=';
    for (const QByteArray &entry : file.readAll().split('\0')) {
        if (entry.startsWith(prefix))
            return QString::fromLocal8Bit(entry.mid(prefix.size()));
    }
    return QString();
}

// The real user id, not the effective one; the two differ in a program that runs set-uid.
uint currentUserId()
{
    return static_cast<uint>(::getuid());
}

bool makePrivateFolder(const QString &path, QString *why)
{
    std::string reason;
    // The std::string argument selects the overload that does the work, so this is not a call to
    // itself.
    const bool made = makePrivateFolder(std::string(QFile::encodeName(path).constData()), &reason);
    if (why)
        *why = made ? QString() : QString::fromLocal8Bit(reason.c_str());
    return made;
}

QString socketFolder(const QString &preferred, int nameLength, QString *why)
{
    if (why)
        why->clear();
    // The folder, a slash, the socket's name and a closing zero must fit into sun_path, 108 bytes
    // on Linux. With a name of 20 bytes, a folder of 86 passes (86 + 1 + 20 = 107) and one of 87
    // does not. The preferred folder is returned as given, neither created nor checked here.
    if (!preferred.isEmpty()
        && QFile::encodeName(preferred).size() + 1 + nameLength < int(sizeof(sockaddr_un::sun_path)))
        return preferred;
    std::string reason;
    const std::string folder = privateSocketFolder("korvane", &reason);
    if (folder.empty() && why)
        *why = QString::fromLocal8Bit(reason.c_str());
    return QFile::decodeName(QByteArray(folder.c_str()));
}

// The kernel supplies these credentials for a Unix-domain socket, so the peer does not state them
// itself. The signed 64-bit result leaves -1 free beside every 32-bit uid.
qint64 localPeerUid(qintptr socket)
{
    struct ucred peer;
    socklen_t size = sizeof peer;
    if (socket < 0 || ::getsockopt(int(socket), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || size != sizeof peer)
        return -1;
    return qint64(peer.uid);
}

bool makePrivateFile(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QByteArray native = QFile::encodeName(path);
    // Without O_TRUNC a file that already exists keeps its contents.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // The mode given to open counts only for a file it creates; this sets an existing one to
    // owner-only as well. It fails, and the result is false, when the file belongs to someone
    // else.
    const bool narrowed = ::fchmod(fd, 0600) == 0;
    ::close(fd);
    return narrowed;
}

bool startDetached(const QString &program, const QStringList &arguments,
                   const QString &workingDirectory, qint64 *pid)
{
    if (program.isEmpty())
        return false;
    return QProcess::startDetached(program, arguments, workingDirectory, pid);
}

// A result of 0 means either a full disk or a path that could not be asked. The free blocks are
// counted in units of f_frsize, not f_bsize.
quint64 diskFreeBytes(const QString &path)
{
    struct statvfs st;
    if (path.isEmpty() || ::statvfs(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    // What this user may write: blocks kept for root do not count.
    return static_cast<quint64>(st.f_bavail) * static_cast<quint64>(st.f_frsize);
}

QStringList drivesFromMounts(const QByteArray &mounts, bool checkFolders)
{
    QStringList points;
    for (const QByteArray &line : mounts.split('\n')) {
        // The fields are device, mount point and type. Splitting at spaces works because those
        // inside a name are still escaped, so unescaping has to wait until after the split.
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 3)
            continue;
        const QByteArray type = fields.at(2);
        const bool pseudo = std::any_of(std::begin(kPseudoFileSystems), std::end(kPseudoFileSystems),
                                        [&](const char *t) { return type == t; });
        if (pseudo)
            continue;
        const QString point = QFile::decodeName(unescapeMountField(fields.at(1)));
        if (!point.startsWith(QLatin1Char('/')) || points.contains(point))
            continue;
        if (checkFolders && !QFileInfo(point).isDir())
            continue; // a single file bind-mounted into place
        points << point;
    }
    // The root goes first and the others keep the table's order; -1 (no root listed) and 0
    // (already first) need no move.
    const int root = points.indexOf(QStringLiteral("/"));
    if (root > 0)
        points.move(root, 0);
    return points;
}

QStringList drives()
{
    return drivesFromMounts(readProcFile("/proc/self/mounts"));
}

// The last interface that passes every test wins, because each match overwrites the one before:
// with eth0 and then wlan0 both acceptable, the address of wlan0 is returned. Without a match the
// result is empty.
QString pickMacAddress(const QList<NetworkInterfaceInfo> &interfaces)
{
    static const QRegularExpression macPattern(QStringLiteral("^[0-9A-F]{2}(:[0-9A-F]{2}){5}$"));
    QString result;
    for (const NetworkInterfaceInfo &iface : interfaces) {
        if (iface.loopback || iface.name == QLatin1String("lo"))
            continue;
        const bool virtualName =
            std::any_of(std::begin(kVirtualPrefixes), std::end(kVirtualPrefixes), [&](const char *p) {
                return iface.name.startsWith(QLatin1String(p), Qt::CaseInsensitive);
            })
            || std::any_of(std::begin(kVirtualWords), std::end(kVirtualWords), [&](const char *w) {
                   return iface.name.contains(QLatin1String(w), Qt::CaseInsensitive)
                          || iface.humanReadableName.contains(QLatin1String(w), Qt::CaseInsensitive);
               });
        if (virtualName)
            continue;
        // The pattern knows only capital digits, so the conversion has to come before the match.
        const QString mac = iface.hardwareAddress.toUpper();
        if (!macPattern.match(mac).hasMatch() || mac == QLatin1String("00:00:00:00:00:00"))
            continue;
        qDebug().nospace() << "Caught iface name is " << iface.humanReadableName << " hdmac is " << mac;
        result = mac;
    }
    return result;
}

QString macAddress()
{
    QList<NetworkInterfaceInfo> list;
    const QList<QNetworkInterface> all = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &iface : all) {
        NetworkInterfaceInfo info;
        info.name = iface.name();
        info.humanReadableName = iface.humanReadableName();
        info.hardwareAddress = iface.hardwareAddress();
        info.loopback = iface.flags().testFlag(QNetworkInterface::IsLoopBack)
                        || iface.type() == QNetworkInterface::Loopback;
        list << info;
    }
    return pickMacAddress(list);
}

// Four logical processors with physical ids 0, 0, 1, 1 and the model name X give
// "number4-name[X,X]". Where the text has no "physical id", all blocks share the empty package and
// only the first name found is kept.
QString cpuDescriptionFrom(const QByteArray &cpuinfo, int logicalProcessors)
{
    // One block per logical processor; a package is named once, by its first processor.
    QStringList packages;
    QStringList names;
    QString package;
    QString name;
    QString fallbackName;
    auto endBlock = [&]() {
        const QString chosen = name.isEmpty() ? fallbackName : name;
        if (!chosen.isEmpty() && !packages.contains(package)) {
            packages << package;
            names << chosen;
        }
        package.clear();
        name.clear();
        fallbackName.clear();
    };
    for (const QByteArray &rawLine : cpuinfo.split('\n')) {
        const int colon = rawLine.indexOf(':');
        if (rawLine.trimmed().isEmpty()) {
            endBlock();
            continue;
        }
        if (colon < 0)
            continue;
        const QByteArray key = rawLine.left(colon).trimmed();
        const QString value = QString::fromUtf8(rawLine.mid(colon + 1).trimmed());
        if (key == "physical id")
            package = value;
        else if (key == "model name")
            name = value;
        else if (key == "Processor" || key == "cpu model") // older ARM and MIPS kernels
            fallbackName = value;
    }
    // The text may end without a blank line, so the last block is closed here; if it was closed
    // already, the names are empty and nothing is added.
    endBlock();
    return QStringLiteral("number%1-name[%2]").arg(logicalProcessors).arg(names.join(QLatin1Char(',')));
}

// Counts the processors this process may run on, which an affinity mask can make fewer than those
// online. The online count serves when the mask cannot be read, for instance when the machine has
// more processors than cpu_set_t can hold.
int usableProcessors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof(set), &set) == 0 && CPU_COUNT(&set) > 0)
        return CPU_COUNT(&set);
    const long count = ::sysconf(_SC_NPROCESSORS_ONLN);
    return count < 1 ? 1 : static_cast<int>(count);
}

// Never below one thread, even when most is 0 or negative: (8, 4) gives 4 and (0, 4) gives 1.
int poolThreads(int most, int processors)
{
    return qMax(1, qMin(most, processors));
}

QString cpuDescription()
{
    // The online count, not usableProcessors(), so an affinity mask does not change the text.
    long count = ::sysconf(_SC_NPROCESSORS_ONLN);
    if (count < 1)
        count = 1;
    return cpuDescriptionFrom(readProcFile("/proc/cpuinfo"), static_cast<int>(count));
}

QString volumeId(const QString &path)
{
    if (path.isEmpty())
        return QString();
    const QByteArray native = QFile::encodeName(path);
    quint64 id = 0;
    struct statvfs vfs;
    if (::statvfs(native.constData(), &vfs) == 0)
        id = static_cast<quint64>(vfs.f_fsid);
    // Some file systems report no id of their own; the device number takes its place.
    if (id == 0) {
        struct stat st;
        if (::stat(native.constData(), &st) != 0)
            return QString();
        id = static_cast<quint64>(st.st_dev);
    }
    // Folds the upper half into the lower so both count: 0x0000000112345678 becomes 0x12345679,
    // printed as "1234-5679".
    const quint32 folded = static_cast<quint32>(id ^ (id >> 32));
    return QStringLiteral("%1-%2")
        .arg(folded >> 16, 4, 16, QLatin1Char('0'))
        .arg(folded & 0xFFFF, 4, 16, QLatin1Char('0'))
        .toUpper();
}

QString userDataHome()
{
    // The registry's answer, so that a data folder set there moves every caller alike.
    RegValue value;
    const RegResult result =
        RegistryStore().queryValue(RegHive::CurrentUser, kShellFoldersKey, "AppData", &value);
    if (result == RegResult::Ok && value.isString()) {
        const QString path = QString::fromStdString(value.toString());
        if (!path.isEmpty())
            return path;
    }
    // Reached when the value is missing, is not a string or is empty.
    return QFile::decodeName(QByteArray::fromStdString(xdgDataHome()));
}

// Each keyboard can have its own capslock entry, and one that is lit is enough. Entries that
// cannot be read count as off.
bool capsLockOn(const QString &ledsFolder)
{
    const QDir leds(ledsFolder);
    for (const QString &entry : leds.entryList({QStringLiteral("*::capslock")}, QDir::Dirs | QDir::System | QDir::NoDotAndDotDot)) {
        QFile brightness(leds.filePath(entry) + QStringLiteral("/brightness"));
        if (brightness.open(QIODevice::ReadOnly) && brightness.readAll().trimmed().toInt() > 0)
            return true;
    }
    return false;
}

// Returns the bytes the system took, which may be fewer than size, so the caller must keep the
// rest and send it later. 0 for a non-empty buffer means there is no room now; -1 means the send
// failed.
qint64 sendWithoutWaiting(qintptr socket, const char *data, qint64 size)
{
    if (socket < 0 || size <= 0)
        return size == 0 ? 0 : -1;
    for (;;) {
        // MSG_DONTWAIT makes this one call non-blocking whatever the socket's own mode.
        // MSG_NOSIGNAL turns a closed connection into an error instead of a SIGPIPE, which by
        // default would end the process.
        const ssize_t n = ::send(static_cast<int>(socket), data, static_cast<size_t>(size), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n >= 0)
            return n;
        if (errno == EINTR)
            continue;
        return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
    }
}

} // namespace platform
