// The project mode's Maya job window: built for each commit from a Maya project's disk, fed with
// the project's batches, disposed of after its commit or Cancel.
//
//   (none) ──openMayaJobWindow──> open ──Cancel / batch commit / title-bar close──> disposed
//                                  │ ^
//                                  └─┘ a commit while disconnected: the offline message, stays open
#include "ProjectMode.h"

#include "Dialog.h"
#include "FormCreateMayaProjectJob.h"
#include "Wiring.h"

#include <QCoreApplication>

// Builds a fresh page and dialog, wires them, fills in the project and its files, asks for the
// batches and shows the result. oneScene decides how fileIds is read: as a single file, or as the
// whole list.
void ProjectMode::openMayaJobWindow(const RecvProjectList_c &project, const QList<qint64> &fileIds, bool oneScene)
{
    // Without this, a second opening would overwrite both pointers and leave the earlier dialog
    // out of reach of disposeMayaJobWindow.
    disposeMayaJobWindow();
    QWidget *parent = m_host.dialogParent();
    auto *page = new FormCreateMayaProjectJob(parent);
    auto *dialog = new Dialog(page, QCoreApplication::translate("MainWindow", "Maya任务提交"), false, false, true, parent);
    m_mayaJobPage = page;
    m_mayaJobDialog = dialog;
    dialog->setPlacedBesideBoxes(true);
    constexpr Qt::ConnectionType D = Qt::AutoConnection;
    // Wired ahead of askBatches below, since batch rows reach the page only through these
    // connections and a signal emitted earlier would be lost to it.
    wireTable({
        wire(page, &FormCreateMayaProjectJob::signalShowBatchWindow, this, &ProjectMode::slotShowBatchWindow, D, "maya job: batches"),
        wire(page, &FormCreateMayaProjectJob::signalHideMayaCreateJobWindow, this, &ProjectMode::slotHideMayaCreateJobWindow, D, "maya job: hide"),
        wire(this, &ProjectMode::signalSendProjectBatchData, page, &FormCreateMayaProjectJob::slotGetProjectBatchOf, D, "maya job: batch rows"),
        wire(this, &ProjectMode::signalSendProjectBatchSaved, page, &FormCreateMayaProjectJob::slotMergeSavedBatchesOf, D, "maya job: saved batches"),
        wire(page, &FormCreateMayaProjectJob::signalCommitNewSingleMayaJob, this, &ProjectMode::slotCommitNewSingleMayaJob, D, "maya job: commit one"),
        wire(page, &FormCreateMayaProjectJob::signalCommitNewBatchMayaJob, this, &ProjectMode::slotCommitNewBatchMayaJob, D, "maya job: commit batch"),
    });
    // With ids 7 and 9 the single-scene page gets 7; with an empty list it gets -1.
    if (oneScene)
        page->setFileId(fileIds.value(0, -1));
    else
        page->setFileIds(fileIds);
    page->setProjectInfo(project.PROJECT_SEQ_ID, project.PROJECT_NAME);
    // While disconnected no batches are requested, but the window still opens with its project and
    // files set.
    if (!disconnected())
        askBatches(project.PROJECT_SEQ_ID);
    m_host.showDialog(dialog);
}

FormCreateMayaProjectJob *ProjectMode::mayaJobWindow() const
{
    return m_mayaJobPage;
}

// Hides the dialog at once but leaves its deletion to the event loop, because the commit and hide
// slots run from signals of the page itself, and deleting it there would destroy the sender in
// mid-emission. The pointers are cleared straight away, so mayaJobWindow() gives null before the
// deletion happens. With no window open, this does nothing harmful and may be called freely.
void ProjectMode::disposeMayaJobWindow()
{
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
    // A refused commit returns before the disposal, so the user's entries remain for another try.
    if (refuseCommitWhileDisconnected())
        return;
    emit signalSendSingleCommitNewMayaJob(projectnum, batchId, jobtype, version, layername, isFirstFrameSet, firstframes,
                                                   isRenderLeftChecked, fileid);
    disposeMayaJobWindow();
}

void ProjectMode::slotCommitNewBatchMayaJob(const QString &projectnum, const QString &batchId, int jobtype,
                                            const QString &version, const QString &fileids,
                                            const QList<CreateMayaJobParams_c> &params, const QString &batchName)
{
    if (refuseCommitWhileDisconnected())
        return;
    // Follows the same order as the single commit: refusal first, then the request, and the window
    // goes last.
    emit signalSendBatchCommitNewMayaJob(projectnum, batchId, jobtype, version, fileids, params, batchName);
    disposeMayaJobWindow();
}

// The window is disposed of, not merely hidden, so the next opening starts from a new page.
void ProjectMode::slotHideMayaCreateJobWindow()
{
    disposeMayaJobWindow();
}
