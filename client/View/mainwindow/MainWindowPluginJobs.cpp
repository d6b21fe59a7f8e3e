// The plug-in job intake and the replies of the order road that reach the window itself: the
// outcome of a project-order commit (module 7) and the rendering queue (module 1, commands 20
// and 21). A job is never parsed or kept here: it goes to the farm byte for byte, or is dropped.
//
//   job refused by the job port (too large, malformed, ...) --> logged with its details; one
//       notice in the user's words, which later refusals update while it stays open
//   job document --user type 5--> dropped (nothing logged, shown or sent)
//                --offline------> one message, job lost
//                --online-------> 1/1 with the unchanged bytes
#include "MainWindow.h"

#include "CommonFunc.h"
#include "Dialog.h"
#include "Form.h"
#include "FormTaskArrangement.h"
#include "LogMask.h"
#include "OrderTable.h"
#include "Protocol.h"
#include "ReplyReader.h"
#include "RendingOrderTable.h"
#include "TcpClientSocket.h"
#include "TcpServer.h"

#include <QDateTime>
#include <QDebug>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QTimer>

namespace {

// The known outcomes of a project-order commit, by (command, state).
QString commitOutcomeText(int cmd, int state)
{
    struct Outcome
    {
        int cmd;
        int state;
        const char *text;
    };
    static const Outcome table[] = {
        {1, 0, QT_TRANSLATE_NOOP("MainWindow", "订单已经成功提交！")},
        {1, 1, QT_TRANSLATE_NOOP("MainWindow", "订单提交失败，解析文件不存在")},
        {1, 3, QT_TRANSLATE_NOOP("MainWindow", "订单提交失败，请求监控中心失败")},
        {1, 4, QT_TRANSLATE_NOOP("MainWindow", "订单提交失败，请求解析服务器失败")},
        {1, 5, QT_TRANSLATE_NOOP("MainWindow", "订单提交失败，解析失败")},
        {1, 7, QT_TRANSLATE_NOOP("MainWindow", "提交订单失败，项目还没开始")},
        {0, 6, QT_TRANSLATE_NOOP("MainWindow", "订单提交失败，该项目已经结案！\r\n如有疑问，请联系客服。")},
    };
    for (const Outcome &o : table) {
        if (o.cmd == cmd && o.state == state)
            return MainWindow::tr(o.text);
    }
    return QString();
}

// What went wrong with a refused job, in the user's words.
QString refusalText(int kind)
{
    switch (kind) {
    case TcpClientSocket::RefusedTooLarge:
        return MainWindow::tr("任务太大，超过了客户端能接收的上限。");
    case TcpClientSocket::RefusedMalformed:
        return MainWindow::tr("任务数据无法识别。");
    case TcpClientSocket::RefusedBusy:
        return MainWindow::tr("同时提交的任务太多，客户端暂时接收不了。");
    default:
        return MainWindow::tr("任务数据没有完整送达（连接中断或超时）。");
    }
}

} // namespace

quint16 MainWindow::configuredPluginPort()
{
    bool ok = false;
    const uint port = CommonFunc::readReg(CommonFunc::settingsKey(), QStringLiteral("PluginJobPort")).trimmed().toUInt(&ok);
    return ok && port <= 65535 ? quint16(port) : TcpServer::kPluginPort;
}

void MainWindow::slotRecvDataFromPlugin(QByteArray data)
{
    if (m_userType == 5)
        return;
    const int orderId = m_pOrderTable ? m_pOrderTable->recvDataFromPlugin(OrderMsg_c()) : -1;
    // The log shows the text up to a NUL byte; the request carries every byte.
    if (CommonFunc::logOn())   // a large job by its size: it is the body of the order it becomes
        CommonFunc::outputLog_Info(QStringLiteral("\r\n收到插件数据：\r\n")
                                   + bodyForLog(data, proto::order::kCreate.module, proto::order::kCreate.cmd));
    int check = 0;
    QByteArray commitText;
    const bool checked = m_tcpServer && m_tcpServer->checkValueOf(data, &check, &commitText);
    commitJob(data, orderId, checked ? &check : nullptr, commitText);
}

// Any local program can reach the port: a burst of refusals (hundreds of idle connections timing
// out) must not stack a box for each. One notice counts them while it is open (its text set once
// per turn of the event loop, however many came in it); a refusal after it was closed opens a new
// one.
void MainWindow::slotPluginJobRefused(QString reason, int kind)
{
    CommonFunc::outputLog_Info(QStringLiteral("插件任务未被接收：") + reason);
    const bool open = m_pluginRefusalNotice && m_pluginRefusalForm && m_pluginRefusalNotice->isVisible();
    m_pluginRefusals = open ? m_pluginRefusals + 1 : 1;
    m_pluginRefusalKind = kind;
    if (open) {
        if (!m_pluginRefusalTextDue) {
            m_pluginRefusalTextDue = true;
            QTimer::singleShot(0, this, &MainWindow::updatePluginRefusalText);
        }
        return;
    }
    auto *form = new Form(this);
    form->setBtnText(tr("知道了"), QString(), QString());
    auto *dialog = new Dialog(form, tr("提示"), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("pluginRefusalNotice"));
    m_pluginRefusalNotice = dialog;
    m_pluginRefusalForm = form;
    updatePluginRefusalText();
    showNotice(dialog);
}

void MainWindow::updatePluginRefusalText()
{
    m_pluginRefusalTextDue = false;
    if (!m_pluginRefusalForm)
        return;
    const QString what = refusalText(m_pluginRefusalKind);
    m_pluginRefusalForm->setText(
        m_pluginRefusals == 1
            ? tr("3ds Max 插件提交的任务未被接收：%1\r\n请在 3ds Max 中重新提交，详细原因已记入日志。").arg(what)
            : tr("3ds Max 插件端口已有 %1 次提交未被接收，最近一次：%2\r\n请在 3ds Max 中重新提交，详细原因已记入日志。")
                  .arg(m_pluginRefusals)
                  .arg(what));
}

void MainWindow::showPluginPortNotice(const QString &reason)
{
    auto *form = new Form(this);
    form->setBtnText(tr("知道了"), QString(), QString());
    form->setText(tr("监听无法启动: %1").arg(reason));
    auto *dialog = new Dialog(form, tr("提示"), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("noticeDialog"));
    m_pluginPortNotice = dialog;
    showNotice(dialog);
}

// The window is placed (and shown) after the port was opened: the notice follows it there.
void MainWindow::centrePluginPortNotice()
{
    if (!m_pluginPortNotice || !m_pluginPortNotice->isVisible())
        return;
    const QRect window = frameGeometry();
    const QSize size = m_pluginPortNotice->frameGeometry().size();
    m_pluginPortNotice->move(window.center() - QPoint(size.width() / 2, size.height() / 2));
}

void MainWindow::slotCommitJob(QByteArray baJson, int orderid)
{
    commitJob(baJson, orderid, nullptr);
}

void MainWindow::commitJob(const QByteArray &baJson, int orderid, const int *check, const QByteArray &commitText)
{
    if (m_offlineFlag == 1) {
        // Several jobs at once while offline: one box says it.
        showBoxOfKind(QStringLiteral("offlineCommit"), tr("提示"), tr("网络发生故障，现在处于离线状态，订单提交失败！"),
                      tr("知道了"));
        return;
    }
    qDebug().noquote() << QStringLiteral("提交生成订单申请 orderid=") + QString::number(orderid);
    if (check)
        emit signalSendCheckedOrder_Plugin(orderid, baJson, *check, commitText);
    else
        emit signalSendCommitOrder_Plugin(orderid, baJson);
}

void MainWindow::slotRecvCommitJobData(QByteArray data)
{
    const Reply_c reply = readReply(data);
    if (!reply.ok)
        return;
    const QString text = commitOutcomeText(reply.cmd(), reply.state());
    if (text.isEmpty())
        return;
    // The list is reloaded once the box goes; outcomes meanwhile update the open box.
    showBoxOfKind(QStringLiteral("commitOutcome"), tr("提示"), text, tr("知道了"),
                  QString(), [this](int) { emit signalNeedUpdateData_OrderOffline(); });
}

void MainWindow::emitRendingOrderData(QString strDate)
{
    if (!m_pRendingOrderTable)
        return;
    emit signalRecvData_RendingOrderOnline(m_pRendingOrderTable->getRendingOrderList(), int(m_pRendingOrderTable->total),
                                           m_pRendingOrderTable->page, strDate);
}

void MainWindow::reloadRenderingQueue()
{
    const FormTaskArrangement::Request_c r = m_pFormTaskArrangement->lastRequest();
    emit signalSendRendingOrderRequest(r.projectId, r.renderFlag, r.page, r.pageSize);
}

void MainWindow::slotRecvOrderData(QByteArray data)
{
    // Every reply of the order module comes here, on the window's thread: a page of a hundred
    // thousand sub-jobs too. Its header says whether it is the window's; only then is it read.
    const Reply_c top = readReplyHead(data);
    if (!top.ok)
        return;
    qDebug() << "cmd:" << top.cmd() << "value:" << top.state() << "length:" << data.size();
    if (top.state() != 0 || top.module() != proto::order::kModule
        || (top.cmd() != proto::order::kDispatchList.cmd && top.cmd() != proto::order::kDispatch.cmd))
        return;
    const Reply_c reply = readReply(data);
    const RecvPackageHead_c &head = reply.head;
    if (head.nCmd == proto::order::kDispatchList.cmd) {
        qDebug() << head.i64Value;
        const QString date = QDateTime::fromMSecsSinceEpoch(head.i64Value).toString(QStringLiteral("yyyy-MM-dd"));
        qDebug().noquote() << QString::fromUtf8(reply.body);
        // Only the answer to the latest request fills the page.
        if (!reply.json.isObject || !m_pRendingOrderTable || head.nSn != m_pRendingOrderTable->getSn_RendingOrder())
            return;
        m_pRendingOrderTable->parseRendingOrderList(reply.json.object);
        emitRendingOrderData(date);
        return;
    }
    if (head.nCmd != proto::order::kDispatch.cmd)
        return;
    qDebug().noquote() << QString::fromUtf8(reply.body);
    if (!reply.json.isObject)
        return;
    const QString detail = replyfield::stringOf(reply.json.object, "detail");
    if (replyfield::stringOf(reply.json.object, "status") == QLatin1String("00")) {
        qDebug().noquote() << QStringLiteral("调度结果（成功）：") + detail;
        reloadRenderingQueue();
        return;
    }
    qDebug().noquote() << QStringLiteral("调度结果（失败）：") + detail;
    const int answer = execMessage(tr("%1提示").arg(m_productTitle), tr("订单调度失败：%1，是否刷新列表？").arg(detail), tr("是"),
                                   tr("否"));
    if (answer == 0)
        reloadRenderingQueue();
}
