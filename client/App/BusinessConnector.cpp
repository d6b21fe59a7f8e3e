/*
 * Keeps the business link connected by turning link events into a state flag in LoginTable, an
 * error code and signals for the owner. Requests go out as signals that attach() wires to the
 * link's slots, so attach() has to run before the first connectNow(). Failures are only reported
 * here; a retry starts when the owner calls reconnectLater(), whose timer leads back to
 * connectNow().
 */
#include "BusinessConnector.h"

#include "BusinessAddress.h"
#include "CommonFunc.h"
#include "IOByTcp.h"
#include "LoginTable.h"
#include "Wiring.h"

namespace {
// Shared by all connectors and read at each scheduling, so a change applies from the next retry,
// not to one already pending.
int s_delays[3] = {BackOff::kFirstMs, BackOff::kSecondMs, BackOff::kLastMs};
} // namespace

BusinessConnector::BusinessConnector(QObject *parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("business connector"));
    m_timerRetry.setSingleShot(true);
    connect(&m_timerRetry, &QTimer::timeout, this, [this] {
        if (!m_bStopped)
            connectNow();
    });
}

void BusinessConnector::setRetryDelays(int first, int second, int last)
{
    s_delays[0] = first;
    s_delays[1] = second;
    s_delays[2] = last;
}

void BusinessConnector::attach(IOByTcp *link)
{
    using ConnectAddr = void (BusinessConnector::*)(QHostAddress, int, int, int, farmLinkType_e);
    using ConnectName = void (BusinessConnector::*)(QString, int, int, int, farmLinkType_e);
    m_pLink = link;
    // Auto connections are queued when the link lives on another thread, so each handler runs on
    // its receiver's thread.
    const Qt::ConnectionType a = Qt::AutoConnection;
    wireTable({
        wire(this, ConnectAddr(&BusinessConnector::signalConnectToServer_Business), link, &IOByTcp::slotStartConnect, a, "business connector: connect"),
        wire(this, ConnectName(&BusinessConnector::signalConnectToServer_Business), link, &IOByTcp::slotStartConnectToDomain, a, "business connector: connect by name"),
        wire(this, &BusinessConnector::signalDisconnectToServer_Business, link, &IOByTcp::slotEndConnect, a, "business connector: disconnect"),
        wire(link, &IOByTcp::signalLookUpError, this, &BusinessConnector::onLookupError, a, "business connector: lookup error"),
        wire(link, &IOByTcp::signalShowConnectError, this, &BusinessConnector::onError, a, "business connector: link error"),
        wire(link, &IOByTcp::signalConnectedToServer, this, &BusinessConnector::onConnected, a, "business connector: connected"),
        wire(link, &IOByTcp::signalDisconnectedToServer, this, &BusinessConnector::onClosed, a, "business connector: disconnected"),
    });
}

void BusinessConnector::connectNow()
{
    CommonFunc::outputLog_Info(QStringLiteral("发起对服务器的连接"));
    m_timerRetry.stop();
    const BusinessTarget_c target = BusinessAddress::choose(m_bUseBuiltIn, m_strLanguage);
    if (target.byAddress())
        emit signalConnectToServer_Business(target.address, target.port, -1, 0, FARM_LINK_BUSINESS);
    else
        emit signalConnectToServer_Business(target.host, target.port, -1, 0, FARM_LINK_BUSINESS);
}

void BusinessConnector::reconnectLater()
{
    // One loss can raise both an error and a close; without this check the second would restart
    // the timer and use up another back-off step.
    if (m_timerRetry.isActive() || m_bStopped)
        return;
    m_backOff.setSteps(s_delays[0], s_delays[1], s_delays[2]);
    m_timerRetry.start(m_backOff.next());
}

void BusinessConnector::disconnectLink()
{
    emit signalDisconnectToServer_Business(-1, 0, FARM_LINK_BUSINESS);
}

void BusinessConnector::stop()
{
    m_bStopped = true;
    m_timerRetry.stop();
}

void BusinessConnector::onLookupError(const QString &host, int farmid)
{
    LoginTable::instance()->setBusinessConnected(false);
    // The built-in host is the last resort, so its failure ends the chain instead of asking for
    // the same name again.
    if (BusinessAddress::isBuiltInHost(host)) {
        emit signalLookupFailed();
        return;
    }
    // Nothing here sets this back to 0, so later connectNow() calls also pass it to choose().
    m_bUseBuiltIn = 1;
    emit signalConnectToServer_Business(BusinessAddress::builtInHost(m_strLanguage), BusinessAddress::kDefaultPort,
                                        farmid, 0, FARM_LINK_BUSINESS);
}

void BusinessConnector::onConnected()
{
    CommonFunc::outputLog_Info(QStringLiteral("网络连接成功"));
    m_nError = 0x10000;
    m_backOff.reset();
    // Set before the signal, so that slots called directly by it already find the link marked as
    // connected.
    LoginTable::instance()->setBusinessConnected(true);
    emit signalLinkUp();
}

void BusinessConnector::onError(QAbstractSocket::SocketError error)
{
    LoginTable::instance()->setBusinessConnected(false);
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError: m_nError = 0x40000; break;
    case QAbstractSocket::RemoteHostClosedError: m_nError = 0x40001; break;
    case QAbstractSocket::HostNotFoundError: m_nError = 0x40002; break;
    default:
        // Other errors carry Qt's number in the low bits: SocketTimeoutError, 5, gives 0x40105.
        // Once the link object is gone, the previous code stays and is emitted again.
        if (m_pLink)
            m_nError = 0x40100 | int(error);
        break;
    }
    emit signalLinkError(m_nError);
}

void BusinessConnector::onClosed()
{
    LoginTable::instance()->setBusinessConnected(false);
    // A close after stop() keeps the last code, but is still announced.
    if (!m_bStopped)
        m_nError = 0x20000;
    emit signalLinkClosed();
}
