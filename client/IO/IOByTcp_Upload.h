#pragma once
// Upload link: an IOByTcp that paces file uploads. The upload worker hands it one chunk packet at
// a time; while fewer than two chunk packets wait in the socket's buffer the link asks the
// worker, once, for the chunk at the next position, so the socket never runs dry between chunks.

#include "IOByTcp.h"
#include "TransferRecords.h"

#include <QList>
#include <QVector>

class IOByTcp_Upload : public IOByTcp
{
    Q_OBJECT

public:
    static constexpr int kChunkHeaderSize = 52;   // request header + three 64-bit fields
    static constexpr int kQueuedChunks = 4;       // chunk packets the socket's buffer may hold

    IOByTcp_Upload(int farmid, farmLinkType_e type, int index, QObject *parent = nullptr);

    qint64 currentUploadFileId() const { return m_i64UploadFileId; }
    int currentKind() const { return m_nOnOrOff; }
    void setUploadTickInterval(int ms);   // tests shorten the one-second tick
    bool uploadTickActive() const { return m_timerUpload.isActive(); }

signals:
    void signalSendNext(qlonglong uploadfileid, int onoroff, int farmid, qlonglong startpos);
    void signalSpeed_upload(qlonglong sendbitspersecond, qlonglong recvbitspersecond, IdAndSpeed_c idandspeed, int farmid, int index);

public slots:
    void slotBytesWritten(qlonglong length);
    void slotSendFileIsFinished(FileUploadMsg_c msg);
    void slotSendFileThreadError(FileUploadMsg_c msg, int nType);
    void slotSendData(QByteArray DATA, qlonglong LENGTH, sendType_e nType, int farmid, int index, farmLinkType_e type);
    void slotTimeoutUpload();
    // A new worker's first chunk follows: positions asked of an earlier worker of this file (one
    // paused or stopped before it answered) may be asked again.
    void slotChainStarts(qlonglong uploadfileid, int onoroff);

private:
    struct Deferred
    {
        QByteArray data;
        qlonglong length;
        sendType_e kind;
        int farmid;
        int index;
        farmLinkType_e type;
    };
    void sendOne(QByteArray DATA, qlonglong LENGTH, sendType_e nType, int farmid, int index, farmLinkType_e type);
    void clearChunkInFlight();
    void dropWrittenMarks();
    void askNextIfRoom();
    void askNext();
    void startUploadTick();

    qint64 m_i64UploadFileId = -1;
    int m_nOnOrOff = -1;
    qint64 m_i64StartPos = 0;
    qint64 m_i64ChunkSize = 0;
    QTimer m_timerUpload;
    // Pacing: the socket's queued-byte mark at the end of the chunk in flight, and whether the
    // next chunk has been asked for; the last position asked, so it is never asked twice.
    qint64 m_i64ChunkEndMark = -1;
    bool m_bNextAsked = true;
    qint64 m_i64LastAskedId = -1;
    int m_nLastAskedKind = -1;
    qint64 m_i64LastAskedPos = -1;
    QVector<qint64> m_chunkEndMarks;   // queued-byte marks of the chunk packets not yet reported written
    bool m_bInChunkSend = false;   // asking for the next chunk around this one's write
    QList<Deferred> m_deferred;    // packets handed back while asking, in order
};
