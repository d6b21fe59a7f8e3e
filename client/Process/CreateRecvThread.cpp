/*
 * Picks one of four reply dispatchers by a kind number fixed at construction. The same number
 * selects the thread's name, the object createWorker makes and the signal announce emits, so the
 * three must keep the same order.
 */
#include "CreateRecvThread.h"

#include "RecvProcess.h"
#include "RecvProcess_FileDownload.h"
#include "RecvProcess_FileUpload.h"
#include "RecvProcess_WebDisk.h"

namespace {

const char *const kRecvNames[] = {"RecvProcess", "RecvProcess_FileUpload", "RecvProcess_FileDownload", "RecvProcess_WebDisk"};

QString recvThreadName(int kind)
{
    // A kind outside 0 to 3 never indexes the table: 2 gives RecvProcess_FileDownload, 4 gives
    // RecvProcess_none.
    return QString::fromLatin1(kind >= 0 && kind <= 3 ? kRecvNames[kind] : "RecvProcess_none");
}

} // namespace

CreateRecvThread::CreateRecvThread(TablesProcess *tables, int kind, QObject *parent)
    : WorkerThreadBase(recvThreadName(kind), parent)
    , m_pTablesProcess(tables)
    , m_nKind(kind)
{
    // Queued connections can carry these pointer types between threads only once they are
    // registered.
    qRegisterMetaType<RecvProcess *>("RecvProcess*");
    qRegisterMetaType<RecvProcess_FileUpload *>("RecvProcess_FileUpload*");
    qRegisterMetaType<RecvProcess_FileDownload *>("RecvProcess_FileDownload*");
    qRegisterMetaType<RecvProcess_WebDisk *>("RecvProcess_WebDisk*");
}

CreateRecvThread::~CreateRecvThread()
{
    // Stopped here while this class's overrides still exist; in the base destructor virtual calls
    // no longer reach them.
    stopOrEndProcess();
}

QObject *CreateRecvThread::createWorker()
{
    switch (m_nKind) {
    case 0: return new RecvProcess(m_pTablesProcess);
    case 1: return new RecvProcess_FileUpload(m_pTablesProcess);
    case 2: return new RecvProcess_FileDownload(m_pTablesProcess);
    case 3: return new RecvProcess_WebDisk(m_pTablesProcess);
    default: return nullptr;
    }
}

void CreateRecvThread::announce(QObject *worker)
{
    // Each cast relies on createWorker having made that very type for the same kind.
    switch (m_nKind) {
    case 0: emit signalGetRecvProcess(static_cast<RecvProcess *>(worker)); break;
    case 1: emit signalGetRecvProcess_FileUpload(static_cast<RecvProcess_FileUpload *>(worker)); break;
    case 2: emit signalGetRecvProcess_FileDownload(static_cast<RecvProcess_FileDownload *>(worker)); break;
    case 3: emit signalGetRecvProcess_WebDisk(static_cast<RecvProcess_WebDisk *>(worker)); break;
    default: break;
    }
}
