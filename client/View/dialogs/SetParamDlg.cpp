/*
 * Carries the choice between two radio buttons into the registry: setCloseIsQuit sets them, Save
 * writes the value, signals and hides. Nothing here reads the stored value, so the caller has to
 * set the buttons before showing the dialog.
 */
#include "SetParamDlg.h"

#include "ButtonSlots.h"
#include "ClientSettings.h"

#include "ui_SetParamDlg.h"

#include "QtRegistry.h"

SetParamDlg::SetParamDlg(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::SetParamDlg)
{
    ui->setupUi(this);
    connectButtons(this, {
        {ui->m_pushButtonSave, &SetParamDlg::on_m_pushButtonSave_clicked},
        {ui->m_pushButtonCancle, &SetParamDlg::on_m_pushButtonCancle_clicked},
    });
    setWindowTitle(tr("参数设置"));
    // Save tells the choice by these ids; a button group left to itself would give negative ones.
    ui->m_buttonGroupWinClose->setId(ui->m_radioButtonHide, 0);
    ui->m_buttonGroupWinClose->setId(ui->m_radioButtonQuit, 1);
}

SetParamDlg::~SetParamDlg()
{
    delete ui;
}

QString SetParamDlg::settingsKey()
{
    return ClientSettings::settingsKey();
}

void SetParamDlg::setCloseIsQuit(bool isQuit)
{
    if (isQuit)
        ui->m_radioButtonQuit->setChecked(true);
    else
        ui->m_radioButtonHide->setChecked(true);
}

void SetParamDlg::on_m_pushButtonSave_clicked()
{
    // The value is a boolean, kept as the text "true" / "false" as the settings store writes it.
    const int id = ui->m_buttonGroupWinClose->checkedId();
    // checkedId is -1 when neither button is checked; the stored value then stays as it is, though
    // the signal still goes out.
    if (id == 0 || id == 1)
        platform::regWriteString(platform::RegHive::CurrentUser, settingsKey(), valueName(),
                                 id == 1 ? QStringLiteral("true") : QStringLiteral("false"));
    // Sent after the write, so a directly connected listener reads the new value.
    emit signalUpdateReg();
    hide();
}

void SetParamDlg::on_m_pushButtonCancle_clicked()
{
    hide();
}
