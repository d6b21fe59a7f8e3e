#include "RecvProcess_FileDownload.h"

#include "CommonFunc.h"
#include "DownloadPaths.h"
#include "DownloadRoutes.h"
#include "FarmLink_c.h"
#include "FileDownloadTable.h"
#include "FileHasher.h"
#include "GetFileHashThread.h"
#include "IOByTcp.h"
#include "LoginTable.h"
#include "PackageHead.h"
#include "RecordJson.h"
#include "RecvFileThread.h"
#include "ReplyReader.h"
#include "ServerPath.h"
#include "TablesProcess.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QTimer>
#include <QtEndian>

/*
 * One download as this dispatcher moves it (the scheduler set it downloading and asked):
 *
 *   ask accepted --room?--> no: "空间不足", low-space signal, record unchanged
 *        |               yes: thread registered (0) and started --> ready --> data request
 *   chunks --thread running--> worker appends at the temporary file's end
 *   end of file --> record 6 (hash check), thread told to stop, next download may start; the
 *        worker's digest taken as it wrote is checked at once (none: the file is hashed anew)
 *        --hash equal (any letter case)--> final rename --ok--> record 2, success reported
 *        |                                           --fails--> record 4 / 100001, data kept
 *        +--hash differs--> ".Bexo_error", record 4 / 100000
 *   failure during the transfer --> record 4 / the farm's state, thread stopped, data kept
 *   write error --> record 4 / 100002, thread stopped, data kept;  stall --> thread stopped,
 *   record left downloading so the scheduler asks again and resumes from the kept data
 */

namespace {

QJsonObject bodyObject(const QByteArray &package, qint64 length)
{
    const QByteArray body = package.mid(RecvPackageHead_c::kSize, static_cast<int>(length) - RecvPackageHead_c::kSize);
    return QJsonDocument::fromJson(body).object();
}

} // namespace

RecvProcess_FileDownload::RecvProcess_FileDownload(TablesProcess *tables, QObject *parent)
    : RecvProcess_FileDownload(tables ? tables->getFileDownloadTable() : nullptr,
                               tables ? tables->getLoginTable() : nullptr, parent)
{
    m_tables = tables;
}

namespace {

SharedReplyLog::Say sayCounts(const QString &what)
{
    return [what](const ReplyLogMeter::Count_c &c) {
        CommonFunc::outputLog_Info(what + QStringLiteral(" 未逐条记录：module=") + QString::number(c.module) + QStringLiteral(" cmd=")
                                   + QString::number(c.cmd) + QStringLiteral(" 共") + QString::number(c.replies) + QStringLiteral("个"));
    };
}

} // namespace

RecvProcess_FileDownload::RecvProcess_FileDownload(FileDownloadTable *downloadTable, LoginTable *loginTable, QObject *parent)
    : QObject(parent)
    , m_downloadTable(downloadTable)
    , m_loginTable(loginTable)
    , m_chunkLog(sayCounts(QStringLiteral("RecvProcess_FileDownload::processRecvedDownloadFilePackage")))
    , m_unaskedLog(sayCounts(QStringLiteral("收到未请求的下载数据，丢弃")))
{
    registerTransferRecordMetaTypes();
    m_logTimer = new QTimer(this);
    m_logTimer->setInterval(int(ReplyLogMeter::kSecondMs));
    connect(m_logTimer, &QTimer::timeout, this, &RecvProcess_FileDownload::sayLogCounts);
}

bool RecvProcess_FileDownload::metered(SharedReplyLog &log, int onoroff)
{
    if (!CommonFunc::logOn())
        return false;
    const bool line = log.take(proto::download::kModule, onoroff ? proto::download::kDataOffline.cmd : proto::download::kData.cmd);
    if (!line && !m_logTimer->isActive())
        m_logTimer->start();
    return line;
}

void RecvProcess_FileDownload::setLogClock(const SharedReplyLog::Clock &clock)
{
    m_chunkLog.setClock(clock);
    m_unaskedLog.setClock(clock);
    RecvOneFile::chunkLog().setClock(clock);
}

void RecvProcess_FileDownload::sayLogCounts()
{
    // The workers' chunk lines are said here too: their counts outlive the file's thread.
    SharedReplyLog &workers = RecvOneFile::chunkLog();
    m_chunkLog.sayDue();
    m_unaskedLog.sayDue();
    workers.sayDue();
    if (m_threads.isEmpty() && !m_chunkLog.counting() && !m_unaskedLog.counting() && !workers.counting())
        m_logTimer->stop();
}

RecvProcess_FileDownload::~RecvProcess_FileDownload()
{
    for (GetFileHashThread *t : findChildren<GetFileHashThread *>())
        t->requestAbort();
    for (const QPointer<RecvFileThread> &t : qAsConst(m_threads)) {
        if (t) {
            t->quit();
            t->wait(5000);
        }
    }
    for (GetFileHashThread *t : findChildren<GetFileHashThread *>())
        t->wait();
}

void RecvProcess_FileDownload::setUserName(QString name)
{
    QMutexLocker lock(&m_nameMutex);
    m_userName = std::move(name);
}

QString RecvProcess_FileDownload::userName() const
{
    QMutexLocker lock(&m_nameMutex);
    return m_userName;
}

// --- links --------------------------------------------------------------------------------------

void RecvProcess_FileDownload::slotSetLink(int farmid)
{
    m_link = m_loginTable ? m_loginTable->getIOByTcp_FileDownload(farmid) : nullptr;
    attach(m_link);
}

void RecvProcess_FileDownload::attach(IOByTcp *link)
{
    if (m_frames.attach(link) && link->downloadRoutes())   // attached once: no packet is handled twice
        m_routes[link->farmId()] = link->downloadRoutes();
}

void RecvProcess_FileDownload::slotSetFarmLinkDisconnected(FarmLink_c farmlink)
{
    m_link = farmlink.ioByTcp_FileDownload;
    if (!m_link)
        return;
    m_frames.detach(m_link);
    // Nothing the link hands on reaches this dispatcher any more, nor would a verdict: its routes
    // close (the farm's downloads are stopped apart).
    for (auto it = m_routes.begin(); it != m_routes.end();) {
        if (it->second->link() == m_link) {
            it->second->closeAll();
            it = m_routes.erase(it);
        } else {
            ++it;
        }
    }
}

void RecvProcess_FileDownload::slotOnlineSet_farm(int farmid)
{
    Q_UNUSED(farmid)
}

// --- routing ------------------------------------------------------------------------------------

void RecvProcess_FileDownload::slotRecvPackage_FileDownload(QByteArray package, qlonglong length, int farmid, int index)
{
    Q_UNUSED(index)
    // A chunk of a route: the link holds the chunks of its request behind it till it has a
    // verdict, so it gets one on every path.
    qint64 fileId;
    int onoroff;
    int sn;
    m_owed = DownloadRoutes::chunkOf(package, fileId, onoroff, sn) ? routeOf(fileId, onoroff, farmid) : nullptr;
    const auto owed = qScopeGuard([this, &package] {
        if (m_owed)
            m_owed->dropped(package);
        m_owed.reset();
    });
    const QByteArray copy = package.left(static_cast<int>(length));
    RecvPackageHead_c head;
    if (!head.fromByteArray(copy))
        return;
    if (head.nModule == proto::fileLink::kLogin.module && head.nCmd == proto::fileLink::kLogin.cmd)
        emit signalRecvLoginData_FileDownload(copy, farmid);
    processPackage(package, length, farmid);
}

void RecvProcess_FileDownload::processPackage(QByteArray package, qint64 length, int farmid)
{
    RecvPackageHead_c head;
    if (!head.fromByteArray(package))
        return;
    switch (head.nModule) {
    case proto::download::kModule:
        if (CommonFunc::logOn())   // a line per chunk: built only when it goes somewhere
            qDebug() << "文件下载！";
        switch (head.nCmd) {
        case proto::download::kDone.cmd:
        case proto::download::kDoneOffline.cmd: {
            const QJsonObject body = bodyObject(package, length);
            qint64 fileId = -1;
            if (replyfield::readInt64(body, "fileId", fileId) && m_downloadTable)
                m_downloadTable->setDownloadedConfirm(fileId, head.nCmd == proto::download::kDone.cmd ? 0 : 1, farmid);
            break;
        }
        case proto::download::kFileAsk.cmd:
        case proto::download::kFolderAsk.cmd:
        case proto::download::kFileAskOffline.cmd:
        case proto::download::kFolderAskOffline.cmd:
        case proto::download::kData.cmd:
        case proto::download::kDataOffline.cmd:
            processRecvedDownloadFilePackage(head.nSn, package, length, farmid);
            break;
        default:
            break;
        }
        break;
    case proto::user::kModule:
        switch (head.nCmd) {
        case proto::user::kMessages.cmd: emit signalRecvMsgCenterData(package); break;
        case proto::user::kDeleteMessages.cmd: emit signalRecvMsgDel(package); break;
        case proto::user::kAnnouncements.cmd: emit signalRecvAnnouncementData(package); break;
        case proto::user::kBalance.cmd: emit signalRecvAccountData(package); break;
        case proto::user::kOfflinePackage.cmd: emit signalRecvOfflineTaocanMsg(package); break;
        default: break;
        }
        break;
    case proto::order::kModule:
        if (head.nCmd == proto::order::kStatePush.cmd)
            emit signalRecvOrderData(package);
        break;
    default:
        break;
    }
}

void RecvProcess_FileDownload::processRecvedDownloadFilePackage(int sn, QByteArray package, qint64 length, int farmid)
{
    RecvPackageHead_c head;
    const bool parsed = head.fromByteArray(package);
    const int state = head.nState;
    // A file-data chunk goes on whole from its frame: its body is not copied out here.
    const bool dataChunk = parsed && (head.nCmd == proto::download::kData.cmd || head.nCmd == proto::download::kDataOffline.cmd)
                           && (state == proto::state::kDataChunk || state == proto::state::kDataChunkOffline);
    // A line per chunk adds up (a flood, or many small files): metered as the link's replies are.
    if (!dataChunk || metered(m_chunkLog, head.nCmd == proto::download::kDataOffline.cmd))
        CommonFunc::outputLog_Info(QStringLiteral("RecvProcess_FileDownload::processRecvedDownloadFilePackage"));
    if (!parsed || !m_downloadTable)
        return;
    const QByteArray body = dataChunk ? QByteArray()
                                      : package.mid(RecvPackageHead_c::kSize, static_cast<int>(length) - RecvPackageHead_c::kSize);

    auto refused = [&] {
        FileDownloadMsg_c msg = m_downloadTable->getMsgBySn(sn);
        if (msg.localId != -1)
            failRecord(msg, state);
    };

    switch (head.nCmd) {
    case proto::download::kFileAsk.cmd:
        if (state == proto::state::kFileAskOk) {
            onFileAsk(sn, body, farmid, 0);
        } else if (state == proto::state::kFileAskCleaned) {
            const FileDownloadMsg_c msg = m_downloadTable->getMsgBySn(sn);
            if (msg.localId != -1)
                m_downloadTable->deleteMsg(msg.localId);
            showCleaned(tr("文件"), msg.filename);
        } else {
            refused();
        }
        break;
    case proto::download::kFileAskOffline.cmd:
        if (state == proto::state::kFileAskOkOffline)
            onFileAsk(sn, body, farmid, 1);
        else
            refused();
        break;
    case proto::download::kFolderAsk.cmd:
        if (state == proto::state::kFolderAskOk) {
            onFolderAsk(sn, body, farmid, 0);
        } else if (state == proto::state::kFolderAskCleaned) {
            const FileDownloadMsg_c msg = m_downloadTable->getMsgBySn(sn);
            if (msg.localId != -1)
                m_downloadTable->deleteMsg(msg.localId);
            showCleaned(tr("文件夹"), msg.filename);
        } else {
            refused();
        }
        break;
    case proto::download::kFolderAskOffline.cmd:
        if (state == proto::state::kFolderAskOkOffline)
            onFolderAsk(sn, body, farmid, 1);
        else
            refused();
        break;
    case proto::download::kData.cmd:
    case proto::download::kDataOffline.cmd: {
        const int onoroff = head.nCmd == proto::download::kData.cmd ? 0 : 1;
        if (state == proto::state::kDataChunk || state == proto::state::kDataChunkOffline) {
            onDataChunk(sn, package, length, farmid, onoroff);
        } else if (state == proto::state::kDataFinished || state == proto::state::kDataFinishedOffline) {
            const QJsonObject o = QJsonDocument::fromJson(body).object();
            qint64 fileId = -1;
            if (replyfield::readInt64(o, "fileId", fileId) && isRunningRequest(fileId, onoroff, farmid, sn)) {
                // Behind the chunks before it, where they are taken.
                const std::shared_ptr<DownloadRoute> route = routeOf(fileId, onoroff, farmid);
                if (!route || !route->ended())
                    emit signalRecvFileDownloadData(fileId, onoroff, farmid, QByteArray(), 1, 0);
            }
        } else {
            onTransferFailed(sn, state, body, farmid, onoroff, head.nCmd == proto::download::kData.cmd && state == proto::state::kDataGone);
        }
        break;
    }
    default:
        break;
    }
}

void RecvProcess_FileDownload::onFileAsk(int sn, const QByteArray &body, int farmid, int onoroff)
{
    const QJsonObject o = QJsonDocument::fromJson(body).object();
    const qint64 fileId = replyfield::int64Of(o, "fileId", -1);
    const qint64 size = replyfield::int64Of(o, "size", 0);
    const QString hash = o.value(QStringLiteral("hash")).toString();
    FileDownloadMsg_c msg = m_downloadTable->getMsgByFileId(fileId, onoroff, farmid);
    if (msg.localId == -1)
        return;
    // Only the answer to the ask this client sent, for a record that still waits for it: an
    // unsolicited go-ahead (a paused download, another ask's number) starts nothing.
    if (msg.status != DOWNLOAD_RECEIVING || msg.sn != sn) {
        CommonFunc::outputLog_Info(QStringLiteral("下载询问回复与记录不符，丢弃 fileid=%1 sn=%2 记录sn=%3 状态=%4")
                                       .arg(fileId).arg(sn).arg(msg.sn).arg(msg.status));
        return;
    }
    msg.filesize = size;
    msg.setHash(hash.toUtf8());
    msg.farmId = farmid;
    m_downloadTable->updateMsg(msg.localId, msg);

    // Room for what is still to come: the kept temporary data is not fetched again.
    const quint64 free = DownloadPaths::freeSpaceFor(msg.localpath);
    const qint64 already = CommonFunc::getFileSize(DownloadPaths::tempPath(msg.localpath));
    CommonFunc::outputLog_Info(QStringLiteral("空间计算，文件id=") + QString::number(fileId) + QStringLiteral("文件总大小=")
                               + QString::number(size) + QStringLiteral("文件已经下载=") + QString::number(already)
                               + QStringLiteral("磁盘剩余空间=") + QString::number(free));
    if (size - already >= static_cast<qint64>(qMin<quint64>(free, quint64(std::numeric_limits<qint64>::max())))) {
        CommonFunc::outputLog_Info(QStringLiteral("空间不足"));
        // It waits in its own error for room (the scheduler releases it when the volume has room,
        // or a new download folder does), and the next download goes on meanwhile.
        failRecord(msg, FileDownloadTable::kErrorNoRoom);
        emit signalDownlaodLocalSpaceNotEnough(msg.localId);
        emit signalStartNextDownload();
        return;
    }
    const int threadState = m_downloadTable->getRecvThreadState(fileId, onoroff, farmid);
    if (threadState == RECV_THREAD_REGISTERED || threadState == RECV_THREAD_RUNNING) {
        emit signalRecvFileAsk(msg.localId);   // its thread is already there
        return;
    }
    startThread(msg, farmid);
    emit signalRecvFileAsk(msg.localId);
}

void RecvProcess_FileDownload::onFolderAsk(int sn, const QByteArray &body, int farmid, int onoroff)
{
    Q_UNUSED(onoroff)
    const FileDownloadMsg_c folder = m_downloadTable->getMsgBySn(sn);
    if (folder.localId == -1)
        return;
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (!doc.isArray())
        return;
    QList<FileDownloadMsg_c> files;
    for (const QJsonValue &value : doc.array()) {
        const QJsonObject o = value.toObject();
        FileDownloadMsg_c msg;
        // An entry that names no file (its id no whole number from 0) is never asked for under
        // another id, nor as -1.
        if (!RecordJson::readOwnId(o, RecordJson::k("fileId"), msg.id, QStringLiteral("文件夹下载条目")))
            continue;
        const QString serverPath = o.value(QStringLiteral("path")).toString();
        const QString relative = DownloadPaths::sanitizeServerPath(serverPath);
        const QString local = DownloadPaths::mapFolderEntry(folder.localpath, relative);
        msg.setHash(o.value(QStringLiteral("hash")).toString().toUtf8());
        msg.filesize = replyfield::int64Of(o, "size", 0);
        msg.type = 1;
        msg.username = folder.username;
        msg.createtime = folder.createtime;
        msg.onoroff = folder.onoroff;
        msg.farmId = farmid;
        if (local.isEmpty()) {
            // Never written anywhere: the user sees the entry as an error inside the folder.
            CommonFunc::outputLog_Info(QStringLiteral("下载路径无效，跳过：") + QString(serverPath).replace(QChar(0), QLatin1Char('?')));
            QString raw = serverPath;
            raw.replace(QChar(0), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('/'));
            QString shown = raw.section(QLatin1Char('/'), -1);
            if (!platform::isSafeServerSegment(shown.toStdString()))
                shown = QString::number(msg.id);
            msg.filename = shown;
            msg.localpath = QDir::cleanPath(folder.localpath + QLatin1Char('/') + shown) + QStringLiteral(".refused-")
                            + QString::number(msg.id);
            msg.status = DOWNLOAD_FAILED;
            msg.error = UnsafePath;
            files.append(msg);
            continue;
        }
        msg.filename = relative.mid(relative.lastIndexOf(QLatin1Char('/')) + 1);
        msg.localpath = local;
        files.append(msg);
    }
    m_downloadTable->addMsgList(files);
    m_downloadTable->deleteMsg(folder.localId);
}

bool RecvProcess_FileDownload::isRunningRequest(qint64 fileId, int onoroff, int farmid, int sn)
{
    const FileDownloadMsg_c msg = m_downloadTable->getMsgByFileId(fileId, onoroff, farmid);
    if (msg.localId != -1 && msg.status == DOWNLOAD_RECEIVING && msg.sn == sn
        && m_downloadTable->getRecvThreadState(fileId, onoroff, farmid) == RECV_THREAD_RUNNING)
        return true;
    dropForeign(fileId, sn, msg.sn, onoroff);
    return false;
}

void RecvProcess_FileDownload::dropForeign(qint64 fileId, int sn, int expectedSn, int onoroff)
{
    // Metered: a farm that streams on for an old request, or floods, would otherwise fill the log.
    if (metered(m_unaskedLog, onoroff))
        CommonFunc::outputLog_Info(QStringLiteral("收到未请求的下载数据，丢弃 fileid=%1 sn=%2 请求sn=%3").arg(fileId).arg(sn).arg(expectedSn));
}

void RecvProcess_FileDownload::onDataChunk(int sn, const QByteArray &package, qint64 length, int farmid, int onoroff)
{
    if (length < 44 || package.size() < 44)
        return;
    const qint64 fileId = qFromBigEndian<qint64>(package.constData() + 36);
    // The link waits for the verdict on each chunk of a route it hands here before it takes the
    // next ones itself: every such chunk gets one.
    const std::shared_ptr<DownloadRoute> route = routeOf(fileId, onoroff, farmid);
    const FileDownloadMsg_c msg = m_downloadTable->getMsgByFileId(fileId, onoroff, farmid);
    // Only data for the request this client sent last for a record that waits for it: chunks of
    // another request (an older one, or none) are dropped and the transfer under way goes on.
    if (msg.localId == -1 || msg.status != DOWNLOAD_RECEIVING || msg.sn != sn) {
        dropForeign(fileId, sn, msg.sn, onoroff);
        if (route)
            route->dropped(package);
        answered();
        return;
    }
    const int threadState = m_downloadTable->getRecvThreadState(fileId, onoroff, farmid);
    if (threadState == RECV_THREAD_RUNNING) {
        const QByteArray frame = length < package.size() ? package.left(static_cast<int>(length)) : package;
        // Taken on the link's thread, in order; the chunks of this request after it go there
        // straight from the link.
        answered();
        if (route && route->taken(frame, sn))
            return;
        // The file's size before this chunk, as before; by time, not per chunk.
        m_completeSize.update(m_downloadTable, fileId, onoroff, farmid);
        // The frame itself goes on (no copy): the link counts it as held until the writer is done.
        emit signalRecvFileDownloadData(fileId, onoroff, farmid, frame, 0, RecvPackageHead_c::kSize);
        return;
    }
    if (route)
        route->dropped(package);
    answered();
    if (threadState == RECV_THREAD_NONE)
        startThread(msg, farmid);   // the chunk is dropped; the new thread asks from the kept size
}

std::shared_ptr<DownloadRoute> RecvProcess_FileDownload::routeOf(qint64 fileid, int onoroff, int farmid) const
{
    // A route is open while its thread runs: closed when the thread is told to stop.
    const auto it = m_routes.find(farmid);
    return it == m_routes.end() ? nullptr : it->second->find(fileid, onoroff);
}

void RecvProcess_FileDownload::onTransferFailed(int sn, int state, const QByteArray &body, int farmid, int onoroff, bool cleaned)
{
    const QJsonObject o = QJsonDocument::fromJson(body).object();
    const qint64 fileId = replyfield::int64Of(o, "fileId", -1);
    const FileDownloadMsg_c msg = m_downloadTable->getMsgByFileId(fileId, onoroff, farmid);
    if (msg.localId == -1)
        return;
    // A failure only ends a transfer that is under way, and only as the answer to its request:
    // a lone frame fails nothing else.
    const int threadState = m_downloadTable->getRecvThreadState(fileId, onoroff, farmid);
    if (msg.status != DOWNLOAD_RECEIVING || msg.sn != sn || (threadState != RECV_THREAD_REGISTERED && threadState != RECV_THREAD_RUNNING)) {
        CommonFunc::outputLog_Info(QStringLiteral("下载失败回复没有对应的下载，丢弃 fileid=%1 状态=%2 sn=%3 请求sn=%4")
                                       .arg(fileId).arg(state).arg(sn).arg(msg.sn));
        return;
    }
    stopThread(fileId, onoroff, farmid);
    if (cleaned) {   // the farm no longer has the file: nothing to resume
        QFile::remove(DownloadPaths::tempPath(msg.localpath));
        m_downloadTable->deleteMsg(msg.localId);
        showCleaned(tr("文件"), msg.filename);
        return;
    }
    // The data received so far stays for the resume.
    failRecord(msg, state);
    m_downloadTable->setCompleteSizeFromTempFile(fileId, onoroff, farmid);
}

void RecvProcess_FileDownload::showCleaned(const QString &prefix, const QString &filename)
{
    emit signalDialogShowMessage1(tr("下载"), prefix + filename + tr("已经被清理，下载失败！"), tr("知道了"), -1);
}

void RecvProcess_FileDownload::failRecord(FileDownloadMsg_c msg, int error)
{
    msg.status = DOWNLOAD_FAILED;
    msg.error = error;
    m_downloadTable->updateMsg(msg.localId, msg);
}

// --- threads ------------------------------------------------------------------------------------

void RecvProcess_FileDownload::startThread(const FileDownloadMsg_c &msg, int farmid)
{
    RecvThreadState_c entry;
    entry.fileId = msg.id;
    entry.onoroff = msg.onoroff;
    entry.state = RECV_THREAD_REGISTERED;
    entry.farmId = farmid;
    m_downloadTable->addRecvThreadState(entry);
    // The farm's download link takes the chunks of this file to its worker itself.
    std::shared_ptr<DownloadRoute> route;
    const auto routes = m_routes.find(farmid);
    if (routes != m_routes.end()) {
        route = std::make_shared<DownloadRoute>(msg.id, msg.onoroff);
        routes->second->add(route);
    }
    // The announced size bounds what the worker takes (known once an ask was accepted).
    auto *thread = new RecvFileThread(msg.id, msg.onoroff, farmid, m_downloadTable, msg.localpath, this,
                                      msg.status == DOWNLOAD_RECEIVING ? msg.filesize : -1, std::move(route));
    m_threads.append(thread);
    thread->start();
    if (!m_logTimer->isActive())
        m_logTimer->start();   // its chunk lines' counts are said while it runs and after
    qDebug() << "init is do";
}

void RecvProcess_FileDownload::stopThread(qint64 fileid, int onoroff, int farmid)
{
    emit signalDeleteFileDownloadThread(fileid, onoroff, farmid);
    m_downloadTable->setRecvThreadState(fileid, onoroff, farmid, RECV_THREAD_ENDED);
}

void RecvProcess_FileDownload::slotRecvFileThreadIsReady(qlonglong fileid, int onoroff, int farmid)
{
    CommonFunc::outputLog_Info(QStringLiteral("RecvProcess_FileDownload::slotRecvFileThreadIsReady"));
    emit signalSendDownloadRequestFile(fileid, onoroff, farmid);
}

void RecvProcess_FileDownload::slotSendDownloadRequestFile(qlonglong fileid, int onoroff, int farmid)
{
    CommonFunc::outputLog_Info(QStringLiteral("RecvProcess_FileDownload::slotSendDownloadRequestFile"));
    CommonFunc::outputLog_Info(QStringLiteral("下载同步信息 fileid=") + QString::number(fileid) + QStringLiteral(" onoroff=")
                               + QString::number(onoroff));
    emit signalSendDownloadRequestFile(fileid, onoroff, farmid);
}

void RecvProcess_FileDownload::slotDownloadComplete(qlonglong fileid, int farmid, int onoroff, QByteArray sha1)
{
    if (!m_downloadTable)
        return;
    FileDownloadMsg_c msg = m_downloadTable->getMsgByFileId(fileid, onoroff, farmid);
    if (msg.localId == -1)
        return;
    m_completeSize.reset();
    m_downloadTable->setCompleteSizeFromTempFile(fileid, onoroff, farmid);   // all of it is there now
    m_downloadTable->changeMsgState(msg.localId, DOWNLOAD_AWAITING_HASH);
    emit signalStartNextDownload();
    stopThread(fileid, onoroff, farmid);
    if (!sha1.isEmpty()) {
        msg.setHash(sha1);
        slotGetFileHash_CheckDownloadSuccess(msg);
        return;
    }
    auto *hash = new GetFileHashThread(msg, this);
    connect(hash, QOverload<FileDownloadMsg_c>::of(&GetFileHashThread::signalGetFileHash), this,
            &RecvProcess_FileDownload::slotGetFileHash_CheckDownloadSuccess);
    connect(hash, &GetFileHashThread::finished, hash, &QObject::deleteLater);
    hash->start();
}

bool RecvProcess_FileDownload::CheckDownloadSuccess(const QByteArray &local, const QByteArray &given)
{
    CommonFunc::outputLog_Info(QStringLiteral("RecvProcess_FileDownload::CheckDownloadSuccess"));
    const bool same = FileHasher::sameHash(local, given);   // hex digits in either letter case
    if (!same)
        CommonFunc::outputLog_Info(QStringLiteral("本地hash：") + transferHashText(local) + QStringLiteral(" 给我的hash：")
                                   + transferHashText(given));
    return same;
}

void RecvProcess_FileDownload::slotGetFileHash_CheckDownloadSuccess(FileDownloadMsg_c msg)
{
    CommonFunc::outputLog_Info(QStringLiteral("RecvProcess_FileDownload::slotGetFileHash_CheckDownloadSuccess"));
    FileDownloadMsg_c record = m_downloadTable->getMsgByFileId(msg.id, msg.onoroff, msg.farmId);
    if (record.filename.isEmpty())
        return;   // gone meanwhile: the temporary file stays
    const QString finalPath = record.localpath;
    const QString temp = DownloadPaths::tempPath(finalPath);
    if (msg.hashText().isEmpty()) {   // the temporary file could not be read: no verdict
        CommonFunc::outputLog_Info(QStringLiteral("下载文件无法读取，hash检测失败：") + temp);
        failRecord(record, LocalFileFailed);
        return;
    }
    if (CheckDownloadSuccess(msg.hash, record.hash)) {
        qDebug() << "下载成功！";
        if (QFileInfo::exists(finalPath))
            QFile::remove(finalPath);
        const bool renamed = QFile::rename(temp, finalPath);
        CommonFunc::outputLog_Info(tr("下载完毕，修改文件名%1 为 %2 %3").arg(temp, finalPath, renamed ? tr("成功") : tr("失败")));
        if (!renamed) {   // not complete: the checked data stays under its temporary name
            failRecord(record, RenameFailed);
            return;
        }
        record.completetime = transferTimeNow();
        record.status = DOWNLOAD_COMPLETE;
        if (!m_downloadTable->updateMsg(record.localId, record)) {
            // Nothing is reported done that the queue does not hold as done.
            CommonFunc::outputLog_Info(QStringLiteral("下载完成但无法写入下载列表（数据文件夹只读或已满），不报告完成 fileid=")
                                       + QString::number(record.id) + QStringLiteral(" ") + finalPath);
            record.completetime.clear();
            failRecord(record, NotStored);
            return;
        }
        emit signalDownloadSuccess(record.id, record.onoroff, record.farmId);
        return;
    }
    if (QFileInfo::exists(temp)) {
        // The newest bad data replaces an older one, so that the next attempt starts afresh.
        const QString error = DownloadPaths::errorPath(finalPath);
        if (QFileInfo::exists(error))
            QFile::remove(error);
        if (!QFile::rename(temp, error))
            QFile::remove(temp);
    }
    failRecord(record, HashMismatch);
    CommonFunc::outputLog_Info(QStringLiteral("下载失败！hash检测 fileid=") + QString::number(record.id) + QStringLiteral(" ") + finalPath);
}

void RecvProcess_FileDownload::slotDownloadSuspend(int nID)
{
    CommonFunc::outputLog_Info(QStringLiteral("RecvProcess_FileDownload::slotDownloadSuspend"));
    const FileDownloadMsg_c msg = m_downloadTable->getMsg(nID);
    if (msg.localId == -1)
        return;
    stopThread(msg.id, msg.onoroff, msg.farmId);
    m_downloadTable->deleteMsgAfterSuspend(nID);
}

void RecvProcess_FileDownload::stopThreads(int farmid, bool allFarms)
{
    for (const QPointer<RecvFileThread> &t : QList<QPointer<RecvFileThread>>(m_threads)) {
        if (!t || (!allFarms && t->farmId() != farmid))
            continue;
        const int state = m_downloadTable->getRecvThreadState(t->fileId(), t->onoroff(), t->farmId());
        if (state != RECV_THREAD_REGISTERED && state != RECV_THREAD_RUNNING)
            continue;
        stopThread(t->fileId(), t->onoroff(), t->farmId());
        QString line = QStringLiteral("销毁下载线程 fileid=") + QString::number(t->fileId()) + QStringLiteral(" onoroff=")
                       + QString::number(t->onoroff());
        if (!allFarms)
            line += QStringLiteral(" farmid=") + QString::number(t->farmId());
        CommonFunc::outputLog_Info(line);
    }
}

void RecvProcess_FileDownload::slotOfflineSet_farm(int farmid)
{
    stopThreads(farmid, false);
}

void RecvProcess_FileDownload::slotOfflineSet_business()
{
    slotDeleteCurrentRecvFileThread();
}

void RecvProcess_FileDownload::slotDeleteCurrentRecvFileThread()
{
    CommonFunc::outputLog_Info(QStringLiteral("RecvProcess_FileDownload::slotDeleteCurrentRecvFileThread"));
    stopThreads(-1, true);
}

void RecvProcess_FileDownload::slotRecvFileThreadIsReadyToBeDeleted(RecvFileThread *thread)
{
    CommonFunc::outputLog_Info(QStringLiteral("RecvProcess_FileDownload slotRecvFileThreadIsReadyToBeDeleted") + QStringLiteral("  thread=")
                               + QString::number(reinterpret_cast<quintptr>(thread)));
    if (!thread)
        return;
    m_threads.removeAll(thread);
    m_threads.removeAll(QPointer<RecvFileThread>());
    thread->exit(0);
    if (thread->isFinished())
        thread->deleteLater();
    else
        connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    CommonFunc::outputLog_Info(QStringLiteral("Delete Complete"));
}

void RecvProcess_FileDownload::slotRecvOneFileError(qlonglong fileid, int onoroff, int farmid, int nType)
{
    CommonFunc::outputLog_Info(QStringLiteral("下载线程出错 fileid=") + QString::number(fileid) + QStringLiteral(" type=")
                               + QString::number(nType));
    if (nType == RecvOneFile::FolderFailed)
        return;   // the first chunk that cannot be written reports the failure
    const FileDownloadMsg_c msg = m_downloadTable->getMsgByFileId(fileid, onoroff, farmid);
    stopThread(fileid, onoroff, farmid);
    if (msg.localId == -1)
        return;
    if (nType == RecvOneFile::WriteFailed)
        failRecord(msg, LocalFileFailed);
    else if (nType == RecvOneFile::Overrun)
        failRecord(msg, DataOverrun);   // the file stops there; the data up to it stays
    // A chunk at a wrong offset leaves the record downloading: asked again, it resumes from the
    // end of the kept data, the last good offset.
    // A stall leaves the record downloading: the scheduler asks again and resumes from the kept data.
}
