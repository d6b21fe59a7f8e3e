/*
 * Builds a page with one centred caption and keeps the amount and image bytes handed to it; the
 * setters leave the label's text alone.
 */
#include "FormAlipay.h"

#include <QLabel>
#include <QVBoxLayout>

FormAlipay::FormAlipay(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FormAlipay"));
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(tr("充值"), this);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
}

void FormAlipay::setMoney(const QString &money)
{
    m_money = money;
}

void FormAlipay::setBarcode(const QByteArray &png)
{
    m_barcode = png;
}

// Shares its field with setMoney, so the later call wins.
void FormAlipay::paySuccess(const QString &amount)
{
    m_money = amount;
}
