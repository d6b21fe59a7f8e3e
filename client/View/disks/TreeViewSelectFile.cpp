/*
 * Overrides two tree view handlers so that a double click can be replayed later at the same
 * viewport position, on whatever item lies there by then.
 */
#include "TreeViewSelectFile.h"

#include <QMouseEvent>

TreeViewSelectFile::TreeViewSelectFile(QWidget *parent)
    : QTreeView(parent)
{
}

TreeViewSelectFile::~TreeViewSelectFile() = default;

void TreeViewSelectFile::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Copied because Qt's event lives only during this call, and before the base handler, whose
    // signals may already ask for a replay.
    m_lastDoubleClick = std::make_unique<QMouseEvent>(event->type(), event->localPos(), event->button(), event->buttons(),
                                                      event->modifiers());
    QTreeView::mouseDoubleClickEvent(event);
}

void TreeViewSelectFile::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    QTreeView::selectionChanged(selected, deselected);
    emit signalSelectionChanged(selected);
}

void TreeViewSelectFile::slotGetDoubleClickedEvent()
{
    if (!m_lastDoubleClick)
        return;
    QMouseEvent replay(m_lastDoubleClick->type(), m_lastDoubleClick->localPos(), m_lastDoubleClick->button(),
                       m_lastDoubleClick->buttons(), m_lastDoubleClick->modifiers());
    // Calling the base handler directly leaves the stored click in place for further replays.
    QTreeView::mouseDoubleClickEvent(&replay);
}
