/*
 * Picks one of four request builders by a kind number fixed at construction. The name table,
 * createWorker and announce each read that number on their own, so a new kind has to be added to
 * all three and to the range check.
 */
#include "CreateSendThread.h"

#include "SendProcess.h"
#include "SendProcess_FileDownload.h"
#include "SendProcess_FileUpload.h"
#include "SendProcess_WebDisk.h"

namespace {

const char *const kSendNames[] = {"SendProcess", "SendProcess_FileUpload", "SendProcess_FileDownload", "SendProcess_WebDisk"};

QString sendThreadName(int kind)
{
    // The range check comes before the lookup: 1 gives SendProcess_FileUpload, while -1 gives
    // SendProcess_none.
    return QString::fromLatin1(kind >= 0 && kind <= 3 ? kSendNames[kind] : "SendProcess_none");
}

} // namespace

CreateSendThread::CreateSendThread(TablesProcess *tables, int kind, QObject *parent)
    : WorkerThreadBase(sendThreadName(kind), parent)
    , m_pTablesProcess(tables)
    , m_nKind(kind)
{
    // Registered before any signal goes out, since a queued connection has to copy the pointer
    // argument by its metatype.
    qRegisterMetaType<SendProcess *>("SendProcess*");
    qRegisterMetaType<SendProcess_FileUpload *>("SendProcess_FileUpload*");
    qRegisterMetaType<SendProcess_FileDownload *>("SendProcess_FileDownload*");
    qRegisterMetaType<SendProcess_WebDisk *>("SendProcess_WebDisk*");
}

CreateSendThread::~CreateSendThread()
{
    // Ends the thread before the members createWorker and announce read are destroyed.
    stopOrEndProcess();
}

QObject *CreateSendThread::createWorker()
{
    switch (m_nKind) {
    case 0: return new SendProcess(m_pTablesProcess);
    case 1: return new SendProcess_FileUpload(m_pTablesProcess);
    case 2: return new SendProcess_FileDownload(m_pTablesProcess);
    case 3: return new SendProcess_WebDisk(m_pTablesProcess);
    // An unknown kind yields no worker, and announce likewise emits nothing for it.
    default: return nullptr;
    }
}

void CreateSendThread::announce(QObject *worker)
{
    switch (m_nKind) {
    case 0: emit signalGetSendProcess(static_cast<SendProcess *>(worker)); break;
    case 1: emit signalGetSendProcess_FileUpload(static_cast<SendProcess_FileUpload *>(worker)); break;
    case 2: emit signalGetSendProcess_FileDownload(static_cast<SendProcess_FileDownload *>(worker)); break;
    case 3: emit signalGetSendProcess_WebDisk(static_cast<SendProcess_WebDisk *>(worker)); break;
    default: break;
    }
}
