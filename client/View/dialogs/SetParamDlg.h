#pragma once
// Small dialog choosing what closing the client's window does: quit, or hide into the tray.
// The choice is the registry value CloseIsQuit_CURRENT (true quit, false hide).

#include <QDialog>

namespace Ui {
class SetParamDlg;
}

class SetParamDlg : public QDialog
{
    Q_OBJECT
public:
    explicit SetParamDlg(QWidget *parent = nullptr);
    ~SetParamDlg() override;

    void setCloseIsQuit(bool isQuit);

    static QString settingsKey();
    static QString valueName() { return QStringLiteral("CloseIsQuit_CURRENT"); }

signals:
    void signalUpdateReg();

private slots:
    void on_m_pushButtonSave_clicked();
    void on_m_pushButtonCancle_clicked();

private:
    Ui::SetParamDlg *ui;
};
