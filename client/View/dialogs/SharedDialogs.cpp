/*
 * Builds three pages once, each inside its own Dialog shell, and keeps them hidden until asked
 * for. The constructor wires the pages to each other and to their shells; the show methods fill a
 * page first and then centre its shell over the window below. Answers about the clean-up days
 * enter through slotRecvAutoClearDays, which checks them before the settings page hears of them.
 */
#include "SharedDialogs.h"

#include "Dialog.h"
#include "FormLoginByOtherMsg.h"
#include "FormMySettings.h"
#include "FormPluginManage.h"
#include "LoginReplies.h"
#include "ReplyReader.h"
#include "Protocol.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>

// Members are initialised in the order the header declares them, so each page must stay declared
// before the Dialog that receives it.
SharedDialogs::SharedDialogs(QWidget *owner)
    : QObject(owner)
    , m_pOwner(owner)
    , m_pFormPluginManage(new FormPluginManage(owner))
    , m_pPluginDialog(new Dialog(m_pFormPluginManage, QCoreApplication::translate("LoginDlg", "插件列表"), false, false, false, owner))
    , m_pFormLoginByOtherMsg(new FormLoginByOtherMsg(owner))
    , m_pLoginByOtherDialog(new Dialog(m_pFormLoginByOtherMsg, QCoreApplication::translate("LoginDlg", "提示"), false, false, false, owner))
    , m_pFormMySettings(new FormMySettings(owner))
    , m_pSettingsDialog(new Dialog(m_pFormMySettings, QCoreApplication::translate("LoginDlg", "设置"), false, false, false, owner))
{
    // The list is a dialog of the settings box that opens it: in front of it, and the settings
    // page under it veiled while it stands.
    m_pPluginDialog->setParent(m_pSettingsDialog, m_pPluginDialog->windowFlags());
    m_pPluginDialog->hide();
    m_pLoginByOtherDialog->hide();
    m_pSettingsDialog->hide();
    connect(m_pFormMySettings, &FormMySettings::signalHideSettingDlg, m_pSettingsDialog, &QWidget::hide);
    // The settings page asks for a check and the plug-in page answers with its two signals; the
    // pages hold no pointer to each other and meet only here.
    connect(m_pFormMySettings, &FormMySettings::signalCheckPlugin, m_pFormPluginManage, &FormPluginManage::slotOneAddPlugin);
    connect(m_pFormPluginManage, &FormPluginManage::signalPluginState, m_pFormMySettings, &FormMySettings::slotPluginState);
    connect(m_pFormPluginManage, &FormPluginManage::signalChecking, m_pFormMySettings, &FormMySettings::slotPluginChecking);
    connect(m_pFormMySettings, &FormMySettings::signalShowPlgList, this, &SharedDialogs::showPluginList);
    connect(m_pFormLoginByOtherMsg, &FormLoginByOtherMsg::signalHideLoginByOtherMsgDlg, m_pLoginByOtherDialog, &QWidget::hide);
}

QString SharedDialogs::maxVersions() const
{
    return m_pFormPluginManage->maxVersions();
}

void SharedDialogs::showSettings()
{
    m_pFormMySettings->initSettings();
    // The plug-in page is loaded although its own list stays closed, since its signals feed the
    // settings page.
    m_pFormPluginManage->LoadInfo(true);
    m_pSettingsDialog->showDialogCenterOf(true, m_pOwner->x(), m_pOwner->y(), m_pOwner->width(), m_pOwner->height());
}

void SharedDialogs::showPluginList()
{
    m_pFormPluginManage->LoadInfo(true);
    // Over the settings box when it stands, else over the owner.
    const QWidget *over = m_pSettingsDialog->isVisible() ? static_cast<QWidget *>(m_pSettingsDialog) : m_pOwner;
    // Taken as a frame in screen coordinates, so the list is centred on the whole window, title
    // bar included.
    const QRect area = over->frameGeometry();
    m_pPluginDialog->showDialogCenterOf(true, area.x(), area.y(), area.width(), area.height());
}

void SharedDialogs::showLoggedInElsewhere(const QString &passwordPage)
{
    // The address is inserted after translation, so a translated text must keep the %1.
    m_pFormLoginByOtherMsg->setText(
        QCoreApplication::translate("LoginDlg", "您的账户在另一地点登录，您已被迫下线，如果这不是您本人操作，那么您的密码很可能泄露。"),
        QCoreApplication::translate("LoginDlg", "建议您<a href = '%1'>修改密码</a>，如有疑问请联系客服").arg(passwordPage));
    m_pLoginByOtherDialog->showDialogCenterOf(true, m_pOwner->x(), m_pOwner->y(), m_pOwner->width(), m_pOwner->height());
}

void SharedDialogs::slotRecvAutoClearDays(QByteArray DATA)
{
    // Only a good reply to one of the two clean-up commands, setting or asking, passes.
    const Reply_c reply = readReply(DATA);
    if (!reply.ok || (reply.cmd() != proto::user::kSetClearDays.cmd && reply.cmd() != proto::user::kAskClearDays.cmd))
        return;
    const QJsonValue day = reply.json.object.value(QStringLiteral("day"));
    // Only a JSON number counts: a day sent as the text "7" is treated as missing.
    const bool haveDay = reply.json.isObject && day.isDouble();
    const ClearDaysAnswer_c *answer = clearDaysAnswer(reply.state());
    // A state without an entry is ignored, and an answer that needs a day but has none is dropped
    // before anything changes.
    if (!answer || (answer->needsDay && !haveDay))
        return;
    // For an answer that sets the day without needing one, a missing day arrives as 0, the
    // fallback of toInt.
    if (answer->setsDay)
        m_pFormMySettings->slotSetAutoClearDays(day.toInt());
    // A null result means there is nothing to tell the user; the day may still have been set.
    if (answer->result)
        m_pFormMySettings->showAutoClearResult(QCoreApplication::translate("FormMySettings", answer->result));
}
