#pragma once
// A Start-menu shortcut on Linux: an application entry (.desktop file) of the XDG application
// folders. Its Exec names the program (resolved on PATH), Name its display name, Icon a theme
// icon name or an image path.

#include <QString>
#include <QStringList>

class CDesktopShortcut
{
public:
    // False for a file that cannot be read or is no application entry.
    bool load(const QString &file);

    QString file() const { return m_file; }
    QString name() const { return m_name; }
    QString icon() const { return m_icon; }
    // The program that Exec starts, as a full path; empty when it cannot be found.
    QString targetPath() const;

    // The arguments of an Exec line, quotes and escapes undone, field codes (%f, %U...) dropped.
    static QStringList splitExec(const QString &exec);

private:
    QString m_file;
    QString m_name;
    QString m_icon;
    QString m_exec;
};
