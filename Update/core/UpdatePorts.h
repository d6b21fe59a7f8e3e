#pragma once
// What an update run asks of the world, behind two ports: the update server (one GET at a time,
// body streamed) and the system (run a program and learn its exit code, start one detached).
// QtUpdateNetwork and ProcessUpdateSystem are the real ones; tests script their own.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// One GET. Emits data() for every piece of the body in order, then finished() exactly once with
// 0 or an error code (a Qt network error number, or an UpdateError).
class UpdateFetch : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    virtual void abort() = 0;

signals:
    void data(const QByteArray &bytes);
    void finished(int error);
};

class UpdateNetwork
{
public:
    virtual ~UpdateNetwork() = default;
    // The address text goes to the URL parser as it stands; the fetch starts at once.
    virtual UpdateFetch *get(const QString &address, QObject *parent) = 0;
};

class UpdateSystem
{
public:
    virtual ~UpdateSystem() = default;
    // Runs program with its arguments in workingDirectory; done gets the exit code (-1 when it could
    // not start or crashed). done is called later from the event loop, never from inside run.
    virtual void run(const QString &program, const QStringList &arguments, const QString &workingDirectory,
                     std::function<void(int exitCode)> done) = 0;
    // Starts a program that outlives the updater.
    virtual bool startDetached(const QString &program, const QStringList &arguments,
                               const QString &workingDirectory) = 0;
};

struct UpdatePorts
{
    std::unique_ptr<UpdateNetwork> network;
    std::unique_ptr<UpdateSystem> system;
};

// Builds the ports on the thread that uses them.
using UpdatePortsFactory = std::function<UpdatePorts(const class UpdateConfig &config)>;
