/*
 * Passes the screen's order requests on and routes each reply by its command number to a handler
 * for the list, a cancellation or a deletion. List replies go into the order table first and are
 * sent to the screen from there. Cancellations and deletions that succeed, and deletions that
 * fail, end in a signal asking for a fresh list. Beside this runs a progress tick, switched by the
 * upload table's current order, which joins data from the upload and order tables. setTable must
 * come first, as lists are dropped and no tick starts without the tables.
 */
#include "CtrlOrderList_online.h"

#include "ControllerMaker.h"

#include "CommonFunc.h"
#include "FileUploadTable.h"
#include "OrderTable.h"
#include "Protocol.h"
#include "ReplyReader.h"
#include "TablesProcess.h"

#include <QDateTime>
#include <QDebug>
#include <QJsonArray>
#include <QJsonObject>

// The tick client gets two callbacks: the work for a tick, and a test of whether an order is
// uploading at all. The test reads the table through the atomic m_progressSource instead of
// m_pFileUploadTable, so calling it from another thread while setTable runs still yields a whole
// pointer or null.
CtrlOrderList_online::CtrlOrderList_online(QObject *parent)
    : QObject(parent)
    , m_timerProgress(
          this, [this] { slotTimeOut(); },
          [this] {
              FileUploadTable *uploads = m_progressSource.load();
              return uploads && !uploads->getCurrentUploadOrderNum().isEmpty();
          })
{
    m_timerProgress.setInterval(kProgressIntervalMs);
}

void CtrlOrderList_online::setTable(TablesProcess *ptable)
{
    // The old table is let go before the pointer is overwritten, so it must still be alive here.
    // Without this step, setting the same table twice would run the slot twice for each change.
    if (m_pFileUploadTable)
        disconnect(m_pFileUploadTable, &FileUploadTable::currentOrderChanged, this, &CtrlOrderList_online::slotCurrentOrderChanged);
    m_pTablesProcess = ptable;
    m_pOrderTable = ptable ? ptable->getOrderTable() : nullptr;
    m_pFileUploadTable = ptable ? ptable->getFileUploadTable() : nullptr;
    m_progressSource = m_pFileUploadTable;
    // Without an upload table nothing can report the end of an order, so the tick is stopped here.
    if (!m_pFileUploadTable) {
        m_timerProgress.stop();
        return;
    }
    connect(m_pFileUploadTable, &FileUploadTable::currentOrderChanged, this, &CtrlOrderList_online::slotCurrentOrderChanged);
    // An order may already be uploading when the table arrives, and its signal has then passed.
    // Connecting first and reading afterwards leaves no gap in which a start could be missed.
    slotCurrentOrderChanged(m_pFileUploadTable->getCurrentUploadOrderNum());
}

void CtrlOrderList_online::slotCurrentOrderChanged(QString ordernum)
{
    Q_UNUSED(ordernum)
    // Read again: a change told late must not start the tick after the order ended.
    const bool uploading = m_pFileUploadTable && !m_pFileUploadTable->getCurrentUploadOrderNum().isEmpty();
    // A running tick is left alone when one order follows another; it stops only when no order is
    // current.
    if (!uploading)
        m_timerProgress.stop();
    else if (!m_timerProgress.isActive())
        m_timerProgress.start();
}

// Shared by refresh and search, which differ only in where the search text comes from. Any
// non-zero desc sorts downwards: desc 1 and page 2 go out as page 2, 30 rows, "desc". The signal
// takes its arguments in another order than this method, so check both when adding one.
void CtrlOrderList_online::requestPage(const QString &search, int desc, int page, const QString &column,
                                       int currentDays, int orderStatus)
{
    const QString direction = desc != 0 ? QStringLiteral("desc") : QStringLiteral("asc");
    emit signalSendOrderRequest(search, page, kPageSize, column, direction, currentDays, orderStatus);
}

void CtrlOrderList_online::slotRefreshOrder(QString column, int desc, int page, QString searchCon, int currentDays,
                                            int orderStatus)
{
    requestPage(searchCon, desc, page, column, currentDays, orderStatus);
}

void CtrlOrderList_online::slotSendSearchOrder(QString column, int desc, int page, QString trans_id, int currentDays,
                                               int orderStatus)
{
    requestPage(trans_id, desc, page, column, currentDays, orderStatus);
}

void CtrlOrderList_online::slotGetJobCancelCharge(QString ordernum)
{
    emit signalSendGetJobCancelChargeRequest(ordernum);
}

void CtrlOrderList_online::slotMoveToSkyDrive(QString ordernum, int farmid)
{
    emit signalMoveToSkyDrive(ordernum, farmid);
}

void CtrlOrderList_online::slotRecvOrderData(QByteArray data)
{
    const Reply_c reply = readReplyHead(data);
    if (!reply.ok)
        return;
    // The handlers get the state as well as the body, because each treats a non-zero state in its
    // own way. Other commands are ignored.
    switch (reply.cmd()) {
    case proto::order::kList.cmd:
        onOrderList(reply.state(), reply.head.i64Value, reply.body);
        break;
    case proto::order::kCancel.cmd:
        onCancelled(reply.state(), reply.body);
        break;
    case proto::order::kDeleteOnline.cmd:
        onDeleted(reply.state(), reply.body);
        break;
    default:
        break;
    }
}

void CtrlOrderList_online::onOrderList(int state, qint64 stamp, const QByteArray &body)
{
    if (state != 0) {
        CommonFunc::outputLog_Info(QStringLiteral("获取订单列表失败"));
        return;
    }
    const QString date =
        QDateTime::fromMSecsSinceEpoch(stamp).toLocalTime().toString(QStringLiteral("yyyy-MM-dd"));
    const ReplyBody_c json = readReplyBody(body);
    if (!json.isObject || !m_pOrderTable)
        return;
    // Parsing has to come first: the rows, total and page in the signal are all read back from the
    // table. slotTimeOut looks up the uploading order in the same table.
    m_pOrderTable->parseOrderList_Online(json.object);
    emit signalRecvData_OrderOnline(m_pOrderTable->getOrderList_Online(), m_pOrderTable->total_Online,
                                    m_pOrderTable->page_Online, 0, -1, date);
}

// Whatever the answer, the list shows what remains; a refusal also says so (the message box shows
// the farm's detail as written).
void CtrlOrderList_online::onDeleted(int state, const QByteArray &body)
{
    const ReplyBody_c json = readReplyBody(body);
    // Three things must hold for success: state 0, a body that is a JSON object, and status "00".
    // State 0 with status "01" is therefore a refusal, and its detail is shown; an unreadable body
    // gives the same message with an empty detail.
    const bool deleted = state == 0 && json.isObject && replyfield::stringOf(json.object, "status") == QLatin1String("00");
    if (!deleted) {
        const QString detail = json.isObject ? replyfield::stringOf(json.object, "detail") : QString();
        CommonFunc::outputLog_Info(QStringLiteral("删除订单记录失败：%1").arg(detail));
        emit signalDialogShowMessage1(tr("提示"), tr("删除订单记录失败：%1").arg(detail),
                                      tr("知道了"), 1);
    }
    emit signalNeedUpdateData_OrderOnline();
}

void CtrlOrderList_online::onCancelled(int state, const QByteArray &body)
{
    // A non-zero state ends here, with neither list nor account refreshed. Past this point the
    // account refresh at the end runs whatever the body says.
    if (state != 0) {
        qDebug().noquote() << QStringLiteral("取消订单失败");
        return;
    }
    qDebug() << QString::fromUtf8(body);
    const ReplyBody_c json = readReplyBody(body);
    if (json.isObject) {
        const QJsonObject &obj = json.object;
        if (replyfield::stringOf(obj, "status") == QLatin1String("00")) {
            qDebug().noquote() << QStringLiteral("取消订单成功：");
            const QString ordernum = replyfield::stringOf(obj, "orderNum");
            // Without an order number there is nothing to clean up: an empty number would match
            // every project upload in the table.
            if (!ordernum.isEmpty()) {
                qDebug().noquote() << QStringLiteral("开始删除订单相关上传信息");
                // The order's upload records go before the stop signal and the list refresh are
                // sent. The stop signal does not depend on the table, so it goes out even when
                // none is set.
                if (m_pFileUploadTable)
                    m_pFileUploadTable->deleteMsgByOrder(ordernum);
                emit signalStopUploadingByOrder(ordernum);
                qDebug().noquote() << QStringLiteral("删除订单相关上传信息完成");
            }
            emit signalNeedUpdateData_OrderOnline();
            const QJsonValue reasons = obj.value(QStringLiteral("reasonRows"));
            // The presence of the array decides, not its length: an empty reasonRows still opens
            // the dialog, with no reasons in it. The dialog is shown before its list is sent, and
            // rows that readJson turns down are left out.
            if (reasons.isArray()) {
                QList<CancelReason_c> list;
                for (const QJsonValue &v : reasons.toArray()) {
                    CancelReason_c reason;
                    if (reason.readJson(v.toObject()))
                        list.append(reason);
                }
                emit signalShowReasonsDlg();
                emit signalCancelReasons(list, ordernum, -1, -1);
            }
        } else {
            qDebug().noquote() << QStringLiteral("取消订单失败:");
        }
    }
    // A cancellation may change the balance.
    emit signalRefreshAccount();
}

void CtrlOrderList_online::slotTimeOut()
{
    if (!m_pFileUploadTable || !m_pOrderTable)
        return;
    // Asked again although the tick was already tested, since the order may end between that test
    // and this call.
    const QString ordernum = m_pFileUploadTable->getCurrentUploadOrderNum();
    if (ordernum.isEmpty())
        return;
    // This is a local copy, so setting the progress on it does not alter the table's record. The
    // progress comes from a separate lookup by the same order number.
    OrderMsg_c order = m_pOrderTable->getOrderByTransId_Online(ordernum);
    order.uploadProgress = m_pOrderTable->getUploadProgress(ordernum);
    emit signalUpdateProgress(order);
}

KORVANE_CONTROLLER(CtrlOrderList_online)
