/*
 * Shows one folder's listing in a table widget and keeps track of which entries are ticked. m_rows
 * is the authority: fill() builds the cells from it, and the check-box column is painted straight
 * from it through boxState(). Clicks, the select-all box and the menu change the ticks in m_rows,
 * repaint the rows concerned and finish in updateSelectState(), which sets the header box and
 * reports the counts. A message row can stand in the table while m_rows still holds the former
 * listing, so m_filledRows says how many table rows really mirror it. During a refresh the methods
 * that change ticks or hover do nothing.
 */
#include "SkyDriveBrowser.h"

#include "CachedIcon.h"
#include "CommonFunc.h"
#include "HeaderViewSkyDrive.h"
#include "NoFocusItemDelegate.h"

#include <QHash>
#include <QHeaderView>
#include <QSet>
#include <QTableWidget>

namespace {

// Indexed by the value of boxState(). Entry 0 is null because state 0 means no box, and the
// delegate returns before it would read it.
const char *const kBoxPictures[] = {
    nullptr,
    ":/resources/4.5.3/客户端新版界面-复选框1-默认.png",
    ":/resources/4.5.3/客户端新版界面-复选框2-鼠标经过.png",
    ":/resources/4.5.3/客户端新版界面-复选框3-选中效果.png",
};

QTableWidgetItem *textItem(const QString &text, Qt::Alignment alignment)
{
    auto *item = new QTableWidgetItem(text);
    item->setTextAlignment(int(alignment));
    return item;
}

// A cell of a listed entry. It shares its look (alignment, colour, icon) with every cell of the same
// look and makes its text when asked: a listing of thousands of rows then costs two small blocks a
// cell, and only the rows on screen ever build their texts.
class SkyDriveEntryCell : public QTableWidgetItem
{
public:
    enum Kind { Name, Size, Time };

    // Copying the look takes over its item data but not its table, so the look can be a temporary
    // item that no table owns. The two strings serve different ends by kind: time and listing date
    // for Time, name and suffix otherwise.
    SkyDriveEntryCell(const QTableWidgetItem &look, Kind kind, const RecvWebDiskFile_c &file, const QString &date)
        : QTableWidgetItem(look)
        , m_kind(kind)
        , m_fileOrDir(file.fileOrDir)
        , m_size(file.size)
        , m_first(kind == Time ? file.modifyTime : file.name)
        , m_second(kind == Time ? date : file.suffix)
    {
    }

    QVariant data(int role) const override
    {
        // Alignment, colour and icon come from the copied look. Text that was set explicitly also
        // comes from the base class and wins over the computed one.
        if ((role != Qt::DisplayRole && role != Qt::EditRole) || m_textSet)
            return QTableWidgetItem::data(role);
        // A scratch entry that gets just the fields the chosen text function reads. Name "a" with
        // suffix "max" comes out as "a.max".
        RecvWebDiskFile_c file;
        switch (m_kind) {
        case Name:
            file.name = m_first;
            file.suffix = m_second;
            return SkyDriveBrowser::displayName(file);
        case Size:
            file.fileOrDir = m_fileOrDir;
            file.size = m_size;
            return SkyDriveBrowser::sizeText(file);
        case Time:
            break;
        }
        return SkyDriveBrowser::timeText(m_first, m_second);
    }

    void setData(int role, const QVariant &value) override
    {
        // Only a text role ends the computed text. Setting the background, as setRowColor() does,
        // leaves the cell building its text on demand.
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            m_textSet = true;
        QTableWidgetItem::setData(role, value);
    }

private:
    Kind m_kind;
    bool m_textSet = false;
    int m_fileOrDir;
    qint64 m_size;
    QString m_first;    // the name, or the time
    QString m_second;   // the suffix, or the listing's date
};

} // namespace

// Paints the check-box column from the rows' ticks and the hovered row: no item per row, the same
// look an item with the box picture and the row colour would have.
class SkyDriveBoxDelegate : public NoFocusItemDelegate
{
public:
    explicit SkyDriveBoxDelegate(SkyDriveBrowser *browser)
        : NoFocusItemDelegate(browser)
        , m_browser(browser)
    {
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        NoFocusItemDelegate::initStyleOption(option, index);
        // State 0 is a row without a box, such as the message row; it keeps the plain option from
        // the base class.
        const int state = m_browser->boxState(index.row());
        if (state == 0)
            return;
        option->displayAlignment = Qt::Alignment(0x85);
        option->features |= QStyleOptionViewItem::HasDecoration;
        option->icon = cachedIcon(QString::fromUtf8(kBoxPictures[state]));
        const QIcon::Mode mode = !(option->state & QStyle::State_Enabled) ? QIcon::Disabled
                                 : option->state & QStyle::State_Selected ? QIcon::Selected
                                                                          : QIcon::Normal;
        // boundedTo takes the smaller of each side, so a picture smaller than the view's icon size
        // gets no more room than it fills.
        const QSize actual = option->icon.actualSize(option->decorationSize, mode,
                                                     option->state & QStyle::State_Open ? QIcon::On : QIcon::Off);
        option->decorationSize = option->decorationSize.boundedTo(actual);
        // fill() puts no item in this column, so the row colour has to come from here to match the
        // neighbouring cells.
        option->backgroundBrush = SkyDriveBrowser::rowColor(index.row(), state);
    }

private:
    SkyDriveBrowser *m_browser;
};

SkyDriveBrowser::SkyDriveBrowser(QTableWidget *table, QObject *parent)
    : QObject(parent)
    , m_table(table)
    , m_header(new HeaderViewSkyDrive(Qt::Horizontal, table))
    , m_status(new ListStatusRow(QString(), this))
{
    m_status->setText(ListStatusRow::NotFound, tr("没有找到"));
    m_status->setText(ListStatusRow::TimedOut, tr("没有找到"));
    connect(m_status, &ListStatusRow::stateChanged, this, &SkyDriveBrowser::onStatus);

    m_table->setHorizontalHeader(m_header);
    // The columns and then their labels must exist before the lines below: horizontalHeaderItem()
    // returns null for a column without a header item, and a resize mode can be set only on an
    // existing section.
    m_table->setColumnCount(ColumnCount);
    m_table->setHorizontalHeaderLabels({QStringLiteral("     "), QStringLiteral("id"), tr("文件名"), tr("大小"), tr("修改时间")});
    for (int c : {int(ColCheck), int(ColName), int(ColTime)})
        m_table->horizontalHeaderItem(c)->setTextAlignment(int(Qt::AlignLeft | Qt::AlignVCenter));
    m_table->horizontalHeaderItem(ColSize)->setTextAlignment(int(Qt::AlignCenter));
    m_header->setStretchLastSection(true);
    // The select-all box is drawn 7 to 32 pixels below the header's top: room for all of it.
    m_header->setMinimumHeight(36);
    m_header->setSectionResizeMode(ColCheck, QHeaderView::Fixed);
    m_header->setVisible(true);
    m_table->setColumnHidden(ColId, true);
    // One width per column in column order, so a new column needs an entry here or the loop reads
    // past the end. The hidden id column takes 0, and the last section stretches beyond its
    // figure.
    const int widths[] = {34, 0, 502, 136, 180};
    for (int c = 0; c < ColumnCount; ++c)
        m_table->setColumnWidth(c, widths[c]);
    m_table->verticalHeader()->setVisible(false);
    m_table->verticalHeader()->setDefaultSectionSize(40);
    // No frame: a line drawn through the middle of a table reads as a fault.
    m_table->setFrameShape(QFrame::NoFrame);
    // Without tracking, the table reports the cell under the pointer only while a button is held,
    // too late for hover colours.
    m_table->setMouseTracking(true);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->setShowGrid(false);
    m_table->setIconSize(QSize(22, 26));
    // A view does not own its column delegate; this object, as the delegate's parent, deletes it.
    m_table->setItemDelegateForColumn(ColCheck, new SkyDriveBoxDelegate(this));
    connect(this, &SkyDriveBrowser::signalNoRows, m_header, &SortableHeaderView::slotNoRows);
}

// ---- texts ---------------------------------------------------------------------------------------

QString SkyDriveBrowser::iconPath(const QString &suffix)
{
    // Exact and case-sensitive, as the farm names its files; no suffix is a folder.
    const QString dotted = suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
    // Stays in place for a suffix that none of the tests match: "jpg" becomes ".jpg" and gets the
    // image picture, while "JPG" keeps this one.
    const char *picture = "客户端新版界面-2-无法识别格式.png";
    if (dotted == QLatin1String(".jpg") || dotted == QLatin1String(".png"))
        picture = "客户端新版界面-2-图片格式.png";
    else if (dotted == QLatin1String(".rar") || dotted == QLatin1String(".zip"))
        picture = "客户端新版界面-2-压缩包.png";
    else if (dotted == QLatin1String(".max"))
        picture = "客户端新版界面-2-max文件.png";
    else if (dotted == QLatin1String(".ma") || dotted == QLatin1String(".mb"))
        picture = "客户端新版界面-2-maya文件.png";
    else if (dotted.isEmpty())
        picture = "客户端新版界面-2-文件夹.png";
    return QStringLiteral(":/resources/4.5.3/") + QString::fromUtf8(picture);
}

QString SkyDriveBrowser::displayName(const RecvWebDiskFile_c &file)
{
    return file.suffix.isEmpty() ? file.name : file.name + QLatin1Char('.') + file.suffix;
}

QString SkyDriveBrowser::sizeText(const RecvWebDiskFile_c &file)
{
    // An entry with fileOrDir 1 has an empty size cell rather than a zero.
    return file.fileOrDir == 1 ? QString() : CommonFunc::formatSizeTwoDecimals(file.size);
}

QString SkyDriveBrowser::timeText(const QString &modifyTime, const QString &date)
{
    // Today's entries show their time of day (the second word), older ones their date (the first).
    const int first = modifyTime.indexOf(QLatin1Char(' '));
    // The empty check matters because every string contains the empty string: without it, a
    // listing with no date would treat all its entries as today's. With date "D", "D 10:20:30"
    // gives "10:20:30"; with date "E" it gives "D".
    if (!date.isEmpty() && modifyTime.contains(date)) {
        if (first < 0)
            return QString();
        const int second = modifyTime.indexOf(QLatin1Char(' '), first + 1);
        // A length of -1 takes the rest of the string. For "D 10:20 x" the spaces are at 1 and 7,
        // so mid(2, 5) gives "10:20".
        return modifyTime.mid(first + 1, second < 0 ? -1 : second - first - 1);
    }
    return first < 0 ? modifyTime : modifyTime.left(first);
}

QString SkyDriveBrowser::counterText(int total, int checked)
{
    if (checked > 0)
        return tr("共%1项，已选择%2项").arg(total).arg(checked);
    return tr("共%1项").arg(total);
}

// ---- states --------------------------------------------------------------------------------------

QList<RecvWebDiskFile_c> SkyDriveBrowser::checkedFiles() const
{
    QList<RecvWebDiskFile_c> files;
    // m_rows still holds the former listing and its ticks during a refresh; returning nothing
    // keeps callers from acting on entries about to be replaced.
    if (isRefreshing())
        return files;
    for (const SkyDriveListRow_c &row : m_rows) {
        if (row.checked)
            files.append(row.file);
    }
    return files;
}

// Counts straight from m_rows and, unlike checkedFiles(), does not look at the refresh state.
int SkyDriveBrowser::checkedCount() const
{
    int n = 0;
    for (const SkyDriveListRow_c &row : m_rows)
        n += row.checked ? 1 : 0;
    return n;
}

void SkyDriveBrowser::showRefreshing()
{
    // A repeated call during a wait leaves the running one as it is. The message itself is put in
    // the table by onStatus().
    if (m_status->state() == ListStatusRow::Refreshing)
        return;
    m_status->showRefreshing();
}

void SkyDriveBrowser::showNotFound()
{
    // Emptied before updateSelectState(), which then reports 0 of 0 and clears the select-all box.
    m_rows.clear();
    m_status->showPage(0, true);
    showTextRow(m_status->text(ListStatusRow::NotFound));
    updateSelectState();
}

void SkyDriveBrowser::showRows(const QList<RecvWebDiskFile_c> &files, const QString &date, bool sameFolder)
{
    // The ticks of the folder shown, by id and kind.
    QSet<QPair<qint64, int>> ticked;
    // Only a reload of the same folder carries ticks over; for another folder the set stays empty
    // and every row starts unticked. Matching on id and kind together keeps a file and a folder
    // with equal ids apart. An entry gone from the new listing loses its tick with its row.
    if (sameFolder) {
        for (const SkyDriveListRow_c &old : qAsConst(m_rows)) {
            if (old.checked)
                ticked.insert(qMakePair(old.file.fileId, old.file.fileOrDir));
        }
    }
    QList<SkyDriveListRow_c> rows;
    rows.reserve(files.size());
    for (const RecvWebDiskFile_c &file : files) {
        SkyDriveListRow_c row;
        row.file = file;
        row.checked = !ticked.isEmpty() && ticked.contains(qMakePair(file.fileId, file.fileOrDir));
        rows.append(row);
    }
    m_rows = rows;
    m_date = date;
    m_status->showPage(m_rows.size(), false);
    // Needs m_rows and m_date in place, as it builds the cells from both.
    fill();
    m_header->setChecked(checkedCount() == m_rows.size());
}

void SkyDriveBrowser::onStatus(ListStatusRow::State state)
{
    // A refresh leaves m_rows alone, so that showRows() can still collect the old ticks when the
    // answer comes. The total of -1 sets this state apart from an empty folder, which reports 0.
    if (state == ListStatusRow::Refreshing) {
        showTextRow(m_status->text());
        emit selectionChanged(-1, 0);
    } else if (state == ListStatusRow::TimedOut) {
        // No answer in time ends the wait as a failed listing does.
        m_rows.clear();
        showTextRow(m_status->text());
        updateSelectState();
    }
}

void SkyDriveBrowser::showTextRow(const QString &text)
{
    m_anchorRow = -1;
    m_hoverRow = -1;
    // With no filled rows boxState() returns 0, so the message gets no check box even while m_rows
    // still has entries.
    m_filledRows = 0;
    m_table->clearContents();
    m_table->setRowCount(1);
    m_table->setItem(0, ColName, textItem(text, Qt::AlignLeft | Qt::AlignVCenter));
    emit signalNoRows(false);
}

void SkyDriveBrowser::fill()
{
    m_anchorRow = -1;
    m_hoverRow = -1;
    // Stays 0 until every cell is in place, so nothing painted in between takes a half-built row
    // for a listed one.
    m_filledRows = 0;
    m_table->clearContents();
    if (m_rows.isEmpty()) {
        m_table->setRowCount(0);
        emit signalNoRows(true);
        updateSelectState();
        return;
    }
    emit signalNoRows(false);
    // One look per column and row colour, shared by the cells that wear it (see SkyDriveEntryCell).
    enum Look { Even, Odd, Ticked, Looks };
    // Templates only: each cell is built as a copy, and these go away when the function ends.
    QTableWidgetItem looks[Looks][ColumnCount];
    for (int look = 0; look < Looks; ++look) {
        // Gives white for Even, "#f2f7fd" for Odd and "#d3e2f4" for Ticked, the same values
        // setRowColor() applies later, so a row looks alike whether filled or repainted.
        const QBrush colour(rowColor(look == Odd ? 1 : 0, look == Ticked ? BoxChecked : BoxNormal));
        looks[look][ColName].setTextAlignment(int(Qt::AlignLeft | Qt::AlignVCenter));
        looks[look][ColSize].setTextAlignment(int(Qt::AlignCenter));
        looks[look][ColTime].setTextAlignment(int(Qt::AlignLeft | Qt::AlignVCenter));
        for (int col : {int(ColName), int(ColSize), int(ColTime)})
            looks[look][col].setBackground(colour);
    }
    // The name cells also share their icon: one look per suffix and row colour, made when first met.
    QHash<QString, QIcon> icons;
    // Keyed by suffix within each row colour. A listing of .max files needs one icon lookup and at
    // most three name looks, however many rows it has.
    QHash<QString, QTableWidgetItem> nameLooks[Looks];
    // One repaint for the whole listing, not one per cell.
    m_table->setUpdatesEnabled(false);
    m_table->setRowCount(m_rows.size());
    for (int i = 0; i < m_rows.size(); ++i) {
        const RecvWebDiskFile_c &file = m_rows.at(i).file;
        // A tick outranks the stripe: row 3 is Odd while unticked and Ticked once ticked.
        const int look = m_rows.at(i).checked ? Ticked : i % 2 ? Odd : Even;
        auto nameLook = nameLooks[look].find(file.suffix);
        if (nameLook == nameLooks[look].end()) {
            auto icon = icons.constFind(file.suffix);
            if (icon == icons.constEnd())
                icon = icons.insert(file.suffix, cachedIcon(iconPath(file.suffix)));
            nameLook = nameLooks[look].insert(file.suffix, looks[look][ColName]);
            nameLook->setIcon(icon.value());
        }
        m_table->setItem(i, ColName, new SkyDriveEntryCell(nameLook.value(), SkyDriveEntryCell::Name, file, m_date));
        m_table->setItem(i, ColSize, new SkyDriveEntryCell(looks[look][ColSize], SkyDriveEntryCell::Size, file, m_date));
        m_table->setItem(i, ColTime, new SkyDriveEntryCell(looks[look][ColTime], SkyDriveEntryCell::Time, file, m_date));
    }
    m_filledRows = m_rows.size();
    m_table->setUpdatesEnabled(true);
    updateSelectState();
}

int SkyDriveBrowser::boxState(int row) const
{
    // The two upper limits guard different moments: m_filledRows the message row shown over a kept
    // m_rows, and m_rows.size() the time when m_rows was replaced or emptied but the table was not
    // yet rebuilt. A tick takes precedence over hover.
    if (row < 0 || row >= m_filledRows || row >= m_rows.size())
        return 0;
    return m_rows.at(row).checked ? BoxChecked : row == m_hoverRow ? BoxHover : BoxNormal;
}

// ---- look of a row -------------------------------------------------------------------------------

QColor SkyDriveBrowser::rowColor(int row, int state)
{
    // Only unmarked rows are striped; hovered and ticked rows share one colour and differ by their
    // box picture.
    if (state == BoxNormal)
        return QColor(row % 2 ? "#f2f7fd" : "#ffffff");
    return QColor("#d3e2f4");
}

void SkyDriveBrowser::updateBox(int row)
{
    // Merely requests a repaint of the box cell; the delegate asks for the state again when it is
    // drawn.
    if (boxState(row) != 0)
        m_table->viewport()->update(m_table->visualRect(m_table->model()->index(row, ColCheck)));
}

void SkyDriveBrowser::setRowColor(int row, int state)
{
    // Turns away state 0, so a row that is not a listed entry keeps its colours.
    if (state < BoxNormal || state > BoxChecked)
        return;
    const QColor colour = rowColor(row, state);
    for (int c = 0; c < ColumnCount; ++c) {
        // The box and id columns have no items in a filled listing, hence the null test.
        if (QTableWidgetItem *item = m_table->item(row, c))
            item->setBackground(colour);
    }
}

// Call it after changing m_rows or m_hoverRow, never before: both steps read the current state
// through boxState().
void SkyDriveBrowser::paintRow(int row)
{
    updateBox(row);
    setRowColor(row, boxState(row));
}

// ---- ticks ---------------------------------------------------------------------------------------

void SkyDriveBrowser::toggleRow(int row)
{
    if (isRefreshing() || row < 0 || row >= m_rows.size())
        return;
    SkyDriveListRow_c &r = m_rows[row];
    r.checked = !r.checked;
    // Ticking a row makes it the start of a later Shift range; unticking leaves no start, so the
    // next Shift click acts as a plain toggle.
    m_anchorRow = r.checked ? row : -1;
    paintRow(row);
    updateSelectState();
}

void SkyDriveBrowser::selectRange(int from, int to)
{
    if (isRefreshing() || from < 0 || to < 0 || from >= m_rows.size() || to >= m_rows.size() || from == to)
        return;
    // Works in both directions and only adds ticks: from 5 to 2 ticks rows 2, 3, 4 and 5. The
    // anchor is not moved, so another Shift click measures from the same row.
    for (int i = qMin(from, to); i <= qMax(from, to); ++i) {
        m_rows[i].checked = true;
        paintRow(i);
    }
    updateSelectState();
}

void SkyDriveBrowser::cellClicked(int row, int column, Qt::KeyboardModifiers modifiers)
{
    if (isRefreshing() || row < 0 || row >= m_rows.size())
        return;
    // Compared for equality, so Shift together with Ctrl is neither case and is handled like a
    // click without modifiers.
    if (modifiers == Qt::ShiftModifier) {
        if (m_anchorRow != -1)
            selectRange(m_anchorRow, row);
        else
            toggleRow(row);
        return;
    }
    // A plain click on a name leaves that row alone ticked; the box column and Ctrl add or remove one.
    if (modifiers != Qt::ControlModifier && column != ColCheck) {
        m_header->setChecked(false);
        // Unticks the clicked row too, so the toggle below always ends with it ticked, even if it
        // was ticked before.
        selectAll(false);
    }
    toggleRow(row);
}

void SkyDriveBrowser::selectAll(bool checked)
{
    if (isRefreshing())
        return;
    for (int i = 0; i < m_rows.size(); ++i) {
        // Rows already in the wanted state are not repainted. The counts are still reported once
        // after the loop, not once per row.
        if (m_rows.at(i).checked != checked) {
            m_rows[i].checked = checked;
            paintRow(i);
        }
    }
    updateSelectState();
}

void SkyDriveBrowser::hover(int row)
{
    if (row < 0 || row >= m_rows.size() || row == m_hoverRow || isRefreshing())
        return;
    const int previous = m_hoverRow;
    // Moved before the repaints: paintRow() compares with m_hoverRow, and the previous row would
    // otherwise be drawn as hovered again.
    m_hoverRow = row;
    if (previous >= 0 && previous < m_rows.size())
        paintRow(previous);
    paintRow(row);
}

bool SkyDriveBrowser::prepareMenuRow(int row)
{
    if (isRefreshing() || row < 0 || row >= m_rows.size())
        return false;
    // A row that is already ticked keeps the whole selection for the menu; an unticked one
    // replaces the selection with itself. False means there is no entry to open a menu on.
    if (!m_rows.at(row).checked) {
        m_header->setChecked(false);
        selectAll(false);
        toggleRow(row);
    }
    return true;
}

void SkyDriveBrowser::updateSelectState()
{
    const int total = m_rows.size();
    const int n = checkedCount();
    // Without the total > 0 test an empty listing would count as fully ticked, since 0 equals 0.
    m_header->setChecked(total > 0 && n == total);
    emit selectionChanged(total, n);
}
