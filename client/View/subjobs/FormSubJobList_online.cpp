/*
 * Shows the sub-jobs of one online order and turns clicks into signals. slotShowOrder makes the
 * panel that order's and shows it as refreshing, without asking for data itself; slotRecvData
 * later hands the page to the base. Toolbar and row menu share their click handlers, which work on
 * the checked rows, and a double click counts as the preview button. Cancelling from there starts
 * with a query for the charge and sends no cancellation. The last row previewed is kept, so that
 * next and previous can step from it.
 */
#include "FormSubJobList_online.h"

#include "ButtonSlots.h"
#include "Dialog.h"
#include "Form.h"
#include "HeaderViewSubJobList.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

QString res(const char *name)
{
    return QStringLiteral(":/resources/4.5.3/") + QString::fromUtf8(name);
}

// True for 0, 1 and 2, so a sub-job with status 3 can't be cancelled. Button, click handler and
// menu share this test.
bool cancellable(int status)
{
    return status == 0 || status == 1 || status == 2;
}

} // namespace

namespace {

// Sets just the text for an empty list; the other fields keep the defaults of Look_c. The text is
// looked up in the base's translation context, not in this class's.
SubJobListBase::Look_c onlineLook()
{
    SubJobListBase::Look_c look;
    look.emptyText = SubJobListBase::tr("暂无子任务");
    return look;
}

} // namespace

FormSubJobList_online::FormSubJobList_online(QWidget *parent)
    : SubJobListBase(onlineLook(), parent)
{
    setupUi();
    const int widths[SubJobListModel::ColumnCount] = {34, 0, 74, 44, 96, 96, 96, 96, 96};
    setColumnWidths(widths);
    // Must run here: a virtual call from the base constructor would not reach this class's
    // override.
    applyMayaColumns(false);
    connect(m_tableWidget, &QTableView::customContextMenuRequested, this, &FormSubJobList_online::slotContextMenuRequested);
    updateSelectState();
    connectButtons(this, {
        {m_pushButtonPreView, &FormSubJobList_online::on_m_pushButtonPreView_clicked},
        {m_pushButtonCancel, &FormSubJobList_online::on_m_pushButtonCancel_clicked},
    });
}

void FormSubJobList_online::setupUi()
{
    setObjectName(QStringLiteral("FormSubJobList_online"));
    setWindowTitle(QStringLiteral("Form"));
    resize(510, 381);
    setStyleSheet(QStringLiteral(
        "*{font-family:\"微软雅黑\";}"
        "QPushButton{padding-left:10px;padding-right:10px;background-color:#f3f6f9;color:#6f7d95;font-size:12px;"
        "border:1px solid #c9d2e0;}"
        "QPushButton:hover{background-color:#e9eef4;border:1px solid #c2cbda;}"
        "QPushButton:disabled{background-color:#f8f9f9;color:#b2b8c2;border:1px solid #e8eaed;}"
        "QTableView{color:#354052;font-size:12px;background:#ffffff;border:0px;}"
        "QHeaderView::section{background:#eef2f7;color:#354052;font-size:12px;border:0px;height:40px;}"
        "QLabel{color:#354052;font-size:12px;}"
        "#onlineSubjobWidget{border:1px solid #354052;border-right:0px;border-top:5px solid #354052;background:#ffffff;}"));
    auto *horizontalLayout_3 = new QHBoxLayout(this);
    horizontalLayout_3->setSpacing(0);
    horizontalLayout_3->setContentsMargins(0, 0, 0, 0);
    auto *onlineSubjobWidget = new QWidget(this);
    onlineSubjobWidget->setObjectName(QStringLiteral("onlineSubjobWidget"));
    onlineSubjobWidget->setAttribute(Qt::WA_StyledBackground);
    horizontalLayout_3->addWidget(onlineSubjobWidget);
    auto *verticalLayout = new QVBoxLayout(onlineSubjobWidget);
    verticalLayout->setContentsMargins(1, 5, 0, 1);
    verticalLayout->setSpacing(0);

    auto *subTopWidget = new QWidget(onlineSubjobWidget);
    subTopWidget->setObjectName(QStringLiteral("subTopWidget"));
    subTopWidget->setFixedHeight(40);
    auto *horizontalLayout = new QHBoxLayout(subTopWidget);
    horizontalLayout->setSpacing(20);
    horizontalLayout->setContentsMargins(10, 0, 0, 0);
    // Runs over the addresses of the two members, so one body can create and store both buttons;
    // names and texts follow below.
    for (auto *slot : {&m_pushButtonPreView, &m_pushButtonCancel}) {
        auto *button = new QPushButton(subTopWidget);
        button->setFixedHeight(28);
        button->setCursor(Qt::PointingHandCursor);
        button->setIconSize(QSize(19, 19));
        horizontalLayout->addWidget(button);
        *slot = button;
    }
    m_pushButtonPreView->setObjectName(QStringLiteral("m_pushButtonPreView"));
    m_pushButtonPreView->setText(tr("实时预览"));
    m_pushButtonCancel->setObjectName(QStringLiteral("m_pushButtonCancel"));
    m_pushButtonCancel->setText(tr("取消渲染"));
    horizontalLayout->addStretch(1);
    m_pushButtonBack->setParent(subTopWidget);
    horizontalLayout->addWidget(m_pushButtonBack);
    verticalLayout->addWidget(subTopWidget);

    auto *widget = new QWidget(onlineSubjobWidget);
    widget->setObjectName(QStringLiteral("widget"));
    widget->setMinimumHeight(253);
    auto *verticalLayout_2 = new QVBoxLayout(widget);
    verticalLayout_2->setContentsMargins(0, 0, 0, 0);
    verticalLayout_2->setSpacing(0);
    m_tableWidget->setParent(widget);
    verticalLayout_2->addWidget(m_tableWidget);
    m_widgetSubjobSpaceTip->setParent(widget);
    verticalLayout_2->addWidget(m_widgetSubjobSpaceTip, 1);
    verticalLayout->addWidget(widget, 1);

    m_pagingBar->setParent(onlineSubjobWidget);
    verticalLayout->addWidget(m_pagingBar);
}

// button is 0 for preview and 1 for cancel, as in the table below; other numbers do nothing.
void FormSubJobList_online::setBtnsEnable(int button, bool enabled)
{
    struct Pictures
    {
        QPushButton *button;
        const char *enabled;
        const char *disabled;
    };
    const Pictures kinds[] = {
        {m_pushButtonPreView, "客户端新版界面-4-菜单图标7.png", "客户端新版界面-3-右键7.png"},
        {m_pushButtonCancel, "客户端新版界面-4-菜单图标9.png", "客户端新版界面-3-右键9.png"},
    };
    if (button < 0 || button >= int(std::size(kinds)))
        return;
    setToolButton(kinds[button].button, enabled, kinds[button].enabled, kinds[button].disabled);
}

void FormSubJobList_online::updateButtons(int checkedCount, const RecvOrderSubJob_c *lastChecked)
{
    // Also guards the pointer: the && below reads lastChecked only when this is true. Both buttons
    // need exactly one checked row, so two checked rows turn both off, and a single row with
    // status 1 leaves just cancel on.
    const bool one = checkedCount == 1 && lastChecked;
    setBtnsEnable(0, one && lastChecked->status == 0 && !isMaya());
    setBtnsEnable(1, one && cancellable(lastChecked->status));
}

void FormSubJobList_online::applyMayaColumns(bool isMaya)
{
    m_tableWidget->setColumnHidden(SubJobListModel::ColLayer, !isMaya);
    // Must follow the line above, because Qt reports width 0 for a hidden column. Once shown, a
    // width that is still 0 becomes 74, while a width set before stays.
    if (isMaya && m_tableWidget->columnWidth(SubJobListModel::ColLayer) == 0)
        m_tableWidget->setColumnWidth(SubJobListModel::ColLayer, 74);
}

void FormSubJobList_online::slotRecvData(QList<RecvOrderSubJob_c> list, qint64 total, int page, int, bool isMaya,
                                         QString ordernum)
{
    // A Maya order offers no preview.
    m_pushButtonPreView->setVisible(!isMaya);
    takePage(list, total, page, ordernum, isMaya);
}

void FormSubJobList_online::slotShowOrder(QString ordernum, bool isMaya)
{
    // Compared before switchToOrder makes the panel this order's; after it the numbers would be
    // equal.
    if (ordernum != orderNum())
        m_pushButtonPreView->setVisible(!isMaya);
    switchToOrder(ordernum, isMaya);
    showRefreshing();
}

// ---- preview ----

void FormSubJobList_online::on_m_pushButtonPreView_clicked()
{
    if (!isOneChecked())
        return;
    const QList<int> checked = checkedRows();
    if (checked.isEmpty())
        return;
    const RecvOrderSubJob_c *subJob = subJobAt(checked.first());
    if (!subJob || subJob->status != 0 || isMaya())
        return;
    slotPreview(checked.first());
}

void FormSubJobList_online::slotPreview(int row)
{
    const RecvOrderSubJob_c *subJob = subJobAt(row);
    if (!subJob)
        return;
    // A copy, because two signals follow: a receiver of the first may replace the rows, and the
    // pointer could then no longer be used for the second.
    const RecvOrderSubJob_c chosen = *subJob;
    m_previewRow = row;
    emit signalPreview(chosen.id);
    emit signalPreview(chosen.orderNum, chosen.job_id, chosen.id);
}

// The cell clicked doesn't matter; the checked row is previewed, if there is exactly one.
void FormSubJobList_online::slotCellDoubleClicked(int, int)
{
    on_m_pushButtonPreView_clicked();
}

void FormSubJobList_online::slotPreview_menu()
{
    on_m_pushButtonPreView_clicked();
}

void FormSubJobList_online::slotNextPreview()
{
    const int row = previewStep(m_previewRow, true);
    if (row >= 0)
        slotPreview(row);
}

void FormSubJobList_online::slotPrePreview()
{
    const int row = previewStep(m_previewRow, false);
    if (row >= 0)
        slotPreview(row);
}

// ---- cancel ----

void FormSubJobList_online::on_m_pushButtonCancel_clicked()
{
    for (int row : checkedRows()) {
        const RecvOrderSubJob_c subJob = *subJobAt(row);
        // Asks for the charge first and sends no cancellation. With statuses 0 and 4 checked, one
        // query goes out, for the first.
        if (cancellable(subJob.status))
            emit signalGetSubJobCancelCharge(subJob.orderNum, subJob.id);
    }
}

void FormSubJobList_online::slotCancel_menu()
{
    on_m_pushButtonCancel_clicked();
}

// Sends the cancellation directly, by sub-job id alone, without the query for the charge; a row
// without a sub-job sends nothing.
void FormSubJobList_online::slotCancel(int row)
{
    if (const RecvOrderSubJob_c *subJob = subJobAt(row))
        emit signalCancel(subJob->id);
}

void FormSubJobList_online::slotRecvData_CancelSubJob(bool success, QString detail)
{
    answerCancelOutcome(success, detail);
}

// ---- row menu ----

QMenu *FormSubJobList_online::contextMenuFor(int row)
{
    // Only the look of the entries depends on row; their slots work on the checked rows, so the
    // caller has to check the row first.
    const RecvOrderSubJob_c *subJob = subJobAt(row);
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("subJobMenu"));
    QAction *preview = menu->addAction(QIcon(res("客户端新版界面-4-菜单图标7.png")), tr("实时预览"), this,
                                       &FormSubJobList_online::slotPreview_menu);
    QAction *cancel = menu->addAction(QIcon(res("客户端新版界面-4-菜单图标9.png")), tr("取消渲染"), this,
                                      &FormSubJobList_online::slotCancel_menu);
    if (!subJob || subJob->status != 0 || isMaya()) {
        preview->setEnabled(false);
        preview->setIcon(QIcon(res("客户端新版界面-3-右键7.png")));
        // Needs no test outside this block: there the status is 0, which can be cancelled. Inside
        // it, status 1 greys preview alone and status 3 greys both, as does a row without a
        // sub-job.
        if (!subJob || !cancellable(subJob->status)) {
            cancel->setEnabled(false);
            cancel->setIcon(QIcon(res("客户端新版界面-3-右键9.png")));
        }
    }
    return menu;
}

void FormSubJobList_online::slotContextMenuRequested(QPoint pos)
{
    const int row = rowAt(pos);
    // The row under the pointer counts here; a click below the last row opens nothing.
    if (row < 0)
        return;
    checkOnly(row);
    QMenu *menu = contextMenuFor(row);
    menu->exec(QCursor::pos());
    menu->deleteLater();
}
