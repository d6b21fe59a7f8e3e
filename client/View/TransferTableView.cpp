#include "TransferTableView.h"

#include "TransferListCells.h"
#include "TransferRowsModel.h"

#include <QHeaderView>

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
    if (!newModel)
        return;
    connect(newModel, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) { makeStrips(first, last); });
    connect(newModel, &QAbstractItemModel::dataChanged, this, &TransferTableView::onDataChanged);
    makeStrips(0, newModel->rowCount() - 1);
}

QWidget *TransferTableView::strip(int row) const
{
    return model() && m_stripColumn >= 0 ? indexWidget(model()->index(row, m_stripColumn)) : nullptr;
}

void TransferTableView::makeStrips(int first, int last)
{
    if (!m_factory || m_stripColumn < 0)
        return;
    for (int row = first; row <= last; ++row) {
        const QModelIndex at = model()->index(row, m_stripColumn);
        setIndexWidget(at, m_factory(at));  // the previous strip of the cell is deleted
        colourStrip(row);
    }
}

void TransferTableView::onDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QVector<int> &roles)
{
    if (m_stripColumn < topLeft.column() || m_stripColumn > bottomRight.column())
        return;
    if (roles.contains(TransferRoles::StripRole)) {
        makeStrips(topLeft.row(), bottomRight.row());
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
    if (w->styleSheet() != sheet)
        w->setStyleSheet(sheet);
}
