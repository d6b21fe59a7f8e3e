#pragma once
// Starts an outside program detached (a session of its own, never waited for, outliving this
// process) with what it writes on its standard output and error captured instead of inherited:
// each line reaches the caller's handler on the calling thread's event loop, so that it is logged
// (and masked) like every other line. What the program's own children write on the same streams
// comes too; past kMaxLines lines it is read and dropped, so no writer ever blocks on it. Its
// exit code can be had too, without waiting for it.

#include <QString>
#include <QStringList>

#include <functional>

namespace platform {

using OutputLine = std::function<void(const QString &line)>;
// The program's exit code once it ended (128 + the signal for a program killed by one).
using ExitCode = std::function<void(int code)>;

constexpr int kMaxCapturedLines = 64;
constexpr int kMaxCapturedLineBytes = 2048;

// False when the program is not found or could not be started (nothing is then captured). With
// no event loop on the calling thread, or no handler, the output goes nowhere. With onExit, a
// process of its own waits for the program (it still outlives this process and is never waited
// for here) and onExit gets its exit code on the calling thread's event loop when it ends; a
// program that never ends never calls it.
bool startDetachedCapturing(const QString &program, const QStringList &arguments, OutputLine onLine,
                            ExitCode onExit = {});

} // namespace platform
