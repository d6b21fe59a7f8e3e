// The offline-project mode's job creation: the 3ds Max job window opened from the project disk,
// the batch window, the commits they send, and what the farm answers a single job's commit.
#include "ProjectMode.h"

#include "CommonFunc.h"
#include "Dialog.h"
#include "FormBatchAdded.h"
#include "FormCreateProjectJob.h"
#include "ProjectTable.h"
#include "Protocol.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonObject>
#include <QPointer>

// ---- the 3ds Max job window ------------------------------------------------------------------

void ProjectMode::openMaxJob(const RecvProjectList_c &project, qint64 fileid)
{
    m_pages.createJob->setFileId(fileid);
    m_pages.createJob->setProjectInfo(project.PROJECT_SEQ_ID, project.PROJECT_NAME, project.MAX_MACHINE);
    queryBatchesAndShowMaxJob(project, 410, 410);
}

void ProjectMode::openMaxJobs(const RecvProjectList_c &project, const QList<qint64> &list_fileid)
{
    m_pages.createJob->setFileIds(list_fileid);
    m_pages.createJob->setProjectInfo(project.PROJECT_SEQ_ID, project.PROJECT_NAME, project.MAX_MACHINE);
    queryBatchesAndShowMaxJob(project, 234, 0);
}

void ProjectMode::queryBatchesAndShowMaxJob(const RecvProjectList_c &project, int maxHeight, int minHeight)
{
    // Each opening starts from the defaults, before the user can type, and with no batch to
    // commit into until this opening's list comes: that list leaves what is typed by then alone.
    m_pages.createJob->resetForm();
    // The batch window checks names against this project's batches only.
    m_pages.batches->setProjectNum(project.PROJECT_SEQ_ID);
    m_maxCommitToReopen = false;
    askBatches(project.PROJECT_SEQ_ID);
    Dialog *dialog = m_pages.createJobDialog;
    dialog->setMinimumHeight(minHeight);
    dialog->setMaximumHeight(maxHeight);
    m_host.showDialog(dialog);
    // The shadow's margins come with the showing: the page keeps its whole width inside them.
    dialog->resize(dialog->size().expandedTo(dialog->minimumSizeHint()));
}

void ProjectMode::slotCreateJob(const QString & /*projectnum*/, int /*maxnode*/, int /*maxOrMaya*/,
                                const QString & /*projectname*/)
{
    // The page keeps the project and files it was last given; its batches are asked anew.
    m_pages.createJob->resetForm();
    askBatches(m_pages.createJob->projectNum());
    m_host.showDialog(m_pages.createJobDialog);
}

// While the business link is down a request would be dropped unsent: the page it came from stays
// open with its input, and the user is told. The text is translated only when it is shown.
bool ProjectMode::refuseWhileDisconnected(const QString &kind, const char *text)
{
    if (!disconnected())
        return false;
    m_host.showNoticeOfKind(kind, QCoreApplication::translate("MainWindow", "提示"), QCoreApplication::translate("MainWindow", text),
                           QCoreApplication::translate("MainWindow", "知道了"));
    return true;
}

bool ProjectMode::refuseCommitWhileDisconnected()
{
    return refuseWhileDisconnected(QStringLiteral("offlineCommit"),
                                   QT_TRANSLATE_NOOP("MainWindow", "网络发生故障，现在处于离线状态，订单提交失败！"));
}

bool ProjectMode::refuseRerenderWhileDisconnected()
{
    return refuseWhileDisconnected(QStringLiteral("offlineRerender"),
                                   QT_TRANSLATE_NOOP("MainWindow", "网络发生故障，现在处于离线状态，补帧请求没有发出，连接恢复后请再提交！"));
}

void ProjectMode::slotCommitNewJob(int maxnode, const QString &projectnum, int jobtype, const QString &version,
                                   qint64 fileid, const QString &batchId, int picOrAnimation, const QString &cameras,
                                   int isFirstFrameSet, const QString &firstframes, int isRenderLeftChecked,
                                   const QString &batchName)
{
    if (refuseCommitWhileDisconnected())
        return;
    emit signalSendCommitNewJob(maxnode, projectnum, jobtype, version, fileid, batchId, picOrAnimation, cameras,
                                         isFirstFrameSet, firstframes, isRenderLeftChecked, batchName);
    m_pages.createJobDialog->hide();
    // A refusal of this commit brings the window back with what was entered.
    m_maxCommitToReopen = true;
}

void ProjectMode::slotCommitBatchNewJob(const QString &projectnum, int jobtype, const QString &version,
                                        const QString &fileids, qint64 batchid, const QString &batchName)
{
    if (refuseCommitWhileDisconnected())
        return;
    emit signalSendBatchCommitNewJob(batchid, projectnum, jobtype, version, fileids, batchName);
    m_pages.createJobDialog->hide();
    m_maxCommitToReopen = false;
}

void ProjectMode::slotCancelCommitNewJob()
{
    m_pages.createJobDialog->hide();
    m_maxCommitToReopen = false;
}

// ---- batches ---------------------------------------------------------------------------------

void ProjectMode::slotShowBatchWindow(const QString &projectnum)
{
    m_pages.batches->setProjectNum(projectnum);
    m_host.showDialog(m_pages.batchesDialog);
}

void ProjectMode::slotHideAddBatchDlg()
{
    m_pages.batchesDialog->hide();
    m_host.raiseWindow();
}

void ProjectMode::slotSendProjectChangeData(const QList<ProjectBatch_c> &list)
{
    // From here on the batch window waits for this save: until the builder has noted its number,
    // the answer to an earlier one (late) is no answer of the window's.
    if (ProjectTable *projects = m_host.projectTable())
        projects->setSn_BatchChange(-1);
    emit signalProcessBatchChange(list);
}

// ---- the answers to a single job's commit ----------------------------------------------------

namespace {

// Header states of a 3ds Max job's commit (command 820).
enum MaxCommitState {
    kMaxUnsynched = 8200,
    kMaxNotStarted = 8201,
    kMaxNoOrderNumber = 8202,
    kMaxNoSceneRecord = 8203,
    kMaxRefreshOnly = 8204,
    kMaxCameraError = 8205,
    kMaxPriorityFrameError = 8206,
    kMaxUnknownError = 8207,
    kMaxCommitted = 8208,
    kMaxNoSceneInFolder = 8209,
    kMaxNoFolderRecord = 8210,
};

// Header states of a Maya job's commit (command 800).
enum MayaCommitState {
    kMayaProjectClosed = 6,
    kMayaCreated = 8001,
    kMayaUnsynched = 8010,
    kMayaNoFileRecord = 8011,
    kMayaFileNotUnique = 8012,
    kMayaCodedError = 8013,
    kMayaFailed = 8014,
    kMayaCommitted = 8015,
};

QString text(const QJsonObject &o, const char *key)
{
    return replyfield::stringOf(o, key);
}

// The message so far and one more line: the template gets the message for %1 and the value for %2.
void addLine(QString &message, const char *templ, const QString &value)
{
    if (!value.isEmpty())
        message = QCoreApplication::translate("MainWindow", templ).arg(message, value);
}

// The three file counts of a commit, each only when above 0.
void addCounts(QString &message, const QJsonObject &o, const char *unsynched, const char *synched, const char *failed)
{
    const struct
    {
        const char *key;
        const char *templ;
    } counts[] = {{"unSynch", unsynched}, {"synched", synched}, {"failSynch", failed}};
    for (const auto &c : counts) {
        const qint64 n = replyfield::int64Of(o, c.key, 0);
        if (c.templ && n > 0)
            message = QCoreApplication::translate("MainWindow", c.templ).arg(message, QString::number(n));
    }
}

} // namespace

void ProjectMode::commitNotice(const QString &projectId, const QString &message, bool refresh,
                               std::function<void()> after)
{
    noticeThenRaise(QStringLiteral("commit:") + projectId, message, refresh, std::move(after));
}

void ProjectMode::onJobCommit(const Reply_c &reply)
{
    qDebug().noquote() << QString::fromUtf8(reply.body);
    if (reply.cmd() == proto::project::kMaxCommit.cmd)
        onMaxCommit(reply);
    else
        onMayaCommit(reply);
}

// The farm's own answer to a commit (not a later report of its job) ends the commit's wait. True
// when it answers a commit this client sent and that had no answer yet.
bool ProjectMode::answersAWaitingCommit(const Reply_c &reply)
{
    ProjectTable *projects = m_host.projectTable();
    return projects && projects->takeSn_MaxCommit(reply.sn());
}

void ProjectMode::onMaxCommit(const Reply_c &reply)
{
    const int state = reply.state();
    const bool reopen = m_maxCommitToReopen;
    if (state == kMaxNoSceneRecord) {
        answersAWaitingCommit(reply);
        m_maxCommitToReopen = false;
        // The body is not read here: the box stands for the commit whatever project it was.
        commitNotice(QString(), QCoreApplication::translate("MainWindow", "MAX任务提交失败，max主文件记录不存在!"), true,
                     [this, reopen] { reopenMaxJob(reopen); });
        return;
    }
    if (!reply.json.isObject || state < kMaxUnsynched || state > kMaxNoFolderRecord)
        return;
    const bool laterReport = state >= kMaxRefreshOnly && state <= kMaxUnknownError;
    const bool awaited = !laterReport && answersAWaitingCommit(reply);
    // "文件已提交！" only for a commit sent and not answered yet: a repeat, or a number no commit
    // of this client had, committed nothing.
    if (state == kMaxCommitted && !awaited) {
        CommonFunc::outputLog_Info(QStringLiteral("提交应答不属于等待中的提交（重复或未知的序号 %1），不再提示").arg(reply.sn()));
        return;
    }
    m_maxCommitToReopen = false;
    const QJsonObject o = reply.json.object;
    const QString projectId = text(o, "projectId");
    const QString orderId = text(o, "orderId");
    QString message;
    switch (state) {
    case kMaxUnsynched:
        addLine(message, QT_TRANSLATE_NOOP("MainWindow", "%1项目：%2 MAX任务提交失败，同步未完成\r\n"), projectId);
        addCounts(message, o, QT_TRANSLATE_NOOP("MainWindow", "%1%2个文件未同步\r\n"), QT_TRANSLATE_NOOP("MainWindow", "%1%2个文件同步完成\r\n"), QT_TRANSLATE_NOOP("MainWindow", "%1%2个文件同步失败\r\n"));
        break;
    case kMaxNotStarted:
        message = QCoreApplication::translate("MainWindow", "提交MAX订单失败，项目%1还没开始!").arg(projectId);
        break;
    case kMaxNoOrderNumber:
        addLine(message, QT_TRANSLATE_NOOP("MainWindow", "%1项目：%2 MAX任务提交失败，生成订单号失败!\r\n"), projectId);
        addCounts(message, o, QT_TRANSLATE_NOOP("MainWindow", "%1%2个文件未同步，请稍后再试！\r\n"), nullptr, QT_TRANSLATE_NOOP("MainWindow", "%1%2个文件同步失败\r\n"));
        break;
    case kMaxRefreshOnly:
        emit signalNeedUpdateData_OrderOffline();
        return;
    case kMaxCameraError:
        message = QCoreApplication::translate("MainWindow", "线下Max订单渲染失败！镜头参数填写错误！\r\n项目号：%1\r\n订单号：%2").arg(projectId, orderId);
        break;
    case kMaxPriorityFrameError:
        message = QCoreApplication::translate("MainWindow", "线下Max订单渲染失败！优先帧参数填写错误！\r\n项目号：%1\r\n订单号：%2").arg(projectId, orderId);
        break;
    case kMaxUnknownError:
        message = QCoreApplication::translate("MainWindow", "线下Max订单渲染失败！未知错误！\r\n项目号：%1\r\n订单号：%2").arg(projectId, orderId);
        break;
    case kMaxCommitted:
        askAfterCommit(projectId, orderId);
        return;
    case kMaxNoSceneInFolder:
        message = QCoreApplication::translate("MainWindow", "线下Max订单提交失败！文件夹下没有max主文件记录！\r\n项目号：%1\r\n文件夹名称：%2")
                      .arg(projectId, text(o, "dirName"));
        break;
    case kMaxNoFolderRecord:
        message = QCoreApplication::translate("MainWindow", "线下Max订单提交失败！文件夹记录不存在！\r\n项目号：%1").arg(projectId);
        break;
    }
    // The job window comes back once the notice is answered, not over it.
    commitNotice(projectId, message, true, [this, reopen] { reopenMaxJob(reopen); });
}

void ProjectMode::reopenMaxJob(bool reopen)
{
    Dialog *dialog = m_pages.createJobDialog;
    if (reopen && !dialog->isVisible())
        m_host.showDialog(dialog);
}

void ProjectMode::askAfterCommit(const QString &projectId, const QString &orderId)
{
    // Not waited for: the answer is carried out when it comes. A newer commit of the project
    // asks in its place. It comes by itself: while the user types in another window of the client
    // (another project's job window) it stands beside that window and leaves it the keys.
    QPointer<ProjectMode> self(this);
    m_host.showBoxOfKind(QStringLiteral("commit:") + projectId, QCoreApplication::translate("MainWindow", "提示"),
                         QCoreApplication::translate("MainWindow", "文件已提交！"), QCoreApplication::translate("MainWindow", "查看任务"),
                         QCoreApplication::translate("MainWindow", "继续提交"), [self, projectId, orderId](int answer) {
                             if (!self)
                                 return;
                             if (answer == 0) {
                                 // The committed job's project is opened whole, as its row opens it:
                                 // the job list, its crumb and its tabs all name that project.
                                 self->m_pendingOrderNum = orderId;
                                 self->slotCheckProject(projectId);
                             }
                             self->m_host.raiseWindow();
                         },
                         BoxKeys::LeaveWhereTyped);
}

void ProjectMode::onMayaCommit(const Reply_c &reply)
{
    const int state = reply.state();
    if (state == kMayaProjectClosed) {
        commitNotice(QString(), QCoreApplication::translate("MainWindow", "订单提交失败，该项目已经结案！\r\n如有疑问，请联系客服。"), false);
        return;
    }
    // These five show their box, empty, for JSON that is no object; the others need an object.
    const bool anyJson = state >= kMayaNoFileRecord && state <= kMayaCommitted;
    if (!(reply.json.isObject || (anyJson && reply.json.isJson)))
        return;
    const QJsonObject o = reply.json.object;
    const QString projectId = text(o, "projectId");
    const QString fileName = text(o, "fileName");
    QString message;
    switch (state) {
    case kMayaCreated: {
        if (!o.value(QLatin1String("resolvingStatus")).isString())
            return;
        const QString status = text(o, "resolvingStatus");
        const QString orderId = text(o, "orderId");
        const QString offlineOrderId = text(o, "offlineOrderId");
        if (status == QLatin1String("00")) {
            message = QCoreApplication::translate("MainWindow", "创建线下Maya订单成功！\r\n项目号：%1\r\n订单号：%2").arg(orderId, offlineOrderId);
        } else if (status == QLatin1String("11")) {
            message = QCoreApplication::translate("MainWindow", "提交MAYA订单失败，项目还没开始！");
        } else {
            message = QCoreApplication::translate("MainWindow", "创建线下Maya订单失败！\r\n");
            if (!orderId.isEmpty())
                message += QCoreApplication::translate("MainWindow", "项目号：%1\r\n").arg(orderId);
            if (!offlineOrderId.isEmpty())
                message += QCoreApplication::translate("MainWindow", "订单号：%1").arg(offlineOrderId);
        }
        commitNotice(orderId, message, true);
        return;
    }
    case kMayaUnsynched:
        addLine(message, QT_TRANSLATE_NOOP("MainWindow", "%1项目：%2，MAYA任务提交失败，同步未完成\r\n"), projectId);
        addCounts(message, o, QT_TRANSLATE_NOOP("MainWindow", "%1%2个文件未同步\r\n"), QT_TRANSLATE_NOOP("MainWindow", "%1%2个文件同步完成\r\n"), QT_TRANSLATE_NOOP("MainWindow", "%1%2个文件同步失败\r\n"));
        break;
    case kMayaNoFileRecord:
        addLine(message, QT_TRANSLATE_NOOP("MainWindow", "%1项目：%2，MAYA任务提交失败，文件记录不存在\r\n"), projectId);
        if (!fileName.isEmpty())
            message += QCoreApplication::translate("MainWindow", "文件名：") + fileName;
        break;
    case kMayaFileNotUnique:
        addLine(message, QT_TRANSLATE_NOOP("MainWindow", "%1项目：%2，MAYA任务提交失败\r\n"), projectId);
        addLine(message, QT_TRANSLATE_NOOP("MainWindow", "%1多个文件夹下找到同一文件，文件名：%2"), fileName);
        break;
    case kMayaCodedError:
        message = mayaCodedError(o);
        break;
    case kMayaFailed:
        if (!projectId.isEmpty())
            message += QCoreApplication::translate("MainWindow", "项目：") + projectId + QCoreApplication::translate("MainWindow", "MAYA任务提交失败\r\n");
        if (!fileName.isEmpty())
            message += QCoreApplication::translate("MainWindow", "文件名：") + fileName + QCoreApplication::translate("MainWindow", "\r\n请联系客服");
        break;
    case kMayaCommitted:
        if (!projectId.isEmpty())
            message += QCoreApplication::translate("MainWindow", "项目：") + projectId + QCoreApplication::translate("MainWindow", "MAYA任务提交成功\r\n");
        if (!fileName.isEmpty())
            message += QCoreApplication::translate("MainWindow", "文件名：") + fileName;
        commitNotice(projectId, message, true);
        return;
    default:
        return;
    }
    commitNotice(state == kMayaCodedError ? text(o, "projectNum") : projectId, message, false);
}

QString ProjectMode::mayaCodedError(const QJsonObject &o)
{
    QString message = QCoreApplication::translate("MainWindow", "MAYA任务提交失败\r\n");
    const QString projectNum = text(o, "projectNum");
    if (!projectNum.isEmpty())
        message += QCoreApplication::translate("MainWindow", "项目：") + projectNum + QStringLiteral("\r\n");
    if (o.value(QLatin1String("status")).isString()) {
        const QString status = text(o, "status");
        if (status == QLatin1String("03")) {
            message += QCoreApplication::translate("MainWindow", "文件未找到，");
        } else if (status == QLatin1String("04")) {
            message += QCoreApplication::translate("MainWindow", "文件不唯一，");
        } else if (status == QLatin1String("06")) {
            message += QCoreApplication::translate("MainWindow", "项目未生效，");
        } else if (status == QLatin1String("07")) {
            message += QCoreApplication::translate("MainWindow", "文件同步未完成，");
            addCounts(message, o, QT_TRANSLATE_NOOP("MainWindow", "%1%2个文件未同步\r\n"), QT_TRANSLATE_NOOP("MainWindow", "%1%2个文件同步完成\r\n"), QT_TRANSLATE_NOOP("MainWindow", "%1%2个文件同步失败\r\n"));
        } else {
            message += QCoreApplication::translate("MainWindow", "错误%1").arg(status);
        }
    }
    const QString fileName = text(o, "fileName");
    if (!fileName.isEmpty())
        message += QCoreApplication::translate("MainWindow", "文件名：") + fileName + QCoreApplication::translate("MainWindow", "\r\n请联系客服");
    return message;
}
