#include "CreateRecvThread.h"

#include "RecvProcess.h"
#include "RecvProcess_FileDownload.h"
#include "RecvProcess_FileUpload.h"
#include "RecvProcess_WebDisk.h"

CreateRecvThread::CreateRecvThread(TablesProcess *tables, int kind, QObject *parent)
    : QThread(parent)
    , m_pTablesProcess(tables)
    , m_nKind(kind)
{
    qRegisterMetaType<RecvProcess *>("RecvProcess*");
    qRegisterMetaType<RecvProcess_FileUpload *>("RecvProcess_FileUpload*");
    qRegisterMetaType<RecvProcess_FileDownload *>("RecvProcess_FileDownload*");
    qRegisterMetaType<RecvProcess_WebDisk *>("RecvProcess_WebDisk*");
    static const char *const kNames[] = {"RecvProcess", "RecvProcess_FileUpload", "RecvProcess_FileDownload",
                                         "RecvProcess_WebDisk"};
    setObjectName(QString::fromLatin1(kind >= 0 && kind <= 3 ? kNames[kind] : "RecvProcess_none"));
}

void CreateRecvThread::run()
{
    // The dispatchers are created without a parent on this thread and live until the process ends.
    switch (m_nKind) {
    case 0:
        m_pRecvProcess = new RecvProcess(m_pTablesProcess);
        emit signalGetRecvProcess(m_pRecvProcess);
        break;
    case 1:
        m_pRecvProcess_FileUpload = new RecvProcess_FileUpload(m_pTablesProcess);
        emit signalGetRecvProcess_FileUpload(m_pRecvProcess_FileUpload);
        break;
    case 2:
        m_pRecvProcess_FileDownload = new RecvProcess_FileDownload(m_pTablesProcess);
        emit signalGetRecvProcess_FileDownload(m_pRecvProcess_FileDownload);
        break;
    case 3:
        m_pRecvProcess_WebDisk = new RecvProcess_WebDisk(m_pTablesProcess);
        emit signalGetRecvProcess_WebDisk(m_pRecvProcess_WebDisk);
        break;
    default:
        break;
    }
    exec();
}
