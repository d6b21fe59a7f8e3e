/*
 * Runs one update on a worker thread and passes its signals on to whoever listens to the thread
 * object. run() builds the UpdateRun and its ports on the worker thread, queues doUpdate and stays
 * in the event loop until ended makes it exit.
 */
#include "UpdateThread.h"

#include "ProcessUpdateSystem.h"
#include "QtUpdateNetwork.h"
#include "UpdateRun.h"

#include <QMetaObject>

UpdateThread::UpdateThread(const QString &version, QObject *parent)
    : UpdateThread(UpdateConfig::fromSettings(version), &UpdateThread::defaultPorts, parent)
{
}

UpdateThread::UpdateThread(const UpdateConfig &config, UpdatePortsFactory ports, QObject *parent)
    : QThread(parent)
    , m_config(config)
    , m_ports(std::move(ports))
{
    setObjectName(QStringLiteral("UpdateThread"));
}

UpdateThread::~UpdateThread()
{
    // Qualified because the class declares a signal named quit, which a plain quit() would emit
    // instead of stopping the loop.
    QThread::quit();
    wait();
}

UpdatePorts UpdateThread::defaultPorts(const UpdateConfig &config)
{
    UpdatePorts ports;
    ports.network = std::make_unique<QtUpdateNetwork>(config.transferTimeoutMs);
    ports.system = std::make_unique<ProcessUpdateSystem>();
    return ports;
}

void UpdateThread::run()
{
    UpdateRun update(m_config, m_ports(m_config));
    connect(&update, &UpdateRun::changeStatus, this, &UpdateThread::changeStatus, Qt::DirectConnection);
    connect(&update, &UpdateRun::changeFileNumber, this, &UpdateThread::changeFileNumber, Qt::DirectConnection);
    connect(&update, &UpdateRun::changeProgress, this, &UpdateThread::changeProgress, Qt::DirectConnection);
    connect(&update, &UpdateRun::quit, this, &UpdateThread::quit, Qt::DirectConnection);
    connect(&update, &UpdateRun::failedAndQuit, this, &UpdateThread::failedAndQuit, Qt::DirectConnection);
    connect(&update, &UpdateRun::ended, &update, [this] { exit(0); }, Qt::DirectConnection);
    // Queued so that doUpdate starts inside exec(), once every signal is connected.
    QMetaObject::invokeMethod(&update, &UpdateRun::doUpdate, Qt::QueuedConnection);
    exec();
}
