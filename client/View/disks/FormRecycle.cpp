/*
 * Shows the deleted web-disk entries in a four-column table and turns ticks, header clicks and
 * confirmed buttons into signals; sending the requests is left to whoever is connected. m_listRows
 * holds the truth about entries and ticks, and the table is redrawn from it. While m_bRequestOut
 * is set the table shows one placeholder row that matches no entry, so row handlers test that flag
 * first. Restores and deletes run through two queues: the head is sent, its result takes it out,
 * and the next one follows.
 */
#include "FormRecycle.h"

#include "ButtonSlots.h"
#include "CommonFunc.h"
#include "Dialog.h"
#include "Form.h"
#include "HeaderViewRecycle.h"
#include "NoFocusItemDelegate.h"
#include "Protocol.h"
#include "SkyDriveBrowser.h"
#include "StartUp.h"
#include "WebDiskForms.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileIconProvider>
#include <QCache>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyledItemDelegate>
#include <QTableWidget>

namespace {

// A restore result with this value is still logged and still moves the queue on, but this page
// opens no message for it.
constexpr int kOverCapacity = 10;
// Indexed by the type given to setRowColor: 0 and 1 alternate over even and odd rows, 2 marks a
// ticked row. The range check there relies on exactly three entries.
const char *const kRowColours[] = {"#e3e7ec", "#d9e2ed", "#bdcddf"};

} // namespace

// Paints a row's check box in its cell, as a check-box widget there would look: the row's colour,
// a 13-pixel box 14 pixels in, for a ticked row the orange marker along the left edge, and the
// focus frame while the keyboard is on it. Ticks change only through the page.
class RecycleBoxDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Shared by the painting and by FormRecycle::boxRect, so the two agree. In a 40-pixel row the
    // top offset is (40 - 13) / 2 = 13, which puts the box on pixels 13 to 25 of the cell.
    static QRect boxRect(const QRect &cell) { return QRect(cell.x() + 14, cell.y() + (cell.height() - 13) / 2, 13, 13); }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // A cell without an item, as in the placeholder row, has no check state and takes the
        // default painting.
        const QVariant state = index.data(Qt::CheckStateRole);
        if (!state.isValid()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const bool checked = state.toInt() == Qt::Checked;
        // The default painting is bypassed from here on, so the row colour set by setRowColor has
        // to be filled in by hand before anything is drawn over it.
        painter->fillRect(option.rect, qvariant_cast<QBrush>(index.data(Qt::BackgroundRole)));
        if (checked)
            painter->fillRect(QRect(option.rect.x(), option.rect.y(), 6, option.rect.height()), QColor("#df902f"));
        QStyleOptionButton box;
        // Takes palette, direction and font metrics from the cell; the rectangle and the state
        // copied along with them are replaced just below.
        box.QStyleOption::operator=(option);
        box.rect = boxRect(option.rect);
        // Only these four flags pass from the cell to the box; On or Off then comes from the
        // item's check state alone.
        box.state = (option.state & (QStyle::State_Enabled | QStyle::State_Active | QStyle::State_MouseOver | QStyle::State_HasFocus))
                    | (checked ? QStyle::State_On : QStyle::State_Off);
        QStyle *style = option.widget ? option.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_CheckBox, &box, painter, nullptr);
    }

    // Refuses every edit event, so the item's check state can't change behind m_listRows. A click
    // arrives through cellClicked and Space through eventFilter, and both end in slotCellClicked.
    bool editorEvent(QEvent *, QAbstractItemModel *, const QStyleOptionViewItem &, const QModelIndex &) override
    {
        return false;
    }
};

// Builds the table once; rows come later through slotRecvData. The order matters: the custom
// header goes in before the columns and labels, and the per-column settings need those columns to
// exist.
FormRecycle::FormRecycle(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui_FormRecycle)
{
    ui->setupUi(this);
    connectButtons(this, {
        {ui->m_pushButtonBack, &FormRecycle::on_m_pushButtonBack_clicked},
        {ui->m_pushButtonRestore, &FormRecycle::on_m_pushButtonRestore_clicked},
        {ui->m_pushButtonDelete, &FormRecycle::on_m_pushButtonDelete_clicked},
    });
    m_pHeader = new HeaderViewRecycle(Qt::Horizontal, this);
    QTableWidget *t = ui->m_tableWidget;
    t->setHorizontalHeader(m_pHeader);
    connect(m_pHeader, &SortableHeaderView::signalSelectAll, this, &FormRecycle::slotSelectAll);
    connect(m_pHeader, &SortableHeaderView::signalHeaderClicked, this, &FormRecycle::slotHeaderClicked);
    t->setColumnCount(4);
    t->setRowCount(0);
    t->setHorizontalHeaderLabels({QStringLiteral("     "), tr("文件名"), tr("大小"), tr("删除时间")});
    m_pHeader->setSectionResizeMode(0, QHeaderView::Fixed);
    // horizontalHeaderItem returns null for a column without a label, so this has to follow
    // setHorizontalHeaderLabels.
    for (int c = 0; c < 2; ++c)
        t->horizontalHeaderItem(c)->setTextAlignment(int(Qt::AlignLeft | Qt::AlignVCenter));
    for (int c = 2; c < 4; ++c)
        t->horizontalHeaderItem(c)->setTextAlignment(int(Qt::AlignCenter));
    const int widths[] = {36, 622, 76, 120};
    for (int c = 0; c < 4; ++c)
        t->setColumnWidth(c, widths[c]);
    // The last column takes whatever width is left, so its 120 above is only a starting value.
    m_pHeader->setStretchLastSection(true);
    // Room for the box (11 to 22 pixels below the top) and the arrows (10 to 20).
    m_pHeader->setMinimumHeight(32);
    t->verticalHeader()->setVisible(false);
    t->verticalHeader()->setDefaultSectionSize(40);
    t->setFrameShape(QFrame::NoFrame);
    t->setMouseTracking(true);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionMode(QAbstractItemView::NoSelection);
    // The keyboard reaches the boxes: Tab walks them, Space ticks; the other cells show no focus.
    t->setFocusPolicy(Qt::StrongFocus);
    // With the table's own Tab handling off, a Tab that eventFilter lets through moves the focus
    // on to the next widget instead of to another cell.
    t->setTabKeyNavigation(false);
    t->setItemDelegate(new NoFocusItemDelegate(t));
    t->setItemDelegateForColumn(0, new RecycleBoxDelegate(t));
    // The filter sees the table's focus and key events before the table does, which is how Tab and
    // Space get their meaning here.
    t->installEventFilter(this);
    t->setShowGrid(false);
    t->setIconSize(QSize(20, 20));
    connect(t, &QTableWidget::cellClicked, this, &FormRecycle::slotCellClicked);
    connect(t, &QTableWidget::cellEntered, this, &FormRecycle::mycellEnter);
    // Nothing shows it again: the page offers back and restore.
    ui->m_pushButtonDelete->hide();
}

FormRecycle::~FormRecycle()
{
    delete ui;
}

QTableWidget *FormRecycle::table() const
{
    return ui->m_tableWidget;
}

QPushButton *FormRecycle::restoreButton() const
{
    return ui->m_pushButtonRestore;
}

QPushButton *FormRecycle::backButton() const
{
    return ui->m_pushButtonBack;
}

// ---- icons ---------------------------------------------------------------------------------------

QString FormRecycle::iconFolder()
{
    return StartUp::dataFolderPath() + QStringLiteral("/icon_temp");
}

namespace {

// The least recently used icons go first once the bound is reached.
QCache<QString, QIcon> &iconCache()
{
    static QCache<QString, QIcon> cache(FormRecycle::kIconCacheLimit);
    return cache;
}

} // namespace

QIcon FormRecycle::iconFor(const QString &suffix)
{
    return iconFor(suffix, iconFolder());
}

// Picks an icon in three steps: a built-in picture for four suffixes and for an empty one, then
// the cache, then the system's icon provider. The comparison is case-sensitive, so "JPG" goes to
// the provider while "jpg" gets the picture.
QIcon FormRecycle::iconFor(const QString &suffix, const QString &folder)
{
    const QString dotted = suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
    if (dotted == QLatin1String(".jpg") || dotted == QLatin1String(".png"))
        return QIcon(QStringLiteral(":/resources/文件图标切图/图标-图片.png"));
    if (dotted == QLatin1String(".rar"))
        return QIcon(QStringLiteral(":/resources/文件图标切图/图标-压缩包.png"));
    if (dotted == QLatin1String(".zip"))
        return QIcon(QStringLiteral(":/resources/文件图标切图/图标-压缩包2.png"));
    if (dotted.isEmpty())
        return QIcon(QStringLiteral(":/resources/文件图标切图/图标-文件夹.png"));

    // A suffix from the farm names a file of ours: only a plain one may, the rest get the generic
    // icon (one entry for all of them).
    static const QRegularExpression plainSuffix(QStringLiteral("^[A-Za-z0-9_]{1,16}$"));
    const bool plain = plainSuffix.match(suffix).hasMatch();
    QCache<QString, QIcon> &known = iconCache();
    // The folder is part of the key because the sample file lives there. A suffix that isn't plain
    // leaves the second half empty, so any number of odd suffixes fill one entry per folder.
    const QString cacheKey = folder + QLatin1Char('\n') + (plain ? suffix : QString());
    // The cache owns the icon and may drop it at a later insert, so a copy is returned rather than
    // the pointer.
    if (const QIcon *found = known.object(cacheKey))
        return *found;
    QFileIconProvider provider;
    QIcon icon;
    if (plain) {
        QDir().mkpath(folder);
        const QString sample = folder + QStringLiteral("/temp") + dotted;
        // An empty file is enough, since only its name matters for the lookup: "docx" gives
        // "temp.docx". It is left in place and reused by later lookups.
        if (!QFile::exists(sample)) {
            QFile file(sample);
            if (file.open(QIODevice::WriteOnly))
                file.close();
        }
        icon = provider.icon(QFileInfo(sample));
    }
    // Covers both a suffix that wasn't plain and a provider that returned nothing for the sample.
    if (icon.isNull())
        icon = provider.icon(QFileIconProvider::File);
    // The cache takes ownership of the new icon. Each insert has the default cost of 1, so the
    // cache limit counts icons.
    known.insert(cacheKey, new QIcon(icon));
    return icon;
}

int FormRecycle::iconCacheSize()
{
    return iconCache().size();
}

// ---- list ----------------------------------------------------------------------------------------

void FormRecycle::showRefreshing()
{
    // A second call while the placeholder is up changes nothing. m_listRows is kept on purpose:
    // slotRecvData reads the old ticks from it.
    if (m_bRequestOut)
        return;
    m_bRequestOut = true;
    QTableWidget *t = ui->m_tableWidget;
    // Going through zero rows deletes the old items, so no box or text of the former first row
    // stays in the placeholder.
    t->setRowCount(0);
    t->setRowCount(1);
    t->setItem(0, 1, new QTableWidgetItem(tr("正在刷新……")));
}

// Replaces the list but carries ticks over by fileId, so a new sort order or a refresh keeps the
// user's choice. Ticked entries missing from the new list are dropped. This also ends the
// refreshing state.
void FormRecycle::slotRecvData(QList<RecvRecycleList_c> list, QString strDate)
{
    QList<RecycleListRow_c> rows;
    rows.reserve(list.size());
    for (const RecvRecycleList_c &entry : list) {
        RecycleListRow_c row;
        row.file = entry;
        for (const RecycleListRow_c &old : qAsConst(m_listRows)) {
            if (old.checked && old.file.fileId == entry.fileId) {
                row.checked = true;
                break;
            }
        }
        rows.append(row);
    }
    m_listRows = rows;
    m_bRequestOut = false;
    // Kept because removeRecord fills the table again later and the time texts need the same date.
    m_strDate = strDate;
    fillTable();
}

// Creates the item on first use and afterwards only changes its state. The table owns the item.
// Its flags leave out user-checkable, so Qt doesn't toggle it by itself.
void FormRecycle::setBox(int row, bool checked)
{
    QTableWidget *t = ui->m_tableWidget;
    QTableWidgetItem *box = t->item(row, 0);
    if (!box) {
        box = new QTableWidgetItem;
        box->setFlags(Qt::ItemIsEnabled);
        t->setItem(row, 0, box);
    }
    box->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

QRect FormRecycle::boxRect(int row) const
{
    return RecycleBoxDelegate::boxRect(ui->m_tableWidget->visualRect(ui->m_tableWidget->model()->index(row, 0)));
}

// Gives the table the keyboard behaviour of a column of check boxes. With no entries, or while a
// request is out, events pass through untouched.
bool FormRecycle::eventFilter(QObject *watched, QEvent *event)
{
    QTableWidget *t = ui->m_tableWidget;
    if (watched != t || m_listRows.isEmpty() || m_bRequestOut)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::FocusIn) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // Only keyboard focus picks a starting box: the first row for Tab, the last for Backtab. A
        // current cell that is still valid is kept.
        if (!t->currentIndex().isValid() && (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason))
            t->setCurrentCell(reason == Qt::TabFocusReason ? 0 : t->rowCount() - 1, 0);
    } else if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const int row = t->currentRow();
        if ((key->key() == Qt::Key_Space || key->key() == Qt::Key_Select) && key->modifiers() == Qt::NoModifier) {
            // Auto-repeat is ignored so that holding Space toggles once; the key is swallowed
            // either way.
            if (!key->isAutoRepeat() && row >= 0)
                slotCellClicked(row, 0);
            return true;
        }
        // Tab goes from box to box as it would through one widget a row, and leaves after the last.
        const bool back = key->key() == Qt::Key_Backtab || (key->key() == Qt::Key_Tab && key->modifiers() & Qt::ShiftModifier);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            // A row of -1 means no current cell, as after the table was refilled. With three rows,
            // Tab on row 2 gives 3, which is out of range, so the event goes on and the focus
            // leaves; Backtab from -1 gives 2.
            const int next = row < 0 ? (back ? t->rowCount() - 1 : 0) : row + (back ? -1 : 1);
            if (next >= 0 && next < t->rowCount()) {
                t->setCurrentCell(next, 0);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Rebuilds every row from m_listRows. The items are all new afterwards and the current cell is
// gone.
void FormRecycle::fillTable()
{
    QTableWidget *t = ui->m_tableWidget;
    const QString icons = iconFolder();   // read once: it asks the registry
    t->setUpdatesEnabled(false);
    t->setRowCount(0);
    t->setRowCount(m_listRows.size());
    for (int i = 0; i < m_listRows.size(); ++i) {
        const RecycleListRow_c &row = m_listRows.at(i);
        const RecvRecycleList_c &f = row.file;
        const int type = row.checked ? 2 : i % 2;
        setBox(i, row.checked);
        auto *nameItem = new QTableWidgetItem(iconFor(f.suffix, icons), displayName(f));
        nameItem->setTextAlignment(int(Qt::AlignLeft | Qt::AlignVCenter));
        t->setItem(i, 1, nameItem);
        // Entries with fileOrDir 1 show an empty size cell.
        auto *size = new QTableWidgetItem(f.fileOrDir == 1 ? QString() : CommonFunc::formatSizeTwoDecimals(f.size));
        size->setTextAlignment(int(Qt::AlignCenter));
        t->setItem(i, 2, size);
        auto *time = new QTableWidgetItem(SkyDriveBrowser::timeText(f.modifyTime, m_strDate));
        time->setTextAlignment(int(Qt::AlignCenter));
        t->setItem(i, 3, time);
        // Has to come after the four items are set, because setRowColor skips cells that have
        // none.
        setRowColor(i, type);
    }
    t->setUpdatesEnabled(true);
    updateSelectState();
}

void FormRecycle::setRowColor(int row, int type)
{
    if (type < 0 || type > 2)
        return;
    QTableWidget *t = ui->m_tableWidget;
    const QBrush colour{QColor(kRowColours[type])};
    for (int c = 0; c < 4; ++c) {
        if (QTableWidgetItem *item = t->item(row, c))
            item->setBackground(colour);
    }
}

// A click in any column toggles the row. The m_bRequestOut test matters because the placeholder is
// row 0 and would otherwise toggle the hidden first entry.
void FormRecycle::slotCellClicked(int row, int column)
{
    Q_UNUSED(column)
    if (row < 0 || row >= m_listRows.size() || m_bRequestOut)
        return;
    RecycleListRow_c &r = m_listRows[row];
    r.checked = !r.checked;
    setBox(row, r.checked);
    setRowColor(row, r.checked ? 2 : row % 2);
    updateSelectState();
}

// The records change even while a refresh is running, and slotRecvData then carries the new ticks
// into the next list.
void FormRecycle::slotSelectAll(bool b)
{
    for (RecycleListRow_c &row : m_listRows)
        row.checked = b;
    const int n = qMin(ui->m_tableWidget->rowCount(), m_listRows.size());
    // The refreshing row holds no entry: leave it alone.
    for (int i = 0; i < n && !m_bRequestOut; ++i) {
        setBox(i, b);
        setRowColor(i, b ? 2 : i % 2);
    }
    updateSelectState();
}

void FormRecycle::updateSelectState()
{
    int checked = 0;
    for (const RecycleListRow_c &row : qAsConst(m_listRows))
        checked += row.checked ? 1 : 0;
    // The header box is ticked only when every entry is; an empty list counts as not ticked.
    m_pHeader->setChecked(!m_listRows.isEmpty() && checked == m_listRows.size());
    ui->m_pushButtonRestore->setEnabled(checked > 0);
}

// Nothing is sorted here: the order changes when a new list reaches slotRecvData. An orderby of 0
// asks for ascending and any other value for descending; a column other than 1 to 3 sends an empty
// key.
void FormRecycle::slotHeaderClicked(int index, int orderby)
{
    const QString direction = orderby == 0 ? QStringLiteral("asc") : QStringLiteral("desc");
    QString key;
    if (index == 1)
        key = QStringLiteral("name");
    else if (index == 2)
        key = QStringLiteral("size");
    else if (index == 3)
        key = QStringLiteral("modify_time");
    emit signalRequest(key, direction);
}

// ---- restore and delete --------------------------------------------------------------------------

bool FormRecycle::ask(const QString &text, const QString &button, const QString &title)
{
    auto *form = new Form(this);
    form->setText(text);
    form->setBtnText(button, tr("取消"), QString());
    Dialog dialog(form, title, this);
    // Only the result 0 counts as consent; with any other result the callers stop without queueing
    // anything.
    return dialog.execDialog() == 0;
}

void FormRecycle::tell(const QString &text, const QString &title)
{
    SkyDriveBrowser::tell(this, text, title);
}

void FormRecycle::on_m_pushButtonBack_clicked()
{
    emit signalBack();
}

void FormRecycle::on_m_pushButtonRestore_clicked()
{
    // Copied before the question is asked, so the batch is what was ticked when the button was
    // pressed, even if m_listRows changes meanwhile.
    QList<RecycleListRow_c> checked;
    for (const RecycleListRow_c &row : qAsConst(m_listRows)) {
        if (row.checked)
            checked.append(row);
    }
    if (checked.isEmpty()) {
        tell(tr("您尚未选中要还原的文件。"), tr("还原"));
        return;
    }
    if (!ask(tr("你确定要还原选中文件吗？"), tr("还原"), tr("还原")))
        return;
    // A new batch: a result still due for the old one is matched by its entry and passes by.
    m_restoreQueue.entries = checked;
    // Without this reset, a head still out from the old batch would make sendNextRestore return at
    // once and the new batch would not start.
    m_restoreQueue.headOut = false;
    sendNextRestore();
}

void FormRecycle::on_m_pushButtonDelete_clicked()
{
    if (!ask(tr("你确定要彻底删除选中文件吗？"), tr("删除"), tr("删除")))
        return;
    m_deleteQueue.entries.clear();
    m_deleteQueue.headOut = false;
    for (const RecycleListRow_c &row : qAsConst(m_listRows)) {
        if (row.checked)
            m_deleteQueue.entries.append(row);
    }
    sendNextDelete();
}

// Appends to the queue instead of replacing it: if a batch is running, this entry waits its turn
// behind it.
void FormRecycle::slotRestore(int row)
{
    if (row < 0 || row >= m_listRows.size() || m_bRequestOut)
        return;
    if (!ask(tr("你确定要还原该文件吗？"), tr("还原"), tr("还原")))
        return;
    m_restoreQueue.entries.append(m_listRows.at(row));
    sendNextRestore();
}

void FormRecycle::slotDelete(int row)
{
    if (row < 0 || row >= m_listRows.size() || m_bRequestOut)
        return;
    if (!ask(tr("你确定要彻底删除该文件吗？"), tr("删除"), tr("删除")))
        return;
    m_deleteQueue.entries.append(m_listRows.at(row));
    sendNextDelete();
}

// Starts the queue again from outside; it does nothing while the head's result is still awaited.
void FormRecycle::continueRestore()
{
    sendNextRestore();
}

void FormRecycle::continueDelete()
{
    sendNextDelete();
}

void FormRecycle::sendNextRestore()
{
    // One request at a time: a head already out is not sent again.
    if (m_restoreQueue.entries.isEmpty() || m_restoreQueue.headOut)
        return;
    // Set before the signal, because a directly connected slot could deliver the result during the
    // emit, and setting the flag afterwards would then block the queue.
    m_restoreQueue.headOut = true;
    const RecvRecycleList_c &head = m_restoreQueue.entries.first().file;
    emit signalRestore(head.fileId, head.farmID);
}

void FormRecycle::sendNextDelete()
{
    if (m_deleteQueue.entries.isEmpty() || m_deleteQueue.headOut)
        return;
    m_deleteQueue.headOut = true;
    // The head stays in the queue until slotRecvDeleteResult takes it out. Unlike signalRestore,
    // this signal carries no farm.
    emit signalDelete(m_deleteQueue.entries.first().file.fileId);
}

// Searches the whole queue, not just the head. If entry 7 is out and a result for the queued entry
// 9 arrives, 9 is removed but headOut stays true, so nothing new is sent until 7 is answered. On
// false, *entry is left as it was.
bool FormRecycle::takeAnswered(Queue &queue, qint64 fileid, int farmid, bool matchFarm, RecycleListRow_c *entry)
{
    for (int i = 0; i < queue.entries.size(); ++i) {
        const RecvRecycleList_c &f = queue.entries.at(i).file;
        if (f.fileId == fileid && (!matchFarm || f.farmID == farmid)) {
            *entry = queue.entries.takeAt(i);
            if (i == 0)
                queue.headOut = false;
            return true;
        }
    }
    return false;
}

// "report" with suffix "pdf" becomes "report.pdf"; an empty suffix adds no dot.
QString FormRecycle::displayName(const RecvRecycleList_c &file)
{
    return file.suffix.isEmpty() ? file.name : file.name + QLatin1Char('.') + file.suffix;
}

bool FormRecycle::removeRecord(qint64 id, int farmid)
{
    for (int i = 0; i < m_listRows.size(); ++i) {
        if (m_listRows.at(i).file.fileId == id && m_listRows.at(i).file.farmID == farmid) {
            m_listRows.removeAt(i);
            // The whole table is filled again because the rows below move up and their alternating
            // colours change. Returning right away ends the loop over the changed list.
            fillTable();
            return true;
        }
    }
    return false;
}

// A failed entry has already left the queue, so it isn't retried and the rest of the batch goes
// on. A result for an entry that isn't queued shows no message and sends nothing.
void FormRecycle::slotRecvRestoreResult(int result, int farmid, qint64 fileid)
{
    RecycleListRow_c entry;
    const bool queued = takeAnswered(m_restoreQueue, fileid, farmid, true, &entry);
    if (result == proto::state::kWebDiskFound) {
        // Restored on the farm, whichever batch asked: the row goes.
        removeRecord(fileid, farmid);
    } else {
        qDebug() << "restore error: id=" << fileid << "state" << result;
        // Over capacity was told by the window already.
        if (queued && result != kOverCapacity)
            tell(tr("文件“%1”还原失败（状态 %2）。").arg(displayName(entry.file)).arg(result),
                 tr("还原"));
    }
    if (queued)
        sendNextRestore();
}

void FormRecycle::slotRecvDeleteResult(int result, qint64 fileid, int farmid)
{
    RecycleListRow_c entry;
    const bool queued = takeAnswered(m_deleteQueue, fileid, farmid, true, &entry);
    // Stricter than the restore: the row goes only if the entry was queued and has a nonzero
    // farmID. Without a queued match, entry would still hold its default values.
    if (result == proto::state::kWebDiskFound && queued && entry.file.farmID != 0)
        removeRecord(entry.file.fileId, entry.file.farmID);
    else if (result != proto::state::kWebDiskFound)
        qDebug() << "delete error: id=" << fileid;
    if (queued)
        sendNextDelete();
}
