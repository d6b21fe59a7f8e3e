/*
 * Adds upload, deletion and job commit to the shared project disk page and turns that page's
 * requests into signals of its own. A listing answer comes in through slotRecvData, which reads
 * the rows from the shared table and passes them to showListing. Deletions wait in
 * m_listDeleteQueue: sendNextDelete sends the head, which stays in the queue until
 * slotRecvRemoveResult takes it off or onDeleteTimeout empties the whole queue. Commits are judged
 * by the static commitOf from the ticked rows and the project's render type before a signal is
 * sent.
 */
#include "FormSkyDrive_offline.h"

#include "CommonFunc.h"
#include "Dialog.h"
#include "Form.h"
#include "FormAddress.h"
#include "HeaderViewSkyDrive.h"
#include "SkyDriveBrowser.h"

#include <QCursor>
#include <QLabel>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>

FormSkyDrive_offline::FormSkyDrive_offline(QWidget *parent)
    : ProjectDiskPage(FilesDisk, parent)
{
    setObjectName(QStringLiteral("FormSkyDrive_offline"));
    m_pushButtonUpload = SkyDriveBrowser::toolButton(this, tr("上传"), "m_pushButtonUpload");
    m_pushButtonDelete = SkyDriveBrowser::toolButton(this, tr("删除"), "m_pushButtonDelete");
    m_pushButtonCommitJob = SkyDriveBrowser::toolButton(this, tr("提交任务"), "m_pushButtonCommitJob");
    // The indexes count what is already in the layout: after the first two inserts the base's
    // former first item sits at 2, and commit goes in behind it.
    toolBar()->insertWidget(0, m_pushButtonUpload);
    toolBar()->insertWidget(1, m_pushButtonDelete);
    toolBar()->insertWidget(3, m_pushButtonCommitJob);
    // Download and commit are menu actions here.
    downloadButton()->hide();
    m_pushButtonCommitJob->hide();
    setBtnsEnable(0, true);
    connect(m_pushButtonUpload, &QPushButton::clicked, this, &FormSkyDrive_offline::on_m_pushButtonUpload_clicked);
    connect(m_pushButtonDelete, &QPushButton::clicked, this, &FormSkyDrive_offline::on_m_pushButtonDelete_clicked);
    connect(m_pushButtonCommitJob, &QPushButton::clicked, this, &FormSkyDrive_offline::on_m_pushButtonCommitJob_clicked);
    connect(table(), &QTableWidget::customContextMenuRequested, this, &FormSkyDrive_offline::slotContextMenuRequested);
    connect(addressBar(), &FormAddress_offline::singalBackToDriversList, this, &FormSkyDrive_offline::slotBackToRoot);
    // Single shot, because sendNextDelete starts it anew for each request and a time-out ends the
    // whole queue.
    m_deleteTimer.setSingleShot(true);
    m_deleteTimer.setInterval(kDeleteTimeoutMs);
    connect(&m_deleteTimer, &QTimer::timeout, this, &FormSkyDrive_offline::onDeleteTimeout);
    // The three buttons must exist by now, since this sets the state of delete and commit for
    // nothing ticked. The counter is cleared afterwards so that it starts blank.
    onSelection(0, 0);
    counter()->clear();
}

// ---- requests ------------------------------------------------------------------------------------

void FormSkyDrive_offline::sendListing(qint64 fileid, int searchfield, const QString &searchvalue, int fullmatch, int farmid)
{
    emit signalSendSkyDriveRequest_Offline(fileid, 1, 1, -1, sortField(), orderBy(), searchfield, searchvalue, fullmatch, farmid);
}

void FormSkyDrive_offline::sendRootId(const QString &projectNum)
{
    emit signalSendGetProjectId(projectNum);
}

void FormSkyDrive_offline::sendDownloads(const QList<FileDownloadMsg_c> &records)
{
    emit signalDownload_batch(records);
}

void FormSkyDrive_offline::sendDownload(qint64 id, const QString &localPath, int fileordir)
{
    emit signalDownload(id, localPath, fileordir);
}

void FormSkyDrive_offline::slotRecvData(QString strPath, QString strDate)
{
    // The signal brings only the path and the date. With no table set the folder is shown as
    // empty.
    const QList<RecvWebDiskFile_c> files = m_pSkyDriveTable ? m_pSkyDriveTable->getFileList_Offline() : QList<RecvWebDiskFile_c>();
    showListing(strPath, files, strDate);
}

void FormSkyDrive_offline::slotUpdateOfflineSkyDrive()
{
    // Reloads by setting the present path once more, with the slash that ends a folder's path.
    slotSetPath(getPath() + QLatin1Char('/'));
}

void FormSkyDrive_offline::slotBackToRoot(QString projectnum)
{
    emit singalBackToDriversList(projectnum);
}

// ---- buttons -------------------------------------------------------------------------------------

void FormSkyDrive_offline::setBtnsEnable(int which, bool enable)
{
    // 0 means upload and 1 means delete; other values change nothing. A disabled upload button
    // loses its picture, while delete switches to a second one.
    if (which == 0) {
        m_pushButtonUpload->setEnabled(enable);
        m_pushButtonUpload->setIcon(enable ? QIcon(QStringLiteral(":/resources/4.5.3/客户端新版界面-5-菜单图标2.png")) : QIcon());
    } else if (which == 1) {
        m_pushButtonDelete->setEnabled(enable);
        // The deletion's own pictures (the order list's "删除记录" has them too), not the cancel sign.
        m_pushButtonDelete->setIcon(QIcon(enable ? QStringLiteral(":/resources/4.5.3/客户端新版界面-4-菜单图标9-1.png")
                                                 : QStringLiteral(":/resources/4.5.3/客户端新版界面-4-右键9.png")));
    }
}

void FormSkyDrive_offline::onSelection(int total, int checked)
{
    ProjectDiskPage::onSelection(total, checked);
    m_pushButtonCommitJob->setEnabled(checked > 0);
    setBtnsEnable(1, checked > 0);
}

void FormSkyDrive_offline::on_m_pushButtonUpload_clicked()
{
    // Shown a search, the files go into the folder it searched, not into one named after it.
    emit signalUpload(shownFolder(), m_project);
}

void FormSkyDrive_offline::slotContextMenuRequested(QPoint pos)
{
    const int row = table()->rowAt(pos.y());
    // A click below the last row gives -1, and the current row is used instead. If prepareMenuRow
    // turns the row down, no menu opens.
    if (!browser()->prepareMenuRow(row >= 0 ? row : table()->currentRow()))
        return;
    QMenu menu(this);
    QAction *commit = menu.addAction(QIcon(QStringLiteral(":/resources/4.5.3/客户端新版界面-4-菜单图标2.png")), tr("提交"));
    QAction *download = menu.addAction(QIcon(QStringLiteral(":/resources/4.5.3/客户端新版界面-4-菜单图标3.png")), tr("下载"));
    QAction *remove = menu.addAction(QIcon(QStringLiteral(":/resources/4.5.3/客户端新版界面-4-菜单图标9.png")), tr("删除"));
    connect(commit, &QAction::triggered, this, &FormSkyDrive_offline::slotCommit_menu);
    connect(download, &QAction::triggered, this, &FormSkyDrive_offline::slotDownload_menu);
    connect(remove, &QAction::triggered, this, &FormSkyDrive_offline::slotDelete_menu);
    // exec returns only when the menu has closed, so the local menu outlives the choice made in
    // it.
    menu.exec(QCursor::pos());
}

// ---- deletion ------------------------------------------------------------------------------------

void FormSkyDrive_offline::slotDelete_menu()
{
    on_m_pushButtonDelete_clicked();
}

void FormSkyDrive_offline::on_m_pushButtonDelete_clicked()
{
    if (browser()->isRefreshing())
        return;
    // A copy, so the entries the user confirms are the ones queued, whatever happens to the table
    // while the dialog is open.
    const QList<RecvWebDiskFile_c> files = browser()->checkedFiles();
    if (files.isEmpty()) {
        tell(tr("您尚未选中要删除的文件。"), tr("删除"));
        return;
    }
    auto *form = new Form(this);
    form->setText(files.size() == 1 ? tr("你确定要删除选中的文件吗？") : tr("你确定要删除选中的%1个文件吗？").arg(files.size()));
    form->setBtnText(tr("删除"), tr("取消"), QString());
    Dialog dialog(form, tr("删除"), this);
    // Only the result 0 goes on to delete; with any other the queue stays as it was.
    if (dialog.execDialog() != 0)
        return;
    // A queue still running takes the new entries behind its own; an entry already in it stays once.
    const bool running = !m_listDeleteQueue.isEmpty();
    for (const RecvWebDiskFile_c &file : files) {
        bool queued = false;
        // Id, kind and farm must all agree: file 5 and folder 5 are two different entries.
        for (const SkyDriveListRow_c &row : qAsConst(m_listDeleteQueue))
            queued = queued || (row.file.fileId == file.fileId && row.file.fileOrDir == file.fileOrDir && row.file.farmID == file.farmID);
        if (!queued)
            m_listDeleteQueue.append(SkyDriveListRow_c{true, file});
    }
    // running was read before the appends. With a request already out, its answer sends the next
    // one; sending here as well would put two requests out at once, and a result carries no id to
    // tell them apart.
    if (!running)
        sendNextDelete();
}

void FormSkyDrive_offline::sendNextDelete()
{
    if (m_listDeleteQueue.isEmpty())
        return;
    // Started before the signal, so that an answer given during the emit finds the timer running
    // and can stop it.
    m_deleteTimer.start();
    emit signalDelete(m_listDeleteQueue.first().file);
}

// Shows the listing again without the first row that matches, keeping its date. The result is
// false when no row matches, for instance because the user has moved to another folder since the
// request.
bool FormSkyDrive_offline::removeRecord(qint64 fileId, int fileOrDir, int farmId)
{
    QList<RecvWebDiskFile_c> files;
    bool removed = false;
    for (const SkyDriveListRow_c &row : browser()->rows()) {
        if (!removed && row.file.fileId == fileId && row.file.fileOrDir == fileOrDir && row.file.farmID == farmId)
            removed = true;
        else
            files.append(row.file);
    }
    // While a listing is out its answer will show the folder as it is now.
    if (removed && !browser()->isRefreshing())
        browser()->showRows(files, browser()->date(), true);
    return removed;
}

void FormSkyDrive_offline::slotRecvRemoveResult(int result)
{
    CommonFunc::outputLog_Info(QStringLiteral("FormSkyDrive_offline::slotRecvRemoveResult"));
    if (m_listDeleteQueue.isEmpty()) {
        // The queue gave up on this request already (and said so).
        CommonFunc::outputLog_Info(QStringLiteral("删除结果 %1 没有等待中的文件，已忽略").arg(result));
        return;
    }
    m_deleteTimer.stop();
    // The answer is only a code, so it is taken to belong to the head. The entry is copied out
    // because it is still needed for the row or the message after it has left the queue.
    const RecvWebDiskFile_c head = m_listDeleteQueue.takeFirst().file;
    // The one code handled as a success; every other is reported to the user with its number.
    if (result == 140401) {
        removeRecord(head.fileId, head.fileOrDir, head.farmID);
    } else {
        const QString text = (head.fileOrDir == 1 ? tr("删除文件夹：") : tr("删除文件：")) + SkyDriveBrowser::displayName(head)
                             + tr("失败") + QStringLiteral("\r\n") + tr("错误码") + QString::number(result);
        CommonFunc::outputLog_Info(QStringLiteral("删除失败：%1，错误码%2").arg(SkyDriveBrowser::displayName(head)).arg(result));
        tell(text, tr("删除"));
    }
    // Also reached after a failure: with A, B and C queued and B refused, C is still sent.
    sendNextDelete();
}

void FormSkyDrive_offline::onDeleteTimeout()
{
    if (m_listDeleteQueue.isEmpty())
        return;
    // No answer: the entry still out and those behind it are not deleted, and the user hears which.
    QStringList names;
    for (const SkyDriveListRow_c &row : qAsConst(m_listDeleteQueue))
        names.append(SkyDriveBrowser::displayName(row.file));
    // Emptied before the user is told, so a late answer that finds no entry waiting is only logged
    // by slotRecvRemoveResult.
    m_listDeleteQueue.clear();
    CommonFunc::outputLog_Info(QStringLiteral("删除没有回复，未删除：") + names.join(QLatin1Char(',')));
    tell(tr("删除没有得到回复，以下文件未删除：\r\n%1").arg(names.join(QStringLiteral("\r\n"))), tr("删除"));
}

// ---- commit --------------------------------------------------------------------------------------

FormSkyDrive_offline::Commit_c FormSkyDrive_offline::commitOf(const QList<SkyDriveListRow_c> &rows, int renderType)
{
    Commit_c out;
    QList<qint64> files;
    QList<qint64> folders;
    // A message goes out without ids, so the caller needs to test the message alone to know that
    // nothing is committed.
    const auto stop = [&out](const QString &message) {
        out.message = message;
        out.ids.clear();
        return out;
    };
    // Rows are judged in list order and the first broken rule decides the message. Rows without a
    // tick do not count.
    for (const SkyDriveListRow_c &row : rows) {
        if (!row.checked)
            continue;
        const RecvWebDiskFile_c &f = row.file;
        if (f.fileOrDir == 1) {
            // Catches a folder that follows a file; the opposite order is caught further down,
            // after the suffix tests. A folder followed by a ticked "txt" file therefore gets the
            // message about non-scene files, not the one about mixing.
            if (!files.isEmpty())
                return stop(tr("您同时选择了文件和文件夹，无法提交任务。"));
            folders.append(f.fileId);
            continue;
        }
        if (f.fileOrDir != 0)
            continue;
        const bool max = f.suffix == QLatin1String("max");
        const bool maya = f.suffix == QLatin1String("ma") || f.suffix == QLatin1String("mb");
        if (!max && !maya)
            return stop(tr("您选择了非场景文件，无法提交任务。"));
        // With render type 1 no file gets through: "max" is stopped here and "ma" or "mb" below,
        // which leaves folders. Values other than 1 and 2 pass all three of these tests.
        if (max && renderType == 1)
            return stop(tr("您的项目类型是maya，但是您选了max场景，无法提交任务。"));
        if (maya && renderType == 2)
            return stop(tr("您的项目类型是max，但是您选了maya场景，无法提交任务。"));
        if (maya && renderType == 1)
            return stop(tr("当前版本暂不支持通过maya模型文件提交任务，请返回上层目录选择文件夹提交。"));
        if (!folders.isEmpty())
            return stop(tr("您同时选择了文件和文件夹，无法提交任务。"));
        files.append(f.fileId);
    }
    // At most one of the two lists has entries here. single counts files only, so one ticked
    // folder with id 9 gives the ids {9} with single false and is sent by signalCommitJob_multi.
    out.ids = files.isEmpty() ? folders : files;
    out.single = files.size() == 1;
    return out;
}

void FormSkyDrive_offline::slotCommit_menu()
{
    on_m_pushButtonCommitJob_clicked();
}

void FormSkyDrive_offline::on_m_pushButtonCommitJob_clicked()
{
    if (browser()->isRefreshing())
        return;
    const Commit_c commit = commitOf(browser()->rows(), m_project.RENDER_TYPE);
    if (!commit.message.isEmpty()) {
        tell(commit.message, tr("提交任务"));
        return;
    }
    // With nothing ticked there is neither a message nor an id, and no signal is sent.
    if (commit.single)
        emit signalCommitJob(m_project, commit.ids.first());
    else if (!commit.ids.isEmpty())
        emit signalCommitJob_multi(m_project, commit.ids);
}
