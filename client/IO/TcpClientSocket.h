#pragma once
// One plug-in connection: reads one job frame (a 32-bit little-endian length and the job's JSON),
// hands the JSON on and closes. Nothing is ever sent back. A connection that makes no progress for
// the idle time-out is closed (its server watches the time of every connection's last progress on
// one clock and one timer); the memory its job holds (what came, not what was announced: a
// length word alone holds nothing) is booked with its server as it grows, and the server refuses
// a job when all connections together would hold more than its total cap. A large job that, after
// its first second, brings less than 64 KiB in a second is closed. The check value of the
// request that carries the job on (1/1) and the shape check (one JSON object, its commit paths)
// are worked out as the bytes come (from 4 MiB on each on a thread of its own, behind the reads):
// when the last byte is in, only their last steps are left.

#include "FrameCutter.h"
#include "JsonShapeScan.h"
#include "LargeBuffer.h"
#include "PackageHead.h"
#include "TrailingCheck.h"
#include "TrailingWork.h"

#include <QByteArray>
#include <QTcpSocket>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class JobBufferPool;

class TcpClientSocket : public QTcpSocket
{
    Q_OBJECT

public:
    // The job travels on as the body of one request: the largest the farm link carries. A scene
    // with many assets makes jobs of 50 MB and more.
    static constexpr qint32 kMaxJobLength = qint32(FrameCutter::kMaxRequestLength - FrameCutter::kRequestHeaderSize);

    // What kind of refusal it was, for the words the user is shown (the reason is the log's detail).
    enum Refusal { RefusedTooLarge, RefusedMalformed, RefusedIncomplete, RefusedBusy };

    static constexpr int kIdleTimeoutMs = 30000;
    static constexpr int kProgressPeriodMs = 1000;
    static constexpr qint64 kMinBytesPerPeriod = 64 * 1024;

    explicit TcpClientSocket(QObject *parent = nullptr);
    ~TcpClientSocket() override;

    // Booking of held bytes: take returns false when they don't fit; give hands them back.
    using Take = std::function<bool(qint64)>;
    using Give = std::function<void(qint64)>;
    void setBudget(Take take, Give give);
    // The clock of the idle time-out (monotonic milliseconds) and the time-out; the time of the
    // last progress starts now.
    using Clock = std::function<qint64()>;
    void setIdleWatch(Clock clock, int ms);
    // When the time-out falls due (-1: not watched, or the job is done).
    qint64 idleDeadline() const;
    // Closes the connection as timed out when its time-out has passed at now; true when it did.
    bool expireIdle(qint64 now);
    // Where a large job's buffer comes from and goes back to (none: each job a fresh one).
    void setBufferPool(JobBufferPool *pool) { m_pool = pool; }
    // Tests shorten the period of the progress check; the bytes a period must bring stay.
    void setProgressPeriod(int ms) { m_progressPeriodMs = ms; }
    // The memory the job holds so far: it grows with the bytes that came, not with the length word
    // (the body's room is reserved at the announced size, its pages come as they are written);
    // a buffer kept from a job before holds its pages from the start.
    qint64 heldBytes() const;
    // The check value of the 1/1 request whose body is the job delivered (worked out as it came).
    int checkValue() const { return m_checkValue; }
    // The text of the delivered job's top-level "commitpath" member (empty when it has none),
    // found by the shape check's one scan.
    QByteArray commitText() const { return m_commitText; }
    // From this size a job's check value and its shape check are worked out on threads of their
    // own, once this many of its bytes have come (two per such job; the server's total cap on the
    // bytes held bounds how many).
    static constexpr qint64 kTrailingBytes = 4 * 1024 * 1024;

signals:
    void signalRecvData(QByteArray data);
    void signalDisconnected(int descriptor);
    // The connection ended without a job that could be handed on (logged already): the reason
    // with its figures, and its kind (a Refusal).
    void signalRejected(QString reason, int kind);

public slots:
    void slotDataReceived();
    void slotDisconnected();

private:
    void reject(const QString &reason, Refusal kind);
    void releaseBooking();
    void checkProgress();
    void startWatch();
    bool startBody();
    void startTrailing();
    qint64 heldFor(qint64 filled) const;
    bool book(qint64 held);
    void adviseLargePages(qint64 end);
    void bodyBytes(const char *at, qint64 n);
    void takeBody();
    qint64 systemAvailable() const;   // bytes the system holds for this connection
    qint64 directRead(char *at, qint64 want);

    bool m_bLengthRead = false;
    bool m_bBodyStarted = false;
    qint32 m_nLength = 0;
    platform::LargeBuffer m_body;   // the job as far as it came
    qint32 m_nFilled = 0;
    qint64 m_advised = 0;   // the body's bytes advised for large pages so far
    JobBufferPool *m_pool = nullptr;
    bool m_reused = false;  // the body is a buffer kept from a job before
    CheckValue_c m_check;   // of a small job, as it comes
    std::optional<JsonShape::ObjectScan> m_shape;   // of the job as it comes
    int m_checkValue = 0;
    QByteArray m_commitText;
    bool m_bDone = false;   // one job per connection
    Clock m_clock;
    int m_idleMs = kIdleTimeoutMs;
    qint64 m_lastProgress = 0;
    Take m_take;
    Give m_give;
    qint64 m_booked = 0;
    QTimer m_progress;
    int m_progressPeriodMs = kProgressPeriodMs;
    int m_progressTicks = 0;
    qint64 m_progressMark = 0;   // bytes of the job at the last check
    // A large job's check value and its shape check, each worked out on its own thread behind the
    // reads (after m_body and m_shape: they go first).
    std::unique_ptr<TrailingCheck> m_trailing;
    std::unique_ptr<TrailingWork> m_trailingShape;
};
