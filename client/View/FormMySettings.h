#pragma once
// The settings page as the login window needs it: the automatic clean-up days (set and query),
// the plug-in list, and a result line.

#include <QWidget>

class QLabel;
class QSpinBox;

class FormMySettings : public QWidget
{
    Q_OBJECT
public:
    explicit FormMySettings(QWidget *parent = nullptr);

    void initSettings();
    void showAutoClearResult(const QString &text);
    int autoClearDays() const;
    QString autoClearResult() const;

public slots:
    void slotSetAutoClearDays(int days);
    void slotPluginState(int state);

signals:
    void signalHideSettingDlg();
    void signalSendSetAutoClearDays(int days);
    void signalSendAskAutoClearDays();
    void signalCheckPlugin();
    void signalShowPlgList();

private:
    QSpinBox *m_spinBoxDays;
    QLabel *m_labelResult;
    QLabel *m_labelPlugin;
};
