/*
 * Shows one update run and stays open until that run reports its end. setUp() links the signals of
 * m_updateThread to the labels and the progress bar, then starts it. quit() closes the window at
 * once, while failedAndQuit() closes it after the error box is dismissed; both first set
 * m_runEnded, which closeEvent() checks before it lets the window go.
 */
#include "MainWindow.h"

#include "ui_MainWindow.h"

#include <QCloseEvent>
#include <QDebug>
#include <QMessageBox>
#include <QPushButton>

MainWindow::MainWindow(const QString &version, QWidget *parent)
    : QMainWindow(parent)
    , ui(new Ui::MainWindow)
    , m_updateThread(version, this)
{
    setUp();
}

MainWindow::MainWindow(const UpdateConfig &config, UpdatePortsFactory ports, QWidget *parent)
    : QMainWindow(parent)
    , ui(new Ui::MainWindow)
    , m_updateThread(config, std::move(ports), this)
{
    setUp();
}

MainWindow::~MainWindow()
{
    delete ui;
}

void MainWindow::setUp()
{
    ui->setupUi(this);
    connect(&m_updateThread, &UpdateThread::changeStatus, this, &MainWindow::updateStatus);
    connect(&m_updateThread, &UpdateThread::changeFileNumber, this, &MainWindow::updateFileNumber);
    connect(&m_updateThread, &UpdateThread::changeProgress, this, &MainWindow::updateProgress);
    connect(&m_updateThread, &UpdateThread::quit, this, &MainWindow::quit);
    connect(&m_updateThread, &UpdateThread::failedAndQuit, this, &MainWindow::failedAndQuit);
    setWindowTitle(QStringLiteral("更新"));
    // Started after the connections are made, so the first status text or an early failure is not
    // lost.
    m_updateThread.start(QThread::InheritPriority);
}

void MainWindow::updateStatus(QString status)
{
    ui->labelStatus->setText(status);
}

void MainWindow::updateFileNumber(QString fileNumber)
{
    ui->labelFileNumber->setText(fileNumber);
}

void MainWindow::updateProgress(int progress)
{
    ui->progressBar->setValue(progress);
}

void MainWindow::quit()
{
    // Must precede close(): closeEvent() would otherwise ignore the request and the window would
    // stay.
    m_runEnded = true;
    close();
    qDebug().noquote() << QString(46, QLatin1Char('*'));
}

void MainWindow::failedAndQuit(int code)
{
    m_runEnded = true;
    // Window-modal and asynchronous: the window's own loop keeps running behind the box.
    auto *box = new QMessageBox(QMessageBox::Critical, QStringLiteral("错误"),
                                QStringLiteral("更新失败：") + QString::number(code), QMessageBox::NoButton, this);
    box->setObjectName(QStringLiteral("failureBox"));
    box->addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // The finished signal comes however the box is dismissed, so the window closes without a check
    // of the button.
    connect(box, &QMessageBox::finished, this, [this] {
        close();
        qDebug().noquote() << QString(52, QLatin1Char('@'));
    });
    box->open();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (!m_runEnded) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}
