// The render-queue page: its form, the reply fill with ticks carried over by order number, the
// row ticks and colours, and the four moves.
#include "FormTaskArrangement.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The even-row colour equals the table background in setupUi's style sheet, the odd-row colour
// equals the panel behind it, and the ticked colour equals the border colour there. The two places
// share no constant, so a change of palette has to touch both.
const QColor kEvenRow(QStringLiteral("#e3e7ec"));
const QColor kOddRow(QStringLiteral("#d9e2ed"));
const QColor kCheckedRow(QStringLiteral("#bdcddf"));

// The values double as indexes into the ticks and texts arrays of fillTable, so their order and
// the order of those arrays must stay the same.
enum RowColour { Even = 0, Odd = 1, Checked = 2 };

} // namespace

// setupUi has to run first: it creates the buttons and the table that setupTable, the loop and the
// connects dereference. All four moves start disabled, as no row is ticked before the first reply.
FormTaskArrangement::FormTaskArrangement(QWidget *parent)
    : QWidget(parent)
{
    setupUi();
    setupTable();
    for (QPushButton *b : {m_pbUp, m_pbDown, m_pbTop, m_pbBottom})
        b->setEnabled(false);
    // The four buttons are joined by hand. Their object names fit Qt's by-name pattern for these
    // handlers, so joining them by name as well would make one click send a move twice.
    connect(m_pbUp, &QPushButton::clicked, this, &FormTaskArrangement::on_pb_Up_clicked);
    connect(m_pbDown, &QPushButton::clicked, this, &FormTaskArrangement::on_pb_Down_clicked);
    connect(m_pbTop, &QPushButton::clicked, this, &FormTaskArrangement::on_pb_Top_clicked);
    connect(m_pbBottom, &QPushButton::clicked, this, &FormTaskArrangement::on_pb_Bottom_clicked);
    connect(m_table, &QTableWidget::cellClicked, this, &FormTaskArrangement::slotCellClicked);
}

// The object names set here are the selectors of the style sheet at the end; renaming a widget
// without its selector silently drops its look.
void FormTaskArrangement::setupUi()
{
    setObjectName(QStringLiteral("FormTaskArrangement"));
    setWindowTitle(QStringLiteral("Form"));
    resize(400, 449);
    setMinimumSize(400, 400);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("widget"));
    outer->addWidget(panel);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(12, 12, 12, 12);
    auto *buttonRow = new QWidget(panel);
    buttonRow->setObjectName(QStringLiteral("widget_2"));
    auto *buttons = new QHBoxLayout(buttonRow);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(30);
    auto button = [buttonRow, buttons](const char *name, const QString &text) {
        auto *b = new QPushButton(text, buttonRow);
        b->setObjectName(QLatin1String(name));
        b->setCursor(Qt::PointingHandCursor);
        b->setMinimumHeight(30);
        buttons->addWidget(b);
        return b;
    };
    m_pbUp = button("pb_Up", tr("上移"));
    m_pbDown = button("pb_Down", tr("下移"));
    m_pbTop = button("pb_Top", tr("置顶"));
    m_pbBottom = button("pb_Bottom", tr("置底"));
    buttons->addStretch();
    column->addWidget(buttonRow);
    auto *label = new QLabel(tr("渲染中的任务："), panel);
    label->setObjectName(QStringLiteral("label"));
    column->addWidget(label);
    m_table = new QTableWidget(panel);
    m_table->setObjectName(QStringLiteral("tableWidget"));
    // 376 is the minimum form width of 400 less the panel's margins of 12 on both sides.
    m_table->setFixedSize(376, 290);
    column->addWidget(m_table);
    column->addStretch();
    setStyleSheet(QStringLiteral(
        "#widget{background-color:#d9e2ed;}"
        "#label{color:#616f7d;font-size:12px;font-family:\"微软雅黑\";}"
        "#tableWidget{color:#616f7d;font-size:12px;font-family:\"微软雅黑\";background-color:#e3e7ec;border:none;}"
        "QHeaderView::section{background-color:rgb(209,219,231);border:1px solid #bdcddf;min-height:30px;"
        "color:#616f7d;font-size:12px;font-family:\"微软雅黑\";}"
        "#widget_2 QPushButton{color:#616f7d;font-size:12px;font-family:\"微软雅黑\";background-color:#f4f6f9;"
        "border:1px solid #bdcddf;border-radius:2px;padding:0 12px;}"
        "#widget_2 QPushButton:hover{color:#2e527e;background-color:#ffffff;}"
        "#widget_2 QPushButton:pressed{color:#2e527e;background-color:#e3e7ec;}"
        "#widget_2 QPushButton:disabled{color:#a6b3c0;background-color:#e3e7ec;}"));
}

void FormTaskArrangement::setupTable()
{
    // The columns must exist before labels, widths and hiding are applied, since Qt ignores labels
    // beyond the column count. The visible columns take 40 + 120 + 100 + 80 = 340 of the table's
    // 376 pixels, so all fit without sideways scrolling.
    m_table->setColumnCount(ColumnCount);
    m_table->setHorizontalHeaderLabels({QString(), tr("订单号"), tr("任务名"), tr("提交时间"), tr("提交人"), tr("操作")});
    m_table->setColumnWidth(ColCheck, 40);
    m_table->setColumnWidth(ColName, 120);
    m_table->setColumnWidth(ColTime, 100);
    m_table->setColumnWidth(ColSubmitter, 80);
    // The order number is hidden but still filled for each row. The moves read their ids from
    // m_rows, not from the cells.
    m_table->setColumnHidden(ColTransId, true);
    m_table->setColumnHidden(ColAction, true);
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->setShowGrid(false);
}

void FormTaskArrangement::setUserType(int type)
{
    m_userType = type;
    // Only type 1 hides the submitter; any other value shows it. The cell is filled either way, so
    // the type may change without a refill.
    m_table->setColumnHidden(ColSubmitter, type == 1);
}

// Shows the time for orders of the server's day and the date for the others. With a ten-character
// date, a space and 10:20:30, space is 10; on the same day next is -1 and mid(11, -1) gives
// 10:20:30, on another day left(10) gives the date. Text without a space comes back whole.
QString FormTaskArrangement::shortTime(const QString &createTime, const QString &serverDate)
{
    // The date is the text before the first space, the time the text up to the next one.
    const int space = createTime.indexOf(QLatin1Char(' '));
    // The empty check is needed because every string contains the empty one: without it, a reply
    // with no server date would show all orders as if they were of today.
    if (!serverDate.isEmpty() && createTime.contains(serverDate)) {
        if (space < 0)
            return createTime;
        const int next = createTime.indexOf(QLatin1Char(' '), space + 1);
        return createTime.mid(space + 1, next < 0 ? -1 : next - space - 1);
    }
    return space < 0 ? createTime : createTime.left(space);
}

void FormTaskArrangement::slotRecvRendingOrderData(QList<RendingOrderMsg_c> list, int total, int page, QString strDate)
{
    Q_UNUSED(total)
    Q_UNUSED(page)
    // Ticks follow the order, not its place: a move or a refresh keeps them (first row of a number wins).
    // Only ticked numbers are kept, each with its first ticked row; an unticked row before it wins.
    QHash<QString, int> ticks;
    // The old rows have to be read before m_rows is replaced below. Going upwards and skipping
    // known numbers leaves the lowest ticked row as the value.
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows.at(i).checked && !ticks.contains(m_rows.at(i).order.trans_id))
            ticks.insert(m_rows.at(i).order.trans_id, i);
    if (!ticks.isEmpty()) {
        // Example: rows 0 and 2 share a number and only row 2 is ticked. The hash holds 2, row 0
        // is unticked and 0 < 2, so the number is dropped and arrives unticked. With only row 0
        // ticked, 2 < 0 fails and the tick stays.
        for (int i = 0; i < m_rows.size(); ++i) {
            if (m_rows.at(i).checked)
                continue;
            const auto found = ticks.find(m_rows.at(i).order.trans_id);
            if (found != ticks.end() && i < found.value())
                ticks.erase(found);
        }
    }
    QVector<RendingOrderRow_c> fresh;
    fresh.reserve(list.size());
    // An order new to the queue arrives unticked, and the tick of one that has left it is lost. If
    // a kept number occurs more than once in the reply, each of its rows is ticked.
    for (const RendingOrderMsg_c &order : qAsConst(list))
        fresh.append(RendingOrderRow_c{!ticks.isEmpty() && ticks.contains(order.trans_id), order});
    // These are row indexes into the old list. setBtnsEnable only looks at rows that exist now, so
    // after a shorter reply a leftover index would survive it and getCheckedIds would read past
    // the end. Rebuilding from empty also turns the tick order into row order.
    m_checkedRows.clear();
    m_rows = std::move(fresh);
    setBtnsEnable();
    // Must be set before fillTable, which passes it to shortTime for each new create time.
    m_serverDate = strDate;
    fillTable();   // coloured as slotInitAllRowColor would
}

void FormTaskArrangement::setCheckCell(int row)
{
    // The style draws the tick; a click on the cell (not the item's own toggle) changes it.
    auto *item = new QTableWidgetItem();
    // Without the user-checkable flag Qt does not toggle the box itself; otherwise a click on it
    // would change the item as well as m_rows.
    item->setFlags(Qt::ItemIsEnabled);
    item->setCheckState(m_rows.at(row).checked ? Qt::Checked : Qt::Unchecked);
    m_table->setItem(row, ColCheck, item);
}

void FormTaskArrangement::fillTable()
{
    m_isEmpty = m_rows.isEmpty();
    m_table->setUpdatesEnabled(false);
    // Going through zero rows deletes the old items, so nothing of the previous reply can remain
    // in a cell.
    m_table->setRowCount(0);
    m_table->setRowCount(m_rows.size());
    // Each item is copied from one of its row colour, coloured before it joins the table: a long queue
    // is not painted twice, and an item's roles are laid out once.
    auto tick = [](const QColor &colour, Qt::CheckState state) {
        QTableWidgetItem item;
        item.setFlags(Qt::ItemIsEnabled);
        item.setCheckState(state);
        item.setBackground(colour);
        return item;
    };
    auto text = [](const QColor &colour) {
        QTableWidgetItem item{QString()};
        item.setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        item.setBackground(colour);
        return item;
    };
    const QTableWidgetItem ticks[] = {tick(kEvenRow, Qt::Unchecked), tick(kOddRow, Qt::Unchecked),
                                      tick(kCheckedRow, Qt::Checked)};
    const QTableWidgetItem texts[] = {text(kEvenRow), text(kOddRow), text(kCheckedRow)};
    QString lastCreated, lastShown;
    for (int i = 0; i < m_rows.size(); ++i) {
        const RendingOrderRow_c &row = m_rows.at(i);
        const int colour = row.checked ? Checked : (i % 2 == 0 ? Even : Odd);
        m_table->setItem(i, ColCheck, new QTableWidgetItem(ticks[colour]));
        // Orders of one moment share the text shown for it.
        if (i == 0 || row.order.create_time != lastCreated) {
            lastCreated = row.order.create_time;
            lastShown = shortTime(lastCreated, m_serverDate);
        }
        // Column c is ColTransId + c, so this order must match the order number, name, time and
        // submitter columns, which have to be adjacent.
        const QString *cells[] = {&row.order.trans_id, &row.order.name, &lastShown, &row.order.create_pople};
        for (int c = 0; c < 4; ++c) {
            auto *item = new QTableWidgetItem(texts[colour]);
            item->setText(*cells[c]);
            m_table->setItem(i, ColTransId + c, item);
        }
    }
    m_table->setUpdatesEnabled(true);
}

void FormTaskArrangement::setRowColor(int row, int type)
{
    // Until a fill has brought rows, m_isEmpty makes this do nothing.
    if (m_isEmpty || row < 0 || row >= m_table->rowCount())
        return;
    const QColor colour = type == Checked ? kCheckedRow : type == Even ? kEvenRow : kOddRow;
    for (int c = ColCheck; c <= ColSubmitter; ++c) {
        if (QTableWidgetItem *item = m_table->item(row, c))
            item->setBackground(colour);
    }
}

void FormTaskArrangement::slotInitAllRowColor()
{
    for (int i = 0; i < m_rows.size(); ++i)
        setRowColor(i, m_rows.at(i).checked ? Checked : (i % 2 == 0 ? Even : Odd));
}

void FormTaskArrangement::slotCellClicked(int row, int column)
{
    // Only the tick cell ticks, as the check box of the row would.
    if (column == ColCheck)
        onRowClicked(row);
}

// m_rows holds the truth and changes first; the cell, the colour, the tick list and the buttons
// then follow from it, in that order.
void FormTaskArrangement::onRowClicked(int row)
{
    if (m_isEmpty || row < 0 || row >= m_rows.size())
        return;
    m_rows[row].checked = !m_rows.at(row).checked;
    setCheckCell(row);
    // setCheckCell has just put in a new item without a background, so colouring must come after
    // it.
    setRowColor(row, m_rows.at(row).checked ? Checked : (row % 2 == 0 ? Even : Odd));
    noteTick(row);
    enableButtons();
}

// One row's tick joins or leaves the ticks in the order they were made.
void FormTaskArrangement::noteTick(int row)
{
    const bool listed = m_checkedRows.contains(row);
    if (m_rows.at(row).checked && !listed) {
        m_checkedRows.append(row);
        qDebug() << "count++:" << m_checkedRows.size();
    } else if (!m_rows.at(row).checked && listed) {
        m_checkedRows.removeOne(row);
        qDebug() << "count--:" << m_checkedRows.size();
    }
}

// Brings m_checkedRows in line with the ticks of all rows, where noteTick does so for a single
// row. Newly found ticks are appended in row order, and each row is listed at most once.
void FormTaskArrangement::setBtnsEnable()
{
    // Ticks are kept in the order they were made; a lookup set keeps a long queue quick.
    QSet<int> listed(m_checkedRows.cbegin(), m_checkedRows.cend());
    for (int i = 0; i < m_rows.size(); ++i) {
        const bool checked = m_rows.at(i).checked;
        if (checked && !listed.contains(i)) {
            m_checkedRows.append(i);
            listed.insert(i);
            qDebug() << "count++:" << m_checkedRows.size();
        } else if (!checked && listed.contains(i)) {
            m_checkedRows.removeOne(i);
            listed.remove(i);
            qDebug() << "count--:" << m_checkedRows.size();
        }
    }
    enableButtons();
}

// With five rows: row 0 alone ticked allows Down and Bottom, row 2 alone allows all four, rows 1
// and 3 together allow only Top and Bottom, as Up and Down move a single order.
void FormTaskArrangement::enableButtons()
{
    for (QPushButton *b : {m_pbUp, m_pbDown, m_pbTop, m_pbBottom})
        b->setEnabled(false);
    const int n = m_checkedRows.size();
    const int rows = m_rows.size();
    // With every row ticked no unticked order is left to serve as anchor. An empty table ends here
    // too, as does a queue of one ticked row.
    if (n == 0 || n == rows)
        return;
    if (n > 1) {
        m_pbTop->setEnabled(true);
        m_pbBottom->setEnabled(true);
        return;
    }
    const int only = m_checkedRows.first();
    const bool first = only == 0;
    const bool last = only == rows - 1;
    m_pbUp->setEnabled(!first);
    m_pbTop->setEnabled(!first);
    m_pbDown->setEnabled(!last);
    m_pbBottom->setEnabled(!last);
}

// Joins the ids in the order of m_checkedRows: after ticking row 3 and then row 0, the id of row 3
// comes first. Each index must be valid in m_rows, as at() does not tolerate one out of range.
QString FormTaskArrangement::getCheckedIds() const
{
    QStringList ids;
    for (int row : m_checkedRows)
        ids << QString::number(m_rows.at(row).order.id);
    return ids.join(QLatin1Char(','));
}

int FormTaskArrangement::firstUncheckedRow() const
{
    for (int i = 0; i < m_rows.size(); ++i) {
        if (!m_rows.at(i).checked)
            return i;
    }
    // -1 means that all rows are ticked or there are none; Top then sends nothing.
    return -1;
}

int FormTaskArrangement::lastUncheckedRow() const
{
    for (int i = m_rows.size() - 1; i >= 0; --i) {
        if (!m_rows.at(i).checked)
            return i;
    }
    return -1;
}

// Anchors on the row above: with row 3 ticked, the id of row 2 goes out with the id of row 3. The
// flag is false for moves towards the start and true for those towards the end. m_rows is not
// reordered here; the table changes when the next list comes in through slotRecvRendingOrderData.
void FormTaskArrangement::on_pb_Up_clicked()
{
    if (m_checkedRows.size() != 1 || m_checkedRows.first() <= 0)
        return;
    const QString ids = getCheckedIds();
    qDebug() << QString::number(m_checkedRows.size()) << ids;
    emit signalTaskArrange(m_rows.at(m_checkedRows.first() - 1).order.id, ids, false);
}

void FormTaskArrangement::on_pb_Down_clicked()
{
    // The last row has no neighbour below, so the check also keeps the index + 1 inside m_rows.
    if (m_checkedRows.size() != 1 || m_checkedRows.first() >= m_rows.size() - 1)
        return;
    emit signalTaskArrange(m_rows.at(m_checkedRows.first() + 1).order.id, getCheckedIds(), true);
}

// Top and Bottom anchor on an order that does not move: the first (last) unticked row.
void FormTaskArrangement::on_pb_Top_clicked()
{
    const int anchor = firstUncheckedRow();
    if (m_checkedRows.isEmpty() || anchor < 0)
        return;
    emit signalTaskArrange(m_rows.at(anchor).order.id, getCheckedIds(), false);
}

void FormTaskArrangement::on_pb_Bottom_clicked()
{
    // With rows 1 and 4 of five ticked, the search from the end skips row 4 and anchors on row 3.
    const int anchor = lastUncheckedRow();
    if (m_checkedRows.isEmpty() || anchor < 0)
        return;
    emit signalTaskArrange(m_rows.at(anchor).order.id, getCheckedIds(), true);
}
