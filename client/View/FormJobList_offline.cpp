/*
 * Shows a placeholder page and keeps a few flags for other code to read; the order-list slots take
 * their arguments and leave the page as it is. The sub-job list is built here too, hidden, and
 * handed out through a getter.
 */
#include "FormJobList_offline.h"
#include "FormSubJobList_offline.h"

FormJobList_offline::FormJobList_offline(QWidget *parent)
    : AnnouncementPage(parent)
{
    setObjectName(QStringLiteral("FormJobList_offline"));
    setPlaceholderText(tr("任务列表"));
    // The page is the parent and deletes this widget, so callers of getSubJobListForm must not.
    m_subJobList = new FormSubJobList_offline(this);
    m_subJobList->hide();
}

bool FormJobList_offline::isSubJobPanelShown() const
{
    return m_subJobPanelShown;
}

FormSubJobList_offline *FormJobList_offline::getSubJobListForm() const
{
    return m_subJobList;
}

bool FormJobList_offline::taskArrangeEnabled() const
{
    return m_taskArrangeEnabled;
}

void FormJobList_offline::slotSearchOrderList(QString a, QString b, QString c, QString d, QString e, int f)
{
    Q_UNUSED(a)
    Q_UNUSED(b)
    Q_UNUSED(c)
    Q_UNUSED(d)
    Q_UNUSED(e)
    Q_UNUSED(f)
}

void FormJobList_offline::slotRecvData(int state, QString projectnum, QList<OrderMsg_c> list, qint64 total, int page, int pagesize, int a, int b, qint64 c)
{
    Q_UNUSED(state)
    Q_UNUSED(projectnum)
    Q_UNUSED(list)
    Q_UNUSED(total)
    Q_UNUSED(page)
    Q_UNUSED(pagesize)
    Q_UNUSED(a)
    Q_UNUSED(b)
    Q_UNUSED(c)
}

void FormJobList_offline::slotRefreshOrderList()
{
}

void FormJobList_offline::slotSendTaskArrangeEnabled(bool enabled)
{
    m_taskArrangeEnabled = enabled;
}

void FormJobList_offline::slotReturnOfflineSubTaskSortInfo(QString column, QString desc)
{
    Q_UNUSED(column)
    Q_UNUSED(desc)
}

void FormJobList_offline::on_m_pushButtonClean_clicked()
{
    // Reads the flag without resetting it, so each click skips the refresh until
    // setRefreshSuppressed(false) is called.
    if (!m_refreshSuppressed)
        slotRefreshOrderList();
}
