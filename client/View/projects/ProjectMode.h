#pragma once
// The offline-project mode of the main window, behind its host (ProjectModeHost.h): the project
// and offline-job commands the window's slots forward here, the pages of the two lists that the
// list controllers answer, and the replies of the project module (247) that are the mode's own,
// routed by command. The names stay those of the window's slots.

#include "OfflineRecords.h"
#include "ProjectModeHost.h"
#include "ReplyReader.h"
#include "SendRecords.h"
#include "WebDiskRecords.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class Dialog;
class FormCreateMayaProjectJob;

class ProjectMode final : public QObject
{
    Q_OBJECT
public:
    ProjectMode(ProjectModeHost &host, const ProjectModePages_c &pages, QObject *parent = nullptr);

    // Replies of module 247 that are the mode's (the whole packet).
    void slotRecvProjectData(const QByteArray &data);

    // The open project: its number (kept when the user goes back to the list, replaced by the
    // next project opened) and its record as the last project list gave it.
    QString openProjectNum() const { return m_openProjectNum; }
    RecvProjectList_c openProject() const;
    // The order a job-commit reply wants checked in the job list; handed over once when the
    // job list is next opened.
    void setPendingOrderNum(const QString &ordernum) { m_pendingOrderNum = ordernum; }
    QString pendingOrderNum() const { return m_pendingOrderNum; }

    // Project lists and opening a project.
    void slotCheckProject(const QString &projectnum);
    // The open project's job list, from its first page.
    void openJobList();
    // The open project's files (a Maya project's drives); an ended project's stay closed.
    void openFiles();
    void slotJobCommit_Project(const QString &strProjectNum, int proState, const QString &mySortColumn,
                               const QString &mySortDesc, const QString &strProjectName);
    void slotUploadProjectFile_Project(const QString &strProjectNum);
    void slotDetail_Project(const QString &strProjectNum);
    void slotUpdateData_Project(int status, int page, int pagesize, const QString &column, const QString &desc,
                                const QString &projectnum, const QString &projectname, const QString &owner,
                                const QString &creator, int type, const QString &from, const QString &to);
    void slotUpdateData_Project_Operate(int status, int page, int pagesize, const QString &column,
                                        const QString &desc, const QString &projectnum, const QString &projectname,
                                        const QString &owner, const QString &creator, int type, const QString &from,
                                        const QString &to);
    // Offline jobs.
    void slotRefreshOrder_offline(const QString &projectnum, const QString &column, const QString &desc, int prostate,
                                  const QString &ordernum_search, const QString &ordername_search,
                                  const QString &commitperson_search, const QString &batch_search,
                                  const QString &committime_start_search, const QString &committime_end_search);
    void slotChangeOrderState_offline(const QString &ordernum);
    void slotOrderDetail_offline(int orderid);
    void slotGetMyOrderDetail_offline(int orderid);
    // Re-rendering.
    void slotRerenderRequest(const QString &projectnum, const QString &ordernum);
    void slotRerenderAuto_offline(const QString &projectnum, const QString &ordernum);
    void slotRerenderManual_offline_max(int type, const QString &projectnum, const QString &ordernum,
                                        const QString &frames, const QString &camera);
    void slotRerenderManual_offline_maya(int type, const QString &projectnum, const QString &ordernum,
                                         const QString &frames, const QString &camera, const QString &layer);
    void slotCancelRerenderManual_offline();
    void slotSendContinueOrCancel(int result, const QString &strTransID, const QString &strOperator);
    // The detail of the priority-frame question: "线上" or "线下", then "订单" and the job number.
    static QString priorityDetailText(int renderFlag, const QString &transId);
    // The text of the latest floating message still open (empty when none).
    QString floatingMessageText() const;
    // Creating jobs and batches.
    void slotCreateJob(const QString &projectnum, int maxnode, int maxOrMaya, const QString &projectname);
    void slotCommitNewJob(int maxnode, const QString &projectnum, int jobtype, const QString &version, qint64 fileid,
                          const QString &batchId, int picOrAnimation, const QString &cameras, int isFirstFrameSet,
                          const QString &firstframes, int isRenderLeftChecked, const QString &batchName);
    void slotCommitBatchNewJob(const QString &projectnum, int jobtype, const QString &version, const QString &fileids,
                               qint64 batchid, const QString &batchName);
    void slotCancelCommitNewJob();
    void slotShowBatchWindow(const QString &projectnum);
    void slotHideAddBatchDlg();
    void slotSendProjectChangeData(const QList<ProjectBatch_c> &list);
    // The Maya job window: a new one for every commit from a Maya project's disk.
    void openMayaJobWindow(const RecvProjectList_c &project, const QList<qint64> &fileIds, bool oneScene);
    FormCreateMayaProjectJob *mayaJobWindow() const;
    void slotCommitNewSingleMayaJob(const QString &projectnum, const QString &batchId, int jobtype, const QString &version,
                                    const QString &layername, bool isFirstFrameSet, const QString &firstframes,
                                    bool isRenderLeftChecked, qlonglong fileid);
    void slotCommitNewBatchMayaJob(const QString &projectnum, const QString &batchId, int jobtype, const QString &version,
                                   const QString &fileids, const QList<CreateMayaJobParams_c> &params,
                                   const QString &batchName);
    void slotHideMayaCreateJobWindow();
    // The 3ds Max job window for one scene file or several files and folders of a project's disk.
    void openMaxJob(const RecvProjectList_c &project, qint64 fileid);
    void openMaxJobs(const RecvProjectList_c &project, const QList<qint64> &list_fileid);

public slots:
    // The list controllers' answers.
    void slotProjectPage(OfflineProjectPage_c page);
    void slotJobPage(OfflineJobPage_c page);
    void slotJobListAnswered();
    // The detail dialog: a project's rows, each shown in turn, or the farm's refusal.
    void slotProjectDetail(QList<RecvProjectList_c> rows);
    void slotProjectDetailRefused(QString detail);

signals:
    // To the list controllers.
    void signalSendProjectList(OfflineProjectQuery_c query);
    void signalSendOrderRequest_Offline(OfflineJobQuery_c query);
    void signalSendChangeOrderStateRequest_offline(QString ordernum);
    // To the request builders.
    void signalQueryBatch(QString projectnum);
    void signalProcessBatchChange(QList<ProjectBatch_c> list);
    void signalSendProjectDetail(QString projectnum);
    void signalSendOrderDetailRequest_offline(int orderid);
    void signalSendRequestMayaDrivers(QString projectnum);
    void signalRerenderRequest(QString projectnum, QString ordernum);
    void signalRerenderAuto_offline(QString projectnum, QString ordernum);
    void signalSendRerenderManual_offline_max(int type, QString projectnum, QString ordernum, QString frames,
                                              QString camera);
    void signalSendRerenderManual_offline_maya(int type, QString projectnum, QString ordernum, QString frames,
                                               QString camera, QString layer);
    void signalSendMayaRenderInfo(QString strTransID, QString strOperator, int render);
    void signalSendCommitNewJob(int maxnode, QString projectnum, int jobtype, QString version, qlonglong fileid,
                                QString batchId, int picOrAnimation, QString cameras, int isFirstFrameSet,
                                QString firstframes, int isRenderLeftChecked, QString batchName);
    void signalSendBatchCommitNewJob(qint64 batchid, QString projectnum, int jobtype, QString version,
                                     QString folderfileids, QString batchName);
    void signalSendSingleCommitNewMayaJob(QString projectnum, QString batchId, int jobtype, QString version,
                                          QString layername, bool isFirstFrameSet, QString firstframes,
                                          bool isRenderLeftChecked, qlonglong fileid);
    void signalSendBatchCommitNewMayaJob(QString projectnum, QString batchId, int jobtype, QString version,
                                         QString fileids, QList<CreateMayaJobParams_c> params, QString batchName);
    // To the pages and the disk controllers.
    void signalNeedUpdateData_OrderOffline();
    // A project's batches, as its newest ask's answer gave them: each page takes the list of its
    // own project only (the job windows' and the batch window's project, the project the job list
    // shows), in place of the one it held, keeping the batch the user chose (isWinLoad true, status
    // empty).
    void signalSendProjectBatchData(QList<RecvProjectBatch_c> list, bool isWinLoad, QString status, QString projectnum);
    // What a save of a project saved, as the farm answered it (the saved row, or the whole list):
    // that project's pages add it to the batches they hold. chooseId (-1: none) is the saved batch
    // that the job windows choose, only for the answer the batch window waits for.
    void signalSendProjectBatchSaved(QList<RecvProjectBatch_c> saved, qint64 chooseId, QString projectnum);
    void signalClearOrderDetail_offline(int orderid);
    void signalInitProjectInfo(RecvProjectList_c project);

private:
    // One member per command of module 247 that the mode answers.
    void onOrderDetail(const Reply_c &reply);
    void onRerenderQuery(const Reply_c &reply);
    void onManualRerender(const Reply_c &reply);
    void onAutoRerender(const Reply_c &reply);
    void onBatchQuery(const Reply_c &reply);
    void onBatchChange(const Reply_c &reply);
    void onJobCommit(const Reply_c &reply);
    void onPriorityFramesDone(const Reply_c &reply);
    void onContinueChoiceReply(const Reply_c &reply);

    bool disconnected() const;
    // Asks for a project's batches; from here on that project's pages wait for this ask's answer
    // only (an earlier ask of another project still gets its own).
    void askBatches(const QString &projectnum);
    void disposeMayaJobWindow();
    // Puts the 3ds Max job page back to its defaults, asks for the project's batches, then shows
    // the dialog between the two heights.
    void queryBatchesAndShowMaxJob(const RecvProjectList_c &project, int maxHeight, int minHeight);
    // While disconnected a commit or a re-render is not sent: its window stays with its input and
    // says so.
    bool refuseWhileDisconnected(const QString &kind, const char *text);
    bool refuseCommitWhileDisconnected();
    bool refuseRerenderWhileDisconnected();
    // The answers to a job's commit: a notice, then the window raised and the job list reloaded.
    void onMaxCommit(const Reply_c &reply);
    bool answersAWaitingCommit(const Reply_c &reply);
    void onMayaCommit(const Reply_c &reply);
    static QString mayaCodedError(const QJsonObject &o);
    // The newest outcome of a project's commit replaces an older one still open.
    void commitNotice(const QString &projectId, const QString &message, bool refresh,
                      std::function<void()> after = {});
    void askAfterCommit(const QString &projectId, const QString &orderId);
    void reopenMaxJob(bool reopen);
    // A notice box of its kind; once answered the window is raised (and the job list reloaded
    // when refresh). A floating message in the desktop's corner.
    void noticeThenRaise(const QString &kind, const QString &text, bool refresh, std::function<void()> after = {});
    void floatingMessage(const QString &text);

    ProjectModeHost &m_host;
    ProjectModePages_c m_pages;
    QString m_openProjectNum;
    QString m_pendingOrderNum;
    QPointer<Dialog> m_mayaJobDialog;
    QPointer<FormCreateMayaProjectJob> m_mayaJobPage;
    // The last 3ds Max job sent waits for its answer: refused, its window comes back.
    bool m_maxCommitToReopen = false;
    QPointer<Dialog> m_floatDialog;
};
