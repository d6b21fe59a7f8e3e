#pragma once
// Download worker: appends the chunks of one file to its temporary file (local path +
// ".Bexo_temp"), a chunk only when it continues the file exactly where the file ends. The file's
// SHA-1 is taken as the chunks are written (the part kept from an earlier attempt once, when
// the first chunk comes or the end), so the whole file is never read again. For a large file the
// digest is taken on a thread of its own beside the writes, from the same chunk buffers, in order.

#include "FileHasher.h"
#include "HandOffRing.h"
#include "SharedReplyLog.h"

#include <QByteArray>
#include <QFile>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class QThread;
class QTimer;

class RecvOneFile : public QObject
{
    Q_OBJECT

public:
    // Error types of signalRecvOneFileError.
    enum ErrorType {
        FolderFailed = 1,   // the target folder could not be made
        WriteFailed = 2,    // the temporary file could not be opened or took fewer bytes than given
        Stalled = 3,        // no data for longer than the stall time-out
        BadOffset = 4,      // a chunk that does not continue the file where it ends
        Overrun = 5,        // a chunk that runs past the size the farm announced
    };

    // expectedSize: the size the farm announced (-1: not known, nothing is checked against it).
    RecvOneFile(qint64 fileid, int onoroff, int farmid, QString localpath, QObject *parent = nullptr, qint64 expectedSize = -1);
    ~RecvOneFile() override;

    QString tempPath() const { return m_localPath + QStringLiteral(".Bexo_temp"); }
    // Seconds without a chunk after which the download is reported stalled (default 90).
    static void setStallSeconds(int seconds);
    // Tests shorten the one-second tick.
    static void setTickMs(int ms);
    // Tests only: called on a digest's own thread before it takes each chunk (a slow reader).
    static void setDigestChunkHookForTests(std::function<void()> hook);

    // Appends data; false when the file could not be opened or took fewer bytes.
    bool writeToTempFile(const QByteArray &data) { return writeToTempFile(data, 0, data.size()); }
    bool writeToTempFile(const char *data, qint64 size);
    // The same chunk and end as slotRecvData's, for a caller that already picked this download and
    // calls from one thread at a time (the link's, through the download's route, while the
    // worker's own thread takes no chunk): frame holds the reply header, then the chunk.
    void takeChunk(const QByteArray &frame, int offset);
    void takeEnd();
    // From this size on (announced) the digest is taken on a thread of its own.
    static constexpr qint64 kDigestThreadMin = 8 << 20;
    // The meter of every worker's chunk lines (a run of many small files would log each).
    static SharedReplyLog &chunkLog();

signals:
    // sha1: the temporary file's SHA-1 (40 hex characters), empty when it could not be taken.
    void signalDownloadComplete(qlonglong fileid, int farmid, int onoroff, QByteArray sha1);
    void signalReadyToBeDeleted();
    void signalRecvOneFileError(qlonglong fileid, int onoroff, int farmid, int nType);
    void signalSendDownloadRequestFile(qlonglong fileid, int onoroff, int farmid);

public slots:
    // baData from offset on: the file id, the start and the data (state 0); state 1: end of file.
    void slotRecvData(qlonglong fileid, int onoroff, int farmid, QByteArray baData, int state, int offset = 0);
    void slotTimeOut();
    void slotRecvDeleteRequire();

private:
    void answerDelete();
    bool openTemp();
    void closeTemp();
    void hashKeptPart(qint64 size);
    // size bytes of data from offset on (the buffer is shared, not copied, while the digest waits).
    bool writeToTempFile(const QByteArray &data, qint64 offset, qint64 size);
    struct Digest
    {
        FileHasher::Running sha1;
        bool broken = false;   // bytes kept on disk could not be read: the receiver reads the file
    };
    // Runs step on the digest in order with every step before it: on the digest's thread when
    // there is one, else here and now.
    void toDigest(std::function<void(Digest &)> step);
    // The same for a chunk: size bytes of data from offset on, its buffer shared, not copied.
    void toDigest(const QByteArray &data, qint64 offset, qint64 size);
    void startDigestThread();
    void stopDigestThread();
    // What the digest's thread takes next: a chunk, or another step.
    struct DigestStep
    {
        QByteArray data;
        qint64 offset = 0;
        qint64 size = 0;
        std::function<void(Digest &)> other;
    };
    // More than the chunks a download link lets be held at once: the writer never waits on it.
    using DigestRing = HandOffRing<DigestStep, 64>;

    std::shared_ptr<Digest> m_digest = std::make_shared<Digest>();
    bool m_sha1Started = false;   // the bytes kept on disk are in it
    bool m_sha1Broken = false;    // a write was cut off again: the digest no longer matches the file
    QThread *m_digestThread = nullptr;
    std::unique_ptr<DigestRing> m_digestRing;   // the writer's hand-off to m_digestThread

    QString m_localPath;
    QFile m_temp;   // open from the first chunk to the end, an error or the delete
    qint64 m_tempSize = 0;   // its size while open (the chunks are only appended)
    QTimer *m_timer = nullptr;
    qint64 m_fileId;
    int m_onoroff;
    bool m_deleteRequested = false;
    bool m_chunkLine = true;   // the chunk being written gets its log lines
    bool m_deleteAnswered = false;
    std::atomic<bool> m_failed{false};   // the tick reads it
    int m_farmId;
    std::atomic<int> m_quietTicks{0};    // chunks may come on the link's thread
    qint64 m_expectedSize = -1;
};
