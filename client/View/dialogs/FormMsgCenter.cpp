/*
 * Shows a page of messages in a table with check boxes and delete buttons, and opens other
 * messages as pop-ups in the corner. Requests leave as signalRefreshMsg and signalSendDelMsg, and
 * replies come in through slotShowMessage. The page number in the paging bar's box links the two:
 * it is set before a request and read when the reply arrives. m_listRows mirrors the table row by
 * row and holds the check marks; after a change to them the icon, the row colour and setBtnsEnable
 * have to follow, in that order.
 */
#include "FormMsgCenter.h"

#include "CornerNotices.h"
#include "Dialog.h"
#include "Form.h"
#include "FormFloatMessage.h"
#include "FormMsgCenterBtn.h"
#include "HeaderViewMsgCenter.h"
#include "LineEditPageNum.h"
#include "ListStatusRow.h"
#include "Paging.h"
#include "PagingBar.h"
#include "PlainText.h"

#include <QApplication>
#include <QDebug>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSpacerItem>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Ordered by check box state, which counts from 1: state 3 is the picture at index 2. This page
// uses states 1 (unchecked) and 3 (checked).
const char *const kCheckBoxPictures[] = {
    ":/resources/4.5.3/客户端新版界面-复选框1-默认.png",
    ":/resources/4.5.3/客户端新版界面-复选框2-鼠标经过.png",
    ":/resources/4.5.3/客户端新版界面-复选框3-选中效果.png",
    ":/resources/4.5.3/客户端新版界面-复选框4-置灰不能选.png",
    ":/resources/4.5.3/客户端新版界面-复选框5-选中置灰不可更改.png",
};

// A row's check box in the middle of its cell, where the header draws its own box: the column is
// wider than the pictures (the header's least section width), and a picture drawn as the item's
// icon would sit at the cell's left, beside the header's box instead of below it.
class CentredBoxDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Takes the icon out of the option and lets the style draw the rest of the cell, including the
    // row colour, then draws the icon itself in the middle. With the icon left in, the style would
    // draw it a second time at the left.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QIcon icon = opt.icon;
        opt.icon = QIcon();
        opt.features &= ~QStyleOptionViewItem::HasDecoration;
        QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
        if (!icon.isNull())
            style->drawItemPixmap(painter, opt.rect, Qt::AlignCenter, icon.pixmap(opt.decorationSize));
    }
};

} // namespace

// The order matters: setupUi creates the table and the paging bar, and the status row and header
// must exist before anything calls showListState or setBtnsEnable.
FormMsgCenter::FormMsgCenter(QWidget *parent)
    : QWidget(parent)
{
    setupUi();
    m_status = new ListStatusRow(QString(), this);
    m_colorEven = QColor(QStringLiteral("#f0f4f8"));
    m_colorOdd = QColor(QStringLiteral("#ffffff"));
    m_colorChecked = QColor(QStringLiteral("#e3ebf1"));

    m_headerView = new HeaderViewMsgCenter(Qt::Horizontal, this);
    // The header goes in before the labels, widths and resize modes below, because widths and
    // modes belong to the header object and would be lost if it were replaced afterwards.
    tw->setHorizontalHeader(m_headerView);
    connect(m_headerView, &HeaderViewMsgCenter::signalSelectAll, this, &FormMsgCenter::slotSelectAll);
    connect(this, &FormMsgCenter::signalNoRows, m_headerView, &HeaderViewMsgCenter::slotNoRows);

    m_listHeaderLabels = QStringList{QStringLiteral("  "), tr("消息类别"), tr("内容"), tr("时间"), tr("删除")};
    tw->setColumnCount(5);
    tw->setRowCount(0);
    tw->setHorizontalHeaderLabels(m_listHeaderLabels);
    tw->verticalHeader()->setDefaultSectionSize(32);
    tw->horizontalHeader()->setMinimumSectionSize(50);
    // The 314 of the text column is just a starting value, since that column is set to stretch
    // below.
    const int widths[] = {32, 70, 314, 84, 42};
    for (int c = 0; c < 5; ++c)
        tw->setColumnWidth(c, widths[c]);
    tw->verticalHeader()->hide();
    tw->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    // The text column takes whatever width the others leave, with or without the vertical bar:
    // the sum of fixed widths overran the viewport by a few pixels and showed a side scroll bar.
    tw->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    tw->setFrameShape(QFrame::NoFrame);
    tw->setMouseTracking(true);
    tw->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Qt's own selection is off; the checked flags in m_listRows take its place.
    tw->setSelectionMode(QAbstractItemView::NoSelection);
    tw->setShowGrid(false);
    tw->setFocusPolicy(Qt::NoFocus);

    connect(pb_BatchDel, &QPushButton::clicked, this, &FormMsgCenter::slotBatchDel);
    setPageBtnsEnabled();
    // The box shows the page asked for; the reply takes the page from it.
    connect(m_pagingBar, &PagingBar::pageWanted, this, [this](int page) {
        m_pagingBar->setBoxPage(page);
        emit signalRefreshMsg(page);
    });
    connect(tw, &QTableWidget::cellClicked, this, &FormMsgCenter::slotCellClicked);
    tw->setIconSize(QSize(20, 26));
    // A view does not own its delegates, so the table is passed as parent to have this one deleted
    // with it.
    tw->setItemDelegateForColumn(0, new CentredBoxDelegate(tw));
    setBtnsEnable();
    // Pop-ups that arrive before the main window names the edition still carry a caption.
    setThirdPart(false);
}

// The pop-ups are windows of their own: they go with the session's message centre, so a user who
// logs out leaves none of their messages on the screen.
FormMsgCenter::~FormMsgCenter()
{
    // A pop-up that has already deleted itself reads as null here, and deleting null does nothing.
    for (const QPointer<Dialog> &d : qAsConst(m_popups))
        delete d.data();
}

// Creates the widgets and sets the paging bar to page 1 of nothing; signals and the custom header
// are left to the constructor.
void FormMsgCenter::setupUi()
{
    setObjectName(QStringLiteral("FormMsgCenter"));
    setWindowTitle(QStringLiteral("Form"));
    resize(600, 412);
    setMinimumSize(600, 412);
    setStyleSheet(QStringLiteral(
        "*{font-family:\"微软雅黑\";font-size:12px;}\n"
        "#pb_BatchDel{padding-left:10px;padding-right:10px;background-color:#f3f6f9;color:#6f7d95;"
        "border:1px solid #c9d2e0;border-radius:1px;}\n"
        "#pb_BatchDel:hover{background-color:#e9eef4;color:#6f7d95;border:1px solid #c2cbda;}\n"
        "#pb_BatchDel:disabled{background-color:#f8f9f9;color:#b2b8c2;border:1px solid #e8eaed;}\n"
        "#pb_Previous,#pb_Next{background:transparent;border:0px;}\n"
        "#le_PageNum{border:1px solid #6f7d95;background:transparent;border-radius:2px;color:#6f7d95;}\n"
        "QLabel{color:#616f7d;font-family:\"微软雅黑\";font-size:12px;}\n"
        "#widget_2 .QLabel{color:#6f7d95;}\n"
        "QHeaderView{background-color:#d1dbe7;border:none;border-bottom:1px solid #bdcddf;min-height:32px;"
        "color:#354052;font-family:\"微软雅黑\";font-size:12px;}\n"
        "QHeaderView::section{background:transparent;border:none;border-right:1px solid #bdcddf;}\n"
        "QTableWidget{background:transparent;border:1px solid #bdcddf;color:#6f7d95;font-family:\"微软雅黑\";"
        "font-size:12px;}\n"
        "QScrollBar:vertical{width:10px;background:transparent;}\n"
        "QScrollBar::handle:vertical{background:rgba(203,212,225,100%);border-radius:5px;min-height:20px;}\n"
        "QScrollBar::handle:vertical:hover{background:#6f7d95;}\n"
        "QScrollBar::add-line:vertical,QScrollBar::sub-line:vertical{height:0px;}\n"));
    auto *verticalLayout = new QVBoxLayout(this);
    verticalLayout->setSpacing(12);
    verticalLayout->setContentsMargins(20, 12, 20, 8);

    widget_3 = new QWidget(this);
    widget_3->setObjectName(QStringLiteral("widget_3"));
    auto *top = new QHBoxLayout(widget_3);
    top->setSpacing(0);
    top->setContentsMargins(0, 0, 0, 0);
    pb_BatchDel = new QPushButton(tr("删除"), widget_3);
    pb_BatchDel->setObjectName(QStringLiteral("pb_BatchDel"));
    pb_BatchDel->setMinimumSize(75, 30);
    pb_BatchDel->setCursor(Qt::PointingHandCursor);
    top->addWidget(pb_BatchDel);
    top->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    verticalLayout->addWidget(widget_3);

    auto *widget = new QWidget(this);
    widget->setObjectName(QStringLiteral("widget"));
    auto *middle = new QVBoxLayout(widget);
    middle->setSpacing(0);
    middle->setContentsMargins(0, 0, 0, 0);
    tw = new QTableWidget(widget);
    tw->setObjectName(QStringLiteral("tw"));
    middle->addWidget(tw);
    verticalLayout->addWidget(widget);

    auto *widget2 = new QWidget(this);
    widget2->setObjectName(QStringLiteral("widget_2"));
    auto *bottom = new QHBoxLayout(widget2);
    bottom->setSpacing(0);
    bottom->setContentsMargins(0, 0, 0, 0);
    PagingBar::Look_c look;
    // These object names are what the style sheet above selects by, for example #pb_Previous and
    // #le_PageNum, so both have to change together.
    look.summaryName = QStringLiteral("lbl_PageInfo");
    look.firstName = QStringLiteral("pb_First");
    look.previousName = QStringLiteral("pb_Previous");
    look.boxName = QStringLiteral("le_PageNum");
    look.nextName = QStringLiteral("pb_Next");
    look.lastName = QStringLiteral("pb_Last");
    look.summaryGapStretches = true;
    look.edgeSize = QSize();
    look.boxEditable = false;
    PagingBar::Rules_c rules;
    rules.clamped = false;
    m_pagingBar = new PagingBar(look, rules, widget2);
    m_pagingBar->setSummary(tr("共0条记录，每页0条，共0页"));
    m_pagingBar->setBoxPage(1);
    bottom->addWidget(m_pagingBar);
    verticalLayout->addWidget(widget2);
}

// Sets the caption for titles made from now on; pop-ups already open keep theirs.
void FormMsgCenter::setThirdPart(bool b)
{
    m_bThirdPart = b;
    m_strCaption = b ? tr("Korvane•Lumeno渲版") : tr("Korvane");
}

// The page last asked for, which may be ahead of the one on show until the reply arrives. Text
// that is no number gives 0.
int FormMsgCenter::pageBoxNumber() const
{
    return m_pagingBar->pageBox()->text().toInt();
}

QString FormMsgCenter::pageInfo() const
{
    return m_pagingBar->summaryLabel()->text();
}

// The box is set before the signal, because the reply takes its page from the box and may arrive
// while the signal is still being handled.
void FormMsgCenter::refreshFirstPage()
{
    m_pagingBar->setBoxPage(1);
    setPageBtnsEnabled();
    emit signalRefreshMsg(1);
}

// Empties the table and the mirrored rows together, then brings the header, summary and buttons in
// line. With a total of 0, first, current and last page are all the box's number, which leaves no
// page to move to; otherwise the range runs from 1 to the page count.
void FormMsgCenter::showEmptyPage(qlonglong total)
{
    tw->clearContents();
    tw->setRowCount(0);
    m_listRows.clear();
    showListState();
    m_headerView->setChecked(false);
    const Paging_c paging(total, kPageSize, 0);
    m_pagingBar->setSummary(paging.summary());
    m_nCurPage = pageBoxNumber();
    m_nFirstPage = total ? 1 : m_nCurPage;
    m_nLastPage = total ? paging.pageCount() : m_nCurPage;
    setPageBtnsEnabled();
    setBtnsEnable();
}

// The page has no text row of its own: an empty page is an empty table, and the header's box
// follows whether there are rows.
void FormMsgCenter::showListState()
{
    // Reads the size of m_listRows, so the rows have to be updated before this is called.
    m_status->showPage(m_listRows.size(), false);
    emit signalNoRows(m_status->showsNoRows());
}

// Takes a reply: with status 1 it rebuilds the list, and with any status it offers the entries to
// showPopups. Within the list, entries whose STATUS is 1 become table rows and the others are
// pop-ups. total is the number of messages over all pages, and strDate is the day whose messages
// show their time instead of their date.
void FormMsgCenter::slotShowMessage(QList<MsgCenterRow_c> list, qlonglong total, int status, QString strDate)
{
    // The list part is a lambda called on the spot, so its early returns end just that part and
    // the pop-ups below are still handled.
    if (status == 1)
        [&] {
            if (list.isEmpty() && total != 0) {
                // Behind the last page (its last message was deleted): step back one page. Page 1
                // itself coming back empty would ask for page 1 again without end: show it empty.
                const int page = pageBoxNumber();
                // For example, an empty reply for page 3 sets the box to 2 and asks for page 2.
                // That reply comes back through this slot, so the stepping ends at the first page
                // with messages, or at page 1.
                if (page > 1) {
                    m_pagingBar->setBoxPage(page - 1);
                    emit signalRefreshMsg(page - 1);
                } else {
                    showEmptyPage(total);
                }
                return;
            }
            if (list.isEmpty()) {
                showEmptyPage(0);
                return;
            }
            // Builds the new rows and carries over check marks by message ID, so a refresh does
            // not lose the user's choice even when messages have moved to other rows. A message
            // that was not listed before starts with the entry's default.
            m_listNewRows.clear();
            for (const MsgCenterRow_c &row : qAsConst(list)) {
                if (row.STATUS != 1)
                    continue;
                MsgCenterListRow_c entry;
                entry.row = row;
                for (const MsgCenterListRow_c &old : qAsConst(m_listRows)) {
                    if (old.row.ID == row.ID) {
                        entry.checked = old.checked;
                        break;
                    }
                }
                m_listNewRows.append(entry);
            }
            // A reply that holds nothing but pop-ups leaves the listed rows as they were, and the
            // table is filled from them again.
            if (!m_listNewRows.isEmpty()) {
                m_listRows = m_listNewRows;
                tw->clearContents();
            }
            showListState();
            if (m_listRows.isEmpty())
                return;
            // Dropping all rows also removes the old delete buttons, which carry the IDs of the
            // previous list.
            tw->setRowCount(0);
            const Paging_c paging(total, kPageSize, 0);
            for (int i = 0; i < m_listRows.size(); ++i) {
                const MsgCenterListRow_c &entry = m_listRows.at(i);
                // The row has to exist before setCheckBoxIcon, which refuses rows beyond the
                // table's count.
                tw->setRowCount(i + 1);
                setCheckBoxIcon(i, entry.checked ? 3 : 1);
                auto *type = new QTableWidgetItem(entry.row.TX_TYPE);
                type->setTextAlignment(Qt::AlignCenter);
                tw->setItem(i, 1, type);
                auto *content = new QTableWidgetItem(entry.row.MESSAGE_CONTENT);
                // Tool tips interpret text that looks like rich text, so the message is converted
                // first to be shown as written.
                content->setToolTip(plainTextFor(PlainTextPlace::RichText, entry.row.MESSAGE_CONTENT));
                tw->setItem(i, 2, content);
                // For a time "D T", a strDate of "D" shows "T" and any other or an empty strDate
                // shows "D". A value without a space is shown whole.
                const QStringList parts = entry.row.TX_TIME.split(QLatin1Char(' '));
                const QString shown = parts.size() < 2 ? entry.row.TX_TIME
                                      : entry.row.TX_TIME.contains(strDate) && !strDate.isEmpty() ? parts.at(1)
                                                                                                    : parts.at(0);
                auto *time = new QTableWidgetItem(shown);
                time->setTextAlignment(Qt::AlignCenter);
                tw->setItem(i, 3, time);
                // The button carries the message's ID rather than its row number. The table owns
                // it once it is set as the cell's widget.
                auto *button = new FormMsgCenterBtn(entry.row.ID);
                connect(button, &FormMsgCenterBtn::signalRemove, this, &FormMsgCenter::slotRemove);
                tw->setCellWidget(i, 4, button);
                m_pagingBar->setSummary(paging.summary());
                m_nFirstPage = 1;
                m_nLastPage = paging.lastPage();
                m_nCurPage = pageBoxNumber();
                setPageBtnsEnabled();
                // Colouring comes last, as setRowColor skips cells that have no item or widget
                // yet.
                setRowColor(i, entry.checked ? 2 : (i % 2 ? 1 : 0));
            }
            setBtnsEnable();
        }();
    showPopups(list);
}

// One pop-up per message and session; at most five open (standing in the corner or waiting for a
// place there), the rest come with a later poll.
void FormMsgCenter::showPopups(const QList<MsgCenterRow_c> &list)
{
    for (const MsgCenterRow_c &row : list) {
        // Listed messages and those already shown are passed over without using up a place.
        if (row.STATUS == 1 || m_shownPopupIds.contains(row.ID))
            continue;
        // Messages left out here are not entered in m_shownPopupIds, which is why a later reply
        // can still show them.
        if (openPopups() >= kMaxOpenPopups)
            break;
        qDebug() << "一共有：" << list.size() << "浮窗消息";
        // In the corner's column, never over a notice standing there: at a free place, or waiting.
        Dialog *dialog = FormFloatMessage::popUp(tr("%1消息").arg(m_strCaption), row.MESSAGE_CONTENT);
        // These two refer to the newest pop-up; m_popups holds them all.
        m_formFloat = dialog->findChild<FormFloatMessage *>();
        m_dialogFloat = dialog;
        m_popups.append(dialog);
        m_shownPopupIds.insert(row.ID);
    }
}

// Counts the pop-ups that still exist and that the corner still holds. Deleted ones stay in
// m_popups as null pointers and add nothing.
int FormMsgCenter::openPopups() const
{
    int open = 0;
    for (const QPointer<Dialog> &d : m_popups)
        open += d && CornerNotices::holds(d) ? 1 : 0;
    return open;
}

// Type 2 is a checked row, 1 an odd row index, anything else an even one. The first four columns
// are coloured through their items; the last holds a widget, which needs a style sheet instead.
void FormMsgCenter::setRowColor(int row, int type)
{
    const QColor color = type == 2 ? m_colorChecked : type == 1 ? m_colorOdd : m_colorEven;
    for (int c = 0; c < 4; ++c) {
        if (QTableWidgetItem *item = tw->item(row, c))
            item->setBackground(color);
    }
    if (QWidget *cell = tw->cellWidget(row, 4))
        cell->setStyleSheet(QStringLiteral("background-color:") + color.name());
}

// Ignores rows missing from the table or from m_listRows, and states outside 1 to 5. The cell gets
// a new item without a background, so a caller has to colour the row afterwards. The state is also
// kept in the item under Qt::UserRole.
void FormMsgCenter::setCheckBoxIcon(int row, int state)
{
    if (row < 0 || row >= tw->rowCount() || row >= m_listRows.size() || state < 1 || state > 5)
        return;
    auto *item = new QTableWidgetItem(QIcon(QString::fromUtf8(kCheckBoxPictures[state - 1])), QString());
    item->setTextAlignment(0x85);
    item->setData(Qt::UserRole, state);
    tw->setItem(row, 0, item);
}

// Clicking the box column toggles that row alone; clicking elsewhere first clears all marks, so
// just the clicked row ends up checked. With rows 0 and 2 checked, a click on the text of row 1
// leaves row 1, while a click on its box leaves all three.
void FormMsgCenter::slotCellClicked(int row, int column)
{
    if (column != 0) {
        m_headerView->setChecked(false);
        slotSelectAll(false);
    }
    onRowClicked(row);
}

// Flips the mark in m_listRows first, as the icon, the colour and the button state are derived
// from it.
void FormMsgCenter::onRowClicked(int row)
{
    if (row < 0 || row >= m_listRows.size())
        return;
    MsgCenterListRow_c &entry = m_listRows[row];
    entry.checked = !entry.checked;
    setCheckBoxIcon(row, entry.checked ? 3 : 1);
    setRowColor(row, entry.checked ? 2 : (row % 2 ? 1 : 0));
    setBtnsEnable();
}

// Serves the header's box and, with false, the clearing step of slotCellClicked. The marks change
// before setBtnsEnable counts them.
void FormMsgCenter::slotSelectAll(bool b)
{
    for (MsgCenterListRow_c &entry : m_listRows)
        entry.checked = b;
    for (int row = 0; row < tw->rowCount() && row < m_listRows.size(); ++row) {
        setCheckBoxIcon(row, b ? 3 : 1);
        setRowColor(row, b ? 2 : (row % 2 ? 1 : 0));
    }
    setBtnsEnable();
}

// Recounts the marks: one is enough to enable the delete button, while the header's box needs all
// of them. With three rows, two marks leave it clear and three tick it. The test for at least one
// keeps an empty list, where 0 equals 0, from ticking it.
void FormMsgCenter::setBtnsEnable()
{
    int checked = 0;
    for (const MsgCenterListRow_c &entry : qAsConst(m_listRows))
        checked += entry.checked ? 1 : 0;
    pb_BatchDel->setEnabled(checked >= 1);
    m_headerView->setChecked(checked >= 1 && checked == m_listRows.size());
}

// 0 stands for the previous arrow, any other value for the next one.
void FormMsgCenter::setPageBtnIcons(int which, bool enabled)
{
    m_pagingBar->setArrowEnabled(which == 0 ? PagingBar::Previous : PagingBar::Next, enabled);
}

// Hands over the three stored page numbers, so they have to be updated before the call.
void FormMsgCenter::setPageBtnsEnabled()
{
    m_pagingBar->setPages(m_nFirstPage, m_nCurPage, m_nLastPage);
}

// This slot and the three after it put the request to the paging bar; the bar's pageWanted signal
// is what the constructor turns into a refresh request.
void FormMsgCenter::slotGetFirstPage()
{
    m_pagingBar->ask(PagingBar::First);
}

void FormMsgCenter::slotGetPreviousPage()
{
    m_pagingBar->ask(PagingBar::Previous);
}

void FormMsgCenter::slotGetNextPage()
{
    m_pagingBar->ask(PagingBar::Next);
}

void FormMsgCenter::slotGetLastPage()
{
    m_pagingBar->ask(PagingBar::Last);
}

// Waits for the user's answer and returns true for result 0, which the callers take as
// confirmation; any other result counts as no. An empty text is passed for a button that is not
// wanted.
bool FormMsgCenter::askDelete(const QString &text, const QString &btn0, const QString &btn1, const QString &title)
{
    auto *form = new Form(this);
    form->setText(text);
    form->setBtnText(btn0, btn1, QString());
    Dialog dialog(form, title, this);
    return dialog.execDialog() == 0;
}

// Just sends the request after confirmation. The row stays in the table until a later reply leaves
// it out.
void FormMsgCenter::slotRemove(qlonglong id)
{
    if (askDelete(tr("你确定要删除该条消息吗？"), tr("删除"), tr("取消"), tr("删除")))
        emit signalSendDelMsg(QString::number(id));
}

// Collects the checked IDs from m_listRows and sends them as one comma-separated text, such as
// "12,15,20"; slotRemove uses the same signal with a single ID.
void FormMsgCenter::slotBatchDel()
{
    qDebug() << "message rows" << QString::number(tw->rowCount());
    QStringList ids;
    for (const MsgCenterListRow_c &entry : qAsConst(m_listRows)) {
        if (entry.checked && entry.row.STATUS == 1)
            ids << QString::number(entry.row.ID);
    }
    const QString title = tr("%1提示").arg(m_strCaption);
    if (!ids.isEmpty()) {
        if (askDelete(tr("确定要删除这些消息吗？"), tr("确定"), tr("取消"), title))
            emit signalSendDelMsg(ids.join(QLatin1Char(',')));
        return;
    }
    // A notice with one button, so the answer is not used. The delete button is disabled while
    // nothing is checked, so this is reached when the slot is called in another way.
    askDelete(tr("您当前没有选择任何需要删除的消息！"), tr("确定"), QString(), title);
}
