#pragma once
// The table of a transfer list: rows 40 high, no headers, grid, frame, selection or focus, mouse
// tracking on. Each row's button strip is an index widget made by the list's factory when the row
// appears and again when the row's strip key changes; strips follow the row colour.

#include <QTableView>

#include <functional>

class TransferTableView : public QTableView
{
    Q_OBJECT
public:
    explicit TransferTableView(QWidget *parent = nullptr);

    // column: the strip column; factory makes the strip of a row (the view owns it).
    void setStripFactory(int column, std::function<QWidget *(const QModelIndex &)> factory);
    void setModel(QAbstractItemModel *model) override;
    QWidget *strip(int row) const;

signals:
    void cellEntered(int row, int column);

private:
    void makeStrips(int first, int last);
    void onDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QVector<int> &roles);
    void colourStrip(int row);

    int m_stripColumn = -1;
    std::function<QWidget *(const QModelIndex &)> m_factory;
};
