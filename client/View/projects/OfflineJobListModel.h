#pragma once
// The rows of a project's job page: check mark and job, in the server's order, with the texts of
// their cells (the state from the offline stage, status and result), their colours and pictures,
// and the rules a row answers ("may this job be cancelled"). While a text row is shown
// (refreshing, empty, timed out) the rows stay behind it.

#include "OrderRecords.h"
#include "PageRowsModel.h"

#include <QList>
#include <QStringList>

class OfflineJobListModel : public PageRowsModel
{
    Q_OBJECT
public:
    enum Column { ColCheck, ColTransId, ColName, ColBatch, ColState, ColFrames, ColDownloaded, ColNickname, ColTime, ColumnCount };
    enum Role { SpanRole = Qt::UserRole + 1 };

    explicit OfflineJobListModel(QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    void setRows(const QList<OrderListRow_c> &rows);

    const QList<OrderListRow_c> &rows() const { return m_rows; }
    int jobCount() const { return m_rows.size(); }
    void setChecked(int row, bool checked);
    // The text of a row's cell as the rows show it: made when asked, as a page may hold a hundred
    // thousand jobs and a view asks for the rows it shows.
    QString textAt(int row, int column) const { return cellText(m_rows.at(row).order, column); }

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
    int pageRowCount() const override { return m_rows.size(); }

    QList<OrderListRow_c> m_rows;
};
