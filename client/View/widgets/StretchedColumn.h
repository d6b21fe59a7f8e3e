#pragma once
// One column of a table takes the room the other columns leave: a maximised window shows longer
// names instead of an empty band at the right. In a narrow view it keeps its own width where the
// others leave room for it, else it gives way down to what its header text needs, before the view
// scrolls sideways.

#include <QObject>
#include <QPointer>
#include <QTableView>

class QTableView;

class StretchedColumn : public QObject
{
    Q_OBJECT

public:
    // Owned by the view; `minWidth` is the width the column keeps in a narrow window while the
    // other columns leave room for it, and when disabled.
    StretchedColumn(QTableView *view, int column, int minWidth);

    void setMinWidth(int minWidth);
    // Gives the column the room left now (after columns were hidden, shown or resized).
    void fit();
    // A disabled column keeps its minimum width (beside a panel that takes the room).
    void setEnabled(bool enabled);
    // Whether the view's guard is still set (tests read it while the view is destroyed).
    bool guardsView() const { return !m_viewAlive.isNull(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QTableView *m_view;
    // Still set while the view is destroyed: a QPointer is cleared only in ~QObject, after ~QWidget
    // has deleted the viewport. The event type, checked first in eventFilter, is what guards.
    QPointer<QTableView> m_viewAlive;
    int m_column;
    int m_minWidth;
    bool m_fitting = false;
    bool m_enabled = true;
};
