#pragma once
// The table of a transfer list: rows 40 high, no headers, grid, frame, selection or focus, mouse
// tracking on. Each row's button strip is an index widget made by the list's factory, again when
// the row's strip key changes; strips follow the row colour. Only the rows on show and
// kStripMargin rows on each side carry a strip, so that a list of thousands stays light.

#include <QPersistentModelIndex>
#include <QTableView>

#include <functional>

class TransferTableView : public QTableView
{
    Q_OBJECT
public:
    static constexpr int kStripMargin = 50;

    explicit TransferTableView(QWidget *parent = nullptr);

    // column: the strip column; factory makes the strip of a row (the view owns it).
    void setStripFactory(int column, std::function<QWidget *(const QModelIndex &)> factory);
    void setModel(QAbstractItemModel *model) override;
    // The strip of a row, or null when the row is too far from the rows on show to carry one.
    QWidget *strip(int row) const;
    int stripCount() const { return m_stripped.size(); }

signals:
    void cellEntered(int row, int column);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void syncStrips();
    void makeStrip(int row);
    void onDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QVector<int> &roles);
    void colourStrip(int row);

    int m_stripColumn = -1;
    std::function<QWidget *(const QModelIndex &)> m_factory;
    QList<QPersistentModelIndex> m_stripped;  // the cells that carry a strip
};
