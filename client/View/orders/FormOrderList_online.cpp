/*
 * Shows one page of orders in a table, with sorting, search, a state filter and paging, and offers
 * actions on the ticked rows. It fetches nothing itself: signalRefreshOrderList or
 * signalSearchOrder goes out with the conditions, and the answer comes back through slotRecvData,
 * which fills the model. What is shown instead of rows (waiting, empty, not found, failed) is held
 * by ListStatusRow and painted by applyStatus. The tick marks in the model are the shared
 * selection: buttons, row menu and double click act on them, so a change of ticks is followed by
 * updateSelectState. A sub-job panel can open beside the table, which then narrows and keeps a
 * single current order.
 */
#include "FormOrderList_online.h"

#include "ButtonSlots.h"
#include "ClientSettings.h"
#include "FormSubJobList_online.h"
#include "HeaderViewOrder.h"
#include "LineEditPageNum.h"
#include "PagingBar.h"
#include "ListProgressDelegate.h"
#include "ListStatusRow.h"
#include "MyLineEdit.h"
#include "OrderListModel.h"
#include "Paging.h"
#include "StretchedColumn.h"
#include "WidgetAnnouncement.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QScrollBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Builds the resource path of a picture. The names hold Chinese characters, so they must be read
// as UTF-8; reading them as Latin-1 would give paths that do not exist.
QString res(const char *name)
{
    return QStringLiteral(":/resources/4.5.3/") + QString::fromUtf8(name);
}

// Button kinds of setBtnsEnable: the button's object name and its pictures when enabled / disabled.
struct ButtonPictures
{
    const char *enabled;
    const char *disabled;
};
// The index is the kind passed to setBtnsEnable, so the rows must stay in the order of its button
// array: 0 sub-jobs, 1 local folder, 2 cancel, 3 delete record, 4 refresh. Refresh has the same
// picture in both states.
const ButtonPictures kButtonPictures[] = {
    {"客户端新版界面-4-菜单图标4.png", "客户端新版界面-3-右键4.png"},
    {"客户端新版界面-4-菜单图标1-1.png", "客户端新版界面-3-右键1.png"},
    {"客户端新版界面-4-菜单图标9.png", "客户端新版界面-3-右键9.png"},
    {"客户端新版界面-4-菜单图标9-1.png", "客户端新版界面-4-右键9.png"},
    {"客户端新版界面-刷新.png", "客户端新版界面-刷新.png"},
    {"客户端新版界面-翻页1.gif", "客户端新版界面-翻页2-置灰.gif"},
    {"客户端新版界面-翻页2.gif", "客户端新版界面-翻页1-置灰.gif"},
};

// The object name is more than a label: button() finds a tool button by it, so a renamed button is
// no longer found there.
QPushButton *toolButton(QWidget *parent, const char *objectName, const QString &text)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(objectName));
    button->setFixedHeight(28);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

// The order of the steps matters: setupUi creates the widgets that the rest uses, the status row
// must exist before its signal is connected, and the model must be set before column widths are
// given.
FormOrderList_online::FormOrderList_online(QWidget *parent)
    : QWidget(parent)
    , m_paging(0, kPageSize, 1)
{
    setupUi();
    m_status = new ListStatusRow(tr("暂无任务"), this);
    // Only the time-out arrives on its own; the page paints every other state as it sets it.
    connect(m_status, &ListStatusRow::stateChanged, this, &FormOrderList_online::applyStatus);
    m_pushButtonOrderDispatch->hide();
    // Refresh and open folder do not depend on ticks, so they are enabled once here.
    // updateSelectState later switches only kinds 0, 2 and 3.
    setBtnsEnable(4, true);
    setBtnsEnable(1, true);
    m_serverDate.clear();

    m_header = new HeaderViewOrder(Qt::Horizontal, this);
    m_tableWidget->setHorizontalHeader(m_header);
    connect(m_header, &SortableHeaderView::signalHeaderClicked, this, &FormOrderList_online::slotHeaderClicked);
    connect(this, &FormOrderList_online::signalNoRows, m_header, &SortableHeaderView::slotNoRows);
    connect(m_header, &SortableHeaderView::signalSelectAll, this, &FormOrderList_online::slotSelectAll);

    m_columnLabels = QStringList{QString(), tr("任务名"), tr("订单号"), tr("上传进度"), tr("渲染状态"),
                                 tr("成功/失败/放弃/总帧数"), tr("已下载"), tr("费用"), tr("提交时间"), tr("提交人")};
    m_model = new OrderListModel(this);
    m_model->setHeaderLabels(m_columnLabels);
    // A header has sections only once its model supplies columns. Widths set before this line
    // would be ignored, and columnWidth would have no labels to measure.
    m_tableWidget->setModel(m_model);
    const int widths[] = {34, 130, 145, 90, 85, 130, 50, 85, 90, 70};
    for (int c = 0; c < OrderListModel::ColumnCount; ++c)
        m_tableWidget->setColumnWidth(c, columnWidth(c, widths[c]));
    // The name takes the room a wide window leaves; the other columns keep their widths.
    m_header->setStretchLastSection(false);
    m_nameColumn = new StretchedColumn(m_tableWidget, OrderListModel::ColName,
                                       columnWidth(OrderListModel::ColName, widths[OrderListModel::ColName]));
    // The tick column cannot be dragged to another width by the user.
    m_header->setSectionResizeMode(0, QHeaderView::Fixed);
    m_tableWidget->verticalHeader()->setDefaultSectionSize(40);
    m_tableWidget->setItemDelegateForColumn(OrderListModel::ColProgress,
                                            new ListProgressDelegate(OrderListModel::ProgressRole, 0, m_tableWidget));

    // Before the first page: no page count yet.
    m_pagingBar->setSummary(Paging_c::summary(0, kPageSize, 0));
    m_pagingBar->setBoxPage(1);
    // A page typed into the box shows the refreshing row at once; the arrows first take the sort.
    connect(m_pagingBar, &PagingBar::pageWanted, this, [this](int page, PagingBar::Source source) {
        // Both branches end in requestPage. The arrow branch paints the refreshing row itself and
        // then reads the sort direction from the header, so it passes false to keep requestPage
        // from painting a second time.
        if (source == PagingBar::Box) {
            requestPage(page, true);
            return;
        }
        showRefreshing();
        updateSortOrder();
        requestPage(page, false);
    });
    connect(m_tableWidget, &QTableView::clicked, this, [this](const QModelIndex &i) { slotCellClicked(i.row(), i.column()); });
    connect(m_tableWidget, &QTableView::entered, this, [this](const QModelIndex &i) { slotCellEnter(i.row(), i.column()); });
    connect(m_tableWidget, &QTableView::doubleClicked, this,
            [this](const QModelIndex &i) { slotCellDoubleClicked(i.row(), i.column()); });
    connect(m_tableWidget, &QTableView::customContextMenuRequested, this, &FormOrderList_online::slotContextMenuRequested);
    connect(this, &FormOrderList_online::butnClick, this, &FormOrderList_online::on_butnClick);
    connect(m_subJobList, &SubJobListBase::signalReturnToMyTask, this, &FormOrderList_online::slotReturnSortInfo);

    // Only the interval is set here; showEvent starts the timer and hideEvent stops it.
    m_refreshTimer.setInterval(kRefreshMs);
    connect(&m_refreshTimer, &QTimer::timeout, this, &FormOrderList_online::slotTimeOut);

    connect(pb_SearchBtn, &QPushButton::clicked, this, &FormOrderList_online::slotSearchOrder);
    connect(le_SearchContent, &QLineEdit::textChanged, this, &FormOrderList_online::slotSearchContentChanged);
    connect(le_SearchContent, &MyLineEdit::signalEnterPressed, this, &FormOrderList_online::slotSearchOrder);
    // The starting conditions are read from the widgets, because the change signals report later
    // edits only. Without this the first request would not be tied to what the boxes show.
    m_searchText = le_SearchContent->text();
    m_daysFilter = m_comboBoxCurrentDays->currentIndex();
    m_stateFilter = m_comboBoxOrderStatus->currentIndex();
    connect(m_comboBoxCurrentDays, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &FormOrderList_online::slotCurrentDaysChanged);
    connect(m_comboBoxOrderStatus, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &FormOrderList_online::slotOrderStatusChanged);

    m_widgetRight->hide();
    le_SearchContent->setPlaceholderText(tr("任务名/订单号"));
    le_SearchContent->setMaxLength(50);
    updateSelectState();
    // The box already stands at 0 after its entries were added, so this emits no change and starts
    // no search. The hidden box still supplies the day filter of each request through
    // m_daysFilter.
    m_comboBoxCurrentDays->setCurrentIndex(0);
    m_comboBoxCurrentDays->hide();
    m_userType = 0;
    m_searchActive = false;
    updatePageBtns();
    connectButtons(this, {
        {m_pushButtonRefresh, &FormOrderList_online::on_m_pushButtonRefresh_clicked},
        {m_pushButtonSubList, &FormOrderList_online::on_m_pushButtonSubList_clicked},
        {m_pushButtonOpenFolder, &FormOrderList_online::on_m_pushButtonOpenFolder_clicked},
        {m_pushButtonCancel, &FormOrderList_online::on_m_pushButtonCancel_clicked},
        {m_pushButtonDeleteRecord, &FormOrderList_online::on_m_pushButtonDeleteRecord_clicked},
        {m_pushButtonOrderDispatch, &FormOrderList_online::on_m_pushButtonOrderDispatch_clicked},
        {m_pushButtonTransListCover, &FormOrderList_online::on_m_pushButtonTransListCover_clicked},
    });
}

FormOrderList_online::~FormOrderList_online() = default;

// Stacks four bands: the announcement strip (44 px), the tool row (48 px), the centre, which takes
// the remaining height, and the paging row (48 px). It builds widgets and wires the strip; the
// connections of the table, search and paging are left to the constructor, which needs these
// widgets first.
void FormOrderList_online::setupUi()
{
    setObjectName(QStringLiteral("FormOrderList_online"));
    setWindowTitle(QStringLiteral("Form"));
    setStyleSheet(QStringLiteral(
        "*{font-family:\"微软雅黑\";}"
        "QPushButton{padding-left:10px;padding-right:10px;background-color:#f3f6f9;color:#6f7d95;font-size:12px;"
        "border:1px solid #c9d2e0;border-radius:1px;}"
        "QPushButton:hover{background-color:#e9eef4;border:1px solid #c2cbda;}"
        "QPushButton:disabled{background-color:#f8f9f9;color:#b2b8c2;border:1px solid #e8eaed;}"
        "QTableView{color:#354052;font-size:12px;background:#ffffff;border:0px;}"
        "QHeaderView::section{background:#eef2f7;color:#354052;font-size:12px;border:0px;height:40px;padding-left:4px;}"
        "QLabel{color:#354052;font-size:12px;}"));
    auto *verticalLayout_2 = new QVBoxLayout(this);
    verticalLayout_2->setSpacing(0);
    verticalLayout_2->setContentsMargins(0, 0, 0, 0);

    // The announcement strip, in step with the other pages' strips through the main window.
    auto *announcementBar = new QWidget(this);
    announcementBar->setObjectName(QStringLiteral("m_widgetAnnouncement"));
    announcementBar->setFixedHeight(44);
    auto *announcementLayout = new QHBoxLayout(announcementBar);
    announcementLayout->setContentsMargins(20, 0, 20, 0);
    m_announcement = new WidgetAnnouncement(announcementBar);
    announcementLayout->addWidget(m_announcement);
    announcementLayout->addStretch(1);
    // The transfer button at the strip's end, as on the other pages' strips: the tool row below
    // has no room for it beside a whole search box in the smallest window.
    m_pushButtonTransListCover = toolButton(announcementBar, "m_pushButtonTransListCover", tr("传输列表"));
    // Its name on it, and a picture that turns blue while transfers run.
    m_pushButtonTransListCover->setIcon(QIcon(res("上传中gif静图.gif")));
    m_pushButtonTransListCover->setIconSize(QSize(17, 17));
    m_pushButtonTransListCover->setToolTip(tr("传输列表"));
    announcementLayout->addWidget(m_pushButtonTransListCover);
    verticalLayout_2->addWidget(announcementBar);
    connect(this, &FormOrderList_online::signalSendAnnounceData, m_announcement, &WidgetAnnouncement::slotRecvAnnounceData);
    connect(this, &FormOrderList_online::signalShowAnnouncement, m_announcement, &WidgetAnnouncement::slotShowAnnouncement);
    connect(m_announcement, &WidgetAnnouncement::signalAnnounceTimerState, this,
            &FormOrderList_online::signalAnnounceTimerState);

    auto *widget = new QWidget(this);
    widget->setObjectName(QStringLiteral("widget"));
    widget->setFixedHeight(48);
    auto *horizontalLayout = new QHBoxLayout(widget);
    horizontalLayout->setSpacing(10);
    horizontalLayout->setContentsMargins(20, 0, 20, 0);
    m_pushButtonSubList = toolButton(widget, "m_pushButtonSubList", tr("查看子任务"));
    m_pushButtonOpenFolder = toolButton(widget, "m_pushButtonOpenFolder", tr("打开本地目录"));
    m_pushButtonOpenFolder->setIconSize(QSize(19, 19));
    m_pushButtonCancel = toolButton(widget, "m_pushButtonCancel", tr("取消渲染"));
    m_pushButtonDeleteRecord = toolButton(widget, "m_pushButtonDeleteRecord", tr("删除记录"));
    m_pushButtonRefresh = toolButton(widget, "m_pushButtonRefresh", tr("刷新"));
    m_pushButtonOrderDispatch = toolButton(widget, "m_pushButtonOrderDispatch", tr("渲染队列"));
    for (QPushButton *b : {m_pushButtonSubList, m_pushButtonOpenFolder, m_pushButtonCancel, m_pushButtonDeleteRecord,
                           m_pushButtonRefresh, m_pushButtonOrderDispatch})
        horizontalLayout->addWidget(b);
    horizontalLayout->addStretch(1);
    m_comboBoxCurrentDays = new QComboBox(widget);
    m_comboBoxCurrentDays->setObjectName(QStringLiteral("m_comboBoxCurrentDays"));
    m_comboBoxCurrentDays->addItems({tr("全部"), tr("今天"), tr("本周"), tr("本月")});
    horizontalLayout->addWidget(m_comboBoxCurrentDays);
    m_comboBoxOrderStatus = new QComboBox(widget);
    m_comboBoxOrderStatus->setObjectName(QStringLiteral("m_comboBoxOrderStatus"));
    // The index of the chosen entry is sent as the state filter, so the order of this list is part
    // of the request: 0 stands for every state, 3 for rendering. An entry inserted in the middle
    // shifts the meaning of those after it.
    m_comboBoxOrderStatus->addItems({tr("全部状态"), tr("上传中"), tr("等待渲染"), tr("渲染中"), tr("渲染完成"), tr("渲染失败"), tr("已取消")});
    m_comboBoxOrderStatus->setFixedHeight(28);
    horizontalLayout->addWidget(m_comboBoxOrderStatus);
    le_SearchContent = new MyLineEdit(widget);
    le_SearchContent->setObjectName(QStringLiteral("le_SearchContent"));
    // 160 wide where the row has room, never under 114: a row short of room takes it from the
    // box, rather than let the box run on under the button beside it, its end and caret hidden.
    le_SearchContent->setFixedHeight(28);
    le_SearchContent->setPreferredWidth(160);
    le_SearchContent->setMinimumWidth(114);
    le_SearchContent->setMaximumWidth(160);
    horizontalLayout->addWidget(le_SearchContent);
    pb_SearchBtn = toolButton(widget, "pb_SearchBtn", tr("搜索"));
    horizontalLayout->addWidget(pb_SearchBtn);
    verticalLayout_2->addWidget(widget);

    auto *centre = new QWidget(this);
    centre->setObjectName(QStringLiteral("widget_centre"));
    auto *centreLayout = new QHBoxLayout(centre);
    centreLayout->setSpacing(0);
    centreLayout->setContentsMargins(20, 0, 20, 0);
    m_widgetSpace = new QWidget(centre);
    m_widgetSpace->setObjectName(QStringLiteral("m_widgetSpace"));
    auto *spaceLayout = new QVBoxLayout(m_widgetSpace);
    spaceLayout->setSpacing(0);
    spaceLayout->setContentsMargins(0, 0, 0, 0);
    m_tableWidget = new QTableView(m_widgetSpace);
    m_tableWidget->setObjectName(QStringLiteral("m_tableWidget"));
    m_tableWidget->setFrameShape(QFrame::NoFrame);
    m_tableWidget->setShowGrid(false);
    m_tableWidget->verticalHeader()->hide();
    m_tableWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Qt's own selection is off because the ticks kept in the model are the selection of this
    // page.
    m_tableWidget->setSelectionMode(QAbstractItemView::NoSelection);
    m_tableWidget->setFocusPolicy(Qt::NoFocus);
    // The view emits entered only with mouse tracking on; without it the hover row would not
    // follow the pointer.
    m_tableWidget->setMouseTracking(true);
    m_tableWidget->setIconSize(QSize(20, 26));
    // customContextMenuRequested is emitted only under this policy, and the row menu hangs on that
    // signal.
    m_tableWidget->setContextMenuPolicy(Qt::CustomContextMenu);
    spaceLayout->addWidget(m_tableWidget);
    m_widgetSpaceTip_Parent = new QWidget(m_widgetSpace);
    m_widgetSpaceTip_Parent->setObjectName(QStringLiteral("m_widgetSpaceTip_Parent"));
    auto *tipLayout = new QVBoxLayout(m_widgetSpaceTip_Parent);
    tipLayout->addStretch(1);
    m_labelSpaceTipPic = new QLabel(m_widgetSpaceTip_Parent);
    m_labelSpaceTipPic->setObjectName(QStringLiteral("m_labelSpaceTipPic"));
    m_labelSpaceTipPic->setAlignment(Qt::AlignCenter);
    tipLayout->addWidget(m_labelSpaceTipPic);
    m_labelSpaceTip = new QLabel(m_widgetSpaceTip_Parent);
    m_labelSpaceTip->setObjectName(QStringLiteral("m_labelSpaceTip"));
    m_labelSpaceTip->setAlignment(Qt::AlignCenter);
    tipLayout->addWidget(m_labelSpaceTip);
    tipLayout->addStretch(1);
    m_widgetSpaceTip_Parent->hide();
    // The tip shares the column with the table. When it shows, showTip shrinks the table to its
    // header and the stretch gives the tip the rest of the height.
    spaceLayout->addWidget(m_widgetSpaceTip_Parent, 1);
    centreLayout->addWidget(m_widgetSpace, 1);
    m_widgetRight = new QWidget(centre);
    m_widgetRight->setObjectName(QStringLiteral("m_widgetRight"));
    auto *rightLayout = new QVBoxLayout(m_widgetRight);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    m_subJobList = new FormSubJobList_online(m_widgetRight);
    rightLayout->addWidget(m_subJobList);
    centreLayout->addWidget(m_widgetRight, 1);
    verticalLayout_2->addWidget(centre, 1);

    auto *bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("widget_bottom"));
    bottom->setFixedHeight(48);
    auto *bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->setSpacing(6);
    bottomLayout->setContentsMargins(20, 0, 20, 0);
    bottomLayout->addStretch(1);
    PagingBar::Look_c look;
    look.spacing = 6;
    look.edgeSize = QSize();
    look.edgeHeight = 28;
    look.firstText = tr("首页");
    look.lastText = tr("尾页");
    look.boxSize = QSize(40, 24);
    look.arrowsOwnStyle = true;
    m_pagingBar = new PagingBar(look, PagingBar::Rules_c(), bottom);
    bottomLayout->addWidget(m_pagingBar);
    verticalLayout_2->addWidget(bottom);
}

// ---- state of the page ----

void FormOrderList_online::setRefreshInterval(int ms)
{
    // On a running timer this takes effect at once, and the wait starts again from zero.
    m_refreshTimer.setInterval(ms);
}

// The first silent refresh comes one full interval after the page appears; showing the page asks
// for nothing by itself.
void FormOrderList_online::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_refreshTimer.start();
}

void FormOrderList_online::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_refreshTimer.stop();
}

// Goes through every button of that name instead of taking the first one found, which could belong
// to the panel. Returns null when the page has no such button.
QPushButton *FormOrderList_online::button(const char *objectName) const
{
    // The sub-job panel inside has buttons of the same names (its paging bar, its cancel button).
    for (QPushButton *candidate : findChildren<QPushButton *>(QLatin1String(objectName))) {
        if (!m_subJobList->isAncestorOf(candidate))
            return candidate;
    }
    return nullptr;
}

QString FormOrderList_online::pageSummary() const
{
    return m_pagingBar->summaryLabel()->text();
}

bool FormOrderList_online::isRefreshing() const
{
    return m_status->state() == ListStatusRow::Refreshing;
}

bool FormOrderList_online::hasNoRows() const
{
    return m_status->showsNoRows();
}

// The text row is looked at first, since in the waiting and failed states the tip carries the same
// text. isHidden tells whether the tip itself was hidden, so the answer holds even while the whole
// page is off screen.
QString FormOrderList_online::emptyText() const
{
    if (m_model->showsSpan())
        return m_model->spanText();
    return m_widgetSpaceTip_Parent->isHidden() ? QString() : m_labelSpaceTip->text();
}

QList<OrderListRow_c> FormOrderList_online::rows() const
{
    return m_model->rows();
}

QString FormOrderList_online::stateText(const OrderMsg_c &order)
{
    return OrderListModel::stateText(order);
}

// Kinds 0 to 4 are the tool buttons, 5 and 6 the previous and next arrows, which belong to the
// paging bar; other values do nothing. For example, kind 2 with false greys the cancel button and
// gives it the disabled picture of row 2 in kButtonPictures.
void FormOrderList_online::setBtnsEnable(int kind, bool enabled)
{
    if (kind == 5 || kind == 6) {
        m_pagingBar->setArrowEnabled(kind == 5 ? PagingBar::Previous : PagingBar::Next, enabled);
        return;
    }
    QPushButton *const buttons[] = {m_pushButtonSubList, m_pushButtonOpenFolder, m_pushButtonCancel, m_pushButtonDeleteRecord,
                                    m_pushButtonRefresh};
    // The range check must stay ahead of the two array accesses below.
    if (kind < 0 || kind > 4)
        return;
    buttons[kind]->setEnabled(enabled);
    buttons[kind]->setIcon(QIcon(res(enabled ? kButtonPictures[kind].enabled : kButtonPictures[kind].disabled)));
}

// Recomputes the header box and the buttons from the ticks in the model, so it has to run after
// ticks or rows change. For example, with two rows ticked, one finished and one cancellable,
// delete is enabled, while cancel and sub-jobs are off because they need exactly one tick.
void FormOrderList_online::updateSelectState()
{
    int checked = 0;
    const QList<OrderListRow_c> all = m_model->rows();
    for (const OrderListRow_c &row : all)
        checked += row.isChecked ? 1 : 0;
    m_oneChecked = checked == 1;
    // Without the second condition an empty list would show the header box ticked, as 0 equals 0.
    m_header->setChecked(checked == all.size() && checked > 0);
    setBtnsEnable(0, m_oneChecked);
    bool anyFinished = false;
    bool anyCancellable = false;
    for (const OrderListRow_c &row : all) {
        if (!row.isChecked)
            continue;
        anyFinished = anyFinished || isFinished(row.order);
        anyCancellable = anyCancellable || canBeCancelled(row.order);
    }
    setBtnsEnable(3, anyFinished);
    setBtnsEnable(2, anyCancellable && m_oneChecked);
}

// An order counts as finished at stage 7 with status 2, or with result 2 or 3 at whatever stage.
// Only such orders may lose their record.
bool FormOrderList_online::isFinished(const OrderMsg_c &order)
{
    return (order.onlineStatus == 2 && order.onlineStage == 7) || order.onlineResult == 2 || order.onlineResult == 3;
}

// A finished order can never be cancelled, but the reverse does not hold. Stage 7, status 1,
// result 1 is neither finished nor cancellable, and so is stage 6, status 2, result 1. Do not
// replace one test by the negation of the other.
bool FormOrderList_online::canBeCancelled(const OrderMsg_c &order)
{
    return order.onlineResult != 2 && order.onlineResult != 3 && order.onlineStage != 7
           && !(order.onlineStage == 6 && order.onlineStatus == 2 && order.onlineResult == 1);
}

// The widths fit the Chinese labels; an English label may need more.
int FormOrderList_online::columnWidth(int column, int width) const
{
    // In English the wider of the two wins: a column of 50 whose label needs 72 gets 72, while one
    // of 130 needing 90 keeps 130. The header must already have its model and labels for the hint
    // to mean anything.
    return ClientSettings::isEnglish() ? qMax(width, m_header->sectionSizeHint(column)) : width;
}

// The submitter column is shown for type 2 only. For the other types the first nine columns go
// back to their base widths.
void FormOrderList_online::setUserType(int type)
{
    m_userType = type;
    m_tableWidget->setColumnHidden(OrderListModel::ColSubmitter, type != 2);
    if (type == 2)
        return;
    const int widths[] = {34, 130, 145, 90, 85, 130, 50, 85, 90};
    for (int c = 0; c < 9; ++c)
        m_tableWidget->setColumnWidth(c, columnWidth(c, widths[c]));
    // The loop has just put the name column back to its base width, so it must be fitted again to
    // take the free room.
    m_nameColumn->fit();
}

// ---- the sub-job panel ----

void FormOrderList_online::showSubJobList(bool onlyRefresh)
{
    // Sub-jobs are asked for only when exactly one row is ticked; with several ticks there is no
    // single order to show.
    const QList<int> checked = checkedRows();
    if (checked.size() == 1)
        askSubJobsOf(m_model->rowAt(checked.first()).order);
    // A pure refresh leaves the panel open or closed as it is; otherwise the call works as a
    // toggle.
    if (onlyRefresh)
        return;
    if (m_subJobPanelOpen)
        hideSubJobPanel();
    else
        showSubJobPanel();
}

// The software text is compared in lower case and may contain more than the name, so "Maya2018"
// and "maya" both pass true.
void FormOrderList_online::askSubJobsOf(const OrderMsg_c &order)
{
    // The panel takes the order now, while this page shows it: none of another order's rows stay
    // under it while its page is on the way.
    m_subJobList->slotShowOrder(order.TRANS_ID, order.SOFTWARE.toLower().contains(QLatin1String("maya")));
    emit signalGetSubJobList(order.TRANS_ID);
}

// Only the name and order number stay beside the panel.
void FormOrderList_online::showSubJobPanel()
{
    m_header->setStretchLastSection(false);
    for (int c = OrderListModel::ColTransId; c <= OrderListModel::ColSubmitter; ++c)
        m_tableWidget->setColumnHidden(c, true);
    // The automatic fit is switched off before the widths are read below; left on, it could resize
    // the name column again once the table narrows.
    m_nameColumn->setEnabled(false);
    // A list that scrolls needs room for its scroll bar. With the first two columns at 34 and 130,
    // the width is 34 + 130 + 12 = 176, or 166 when nothing scrolls.
    const int scroll = m_tableWidget->verticalScrollBar()->maximum() > 0 ? 12 : 2;
    const int width = m_tableWidget->columnWidth(0) + m_tableWidget->columnWidth(1) + scroll;
    // The tip is limited together with the table, because the state can change to waiting or empty
    // while the panel is open and the tip then appears in this narrow space.
    for (QWidget *w : {static_cast<QWidget *>(m_tableWidget), m_widgetSpaceTip_Parent, m_widgetSpace})
        w->setMaximumWidth(width);
    // The panel takes the rest of the room, never the name column's.
    m_widgetSpace->setMinimumWidth(width);
    m_widgetSpaceTip_Parent->hide();
    m_widgetRight->show();
    m_subJobPanelOpen = true;
    // While the panel is open one order is current, so ticking every row from the header makes no
    // sense; slotSelectAll refuses it as well.
    m_header->setCheckBoxEnabled(false);
}

// Undoes showSubJobPanel step by step. A property changed there must be restored here, or the
// table stays narrow or short of columns after the panel closes.
void FormOrderList_online::hideSubJobPanel()
{
    m_widgetRight->hide();
    // The loop stops before the submitter column, whose visibility depends on the user type and is
    // set on its own below.
    for (int c = OrderListModel::ColTransId; c < OrderListModel::ColSubmitter; ++c)
        m_tableWidget->setColumnHidden(c, false);
    m_tableWidget->setColumnHidden(OrderListModel::ColSubmitter, m_userType != 2);
    m_widgetSpace->setMinimumWidth(0);
    for (QWidget *w : {static_cast<QWidget *>(m_tableWidget), m_widgetSpaceTip_Parent, m_widgetSpace})
        w->setMaximumWidth(100100);
    m_subJobPanelOpen = false;
    m_header->setCheckBoxEnabled(true);
    m_nameColumn->setEnabled(true);
    // The fit comes after the columns are back and the width limits are lifted, so that it works
    // with the full table.
    m_nameColumn->fit();
    // Opening the panel hid the tip whatever the state was. Painting the current state again
    // brings it back, for example when the list is empty.
    applyStatus(m_status->state());
}

// Emptying the box also empties m_searchText through textChanged, but no page is asked for.
void FormOrderList_online::clearSearchText()
{
    le_SearchContent->clear();
}

QString FormOrderList_online::getSearchText() const
{
    return le_SearchContent->text();
}

// ---- asking for a page ----

void FormOrderList_online::requestPage(int page, bool visible)
{
    if (visible)
        showRefreshing();
    // The page is stored before its answer arrives, so the timer and the refresh button already
    // ask for the new one. slotRecvData puts the number right if the answer shows another page.
    m_currentPage = page;
    m_pagingBar->setBoxPage(page);
    askForPage(page);
}

// Every page goes out with the conditions as they stand; the search text it went with tells
// the page's answer, when empty, whether nothing matched.
void FormOrderList_online::askForPage(int page)
{
    m_askedSearchText = m_searchText;
    emit signalRefreshOrderList(m_sortColumn, m_sortDesc, page, m_searchText, m_daysFilter, m_stateFilter);
}

// The flag only holds back the silent refresh in slotTimeOut; requests started by the user do not
// look at it.
void FormOrderList_online::setOnline(bool online)
{
    m_online = online;
}

// The silent refresh asks only for a list someone can see, over a link that is up.
void FormOrderList_online::slotTimeOut()
{
    if (!isVisible() || !m_online)
        return;
    // No refreshing row is shown here: the old rows and their ticks stay on screen until the
    // answer replaces them.
    askForPage(m_currentPage);
}

// The waiting state is set before the request goes out. In the other order, an answer delivered
// during the signal would be painted over by the refreshing row.
void FormOrderList_online::slotRefreshOrderList()
{
    showRefreshing();
    askForPage(m_currentPage);
}

void FormOrderList_online::on_m_pushButtonRefresh_clicked()
{
    slotRefreshOrderList();
}

// A new order: the search text goes so that the order shows, unless the user is typing into the
// box (it has the keys): the letters stay, and the page comes again as they ask.
void FormOrderList_online::slotClearQueryConditions()
{
    if (!le_SearchContent->hasFocus())
        le_SearchContent->clear();
    // When the box was cleared, textChanged has already emptied m_searchText, so this request goes
    // out without a search text.
    slotRefreshOrderList();
}

// This slot and the ones after it only hand the wish to the paging bar. The page it settles on
// arrives through pageWanted, so the request itself is made in the constructor's handler.
void FormOrderList_online::slotGetFirstPage()
{
    m_pagingBar->ask(PagingBar::First);
}

void FormOrderList_online::slotGetPreviousPage()
{
    m_pagingBar->ask(PagingBar::Previous);
}

void FormOrderList_online::slotGetNextPage()
{
    m_pagingBar->ask(PagingBar::Next);
}

void FormOrderList_online::slotGetLastPage()
{
    m_pagingBar->ask(PagingBar::Last);
}

void FormOrderList_online::slotGotoPage(int page)
{
    m_pagingBar->askBox(page);
}

// Translates a header section into the field name sent with requests: section 4 gives YW_STATUS. A
// section outside the table keeps the previous field, but the direction is still taken and the
// page asked for again. The current page number is kept.
void FormOrderList_online::slotHeaderClicked(int index, int orderby)
{
    static const struct
    {
        int section;
        const char *field;
    } kFields[] = {{1, "NAME"}, {2, "TRANS_ID"}, {4, "YW_STATUS"}, {7, "NATURE_MONEY"}, {8, "CREATE_TIME"}};
    showRefreshing();
    m_sortDesc = orderby;
    for (const auto &f : kFields) {
        if (f.section == index)
            m_sortColumn = QLatin1String(f.field);
    }
    askForPage(m_currentPage);
}

// Reads the direction back from the header, for the five sortable sections only. If section 4 was
// clicked last and its sort state is not 0, the direction becomes 1; if it was section 5, the
// direction stays as it was.
void FormOrderList_online::updateSortOrder()
{
    const int last = m_header->lastClicked();
    if (last == 1 || last == 2 || last == 4 || last == 7 || last == 8)
        m_sortDesc = m_header->sortState(last) == 0 ? 0 : 1;
}

// Uses its own signal rather than askForPage and starts at page 1, since the page shown so far may
// not exist among the matches.
void FormOrderList_online::slotSearchOrder()
{
    // From now on an empty page is reported as a search without matches, even when the text is
    // empty and only a filter was changed. deleteRecords takes the flag back.
    m_searchActive = true;
    m_searchText = le_SearchContent->text();
    showRefreshing();
    m_currentPage = 1;
    // askForPage is not involved here, so the text that went with the request has to be noted by
    // hand for fillTable.
    m_askedSearchText = m_searchText;
    emit signalSearchOrder(m_sortColumn, m_sortDesc, 1, m_searchText, m_daysFilter, m_stateFilter);
}

// Runs on each edit, not only on a started search. A silent refresh that falls in the middle of
// typing therefore already carries the letters typed so far.
void FormOrderList_online::slotSearchContentChanged(QString content)
{
    m_searchText = content;
}

// The filter is stored before the search starts, because slotSearchOrder reads the member and not
// the box. slotOrderStatusChanged relies on the same order.
void FormOrderList_online::slotCurrentDaysChanged(int currentDays)
{
    m_daysFilter = currentDays;
    slotSearchOrder();
}

void FormOrderList_online::slotOrderStatusChanged(int orderStatus)
{
    m_searchActive = true;
    m_stateFilter = orderStatus;
    slotSearchOrder();
}

// ---- receiving a page ----

void FormOrderList_online::slotRecvData(QList<OrderMsg_c> list, qlonglong total, int page, int, int, QString strDateTime)
{
    // The text row of the waiting state has to go before the model is read and filled below.
    if (m_status->waitsForPage())
        clearTable();
    // The check marks of the rows shown before the request, the text row having replaced them.
    QSet<QString> checked = m_checkedBeforeRequest;
    // Emptied once used, so ticks do not outlive the next page. An order ticked on page 1 is not
    // found on page 2, and is no longer ticked when the user returns to page 1.
    m_checkedBeforeRequest.clear();
    // After a silent refresh nothing was remembered, since the rows were never replaced; their
    // ticks come straight from the model. They are matched by TRANS_ID because an order may have
    // moved to another row.
    for (const OrderListRow_c &old : m_model->rows()) {
        if (old.isChecked)
            checked.insert(old.order.TRANS_ID);
    }
    QList<OrderListRow_c> incoming;
    incoming.reserve(list.size());
    for (const OrderMsg_c &order : list) {
        OrderListRow_c row;
        row.order = order;
        row.isChecked = checked.contains(order.TRANS_ID);
        incoming.append(row);
    }
    m_paging = Paging_c(total, kPageSize, 1);
    // A farm's page number below 1 or past the last page is shown as the page it can be.
    page = m_paging.clamp(page);
    // The page number after clamping becomes the one the next refresh asks for, so a list that has
    // shrunk does not keep asking for a page past its end.
    m_currentPage = page;
    updatePageBtns();
    m_pagingBar->showPage(m_paging, page);
    m_serverDate = strDateTime;
    m_model->setRows(incoming, m_serverDate);
    fillTable();
}

void FormOrderList_online::updatePageBtns()
{
    m_pagingBar->setPages(1, m_currentPage, m_paging.lastPage());
}

void FormOrderList_online::fillTable()
{
    // A span left over from a text row would merge the whole first order into one cell.
    m_tableWidget->clearSpans();
    const int rows = m_model->orderCount();
    emit signalNoRows(rows == 0);
    {
        // stateChanged is connected to applyStatus, so it is blocked here and the state is painted
        // once, by the explicit call below. That call also runs when the state is the same as
        // before, which the new rows need.
        const QSignalBlocker painted(m_status);
        m_status->showPage(rows, m_searchActive || !m_askedSearchText.isEmpty());
    }
    applyStatus(m_status->state());
    // Comes last, because the button states depend on the ticks of the rows just set.
    updateSelectState();
}

// The look of each state: rows; the empty tip under the header; one text row spanning the table;
// the refreshing or timed-out row, also as a tip with the refresh picture.
void FormOrderList_online::applyStatus(ListStatusRow::State state)
{
    switch (state) {
    case ListStatusRow::Rows:
        hideTip();
        break;
    case ListStatusRow::Empty:
        // The empty state has no text row, so a span and text left by the waiting state are
        // removed before the tip appears.
        m_tableWidget->clearSpans();
        m_model->setSpanText(QString());
        showTip(m_status->text(), res("spaceTip/客户端新版界面-暂无任务.png"));
        break;
    case ListStatusRow::NotFound:
        // The tip must go first: it pins the table to the height of its header, and the text row
        // would stay out of sight.
        hideTip();
        showSpanText(m_status->text());
        break;
    // These three states look alike and differ only in the text. The row is set as well as the
    // tip, although the tip covers its place, and emptyText reads the row first.
    case ListStatusRow::Refreshing:
    case ListStatusRow::TimedOut:
    case ListStatusRow::Refused:
        showSpanText(m_status->text());
        showTip(m_status->text(), res("spaceTip/客户端新版界面-刷新失败.png"));
        break;
    }
}

void FormOrderList_online::showSpanText(const QString &text)
{
    m_tableWidget->clearSpans();
    m_model->setSpanText(text);
    m_tableWidget->setSpan(0, 0, 1, OrderListModel::ColumnCount);
}

// Fixing the height sets both the minimum and the maximum height of the table, so hideTip has to
// release both.
void FormOrderList_online::showTip(const QString &text, const QString &picture)
{
    // Only the header stays visible above the tip.
    m_tableWidget->setFixedHeight(m_tableWidget->horizontalHeader()->height());
    m_labelSpaceTip->setText(text);
    m_labelSpaceTipPic->setPixmap(QPixmap(picture));
    m_widgetSpaceTip_Parent->show();
}

// Were the maximum height left in place, the table would stay as low as its header and show no
// rows.
void FormOrderList_online::hideTip()
{
    m_widgetSpaceTip_Parent->hide();
    m_tableWidget->setMinimumHeight(0);
    m_tableWidget->setMaximumHeight(QWIDGETSIZE_MAX);
}

void FormOrderList_online::showRefreshing()
{
    // The ticks are collected before the text row takes the place of the rows. The ids go into a
    // set, so a second call before the answer adds no duplicates and loses none already
    // remembered.
    for (const OrderListRow_c &row : m_model->rows()) {
        if (row.isChecked)
            m_checkedBeforeRequest.insert(row.order.TRANS_ID);
    }
    {
        const QSignalBlocker painted(m_status);
        m_status->showRefreshing();
    }
    applyStatus(m_status->state());
}

void FormOrderList_online::clearTable()
{
    m_tableWidget->clearSpans();
    m_model->setSpanText(QString());
}

// Only the id and the upload progress of the message are used; the other fields of the shown order
// stay as they are.
void FormOrderList_online::slotUpdateProgress(OrderMsg_c order)
{
    m_model->setProgress(order.TRANS_ID, order.uploadProgress);
}

// ---- checking and hovering ----

void FormOrderList_online::onRowClicked(int row)
{
    // The text row of a waiting or empty list can be clicked too and would pass as row 0, so the
    // state is checked as well as the row number.
    if (row < 0 || row >= m_model->orderCount() || m_status->state() != ListStatusRow::Rows)
        return;
    // Without the panel a click flips the row's tick. Whether other ticks survive is decided
    // earlier, in slotCellClicked.
    if (!m_subJobPanelOpen) {
        m_model->setChecked(row, !m_model->rowAt(row).isChecked);
        updateSelectState();
        return;
    }
    // The panel switches to the clicked order.
    for (int r = 0; r < m_model->orderCount(); ++r)
        m_model->setChecked(r, r == row);
    // Refreshes the header box and the buttons for the new single tick before the panel is pointed
    // at the order.
    fillTable();
    askSubJobsOf(m_model->rowAt(row).order);
}

QList<int> FormOrderList_online::checkedRows() const
{
    QList<int> checked;
    for (int row = 0; row < m_model->orderCount(); ++row) {
        if (m_model->rowAt(row).isChecked)
            checked << row;
    }
    return checked;
}

void FormOrderList_online::checkRowRange(int from, int to)
{
    if (to >= m_model->orderCount() || from == to || m_status->state() != ListStatusRow::Rows || m_subJobPanelOpen)
        return;
    // The ends may come in either order and both are included: from 5 to 2 ticks rows 2, 3, 4 and
    // 5. A negative start is raised to 0. Ticks are only added, never removed.
    for (int row = qMax(0, qMin(from, to)); row <= qMax(from, to); ++row)
        m_model->setChecked(row, true);
    updateSelectState();
}

// The cell is ignored because the first click of the pair has already run slotCellClicked. Outside
// the tick column that leaves the clicked row as the only ticked one, so its folder is opened.
void FormOrderList_online::slotCellDoubleClicked(int, int)
{
    openFolder();
}

// A progress cell names its order by id: every row of that order.
void FormOrderList_online::slotProgressClicked(int id)
{
    for (int row = 0; row < m_model->orderCount(); ++row) {
        if (m_model->rowAt(row).order.id == id)
            slotCellClicked(row, OrderListModel::ColProgress);
    }
}

void FormOrderList_online::slotProgressEnter(int id)
{
    for (int row = 0; row < m_model->orderCount(); ++row) {
        if (m_model->rowAt(row).order.id == id)
            slotCellEnter(row, OrderListModel::ColProgress);
    }
}

// A click in column 0 flips that row alone; a click elsewhere first clears the other ticks. With
// rows 1 and 3 ticked, clicking the box of row 3 leaves row 1, while clicking the name of row 3
// leaves row 3. With the panel open slotSelectAll does nothing, and onRowClicked moves the tick
// instead.
void FormOrderList_online::slotCellClicked(int row, int column)
{
    if (column != 0 || m_subJobPanelOpen) {
        m_header->setChecked(false);
        slotSelectAll(false);
    }
    onRowClicked(row);
}

void FormOrderList_online::slotCellEnter(int row, int)
{
    if (m_status->state() != ListStatusRow::Rows)
        return;
    m_model->setHoverRow(row);
}

// Does nothing while the panel is open, so the tick of the order shown there is kept.
void FormOrderList_online::slotSelectAll(bool b)
{
    if (m_status->state() != ListStatusRow::Rows || m_subJobPanelOpen)
        return;
    for (int row = 0; row < m_model->orderCount(); ++row)
        m_model->setChecked(row, b);
    updateSelectState();
}

// ---- relays and small actions ----

void FormOrderList_online::slotSendTaskArrangeEnabled(bool isBtnEnabled)
{
    m_pushButtonOrderDispatch->setEnabled(isBtnEnabled);
}

// Zero shows the resting picture, any other value the one for running transfers.
void FormOrderList_online::slotShowTransBtn(int type)
{
    m_pushButtonTransListCover->setIcon(QIcon(res(type != 0 ? "上传中gif动图.gif" : "上传中gif静图.gif")));
}

void FormOrderList_online::on_m_pushButtonTransListCover_clicked()
{
    emit signalShowTransList();
}

// The panel's wish to return to the list arrives here; its two texts are not used, and the list
// keeps its own sort.
void FormOrderList_online::slotReturnSortInfo(QString, QString)
{
    hideSubJobPanel();
}

void FormOrderList_online::on_butnClick(int, int)
{
}

// ---- the actions ----

void FormOrderList_online::on_m_pushButtonSubList_clicked()
{
    showSubJobList(false);
}

void FormOrderList_online::slotGetSubJobList_menu()
{
    showSubJobList(false);
}

void FormOrderList_online::openFolder()
{
    const QList<int> checked = checkedRows();
    // One ticked order opens its own folder; none or several open the result folder.
    if (checked.size() == 1)
        emit signalOpenOrderDir(m_model->rowAt(checked.first()).order.id);
    else
        emit signalOpenResultDir();
}

void FormOrderList_online::on_m_pushButtonOpenFolder_clicked()
{
    openFolder();
}

void FormOrderList_online::slotOpenOrderDir_menu()
{
    openFolder();
}

// Shared by the button and the row menu. It cancels nothing itself: it only asks for the charge of
// one order, and the rest follows from that signal.
void FormOrderList_online::cancelRendering()
{
    if (m_subJobPanelOpen)
        hideSubJobPanel();
    const QList<int> checked = checkedRows();
    if (checked.size() != 1)
        return;
    const OrderMsg_c order = m_model->rowAt(checked.first()).order;
    // Checked again although button and menu entry are greyed for such orders, because a refresh
    // may have changed the order since the menu was built.
    if (canBeCancelled(order))
        emit signalGetJobCancelCharge(order.TRANS_ID);
}

void FormOrderList_online::on_m_pushButtonCancel_clicked()
{
    cancelRendering();
}

void FormOrderList_online::slotChangeOrderState_menu()
{
    cancelRendering();
}

// Only finished orders lose their records; an empty choice asks nothing.
void FormOrderList_online::deleteRecords()
{
    // If the deletion empties the list, the page should then show the empty tip and not a failed
    // search. A search text sent with the request still counts as a search.
    m_searchActive = false;
    if (m_subJobPanelOpen)
        hideSubJobPanel();
    // The two lists run in parallel: entry n of one belongs to entry n of the other. With A and C
    // finished and B still rendering, all ticked, the signal carries "A,C" and the farms of A and
    // C, so an order skipped in one must be skipped in both.
    QStringList orders;
    QList<int> farms;
    for (int row : checkedRows()) {
        const OrderMsg_c &order = m_model->rowAt(row).order;
        if (!isFinished(order))
            continue;
        orders << order.TRANS_ID;
        farms << order.farmID;
    }
    if (orders.isEmpty())
        return;
    emit signalShowDelOrderRecord(orders.join(QLatin1Char(',')), farms);
}

void FormOrderList_online::on_m_pushButtonDeleteRecord_clicked()
{
    deleteRecords();
}

void FormOrderList_online::slotDeleteRecord_menu()
{
    // The menu belongs to one row, so it never deletes several records at once; that is left to
    // the button.
    if (checkedRows().size() <= 1)
        deleteRecords();
}

void FormOrderList_online::showOrderDetail()
{
    const QList<int> checked = checkedRows();
    if (checked.size() == 1)
        emit signalGetOrderDetail(m_model->rowAt(checked.first()).order.TRANS_ID);
}

void FormOrderList_online::slotGetOrderDetail_menu()
{
    showOrderDetail();
}

void FormOrderList_online::slotMoveToSkyDrive_menu()
{
    const QList<int> checked = checkedRows();
    if (checked.size() != 1)
        return;
    const OrderMsg_c &order = m_model->rowAt(checked.first()).order;
    emit signalMoveToSkyDrive(order.TRANS_ID, order.farmID);
}

void FormOrderList_online::on_m_pushButtonOrderDispatch_clicked()
{
    if (m_subJobPanelOpen)
        hideSubJobPanel();
    emit signalTaskArrangement(QString(), 0, 1, 60000);
}

// ---- the row menu ----

QMenu *FormOrderList_online::contextMenuFor(int row)
{
    // The page is the parent, so the menu lives as long as the page unless the caller deletes it,
    // as slotContextMenuRequested does.
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("orderMenu"));
    // The positions count: the code below reaches cloud results, cancel and delete as actions 1, 4
    // and 5, so a new entry in between means changing those numbers. QT_TR_NOOP only marks the
    // texts for translation; tr() translates them when the menu is built.
    const struct
    {
        const char *text;
        const char *picture;
        void (FormOrderList_online::*slot)();
    } entries[] = {
        {QT_TR_NOOP("查看子任务"), "客户端新版界面-4-菜单图标4.png", &FormOrderList_online::slotGetSubJobList_menu},
        {QT_TR_NOOP("查看云端结果"), "客户端新版界面-4-菜单图标5.png", &FormOrderList_online::slotMoveToSkyDrive_menu},
        {QT_TR_NOOP("打开本地目录"), "客户端新版界面-4-菜单图标1-1.png", &FormOrderList_online::slotOpenOrderDir_menu},
        {QT_TR_NOOP("查看任务详情"), "客户端新版界面-4-菜单图标6.png", &FormOrderList_online::slotGetOrderDetail_menu},
        {QT_TR_NOOP("取消渲染"), "客户端新版界面-4-菜单图标9.png", &FormOrderList_online::slotChangeOrderState_menu},
        {QT_TR_NOOP("删除记录"), "客户端新版界面-4-菜单图标9-1.png", &FormOrderList_online::slotDeleteRecord_menu},
    };
    QList<QAction *> actions;
    for (const auto &entry : entries)
        actions << menu->addAction(QIcon(res(entry.picture)), tr(entry.text), this, entry.slot);
    // For a row without an order the menu is returned with every entry enabled.
    if (row < 0 || row >= m_model->orderCount())
        return menu;
    const OrderMsg_c &order = m_model->rowAt(row).order;
    if (!canBeCancelled(order)) {
        actions.at(4)->setEnabled(false);
        actions.at(4)->setIcon(QIcon(res("客户端新版界面-3-右键9.png")));
    }
    // Delete follows the same rule as isFinished, and cloud results need a stage above 5 unless
    // the order is done. Stage 3, result 1 loses both entries; stage 6, result 1 loses only
    // delete; stage 5, result 3 loses only cloud results.
    if (!(order.onlineStage == 7 && order.onlineStatus == 2)) {
        if (order.onlineResult != 2 && order.onlineResult != 3) {
            actions.at(5)->setEnabled(false);
            actions.at(5)->setIcon(QIcon(res("客户端新版界面-4-右键9.png")));
        }
        if (order.onlineStage <= 5)
            actions.at(1)->setEnabled(false);
    }
    return menu;
}

void FormOrderList_online::slotContextMenuRequested(QPoint pos)
{
    // A click below the last row gives an invalid index, whose row is -1, and the check below
    // drops it.
    const int row = m_tableWidget->indexAt(pos).row();
    if (row < 0 || row >= m_model->orderCount() || m_status->state() != ListStatusRow::Rows)
        return;
    // The menu slots act on the ticked rows and know nothing of the clicked one. The other ticks
    // are therefore cleared and this row ticked first, or an entry would act on a different order.
    m_header->setChecked(false);
    slotSelectAll(false);
    onRowClicked(row);
    updateSelectState();
    QMenu *menu = contextMenuFor(row);
    // Blocks until the menu closes, while events keep running, so a new page may arrive meanwhile.
    // The greyed entries show the order as it was at opening; the slots read the ticks and states
    // afresh.
    menu->exec(QCursor::pos());
    menu->deleteLater();
}

// Passed on as a signal, which setupUi connects to the announcement strip; slotRecvAnnounceData
// works the same way.
void FormOrderList_online::slotShowAnnouncement(int showType)
{
    emit signalShowAnnouncement(showType);
}

void FormOrderList_online::slotRecvAnnounceData(QList<QString> list, QList<QString> list_Url, int total)
{
    emit signalSendAnnounceData(list, list_Url, total);
}

// Another page's strip paused or resumed: this strip follows (it does not report back).
void FormOrderList_online::slotAnnounceTimerState(bool state)
{
    m_announcement->slotAnnounceTimerState(state);
}
