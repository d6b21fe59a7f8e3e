#pragma once
// What a program run as another local user must reach, copied where that user can: the checkout
// (and with it the build tree and every run path into it) may lie in a folder only its owner may
// enter, as a home folder of mode 0700 or a folder made by mktemp -d is. A fresh folder under /tmp,
// mode 0755, removed with this object, takes copies of programs and of the build tree's libraries
// they load (as the loader finds them now); the program then runs with that folder first on its
// library path (squat::asPlainUser with libraryFolder()).

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace squat {

class ReachableCopy
{
public:
    ReachableCopy()
        : m_dir(QStringLiteral("/tmp/reachable-XXXXXX")) // not under $TMPDIR: that may be private too
    {
        if (m_dir.isValid())
            ::chmod(QFile::encodeName(m_dir.path()).constData(), 0755);
    }
    bool isValid() const
    {
        struct stat st;
        return m_dir.isValid() && ::stat(QFile::encodeName(m_dir.path()).constData(), &st) == 0
               && (st.st_mode & 07777) == 0755;
    }
    QString libraryFolder() const { return m_dir.path(); }

    // Copies program and the build tree's libraries it loads; the copy's path, or "" with the
    // reason in *why.
    QString program(const QString &program, QString *why)
    {
        const QString copy = m_dir.path() + QLatin1Char('/') + QFileInfo(program).fileName();
        if (!copyFile(program, copy, why) || !librariesOf(program, why))
            return QString();
        return copy;
    }

    // Copies only the build tree's libraries program loads (a program that must stay in its own
    // folder, beside its data); false with the reason in *why.
    bool librariesOf(const QString &program, QString *why)
    {
        if (!isValid())
            return fail(why, QStringLiteral("no folder under /tmp open to other users could be made"));
        QProcess ldd;
        ldd.start(QStringLiteral("ldd"), {program});
        if (!ldd.waitForFinished(30000) || ldd.exitStatus() != QProcess::NormalExit || ldd.exitCode() != 0)
            return fail(why, QStringLiteral("ldd cannot read %1: %2%3")
                                 .arg(program, ldd.errorString(), QString::fromLocal8Bit(ldd.readAllStandardError())));
        const QString tree = buildTree();
        static const QRegularExpression line(QStringLiteral("^\\s*(\\S+) => (.*) \\(0x[0-9a-f]+\\)$"));
        for (const QString &text : QString::fromLocal8Bit(ldd.readAllStandardOutput()).split(QLatin1Char('\n'))) {
            if (text.contains(QLatin1String("not found")))
                return fail(why, QStringLiteral("%1 lacks a library: %2").arg(program, text.trimmed()));
            const QRegularExpressionMatch m = line.match(text);
            if (!m.hasMatch())
                continue;
            const QString found = QFileInfo(m.captured(2)).canonicalFilePath();
            // Under the name the program asks for, which is the name the loader looks up.
            if (found.startsWith(tree) && !copyFile(found, m_dir.path() + QLatin1Char('/') + m.captured(1), why))
                return false;
        }
        return true;
    }

private:
    static bool fail(QString *why, const QString &text)
    {
        *why = text;
        return false;
    }
    static bool copyFile(const QString &from, const QString &to, QString *why)
    {
        if (QFile::exists(to))
            return true;
        QFile source(from);
        if (!source.copy(to)) // keeps the mode: a program stays executable
            return fail(why, QStringLiteral("%1 cannot be copied to %2: %3").arg(from, to, source.errorString()));
        return true;
    }
    // The build tree: the parent of the tests' program folder (KORVANE_TEST_BIN, else this test's).
    static QString buildTree()
    {
        const QString bin = qEnvironmentVariableIsEmpty("KORVANE_TEST_BIN") ? QCoreApplication::applicationDirPath()
                                                                             : qEnvironmentVariable("KORVANE_TEST_BIN");
        return QFileInfo(bin + QStringLiteral("/..")).canonicalFilePath() + QLatin1Char('/');
    }

    QTemporaryDir m_dir;
};

} // namespace squat
