#pragma once
// Socket owner of one TCP link: connects by address or host name, writes packets, cuts the
// received bytes into whole frames and reports the socket's events as signals.
// Lives on its link's thread; every call comes from there. The bytes of a large frame are read
// from the system straight into the frame's own buffer.

#include "FrameCutter.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QHostAddress>
#include <QHostInfo>
#include <QElapsedTimer>
#include <QList>
#include <QObject>

#include <atomic>
#include <functional>
#include <vector>

class QTimer;
namespace platform {
class StreamSocket;
}

class MyTcp : public QObject
{
    Q_OBJECT

public:
    explicit MyTcp(QObject *parent = nullptr);
    ~MyTcp() override;

    // What the system does not take at once waits here in order and goes as it drains; -1 while
    // not connected.
    qint64 write(const char *data, qint64 len);
    // The first len bytes of data, shared (not copied) while they wait.
    qint64 write(const QByteArray &data, qint64 len);
    static constexpr qint64 kWriteStep = 1024 * 1024;   // a waiting packet goes on in steps of this
    void lookupHost(QString host, int port);
    void disconnect();
    bool isConnected() const;
    bool connectedNow() const;   // the same without the debug line: asked once per chunk
    // The socket's last error code; 24 without a socket. Safe to read from any thread.
    int error() const { return m_socketError.load(); }
    void makePackage(QByteArray data, qint64 size);
    // The owner's handler of every frame, called on this thread before signalRecvPackage (a
    // signal per small reply costs more than the reply's handling).
    void setFrameTaker(std::function<void(const QByteArray &)> taker) { m_frameTaker = std::move(taker); }

    // Bytes handed to the socket and bytes it reported written (or the system took at once), since
    // the connection began: the upload link paces its chunks with them.
    qint64 bytesQueued() const { return m_i64Queued; }
    qint64 bytesReported() const { return m_i64Reported; }
    const FrameCutter &cutter() const { return m_cutter; }

    // Frames handed on and still held by their readers (queued between threads, or being
    // written) count up to this many bytes; beyond it the socket is not read, its buffer stays
    // small and TCP slows the sender. 0: no bound. A frame held past kHeldMs no longer counts
    // once its reader is seen to keep it (one handed on after it was let go of, or nothing was
    // for kHeldMs): a reader that keeps frames must not stop the link for good.
    void setHeldLimit(qint64 bytes);
    // The same bound by the number of frames of any size (the business link: a flood of small
    // replies must wait in the sender's buffers, not pile up between the client's threads).
    void setHeldFrameLimit(int frames);
    // Such a link reads in steps of this and asks the system for a buffer of this size (which
    // holds about twice as much): while the link waits for its readers, what waits ahead of a new
    // reply in the system's buffer stays small.
    static constexpr qint64 kFrameBoundReadBytes = 32 * 1024;
    // Asked with the bound (on this thread, before each read step and while paused): false keeps
    // the socket unread, as a full bound does (the readers of the frames are behind).
    void setRoomGate(std::function<bool()> gate) { m_roomGate = std::move(gate); }
    qint64 heldBytes();
    // The clock of the held frames, in milliseconds (tests).
    void setHeldClock(std::function<qint64()> clock) { m_heldClock = std::move(clock); }
    // The most bytes held at once since the link was made; safe to read from any thread.
    qint64 peakHeldBytes() const { return m_peakHeld.load(); }
    // The most frames counted as held at once (under a frame bound); safe to read from any thread.
    int peakHeldFrames() const { return m_peakHeldFrames.load(); }
    // How often the socket was left unread for the bound or the gate; safe to read from any thread.
    qint64 readsHeldBack() const { return m_readsHeldBack.load(); }
    static constexpr qint64 kHeldMs = 5000;
    static constexpr int kHeldMinFrame = 4096;   // small replies are not counted (by bytes)
    // After a large frame, once its readers have handled it (looked at this long after the last
    // one, then again until they have), what the allocator holds free is handed back to the
    // system (the frame's readers parse it into many small blocks).
    static constexpr int kReleaseAfterLargeMs = 2000;
    static constexpr qint64 kReleaseWaitMs = 30000;   // at most, for readers still holding one
    static constexpr int kLargeWatchMs = 100;          // how often handled large frames are looked for
    // Large frames the link still keeps, for the release after them (handled ones go within a look).
    int largeFramesKept() const { return m_large.size(); }

signals:
    void signalConnectedToServer();
    void signalDisconnectedToServer();
    void signalShowConnectError(QAbstractSocket::SocketError error);
    void signalRecvPackage(const QByteArray &baData, qlonglong i64Length);
    void signalLookUpError(QString errDomainName);
    void signalBytesWritten(qlonglong length);
    // After the frames of one read have been passed on.
    void signalReadDone();

public slots:
    void slotStartConnect(QHostAddress IP, int PORT);
    void slotLookedUp(QHostInfo host);
    void slotRecvData();

private:
    void releaseMemoryLater(const QByteArray &frame, bool held);
    void releaseWhenHandled();
    void dropHandledLarge();
    struct Held
    {
        QByteArray frame;   // shares the bytes with every copy handed on
        qint64 since;
        qint64 bytes;       // counted against the byte bound
    };
    struct Unsent
    {
        QByteArray bytes;   // shared with the caller's packet
        qint64 offset;      // the next byte to hand on
        qint64 end;
    };
    void makeSocket();
    void onConnected();
    void onDisconnected();
    void dropSocket();
    void dropPendingFrame();
    bool roomToRead();
    qint64 heldClock() const;
    bool bounded() const { return m_heldLimit > 0 || m_heldFrameLimit > 0; }
    void makeResumeTimer();
    void applyReadBuffer();
    qint64 readStep();
    void passOn(const QByteArray &frame);
    void afterFeed(FrameCutter::Status status);
    void queueUnsent(const QByteArray &bytes, qint64 offset, qint64 end);
    void feedSocket();
    void reportLater(qint64 bytes);
    void dropUnsent();
    void restartWriteCounts();   // a new connection, or none: nothing queued, nothing reported

    platform::StreamSocket *m_socket = nullptr;
    int m_nPort = 0;
    FrameCutter m_cutter;
    QByteArray m_readBuffer;    // small frames are cut from here (each copied out)
    std::function<void(const QByteArray &)> m_frameTaker;
    std::function<bool()> m_roomGate;
    bool m_headerFirst = false;   // after a large frame: the next header alone, then its data straight in
    qint64 m_i64Queued = 0;
    qint64 m_i64Reported = 0;
    qint64 m_reportPending = 0;   // taken by the system inside write(), reported from the event loop
    quint64 m_connection = 0;     // a late report of an old connection is dropped
    std::atomic<int> m_socketError{24};
    qint64 m_heldLimit = 0;
    int m_heldFrameLimit = 0;
    qint64 m_heldBytes = 0;
    std::atomic<qint64> m_peakHeld{0};
    std::atomic<int> m_peakHeldFrames{0};
    std::atomic<qint64> m_readsHeldBack{0};
    std::vector<Held> m_held;
    qint64 m_lastLetGo = 0;   // when the readers last let go of a held frame
    std::function<qint64()> m_heldClock;
    qint64 m_readAt = 0;   // when the bound was last looked at, before the read under way
    QList<Unsent> m_unsent;   // written, not yet taken by the system
    QTimer *m_resume = nullptr;
    QTimer *m_release = nullptr;   // made at the first large frame
    QList<QByteArray> m_large;     // large frames handed on since the last release
    qint64 m_largeSince = 0;       // when the last of them came
    QElapsedTimer m_clock;
};
