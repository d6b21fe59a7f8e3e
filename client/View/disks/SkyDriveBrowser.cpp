#include "SkyDriveBrowser.h"

#include "CachedIcon.h"
#include "CommonFunc.h"
#include "Dialog.h"
#include "Form.h"
#include "HeaderViewSkyDrive.h"
#include "NoFocusItemDelegate.h"

#include <QHash>
#include <QHeaderView>
#include <QEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QTableWidget>

#include <algorithm>

namespace {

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
// look and makes its text from the browser's entry when asked: a listing of thousands of rows then
// costs two small blocks a cell, and only the rows on screen ever build their texts.
class SkyDriveEntryCell final : public QTableWidgetItem
{
public:
    enum Kind { Name, Size, Time };

    SkyDriveEntryCell(const QTableWidgetItem &look, Kind kind, const SkyDriveBrowser *browser)
        : QTableWidgetItem(look)
        , m_kind(kind)
        , m_browser(browser)
    {
    }

    QVariant data(int role) const override
    {
        if ((role != Qt::DisplayRole && role != Qt::EditRole) || m_textSet)
            return QTableWidgetItem::data(role);
        const int r = row();
        if (r < 0 || r >= m_browser->rowCount())
            return QVariant();
        const RecvWebDiskFile_c &file = m_browser->file(r);
        switch (Kind(m_kind)) {
        case Name:
            return SkyDriveBrowser::displayName(file);
        case Size:
            return SkyDriveBrowser::sizeText(file);
        case Time:
            break;
        }
        return SkyDriveBrowser::timeText(file.modifyTime, m_browser->date());
    }

    void setData(int role, const QVariant &value) override
    {
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            m_textSet = true;
        QTableWidgetItem::setData(role, value);
    }

private:
    // The two small fields first: they fit in the base's tail, keeping a cell in a 64-byte block.
    unsigned char m_kind;
    bool m_textSet = false;
    const SkyDriveBrowser *m_browser;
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
        const int state = m_browser->boxState(index.row());
        if (state == 0)
            return;
        option->displayAlignment = Qt::Alignment(0x85);
        option->features |= QStyleOptionViewItem::HasDecoration;
        option->icon = cachedIcon(QString::fromUtf8(kBoxPictures[state]));
        const QIcon::Mode mode = !(option->state & QStyle::State_Enabled) ? QIcon::Disabled
                                 : option->state & QStyle::State_Selected ? QIcon::Selected
                                                                          : QIcon::Normal;
        const QSize actual = option->icon.actualSize(option->decorationSize, mode,
                                                     option->state & QStyle::State_Open ? QIcon::On : QIcon::Off);
        option->decorationSize = option->decorationSize.boundedTo(actual);
        option->backgroundBrush = SkyDriveBrowser::rowColor(index.row(), state);
    }

private:
    SkyDriveBrowser *m_browser;
};

// One look per column and row colour, shared by the cells that wear it (see SkyDriveEntryCell);
// the name cells also share their icon: one look per suffix and row colour, made when first met.
struct SkyDriveBrowser::CellLooks
{
    enum Look { Even, Odd, Ticked, Looks };
    QTableWidgetItem looks[Looks][ColumnCount];
    QHash<QString, QIcon> icons;
    QHash<QString, QTableWidgetItem> nameLooks[Looks];

    CellLooks()
    {
        for (int look = 0; look < Looks; ++look) {
            const QBrush colour(rowColor(look == Odd ? 1 : 0, look == Ticked ? BoxChecked : BoxNormal));
            looks[look][ColName].setTextAlignment(int(Qt::AlignLeft | Qt::AlignVCenter));
            looks[look][ColSize].setTextAlignment(int(Qt::AlignCenter));
            looks[look][ColTime].setTextAlignment(int(Qt::AlignLeft | Qt::AlignVCenter));
            for (int col : {int(ColName), int(ColSize), int(ColTime)})
                looks[look][col].setBackground(colour);
        }
    }
};

SkyDriveBrowser::SkyDriveBrowser(QTableWidget *table, QObject *parent)
    : QObject(parent)
    , m_table(table)
    , m_tableAlive(table)
    , m_header(new HeaderViewSkyDrive(Qt::Horizontal, table))
    , m_status(new ListStatusRow(QString(), this))
{
    m_status->setText(ListStatusRow::NotFound, tr("没有找到"));
    m_status->setText(ListStatusRow::TimedOut, tr("没有找到"));
    connect(m_status, &ListStatusRow::stateChanged, this, &SkyDriveBrowser::onStatus);

    m_table->setHorizontalHeader(m_header);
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
    const int widths[] = {34, 0, 502, 136, 180};
    for (int c = 0; c < ColumnCount; ++c)
        m_table->setColumnWidth(c, widths[c]);
    m_table->verticalHeader()->setVisible(false);
    m_table->verticalHeader()->setDefaultSectionSize(40);
    // No frame: a line drawn through the middle of a table reads as a fault.
    m_table->setFrameShape(QFrame::NoFrame);
    m_table->setMouseTracking(true);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->setShowGrid(false);
    m_table->setIconSize(QSize(22, 26));
    m_table->setItemDelegateForColumn(ColCheck, new SkyDriveBoxDelegate(this));
    connect(m_table->verticalScrollBar(), &QScrollBar::valueChanged, this, &SkyDriveBrowser::makeRowsInView);
    m_table->viewport()->installEventFilter(this);
}

SkyDriveBrowser::~SkyDriveBrowser()
{
    if (m_tableAlive)
        m_table->clearContents();
}

// ---- texts ---------------------------------------------------------------------------------------

QString SkyDriveBrowser::iconPath(const QString &suffix)
{
    // Exact and case-sensitive, as the farm names its files; no suffix is a folder.
    const QString dotted = suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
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

QPushButton *SkyDriveBrowser::toolButton(QWidget *parent, const QString &text, const char *name)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setMinimumHeight(28);
    button->setIconSize(QSize(19, 19));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

void SkyDriveBrowser::tell(QWidget *parent, const QString &text, const QString &title)
{
    auto *form = new Form(parent);
    form->setText(text);
    form->setBtnText(tr("知道了"), QString(), QString());
    Dialog dialog(form, title, parent);
    dialog.execDialog();
}

void SkyDriveBrowser::tellRefused(QWidget *parent, const QStringList &refused)
{
    if (refused.isEmpty())
        return;
    CommonFunc::outputLog_Info(QStringLiteral("网盘条目路径不安全，已拒绝：") + refused.join(QLatin1Char(',')));
    tell(parent, tr("以下文件的路径不安全，不会下载：\r\n%1").arg(refused.join(QStringLiteral("\r\n"))), tr("下载"));
}

QString SkyDriveBrowser::displayName(const RecvWebDiskFile_c &file)
{
    return file.suffix.isEmpty() ? file.name : file.name + QLatin1Char('.') + file.suffix;
}

QString SkyDriveBrowser::sizeText(const RecvWebDiskFile_c &file)
{
    return file.fileOrDir == 1 ? QString() : CommonFunc::formatSizeTwoDecimals(file.size);
}

QString SkyDriveBrowser::timeText(const QString &modifyTime, const QString &date)
{
    // Today's entries show their time of day (the second word), older ones their date (the first).
    const int first = modifyTime.indexOf(QLatin1Char(' '));
    if (!date.isEmpty() && modifyTime.contains(date)) {
        if (first < 0)
            return QString();
        const int second = modifyTime.indexOf(QLatin1Char(' '), first + 1);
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

QList<SkyDriveListRow_c> SkyDriveBrowser::rows() const
{
    QList<SkyDriveListRow_c> rows;
    rows.reserve(m_files.size());
    for (int i = 0; i < m_files.size(); ++i) {
        SkyDriveListRow_c row;
        row.checked = m_ticks.at(i);
        row.file = m_files.at(i);
        rows.append(row);
    }
    return rows;
}

QList<RecvWebDiskFile_c> SkyDriveBrowser::checkedFiles() const
{
    QList<RecvWebDiskFile_c> files;
    if (isRefreshing())
        return files;
    for (int i = 0; i < m_files.size(); ++i) {
        if (m_ticks.at(i))
            files.append(m_files.at(i));
    }
    return files;
}

int SkyDriveBrowser::checkedCount() const
{
    return int(std::count(m_ticks.cbegin(), m_ticks.cend(), true));
}

void SkyDriveBrowser::clearRows()
{
    m_files.clear();
    m_ticks.clear();
    forgetHeldRows();
}

QSet<QPair<qint64, int>> SkyDriveBrowser::tickedKeys() const
{
    QSet<QPair<qint64, int>> ticked;
    for (int i = 0; i < m_files.size(); ++i) {
        if (m_ticks.at(i))
            ticked.insert(qMakePair(m_files.at(i).fileId, m_files.at(i).fileOrDir));
    }
    return ticked;
}

void SkyDriveBrowser::showRefreshing()
{
    const bool waiting = m_status->state() == ListStatusRow::Refreshing;
    // Each ask waits its own time, one made while another is out too (返回 from a folder whose
    // listing never came must not end at that folder's time-out).
    m_status->showRefreshing();
    if (waiting)
        return;
    // The rows are not shown again (the reply, a failure or the time-out replaces them): only
    // their ticks stay, for the folder listed again. A large listing is not held beside the next.
    m_heldTicks = tickedKeys();
    m_heldRows = m_files.size();
    for (int i = 0; i < m_files.size(); ++i) {
        if (m_files.at(i).fileOrDir == 1)
            m_heldFolders.insert(i, m_files.at(i));
    }
    m_filledRows = 0;
    m_files.clear();
    m_made.clear();
}

const RecvWebDiskFile_c &SkyDriveBrowser::file(int row) const
{
    if (m_heldRows < 0)
        return m_files.at(row);
    // Refreshing: of the rows shown before only the folders stay (one may be opened meanwhile).
    static const RecvWebDiskFile_c none;
    const auto folder = m_heldFolders.constFind(row);
    return folder == m_heldFolders.constEnd() ? none : folder.value();
}

void SkyDriveBrowser::forgetHeldRows()
{
    m_heldTicks.clear();
    m_heldFolders.clear();
    m_heldRows = -1;
}

void SkyDriveBrowser::showNotFound()
{
    clearRows();
    m_status->showPage(0, true);
    showTextRow(m_status->text(ListStatusRow::NotFound));
    updateSelectState();
}

void SkyDriveBrowser::showRows(const QList<RecvWebDiskFile_c> &files, const QString &date, bool sameFolder)
{
    // The ticks of the folder shown, by id and kind (kept aside while it was refreshed).
    QSet<QPair<qint64, int>> ticked;
    if (sameFolder)
        ticked = m_heldRows >= 0 ? m_heldTicks : tickedKeys();
    forgetHeldRows();
    // The listing is kept as it came (shared, not copied entry by entry).
    m_files = files;
    m_ticks.fill(false, files.size());
    if (!ticked.isEmpty()) {
        for (int i = 0; i < files.size(); ++i)
            m_ticks[i] = ticked.contains(qMakePair(files.at(i).fileId, files.at(i).fileOrDir));
    }
    m_date = date;
    m_status->showPage(m_files.size(), false);
    fill();
}

void SkyDriveBrowser::onStatus(ListStatusRow::State state)
{
    if (state == ListStatusRow::Refreshing) {
        showTextRow(m_status->text());
        emit selectionChanged(-1, 0);
    } else if (state == ListStatusRow::TimedOut) {
        // No answer in time ends the wait as a failed listing does.
        clearRows();
        showTextRow(m_status->text());
        updateSelectState();
    }
}

void SkyDriveBrowser::showTextRow(const QString &text)
{
    m_anchorRow = -1;
    m_hoverRow = -1;
    m_filledRows = 0;
    m_table->clearContents();
    m_table->setRowCount(1);
    m_table->setItem(0, ColName, textItem(text, Qt::AlignLeft | Qt::AlignVCenter));
    // The text row stands for no entry: the header's box is greyed as for an empty folder, while
    // the page keeps the row in view (it is no empty folder).
    m_header->slotNoRows(true);
    emit signalNoRows(false);
}

void SkyDriveBrowser::fill()
{
    m_anchorRow = -1;
    m_hoverRow = -1;
    m_filledRows = 0;
    m_table->clearContents();
    m_header->slotNoRows(m_files.isEmpty());
    if (m_files.isEmpty()) {
        m_table->setRowCount(0);
        emit signalNoRows(true);
        updateSelectState();
        return;
    }
    emit signalNoRows(false);
    m_looks = std::make_unique<CellLooks>();
    m_made.fill(false, m_files.size());
    // One repaint for the whole listing, not one per cell.
    m_table->setUpdatesEnabled(false);
    m_table->setRowCount(m_files.size());
    m_filledRows = m_files.size();
    makeRowsInView();
    m_table->setUpdatesEnabled(true);
    updateSelectState();
}

void SkyDriveBrowser::makeRow(int i)
{
    m_made.setBit(i);
    const RecvWebDiskFile_c &file = m_files.at(i);
    const int look = m_ticks.at(i) ? CellLooks::Ticked : i % 2 ? CellLooks::Odd : CellLooks::Even;
    auto nameLook = m_looks->nameLooks[look].find(file.suffix);
    if (nameLook == m_looks->nameLooks[look].end()) {
        auto icon = m_looks->icons.constFind(file.suffix);
        if (icon == m_looks->icons.constEnd())
            icon = m_looks->icons.insert(file.suffix, cachedIcon(iconPath(file.suffix)));
        nameLook = m_looks->nameLooks[look].insert(file.suffix, m_looks->looks[look][ColName]);
        nameLook->setIcon(icon.value());
    }
    m_table->setItem(i, ColName, new SkyDriveEntryCell(nameLook.value(), SkyDriveEntryCell::Name, this));
    m_table->setItem(i, ColSize, new SkyDriveEntryCell(m_looks->looks[look][ColSize], SkyDriveEntryCell::Size, this));
    m_table->setItem(i, ColTime, new SkyDriveEntryCell(m_looks->looks[look][ColTime], SkyDriveEntryCell::Time, this));
}

// The cells of the rows in view, a view's height of rows before and after it, and at least the
// first kMadeAtOnce rows: a listing of a hundred thousand entries holds cells for the rows seen,
// not three for every entry, and a short one is made whole at once.
void SkyDriveBrowser::makeRowsInView()
{
    if (m_filledRows == 0 || !m_looks)
        return;
    const int rowHeight = qMax(1, m_table->verticalHeader()->defaultSectionSize());
    const int top = qMax(0, m_table->rowAt(0));
    const int inView = m_table->viewport()->height() / rowHeight + 1;
    const int from = qMax(0, top - inView);
    const int to = qMin(m_filledRows, qMax(top + 2 * inView + 1, from + kMadeAtOnce));
    for (int i = from; i < to; ++i) {
        if (!m_made.testBit(i))
            makeRow(i);
    }
}

bool SkyDriveBrowser::eventFilter(QObject *watched, QEvent *event)
{
    // While the table is destroyed its viewport still gets events (its Destroy) and m_tableAlive is
    // still set: a QPointer is cleared only in ~QObject, after ~QWidget has deleted the viewport.
    // The type, checked first, keeps the filter out of the half-destroyed table: its end sends no
    // Resize.
    if (event->type() == QEvent::Resize && m_tableAlive && watched == m_table->viewport())
        makeRowsInView();
    return QObject::eventFilter(watched, event);
}

int SkyDriveBrowser::boxState(int row) const
{
    if (row < 0 || row >= m_filledRows || row >= m_files.size())
        return 0;
    return m_ticks.at(row) ? BoxChecked : row == m_hoverRow ? BoxHover : BoxNormal;
}

// ---- look of a row -------------------------------------------------------------------------------

QColor SkyDriveBrowser::rowColor(int row, int state)
{
    if (state == BoxNormal)
        return QColor(row % 2 ? "#f2f7fd" : "#ffffff");
    return QColor("#d3e2f4");
}

void SkyDriveBrowser::updateBox(int row)
{
    if (boxState(row) != 0)
        m_table->viewport()->update(m_table->visualRect(m_table->model()->index(row, ColCheck)));
}

void SkyDriveBrowser::setRowColor(int row, int state)
{
    if (state < BoxNormal || state > BoxChecked)
        return;
    const QColor colour = rowColor(row, state);
    for (int c = 0; c < ColumnCount; ++c) {
        if (QTableWidgetItem *item = m_table->item(row, c))
            item->setBackground(colour);
    }
}

void SkyDriveBrowser::paintRow(int row)
{
    updateBox(row);
    setRowColor(row, boxState(row));
}

// ---- ticks ---------------------------------------------------------------------------------------

void SkyDriveBrowser::toggleRow(int row)
{
    if (isRefreshing() || row < 0 || row >= m_files.size())
        return;
    m_ticks[row] = !m_ticks.at(row);
    m_anchorRow = m_ticks.at(row) ? row : -1;
    paintRow(row);
    updateSelectState();
}

void SkyDriveBrowser::selectRange(int from, int to)
{
    if (isRefreshing() || from < 0 || to < 0 || from >= m_files.size() || to >= m_files.size() || from == to)
        return;
    for (int i = qMin(from, to); i <= qMax(from, to); ++i) {
        m_ticks[i] = true;
        paintRow(i);
    }
    updateSelectState();
}

void SkyDriveBrowser::cellClicked(int row, int column, Qt::KeyboardModifiers modifiers)
{
    if (isRefreshing() || row < 0 || row >= m_files.size())
        return;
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
        selectAll(false);
    }
    toggleRow(row);
}

void SkyDriveBrowser::selectAll(bool checked)
{
    if (isRefreshing())
        return;
    for (int i = 0; i < m_files.size(); ++i) {
        if (m_ticks.at(i) != checked) {
            m_ticks[i] = checked;
            paintRow(i);
        }
    }
    updateSelectState();
}

void SkyDriveBrowser::hover(int row)
{
    if (row < 0 || row >= m_files.size() || row == m_hoverRow || isRefreshing())
        return;
    const int previous = m_hoverRow;
    m_hoverRow = row;
    if (previous >= 0 && previous < m_files.size())
        paintRow(previous);
    paintRow(row);
}

bool SkyDriveBrowser::prepareMenuRow(int row)
{
    if (isRefreshing() || row < 0 || row >= m_files.size())
        return false;
    if (!m_ticks.at(row)) {
        m_header->setChecked(false);
        selectAll(false);
        toggleRow(row);
    }
    return true;
}

void SkyDriveBrowser::updateSelectState()
{
    const int total = m_files.size();
    const int n = checkedCount();
    m_header->setChecked(total > 0 && n == total);
    emit selectionChanged(total, n);
}
