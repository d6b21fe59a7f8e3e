#pragma once
// The order lists the farm sends: the online orders (module 1) and the orders of the project
// being shown (module 247), merged reply by reply with stable row ids, the current online order,
// the orders committed from the plug-in, the request numbers that let only the latest reply
// through, and the upload progress of an order.

#include "OrderRecords.h"
#include "StoreRef.h"

#include <QAtomicInt>
#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QObject>

class DataBase;
class FileUploadTable;

// The latest cancellation-charge query of one kind: its number and what it asked about.
struct ChargeQuery_c
{
    int sn = -1;  // -1: none out
    QString orderNum;
    qint64 subJobId = -1;  // -1 for a whole order
    bool refresh = false;  // asked by the notice's refresh timer, not by the user
};

class OrderTable : public QObject
{
    Q_OBJECT

public:
    explicit OrderTable(QObject *parent = nullptr);

    // Set-up.
    void setDataBase(DataBase *db);
    void setUserName(QString username);
    QString getUserName();
    void setFileUploadTable(FileUploadTable *table);
    void setUserType(int type);
    int getUserType();
    void setUserId(qint64 id);
    qint64 getUserId();

    // Order lists.
    void parseOrderList_Online(QJsonObject obj);
    void parseOrderList_Offline(QJsonObject obj);
    // The project job-list answer's body read as parseOrderList_Offline reads its object, row by
    // row: an answer of every job a project has is never built whole. False, with the table
    // unchanged, for a body the framework's parser refuses or that is no object.
    bool readOrderList_Offline(const QByteArray &body);
    QList<OrderMsg_c> getOrderList_Online();
    QList<OrderMsg_c> getOrderList_Offline();
    OrderMsg_c getOrder_Online(int id);
    OrderMsg_c getOrder_Offline(int id);
    OrderMsg_c getOrderByTransId_Online(QString transId);
    OrderMsg_c getOrderByTransId_Offline(QString transId);
    void setSn_OrderDetail_Offline(int id, int sn);
    int getOrderIDFromSn_OrderDetail_Offline(int sn);

    // Current online order.
    void setCurrentOrder_Online(OrderMsg_c order);
    OrderMsg_c getCurrentOrder_Online();

    // Request context.
    void setSn_OrderList_Online(int sn);
    int getSn_OrderList_Online();
    void setSn_OrderList_Offline(int sn);
    int getSn_OrderList_Offline();
    void setSn_Rerender(int sn, QString projectNum, QString orderNum);
    int getSn_Rerender();
    QString getProjectNum_Rerender();
    QString getOrderNum_Rerender();

    // Cancellation-charge queries (an order's, a sub-job's): only the latest of a kind is answered.
    void setSn_JobCancelCharge(QString orderNum, int sn);
    void setSn_SubJobCancelCharge(QString orderNum, qint64 subJobId, int sn);
    ChargeQuery_c getChargeQuery(bool subJob);
    void clearChargeQuery(bool subJob);
    // The refresh timer marks the next query of its kind as its own, so the flag belongs to that
    // query and never to a later one the user asks for.
    void markChargeRefresh(bool subJob);

    // Orders committed from the plug-in.
    int recvDataFromPlugin(OrderMsg_c order);
    void setSn_CommitOrder(int orderId, int sn);
    int getOrderIDFromSn_CommitOrder(int sn);

    // Upload figures of an order.
    int getUploadProgress(QString orderNum);
    bool isUploadNotStarted(QString orderNum);
    qint64 getUploadTotalSize(QString orderNum);
    qint64 getUploadedSize(QString orderNum);
    int getOrderUploadState(QString orderNum);

    // A new user must never see the previous user's orders or get replies meant for them.
    void clearUserData();

    // Paging of the last reply of each list; written by the parse, read by its caller's thread.
    QString targetId_Online;
    int page_Online = 0;
    qint64 total_Online = 0;
    QString targetId_Offline;
    int page_Offline = 0;
    qint64 total_Offline = 0;

private:
    struct OrderList
    {
        QMutex mutex;
        QList<OrderMsg_c> orders;
    };
    static void merge(OrderList &list, QAtomicInt &counter, QList<OrderMsg_c> fresh);
    // Rows given: the offline list becomes them; none: it is emptied.
    void takeRows_Offline(bool hasRows, QList<OrderMsg_c> rows);
    static QList<OrderMsg_c> readRows(const QJsonObject &obj, bool *hasRows);
    static OrderMsg_c findLast(OrderList &list, bool byId, int id, const QString &transId);
    qint64 inProgress(const QString &orderNum);

    StoreRef m_store;  // the store; handed over or withdrawn at any time
    QMutex m_setupMutex;  // user name, upload queue model, user type and id
    QString m_username;
    FileUploadTable *m_uploadTable = nullptr;
    int m_userType = 0;
    qint64 m_userId = 0;

    OrderList m_online;
    QMutex m_committedMutex;
    QList<OrderMsg_c> m_committed;
    QAtomicInt m_sn_OrderList_Online{-1};
    QMutex m_currentMutex;
    OrderMsg_c m_current_Online;

    OrderList m_offline;
    QAtomicInt m_sn_OrderList_Offline{-1};
    QMutex m_chargeMutex;
    ChargeQuery_c m_chargeQuery[2];  // [0] order, [1] sub-job
    bool m_chargeRefreshMark[2] = {false, false};
    QMutex m_rerenderMutex;
    int m_sn_Rerender = -1;
    QString m_projectNum_Rerender;
    QString m_orderNum_Rerender;
};
