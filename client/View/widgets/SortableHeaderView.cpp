/*
 * Draws a sort arrow and a select-all box over the plain header sections and keeps the state
 * behind both. A click arrives through sectionClicked in slotHeaderClicked, which moves the arrow
 * and signals the order, while the box is toggled in mouseReleaseEvent. Both store the state and
 * request repaints; paintSection reads it back through sortState and boxPicture. The sort states
 * run parallel to m_config.sortable, so a section number must first be turned into its position
 * there.
 */
#include "SortableHeaderView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyle>

SortableHeaderView::SortableHeaderView(const Config &config, Qt::Orientation orientation, QWidget *parent)
    : QHeaderView(orientation, parent)
    , m_config(config)
    , m_sortStates(config.sortable.size(), -1)
{
    connect(this, &QHeaderView::sectionClicked, this, &SortableHeaderView::slotHeaderClicked);
    resetSortState();
    // A bare QHeaderView is not clickable by default, and without this sectionClicked would not be
    // emitted.
    setSectionsClickable(true);
}

int SortableHeaderView::sortState(int section) const
{
    const int at = m_config.sortable.indexOf(section);
    return at < 0 ? -1 : m_sortStates.at(at);
}

void SortableHeaderView::setChecked(bool checked)
{
    if (!m_checkBoxEnabled)
        return;
    // Sends no signalSelectAll, so a screen can bring the box in line with its rows without
    // setting off another select-all.
    m_allChecked = checked;
    updateSection(0);
}

QString SortableHeaderView::boxPicture() const
{
    if (m_config.box != Box::Drawn)
        return QString();
    // Grey wins over the header's own pictures. m_noRows starts true, so such a box is grey until
    // slotNoRows(false) is called.
    const bool grey = m_noRows && m_config.greyWithoutRows;
    const QString own = m_allChecked ? m_config.boxChecked : m_config.boxUnchecked;
    if (!own.isEmpty() && !grey)
        return own;
    const char *picture = grey           ? "客户端新版界面-复选框4-置灰不能选.png"
                          : m_allChecked ? "客户端新版界面-复选框3-选中效果.png"
                                         : "客户端新版界面-复选框1-默认.png";
    return QStringLiteral(":/resources/4.5.3/") + QString::fromUtf8(picture);
}

void SortableHeaderView::setCheckBoxEnabled(bool enabled)
{
    m_checkBoxEnabled = enabled;
}

void SortableHeaderView::resetSortState()
{
    // Clears the arrow without a signal; lastClicked keeps its value.
    m_sortStates.fill(-1);
    m_sortIndex = -1;
    repaintSorted();
}

void SortableHeaderView::slotNoRows(bool norows)
{
    m_noRows = norows;
    updateSection(0);
}

void SortableHeaderView::slotHeaderClicked(int index)
{
    m_lastClicked = index;
    const int at = m_config.sortable.indexOf(index);
    if (at >= 0) {
        // The old state has to be read before fill wipes it. Both members are set before the
        // signal, so a directly connected slot already sees the new sortIndex and sortOrder.
        const int state = m_sortStates.at(at) == 0 ? 1 : 0;
        m_sortStates.fill(-1);
        m_sortStates[at] = state;
        m_sortIndex = index;
        emit signalHeaderClicked(index, state);
    }
    repaintSorted();
}

void SortableHeaderView::repaintSorted()
{
    // Both ends are included. The range should cover the sortable sections, as the arrow a click
    // removes may stand in another section than the one clicked.
    for (int section = m_config.firstRepainted; section <= m_config.lastRepainted; ++section)
        updateSection(section);
}

void SortableHeaderView::mousePressEvent(QMouseEvent *event)
{
    QHeaderView::mousePressEvent(event);
}

void SortableHeaderView::mouseReleaseEvent(QMouseEvent *event)
{
    // The base class emits sectionClicked from here, so if section 0 is sortable its sort signal
    // comes before signalSelectAll.
    QHeaderView::mouseReleaseEvent(event);
    if (m_config.box != Box::Drawn)
        return;
    const QPoint pos = event->localPos().toPoint();
    if (pos.y() > height() - 1)
        return;
    // logicalIndexAt looks along one axis only, hence the height check before it. Anywhere in
    // section 0 counts, not just the picture.
    if (logicalIndexAt(orientation() == Qt::Horizontal ? pos.x() : pos.y()) != 0)
        return;
    // A greyed box (no rows) does nothing.
    if (m_noRows && m_config.greyWithoutRows)
        return;
    m_allChecked = !m_allChecked;
    updateSection(0);
    emit signalSelectAll(m_allChecked);
}

void SortableHeaderView::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    // Keeps pen, font or clip changes made by the base class away from the pictures drawn
    // afterwards.
    painter->save();
    QHeaderView::paintSection(painter, rect, logicalIndex);
    painter->restore();
    if (logicalIndex == 0 && m_config.box == Box::Drawn) {
        const QRect &o = m_config.boxOffsets;
        const QRect box(QPoint(rect.right() + o.left(), rect.top() + o.top()),
                        QPoint(rect.right() + o.left() + o.width(), rect.top() + o.top() + o.height()));
        style()->drawItemPixmap(painter, box, Qt::AlignRight, QPixmap(boxPicture()));
    }
    const int state = sortState(logicalIndex);
    if (state < 0)
        return;
    // Offsets count from the section's right and top edges. With the default (-8, 16, 6, 7), a
    // section with right edge 99 and top 0 has its arrow between (91, 16) and (97, 23).
    const QRect &a = m_config.arrowOffsets;
    const QRect arrow(QPoint(rect.right() + a.left(), rect.top() + a.top()),
                      QPoint(rect.right() + a.left() + a.width(), rect.top() + a.top() + a.height()));
    const QString up = m_config.arrowUp.isEmpty() ? QStringLiteral(":/resources/4.5.3/排序按钮2.png") : m_config.arrowUp;
    const QString down = m_config.arrowDown.isEmpty() ? QStringLiteral(":/resources/4.5.3/排序按钮1.png") : m_config.arrowDown;
    style()->drawItemPixmap(painter, arrow, Qt::AlignRight, QPixmap(state == 0 ? up : down));
}
