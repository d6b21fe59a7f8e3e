#pragma once
// What the two project lists share (the customer's FormProject and the operator's FormOperate):
// ten project cards a page under a filter bar (state, creation dates, number or name), a paging
// bar beside the announcement strip, the query every action sends, and the reply that fills it.
// Each list gives its differences in Look_c: columns, the refresh button, sort keys, what Enter
// in the search box and an empty page box mean.
//
//   "当前没有项目！" --any query--> "正在刷新……" --reply--> cards / "当前没有项目！"
//                                       |  ^                    (an empty page > 1 asks page 1,
//                                       |  +-- any query         once per query)
//                                       +--30 s without reply--> the time-out text

#include "AnnouncementPage.h"
#include "OfflineRecords.h"
#include "WebDiskRecords.h"

#include <QDate>
#include <QList>
#include <QPointer>
#include <QStringList>

#include <functional>

class LineEditPageNum;
class FormProject_TableItem;
class ListStatusRow;
class MyLineEdit;
class PagingBar;
class QDateEdit;
class QLabel;
class QPushButton;
class ProjectListModel;
class QTableView;
class StyledComboBox;

class ProjectListPage : public AnnouncementPage
{
    Q_OBJECT
public:
    static constexpr int kPageSize = 10;

    struct Look_c
    {
        int columns = 1;               // 2: an empty stretched column beside the cards
        int cardColumnWidth = 830;
        bool refreshButtonShown = false;
        bool hasCreateButton = false;  // the hidden "新建项目" button
        QStringList sortKeys;          // the sort column of each header index
        bool enterAsksFirstPage = false;
        bool emptyBoxPreviousIsCurrent = false;  // else the page count
    };

    // The widgets tests and the main window read.
    QTableView *table() const { return m_tableWidget; }
    ProjectListModel *model() const { return m_model; }
    // The card of a row (nullptr for none), the rows the table shows and its text row.
    FormProject_TableItem *cardAt(int row) const;
    int shownRowCount() const;
    QString textRow() const;
    PagingBar *pagingBar() const { return m_pagingBar; }
    QLabel *pageInfo() const;
    LineEditPageNum *pageBox() const;
    QPushButton *previousButton() const;
    QPushButton *nextButton() const;
    QPushButton *refreshButton() const { return m_pushButtonRefresh; }
    QPushButton *titleButton() const { return m_ProjectListBtn; }
    StyledComboBox *stateBox() const { return m_comboBoxMyProjectState; }
    StyledComboBox *numOrNameBox() const { return m_comboBoxNumOrName; }
    MyLineEdit *searchBox() const { return m_lineEditProjectNum; }
    QDateEdit *fromDate() const { return dateEdit_From; }
    QDateEdit *toDate() const { return dateEdit_To; }
    ListStatusRow *statusRow() const { return m_status; }

    QList<RecvProjectList_c> projects() const;
    int currentPage() const { return m_nCurrentPage; }
    int totalPages() const { return m_nTotalPages; }
    int hoverRow() const;
    QString sortColumn() const { return m_strSortColumn; }
    QString sortOrder() const { return m_strSortOrder; }
    // Today's date; tests pass their own day.
    void setToday(std::function<QDate()> today) { m_today = std::move(today); }
    // One answered page of the project list.
    void setPage(const OfflineProjectPage_c &page) { slotUpdateData(page.rows, page.total, page.page); }

signals:
    void signalCheckProject(QString projectnum);
    void signalDetail(QString strPorjectNum);
    void signalUpdateData(int status, int page, int pagesize, QString column, QString desc, QString projectnum,
                          QString projectname, QString owner, QString creator, int type, QString from, QString to);

public slots:
    void slotUpdateData(QList<RecvProjectList_c> list, qint64 total, int page);
    void slotNeedUpdateData();
    void on_m_pushButtonRefresh_clicked();
    void on_m_pushButtonRequest_clicked();
    void on_m_pushButtonClear_clicked();
    void on_m_pushButtonFirstPage_clicked();
    void on_m_pushButtonPrePage_clicked();
    void on_m_pushButtonNextPage_clicked();
    void on_m_pushButtonLastPage_clicked();
    void slotGotoPage(int page);
    void slotTimeOut();
    void slotProjectTypeChanged(int index);
    void slotProjectStateChanged(int index);
    void slotHeaderClicked(int index, int orderby);
    void slotCellDoubleClicked(int row, int column);
    void slotDetail(int row);
    void slotCheckProject(int row);
    void slotCellEnter(int row, int col);
    void slotProjectWidgetEnter(QString projectnum);

protected:
    ProjectListPage(const Look_c &look, const char *formName, QWidget *parent);

private:
    void setupUi(const char *formName);
    void retranslateUi();
    // The one query: the refreshing row, then signalUpdateData for the page.
    void query(int page, bool byUser = true);
    int refreshPage();
    void fillTable();
    FormProject_TableItem *card(int row, const QList<FormProject_TableItem *> &inUse);
    QString rowColour(int row, int type) const;
    void showTextRow(const QString &text);
    void setRowColor(int row, int type);
    void updatePageBtns();
    QDate today() const;
    void setToDate(const QDate &date);

    Look_c m_look;
    int m_nFirstPage = 1;
    int m_nTotalPages = 1;
    int m_nCurrentPage = 1;
    QString m_strSortColumn = QStringLiteral("PROJECT_SEQ_ID");
    QString m_strSortOrder = QStringLiteral("desc");
    bool m_bResetPage = false;
    // An empty page after the first brings one request for page 1 per query, never a loop.
    bool m_firstPageAsked = false;
    // The end date the page itself set; while the user leaves it, it follows the day.
    QDate m_toDateSet;
    std::function<QDate()> m_today;
    ListStatusRow *m_status = nullptr;
    // Every card the page made, kept by the table's delegate when their rows go: a fill takes a
    // free one already styled for its row, so that most fills only write texts.
    QList<QPointer<FormProject_TableItem>> m_cards;

    QPushButton *m_ProjectListBtn = nullptr;
    QPushButton *m_pushButtonCreateProject = nullptr;
    QWidget *widget_owner = nullptr;
    MyLineEdit *m_lineEditProjectOwner = nullptr;
    QWidget *widget_projectType = nullptr;
    StyledComboBox *m_comboBoxProjectType = nullptr;
    QPushButton *m_pushButtonState = nullptr;
    StyledComboBox *m_comboBoxMyProjectState = nullptr;
    QPushButton *m_pushButtonCreateTime = nullptr;
    QDateEdit *dateEdit_From = nullptr;
    QDateEdit *dateEdit_To = nullptr;
    StyledComboBox *m_comboBoxNumOrName = nullptr;
    MyLineEdit *m_lineEditProjectNum = nullptr;
    QPushButton *m_pushButtonRequest = nullptr;
    QPushButton *m_pushButtonClear = nullptr;
    QPushButton *m_pushButtonRefresh = nullptr;
    QTableView *m_tableWidget = nullptr;
    ProjectListModel *m_model = nullptr;
    QLabel *m_labelOwner = nullptr;
    QLabel *m_labelType = nullptr;
    PagingBar *m_pagingBar = nullptr;
};
