#include "CreateIOThread.h"

#include "CommonFunc.h"
#include "IOByTcp.h"
#include "IOByTcp_Upload.h"

/*
 * [created] --start--> [running: link created and announced, event loop] --quit--> [finished]
 * The link object outlives the loop (it moves to the owner's thread then) and goes with this
 * thread object (deferred delete).
 */

CreateIOThread::CreateIOThread(int farmid, farmLinkType_e type, int index, QObject *parent)
    : QThread(parent)
    , m_nFarmId(farmid)
    , m_type(type)
    , m_nIndex(index)
{
    // The link pointers travel in queued signals to the supervisor's thread.
    qRegisterMetaType<IOByTcp *>("IOByTcp*");
    qRegisterMetaType<IOByTcp_Upload *>("IOByTcp_Upload*");
    setObjectName(QStringLiteral("link %1/%2/%3").arg(farmid).arg(static_cast<int>(type)).arg(index));
}

CreateIOThread::~CreateIOThread()
{
    if (m_pIOByTcp) {
        CommonFunc::outputLog_Info(QStringLiteral("CreateIOThread delete m_pIOByTcp"));
        m_pIOByTcp->deleteLater();
        m_pIOByTcp = nullptr;
    }
}

void CreateIOThread::run()
{
    if (m_type == FARM_LINK_UPLOAD) {
        auto *link = new IOByTcp_Upload(m_nFarmId, m_type, m_nIndex);
        m_pIOByTcp = link;
        emit signalGetIOByTcp_upload(link, m_nFarmId, m_nIndex);
    } else {
        m_pIOByTcp = new IOByTcp(m_nFarmId, m_type, 0);
        emit signalGetIOByTcp(m_pIOByTcp, m_nFarmId);
    }
    const int result = exec();
    // The loop is gone: hand the link to the thread that owns this object, so that its deferred
    // deletion still finds an event loop.
    if (m_pIOByTcp)
        m_pIOByTcp->moveToThread(thread());
    Q_UNUSED(result);
}
