#include "IOByTcp.h"

#include "CommonFunc.h"
#include "LogMask.h"
#include "MyTcp.h"
#include "RequestName.h"

#include <QMetaMethod>
#include <QtEndian>
#include <cstring>
#include <utility>

/*
 * A link keeps no connection state of its own; it relays MyTcp's:
 *
 *   [not connected] --slotStartConnect / slotStartConnectToDomain--> [connecting]
 *   [connecting] --connected--> [connected] --disconnected / slotEndConnect--> [not connected]
 *
 * Reconnecting is the supervisor's work. The tick runs in every state: heartbeat every 61 ticks
 * (dropped silently while not connected), and the speed sweep on download links. Ticks that would
 * only count toward the heartbeat are not woken for (the process's timer service serves the link):
 *
 *   [per tick: a download link with traffic, or replies counted] --nothing to report, no count
 *       held--> [asleep]
 *   [asleep: one tick when the heartbeat is due] --bytes on a download link, a reply counted-->
 *       [per tick]
 */

IOByTcp::IOByTcp(int farmid, farmLinkType_e type, int index, QObject *parent, TickService *ticks)
    : QObject(parent)
    , m_tick(this, [this] { onTick(); }, ticks)
    , m_nFarmId(farmid)
    , m_farmLinkType(type)
    , m_nIndex(index)
{
    qRegisterMetaType<QAbstractSocket::SocketError>("QAbstractSocket::SocketError");
    registerPackageMetaTypes();
    registerIdAndSpeedMetaTypes();
    m_reporting = type == FARM_LINK_DOWNLOAD;
    m_tickOrigin = m_tick.now();
    scheduleTick(true);

    m_pMyTcp = new MyTcp(this);   // a child, so it moves and goes with the link
    // A child on the same thread: its frames come in a plain call.
    m_pMyTcp->setFrameTaker([this](const QByteArray &frame) { takeFrame(frame, frame.size()); });
    connect(m_pMyTcp, &MyTcp::signalReadDone, this, [this] {
        passOnRead();
        emit signalReadDone();
    });
    connect(m_pMyTcp, &MyTcp::signalShowConnectError, this, &IOByTcp::slotShowConnectError);
    connect(m_pMyTcp, &MyTcp::signalConnectedToServer, this, &IOByTcp::slotConnectedToServer);
    connect(m_pMyTcp, &MyTcp::signalDisconnectedToServer, this, &IOByTcp::slotDisconnectedToServer);
    connect(m_pMyTcp, &MyTcp::signalLookUpError, this, &IOByTcp::slotLookUpError);
    // A download's chunks wait between the link, the dispatcher and the file writer: a few of
    // them at most, so that memory stays flat for any file size.
    if (type == FARM_LINK_DOWNLOAD) {
        m_pMyTcp->setHeldLimit(kDownloadHeldBytes);
        m_routes = std::make_shared<DownloadRoutes>(this);
        // A download whose verdicts are behind stops the reading: its chunks wait in TCP.
        addReadGate([routes = m_routes](qint64) { return routes->room(); });
    }
    // Replies wait in the farm's buffers rather than between the client's threads: whatever comes
    // after a flood is handled once the few replies ahead of it are.
    if (type == FARM_LINK_BUSINESS) {
        m_heldFrameLimit = kBusinessHeldFrames;
        m_pMyTcp->setHeldFrameLimit(kBusinessHeldFrames);
    }
    m_pMyTcp->setRoomGate([this] {
        const qint64 gathered = qint64(m_readFrames.size());
        QMutexLocker lock(&m_gatesMutex);
        for (const auto &gate : m_gates) {
            if (!gate(gathered))
                return false;
        }
        return true;
    });
}

void IOByTcp::addReadGate(ReadGate gate)
{
    QMutexLocker lock(&m_gatesMutex);
    m_gates.push_back(std::move(gate));
}

void IOByTcp::takeRider(QObject *rider)
{
    if (!rider)
        return;
    m_riders.removeAll(QPointer<QObject>());
    rider->setParent(this);
    m_riders.append(rider);
}

void IOByTcp::endRiders()
{
    const QList<QPointer<QObject>> riders = std::exchange(m_riders, {});
    for (const QPointer<QObject> &rider : riders)
        delete rider.data();
}

IOByTcp::~IOByTcp()
{
    logReplyCounts(m_replyLog.takeAll());
    if (m_pMyTcp) {
        CommonFunc::outputLog_Info(QStringLiteral("IOByTcp::~IOByTcp()"));
        m_pMyTcp->setFrameTaker(nullptr);
        m_pMyTcp->deleteLater();
        m_pMyTcp = nullptr;
    }
}

void IOByTcp::setTickInterval(int ms)
{
    m_tickMs = qMax(1, ms);
    m_tickOrigin = m_tick.now();
    m_tickNo = 0;
    scheduleTick(true);
}

void IOByTcp::onTick()
{
    if (m_replyLog.counting())
        logReplyCounts(m_replyLog.due(m_tick.now()));
    m_tickNo += m_ticksPerCall;
    m_nHeartBeatCount += m_ticksPerCall - 1;   // the ticks slept through
    slotTimeout();
    scheduleTick(false);
}

// The next call stands for the next tick (awake) or for the heartbeat's (asleep), due where the
// link's own schedule puts it: a restart late in a tick's second must not put it a second on.
void IOByTcp::scheduleTick(bool restart)
{
    const int ticks = awake() ? 1 : qMax(1, kHeartBeatTicks + 1 - m_nHeartBeatCount);
    if (!restart && ticks == m_ticksPerCall && m_tick.isActive())
        return;   // same period: the service keeps it
    m_ticksPerCall = ticks;
    m_tick.startAt(ticks * m_tickMs, m_tickOrigin + (m_tickNo + ticks) * qint64(m_tickMs));
}

// Bytes on a download link: its speeds are reported each tick.
void IOByTcp::wakeTick()
{
    if (m_farmLinkType != FARM_LINK_DOWNLOAD)
        return;
    m_reporting = true;
    keepAwake();
}

// A sleeping link wakes: the ticks whose time has come count (the one the sleep waits for is
// left to its call), then one per tick, in the same phase.
void IOByTcp::keepAwake()
{
    if (m_ticksPerCall == 1)
        return;
    const qint64 passed = (m_tick.now() - m_tickOrigin) / m_tickMs - m_tickNo;
    const int slept = int(qBound<qint64>(0, passed, m_ticksPerCall - 1));
    m_tickNo += slept;
    m_nHeartBeatCount += slept;
    scheduleTick(true);
}

QString IOByTcp::linkLabel() const
{
    switch (m_farmLinkType) {
    case FARM_LINK_DOWNLOAD: return QStringLiteral(" 下载连接");
    case FARM_LINK_QUERY: return QStringLiteral(" 查询连接");
    case FARM_LINK_UPLOAD: return QStringLiteral(" 上传连接");
    default: return QStringLiteral(" 业务连接");
    }
}

QString IOByTcp::linePrefix() const
{
    return QStringLiteral("农场") + QString::number(m_nFarmId) + linkLabel() + QString::number(m_nIndex);
}

int IOByTcp::getSocketError() const
{
    return m_pMyTcp ? m_pMyTcp->error() : 23;
}

bool IOByTcp::isConnected() const
{
    return m_pMyTcp && m_pMyTcp->isConnected();
}

bool IOByTcp::isMine(int farmid, int index, farmLinkType_e type) const
{
    return farmid == m_nFarmId && index == m_nIndex && type == m_farmLinkType;
}

void IOByTcp::slotStartConnect(QHostAddress IP, int PORT, int farmid, int index, farmLinkType_e farmlinktype)
{
    if (!isMine(farmid, index, farmlinktype) || !m_pMyTcp)
        return;
    m_pMyTcp->slotStartConnect(IP, PORT);
}

void IOByTcp::slotStartConnectToDomain(QString strDomainName, int nPort, int farmid, int index, farmLinkType_e farmlinktype)
{
    if (!isMine(farmid, index, farmlinktype) || !m_pMyTcp)
        return;
    m_pMyTcp->lookupHost(strDomainName, nPort);
}

void IOByTcp::slotEndConnect(int farmid, int index, farmLinkType_e farmlinktype)
{
    if (!isMine(farmid, index, farmlinktype) || !m_pMyTcp)
        return;
    CommonFunc::outputLog_Info(linePrefix() + QStringLiteral("主动断开连接！"));
    m_pMyTcp->disconnect();
}

bool IOByTcp::writePacket(const QByteArray &DATA, qlonglong LENGTH, int farmid, int index, farmLinkType_e type)
{
    if (!isMine(farmid, index, type) || !m_pMyTcp)
        return false;
    if (!m_pMyTcp->isConnected())
        return false;
    const qint64 len = qBound<qint64>(0, LENGTH, DATA.size());
    if (m_pMyTcp->write(DATA, len) == -1)
        CommonFunc::outputLog_Info(QStringLiteral("tcp写入错误，连接未建立"));
    m_i64SendBytes += LENGTH;
    wakeTick();
    return true;
}

void IOByTcp::logRequestLine(const QByteArray &DATA, qlonglong LENGTH)
{
    Q_UNUSED(LENGTH);
    if (DATA.size() < SendPackageHead_c::kSize)
        return;
    const char *p = DATA.constData();
    const qint32 sn = qFromBigEndian<qint32>(p + 8);
    const qint32 module = qFromBigEndian<qint32>(p + 20);
    const qint32 cmd = qFromBigEndian<qint32>(p + 24);
    CommonFunc::outputLog_Info(linePrefix() + QStringLiteral(" 发送请求：sn=") + QString::number(sn)
                               + QStringLiteral(" module=") + QString::number(module) + QStringLiteral(" cmd=")
                               + QString::number(cmd) + QLatin1Char(' ') + getRequestName(module, cmd));
}

void IOByTcp::slotSendData(QByteArray DATA, qlonglong LENGTH, sendType_e nType, int farmid, int index, farmLinkType_e type)
{
    if (!writePacket(DATA, LENGTH, farmid, index, type))
        return;
    if (nType == SEND_TYPE_REQUEST)
        logRequestLine(DATA, LENGTH);
}

void IOByTcp::slotSendRequest(QByteArray head, QByteArray body, int farmid, int index, farmLinkType_e type)
{
    if (!writePacket(head, head.size(), farmid, index, type))
        return;
    writePacket(body, body.size(), farmid, index, type);
    logRequestLine(head, head.size());
}

void IOByTcp::slotShowConnectError(QAbstractSocket::SocketError error)
{
    emit signalShowConnectError(error, m_nFarmId, m_nIndex);
}

void IOByTcp::slotConnectedToServer()
{
    emit signalConnectedToServer(m_nFarmId, m_nIndex);
}

void IOByTcp::slotDisconnectedToServer()
{
    logReplyCounts(m_replyLog.takeAll());
    CommonFunc::outputLog_Info(QStringLiteral("网络断开连接,农场") + QString::number(m_nFarmId)
                               + QStringLiteral("连接序号") + QString::number(m_nIndex));
    emit signalDisconnectedToServer(m_nFarmId, m_nIndex);
}

void IOByTcp::slotLookUpError(QString str)
{
    emit signalLookUpError(str, m_nFarmId, m_nIndex);
}

// Counted, not asked: the framework holds its connection lock around these. A disconnection of
// everything at once (an invalid method) leaves the count up, which costs only the gathering.
void IOByTcp::connectNotify(const QMetaMethod &signal)
{
    if (signal == QMetaMethod::fromSignal(&IOByTcp::signalReadFrames))
        ++m_readListeners;
}

void IOByTcp::disconnectNotify(const QMetaMethod &signal)
{
    if (signal == QMetaMethod::fromSignal(&IOByTcp::signalReadFrames))
        --m_readListeners;
}

void IOByTcp::passOnRead()
{
    if (m_readFrames.empty())
        return;
    // Taken out first: a receiver's call may lead to frames of a next read.
    LinkReadFrames frames;
    frames.swap(m_readFrames);
    emit signalReadFrames(frames);
    frames.clear();
    if (m_readFrames.empty())
        m_readFrames.swap(frames);   // its room serves the next read
}

void IOByTcp::slotRecvPackage(QByteArray baData, qlonglong i64Length)
{
    // Not from a read of the socket: no end of a read follows.
    takeFrame(baData, i64Length);
    passOnRead();
}

void IOByTcp::takeFrame(const QByteArray &baData, qlonglong i64Length)
{
    const qint64 len = qBound<qint64>(0, i64Length, baData.size());
    const bool gather = m_readListeners.load(std::memory_order_relaxed) > 0;
    // A running download's chunk is taken here, not passed on; it is still logged and counted.
    const bool routed = m_routes && len == baData.size() && m_routes->take(baData);
    if (routed) {
        // Its download's writer has it: it goes no further.
    } else if (len == baData.size()) {
        emit signalRecvPackage(baData, i64Length, m_nFarmId, m_nIndex);
        if (gather)
            m_readFrames.push_back(LinkReadFrame{baData, i64Length});
    } else {
        const QByteArray part = baData.left(static_cast<int>(len));
        emit signalRecvPackage(part, i64Length, m_nFarmId, m_nIndex);
        if (gather)
            m_readFrames.push_back(LinkReadFrame{part, i64Length});
    }

    RecvPackageHead_c head;
    if (!head.fromByteArray(baData))
        return;
    // Every frame passes here: its log lines are built only when they go somewhere.
    const bool log = CommonFunc::logOn();
    if (head.nType == 3) {
        if (baData.size() <= 43)
            return;
        const qint64 fileId = qFromBigEndian<qint64>(baData.constData() + 36);
        // A line per chunk: metered as the replies are (a flood of chunks, or of small files).
        if (log && meterReply(head))
            CommonFunc::outputLog_Info(linePrefix() + QStringLiteral(" 下载文件 fileid=") + QString::number(fileId)
                                       + QStringLiteral(" module=") + QString::number(head.nModule)
                                       + QStringLiteral(" cmd=") + QString::number(head.nCmd)
                                       + QStringLiteral(" state=") + QString::number(head.nState)
                                       + QStringLiteral(" length=") + QString::number(i64Length));
        addRecvBytes(fileId, 2, i64Length);
        m_i64RecvBytes += i64Length;
        wakeTick();
        return;
    }
    m_i64RecvBytes += i64Length;
    wakeTick();
    if (!log || !meterReply(head))
        return;   // one of a flood: counted
    CommonFunc::outputLog_Info(linePrefix() + QStringLiteral(" 接收回应：sn=") + QString::number(head.nSn)
                               + QStringLiteral(" module=") + QString::number(head.nModule)
                               + QStringLiteral(" cmd=") + QString::number(head.nCmd)
                               + QStringLiteral(" state=") + QString::number(head.nState)
                               + QStringLiteral(" length=") + QString::number(i64Length));
    if (head.nType == 0) {
        // Small bodies reach the log (the values of secrets never do), large ones by their size.
        const int size = qMax(0, baData.size() - RecvPackageHead_c::kSize);
        const QByteArray body = QByteArray::fromRawData(baData.constData() + RecvPackageHead_c::kSize, size);
        CommonFunc::outputLog_Info(bodyForLog(body, head.nModule, head.nCmd));
    }
}

bool IOByTcp::meterReply(const RecvPackageHead_c &head)
{
    const qint64 now = m_tick.now();
    logReplyCounts(m_replyLog.due(now));
    if (m_replyLog.take(head.nModule, head.nCmd, now))
        return true;
    keepAwake();   // the count is said by the tick, not by a reply that may not come
    return false;
}

void IOByTcp::logReplyCounts(const QVector<ReplyLogMeter::Count_c> &counts)
{
    for (const ReplyLogMeter::Count_c &c : counts)
        CommonFunc::outputLog_Info(linePrefix() + QStringLiteral(" 未逐条记录的回应：module=") + QString::number(c.module)
                                   + QStringLiteral(" cmd=") + QString::number(c.cmd) + QStringLiteral(" 共")
                                   + QString::number(c.replies) + QStringLiteral("个"));
}

void IOByTcp::addRecvBytes(qint64 fileId, int type, qint64 bytes)
{
    SpeedStats::addBytes(m_listIdAndSpeed, fileId, type, m_nFarmId, bytes);
}

void IOByTcp::sendOneHeartBeat()
{
    CommonFunc::outputLog_Info(QStringLiteral("IOByTcp::sendOneHeartBeat"));
    const bool business = m_farmLinkType == FARM_LINK_BUSINESS;
    const int module = business ? 255 : 10;
    const int cmd = business ? 0 : 1000;
    const SendPackageHead_c head(20, 0, getHash(module, cmd), module, cmd);
    // The base version on purpose: on an upload link a heartbeat is no chunk.
    IOByTcp::slotSendData(head.toByteArray(), SendPackageHead_c::kSize, SEND_TYPE_REQUEST, m_nFarmId, m_nIndex, m_farmLinkType);
}

void IOByTcp::slotTimeout()
{
    if (++m_nHeartBeatCount > kHeartBeatTicks) {
        sendOneHeartBeat();
        m_nHeartBeatCount = 0;
    }
    if (m_farmLinkType != FARM_LINK_DOWNLOAD)
        return;
    const qint64 sent = m_i64SendBytes;
    const qint64 recv = m_i64RecvBytes;
    m_i64SendBytes = 0;
    m_i64RecvBytes = 0;
    SpeedStats::downloadSweep(m_listIdAndSpeed);
    // This report goes out; after one with nothing in it the link sleeps till bytes come.
    m_reporting = sent > 0 || recv > 0 || !m_listIdAndSpeed.isEmpty();
    emit signalSpeed(sent, recv, m_listIdAndSpeed, m_nFarmId, m_nIndex);
}
