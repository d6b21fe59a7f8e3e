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
#include "ProjectMode.h"
#include "ProjectTable.h"
#include "Protocol.h"
#include "SkyDriveTable.h"
#include "ui_MainWindow.h"

#include <QDateTime>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>

// The tables, pages and dialogs are reached through the window at each call and not kept here, so
// a handler tests a table pointer anew before using it.
WebDiskMode::WebDiskMode(MainWindow &window)
    : m_window(window)
{
}

// Reads the header alone, searches the table for its command and hands the fully read reply to the
// one handler found. A reply whose header cannot be read, or whose command is not listed, is
// dropped here without a message.
void WebDiskMode::slotRecvSkyDriveData(const QByteArray &data, int farmid)
{
    // A row pairs a command with the member that answers it, so a new reply needs one more row and
    // a handler of this same signature.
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

constexpr int kFound = 130102;          // parent path found, entry restored
constexpr int kRecycleListed = 131102;
constexpr int kOverCapacity = 10;
constexpr int kDriveDeleteFailed = 140402;

// The day is that of the local time zone, so one instant may give different dates on two machines.
QString dateOf(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyy-MM-dd"));
}

// "a/b/c/" -> a, b, c; a missing or non-string key gives nothing.
QStringList parts(const QJsonObject &o, const char *key)
{
    // A missing key gives no parts, but a key holding an empty text gives one empty part, as
    // split() does when empty parts are kept.
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isString())
        return {};
    QString text = v.toString();
    // Only one closing slash goes. Without this step "a/b/" would split into a, b and an empty
    // third part.
    if (text.endsWith(QLatin1Char('/')))
        text = text.left(text.lastIndexOf(QLatin1Char('/')));
    // Empty parts are kept so that positions hold: "a//c" gives three parts, and the ids and names
    // can still be paired by index.
    return text.split(QLatin1Char('/'), Qt::KeepEmptyParts, Qt::CaseSensitive);
}

} // namespace

// Shows a message box and returns only once it is closed.
void WebDiskMode::notice(const QString &title, const QString &text)
{
    auto *form = new Form(&m_window);
    form->setBtnText(MainWindow::tr("知道了"), QString(), QString());
    form->setText(text);
    // The shell makes the form a child of its own body, so the form goes with this local object at
    // the end of the call.
    Dialog dialog(form, title, &m_window);
    // This runs an event loop of its own, so other replies and timers may be handled before the
    // caller goes on.
    dialog.execDialog();
}

// Rebuilds the chain of folders above an entry and registers each level before the path is
// announced. With user u, ids "5/9/" and path "a/b/", it registers u/a as 5 and u/a/b as 9, then
// sends "u/a/b/".
void WebDiskMode::onParentPath(const Reply_c &reply, int /*farmid*/)
{
    if (reply.state() != kFound || !reply.json.isObject)
        return;
    SkyDriveTable *disk = m_window.m_pSkyDriveTable;
    const QStringList ids = parts(reply.json.object, "ids");
    const QStringList names = parts(reply.json.object, "path");
    // Ids and names are paired by index, so with unequal counts a folder could get another's id;
    // nothing is registered and the path stays as it is. Two missing keys count as equal and lead
    // to the user's root.
    if (ids.size() != names.size()) {
        qDebug().noquote() << QStringLiteral("返回的id和path个数不对应！！");
        return;
    }
    const QString user = m_window.m_userName;
    QString path = user;
    for (int i = 0; i < ids.size(); ++i) {
        RecvWebDiskFile_c file;
        file.fileOrDir = 1;
        file.farmID = -1;
        file.restDays = -1;
        // A part that is not a number becomes id 0.
        file.fileId = ids.at(i).toLongLong();
        // The path grows by one level each turn, so a parent is registered before its children,
        // each under its full path.
        path += QLatin1Char('/') + names.at(i);
        file.path = path;
        // Without the table the levels are not registered, but the path is still announced below.
        if (disk) {
            disk->addPath_Online(path, file.fileId, file.type, -1);
            disk->addFile_Online(file);
        }
    }
    // The inner slash is added only when there are names, so an empty list gives "u/" and not
    // "u//".
    emit m_window.signalSetPath_OnlineSkyDrive(user + QLatin1Char('/') + (names.isEmpty() ? QString() : names.join(QLatin1Char('/')) + QLatin1Char('/')),
                                               -1, QString());
}

// Sends the recycle page a list and a date. With the table present, the parsed entries go into it
// first and the page gets the table's list; without it, the page gets just the entries of this
// reply.
void WebDiskMode::onRecycleList(const Reply_c &reply, int /*farmid*/)
{
    if (reply.state() != kRecycleListed)
        return;
    qDebug() << reply.head.i64Value;
    // The header's 64-bit value is read as milliseconds since the epoch.
    const QString date = dateOf(reply.head.i64Value);
    qDebug().noquote() << QString::fromUtf8(reply.body);
    QList<RecvRecycleList_c> list;
    const QJsonDocument doc = QJsonDocument::fromJson(reply.body);
    // A body that is not a JSON array leaves the list empty, and the page is still told. An
    // element that is not an object is read as an empty one and still adds an entry.
    if (doc.isArray()) {
        for (const QJsonValue &v : doc.array()) {
            RecvRecycleList_c entry;
            entry.readJson(v.toObject());
            list.append(entry);
        }
    }
    SkyDriveTable *disk = m_window.m_pSkyDriveTable;
    if (!disk) {
        emit m_window.signalRecvData_Recycle(list, date);
        return;
    }
    disk->addRecycleList(list);
    emit m_window.signalRecvData_Recycle(disk->getRecycleList(), date);
}

void WebDiskMode::onRestore(const Reply_c &reply, int farmid)
{
    SkyDriveTable *disk = m_window.m_pSkyDriveTable;
    // The entry's id is found from the reply's sequence number, and before the box below opens,
    // since other events may run while it stands. Without the table the id is -1.
    const qint64 fileId = disk ? disk->getFileIdFromSn_RestoreRecycle(reply.sn()) : -1;
    if (reply.state() == kOverCapacity)
        notice(MainWindow::tr("提示"), MainWindow::tr("您的线上网盘已经超过容量，回收站中的内容无法被还原。\r\n如有疑问，请联系客服。"));
    // Every result reaches the page, so a batch goes on whatever the answer.
    emit m_window.signalRecvRestoreResult_Recycle(reply.state(), farmid, fileId);
}

void WebDiskMode::onRecycleDelete(const Reply_c &reply, int farmid)
{
    // The state is passed on as it came, failures included; without the table the id is -1.
    SkyDriveTable *disk = m_window.m_pSkyDriveTable;
    // The farm of the link that answered names the entry together with its id.
    emit m_window.signalRecvDeleteResult_Recycle(reply.state(), disk ? disk->getFileIdFromSn_DeleteRecycle(reply.sn()) : -1,
                                                 farmid);
}

// Fills the drive page from the reply and registers each drive's folder, so that
// slotRequestSkyDrive_mayaDrivers can later find its path by the drive's id.
void WebDiskMode::onMayaDrives(const Reply_c &reply, int farmid)
{
    ProjectTable *projects = m_window.m_pProjectTable;
    // Only the answer to the request the table remembers is taken, so a late answer to an earlier
    // one cannot fill the page. A remembered number of -1 matches nothing, not even a reply that
    // carries -1.
    if (!projects || reply.sn() != projects->getSn_MayaDrivers() || projects->getSn_MayaDrivers() == -1)
        return;
    // The project comes from the remembered request, not from the reply.
    const QString projectnum = projects->getProjectNum_MayaDrivers();
    if (!reply.json.isObject)
        return;
    const QJsonObject o = reply.json.object;
    QList<IdName_c> rows;
    const QJsonValue rowsValue = o.value(QStringLiteral("rows"));
    SkyDriveTable *disk = m_window.m_pSkyDriveTable;
    // A missing or wrongly typed "rows" leaves the list empty, and the page is then given no
    // drives. The same holds for "driveRows" below.
    if (rowsValue.isArray()) {
        for (const QJsonValue &v : rowsValue.toArray()) {
            IdName_c drive;
            drive.readJson(v.toObject());
            rows.append(drive);
            // For project P7, a drive named D with id 12 is registered as "P7/D" under 12,
            // together with the farm that answered.
            if (disk)
                disk->addPath_Offline(projectnum + QLatin1Char('/') + drive.name, drive.id, -1, farmid);
        }
    }
    QStringList letters;
    const QJsonValue lettersValue = o.value(QStringLiteral("driveRows"));
    if (lettersValue.isArray()) {
        for (const QJsonValue &v : lettersValue.toArray())
            letters.append(v.toString());
    }
    FormProjectDrivers *page = m_window.ui->m_widgetProjectDrivers;
    // onMayaDriveCreated and onMayaDriveDeleted read this number back from the page to ask for the
    // list again.
    page->setProjectNum(projectnum);
    page->setDriversData(rows, letters);
}

void WebDiskMode::onMayaDriveCreated(const Reply_c &reply, int /*farmid*/)
{
    ProjectTable *projects = m_window.m_pProjectTable;
    if (!projects || projects->getSn_CreateMayaDriver() == -1 || reply.sn() != projects->getSn_CreateMayaDriver())
        return;
    // The state is not looked at: any answer to the remembered request has the whole list asked
    // for again, so the page shows what the server holds and no row is added by hand.
    emit m_window.signalSendRequestMayaDrivers(m_window.ui->m_widgetProjectDrivers->projectNum());
}

void WebDiskMode::onMayaDriveDeleted(const Reply_c &reply, int /*farmid*/)
{
    // The box is closed before the list is asked for again, which happens after a failure as well
    // as a success.
    if (reply.state() == kDriveDeleteFailed)
        notice(MainWindow::tr("删除"), MainWindow::tr("删除驱动失败"));
    emit m_window.signalSendRequestMayaDrivers(m_window.ui->m_widgetProjectDrivers->projectNum());
}

// ---- commands -------------------------------------------------------------------------------

void WebDiskMode::slotRestore_Recycle(qint64 fileid, int farmid)
{
    // Offline, the command is dropped without a message; the next four commands do the same.
    if (!m_window.isOnline())
        return;
    emit m_window.signalSendSkyDriveRestore_Recycle(fileid, farmid);
}

void WebDiskMode::slotDelete_Recycle(qint64 fileid)
{
    if (!m_window.isOnline())
        return;
    // No farm goes with the id here, unlike a restore; onRecycleDelete adds the farm of the link
    // that answered.
    emit m_window.signalSendSkyDriveDelete_Recycle(fileid);
}

void WebDiskMode::slotSendSkyDriveRequest_Recycle(const QString &column, const QString &desc)
{
    if (!m_window.isOnline())
        return;
    emit m_window.signalSendSkyDriveRequest_Recycle(column, desc);
}

void WebDiskMode::slotJumpToParent_OnlineSkyDrive(qint64 fileid, int fileordir)
{
    if (!m_window.isOnline())
        return;
    emit m_window.signalSendSkyDriveGetParent_Online(fileid, fileordir);
}

void WebDiskMode::slotJumpToParent_OfflineSkyDrive(qint64 fileid, int fileordir)
{
    if (!m_window.isOnline())
        return;
    emit m_window.signalSendSkyDriveGetParent_Offline(fileid, fileordir);
}

// The pickers of the 3ds Max job form: each opens on the project's root level, modal over the window;
// a choice closes its picker and goes on as the window's signal (nothing receives it yet).
void WebDiskMode::slotGetSelectFileDialog(const QString &projectnum)
{
    // The project is set before the tree is started, so the tree is never begun for the project of
    // the last use.
    m_window.m_pFormSelectFile->setProjectNum(projectnum);
    m_window.m_pFormSelectFile->initTree(QString());
    m_window.showCentred(m_window.m_pSelectFileDialog);
}

void WebDiskMode::slotGetSelectFolderDialog(const QString &projectnum)
{
    m_window.m_pFormSelectFolder->setProjectNum(projectnum);
    m_window.m_pFormSelectFolder->initTree(QString());
    m_window.showCentred(m_window.m_pSelectFolderDialog);
}

void WebDiskMode::slotCancelSelectFile()
{
    // The dialog is only hidden, since the next slotGetSelectFileDialog shows the same one again.
    m_window.m_pSelectFileDialog->hide();
}

void WebDiskMode::slotSelectFile_OfflineSkyDrive(qint64 fileid, int fileordir, const QString &path)
{
    qDebug() << "choose id:" << fileid << "fileordir:" << fileordir;
    m_window.m_pSelectFileDialog->hide();
    emit m_window.signalGetSelectFileID(fileid, path);
}

void WebDiskMode::slotSelectFolder_OfflineSkyDrive(const QString &fileids, int fileordir)
{
    qDebug() << "choose id:" << fileids << "fileordir:" << fileordir;
    m_window.m_pSelectFolderDialog->hide();
    emit m_window.signalGetSelectFolderFileIDs(fileids, fileordir);
}
// The path picker offers the project's folders; nothing on the upload page opens it yet.
void WebDiskMode::slotSelectUploadPath(const QString & /*strProjectNum*/)
{
    m_window.showCentred(m_window.m_pSelectPathDialog);
}

// A picked folder becomes the upload page's folder, so what the page shows is where files go.
void WebDiskMode::slotProjectFileUpload_RecvSelectPath(qint64 /*id*/, int /*fileordir*/, const QString &strPath)
{
    // Directly connected receivers run here, while the page still has its earlier folder and the
    // picker is still open.
    emit m_window.signalRecvSelectPath(strPath);
    m_window.m_pFormUploadProjectFile->setUploadPath(strPath);
    m_window.m_pSelectPathDialog->hide();
}

void WebDiskMode::slotCancelSelectUploadPath()
{
    m_window.m_pSelectPathDialog->hide();
}

void WebDiskMode::slotUpdate_OfflineSkyDrive()
{
    emit m_window.signalUpdateOfflineSkyDrive();
}

void WebDiskMode::slotUpload_offlineSkyDrive(const QString &uploadPath, const RecvProjectList_c &project)
{
    FormUploadProjectFile *page = m_window.m_pFormUploadProjectFile;
    // The same page serves each upload, so it is cleared first; the project and folder are set
    // afterwards, or the clearing could take them away.
    page->clearData();
    page->setProjectNum(project.PROJECT_SEQ_ID);
    page->setUploadPath(uploadPath);
    m_window.showCentred(m_window.m_pUploadProjectFileDialog);
}
void WebDiskMode::slotCommitJob_offline(const RecvProjectList_c &project, qint64 fileid)
{
    // Type 1 opens the Maya job window and type 2 the Max one; for other types nothing opens. The
    // Maya window takes a list, so the single id is wrapped in one.
    switch (project.RENDER_TYPE) {
    case 1:
        m_window.m_projectMode->openMayaJobWindow(project, {fileid}, true);
        break;
    case 2:
        m_window.m_projectMode->openMaxJob(project, fileid);
        break;
    default:
        break;
    }
}

void WebDiskMode::slotCommitJob_multi_offline(const RecvProjectList_c &project, const QList<qint64> &list_fileid)
{
    switch (project.RENDER_TYPE) {
    case 1:
        // The last argument is false on this path even when the list holds a single id, while
        // slotCommitJob_offline passes true.
        m_window.m_projectMode->openMayaJobWindow(project, list_fileid, false);
        break;
    case 2:
        m_window.m_projectMode->openMaxJobs(project, list_fileid);
        break;
    default:
        break;
    }
}
void WebDiskMode::slotRequestSkyDrive_mayaDrivers(const QString &projectnum, qint64 driverid)
{
    // The drive's folder was registered with its path when the drive list arrived; an unknown id
    // gives an empty path, and the bar then shows the root.
    SkyDriveTable *disk = m_window.m_pSkyDriveTable;
    const QString path = disk ? disk->getPathById_Offline(driverid).path : QString();
    FormSkyDrive_offline *page = m_window.ui->m_widgetOfflineSkyDrive;
    // The address is reset and the project set before the path is announced, so receivers of the
    // path find the page already on the new project.
    page->resetAddress();
    ProjectTable *projects = m_window.m_pProjectTable;
    page->setProjectInfo(projects ? projects->getProject(projectnum) : RecvProjectList_c());
    // A registered "P7/D" is sent as "P7/D/", and an empty path as "/".
    emit m_window.signalSetPath_OfflineSkyDrive(path + QLatin1Char('/'));
    m_window.setofflineProjectPage_SkyDrive();
}
