/*
 * Shows the sub-jobs of one project job as a table with preview, cancel and re-render buttons, and
 * turns clicks into signals for the controller. A request for a job switches the panel to it and
 * asks for page 1; the reply arrives in slotRecvData, which sets what the job allows and hands the
 * rows to the base. The row menu leads into the same click handlers as the toolbar, and a double
 * click counts as the preview button; both handlers work on the checked rows. The right to cancel
 * comes with the request, the right to re-render with the page.
 */
#include "FormSubJobList_offline.h"

#include "Dialog.h"
#include "Form.h"
#include "StyledComboBox.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The picture names hold Chinese characters, so they are read as UTF-8; as Latin-1 they would name
// no resource.
QString subJobRes(const char *name)
{
    return QStringLiteral(":/resources/4.5.3/") + QString::fromUtf8(name);
}

// Rendering, queued and paused sub-jobs may be cancelled.
bool stillRuns(int status)
{
    // Status 2 gives true, status 3 false. The cancel button and its click handler share this
    // test, so what lights the button is also what gets sent.
    return status == 0 || status == 1 || status == 2;
}

} // namespace

namespace {

// A free function, because the base constructor takes the look before any member of the form
// exists; tr() is static and can be called that early.
SubJobListBase::Look_c projectLook()
{
    SubJobListBase::Look_c look;
    look.emptyText = FormSubJobList_offline::tr("空");
    look.emptyAsRow = true;
    look.pageCountLine = false;
    return look;
}

} // namespace

FormSubJobList_offline::FormSubJobList_offline(QWidget *parent)
    : SubJobListBase(projectLook(), parent)
{
    setupUi();
    // Pixel widths in the order of the model's columns. A column added to the model without a
    // width here would get 0, since missing array values are zero.
    const int widths[SubJobListModel::ColumnCount] = {34, 50, 78, 42, 90, 96, 96, 96, 96};
    setColumnWidths(widths);
    applyMayaColumns(false);
    connect(m_tableWidget, &QTableView::customContextMenuRequested, this, &FormSubJobList_offline::slotContextMenuRequested);
    connect(m_comboBoxRenderState, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &FormSubJobList_offline::slotUpdatePage);
    connect(m_pushButtonPreView, &QPushButton::clicked, this, &FormSubJobList_offline::on_m_pushButtonPreView_clicked);
    connect(m_pushButtonCancel, &QPushButton::clicked, this, &FormSubJobList_offline::on_m_pushButtonCancel_clicked);
    connect(m_pushButtonRerenderManual, &QPushButton::clicked, this,
            &FormSubJobList_offline::on_m_pushButtonRerenderManual_clicked);
    updateSelectState();
    setBtnsEnable(2, false);
    setBtnsEnable(1, false);
}

void FormSubJobList_offline::setupUi()
{
    setObjectName(QStringLiteral("FormSubJobList_offline"));
    resize(645, 376);
    setStyleSheet(QStringLiteral(
        "*{font-family:\"微软雅黑\";}"
        "QPushButton{padding-left:10px;padding-right:10px;background-color:#f3f6f9;color:#6f7d95;font-size:12px;"
        "border:1px solid #c9d2e0;border-radius:1px;}"
        "QPushButton:hover{background-color:#e9eef4;border:1px solid #c2cbda;}"
        "QPushButton:disabled{background-color:#f8f9f9;color:#b2b8c2;border:1px solid #e8eaed;}"
        "QTableView{color:#354052;font-size:12px;background:#ffffff;border:0px;}"
        "QHeaderView::section{background:#eef2f7;color:#354052;font-size:12px;border:0px;height:40px;}"
        "#m_widget_subjoblist_offline_3 QLabel{color:#6f7d95;font-size:12px;}"
        "#offlineSubJobWidget{border:1px solid #354052;border-right:0px;border-top:5px solid #354052;background:#ffffff;}"));
    auto *horizontalLayout_4 = new QHBoxLayout(this);
    horizontalLayout_4->setSpacing(0);
    horizontalLayout_4->setContentsMargins(0, 0, 0, 0);
    auto *offlineSubJobWidget = new QWidget(this);
    offlineSubJobWidget->setObjectName(QStringLiteral("offlineSubJobWidget"));
    offlineSubJobWidget->setAttribute(Qt::WA_StyledBackground);
    horizontalLayout_4->addWidget(offlineSubJobWidget);
    auto *verticalLayout = new QVBoxLayout(offlineSubJobWidget);
    verticalLayout->setContentsMargins(20, 5, 0, 1);
    verticalLayout->setSpacing(0);

    auto *toolRow = new QWidget(offlineSubJobWidget);
    toolRow->setObjectName(QStringLiteral("m_widget_subjoblist_offline_1"));
    toolRow->setFixedHeight(40);
    auto *horizontalLayout = new QHBoxLayout(toolRow);
    horizontalLayout->setSpacing(20);
    horizontalLayout->setContentsMargins(0, 0, 0, 0);
    // Pairs the address of each member with its object name, so the loop can create the button and
    // store it. The names are what button() looks up.
    const std::pair<QPushButton **, const char *> buttons[] = {{&m_pushButtonPreView, "m_pushButtonPreView"},
                                                               {&m_pushButtonCancel, "m_pushButtonCancel"},
                                                               {&m_pushButtonRerenderManual, "m_pushButtonRerenderManual"}};
    for (const auto &b : buttons) {
        auto *button = new QPushButton(toolRow);
        button->setObjectName(QLatin1String(b.second));
        button->setMinimumHeight(30);
        button->setCursor(Qt::PointingHandCursor);
        button->setIconSize(QSize(19, 19));
        horizontalLayout->addWidget(button);
        *b.first = button;
    }
    horizontalLayout->addStretch(1);
    m_labelRenderState = new QLabel(toolRow);
    m_labelRenderState->setObjectName(QStringLiteral("m_labelRenderState"));
    horizontalLayout->addWidget(m_labelRenderState);
    m_comboBoxRenderState = new StyledComboBox(toolRow);
    m_comboBoxRenderState->setObjectName(QStringLiteral("m_comboBoxRenderState"));
    m_comboBoxRenderState->setMinimumHeight(30);
    horizontalLayout->addWidget(m_comboBoxRenderState);
    // Built and never read: the project list offers no state filter.
    m_comboBoxRenderState->setCurrentIndex(0);
    m_comboBoxRenderState->hide();
    m_labelRenderState->hide();
    m_pushButtonBack->setParent(toolRow);
    horizontalLayout->addWidget(m_pushButtonBack);
    verticalLayout->addWidget(toolRow);

    auto *tableArea = new QWidget(offlineSubJobWidget);
    tableArea->setObjectName(QStringLiteral("m_widget_subjoblist_offline_2"));
    auto *horizontalLayout_3 = new QVBoxLayout(tableArea);
    horizontalLayout_3->setSpacing(0);
    horizontalLayout_3->setContentsMargins(0, 0, 0, 0);
    m_tableWidget->setParent(tableArea);
    horizontalLayout_3->addWidget(m_tableWidget);
    m_widgetSubjobSpaceTip->setParent(tableArea);
    horizontalLayout_3->addWidget(m_widgetSubjobSpaceTip, 1);
    verticalLayout->addWidget(tableArea, 1);

    m_pagingBar->setParent(offlineSubJobWidget);
    m_pagingBar->setObjectName(QStringLiteral("m_widget_subjoblist_offline_3"));
    verticalLayout->addWidget(m_pagingBar);
    retranslateUi();
}

void FormSubJobList_offline::retranslateUi()
{
    setWindowTitle(QStringLiteral("Form"));
    m_pushButtonPreView->setText(tr("实时预览"));
    m_pushButtonCancel->setText(tr("取消渲染"));
    m_pushButtonRerenderManual->setText(tr("补帧"));
    m_labelRenderState->setText(tr("渲染状态："));
    // Emptying and refilling the box changes its index; unblocked, each change would reach
    // slotUpdatePage once connected. The blocker lasts to the end of the method.
    const QSignalBlocker quiet(m_comboBoxRenderState);
    // Keeps the choice when the texts are set again: index 3 is 3 again after the refill. On the
    // first call the box is empty and gives -1, which becomes 0.
    const int index = qMax(m_comboBoxRenderState->currentIndex(), 0);
    m_comboBoxRenderState->clear();
    m_comboBoxRenderState->addItems({tr("全部"), tr("排队中"), tr("运行中"), tr("已暂停"), tr("成功"), tr("失败"), tr("已取消")});
    m_comboBoxRenderState->setCurrentIndex(index);
}

QPushButton *FormSubJobList_offline::button(const char *objectName) const
{
    return findChild<QPushButton *>(QLatin1String(objectName));
}

// button is 0 for preview, 1 for cancel and 2 for re-render, the order of the table below; other
// numbers do nothing. Each has one picture for enabled and one for disabled.
void FormSubJobList_offline::setBtnsEnable(int button, bool enabled)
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
        {m_pushButtonRerenderManual, "客户端新版界面-补帧.png", "客户端新版界面-补帧-右键.png"},
    };
    if (button < 0 || button >= int(std::size(kinds)))
        return;
    setToolButton(kinds[button].button, enabled, kinds[button].enabled, kinds[button].disabled);
}

// Preview needs exactly one checked row, with status 0, in a job that is not Maya. Cancel needs
// just one cancellable row among the checked ones: with statuses 1 and 5 checked, preview is off,
// and cancel is on if the job may be cancelled. Re-render is left alone, since it depends on the
// job and not on the rows.
void FormSubJobList_offline::updateButtons(int checkedCount, const RecvOrderSubJob_c *lastChecked)
{
    setBtnsEnable(0, checkedCount == 1 && lastChecked && lastChecked->status == 0 && !isMaya());
    bool cancel = false;
    for (int row : checkedRows()) {
        const RecvOrderSubJob_c *subJob = subJobAt(row);
        cancel = cancel || (subJob && stillRuns(subJob->status));
    }
    setBtnsEnable(1, cancel && m_bCanBeCancelled);
}

// A Maya job shows the layer column, another job the camera column. The first test compares hidden
// with isMaya, because the layer is wrong when both are equal: hidden for a Maya job, or shown for
// another.
void FormSubJobList_offline::applyMayaColumns(bool isMaya)
{
    // Set only on a change: each setting lays the header out again.
    if (m_tableWidget->isColumnHidden(SubJobListModel::ColLayer) == isMaya)
        m_tableWidget->setColumnHidden(SubJobListModel::ColLayer, !isMaya);
    if (m_tableWidget->isColumnHidden(SubJobListModel::ColCamera) != isMaya)
        m_tableWidget->setColumnHidden(SubJobListModel::ColCamera, isMaya);
}

// ---- the job shown ----------------------------------------------------------------------------

void FormSubJobList_offline::slotRecvUpdateSubJobListRequest(QString projectnum, QString ordernum, bool canbecancel)
{
    // The request doesn't say whether the job is Maya, so the switch carries the old flag on;
    // slotRecvData brings the right one with the page.
    if (ordernum != orderNum()) {
        m_strProjectNum = projectnum;
        m_bCanBeCancelled = canbecancel;
        // Nothing of the job shown before (its rows, its frame counts) stays beside the new one
        // while its first page is on its way, or when that page never comes.
        switchToOrder(ordernum, isMaya());
    }
    showRefreshing();
    // The sort of the last header click carries over to the next job.
    emit signalGetSubJobList(ordernum, 1, kPageSize, mySortColumn, mySortDesc);
}

void FormSubJobList_offline::slotRecvData(QList<RecvOrderSubJob_c> list, qint64 total, int page, int /*orderid*/,
                                          bool isMaya, QString ordernum, QString projectnum, bool canBeManualRerendered)
{
    m_strProjectNum = projectnum;
    m_bCanBeRerendered = canBeManualRerendered;
    setBtnsEnable(2, canBeManualRerendered);
    // A Maya job offers no preview.
    m_pushButtonPreView->setVisible(!isMaya);
    takePage(list, total, page, ordernum, isMaya);
}

// ---- preview ----------------------------------------------------------------------------------

void FormSubJobList_offline::on_m_pushButtonPreView_clicked()
{
    // Tested again here, because double click and menu arrive without passing the button's enabled
    // state.
    if (!isOneChecked())
        return;
    const QList<int> checked = checkedRows();
    const RecvOrderSubJob_c *subJob = checked.isEmpty() ? nullptr : subJobAt(checked.first());
    if (!subJob || subJob->status != 0 || isMaya())
        return;
    slotPreview(checked.first());
}

// A row without a sub-job changes nothing, so m_previewRow keeps the last row previewed.
void FormSubJobList_offline::slotPreview(int row)
{
    const RecvOrderSubJob_c *subJob = subJobAt(row);
    if (!subJob)
        return;
    // A copy, because a receiver of the signal may load new rows while it runs, and a pointer into
    // the old ones would dangle.
    const RecvOrderSubJob_c chosen = *subJob;
    m_previewRow = row;
    emit signalPreview(chosen.orderNum, chosen.job_id, chosen.id);
}

// Row and column are ignored: what counts is the checked row, so a double click does nothing
// unless exactly one is checked.
void FormSubJobList_offline::slotCellDoubleClicked(int /*row*/, int /*column*/)
{
    on_m_pushButtonPreView_clicked();
}

void FormSubJobList_offline::slotPreview_menu()
{
    on_m_pushButtonPreView_clicked();
}

// previewStep gives the row to go to from the last one previewed, or a negative number if there is
// none; then the preview stays where it is.
void FormSubJobList_offline::slotNextPreview()
{
    const int row = previewStep(m_previewRow, true);
    if (row >= 0)
        slotPreview(row);
}

void FormSubJobList_offline::slotPrePreview()
{
    const int row = previewStep(m_previewRow, false);
    if (row >= 0)
        slotPreview(row);
}

// ---- cancel and re-render ---------------------------------------------------------------------

void FormSubJobList_offline::on_m_pushButtonCancel_clicked()
{
    if (!m_bCanBeCancelled)
        return;
    // What the user saw checked when asked: a page arriving during the question changes nothing.
    QList<RecvOrderSubJob_c> chosen;
    // Rows that can't be cancelled are left out: with statuses 0, 2 and 4 checked, two sub-jobs
    // are kept.
    for (int row : checkedRows()) {
        const RecvOrderSubJob_c *subJob = subJobAt(row);
        if (subJob && stillRuns(subJob->status))
            chosen << *subJob;
    }
    auto *form = new Form(this);
    form->setText(tr("被取消的子任务将不再渲染。"));
    form->setBtnText(tr("确定"), tr("取消"), QString());
    Dialog dialog(form, tr("取消子任务"), this);
    // Result 0 goes on to cancel; any other result ends here with nothing sent.
    if (dialog.execDialog() != 0)
        return;
    // One signal for each sub-job, from the copies and not from the table. qAsConst stops the loop
    // from detaching the list.
    for (const RecvOrderSubJob_c &subJob : qAsConst(chosen))
        emit signalCancel(subJob.orderNum, subJob.job_id, subJob.id, QString());
}

// Works on the checked rows, which is why createRowMenu checks the clicked row before the menu
// opens.
void FormSubJobList_offline::slotCancel_menu()
{
    on_m_pushButtonCancel_clicked();
}

// Cancels one row at once, without the question of the button's handler.
void FormSubJobList_offline::slotCancel(int row)
{
    const RecvOrderSubJob_c *subJob = subJobAt(row);
    if (subJob && m_bCanBeCancelled)
        emit signalCancel(subJob->orderNum, subJob->job_id, subJob->id, QString());
}

void FormSubJobList_offline::on_m_pushButtonRerenderManual_clicked()
{
    emit signalRerenderManual(m_strProjectNum, orderNum());
}

void FormSubJobList_offline::slotRecvData_CancelSubJob(bool success, QString detail)
{
    answerCancelOutcome(success, detail);
}

void FormSubJobList_offline::slotBtnsEnter(int /*row*/)
{
}

// ---- row menu ---------------------------------------------------------------------------------

QMenu *FormSubJobList_offline::contextMenuFor(int row)
{
    // The row only decides which entries are enabled. The entries themselves act on the checked
    // rows, so the row must be checked before the menu is used.
    const RecvOrderSubJob_c *subJob = subJobAt(row);
    auto *menu = new QMenu(this);
    QAction *preview = menu->addAction(QIcon(subJobRes("客户端新版界面-4-菜单图标7.png")), tr("实时预览"), this,
                                       &FormSubJobList_offline::slotPreview_menu);
    QAction *cancel = menu->addAction(QIcon(subJobRes("客户端新版界面-4-菜单图标9.png")), tr("取消渲染"), this,
                                      &FormSubJobList_offline::slotCancel_menu);
    // Same conditions as in the preview handler. In a job that may be cancelled, status 1 greys
    // only preview and status 4 greys both entries.
    if (!subJob || subJob->status != 0 || isMaya()) {
        preview->setEnabled(false);
        preview->setIcon(QIcon(subJobRes("客户端新版界面-3-右键7.png")));
    }
    if (!subJob || subJob->status > 2 || !m_bCanBeCancelled) {
        cancel->setEnabled(false);
        cancel->setIcon(QIcon(subJobRes("客户端新版界面-3-右键9.png")));
    }
    return menu;
}

QMenu *FormSubJobList_offline::createRowMenu()
{
    // The row last pressed (a right click presses its row first), as the job list's menu does.
    const int row = currentRow();
    if (row < 0)
        return nullptr;
    checkOnly(row);
    return contextMenuFor(row);
}

void FormSubJobList_offline::slotContextMenuRequested(QPoint /*pos*/)
{
    QMenu *menu = createRowMenu();
    if (!menu)
        return;
    // exec() returns after the menu closes. The form is the menu's parent, so without
    // deleteLater() each right click would leave a menu behind until the form goes.
    menu->exec(QCursor::pos());
    menu->deleteLater();
}
