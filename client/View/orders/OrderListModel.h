#pragma once
// The rows of the online order page: check mark and order, in the server's order. Besides the
// order rows it can show one row that spans the table with a text (refreshing, nothing found).
// A refresh that keeps the same orders in the same places announces only the cells that changed.

#include "OrderRecords.h"

#include <QAbstractTableModel>
#include <QList>

class OrderListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { ColCheck, ColName, ColTransId, ColProgress, ColState, ColFrames, ColDownloaded, ColCost, ColTime, ColSubmitter, ColumnCount };
    enum Role { ProgressRole = Qt::UserRole + 1, OrderIdRole, SpanRole };

    explicit OrderListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void setHeaderLabels(const QStringList &labels);
    // The orders of a page; the date decides whether column 8 shows the time or the date.
    void setRows(const QList<OrderListRow_c> &rows, const QString &serverDate);
    // One row spanning the table with text (empty text: no row at all).
    void setSpanText(const QString &text);
    bool showsSpan() const { return m_spanShown; }
    QString spanText() const { return m_spanText; }

    QList<OrderListRow_c> rows() const { return m_rows; }
    int orderCount() const { return m_rows.size(); }
    const OrderListRow_c &rowAt(int row) const { return m_rows.at(row); }
    void setChecked(int row, bool checked);
    int hoverRow() const { return m_hoverRow; }
    void setHoverRow(int row);
    // The progress cell of every row of that order number shows percent.
    void setProgress(const QString &transId, int percent);

    // Texts of the cells (tests and the change detection read them).
    static QString stateText(const OrderMsg_c &order);
    static QString stateToolTip(const OrderMsg_c &order);
    static QString costText(double cost);
    static QString timeText(const QString &createTime, const QString &serverDate);
    static QString framesText(const OrderMsg_c &order);

private:
    QStringList cellTexts(const OrderListRow_c &row) const;
    QString checkPicture(int row) const;
    void announceRow(int row, const QVector<int> &roles);

    QList<OrderListRow_c> m_rows;
    QString m_serverDate;
    QStringList m_labels;
    bool m_spanShown = false;
    QString m_spanText;
    int m_hoverRow = -1;
};
