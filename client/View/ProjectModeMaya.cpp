// The project mode's Maya job window: built for each commit from a Maya project's disk, fed with
// the project's batches, disposed of after its commit or Cancel.
//
//   (none) ──openMayaJobWindow──> open ──Cancel / batch commit / title-bar close──> disposed
//                                  │ ^
//                                  └─┘ a commit while disconnected: the offline message, stays open
#include "ProjectMode.h"

#include "Dialog.h"
#include "FormCreateMayaProjectJob.h"
#include "MainWindow.h"
#include "Wiring.h"

// The page is wired first, then filled, then the batches are asked for, and the dialog is shown
// last. The signals run through the main window in both directions, so the page holds no link to
// this object.
void ProjectMode::openMayaJobWindow(const RecvProjectList_c &project, const QList<qint64> &fileIds, bool oneScene)
{
    // Disposing first keeps one window at a time; otherwise the two members would be overwritten
    // and the earlier dialog would stay up with nothing here able to close it.
    disposeMayaJobWindow();
    MainWindow *mw = &m_window;
    auto *page = new FormCreateMayaProjectJob(mw);
    auto *dialog = new Dialog(page, MainWindow::tr("Maya任务提交"), false, false, true, mw);
    m_mayaJobPage = page;
    m_mayaJobDialog = dialog;
    constexpr Qt::ConnectionType D = Qt::AutoConnection;
    wireTable({
        wire(page, &FormCreateMayaProjectJob::signalShowBatchWindow, mw, &MainWindow::slotShowBatchWindow, D, "maya job: batches"),
        wire(page, &FormCreateMayaProjectJob::signalHideMayaCreateJobWindow, mw, &MainWindow::slotHideMayaCreateJobWindow, D, "maya job: hide"),
        wire(mw, &MainWindow::signalSendProjectBatchData, page, &FormCreateMayaProjectJob::slotGetProjectBatch, D, "maya job: batch rows"),
        wire(page, &FormCreateMayaProjectJob::signalCommitNewSingleMayaJob, mw, &MainWindow::slotCommitNewSingleMayaJob, D, "maya job: commit one"),
        wire(page, &FormCreateMayaProjectJob::signalCommitNewBatchMayaJob, mw, &MainWindow::slotCommitNewBatchMayaJob, D, "maya job: commit batch"),
    });
    // value(0, -1) hands the page -1 for an empty list instead of reading past its end.
    if (oneScene)
        page->setFileId(fileIds.value(0, -1));
    else
        page->setFileIds(fileIds);
    page->setProjectInfo(project.PROJECT_SEQ_ID, project.PROJECT_NAME);
    // Asked only after the wiring above, so the rows find the page already listening. While
    // disconnected the window still opens, just without this query.
    if (!disconnected())
        emit m_window.signalQueryBatch(project.PROJECT_SEQ_ID);
    m_window.showCentred(dialog);
}

FormCreateMayaProjectJob *ProjectMode::mayaJobWindow() const
{
    return m_mayaJobPage;
}

void ProjectMode::disposeMayaJobWindow()
{
    // deleteLater() leaves the objects alive until control returns to the event loop, so a page or
    // dialog whose own signal led here is not destroyed under its running code. Both pointers are
    // cleared at once, which makes a second call harmless and mayaJobWindow() return null.
    if (m_mayaJobDialog) {
        m_mayaJobDialog->hide();
        m_mayaJobDialog->deleteLater();
    }
    m_mayaJobDialog = nullptr;
    m_mayaJobPage = nullptr;
}

void ProjectMode::slotCommitNewSingleMayaJob(const QString &projectnum, const QString &batchId, int jobtype,
                                             const QString &version, const QString &layername, bool isFirstFrameSet,
                                             const QString &firstframes, bool isRenderLeftChecked, qlonglong fileid)
{
    // A refusal returns before both the emit and the disposal, so what was entered in the window
    // is still there for another try.
    if (refuseCommitWhileDisconnected())
        return;
    emit m_window.signalSendSingleCommitNewMayaJob(projectnum, batchId, jobtype, version, layername, isFirstFrameSet, firstframes,
                                                   isRenderLeftChecked, fileid);
    disposeMayaJobWindow();
}

void ProjectMode::slotCommitNewBatchMayaJob(const QString &projectnum, const QString &batchId, int jobtype,
                                            const QString &version, const QString &fileids,
                                            const QList<CreateMayaJobParams_c> &params, const QString &batchName)
{
    if (refuseCommitWhileDisconnected())
        return;
    // Sent before the disposal, as the arguments are references that may belong to the page.
    emit m_window.signalSendBatchCommitNewMayaJob(projectnum, batchId, jobtype, version, fileids, params, batchName);
    disposeMayaJobWindow();
}

void ProjectMode::slotHideMayaCreateJobWindow()
{
    disposeMayaJobWindow();
}
