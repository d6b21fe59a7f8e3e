// The project file upload's queue:
//
//   picked paths --> [queue] --take--> file:   1105 (override 0, isfile 1)
//                      ^                folder: scan thread --result--> 1105 (override 0, isfile 0)
//                      |                nothing to ask (".ms", missing, empty folder): take again
//                      |
//   110500 (ids) ------+  records into the upload table, tray message
//   110505 (exists) --> question --skip--> take
//                                --replace--> 1105 again with override 1, refresh after the period
//   other 1105 state, an unusable 110505 or no answer in time --> logged, take
//
// The dialog is hidden once the queue is empty. Several entries may be in flight at once: each
// answer names its own files.
#include "CtrlUploadProjectFile.h"
#include "ControllerMaker.h"

#include "BoundedWait.h"
#include "CommonFunc.h"
#include "FileUploadTable.h"
#include "GetFilesFromFolderThread.h"
#include "Protocol.h"
#include "ReplyReader.h"
#include "TablesProcess.h"

#include <QDebug>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

namespace {

constexpr qint64 kMissingFileSize = 10000;
const QLatin1String kUrlPrefix("file:///");

// A path picked as an address: "file:///C:/work/a.max" names C:/work/a.max, and on this system
// "file:///home/u/a.max" names /home/u/a.max (dropping the prefix whole would make it relative).
QString localPathOf(const QString &picked)
{
    if (!picked.startsWith(kUrlPrefix))
        return picked;
    const QString rest = picked.mid(kUrlPrefix.size());
    const bool drive = rest.size() >= 2 && rest.at(0).isLetter() && rest.at(1) == QLatin1Char(':');
    return drive ? rest : QLatin1Char('/') + rest;
}

QString afterLastSlash(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

bool isMaxScript(const QString &fileName)
{
    return fileName.endsWith(QLatin1String(".ms"));
}

} // namespace

CtrlUploadProjectFile::CtrlUploadProjectFile(QObject *parent)
    : QObject(parent)
{
    registerUploadInfoMetaTypes();
    m_refreshTimer.setSingleShot(true);
    m_refreshTimer.setInterval(kRefreshPeriodMs);
    connect(&m_refreshTimer, &QTimer::timeout, this, &CtrlUploadProjectFile::slotTimeOut_updateSkyDriveOffline);
    m_answerTimer.setSingleShot(true);
    m_answerTimer.setInterval(kAnswerTimeoutMs);
    connect(&m_answerTimer, &QTimer::timeout, this, &CtrlUploadProjectFile::onNoAnswer);
}

// Scans still running are asked to stop at once and waited for within one bound; one stuck on a
// stalled share past it is left to end by itself rather than end the client.
CtrlUploadProjectFile::~CtrlUploadProjectFile()
{
    const QList<GetFilesFromFolderThread *> scans = findChildren<GetFilesFromFolderThread *>(QString(), Qt::FindDirectChildrenOnly);
    for (GetFilesFromFolderThread *scan : scans)
        scan->requestAbort();
    const QDeadlineTimer deadline{qint64(WorkerThreadBase::stopBoundMs())};
    for (GetFilesFromFolderThread *scan : scans)
        JobThread::stopOrLeave(scan, unsigned(msLeft(deadline)));
}

void CtrlUploadProjectFile::setTable(TablesProcess *ptable)
{
    m_pTablesProcess = ptable;
    m_pUploadTable = ptable ? ptable->getFileUploadTable() : nullptr;
}

QString CtrlUploadProjectFile::relativeUploadPath(const QString &folder, const QString &fileName, const QString &projectNum)
{
    const QString whole = folder + QLatin1Char('/') + fileName;
    const QString input = projectNum + QStringLiteral("/input/");
    if (whole.startsWith(input))
        return whole.mid(input.size());
    const QString project = projectNum + QLatin1Char('/');
    if (whole.startsWith(project))
        return whole.mid(project.size());
    return whole;
}

// ---- queue -----------------------------------------------------------------------------------

void CtrlUploadProjectFile::slotUploadProjectFile(QStringList fileLocalPathList, QString strUploadPath, QString strProjectNum)
{
    for (const QString &path : fileLocalPathList)
        m_queue.append(uploadInfo_c{path, strUploadPath, strProjectNum});
    sendUploadFiles();
}

void CtrlUploadProjectFile::sendUploadFiles()
{
    while (!m_queue.isEmpty()) {
        if (sendEntry(m_queue.takeFirst()))
            break;
    }
    if (m_queue.isEmpty())
        emit signalHideDlg();
}

bool CtrlUploadProjectFile::sendEntry(const uploadInfo_c &entry)
{
    const QString local = localPathOf(entry.localPath);
    const QFileInfo info(local);
    if (info.isFile()) {
        const FileUploadMsg_c record = questionRecord(local, entry.uploadDir, entry.carried);
        if (isMaxScript(record.filename)) {
            CommonFunc::outputLog_Info(QStringLiteral("脚本文件不上传：") + local);
            return false;
        }
        send({record}, entry.uploadDir, 0, 1);
        return true;
    }
    if (info.isDir()) {
        startFolderScan(local, entry.uploadDir, entry.carried);
        return true;
    }
    CommonFunc::outputLog_Info(QStringLiteral("上传路径既不是文件也不是文件夹，已跳过：") + local);
    return false;
}

void CtrlUploadProjectFile::startFolderScan(const QString &localPath, const QString &uploadPath, const QString &projectNum)
{
    // A child: a scan still running when the controller goes is stopped within the bound, or left.
    auto *scan = new GetFilesFromFolderThread(localPath, uploadPath, projectNum, this);
    connect(scan, &GetFilesFromFolderThread::signalUploadProjectFiles, this, &CtrlUploadProjectFile::slotGetUploadFiles,
            Qt::QueuedConnection);
    connect(scan, &GetFilesFromFolderThread::signalLinksLeftOut, this, &CtrlUploadProjectFile::slotLinksLeftOut,
            Qt::QueuedConnection);
    connect(scan, &QThread::finished, scan, &QObject::deleteLater);
    scan->start(QThread::InheritPriority);
}

void CtrlUploadProjectFile::slotGetUploadFiles(QString uploaddir, QList<uploadInfo_c> list)
{
    QList<FileUploadMsg_c> records;
    for (const uploadInfo_c &found : qAsConst(list)) {
        const QString local = localPathOf(found.localPath);
        if (!QFileInfo(local).isFile())
            continue;
        const FileUploadMsg_c record = questionRecord(local, found.uploadDir, found.carried);
        if (!isMaxScript(record.filename))
            records.append(record);
    }
    if (records.isEmpty()) {
        CommonFunc::outputLog_Info(QStringLiteral("文件夹中没有可上传的文件：") + uploaddir);
        sendUploadFiles();
        return;
    }
    send(records, uploaddir, 0, 0);
}

void CtrlUploadProjectFile::slotLinksLeftOut(QString uploaddir, QStringList links)
{
    // A long list would outgrow the message: the first few and the count of the rest.
    constexpr int kShown = 10;
    QStringList shown = links.mid(0, kShown);
    if (links.size() > kShown)
        shown << tr("……还有%1个").arg(links.size() - kShown);
    CommonFunc::outputLog_Info(QStringLiteral("链接指向所选文件夹之外，未上传：") + links.join(QStringLiteral(", ")));
    emit signalDialogShowMessage1(tr("提示"),
                                  tr("以下链接指向所选文件夹之外的文件，未上传到%1：").arg(uploaddir) + QStringLiteral("\n")
                                      + shown.join(QStringLiteral("\n")),
                                  tr("知道了"), -1);
}

FileUploadMsg_c CtrlUploadProjectFile::questionRecord(const QString &localPath, const QString &folder, const QString &projectNum) const
{
    FileUploadMsg_c msg;
    msg.username = m_strUserName;
    msg.status = UPLOAD_WAITING;
    msg.hash = emptyTransferHash();
    msg.filename = afterLastSlash(localPath);
    msg.localpath = localPath;
    msg.uploadpath = relativeUploadPath(folder, msg.filename, projectNum);
    msg.projectnum = projectNum;
    msg.numtype = 1;
    msg.filesize = QFileInfo(localPath).size();
    stampUploadSource(msg, localPath);
    msg.createtime = transferTimeNow();
    msg.uploadFileId = -1;
    msg.farmId = -1;
    msg.error = 0;
    return msg;
}

void CtrlUploadProjectFile::send(const QList<FileUploadMsg_c> &records, const QString &uploaddir, int override, int isfile)
{
    for (const FileUploadMsg_c &record : records)
        m_offered.insert(record.localpath);
    m_answerTimer.start();
    emit signalSendUploadFileInfo(records, uploaddir, override, isfile);
}

void CtrlUploadProjectFile::onNoAnswer()
{
    // The files stay offered: a late answer still adds them.
    CommonFunc::outputLog_Info(QStringLiteral("询问uploadid无应答，继续下一项"));
    sendUploadFiles();
}

// ---- replies ---------------------------------------------------------------------------------

void CtrlUploadProjectFile::slotRecvData(QByteArray data, int farmid)
{
    const Reply_c reply = readReply(data);
    if (!reply.ok || reply.cmd() != proto::upload::kAskUploadIdOffline.cmd)
        return;
    m_answerTimer.stop();
    switch (reply.state()) {
    case proto::state::kUploadIdsGivenOffline: onIdsGiven(reply.json.array, farmid); break;
    case proto::state::kUploadOnDiskOffline: onAlreadyThere(reply); break;
    default:
        // The server turned the entry down: it is over, the rest of the queue goes on.
        CommonFunc::outputLog_Info(QStringLiteral("询问uploadid失败，状态%1").arg(reply.state()));
        sendUploadFiles();
        break;
    }
}

QList<FileUploadMsg_c> CtrlUploadProjectFile::ownRecords(const QJsonArray &rows, const char *answer) const
{
    QList<FileUploadMsg_c> out;
    for (const QJsonValue &row : rows) {
        FileUploadMsg_c msg;
        msg.readJson(row.toObject());
        if (!m_offered.contains(msg.localpath)) {
            qWarning().noquote() << QStringLiteral("%1: a file this client did not offer is refused: %2")
                                        .arg(QLatin1String(answer), msg.localpath);
            continue;
        }
        out.append(msg);
    }
    return out;
}

void CtrlUploadProjectFile::onIdsGiven(const QJsonArray &rows, int farmid)
{
    QList<FileUploadMsg_c> records = ownRecords(rows, "110500");
    for (FileUploadMsg_c &msg : records) {
        m_offered.remove(msg.localpath);
        msg.numtype = 1;
        msg.farmId = farmid;
        const QFileInfo info(msg.localpath);
        if (info.isFile()) {
            msg.status = UPLOAD_WAITING;
            stampUploadSource(msg, msg.localpath);   // what is queued: its turn compares the file with this
        } else {
            msg.status = UPLOAD_FAILED;
            msg.filesize = kMissingFileSize;
        }
        msg.filename = afterLastSlash(msg.localpath);
        msg.username = m_strUserName;
    }
    if (m_pUploadTable && !records.isEmpty()) {
        if (records.size() == 1)
            m_pUploadTable->addMsg(records.first());
        else
            m_pUploadTable->addMsgList(records);
    }
    sendUploadFiles();
    emit signalshowTrayMsg(proto::state::kUploadIdsGivenOffline);
}

void CtrlUploadProjectFile::onAlreadyThere(const Reply_c &reply)
{
    const QJsonArray &rows = reply.json.array;
    if (!reply.json.isArray || rows.isEmpty()) {
        // Nothing to ask the user about: the entry is over.
        CommonFunc::outputLog_Info(QStringLiteral("询问uploadid失败，状态110505无文件"));
        sendUploadFiles();
        return;
    }
    const QJsonObject first = rows.first().toObject();
    const QString uploadDir = replyfield::stringOf(first, "uploadDir");
    const bool isFile = replyfield::stringOf(first, "isFile") == QLatin1String("true");
    const QString local = replyfield::stringOf(first, "fileLocalPath");
    const QString name = afterLastSlash(isFile ? local : uploadDir);
    emit signalShowDialogAskOverride(name, isFile ? 1 : 0, uploadDir, reply.body);
}

void CtrlUploadProjectFile::slotUploadProjectFile_DoOverride(int isFile, QString uploadDir, int override, QByteArray baJson)
{
    if (override == 0) {
        // Skipped: what the disk holds stays, and nothing of this entry is asked again.
        for (const QJsonValue &row : readReplyBody(baJson).array)
            m_offered.remove(replyfield::stringOf(row.toObject(), "fileLocalPath"));
        sendUploadFiles();
        return;
    }
    const ReplyBody_c rows = readReplyBody(baJson);
    if (rows.isArray) {
        const QList<FileUploadMsg_c> records = ownRecords(rows.array, "110505");
        if (!records.isEmpty())
            send(records, uploadDir, 1, isFile);
        else
            sendUploadFiles();   // nothing of ours to ask again: the entry is over
    }
    m_refreshTimer.start();
}

void CtrlUploadProjectFile::slotTimeOut_updateSkyDriveOffline()
{
    emit signalUpdate_OfflineSkyDrive();
    m_refreshTimer.stop();
}

KORVANE_CONTROLLER(CtrlUploadProjectFile)
