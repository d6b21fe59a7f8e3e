#pragma once
// The client's tray icon as the login window drives it: the icon, its tool tip and the one of four
// menus that fits the session (online, offline, at the login window, logging in), and the balloon
// messages. The menus' actions are passed on as signals; the window decides what they do.

#include <QObject>
#include <QSystemTrayIcon>

class QAction;
class QMenu;
class QWidget;

class LoginTray : public QObject
{
    Q_OBJECT

public:
    // The menus belong to `window`; `partner` picks the partner edition's icons.
    LoginTray(const QString &title, bool partner, QWidget *window);

    QSystemTrayIcon *icon() const { return m_pIcon; }
    QString toolTip() const { return m_pIcon->toolTip(); }
    QMenu *menu() const { return m_pIcon->contextMenu(); }
    QString lastMessage() const { return m_strLastMessage; }

    // Online icon (also on `window` when given), the online menu, "登录成功".
    void setOnline(QWidget *window);
    // Offline icon (also on `window`); the offline menu, or at the login window the login menu.
    void setOffline(QWidget *window, bool atLoginWindow);
    void setLoggingIn();
    void showMessage(const QString &text, int ms);

signals:
    void activated(QSystemTrayIcon::ActivationReason reason);
    void restoreAsked();
    void quitAsked();
    void settingsAsked();
    void changeUserAsked();
    void reLoginAsked();

private:
    QAction *addAction(const char *text, void (LoginTray::*asked)());

    QString m_strTitle;
    QString m_strOfflineIcon;
    QString m_strOnlineIcon;
    QString m_strLastMessage;
    QWidget *m_pWindow;
    QSystemTrayIcon *m_pIcon;
    QMenu *m_pMenuOnline;
    QMenu *m_pMenuOffline;
    QMenu *m_pMenuLogin;
    QMenu *m_pMenuLoggingIn;
};
