#pragma once
// The downloads every web-disk controller queues the same way: the download table decides in one
// locked step what goes into the queue, and the controller tells the user what did not (already
// queued, paused, complete, or a file of that name on disk). onoroff 0 is the online disk, 1 a
// project's disks.

#include "FileDownloadTable.h"
#include "TransferRecords.h"

#include <QList>
#include <QString>

namespace diskdownloads {

// The record as the queue stores it: the user and, when the page left it empty, the file name.
inline FileDownloadMsg_c completed(FileDownloadMsg_c msg, const QString &user)
{
    msg.username = user;
    if (msg.filename.isEmpty())
        msg.filename = msg.localpath.mid(msg.localpath.lastIndexOf(QLatin1Char('/')) + 1);
    return msg;
}

// One entry: queued, or the question that fits what is in the way.
template <class Ctrl>
void queueOne(Ctrl *ctrl, FileDownloadTable *downloads, FileDownloadMsg_c msg, const QString &user)
{
    if (!downloads || msg.localpath.isEmpty())
        return;
    msg = completed(msg, user);
    // The same local path queued from another farm is the same file: never a second download into it.
    const FileDownloadMsg_c held = downloads->getMsgByLocalPath(msg.localpath);
    const bool otherFarm = held.localId != -1 && held.farmId != msg.farmId;
    const int answer = otherFarm ? DOWNLOAD_WAITING : downloads->requestDownloads({msg}).value(0, DOWNLOAD_WAITING);
    switch (answer) {
    case FileDownloadTable::kRequestQueued:
        emit ctrl->signalTrayIconShowMessage(Ctrl::tr("文件已经加入下载列表，您可以在下载列表中查看下载进度。"));
        break;
    case FileDownloadTable::kRequestLocalFileExists:
        emit ctrl->signalDialogShowMessage_askDownload2(msg.id, 0, msg.localpath, msg.farmId, msg.onoroff);
        break;
    case DOWNLOAD_COMPLETE:
        emit ctrl->signalDialogShowMessage_askDownload(msg.localpath, msg.farmId, msg.onoroff);
        break;
    case DOWNLOAD_PAUSED:
        emit ctrl->signalDialogShowMessage_askDownload1(msg.localpath, msg.farmId, msg.onoroff);
        break;
    default:
        emit ctrl->signalDialogShowMessage1(Ctrl::tr("提示"),
                                            Ctrl::tr("文件:") + msg.localpath + Ctrl::tr("已经在下载列表中！\r\n请耐心等待下载结束。"),
                                            Ctrl::tr("知道了"), -1);
        break;
    }
}

// A batch: what can go is queued; files already on disk are asked about once, together.
template <class Ctrl>
void queueBatch(Ctrl *ctrl, FileDownloadTable *downloads, QList<FileDownloadMsg_c> list, const QString &user)
{
    if (!downloads)
        return;
    QList<FileDownloadMsg_c> kept;
    for (const FileDownloadMsg_c &msg : qAsConst(list)) {
        const FileDownloadMsg_c held = downloads->getMsgByLocalPath(msg.localpath);
        if (held.localId == -1 || held.farmId == msg.farmId)
            kept.append(completed(msg, user));
    }
    list = kept;
    const QList<int> answers = downloads->requestDownloads(list);
    QList<FileDownloadMsg_c> onDisk;
    int queued = 0;
    for (int i = 0; i < list.size(); ++i) {
        const int answer = answers.value(i, DOWNLOAD_WAITING);
        if (answer == FileDownloadTable::kRequestQueued)
            ++queued;
        else if (answer == FileDownloadTable::kRequestLocalFileExists)
            onDisk.append(list.at(i));
    }
    if (!onDisk.isEmpty())
        emit ctrl->signalDialogShowMessage_askDownload_batch(onDisk.size(), onDisk);
    if (queued > 0)
        emit ctrl->signalTrayIconShowMessage(Ctrl::tr("文件已经加入下载列表，您可以在下载列表中查看下载进度。"));
}

} // namespace diskdownloads
