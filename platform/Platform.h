#pragma once
// What the client asks of the operating system. This folder is the only code that knows it runs
// on Linux; everything else calls these functions.

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace platform {

// The Linux process name for a program name as the Windows suite knows it
// ("Korvane.exe" -> "Korvane", "3dsmax.exe" -> "3dsmax", "maya.exe" -> "maya").
// One table; unknown names lose a trailing ".exe" only.
QString hostProcessName(const QString &windowsName);

// Ids of running processes whose executable file name (full name, not the 15-character comm)
// equals name exactly, case-sensitive, in /proc order.
QList<quint32> processIdsByName(const QString &name);

// Starts a program detached; arguments are separate argv elements, never passed through a shell.
bool startDetached(const QString &program, const QStringList &arguments,
                   const QString &workingDirectory = QString(), qint64 *pid = nullptr);

// Free bytes of the volume holding path (whole volume, not the quota share); 0 on failure.
quint64 diskFreeBytes(const QString &path);

// Mount points of real file systems, in the order the system lists them.
QStringList drives();

// MAC address ("AA:BB:CC:DD:EE:FF") of a physical interface: loopback, all-zero and virtual
// interfaces (docker*, veth*, br-*, virbr*, vmnet*, tun*, tap*...) are skipped; the last one
// qualifying wins. Empty when none.
QString macAddress();

// "number<N>-name[<model>,...]" from /proc/cpuinfo: N logical processors, one name per package.
QString cpuDescription();

// A stable id of the file system holding path, "" when unknown.
QString volumeId(const QString &path);

// The user's data home ($XDG_DATA_HOME or ~/.local/share), what Windows calls AppData.
QString userDataHome();

} // namespace platform
