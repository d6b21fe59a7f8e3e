#pragma once
// The settings page: the folder for downloaded render results (ResultDir), the automatic push of
// render results (AutoSendResult), starting with the user's session (an XDG autostart entry), and
// the plug-in check and list. A hidden clean-up group keeps the farm's clean-up days.
//
// Every value goes through the registry store at once; the page never caches what it saved. A
// save that could not write a value says so in the banner.

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

class FormMySettings : public QWidget
{
    Q_OBJECT
public:
    explicit FormMySettings(QWidget *parent = nullptr);
    ~FormMySettings() override;

    void initSettings();
    void showAutoClearResult(const QString &text);

    // The program the autostart entry must start: this program's own file.
    static QString autostartProgramPath();
    // Tests replace the folder picker; an empty function restores it.
    static void setFolderPicker(std::function<QString(QWidget *, const QString &)> picker);

    // For the clean-up replies and the tests.
    int autoClearDays() const;
    QString autoClearResult() const;

public slots:
    void on_pB_OpenFolder_clicked();
    void on_m_pbSave_clicked();
    void on_m_pbPlugin_clicked();
    void on_m_pbPlgList_clicked();
    void on_m_pbCancel_clicked();
    void slotPluginState(int nState);
    void slotPluginChecking(bool busy);
    void slotSetUIResultPath();
    void slotSetAutoClearDays(int days);
    void slotSetDays(int days);
    void slotCheckBoxChanged(int n);

signals:
    void signalCheckPlugin();
    void signalShowPlgList();
    void signalHideSettingDlg();
    void signalSendAskAutoClearDays();
    void signalSendSetAutoClearDays(int days);

private:
    void setupUi();
    bool askTurnPushOff();
    // The result folder's line is as wide as the folder it shows (up to a bound; past it the
    // folder's end shows and the tool tip names the whole path), the page widening with it.
    void fitPathLine();

    QString m_strResultPath;
    QString m_strAutoSendResult = QStringLiteral("0");
    int m_nAutoClearDays = -1;

    QLabel *m_labelErrorMsg = nullptr;
    QLabel *m_labelTitle1 = nullptr;
    QLabel *m_labelTitle2 = nullptr;
    QLabel *m_labelTitle3 = nullptr;
    QLineEdit *lEdit_Path = nullptr;
    QPushButton *pB_OpenFolder = nullptr;
    QLabel *label_2 = nullptr;
    QCheckBox *m_checkBoxDelFile = nullptr;
    QComboBox *m_comboBoxPeriod = nullptr;
    QCheckBox *m_checkBoxAutoGetResult = nullptr;
    QCheckBox *m_checkBoxAutoRun = nullptr;
    QPushButton *m_pbPlugin = nullptr;
    QPushButton *m_pbPlgList = nullptr;
    QLabel *m_labelIcon = nullptr;
    QLabel *m_labelTip = nullptr;
    QPushButton *m_pbSave = nullptr;
    QPushButton *m_pbCancel = nullptr;
};
