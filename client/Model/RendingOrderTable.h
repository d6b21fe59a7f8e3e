#pragma once
// The rendering queue the task-arrangement dialog shows, as the last rendering-queue reply
// gave it, and the number of the last rendering-queue request.

#include "OrderRecords.h"

#include <QAtomicInt>
#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QObject>

class RendingOrderTable : public QObject
{
    Q_OBJECT

public:
    explicit RendingOrderTable(QObject *parent = nullptr);

    void setSn_RendingOrder(int sn);
    int getSn_RendingOrder();
    void parseRendingOrderList(QJsonObject obj);
    QList<RendingOrderMsg_c> getRendingOrderList();
    // A new user must never see the previous user's queue.
    void clearUserData();

    QString targetId;
    int page = 0;
    qint64 total = 0;

private:
    QAtomicInt m_sn_RendingOrder{-1};
    QMutex m_listMutex;  // the main window uses the list; the lock makes clearing safe anywhere
    QList<RendingOrderMsg_c> m_rendingOrderList;
};
