#pragma once
// The dialogs the login window and the main window share: the settings page, the plug-in list and
// the notice that the account logged in elsewhere. They belong to the login window and open over
// it; the settings page's clean-up days come back here from the business server.

#include <QByteArray>
#include <QObject>
#include <QString>

class Dialog;
class FormLoginByOtherMsg;
class FormMySettings;
class FormPluginManage;
class QWidget;

class SharedDialogs : public QObject
{
    Q_OBJECT

public:
    explicit SharedDialogs(QWidget *owner);

    Dialog *settingsDialog() const { return m_pSettingsDialog; }
    FormMySettings *settingsPage() const { return m_pFormMySettings; }
    Dialog *pluginDialog() const { return m_pPluginDialog; }
    FormPluginManage *pluginPage() const { return m_pFormPluginManage; }
    // The installed 3ds Max versions, as the login requests carry them.
    QString maxVersions() const;

    void showSettings();
    void showPluginList();
    // "您的账户在另一地点登录…" with a link to the page that changes the password.
    void showLoggedInElsewhere(const QString &passwordPage);

public slots:
    void slotRecvAutoClearDays(QByteArray DATA);

private:
    QWidget *m_pOwner;
    FormPluginManage *m_pFormPluginManage;
    Dialog *m_pPluginDialog;
    FormLoginByOtherMsg *m_pFormLoginByOtherMsg;
    Dialog *m_pLoginByOtherDialog;
    FormMySettings *m_pFormMySettings;
    Dialog *m_pSettingsDialog;
};
