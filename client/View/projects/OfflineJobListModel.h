#pragma once
// The rows of a project's job page: check mark and job, in the server's order, with the texts of
// their cells (the state from the offline stage, status and result), their colours and pictures,
// and the rules a row answers ("may this job be cancelled"). While a text row is shown
// (refreshing, empty, timed out) the rows stay behind it.

#include "OrderRecords.h"

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>
#include <QVector>

class OfflineJobListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { ColCheck, ColTransId, ColName, ColBatch, ColState, ColFrames, ColDownloaded, ColNickname, ColTime, ColumnCount };
    enum Role { SpanRole = Qt::UserRole + 1 };

    explicit OfflineJobListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void setHeaderLabels(const QStringList &labels);
    void setRows(const QList<OrderListRow_c> &rows);
    // One row spanning the table with the text; an empty text shows the rows again.
    void setSpanText(const QString &text);
    bool showsSpan() const { return !m_spanText.isEmpty(); }
    QString spanText() const { return m_spanText; }

    const QList<OrderListRow_c> &rows() const { return m_rows; }
    int jobCount() const { return m_rows.size(); }
    void setChecked(int row, bool checked);
    int hoverRow() const { return m_hoverRow; }
    void setHoverRow(int row);
    // The text of a row's cell as the rows show it.
    const QString &textAt(int row, int column) const { return m_texts.at(row * ColumnCount + column); }

    // The texts of a row.
    static QString stateText(const OrderMsg_c &order);
    static QString stateToolTip(const OrderMsg_c &order);
    static QString framesText(const OrderMsg_c &order);
    static QString cellText(const OrderMsg_c &order, int column);
    // The rules of a row, shared by the buttons and the menu.
    static bool mayCancel(const OrderMsg_c &order, int userType, qint64 userId);
    static bool mayRerenderAuto(const OrderMsg_c &order);
    // The sort field of a header section; empty for a section that does not sort.
    static QString sortField(int section);
    // The picture kind and colour of a row: 1 plain stripe, 2 under the mouse, 3 checked.
    static QString rowColour(int row, int kind);

private:
    void announceRow(int row);
    template <typename Change>
    void changeShown(int newCount, Change change);

    QList<OrderListRow_c> m_rows;
    QVector<QString> m_texts;
    QVector<QString> m_tips;
    QStringList m_labels;
    QString m_spanText;
    int m_hoverRow = -1;
    int m_shown = 0;  // the rows the view knows of
};
