#include "RendingOrderTable.h"

#include <QJsonArray>
#include <QMutexLocker>

RendingOrderTable::RendingOrderTable(QObject *parent)
    : QObject(parent)
{
    registerOrderRecordMetaTypes();
}

void RendingOrderTable::setSn_RendingOrder(int sn) { m_sn_RendingOrder.storeRelaxed(sn); }
int RendingOrderTable::getSn_RendingOrder() { return m_sn_RendingOrder.loadRelaxed(); }

void RendingOrderTable::parseRendingOrderList(QJsonObject obj)
{
    const QJsonValue target = obj.value(QStringLiteral("targetId"));
    if (target.isString())
        targetId = target.toString();
    const QJsonValue pageValue = obj.value(QStringLiteral("page"));
    if (pageValue.isDouble())
        page = pageValue.toInt();
    const QJsonValue totalValue = obj.value(QStringLiteral("total"));
    if (totalValue.isDouble())
        total = qint64(totalValue.toDouble());
    const QJsonValue rows = obj.value(QStringLiteral("rows"));
    if (!rows.isArray())
        return;
    QList<RendingOrderMsg_c> list;
    for (const QJsonValue &v : rows.toArray()) {
        RendingOrderMsg_c msg;
        msg.readJson(v.toObject());
        list.append(msg);
    }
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
