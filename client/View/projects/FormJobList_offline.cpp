// The project job list: form, rows, paging, sorting, search conditions and selection.
#include "FormJobList_offline.h"

#include "CachedIcon.h"
#include "Dialog.h"
#include "Form.h"
#include "FormSubJobList_offline.h"
#include "HeaderViewOrderOffline.h"
#include "MyLineEdit.h"
#include "PagingBar.h"
#include "StyledComboBox.h"

#include <QDateEdit>
#include <QDebug>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The names are UTF-8 with Chinese characters, so they go through fromUtf8; read as Latin-1 the
// path would not match the resource.
QString jobRes(const char *name)
{
    return QStringLiteral(":/resources/4.5.3/") + QString::fromUtf8(name);
}

// Picture file names without their folder, which jobRes adds. setBtnsEnable uses one index for the
// table below and for its own array of buttons, so the rows have to stay in the order of the
// Button values.
struct JobButtonPictures
{
    const char *enabled;
    const char *disabled;
};
// By FormJobList_offline::Button (the paging arrows are the paging bar's).
const JobButtonPictures kJobButtonPictures[] = {
    {"客户端新版界面-4-菜单图标4.png", "客户端新版界面-3-右键4.png"},
    {"客户端新版界面-4-菜单图标1-1.png", "客户端新版界面-3-右键1.png"},
    {"客户端新版界面-4-菜单图标8.png", "客户端新版界面-3-右键8.png"},
    {"客户端新版界面-4-菜单图标9.png", "客户端新版界面-3-右键9.png"},
};

// The object name does two jobs: the style sheet's # rules select by it, and button() finds the
// widget by it. The tool and search rows pass an empty text, which retranslateUi fills in where
// the button has one.
QPushButton *jobToolButton(QWidget *parent, const char *objectName, const QString &text)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(objectName));
    button->setFixedHeight(28);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QDateEdit *jobDateEdit(QWidget *parent, const char *name)
{
    auto *edit = new QDateEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    edit->setCalendarPopup(true);
    return edit;
}

// The form in which dates from the date edits go into a request. slotSearchOrderList also compares
// this text with the end date it is given, so a change of format here has to be made by its sender
// too.
QString jobDayText(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

// Set on the page, so it reaches the child widgets as well. The # rules are more specific than the
// general QPushButton rule and override it for single buttons. The 29px of right padding keep the
// filter button's text clear of the arrow picture drawn there.
const char *const kJobListStyle =
    "*{font-family:\"微软雅黑\";font-size:12px;}"
    "QPushButton{padding-left:10px;padding-right:10px;background-color:#f3f6f9;color:#6f7d95;"
    "border:1px solid #c9d2e0;border-radius:1px;}"
    "QPushButton:hover{background-color:#e9eef4;border:1px solid #c2cbda;}"
    "QPushButton:disabled{background-color:#f8f9f9;color:#b2b8c2;border:1px solid #e8eaed;}"
    "#m_pushButtonPrePage,#m_pushButtonNextPage{background:transparent;border:0px;padding:0px;}"
    "#m_pushButtonRefresh{padding:0px;background-repeat:no-repeat;background-position:center;}"
    "#m_widget_joblist_PageInfo QLabel{color:#6f7d95;}"
    "#m_lineEditPageIndex{border:1px solid #6f7d95;border-radius:2px;background:transparent;color:#6f7d95;}"
    "#m_widget_joblist_2{background:transparent;border:1px solid rgb(216,229,243);}"
    "#m_pushButtonSearchOrders{background-image:url(:/resources/4.5.3/客户端新版界面-三角下拉.png);"
    "background-position:right;background-repeat:no-repeat;padding-right:29px;}"
    "QTableView{color:#354052;background:#ffffff;border:0px;}"
    "QHeaderView::section{background:#eef2f7;color:#354052;border:0px;height:40px;padding-left:4px;}"
    "QLabel{color:#354052;}";

} // namespace

// The order matters. setupUi makes the widgets, and setupTable the header and the model that
// updateSelectState reads. The combo boxes are filled in setupUi, before their signals are
// connected, so filling them asks for no list. The clear step comes after the connections of the
// edits because it relies on their slots to empty the stored conditions.
FormJobList_offline::FormJobList_offline(QWidget *parent)
    : AnnouncementPage(parent)
    , m_today([] { return QDate::currentDate(); })
{
    setupUi();
    m_status = new ListStatusRow(tr("空"), this);
    // Only the time-out arrives on its own; every other state is painted where it is set.
    connect(m_status, &ListStatusRow::stateChanged, this, &FormJobList_offline::applyStatus);
    m_pushButtonOrderDispatch->hide();
    m_pushButtonBack->hide();
    setBtnsEnable(BtnOpenFolder, true);

    setupTable();
    // From the start as a list with nothing ticked leaves them: greyed, with their pictures. A
    // picture widens its button, so the first list would otherwise move the row under the pointer.
    updateSelectState();
    connect(m_pushButtonRefresh, &QPushButton::clicked, this, &FormJobList_offline::slotRefreshOrderList);
    connect(m_comboBoxRenderState, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int index) { on_typeChanged(m_comboBoxRenderState->itemText(index)); });
    connect(m_tableWidget, &QWidget::customContextMenuRequested, this, &FormJobList_offline::slotContextMenuRequested);

    m_pagingBar->setSummary(Paging_c::summary(0, kPageSize, 0));
    // The paging bar only says which page is wanted; requestPage sends the request. The true marks
    // it as the user's own, which lets an empty page fall back to page 1 once more.
    connect(m_pagingBar, &PagingBar::pageWanted, this, [this](int page) { requestPage(page, true); });
    connect(m_tableWidget, &QTableView::clicked, this, [this](const QModelIndex &i) { slotCellClicked(i.row(), i.column()); });
    connect(m_tableWidget, &QTableView::doubleClicked, this,
            [this](const QModelIndex &i) { slotCellDoubleClicked(i.row(), i.column()); });
    connect(m_tableWidget, &QTableView::entered, this, [this](const QModelIndex &i) { slotCellEnter(i.row(), i.column()); });
    m_nState = m_comboBoxRenderState->currentIndex();
    connect(m_comboBoxRenderState, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &FormJobList_offline::slotStateChanged);

    m_widgetRight->hide();
    m_comboBoxBatch->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_lineEditSearchContent->setMaxLength(50);
    m_lineEditCommitPerson->setMaxLength(50);
    connect(m_lineEditSearchContent, &MyLineEdit::signalEnterPressed, this, &FormJobList_offline::on_m_pushButtonSearch_clicked);
    connect(m_lineEditCommitPerson, &MyLineEdit::signalEnterPressed, this, &FormJobList_offline::on_m_pushButtonSearch_clicked);

    connect(m_widgetRight, &FormSubJobList_offline::signalReturnToMyTask, this,
            &FormJobList_offline::slotReturnOfflineSubTaskSortInfo);
    connect(m_widgetRight, &FormSubJobList_offline::signalRerenderManual, this, &FormJobList_offline::signalRerenderManual);
    connect(this, &FormJobList_offline::signalRefreshSubJobList, m_widgetRight, &FormSubJobList_offline::slotUpdatePage);
    // The edits only store their text or date as a condition, which goes out with the next
    // request, whatever causes it. The batch box differs: once a project is set, its slot asks for
    // the list at once.
    connect(m_lineEditSearchContent, &QLineEdit::textChanged, this, &FormJobList_offline::slotSearchContentChanged);
    connect(m_lineEditCommitPerson, &QLineEdit::textChanged, this, &FormJobList_offline::slotCommitPersonChanged);
    connect(m_dateEditCommitTime_Start, &QDateEdit::dateChanged, this, &FormJobList_offline::slotCommitTimeStartChanged);
    connect(m_dateEditCommitTime_End, &QDateEdit::dateChanged, this, &FormJobList_offline::slotCommitTimeEndChanged);
    connect(m_comboBoxBatch, &QComboBox::currentTextChanged, this, &FormJobList_offline::slotBatchChanged);

    // Nobody listens yet: the conditions get their start values and the refreshing row shows
    // until the main window opens the page for a project.
    on_m_pushButtonClean_clicked();

    m_comboBoxBatch->hide();
    label->hide();
    m_comboBoxRenderState->hide();
    m_widget_joblist_2->hide();
    m_pushButtonRefresh->setStyleSheet(QStringLiteral("background-image:url(%1)").arg(jobRes("客户端新版界面-刷新.png")));
    // The buttons' slots by their names (the detail slot has no button: the menu reaches it).
    const std::pair<QPushButton *, void (FormJobList_offline::*)()> named[] = {
        {m_pushButtonSubList, &FormJobList_offline::on_m_pushButtonSubList_clicked},
        {m_pushButtonCancel, &FormJobList_offline::on_m_pushButtonCancel_clicked},
        {m_pushButtonOpenFolder, &FormJobList_offline::on_m_pushButtonOpenFolder_clicked},
        {m_pushButtonOrderDispatch, &FormJobList_offline::on_m_pushButtonOrderDispatch_clicked},
        {m_pushButtonRerenderAuto, &FormJobList_offline::on_m_pushButtonRerenderAuto_clicked},
        {m_pushButtonBack, &FormJobList_offline::on_m_pushButtonBack_clicked},
        {m_pushButtonSearch, &FormJobList_offline::on_m_pushButtonSearch_clicked},
        {m_pushButtonClean, &FormJobList_offline::on_m_pushButtonClean_clicked},
        {m_pushButtonSearchOrders, &FormJobList_offline::on_m_pushButtonSearchOrders_clicked},
    };
    for (const auto &pair : named)
        connect(pair.first, &QPushButton::clicked, this, pair.second);
}

FormJobList_offline::~FormJobList_offline() = default;

// The function must be callable, as followToday calls it without a check. A new clock does not
// alter the end date shown until followToday runs next.
void FormJobList_offline::setClock(std::function<QDate()> today)
{
    m_today = std::move(today);
}

// Stores the names and sends nothing. An empty project number keeps slotBatchChanged from asking
// for a list, which matters when the batch box changes before a project is open. slotRecvData
// later overwrites the number with that of the reply.
void FormJobList_offline::setProject(const QString &projectNum, const QString &projectName)
{
    m_strProjectNum = projectNum;
    m_strProjectName = projectName;
}

void FormJobList_offline::setProjectLimits(int maxNode, int maxOrMaya)
{
    m_nMaxNode = maxNode;
    m_nMaxOrMaya = maxOrMaya;
}

bool FormJobList_offline::taskArrangeEnabled() const
{
    return m_bTaskArrangeEnabled;
}

void FormJobList_offline::setSubJobListInfo(const QString &text)
{
    m_widgetRight->setInfoText(text);
}

QString FormJobList_offline::pageSummary() const
{
    return m_pagingBar->summaryLabel()->text();
}

// Searches all descendants by object name and returns null when no push button has it, so the
// caller has to check unless the name is known to exist.
QPushButton *FormJobList_offline::button(const char *objectName) const
{
    return findChild<QPushButton *>(QLatin1String(objectName));
}

// ---- the form -------------------------------------------------------------------------------

void FormJobList_offline::setupUi()
{
    setObjectName(QStringLiteral("FormJobList_offline"));
    resize(921, 344);
    setStyleSheet(QString::fromUtf8(kJobListStyle));
    auto *widget_joblist = new QWidget(this);
    widget_joblist->setObjectName(QStringLiteral("widget_joblist"));
    auto *verticalLayout_2 = new QVBoxLayout(widget_joblist);
    verticalLayout_2->setSpacing(0);
    verticalLayout_2->setContentsMargins(0, 0, 0, 0);

    // The rule above the tool row, built and hidden.
    auto *m_widget_joblist_line = new QWidget(widget_joblist);
    m_widget_joblist_line->setObjectName(QStringLiteral("m_widget_joblist_line"));
    auto *horizontalLayout_14 = new QHBoxLayout(m_widget_joblist_line);
    horizontalLayout_14->setSpacing(0);
    horizontalLayout_14->setContentsMargins(0, 0, 0, 0);
    auto *line = new QFrame(m_widget_joblist_line);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    horizontalLayout_14->addWidget(line);
    verticalLayout_2->addWidget(m_widget_joblist_line);
    line->hide();

    auto *m_widget_joblist_1 = new QWidget(widget_joblist);
    m_widget_joblist_1->setObjectName(QStringLiteral("m_widget_joblist_1"));
    setupToolRow(m_widget_joblist_1);
    verticalLayout_2->addWidget(m_widget_joblist_1);

    m_widget_joblist_2 = new QWidget(widget_joblist);
    m_widget_joblist_2->setObjectName(QStringLiteral("m_widget_joblist_2"));
    setupSearchRow(m_widget_joblist_2);
    verticalLayout_2->addWidget(m_widget_joblist_2);

    auto *m_widget_joblist_3 = new QWidget(widget_joblist);
    m_widget_joblist_3->setObjectName(QStringLiteral("m_widget_joblist_3"));
    auto *horizontalLayout_3 = new QHBoxLayout(m_widget_joblist_3);
    horizontalLayout_3->setSpacing(0);
    horizontalLayout_3->setContentsMargins(20, 0, 20, 0);
    m_tableWidget = new QTableView(m_widget_joblist_3);
    m_tableWidget->setObjectName(QStringLiteral("m_tableWidget"));
    horizontalLayout_3->addWidget(m_tableWidget);
    m_widgetRight = new FormSubJobList_offline(m_widget_joblist_3);
    m_widgetRight->setObjectName(QStringLiteral("m_widgetRight"));
    m_widgetRight->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    horizontalLayout_3->addWidget(m_widgetRight);
    verticalLayout_2->addWidget(m_widget_joblist_3, 1);

    auto *m_widget_joblist_PageInfo = new QWidget(widget_joblist);
    m_widget_joblist_PageInfo->setObjectName(QStringLiteral("m_widget_joblist_PageInfo"));
    setupPagingRow(m_widget_joblist_PageInfo);
    verticalLayout_2->addWidget(m_widget_joblist_PageInfo);
    body()->addWidget(widget_joblist, 1);
    retranslateUi();
}

void FormJobList_offline::retranslateUi()
{
    setWindowTitle(QStringLiteral("Form"));
    m_pushButtonSubList->setText(tr("查看子任务"));
    m_pushButtonOpenFolder->setText(tr("打开本地目录"));
    m_pushButtonRerenderAuto->setText(tr("一键重渲"));
    m_pushButtonCancel->setText(tr("取消渲染"));
    m_pushButtonBack->setText(tr("返回"));
    m_pushButtonOrderDispatch->setText(tr("订单调度"));
    label->setText(tr("任务状态："));
    m_pushButtonSearchOrders->setText(tr("筛选"));
    label_tijiaoren->setText(tr("提交人："));
    label_tijiaoshijian->setText(tr("提交时间："));
    label_tijiaoshijian_zhi->setText(tr("至"));
    m_pushButtonSearch->setText(tr("搜索"));
    m_pushButtonClean->setText(tr("清空"));
    // A combo box is cleared and filled again; its choice stays.
    const struct
    {
        StyledComboBox *box;
        QStringList items;
    } boxes[] = {{m_comboBoxBatch, {tr("全部")}},
                 {m_comboBoxRenderState, {tr("全部"), tr("待渲染"), tr("渲染中"), tr("渲染成功"), tr("失败/异常"), tr("已取消")}},
                 {m_comboBoxSearchType, {tr("任务单号"), tr("任务名称")}}};
    for (const auto &b : boxes) {
        // Without the blocker, clearing and refilling would run slotStateChanged and
        // slotBatchChanged, and setting the texts again would send list requests of its own.
        const QSignalBlocker quiet(b.box);
        const int index = qMax(b.box->currentIndex(), 0);
        b.box->clear();
        b.box->addItems(b.items);
        b.box->setCurrentIndex(qMin(index, b.box->count() - 1));
    }
}

void FormJobList_offline::setupToolRow(QWidget *row)
{
    row->setFixedHeight(40);
    auto *horizontalLayout = new QHBoxLayout(row);
    horizontalLayout->setSpacing(10);
    horizontalLayout->setContentsMargins(20, 0, 20, 0);
    m_pushButtonSubList = jobToolButton(row, "m_pushButtonSubList", QString());
    m_pushButtonOpenFolder = jobToolButton(row, "m_pushButtonOpenFolder", QString());
    m_pushButtonOpenFolder->setLayoutDirection(Qt::LeftToRight);
    m_pushButtonRerenderAuto = jobToolButton(row, "m_pushButtonRerenderAuto", QString());
    m_pushButtonCancel = jobToolButton(row, "m_pushButtonCancel", QString());
    m_pushButtonRefresh = jobToolButton(row, "m_pushButtonRefresh", QString());
    m_pushButtonRefresh->setMinimumSize(22, 16);
    m_pushButtonRefresh->setMaximumSize(35, 28);
    for (QPushButton *b : {m_pushButtonSubList, m_pushButtonOpenFolder, m_pushButtonRerenderAuto, m_pushButtonCancel,
                           m_pushButtonRefresh})
        horizontalLayout->addWidget(b);
    horizontalLayout->addStretch(1);
    m_pushButtonBack = jobToolButton(row, "m_pushButtonBack", QString());
    m_pushButtonBack->setIconSize(QSize(19, 19));
    m_pushButtonOrderDispatch = jobToolButton(row, "m_pushButtonOrderDispatch", QString());
    horizontalLayout->addWidget(m_pushButtonBack);
    horizontalLayout->addWidget(m_pushButtonOrderDispatch);
    m_comboBoxBatch = new StyledComboBox(row);
    m_comboBoxBatch->setObjectName(QStringLiteral("m_comboBoxBatch"));
    horizontalLayout->addWidget(m_comboBoxBatch);
    label = new QLabel(row);
    label->setObjectName(QStringLiteral("label"));
    horizontalLayout->addWidget(label);
    m_comboBoxRenderState = new StyledComboBox(row);
    m_comboBoxRenderState->setObjectName(QStringLiteral("m_comboBoxRenderState"));
    horizontalLayout->addWidget(m_comboBoxRenderState);
    m_pushButtonSearchOrders = jobToolButton(row, "m_pushButtonSearchOrders", QString());
    m_pushButtonSearchOrders->setMinimumSize(66, 24);
    horizontalLayout->addWidget(m_pushButtonSearchOrders);
}

void FormJobList_offline::setupSearchRow(QWidget *row)
{
    auto *horizontalLayout_11 = new QHBoxLayout(row);
    m_comboBoxSearchType = new StyledComboBox(row);
    m_comboBoxSearchType->setObjectName(QStringLiteral("m_comboBoxSearchType"));
    m_lineEditSearchContent = new MyLineEdit(row);
    m_lineEditSearchContent->setObjectName(QStringLiteral("m_lineEditSearchContent"));
    label_tijiaoren = new QLabel(row);
    label_tijiaoren->setObjectName(QStringLiteral("label_tijiaoren"));
    m_lineEditCommitPerson = new MyLineEdit(row);
    m_lineEditCommitPerson->setObjectName(QStringLiteral("m_lineEditCommitPerson"));
    label_tijiaoshijian = new QLabel(row);
    label_tijiaoshijian->setObjectName(QStringLiteral("label_tijiaoshijian"));
    m_dateEditCommitTime_Start = jobDateEdit(row, "m_dateEditCommitTime_Start");
    label_tijiaoshijian_zhi = new QLabel(row);
    label_tijiaoshijian_zhi->setObjectName(QStringLiteral("label_tijiaoshijian_zhi"));
    m_dateEditCommitTime_End = jobDateEdit(row, "m_dateEditCommitTime_End");
    m_pushButtonSearch = jobToolButton(row, "m_pushButtonSearch", QString());
    m_pushButtonClean = jobToolButton(row, "m_pushButtonClean", QString());
    for (QPushButton *b : {m_pushButtonSearch, m_pushButtonClean})
        b->setFixedSize(50, 24);
    for (QWidget *w : std::initializer_list<QWidget *>{m_comboBoxSearchType, m_lineEditSearchContent, label_tijiaoren,
                                                      m_lineEditCommitPerson, label_tijiaoshijian,
                                                      m_dateEditCommitTime_Start, label_tijiaoshijian_zhi,
                                                      m_dateEditCommitTime_End, m_pushButtonSearch, m_pushButtonClean})
        horizontalLayout_11->addWidget(w);
}

// The bottom row: the transfer button and the ticker, then the paging controls at the right.
void FormJobList_offline::setupPagingRow(QWidget *row)
{
    auto *horizontalLayout_2 = new QHBoxLayout(row);
    horizontalLayout_2->setSpacing(0);
    horizontalLayout_2->setContentsMargins(0, 0, 20, 0);
    placeInRow(row, horizontalLayout_2);
    horizontalLayout_2->addStretch(1);
    m_pagingBar = new PagingBar(row);
    horizontalLayout_2->addWidget(m_pagingBar);
}

void FormJobList_offline::setupTable()
{
    m_header = new HeaderViewOrderOffline(Qt::Horizontal, m_tableWidget);
    // The header goes in before the model and the model before the widths: sizes and resize modes
    // can be set only for sections that exist, and the sections come from the model's columns.
    m_tableWidget->setHorizontalHeader(m_header);
    connect(m_header, &SortableHeaderView::signalHeaderClicked, this, &FormJobList_offline::slotHeaderClicked);
    connect(m_header, &SortableHeaderView::signalSelectAll, this, &FormJobList_offline::slotSelectAll);
    connect(this, &FormJobList_offline::signalNoRows, m_header, &SortableHeaderView::slotNoRows);

    m_listHeader = QStringList{QString(), tr("订单号"), tr("任务名称"), tr("所属批次"), tr("任务状态"),
                               tr("成功/失败/取消/总帧数"), tr("已下载"), tr("提交人"), tr("提交时间")};
    m_model = new OfflineJobListModel(this);
    m_model->setHeaderLabels(m_listHeader);
    m_tableWidget->setModel(m_model);
    // Never narrower than its header's text (the English texts are longer).
    const int widths[] = {34, 150, 82, 94, 92, 160, 74, 52, 106};
    for (int c = 0; c < ColumnCount; ++c)
        m_tableWidget->setColumnWidth(c, qMax(widths[c], c == ColCheck ? 0 : m_header->sectionSizeHint(c)));
    m_header->setSectionResizeMode(ColCheck, QHeaderView::Fixed);
    m_header->setStretchLastSection(true);
    m_tableWidget->setFrameShape(QFrame::NoFrame);
    m_tableWidget->setShowGrid(false);
    m_tableWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The view's own selection is off because the check marks in the model are the selection here;
    // clicks reach them through slotCellClicked.
    m_tableWidget->setSelectionMode(QAbstractItemView::NoSelection);
    m_tableWidget->setFocusPolicy(Qt::NoFocus);
    // Without mouse tracking the view would emit entered only while a mouse button is held, and
    // the hover row would not follow the pointer.
    m_tableWidget->setMouseTracking(true);
    m_tableWidget->verticalHeader()->hide();
    m_tableWidget->verticalHeader()->setDefaultSectionSize(40);
    m_tableWidget->setIconSize(QSize(20, 26));
    m_tableWidget->setContextMenuPolicy(Qt::CustomContextMenu);
    // Narrow columns cut their text with an ellipsis instead of a second line.
    m_tableWidget->setWordWrap(false);
    m_tableWidget->setTextElideMode(Qt::ElideRight);
}

// ---- requests -------------------------------------------------------------------------------

void FormJobList_offline::showSpanText(const QString &text)
{
    // A message takes the first row across the whole width. The span of an earlier message is
    // removed first, as the new one would otherwise overlap it.
    m_tableWidget->clearSpans();
    m_model->setSpanText(text);
    m_tableWidget->setSpan(0, 0, 1, ColumnCount);
}

void FormJobList_offline::showRefreshing()
{
    // From here until a reply is shown the state is not Rows, so hovering, clicking and select-all
    // return at once and cannot act on jobs that are no longer on show. The text is read after the
    // state is set, because it depends on it.
    m_status->showRefreshing();
    showSpanText(m_status->text());
}

// The time-out turns the refreshing row into its error text.
void FormJobList_offline::applyStatus(ListStatusRow::State state)
{
    if (state == ListStatusRow::TimedOut)
        showSpanText(m_status->text());
}

// An untouched end date is today's, also after midnight, so what is shown is what is sent.
void FormJobList_offline::followToday()
{
    if (m_endDatePicked)
        return;
    // setDate can run slotCommitTimeEndChanged, which without this flag would take the change for
    // a pick by the user and stop the date from following the day.
    m_settingEndDate = true;
    m_dateEditCommitTime_End->setDate(m_today());
    m_settingEndDate = false;
    // Set here as well because dateChanged is not emitted when the date stays the same, while the
    // stored text may have come from slotSearchOrderList.
    m_strCommitTimeEnd = jobDayText(m_dateEditCommitTime_End->date());
}

void FormJobList_offline::requestList()
{
    followToday();
    // The arguments hold neither the page nor the job state; query() has a place for both. Callers
    // that change m_nCurPage or m_nState do so before coming here, so that the members are current
    // while the signal is handled.
    emit signalRefreshOrderList(m_strProjectNum, m_strSortColumn, m_strSortDesc, m_nProState, m_strOrderNumSearch,
                                m_strOrderNameSearch, m_strCommitPersonSearch, m_strBatchSearch, m_strCommitTimeStart,
                                m_strCommitTimeEnd);
}

// newQuery: the user asked (not the page's own fall-back to page 1 after an empty page).
void FormJobList_offline::requestPage(int page, bool newQuery)
{
    // The fall-back passes false and so leaves the flag set; cleared for it too, the flag would
    // let empty replies ask for page 1 again and again.
    if (newQuery)
        m_bAskedFirstPage = false;
    showRefreshing();
    m_pagingBar->setBoxPage(page);
    m_nCurPage = page;
    requestList();
}

// Unlike requestPage, this leaves m_nCurPage and the page box as they are. It counts as a new
// query, so an empty page may fall back to page 1 again.
void FormJobList_offline::slotRefreshOrderList()
{
    m_bAskedFirstPage = false;
    showRefreshing();
    requestList();
}

void FormJobList_offline::slotJobListRefused(QString detail)
{
    // A refusal ends the hold just as a reply does, or the clear button would go on resetting the
    // conditions without a request.
    m_bHoldRefresh = false;
    m_status->showRefused(detail);
    showSpanText(m_status->text());
}

// This slot and the other paging slots below send no request themselves; requestPage runs when the
// bar emits pageWanted.
void FormJobList_offline::slotGetFirstPage()
{
    m_pagingBar->ask(PagingBar::First);
}

void FormJobList_offline::slotGetPreviousPage()
{
    m_pagingBar->ask(PagingBar::Previous);
}

void FormJobList_offline::slotGetNextPage()
{
    m_pagingBar->ask(PagingBar::Next);
}

void FormJobList_offline::slotGetLastPage()
{
    m_pagingBar->ask(PagingBar::Last);
}

void FormJobList_offline::slotGotoPage(int page)
{
    m_pagingBar->askBox(page);
}

void FormJobList_offline::slotStateChanged(int state)
{
    m_nState = state;
    slotRefreshOrderList();
}

// An orderby of 0 gives "asc", any other value "desc". A column without a sort field keeps the
// earlier sort column, but the direction is still taken over and the list asked for again.
void FormJobList_offline::slotHeaderClicked(int index, int orderby)
{
    m_strSortDesc = orderby != 0 ? QStringLiteral("desc") : QStringLiteral("asc");
    const QString field = OfflineJobListModel::sortField(index);
    if (!field.isEmpty())
        m_strSortColumn = field;
    slotRefreshOrderList();
    m_strLastSortColumn = m_strSortColumn;
    m_strLastSortDesc = m_strSortDesc;
}

// ---- search conditions ----------------------------------------------------------------------

void FormJobList_offline::slotSearchOrderList(QString ordernum, QString ordername, QString batch, QString startTime,
                                              QString endTime, int state)
{
    m_strOrderNumSearch = ordernum;
    m_strOrderNameSearch = ordername;
    m_strBatchSearch = batch;
    m_strCommitTimeStart = startTime;
    m_strCommitTimeEnd = endTime;
    // The panel sends today's date for an end date nobody picked: that one keeps following the day
    // (past midnight a refresh or a page must not send yesterday); a date picked there stays.
    // This page's own date edit stays as it is.
    m_endDatePicked = endTime != jobDayText(m_today());
    m_nState = state;
    slotRefreshOrderList();
}

void FormJobList_offline::slotSearchContentChanged(QString searchContent)
{
    // Number and name exclude each other: text typed with the type at 0 searches by number and
    // empties the name, at 1 the other way round. Left in place, the other condition would go on
    // narrowing the list.
    if (m_comboBoxSearchType->currentIndex() == 0) {
        m_strOrderNumSearch = searchContent;
        m_strOrderNameSearch.clear();
    } else if (m_comboBoxSearchType->currentIndex() == 1) {
        m_strOrderNumSearch.clear();
        m_strOrderNameSearch = searchContent;
    }
}

void FormJobList_offline::slotCommitPersonChanged(QString commitPerson)
{
    m_strCommitPersonSearch = commitPerson;
}

void FormJobList_offline::slotCommitTimeStartChanged(QDate date)
{
    m_strCommitTimeStart = jobDayText(date);
}

void FormJobList_offline::slotCommitTimeEndChanged(QDate date)
{
    m_strCommitTimeEnd = jobDayText(date);
    if (!m_settingEndDate)
        m_endDatePicked = true;
}

void FormJobList_offline::slotBatchChanged(QString batch)
{
    // Index 0 is the entry for all batches, so it is stored as an empty condition and not as its
    // text.
    if (m_comboBoxBatch->currentIndex() != 0)
        m_strBatchSearch = batch;
    else
        m_strBatchSearch.clear();
    // clear() in slotGetProjectBatch changes the current text while the box has no items, and that
    // must not send a request. Qt then chooses the first item added, and this second change sends
    // one if a project is set.
    if (m_comboBoxBatch->count() > 0 && !m_strProjectNum.isEmpty())
        slotRefreshOrderList();
}

void FormJobList_offline::on_m_pushButtonSearch_clicked()
{
    slotRefreshOrderList();
}

void FormJobList_offline::on_m_pushButtonClean_clicked()
{
    // Cleared by hand because an edit that is already empty emits no textChanged on clear(), while
    // slotSearchOrderList can have set these conditions without touching the edits.
    m_strOrderNumSearch.clear();
    m_strOrderNameSearch.clear();
    m_strBatchSearch.clear();
    m_lineEditSearchContent->clear();
    m_lineEditCommitPerson->clear();
    m_dateEditCommitTime_Start->setDate(QDate(2015, 1, 1));
    // Called directly because setDate is silent when the edit already shows this date, although
    // slotSearchOrderList may have stored another start.
    slotCommitTimeStartChanged(m_dateEditCommitTime_Start->date());
    // Has to come before followToday, which returns at once while a picked date is held.
    m_endDatePicked = false;
    followToday();
    // During a hold the conditions are reset without a request; slotRecvData and
    // slotJobListRefused end it.
    if (!m_bHoldRefresh)
        slotRefreshOrderList();
}

void FormJobList_offline::slotGetProjectBatch(QList<RecvProjectBatch_c> list, bool /*isWinLoad*/)
{
    // Refilling puts the choice back to the first entry, and with it the batch condition. Because
    // of that extra entry, box index i stands for list item i - 1.
    m_comboBoxBatch->clear();
    m_comboBoxBatch->addItem(tr("全部"));
    for (const RecvProjectBatch_c &batch : list)
        m_comboBoxBatch->addItem(batch.name);
    m_listBatch = list;
}

void FormJobList_offline::on_typeChanged(QString comboText)
{
    qDebug() << comboText;
}

// ---- a list reply ---------------------------------------------------------------------------

void FormJobList_offline::slotRecvData(int prostate, QString projectnum, QList<OrderMsg_c> list, qint64 total,
                                       int page, int /*column*/, int /*sort*/, int usertype, qint64 userid)
{
    // Page 5, say, may have emptied since it was last shown. Its empty reply is not painted but
    // leads to one request for page 1. Should the next reply be empty too and name a page other
    // than 1, the flag is already set and the empty list is shown. The next refresh or page the
    // user asks for clears the flag.
    if (list.isEmpty() && page != 1 && !m_bAskedFirstPage) {
        // Once per query: a farm that answers page 1 with another page must not start a loop.
        m_bAskedFirstPage = true;
        requestPage(1, false);
        return;
    }
    m_bHoldRefresh = false;
    m_strProjectNum = projectnum;
    m_nProState = prostate;
    // Taken over before fillTable, since updateSelectState uses the user type and id to judge
    // which ticked jobs may be cancelled.
    m_nUserType = usertype;
    m_llUserId = userid;

    // A job keeps its check mark by its order number (of several held rows of one number the last
    // decides): one lookup a row, as a page may hold a hundred thousand jobs.
    QHash<QString, bool> marks;
    for (const OrderListRow_c &old : rows()) {
        // A number enters the hash only through a ticked row, so the hash stays small. Once in it,
        // the number takes the mark of each later row: ticked and then unticked ends as false.
        // Numbers not in it count as unticked below.
        if (old.isChecked || marks.contains(old.order.TRANS_ID))
            marks.insert(old.order.TRANS_ID, old.isChecked);
    }
    // The job named to be shown (a commit's "查看任务") becomes the only checked one once it is listed.
    const bool pendingListed = !m_strPreCheckOrderNum.isEmpty()
                               && std::any_of(list.cbegin(), list.cend(), [this](const OrderMsg_c &order) {
                                      return order.TRANS_ID == m_strPreCheckOrderNum;
                                  });
    // Replacing the marks unticks the other jobs. If the named job is not in this reply, the
    // ordinary marks hold and the number waits for a later one.
    if (pendingListed)
        marks = {{m_strPreCheckOrderNum, true}};
    QList<OrderListRow_c> incoming;
    incoming.reserve(list.size());
    for (const OrderMsg_c &order : qAsConst(list)) {
        OrderListRow_c row;
        row.order = order;
        row.isChecked = marks.value(order.TRANS_ID, false);
        if (pendingListed && row.isChecked)
            marks.clear();   // of several rows of the number, the first
        incoming.append(row);
    }
    // Cleared once used; otherwise each refresh that lists the job would tick it again and drop
    // the user's own marks.
    if (pendingListed)
        m_strPreCheckOrderNum.clear();
    m_nCurPage = page;
    const Paging_c paging(total, kPageSize, 1);
    m_nPageCount = paging.pageCount();
    updatePageBtns();
    m_pagingBar->setBoxPage(page);
    m_pagingBar->setSummary(paging.summary());
    // Ends the refreshing state; while it lasts, clicks and hovering on the new rows would be
    // ignored.
    m_status->showPage(incoming.size(), false);
    m_model->setRows(incoming);
    fillTable();
    if (m_bSubJobPanelShown)
        keepPanelOnTheCheckedJob();
}

// The sub-job panel shows the checked job only: it follows a job checked by a new page, and closes
// when the page leaves none checked.
void FormJobList_offline::keepPanelOnTheCheckedJob()
{
    int checked = -1;
    for (int i = 0; i < rows().size() && checked < 0; ++i) {
        if (rows().at(i).isChecked)
            checked = i;
    }
    if (checked < 0) {
        hideSubJobPanel();
        return;
    }
    const QString job = rows().at(checked).order.TRANS_ID;
    // A refresh that leaves the same job ticked does not ask for its sub-jobs again.
    if (job != m_widgetRight->orderNum())
        emit signalGetSubJobList(job);
}

// Only reads the stored conditions and does not run followToday, so the end date is the one last
// stored. The page is the caller's to choose and need not be m_nCurPage.
OfflineJobQuery_c FormJobList_offline::query(int page) const
{
    OfflineJobQuery_c q;
    q.projectnum = m_strProjectNum;
    q.prostate = m_nProState;
    q.state = m_nState;
    q.page = page;
    q.pagesize = kPageSize;
    q.column = m_strSortColumn;
    q.desc = m_strSortDesc;
    q.ordernum_search = m_strOrderNumSearch;
    q.ordername_search = m_strOrderNameSearch;
    q.commitperson_search = m_strCommitPersonSearch;
    q.batch_search = m_strBatchSearch;
    q.committime_start_search = m_strCommitTimeStart;
    q.committime_end_search = m_strCommitTimeEnd;
    return q;
}

void FormJobList_offline::fillTable()
{
    // Row numbers belong to the old list, so the hover is dropped here and in the model together.
    // With only the model reset, slotCellEnter would find its row number unchanged and skip it.
    m_nHoverRow = -1;
    m_model->setHoverRow(-1);
    // A span left from a message would draw the first job as one cell across all columns.
    m_tableWidget->clearSpans();
    if (m_model->jobCount() == 0) {
        emit signalNoRows(true);
        showSpanText(m_status->text(ListStatusRow::Empty));
        // An empty list needs this as well, to grey the buttons that earlier ticks had enabled.
        updateSelectState();
        return;
    }
    emit signalNoRows(false);
    m_model->setSpanText(QString());
    updateSelectState();
}

// ---- hover and selection --------------------------------------------------------------------

void FormJobList_offline::slotCellEnter(int row, int /*col*/)
{
    if (m_status->state() != ListStatusRow::Rows || row < 0 || row >= m_model->jobCount() || row == m_nHoverRow)
        return;
    // A checked row keeps its look under the mouse and after it.
    m_model->setHoverRow(row);
    m_nHoverRow = row;
}

void FormJobList_offline::onRowClicked(int row)
{
    if (row < 0 || row >= m_model->jobCount() || m_status->state() != ListStatusRow::Rows)
        return;
    // With the panel open just one row is ticked: the clicked row gets the mark, the others lose
    // it, and the sub-jobs of that job are asked for. A number waiting in m_strPreCheckOrderNum is
    // dropped if it is listed, because the user's click outranks it.
    if (m_bSubJobPanelShown) {
        for (int i = 0; i < m_model->jobCount(); ++i) {
            if (rows().at(i).order.TRANS_ID == m_strPreCheckOrderNum)
                m_strPreCheckOrderNum.clear();
            m_model->setChecked(i, i == row);
        }
        fillTable();
        emit signalGetSubJobList(rows().at(row).order.TRANS_ID);
        return;
    }
    const bool checked = !rows().at(row).isChecked;
    m_model->setChecked(row, checked);
    // Without this the next list holding the job would tick it again, though the user has just
    // unticked it.
    if (!checked && rows().at(row).order.TRANS_ID == m_strPreCheckOrderNum)
        m_strPreCheckOrderNum.clear();
    updateSelectState();
}

void FormJobList_offline::slotCellClicked(int row, int column)
{
    // A click in the check box column adds or removes one job. Elsewhere the marks go first, so
    // the toggle in onRowClicked leaves the clicked job as the only one: with rows 1 and 3 ticked,
    // a click on the name in row 3 leaves just row 3. With the panel open slotSelectAll does
    // nothing and onRowClicked moves the mark.
    if (column != ColCheck) {
        m_header->setChecked(false);
        slotSelectAll(false);
    }
    onRowClicked(row);
}

void FormJobList_offline::slotSelectAll(bool b)
{
    // The panel follows a single ticked job, so ticking or clearing all rows is refused while it
    // is open.
    if (m_status->state() != ListStatusRow::Rows || m_bSubJobPanelShown)
        return;
    for (int i = 0; i < m_model->jobCount(); ++i)
        m_model->setChecked(i, b);
    updateSelectState();
}

void FormJobList_offline::updateSelectState()
{
    int checked = 0;
    for (const OrderListRow_c &r : rows())
        checked += r.isChecked ? 1 : 0;
    const int n = m_model->jobCount();
    // For three jobs with two ticked, only m_bManyChecked is true. With no jobs at all, checked
    // equals n and m_bAllChecked is true, which is why the header's box also asks for more than
    // zero.
    m_bNoneChecked = checked == 0;
    m_bOneChecked = checked == 1;
    m_bManyChecked = checked > 1;
    m_bAllChecked = checked == n;
    m_header->setChecked(m_bAllChecked && checked > 0);
    setBtnsEnable(BtnSubList, m_bOneChecked);
    bool cancel = false;
    bool rerender = false;
    for (const OrderListRow_c &r : rows()) {
        if (!r.isChecked)
            continue;
        // One ticked job that allows the action is enough to enable its button, even if other
        // ticked jobs do not allow it.
        cancel = cancel || OfflineJobListModel::mayCancel(r.order, m_nUserType, m_llUserId);
        rerender = rerender || OfflineJobListModel::mayRerenderAuto(r.order);
    }
    setBtnsEnable(BtnCancel, cancel);
    setBtnsEnable(BtnRerenderAuto, rerender);
}

void FormJobList_offline::setBtnsEnable(int which, bool enable)
{
    if (which == BtnPrePage || which == BtnNextPage) {
        m_pagingBar->setArrowEnabled(which == BtnPrePage ? PagingBar::Previous : PagingBar::Next, enable);
        return;
    }
    // The same order as kJobButtonPictures, since both are indexed by the Button value. The range
    // check below comes before either is read, and a value outside it changes nothing.
    QPushButton *const buttons[] = {m_pushButtonSubList, m_pushButtonOpenFolder, m_pushButtonRerenderAuto, m_pushButtonCancel};
    if (which < 0 || which >= int(std::size(buttons)))
        return;
    buttons[which]->setEnabled(enable);
    const JobButtonPictures &p = kJobButtonPictures[which];
    showCachedIcon(buttons[which], jobRes(enable ? p.enabled : p.disabled));
}

// m_nCurPage and m_nPageCount have to be up to date first; slotRecvData sets both from the reply
// before calling this.
void FormJobList_offline::updatePageBtns()
{
    m_pagingBar->setPages(1, m_nCurPage, m_nPageCount);
}
