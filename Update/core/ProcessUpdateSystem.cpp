/*
 * Runs a program and hands its exit code to a callback, or starts one detached through the
 * platform layer.
 */
#include "ProcessUpdateSystem.h"

#include "Platform.h"

#include <QDebug>
#include <QProcess>

#include <memory>

void ProcessUpdateSystem::run(const QString &program, const QStringList &arguments, const QString &workingDirectory,
                              std::function<void(int exitCode)> done)
{
    auto *process = new QProcess;
    process->setProgram(program);
    process->setArguments(arguments);
    process->setWorkingDirectory(workingDirectory);
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    // The shared flag lets only the first report through. The process has no parent, so the report
    // also frees it, with deleteLater() because its own signal is still being handled.
    auto reported = std::make_shared<bool>(false);
    auto report = [process, done, reported](int code) {
        if (*reported)
            return;
        *reported = true;
        process->deleteLater();
        done(code);
    };
    QObject::connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), process,
                     [report](int code, QProcess::ExitStatus status) {
                         // A crash gives -1 here, whatever code came with it.
                         report(status == QProcess::NormalExit ? code : -1);
                     });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, report](QProcess::ProcessError error) {
        // A program that could not start emits no finished signal, so this error must report -1
        // itself; a crash does emit finished and is left to the handler above.
        if (error == QProcess::FailedToStart) {
            qWarning().noquote() << "cannot start" << process->program() << ':' << process->errorString();
            report(-1);
        }
    });
    process->start();
}

bool ProcessUpdateSystem::startDetached(const QString &program, const QStringList &arguments,
                                        const QString &workingDirectory)
{
    return platform::startDetached(program, arguments, workingDirectory);
}
