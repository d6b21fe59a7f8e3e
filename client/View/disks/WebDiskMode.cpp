// The web disks' mode: the routing of the web-disk and Maya-drive replies and the disks' commands.
#include "WebDiskMode.h"

#include "Dialog.h"
#include "Form.h"
#include "FormProjectDrivers.h"
#include "FormSelectFile.h"
#include "FormSelectFolder.h"
#include "FormUploadProjectFile.h"
#include "FormSkyDrive_offline.h"
#include "MainWindow.h"
#include "ProjectTable.h"
#include "Protocol.h"
#include "SkyDriveTable.h"
#include "WebDiskModeHost.h"

#include <QDateTime>
#include <QDebug>
#include <QJsonArray>
#include <QStringList>

WebDiskMode::WebDiskMode(WebDiskModeHost &host, const WebDiskPages_c &pages, QObject *parent)
    : QObject(parent)
    , m_host(host)
    , m_pages(pages)
{
}

void WebDiskMode::setTables(SkyDriveTable *disk, ProjectTable *projects)
{
    m_disk = disk;
    m_projects = projects;
}

void WebDiskMode::slotRecvSkyDriveData(const QByteArray &data, int farmid)
{
    struct Route_c
    {
        proto::Command_c command;
        void (WebDiskMode::*handler)(const Reply_c &, int);
    };
    // Only the command is compared: the two modules share no command number. The listings,
    // capacity and deletions of the disks reach here too; their controllers answer them.
    static const Route_c routes[] = {
        {proto::webDisk::kParent, &WebDiskMode::onParentPath},
        {proto::webDisk::kRecycleList, &WebDiskMode::onRecycleList},
        {proto::webDisk::kRestore, &WebDiskMode::onRestore},
        {proto::webDisk::kRecycleDelete, &WebDiskMode::onRecycleDelete},
        {proto::mayaDrive::kQuery, &WebDiskMode::onMayaDrives},
        {proto::mayaDrive::kCreate, &WebDiskMode::onMayaDriveCreated},
        {proto::mayaDrive::kDelete, &WebDiskMode::onMayaDriveDeleted},
    };
    // Listings of a hundred thousand entries pass here on the window's thread: only a reply of
    // these commands is read beyond its header.
    const Reply_c head = readReplyHead(data);
    if (!head.ok)
        return;
    for (const Route_c &route : routes) {
        if (route.command.cmd == head.cmd()) {
            (this->*route.handler)(readReply(data), farmid);
            return;
        }
    }
}

// ---- replies --------------------------------------------------------------------------------

namespace {

constexpr int kRecycleListed = 131102;
constexpr int kOverCapacity = 10;
constexpr int kDriveDeleteFailed = 140402;

QString dateOf(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyy-MM-dd"));
}

// "a/b/c/" -> a, b, c; a missing or non-string key gives nothing.
QStringList parts(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isString())
        return {};
    QString text = v.toString();
    if (text.endsWith(QLatin1Char('/')))
        text = text.left(text.lastIndexOf(QLatin1Char('/')));
    return text.split(QLatin1Char('/'), Qt::KeepEmptyParts, Qt::CaseSensitive);
}

} // namespace

void WebDiskMode::notice(const QString &title, const QString &text)
{
    QWidget *parent = m_host.dialogParent();
    auto *form = new Form(parent);
    form->setBtnText(MainWindow::tr("知道了"), QString(), QString());
    form->setText(text);
    Dialog dialog(form, title, parent);
    dialog.execDialog();
}

void WebDiskMode::onParentPath(const Reply_c &reply, int /*farmid*/)
{
    if (reply.state() != proto::state::kWebDiskFound || !reply.json.isObject)
        return;
    const QStringList ids = parts(reply.json.object, "ids");
    const QStringList names = parts(reply.json.object, "path");
    if (ids.size() != names.size()) {
        qDebug().noquote() << QStringLiteral("返回的id和path个数不对应！！");
        return;
    }
    const QString user = m_userName;
    QString path = user;
    for (int i = 0; i < ids.size(); ++i) {
        RecvWebDiskFile_c file;
        file.fileOrDir = 1;
        file.farmID = -1;
        file.restDays = -1;
        file.fileId = ids.at(i).toLongLong();
        path += QLatin1Char('/') + names.at(i);
        file.path = path;
        if (m_disk) {
            m_disk->addPath_Online(path, file.fileId, file.type, -1);
            m_disk->addFile_Online(file);
        }
    }
    const QString folders = names.isEmpty() ? QString() : names.join(QLatin1Char('/')) + QLatin1Char('/');
    emit signalSetPath_OnlineSkyDrive(user + QLatin1Char('/') + folders, -1, QString());
}

void WebDiskMode::onRecycleList(const Reply_c &reply, int /*farmid*/)
{
    if (reply.state() != kRecycleListed)
        return;
    qDebug() << reply.head.i64Value;
    const QString date = dateOf(reply.head.i64Value);
    qDebug().noquote() << QString::fromUtf8(reply.body);
    QList<RecvRecycleList_c> list;
    for (const QJsonValue &v : reply.json.array) {
        RecvRecycleList_c entry;
        if (entry.readJson(v.toObject()))
            list.append(entry);
    }
    if (!m_disk) {
        emit signalRecvData_Recycle(list, date);
        return;
    }
    m_disk->addRecycleList(list);
    emit signalRecvData_Recycle(m_disk->getRecycleList(), date);
}

void WebDiskMode::onRestore(const Reply_c &reply, int farmid)
{
    const qint64 fileId = m_disk ? m_disk->getFileIdFromSn_RestoreRecycle(reply.sn()) : -1;
    if (reply.state() == kOverCapacity)
        notice(MainWindow::tr("提示"), MainWindow::tr("您的线上网盘已经超过容量，回收站中的内容无法被还原。\r\n如有疑问，请联系客服。"));
    // Every result reaches the page, so a batch goes on whatever the answer.
    emit signalRecvRestoreResult_Recycle(reply.state(), farmid, fileId);
}

void WebDiskMode::onRecycleDelete(const Reply_c &reply, int farmid)
{
    // The farm of the link that answered names the entry together with its id.
    emit signalRecvDeleteResult_Recycle(reply.state(), m_disk ? m_disk->getFileIdFromSn_DeleteRecycle(reply.sn()) : -1,
                                        farmid);
}

void WebDiskMode::onMayaDrives(const Reply_c &reply, int farmid)
{
    if (!m_projects || reply.sn() != m_projects->getSn_MayaDrivers() || m_projects->getSn_MayaDrivers() == -1)
        return;
    const QString projectnum = m_projects->getProjectNum_MayaDrivers();
    if (!reply.json.isObject)
        return;
    const QJsonObject o = reply.json.object;
    QList<IdName_c> rows;
    const QJsonValue rowsValue = o.value(QStringLiteral("rows"));
    if (rowsValue.isArray()) {
        for (const QJsonValue &v : rowsValue.toArray()) {
            IdName_c drive;
            if (!drive.readJson(v.toObject()))
                continue;
            rows.append(drive);
            if (m_disk)
                m_disk->addPath_Offline(projectnum + QLatin1Char('/') + drive.name, drive.id, -1, farmid);
        }
    }
    QStringList letters;
    const QJsonValue lettersValue = o.value(QStringLiteral("driveRows"));
    if (lettersValue.isArray()) {
        for (const QJsonValue &v : lettersValue.toArray())
            letters.append(v.toString());
    }
    FormProjectDrivers *page = m_pages.drivers;
    page->setProjectNum(projectnum);
    page->setDriversData(rows, letters);
}

void WebDiskMode::onMayaDriveCreated(const Reply_c &reply, int /*farmid*/)
{
    if (!m_projects || m_projects->getSn_CreateMayaDriver() == -1 || reply.sn() != m_projects->getSn_CreateMayaDriver())
        return;
    emit signalSendRequestMayaDrivers(m_pages.drivers->projectNum());
}

void WebDiskMode::onMayaDriveDeleted(const Reply_c &reply, int /*farmid*/)
{
    if (reply.state() == kDriveDeleteFailed)
        notice(MainWindow::tr("删除"), MainWindow::tr("删除驱动失败"));
    emit signalSendRequestMayaDrivers(m_pages.drivers->projectNum());
}

// ---- commands -------------------------------------------------------------------------------

void WebDiskMode::slotRestore_Recycle(qint64 fileid, int farmid)
{
    if (!m_host.isOnline())
        return;
    emit signalSendSkyDriveRestore_Recycle(fileid, farmid);
}

void WebDiskMode::slotDelete_Recycle(qint64 fileid)
{
    if (!m_host.isOnline())
        return;
    emit signalSendSkyDriveDelete_Recycle(fileid);
}

void WebDiskMode::slotSendSkyDriveRequest_Recycle(const QString &column, const QString &desc)
{
    if (!m_host.isOnline())
        return;
    emit signalSendSkyDriveRequest_Recycle(column, desc);
}

void WebDiskMode::slotJumpToParent_OnlineSkyDrive(qint64 fileid, int fileordir)
{
    if (!m_host.isOnline())
        return;
    emit signalSendSkyDriveGetParent_Online(fileid, fileordir);
}

void WebDiskMode::slotJumpToParent_OfflineSkyDrive(qint64 fileid, int fileordir)
{
    if (!m_host.isOnline())
        return;
    emit signalSendSkyDriveGetParent_Offline(fileid, fileordir);
}

// The pickers of the 3ds Max job form: each opens on the project's root level, modal over the window;
// a choice closes its picker and goes on as the window's signal (nothing receives it yet).
void WebDiskMode::slotGetSelectFileDialog(const QString &projectnum)
{
    m_pages.selectFile->setProjectNum(projectnum);
    m_pages.selectFile->initTree(QString());
    m_host.showCentred(m_pages.selectFileDialog);
}

void WebDiskMode::slotGetSelectFolderDialog(const QString &projectnum)
{
    m_pages.selectFolder->setProjectNum(projectnum);
    m_pages.selectFolder->initTree(QString());
    m_host.showCentred(m_pages.selectFolderDialog);
}

void WebDiskMode::slotCancelSelectFile()
{
    m_pages.selectFileDialog->hide();
}

void WebDiskMode::slotSelectFile_OfflineSkyDrive(qint64 fileid, int fileordir, const QString &path)
{
    qDebug() << "choose id:" << fileid << "fileordir:" << fileordir;
    m_pages.selectFileDialog->hide();
    emit signalGetSelectFileID(fileid, path);
}

void WebDiskMode::slotSelectFolder_OfflineSkyDrive(const QString &fileids, int fileordir)
{
    qDebug() << "choose id:" << fileids << "fileordir:" << fileordir;
    m_pages.selectFolderDialog->hide();
    emit signalGetSelectFolderFileIDs(fileids, fileordir);
}
// The path picker offers the project's folders; nothing on the upload page opens it yet.
void WebDiskMode::slotSelectUploadPath(const QString & /*strProjectNum*/)
{
    m_host.showCentred(m_pages.selectPathDialog);
}

// A picked folder becomes the upload page's folder, so what the page shows is where files go.
void WebDiskMode::slotProjectFileUpload_RecvSelectPath(qint64 /*id*/, int /*fileordir*/, const QString &strPath)
{
    emit signalRecvSelectPath(strPath);
    m_pages.upload->setUploadPath(strPath);
    m_pages.selectPathDialog->hide();
}

void WebDiskMode::slotCancelSelectUploadPath()
{
    m_pages.selectPathDialog->hide();
}

void WebDiskMode::slotUpdate_OfflineSkyDrive()
{
    emit signalUpdateOfflineSkyDrive();
}

void WebDiskMode::slotUpload_offlineSkyDrive(const QString &uploadPath, const RecvProjectList_c &project)
{
    FormUploadProjectFile *page = m_pages.upload;
    page->clearData();
    page->setProjectNum(project.PROJECT_SEQ_ID);
    page->setUploadPath(uploadPath);
    m_host.showCentred(m_pages.uploadDialog);
}
void WebDiskMode::slotCommitJob_offline(const RecvProjectList_c &project, qint64 fileid)
{
    m_host.openProjectJob(project, {fileid}, true);
}

void WebDiskMode::slotCommitJob_multi_offline(const RecvProjectList_c &project, const QList<qint64> &list_fileid)
{
    m_host.openProjectJob(project, list_fileid, false);
}

void WebDiskMode::slotRequestSkyDrive_mayaDrivers(const QString &projectnum, qint64 driverid)
{
    // The drive's folder was registered with its path when the drive list arrived; an unknown id
    // gives an empty path, and the bar then shows the root.
    const QString path = m_disk ? m_disk->getPathById_Offline(driverid).path : QString();
    FormSkyDrive_offline *page = m_pages.projectDisk;
    page->resetAddress();
    page->setProjectInfo(m_projects ? m_projects->getProject(projectnum) : RecvProjectList_c());
    emit signalSetPath_OfflineSkyDrive(path + QLatin1Char('/'));
    m_host.showProjectDiskPage();
}
