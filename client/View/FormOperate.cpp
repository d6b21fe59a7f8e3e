/*
 * Shows a placeholder page; its slots accept project rows, paging and sort details and leave the
 * page as it is.
 */
#include "FormOperate.h"

FormOperate::FormOperate(QWidget *parent)
    : AnnouncementPage(parent)
{
    setObjectName(QStringLiteral("FormOperate"));
    setPlaceholderText(tr("运营项目列表"));
}

void FormOperate::slotUpdateData(QList<RecvProjectList_c> list, qint64 total, int page)
{
    Q_UNUSED(list)
    Q_UNUSED(total)
    Q_UNUSED(page)
}

void FormOperate::slotNeedUpdateData()
{
}

void FormOperate::slotReturnOfflineTaskSortInfo(QString column, QString desc)
{
    Q_UNUSED(column)
    Q_UNUSED(desc)
}
