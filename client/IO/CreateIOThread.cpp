#include "CreateIOThread.h"

#include "CommonFunc.h"
#include "IOByTcp.h"
#include "IOByTcp_Upload.h"

/*
 * [created] --start--> [running: link created and announced, event loop] --quit--> [finished]
 * The link object outlives the loop (it moves to the owner's thread then, its riders deleted and
 * its timers stopped here first) and goes with this thread object (deferred delete).
 */

CreateIOThread::CreateIOThread(int farmid, farmLinkType_e type, int index, QObject *parent)
    : WorkerThreadBase(QStringLiteral("link %1/%2/%3").arg(farmid).arg(static_cast<int>(type)).arg(index), parent)
    , m_nFarmId(farmid)
    , m_type(type)
    , m_nIndex(index)
{
    // The link pointers travel in queued signals to the supervisor's thread.
    qRegisterMetaType<IOByTcp *>("IOByTcp*");
    qRegisterMetaType<IOByTcp_Upload *>("IOByTcp_Upload*");
}

CreateIOThread::~CreateIOThread()
{
    stopOrEndProcess();
    if (m_pIOByTcp) {
        CommonFunc::outputLog_Info(QStringLiteral("CreateIOThread delete m_pIOByTcp"));
        m_pIOByTcp->deleteLater();
        m_pIOByTcp = nullptr;
    }
}

QObject *CreateIOThread::createWorker()
{
    if (m_type == FARM_LINK_UPLOAD)
        m_pIOByTcp = new IOByTcp_Upload(m_nFarmId, m_type, m_nIndex);
    else
        m_pIOByTcp = new IOByTcp(m_nFarmId, m_type, 0);
    return m_pIOByTcp;
}

void CreateIOThread::announce(QObject *worker)
{
    Q_UNUSED(worker)
    if (m_type == FARM_LINK_UPLOAD)
        emit signalGetIOByTcp_upload(static_cast<IOByTcp_Upload *>(m_pIOByTcp), m_nFarmId, m_nIndex);
    else
        emit signalGetIOByTcp(m_pIOByTcp, m_nFarmId);
}

// The builders and receivers may still hold the link's address when the loop has ended: hand the
// link to the thread that owns this object, so that its deferred deletion (with this object)
// still finds an event loop. What is bound to this thread ends here first: the link's riders (an
// upload's sender, whose stop may still be queued to it), its timers and what waits for deferred
// deletion. Moved running, a timer would be registered again by a call queued on the new thread,
// after the stop queued before it: registered for an object that is gone by then.
void CreateIOThread::retire(QObject *worker)
{
    auto *link = static_cast<IOByTcp *>(worker);
    if (!link)
        return;
    link->endRiders();
    if (settleBeforeMove(link))
        link->moveToThread(thread());
}
