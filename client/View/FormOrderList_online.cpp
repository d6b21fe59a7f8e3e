/*
 * Shows a placeholder page and keeps the state that others set and read back: the user type, the
 * task-arrangement flag and the refresh count. Its sub-job list is created hidden, as a child of
 * the page.
 */
#include "FormOrderList_online.h"
#include "FormSubJobList_online.h"

FormOrderList_online::FormOrderList_online(QWidget *parent)
    : AnnouncementPage(parent)
{
    setObjectName(QStringLiteral("FormOrderList_online"));
    setPlaceholderText(tr("订单管理"));
    m_subJobList = new FormSubJobList_online(this);
    m_subJobList->hide();
}

void FormOrderList_online::setUserType(int type)
{
    m_userType = type;
}

int FormOrderList_online::userType() const
{
    return m_userType;
}

bool FormOrderList_online::isSubJobPanelShown() const
{
    return m_subJobPanelShown;
}

FormSubJobList_online *FormOrderList_online::getSubJobListForm() const
{
    return m_subJobList;
}

void FormOrderList_online::showSubJobList(bool keepPanel)
{
    Q_UNUSED(keepPanel)
}

bool FormOrderList_online::taskArrangeEnabled() const
{
    return m_taskArrangeEnabled;
}

int FormOrderList_online::refreshCount() const
{
    return m_refreshCount;
}

void FormOrderList_online::slotRefreshOrderList()
{
    // Only counts the request: no signal is sent and no list is loaded.
    ++m_refreshCount;
}

void FormOrderList_online::slotSendTaskArrangeEnabled(bool enabled)
{
    m_taskArrangeEnabled = enabled;
}
