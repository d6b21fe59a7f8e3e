#pragma once
// What the online and the project sub-job lists share: the table and its header, 30 rows a page
// with the paging bar and its summary, the refreshing, empty and timed-out states, check marks
// kept by sub-job id across refreshes, row colours and hover. Each list adds its tool bar, its
// columns for Maya, the buttons a selection enables and its actions.

#include "ListStatusRow.h"
#include "OrderRecords.h"
#include "Paging.h"
#include "SubJobListModel.h"

#include <QFont>
#include <QHash>
#include <QList>
#include <QWidget>

class HeaderViewSubJobList;
class PagingBar;
class QLabel;
class QPushButton;
class QTableView;

class SubJobListBase : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kPageSize = 30;

    // What the online and the project panel show differently.
    struct Look_c
    {
        QString emptyText;        // an order without sub-jobs
        bool emptyAsRow = false;  // in the table's spanning row, not as the tip under the header
        bool pageCountLine = true;
    };

    explicit SubJobListBase(const Look_c &look, QWidget *parent = nullptr);

    // For the owner and the tests.
    SubJobListModel *model() const { return m_model; }
    QTableView *table() const { return m_tableWidget; }
    HeaderViewSubJobList *headerView() const { return m_header; }
    ListStatusRow *statusRow() const { return m_status; }
    // The rows with their marks (a copy made on each call).
    QList<SubJobListRow_c> rows() const { return m_model->rows(); }
    int currentPage() const { return m_currentPage; }
    int pageCount() const { return m_pageCount; }
    QString orderNum() const { return m_orderNum; }
    bool isMaya() const { return m_isMaya; }
    bool isOneChecked() const { return m_oneChecked; }
    // "共N条记录，每页30条，共M页" of the page shown.
    QString pageSummary() const;
    QString infoText() const;
    QString sortColumn() const { return mySortColumn; }
    QString sortDesc() const { return mySortDesc; }
    bool isRefreshing() const { return m_status->waitsForPage(); }
    bool hasNoRows() const { return m_status->showsNoRows(); }

    static QString renderTimeText(qint64 seconds) { return SubJobListModel::renderTimeText(seconds); }

signals:
    void signalReturnToMyTask(QString mySortColumn, QString mySortDesc);
    void signalGetSubJobList(QString orderNum, int page, int pagesize, QString column, QString desc);
    void signalNoRows(bool norows);

public slots:
    void slotReturnToMyTask();
    void slotFirstPage();
    void slotPrePage();
    void slotNextPage();
    void slotLastPage();
    void slotUpdatePage();
    void slotGotoPage(int page);
    void slotHeaderClicked(int index, int orderby);
    void slotCellClicked(int row, int column);
    void slotCellEnter(int row, int column);
    void slotSelectAll(bool b);
    void slotRecvData_SubJobListInfo(QString info);
    // The farm refused the page: says so (its words when it gave some), with the retry; the
    // network is not blamed.
    void slotSubJobListRefused(QString detail);

protected:
    // The list's own buttons after a change of the check marks: the number of checked rows and
    // the last checked one (null when none).
    virtual void updateButtons(int checkedCount, const RecvOrderSubJob_c *lastChecked) = 0;
    // Which of the layer and camera columns a Maya or another order shows.
    virtual void applyMayaColumns(bool isMaya) = 0;
    virtual void cellDoubleClicked(int row, int column) = 0;
    bool eventFilter(QObject *watched, QEvent *event) override;

    // A page arrived: rows in the server's order, the total and the page number.
    void takePage(const QList<RecvOrderSubJob_c> &list, qint64 total, int page, const QString &orderNum, bool isMaya);
    // Another order replaces the one shown: none of the old order's rows, summary or page line
    // stay to be acted on while its first page is on its way.
    void switchToOrder(const QString &orderNum, bool isMaya);
    // The row a preview steps to from row current, forwards or backwards, wrapping at both ends
    // (-1 forwards gives row 0); -1 for a list without rows.
    int previewStep(int current, bool forward) const;
    // The outcome of a cancellation: success reloads the page; a failure asks whether to.
    void answerCancelOutcome(bool success, const QString &detail);
    // The refreshing row, and the request for that page with the header's sort.
    void requestPage(int page);
    void showRefreshing();
    void fillTable();
    void updateSelectState();
    void updatePageBtns();
    void onRowClicked(int row);
    // Only this row checked (a click into a data cell, the context menu).
    void checkOnly(int row);
    void setColumnWidths(const int (&widths)[SubJobListModel::ColumnCount]);
    // A tool button enabled or not, with the picture of its state (a file under the 4.5.3 pictures).
    static void setToolButton(QPushButton *button, bool enabled, const char *enabledPicture, const char *disabledPicture);
    // The row under a point of the table's viewport, -1 for none or for a text row.
    int rowAt(const QPoint &pos) const;
    // The table's current row (the row last pressed), -1 for none or for a text row.
    int currentRow() const;
    const RecvOrderSubJob_c *subJobAt(int row) const;
    QList<int> checkedRows() const;

    // The widgets a list places in its own layout.
    QTableView *m_tableWidget = nullptr;
    QWidget *m_widgetSubjobSpaceTip = nullptr;
    QLabel *m_labelPic = nullptr;
    QLabel *m_labelTip = nullptr;
    QPushButton *m_pushButtonRetry = nullptr;
    QWidget *m_pagingBar = nullptr;
    QLabel *m_labelPageInfo = nullptr;
    PagingBar *m_paging = nullptr;
    QPushButton *m_pushButtonBack = nullptr;

    QString mySortColumn;
    QString mySortDesc;

private:
    void buildTable();
    void buildTip();
    void buildPagingBar();
    void applyStatus(ListStatusRow::State state);
    void fitColumns();

    SubJobListModel *m_model = nullptr;
    HeaderViewSubJobList *m_header = nullptr;
    ListStatusRow *m_status = nullptr;
    Look_c m_look;
    Paging_c m_pages;
    int m_pageCount = 0;
    int m_firstPage = 0;
    int m_currentPage = 0;
    QString m_orderNum;
    bool m_isMaya = false;
    bool m_oneChecked = false;
    QHash<QString, int> m_textWidths;  // the widths fitColumns measured, for m_measuredFont
    QHash<int, int> m_headerHints;     // by column, for m_hintSortKey
    QFont m_measuredFont;
    int m_hintSortKey = -1;
    int m_baseWidths[SubJobListModel::ColumnCount] = {};  // as the list gave them
    bool m_fitting = false;
};
