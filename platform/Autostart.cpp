/*
 * Keeps one desktop-entry file per name and reads back the program it starts. Writing, reading and
 * removing share the path from autostartEntryPath, so an entry is found only under the same name
 * and configuration folder. desktopExecQuote and desktopExecFirstArgument are a pair: the first
 * escapes in two layers and the second undoes them in the opposite order, so a change to one needs
 * the matching change in the other.
 */
#include "Autostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

namespace platform {

namespace {

QString configHome()
{
    const QString xdg = QFile::decodeName(qgetenv("XDG_CONFIG_HOME"));
    // A relative XDG_CONFIG_HOME is ignored like an empty one, so the entry's place does not
    // depend on the working directory.
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return xdg;
    return QDir::homePath() + QStringLiteral("/.config");
}

// Undoes the string-level escapes of a desktop-entry value (\s \n \t \r \\).
QString unescapeValue(const QString &value)
{
    QString out;
    for (int i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // A lone backslash at the end has nothing to escape and stays as it is.
        if (c != QLatin1Char('\\') || i + 1 >= value.size()) {
            out += c;
            continue;
        }
        // Consumes the escaped character too, so the second backslash of a pair cannot start
        // another escape.
        const QChar n = value.at(++i);
        if (n == QLatin1Char('s'))
            out += QLatin1Char(' ');
        else if (n == QLatin1Char('n'))
            out += QLatin1Char('\n');
        else if (n == QLatin1Char('t'))
            out += QLatin1Char('\t');
        else if (n == QLatin1Char('r'))
            out += QLatin1Char('\r');
        else
            out += n;
    }
    return out;
}

} // namespace

QString autostartEntryPath(const QString &name)
{
    return configHome() + QStringLiteral("/autostart/") + name + QStringLiteral(".desktop");
}

QString desktopExecQuote(const QString &program)
{
    // Inside double quotes '"', '`', '$' and '\' take a backslash; the value then doubles every
    // backslash, and '%' (a field code) is doubled.
    QString quoted;
    for (const QChar c : program) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    // Doubling follows the quoting loop so that its backslashes are doubled too: a$b becomes a\$b,
    // then a\\$b.
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString desktopExecFirstArgument(const QString &exec)
{
    // The outer layer goes first: a\\$b becomes a\$b, which the loop below turns into a$b.
    const QString value = unescapeValue(exec).trimmed();
    QString arg;
    if (value.startsWith(QLatin1Char('"'))) {
        for (int i = 1; i < value.size(); ++i) {
            const QChar c = value.at(i);
            if (c == QLatin1Char('\\') && i + 1 < value.size()) {
                arg += value.at(++i);
                continue;
            }
            if (c == QLatin1Char('"'))
                break;
            arg += c;
        }
    } else {
        arg = value.section(QLatin1Char(' '), 0, 0);
    }
    arg.replace(QStringLiteral("%%"), QStringLiteral("%"));
    return arg;
}

QString autostartProgram(const QString &name)
{
    QFile file(autostartEntryPath(name));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    QTextStream in(&file);
    in.setCodec("UTF-8");
    bool inEntry = false;
    QString exec;
    bool hidden = false;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // Keys of other groups are skipped; a key repeated in this group takes its last value.
            inEntry = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inEntry)
            continue;
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        if (key == QLatin1String("Exec"))
            exec = value;
        else if (key == QLatin1String("Hidden"))
            hidden = value == QLatin1String("true");
    }
    if (hidden || exec.isEmpty())
        return QString();
    return desktopExecFirstArgument(exec);
}

bool setAutostart(const QString &name, const QString &program)
{
    const QString path = autostartEntryPath(name);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    // The old entry is replaced only at commit, so an earlier failure leaves it whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QTextStream out(&file);
    out.setCodec("UTF-8");
    out << "[Desktop Entry]\n"
        << "Type=Application\n"
        << "Name=" << name << "\n"
        << "Exec=" << desktopExecQuote(program) << "\n"
        << "Terminal=false\n"
        << "X-GNOME-Autostart-enabled=true\n";
    // The stream buffers its text, which must reach the file before commit.
    out.flush();
    return out.status() == QTextStream::Ok && file.commit();
}

bool removeAutostart(const QString &name)
{
    const QString path = autostartEntryPath(name);
    // exists follows links and is false for a dangling one; without isSymLink such a link would
    // stay behind.
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
        return true;
    return QFile::remove(path);
}

} // namespace platform
