#pragma once
// The online order page: the user's render orders, 30 a page, with name, order number, upload
// progress, render state, frame counts, downloaded amount, cost, commit time and (account type 2)
// submitter. Refreshes itself every 10 s while shown and online, pages, sorts by order number or
// commit time, searches and filters by state; the sub-job panel sits at its right. Talks only
// through signals.

#include "ListStatusRow.h"
#include "OrderRecords.h"
#include "Paging.h"

#include <QList>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <QWidget>

class FormSubJobList_online;
class GifButton;
class HeaderViewOrder;
class PagingBar;
class MyLineEdit;
class OrderListModel;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QTableView;
class StretchedColumn;
class WidgetAnnouncement;

class FormOrderList_online : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kPageSize = 30;
    static constexpr int kRefreshMs = 10000;

    explicit FormOrderList_online(QWidget *parent = nullptr);
    ~FormOrderList_online() override;

    void setUserType(int type);
    // The sub-job list in the right-hand panel.
    FormSubJobList_online *getSubJobListForm() const { return m_subJobList; }
    void showSubJobList(bool onlyRefresh);
    void clearSearchText();
    QString getSearchText() const;

    // The refresh period (tests shorten it).
    void setRefreshInterval(int ms);
    bool isRefreshRunning() const { return m_refreshTimer.isActive(); }
    // The business link is up; while it is down the silent refresh asks for nothing.
    void setOnline(bool online);

    // For the main window and the tests.
    OrderListModel *model() const { return m_model; }
    QTableView *table() const { return m_tableWidget; }
    HeaderViewOrder *headerView() const { return m_header; }
    QString pageSummary() const;
    int currentPage() const { return m_currentPage; }
    int pageCount() const { return m_paging.pageCount(); }
    QString sortColumn() const { return m_sortColumn; }
    int sortDescending() const { return m_sortDesc; }
    bool isRefreshing() const;
    bool hasNoRows() const;
    ListStatusRow *statusRow() const { return m_status; }
    QString emptyText() const;
    QList<OrderListRow_c> rows() const;
    QPushButton *button(const char *objectName) const;
    bool isSubJobPanelShown() const { return m_subJobPanelOpen; }
    WidgetAnnouncement *announcementStrip() const { return m_announcement; }
    // The row menu of a row, its entries enabled as the row's order allows; the caller owns it.
    QMenu *contextMenuFor(int row);
    void checkRowRange(int from, int to);

    // Finished: rendered to the end, or its upload failed or was cancelled. Can be cancelled:
    // neither of those, and not an order whose rendering just succeeded.
    static bool isFinished(const OrderMsg_c &order);
    static bool canBeCancelled(const OrderMsg_c &order);

    // The render-state text of an order (column 4).
    static QString stateText(const OrderMsg_c &order);

signals:
    void signalRefreshOrderList(QString column, int desc, int page, QString searchCon, int currentDays, int orderStatus);
    void signalSearchOrder(QString column, int desc, int page, QString trans_id, int currentDays, int orderStatus);
    void signalNoRows(bool norows);
    // The actions of the buttons and the context menu (sent by their own issue's work).
    void signalGetSubJobList(QString orderNum);
    void signalGetOrderDetail(QString ordernum);
    void signalGetJobCancelCharge(QString ordernum);
    void signalMoveToSkyDrive(QString ordernum, int farmid);
    void signalOpenOrderDir(int orderid);
    void signalOpenResultDir();
    void signalShowDelOrderRecord(QString orders, QList<int> listFarmID);
    void signalTaskArrangement(QString projectID, int render_flag, int page, int pagesize);
    void signalShowTransList();
    void signalShowAnnouncement(int showType);
    void signalSendAnnounceData(QList<QString> list, QList<QString> list_Url, int total);
    void signalAnnounceTimerState(bool state);
    void butnClick(int id, int type);

public slots:
    void slotRecvData(QList<OrderMsg_c> list, qlonglong total, int page, int column, int sort, QString strDateTime);
    void slotUpdateProgress(OrderMsg_c order);
    void slotRefreshOrderList();
    void on_m_pushButtonRefresh_clicked();
    void slotTimeOut();
    void slotSearchOrder();
    void slotSearchContentChanged(QString content);
    void slotCurrentDaysChanged(int currentDays);
    void slotOrderStatusChanged(int orderStatus);
    void slotClearQueryConditions();
    void slotGetFirstPage();
    void slotGetPreviousPage();
    void slotGetNextPage();
    void slotGetLastPage();
    void slotGotoPage(int page);
    void slotHeaderClicked(int index, int orderby);
    void slotCellClicked(int row, int column);
    void slotCellEnter(int row, int column);
    void slotCellDoubleClicked(int row, int column);
    void slotProgressClicked(int id);
    void slotProgressEnter(int id);
    void slotSelectAll(bool b);
    void slotContextMenuRequested(QPoint pos);
    void on_m_pushButtonSubList_clicked();
    void slotGetSubJobList_menu();
    void on_m_pushButtonOpenFolder_clicked();
    void slotOpenOrderDir_menu();
    void on_m_pushButtonCancel_clicked();
    void slotChangeOrderState_menu();
    void on_m_pushButtonDeleteRecord_clicked();
    void slotDeleteRecord_menu();
    // No button of this page opens the detail (the menu does): a name of its own, so the
    // by-name joining looks for no such button.
    void showOrderDetail();
    void slotGetOrderDetail_menu();
    void slotMoveToSkyDrive_menu();
    void on_m_pushButtonOrderDispatch_clicked();
    void on_butnClick(int id, int type);
    void slotSendTaskArrangeEnabled(bool isBtnEnabled);
    void slotShowTransBtn(int type);
    void on_m_pushButtonTransListCover_clicked();
    void slotReturnSortInfo(QString sortColumn, QString sortDesc);
    void slotShowAnnouncement(int showType);
    void slotRecvAnnounceData(QList<QString> list, QList<QString> list_Url, int total);
    void slotAnnounceTimerState(bool state);

protected:
    // The refresh runs while the page can be seen: a page behind another, or a window hidden to
    // the tray, asks nothing and wakes nobody.
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    int columnWidth(int column, int width) const;
    void setupUi();
    void fillTable();
    void applyStatus(ListStatusRow::State state);
    void showRefreshing();
    void clearTable();
    void updateSortOrder();
    void updatePageBtns();
    void setBtnsEnable(int kind, bool enabled);
    void updateSelectState();
    void onRowClicked(int row);
    void showSpanText(const QString &text);
    void showTip(const QString &text, const QString &picture);
    void hideTip();
    void requestPage(int page, bool visible);
    void askForPage(int page);
    void askSubJobsOf(const OrderMsg_c &order);
    void showSubJobPanel();
    void hideSubJobPanel();
    QList<int> checkedRows() const;
    void openFolder();
    void cancelRendering();
    void deleteRecords();

    WidgetAnnouncement *m_announcement = nullptr;
    HeaderViewOrder *m_header = nullptr;
    StretchedColumn *m_nameColumn = nullptr;
    OrderListModel *m_model = nullptr;
    QTableView *m_tableWidget = nullptr;
    QWidget *m_widgetSpace = nullptr;
    QWidget *m_widgetSpaceTip_Parent = nullptr;
    QLabel *m_labelSpaceTipPic = nullptr;
    QLabel *m_labelSpaceTip = nullptr;
    QWidget *m_widgetRight = nullptr;
    FormSubJobList_online *m_subJobList = nullptr;
    PagingBar *m_pagingBar = nullptr;
    MyLineEdit *le_SearchContent = nullptr;
    QComboBox *m_comboBoxCurrentDays = nullptr;
    QComboBox *m_comboBoxOrderStatus = nullptr;
    QPushButton *m_pushButtonSubList = nullptr;
    QPushButton *m_pushButtonOpenFolder = nullptr;
    QPushButton *m_pushButtonCancel = nullptr;
    QPushButton *m_pushButtonDeleteRecord = nullptr;
    QPushButton *m_pushButtonRefresh = nullptr;
    QPushButton *m_pushButtonOrderDispatch = nullptr;
    QPushButton *m_pushButtonTransListCover = nullptr;
    QPushButton *pb_SearchBtn = nullptr;

    ListStatusRow *m_status = nullptr;
    bool m_oneChecked = false;
    QString m_serverDate;
    Paging_c m_paging;
    QTimer m_refreshTimer;
    bool m_online = true;
    // Check marks of the rows the refreshing row replaced, until the page arrives.
    QSet<QString> m_checkedBeforeRequest;
    int m_userType = 0;
    bool m_searchActive = false;
    int m_currentPage = 1;
    QStringList m_columnLabels;
    QString m_sortColumn = QStringLiteral("TRANS_ID");
    int m_sortDesc = 1;
    QString m_searchText;
    // The search text of the latest page asked for.
    QString m_askedSearchText;
    int m_daysFilter = 0;
    bool m_subJobPanelOpen = false;
    int m_stateFilter = 0;
};
