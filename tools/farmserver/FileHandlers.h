#pragma once
// The file servers of the local farm: upload negotiation and chunk intake, the end-of-upload
// check, download asks, data streaming with resume from any offset, and success reports. Files
// live on disk in the folder the owner gives (a test's temporary folder).
//
//   FarmFileStore store(tempDir.path());
//   installFileHandlers(farm, store);           // web-disk, upload and download servers at once
//   store.addDownloadFile(7, "/path/on/disk");  // the farm offers file 7
//   ... after an upload: store.uploadedFilePath(id, kind) holds the unpacked bytes
//
// Upload of one file (kind 0 online order: 1100 / 1101 / 1102; kind 1 project: 1106 / 1107 / 1108):
//
//   ask (web disk) --known complete--> 110004 / 110604 (operation 1)
//        |         --scripted refusal--> that state
//        +--> 110003 / 110603, startPoint = bytes held
//   chunk (upload link) --start > held--> failure ack 110101 / 110701 (on the web-disk session)
//        |            --else--> written at start, ack 110100 / 110700 (on the upload link)
//        +--held == total--> unpack, compare SHA-1 with the ask's hash (on a thread of its own)
//                            --> 110200 / 110800 or 110202 / 110802 on the web-disk session
// Chunks are written on the writer's thread, in order, the file kept open; a chunk's ack leaves
// once it is written.
//
// Download (module 12): ask 1200 / 1210 -> 120001 / 3202 {"fileId","size","hash"};
// folder 1201 / 1211 -> 120101 / 3212 [{"fileId","hash","size","path"}...];
// data 1202 / 1212 {"fileId","startPosition"} -> chunks (type 3, state 3228 / 3028), then
// 3227 / 3027 {"fileId"}; pause 1213 stops the session's stream; 880 / 881 are recorded.

#include "FarmServer.h"
#include "UploadWriter.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QThreadPool>
#include <QVariant>

#include <atomic>
#include <functional>
#include <memory>

class FarmCluster;
class FarmSession;
class QTcpSocket;

class FarmFileStore : public QObject
{
    Q_OBJECT

public:
    explicit FarmFileStore(const QString &folder, QObject *parent = nullptr);
    ~FarmFileStore() override;

    QString folder() const { return m_folder; }

    // --- uploads -------------------------------------------------------------------------------
    // The next ask for this file is answered with this state (body {"fileId"}); times -1 = always.
    // State 0: the ask is not answered at all.
    void setAskState(qint64 fileId, int kind, int state, int times = 1);
    // The end check of this file runs but its result is held back (the client waits for it, as
    // when a link drops before the check came) until releaseEndChecks sends what was held.
    void holdEndCheck(qint64 fileId, int kind) { m_heldChecks.insert(key(fileId, kind)); }
    void releaseEndChecks();
    // Threads the end checks may take at once.
    int endCheckThreads() const { return m_checks.maxThreadCount(); }
    // The farm already holds this file whole: its ask is answered "already there".
    void addKnownUpload(qint64 fileId, int kind);
    // The farm already holds these first bytes of the packed file (a resume starts after them).
    void seedPartialUpload(qint64 fileId, int kind, const QByteArray &prefix);
    // The next go-ahead for this file names this start point, whatever the farm holds: any JSON
    // number (a double, too, as a farm might write it).
    void forceStartPoint(qint64 fileId, int kind, const QVariant &start);
    // The next go-ahead for this file names this operation (the client asks for operation 1).
    void forceGoOperation(qint64 fileId, int kind, int operation) { m_goOperations.insert(key(fileId, kind), operation); }
    // The next chunk of this file fails with this state.
    void failNextChunk(qint64 fileId, int kind, int state);
    // Bytes of the packed file held so far, -1 when the file was never asked for.
    qint64 uploadedBytes(qint64 fileId, int kind) const;
    // Chunks of this file taken from a link are still being written (uploadedBytes grows yet).
    bool writesPending(qint64 fileId, int kind) const;
    QString uploadedZipPath(qint64 fileId, int kind) const;    // the packed file as received
    QString uploadedFilePath(qint64 fileId, int kind) const;   // its one entry, unpacked
    QString uploadedEntryName(qint64 fileId, int kind) const;  // that entry's name in the archive
    int checkState(qint64 fileId, int kind) const;            // state of the end check, 0 before
    QList<qint64> chunkStarts(qint64 fileId, int kind) const; // start offsets in arrival order
    // Paces the transfers so that a person or a test can watch them: the upload links read
    // nothing for this many milliseconds after each chunk, and each download chunk is sent this
    // much later (0: at once).
    void setPace(int ms);
    // Cancelled uploads (fileId, kind) in arrival order; kind 0 when the request names no project.
    QList<QPair<qint64, int>> cancelledUploads() const { return m_cancelled; }
    // Keep no frame bodies of chunks (bulk benchmarks): the upload server's frame list is cleared
    // after every chunk it took.
    void setForgetChunkFrames(bool forget) { m_forgetChunkFrames = forget; }
    // Skip unpacking and hashing at the end of an upload (the check then always succeeds).
    void setSkipEndCheck(bool skip) { m_skipEndCheck = skip; }

    // --- downloads -----------------------------------------------------------------------------
    // Offers a file on disk under this id; hash empty = its real SHA-1 (computed once).
    void addDownloadFile(qint64 fileId, const QString &diskPath, const QByteArray &hash = QByteArray());
    // Offers a folder: each entry a file id (added with addDownloadFile) and its path in the folder.
    void addDownloadFolder(qint64 folderId, const QList<QPair<qint64, QString>> &entries);
    // A farm at fault: in folder answers this file's "fileId" is written as this value (1.5, a
    // string, null) instead of its id.
    void writeFolderEntryIdAs(qint64 fileId, const QVariant &written) { m_folderIdsWritten.insert(fileId, written); }
    // Where a folder not offered by addDownloadFolder is looked up at the time of its ask (the
    // disks as they are then, uploads included): false when no disk holds that folder, else the
    // files below it by their paths from the folder's own name on. Files the store does not offer
    // are left out of the answer.
    using FolderLister = std::function<bool(qint64 folderId, QList<QPair<qint64, QString>> *entries)>;
    void setFolderLister(FolderLister lister) { m_folderLister = std::move(lister); }
    // The next ask for this file or folder is answered with this state (0: not answered at all).
    void setDownloadAskState(qint64 fileId, int state, int times = 1);
    // Success reports (880/881) are recorded but, when false, never acknowledged.
    void setAcknowledgeSuccess(bool acknowledge) { m_acknowledgeSuccess = acknowledge; }
    // The next data request for this file is answered with this state.
    void failNextData(qint64 fileId, int state);
    // Stop a stream after this many data chunks (the transfer then simply stalls); -1 = never.
    void setStallAfterChunks(int chunks) { m_stallAfterChunks = chunks; }
    void setDataChunkSize(int bytes) { m_dataChunkSize = bytes > 0 ? bytes : 522240; }
    // Once, at this chunk of a stream of this file, jump by shift bytes (a gap ahead when
    // positive, data sent again when negative) and stream on from there, header and data alike.
    void setDataOffsetFault(qint64 fileId, int atChunk, qint64 shift) { m_offsetFaults.insert(fileId, qMakePair(atChunk, shift)); }
    QList<qint64> dataRequestStarts(qint64 fileId) const;
    // CPU time the farm's thread spent reading the files it streamed, in nanoseconds, and the
    // bytes it read (a client's sender that streams from memory does not pay it). Any thread.
    qint64 streamReadCpuNs() const { return m_streamReadCpuNs.load(std::memory_order_relaxed); }
    qint64 streamReadBytes() const { return m_streamReadBytes.load(std::memory_order_relaxed); }
    QList<qint64> successReports() const { return m_successReports; }

    // --- what the farm keeps across restarts ---------------------------------------------------
    // Uploads held whole (known or passed their check), as (fileId, kind).
    QList<QPair<qint64, int>> completeUploads() const;
    // Files offered for download, as (fileId, path on disk).
    QList<QPair<qint64, QString>> offeredFiles() const;

    // --- installing ----------------------------------------------------------------------------
    void install(FarmServer &server);   // by the server's role: WebDisk, Upload or Download

signals:
    void uploadChecked(qint64 fileId, int kind, int state);
    // The client reported a download done (880 / 881).
    void downloadReported(qint64 fileId);
    void downloadStreamed(qint64 fileId, qint64 startPosition, qint64 bytes);

private:
    struct Upload;
    struct Stream;
    struct DownloadFile
    {
        QString path;
        QByteArray hash;
    };

    static UploadKey key(qint64 fileId, int kind) { return qMakePair(fileId, kind); }

    // web disk
    void onAsk(FarmSession &session, const ReceivedFrame &req, int kind);
    Upload *uploadEntry(qint64 fileId, int kind);
    // upload link
    void onChunk(FarmSession &session, const ReceivedFrame &req, int kind, FarmServer &server);
    void onChunkWritten(UploadKey k, int generation, QPointer<FarmSession> session, int sn, qint64 start, qint64 size,
                        qint64 total, bool ok);
    void finishUpload(Upload &upload);
    void onEndChecked(UploadKey k, int generation, const QString &entryName, bool passed);
    void resetUploadFile(Upload &upload);
    void onCancel(FarmSession &session, const ReceivedFrame &req);
    // download link
    void onFileAsk(FarmSession &session, const ReceivedFrame &req, int offline);
    void onFolderAsk(FarmSession &session, const ReceivedFrame &req, int offline);
    void onDataRequest(FarmSession &session, const ReceivedFrame &req, int offline);
    void onPause(FarmSession &session, const ReceivedFrame &req);
    void pump(Stream *stream);
    void stopStreams(FarmSession *session);

    QString m_folder;
    // Chunks are written and the end check runs off the server's thread.
    std::unique_ptr<UploadWriter> m_writer;
    QThreadPool m_checks;
    QHash<UploadKey, Upload *> m_uploads;
    QHash<UploadKey, QPair<int, int>> m_askStates;    // key -> (state, times)
    QSet<UploadKey> m_knownUploads;
    QHash<UploadKey, int> m_chunkFailures;
    QHash<UploadKey, QVariant> m_forcedStarts;
    QHash<UploadKey, int> m_goOperations;
    QList<QPair<qint64, int>> m_cancelled;
    int m_paceMs = 0;
    QList<QPointer<FarmServer>> m_uploadServers;   // paced with the store
    int m_generations = 0;
    QSet<UploadKey> m_heldChecks;
    QList<std::function<void()>> m_heldCheckResults;
    bool m_acknowledgeSuccess = true;
    bool m_forgetChunkFrames = false;
    bool m_skipEndCheck = false;

    QHash<qint64, DownloadFile> m_downloadFiles;
    QHash<qint64, QList<QPair<qint64, QString>>> m_downloadFolders;
    QHash<qint64, QVariant> m_folderIdsWritten;
    FolderLister m_folderLister;
    QHash<qint64, QPair<int, int>> m_downloadAskStates;
    QHash<qint64, int> m_dataFailures;
    QHash<qint64, QPair<int, qint64>> m_offsetFaults;   // fileId -> (chunk, shift)
    QHash<qint64, QList<qint64>> m_dataStarts;
    QList<qint64> m_successReports;
    QList<Stream *> m_streams;
    int m_stallAfterChunks = -1;
    int m_dataChunkSize = 522240;
    std::atomic<qint64> m_streamReadCpuNs{0};
    std::atomic<qint64> m_streamReadBytes{0};
};

// Installs the file-server handlers of one server (by its role) or of the whole farm.
void installFileHandlers(FarmServer &server, FarmFileStore &store);
void installFileHandlers(FarmCluster &farm, FarmFileStore &store);
