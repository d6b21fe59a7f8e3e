/*
 * Shows a placeholder page for the project list; the data, refresh and sort slots accept what they
 * are sent and change nothing.
 */
#include "FormProject.h"

FormProject::FormProject(QWidget *parent)
    : AnnouncementPage(parent)
{
    setObjectName(QStringLiteral("FormProject"));
    setPlaceholderText(tr("项目列表"));
}

void FormProject::slotUpdateData(QList<RecvProjectList_c> list, qint64 total, int page)
{
    Q_UNUSED(list)
    Q_UNUSED(total)
    Q_UNUSED(page)
}

void FormProject::slotNeedUpdateData()
{
}

void FormProject::slotReturnOfflineTaskSortInfo(QString column, QString desc)
{
    Q_UNUSED(column)
    Q_UNUSED(desc)
}
