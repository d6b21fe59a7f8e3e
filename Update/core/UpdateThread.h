#pragma once
// The updater's worker thread: builds one UpdateRun and its ports inside itself, starts it and
// runs its event loop until the run has ended. The window reaches the run only through the five
// signals, which arrive queued on the window's thread.

#include "UpdateConfig.h"
#include "UpdatePorts.h"

#include <QThread>

class UpdateThread : public QThread
{
    Q_OBJECT

public:
    // The real run: the installation's settings, Qt Network and real processes.
    UpdateThread(const QString &version, QObject *parent = nullptr);
    UpdateThread(const UpdateConfig &config, UpdatePortsFactory ports, QObject *parent = nullptr);
    // Stops the run's loop and waits for it: the thread object never dies while run() executes.
    ~UpdateThread() override;

    static UpdatePorts defaultPorts(const UpdateConfig &config);
    const UpdateConfig &config() const { return m_config; }

signals:
    void changeStatus(const QString &status);
    void changeFileNumber(const QString &fileNumber);
    void changeProgress(int progress);
    void quit();
    void failedAndQuit(int error);

protected:
    void run() override;

private:
    UpdateConfig m_config;
    UpdatePortsFactory m_ports;
};
