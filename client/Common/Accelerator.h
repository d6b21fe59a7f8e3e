#pragma once
// The network accelerator as the client meets it after a login: its folder, the profile rewrite
// that favours the client's own program, and a detached start when it is installed and not yet
// running. Nothing here waits for the accelerator.

#include <QList>
#include <QString>

#include <functional>

namespace Accelerator {

// <data home>/QzvAccelerator
QString folder();
// Rewrites the profile so the client's own program is favoured; false when the file could not
// be read or written (the file is never emptied: it is written beside and renamed over).
bool rewriteProfile(const QString &path);
// The profile rewrite, then the program started detached unless it runs already or is missing.
void startAfterLogin();
// Tests replace the check for a running accelerator ("Velocast.exe" -> its process ids), so that
// other accelerators on the machine do not count; an empty function restores it.
void setRunningLookup(std::function<QList<quint32>(const QString &)> lookup);

} // namespace Accelerator
