#pragma once
// The common body of the list screens' horizontal headers: a sort state per sortable section
// (-1 no arrow, 0 and 1 the two orders; a click turns -1 and 1 into 0 and 0 into 1 and clears the
// other sections), an arrow drawn at the right end of the sorted section, and a select-all state
// for section 0 that some headers also draw and toggle. Each member of the family is this class
// with its own sections.

#include <QHeaderView>
#include <QVector>

class SortableHeaderView : public QHeaderView
{
    Q_OBJECT
public:
    enum class Box {
        None,   // no select-all state
        Kept,   // kept for the screen, not drawn, not clickable
        Drawn,  // drawn in section 0 and toggled by a release over it
    };
    struct Config
    {
        QVector<int> sortable;  // sections a click sorts by
        int firstRepainted = 0; // sections repainted after a click
        int lastRepainted = 0;
        Box box = Box::None;
        QRect boxOffsets;       // from (right + left, top + top) to (right + width, top + height)
        // Pictures and place of the box and the arrows; empty pictures are the order lists' own.
        QString boxChecked;
        QString boxUnchecked;
        QString arrowUp;
        QString arrowDown;
        QRect arrowOffsets = QRect(-8, 16, 6, 7);
        bool greyWithoutRows = true;  // no rows: a greyed box that a click does not toggle
    };

    SortableHeaderView(const Config &config, Qt::Orientation orientation, QWidget *parent);

    // -1 for a section that is not sortable or carries no arrow.
    int sortState(int section) const;
    int lastClicked() const { return m_lastClicked; }
    // The section and the order of the last click on a sortable section; -1 before any.
    int sortIndex() const { return m_sortIndex; }
    int sortOrder() const { return m_sortIndex < 0 ? -1 : sortState(m_sortIndex); }
    bool isChecked() const { return m_allChecked; }
    bool isCheckBoxEnabled() const { return m_checkBoxEnabled; }
    bool hasNoRows() const { return m_noRows; }
    // The picture section 0 draws for its box; empty for a header that draws none.
    QString boxPicture() const;

    // Stores the select-all state and repaints section 0 (ignored while the box is disabled).
    void setChecked(bool checked);
    void setCheckBoxEnabled(bool enabled);
    void resetSortState();

signals:
    void signalSelectAll(bool b);
    void signalHeaderClicked(int index, int orderby);

public slots:
    void slotHeaderClicked(int index);
    void slotNoRows(bool norows);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;

private:
    void repaintSorted();

    Config m_config;
    QVector<int> m_sortStates;  // one per entry of m_config.sortable
    int m_lastClicked = -1;
    int m_sortIndex = -1;
    bool m_allChecked = false;
    bool m_checkBoxEnabled = true;
    bool m_noRows = true;
};
