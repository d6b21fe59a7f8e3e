/*
 * Reads a .desktop entry and works out which program it starts. load collects the name, icon and
 * command line, and targetPath later splits that command with splitExec and resolves its first
 * word to a file. load therefore has to succeed before the other results mean anything.
 */
#include "CDesktopShortcut.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

bool CDesktopShortcut::load(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    m_file = file;
    bool inEntry = false;
    QString type;
    bool hidden = false;
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            // Keys count only inside this group. Without the check, the Name and Exec of a later
            // action group would replace those of the program itself.
            inEntry = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inEntry)
            continue;
        const int eq = line.indexOf(QLatin1Char('='));
        // Skips lines without "=" and lines with nothing before it. Translated keys such as
        // "Name[de]" pass but match no key below, so the plain name stays.
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        if (key == QLatin1String("Type"))
            type = value;
        else if (key == QLatin1String("Name"))
            m_name = value;
        else if (key == QLatin1String("Icon"))
            m_icon = value;
        else if (key == QLatin1String("Exec"))
            m_exec = value;
        else if (key == QLatin1String("Hidden"))
            hidden = value == QLatin1String("true");
    }
    // The fields may be filled even when this is false, so the caller must go by the result.
    return type == QLatin1String("Application") && !hidden && !m_exec.isEmpty();
}

QStringList CDesktopShortcut::splitExec(const QString &exec)
{
    QStringList args;
    QString current;
    bool quoted = false;
    // Marks that the current word had quotes, so that "" still counts as an argument although it
    // is empty.
    bool any = false;
    for (int i = 0; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        if (quoted) {
            if (c == QLatin1Char('\\') && i + 1 < exec.size()) {
                current += exec.at(++i);
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                current += c;
            }
            continue;
        }
        if (c == QLatin1Char('"')) {
            quoted = true;
            any = true;
        } else if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            if (any || !current.isEmpty())
                args << current;
            current.clear();
            any = false;
        } else if (c == QLatin1Char('%') && i + 1 < exec.size()) {
            if (exec.at(i + 1) == QLatin1Char('%'))
                current += c;
            // Skips the code's letter as well: "run %U" gives just "run", and "%%" gives one "%".
            ++i; // a field code stands for files or addresses given at start: none here
        } else {
            current += c;
        }
    }
    if (any || !current.isEmpty())
        args << current;
    return args;
}

QString CDesktopShortcut::targetPath() const
{
    QStringList args = splitExec(m_exec);
    // "env NAME=value program ..." starts program.
    if (!args.isEmpty() && args.first() == QLatin1String("env")) {
        args.removeFirst();
        while (!args.isEmpty() && args.first().contains(QLatin1Char('=')))
            args.removeFirst();
    }
    if (args.isEmpty())
        return QString();
    const QString program = args.first();
    // A program with a slash must be an absolute path that exists; a bare name is searched for in
    // PATH. Failure gives an empty string in both cases.
    if (program.contains(QLatin1Char('/'))) {
        const QFileInfo info(program);
        return info.isAbsolute() && info.exists() ? info.absoluteFilePath() : QString();
    }
    return QStandardPaths::findExecutable(program);
}
