#include "TablesProcess.h"

#include "DataBase.h"
#include "FileDownloadTable.h"
#include "FileIDTable.h"
#include "FileUploadTable.h"
#include "OrderTable.h"
#include "ProjectTable.h"
#include "RendingOrderTable.h"
#include "SkyDriveTable.h"
#include "SubJobTable.h"
#include "TransCompleteTable.h"

#include <QMutexLocker>

TablesProcess::TablesProcess(QObject *parent)
    : QObject(parent)
{
    registerTransferRecordMetaTypes();
    registerLoginRecordMetaTypes();
    qRegisterMetaType<Login_c>("Login_c");

    // Every table lives as long as the process; none is ever deleted.
    m_pFileIDTable = new FileIDTable();
    m_pFileDownloadTable = new FileDownloadTable(m_pFileIDTable);
    m_pSkyDriveTable = new SkyDriveTable();
    m_pOrderTable = new OrderTable();
    m_pRendingOrderTable = new RendingOrderTable();
    m_pSubJobTable = new SubJobTable();
    m_pProjectTable = new ProjectTable();
    m_pFileUploadTable = new FileUploadTable(m_pFileIDTable);
    m_pTransCompleteTable = new TransCompleteTable(m_pFileIDTable);

    connect(m_pFileUploadTable, &FileUploadTable::readDataFromDataBase,
            this, &TablesProcess::readUploadFileFromDataBase);
    connect(m_pTransCompleteTable, &TransCompleteTable::readDataFromDataBase,
            this, &TablesProcess::readTransCompleteFromDataBase);
    connect(m_pFileDownloadTable, &FileDownloadTable::readDataFromDataBase,
            this, &TablesProcess::readDownloadFileFromDataBase);
    connect(m_pFileUploadTable, &FileUploadTable::uploadComplete,
            m_pTransCompleteTable, &TransCompleteTable::recvNewDataFromUpload);
    connect(m_pFileDownloadTable, &FileDownloadTable::downloadComplete,
            m_pTransCompleteTable, &TransCompleteTable::recvNewDataFromDownload);
}

void TablesProcess::setDataBase(DataBase *db)
{
    // Each model waits for its store calls under way, so the previous store is free once this returns.
    m_pDataBase = db;
    m_store.set(db);
    m_pFileDownloadTable->setDataBase(db);
    m_pFileUploadTable->setDataBase(db);
    m_pTransCompleteTable->setDataBase(db);
    m_pOrderTable->setDataBase(db);
}

void TablesProcess::setLoginTable(LoginTable *table)
{
    m_pLoginTable = table;
}

void TablesProcess::clearUserLists()
{
    m_pOrderTable->clearUserData();
    m_pSubJobTable->clearUserData();
    m_pProjectTable->clearUserData();
    m_pSkyDriveTable->clearUserData();
    m_pRendingOrderTable->clearUserData();
}

void TablesProcess::setLoginUser(RecvLogin_c login)
{
    const QString user = login.nickname;
    {
        QMutexLocker lock(&m_userMutex);
        // Another user: nothing of the previous one may remain visible.
        if (!m_lastUser.isNull() && m_lastUser != user)
            clearUserLists();
        m_lastUser = user;
    }

    m_pFileUploadTable->clearMsg();
    m_pFileUploadTable->setUserName(user);
    m_pFileUploadTable->readFromDataBase();

    m_pFileDownloadTable->clearMsg();
    m_pFileDownloadTable->setUserName(user);
    m_pFileDownloadTable->readFromDataBase();

    m_pTransCompleteTable->clearMsg();
    m_pTransCompleteTable->setUserName(user);
    m_pTransCompleteTable->readFromDataBase();

    m_pOrderTable->setUserName(user);
    m_pOrderTable->setFileUploadTable(m_pFileUploadTable);
    m_pOrderTable->setUserType(login.user_type);
    m_pOrderTable->setUserId(login.user_id);
}

void TablesProcess::resetUnfinishedTransfers()
{
    m_pFileUploadTable->resetUnfinishedMsg();
    m_pFileDownloadTable->resetUnfinishedMsg();
}

void TablesProcess::clearTables()
{
    m_pFileUploadTable->clearMsg();
    m_pFileDownloadTable->clearMsg();
    m_pFileDownloadTable->clearHighPriority();
    m_pTransCompleteTable->clearMsg();
    clearUserLists();
}

void TablesProcess::readUploadFileFromDataBase(QString strUserName, int limit, int offset)
{
    // The upload queue reads its rows itself.
    Q_UNUSED(strUserName)
    Q_UNUSED(limit)
    Q_UNUSED(offset)
}

void TablesProcess::readTransCompleteFromDataBase(QString strUserName, int limit, int offset)
{
    QList<TransCompleteMsg_c> rows;
    if (StoreRef::Use db{m_store})
        rows = db->readTransCompleteInfo(strUserName, limit, offset);
    for (const TransCompleteMsg_c &row : rows)
        m_pTransCompleteTable->addMsg_init(row);
}

void TablesProcess::readDownloadFileFromDataBase(QString strUserName, int limit, int offset)
{
    // A page read keeps the priority ids a reconnect queued: the rows they name are held already.
    QList<FileDownloadInfo_c> rows;
    if (StoreRef::Use db{m_store})
        rows = db->readDownloadFileInfo(strUserName, limit, offset);
    for (const FileDownloadInfo_c &row : rows) {
        FileDownloadMsg_c msg;
        msg.username = row.username;
        msg.localpath = row.localpath;
        msg.id = row.id;
        msg.filename = row.filename;
        msg.hash = row.hash;
        msg.filesize = row.filesize;
        msg.createtime = row.createtime;
        msg.completetime = row.completetime;
        msg.type = row.type;
        msg.onoroff = row.onoroff;
        msg.farmId = row.farmId;
        msg.error = row.error;
        // Interrupted downloads come back waiting and first in line, and so do failures a new
        // login cures (farm lost, no answer; 0: a row stored before its cause was kept). Any other
        // failure (a bad hash, a refusal, a refused path, no room) stays an error the user sees
        // until they retry it: a restart never quietly fetches it again.
        const bool curable = row.status == DOWNLOAD_FAILED
                             && (row.error == 0 || FileDownloadTable::reconnectCurableErrors().contains(row.error));
        const bool interrupted = curable || row.status == DOWNLOAD_RECEIVING || row.status == DOWNLOAD_AWAITING_HASH;
        msg.status = interrupted ? 0 : row.status;
        if (interrupted)
            msg.error = 0;
        if (m_pFileDownloadTable->existsLocalPath(msg.localpath))
            continue;   // held already: its record (and its priority) stay as they are
        const int localId = m_pFileDownloadTable->addMsg_init(msg);
        if (interrupted && localId != -1)
            m_pFileDownloadTable->addHighPriority(localId);
    }
}
