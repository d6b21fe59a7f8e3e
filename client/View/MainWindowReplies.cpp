// Replies that reach the main window, and the commands of the screens that come later (projects,
// the web disk, order commands, recharge and web links). The balance and the announcements are
// read here; the others have no screen to go to yet and are only logged.
#include "MainWindow.h"
#include "ui_MainWindow.h"

#include "CommonFunc.h"
#include "MessageRecords.h"
#include "Protocol.h"
#include "ReplyReader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The JSON object after the reply header of command with state 0; false otherwise.
bool replyBody(const QByteArray &data, const proto::Command_c &command, QJsonObject *body)
{
    // Four conditions must hold together: the reply was readable, its command number matches, its
    // state is 0 and its JSON is an object. Only the command number is compared, not the module,
    // so the caller must pass data that is already routed to the right module. On false, *body is
    // left untouched.
    const Reply_c reply = readReply(data);
    if (!reply.ok || reply.cmd() != command.cmd || reply.state() != 0 || !reply.json.isObject)
        return false;
    *body = reply.json.object;
    return true;
}

void notYet(const char *what)
{
    // The text is joined as UTF-8 behind a fixed prefix, so what must be a valid NUL-terminated
    // string; null is no use here, as the log line would then name nothing.
    CommonFunc::outputLog_Info(QStringLiteral("主窗口未处理: ") + QString::fromUtf8(what));
}

} // namespace

// Turns an announcement reply into two signals: first the lists with the total, then the index to
// show. A reply that replyBody refuses emits neither, so whatever was shown before stays.
void MainWindow::slotRecvAnnouncementData(QByteArray data)
{
    QJsonObject body;
    if (!replyBody(data, proto::user::kAnnouncements, &body))
        return;
    // Kept as a raw value so that its type can be checked below. The total comes from the server
    // and is independent of the number of rows in this reply: with "total": 7 and two rows, the
    // lists hold two entries and 7 is passed on.
    const QJsonValue total = body.value(QLatin1String("total"));
    QList<QString> texts;
    QList<QString> urls;
    // A missing "rows", or one that is not an array, becomes an empty array and the loop does not
    // run. Texts and links are appended together once per row, so entry i of one list belongs to
    // entry i of the other; skipping a row in only one of them would shift every later link.
    for (const QJsonValue &row : body.value(QLatin1String("rows")).toArray()) {
        // A fresh record for each row, so that a field absent from one row cannot keep the value
        // of the row before. A row that is not an object is read as an empty one and still takes
        // its place in both lists.
        AnnouncementMsg_c msg;
        msg.readJson(row.toObject());
        texts.append(msg.CONTENT);
        urls.append(msg.NOTICE_URL);
    }
    // A total that is not a number is sent as 0, and so is one with a fraction: "total": "7" and
    // "total": 7.5 both give 0, because toInt accepts whole numbers only.
    emit signalSendAnnounceData(texts, urls, total.isDouble() ? total.toInt() : 0);
    // Sent after the lists because the index refers to them. With three texts it is 0, the first
    // entry; with no texts it is -1, as there is no entry to point at.
    emit signalShowAnnouncement(texts.isEmpty() ? -1 : 0);
}

// Q_UNUSED brings its own semicolon, which is why a call, or another Q_UNUSED as in the slots
// below, can follow it directly on the same line. The reply's content is not read; only the fact
// that it came is logged.
void MainWindow::slotRecvProjectData(QByteArray data) { Q_UNUSED(data) notYet("project reply"); }
void MainWindow::slotRecvSkyDriveData(QByteArray data, int farmid) { Q_UNUSED(data) Q_UNUSED(farmid) }
void MainWindow::slotJumpToParent_OfflineSkyDrive(qint64 fileid, int fileordir) { Q_UNUSED(fileid) Q_UNUSED(fileordir) }
void MainWindow::slotTaskArrangement(QString projectnum, int flag, int page, int pagesize)
{
    Q_UNUSED(projectnum) Q_UNUSED(flag) Q_UNUSED(page) Q_UNUSED(pagesize)
}
void MainWindow::slotMyTaskArrange(qint64 jobIdTo, QString ids, bool isMoveAfter) { Q_UNUSED(jobIdTo) Q_UNUSED(ids) Q_UNUSED(isMoveAfter) }
void MainWindow::slotChangeOrderState_offline(QString ordernum) { Q_UNUSED(ordernum) }
void MainWindow::slotRefreshOrder_offline(QString projectnum, QString a, QString b, int state, QString c, QString d,
                                          QString e, QString f, QString g, QString h)
{
    Q_UNUSED(projectnum) Q_UNUSED(a) Q_UNUSED(b) Q_UNUSED(state) Q_UNUSED(c) Q_UNUSED(d) Q_UNUSED(e) Q_UNUSED(f)
    Q_UNUSED(g) Q_UNUSED(h)
}
void MainWindow::slotReturnToProject(QString projectnum, QString projectname) { Q_UNUSED(projectnum) Q_UNUSED(projectname) }
void MainWindow::slotCreateJob(QString projectnum, int type, int maxnode, QString version)
{
    Q_UNUSED(projectnum) Q_UNUSED(type) Q_UNUSED(maxnode) Q_UNUSED(version)
}
void MainWindow::slotOrderDetail_offline(int orderid) { Q_UNUSED(orderid) }
void MainWindow::slotRerenderRequest(QString projectnum, QString ordernum) { Q_UNUSED(projectnum) Q_UNUSED(ordernum) }
void MainWindow::slotGetMyOrderDetail_offline(int orderid) { Q_UNUSED(orderid) }
void MainWindow::slotSelectFile_OfflineSkyDrive(qint64 fileid, int farmid, QString path) { Q_UNUSED(fileid) Q_UNUSED(farmid) Q_UNUSED(path) }
void MainWindow::slotSelectFolder_OfflineSkyDrive(QString path, int farmid) { Q_UNUSED(path) Q_UNUSED(farmid) }
void MainWindow::slotCancelSelectFile() {}
void MainWindow::slotProjectFileUpload_RecvSelectPath(qint64 fileid, int farmid, QString path)
{
    Q_UNUSED(fileid) Q_UNUSED(farmid) Q_UNUSED(path)
}
void MainWindow::slotCancelSelectUploadPath() {}
void MainWindow::slotRerenderAuto_offline(QString projectnum, QString ordernum) { Q_UNUSED(projectnum) Q_UNUSED(ordernum) }
void MainWindow::slotRestore_Recycle(qint64 fileid, int fileordir) { Q_UNUSED(fileid) Q_UNUSED(fileordir) }
void MainWindow::slotDelete_Recycle(qint64 fileid) { Q_UNUSED(fileid) }
void MainWindow::slotSendSkyDriveRequest_Recycle(QString column, QString desc) { Q_UNUSED(column) Q_UNUSED(desc) }
void MainWindow::slotCheckProject(QString projectnum) { Q_UNUSED(projectnum) }
void MainWindow::slotDetail_Project(QString projectnum) { Q_UNUSED(projectnum) }
void MainWindow::slotUpdateData_Project(int status, int page, int pagesize, QString column, QString desc,
                                        QString projectnum, QString projectname, QString start, QString end, int type,
                                        QString a, QString b)
{
    Q_UNUSED(status) Q_UNUSED(page) Q_UNUSED(pagesize) Q_UNUSED(column) Q_UNUSED(desc) Q_UNUSED(projectnum)
    Q_UNUSED(projectname) Q_UNUSED(start) Q_UNUSED(end) Q_UNUSED(type) Q_UNUSED(a) Q_UNUSED(b)
}
void MainWindow::slotUpdateData_Project_Operate(int status, int page, int pagesize, QString column, QString desc,
                                                QString projectnum, QString projectname, QString start, QString end,
                                                int type, QString a, QString b)
{
    Q_UNUSED(status) Q_UNUSED(page) Q_UNUSED(pagesize) Q_UNUSED(column) Q_UNUSED(desc) Q_UNUSED(projectnum)
    Q_UNUSED(projectname) Q_UNUSED(start) Q_UNUSED(end) Q_UNUSED(type) Q_UNUSED(a) Q_UNUSED(b)
}
// The list is taken by value, which is cheap in Qt: QList shares its data until one of the copies
// is changed.
void MainWindow::slotSendProjectChangeData(QList<ProjectBatch_c> list) { Q_UNUSED(list) }
void MainWindow::slotSelectUploadPath(QString projectnum) { Q_UNUSED(projectnum) }
void MainWindow::slotGetSelectFileDialog(QString projectnum) { Q_UNUSED(projectnum) }
void MainWindow::slotGetSelectFolderDialog(QString projectnum) { Q_UNUSED(projectnum) }
void MainWindow::slotCommitNewJob(int a, QString b, int c, QString d, qint64 e, QString f, int g, QString h, int i,
                                  QString j, int k, QString l)
{
    Q_UNUSED(a) Q_UNUSED(b) Q_UNUSED(c) Q_UNUSED(d) Q_UNUSED(e) Q_UNUSED(f) Q_UNUSED(g) Q_UNUSED(h) Q_UNUSED(i)
    Q_UNUSED(j) Q_UNUSED(k) Q_UNUSED(l)
}
void MainWindow::slotCommitBatchNewJob(QString a, int b, QString c, QString d, int e, QString f)
{
    Q_UNUSED(a) Q_UNUSED(b) Q_UNUSED(c) Q_UNUSED(d) Q_UNUSED(e) Q_UNUSED(f)
}
void MainWindow::slotCancelCommitNewJob() {}
void MainWindow::slotHideAddBatchDlg() {}
void MainWindow::slotShowBatchWindow(QString projectnum) { Q_UNUSED(projectnum) }
void MainWindow::slotCancelRerenderManual_offline() {}
void MainWindow::slotRerenderManual_offline_max(int type, QString projectnum, QString ordernum, QString frames,
                                                QString camera)
{
    Q_UNUSED(type) Q_UNUSED(projectnum) Q_UNUSED(ordernum) Q_UNUSED(frames) Q_UNUSED(camera)
}
void MainWindow::slotRerenderManual_offline_maya(int type, QString projectnum, QString ordernum, QString frames,
                                                 QString a, QString b)
{
    Q_UNUSED(type) Q_UNUSED(projectnum) Q_UNUSED(ordernum) Q_UNUSED(frames) Q_UNUSED(a) Q_UNUSED(b)
}
void MainWindow::slotRequestSkyDrive_mayaDrivers(QString projectnum, qint64 driverid) { Q_UNUSED(projectnum) Q_UNUSED(driverid) }
void MainWindow::slotUpdate_OfflineSkyDrive() {}
void MainWindow::slotCommitJob_offline(RecvProjectList_c project, qint64 fileid) { Q_UNUSED(project) Q_UNUSED(fileid) }
void MainWindow::slotCommitJob_multi_offline(RecvProjectList_c project, QList<qint64> fileids) { Q_UNUSED(project) Q_UNUSED(fileids) }
void MainWindow::slotUpload_offlineSkyDrive(QString path, RecvProjectList_c project) { Q_UNUSED(path) Q_UNUSED(project) }
