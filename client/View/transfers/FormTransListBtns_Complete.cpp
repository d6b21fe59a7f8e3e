/*
 * Turns a click on the folder button and the mouse entering the strip into signals that carry the
 * key given at construction, leaving the receiver to find the record.
 */
#include "FormTransListBtns_Complete.h"

#include "ButtonSlots.h"

FormTransListBtns_Complete::FormTransListBtns_Complete(int key, QWidget *parent)
    : QWidget(parent)
    , m_key(key)
{
    setObjectName(QStringLiteral("FormTransListBtns_Complete"));
    ui.setupUi(this, false);
    connectButtons(this, {{ui.m_pushButtonOpenFolder, &FormTransListBtns_Complete::on_m_pushButtonOpenFolder_clicked}});
}

void FormTransListBtns_Complete::on_m_pushButtonOpenFolder_clicked() { emit signalOpenDir(m_key); }

void FormTransListBtns_Complete::enterEvent(QEvent *event)
{
    QWidget::enterEvent(event);
    emit signalEnter(m_key);
}
