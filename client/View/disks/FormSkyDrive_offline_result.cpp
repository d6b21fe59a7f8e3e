/*
 * Connects the shared project disk page to this page's own signals, with download as the only
 * action on offer. The send overrides pass the base's requests on unchanged, adding the sort
 * settings to a listing. The answer returns through slotRecvData, which gets its rows in the call,
 * where FormSkyDrive_offline reads them from the shared table.
 */
#include "FormSkyDrive_offline_result.h"

#include "CommonFunc.h"
#include "SkyDriveBrowser.h"

#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QTableWidget>

FormSkyDrive_offline_result::FormSkyDrive_offline_result(QWidget *parent)
    : ProjectDiskPage(ResultDisk, parent)
{
    setObjectName(QStringLiteral("FormSkyDrive_offline_result"));
    connect(table(), &QTableWidget::customContextMenuRequested, this, &FormSkyDrive_offline_result::slotContextMenuRequested);
    // The browser's report of an empty listing is passed on as this page's own signal.
    connect(browser(), &SkyDriveBrowser::signalNoRows, this, &FormSkyDrive_offline_result::signalNoRows);
    onSelection(0, 0);
    counter()->clear();
}

void FormSkyDrive_offline_result::sendListing(qint64 fileid, int searchfield, const QString &searchvalue, int fullmatch, int farmid)
{
    // Sort field and direction are read at the moment of sending, so a changed sort applies from
    // the next request on.
    emit signalSendSkyDriveRequest_Offline(fileid, 1, 1, -1, sortField(), orderBy(), searchfield, searchvalue, fullmatch, farmid);
}

void FormSkyDrive_offline_result::sendRootId(const QString &projectNum)
{
    emit signalSendGetProjectResultId(projectNum);
}

void FormSkyDrive_offline_result::sendDownloads(const QList<FileDownloadMsg_c> &records)
{
    emit signalDownload_batch(records);
}

void FormSkyDrive_offline_result::sendDownload(qint64 id, const QString &localPath, int fileordir)
{
    emit signalDownload(id, localPath, fileordir);
}

void FormSkyDrive_offline_result::slotRecvData(QString strPath, QList<RecvWebDiskFile_c> list, QString strDate)
{
    showListing(strPath, list, strDate);
}

void FormSkyDrive_offline_result::slotRecvRemoveResult(int result)
{
    CommonFunc::outputLog_Info(QStringLiteral("结果网盘收到删除结果 %1，已忽略").arg(result));
}

void FormSkyDrive_offline_result::slotContextMenuRequested(QPoint pos)
{
    const int row = table()->rowAt(pos.y());
    // Below the last row rowAt gives -1 and the current row stands in; a row that prepareMenuRow
    // refuses opens no menu.
    if (!browser()->prepareMenuRow(row >= 0 ? row : table()->currentRow()))
        return;
    QMenu menu(this);
    QAction *download = menu.addAction(QIcon(QStringLiteral(":/resources/4.5.3/客户端新版界面-4-菜单图标3.png")), tr("下载"));
    connect(download, &QAction::triggered, this, &FormSkyDrive_offline_result::slotDownload_menu);
    menu.exec(QCursor::pos());
}
