#pragma once
// The main window as far as the login hand-over needs it: it takes what the login window hands it,
// shows the logged-in user and the online state, and asks to quit or to switch user. The screens
// of the main window come later.

#include <QMainWindow>

class CtrlMsgCenter;
class Dialog;
class FormAbout;
class FormMsgCenter;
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
    ~MainWindow() override;

    void setPartnerToken(const QString &token) { m_strPartnerToken = token; }
    void setSendProcess(SendProcess *business, SendProcess_FileUpload *upload,
                        SendProcess_FileDownload *download, SendProcess_WebDisk *webDisk);
    void setRecvProcess(RecvProcess *business, RecvProcess_FileUpload *upload,
                        RecvProcess_FileDownload *download, RecvProcess_WebDisk *webDisk);
    void setThreadForCreateCtrl(ThreadForCreateCtrl *creator);
    // Joins the message centre page and its controller (queued: the controller has its own thread).
    void connectFormMsgCenterAndCtrlMsgCenter(CtrlMsgCenter *ctrl);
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

    FormMsgCenter *msgCenterPage() const { return m_pFormMsgCenter; }
    Dialog *msgCenterDialog() const { return m_pMsgCenterDialog; }
    FormAbout *aboutPage() const { return m_pFormAbout; }
    Dialog *aboutDialog() const { return m_pAboutDialog; }

public slots:
    void slotShowSettings();
    void slotShowPluginManageForm();
    void slotShowMessageCenter();
    void slotShowAbout();
    void slotHideAboutForm();
    void slotDialogShowMessage1(QString title, QString content, QString btnContent, int dosomething);

signals:
    void signalQuit();
    // Message-centre polling runs while this window's user is online.
    void signalMsgCenterPolling(bool on);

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
    FormMySettings *m_pFormMySettings = nullptr;
    FormPluginManage *m_pFormPluginManage = nullptr;
    FormMsgCenter *m_pFormMsgCenter = nullptr;
    Dialog *m_pMsgCenterDialog = nullptr;
    FormAbout *m_pFormAbout = nullptr;
    Dialog *m_pAboutDialog = nullptr;
};
