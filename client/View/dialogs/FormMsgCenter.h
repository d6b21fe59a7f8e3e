#pragma once
// The message centre: 20 of the farm's messages a page with check boxes, category, text, time and
// a delete button per row, a batch delete and a paging bar. Messages of another kind in a received
// page become pop-up notices in the desktop's corner: each message once per session, at most five
// open at a time (the rest wait for the next poll).

#include "MessageRecords.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QWidget>

class Dialog;
class FormFloatMessage;
class HeaderViewMsgCenter;
class ListStatusRow;
class PagingBar;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

struct MsgCenterListRow_c
{
    bool checked = false;
    MsgCenterRow_c row;
};

class FormMsgCenter : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kPageSize = 20;
    static constexpr int kMaxOpenPopups = 5;

    explicit FormMsgCenter(QWidget *parent = nullptr);
    ~FormMsgCenter() override;

    void setThirdPart(bool b);
    void refreshFirstPage();
    void setCheckBoxIcon(int row, int state);
    void setPageBtnIcons(int which, bool enabled);
    void onRowClicked(int row);

    // For the main window and the tests.
    QTableWidget *table() const { return tw; }
    QString pageInfo() const;
    QString caption() const { return m_strCaption; }
    QList<MsgCenterListRow_c> rows() const { return m_listRows; }
    // Pop-ups standing in the corner or waiting there for a place.
    int openPopups() const;
    QList<QPointer<Dialog>> popups() const { return m_popups; }
    HeaderViewMsgCenter *headerView() const { return m_headerView; }

public slots:
    void slotShowMessage(QList<MsgCenterRow_c> list, qlonglong total, int status, QString strDate);
    void slotRemove(qlonglong id);
    void slotBatchDel();
    void slotGetFirstPage();
    void slotGetPreviousPage();
    void slotGetNextPage();
    void slotGetLastPage();
    void setPageBtnsEnabled();
    void setRowColor(int row, int type);
    void setBtnsEnable();
    void slotCellClicked(int row, int column);
    void slotSelectAll(bool b);

signals:
    void signalRefreshMsg(int page);
    void signalSendDelMsg(QString strIds);
    void signalNoRows(bool norows);

private:
    void setupUi();
    void showPopups(const QList<MsgCenterRow_c> &list);
    void showEmptyPage(qlonglong total);
    void showListState();
    int pageBoxNumber() const;
    bool askDelete(const QString &text, const QString &btn0, const QString &btn1, const QString &title);

    QStringList m_listHeaderLabels;
    QList<MsgCenterListRow_c> m_listRows;
    QList<MsgCenterListRow_c> m_listNewRows;
    int m_nLastPage = 0;
    int m_nFirstPage = 0;
    int m_nCurPage = 0;
    HeaderViewMsgCenter *m_headerView = nullptr;
    ListStatusRow *m_status = nullptr;
    QPointer<Dialog> m_dialogFloat;
    QPointer<FormFloatMessage> m_formFloat;
    QList<QPointer<Dialog>> m_popups;
    QSet<qint64> m_shownPopupIds;
    QColor m_colorEven;
    QColor m_colorOdd;
    QColor m_colorChecked;
    bool m_bThirdPart = false;
    QString m_strCaption;

    QWidget *widget_3 = nullptr;
    QPushButton *pb_BatchDel = nullptr;
    QTableWidget *tw = nullptr;
    PagingBar *m_pagingBar = nullptr;
};
