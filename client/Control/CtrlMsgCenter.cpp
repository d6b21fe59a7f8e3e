/*
 * Turns timer ticks and page turns into message-list requests, and sends the parsed replies on by
 * signal. Both timers stay idle until slotSetPolling(true), and they share one request signal with
 * the page: its last argument is 0 for the pop-up list and 1 for the centre's list. m_nCurPage
 * ties the paths together, since the slow timer and the reload after a deletion both ask for the
 * page slotRefresh stored last.
 */
#include "CtrlMsgCenter.h"

#include "ControllerMaker.h"

#include "Protocol.h"
#include "ReplyReader.h"

#include <QDateTime>
#include <QDebug>
#include <QJsonObject>

#include <atomic>

namespace {
// Atomic because the setter and a constructor may run on different threads. Controllers that
// already exist keep their own timer periods.
std::atomic_int g_floatIntervalMs{CtrlMsgCenter::kFloatIntervalMs};
std::atomic_int g_centreIntervalMs{CtrlMsgCenter::kCentreIntervalMs};
} // namespace

void CtrlMsgCenter::setDefaultIntervals(int floatMs, int centreMs)
{
    g_floatIntervalMs = floatMs;
    g_centreIntervalMs = centreMs;
}

CtrlMsgCenter::CtrlMsgCenter(QObject *parent)
    : QObject(parent)
    , m_timerFloat(this)
    , m_timerCentre(this)
{
    // The row list in signalShowMessage can only cross threads in a queued call once its type is
    // registered.
    registerMessageRecordMetaTypes();
    m_timerFloat.setInterval(g_floatIntervalMs);
    m_timerCentre.setInterval(g_centreIntervalMs);
    connect(&m_timerFloat, &QTimer::timeout, this, &CtrlMsgCenter::slotRefreshFloatMsg);
    connect(&m_timerCentre, &QTimer::timeout, this, &CtrlMsgCenter::slotRefreshMsgCenter);
}

void CtrlMsgCenter::setIntervals(int floatMs, int centreMs)
{
    m_timerFloat.setInterval(floatMs);
    m_timerCentre.setInterval(centreMs);
}

// Polling before a login would only send requests the business link refuses.
void CtrlMsgCenter::slotSetPolling(bool on)
{
    if (on) {
        // A repeated "on" must not restart a running timer, or frequent calls would keep pushing
        // the next tick away. The first tick comes one full period after the start, not at once.
        if (!m_timerFloat.isActive())
            m_timerFloat.start();
        if (!m_timerCentre.isActive())
            m_timerCentre.start();
    } else {
        m_timerFloat.stop();
        m_timerCentre.stop();
    }
}

void CtrlMsgCenter::slotRefresh(int page)
{
    // Stored before the request goes out, so later ticks follow the user: after slotRefresh(3) the
    // slow timer sends (20, 3, 1), while the pop-up tick still sends (20, 1, 0).
    m_nCurPage = page;
    emit signalSendGetMsgData(kPageSize, page, 1);
}

void CtrlMsgCenter::slotSendDelMsg(QString strIds)
{
    emit signalSendDelMsg(strIds);
}

void CtrlMsgCenter::slotRefreshFloatMsg()
{
    emit signalSendGetMsgData(kPageSize, 1, 0);
}

void CtrlMsgCenter::slotRefreshMsgCenter()
{
    emit signalSendGetMsgData(kPageSize, m_nCurPage, 1);
}

void CtrlMsgCenter::slotRecvData(QByteArray DATA)
{
    const Reply_c reply = readReplyHead(DATA);
    if (!reply.ok || reply.state() != 0)
        return;
    if (reply.cmd() == proto::user::kMessages.cmd)
        onMessageList(reply.body, reply.head.i64Value);
    else if (reply.cmd() == proto::user::kDeleteMessages.cmd)
        onDeleted(reply.body);
}

void CtrlMsgCenter::onMessageList(const QByteArray &body, qint64 stamp)
{
    qDebug() << "message list time stamp" << stamp;
    // The stamp is in milliseconds and the day is the local one: 23:00 UTC already counts as the
    // next day on a UTC+8 machine.
    const QString date = QDateTime::fromMSecsSinceEpoch(stamp).toLocalTime().toString(QStringLiteral("yyyy-MM-dd"));
    const ReplyBody_c json = readReplyBody(body);
    qDebug().noquote() << QString::fromUtf8(body);
    if (!json.isObject)
        return;
    MsgCenterPage_c page;
    page.readJson(json.object);
    emit signalShowMessage(page.rows, page.total, page.status, date);
}

void CtrlMsgCenter::onDeleted(const QByteArray &body)
{
    const ReplyBody_c json = readReplyBody(body);
    qDebug().noquote() << QString::fromUtf8(body);
    if (!json.isObject)
        return;
    MsgDel_c result;
    result.readJson(json.object);
    qDebug().noquote() << "message deletion:" << result.detail << result.status;
    // Only status "00" confirms the deletion and reloads the page; any other status leaves just
    // the log line above.
    if (result.status != QLatin1String("00"))
        return;
    emit signalDialogShowMessage1(tr("提示"), tr("删除成功"), tr("确定"), -1);
    emit signalSendGetMsgData(kPageSize, m_nCurPage, 1);
}

KORVANE_CONTROLLER(CtrlMsgCenter)
