#pragma once
// One TCP link of the client: the business link or one of a farm's file-server links.
// Writes the packets addressed to it, logs every request and reply, passes every received frame
// on, sends its own heartbeat and, on download links, reports the transfer speeds each second.
// Lives on a thread of its own (CreateIOThread); reached through queued signals.

#include "DownloadRoutes.h"
#include "IdAndSpeed_c.h"
#include "PackageHead.h"
#include "ReplyLogMeter.h"
#include "TickService.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <atomic>
#include <functional>
#include <vector>

class MyTcp;

// One frame of a read as the link passes it on: its bytes and the length announced with them.
struct LinkReadFrame
{
    QByteArray data;
    qlonglong length;
};
using LinkReadFrames = std::vector<LinkReadFrame>;

class IOByTcp : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 kDownloadHeldBytes = 8 << 20;   // about 16 chunks
    static constexpr int kBusinessHeldFrames = 1000;         // replies handed on, not yet handled
    static constexpr qint64 kPackageSize = 522240;   // data bytes of one file-data chunk
    static constexpr int kHeartBeatTicks = 60;       // a heartbeat on the tick after this many

    // ticks: the timer service of the link's tick (tests give one with a clock of their own).
    IOByTcp(int farmid, farmLinkType_e type, int index, QObject *parent = nullptr, TickService *ticks = nullptr);
    ~IOByTcp() override;

    qint64 getPackageSize() const { return m_i64PackageSize; }
    int getSocketError() const;   // callable from any thread
    bool isConnected() const;
    void addRecvBytes(qint64 fileId, int type, qint64 bytes);
    void sendOneHeartBeat();

    int farmId() const { return m_nFarmId; }
    int index() const { return m_nIndex; }
    farmLinkType_e linkType() const { return m_farmLinkType; }
    QString linkLabel() const;
    // Tests shorten the one-second tick.
    void setTickInterval(int ms);
    MyTcp *myTcp() const { return m_pMyTcp; }
    // The frames a link hands on and that are not yet handled where they went count up to this
    // many (0: no such bound). Set at construction.
    int heldFrameLimit() const { return m_heldFrameLimit; }
    // A receiver's say in the reading: while any gate answers false (asked on the link's thread,
    // with the frames of the read under way, not yet handed over) the socket is not read. Any
    // thread may add one; it stays until the link goes.
    using ReadGate = std::function<bool(qint64 gathered)>;
    void addReadGate(ReadGate gate);
    // A download link's routes: the chunks of a running download taken on this thread, not
    // passed on (null on other links). Any thread may use them; they outlive the link while held.
    const std::shared_ptr<DownloadRoutes> &downloadRoutes() const { return m_routes; }
    // An object whose work is this link's thread's (an upload's sender), made a child of the link
    // on the link's thread. When that thread ends its riders are deleted there, before the link
    // moves on (CreateIOThread::retire): nothing of theirs runs on the link's next thread.
    void takeRider(QObject *rider);
    void endRiders();

signals:
    void signalConnectedToServer(int farmid, int index);
    void signalDisconnectedToServer(int farmid, int index);
    void signalShowConnectError(QAbstractSocket::SocketError error, int farmid, int index);
    void signalHeartBeat(int farmid, int index);
    void signalRecvPackage(const QByteArray &baData, qlonglong i64Length, int farmid, int index);
    // After the frames of one read (signalRecvPackage each) on the link's thread.
    void signalReadDone();
    // The same frames at once, before signalReadDone, on the link's thread (connect directly; the
    // list is gone after the call). Gathered only while something is connected.
    void signalReadFrames(const LinkReadFrames &frames);
    void signalSpeed(qlonglong sendbitspersecond, qlonglong recvbitspersecond, QList<IdAndSpeed_c> list, int farmid, int index);
    void signalLookUpError(QString errDomainName, int farmid, int index);

public slots:
    void slotStartConnect(QHostAddress IP, int PORT, int farmid, int index, farmLinkType_e farmlinktype);
    void slotStartConnectToDomain(QString strDomainName, int nPort, int farmid, int index, farmLinkType_e farmlinktype);
    void slotEndConnect(int farmid, int index, farmLinkType_e farmlinktype);
    void slotSendData(QByteArray DATA, qlonglong LENGTH, sendType_e nType, int farmid, int index, farmLinkType_e type);
    // One request as its header and its body, written back to back (nothing comes between).
    void slotSendRequest(QByteArray head, QByteArray body, int farmid, int index, farmLinkType_e type);
    void slotShowConnectError(QAbstractSocket::SocketError error);
    void slotConnectedToServer();
    void slotDisconnectedToServer();
    void slotLookUpError(QString str);
    void slotRecvPackage(QByteArray baData, qlonglong i64Length);
    void slotTimeout();

protected:
    void connectNotify(const QMetaMethod &signal) override;
    void disconnectNotify(const QMetaMethod &signal) override;
    void takeFrame(const QByteArray &baData, qlonglong i64Length);
    void passOnRead();   // the frames gathered for signalReadFrames

    bool isMine(int farmid, int index, farmLinkType_e type) const;
    // Steps 1-4 of sending: filter, connected test, write, count. False when nothing was written.
    bool writePacket(const QByteArray &DATA, qlonglong LENGTH, int farmid, int index, farmLinkType_e type);
    QString linePrefix() const;   // "农场<id><label><index>"
    void logRequestLine(const QByteArray &DATA, qlonglong LENGTH);
    // The replies of a flood that were counted, not logged line by line.
    void logReplyCounts(const QVector<ReplyLogMeter::Count_c> &counts);
    // True when this reply (or chunk) gets its log lines; the counts of a second over go first.
    bool meterReply(const RecvPackageHead_c &head);

    MyTcp *m_pMyTcp = nullptr;
    std::shared_ptr<DownloadRoutes> m_routes;
    QList<QPointer<QObject>> m_riders;   // the link's thread only
    int m_heldFrameLimit = 0;
    QMutex m_gatesMutex;
    std::vector<ReadGate> m_gates;
    std::atomic<int> m_readListeners{0};   // connections of signalReadFrames
    LinkReadFrames m_readFrames;
    ReplyLogMeter m_replyLog;
    // The tick wakes the link each second only while a download link has speeds to report or
    // the reply meter holds counts (said within a second of their second's end); otherwise it
    // comes when the heartbeat is due, the ticks between counted at once. Tick n is due n periods
    // after the link was made, however often it slept and woke between.
    void onTick();
    void scheduleTick(bool restart);
    void wakeTick();        // bytes on a download link
    void keepAwake();       // the next tick a period on, in the link's phase
    bool awake() const { return m_reporting || m_replyLog.counting(); }
    TickClient m_tick;
    int m_tickMs = 1000;
    int m_ticksPerCall = 1;
    bool m_reporting = true;
    qint64 m_tickOrigin = 0;   // on the tick service's clock
    qint64 m_tickNo = 0;       // ticks counted since the origin
    int m_nHeartBeatCount = 0;
    qint64 m_i64PackageSize = kPackageSize;
    qint64 m_i64SendBytes = 0;
    qint64 m_i64RecvBytes = 0;
    QList<IdAndSpeed_c> m_listIdAndSpeed;
    const int m_nFarmId;
    const farmLinkType_e m_farmLinkType;
    const int m_nIndex;
};
