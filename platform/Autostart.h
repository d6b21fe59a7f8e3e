#pragma once
// Starting a program when the user logs in: a per-user XDG autostart entry
// ($XDG_CONFIG_HOME/autostart/<name>.desktop, ~/.config/autostart when unset), the Linux place of
// what Windows keeps as a Run value.

#include <QString>

namespace platform {

// The entry's file for a name ("Korvane" -> ".../autostart/Korvane.desktop").
QString autostartEntryPath(const QString &name);

// The program the entry starts (the first word of its Exec line, unquoted); empty when there is
// no entry, it cannot be read or it is switched off (Hidden=true).
QString autostartProgram(const QString &name);

// Writes the entry atomically so that it starts program (quoted in the Exec line).
bool setAutostart(const QString &name, const QString &program);
// Removes the entry; true when it is gone afterwards (also when there was none).
bool removeAutostart(const QString &name);

// The Exec value for a program path: quoted, with the characters the desktop-entry format reserves
// escaped ("/opt/my apps/Korvane" -> "\"/opt/my apps/Korvane\"").
QString desktopExecQuote(const QString &program);
// The first argument of an Exec value, quotes and escapes undone.
QString desktopExecFirstArgument(const QString &exec);

} // namespace platform
