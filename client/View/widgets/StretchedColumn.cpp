#include "StretchedColumn.h"

#include <QEvent>
#include <QHeaderView>
#include <QTableView>

StretchedColumn::StretchedColumn(QTableView *view, int column, int minWidth)
    : QObject(view)
    , m_view(view)
    , m_viewAlive(view)
    , m_column(column)
    , m_minWidth(minWidth)
{
    view->viewport()->installEventFilter(this);
    connect(view->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section) {
        if (section != m_column)
            fit();
    });
}

void StretchedColumn::setMinWidth(int minWidth)
{
    m_minWidth = minWidth;
    fit();
}

void StretchedColumn::setEnabled(bool enabled)
{
    m_enabled = enabled;
    if (!enabled) {
        m_fitting = true;
        m_view->horizontalHeader()->resizeSection(m_column, m_minWidth);
        m_fitting = false;
    }
    fit();
}

void StretchedColumn::fit()
{
    if (m_fitting || !m_enabled)
        return;
    QHeaderView *header = m_view->horizontalHeader();
    int others = 0;
    for (int c = 0; c < header->count(); ++c) {
        if (c != m_column && !header->isSectionHidden(c))
            others += header->sectionSize(c);
    }
    // A view too narrow for every column at its width (English headers widen some) gets no side
    // scroll bar while this column can give way: it narrows down to what its header text needs.
    const int floor = qMin(m_minWidth, qMax(header->sectionSizeHint(m_column), header->minimumSectionSize()));
    const int width = qMax(floor, m_view->viewport()->width() - others);
    if (width == header->sectionSize(m_column))
        return;
    m_fitting = true;
    header->resizeSection(m_column, width);
    m_fitting = false;
}

bool StretchedColumn::eventFilter(QObject *watched, QEvent *event)
{
    // A view being destroyed still sends its viewport events (its Destroy) while m_viewAlive is set;
    // the type, checked first, keeps the filter out of it: the view's end sends no Resize.
    if (event->type() == QEvent::Resize && m_viewAlive && watched == m_view->viewport())
        fit();
    return QObject::eventFilter(watched, event);
}
