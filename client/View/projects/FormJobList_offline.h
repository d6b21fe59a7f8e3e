#pragma once
// A project's job list: the jobs (offline orders) of one project, 30 a page, with state texts from
// the offline stage, status and result, frame counts, checks kept by order number across refreshes,
// the sub-job panel at its right and the actions of the tool buttons and the row menu. It talks
// only through signals; the main window answers its requests and feeds it the replies.
//
//   refreshing --reply with rows--> rows --request--> refreshing
//   refreshing --empty reply, page 1--> empty      refreshing --30 s no reply--> timed out
//   refreshing --empty reply, page n > 1--> refreshing (page 1, once per query)

#include "AnnouncementPage.h"
#include "ListStatusRow.h"
#include "OfflineJobListModel.h"
#include "OfflineRecords.h"
#include "OrderRecords.h"
#include "Paging.h"
#include "WebDiskRecords.h"

#include <QDate>
#include <QStringList>

#include <functional>

class FormSubJobList_offline;
class HeaderViewOrderOffline;
class MyLineEdit;
class QDateEdit;
class QLabel;
class QMenu;
class QPushButton;
class PagingBar;
class QTableView;
class StyledComboBox;

class FormJobList_offline : public AnnouncementPage
{
    Q_OBJECT
public:
    static constexpr int kPageSize = 30;
    // The model's columns, by the names the page and its callers use.
    enum Column {
        ColCheck = OfflineJobListModel::ColCheck,
        ColTransId = OfflineJobListModel::ColTransId,
        ColName = OfflineJobListModel::ColName,
        ColBatch = OfflineJobListModel::ColBatch,
        ColState = OfflineJobListModel::ColState,
        ColFrames = OfflineJobListModel::ColFrames,
        ColDownloaded = OfflineJobListModel::ColDownloaded,
        ColNickname = OfflineJobListModel::ColNickname,
        ColTime = OfflineJobListModel::ColTime,
        ColumnCount = OfflineJobListModel::ColumnCount
    };
    // Which buttons setBtnsEnable swaps.
    enum Button { BtnSubList, BtnOpenFolder, BtnRerenderAuto, BtnCancel, BtnPrePage, BtnNextPage };

    explicit FormJobList_offline(QWidget *parent = nullptr);
    ~FormJobList_offline() override;

    // What the main window reads and writes.
    int currentPage() const { return m_nCurPage; }
    int state() const { return m_nState; }
    bool isSubJobPanelShown() const { return m_bSubJobPanelShown; }
    QString projectNum() const { return m_strProjectNum; }
    void setProject(const QString &projectNum, const QString &projectName);
    QString projectName() const { return m_strProjectName; }
    void setProjectLimits(int maxNode, int maxOrMaya);
    // Set while the main window clears the search fields on opening a project, so that clearing
    // asks for nothing; the project's job-list reply clears it.
    void setRefreshSuppressed(bool on) { m_bHoldRefresh = on; }
    // One answered page of the project's jobs.
    void setPage(const OfflineJobPage_c &page)
    {
        slotRecvData(page.prostate, page.projectnum, page.rows, page.total, page.page, 0, -1, page.usertype, page.userid);
    }
    bool isRefreshSuppressed() const { return m_bHoldRefresh; }
    // The order whose row is checked when the next list holding it arrives.
    // The query the page's conditions make for a page (the page number and state filter are the
    // page's own; the page size is 30).
    OfflineJobQuery_c query(int page) const;
    void setPreCheckOrderNum(const QString &ordernum) { m_strPreCheckOrderNum = ordernum; }
    void setPendingOrderNum(const QString &ordernum) { setPreCheckOrderNum(ordernum); }
    QString pendingOrderNum() const { return m_strPreCheckOrderNum; }
    FormSubJobList_offline *getSubJobListForm() const { return m_widgetRight; }
    void setSubJobListInfo(const QString &text);
    bool taskArrangeEnabled() const;
    void showSubJobPanel();
    void hideSubJobPanel();

    // Today's date for the untouched end date; the status row's clock. Tests pass their own.
    void setClock(std::function<QDate()> today);
    ListStatusRow *statusRow() const { return m_status; }

    // For tests and the benchmark.
    QTableView *table() const { return m_tableWidget; }
    OfflineJobListModel *model() const { return m_model; }
    PagingBar *pagingBar() const { return m_pagingBar; }
    HeaderViewOrderOffline *headerView() const { return m_header; }
    const QList<OrderListRow_c> &rows() const { return m_model->rows(); }
    QString pageSummary() const;
    int pageCount() const { return m_nPageCount; }
    QString lastSortColumn() const { return m_strLastSortColumn; }
    QString lastSortDesc() const { return m_strLastSortDesc; }
    QPushButton *button(const char *objectName) const;
    // The row menu as it would open for the current row (nullptr without one); the caller owns it.
    QMenu *createRowMenu();

    void fillTable();
    void updateSelectState();
    void setBtnsEnable(int which, bool enable);
    void updatePageBtns();
    void onRowClicked(int row);
    void keepPanelOnTheCheckedJob();


signals:
    void signalGetSubJobList(QString ordernum);
    void signalChangeOrderState(QString ordernum);
    void signalOpenOrderDir(int orderid, QString projectnum);
    void signalOpenResultDir(QString projectnum);
    void signalRefreshOrderList(QString projectnum, QString column, QString desc, int prostate,
                                QString ordernum_search, QString ordername_search, QString commitperson_search,
                                QString batch_search, QString committime_start_search, QString committime_end_search);
    void signalCreateJob(QString projectnum, int maxnode, int maxOrMaya, QString projectname);
    void signalBackToProject(QString mySortColumn, QString mySortDesc);
    void signalGetOrderDetail(int orderid);
    void signalTaskArrangement_offline(QString projectID, int render_flag, int page, int pagesize);
    void signalRerenderAuto(QString projectnum, QString ordernum);
    void signalReturnToMyTask();
    void signalRerenderManual(QString projectnum, QString ordernum);
    void signalRefreshSubJobList();
    void signalShowSearchOrdersDlg(QPushButton *pbSearchOrder);
    void signalNoRows(bool norows);

public slots:
    void slotRefreshOrderList();
    // The farm refused the page's request: the wait ends with its reason, and the page asks again
    // on the next refresh, search or clearing.
    void slotJobListRefused(QString detail);
    void slotSearchOrderList(QString ordernum, QString ordername, QString batch, QString startTime, QString endTime,
                             int state);
    void slotGetFirstPage();
    void slotGetPreviousPage();
    void slotGetNextPage();
    void slotGetLastPage();
    void slotGotoPage(int page);
    void on_m_pushButtonSearch_clicked();
    void on_m_pushButtonClean_clicked();
    void slotSearchContentChanged(QString searchContent);
    void slotCommitPersonChanged(QString commitPerson);
    void slotCommitTimeStartChanged(QDate date);
    void slotCommitTimeEndChanged(QDate date);
    void slotBatchChanged(QString batch);
    void on_typeChanged(QString comboText);
    void slotStateChanged(int state);
    void slotRecvData(int prostate, QString projectnum, QList<OrderMsg_c> list, qint64 total, int page, int column,
                      int sort, int usertype, qint64 userid);
    void slotGetProjectBatch(QList<RecvProjectBatch_c> list, bool isWinLoad);
    void slotHeaderClicked(int index, int orderby);
    void slotSelectAll(bool b);
    void slotCellClicked(int row, int column);
    void slotCellEnter(int row, int col);

    // The actions (buttons, double click, menu).
    void on_m_pushButtonSubList_clicked();
    void on_m_pushButtonOrderDetail_clicked();
    void on_m_pushButtonOpenFolder_clicked();
    void slotCellDoubleClicked(int row, int column);
    void on_m_pushButtonRerenderAuto_clicked();
    void on_m_pushButtonCancel_clicked();
    void on_m_pushButtonOrderDispatch_clicked();
    void slotSendTaskArrangeEnabled(bool isBtnEnabled);
    void on_m_pushButtonBack_clicked();
    void slotReturnOfflineSubTaskSortInfo(QString sortColumn, QString sortDesc);
    void on_m_pushButtonSearchOrders_clicked();
    void slotContextMenuRequested(QPoint pos);
    void slotGetSubJobList_menu();
    void slotOpenOrderDir_menu();
    void slotGetOrderDetail_menu();
    void slotAutoRerender_menu();
    void slotChangeOrderState_menu();
    void slotGetSubJobList_menu_hover();

private:
    void setupUi();
    void retranslateUi();
    void setupToolRow(QWidget *row);
    void setupSearchRow(QWidget *row);
    void setupPagingRow(QWidget *row);
    void setupTable();
    void showRefreshing();
    void showSpanText(const QString &text);
    void applyStatus(ListStatusRow::State state);
    void requestList();
    void requestPage(int page, bool newQuery);
    void followToday();
    bool confirmCancel(const QString &text);

    QPushButton *m_pushButtonSubList = nullptr;
    QPushButton *m_pushButtonOpenFolder = nullptr;
    QPushButton *m_pushButtonRerenderAuto = nullptr;
    QPushButton *m_pushButtonCancel = nullptr;
    QPushButton *m_pushButtonRefresh = nullptr;
    QPushButton *m_pushButtonBack = nullptr;
    QPushButton *m_pushButtonOrderDispatch = nullptr;
    StyledComboBox *m_comboBoxBatch = nullptr;
    QLabel *label = nullptr;
    QLabel *label_tijiaoren = nullptr;
    QLabel *label_tijiaoshijian = nullptr;
    QLabel *label_tijiaoshijian_zhi = nullptr;
    StyledComboBox *m_comboBoxRenderState = nullptr;
    QPushButton *m_pushButtonSearchOrders = nullptr;
    QWidget *m_widget_joblist_2 = nullptr;
    StyledComboBox *m_comboBoxSearchType = nullptr;
    MyLineEdit *m_lineEditSearchContent = nullptr;
    MyLineEdit *m_lineEditCommitPerson = nullptr;
    QDateEdit *m_dateEditCommitTime_Start = nullptr;
    QDateEdit *m_dateEditCommitTime_End = nullptr;
    QPushButton *m_pushButtonSearch = nullptr;
    QPushButton *m_pushButtonClean = nullptr;
    QTableView *m_tableWidget = nullptr;
    OfflineJobListModel *m_model = nullptr;
    FormSubJobList_offline *m_widgetRight = nullptr;
    PagingBar *m_pagingBar = nullptr;
    HeaderViewOrderOffline *m_header = nullptr;
    ListStatusRow *m_status = nullptr;

    int m_nCurPage = 1;
    int m_nPageCount = 1;
    QString m_strProjectNum;
    QString m_strProjectName;
    int m_nState = 0;
    int m_nProState = 0;
    QString m_strSortColumn;
    QString m_strSortDesc;
    QString m_strLastSortColumn;
    QString m_strLastSortDesc;
    QString m_strOrderNumSearch;
    QString m_strOrderNameSearch;
    QString m_strCommitPersonSearch;
    QString m_strBatchSearch;
    QString m_strCommitTimeStart;
    QString m_strCommitTimeEnd;
    QString m_strPreCheckOrderNum;
    bool m_bNoneChecked = false;
    bool m_bAllChecked = false;
    bool m_bOneChecked = false;
    bool m_bManyChecked = false;
    int m_nHoverRow = -1;
    int m_nUserType = 0;
    qint64 m_llUserId = -1;
    bool m_bHoldRefresh = false;
    bool m_bSubJobPanelShown = false;
    bool m_bTaskArrangeEnabled = false;
    int m_nMaxNode = 0;
    int m_nMaxOrMaya = 0;
    QList<RecvProjectBatch_c> m_listBatch;
    QStringList m_listHeader;
    // Page 1 was asked for after an empty later page; a query asks so once.
    bool m_bAskedFirstPage = false;
    bool m_endDatePicked = false;
    bool m_settingEndDate = false;
    QString m_strSubSortColumn;
    QString m_strSubSortDesc;
    std::function<QDate()> m_today;
};
