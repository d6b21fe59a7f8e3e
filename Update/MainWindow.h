#pragma once
// The updater's progress window: status, file count and percentage of the one run, closed by the
// run's end. It ignores close requests while the run goes (the run's thread is its member).

#include "UpdateThread.h"

#include <QMainWindow>

namespace Ui {
class MainWindow;
}

class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(const QString &version, QWidget *parent = nullptr);
    MainWindow(const UpdateConfig &config, UpdatePortsFactory ports, QWidget *parent = nullptr);
    ~MainWindow() override;

    UpdateThread &updateThread() { return m_updateThread; }

public slots:
    void updateStatus(QString status);
    void updateFileNumber(QString fileNumber);
    void updateProgress(int progress);
    void quit();
    void failedAndQuit(int code);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void setUp();

    Ui::MainWindow *ui;
    UpdateThread m_updateThread;
    bool m_runEnded = false;
};
