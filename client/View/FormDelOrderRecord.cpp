/*
 * Shows one centred caption and carries an order string with its flag from the caller that sets
 * them to the one that reads them.
 */
#include "FormDelOrderRecord.h"

#include <QLabel>
#include <QVBoxLayout>

FormDelOrderRecord::FormDelOrderRecord(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FormDelOrderRecord"));
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(tr("删除订单记录"), this);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
}

void FormDelOrderRecord::setOrders(const QString &orders, bool filesDeletable)
{
    // Both values are replaced together, so the getters describe the same call.
    m_orders = orders;
    m_filesDeletable = filesDeletable;
}

QString FormDelOrderRecord::orders() const
{
    return m_orders;
}

bool FormDelOrderRecord::filesDeletable() const
{
    return m_filesDeletable;
}
