#include "CtrlSkyDrive_offline.h"

CtrlSkyDrive_offline::CtrlSkyDrive_offline(QObject *parent)
    : QObject(parent)
{
}

void CtrlSkyDrive_offline::slotRecvSkyDriveData(QByteArray data, int farmid)
{
    Q_UNUSED(data)
    Q_UNUSED(farmid)
}

void CtrlSkyDrive_offline::slotInitProjectInfo(RecvProjectList_c project)
{
    Q_UNUSED(project)
}

void CtrlSkyDrive_offline::slotUpdateOfflineSkyDrive()
{
}

void CtrlSkyDrive_offline::slotSendSkyDriveRequest_Offline(qint64 fileid, int fileordir, int usertype, int filetype, int sortfield, int orderby, int searchfield, QString searchvalue, int fullmatch, int farmid)
{
    Q_UNUSED(fileid)
    Q_UNUSED(fileordir)
    Q_UNUSED(usertype)
    Q_UNUSED(filetype)
    Q_UNUSED(sortfield)
    Q_UNUSED(orderby)
    Q_UNUSED(searchfield)
    Q_UNUSED(searchvalue)
    Q_UNUSED(fullmatch)
    Q_UNUSED(farmid)
}

void CtrlSkyDrive_offline::slotDelete_offlineSkyDrive(RecvWebDiskFile_c file)
{
    Q_UNUSED(file)
}

void CtrlSkyDrive_offline::slotDownload_OfflineSkyDrive(qint64 id, QString strDownloadLocalPath, int fileordir)
{
    Q_UNUSED(id)
    Q_UNUSED(strDownloadLocalPath)
    Q_UNUSED(fileordir)
}

void CtrlSkyDrive_offline::slotDownload_batch(QList<FileDownloadMsg_c> list)
{
    Q_UNUSED(list)
}

void CtrlSkyDrive_offline::slotSendGetProjectId(QString projectnum)
{
    Q_UNUSED(projectnum)
}

void CtrlSkyDrive_offline::slotCommitJob(RecvProjectList_c project, qint64 fileid)
{
    Q_UNUSED(project)
    Q_UNUSED(fileid)
}

void CtrlSkyDrive_offline::slotCommitJob_multi(RecvProjectList_c project, QList<qint64> list_fileid)
{
    Q_UNUSED(project)
    Q_UNUSED(list_fileid)
}

void CtrlSkyDrive_offline::slotUpload(QString uploadPath, RecvProjectList_c project)
{
    Q_UNUSED(uploadPath)
    Q_UNUSED(project)
}
