#include "SendProcess_FileDownload.h"

#include <QSet>

#include "CommonFunc.h"
#include "LogMask.h"
#include "DownloadPaths.h"
#include "FarmLink_c.h"
#include "FileDownloadTable.h"
#include "IOByTcp.h"
#include "LoginTable.h"
#include "RequestFrame.h"
#include "TablesProcess.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QTimer>

#include <limits>

/*
 * Scheduling check (every third tick, and at once after a finished or paused download):
 *
 *   nothing downloading --first waiting--> farm's link logged in? --yes--> ask (record 1)
 *        |                                                      --no---> farm's 0/1 records -> 4 / 500000
 *   one downloading --its thread closed or missing and 30, 60, 120 ticks since the ask--> ask again
 *        (no new data since the first ask and still unanswered after 3 asks: 4 / no answer, next one)
 *   waiting for room (4 / no room) --the volume has room again (checked every 10th check)--> 0
 *   success reports of stored rows in state 2: one per file, to logged-in farms only; again only
 *        when the farm has not answered within 10 s, 20 s, 40 s ... (at most 320 s), 10 times at
 *        most until the farm's link logs in again. A row the check finds before its success signal
 *        came waits for that signal (or one answer time-out) rather than being reported twice.
 *   farm's link logged in again: 4 -> 0 only for what a reconnect cures (farm lost, no answer)
 */

namespace {
constexpr int kFarmUnavailable = FileDownloadTable::kErrorFarmUnavailable;
constexpr int kReaskTicks = 30;
constexpr int kAskAttempts = 3;
constexpr int kRoomCheckEvery = 10;
}

SendProcess_FileDownload::SendProcess_FileDownload(TablesProcess *t, QObject *parent)
    : SendProcess_FileDownload(t ? t->getFileDownloadTable() : nullptr, t ? t->getLoginTable() : nullptr, parent)
{
    tables = t;
}

SendProcess_FileDownload::SendProcess_FileDownload(FileDownloadTable *table, LoginTable *loginTable, QObject *parent)
    : QObject(parent), downloadTable(table), m_loginTable(loginTable)
{
    registerPackageMetaTypes();
    registerIdAndSpeedMetaTypes();
    m_elapsed.start();
    if (downloadTable)
        connect(downloadTable, &FileDownloadTable::recvNewData, this, &SendProcess_FileDownload::slotWakeTimer);
}

int SendProcess_FileDownload::getHash(int module, int cmd)
{
    CommonFunc::outputLog_Info(QStringLiteral("SendProcess_FileDownload getHash"));
    return ::getHash(module, cmd);
}

int SendProcess_FileDownload::getHash(int module, int cmd, const QByteArray &body)
{
    return ::getHash(module, cmd, body);
}

void SendProcess_FileDownload::emitRequest(int module, int cmd, const QByteArray &body, int farmid, int snFor)
{
    const int check = body.isEmpty() ? getHash(module, cmd) : getHash(module, cmd, body);
    const RequestPacket_c packet = RequestFrame::buildPacket(module, cmd, body, check);
    // Recorded before the request leaves: its replies (chunks, end, failure) must carry it.
    if (snFor != -1 && downloadTable)
        downloadTable->setMsgSn(snFor, packet.sn);
    emit signalSendData(packet.data, packet.data.size(), SEND_TYPE_REQUEST, farmid, 0, FARM_LINK_DOWNLOAD);
}

qint64 SendProcess_FileDownload::tempSize(const QString &localPath)
{
    const QFileInfo info(DownloadPaths::tempPath(localPath));
    return info.isFile() ? info.size() : 0;
}

// --- links --------------------------------------------------------------------------------------

void SendProcess_FileDownload::slotSetLink(int farmid)
{
    registerPackageMetaTypes();
    registerIdAndSpeedMetaTypes();
    IOByTcp *link = m_loginTable ? m_loginTable->getIOByTcp_FileDownload(farmid) : nullptr;
    if (!link || m_bound.contains(link))
        return;
    connect(this, &SendProcess_FileDownload::signalSendData, link, &IOByTcp::slotSendData);
    connect(link, &IOByTcp::signalSpeed, this, &SendProcess_FileDownload::slotSpeed);
    connect(link, &IOByTcp::signalHeartBeat, this, &SendProcess_FileDownload::slotSendOneHeartBeat);
    m_bound.append(link);
}

void SendProcess_FileDownload::slotSetFarmLinkDisconnected(FarmLink_c farmlink)
{
    IOByTcp *link = farmlink.ioByTcp_FileDownload;
    if (!link)
        return;
    disconnect(this, &SendProcess_FileDownload::signalSendData, link, &IOByTcp::slotSendData);
    disconnect(link, &IOByTcp::signalSpeed, this, &SendProcess_FileDownload::slotSpeed);
    disconnect(link, &IOByTcp::signalHeartBeat, this, &SendProcess_FileDownload::slotSendOneHeartBeat);
    m_bound.removeAll(link);
}

void SendProcess_FileDownload::slotFileDownLoadLogin(QString strCode, int farmid)
{
    CommonFunc::outputLog_Info(QStringLiteral("SendProcess_FileDownload slotFileDownLoadLogin"));
    const QByteArray bytes = JsonBody().setText(QStringLiteral("code"), strCode).setNumber(QStringLiteral("connectType"), 2).toBytes();
    // The login code never reaches the log.
    CommonFunc::outputLog_Info(QStringLiteral("下载文件登录") + JsonBody().setNumber(QStringLiteral("connectType"), 2).toText());
    emitRequest(proto::fileLink::kLogin, bytes, farmid);
}

void SendProcess_FileDownload::slotSendOneHeartBeat(int farmid, int index)
{
    Q_UNUSED(index)
    emitRequest(proto::fileLink::kHeartbeat, QByteArray(), farmid);
}

void SendProcess_FileDownload::slotSpeed(qlonglong sendbitspersecond, qlonglong recvbitspersecond, QList<IdAndSpeed_c> list,
                                         int farmid, int index)
{
    Q_UNUSED(index)
    if (!downloadTable)
        return;
    const FileDownloadMsg_c running = downloadTable->getMsgDownloading();
    if (running.localId != -1 && running.farmId == farmid)
        emit signalSpeed(sendbitspersecond, recvbitspersecond, list);
}

// --- timer --------------------------------------------------------------------------------------

void SendProcess_FileDownload::slotOnlineSet_business() { slotStartTime(); }
void SendProcess_FileDownload::slotOfflineSet_business() { slotStopTime(); }

void SendProcess_FileDownload::slotStartTime()
{
    CommonFunc::outputLog_Info(QStringLiteral("SendProcess_FileDownload::slotStartTime"));
    slotStopTime();
    checkTimer = new QTimer(this);
    connect(checkTimer, &QTimer::timeout, this, &SendProcess_FileDownload::slotTimeOut);
    checkTimer->start(m_tickMs);
    tickCount = 0;
}

void SendProcess_FileDownload::slotStopTime()
{
    CommonFunc::outputLog_Info(QStringLiteral("SendProcess_FileDownload::slotStopTime"));
    if (!checkTimer)
        return;
    disconnect(checkTimer, &QTimer::timeout, this, &SendProcess_FileDownload::slotTimeOut);
    checkTimer->stop();
    checkTimer->deleteLater();
    checkTimer = nullptr;
}

void SendProcess_FileDownload::slotTimeOut()
{
    if (++tickCount > 2) {
        // An idle queue answers every pass alike: its lines are logged once until something changes.
        QuietPass pass(m_lastPassLines);
        slotCheckDownloadList();
        tickCount = 0;
        // Nothing held and nothing to report: no pass has work until a row is taken in.
        if (checkTimer && downloadTable && m_reports.isEmpty() && downloadTable->getMsgList().isEmpty())
            checkTimer->stop();
    }
    ++ticksSinceAsk;
}

void SendProcess_FileDownload::slotWakeTimer()
{
    if (!checkTimer || checkTimer->isActive())
        return;
    tickCount = 0;
    checkTimer->start(m_tickMs);
}

bool SendProcess_FileDownload::isTimerAwake() const
{
    return checkTimer && checkTimer->isActive();
}

// --- scheduling ---------------------------------------------------------------------------------

void SendProcess_FileDownload::failFarm(int farmid)
{
    downloadTable->changeFarmStateToState(farmid, DOWNLOAD_RECEIVING, DOWNLOAD_FAILED, kFarmUnavailable);
    downloadTable->changeFarmStateToState(farmid, DOWNLOAD_WAITING, DOWNLOAD_FAILED, kFarmUnavailable);
}

void SendProcess_FileDownload::slotCheckDownloadList()
{
    CommonFunc::outputLog_Info(QStringLiteral("SendProcess_FileDownload slotCheckDownloadList"));
    if (!downloadTable)
        return;
    if (++m_roomChecks >= kRoomCheckEvery) {
        m_roomChecks = 0;
        releaseRoomWaiters();
    }
    if (downloadTable->getDownloadingNum() == 0) {
        ticksSinceAsk = 0;
        CommonFunc::outputLog_Info(QStringLiteral("当前没有文件正在下载"));
        const int id = downloadTable->getFirstWaitingID();
        if (id != -1) {
            const FileDownloadMsg_c msg = downloadTable->getMsg(id);
            if (!m_loginTable || !m_loginTable->isLoggedIn_FileDownload(msg.farmId)) {
                failFarm(msg.farmId);
                return;
            }
            slotSendFileDownloadAsk(id);
        }
    } else {
        CommonFunc::outputLog_Info(QStringLiteral("当前有文件正在下载"));
        checkUnansweredAsk(downloadTable->getMsgDownloading());
    }
    resendSuccessReports();
}

void SendProcess_FileDownload::checkUnansweredAsk(const FileDownloadMsg_c &msg)
{
    const int state = downloadTable->getRecvThreadState(msg.id, msg.onoroff, msg.farmId);
    if (state != RECV_THREAD_ENDED && state != RECV_THREAD_NONE)
        return;
    if (msg.localId != m_askedId) {   // asked before this scheduler knew it (a restart)
        m_askedId = msg.localId;
        m_asks = 1;
        m_askedAtSize = tempSize(msg.localpath);
    }
    const qint64 size = tempSize(msg.localpath);
    if (size > m_askedAtSize) {   // data came since: a stall, not a silent farm
        m_asks = 1;
        m_askedAtSize = size;
    }
    if (ticksSinceAsk <= (kReaskTicks << (m_asks - 1))) {
        CommonFunc::outputLog_Info(QStringLiteral("当前有文件正在下载，但是下载线程还没打开，上次询问时间没超过30秒，继续等待"));
        return;
    }
    if (m_asks >= kAskAttempts) {
        CommonFunc::outputLog_Info(QStringLiteral("下载询问没有回复，已询问") + QString::number(m_asks)
                                   + QStringLiteral("次，标记为异常 fileid=") + QString::number(msg.id));
        FileDownloadMsg_c failed = msg;
        failed.status = DOWNLOAD_FAILED;
        failed.error = FileDownloadTable::kErrorNoAnswer;
        downloadTable->updateMsg(failed.localId, failed);
        m_askedId = -1;
        ticksSinceAsk = 0;
        slotCheckDownloadList();   // the next download goes on
        return;
    }
    CommonFunc::outputLog_Info(QStringLiteral("当前有文件正在下载，但是下载线程还没打开，再次询问"));
    slotSendFileDownloadAsk(msg.localId);
    ticksSinceAsk = 0;
}

void SendProcess_FileDownload::releaseRoomWaiters()
{
    for (const FileDownloadMsg_c &m : downloadTable->getMsgList()) {
        if (m.status != DOWNLOAD_FAILED || m.error != FileDownloadTable::kErrorNoRoom)
            continue;
        const qint64 needed = m.filesize - tempSize(m.localpath);
        const quint64 free = DownloadPaths::freeSpaceFor(m.localpath);
        if (needed < static_cast<qint64>(qMin<quint64>(free, quint64(std::numeric_limits<qint64>::max())))) {
            CommonFunc::outputLog_Info(QStringLiteral("磁盘空间已足够，继续下载 ") + m.localpath);
            downloadTable->changeMsgState(m.localId, DOWNLOAD_WAITING);
        }
    }
}

void SendProcess_FileDownload::resendSuccessReports()
{
    const qint64 at = now();
    QHash<QString, Report> kept;
    for (const FileDownloadInfo_c &row : downloadTable->getDownloadedFilesInfo()) {
        const QString key = reportKey(row.id, row.onoroff, row.farmId);
        auto held = m_reports.constFind(key);
        Report report;
        if (held != m_reports.constEnd()) {
            report = held.value();
        } else {
            // Stored as complete, but its success signal may still be on its way (it is queued
            // right behind the row's write): it reports first; this check reports it only when
            // nothing has come within an answer's time (a row left from an earlier run).
            report.dueMs = at + kReportAnswerMs;
        }
        if (!m_loginTable || !m_loginTable->isLoggedIn_FileDownload(row.farmId)) {
            kept.insert(key, report);   // an offline farm hears nothing; it is told once back
            continue;
        }
        if (at >= report.dueMs && report.attempts < kReportAttempts) {
            sendSuccessReport(row.id, row.onoroff, row.farmId, &report);
            if (report.attempts == kReportAttempts)
                CommonFunc::outputLog_Info(QStringLiteral("下载成功报告没有确认，不再发送，直到重新登录 fileid=")
                                           + QString::number(row.id));
        }
        kept.insert(key, report);
    }
    m_reports = kept;   // acknowledged rows are no longer listed: their entries go
}

void SendProcess_FileDownload::sendSuccessReport(qlonglong fileid, int onoroff, int farmid, Report *report)
{
    // Sent again only when its answer has not come within 10 s, 20 s, 40 s ... of this one.
    report->dueMs = now() + qMin(kReportMaxWaitMs, kReportAnswerMs << qMin(report->attempts, 16));
    ++report->attempts;
    CommonFunc::outputLog_Info(QStringLiteral("SendProcess_FileDownload slotSendFileDownloadSuccess"));
    const QByteArray bytes = JsonBody().setNumber(QStringLiteral("fileId"), fileid).toBytes();
    CommonFunc::outputLog_Info(QStringLiteral("文件下载成功") + bodyForLog(bytes, proto::download::kModule, onoroff == 0 ? 880 : 881));
    emitRequest(proto::download::kModule, onoroff == 0 ? 880 : 881, bytes, farmid);
}

QString SendProcess_FileDownload::reportKey(qint64 fileid, int onoroff, int farmid)
{
    return QStringLiteral("%1/%2/%3").arg(fileid).arg(onoroff).arg(farmid);
}

void SendProcess_FileDownload::slotStartNextDownload()
{
    slotCheckDownloadList();
}

void SendProcess_FileDownload::slotSendFileDownloadAsk(int nID)
{
    CommonFunc::outputLog_Info(QStringLiteral("SendProcess_FileDownload slotSendFileDownloadAsk"));
    if (!downloadTable)
        return;
    FileDownloadMsg_c msg = downloadTable->getMsg(nID);
    if (msg.filename.isEmpty())
        return;
    if (nID == m_askedId) {
        ++m_asks;
    } else {
        m_askedId = nID;
        m_asks = 1;
        m_askedAtSize = tempSize(msg.localpath);
    }
    msg.status = DOWNLOAD_RECEIVING;
    downloadTable->updateMsg(nID, msg);

    JsonBody body;
    body.setNumber(QStringLiteral("fileId"), msg.id);
    const bool folder = msg.type == 0;
    if (folder && msg.id < 0)
        body.setText(QStringLiteral("orderId"), msg.filename);
    const int cmd = (folder ? 1201 : 1200) + (msg.onoroff != 0 ? 10 : 0);
    const QByteArray bytes = body.toBytes();
    CommonFunc::outputLog_Info((folder ? QStringLiteral("文件夹下载查询") : QStringLiteral("文件下载查询")) + bodyForLog(bytes, proto::download::kModule, cmd));
    const RequestPacket_c packet = RequestFrame::buildPacket(proto::download::kModule, cmd, bytes, getHash(proto::download::kModule, cmd, bytes));
    msg.sn = packet.sn;
    downloadTable->updateMsg(nID, msg);
    if (m_loginTable && m_loginTable->isLoggedIn_FileDownload(msg.farmId))
        emit signalSendData(packet.data, packet.data.size(), SEND_TYPE_REQUEST, msg.farmId, 0, FARM_LINK_DOWNLOAD);
    else
        failFarm(msg.farmId);
}

void SendProcess_FileDownload::slotRecvFileAsk(int nID)
{
    Q_UNUSED(nID)
    CommonFunc::outputLog_Info(QStringLiteral("SendProcess_FileDownload slotRecvFileAsk"));
}

void SendProcess_FileDownload::slotSendDownloadRequestFile(qlonglong fileid, int onoroff, int farmid)
{
    CommonFunc::outputLog_Info(QStringLiteral("SendProcess_FileDownload slotSendDownloadRequestFile"));
    if (!downloadTable)
        return;
    const FileDownloadMsg_c msg = downloadTable->getMsgByFileId(fileid, onoroff, farmid);
    const QByteArray bytes = JsonBody().setNumber(QStringLiteral("fileId"), fileid)
                                 .setNumber(QStringLiteral("startPosition"), tempSize(msg.localpath)).toBytes();
    CommonFunc::outputLog_Info(QStringLiteral("文件下载") + bodyForLog(bytes, proto::download::kModule, msg.onoroff != 0 ? 1212 : 1202));
    emitRequest(proto::download::kModule, msg.onoroff != 0 ? 1212 : 1202, bytes, msg.farmId, msg.localId);
}

void SendProcess_FileDownload::slotSendFileDownloadRequest(int nID)
{
    CommonFunc::outputLog_Info(QStringLiteral("SendProcess_FileDownload slotSendFileDownloadRequest"));
    if (!downloadTable)
        return;
    FileDownloadMsg_c msg = downloadTable->getMsg(nID);
    if (msg.localId == -1)
        return;
    const QString error = DownloadPaths::errorPath(msg.localpath);
    if (QFile::exists(error))
        QFile::remove(error);
    const QByteArray bytes = JsonBody().setNumber(QStringLiteral("fileId"), msg.id)
                                 .setNumber(QStringLiteral("startPosition"), tempSize(msg.localpath)).toBytes();
    CommonFunc::outputLog_Info(QStringLiteral("文件下载") + bodyForLog(bytes, proto::download::kModule, msg.onoroff != 0 ? 1212 : 1202));
    emitRequest(proto::download::kModule, msg.onoroff != 0 ? 1212 : 1202, bytes, msg.farmId, nID);
}

void SendProcess_FileDownload::slotSendFileDownloadSuccess(qlonglong fileid, int onoroff, int farmid)
{
    // A fresh success is reported at once, once: a report that went already (a check found the
    // row first) and is still within its answer's time is not sent twice.
    const QString key = reportKey(fileid, onoroff, farmid);
    Report report = m_reports.value(key);
    if (report.attempts == 0 || now() >= report.dueMs) {
        report = Report();
        sendSuccessReport(fileid, onoroff, farmid, &report);
    }
    m_reports.insert(key, report);
    slotWakeTimer();   // its resends
}

void SendProcess_FileDownload::slotSendFileDownloadSuspend(int nID)
{
    CommonFunc::outputLog_Info(QStringLiteral("SendProcess_FileDownload slotSendFileDownloadSuspend"));
    if (!downloadTable)
        return;
    const FileDownloadMsg_c msg = downloadTable->getMsg(nID);
    if (msg.localId == -1)
        return;
    if (msg.status != DOWNLOAD_RECEIVING) {
        // A row being removed is stopped whatever it waits for (an ask, a hash check), and the
        // receiver deletes it; a plain pause leaves it as it is.
        if (downloadTable->isDeletePending(nID))
            emit signalDownloadSuspend(nID);
        return;
    }
    downloadTable->changeMsgState(nID, DOWNLOAD_PAUSED);
    emit signalDownloadSuspend(nID);
    CommonFunc::outputLog_Info(QStringLiteral("暂停下载"));
    emitRequest(proto::download::kPauseOffline, QByteArray(), msg.farmId);
    slotCheckDownloadList();
}

void SendProcess_FileDownload::slotOfflineSet_farm(int farmid)
{
    if (downloadTable)
        failFarm(farmid);
}

void SendProcess_FileDownload::slotOnlineSet_farm(int farmid)
{
    // What a reconnect cures waits again; a bad hash, a refused path or a refusal stays an error.
    if (downloadTable)
        downloadTable->changeFarmStateToState(farmid, DOWNLOAD_FAILED, DOWNLOAD_WAITING, 0,
                                              FileDownloadTable::reconnectCurableErrors());
    // The farm's success reports start afresh: each goes at the next check.
    for (auto it = m_reports.begin(); it != m_reports.end(); ++it) {
        if (it.key().endsWith(QLatin1Char('/') + QString::number(farmid)))
            it.value() = Report();
    }
}
