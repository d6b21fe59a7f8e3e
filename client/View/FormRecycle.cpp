/*
 * Fills the widget with one centred title label; the slots for the file list and for the restore
 * and delete results accept their arguments and change nothing on the page.
 */
#include "FormRecycle.h"

#include <QLabel>
#include <QVBoxLayout>

FormRecycle::FormRecycle(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FormRecycle"));
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(tr("回收站"), this);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
}

void FormRecycle::slotRecvData(QList<RecvRecycleList_c> list, QString path)
{
    Q_UNUSED(list)
    Q_UNUSED(path)
}

void FormRecycle::slotRecvRestoreResult(int result, int count)
{
    Q_UNUSED(result)
    Q_UNUSED(count)
}

void FormRecycle::slotRecvDeleteResult(int result)
{
    Q_UNUSED(result)
}
