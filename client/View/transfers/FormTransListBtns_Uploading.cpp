/*
 * Picks the row buttons that fit an upload's status and order flag once, in the constructor, and
 * relays clicks and mouse entry as signals carrying the key, so a new status needs a new strip.
 */
#include "FormTransListBtns_Uploading.h"

#include "ButtonSlots.h"
#include "TransferRecords.h"

FormTransListBtns_Uploading::FormTransListBtns_Uploading(int key, int status, bool inOrder, QWidget *parent)
    : QWidget(parent)
    , m_key(key)
    , m_status(status)
    , m_inOrder(inOrder)
{
    setObjectName(QStringLiteral("FormTransListBtns_Uploading"));
    ui.setupUi(this, true);
    connectButtons(this, {
        {ui.m_pushButtonRun, &FormTransListBtns_Uploading::on_m_pushButtonRun_clicked},
        {ui.m_pushButtonPause, &FormTransListBtns_Uploading::on_m_pushButtonPause_clicked},
        {ui.m_pushButtonCancel, &FormTransListBtns_Uploading::on_m_pushButtonCancel_clicked},
        {ui.m_pushButtonOpenFolder, &FormTransListBtns_Uploading::on_m_pushButtonOpenFolder_clicked},
    });
    const bool pauseShown = status == UPLOAD_WAITING || status == UPLOAD_SENDING || status == UPLOAD_AWAITING_CHECK;
    ui.m_pushButtonPause->setVisible(pauseShown);
    ui.m_pushButtonRun->setVisible(!pauseShown);
    // An upload that belongs to an order keeps run usable but loses pause and cancel.
    if (inOrder) {
        ui.m_pushButtonPause->setEnabled(false);
        ui.m_pushButtonCancel->setEnabled(false);
    }
    // These states lock run, pause and cancel, leaving open folder usable. UPLOAD_AWAITING_CHECK
    // is also in pauseShown, so it shows a greyed pause; UPLOAD_COMPLETE and UPLOAD_RENDERING show
    // a greyed run.
    if (status == UPLOAD_AWAITING_CHECK || status == UPLOAD_COMPLETE || status == UPLOAD_RENDERING) {
        ui.m_pushButtonRun->setEnabled(false);
        ui.m_pushButtonPause->setEnabled(false);
        ui.m_pushButtonCancel->setEnabled(false);
    }
}

void FormTransListBtns_Uploading::on_m_pushButtonRun_clicked() { emit signalUpload(m_key); }
void FormTransListBtns_Uploading::on_m_pushButtonPause_clicked() { emit signalSuspend(m_key); }
void FormTransListBtns_Uploading::on_m_pushButtonCancel_clicked() { emit signalRemove(m_key); }
void FormTransListBtns_Uploading::on_m_pushButtonOpenFolder_clicked() { emit signalOpenDir(m_key); }

void FormTransListBtns_Uploading::enterEvent(QEvent *event)
{
    QWidget::enterEvent(event);
    emit signalEnter(m_key);
}
