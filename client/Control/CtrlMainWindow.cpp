#include "CtrlMainWindow.h"

#include "ControllerMaker.h"

#include "Protocol.h"

#include "CommonFunc.h"
#include "CompactJson.h"
#include "RecordJson.h"
#include "FileDownloadTable.h"
#include "FileUploadTable.h"
#include "LogMask.h"
#include "OrderTable.h"
#include "PackageHead.h"
#include "ReplyReader.h"
#include "ResultFolder.h"
#include "ServerPath.h"
#include "SteadyClock.h"
#include "TablesProcess.h"
#include "TransCompleteTable.h"
#include "UrlOpener.h"
#include "WinPath.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QPointer>
#include <QStandardPaths>
#include <QVariant>

namespace {

constexpr int kStatusNoBalance = 6;
constexpr int kStatusTooFewFrames = 16;

using replyfield::int64Of;
using replyfield::stringOf;

// A farm is named by a whole number within the id's 32 bits; anything else names none (cut down
// to 32 bits, 4294967298 would name farm 2).
int farmIdOf(const QJsonObject &o, int none)
{
    const qint64 id = int64Of(o, "farmID", none);
    return id == qint64(int(id)) ? int(id) : none;
}

} // namespace

CtrlMainWindow::CtrlMainWindow(QObject *parent)
    : QObject(parent)
    , m_clock(steadyMs)
{
}

void CtrlMainWindow::setTable(TablesProcess *ptable)
{
    m_pTablesProcess = ptable;
    m_pFileDownloadTable = ptable ? ptable->getFileDownloadTable() : nullptr;
    m_pFileIDTable = ptable ? ptable->getFileIDTable() : nullptr;
    m_pSkyDriveTable = ptable ? ptable->getSkyDriveTable() : nullptr;
    m_pOrderTable = ptable ? ptable->getOrderTable() : nullptr;
    m_pRendingOrderTable = ptable ? ptable->getRendingOrderTable() : nullptr;
    m_pSubJobTable = ptable ? ptable->getSubJobTable() : nullptr;
    m_pProjectTable = ptable ? ptable->getProjectTable() : nullptr;
    m_pFileUploadTable = ptable ? ptable->getFileUploadTable() : nullptr;
    m_pTransCompleteTable = ptable ? ptable->getTransCompleteTable() : nullptr;
}

// ---- requests passed on ----

void CtrlMainWindow::slotDeleteOrder(QString orders, int isDelFiles)
{
    emit signalDeleteOrder(orders, isDelFiles);
}

void CtrlMainWindow::slotRefreshAccount()
{
    emit signalRefreshAccount();
}

void CtrlMainWindow::slotSendGetNetTestUrl()
{
    ++m_nNetTestAsked;
    emit signalSendGetNetTestUrl();
}

// ---- downloads ----

// A push of many files shows one tray message, not one per file.
void CtrlMainWindow::showQueuedMessageThrottled()
{
    const qint64 now = m_clock();
    if (m_bTrayMessageShown && now - m_nLastTrayMessageMs <= kTrayMessageGapMs)
        return;
    m_bTrayMessageShown = true;
    m_nLastTrayMessageMs = now;
    emit signalTrayIconShowMessage(tr("文件已经加入下载列表，您可以在下载列表中查看下载进度。"));
}

FileDownloadMsg_c CtrlMainWindow::downloadRecord(qint64 downloadid, const QString &localPath, int fileordir,
                                                 int farmid) const
{
    FileDownloadMsg_c msg;
    msg.username = m_strUserName;
    msg.id = downloadid;
    msg.status = DOWNLOAD_WAITING;
    const int cut = localPath.lastIndexOf(QLatin1Char('\\'));
    msg.filename = cut < 0 ? localPath : localPath.mid(cut + 1);
    const int slash = msg.filename.lastIndexOf(QLatin1Char('/'));
    if (slash >= 0)
        msg.filename = msg.filename.mid(slash + 1);
    msg.localpath = localPath;
    msg.type = fileordir == 0 ? 1 : 0;
    msg.createtime = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    msg.onoroff = 0;
    msg.farmId = farmid;
    msg.error = 0;
    return msg;
}

// What the user is told about one request, by the table's answer; true when it was queued.
bool CtrlMainWindow::answerDownloadRequest(int state, const FileDownloadMsg_c &msg)
{
    switch (state) {
    case FileDownloadTable::kRequestQueued:
        return true;
    case FileDownloadTable::kRequestLocalFileExists:
        emit signalDialogShowMessage_askDownload2(msg.id, 0, msg.localpath, msg.farmId, 0);
        break;
    case DOWNLOAD_COMPLETE:
        emit signalDialogShowMessage_askDownload(msg.localpath, msg.farmId, 0);
        break;
    case DOWNLOAD_PAUSED:
        emit signalDialogShowMessage_askDownload1(msg.localpath, msg.farmId, 0);
        break;
    default:
        emit signalDialogShowMessage1(tr("提示"),
                                      tr("文件:") + msg.localpath + tr("已经在下载列表中！\r\n请耐心等待下载结束。"),
                                      tr("知道了"), -1);
        break;
    }
    return false;
}

void CtrlMainWindow::slotDownload_OnlineSkyDrive(qint64 downloadid, QString strDownloadLocalPath, int fileordir,
                                                 int farmid)
{
    if (!m_pFileDownloadTable)
        return;
    const FileDownloadMsg_c msg = downloadRecord(downloadid, strDownloadLocalPath, fileordir, farmid);
    // One locked step on the table: no second request can slip in between the test and the insert.
    if (answerDownloadRequest(m_pFileDownloadTable->requestDownload(msg), msg))
        showQueuedMessageThrottled();
}

void CtrlMainWindow::slotDownload_batch_fromMainWindow(QList<FileDownloadMsg_c> list, int choice)
{
    CommonFunc::outputLog_Info(QStringLiteral("CtrlMainWindow::slotDownload_batch_fromMainWindow"));
    if (!m_pFileDownloadTable)
        return;
    const int added = m_pFileDownloadTable->addDownloadList(list, choice);
    if (added != 0) {
        CommonFunc::outputLog_Info(QStringLiteral("弹出气泡"));
        emit signalTrayIconShowMessage(tr("文件已经加入下载列表，您可以在下载列表中查看下载进度。"));
    }
}

// ---- replies ----

void CtrlMainWindow::slotRecvData(QByteArray data)
{
    // Every order reply comes here (a page of sub-jobs may be large): only the header is read
    // before the command is known, and only a command of ours gets its body.
    const Reply_c reply = readReplyHead(data);
    if (!reply.ok || reply.module() != proto::order::kModule)
        return;
    const auto body = [&data] { return data.mid(RecvPackageHead_c::kSize); };
    switch (reply.cmd()) {
    case proto::order::kCreate.cmd:
        onOrderCreated(reply.state(), reply.sn(), body());
        break;
    case proto::order::kUploadStarted.cmd:
        onStartUpload(body());
        break;
    case proto::order::kFileNotFound.cmd:
        onMissingFile(reply.state(), body());
        break;
    case proto::order::kStatePush.cmd:
        onResultPush(reply.state(), body());
        break;
    default:
        break;
    }
}

void CtrlMainWindow::slotRecvSystemData(QByteArray data)
{
    const Reply_c reply = readReply(data);
    if (!reply.ok || reply.module() != proto::farmSystem::kModule)
        return;
    if (reply.cmd() == proto::farmSystem::kSpeedTestUrl.cmd)
        onNetTestUrl(reply.body);
    else if (reply.cmd() == proto::farmSystem::kRechargeSuccess.cmd)
        onRechargeSuccess(reply.body);
}

void CtrlMainWindow::onOrderCreated(int state, int sn, const QByteArray &body)
{
    const ReplyBody_c json = readReplyBody(body);
    const QJsonObject &obj = json.object;
    if (state == 0) {
        // The sequence number tells the intake which committed job this order is; a reply to no
        // request of ours is logged there and queues nothing.
        if (json.isObject && m_pFileUploadTable && m_pFileUploadTable->takeOrderReply(body, sn))
            emit signalTrayIconShowMessage(tr("订单文件已经加入上传列表，您可以在上传列表中查看上传进度。"));
        emit signalClearQueryConditions();
        return;
    }
    if (!json.isJson)
        return;
    const qint64 status = int64Of(obj, "status", 0);
    if (status == kStatusNoBalance) {
        if (CommonFunc::isThirdPartVer())
            emit signalDialogShowMessage(tr("提示"), tr("您的渲染币不足，订单提交失败，去充值？"), tr("确定"), tr("取消"), 0);
        else
            emit signalShowAlipayDlg(stringOf(obj, "cost"));
    } else if (status == kStatusTooFewFrames) {
        emit signalDialogShowMessage1(tr("提示"), tr("请提交大于%1帧的动画任务").arg(int64Of(obj, "minFrameCount", 0)),
                                      tr("确定"), -1);
    } else {
        emit signalDialogShowMessage1(tr("提示"), tr("生成订单失败（错误码%1）").arg(status), tr("确定"), -1);
    }
}

// The state word is not looked at: the body says what the farm decided.
void CtrlMainWindow::onStartUpload(const QByteArray &body)
{
    const ReplyBody_c json = readReplyBody(body);
    if (!json.isObject)
        return;
    const QJsonObject &obj = json.object;
    const QString orderId = stringOf(obj, "orderId");
    const int farmId = farmIdOf(obj, -1);
    const qint64 uploadable = int64Of(obj, "uploadable", -1);
    if (orderId.isEmpty())
        return;
    if (farmId != -1 && uploadable == 1) {
        emit signalOrderStartUploadConfirm(orderId, farmId);
    } else if (uploadable == 0) {
        if (m_pFileUploadTable)
            m_pFileUploadTable->deleteMsgByOrder(orderId);
        emit signalStopUploadingByOrder(orderId);
    }
}

void CtrlMainWindow::onMissingFile(int state, const QByteArray &body)
{
    if (state != 0) {
        qDebug().noquote() << QStringLiteral("订单标记异常失败");
        return;
    }
    qDebug().noquote() << QString::fromUtf8(body);
    const QString orderId = stringOf(readReplyBody(body).object, "orderId");
    if (!orderId.isEmpty()) {
        qDebug().noquote() << QStringLiteral("订单异常标记成功：") << orderId;
        qDebug().noquote() << QStringLiteral("开始删除订单相关上传信息");
        if (m_pFileUploadTable)
            m_pFileUploadTable->deleteMsgByOrder(orderId);
        emit signalStopUploadingByOrder(orderId);
        qDebug().noquote() << QStringLiteral("删除订单相关上传信息完成");
        emit signalNeedUpdateData_OrderOnline();
    }
    emit signalRefreshAccount();
}

void CtrlMainWindow::onResultPush(int state, const QByteArray &body)
{
    if (state != 0)
        return;
    CommonFunc::outputLog_Info(bodyForLog(body, proto::order::kStatePush.module, proto::order::kStatePush.cmd));
    const ReplyBody_c json = readReplyBody(body);
    if (!json.isObject)
        return;
    QJsonObject push = json.object;
    if (CommonFunc::readReg(CommonFunc::settingsKey(), QStringLiteral("AutoSendResult")) != QLatin1String("1")) {
        push.insert(QStringLiteral("isRefuse"), 1);
        emit signalSendGetRenderResult(QString::fromUtf8(CompactJson::write(push.toVariantMap())));
        return;
    }
    answerResultPush(push, queueResultRows(push));
}

// The push is taken with the rows the client accepts ("isRefuse": 0); the rows it refused go back
// in a push of their own with "isRefuse": 1, so the farm knows which files nobody will fetch.
void CtrlMainWindow::answerResultPush(QJsonObject push, const QJsonArray &refused)
{
    // Written by the compact writer: a file id beyond 2^53 goes back with every digit.
    auto answer = [this](QJsonObject body, int refuse) {
        body.insert(QStringLiteral("isRefuse"), refuse);
        emit signalSendGetRenderResult(QString::fromUtf8(CompactJson::write(body.toVariantMap())));
    };
    if (refused.isEmpty()) {
        answer(push, 0);
        return;
    }
    QJsonArray accepted;
    for (const QJsonValue &row : push.value(QStringLiteral("rows")).toArray()) {
        if (!refused.contains(row))
            accepted.append(row);
    }
    if (!accepted.isEmpty()) {
        push.insert(QStringLiteral("rows"), accepted);
        answer(push, 0);
    }
    push.insert(QStringLiteral("rows"), refused);
    answer(push, 1);
}

void CtrlMainWindow::showRefusedRow(const QJsonObject &row)
{
    if (!m_pTransCompleteTable)
        return;
    // The name shows the path as the farm sent it; the folder is the user's result folder (the
    // refused path itself names no place to open).
    TransCompleteMsg_c entry;
    entry.username = m_strUserName;
    entry.filename = stringOf(row, "path");
    entry.localpath = resultFolderOf(CommonFunc::readReg(CommonFunc::settingsKey(), QStringLiteral("ResultDir")), m_strUserName, {});
    entry.filesize = int64Of(row, "size", 0);
    entry.status = refusedResultText(unsafeResultPathText());
    entry.completetime = transferTimeNow();
    m_pTransCompleteTable->addFailedEntry(entry);
}

QJsonArray CtrlMainWindow::queueResultRows(const QJsonObject &push)
{
    const int farmId = farmIdOf(push, 0);
    const QJsonValue rowsValue = push.value(QStringLiteral("rows"));
    QJsonArray refused;
    if (!rowsValue.isArray() || !m_pFileDownloadTable)
        return refused;
    const QJsonArray rows = rowsValue.toArray();
    CommonFunc::outputLog_Info(QStringLiteral("得到推送结果：%1个").arg(rows.size()));
    const QString folder = CommonFunc::readReg(CommonFunc::settingsKey(), QStringLiteral("ResultDir"));
    // Which files the store knows already, read once for the whole push.
    const QSet<qint64> known = m_pFileDownloadTable->storedIds(0, farmId);
    QList<FileDownloadMsg_c> requests;
    for (const QJsonValue &v : rows) {
        const QJsonObject row = v.toObject();
        // A file the push names by no id (no whole number from 0) is never fetched under another
        // id, nor as -1.
        qint64 id = RecordJson::kNoId;
        if (!RecordJson::readOwnId(row, RecordJson::k("id"), id, QStringLiteral("推送文件")))
            continue;
        const QString path = stringOf(row, "path");
        if (known.contains(id)) {
            CommonFunc::outputLog_Info(QStringLiteral("推送文件在数据库中存在，id=%1").arg(id));
            continue;
        }
        CommonFunc::outputLog_Info(QStringLiteral("推送文件在数据库中不存在，id=%1").arg(id));
        if (path.isEmpty())
            continue;
        const QString local = resultLocalPath(folder, m_strUserName, path);
        if (local.isEmpty()) {
            CommonFunc::outputLog_Info(QStringLiteral("推送文件路径不安全，已拒绝：id=%1").arg(id));
            refused.append(row);
            showRefusedRow(row);
            continue;
        }
        requests.append(downloadRecord(id, local, 0, farmId));
    }
    if (requests.isEmpty())
        return refused;
    // The whole push in one step on the table and one write to the store.
    const QList<int> answers = m_pFileDownloadTable->requestDownloads(requests);
    bool queued = false;
    for (int i = 0; i < requests.size(); ++i)
        queued = answerDownloadRequest(answers.value(i, DOWNLOAD_WAITING), requests.at(i)) || queued;
    if (queued)
        showQueuedMessageThrottled();
    return refused;
}

QString CtrlMainWindow::defaultResultFolder()
{
    return ResultFolder::defaultFolder();
}

QString CtrlMainWindow::resultBaseFolder(const QString &folder)
{
    return ResultFolder::localBase(folder);
}

QString CtrlMainWindow::resultFolderOf(const QString &folder, const QString &user, const QStringList &segments)
{
    const QString base = resultBaseFolder(folder);
    if (base.isEmpty() || !platform::isSafeServerSegment(user.toStdString()))
        return QString();
    QString path = base + QLatin1Char('/') + user;
    for (const QString &s : segments) {
        if (!platform::isSafeServerSegment(s.toStdString()))
            return QString();
        path += QLatin1Char('/') + s;
    }
    return QDir::cleanPath(path);
}

QString CtrlMainWindow::resultLocalPath(const QString &folder, const QString &user, const QString &rowPath)
{
    if (!platform::isSafeServerSegment(user.toStdString()))
        return QString();
    // A row naming a folder (trailing separator) is not a file to download.
    if (rowPath.endsWith(QLatin1Char('/')) || rowPath.endsWith(QLatin1Char('\\')))
        return QString();
    std::vector<std::string> segments;
    if (!platform::splitServerPath(rowPath.toStdString(), &segments) || segments.empty())
        return QString();

    const QString base = resultBaseFolder(folder);
    if (base.isEmpty())
        return QString();

    const QString userFolder = QDir::cleanPath(base + QLatin1Char('/') + user);
    QString local = userFolder;
    for (const std::string &s : segments)
        local += QLatin1Char('/') + QString::fromStdString(s);
    local = QDir::cleanPath(local);
    if (!platform::isPathInside(local.toStdString(), userFolder.toStdString()) || local == userFolder)
        return QString();
    return local;
}

void CtrlMainWindow::onNetTestUrl(const QByteArray &body)
{
    qDebug().noquote() << QString::fromUtf8(body);
    // Only the answer to a request of ours opens a page.
    if (m_nNetTestAsked <= 0) {
        CommonFunc::outputLog_Info(QStringLiteral("收到未请求的测速地址，已忽略"));
        return;
    }
    --m_nNetTestAsked;
    const ReplyBody_c json = readReplyBody(body);
    if (!json.isObject)
        return;
    const QString url = stringOf(json.object, "netTestServerUrl");
    if (url.isEmpty())
        return;
    // Only http and https leave the client; the opener logs and drops anything else. When no
    // browser can be started, or the opener finds none, the user gets the address to copy.
    QPointer<CtrlMainWindow> self(this);
    const auto tellUser = [self, url] {
        if (self)
            emit self->signalDialogShowMessage1(tr("提示"), CommonFunc::openFailedText(url), tr("知道了"), 1);
    };
    if (!platform::openWebAddress(url, tellUser) && platform::isWebAddress(url))
        tellUser();
}

void CtrlMainWindow::onRechargeSuccess(const QByteArray &body)
{
    const ReplyBody_c json = readReplyBody(body);
    if (!json.isObject)
        return;
    const QJsonValue amount = json.object.value(QStringLiteral("amount"));
    if (amount.isString())
        emit signalAlipaySuccess(amount.toString());
}

KORVANE_CONTROLLER(CtrlMainWindow)
