#pragma once
// The table of a transfer list: rows 40 high, no headers, grid, frame, selection or focus, mouse
// tracking on. The button strips are painted from one picture per strip look (the row's strip
// key); only the row under the mouse carries a real strip, made by the list's factory, again
// when its strip key changes, so that a list of thousands stays light. Strips follow the row
// colour.

#include <QHash>
#include <QPersistentModelIndex>
#include <QPixmap>
#include <QPointer>
#include <QTableView>

#include <functional>

class QAbstractButton;

class TransferTableView : public QTableView
{
    Q_OBJECT
public:
    explicit TransferTableView(QWidget *parent = nullptr);

    // column: the strip column; factory makes the strip of a row (the view owns it).
    void setStripFactory(int column, std::function<QWidget *(const QModelIndex &)> factory);
    void setModel(QAbstractItemModel *model) override;
    // The real strip of a row, made now when the row has none (it then carries the one real
    // strip); null for a row out of range.
    QWidget *strip(int row);
    // Rows carrying a real strip (at most one).
    int stripCount() const;
    // The row with the real strip, -1 for none.
    int liveStripRow() const { return m_live.isValid() ? m_live.row() : -1; }
    // The picture of a strip cell of this size (cached per strip key and size).
    QPixmap stripPicture(const QModelIndex &index, const QSize &size);
    int stripPicturesMade() const { return m_picturesMade; }

signals:
    void cellEntered(int row, int column);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QWidget *makeLive(int row);
    QWidget *liveWidget() const;
    static void retire(QWidget *strip);
    void onDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QVector<int> &roles);
    void colourStrip(int row);

    int m_stripColumn = -1;
    std::function<QWidget *(const QModelIndex &)> m_factory;
    QPersistentModelIndex m_live;      // the cell with the real strip
    QWidget *m_pictureHost = nullptr;  // hidden: strips are drawn into pictures under it
    QHash<QString, QPixmap> m_pictures;
    int m_picturesMade = 0;
    QPointer<QAbstractButton> m_pressed;  // pressed where only a picture was
};
