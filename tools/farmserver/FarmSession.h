#pragma once
// One client connection of the local farm server: cuts the client's frames, writes replies.
// Handlers get it by reference; it lives until the client or the server closes the connection.

#include "FarmTypes.h"
#include "FrameCutter.h"
#include "LargeBuffer.h"
#include "PackageHead.h"
#include "TrailingCheck.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QVariantMap>

#include <deque>
#include <vector>
#include <memory>
#include <optional>

class FarmServer;
class QTcpSocket;
class QTimer;

class FarmSession : public QObject
{
    Q_OBJECT

public:
    // Threads of the pool the check values run on (sized by the cores the process may use).
    static int checkThreads();
    FarmSession(FarmServer *server, QTcpSocket *socket, int id);
    ~FarmSession() override;

    int id() const { return m_id; }
    FarmServer &server() { return *m_server; }

    // Per-connection state for handlers: logged-in flags, the user, the farm...
    QVariantMap &state() { return m_state; }

    // Replies: a reply header (sn, type, module, cmd, value, state) and the body.
    void reply(int sn, int module, int cmd, int state, const QByteArray &body = QByteArray(),
               qint64 value = 0, int type = 0);
    // A JSON body by the client's own writer (keys sorted). Built as a QVariantMap, 64-bit numbers
    // stay exact; a QJsonObject holds what is inserted into it through a double (2^53+1 becomes
    // 2^53), so it serves only bodies parsed from text or free of such numbers.
    void replyJson(int sn, int module, int cmd, int state, const QVariantMap &body, qint64 value = 0);
    void replyJson(int sn, int module, int cmd, int state, const QJsonObject &body, qint64 value = 0);
    // The same, answering a received request with its own sn, module and command.
    void replyJson(const ReceivedFrame &req, int state, const QVariantMap &body, qint64 value = 0);
    void replyJson(const ReceivedFrame &req, int state, const QJsonObject &body, qint64 value = 0);
    void replyFrame(const QByteArray &frame);  // a whole reply frame built by the caller
    void sendRaw(const QByteArray &bytes);     // exactly these bytes, no delivery options
    void close();                               // closes the connection after what is written
    void retire();                              // deleted once the frames it read are handled

    bool isOpen() const;
    qint64 bytesSent() const { return m_sent; }
    qint64 bytesReceived() const { return m_received; }

    void setDelivery(const DeliveryOptions &options) { m_delivery = options; }
    void setDropAfterReceived(qint64 bytes) { m_dropAfterReceived = bytes; }
    void setDropAfterSent(qint64 bytes) { m_dropAfterSent = bytes; }
    // Reads nothing more for ms milliseconds (the peer's sending backs up), then goes on.
    void holdReading(int ms);

signals:
    void closed(int id);

private:
    struct Check;
    struct Guard;
    struct Pending
    {
        QByteArray head;                // the 28-byte request header
        QByteArray body;
        std::shared_ptr<Check> check;   // null: compared when the frame's turn comes
        std::shared_ptr<TrailingCheck> trailing;   // works out check, when the frame came streamed
    };
    // A frame beyond kStreamedFrameBytes read straight into its own body as it comes, its check
    // value worked out behind the reads.
    struct Streamed
    {
        platform::LargeBuffer buffer;   // the body's memory (before frame: its check reads it to the end)
        Pending frame;
        qint64 done = 0;   // bytes of the body in place
        qint64 readBufferSize = 0;   // the socket's, given back once the frame is in
    };
    // Frames of this size and more have their check value compared on the pool.
    static constexpr int kPoolCheckBytes = 64 * 1024;
    // Frames beyond this size (a plug-in job) are not waited for whole in the socket's buffer:
    // they are read into their own body as they come (through the cutter where the socket's
    // buffer is bounded), their check value worked out with them.
    static constexpr qint64 kStreamedFrameBytes = 4 * 1024 * 1024;
    // A streamed body is read from the system in steps of this size at most (the check follows).
    static constexpr qint64 kStreamedStep = 1024 * 1024;
    // A streamed body with room for this size on is offered to the server to keep for the next one (the
    // pages of a fresh body of tens of megabytes cost as much as reading it).
    static constexpr int kSpareStreamedBytes = 16 * 1024 * 1024;
    struct Running
    {
        CheckValue_c value;
        qint64 length;     // of the frame
        qint64 done;       // bytes taken into the value
        qint32 expected;   // the check its header carries
    };
    void followPendingFrame();
    static constexpr int kDirectWriteBytes = 64 * 1024;
    // Upload sessions: the socket's own buffer holds at most this much; the rest of a large frame
    // is read from the system straight into the frame's body.
    static constexpr qint64 kSocketBufferBytes = 64 * 1024;
    // Two groups of chunks being checked and the writes behind them: each body is read into again.
    static constexpr int kSpareBodies = 48;
    // Upload sessions gather large frames into groups this big before they are checked side by
    // side; a group not full is checked once no frame came for kCheckGatherMs, once a frame that
    // is not a chunk or a file's last chunk comes, or when the session closes.
    static constexpr int kCheckGroup = 16;
    static constexpr int kCheckGatherMs = 2;
    struct Direct
    {
        QByteArray head;
        QByteArray body;
        qint64 filled;   // body bytes read so far
    };
    bool readDirect();   // false while the frame still waits for bytes
    QByteArray spareBody(int size);

    void onReadyRead();
    void queueFrame(const QByteArray &raw);
    void queueFrame(QByteArray head, QByteArray body);
    bool readWholeFrames();
    void startStreamed(qint64 length);
    platform::LargeBuffer streamedBody(int size);
    bool readStreamed();   // false when no byte could be taken
    void startChecks(bool all = false);   // all: a partial group too
    void flushChecks();
    void handleReadyFrames();
    bool feedChunk(const QByteArray &chunk);
    void writeNextPiece();
    void writeFrame(const QByteArray &frame);
    void writeNow(const QByteArray &bytes);
    void writeSplit(const QByteArray &bytes);
    void flushCoalesced();

    FarmServer *m_server;
    QTcpSocket *m_socket;
    int m_id;
    FrameCutter m_cutter;
    QVariantMap m_state;
    DeliveryOptions m_delivery;
    QByteArray m_coalesced;
    QTimer *m_coalesceTimer = nullptr;
    QList<QByteArray> m_splitQueue;
    bool m_splitting = false;
    bool m_readHeld = false;
    qint64 m_sent = 0;
    qint64 m_received = 0;
    qint64 m_dropAfterReceived = -1;
    qint64 m_dropAfterSent = -1;
    bool m_closing = false;
    bool m_retired = false;
    std::deque<Pending> m_pending;    // cut frames, handled in the order they came
    std::vector<Pending> m_toCheck;   // large frames whose check is not started yet
    bool m_checkNow = false;          // what m_toCheck holds is started at the next startChecks
    QTimer *m_gatherTimer = nullptr;
    std::optional<Running> m_running; // the frame the cutter holds part of, its value so far
    const bool m_directReads;         // upload sessions: large frames read straight into their body
    std::optional<Direct> m_direct;   // the large frame being read so
    std::deque<QByteArray> m_spare;   // bodies handed on: read into again once their readers let go
    std::optional<Streamed> m_streamed;
    std::shared_ptr<Guard> m_guard;   // lets the pool reach this session while it lives
};
