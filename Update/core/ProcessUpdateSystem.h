#pragma once
// The system port over QProcess and the platform's detached start.

#include "UpdatePorts.h"

class ProcessUpdateSystem : public UpdateSystem
{
public:
    void run(const QString &program, const QStringList &arguments, const QString &workingDirectory,
             std::function<void(int exitCode)> done) override;
    bool startDetached(const QString &program, const QStringList &arguments,
                       const QString &workingDirectory) override;
};
