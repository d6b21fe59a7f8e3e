#pragma once
// The main window as far as the login hand-over needs it: it takes what the login window hands it,
// shows the logged-in user and the online state, and asks to quit or to switch user. The screens
// of the main window come later.

#include <QMainWindow>

class Dialog;
class FormMySettings;
class FormPluginManage;
class QLabel;
class QSystemTrayIcon;
class SendProcess;
class SendProcess_FileUpload;
class SendProcess_FileDownload;
class SendProcess_WebDisk;
class RecvProcess;
class RecvProcess_FileUpload;
class RecvProcess_FileDownload;
class RecvProcess_WebDisk;
class TablesProcess;
class ThreadForCreateCtrl;

class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);

    void setPartnerToken(const QString &token) { m_strPartnerToken = token; }
    void setSendProcess(SendProcess *business, SendProcess_FileUpload *upload,
                        SendProcess_FileDownload *download, SendProcess_WebDisk *webDisk);
    void setRecvProcess(RecvProcess *business, RecvProcess_FileUpload *upload,
                        RecvProcess_FileDownload *download, RecvProcess_WebDisk *webDisk);
    void setThreadForCreateCtrl(ThreadForCreateCtrl *creator) { m_pThreadForCreateCtrl = creator; }
    void setTablesProcess(TablesProcess *tables) { m_pTablesProcess = tables; }
    void setUserName(const QString &name);
    void setPassword(const QString &digest) { m_strPassword = digest; }
    void setSettingsDialog(Dialog *dialog, FormMySettings *page);
    void setPluginManageDialog(Dialog *dialog, FormPluginManage *page);
    void initView(QSystemTrayIcon *trayIcon, const QString &qq, int userType, qint64 userId, bool partnerEdition);
    void afterLoginHook() {}
    void setOnlineState();
    void setOfflineState();

    void setQuitting(bool quitting) { m_bQuitting = quitting; }
    bool isQuitting() const { return m_bQuitting; }
    bool isOnline() const { return m_bOnline; }
    QString userName() const { return m_strUserName; }
    QString partnerToken() const { return m_strPartnerToken; }

signals:
    void signalQuit();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void updateState();

    QLabel *m_labelUser;
    QLabel *m_labelState;
    QString m_strUserName;
    QString m_strPassword;
    QString m_strPartnerToken;
    QString m_strQQ;
    bool m_bQuitting = false;
    bool m_bOnline = false;
    ThreadForCreateCtrl *m_pThreadForCreateCtrl = nullptr;
    TablesProcess *m_pTablesProcess = nullptr;
    Dialog *m_pSettingsDialog = nullptr;
    Dialog *m_pPluginDialog = nullptr;
};
