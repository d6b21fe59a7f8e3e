/*
 * Runs a paged project list with its filters. A button, filter or page change ends in query(),
 * which puts up the refreshing row and emits the filters through signalUpdateData; the answer
 * comes back to slotUpdateData(), which fills the model, the paging bar and the table. Each
 * project is drawn by a card widget taken from a pool that outlives the rows. The look record and
 * the form name decide how the two forms built here differ. The current page, the reset flag and
 * the end date set by the page are shared by the slots between queries.
 */
#include "ProjectListPage.h"

#include "CachedIcon.h"
#include "LineEditPageNum.h"
#include "PagingBar.h"
#include "ProjectListModel.h"
#include "ListStatusRow.h"
#include "MyLineEdit.h"
#include "Paging.h"
#include "FormProject_TableItem.h"
#include "StyledComboBox.h"
#include "WidgetAnnouncement.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The rules select by object name, so the names given in setupUi() are part of the look: a widget
// renamed there loses its style without any error.
const char kPageStyle[] =
    "#m_pushButtonState,#m_pushButtonCreateTime,#m_comboBoxNumOrName{padding-left:10px;padding-right:10px;"
    "background-color:#f3f6f9;color:#6f7d95;border:1px solid #c9d2e0;border-radius:1px;border-right:0px;font-size:12px;}"
    "#m_comboBoxMyProjectState{padding-left:10px;padding-right:10px;background-color:#f3f6f9;color:#6f7d95;"
    "border:1px solid #c9d2e0;border-radius:1px;font-size:12px;}"
    "#dateEdit_From{background-color:#f3f6f9;color:#6f7d95;border:1px solid #c9d2e0;border-radius:1px;border-right:0px;}"
    "#dateEdit_To{background-color:#f3f6f9;color:#6f7d95;border:1px solid #c9d2e0;border-radius:1px;}"
    "#m_lineEditProjectNum{color:#6f7d95;border:1px solid #c9d2e0;border-radius:1px;font-size:12px;}"
    "#m_pushButtonRequest,#m_pushButtonClear,#m_pushButtonRefresh{padding-left:10px;padding-right:10px;"
    "background-color:#f3f6f9;color:#6f7d95;border:1px solid #c9d2e0;border-radius:1px;font-size:12px;}"
    "#m_pushButtonRequest:hover,#m_pushButtonClear:hover,#m_pushButtonRefresh:hover{background-color:#e9eef4;"
    "border-color:#c2cbda;}"
    "#m_pushButtonRefresh{padding:0px;background-repeat:no-repeat;background-position:center;}"
    "#m_ProjectListBtn{padding:0px;background-color:#ffffff;color:#6f7d95;font-size:14px;border:0px;}"
    "#m_pushButtonPrePage,#m_pushButtonNextPage{background:transparent;border:0px;}"
    "QLabel{color:#6f7d95;}"
    "#m_lineEditPageIndex{border:1px solid #6f7d95;background:transparent;border-radius:2px;color:#6f7d95;}"
    "#m_pushButtonTransList{border:0px;background-color:#596474;color:#ffffff;border-top-right-radius:2px;"
    "border-bottom-right-radius:2px;padding-left:10px;padding-right:10px;}";

// The start date the page opens with, and the one that Clear puts back.
const QDate kFirstDay(2015, 1, 1);

// The table lets go of a row's widget through its delegate; the page's cards outlive their rows
// (hidden in the viewport) so that the next fill only writes their texts.
class CardKeepingDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The base class would delete the widget when the view releases it. Cards are skipped and stay
    // with the pool; other widgets take the usual way.
    void destroyEditor(QWidget *editor, const QModelIndex &index) const override
    {
        if (!qobject_cast<FormProject_TableItem *>(editor))
            QStyledItemDelegate::destroyEditor(editor, index);
    }
};

// Building the layout with an owner installs it on that widget, so each owner may pass through
// here once.
QHBoxLayout *row(QWidget *owner, int spacing, int left, int top, int right, int bottom)
{
    auto *layout = new QHBoxLayout(owner);
    layout->setSpacing(spacing);
    layout->setContentsMargins(left, top, right, bottom);
    return layout;
}

// Hands the widget back with its own type, so that it can be created, named and stored in one
// line. A height of 0 leaves the height to the layout.
template <typename W>
W *named(W *widget, const char *name, int height = 0)
{
    widget->setObjectName(QLatin1String(name));
    if (height > 0)
        widget->setFixedHeight(height);
    return widget;
}

} // namespace

// The order matters: setupUi() makes the widgets and the paging bar, the model must exist before
// fillTable() reads it, and the end date goes in through setToDate() so that it counts as
// untouched.
ProjectListPage::ProjectListPage(const Look_c &look, const char *formName, QWidget *parent)
    : AnnouncementPage(parent)
    , m_look(look)
{
    m_status = new ListStatusRow(tr("当前没有项目！"), this);
    setupUi(formName);
    // Both groups start hidden but are still built, because query() reads the owner box and the
    // type box each time.
    widget_owner->hide();
    widget_projectType->hide();
    // The button exists when the look asks for it, so its pointer may be null.
    if (m_pushButtonCreateProject)
        m_pushButtonCreateProject->hide();
    m_pushButtonRefresh->setVisible(m_look.refreshButtonShown);
    m_ProjectListBtn->setIcon(QIcon(QStringLiteral(":/resources/4.5.3/项目列表_图标.png")));

    // Set before the first card goes into the table, so that no card is released through the
    // default delegate and deleted.
    m_tableWidget->setItemDelegate(new CardKeepingDelegate(m_tableWidget));
    m_model = new ProjectListModel(m_look.columns, kPageSize, this);
    m_tableWidget->setModel(m_model);
    m_tableWidget->setColumnWidth(0, m_look.cardColumnWidth);
    // With a single column the card keeps its set width; stretching is for the empty column beside
    // it.
    m_tableWidget->horizontalHeader()->setStretchLastSection(m_look.columns > 1);
    // The empty column beside the cards may shrink to nothing: a narrow window shows no side bar.
    m_tableWidget->horizontalHeader()->setMinimumSectionSize(0);
    m_tableWidget->verticalHeader()->setDefaultSectionSize(60);
    m_tableWidget->setFrameShape(QFrame::NoFrame);
    m_tableWidget->setMouseTracking(true);
    m_tableWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tableWidget->setSelectionMode(QAbstractItemView::NoSelection);
    m_tableWidget->setShowGrid(false);
    m_tableWidget->setFocusPolicy(Qt::NoFocus);
    m_tableWidget->horizontalHeader()->hide();
    m_tableWidget->verticalHeader()->hide();

    m_pagingBar->setBoxPage(1);
    // The model is still empty, so this puts up the text for an empty list until a query is made.
    fillTable();
    connect(m_pagingBar, &PagingBar::pageWanted, this, [this](int page) { query(page); });
    connect(m_tableWidget, &QTableView::doubleClicked, this,
            [this](const QModelIndex &index) { slotCellDoubleClicked(index.row(), index.column()); });
    dateEdit_From->setDate(kFirstDay);
    // The date is remembered as the page's own, which lets query() move it on when the day
    // changes.
    setToDate(today());
    m_lineEditProjectNum->setMaxLength(20);
    m_lineEditProjectOwner->setMaxLength(50);
    // A change of state or type asks at once, with no press of the search button. The boxes were
    // filled before this, so filling them starts no query.
    connect(m_comboBoxMyProjectState, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ProjectListPage::slotProjectStateChanged);
    connect(m_comboBoxProjectType, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ProjectListPage::slotProjectTypeChanged);
    for (MyLineEdit *box : {m_lineEditProjectNum, m_lineEditProjectOwner}) {
        connect(box, &MyLineEdit::signalEnterPressed, this, [this] {
            // One query per Enter; the operator's list goes back to its first page with it.
            if (m_look.enterAsksFirstPage)
                m_bResetPage = true;
            on_m_pushButtonRequest_clicked();
        });
    }
    // The title doubles as a refresh button and shares its slot.
    connect(m_ProjectListBtn, &QPushButton::clicked, this, &ProjectListPage::on_m_pushButtonRefresh_clicked);
    connect(m_pushButtonRefresh, &QPushButton::clicked, this, &ProjectListPage::on_m_pushButtonRefresh_clicked);
    connect(m_pushButtonRequest, &QPushButton::clicked, this, &ProjectListPage::on_m_pushButtonRequest_clicked);
    connect(m_pushButtonClear, &QPushButton::clicked, this, &ProjectListPage::on_m_pushButtonClear_clicked);
    m_pushButtonRefresh->setStyleSheet(tr("background-image:url(%1)").arg(QStringLiteral(":/resources/4.5.3/客户端新版界面-刷新.png")));
    // A request left unanswered ends in a text that says so, in place of the refreshing row.
    connect(m_status, &ListStatusRow::stateChanged, this, [this](ListStatusRow::State state) {
        if (state == ListStatusRow::TimedOut)
            showTextRow(m_status->text());
    });
}

// The customer's list and the operator's share one tree; their forms name its containers apart.
void ProjectListPage::setupUi(const char *formName)
{
    // Any form name other than FormProject gets the operator's names, margins and order.
    const bool customer = qstrcmp(formName, "FormProject") == 0;
    // Picks between the two names at each place where the forms differ; the rest of the tree is
    // common to both.
    auto name = [customer](const char *mine, const char *operate) { return customer ? mine : operate; };
    setObjectName(QLatin1String(formName));
    setWindowTitle(QStringLiteral("Form"));
    auto *page = named(new QWidget(this), name("m_widget_offlineProject", "m_widget_Operate"));
    auto *stack = new QVBoxLayout(page);
    stack->setObjectName(QStringLiteral("verticalLayout_3"));
    stack->setSpacing(0);
    stack->setContentsMargins(0, 0, 0, 0);
    body()->addWidget(page, 1);

    // Title bar.
    auto *title = named(new QWidget(page), name("m_widget_offlineProject_1", "m_widgetOperate_1"), customer ? 38 : 40);
    auto *titleRow = row(title, 20, 20, 5, 20, 5);
    m_ProjectListBtn = named(new QPushButton(title), "m_ProjectListBtn");
    m_ProjectListBtn->setCursor(Qt::PointingHandCursor);
    titleRow->addWidget(m_ProjectListBtn);
    // Without the button the pointer is left as it was, and later code tests it before use.
    if (m_look.hasCreateButton) {
        m_pushButtonCreateProject = named(new QPushButton(title), "m_pushButtonCreateProject");
        m_pushButtonCreateProject->setMinimumHeight(30);
        m_pushButtonCreateProject->setCursor(Qt::PointingHandCursor);
        titleRow->addWidget(m_pushButtonCreateProject);
    }
    titleRow->addStretch();
    widget_owner = named(new QWidget(title), "widget_owner");
    auto *ownerRow = row(widget_owner, 0, 0, 0, 0, 0);
    m_labelOwner = named(new QLabel(widget_owner), name("label_4", "label_3"));
    ownerRow->addWidget(m_labelOwner);
    m_lineEditProjectOwner = named(new MyLineEdit(widget_owner), "m_lineEditProjectOwner");
    ownerRow->addWidget(m_lineEditProjectOwner);
    widget_projectType = named(new QWidget(title), "widget_projectType");
    auto *typeRow = row(widget_projectType, 6, 0, 0, 0, 0);
    m_labelType = named(new QLabel(widget_projectType), name("label_6", "label_5"));
    typeRow->addWidget(m_labelType);
    m_comboBoxProjectType = named(new StyledComboBox(widget_projectType), "m_comboBoxProjectType");
    m_comboBoxProjectType->setCursor(Qt::PointingHandCursor);
    typeRow->addWidget(m_comboBoxProjectType);
    // The customer's form has the owner before the type, the operator's the other way round.
    titleRow->addWidget(customer ? widget_owner : widget_projectType);
    titleRow->addWidget(customer ? widget_projectType : widget_owner);
    stack->addWidget(title);

    auto *line = named(new QFrame(page), "line");
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setStyleSheet(QStringLiteral("border:1px solid #c9d2e0;\nborder-left:0px;\nborder-right:0px;\nborder-bottom:0px;"));
    stack->addWidget(line);

    // Filter bar.
    auto *filters = named(new QWidget(page), name("m_widget_offlineProject_2", "m_widgetOperate_2"));
    if (customer)
        filters->setMinimumHeight(24);
    auto *filterRow = row(filters, 10, 20, 10, 20, 10);
    auto *stateGroup = named(new QWidget(filters), name("widget_projectState", "widget"));
    auto *stateRow = row(stateGroup, 0, 0, 0, 0, 0);
    m_pushButtonState = named(new QPushButton(stateGroup), "m_pushButtonState", 28);
    m_comboBoxMyProjectState = named(new StyledComboBox(stateGroup), "m_comboBoxMyProjectState", 28);
    m_comboBoxMyProjectState->setCursor(Qt::PointingHandCursor);
    stateRow->addWidget(m_pushButtonState);
    stateRow->addWidget(m_comboBoxMyProjectState);
    filterRow->addWidget(stateGroup);
    auto *timeGroup = named(new QWidget(filters), name("widget_time", "widget_7"));
    auto *timeRow = row(timeGroup, 0, 0, 0, 0, 0);
    m_pushButtonCreateTime = named(new QPushButton(timeGroup), "m_pushButtonCreateTime", 28);
    timeRow->addWidget(m_pushButtonCreateTime);
    // Goes over the addresses of the two members, so that one body creates both edits and stores
    // each in its own pointer. Comparing the address tells which name to give.
    for (QDateEdit **edit : {&dateEdit_From, &dateEdit_To}) {
        *edit = named(new QDateEdit(timeGroup), edit == &dateEdit_From ? "dateEdit_From" : "dateEdit_To", 28);
        (*edit)->setCalendarPopup(true);
        (*edit)->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        (*edit)->setCursor(Qt::PointingHandCursor);
        timeRow->addWidget(*edit);
    }
    filterRow->addWidget(timeGroup);
    auto *numGroup = named(new QWidget(filters), name("widget_projectnum", "widget_5"));
    auto *numRow = row(numGroup, 0, 0, 0, 0, 0);
    m_comboBoxNumOrName = named(new StyledComboBox(numGroup), "m_comboBoxNumOrName", 28);
    m_comboBoxNumOrName->setCursor(Qt::PointingHandCursor);
    m_lineEditProjectNum = named(new MyLineEdit(numGroup), "m_lineEditProjectNum", 28);
    numRow->addWidget(m_comboBoxNumOrName);
    numRow->addWidget(m_lineEditProjectNum);
    filterRow->addWidget(numGroup);
    // The customer's buttons sit directly in the filter row; the operator's are moved to a holder
    // just below, and the code that creates them serves both.
    QWidget *buttonHolder = filters;
    QHBoxLayout *buttonRow = filterRow;
    if (!customer) {
        // The operator's form keeps an empty group and holds its buttons in one of their own.
        auto *empty = named(new QWidget(filters), "widget_3");
        row(empty, 6, 0, 0, 0, 0);
        filterRow->addWidget(empty);
        buttonHolder = named(new QWidget(filters), "widget_2");
        buttonRow = row(buttonHolder, 6, 0, 0, 0, 0);
        filterRow->addWidget(buttonHolder);
    }
    m_pushButtonRequest = named(new QPushButton(buttonHolder), "m_pushButtonRequest", 28);
    m_pushButtonClear = named(new QPushButton(buttonHolder), "m_pushButtonClear", 28);
    m_pushButtonRefresh = named(new QPushButton(buttonHolder), "m_pushButtonRefresh");
    m_pushButtonRefresh->setFixedSize(m_look.refreshButtonShown ? QSize(35, 28) : QSize(22, 16));
    for (QPushButton *b : {m_pushButtonRequest, m_pushButtonClear, m_pushButtonRefresh}) {
        b->setCursor(Qt::PointingHandCursor);
        buttonRow->addWidget(b);
    }
    // Takes up the spare width, so the groups stay together at the left.
    filterRow->addStretch();
    stack->addWidget(filters);

    // The cards.
    auto *band = named(new QWidget(page), name("m_widget_offlineProject_3", "m_widgetOperate_3"));
    const int side = customer ? 20 : 14;
    auto *bandRow = row(band, 0, side, 0, side, 0);
    m_tableWidget = named(new QTableView(band), "m_tableWidget");
    bandRow->addWidget(m_tableWidget);
    stack->addWidget(band, 1);

    // Bottom bar: the transfer button and the ticker, then the paging.
    auto *bottom = named(new QWidget(page), name("m_widget_offlineProject_4", "m_widgetOperate_4"));
    auto *bottomRow = row(bottom, 0, 0, 0, side, 0);
    placeInRow(bottom, bottomRow);
    // A widget's own style sheet wins over its parent's. Emptying it leaves the button to the
    // sheet that the bottom bar gets below.
    transListButton()->setStyleSheet(QString());
    bottomRow->addStretch();
    PagingBar::Rules_c rules;
    // Tells the bar where Previous counts from while the page box is empty: the current page or
    // the last one. Next counts from the last page in both looks.
    rules.emptyPrevious = m_look.emptyBoxPreviousIsCurrent ? PagingBar::EmptyBox::AsCurrent : PagingBar::EmptyBox::AsLastPage;
    rules.emptyNext = PagingBar::EmptyBox::AsLastPage;
    m_pagingBar = new PagingBar(PagingBar::Look_c(), rules, bottom);
    bottomRow->addWidget(m_pagingBar);
    stack->addWidget(bottom);
    // The bars carry the page's look; the cards are left out of it, so that a fill styles only
    // the cards' own widgets.
    for (QWidget *bar : {title, filters, bottom})
        bar->setStyleSheet(QString::fromUtf8(kPageStyle));
    // Comes last because it writes to widgets from every bar, the paging bar included.
    retranslateUi();
}

// Writes the texts and rebuilds the three boxes with their choices kept, so it can run again on a
// page in use.
void ProjectListPage::retranslateUi()
{
    m_ProjectListBtn->setText(tr("项目列表"));
    if (m_pushButtonCreateProject)
        m_pushButtonCreateProject->setText(tr("新建项目"));
    m_labelOwner->setText(tr("归属人："));
    m_labelType->setText(tr("项目类型："));
    m_pushButtonState->setText(tr("项目状态"));
    m_pushButtonCreateTime->setText(tr("创建时间"));
    m_pushButtonRequest->setText(tr("搜索"));
    m_pushButtonClear->setText(tr("清空"));
    m_pagingBar->setSummary(Paging_c::summary(1, 30, 1));
    // The order of the items is part of the query: query() sends the index and not the text, so a
    // new entry in the middle would shift the meaning of those after it.
    const struct
    {
        StyledComboBox *box;
        QStringList items;
    } boxes[] = {{m_comboBoxProjectType, {tr("全部"), QStringLiteral("Max"), QStringLiteral("Maya")}},
                 {m_comboBoxMyProjectState, {tr("全部"), tr("进行中"), tr("已结案")}},
                 {m_comboBoxNumOrName, {tr("项目单号"), tr("项目名称")}}};
    for (const auto &b : boxes) {
        // Clearing and refilling would change the current index, and for the state and type boxes
        // each change starts a query.
        const QSignalBlocker quiet(b.box);
        // A box that has no items yet reports -1, which becomes the first entry. A box standing on
        // 2 is put back to 2.
        const int index = qMax(b.box->currentIndex(), 0);
        b.box->clear();
        b.box->addItems(b.items);
        b.box->setCurrentIndex(index);
    }
}

// ---- the query ---------------------------------------------------------------------------------

QDate ProjectListPage::today() const
{
    // An unset clock falls back to the system date.
    return m_today ? m_today() : QDate::currentDate();
}

void ProjectListPage::setToDate(const QDate &date)
{
    // Keeps a copy beside the edit, and query() takes equal dates as untouched. A user who picks
    // the very date that the page had set therefore still has it follow the day: 10 May becomes 11
    // May on the next one.
    m_toDateSet = date;
    dateEdit_To->setDate(date);
}

// The one place where a request leaves the page. It takes the filters as they stand at this
// moment, so callers change the boxes first and then call it.
void ProjectListPage::query(int page, bool byUser)
{
    // Arms the fallback to page 1 again. The fallback's own query passes false, so that it cannot
    // set itself off a second time.
    if (byUser)
        m_firstPageAsked = false;
    m_status->showRefreshing();
    // Replaces the projects in the model, so until the answer comes there is no row to open,
    // double-click or highlight.
    showTextRow(m_status->text());
    // An end date the user left alone follows the day: what is shown is what is sent.
    if (dateEdit_To->date() == m_toDateSet && m_toDateSet != today())
        setToDate(today());
    // The index goes out as it is: 0 for 全部, 1 for 进行中, 2 for 已结案.
    const int state = m_comboBoxMyProjectState->currentIndex();
    const int type = m_comboBoxProjectType->currentIndex();
    const QString owner = m_lineEditProjectOwner->text();
    const QString search = m_lineEditProjectNum->text();
    // One text box serves two filters. On 项目单号 its text goes out as the number and the name stays
    // empty; on 项目名称 it is the other way round.
    const bool byNumber = m_comboBoxNumOrName->currentIndex() == 0;
    const QString from = dateEdit_From->date().toString(QStringLiteral("yyyy-MM-dd"));
    const QString to = dateEdit_To->date().toString(QStringLiteral("yyyy-MM-dd"));
    emit signalUpdateData(state, page, kPageSize, m_strSortColumn, m_strSortOrder, byNumber ? search : QString(),
                          byNumber ? QString() : search, owner, QString(), type, from, to);
}

// Uses up the reset flag: with the flag set on page 4 it gives 1 and clears it, and the next call
// gives the current page. Calling it has an effect, so it should run once for each query.
int ProjectListPage::refreshPage()
{
    if (m_bResetPage) {
        m_nCurrentPage = 1;
        m_bResetPage = false;
    }
    return m_nCurrentPage;
}

void ProjectListPage::slotNeedUpdateData()
{
    // New data may reorder the list, so the refresh that follows starts from page 1.
    m_bResetPage = true;
    on_m_pushButtonRefresh_clicked();
}

void ProjectListPage::on_m_pushButtonRefresh_clicked()
{
    query(refreshPage());
}

void ProjectListPage::on_m_pushButtonRequest_clicked()
{
    // A search keeps the current page unless the flag is set. If page 5 does not exist under the
    // new filter, the answer is empty and slotUpdateData() asks for page 1.
    query(refreshPage());
}

// Resets the texts and the dates and asks again. The state, the project type, the sort order and
// the choice between number and name stay as they are.
void ProjectListPage::on_m_pushButtonClear_clicked()
{
    m_lineEditProjectNum->clear();
    m_lineEditProjectOwner->clear();
    dateEdit_From->setDate(kFirstDay);
    // Also makes the end date untouched again, so it goes back to following the day after a user
    // had picked one.
    setToDate(today());
    query(refreshPage());
}

// This and the next three slots leave the target page to the bar. The page it wants comes back
// through pageWanted, which the constructor ties to query().
void ProjectListPage::on_m_pushButtonFirstPage_clicked()
{
    m_pagingBar->ask(PagingBar::First);
}

void ProjectListPage::on_m_pushButtonPrePage_clicked()
{
    m_pagingBar->ask(PagingBar::Previous);
}

void ProjectListPage::on_m_pushButtonNextPage_clicked()
{
    m_pagingBar->ask(PagingBar::Next);
}

void ProjectListPage::on_m_pushButtonLastPage_clicked()
{
    m_pagingBar->ask(PagingBar::Last);
}

void ProjectListPage::slotGotoPage(int page)
{
    // Goes through the bar as if typed into its box, and not straight to query().
    m_pagingBar->askBox(page);
}

void ProjectListPage::slotTimeOut()
{
    // Asks for the same page again and leaves the reset flag alone, so a pending return to page 1
    // waits for the next refresh.
    query(m_nCurrentPage);
}

void ProjectListPage::slotProjectTypeChanged(int)
{
    // The index passed in is not needed, since query() reads the box itself.
    on_m_pushButtonRefresh_clicked();
}

void ProjectListPage::slotProjectStateChanged(int)
{
    on_m_pushButtonRefresh_clicked();
}

void ProjectListPage::slotHeaderClicked(int index, int orderby)
{
    m_model->setRows({});
    // Zero sorts upwards, any other value downwards.
    m_strSortOrder = orderby != 0 ? QStringLiteral("desc") : QStringLiteral("asc");
    // A section without a sort key leaves the earlier column in place, while the new direction
    // still applies to it.
    if (index >= 0 && index < m_look.sortKeys.size())
        m_strSortColumn = m_look.sortKeys.at(index);
    on_m_pushButtonRefresh_clicked();
}

// ---- the reply ---------------------------------------------------------------------------------

void ProjectListPage::slotUpdateData(QList<RecvProjectList_c> list, qint64 total, int page)
{
    // A page can vanish between two queries: if page 3 comes back empty, page 1 is asked for once.
    // The flag ends it there, so a second empty answer is shown as an empty list and does not
    // loop.
    if (list.isEmpty() && page != 1 && !m_firstPageAsked) {
        m_firstPageAsked = true;
        query(1, false);
        return;
    }
    // One page of cards whatever the answer carries: a farm that sends all its projects at once
    // must not have the window build a card for each.
    m_model->setRows(list);
    m_nFirstPage = 1;
    // The page named in the answer becomes the current one, and later refreshes ask for it.
    m_nCurrentPage = page;
    const Paging_c paging(total, kPageSize, 1);
    // The page count comes from the total in the answer, not from the rows kept. It must be set
    // before updatePageBtns(), which reads the members.
    m_nTotalPages = paging.pageCount();
    updatePageBtns();
    m_pagingBar->setBoxPage(page);
    m_pagingBar->setSummary(paging.summary());
    // Takes the count from the model after its cut to one page, not from the list as it arrived.
    m_status->showPage(m_model->projectCount(), false);
    fillTable();
}

void ProjectListPage::fillTable()
{
    // One repaint for the whole page, not one per card.
    m_tableWidget->setUpdatesEnabled(false);
    // A span left by a text row would otherwise stretch the first card over the empty column.
    m_tableWidget->clearSpans();
    // The cards already placed in this fill. card() skips them, as one widget cannot stand in two
    // rows.
    QList<FormProject_TableItem *> inUse;
    for (int i = 0; i < m_model->projectCount(); ++i) {
        inUse << card(i, inUse);
        // The model was reset before this, which made the view let go of the old widgets. Setting
        // a widget on a row that still holds one would have Qt delete the old card, pool or not.
        m_tableWidget->setIndexWidget(m_model->index(i, ProjectListModel::ColCard), inUse.last());
        // The hovered index is kept over a fill, so the card that now stands in that row takes the
        // highlight.
        setRowColor(i, i == m_model->hoverRow() ? 2 : 1);
    }
    // Goes through the same text row as refreshing and timing out, which also sets the span again.
    if (m_model->projectCount() == 0)
        showTextRow(m_status->text(ListStatusRow::Empty));
    m_tableWidget->setUpdatesEnabled(true);
}

// Finds a card for a row, by preference one that already wears the right style sheet, because then
// only its contents need writing. A new one is built while the pool has room, and past that a card
// with another sheet is reused.
FormProject_TableItem *ProjectListPage::card(int row, const QList<FormProject_TableItem *> &inUse)
{
    // Four kinds of card on three row colours: a few pages' worth covers them all.
    constexpr int kMostCards = 4 * kPageSize;
    const RecvProjectList_c &project = m_model->rows().at(row);
    // The sheet depends on both the project and the row colour, and serves as the key for the
    // search below.
    const QString sheet = FormProject_TableItem::styleSheetFor(project, rowColour(row, row == m_model->hoverRow() ? 2 : 1));
    FormProject_TableItem *free = nullptr;
    // Null entries must go first, since the loop calls into each card it meets.
    m_cards.removeAll(nullptr);
    for (FormProject_TableItem *card : qAsConst(m_cards)) {
        if (inUse.contains(card))
            continue;
        // An exact match ends the search.
        if (card->styleSheet() == sheet) {
            free = card;
            break;
        }
        // The first unused card is kept as a fallback while the search for an exact match goes on.
        if (!free)
            free = card;
    }
    // A fallback with another sheet is passed over until the pool is full, so the pool gathers the
    // sheets in use. One fill places at most kPageSize cards and the limit is four times that, so
    // a full pool always has a free card and does not grow further.
    if (free && (free->styleSheet() == sheet || m_cards.size() >= kMostCards)) {
        free->setProject(project);
        return free;
    }
    // Made without a parent: setIndexWidget() in fillTable() hands it to the table's viewport,
    // which owns it from then on.
    auto *card = new FormProject_TableItem(project);
    // Connected once, when the card is made. Connecting again on reuse would make each click
    // arrive twice.
    connect(card, &FormProject_TableItem::signalDetail, this, &ProjectListPage::signalDetail);
    connect(card, &FormProject_TableItem::signalJobList, this, &ProjectListPage::signalCheckProject);
    connect(card, &FormProject_TableItem::signalEnter, this, &ProjectListPage::slotProjectWidgetEnter);
    m_cards << card;
    return card;
}

// Puts one line of text in place of the projects, for refreshing, an empty list or a timeout. The
// projects leave the model here, so callers that need them must read them before.
void ProjectListPage::showTextRow(const QString &text)
{
    m_tableWidget->clearSpans();
    m_model->setSpanText(text);
    // A span over one cell has no effect and Qt warns about it, so a single column goes without.
    if (m_look.columns > 1)
        m_tableWidget->setSpan(0, 0, 1, m_look.columns);
}

QString ProjectListPage::rowColour(int row, int type) const
{
    return ProjectListModel::rowColour(row, type);
}

void ProjectListPage::setRowColor(int row, int type)
{
    const QString colour = rowColour(row, type);
    // Types other than 1 and 2 have no colour, and the card then keeps the one it has.
    if (colour.isEmpty())
        return;
    // The card covers its cell, so the colour must be set on the card itself. A row that shows
    // text has no card and is skipped.
    if (auto *card = cardAt(row))
        card->setRowColour(colour);
}

// Moves the highlight: the old row gets its stripe back, the new one is coloured, and the model is
// told last so that it announces both rows.
void ProjectListPage::slotCellEnter(int row, int)
{
    const int hovered = m_model->hoverRow();
    // Entering the hovered row again changes nothing, which spares restyling while the mouse moves
    // within one card.
    if (row < 0 || row >= m_model->projectCount() || row == hovered)
        return;
    // The old index may belong to a longer page: with row 25 hovered and 10 projects now shown
    // there is no card to reset.
    if (hovered >= 0 && hovered < m_model->projectCount())
        setRowColor(hovered, 1);
    setRowColor(row, 2);
    m_model->setHoverRow(row);
}

// A card reports its project number and not a row, because reuse moves cards between rows. A
// number no longer on the page gives -1 and is ignored; with duplicates the first row is taken.
void ProjectListPage::slotProjectWidgetEnter(QString projectnum)
{
    const int row = m_model->rowOf(projectnum);
    if (row >= 0)
        slotCellEnter(row, 0);
}

void ProjectListPage::slotCellDoubleClicked(int row, int)
{
    // While a text row shows there are no projects, so a double-click on it opens nothing.
    if (row >= 0 && row < m_model->projectCount())
        slotDetail(row);
}

void ProjectListPage::slotDetail(int row)
{
    // Checked here as well, since the slot can be called without going through the double-click.
    if (row >= 0 && row < m_model->projectCount())
        emit signalDetail(m_model->rows().at(row).PROJECT_SEQ_ID);
}

void ProjectListPage::slotCheckProject(int row)
{
    // Sends the same signal that a card's own job list button leads to, for the project in this
    // row.
    if (row >= 0 && row < m_model->projectCount())
        emit signalCheckProject(m_model->rows().at(row).PROJECT_SEQ_ID);
}

void ProjectListPage::updatePageBtns()
{
    // Reads the three page members, so they have to be up to date before the call.
    m_pagingBar->setPages(m_nFirstPage, m_nCurrentPage, m_nTotalPages);
}

QLabel *ProjectListPage::pageInfo() const
{
    return m_pagingBar->summaryLabel();
}

LineEditPageNum *ProjectListPage::pageBox() const
{
    return m_pagingBar->pageBox();
}

QPushButton *ProjectListPage::previousButton() const
{
    return m_pagingBar->button(PagingBar::Previous);
}

QPushButton *ProjectListPage::nextButton() const
{
    return m_pagingBar->button(PagingBar::Next);
}

FormProject_TableItem *ProjectListPage::cardAt(int row) const
{
    // Null for a row outside the table and for one that holds no card, so callers test the result.
    return qobject_cast<FormProject_TableItem *>(m_tableWidget->indexWidget(m_model->index(row, ProjectListModel::ColCard)));
}

// Counts the text row too: 1 while refreshing, although projects() is empty then.
int ProjectListPage::shownRowCount() const
{
    return m_model->rowCount();
}

QString ProjectListPage::textRow() const
{
    // Empty while projects are shown.
    return m_model->spanText();
}

QList<RecvProjectList_c> ProjectListPage::projects() const
{
    // Returned by value, so the caller's list stays as it is when a later query empties the model.
    return m_model->rows();
}

int ProjectListPage::hoverRow() const
{
    // May lie past the last row shown, since the index survives a shorter page; it is -1 until a
    // row has been entered.
    return m_model->hoverRow();
}
