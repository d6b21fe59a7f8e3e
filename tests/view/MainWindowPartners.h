#pragma once
// The worker objects the login window hands over to the main window, all on the test's thread: a
// store of its own and the builders and dispatchers of every link.

#include "DataBase.h"
#include "FileDownloadTable.h"
#include "RecvProcess.h"
#include "RecvProcess_FileDownload.h"
#include "RecvProcess_FileUpload.h"
#include "RecvProcess_WebDisk.h"
#include "SendProcess.h"
#include "SendProcess_FileDownload.h"
#include "SendProcess_FileUpload.h"
#include "SendProcess_WebDisk.h"
#include "TablesProcess.h"

#include <QString>

struct MainWindowPartners
{
    explicit MainWindowPartners(const QString &dbPath)
        : db(dbPath)
    {
        tables.setDataBase(&db);
        tables.getFileDownloadTable()->setUserName(QStringLiteral("demo"));
    }
    DataBase db;
    TablesProcess tables;
    SendProcess send{&tables};
    SendProcess_FileUpload sendUp{&tables};
    SendProcess_FileDownload sendDown{&tables};
    SendProcess_WebDisk sendDisk{&tables};
    RecvProcess recv{&tables};
    RecvProcess_FileUpload recvUp{&tables};
    RecvProcess_FileDownload recvDown{&tables};
    RecvProcess_WebDisk recvDisk{&tables};
};
