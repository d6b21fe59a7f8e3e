/*
 * Shows one centred caption and carries a chat id that a caller sets and reads back later.
 */
#include "FormCancelOrderCharge.h"

#include <QLabel>
#include <QVBoxLayout>

FormCancelOrderCharge::FormCancelOrderCharge(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FormCancelOrderCharge"));
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(tr("取消扣费"), this);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
}

void FormCancelOrderCharge::setServiceChatId(const QString &id)
{
    m_serviceChatId = id;
}

// Empty until setServiceChatId is called with text; the caller gets its own copy.
QString FormCancelOrderCharge::serviceChatId() const
{
    return m_serviceChatId;
}
