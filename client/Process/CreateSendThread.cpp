#include "CreateSendThread.h"

#include "SendProcess.h"
#include "SendProcess_FileDownload.h"
#include "SendProcess_FileUpload.h"
#include "SendProcess_WebDisk.h"

CreateSendThread::CreateSendThread(TablesProcess *tables, int kind, QObject *parent)
    : QThread(parent)
    , m_pTablesProcess(tables)
    , m_nKind(kind)
{
    qRegisterMetaType<SendProcess *>("SendProcess*");
    qRegisterMetaType<SendProcess_FileUpload *>("SendProcess_FileUpload*");
    qRegisterMetaType<SendProcess_FileDownload *>("SendProcess_FileDownload*");
    qRegisterMetaType<SendProcess_WebDisk *>("SendProcess_WebDisk*");
    static const char *const kNames[] = {"SendProcess", "SendProcess_FileUpload", "SendProcess_FileDownload",
                                         "SendProcess_WebDisk"};
    setObjectName(QString::fromLatin1(kind >= 0 && kind <= 3 ? kNames[kind] : "SendProcess_none"));
}

void CreateSendThread::run()
{
    // The builders are created without a parent on this thread and live until the process ends.
    switch (m_nKind) {
    case 0:
        m_pSendProcess = new SendProcess(m_pTablesProcess);
        emit signalGetSendProcess(m_pSendProcess);
        break;
    case 1:
        m_pSendProcess_FileUpload = new SendProcess_FileUpload(m_pTablesProcess);
        emit signalGetSendProcess_FileUpload(m_pSendProcess_FileUpload);
        break;
    case 2:
        m_pSendProcess_FileDownload = new SendProcess_FileDownload(m_pTablesProcess);
        emit signalGetSendProcess_FileDownload(m_pSendProcess_FileDownload);
        break;
    case 3:
        m_pSendProcess_WebDisk = new SendProcess_WebDisk(m_pTablesProcess);
        emit signalGetSendProcess_WebDisk(m_pSendProcess_WebDisk);
        break;
    default:
        break;
    }
    exec();
}
