/*
 * Picks the login reply out of what arrives on a farm's upload links. Links are attached to
 * m_frames, whose frames reach slotRecvPackage_FileUpload, and a matching reply leaves as a signal
 * with its farm and link index.
 */
#include "RecvProcess_FileUpload.h"

#include "FarmLink_c.h"
#include "IOByTcp_Upload.h"
#include "LoginTable.h"
#include "PackageHead.h"
#include "TablesProcess.h"

RecvProcess_FileUpload::RecvProcess_FileUpload(TablesProcess *tables, QObject *parent)
    : RecvProcess_FileUpload(tables ? tables->getLoginTable() : nullptr, parent)
{
    m_tables = tables;
}

RecvProcess_FileUpload::RecvProcess_FileUpload(LoginTable *loginTable, QObject *parent)
    : QObject(parent), m_loginTable(loginTable)
{
}

void RecvProcess_FileUpload::slotSetLink(int farmid, int index)
{
    m_link = m_loginTable ? m_loginTable->getIOByTcp_FileUpload(farmid, index) : nullptr;
    m_frames.attach(m_link);
}

void RecvProcess_FileUpload::slotSetFarmLinkDisconnected(FarmLink_c farmlink)
{
    // A farm can hold several upload links, so each listed one is detached; m_link ends up as the
    // last of them.
    for (int index : farmlink.getUploadLinkIndexes()) {
        m_link = farmlink.getIOByTcp_FileUpload(index);
        m_frames.detach(m_link);
    }
}

void RecvProcess_FileUpload::slotRecvPackage_FileUpload(QByteArray package, qlonglong length, int farmid, int index)
{
    const QByteArray copy = package.left(static_cast<int>(length));
    RecvPackageHead_c head;
    if (!head.fromByteArray(copy))
        return;
    if (head.nModule == proto::fileLink::kLogin.module && head.nCmd == proto::fileLink::kLogin.cmd)
        emit signalRecvLoginData_FileUpload(copy, farmid, index);
}
