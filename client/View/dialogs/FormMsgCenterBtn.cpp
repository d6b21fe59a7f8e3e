/*
 * Puts a flat, icon-only delete button into a table cell and turns plain widget events into
 * signals that carry a message id. A click reaches on_BtnRemove and leaves as signalRemove, so the
 * receiver learns which message is meant without knowing the row.
 */
#include "FormMsgCenterBtn.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QPushButton>

FormMsgCenterBtn::FormMsgCenterBtn(qint64 id, QWidget *parent)
    : QWidget(parent)
    , id(id)
    , btnRemove(new QPushButton)
    , layoutOuter(new QHBoxLayout(this))
    , widgetInner(new QWidget(this))
    , layoutInner(new QHBoxLayout(widgetInner))
{
    layoutOuter->setContentsMargins(0, 0, 0, 0);
    layoutOuter->addWidget(widgetInner);
    btnRemove->setParent(widgetInner);
    btnRemove->setObjectName(QStringLiteral("btnRemove"));
    btnRemove->setIcon(QIcon(QStringLiteral(":/resources/4.5.3/客户端新版界面-弹框切图/客户端弹框_3_63-71.png")));
    btnRemove->setFlat(true);
    btnRemove->setStyleSheet(QStringLiteral("border:none;background:transparent;"));
    btnRemove->setCursor(Qt::PointingHandCursor);
    layoutInner->addWidget(btnRemove);
    connect(btnRemove, &QPushButton::clicked, this, &FormMsgCenterBtn::on_BtnRemove);
}

FormMsgCenterBtn::~FormMsgCenterBtn() = default;

void FormMsgCenterBtn::on_BtnRemove()
{
    emit signalRemove(id);
}

// Runs the base handler first, then reports the id fixed at construction.
void FormMsgCenterBtn::enterEvent(QEvent *event)
{
    QWidget::enterEvent(event);
    emit signalEnter(id);
}
