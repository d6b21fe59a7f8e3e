/*
 * Turns a queue reply into a list of records and hands out copies of it, with the request number
 * held as an atomic beside it; -1 means no request.
 */
#include "RendingOrderTable.h"

#include "RecordJson.h"

#include <QJsonArray>
#include <QMutexLocker>

RendingOrderTable::RendingOrderTable(QObject *parent)
    : QObject(parent)
{
    registerOrderRecordMetaTypes();
}

void RendingOrderTable::setSn_RendingOrder(int sn) { m_sn_RendingOrder.storeRelaxed(sn); }
int RendingOrderTable::getSn_RendingOrder() { return m_sn_RendingOrder.loadRelaxed(); }

// Paging keys are stored even when rows is missing, and the old list then stays.
void RendingOrderTable::parseRendingOrderList(QJsonObject obj)
{
    RecordJson::readPaging(obj, &targetId, &page, &total);
    const QJsonValue rows = obj.value(QStringLiteral("rows"));
    if (!rows.isArray())
        return;
    QList<RendingOrderMsg_c> list;
    for (const QJsonValue &v : rows.toArray()) {
        RendingOrderMsg_c msg;
        if (msg.readJson(v.toObject()))
            list.append(msg);
    }
    // The new list is complete before the lock, so readers wait just for the assignment.
    QMutexLocker lock(&m_listMutex);
    m_rendingOrderList = list;
}

QList<RendingOrderMsg_c> RendingOrderTable::getRendingOrderList()
{
    QMutexLocker lock(&m_listMutex);
    return m_rendingOrderList;
}

void RendingOrderTable::clearUserData()
{
    m_sn_RendingOrder.storeRelaxed(-1);
    QMutexLocker lock(&m_listMutex);
    m_rendingOrderList.clear();
}
