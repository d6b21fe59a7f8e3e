/*
 * Keeps one tray icon in step with the login by swapping its picture, tool tip and context menu
 * together. The constructor makes five actions and spreads them over four menus; after that
 * setOnline, setOffline and setLoggingIn just choose among what exists. A triggered action comes
 * out as a signal of this class.
 */
#include "LoginTray.h"

#include "Desktop.h"
#include "DrawnIcon.h"
#include "FormFloatMessage.h"

#include <QAction>
#include <QCoreApplication>
#include <QIcon>
#include <QMenu>
#include <QWidget>

namespace {
// The texts keep the login window's translation context.
QString trText(const char *text)
{
    return QCoreApplication::translate("LoginDlg", text);
}
} // namespace

LoginTray::LoginTray(const QString &title, bool partner, QWidget *window)
    : QObject(window)
    , m_strTitle(title)
    , m_strOfflineIcon(partner ? QStringLiteral(":/resources/LumenoRender/LumenoRenderLogoOffline.ico")
                               : QStringLiteral(":/resources/4.5.3/logo/logoOffline.ico"))
    , m_strOnlineIcon(partner ? QStringLiteral(":/resources/LumenoRender/LumenoRenderLogoOnline.ico")
                              : QStringLiteral(":/resources/4.5.3/logo/logoOnline.ico"))
    , m_pWindow(window)
    , m_pIcon(new QSystemTrayIcon(window))
    , m_pMenuOnline(new QMenu(window))
    , m_pMenuOffline(new QMenu(window))
    , m_pMenuLogin(new QMenu(window))
    , m_pMenuLoggingIn(new QMenu(window))
{
    // An icon before it shows: a tray entry without one is refused with a warning.
    m_pIcon->setIcon(DrawnIcon::fromResource(m_strOfflineIcon));
    // The icon is visible from here on but has no context menu until one of the three state
    // methods is called.
    m_pIcon->setVisible(true);
    connect(m_pIcon, &QSystemTrayIcon::activated, this, &LoginTray::activated);
    QAction *restore = addAction(QT_TRANSLATE_NOOP("LoginDlg", "还原(&R)"), &LoginTray::restoreAsked);
    QAction *quit = addAction(QT_TRANSLATE_NOOP("LoginDlg", "退出(&Q)"), &LoginTray::quitAsked);
    QAction *settings = addAction(QT_TRANSLATE_NOOP("LoginDlg", "设置(&S)"), &LoginTray::settingsAsked);
    QAction *changeUser = addAction(QT_TRANSLATE_NOOP("LoginDlg", "切换用户(&C)"), &LoginTray::changeUserAsked);
    QAction *reLogin = addAction(QT_TRANSLATE_NOOP("LoginDlg", "重新登录(&L)"), &LoginTray::reLoginAsked);
    // A menu does not own actions added this way, so one action object can sit in several menus;
    // the window is their parent. Only the offline menu offers the new login.
    m_pMenuOnline->addActions({restore, settings, changeUser, quit});
    m_pMenuOffline->addActions({reLogin, restore, settings, quit});
    m_pMenuLogin->addActions({restore, settings, quit});
    m_pMenuLoggingIn->addActions({restore, quit});
}

QAction *LoginTray::addAction(const char *text, void (LoginTray::*asked)())
{
    // The text is translated once, here. The constructor's QT_TRANSLATE_NOOP just marks the
    // strings so that the translation tools find them.
    auto *action = new QAction(trText(text), m_pWindow);
    // The target is itself a signal, so a click is passed on without a slot between; the checked
    // flag of triggered is dropped.
    connect(action, &QAction::triggered, this, asked);
    return action;
}

// Every call also raises the balloon, so this belongs to a login that has just succeeded. A null
// window leaves the window icons alone.
void LoginTray::setOnline(QWidget *window)
{
    const QIcon icon = DrawnIcon::fromResource(m_strOnlineIcon);
    m_pIcon->setIcon(icon);
    if (window)
        window->setWindowIcon(icon);
    m_pIcon->setToolTip(m_strTitle);
    m_pIcon->setContextMenu(m_pMenuOnline);
    showMessage(trText("登录成功"), 5000);
}

void LoginTray::setOffline(QWidget *window, bool atLoginWindow)
{
    const QIcon icon = DrawnIcon::fromResource(m_strOfflineIcon);
    m_pIcon->setIcon(icon);
    if (window)
        window->setWindowIcon(icon);
    // A title of X gives "X（离线）" here.
    m_pIcon->setToolTip(trText("%1（离线）").arg(m_strTitle));
    m_pIcon->setContextMenu(atLoginWindow ? m_pMenuLogin : m_pMenuOffline);
}

void LoginTray::setLoggingIn()
{
    m_pIcon->setIcon(DrawnIcon::fromResource(m_strOfflineIcon));
    m_pIcon->setToolTip(trText("%1（正在登录）").arg(m_strTitle));
    // This menu holds just restore and quit, so settings and changing the user are out of its
    // reach while a login is running. The window icon stays as it was.
    m_pIcon->setContextMenu(m_pMenuLoggingIn);
}

void LoginTray::showMessage(const QString &text, int ms)
{
    // Stored before the checks below, so lastMessage reports the text even where nothing can be
    // shown.
    m_strLastMessage = text;
    // A desktop without a tray shows the balloon as the floating message, for the balloon's time.
    if (!platform::systemTrayAvailable()) {
        FormFloatMessage::standInForBalloon(FormFloatMessage::titleFor(m_strTitle), text, ms);
        return;
    }
    // Where the tray exists but takes no messages, the text is only remembered.
    if (QSystemTrayIcon::supportsMessages())
        m_pIcon->showMessage(m_strTitle, text, QSystemTrayIcon::Information, ms);
}
