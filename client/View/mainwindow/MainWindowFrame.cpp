// The frame of the frameless window: moving from the title area, resizing at the edges through
// the window system, the title-bar buttons, closing (hides) and quitting, the search panel's place
// and the tray balloons.
#include "MainWindow.h"
#include "ui_MainWindow.h"

#include "CommonFunc.h"
#include "Desktop.h"
#include "Dialog.h"
#include "FormFloatMessage.h"
#include "TcpServer.h"

#include <QCloseEvent>
#include <QHideEvent>
#include <QMouseEvent>
#include <QShowEvent>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWindow>

int MainWindow::hitTest(int x, int y, int w, int h)
{
    return Dialog::hitTest(x, y, w, h);
}

bool MainWindow::inTitleArea(const QPoint &pos) const
{
    const QWidget *hit = childAt(pos);
    return hit == ui->topWidget || hit == ui->logoWidget || hit == ui->mainButtonWidget || hit == ui->titleWidget
           || hit == ui->menuWidget;
}

void MainWindow::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint pos = event->pos();
    const Qt::Edges edges = Dialog::edgesOf(hitTest(pos.x(), pos.y(), width(), height()));
    if (edges && !isMaximized() && windowHandle() && windowHandle()->startSystemResize(edges)) {
        event->accept();
        return;
    }
    if (!inTitleArea(pos))
        return;
    m_dragging = true;
    m_dragOffset = event->globalPos() - this->pos();
    event->accept();
}

void MainWindow::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging || event->buttons() == Qt::NoButton)
        return;
    if (isMaximized())
        showNormal();
    // The window system moves the window when it can (it keeps the focus and the screen edges
    // right); otherwise the window follows the pointer.
    if (windowHandle() && windowHandle()->startSystemMove())
        m_dragging = false;
    else
        move(event->globalPos() - m_dragOffset);
    event->accept();
}

void MainWindow::mouseReleaseEvent(QMouseEvent *event)
{
    Q_UNUSED(event)
    m_dragging = false;
}

// Resizing goes through mousePressEvent and startSystemResize on this platform.
bool MainWindow::nativeEvent(const QByteArray &eventType, void *message, long *result)
{
    return QMainWindow::nativeEvent(eventType, message, result);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->topWidget && event->type() == QEvent::MouseButtonDblClick) {
        on_normalButton_clicked();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::on_normalButton_clicked()
{
    const char *picture;
    if (isMaximized()) {
        showNormal();
        picture = ":/resources/4.5.3/客户端新版界面-1最大化.png";
    } else {
        showMaximized();
        picture = ":/resources/4.5.3/客户端新版界面-1缩小.png";
    }
    ui->normalButton->setStyleSheet(tr("background-image:url(%1)").arg(QString::fromUtf8(picture)));
}

void MainWindow::on_minimizeButton_clicked()
{
    showMinimized();
}

void MainWindow::on_closeButton_clicked()
{
    close();
}

// Closing only hides: transfers go on, the tray brings the window back. On a desktop without a
// tray nothing could bring a hidden window back, so it is minimised to the task bar instead. The
// window really closes on the quit path, which sets the quit flag first.
void MainWindow::closeEvent(QCloseEvent *event)
{
    if (!m_isQuitting) {
        event->ignore();
        if (platform::systemTrayAvailable())
            hide();
        else
            showMinimized();
        return;
    }
    if (m_tcpServer)
        m_tcpServer->close();
    event->accept();
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Once the window system has placed the window.
    QTimer::singleShot(0, this, &MainWindow::centrePluginPortNotice);
    if (!m_transListWanted || m_transListTimer.isActive())
        return;
    slotCheckTransList();   // what changed while hidden shows at once
    m_transListTimer.start(m_periods.transListMs);
}

void MainWindow::hideEvent(QHideEvent *event)
{
    QMainWindow::hideEvent(event);
    m_transListTimer.stop();
}

// "退出" quits at once; the question about unfinished transfers belongs to the tray's quit entry.
void MainWindow::slotQuit()
{
    emit signalQuit();
}

void MainWindow::slotResizeWindow(int width, int height)
{
    if (m_pCreateProjectJobDialog)
        m_pCreateProjectJobDialog->resize(width, height);
}

void MainWindow::placeSearchPanel()
{
    if (!m_searchPanelAnchor || !m_pSearchOrdersDialog)
        return;
    // The button sits in a tool row of the job list page: its place is taken in the page's
    // coordinates, where the panel lives, so that the panel drops down below it.
    QWidget *page = m_pSearchOrdersDialog->parentWidget();
    const QPoint at = page ? page->mapFromGlobal(m_searchPanelAnchor->mapToGlobal(QPoint(0, 0))) : m_searchPanelAnchor->pos();
    m_pSearchOrdersDialog->setGeometry(at.x() - 230, at.y() + m_searchPanelAnchor->height() + 1, 296, 236);
    m_pSearchOrdersDialog->raise();
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    placeSearchPanel();
}

// Every balloon goes through here. A desktop without a tray (no notification area) shows it as
// the floating message for the balloon's time; no tray icon yet or a hidden icon drop it with a
// log line.
void MainWindow::showTrayBalloon(const QString &text)
{
    const int balloonMs = 2000;
    if (!platform::systemTrayAvailable()) {
        FormFloatMessage::standInForBalloon(FormFloatMessage::titleFor(m_productTitle), text, balloonMs);
        return;
    }
    if (!m_trayIcon || !m_trayIcon->isVisible() || !QSystemTrayIcon::supportsMessages()) {
        CommonFunc::outputLog_Info(QStringLiteral("托盘消息未显示: ") + text);
        return;
    }
    m_trayIcon->showMessage(m_productTitle, text, QSystemTrayIcon::Information, balloonMs);
}

void MainWindow::slotShowTrayMsg(int nType)
{
    if (nType == 110500)
        showTrayBalloon(tr("文件已经加入上传列表，您可以在上传列表中查看上传进度。"));
    else
        showTrayBalloon(tr("文件添加到上传列表失败，错误码：") + QString::number(nType));
}

void MainWindow::slotTrayIconShowMessage(QString msg)
{
    showTrayBalloon(msg);
}
