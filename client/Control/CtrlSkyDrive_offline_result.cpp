#include "CtrlSkyDrive_offline_result.h"

CtrlSkyDrive_offline_result::CtrlSkyDrive_offline_result(QObject *parent)
    : QObject(parent)
{
}

void CtrlSkyDrive_offline_result::slotRecvSkyDriveData(QByteArray data, int farmid)
{
    Q_UNUSED(data)
    Q_UNUSED(farmid)
}

void CtrlSkyDrive_offline_result::slotInitProjectInfo(RecvProjectList_c project)
{
    Q_UNUSED(project)
}

void CtrlSkyDrive_offline_result::slotSendSkyDriveRequest_Offline(qint64 fileid, int fileordir, int usertype, int filetype, int sortfield, int orderby, int searchfield, QString searchvalue, int fullmatch, int farmid)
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

void CtrlSkyDrive_offline_result::slotDelete_offlineSkyDrive(RecvWebDiskFile_c file)
{
    Q_UNUSED(file)
}

void CtrlSkyDrive_offline_result::slotDownload_OfflineSkyDrive(qint64 id, QString strDownloadLocalPath, int fileordir)
{
    Q_UNUSED(id)
    Q_UNUSED(strDownloadLocalPath)
    Q_UNUSED(fileordir)
}

void CtrlSkyDrive_offline_result::slotDownload_batch(QList<FileDownloadMsg_c> list)
{
    Q_UNUSED(list)
}

void CtrlSkyDrive_offline_result::slotSendGetProjectResultId(QString projectnum)
{
    Q_UNUSED(projectnum)
}
