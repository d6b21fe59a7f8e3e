#pragma once
// The rows of a sub-job page (online and project lists alike): check mark and sub-job, in the
// server's order. While a text row is shown (refreshing, timed out) the rows stay behind it, so
// the check marks survive until the next page arrives. The sub-jobs are the list the controller
// read (shared, not copied: a page may hold a hundred thousand), and a cell's text is made when
// the view asks for it, which it does for the rows it shows.

#include "OrderRecords.h"
#include "PageRowsModel.h"

#include <QList>
#include <QIcon>
#include <QStringList>
#include <QVector>

struct SubJobListRow_c
{
    bool checked = false;
    RecvOrderSubJob_c subJob;
};

class SubJobListModel : public PageRowsModel
{
    Q_OBJECT
public:
    enum Column { ColCheck, ColLayer, ColCamera, ColFrames, ColState, ColStart, ColEnd, ColTime, ColDownload, ColumnCount };
    enum Role { SubJobIdRole = Qt::UserRole + 1, SpanRole };

    explicit SubJobListModel(QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // The page's sub-jobs, with one check mark a sub-job (false for those beyond checked).
    void setSubJobs(const QList<RecvOrderSubJob_c> &subJobs, const QVector<bool> &checked);
    void clearRows() { setSubJobs(QList<RecvOrderSubJob_c>(), QVector<bool>()); }

    // The rows with their marks (made on each call).
    QList<SubJobListRow_c> rows() const;
    const QList<RecvOrderSubJob_c> &subJobs() const { return m_subJobs; }
    int subJobCount() const { return m_subJobs.size(); }
    const RecvOrderSubJob_c &subJobAt(int row) const { return m_subJobs.at(row); }
    bool isChecked(int row) const { return m_checked.at(row); }
    // The text of a row's cell, as the rows show it.
    QString textAt(int row, int column) const { return cellText(m_subJobs.at(row), column, m_words); }
    // The length of that text, without making it.
    int textLength(int row, int column) const;
    void setChecked(int row, bool checked);
    void setAllChecked(bool checked);

    // The texts of the cells.
    static QString stateText(int status);
    static QString framesText(const RecvOrderSubJob_c &subJob);
    static QString renderTimeText(qint64 seconds);
    // The field a header section sorts by ("" for section 0 and any other).
    static QString sortField(int section);

private:
    int pageRowCount() const override { return m_subJobs.size(); }
    // The translated words of the cells, looked up once for a page.
    struct Words
    {
        QString states[6];
        QString day, hour, minute, second;
    };
    static Words words();
    static QString stateText(int status, const Words &words);
    static QString renderTimeText(qint64 seconds, const Words &words);
    static QString cellText(const RecvOrderSubJob_c &subJob, int column, const Words &words);
    static const QIcon &checkIcon(int kind);

    QList<RecvOrderSubJob_c> m_subJobs;
    QVector<bool> m_checked;   // one a sub-job
    // The translated words of the state and time texts, for the page shown.
    Words m_words;
};
