// Replies that reach the main window: the announcements are read here; the offline-project mode
// and the web disks' slots forward to the objects that own those modes (ProjectMode, WebDiskMode).
#include "MainWindow.h"
#include "ui_MainWindow.h"

#include "CommonFunc.h"
#include "FormTaskArrangement.h"
#include "MessageRecords.h"
#include "ProjectMode.h"
#include "WebDiskMode.h"
#include "Protocol.h"
#include "ReplyReader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The JSON object after the reply header of command with state 0; false otherwise.
bool replyBody(const QByteArray &data, const proto::Command_c &command, QJsonObject *body)
{
    // readReply takes the header and the JSON body apart in one go, so a caller gets either a
    // usable object or false and needs no checks of its own.
    const Reply_c reply = readReply(data);
    // Only the command number is compared, not the module, so callers must pass in data of the
    // module that the command belongs to.
    if (!reply.ok || reply.cmd() != command.cmd || reply.state() != 0 || !reply.json.isObject)
        return false;
    *body = reply.json.object;
    // The object is written on success only; after false the caller's body is as it was.
    return true;
}

} // namespace

// A reply that fails the check sends no signal, so what is on display stays. A valid reply without
// rows is different: it sends empty lists and then -1.
void MainWindow::slotRecvAnnouncementData(QByteArray data)
{
    QJsonObject body;
    if (!replyBody(data, proto::user::kAnnouncements, &body))
        return;
    // Kept as a QJsonValue so that its type can be tested when it is sent on.
    const QJsonValue total = body.value(QLatin1String("total"));
    QList<QString> texts;
    QList<QString> urls;
    // A missing or wrongly typed "rows" turns into an empty array, and the loop is skipped.
    for (const QJsonValue &row : body.value(QLatin1String("rows")).toArray()) {
        AnnouncementMsg_c msg;
        // A row that cannot be read is left out of both lists. The two are appended to together,
        // so the same index gives a text and its own address.
        if (!msg.readJson(row.toObject()))
            continue;
        texts.append(msg.CONTENT);
        urls.append(msg.NOTICE_URL);
    }
    // The total is the server's figure, not the number of texts read, and the two may differ.
    // Anything but a JSON number counts as 0: a total sent as the string "12" gives 0.
    emit signalSendAnnounceData(texts, urls, total.isDouble() ? total.toInt() : 0);
    // Sent after the lists, so that the index refers to the new texts: 0 is the first one, -1 says
    // there is none.
    emit signalShowAnnouncement(texts.isEmpty() ? -1 : 0);
}

// The offline-project mode and the web disks: each slot is the mode object's.
void MainWindow::slotRecvProjectData(QByteArray data) { m_projectMode->slotRecvProjectData(data); }
// The slots from here on are thin on purpose: the pages stay connected to the window while the
// mode object does the work. Qt's strings and lists share their data when copied, so passing them
// by value costs little.
void MainWindow::slotCheckProject(QString projectnum) { m_projectMode->slotCheckProject(projectnum); }
void MainWindow::slotDetail_Project(QString strProjectNum) { m_projectMode->slotDetail_Project(strProjectNum); }
// Twelve arguments go through in the order they came. Many neighbours are QStrings, so two that
// changed places would still compile and would filter or sort by the wrong value.
void MainWindow::slotUpdateData_Project(int status, int page, int pagesize, QString column, QString desc,
                                        QString projectnum, QString projectname, QString owner, QString creator,
                                        int type, QString from, QString to)
{
    m_projectMode->slotUpdateData_Project(status, page, pagesize, column, desc, projectnum, projectname, owner, creator,
                                          type, from, to);
}
// Takes the same arguments as slotUpdateData_Project but has its own target; a filter added to one
// list has to be added to the other separately.
void MainWindow::slotUpdateData_Project_Operate(int status, int page, int pagesize, QString column, QString desc,
                                                QString projectnum, QString projectname, QString owner,
                                                QString creator, int type, QString from, QString to)
{
    m_projectMode->slotUpdateData_Project_Operate(status, page, pagesize, column, desc, projectnum, projectname, owner,
                                                  creator, type, from, to);
}
// The last six arguments are all QStrings, so only their order tells one search field from
// another.
void MainWindow::slotRefreshOrder_offline(QString projectnum, QString column, QString desc, int prostate,
                                          QString ordernum_search, QString ordername_search,
                                          QString commitperson_search, QString batch_search,
                                          QString committime_start_search, QString committime_end_search)
{
    m_projectMode->slotRefreshOrder_offline(projectnum, column, desc, prostate, ordernum_search, ordername_search,
                                            commitperson_search, batch_search, committime_start_search,
                                            committime_end_search);
}
void MainWindow::slotChangeOrderState_offline(QString ordernum) { m_projectMode->slotChangeOrderState_offline(ordernum); }
// This slot and the next take the numeric order id, whereas slotChangeOrderState_offline takes the
// order number as text.
void MainWindow::slotOrderDetail_offline(int orderid) { m_projectMode->slotOrderDetail_offline(orderid); }
void MainWindow::slotGetMyOrderDetail_offline(int orderid) { m_projectMode->slotGetMyOrderDetail_offline(orderid); }
// The render queue serves both modes: it is asked for with the list's context, which the page keeps
// for the reload after a move.
void MainWindow::slotTaskArrangement(QString projectID, int render_flag, int page, int pagesize)
{
    // Offline, nothing happens at all: the dialog stays closed and the request kept earlier is not
    // replaced.
    if (!isOnline())
        return;
    // reloadRenderingQueue reads these four values back and sends them again, so a user on page 3
    // gets page 3 again. They are stored before the request goes out, so a reload always repeats
    // the latest one.
    m_pFormTaskArrangement->setLastRequest(FormTaskArrangement::Request_c{projectID, render_flag, page, pagesize});
    m_pFormTaskArrangement->setUserType(m_userType);
    // The dialog opens without waiting for the answer; the rows arrive later through
    // slotRecvOrderData.
    showCentred(m_pTaskArrangementDialog);
    emit signalSendRendingOrderRequest(projectID, render_flag, page, pagesize);
}
// Only passes the move on. Nothing is reordered locally: the queue is asked for again once
// slotRecvOrderData has a dispatch reply.
void MainWindow::slotMyTaskArrange(qint64 job_id_to, QString Ids, bool isMoveAfter)
{
    emit signalMyTaskArrange(job_id_to, Ids, isMoveAfter);
}
void MainWindow::slotRerenderRequest(QString projectnum, QString ordernum)
{
    m_projectMode->slotRerenderRequest(projectnum, ordernum);
}
void MainWindow::slotRerenderAuto_offline(QString projectnum, QString ordernum)
{
    m_projectMode->slotRerenderAuto_offline(projectnum, ordernum);
}
void MainWindow::slotRerenderManual_offline_max(int type, QString projectnum, QString ordernum, QString frames,
                                                QString camera)
{
    m_projectMode->slotRerenderManual_offline_max(type, projectnum, ordernum, frames, camera);
}
// The Maya variant carries a render layer after the camera, which the 3ds Max one above does not
// have.
void MainWindow::slotRerenderManual_offline_maya(int type, QString projectnum, QString ordernum, QString frames,
                                                 QString camera, QString layer)
{
    m_projectMode->slotRerenderManual_offline_maya(type, projectnum, ordernum, frames, camera, layer);
}
void MainWindow::slotCancelRerenderManual_offline() { m_projectMode->slotCancelRerenderManual_offline(); }
void MainWindow::slotSendContinueOrCancel(int result, QString strTransID, QString strOperator)
{
    m_projectMode->slotSendContinueOrCancel(result, strTransID, strOperator);
}
void MainWindow::slotCreateJob(QString projectnum, int maxnode, int maxOrMaya, QString projectname)
{
    m_projectMode->slotCreateJob(projectnum, maxnode, maxOrMaya, projectname);
}
// The two frame options are ints here but bools in slotCommitNewSingleMayaJob, and the file id
// sits in the middle here but at the end there. Follow each signature by itself, since implicit
// conversions would hide a mix-up.
void MainWindow::slotCommitNewJob(int maxnode, QString projectnum, int jobtype, QString version, qint64 fileid,
                                  QString batchId, int picOrAnimation, QString cameras, int isFirstFrameSet,
                                  QString firstframes, int isRenderLeftChecked, QString batchName)
{
    m_projectMode->slotCommitNewJob(maxnode, projectnum, jobtype, version, fileid, batchId, picOrAnimation, cameras,
                                    isFirstFrameSet, firstframes, isRenderLeftChecked, batchName);
}
// The batch id is a qint64 in this slot and a QString in the other commit slots, and the files
// come as one string, not as a list.
void MainWindow::slotCommitBatchNewJob(QString projectnum, int jobtype, QString version, QString fileids, qint64 batchid,
                                       QString batchName)
{
    m_projectMode->slotCommitBatchNewJob(projectnum, jobtype, version, fileids, batchid, batchName);
}
void MainWindow::slotCancelCommitNewJob() { m_projectMode->slotCancelCommitNewJob(); }
void MainWindow::slotShowBatchWindow(QString projectnum) { m_projectMode->slotShowBatchWindow(projectnum); }
void MainWindow::slotCommitNewSingleMayaJob(QString projectnum, QString batchId, int jobtype, QString version, QString layername,
                                            bool isFirstFrameSet, QString firstframes, bool isRenderLeftChecked, qlonglong fileid)
{
    m_projectMode->slotCommitNewSingleMayaJob(projectnum, batchId, jobtype, version, layername, isFirstFrameSet, firstframes,
                                              isRenderLeftChecked, fileid);
}
// Files travel as one string, while the settings travel as a list of CreateMayaJobParams_c.
void MainWindow::slotCommitNewBatchMayaJob(QString projectnum, QString batchId, int jobtype, QString version, QString fileids,
                                           QList<CreateMayaJobParams_c> params, QString batchName)
{
    m_projectMode->slotCommitNewBatchMayaJob(projectnum, batchId, jobtype, version, fileids, params, batchName);
}
void MainWindow::slotHideMayaCreateJobWindow() { m_projectMode->slotHideMayaCreateJobWindow(); }
void MainWindow::slotHideAddBatchDlg() { m_projectMode->slotHideAddBatchDlg(); }
void MainWindow::slotSendProjectChangeData(QList<ProjectBatch_c> list) { m_projectMode->slotSendProjectChangeData(list); }

// The farm id comes beside the data and has to be handed on with it.
void MainWindow::slotRecvSkyDriveData(QByteArray data, int farmid) { m_webDiskMode->slotRecvSkyDriveData(data, farmid); }
void MainWindow::slotRestore_Recycle(qint64 fileid, int fileordir) { m_webDiskMode->slotRestore_Recycle(fileid, fileordir); }
void MainWindow::slotDelete_Recycle(qint64 fileid) { m_webDiskMode->slotDelete_Recycle(fileid); }
// Also called directly by on_m_pushButtonOnlineSkyDriveRecycle_clicked, with "name" and "asc", so
// opening the bin and sorting it use the same request.
void MainWindow::slotSendSkyDriveRequest_Recycle(QString column, QString desc)
{
    m_webDiskMode->slotSendSkyDriveRequest_Recycle(column, desc);
}
// The project disk and the online disk have separate slots with equal arguments; connecting a page
// to the wrong one would compile and act on the other disk.
void MainWindow::slotJumpToParent_OfflineSkyDrive(qint64 fileid, int fileordir)
{
    m_webDiskMode->slotJumpToParent_OfflineSkyDrive(fileid, fileordir);
}
void MainWindow::slotJumpToParent_OnlineSkyDrive(qint64 fileid, int fileordir)
{
    m_webDiskMode->slotJumpToParent_OnlineSkyDrive(fileid, fileordir);
}
void MainWindow::slotSelectFile_OfflineSkyDrive(qint64 fileid, int fileordir, QString path)
{
    m_webDiskMode->slotSelectFile_OfflineSkyDrive(fileid, fileordir, path);
}
// Several folders come as one string of ids, unlike slotSelectFile_OfflineSkyDrive, which takes a
// single numeric id and a path.
void MainWindow::slotSelectFolder_OfflineSkyDrive(QString fileids, int fileordir)
{
    m_webDiskMode->slotSelectFolder_OfflineSkyDrive(fileids, fileordir);
}
void MainWindow::slotCancelSelectFile() { m_webDiskMode->slotCancelSelectFile(); }
void MainWindow::slotGetSelectFileDialog(QString projectnum) { m_webDiskMode->slotGetSelectFileDialog(projectnum); }
void MainWindow::slotGetSelectFolderDialog(QString projectnum) { m_webDiskMode->slotGetSelectFolderDialog(projectnum); }
void MainWindow::slotSelectUploadPath(QString strProjectNum) { m_webDiskMode->slotSelectUploadPath(strProjectNum); }
void MainWindow::slotProjectFileUpload_RecvSelectPath(qint64 id, int fileordir, QString strPath)
{
    m_webDiskMode->slotProjectFileUpload_RecvSelectPath(id, fileordir, strPath);
}
void MainWindow::slotCancelSelectUploadPath() { m_webDiskMode->slotCancelSelectUploadPath(); }
void MainWindow::slotUpdate_OfflineSkyDrive() { m_webDiskMode->slotUpdate_OfflineSkyDrive(); }
// The whole project record is passed, not just its number, so the mode object need not look it up.
void MainWindow::slotUpload_offlineSkyDrive(QString uploadPath, RecvProjectList_c project)
{
    m_webDiskMode->slotUpload_offlineSkyDrive(uploadPath, project);
}
void MainWindow::slotCommitJob_offline(RecvProjectList_c project, qint64 fileid)
{
    m_webDiskMode->slotCommitJob_offline(project, fileid);
}
// The counterpart of slotCommitJob_offline for several files, with the ids as a real list.
void MainWindow::slotCommitJob_multi_offline(RecvProjectList_c project, QList<qint64> list_fileid)
{
    m_webDiskMode->slotCommitJob_multi_offline(project, list_fileid);
}
void MainWindow::slotRequestSkyDrive_mayaDrivers(QString projectnum, qint64 driverid)
{
    m_webDiskMode->slotRequestSkyDrive_mayaDrivers(projectnum, driverid);
}

// Besides showing the page, this selects the files button and makes the project disk's strip the
// leader. It does not request a listing.
void MainWindow::showProjectDiskPage() { setofflineProjectPage_SkyDrive(); }

// Chooses the job window by the project's renderer: 1 is Maya, 2 is 3ds Max. Any other value opens
// nothing and gives no message.
void MainWindow::openProjectJob(const RecvProjectList_c &project, const QList<qint64> &fileIds, bool single)
{
    switch (project.RENDER_TYPE) {
    case 1:
        // Maya has one entry point for both cases, so the flag goes along with the full list; for
        // 3ds Max the flag picks the function.
        m_projectMode->openMayaJobWindow(project, fileIds, single);
        break;
    case 2:
        // value(0) gives 0 for an empty list, where at(0) would assert. With ids 41 and 42 and
        // single set, only 41 is used.
        if (single)
            m_projectMode->openMaxJob(project, fileIds.value(0));
        else
            m_projectMode->openMaxJobs(project, fileIds);
        break;
    default:
        break;
    }
}
