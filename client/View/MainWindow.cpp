#include "MainWindow.h"

#include "Dialog.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QVBoxLayout>

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
    , m_labelUser(new QLabel(this))
    , m_labelState(new QLabel(this))
{
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(tr("Korvane"));
    resize(900, 600);
    auto *central = new QWidget(this);
    auto *quitButton = new QPushButton(tr("退出"), central);
    connect(quitButton, &QPushButton::clicked, this, &MainWindow::signalQuit);
    auto *layout = new QVBoxLayout(central);
    layout->addWidget(m_labelUser);
    layout->addWidget(m_labelState);
    layout->addStretch();
    layout->addWidget(quitButton, 0, Qt::AlignRight);
    setCentralWidget(central);
    updateState();
}

void MainWindow::setSendProcess(SendProcess *, SendProcess_FileUpload *, SendProcess_FileDownload *,
                                SendProcess_WebDisk *)
{
}

void MainWindow::setRecvProcess(RecvProcess *, RecvProcess_FileUpload *, RecvProcess_FileDownload *,
                                RecvProcess_WebDisk *)
{
}

void MainWindow::setUserName(const QString &name)
{
    m_strUserName = name;
    updateState();
}

void MainWindow::setSettingsDialog(Dialog *dialog, FormMySettings *)
{
    m_pSettingsDialog = dialog;
    if (dialog)
        dialog->hide();
}

void MainWindow::setPluginManageDialog(Dialog *dialog, FormPluginManage *)
{
    m_pPluginDialog = dialog;
    if (dialog)
        dialog->hide();
}

void MainWindow::initView(QSystemTrayIcon *trayIcon, const QString &qq, int, qint64, bool)
{
    m_strQQ = qq;
    if (trayIcon)
        setWindowIcon(trayIcon->icon());
    updateState();
}

void MainWindow::setOnlineState()
{
    m_bOnline = true;
    updateState();
}

void MainWindow::setOfflineState()
{
    m_bOnline = false;
    updateState();
}

void MainWindow::updateState()
{
    m_labelUser->setText(tr("用户：%1").arg(m_strUserName));
    m_labelState->setText(m_bOnline ? tr("在线") : tr("离线"));
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (!m_bQuitting) {
        event->ignore();
        hide();
        return;
    }
    event->accept();
}
