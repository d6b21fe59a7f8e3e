/*
 * Relays the button clicks and the mouse entry of a download row as signals carrying the key given
 * at construction; the receiver decides what happens to the transfer.
 */
#include "FormTransListBtns_Downloading.h"

#include "ButtonSlots.h"

FormTransListBtns_Downloading::FormTransListBtns_Downloading(int key, bool running, QWidget *parent)
    : QWidget(parent)
    , m_key(key)
    , m_running(running)
{
    setObjectName(QStringLiteral("FormTransListBtns_Downloading"));
    ui.setupUi(this, true);
    connectButtons(this, {
        {ui.m_pushButtonRun, &FormTransListBtns_Downloading::on_m_pushButtonRun_clicked},
        {ui.m_pushButtonPause, &FormTransListBtns_Downloading::on_m_pushButtonPause_clicked},
        {ui.m_pushButtonCancel, &FormTransListBtns_Downloading::on_m_pushButtonCancel_clicked},
        {ui.m_pushButtonOpenFolder, &FormTransListBtns_Downloading::on_m_pushButtonOpenFolder_clicked},
    });
    // One of the two shows at a time: running true gives pause, false gives run. The choice is
    // made here and no method of this class revisits it, so a changed state calls for a new strip.
    ui.m_pushButtonPause->setVisible(running);
    ui.m_pushButtonRun->setVisible(!running);
}

void FormTransListBtns_Downloading::on_m_pushButtonRun_clicked() { emit signalDownload(m_key); }
void FormTransListBtns_Downloading::on_m_pushButtonPause_clicked() { emit signalSuspend(m_key); }
void FormTransListBtns_Downloading::on_m_pushButtonCancel_clicked() { emit signalRemove(m_key); }
void FormTransListBtns_Downloading::on_m_pushButtonOpenFolder_clicked() { emit signalOpenDir(m_key); }

void FormTransListBtns_Downloading::enterEvent(QEvent *event)
{
    QWidget::enterEvent(event);
    emit signalEnter(m_key);
}
