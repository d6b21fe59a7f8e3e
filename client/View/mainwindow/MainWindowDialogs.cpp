// The dialogs of the main window: showing the long-lived ones centred over the window, the message
// and question boxes (each deleted when it goes), the cancel-charge answers, the offline-order
// search panel, deleting order records, settings, about and customer service.
#include "MainWindow.h"
#include "ui_MainWindow.h"

#include "ChatLink.h"
#include "CommonFunc.h"
#include "Dialog.h"
#include "FileDownloadTable.h"
#include "Form.h"
#include "FormAlipay.h"
#include "FormCancelReason.h"
#include "FormChangeDownloadPath_LessDiskFreeSpace.h"
#include "FormDelOrderRecord.h"
#include "FormJobList_offline.h"
#include "FormMySettings.h"
#include "FormOrderList_online.h"
#include "FormPluginManage.h"
#include "HttpSender.h"
#include "LoginTable.h"
#include "UrlOpener.h"

#include <QApplication>
#include <QTimer>
#include <QUrl>

#include <algorithm>

void MainWindow::showCentred(Dialog *dialog)
{
    if (dialog)
        dialog->showDialogCenterOf(true, x(), y(), geometry().width(), geometry().height());
}

// A box that waits for its answer: the only loop a screen may run. The box lives on the stack
// and goes with this call; closed without a button it answers its last labelled button. It stands
// clear of the boxes already open, and the farm's questions open beside it stay answerable.
int MainWindow::execMessage(const QString &title, const QString &text, const QString &b0, const QString &b1,
                            const QString &b2, const QString &icon)
{
    auto *form = new Form(this);
    form->setBtnText(b0, b1, b2);
    form->setText(text);
    if (!icon.isEmpty())
        form->setIcon(icon);
    Dialog dialog(form, title, this);
    return dialog.execDialog();
}

// A notice that does not wait: it is deleted when it closes, by its button or its title bar.
void MainWindow::showMessageNoWait(const QString &title, const QString &text, const QString &button)
{
    auto *form = new Form(this);
    form->setBtnText(button, QString(), QString());
    form->setText(text);
    auto *dialog = new Dialog(form, title, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("noticeDialog"));
    showNotice(dialog);
}

void MainWindow::showNotice(Dialog *dialog)
{
    if (QApplication::activeModalWidget())
        showBesideTheKeys(dialog);
    else
        dialog->showBoxOver(this, true);
}

void MainWindow::showBesideTheKeys(Dialog *dialog)
{
    dialog->setAnswerableBesideModal(QApplication::activeModalWidget() != nullptr);
    dialog->showBoxOver(this, false);
}

void MainWindow::showBoxOfKind(const QString &kind, const QString &title, const QString &text, const QString &b0,
                               const QString &b1, std::function<void(int)> answered, BoxKeys keys)
{
    const QString key = QStringList{kind, title, b0, b1}.join(QChar(0x1f));
    QPointer<Dialog> open = m_boxesByKind.value(key);
    if (open && open->isVisible()) {
        if (open->property("boxText").toString() == text) {
            m_boxAnswers.insert(key, std::move(answered));
            // Raised, not activated: a push again must not take the keys from a window the user types in.
            open->raise();
            return;
        }
        // Replaced by the newer message: it goes without its answer.
        m_boxesByKind.remove(key);
        m_boxAnswers.remove(key);
        open->close();
    }
    m_boxAnswers.insert(key, std::move(answered));
    auto *form = new Form(this);
    form->setBtnText(b0, b1, QString());
    form->setText(text);
    auto *dialog = new Dialog(form, title, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("noticeDialog"));
    dialog->setProperty("boxText", text);
    m_boxesByKind.insert(key, dialog);
    connect(dialog, &Dialog::signalEnded, this, [this, key, dialog](int answer) {
        if (m_boxesByKind.value(key) != dialog)
            return;
        m_boxesByKind.remove(key);
        const std::function<void(int)> act = m_boxAnswers.take(key);
        if (act)
            act(answer);
    });
    // A modal box would block the window the user types in (or a modal one standing, which the
    // user may be back in at any moment) and take the letters meant for it.
    QWidget *typedIn = QApplication::activeWindow();
    const bool otherWindow = (typedIn && typedIn != this) || QApplication::activeModalWidget();
    if (b1.isEmpty())
        showNotice(dialog);
    else if (keys == BoxKeys::LeaveWhereTyped && otherWindow)
        showBesideTheKeys(dialog);
    else
        dialog->showBoxOver(this, true);
}

void MainWindow::slotShowAbout()
{
    showCentred(m_pAboutDialog);
}

void MainWindow::slotHideAboutForm()
{
    m_pAboutDialog->hide();
}

void MainWindow::slotShowSettings()
{
    if (!m_pSettingsDialog || !m_pFormMySettings)
        return;
    m_pFormMySettings->initSettings();
    if (m_pFormPluginManage)
        m_pFormPluginManage->LoadInfo(true);
    showCentred(m_pSettingsDialog);
}

void MainWindow::slotShowPluginManageForm()
{
    if (!m_pPluginDialog || !m_pFormPluginManage)
        return;
    m_pFormPluginManage->LoadInfo(true);
    showCentred(m_pPluginDialog);
}

void MainWindow::slotNewProject_Project() { showCentred(m_pRequestNewProjectDialog); }
void MainWindow::slotHideUploadProjectFileDlg() { m_pUploadProjectFileDialog->hide(); }
void MainWindow::slotShowDialog_UploadProjectFile() { showCentred(m_pUploadProjectFileDialog); }
void MainWindow::slotHideDialog_UploadProjectFile() { m_pUploadProjectFileDialog->hide(); }
void MainWindow::slotHideProjectDetailDlg() { m_pProjectDetailDialog->hide(); }
void MainWindow::slotShowDialog_OrderDetail() { showCentred(m_pOrderDetailDialog_online); }
void MainWindow::slotSetDialogText_OrderDetail(QString txt) { m_pOrderDetailDialog_online->setTitle(txt); }
void MainWindow::slotHideOrderDetailDlg() { m_pOrderDetailDialog_online->hide(); }
void MainWindow::slotHideOrderDetailDlg_offline() { m_pOrderDetailDialog_offline->hide(); }
void MainWindow::slotHideReasonsDlg() { m_pCancelReasonDialog->hide(); }
void MainWindow::slotHideJobCancelChargeDlg() { m_pJobCancelChargeDialog->hide(); }
void MainWindow::slotHideSubJobCancelChargeDlg() { m_pSubJobCancelChargeDialog->hide(); }
void MainWindow::slotHideDelOrderRecord() { m_pDelOrderRecordDialog->hide(); }
void MainWindow::slotShowDialogCenter_Preview_online() { m_pSubJobPreviewDialog_online->showDialogCenter(true); }
void MainWindow::slotShowDialogCenter_Preview_offline() { m_pSubJobPreviewDialog_offline->showDialogCenter(true); }

void MainWindow::slotShowReasonsDlg()
{
    m_pFormCancelReason->resetReasons();
    showCentred(m_pCancelReasonDialog);
}

void MainWindow::slotMoveDialogToCenter_Preview_online(int screenWidth, int screenHeight, int dialogWidth,
                                                       int dialogHeight)
{
    m_pSubJobPreviewDialog_online->moveDialogToCenter(screenWidth, screenHeight, dialogWidth, dialogHeight);
}

void MainWindow::slotMoveDialogToCenter_Preview_offline(int screenWidth, int screenHeight, int dialogWidth,
                                                        int dialogHeight)
{
    m_pSubJobPreviewDialog_offline->moveDialogToCenter(screenWidth, screenHeight, dialogWidth, dialogHeight);
}

void MainWindow::slotDialogShowMessage(QString title, QString content, QString btnContent1, QString btnContent2,
                                       int dosomething)
{
    // A burst of the same question shows one box; the last one's meaning holds. The controllers'
    // messages are each of a kind of their own: none replaces another.
    showBoxOfKind(QStringLiteral("question:") + title + QChar(0x1f) + content, tr("%1%2").arg(m_productTitle, title), content, btnContent1,
                  btnContent2, [this, dosomething](int answer) {
                      if (answer == 0 && dosomething == 0)
                          askChargeLink();
                  });
}

void MainWindow::slotDialogShowMessage1(QString title, QString content, QString btnContent, int dosomething)
{
    Q_UNUSED(dosomething)
    showBoxOfKind(QStringLiteral("notice:") + title + QChar(0x1f) + content, tr("%1%2").arg(m_productTitle, title), content, btnContent);
}

void MainWindow::slotShowDialogAskOverride(QString name, int isFile, QString uploadDir, QByteArray baJson)
{
    const QString text = isFile ? tr("此位置已经存在名称为“%1”的文件，您要使用正在移动的文件来替换它吗？").arg(name)
                                : tr("此位置已经存在名称为“%1”的文件夹，您要使用正在移动的文件夹来替换它吗？").arg(name);
    const int answer = execMessage(tr("%1提示").arg(m_productTitle), text, tr("替换"), tr("跳过"), QString(),
                                   QStringLiteral(":/resources/4.5.3/客户端新版界面-弹框切图/客户端弹框_03-47.png"));
    if (answer == 0)
        emit signalUploadProjectFile_DoOverride(isFile, uploadDir, 1, baJson);
    else if (answer == 1)
        emit signalUploadProjectFile_DoOverride(isFile, uploadDir, 0, baJson);
}

void MainWindow::cancelChargeAnswer(bool subJob, int sign, const QString &detail, bool isTimeShot)
{
    Dialog *chargeDialog = subJob ? m_pSubJobCancelChargeDialog : m_pJobCancelChargeDialog;
    if (sign == -1) {
        if (m_pCancelChargeFailure && m_pCancelChargeFailure->isVisible())
            return;
        auto *form = new Form(this);
        form->setBtnText(tr("确定"), QString(), QString());
        form->setText(tr("获取取消扣费信息失败，如有疑问请联系客服！\r\n详细信息：%1").arg(detail));
        Dialog dialog(form, tr("提示"), this);
        m_pCancelChargeFailure = &dialog;
        dialog.execDialog();
        if (chargeDialog->isVisible())
            chargeDialog->hide();
        if (subJob) {
            ui->onlineTaskWidget->showSubJobList(true);
            emit signalStopSubJobCancelChargeTimer();
        } else {
            emit signalStopJobCancelChargeTimer();
        }
        return;
    }
    if (chargeDialog->isVisible())
        return;
    if (!isTimeShot)
        showCentred(chargeDialog);
    else if (subJob)
        emit signalStopSubJobCancelChargeTimer();
    else
        emit signalStopJobCancelChargeTimer();
}

void MainWindow::slotShowDialog_JobCancelCharge(int sign, QString detail, bool isTimeShot)
{
    cancelChargeAnswer(false, sign, detail, isTimeShot);
}

void MainWindow::slotShowDialog_SubJobCancelCharge(int sign, QString detail, bool isTimeShot)
{
    cancelChargeAnswer(true, sign, detail, isTimeShot);
}

void MainWindow::slotShowSearchOrdersDlg(QPushButton *pbSearchOrders)
{
    if (m_pSearchOrdersDialog->isVisible()) {
        m_pSearchOrdersDialog->hide();
        return;
    }
    if (!pbSearchOrders)
        return;
    m_searchPanelAnchor = pbSearchOrders;
    m_pSearchOrdersDialog->hideTitleBar();
    m_pSearchOrdersDialog->setStyleSheet(
        QStringLiteral("#Dialog{border:1px solid #c9d2e0;border-radius:1px;background-color:white;}"));
    m_pSearchOrdersDialog->show();
    placeSearchPanel();
}

void MainWindow::slotShowDelOrderRecord(QString orders, QList<int> listFarmID)
{
    // No order named: nothing to ask about and nothing to delete.
    if (orders.isEmpty())
        return;
    bool filesDeletable = true;
    LoginTable *links = LoginTable::instance();
    for (int farmId : qAsConst(listFarmID)) {
        if (!links || !links->isLoggedIn_WebDisk(farmId)) {
            filesDeletable = false;
            break;
        }
    }
    m_pFormDelOrderRecord->setOrders(orders, filesDeletable);
    showCentred(m_pDelOrderRecordDialog);
}

void MainWindow::slotDelOrders(QString orders, int isDelFiles)
{
    m_pDelOrderRecordDialog->hide();
    if (orders.isEmpty())
        return;
    emit signalSendDelOrdersRequest(orders, isDelFiles);
}

void MainWindow::slotContactService()
{
    if (ChatLink::open(m_serviceChatId) == ChatLink::Outcome::NoChatProgram)
        execMessage(tr("提示"), tr("请先登录QQ后再试！"), tr("知道了"));
}

void MainWindow::slotSetWebDiskCapacity(qlonglong totalsize, qlonglong capacity)
{
    Q_UNUSED(totalsize)
    Q_UNUSED(capacity)
}

void MainWindow::slotHideChangeDownloadPath()
{
    m_pChangeDownPathDialog->hide();
}

void MainWindow::slotDownlaodLocalSpaceNotEnough(int nID)
{
    Q_UNUSED(nID)
    // Every download of a full disk reports it: one dialog, and a folder being chosen stays.
    if (m_pChangeDownPathDialog && m_pChangeDownPathDialog->isVisible())
        return;
    m_pFormChangeDownPath->initData();
    showCentred(m_pChangeDownPathDialog);
}
