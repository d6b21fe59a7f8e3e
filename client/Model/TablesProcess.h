#pragma once
// The registry of the client's table models: creates each once on the database thread, hands
// them the store, prepares them for the user who logged in, resets interrupted transfers after
// a reconnection, empties them when the user changes, and fills the download queue and the
// completed list from the store, a page at a time.

#include "LoginRecords.h"
#include "StoreRef.h"

#include <QMutex>
#include <QObject>
#include <QString>

class DataBase;
class FileDownloadTable;
class FileIDTable;
class FileUploadTable;
class LoginTable;
class OrderTable;
class ProjectTable;
class RendingOrderTable;
class SkyDriveTable;
class SubJobTable;
class TransCompleteTable;

class TablesProcess : public QObject
{
    Q_OBJECT

public:
    explicit TablesProcess(QObject *parent = nullptr);

    void setDataBase(DataBase *db);
    void setLoginUser(RecvLogin_c login);
    void resetUnfinishedTransfers();
    void clearTables();

    // The link registry lives with the transport (a process-wide instance); whoever starts the
    // links hands it over so that the request builders find it here.
    void setLoginTable(LoginTable *table);

    FileDownloadTable *getFileDownloadTable() const { return m_pFileDownloadTable; }
    FileIDTable *getFileIDTable() const { return m_pFileIDTable; }
    SkyDriveTable *getSkyDriveTable() const { return m_pSkyDriveTable; }
    OrderTable *getOrderTable() const { return m_pOrderTable; }
    RendingOrderTable *getRendingOrderTable() const { return m_pRendingOrderTable; }
    SubJobTable *getSubJobTable() const { return m_pSubJobTable; }
    ProjectTable *getProjectTable() const { return m_pProjectTable; }
    DataBase *getDataBase() const { return m_pDataBase; }
    FileUploadTable *getFileUploadTable() const { return m_pFileUploadTable; }
    TransCompleteTable *getTransCompleteTable() const { return m_pTransCompleteTable; }
    LoginTable *getLoginTable() const { return m_pLoginTable; }

    // Set once at construction (the store by setDataBase, the link registry by setLoginTable);
    // never changed or deleted afterwards.
    FileDownloadTable *m_pFileDownloadTable;
    FileIDTable *m_pFileIDTable;
    SkyDriveTable *m_pSkyDriveTable;
    OrderTable *m_pOrderTable;
    RendingOrderTable *m_pRendingOrderTable;
    SubJobTable *m_pSubJobTable;
    ProjectTable *m_pProjectTable;
    DataBase *m_pDataBase = nullptr;
    FileUploadTable *m_pFileUploadTable;
    TransCompleteTable *m_pTransCompleteTable;
    LoginTable *m_pLoginTable = nullptr;

public slots:
    void readUploadFileFromDataBase(QString strUserName, int limit, int offset);
    void readTransCompleteFromDataBase(QString strUserName, int limit, int offset);
    void readDownloadFileFromDataBase(QString strUserName, int limit, int offset);

private:
    void clearUserLists();

    StoreRef m_store;  // what the paging slots read from
    QMutex m_userMutex;
    QString m_lastUser;
};
