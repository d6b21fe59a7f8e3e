// The project job list's actions: the sub-job panel, detail, folders, one-click re-render,
// cancellation, dispatch, back, the search panel and the row menu.
#include "FormJobList_offline.h"

#include "Dialog.h"
#include "Form.h"
#include "FormSubJobList_offline.h"
#include "HeaderViewOrderOffline.h"

#include <QCursor>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>

namespace {

// The names hold Chinese characters, so they are decoded as UTF-8 explicitly; a Latin-1 reading
// would give a resource path that matches no picture.
QIcon jobMenuPicture(const char *name)
{
    return QIcon(QStringLiteral(":/resources/4.5.3/") + QString::fromUtf8(name));
}

} // namespace

// ---- the sub-job panel ----------------------------------------------------------------------

void FormJobList_offline::showSubJobPanel()
{
    // Stretching goes off before the columns are hidden. Otherwise the last column still visible
    // would be stretched over the free width, and the width read from it below would be far too
    // large.
    m_header->setStretchLastSection(false);
    for (int c = ColName; c < ColumnCount; ++c)
        m_tableWidget->hideColumn(c);
    // A vertical scroll bar whose maximum is 0 has nothing to scroll, so 2 pixels of slack are
    // enough; otherwise 12 are kept for the bar. With columns of 30 and 120 pixels the table is
    // capped at 152 or at 162.
    const int scroll = m_tableWidget->verticalScrollBar()->maximum() <= 0 ? 2 : 12;
    m_tableWidget->setMaximumWidth(m_tableWidget->columnWidth(ColCheck) + m_tableWidget->columnWidth(ColTransId) + scroll);
    m_widgetRight->show();
    m_bSubJobPanelShown = true;
    // The header's check box is off for as long as the panel is open; hideSubJobPanel turns it on
    // again.
    m_header->setCheckBoxEnabled(false);
}

// Undoes each step of showSubJobPanel and does no harm when the panel is already closed, so
// callers such as the back button need not test the flag first.
void FormJobList_offline::hideSubJobPanel()
{
    m_widgetRight->hide();
    for (int c = ColName; c < ColumnCount; ++c)
        m_tableWidget->showColumn(c);
    m_header->setStretchLastSection(true);
    // A maximum this large lifts the narrow cap set by showSubJobPanel; without it the columns
    // shown again would stay squeezed into the width of two.
    m_tableWidget->setMaximumWidth(100100);
    m_bSubJobPanelShown = false;
    m_header->setCheckBoxEnabled(true);
}

// Works as a toggle. The sub-jobs are requested only when m_bOneChecked is set, but the panel
// opens or closes in either case.
void FormJobList_offline::on_m_pushButtonSubList_clicked()
{
    if (m_bOneChecked) {
        for (const OrderListRow_c &r : rows()) {
            if (r.isChecked)
                emit signalGetSubJobList(r.order.TRANS_ID);
        }
    }
    if (m_bSubJobPanelShown)
        hideSubJobPanel();
    else
        showSubJobPanel();
}

// Keeps the sort handed back by the sub-job list and folds the panel, which gives the job table
// its full width again.
void FormJobList_offline::slotReturnOfflineSubTaskSortInfo(QString sortColumn, QString sortDesc)
{
    m_strSubSortColumn = sortColumn;
    m_strSubSortDesc = sortDesc;
    hideSubJobPanel();
}

// ---- detail and folders ---------------------------------------------------------------------

void FormJobList_offline::on_m_pushButtonOrderDetail_clicked()
{
    if (!m_bOneChecked)
        return;
    // No index of the checked job is kept, so the rows are searched for it; the flag tested above
    // keeps this from asking for several details at once.
    for (const OrderListRow_c &r : rows()) {
        if (r.isChecked)
            emit signalGetOrderDetail(r.order.id);
    }
}

// Opens the folder of the checked job when m_bOneChecked is set. In every other case, with no job
// or several checked, it opens the project's result folder instead.
void FormJobList_offline::on_m_pushButtonOpenFolder_clicked()
{
    if (m_bSubJobPanelShown)
        hideSubJobPanel();
    if (m_bOneChecked) {
        for (const OrderListRow_c &r : rows()) {
            if (r.isChecked)
                emit signalOpenOrderDir(r.order.id, m_strProjectNum);
        }
        return;
    }
    emit signalOpenResultDir(m_strProjectNum);
}

// The cell's position is not used: which folder opens depends on the check marks alone, just as
// with the button.
void FormJobList_offline::slotCellDoubleClicked(int /*row*/, int /*column*/)
{
    on_m_pushButtonOpenFolder_clicked();
}

// ---- re-render and cancellation -------------------------------------------------------------

void FormJobList_offline::on_m_pushButtonRerenderAuto_clicked()
{
    if (m_bSubJobPanelShown)
        hideSubJobPanel();
    // One request per eligible job: the re-render costs money, so no job is sent twice.
    QStringList sent;
    for (const OrderListRow_c &r : rows()) {
        // With checked, eligible rows A, B and A again, the requests are A and B: the second A is
        // already in the list and is skipped.
        if (!r.isChecked || !OfflineJobListModel::mayRerenderAuto(r.order) || sent.contains(r.order.TRANS_ID))
            continue;
        sent << r.order.TRANS_ID;
        emit signalRerenderAuto(m_strProjectNum, r.order.TRANS_ID);
    }
}

// Asks a yes/no question and blocks until it is answered. Only a result of 0, the confirming
// button, counts as yes; any other way out of the dialog leaves the jobs alone.
bool FormJobList_offline::confirmCancel(const QString &text)
{
    auto *form = new Form(this);
    form->setText(text);
    form->setBtnText(tr("确定"), tr("取消"), QString());
    Dialog dialog(form, tr("取消订单"), this);
    return dialog.execDialog() == 0;
}

void FormJobList_offline::on_m_pushButtonCancel_clicked()
{
    if (m_bSubJobPanelShown)
        hideSubJobPanel();
    // The jobs the user saw checked when asked: replies that arrive while the question is open
    // change the rows, never what is cancelled.
    QStringList jobs;
    for (const OrderListRow_c &r : rows()) {
        // Each job is tested against the user's type and id as well as its own state, so a mixed
        // selection shrinks to the jobs this user may cancel.
        if (r.isChecked && OfflineJobListModel::mayCancel(r.order, m_nUserType, m_llUserId) && !jobs.contains(r.order.TRANS_ID))
            jobs << r.order.TRANS_ID;
    }
    if (m_bOneChecked) {
        // A single job that may not be cancelled ends here without a question, because the empty
        // list is tested before the dialog is built.
        if (jobs.isEmpty() || !confirmCancel(tr("确定取消订单吗？")))
            return;
    } else if (m_bManyChecked) {
        if (!confirmCancel(tr("取消渲染会自动结束任务，重新渲染需要发起新的订单。确定取消渲染吗？")))
            return;
    } else {
        return;
    }
    for (const QString &transId : qAsConst(jobs))
        emit signalChangeOrderState(transId);
}

// ---- dispatch, back, search panel -----------------------------------------------------------

void FormJobList_offline::on_m_pushButtonOrderDispatch_clicked()
{
    emit signalTaskArrangement_offline(m_strProjectNum, 1, 1, 60000);
}

void FormJobList_offline::slotSendTaskArrangeEnabled(bool isBtnEnabled)
{
    m_bTaskArrangeEnabled = isBtnEnabled;
    m_pushButtonOrderDispatch->setEnabled(isBtnEnabled);
}

void FormJobList_offline::on_m_pushButtonBack_clicked()
{
    // The panel is folded before leaving, so the page has its full table when it is shown again.
    hideSubJobPanel();
    emit signalBackToProject(m_strLastSortColumn, m_strLastSortDesc);
}

void FormJobList_offline::on_m_pushButtonSearchOrders_clicked()
{
    emit signalShowSearchOrdersDlg(m_pushButtonSearchOrders);
}

// ---- the row menu ---------------------------------------------------------------------------

QMenu *FormJobList_offline::createRowMenu()
{
    // Without a current cell the index is invalid and its row is -1, which the range test turns
    // into "no menu".
    const int row = m_tableWidget->currentIndex().row();
    if (row < 0 || row >= m_model->jobCount())
        return nullptr;
    // Leaves the menu's row as the one selected: all check marks are cleared, the row is clicked,
    // then the selection flags are recomputed. The menu's slots call the button handlers, which
    // read only check marks and flags, so this must come before the menu opens.
    m_header->setChecked(false);
    slotSelectAll(false);
    onRowClicked(row);
    updateSelectState();
    // The range is tested again after the selection calls, because at() below must not be given a
    // row beyond the end.
    if (row >= m_model->jobCount())
        return nullptr;
    const OrderMsg_c order = rows().at(row).order;

    auto *menu = new QMenu(this);
    QAction *subJobs = menu->addAction(jobMenuPicture("客户端新版界面-4-菜单图标4.png"), tr("查看子任务"));
    connect(subJobs, &QAction::triggered, this, &FormJobList_offline::slotGetSubJobList_menu);
    connect(subJobs, &QAction::hovered, this, &FormJobList_offline::slotGetSubJobList_menu_hover);
    connect(menu->addAction(jobMenuPicture("客户端新版界面-4-菜单图标1-1.png"), tr("打开本地目录")), &QAction::triggered, this,
            &FormJobList_offline::slotOpenOrderDir_menu);
    connect(menu->addAction(jobMenuPicture("客户端新版界面-4-菜单图标6.png"), tr("查看详情")), &QAction::triggered, this,
            &FormJobList_offline::slotGetOrderDetail_menu);
    QAction *rerender = menu->addAction(jobMenuPicture("客户端新版界面-4-菜单图标8.png"), tr("一键重渲"));
    connect(rerender, &QAction::triggered, this, &FormJobList_offline::slotAutoRerender_menu);
    // The entry reflects the job as it was when the menu was built; the button handler applies the
    // same test again before it sends anything.
    if (!OfflineJobListModel::mayRerenderAuto(order)) {
        rerender->setEnabled(false);
        rerender->setIcon(jobMenuPicture("客户端新版界面-3-右键8.png"));
    }
    QAction *cancel = menu->addAction(jobMenuPicture("客户端新版界面-4-菜单图标9.png"), tr("取消渲染"));
    connect(cancel, &QAction::triggered, this, &FormJobList_offline::slotChangeOrderState_menu);
    if (!OfflineJobListModel::mayCancel(order, m_nUserType, m_llUserId)) {
        cancel->setEnabled(false);
        cancel->setIcon(jobMenuPicture("客户端新版界面-3-右键9.png"));
    }
    return menu;
}

// May get no menu at all, when there is no job under the current row. exec() blocks until the menu
// closes, and the menu is then released, since as a child of the page it would otherwise pile up
// with every right click.
void FormJobList_offline::slotContextMenuRequested(QPoint /*pos*/)
{
    QMenu *menu = createRowMenu();
    if (!menu)
        return;
    menu->exec(QCursor::pos());
    menu->deleteLater();
}

// This slot and its neighbours take no row: they reuse the button handlers, which find the job
// through the check mark that createRowMenu set.
void FormJobList_offline::slotGetSubJobList_menu()
{
    on_m_pushButtonSubList_clicked();
}

void FormJobList_offline::slotOpenOrderDir_menu()
{
    on_m_pushButtonOpenFolder_clicked();
}

void FormJobList_offline::slotGetOrderDetail_menu()
{
    on_m_pushButtonOrderDetail_clicked();
}

void FormJobList_offline::slotAutoRerender_menu()
{
    on_m_pushButtonRerenderAuto_clicked();
}

void FormJobList_offline::slotChangeOrderState_menu()
{
    on_m_pushButtonCancel_clicked();
}

void FormJobList_offline::slotGetSubJobList_menu_hover()
{
}
