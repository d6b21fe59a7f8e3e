#include "CtrlSkyDrive_online.h"

CtrlSkyDrive_online::CtrlSkyDrive_online(QObject *parent)
    : QObject(parent)
{
}

void CtrlSkyDrive_online::slotRecvSkyDriveData_bs(QByteArray data, int farmid)
{
    Q_UNUSED(data)
    Q_UNUSED(farmid)
}

void CtrlSkyDrive_online::slotRecvSkyDriveData(QByteArray data, int farmid)
{
    Q_UNUSED(data)
    Q_UNUSED(farmid)
}

void CtrlSkyDrive_online::slotUpdate()
{
}

void CtrlSkyDrive_online::slotMoveToSkyDriveByOrder(QString ordernum, int farmid)
{
    Q_UNUSED(ordernum)
    Q_UNUSED(farmid)
}

void CtrlSkyDrive_online::slotSendSkyDriveRequest_Online(qint64 fileid, int fileordir, int usertype, int filetype, int sortfield, int orderby, int searchfield, QString searchvalue, int fullmatch, int farmid, QString filename)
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
    Q_UNUSED(filename)
}

void CtrlSkyDrive_online::slotSendSkyDriveRootRequest_Online(qint64 fileid, int fileordir, int usertype, int filetype, int sortfield, int orderby, int searchfield, QString searchvalue, int fullmatch, QString strpath)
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
    Q_UNUSED(strpath)
}

void CtrlSkyDrive_online::slotSendSkyDriveRootByOrderRequest_Online(qint64 fileid, int fileordir, int usertype, int filetype, int sortfield, int orderby, int searchfield, QString searchvalue, int fullmatch, QString strpath)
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
    Q_UNUSED(strpath)
}

void CtrlSkyDrive_online::slotDownload_OnlineSkyDrive(qint64 id, QString strDownloadLocalPath, int fileordir, int farmid)
{
    Q_UNUSED(id)
    Q_UNUSED(strDownloadLocalPath)
    Q_UNUSED(fileordir)
    Q_UNUSED(farmid)
}

void CtrlSkyDrive_online::slotDownload_batch(QList<FileDownloadMsg_c> list)
{
    Q_UNUSED(list)
}

void CtrlSkyDrive_online::slotBackToOrderList()
{
}
