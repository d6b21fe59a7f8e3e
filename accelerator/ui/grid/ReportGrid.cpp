/*
 * Shows records as a table and runs its own cell editing on top of QTableView. The model holds no
 * data but asks the grid for records and cells each time, so populate() must follow when records
 * are added or removed. A press selects the row, then toggles a tick, follows a link or starts an
 * edit, and the cell decides where its editor opens. Finishing or cancelling an edit goes through
 * commit(), which closes the editor, lets the cell settle and, if the cell still exists, emits
 * valueChanged or editCancelled. One edit is open at a time, remembered by row and column.
 */
#include "ReportGrid.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>

#include <algorithm>

// The first entry with this exact caption wins. The pointer leads into the list itself, so it must
// not be kept across a change of the choices.
const ReportChoices::Choice *ReportChoices::byCaption(const QString &caption) const
{
    for (const Choice &c : choices)
        if (c.caption == caption)
            return &c;
    return nullptr;
}

const ReportChoices::Choice *ReportChoices::byValue(int value) const
{
    // Entries without a value are never matched, not even by 0.
    for (const Choice &c : choices)
        if (c.value.isValid() && c.value.canConvert<int>() && c.value.toInt() == value)
            return &c;
    return nullptr;
}

int ReportCell::CompareCell(const ReportCell *other) const
{
    // Sorts by what the user sees, not by what is stored: a program cell, for instance, is ordered
    // by its description when it has one. The comparison is case-sensitive.
    return GetCellCaption().compare(other->GetCellCaption());
}

void ReportCell::BeginCellEdit(ReportGrid *grid, int row, int column, const QRect &rect)
{
    grid->openEditorIn(row, column, rect);
}

void ReportCell::SetCellValue(ReportGrid *, int, int, const QString &text)
{
    // Takes any text; cells with rules of their own override this.
    m_text = text;
}

void ReportCell::setMarkupText(const QString &text)
{
    static const QString open = QStringLiteral("[url]");
    static const QString close = QStringLiteral("[/url]");
    // "[url]example.com[/url]" is 22 characters long, so 5 are dropped in front and 6 behind,
    // leaving the 11 of "example.com". Text without both tags is kept whole and clears the link
    // mark.
    m_link = text.startsWith(open) && text.endsWith(close) && text.size() >= open.size() + close.size();
    m_text = m_link ? text.mid(open.size(), text.size() - open.size() - close.size()) : text;
}

// ---- the model: one row per record, one column per column --------------------------------------

class ReportGrid::Model : public QAbstractTableModel
{
public:
    explicit Model(ReportGrid *grid) : QAbstractTableModel(grid), m_grid(grid) {}
    // Rows have no children, and a table model must answer 0 for a valid parent.
    int rowCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : m_grid->recordCount(); }
    int columnCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : m_grid->columnCountOf(); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        const ReportRecord *record = m_grid->record(index.row());
        const ReportCell *cell = record ? record->item(index.column()) : nullptr;
        if (!cell)
            return {};
        switch (role) {
        case Qt::DisplayRole:
            return cell->GetCellCaption();
        case Qt::CheckStateRole:
            // An empty variant, unlike Qt::Unchecked, makes the view draw no check box at all.
            return cell->hasCheckBox() ? QVariant(cell->checked() ? Qt::Checked : Qt::Unchecked) : QVariant();
        case Qt::DecorationRole: {
            const int icon = cell->GetCellIcon();
            // An index outside the image list shows no icon instead of reading past its end.
            return icon >= 0 && icon < m_grid->images().size() ? QVariant(m_grid->images().at(icon)) : QVariant();
        }
        case Qt::FontRole:
            if (cell->isLink()) {
                QFont f = m_grid->font();
                f.setUnderline(true);
                return f;
            }
            return {};
        case Qt::ForegroundRole:
            return cell->isLink() ? QVariant(QColor(QStringLiteral("#0645AD"))) : QVariant();
        default:
            return {};
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || section >= m_grid->columnCountOf())
            return {};
        const Column &c = m_grid->columnAt(section);
        if (role == Qt::DisplayRole)
            return c.header;
        if (role == Qt::DecorationRole && c.headerIcon >= 0 && c.headerIcon < m_grid->images().size())
            return m_grid->images().at(c.headerIcon);
        return {};
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        // Cells are not marked editable for Qt, because editing runs through beginEdit() and not
        // through the view's delegate.
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        const ReportRecord *record = m_grid->record(index.row());
        const ReportCell *cell = record ? record->item(index.column()) : nullptr;
        if (cell && cell->hasCheckBox())
            f |= Qt::ItemIsUserCheckable;
        return f;
    }
    void reset()
    {
        // A reset makes the view read the row and column counts afresh; it also drops the
        // selection.
        beginResetModel();
        endResetModel();
    }

private:
    ReportGrid *m_grid;
};

// ---- the grid ----------------------------------------------------------------------------------

ReportGrid::ReportGrid(QWidget *parent)
    : QTableView(parent)
    , m_model(new Model(this))
{
    setModel(m_model);
    setEditTriggers(QAbstractItemView::NoEditTriggers); // the grid opens its own editors, on one click
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(40);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setMinimumSectionSize(0); // narrow columns keep their share
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        // The last column never sorts, even when it is marked sortable.
        if (section < m_columns.size() && m_columns.at(section).sortable && section != m_columns.size() - 1)
            sortByColumn(section, horizontalHeader()->sortIndicatorOrder());
    });
}

ReportGrid::~ReportGrid() = default;

int ReportGrid::addColumn(const Column &column)
{
    m_columns.append(column);
    // The reset has to come before setColumnHidden, since the header knows the new column only
    // after it.
    m_model->reset();
    const int index = m_columns.size() - 1;
    setColumnHidden(index, !column.visible);
    shareWidths();
    return index;
}

void ReportGrid::addRecord(ReportRecord *record)
{
    // Each cell receives the choice list of its column, so columns must be added before records.
    // The row appears properly only after populate(), which lets many records be added with one
    // reset.
    for (int c = 0; c < record->itemCount() && c < m_columns.size(); ++c)
        record->item(c)->setColumnChoices(m_columns.at(c).choices);
    m_records.emplace_back(record);
}

void ReportGrid::removeRecord(int row)
{
    if (row < 0 || row >= recordCount())
        return;
    // The open edit is remembered by row number, which would point at another record after the
    // erase, so it is cancelled while its cell still exists.
    if (isEditing())
        endEdit(true);
    m_records.erase(m_records.begin() + row);
}

void ReportGrid::populate()
{
    m_model->reset();
    for (int c = 0; c < m_columns.size(); ++c)
        setColumnHidden(c, !m_columns.at(c).visible);
    shareWidths();
}

// The fixed columns keep their widths; the others share what is left in proportion to their
// given widths, so that nothing needs a side scroll bar.
void ReportGrid::shareWidths()
{
    // Example: a viewport of 500 with fixed columns totalling 100 leaves 400. Two shared columns
    // given as 100 and 200 get 400*100/300 = 133 and 400*200/300 = 266.
    const int total = viewport()->width();
    int fixed = 0, shared = 0;
    for (const Column &c : qAsConst(m_columns)) {
        if (!c.visible)
            continue;
        (c.fixed ? fixed : shared) += c.width;
    }
    // When the fixed columns alone fill the viewport, nothing is left and the shared columns
    // shrink to zero width.
    const int left = std::max(0, total - fixed);
    int given = 0, lastShared = -1;
    for (int i = 0; i < m_columns.size(); ++i) {
        const Column &c = m_columns.at(i);
        if (!c.visible)
            continue;
        int w = c.width;
        if (!c.fixed && shared > 0) {
            w = left * c.width / shared;
            given += w;
            lastShared = i;
        }
        setColumnWidth(i, w);
    }
    // Integer division loses a few pixels; the last shared column takes them. In the example 133 +
    // 266 = 399, so it grows from 266 to 267.
    if (lastShared >= 0 && shared > 0)
        setColumnWidth(lastShared, columnWidth(lastShared) + (left - given));
}

void ReportGrid::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    shareWidths();
}

bool ReportGrid::beginEdit(int row, int column)
{
    ReportRecord *r = record(row);
    ReportCell *cell = r ? r->item(column) : nullptr;
    if (!cell || !cell->editable())
        return false;
    // Another cell's open editor is committed, not cancelled, before this one starts.
    if (isEditing())
        endEdit();
    const QRect rect = visualRect(m_model->index(row, column));
    cell->BeginCellEdit(this, row, column, rect);
    // The cell may decline to open an editor, as an unticked limit cell does, so the answer is the
    // actual state and not simply true.
    return isEditing();
}

void ReportGrid::openEditorIn(int row, int column, const QRect &rect)
{
    // The row and column must exist; beginEdit() has checked this before the cell calls back here.
    ReportCell *cell = record(row)->item(column);
    // A list set on the cell itself takes precedence over the column's.
    std::shared_ptr<ReportChoices> choices = cell->choices() ? cell->choices() : m_columns.value(column).choices;
    // Kept as the text that a cancelled edit commits.
    m_openedWith = cell->GetCellCaption();
    if (choices) {
        auto *box = new QComboBox(viewport());
        box->setEditable(choices->mode == ReportChoices::AlsoTyping);
        for (const ReportChoices::Choice &c : choices->choices)
            box->addItem(c.caption);
        // A caption that is not in the list gives index -1, an empty selection; an editable box
        // then still shows it through setEditText.
        box->setCurrentIndex(box->findText(m_openedWith));
        if (box->isEditable())
            box->setEditText(m_openedWith);
        // The activated signal fires only for a choice made by the user, so filling the box and
        // setting its index do not end the edit. Picking an entry commits at once.
        connect(box, QOverload<int>::of(&QComboBox::activated), this, [this, box](int i) { pickChoice(box->itemText(i)); });
        m_editor = box;
    } else {
        auto *line = new QLineEdit(m_openedWith, viewport());
        connect(line, &QLineEdit::returnPressed, this, [this] { endEdit(); });
        m_editor = line;
    }
    m_editRow = row;
    m_editColumn = column;
    // The editor has the keyboard focus, so Tab and Escape reach the grid only through this
    // filter.
    m_editor->installEventFilter(this);
    m_editor->setGeometry(rect);
    m_editor->show();
    m_editor->setFocus();
}

QString ReportGrid::editorText() const
{
    if (auto *line = qobject_cast<QLineEdit *>(m_editor.data()))
        return line->text();
    if (auto *box = qobject_cast<QComboBox *>(m_editor.data()))
        return box->currentText();
    return QString();
}

void ReportGrid::setEditorText(const QString &text)
{
    // A box that only offers its list is left alone here, because free text has no meaning for it;
    // pickChoice() selects its entry instead.
    if (auto *line = qobject_cast<QLineEdit *>(m_editor.data()))
        line->setText(text);
    else if (auto *box = qobject_cast<QComboBox *>(m_editor.data()); box && box->isEditable())
        box->setEditText(text);
}

void ReportGrid::pickChoice(const QString &caption)
{
    if (!isEditing())
        return;
    setEditorText(caption);
    // For a list-only box the entry has to be selected, as editorText() reads the current one. An
    // unknown caption selects nothing and commits empty text.
    if (auto *box = qobject_cast<QComboBox *>(m_editor.data()); box && !box->isEditable())
        box->setCurrentIndex(box->findText(caption));
    endEdit();
}

void ReportGrid::endEdit(bool cancel)
{
    if (!isEditing())
        return;
    // Cancelling commits the caption seen at opening. If the cell still shows that caption,
    // commit() finds no difference and emits editCancelled.
    const QString text = cancel ? m_openedWith : editorText();
    commit(text);
}

void ReportGrid::commit(const QString &text)
{
    const int row = m_editRow, column = m_editColumn;
    // Position copied and cleared first, because the cell may show a modal message and listeners
    // may call back into the grid; by then this edit must count as over.
    m_editRow = m_editColumn = -1;
    if (m_editor) {
        m_editor->hide();
        // Deleted later and not at once, since this often runs inside a signal or key event of the
        // editor itself.
        m_editor->deleteLater();
    }
    ReportCell *cell = record(row) ? record(row)->item(column) : nullptr;
    if (!cell)
        return;
    // Must come before the comparison: a limit cell cleared for editing restores "25%" here, so
    // that a typed "40" is compared with the real old value.
    cell->EndCellEdit(this, row, column);
    if (text != cell->GetCellCaption()) {
        cell->SetCellValue(this, row, column, text);
        viewport()->update();
        emit valueChanged(row, column);
    } else {
        viewport()->update();
        emit editCancelled(row, column);
    }
}

void ReportGrid::toggleCheck(int row, int column)
{
    ReportCell *cell = record(row) ? record(row)->item(column) : nullptr;
    if (!cell || !cell->hasCheckBox())
        return;
    // Independent of editing: a cell that cannot be edited can still be ticked, which is how an
    // unticked limit cell can be reached.
    cell->setChecked(!cell->checked());
    viewport()->update();
    emit checkToggled(row, column);
}

void ReportGrid::clickCell(int row, int column, bool onLink)
{
    ReportCell *cell = record(row) ? record(row)->item(column) : nullptr;
    if (!cell)
        return;
    // Worked out before the signal, as a listener may destroy the cell. An empty address does not
    // count as a link, so a click on it opens the editor and it can be filled in.
    const bool link = cell->isLink() && onLink && !cell->text().isEmpty();
    const ReportRecord *before = record(row);
    emit cellClicked(row, column);
    // The owner may have removed the row (its remove mark) in the meantime.
    if (record(row) != before)
        return;
    if (link)
        emit linkClicked(row, column);
    else
        beginEdit(row, column);
}

void ReportGrid::sortByColumn(int column, Qt::SortOrder order)
{
    // Records are about to change rows, which would leave the edit pointing at the wrong one.
    if (isEditing())
        endEdit(true);
    // Stable, so rows that compare equal keep their order: sorting by priority and then by the
    // enabled tick leaves each group in priority order.
    std::stable_sort(m_records.begin(), m_records.end(), [column, order](const auto &a, const auto &b) {
        const ReportCell *x = a->item(column);
        const ReportCell *y = b->item(column);
        if (!x || !y)
            return false;
        const int c = x->CompareCell(y);
        // Descending order reverses the test rather than the result, so equal rows keep their
        // order in this direction too.
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    });
    horizontalHeader()->setSortIndicator(column, order);
    m_model->reset();
}

void ReportGrid::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->pos());
    if (!index.isValid()) {
        // Only presses outside the cells get the standard handling; those on a cell are dealt with
        // entirely below.
        QTableView::mousePressEvent(event);
        return;
    }
    selectRow(index.row());
    const ReportCell *cell = record(index.row())->item(index.column());
    // A press on the check box toggles it; anywhere else opens the editor (or follows the link).
    const QRect r = visualRect(index);
    // The leftmost 24 pixels belong to the check box: in a cell starting at x = 100, 123 toggles
    // and 124 does not. A link reaches 4 pixels plus the width of its text, so a press to the
    // right of the address edits it instead of following it.
    if (cell && cell->hasCheckBox() && event->pos().x() < r.left() + 24)
        toggleCheck(index.row(), index.column());
    else
        clickCell(index.row(), index.column(), cell && cell->isLink() && event->pos().x() <= r.left() + 4 + fontMetrics().horizontalAdvance(cell->text()));
}

// Tab moves to the next editable cell of the same row.
void ReportGrid::tabToNextCell()
{
    // Both are copied first, because endEdit() clears them.
    const int row = m_editRow;
    int column = m_editColumn;
    endEdit();
    // Cells that refuse an editor are passed over. After the last column no editor opens, and the
    // next row is not entered.
    for (++column; column < m_columns.size(); ++column)
        if (beginEdit(row, column))
            break;
}

bool ReportGrid::eventFilter(QObject *watched, QEvent *event)
{
    // The isEditing() test keeps keys away from an editor that is already closed and only waiting
    // for deletion.
    if (watched == m_editor && event->type() == QEvent::KeyPress && isEditing()) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Tab) {
            tabToNextCell();
            // Swallowing the key keeps Qt from also using Tab to move the focus to another widget.
            return true;
        }
        if (key == Qt::Key_Escape) {
            endEdit(true);
            return true;
        }
    }
    return QTableView::eventFilter(watched, event);
}

void ReportGrid::keyPressEvent(QKeyEvent *event)
{
    // The same two keys as in the filter, for the case where the grid itself and not the editor
    // has the focus.
    if (event->key() == Qt::Key_Tab && isEditing()) {
        tabToNextCell();
        return;
    }
    if (event->key() == Qt::Key_Escape && isEditing()) {
        endEdit(true);
        return;
    }
    QTableView::keyPressEvent(event);
}
