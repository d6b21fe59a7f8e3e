// The online order detail: open the dialog empty under the title of the order asked for, ask for
// the detail, and fill it from the reply to the latest request only (the sub-job statistics share
// command 10 and fall out by number). A refusal shows its reason; a reply that never comes is the
// page's time-out.
#include "CtrlOrderDetail_online.h"
#include "ControllerMaker.h"

#include "OrderTable.h"
#include "Protocol.h"
#include "ReplyReader.h"
#include "TablesProcess.h"

#include <QDebug>

CtrlOrderDetail_online::CtrlOrderDetail_online(QObject *parent)
    : QObject(parent)
{
}

QString CtrlOrderDetail_online::titleOf(const QString &orderNum, const QString &orderName) const
{
    return tr("订单详情:[%1]%2").arg(orderNum, orderName);
}

void CtrlOrderDetail_online::fail(const QString &detail)
{
    qDebug().noquote() << QStringLiteral("获取订单详情失败");
    emit signalOrderDetailFailed(detail.isEmpty() ? tr("获取订单详情失败") : detail);
}

void CtrlOrderDetail_online::slotRequestOrderDetail(QString ordernum)
{
    OrderTable *orders = m_pTablesProcess ? m_pTablesProcess->getOrderTable() : nullptr;
    // The title follows the order asked for, never the previous one; the name is the list's when
    // the order is on its page.
    const QString name = orders ? orders->getOrderByTransId_Online(ordernum).NAME : QString();
    emit signalShowDialog();
    emit signalSetDialogText(titleOf(ordernum, name));
    emit signalClearOrderDetail();
    emit signalGetOrderDetail(ordernum);
}

void CtrlOrderDetail_online::slotRecvData(QByteArray data)
{
    // Every order reply comes here (a page of sub-jobs may be large): the body is read only for
    // the detail asked for.
    Reply_c reply = readReplyHead(data);
    if (!reply.ok || reply.module() != proto::order::kDetail.module || reply.cmd() != proto::order::kDetail.cmd)
        return;
    OrderTable *orders = m_pTablesProcess ? m_pTablesProcess->getOrderTable() : nullptr;
    if (!orders)
        return;
    const OrderMsg_c current = orders->getCurrentOrder_Online();
    if (current.detailSn < 0 || reply.sn() != current.detailSn)
        return;
    reply.json = readReplyBody(reply.body);
    if (reply.state() != 0 || !reply.json.isObject) {
        fail(QString());
        return;
    }
    OrderInfo_c info;
    info.readJson(reply.json.object);
    qDebug().noquote() << QStringLiteral("\"%1\"").arg(info.status) << info.rows.size();
    if (info.status != QLatin1String("00")) {
        fail(info.detail);
        return;
    }
    emit signalSetDialogText(titleOf(current.TRANS_ID, current.NAME));
    emit signalSetOrderDetail(info.rows, false);
}

KORVANE_CONTROLLER(CtrlOrderDetail_online)
