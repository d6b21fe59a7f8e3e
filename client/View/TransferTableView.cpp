/*
 * A table view that places a factory-made widget, a strip, in one column, but only for rows in or
 * near the viewport. syncStrips() is the centre: model changes, scrolling and resizing lead to it,
 * and it removes distant strips and creates the absent ones. m_stripped remembers which cells
 * carry a strip, through persistent indexes that follow their rows. Data changes rebuild or
 * recolour existing strips instead. Setting the factory creates nothing by itself, so set it
 * before the model or strips wait for the next such event.
 */
#include "TransferTableView.h"

#include "TransferListCells.h"
#include "TransferRowsModel.h"

#include <QHeaderView>
#include <QScrollBar>

TransferTableView::TransferTableView(QWidget *parent)
    : QTableView(parent)
{
    horizontalHeader()->hide();
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(TransferListCells::kRowHeight);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setShowGrid(false);
    setIconSize(QSize(22, 26));
    setFrameShape(QFrame::NoFrame);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    setSortingEnabled(false);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    connect(this, &QAbstractItemView::entered, this, [this](const QModelIndex &index) {
        emit cellEntered(index.row(), index.column());
    });
}

void TransferTableView::setStripFactory(int column, std::function<QWidget *(const QModelIndex &)> factory)
{
    m_stripColumn = column;
    m_factory = std::move(factory);
}

void TransferTableView::setModel(QAbstractItemModel *newModel)
{
    QTableView::setModel(newModel);
    // The entries belong to the former model, whose cell widgets the base class has let go.
    m_stripped.clear();
    if (!newModel)
        return;
    // Connected after the base class made its own connections, so the view has taken in a change
    // before the strips are matched to it.
    connect(newModel, &QAbstractItemModel::rowsInserted, this, &TransferTableView::syncStrips);
    connect(newModel, &QAbstractItemModel::rowsRemoved, this, &TransferTableView::syncStrips);
    connect(newModel, &QAbstractItemModel::modelReset, this, &TransferTableView::syncStrips);
    connect(newModel, &QAbstractItemModel::layoutChanged, this, &TransferTableView::syncStrips);
    connect(newModel, &QAbstractItemModel::dataChanged, this, &TransferTableView::onDataChanged);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &TransferTableView::syncStrips);
    syncStrips();
}

QWidget *TransferTableView::strip(int row) const
{
    // Null also means that the row has no strip at the moment, which callers use as the test.
    return model() && m_stripColumn >= 0 ? indexWidget(model()->index(row, m_stripColumn)) : nullptr;
}

void TransferTableView::resizeEvent(QResizeEvent *event)
{
    // The base class goes first, so the visible rows are worked out from the new layout.
    QTableView::resizeEvent(event);
    syncStrips();
}

void TransferTableView::syncStrips()
{
    if (!m_factory || m_stripColumn < 0 || !model())
        return;
    const int rows = model()->rowCount();
    // rowAt() gives -1 where no row lies, as below the end of a short list; the range then runs to
    // the last row. With no rows at all, hi becomes -1 and lo 0, so the creating loop does not
    // run.
    int first = rowAt(0);
    int last = rowAt(viewport()->height() - 1);
    if (first < 0)
        first = 0;
    if (last < 0)
        last = rows - 1;
    const int lo = qMax(0, first - kStripMargin);
    const int hi = qMin(rows - 1, last + kStripMargin);
    // Strips far from the rows on show go; the cells of removed rows took theirs with them.
    for (int i = m_stripped.size() - 1; i >= 0; --i) {
        const QPersistentModelIndex &at = m_stripped.at(i);
        if (!at.isValid()) {
            m_stripped.removeAt(i);
        } else if (at.row() < lo || at.row() > hi) {
            // Must come before removeAt(), because the index is a reference into the list.
            setIndexWidget(at, nullptr);
            m_stripped.removeAt(i);
        }
    }
    for (int row = lo; row <= hi; ++row) {
        if (!strip(row))
            makeStrip(row);
    }
}

void TransferTableView::makeStrip(int row)
{
    const QModelIndex at = model()->index(row, m_stripColumn);
    // Read before the new widget is set, when the answer would always be yes; a rebuilt strip
    // would then not be told apart from a first one, which alone is added to the list.
    const bool had = indexWidget(at) != nullptr;
    setIndexWidget(at, m_factory(at));  // the previous strip of the cell is deleted
    if (!had)
        m_stripped.append(QPersistentModelIndex(at));
    colourStrip(row);
}

void TransferTableView::onDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QVector<int> &roles)
{
    if (m_stripColumn < topLeft.column() || m_stripColumn > bottomRight.column())
        return;
    // A rebuild needs StripRole named in the list. Rows without a strip are skipped, as
    // syncStrips() makes theirs from current data when they come near. makeStrip() also colours,
    // so nothing is left to do afterwards.
    if (roles.contains(TransferRoles::StripRole)) {
        for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
            if (strip(row))
                makeStrip(row);
        }
        return;
    }
    if (roles.isEmpty() || roles.contains(Qt::BackgroundRole)) {
        for (int row = topLeft.row(); row <= bottomRight.row(); ++row)
            colourStrip(row);
    }
}

void TransferTableView::colourStrip(int row)
{
    QWidget *w = strip(row);
    if (!w)
        return;
    const QColor colour = model()->index(row, m_stripColumn).data(TransferRoles::RowColorRole).value<QColor>();
    const QString sheet = QStringLiteral("background-color:") + colour.name();
    // Setting a style sheet restyles the widget even when the text is the same, so an unchanged
    // colour is skipped.
    if (w->styleSheet() != sheet)
        w->setStyleSheet(sheet);
}
