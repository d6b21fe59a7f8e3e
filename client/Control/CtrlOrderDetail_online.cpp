// The online order detail: open the dialog empty, ask for the detail, and fill it from the reply
// to the latest request only (the sub-job statistics share command 10 and fall out by number).
#include "CtrlOrderDetail_online.h"

#include "OrderTable.h"
#include "Protocol.h"
#include "ReplyReader.h"
#include "TablesProcess.h"

#include <QDebug>

CtrlOrderDetail_online::CtrlOrderDetail_online(QObject *parent)
    : QObject(parent)
{
}

void CtrlOrderDetail_online::slotRequestOrderDetail(QString ordernum)
{
    emit signalShowDialog();
    emit signalClearOrderDetail();
    emit signalGetOrderDetail(ordernum);
}

void CtrlOrderDetail_online::slotRecvData(QByteArray data)
{
    const Reply_c reply = readReply(data);
    if (!reply.ok || reply.module() != proto::order::kDetail.module || reply.cmd() != proto::order::kDetail.cmd)
        return;
    OrderTable *orders = m_pTablesProcess ? m_pTablesProcess->getOrderTable() : nullptr;
    if (!orders)
        return;
    const OrderMsg_c current = orders->getCurrentOrder_Online();
    if (current.detailSn < 0 || reply.sn() != current.detailSn)
        return;
    if (reply.state() != 0) {
        qDebug().noquote() << QStringLiteral("获取订单详情失败");
        emit signalSetOrderDetail(QList<OrderDetailRow_c>(), false);
        return;
    }
    if (!reply.json.isObject)
        return;
    OrderInfo_c info;
    info.readJson(reply.json.object);
    qDebug().noquote() << QStringLiteral("\"%1\"").arg(info.status) << info.rows.size();
    if (info.status != QLatin1String("00")) {
        qDebug().noquote() << QStringLiteral("获取订单详情失败");
        emit signalSetOrderDetail(QList<OrderDetailRow_c>(), false);
        return;
    }
    emit signalSetDialogText(tr("订单详情:[%1]%2").arg(current.TRANS_ID, current.NAME));
    emit signalSetOrderDetail(info.rows, false);
}
