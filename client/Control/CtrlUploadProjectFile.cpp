#include "CtrlUploadProjectFile.h"

CtrlUploadProjectFile::CtrlUploadProjectFile(QObject *parent)
    : QObject(parent)
{
}

void CtrlUploadProjectFile::slotRecvData(QByteArray data, int farmid)
{
    Q_UNUSED(data)
    Q_UNUSED(farmid)
}

void CtrlUploadProjectFile::slotUploadProjectFile_DoOverride(int isFile, QString uploadDir, int override, QByteArray baJson)
{
    Q_UNUSED(isFile)
    Q_UNUSED(uploadDir)
    Q_UNUSED(override)
    Q_UNUSED(baJson)
}

void CtrlUploadProjectFile::slotUploadProjectFile(QStringList fileLocalPathList, QString strUploadPath, QString strProjectNum)
{
    Q_UNUSED(fileLocalPathList)
    Q_UNUSED(strUploadPath)
    Q_UNUSED(strProjectNum)
}
