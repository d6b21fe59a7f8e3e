#pragma once
// The rows of a project list page: at most one page of projects in the server's order, the
// column the cards sit in (and the customer's empty one beside it), the text row (refreshing,
// none, timed out), the row colours and the hovered row, and what a project's card shows: its
// state text, job count and pictures, and whether it may be opened.

#include "WebDiskRecords.h"

#include <QAbstractTableModel>
#include <QList>

class ProjectListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { ColCard, ColFill };
    enum Role { SpanRole = Qt::UserRole + 1, ProjectNumberRole };

    ProjectListModel(int columns, int pageSize, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // The page's projects: the first page-size rows of the answer, whatever it carries.
    void setRows(const QList<RecvProjectList_c> &rows);
    void setSpanText(const QString &text);
    bool showsSpan() const { return !m_spanText.isEmpty(); }
    QString spanText() const { return m_spanText; }
    const QList<RecvProjectList_c> &rows() const { return m_rows; }
    int projectCount() const { return m_rows.size(); }
    // The row of the first project with this number, -1 for none.
    int rowOf(const QString &projectNum) const;
    int hoverRow() const { return m_hoverRow; }
    // Kept across fills: the same row index stays highlighted.
    void setHoverRow(int row);
    int pageSize() const { return m_pageSize; }

    // A row's colour: 1 the stripe of its parity, 2 the highlight; other kinds none.
    static QString rowColour(int row, int kind);
    // What a card shows of its project.
    static bool isInProgress(const RecvProjectList_c &project) { return project.STATUS == 1; }
    static QString stateText(const RecvProjectList_c &project);
    static QString jobCountText(const RecvProjectList_c &project);
    static QString softwarePicture(const RecvProjectList_c &project);
    static QString statePicture(const RecvProjectList_c &project);
    static QString detailPicture(const RecvProjectList_c &project);
    static QString jobsPicture(const RecvProjectList_c &project);

private:
    int m_columns;
    int m_pageSize;
    QList<RecvProjectList_c> m_rows;
    QString m_spanText;
    int m_hoverRow = -1;
    int m_shown = 0;
};
