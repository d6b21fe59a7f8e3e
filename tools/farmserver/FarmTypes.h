#pragma once
// Plain values of the local farm server: what it received, what a test scripts, shared state.

#include "Protocol.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaType>
#include <QVariantMap>

// Which of the farm's servers an instance plays (logs and the world's port list use it).
enum class FarmRole { Business, Upload, Download, WebDisk, Http };

// One frame a client sent, as the server read it.
struct ReceivedFrame
{
    int sessionId = 0;       // FarmSession::id() of the connection
    int module = 0;
    int cmd = 0;
    int sn = 0;
    int type = 0;            // 0 request, 3 file-data chunk
    qint32 check = 0;        // as sent
    bool checkOk = false;    // check value recomputed over module, command and body
    qint64 length = 0;       // whole frame, header included
    QByteArray body;         // bytes after the 28-byte header (maybe cut short, see setRecordBodies)

    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
    // Fields of a file-data chunk body: upload-file id, start position, total size of the packed file.
    qint64 chunkField(int index) const;
};
Q_DECLARE_METATYPE(ReceivedFrame)

// A reply a test puts in place of a handler.
struct ScriptedReply
{
    int state = 0;
    QByteArray body;         // sent as is (may be empty)
    qint64 value = 0;        // the reply header's 64-bit value
    int type = 0;
    int times = -1;          // how many requests it answers; -1 = every one
};

// How a session writes its reply frames (split / coalesced / garbage tests of the client's cutter).
struct DeliveryOptions
{
    int splitBytes = 0;        // > 0: write every frame in pieces of this size
    int splitDelayMs = 2;      // pause between pieces, so they arrive as separate reads
    bool coalesce = false;     // hold frames and write them together, coalesceMs after the first
    int coalesceMs = 20;
    QByteArray garbageBefore;  // written before every frame
};

// State shared by the servers of one farm. Free-form so that handler files can extend it without
// touching this header; keys in use are documented where they are set.
//   "ports": QVariantMap role name -> port, filled by FarmCluster / the farmserver program.
struct FarmWorld
{
    QVariantMap data;
};

// An order row's business status and, beside it, the online stage, status and result that the
// client's order list shows as its render state (a row without them shows an empty state).
//   1 waiting for upload, 2 rendering, 3 uploading, 4 queued, 5 rendered, 7 cancelled (keeps its
//   stage), 9 files missing.
inline void setOrderState(QVariantMap &row, int ywStatus)
{
    int stage = row.value(QStringLiteral("onlineStage"), 1).toInt();
    int status = 2, result = 1;
    switch (ywStatus) {
    case proto::orderStatus::kWaitingUpload: stage = 1; break;
    case proto::orderStatus::kRendering: stage = 6; status = 1; result = 0; break;
    case proto::orderStatus::kUploading: stage = 2; status = 1; result = 0; break;
    case proto::orderStatus::kQueued: stage = 5; break;
    case proto::orderStatus::kRendered: stage = 7; break;
    case proto::orderStatus::kCancelled: stage = qBound(1, stage, 6); result = 3; break;
    case proto::orderStatus::kAbnormal: stage = 2; result = 2; break;
    default: break;
    }
    row.insert(QStringLiteral("YW_STATUS"), ywStatus);
    row.insert(QStringLiteral("onlineStage"), stage);
    row.insert(QStringLiteral("onlineStatus"), status);
    row.insert(QStringLiteral("onlineResult"), result);
}
