// The shared body of the sub-job lists. The text row follows the list's status:
//
//   Rows/Empty --requestPage--> Refreshing --page arrives--> Rows (n > 0) / Empty (n = 0)
//                                    |  ^
//                      30 s, no page |  | retry, paging, sort
//                                    v  |
//                                  TimedOut --page arrives--> Rows / Empty

#include "SubJobListBase.h"

#include "CachedIcon.h"
#include "CachedTextDelegate.h"
#include "ClientSettings.h"
#include "Dialog.h"
#include "Form.h"
#include "HeaderViewSubJobList.h"
#include "LineEditPageNum.h"
#include "PagingBar.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPaintEvent>
#include <QHash>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyleOption>
#include <QTableView>
#include <QVBoxLayout>

namespace {

QString res(const char *name)
{
    return QStringLiteral(":/resources/4.5.3/") + QString::fromUtf8(name);
}

// The table paints beneath its rows what showed there, its own style-sheet background and the
// viewport's, and tells Qt so: a repaint of the rows no longer paints the panel and the form
// beneath them first (the table's background is opaque white, so nothing of them showed).
class OpaqueTableView : public QTableView
{
public:
    explicit OpaqueTableView(QWidget *parent)
        : QTableView(parent)
    {
        viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        if (viewport()->testAttribute(Qt::WA_OpaquePaintEvent)) {
            QWidget *view = viewport();
            QPainter painter(view);
            QStyleOption option;
            painter.save();
            painter.translate(-view->pos());
            option.initFrom(this);
            style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
            painter.restore();
            if (view->autoFillBackground())
                painter.fillRect(event->rect(), view->palette().brush(view->backgroundRole()));
            if (view->testAttribute(Qt::WA_StyledBackground)) {
                option.initFrom(view);
                style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, view);
            }
        }
        QTableView::paintEvent(event);
    }
};

} // namespace

SubJobListBase::SubJobListBase(const Look_c &look, QWidget *parent)
    : QWidget(parent)
    , m_look(look)
    , m_pages(0, kPageSize, 1)
{
    m_model = new SubJobListModel(this);
    m_status = new ListStatusRow(m_look.emptyText, this);
    // Only the time-out arrives on its own; the list paints every other state as it sets it.
    connect(m_status, &ListStatusRow::stateChanged, this, &SubJobListBase::applyStatus);
    buildTable();
    buildTip();
    buildPagingBar();
    m_paging->summaryLabel()->setVisible(m_look.pageCountLine);

    m_pushButtonBack = new QPushButton(this);
    m_pushButtonBack->setObjectName(QStringLiteral("m_pushButtonBack"));
    m_pushButtonBack->setFixedSize(67, 28);
    m_pushButtonBack->setCursor(Qt::PointingHandCursor);
    m_pushButtonBack->setToolTip(tr("收起"));
    m_pushButtonBack->setStyleSheet(
        QStringLiteral("QPushButton{border:0px;padding:0px;border-top-left-radius:14px;border-bottom-left-radius:14px;"
                       "background-image:url(%1);}")
            .arg(ClientSettings::isEnglish() ? res("客户端新版界面-收起-英文版.png") : res("客户端新版界面-收起.png")));
    connect(m_pushButtonBack, &QPushButton::clicked, this, &SubJobListBase::slotReturnToMyTask);

    {
        const QSignalBlocker quiet(m_status);
        m_status->showPage(0, false);
    }
    applyStatus(m_status->state());
    updatePageBtns();
}

void SubJobListBase::buildTable()
{
    m_tableWidget = new OpaqueTableView(this);
    m_tableWidget->setObjectName(QStringLiteral("m_tableWidget"));
    m_header = new HeaderViewSubJobList(Qt::Horizontal, m_tableWidget);
    m_tableWidget->setHorizontalHeader(m_header);
    connect(m_header, &SortableHeaderView::signalHeaderClicked, this, &SubJobListBase::slotHeaderClicked);
    connect(m_header, &SortableHeaderView::signalSelectAll, this, &SubJobListBase::slotSelectAll);
    connect(this, &SubJobListBase::signalNoRows, m_header, &SortableHeaderView::slotNoRows);

    m_model->setHeaderLabels({QStringLiteral("  "), tr("层名"), tr("镜头"), tr("帧"), tr("渲染状态"), tr("开始时间"),
                              tr("结束时间"), tr("渲染时间"), tr("下载状态")});
    m_tableWidget->setModel(m_model);
    // Pages repaint the same texts again and again.
    m_tableWidget->setItemDelegate(new CachedTextDelegate(m_tableWidget));
    m_header->setStretchLastSection(true);
    m_header->setSectionResizeMode(0, QHeaderView::Fixed);
    m_header->setMinimumSectionSize(0);
    m_tableWidget->setFrameShape(QFrame::NoFrame);
    m_tableWidget->setMouseTracking(true);
    m_tableWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tableWidget->setSelectionMode(QAbstractItemView::NoSelection);
    m_tableWidget->setFocusPolicy(Qt::NoFocus);
    m_tableWidget->setShowGrid(false);
    m_tableWidget->verticalHeader()->hide();
    m_tableWidget->verticalHeader()->setDefaultSectionSize(40);
    m_tableWidget->setIconSize(QSize(20, 26));
    m_tableWidget->setContextMenuPolicy(Qt::CustomContextMenu);
    m_tableWidget->setWordWrap(false);
    m_tableWidget->setTextElideMode(Qt::ElideRight);
    m_tableWidget->viewport()->installEventFilter(this);
    connect(m_tableWidget, &QTableView::clicked, this, [this](const QModelIndex &i) { slotCellClicked(i.row(), i.column()); });
    connect(m_tableWidget, &QTableView::entered, this, [this](const QModelIndex &i) { slotCellEnter(i.row(), i.column()); });
    connect(m_tableWidget, &QTableView::doubleClicked, this,
            [this](const QModelIndex &i) { cellDoubleClicked(i.row(), i.column()); });
}

void SubJobListBase::buildTip()
{
    m_widgetSubjobSpaceTip = new QWidget(this);
    m_widgetSubjobSpaceTip->setObjectName(QStringLiteral("m_widgetSubjobSpaceTip"));
    auto *outer = new QVBoxLayout(m_widgetSubjobSpaceTip);
    outer->addStretch(1);
    auto *m_widgetSpaceTip = new QWidget(m_widgetSubjobSpaceTip);
    m_widgetSpaceTip->setObjectName(QStringLiteral("m_widgetSpaceTip"));
    auto *verticalLayout_3 = new QVBoxLayout(m_widgetSpaceTip);
    verticalLayout_3->setSpacing(20);
    m_labelPic = new QLabel(m_widgetSpaceTip);
    m_labelPic->setObjectName(QStringLiteral("m_labelPic"));
    m_labelPic->setAlignment(Qt::AlignCenter);
    verticalLayout_3->addWidget(m_labelPic);
    m_labelTip = new QLabel(tr("暂无子任务"), m_widgetSpaceTip);
    m_labelTip->setObjectName(QStringLiteral("m_labelTip"));
    m_labelTip->setAlignment(Qt::AlignCenter);
    m_labelTip->setWordWrap(true);
    verticalLayout_3->addWidget(m_labelTip);
    // Shown only after a page request went unanswered: asks for the same page again.
    m_pushButtonRetry = new QPushButton(tr("刷新"), m_widgetSpaceTip);
    m_pushButtonRetry->setObjectName(QStringLiteral("m_pushButtonRetry"));
    m_pushButtonRetry->setCursor(Qt::PointingHandCursor);
    m_pushButtonRetry->setFixedHeight(28);
    m_pushButtonRetry->hide();
    verticalLayout_3->addWidget(m_pushButtonRetry, 0, Qt::AlignHCenter);
    connect(m_pushButtonRetry, &QPushButton::clicked, this, &SubJobListBase::slotUpdatePage);
    outer->addWidget(m_widgetSpaceTip, 0, Qt::AlignCenter);
    outer->addStretch(1);
}

void SubJobListBase::buildPagingBar()
{
    m_pagingBar = new QWidget(this);
    m_pagingBar->setObjectName(QStringLiteral("subBottomWidget"));
    m_pagingBar->setStyleSheet(QStringLiteral(
        "QLabel{color:#6f7d95;}"
        "LineEditPageNum{border:1px solid #6f7d95;border-radius:2px;background:transparent;color:#6f7d95;}"));
    // The frame summary takes a line of its own above the page count and the arrows: a narrow
    // panel wraps it instead of covering the page count.
    auto *lines = new QVBoxLayout(m_pagingBar);
    lines->setContentsMargins(10, 4, 10, 4);
    lines->setSpacing(2);
    m_labelPageInfo = new QLabel(QStringLiteral("TextLabel"), m_pagingBar);
    m_labelPageInfo->setObjectName(QStringLiteral("m_labelPageInfo"));
    m_labelPageInfo->setTextFormat(Qt::PlainText);
    m_labelPageInfo->setWordWrap(true);
    m_labelPageInfo->clear();
    lines->addWidget(m_labelPageInfo);
    PagingBar::Look_c look;
    look.summaryName = QStringLiteral("m_labelPageCount");
    look.summaryGapStretches = true;
    look.arrowsOwnStyle = true;
    PagingBar::Rules_c rules;
    rules.step = PagingBar::Step::FromCurrent;
    m_paging = new PagingBar(look, rules, m_pagingBar);
    lines->addWidget(m_paging);
    connect(m_paging, &PagingBar::pageWanted, this, &SubJobListBase::requestPage);
}

void SubJobListBase::setColumnWidths(const int (&widths)[SubJobListModel::ColumnCount])
{
    for (int c = 0; c < SubJobListModel::ColumnCount; ++c) {
        int width = widths[c];
        // The widths fit the Chinese labels; an English label may need more.
        if (ClientSettings::isEnglish() && width > 0)
            width = qMax(width, m_header->sectionSizeHint(c));
        m_baseWidths[c] = width;
        m_tableWidget->setColumnWidth(c, width);
    }
}

// ---- state ----

QString SubJobListBase::pageSummary() const
{
    return m_pages.summary();
}

QString SubJobListBase::infoText() const
{
    return m_labelPageInfo->text();
}

int SubJobListBase::rowAt(const QPoint &pos) const
{
    if (m_status->state() != ListStatusRow::Rows)
        return -1;
    const int row = m_tableWidget->indexAt(pos).row();
    return row < m_model->subJobCount() ? row : -1;
}

int SubJobListBase::currentRow() const
{
    if (m_status->state() != ListStatusRow::Rows)
        return -1;
    const int row = m_tableWidget->currentIndex().row();
    return row < m_model->subJobCount() ? row : -1;
}

const RecvOrderSubJob_c *SubJobListBase::subJobAt(int row) const
{
    if (row < 0 || row >= m_model->subJobCount())
        return nullptr;
    return &m_model->subJobAt(row);
}

QList<int> SubJobListBase::checkedRows() const
{
    QList<int> checked;
    for (int row = 0; row < m_model->subJobCount(); ++row) {
        if (m_model->isChecked(row))
            checked << row;
    }
    return checked;
}

void SubJobListBase::setToolButton(QPushButton *button, bool enabled, const char *enabledPicture,
                                   const char *disabledPicture)
{
    button->setEnabled(enabled);
    showCachedIcon(button, res(enabled ? enabledPicture : disabledPicture));
}

void SubJobListBase::updatePageBtns()
{
    m_paging->setPages(m_firstPage, m_currentPage, m_pageCount);
}

// ---- asking for a page ----

void SubJobListBase::showRefreshing()
{
    {
        const QSignalBlocker quiet(m_status);
        m_status->showRefreshing();
    }
    applyStatus(m_status->state());
}

void SubJobListBase::requestPage(int page)
{
    // Nothing to ask for before an order has been shown.
    if (m_orderNum.isEmpty())
        return;
    showRefreshing();
    const QString column = SubJobListModel::sortField(m_header->getSortIndex());
    const int order = m_header->getSortOrder();
    const QString desc = order == 0 ? QStringLiteral("asc") : order == 1 ? QStringLiteral("desc") : QString();
    emit signalGetSubJobList(m_orderNum, qMax(page, 1), kPageSize, column, desc);
}

void SubJobListBase::slotFirstPage()
{
    m_paging->ask(PagingBar::First);
}

void SubJobListBase::slotPrePage()
{
    m_paging->ask(PagingBar::Previous);
}

void SubJobListBase::slotNextPage()
{
    m_paging->ask(PagingBar::Next);
}

void SubJobListBase::slotLastPage()
{
    m_paging->ask(PagingBar::Last);
}

void SubJobListBase::slotUpdatePage()
{
    requestPage(m_currentPage);
}

void SubJobListBase::slotGotoPage(int page)
{
    m_paging->askBox(page);
}

void SubJobListBase::slotHeaderClicked(int index, int orderby)
{
    mySortColumn = SubJobListModel::sortField(index);
    mySortDesc = orderby == 0 ? QStringLiteral("asc") : orderby == 1 ? QStringLiteral("desc") : QString();
    if (m_orderNum.isEmpty())
        return;
    showRefreshing();
    // Sorting stays on the page shown.
    emit signalGetSubJobList(m_orderNum, qMax(m_currentPage, 1), kPageSize, mySortColumn, mySortDesc);
}

void SubJobListBase::slotReturnToMyTask()
{
    emit signalReturnToMyTask(mySortColumn, mySortDesc);
}

int SubJobListBase::previewStep(int current, bool forward) const
{
    const int count = m_model->subJobCount();
    if (count == 0)
        return -1;
    if (forward)
        return current + 1 >= count || current < 0 ? 0 : current + 1;
    return current <= 0 || current >= count ? count - 1 : current - 1;
}

void SubJobListBase::answerCancelOutcome(bool success, const QString &detail)
{
    if (success) {
        slotUpdatePage();
        return;
    }
    auto *form = new Form(this);
    form->setBtnText(tr("确定"), tr("取消"), QString());
    form->setIcon(Form::warningIcon());
    const QString failed = detail.isEmpty() ? tr("取消子任务失败") : tr("取消子任务失败:%1").arg(detail);
    form->setText(failed + tr("\r\n是否刷新子任务列表？"));
    Dialog dialog(form, tr("Korvane提示"), this);
    if (dialog.execDialog() == 0)
        slotUpdatePage();
}

void SubJobListBase::slotRecvData_SubJobListInfo(QString info)
{
    m_labelPageInfo->setText(info);
    m_labelPageInfo->setToolTip(info);
}

void SubJobListBase::slotSubJobListRefused(QString detail)
{
    {
        const QSignalBlocker quiet(m_status);
        m_status->showRefused(detail);
    }
    applyStatus(m_status->state());
}

void SubJobListBase::switchToOrder(const QString &orderNum, bool isMaya)
{
    if (orderNum == m_orderNum)
        return;
    m_orderNum = orderNum;
    m_isMaya = isMaya;
    m_model->clearRows();
    m_labelPageInfo->clear();
    m_labelPageInfo->setToolTip(QString());
    m_firstPage = 1;
    m_currentPage = 1;
    m_pages = Paging_c(0, kPageSize, 1);
    m_pageCount = m_pages.pageCount();
    m_paging->setBoxPage(1);
    m_paging->setSummary(m_pages.summary());
    updatePageBtns();
    applyMayaColumns(isMaya);
    updateSelectState();
}

// ---- receiving a page ----

void SubJobListBase::takePage(const QList<RecvOrderSubJob_c> &list, qint64 total, int page, const QString &orderNum,
                              bool isMaya)
{
    // Check marks follow the sub-job id; of several rows with one id the last decides. The
    // sub-jobs themselves are the controller's list, kept as it came.
    QVector<bool> marks(list.size(), false);
    if (!checkedRows().isEmpty()) {
        QHash<qint64, bool> checked;
        for (int row = 0; row < m_model->subJobCount(); ++row)
            checked.insert(m_model->subJobAt(row).id, m_model->isChecked(row));
        for (int row = 0; row < list.size(); ++row)
            marks[row] = checked.value(list.at(row).id, false);
    }
    m_firstPage = 1;
    m_pages = Paging_c(total, kPageSize, 1);
    m_pageCount = m_pages.pageCount();
    // A farm's page number below 1 or past the last page is shown as the page it can be.
    page = m_pages.clamp(page);
    m_currentPage = page;
    updatePageBtns();
    m_paging->setBoxPage(page);
    m_paging->setSummary(m_pages.summary());
    // A page names its order; one that does not stays with the order shown.
    if (!orderNum.isEmpty())
        m_orderNum = orderNum;
    m_isMaya = isMaya;
    m_model->setSubJobs(list, marks);
    fillTable();
}

void SubJobListBase::fillTable()
{
    const int rows = m_model->subJobCount();
    emit signalNoRows(rows == 0);
    {
        const QSignalBlocker quiet(m_status);
        m_status->showPage(rows, false);
    }
    applyStatus(m_status->state());
    applyMayaColumns(m_isMaya);
    fitColumns();
    updateSelectState();
}

// The data columns are at least as wide as the list gave them, and as their texts need. When
// those widths leave the last column no room in the panel (a window of the default size), each
// column takes only what its header and its texts need, and texts with a blank (the start and
// end times) take two lines of their 40-pixel rows: every column stays in view without a side
// scroll bar. Refitted when the panel changes its width.
void SubJobListBase::fitColumns()
{
    if (m_model->subJobCount() == 0)
        return;
    // Pages repeat the same texts: each is measured once for the table's font, and the header's
    // hints once for its sort.
    const int sortKey = m_header->getSortIndex() * 4 + m_header->getSortOrder() + 1;
    if (m_measuredFont != m_tableWidget->font() || m_hintSortKey != sortKey || m_textWidths.size() > 4096) {
        m_textWidths.clear();
        m_headerHints.clear();
        m_measuredFont = m_tableWidget->font();
        m_hintSortKey = sortKey;
    }
    const QFontMetrics metrics = m_tableWidget->fontMetrics();
    auto measured = [&](const QString &text) {
        auto width = m_textWidths.find(text);
        if (width == m_textWidths.end())
            width = m_textWidths.insert(text, metrics.horizontalAdvance(text));
        return width.value();
    };
    int oneLine[SubJobListModel::ColumnCount] = {};
    int twoLines[SubJobListModel::ColumnCount] = {};
    int oneLineSum = 0;
    int twoLinesSum = 0;
    for (int c = SubJobListModel::ColLayer; c < SubJobListModel::ColDownload; ++c) {
        if (m_tableWidget->isColumnHidden(c))
            continue;
        // The widest text by its length first: measuring every cell would cost more than the fill.
        int widestRow = 0;
        int widestLength = -1;
        for (int row = 0; row < m_model->subJobCount(); ++row) {
            const int length = m_model->textLength(row, c);
            if (length > widestLength) {
                widestLength = length;
                widestRow = row;
            }
        }
        const QString widest = widestLength >= 0 ? m_model->textAt(widestRow, c) : QString();
        int widestLine = 0;
        for (const QString &line : widest.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            widestLine = qMax(widestLine, measured(line));
        auto hint = m_headerHints.find(c);
        if (hint == m_headerHints.end())
            hint = m_headerHints.insert(c, m_header->sectionSizeHint(c));
        const int least = qMax(hint.value(), m_baseWidths[c]);
        oneLine[c] = qMax(least, measured(widest) + 16);
        // Tight: each column only as wide as its header and its widest line need.
        twoLines[c] = qMax(hint.value(), widestLine + 16);
        oneLineSum += oneLine[c];
        twoLinesSum += twoLines[c];
    }
    const int last = SubJobListModel::ColDownload;
    const int room = m_tableWidget->viewport()->width() - m_tableWidget->columnWidth(SubJobListModel::ColCheck)
                     - qMax(m_baseWidths[last], m_header->sectionSizeHint(last));
    const bool wrap = oneLineSum > room && twoLinesSum < oneLineSum;
    if (m_tableWidget->wordWrap() != wrap)
        m_tableWidget->setWordWrap(wrap);
    for (int c = SubJobListModel::ColLayer; c < SubJobListModel::ColDownload; ++c) {
        const int width = wrap ? twoLines[c] : oneLine[c];
        if (width > 0 && width != m_tableWidget->columnWidth(c))
            m_tableWidget->setColumnWidth(c, width);
    }
}

bool SubJobListBase::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_tableWidget->viewport() && event->type() == QEvent::Resize && !m_fitting) {
        m_fitting = true;
        fitColumns();
        m_fitting = false;
    }
    return QWidget::eventFilter(watched, event);
}

// The look of each state: the rows; the tip under the header alone (no sub-jobs, or a request
// that went unanswered, with its retry button); the refreshing row spanning the table.
void SubJobListBase::applyStatus(ListStatusRow::State state)
{
    m_tableWidget->clearSpans();
    // The project panel shows an empty job in the table's own row, the online one as its tip.
    const bool spanned = state == ListStatusRow::Refreshing || (state == ListStatusRow::Empty && m_look.emptyAsRow);
    m_model->setSpanText(spanned ? m_status->text() : QString());
    if (spanned)
        m_tableWidget->setSpan(0, 0, 1, SubJobListModel::ColumnCount);
    const bool tip = (state == ListStatusRow::Empty && !m_look.emptyAsRow) || state == ListStatusRow::NotFound
                     || m_status->failed();
    if (tip) {
        const bool timedOut = m_status->failed();
        m_labelPic->setPixmap(QPixmap(timedOut ? res("spaceTip/客户端新版界面-刷新失败.png") : res("spaceTip/客户端新版界面-暂无任务.png")));
        m_labelTip->setText(m_status->text());
        m_pushButtonRetry->setVisible(timedOut);
        // Only the header stays visible above the tip.
        m_tableWidget->setFixedHeight(m_header->sizeHint().height() + 1);
        m_widgetSubjobSpaceTip->show();
    } else {
        m_widgetSubjobSpaceTip->hide();
        m_pushButtonRetry->hide();
        m_tableWidget->setMinimumHeight(0);
        m_tableWidget->setMaximumHeight(QWIDGETSIZE_MAX);
    }
}

// ---- checking and hovering ----

void SubJobListBase::updateSelectState()
{
    int count = 0;
    const RecvOrderSubJob_c *last = nullptr;
    for (int row = 0; row < m_model->subJobCount(); ++row) {
        if (!m_model->isChecked(row))
            continue;
        ++count;
        last = &m_model->subJobAt(row);
    }
    m_oneChecked = count == 1;
    m_header->setChecked(count > 0 && count == m_model->subJobCount());
    updateButtons(count, last);
}

void SubJobListBase::onRowClicked(int row)
{
    if (row < 0 || row >= m_model->subJobCount() || m_status->state() != ListStatusRow::Rows)
        return;
    m_model->setChecked(row, !m_model->isChecked(row));
    updateSelectState();
}

void SubJobListBase::checkOnly(int row)
{
    m_header->setChecked(false);
    slotSelectAll(false);
    onRowClicked(row);
    updateSelectState();
}

void SubJobListBase::slotCellClicked(int row, int column)
{
    // A data cell leaves only its row checked; the check box adds or removes its row alone.
    if (column != 0) {
        m_header->setChecked(false);
        slotSelectAll(false);
    }
    onRowClicked(row);
}

void SubJobListBase::slotCellEnter(int row, int)
{
    if (m_status->state() != ListStatusRow::Rows)
        return;
    m_model->setHoverRow(row);
}

void SubJobListBase::slotSelectAll(bool b)
{
    if (m_status->state() != ListStatusRow::Rows)
        return;
    m_model->setAllChecked(b);
    updateSelectState();
}
