#pragma once
// Upload worker: sends one packed file to the farm in chunks on its upload link; the link asks for
// each next chunk as its buffer empties. It lives on the link's thread, so each ask and each chunk
// is a plain call. The packed file stays open for the whole upload and the
// chunks after the one asked for are read and check-valued ahead (ChunkPrefetcher); a stop, an
// error or the end drops what was prepared and nothing of it is sent.

#include "ChunkPrefetcher.h"
#include "PackageHead.h"
#include "TransferRecords.h"

#include <QObject>
#include <QTimer>

#include <memory>
#include <mutex>

class IOByTcp_Upload;

class SendOneFile : public QObject
{
    Q_OBJECT

public:
    // Error types of signalSendOneFileError.
    enum ErrorType {
        StartBeyondEnd = 1,   // the start offset lies beyond the end (or before the start) of the file
        FileMissing = 2,      // the packed file does not exist
        ReadFailed = 3,       // opening, positioning or reading the packed file failed
        Stalled = 4,          // the link never reported the chunk written
    };

    // Shared by the worker and its owner. Once the owner closes it, the worker hands its link
    // nothing more, whether or not its own stop has run yet; closing waits only for a chunk being
    // handed over at that moment (the link's ask for the next chunk comes back in on that call,
    // hence the recursive lock).
    class Gate
    {
    public:
        void close()
        {
            std::lock_guard<std::recursive_mutex> lock(m_mutex);
            m_closed = true;
        }
        bool isClosed()
        {
            std::lock_guard<std::recursive_mutex> lock(m_mutex);
            return m_closed;
        }

    private:
        friend class SendOneFile;
        std::recursive_mutex m_mutex;
        bool m_closed = false;
    };

    SendOneFile(FileUploadMsg_c msg, int numtype, int linkIndex, QString fileName, IOByTcp_Upload *link);
    ~SendOneFile() override;

    // Before the first chunk is asked for.
    void setGate(std::shared_ptr<Gate> gate) { m_gate = std::move(gate); }

    static int getHash(int module, int cmd, const QByteArray &body);
    // How long a chunk may wait for its written report before the upload fails (default 120 s).
    static void setStallTimeoutMs(int ms);
    // Chunks read ahead and not yet handed to the link.
    int preparedChunks() const { return m_prefetch ? m_prefetch->preparedCount() : 0; }

signals:
    void signalSendData(QByteArray DATA, qlonglong LENGTH, sendType_e nType, int farmid, int index, farmLinkType_e type);
    void signalSendOneFileFinished(FileUploadMsg_c msg);
    void signalSendOneFileError(FileUploadMsg_c msg, int nErrorType);
    void signalReadyToBeDeleted();
    void signalChainStarts(qlonglong uploadfileid, int onoroff);

public slots:
    void slotSendFile(qlonglong i64FileID, int onoroff, int farmid, qlonglong i64StartPos);
    void slotRecvDeleteRequire();

private:
    void sendFrom(qlonglong i64StartPos);
    void emitPacket(QByteArray packet);
    void fail(ErrorType type);
    void onStall();

    FileUploadMsg_c m_msg;
    int m_numtype;
    qint64 m_uploadFileId;
    int m_farmId;
    int m_linkIndex;
    QString m_fileName;
    qint64 m_start = -1;
    IOByTcp_Upload *m_link;
    QMetaObject::Connection m_nextConnection;
    bool m_finished = false;
    bool m_deleteRequested = false;
    bool m_failed = false;
    bool m_chainStarted = false;
    QTimer m_stallTimer;
    std::unique_ptr<ChunkPrefetcher> m_prefetch;
    std::shared_ptr<Gate> m_gate;
};
