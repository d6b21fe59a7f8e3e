#pragma once
// What the client asks of the operating system. This folder is the only code that knows it runs
// on Linux; everything else calls these functions.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace platform {

// The Linux process name for a program name as the Windows suite knows it
// ("Korvane.exe" -> "Korvane", "3dsmax.exe" -> "3dsmax", "maya.exe" -> "maya").
// The one program-name table (ProgramNames.h).
QString hostProcessName(const QString &windowsName);

// Ids of running processes whose executable file name (full name, not the 15-character comm)
// equals name exactly, case-sensitive, in /proc order.
QList<quint32> processIdsByName(const QString &name);
// The same, only processes whose owner (real user) is ownerUid: another user's programs of the
// same name are not this user's.
QList<quint32> processIdsByName(const QString &name, uint ownerUid);
uint currentUserId();
// The value of one environment variable of a running process, read from /proc/<pid>/environ.
// *readable says whether that file could be read at all (another user's process, or one that
// ended); an unset variable of a readable process is an empty value with *readable true.
QString processEnvironmentValue(quint32 pid, const QByteArray &name, bool *readable);

// A folder only its owner may enter (0700): created with its missing parents (those keep the
// default mode), narrowed when it exists and is this user's own folder. A link, a file or another
// user's folder is refused and left as it is (PrivateFolder.h). False, with the reason in *why,
// when it cannot be made or narrowed.
bool makePrivateFolder(const QString &path, QString *why = nullptr);
// The folder for a local socket whose own name has nameLength bytes: preferred when the socket's
// whole name fits (it holds at most 107 bytes), else /tmp/korvane-<uid> (the socket base of
// PrivateFolder.h in place of /tmp), private and this user's own; "" with the reason in *why when
// that one cannot be had. A runtime folder may lie anywhere a user's $TMPDIR or $XDG_RUNTIME_DIR
// points, deep in a home folder too.
QString socketFolder(const QString &preferred, int nameLength, QString *why = nullptr);
// The user id of the process at the other end of a connected local socket; -1 when unknown.
qint64 localPeerUid(qintptr socket);
// A file only its owner may read and write (0600): created empty when missing, narrowed when it
// exists. False when it cannot be made or narrowed.
bool makePrivateFile(const QString &path);

// Starts a program detached; arguments are separate argv elements, never passed through a shell.
bool startDetached(const QString &program, const QStringList &arguments,
                   const QString &workingDirectory = QString(), qint64 *pid = nullptr);

// Hands bytes to a connected socket whose descriptor does not block, without waiting: the count
// the system took (0 when its send buffer is full), -1 on an error (the socket's owner finds it
// on its next write). Never raises SIGPIPE.
qint64 sendWithoutWaiting(qintptr socket, const char *data, qint64 size);

// Free bytes of the volume holding path (whole volume, not the quota share); 0 on failure.
quint64 diskFreeBytes(const QString &path);

// Mount points of real file systems, in the order the system lists them.
QStringList drives();

// Mount points of real file systems from the text of /proc/self/mounts (pseudo file systems such
// as proc, sysfs, tmpfs, cgroup, squashfs and mount points that are not folders are left out;
// "/" first, each point once).
QStringList drivesFromMounts(const QByteArray &mounts, bool checkFolders = true);

// MAC address ("AA:BB:CC:DD:EE:FF") of a physical interface: loopback, all-zero and virtual
// interfaces (docker*, veth*, br-*, virbr*, vmnet*, tun*, tap*, ifb*, dummy*, wg*, lo, and names containing VMware,
// Tunnel, Loopback, Pseudo or isatap) are skipped; the last one qualifying wins. Empty when none.
QString macAddress();

struct NetworkInterfaceInfo
{
    QString name;
    QString humanReadableName;
    QString hardwareAddress;
    bool loopback = false;
};
// The choice macAddress() makes, over a given interface list.
QString pickMacAddress(const QList<NetworkInterfaceInfo> &interfaces);

// Processors this process may run on (its affinity, as taskset or a container sets it); at least 1.
int usableProcessors();
// Threads for a pool that would use up to `most`: never more than the processors given (by
// default those this process may use), at least one.
int poolThreads(int most, int processors = usableProcessors());

// "number<N>-name[<model>,...]" from /proc/cpuinfo: N logical processors, one name per package
// ("physical id"). Answered at once; "number<N>-name[]" when /proc/cpuinfo cannot be read.
QString cpuDescription();
// The same from a given cpuinfo text and processor count.
QString cpuDescriptionFrom(const QByteArray &cpuinfo, int logicalProcessors);

// A stable id of the file system holding path, shaped as Windows prints a volume serial number
// ("1A2B-3C4D"); "" when unknown.
QString volumeId(const QString &path);

// The user's data home, what Windows calls AppData: the string value AppData under HKCU
// "Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders" when set and not empty,
// else $XDG_DATA_HOME (when absolute), else ~/.local/share.
QString userDataHome();

// The keyboard's caps-lock toggle, from the keyboard LEDs the kernel lists under ledsFolder
// ("*::capslock/brightness"); false when no keyboard reports one.
bool capsLockOn(const QString &ledsFolder = QStringLiteral("/sys/class/leds"));

} // namespace platform
