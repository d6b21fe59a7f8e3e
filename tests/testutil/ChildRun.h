#pragma once
// Runs this test program again as a child process with one environment variable set (the child's
// main() sees it and plays a case that ends the process), and reads how it ended. Bounded: a child
// that does not end within 60 s is killed and reported as not ended.

#include <QCoreApplication>
#include <QProcess>
#include <QString>

struct ChildEnd_c {
    bool ended = false;
    QProcess::ExitStatus status = QProcess::CrashExit;
    int code = -1;
    QString err;   // what it wrote to standard error
};

inline ChildEnd_c runThisProgramWith(const char *variable, const QString &value)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(variable), value);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    ChildEnd_c end;
    if (!child.waitForStarted(20000))
        return end;
    end.ended = child.waitForFinished(60000);
    if (!end.ended) {
        child.kill();
        child.waitForFinished(20000);
    }
    end.status = child.exitStatus();
    end.code = child.exitCode();
    end.err = QString::fromUtf8(child.readAllStandardError());
    return end;
}
