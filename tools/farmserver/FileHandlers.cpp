/*
 * Plays the file side of the farm: it takes uploads in chunks, checks the finished archive, and
 * streams offered files back. An upload starts with an ask on the web-disk link, which creates the
 * entry that later chunks need; the last chunk starts an end check on a pool thread, whose outcome
 * returns to the store by a queued call. A download starts with a data request, which creates a
 * stream that pump() drives from the socket's bytesWritten signal. Tests script replies and faults
 * through maps that the handlers consult before their normal path. Late outcomes are matched by
 * key and generation, never by pointer.
 */
#include "FileHandlers.h"

#include "CompactJson.h"
#include "FarmCluster.h"
#include "FarmSession.h"
#include "FarmZipReader.h"
#include "PackageHead.h"
#include "Platform.h"
#include "UploadWriter.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>
#include <QtEndian>

#include <algorithm>
#include <ctime>

namespace {

constexpr int kCheckOnline = proto::upload::kCheck.cmd, kCheckProject = proto::upload::kCheckOffline.cmd;

// Gives -1 when fewer than eight bytes remain at the offset. A 20-byte chunk body therefore yields
// -1 for the total read at 16, and onChunk refuses it as it refuses a negative number.
qint64 be64(const QByteArray &bytes, int at)
{
    return bytes.size() >= at + 8 ? qFromBigEndian<qint64>(bytes.constData() + at) : -1;
}

// Big-endian, the order be64 reads: 258 becomes six zero bytes followed by 01 02.
QByteArray be64Bytes(qint64 v)
{
    QByteArray out(8, Qt::Uninitialized);
    qToBigEndian<qint64>(v, out.data());
    return out;
}

// Lower-case hex, to compare with the announced hash that onAsk lowers. An unreadable file gives
// an empty result, which the end check counts as failed.
QByteArray sha1OfFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    QCryptographicHash hash(QCryptographicHash::Sha1);
    if (!hash.addData(&f))
        return QByteArray();
    return hash.result().toHex();
}

} // namespace

// One file being received, owned by m_uploads under its id and kind. The accepted count runs ahead
// of the held count while writes are under way, and both fall back together when the file is
// started afresh.
struct FarmFileStore::Upload
{
    qint64 fileId = -1;
    // 0 for a file of an online order, 1 for a project file; it picks the folder, the command and
    // the state codes.
    int kind = 0;
    QByteArray hash;          // announced by the ask, lower case
    qint64 total = -1;        // packed size, from the chunks
    qint64 held = 0;          // written
    qint64 accepted = 0;      // handed to the writer (the next chunk may start here)
    int generation = 0;       // a file started afresh drops what was under way for the old one
    // True from the start of an end check until its result is taken in, including the time a test
    // holds that result back.
    bool checking = false;
    // 0 until an end check has ended, then the same state code that the client was sent.
    int checkState = 0;
    QString zipPath;
    QString filePath;
    // Stays empty when the archive does not hold exactly one entry.
    QString entryName;
    // Start offsets of the chunks written, in the order their writes ended; resetUploadFile keeps
    // them, so they cover earlier attempts too.
    QList<qint64> starts;
    QPointer<FarmSession> webDisk;   // where the end check and chunk failures go
};

namespace {
// One pump sends at most this much before the farm's other events run.
constexpr qint64 kStreamTurnBytes = 8 << 20;
}

namespace {
// CPU time of the calling thread, so a difference means something only between two calls on the
// same thread.
qint64 threadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}
} // namespace

// One running answer to a data request. Callbacks hold it as a raw pointer, so each must find it
// in m_streams before touching it; whoever takes it off that list also disconnects and deletes it.
struct FarmFileStore::Stream
{
    bool paced = false;   // the next chunk waits for the pace timer
    QPointer<FarmSession> session;
    QPointer<QTcpSocket> socket;
    // Kept because the connection's context is the store, not the stream: deleting the stream
    // would not end it.
    QMetaObject::Connection written;
    qint64 fileId = -1;
    int offline = 0;
    int sn = 0;
    qint64 pos = 0;
    // Measured when the request arrived; a file that shrinks afterwards shows up in pump() as a
    // read without data.
    qint64 size = 0;
    // Chunks sent by this stream, counted from 0 again for each request; the stall and
    // offset-fault settings are compared with it.
    int chunks = 0;
    QString path;
    QFile file;         // open for the whole stream
    QByteArray frame;   // each chunk's reply frame, read into in place
    // A further pump is already queued, so another bytesWritten signal must not queue a second
    // one.
    bool turnPosted = false;
};

FarmFileStore::FarmFileStore(const QString &folder, QObject *parent)
    : QObject(parent), m_folder(folder), m_writer(std::make_unique<UploadWriter>())
{
    m_checks.setObjectName(QStringLiteral("farm-end-check"));
    // Two at most, fewer when the process may use fewer cores.
    m_checks.setMaxThreadCount(platform::poolThreads(2));
    // Idle threads end after a second (Qt 5 names pooled threads "Thread (pooled)", not after the
    // pool): a farm beside a stopped client keeps none of them for half a minute.
    m_checks.setExpiryTimeout(1000);
    // The folders are named after the two kinds, as uploadEntry builds its paths.
    QDir().mkpath(m_folder + QStringLiteral("/uploads/0"));
    QDir().mkpath(m_folder + QStringLiteral("/uploads/1"));
}

// The order matters: the checks call back into this object, so the pool must run dry while it
// still exists. Uploads and streams go last, when nothing can report on them any more.
FarmFileStore::~FarmFileStore()
{
    m_writer.reset();      // no write outcome comes after this
    m_checks.waitForDone();
    for (Stream *s : qAsConst(m_streams)) {
        QObject::disconnect(s->written);
        delete s;
    }
    qDeleteAll(m_uploads);
}

// --- uploads ------------------------------------------------------------------------------------

void FarmFileStore::setAskState(qint64 fileId, int kind, int state, int times)
{
    m_askStates.insert(key(fileId, kind), qMakePair(state, times));
}

// Makes asks answer that the file is already there, without any upload entry or bytes on disk.
void FarmFileStore::addKnownUpload(qint64 fileId, int kind) { m_knownUploads.insert(key(fileId, kind)); }

// Pretends an earlier run left these bytes. After a 1000-byte prefix the next ask offers start
// point 1000, and chunks may start anywhere from 0 to 1000. The writer lets go of the file first,
// since it is rewritten here behind its back.
void FarmFileStore::seedPartialUpload(qint64 fileId, int kind, const QByteArray &prefix)
{
    Upload *u = uploadEntry(fileId, kind);
    m_writer->release(key(fileId, kind));
    QFile f(u->zipPath);
    if (f.open(QIODevice::WriteOnly) && f.write(prefix) == prefix.size())
        u->held = prefix.size();
    u->accepted = u->held;
}

// The writer must release the file before it is removed. The new generation makes write and check
// outcomes still on their way for the old content fall on deaf ears in onChunkWritten and
// onEndChecked.
void FarmFileStore::resetUploadFile(Upload &u)
{
    m_writer->release(key(u.fileId, u.kind));
    u.generation = ++m_generations;
    u.checkState = 0;
    u.checking = false;
    u.held = 0;
    u.accepted = 0;
    QFile::remove(u.zipPath);
}

// Used up by the next ask that reaches the go-ahead reply. It changes what the client is told, not
// the held count, so a start beyond the accepted bytes leads to a refused chunk.
void FarmFileStore::forceStartPoint(qint64 fileId, int kind, const QVariant &start) { m_forcedStarts.insert(key(fileId, kind), start); }

// Finds or creates the entry. A new one starts with nothing held, so a zip left in the folder by
// an earlier run is removed to match.
FarmFileStore::Upload *FarmFileStore::uploadEntry(qint64 fileId, int kind)
{
    const UploadKey k = key(fileId, kind);
    Upload *u = m_uploads.value(k);
    if (!u) {
        u = new Upload;
        u->fileId = fileId;
        u->kind = kind;
        u->generation = ++m_generations;   // store-wide: a cancelled file's late outcomes never match its successor
        u->zipPath = m_folder + QStringLiteral("/uploads/%1/%2.zip").arg(kind).arg(fileId);
        u->filePath = m_folder + QStringLiteral("/uploads/%1/%2.data").arg(kind).arg(fileId);
        QFile::remove(u->zipPath);
        m_uploads.insert(k, u);
    }
    return u;
}

// Applies to one chunk, which is answered with this state and not written; the counts stay as they
// were.
void FarmFileStore::failNextChunk(qint64 fileId, int kind, int state) { m_chunkFailures.insert(key(fileId, kind), state); }

// Tells an unknown file (-1) from one that is known but still empty (0).
qint64 FarmFileStore::uploadedBytes(qint64 fileId, int kind) const
{
    const Upload *u = m_uploads.value(key(fileId, kind));
    return u ? u->held : -1;
}

// True while chunks were handed to the writer whose outcome has not come back yet.
bool FarmFileStore::writesPending(qint64 fileId, int kind) const
{
    const Upload *u = m_uploads.value(key(fileId, kind));
    return u && u->accepted != u->held;
}

QString FarmFileStore::uploadedZipPath(qint64 fileId, int kind) const
{
    const Upload *u = m_uploads.value(key(fileId, kind));
    return u ? u->zipPath : QString();
}

QString FarmFileStore::uploadedFilePath(qint64 fileId, int kind) const
{
    const Upload *u = m_uploads.value(key(fileId, kind));
    return u ? u->filePath : QString();
}

QString FarmFileStore::uploadedEntryName(qint64 fileId, int kind) const
{
    const Upload *u = m_uploads.value(key(fileId, kind));
    return u ? u->entryName : QString();
}

int FarmFileStore::checkState(qint64 fileId, int kind) const
{
    const Upload *u = m_uploads.value(key(fileId, kind));
    return u ? u->checkState : 0;
}

QList<qint64> FarmFileStore::chunkStarts(qint64 fileId, int kind) const
{
    const Upload *u = m_uploads.value(key(fileId, kind));
    return u ? u->starts : QList<qint64>();
}

// Answers in a fixed order of precedence: a scripted state, then a file already complete, then the
// go-ahead with the point to start from. The first two leave the upload entry as it is.
void FarmFileStore::onAsk(FarmSession &session, const ReceivedFrame &req, int kind)
{
    const QJsonObject body = req.json();
    // Going through a variant accepts the id as a JSON number or as text.
    const qint64 fileId = body.value(QStringLiteral("fileId")).toVariant().toLongLong();
    const UploadKey k = key(fileId, kind);
    const int okState = kind == 0 ? proto::state::kUploadGo : proto::state::kUploadGoOffline;
    const int haveState = kind == 0 ? proto::state::kUploadAlreadyThere : proto::state::kUploadAlreadyThereOffline;

    auto scripted = m_askStates.find(k);
    if (scripted != m_askStates.end()) {
        const int state = scripted->first;
        // The state was copied above because erasing ends the iterator. With a count of 2, the
        // first ask leaves 1, the second reaches 0 and removes the script; a count of -1 never
        // gets here.
        if (scripted->second > 0 && --scripted->second == 0)
            m_askStates.erase(scripted);
        if (state == 0)
            return;   // silent: the client's ask waits
        session.replyJson(req, state, QVariantMap{{QStringLiteral("fileId"), fileId},
                                                 {QStringLiteral("operation"), 1}});
        return;
    }

    Upload *u = m_uploads.value(k);
    if (m_knownUploads.contains(k) || (u && u->checkState == (kind == 0 ? proto::state::kCheckPassed : proto::state::kCheckPassedOffline))) {
        session.replyJson(req, haveState, QVariantMap{{QStringLiteral("fileId"), fileId},
                                                     {QStringLiteral("operation"), 1}});
        return;
    }
    // Created on the ask, so a chunk for a file nobody asked about finds no entry and is refused
    // as unknown.
    if (!u)
        u = uploadEntry(fileId, kind);
    if (u->checkState != 0)   // a failed check starts the file afresh
        resetUploadFile(*u);
    u->hash = body.value(QStringLiteral("hash")).toString().toLatin1().toLower();
    // Taken anew on each ask, so that after a reconnect the check result goes to the link that
    // asked last.
    u->webDisk = &session;
    // Without a forced value the client is told the bytes known to be written, not those merely
    // handed to the writer.
    const QVariant start = m_forcedStarts.contains(k) ? m_forcedStarts.take(k) : QVariant(u->held);
    const int operation = m_goOperations.contains(k) ? m_goOperations.take(k) : 1;
    session.replyJson(req, okState, QVariantMap{{QStringLiteral("fileId"), fileId},
                                               {QStringLiteral("startPoint"), start},
                                               {QStringLiteral("operation"), operation}});
}

// The body starts with three big-endian 64-bit numbers, 24 bytes in all: file id, start position
// and total packed size. The chunk is checked against the entry and handed to the writer; the
// reply follows from onChunkWritten.
void FarmFileStore::onChunk(FarmSession &session, const ReceivedFrame &req, int kind, FarmServer &server)
{
    const qint64 fileId = be64(req.body, 0);
    const qint64 start = be64(req.body, 8);
    const qint64 total = be64(req.body, 16);
    // The data: the body from its 25th byte on, written from the body itself (no copy of a chunk).
    const qint64 size = qMax(0, req.body.size() - 24);
    const UploadKey k = key(fileId, kind);
    const int cmd = kind == 0 ? proto::upload::kChunk.cmd : proto::upload::kChunkOffline.cmd;
    Upload *u = m_uploads.value(k);

    // The size sent along is the held count, which tells the client how far the file really got.
    auto failure = [&](int state) {
        const QVariantMap body{{QStringLiteral("fileId"), fileId}, {QStringLiteral("size"), u ? u->held : 0}};
        // Failures reach the client's upload dispatcher on its web-disk link.
        if (u && u->webDisk)
            u->webDisk->replyJson(req.sn, proto::upload::kModule, cmd, state, body);
        else
            session.replyJson(req.sn, proto::upload::kModule, cmd, state, body);
    };

    if (!u || start < 0 || total < 0) {
        failure(kind == 0 ? proto::state::kChunkUnknownFile : proto::state::kChunkUnknownFileOffline);
        return;
    }
    if (m_chunkFailures.contains(k)) {
        failure(m_chunkFailures.take(k));
        return;
    }
    // A chunk may repeat bytes but not leave a gap. With 100 bytes accepted, a start of 100
    // continues, 50 goes back, and 101 is refused, as is a chunk reaching past the total.
    if (start > u->accepted || start + size > total) {
        failure(kind == 0 ? proto::state::kChunkBadOffset : proto::state::kChunkBadOffsetOffline);
        return;
    }
    // Moved on before the write has ended, so the client need not wait for one chunk's reply
    // before sending the next. A chunk that goes back also takes this count back.
    u->accepted = start + size;
    const int generation = u->generation;
    const QPointer<FarmSession> from(&session);
    const int sn = req.sn;
    // The callback carries the key and generation instead of the entry's pointer, because a cancel
    // may delete the entry before the write ends. The sender is held weakly for the same reason.
    m_writer->write(k, u->zipPath, start, req.body, qMin(24, req.body.size()), this, [=](bool ok) { onChunkWritten(k, generation, from, sn, start, size, total, ok); });
    if (m_forgetChunkFrames)
        server.clearFrames();
}

// Turns a write's outcome into the chunk's reply, and starts the end check once the last byte is
// held.
void FarmFileStore::onChunkWritten(UploadKey k, int generation, QPointer<FarmSession> session, int sn, qint64 start,
                                   qint64 size, qint64 total, bool ok)
{
    Upload *u = m_uploads.value(k);
    if (!u || u->generation != generation)
        return;   // the file was started afresh meanwhile
    const int cmd = u->kind == 0 ? proto::upload::kChunk.cmd : proto::upload::kChunkOffline.cmd;
    // The accepted count returns to what is really on disk, so the client can resend from the
    // reported size. With 100 held and 200 accepted, both are 100 afterwards and a chunk starting
    // at 100 is taken again.
    if (!ok) {
        u->accepted = u->held;
        const int state = u->kind == 0 ? proto::state::kChunkWriteFailed : proto::state::kChunkWriteFailedOffline;
        const QVariantMap body{{QStringLiteral("fileId"), u->fileId}, {QStringLiteral("size"), u->held}};
        FarmSession *to = u->webDisk ? u->webDisk.data() : session.data();
        if (to)
            to->replyJson(sn, proto::upload::kModule, cmd, state, body);
        return;
    }
    u->starts.append(start);
    u->held = start + size;
    u->total = total;
    const int okState = u->kind == 0 ? proto::state::kChunkAccepted : proto::state::kChunkAcceptedOffline;
    // Success goes to the link that brought the chunk, unlike a failure, which prefers the
    // web-disk link. The bytes count even if that link has gone.
    if (session)
        session->replyJson(sn, proto::upload::kModule, cmd, okState, QVariantMap{{QStringLiteral("fileId"), u->fileId},
                                                                         {QStringLiteral("size"), u->held}});
    // The total comes from the chunk itself: of 250 bytes sent as 100, 100 and 50, the third write
    // gets here. The accepted count must agree, or a further write would still be changing the
    // archive while it is read. An empty total never starts a check.
    if (u->held == u->total && u->total > 0 && u->accepted == u->held)
        finishUpload(*u);
}

// Either passes the file at once, when checks are switched off, or hands the work to the pool and
// lets onEndChecked report it.
void FarmFileStore::finishUpload(Upload &u)
{
    const int okState = u.kind == 0 ? proto::state::kCheckPassed : proto::state::kCheckPassedOffline;
    if (m_skipEndCheck) {
        u.checkState = okState;
        // Sequence number 0, since this notice answers no request of the client.
        if (u.webDisk)
            u.webDisk->replyJson(0, proto::upload::kModule, u.kind == 0 ? kCheckOnline : kCheckProject, okState,
                                 QVariantMap{{QStringLiteral("fileId"), u.fileId}});
        emit uploadChecked(u.fileId, u.kind, okState);
        return;
    }
    // Two checks of one file would write the same unpacked target at once.
    if (u.checking)
        return;
    u.checking = true;
    // Unpacking and hashing a large file takes seconds: the server goes on serving meanwhile.
    const UploadKey k = key(u.fileId, u.kind);
    // The worker gets copies of all it needs: the entry belongs to the store and may be deleted or
    // reset while the worker runs.
    const int generation = u.generation;
    const QString zip = u.zipPath, target = u.filePath, id = QString::number(u.fileId);
    const QByteArray announced = u.hash;
    m_checks.start([=] {
        const QStringList entries = FarmZipReader::entries(zip);
        // An archive with no entry or with several leaves the name empty, which fails the check
        // without unpacking anything.
        const QString entryName = entries.size() == 1 ? entries.first() : QString();
        // Removed first, so that a failed check does not leave the content of an earlier one
        // behind.
        QFile::remove(target);
        const bool unpacked = !entryName.isEmpty() && FarmZipReader::extract(zip, entryName, target);
        const QByteArray digest = unpacked ? sha1OfFile(target) : QByteArray();
        // The entry must be named after the file id: file 42 passes with an entry called 42 whose
        // SHA-1 equals the announced hash. The test for an empty digest keeps an unreadable file
        // from matching an empty announcement.
        const bool passed = !digest.isEmpty() && digest == announced && entryName == id;
        // Queued, so the entry is touched on the store's own thread and not on the worker's.
        QMetaObject::invokeMethod(this, [=] { onEndChecked(k, generation, entryName, passed); }, Qt::QueuedConnection);
    });
}

// The set of holds is emptied before delivery, or onEndChecked would park each result again. The
// results are moved to a local list first, so the loop does not walk a list that a delivery could
// change.
void FarmFileStore::releaseEndChecks()
{
    m_heldChecks.clear();
    const QList<std::function<void()>> held = m_heldCheckResults;
    m_heldCheckResults.clear();
    for (const auto &deliver : held)
        deliver();
}

// Records the outcome, tells the client, then signals it. Without a web-disk link the state is
// still kept, and the next ask is answered from it.
void FarmFileStore::onEndChecked(UploadKey k, int generation, const QString &entryName, bool passed)
{
    // The result is parked with its generation, which is compared on delivery: a file cancelled or
    // restarted during the hold ignores it.
    if (m_heldChecks.contains(k)) {
        m_heldCheckResults.append([=] { onEndChecked(k, generation, entryName, passed); });
        return;
    }
    Upload *u = m_uploads.value(k);
    if (!u || u->generation != generation)
        return;
    u->checking = false;
    u->entryName = entryName;
    const int state = passed ? (u->kind == 0 ? proto::state::kCheckPassed : proto::state::kCheckPassedOffline)
                             : (u->kind == 0 ? proto::state::kCheckFailed : proto::state::kCheckFailedOffline);
    u->checkState = state;
    if (u->webDisk)
        u->webDisk->replyJson(0, proto::upload::kModule, u->kind == 0 ? kCheckOnline : kCheckProject, state,
                              QVariantMap{{QStringLiteral("fileId"), u->fileId}});
    emit uploadChecked(u->fileId, u->kind, state);
}

// Forgets the upload and its archive, and confirms even when no such upload exists. Each cancel is
// recorded for tests, with id -1 when the body has no bare number for it.
void FarmFileStore::onCancel(FarmSession &session, const ReceivedFrame &req)
{
    // Online-order files are cancelled with an empty project number, project files with theirs.
    const QJsonObject body = req.json();
    // Read from the text: a 64-bit id keeps every digit.
    static const QRegularExpression idPattern(QStringLiteral("\"fileId\"\\s*:\\s*(-?\\d+)"));
    const QRegularExpressionMatch m = idPattern.match(QString::fromUtf8(req.body));
    const qint64 fileId = m.hasMatch() ? m.captured(1).toLongLong() : -1;
    const int kind = body.value(QStringLiteral("projectNum")).toString().isEmpty() ? 0 : 1;
    m_cancelled.append(qMakePair(fileId, kind));
    const UploadKey k = key(fileId, kind);
    // Taken out of the map before anything else, so write and check outcomes still to come find no
    // entry.
    if (Upload *u = m_uploads.take(k)) {
        m_writer->release(k);   // the writes handed over are done and the file is closed
        QFile::remove(u->zipPath);
        delete u;
    }
    // Written as text: a JSON object would pass the id through a double.
    session.reply(req.sn, req.module, req.cmd, proto::state::kUploadCancelled, "{\"fileId\":" + QByteArray::number(fileId) + "}");
}

// --- downloads ----------------------------------------------------------------------------------

void FarmFileStore::addDownloadFile(qint64 fileId, const QString &diskPath, const QByteArray &hash)
{
    // A given hash is announced as it is, even if it does not fit the file; without one, the file
    // is hashed here and must already be on disk. The size is read anew at each ask.
    m_downloadFiles.insert(fileId, DownloadFile{diskPath, hash.isEmpty() ? sha1OfFile(diskPath) : hash});
}

// Joins the files declared as known with those whose end check passed, each listed once, sorted by
// id and then kind: (5,0), (5,1), (7,0).
QList<QPair<qint64, int>> FarmFileStore::completeUploads() const
{
    QSet<UploadKey> keys = m_knownUploads;
    for (const Upload *u : m_uploads) {
        if (u->checkState == (u->kind == 0 ? proto::state::kCheckPassed : proto::state::kCheckPassedOffline))
            keys.insert(key(u->fileId, u->kind));
    }
    QList<UploadKey> sorted = keys.values();
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

QList<QPair<qint64, QString>> FarmFileStore::offeredFiles() const
{
    QList<qint64> ids = m_downloadFiles.keys();
    std::sort(ids.begin(), ids.end());
    QList<QPair<qint64, QString>> out;
    for (qint64 id : ids)
        out.append(qMakePair(id, m_downloadFiles.value(id).path));
    return out;
}

// A listing set here takes precedence over the folder lister, which is then not asked.
void FarmFileStore::addDownloadFolder(qint64 folderId, const QList<QPair<qint64, QString>> &entries)
{
    m_downloadFolders.insert(folderId, entries);
}

// Counts like setAskState. File and folder asks share this map, so an id scripted here affects
// whichever ask comes first.
void FarmFileStore::setDownloadAskState(qint64 fileId, int state, int times)
{
    m_downloadAskStates.insert(fileId, qMakePair(state, times));
}

void FarmFileStore::failNextData(qint64 fileId, int state) { m_dataFailures.insert(fileId, state); }

QList<qint64> FarmFileStore::dataRequestStarts(qint64 fileId) const { return m_dataStarts.value(fileId); }

// A scripted state 0 keeps silent here, while onFolderAsk sends it as a reply.
void FarmFileStore::onFileAsk(FarmSession &session, const ReceivedFrame &req, int offline)
{
    const qint64 fileId = req.json().value(QStringLiteral("fileId")).toVariant().toLongLong();
    auto scripted = m_downloadAskStates.find(fileId);
    if (scripted != m_downloadAskStates.end()) {
        const int state = scripted->first;
        if (scripted->second > 0 && --scripted->second == 0)
            m_downloadAskStates.erase(scripted);
        if (state != 0)
            session.replyJson(req, state, QVariantMap{{QStringLiteral("fileId"), fileId}});
        return;
    }
    if (!m_downloadFiles.contains(fileId)) {
        session.replyJson(req, offline ? proto::state::kFileAskUnknownOffline : proto::state::kFileAskUnknown, QVariantMap{{QStringLiteral("fileId"), fileId}});
        return;
    }
    const DownloadFile &file = m_downloadFiles[fileId];
    session.replyJson(req, offline ? proto::state::kFileAskOkOffline : proto::state::kFileAskOk,
                      QVariantMap{{QStringLiteral("fileId"), fileId},
                                  {QStringLiteral("size"), QFileInfo(file.path).size()},
                                  {QStringLiteral("hash"), QString::fromLatin1(file.hash)}});
}

void FarmFileStore::onFolderAsk(FarmSession &session, const ReceivedFrame &req, int offline)
{
    const qint64 folderId = req.json().value(QStringLiteral("fileId")).toVariant().toLongLong();
    auto scripted = m_downloadAskStates.find(folderId);
    if (scripted != m_downloadAskStates.end()) {
        const int state = scripted->first;
        if (scripted->second > 0 && --scripted->second == 0)
            m_downloadAskStates.erase(scripted);
        session.reply(req.sn, proto::download::kModule, req.cmd, state, "{}");
        return;
    }
    QList<QPair<qint64, QString>> entries;
    // The lister fills the entries only when no fixed listing exists; the short circuit keeps it
    // from running otherwise.
    const bool known = m_downloadFolders.contains(folderId) || (m_folderLister && m_folderLister(folderId, &entries));
    if (!known) {
        session.reply(req.sn, proto::download::kModule, req.cmd, offline ? proto::state::kFolderAskUnknownOffline : proto::state::kFolderAskUnknown, "{}");
        return;
    }
    const bool offered = m_downloadFolders.contains(folderId);
    if (offered)
        entries = m_downloadFolders.value(folderId);
    QVariantList rows;
    for (const auto &entry : qAsConst(entries)) {
        // Fixed listings skip this test: an entry without an offered file is still listed, with an
        // empty hash.
        if (!offered && !m_downloadFiles.contains(entry.first))
            continue;   // on the disk, but no bytes to offer (yet)
        const DownloadFile file = m_downloadFiles.value(entry.first);
        // A test may have another id written in the listing than the one the file is offered
        // under; by default they are the same.
        rows.append(QVariantMap{{QStringLiteral("fileId"), m_folderIdsWritten.value(entry.first, entry.first)},
                                {QStringLiteral("hash"), QString::fromLatin1(file.hash)},
                                {QStringLiteral("size"), QFileInfo(file.path).size()},
                                {QStringLiteral("path"), entry.second}});
    }
    session.reply(req.sn, proto::download::kModule, req.cmd, offline ? proto::state::kFolderAskOkOffline : proto::state::kFolderAskOk,
                  CompactJson::write(rows));
}

// Starts a stream at the asked position. The start is recorded even when the request is then
// refused, so tests see each attempt.
void FarmFileStore::onDataRequest(FarmSession &session, const ReceivedFrame &req, int offline)
{
    const QJsonObject body = req.json();
    const qint64 fileId = body.value(QStringLiteral("fileId")).toVariant().toLongLong();
    const qint64 start = body.value(QStringLiteral("startPosition")).toVariant().toLongLong();
    m_dataStarts[fileId].append(start);
    // Done before the checks below, so even a refused request ends the stream that was running on
    // this link.
    stopStreams(&session);   // one stream per link at a time

    const QVariantMap idBody{{QStringLiteral("fileId"), fileId}};
    if (m_dataFailures.contains(fileId)) {
        session.replyJson(req, m_dataFailures.take(fileId), idBody);
        return;
    }
    const DownloadFile file = m_downloadFiles.value(fileId);
    const qint64 size = file.path.isEmpty() ? -1 : QFileInfo(file.path).size();
    // A start equal to the size is valid: for 1000 bytes, starting at 1000 sends no chunk, just
    // the finished reply.
    if (size < 0 || start < 0 || start > size) {
        session.replyJson(req, offline ? proto::state::kDataRefusedOffline : proto::state::kDataRefused, idBody);
        return;
    }
    auto *stream = new Stream;
    stream->session = &session;
    stream->socket = session.findChild<QTcpSocket *>();
    stream->fileId = fileId;
    stream->offline = offline;
    stream->sn = req.sn;
    stream->pos = start;
    stream->size = size;
    stream->path = file.path;
    m_streams.append(stream);
    // Each time the socket has passed bytes on, the pump looks whether it can send more.
    if (stream->socket)
        stream->written = connect(stream->socket.data(), &QTcpSocket::bytesWritten, this, [this, stream] { pump(stream); });
    // The first push has to come from here, as an idle socket signals nothing.
    pump(stream);
}

// Sends chunks until the socket holds bytes back, the turn is used up, the pace asks for a pause,
// or the file ends. It keeps its place in the stream and is entered again from the signal, a timer
// or a queued call.
void FarmFileStore::pump(Stream *stream)
{
    // The list is searched by address first; the stream may be deleted, so its fields are read
    // only after it was found.
    if (!m_streams.contains(stream) || stream->paced)
        return;
    // Deletes the stream, so the caller must return at once and not touch it again.
    auto finish = [this, stream] {
        QObject::disconnect(stream->written);
        m_streams.removeOne(stream);
        delete stream;
    };
    if (!stream->session || !stream->session->isOpen() || !stream->socket) {
        finish();
        return;
    }
    const int cmd = stream->offline ? proto::download::kDataOffline.cmd : proto::download::kData.cmd;
    auto refuse = [&] {
        stream->session->replyJson(stream->sn, proto::download::kModule, cmd, stream->offline ? proto::state::kDataRefusedOffline : proto::state::kDataRefused,
                                   QVariantMap{{QStringLiteral("fileId"), stream->fileId}});
        finish();
    };
    // Opened on the first pump and kept open. Unbuffered, as the data is read straight into the
    // frame and a second buffer would just add a copy.
    if (!stream->file.isOpen()) {
        stream->file.setFileName(stream->path);
        if (!stream->file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
            refuse();
            return;
        }
    }
    QFile &f = stream->file;
    qint64 turn = 0;
    // The next chunk only once the socket's own buffer is empty: it then goes to the system
    // straight from the frame, and no more than the part the system could not take yet is
    // copied to wait (the system's buffer keeps the connection busy meanwhile).
    while (stream->pos < stream->size && stream->socket->bytesToWrite() == 0) {
        // A negative setting turns this off. With 3, chunks 0, 1 and 2 go out and then neither
        // data nor a finished reply follows.
        if (m_stallAfterChunks >= 0 && stream->chunks >= m_stallAfterChunks) {
            finish();   // a farm that stops sending for good: the client must notice by itself
            return;
        }
        // Tested before a chunk is read, so a turn may pass the limit by part of its last chunk.
        if (turn >= kStreamTurnBytes) {
            // The system took all of it at once: the farm's other links get their turn first.
            if (!stream->turnPosted) {
                stream->turnPosted = true;
                QMetaObject::invokeMethod(this, [this, stream] {
                    if (!m_streams.contains(stream))
                        return;
                    stream->turnPosted = false;
                    pump(stream);
                }, Qt::QueuedConnection);
            }
            return;
        }
        // A fault is a chunk index and a shift, used once. With index 2 and shift -10, the third
        // chunk starts ten bytes early; the position is kept between 0 and the last byte, and
        // streaming goes on from there.
        const auto fault = m_offsetFaults.constFind(stream->fileId);
        if (fault != m_offsetFaults.constEnd() && fault->first == stream->chunks) {
            stream->pos = qBound<qint64>(0, stream->pos + fault->second, stream->size - 1);
            m_offsetFaults.remove(stream->fileId);
        }
        // Chunks in sequence need no seek, since the last read left the file at the right place.
        if (f.pos() != stream->pos && !f.seek(stream->pos)) {
            refuse();
            return;
        }
        // The reply frame in one buffer kept for the stream: the header, file id and position,
        // and the data read straight into it.
        const qint64 want = qMin<qint64>(m_dataChunkSize, stream->size - stream->pos);
        // Built with the two position fields alone as its body; the data is added behind them, so
        // the length written here is still too small.
        const QByteArray head = buildReplyPacket(stream->sn, 3, proto::download::kModule, cmd,
                                                 0, stream->offline ? proto::state::kDataChunkOffline : proto::state::kDataChunk,
                                                 be64Bytes(stream->fileId) + be64Bytes(stream->pos));
        const int fields = head.size();
        stream->frame.resize(fields + static_cast<int>(want));
        char *into = stream->frame.data();   // a copy still held elsewhere is left to its holder
        memcpy(into, head.constData(), size_t(fields));
        const qint64 cpuBefore = threadCpuNs();
        const qint64 got = f.read(into + fields, want);
        m_streamReadCpuNs.fetch_add(threadCpuNs() - cpuBefore, std::memory_order_relaxed);
        if (got > 0)
            m_streamReadBytes.fetch_add(got, std::memory_order_relaxed);
        if (got <= 0) {
            // The file ended early or could not be read: the client is told, not left waiting.
            refuse();
            return;
        }
        // A read may bring less than was asked for; the frame is cut to what came, so no stale
        // bytes are sent.
        stream->frame.resize(fields + static_cast<int>(got));
        // The length field at offset 4 leaves out the frame's first eight bytes: a frame of 1044
        // bytes stores 1036.
        qToBigEndian<qint32>(stream->frame.size() - 8, stream->frame.data() + 4);
        stream->session->replyFrame(stream->frame);
        emit downloadStreamed(stream->fileId, stream->pos, got);
        stream->pos += got;
        turn += got;
        ++stream->chunks;
        // Sending may have closed the link, so it is looked at again before the next round.
        if (!stream->session || !stream->session->isOpen()) {
            finish();
            return;
        }
        // No pause after the last chunk: the finished reply follows directly. The flag makes pumps
        // from bytesWritten return until the timer has run.
        if (m_paceMs > 0 && stream->pos < stream->size) {
            stream->paced = true;
            QTimer::singleShot(m_paceMs, this, [this, stream] {
                if (!m_streams.contains(stream))
                    return;
                stream->paced = false;
                pump(stream);
            });
            return;
        }
    }
    // The loop also ends when the socket still holds bytes; then nothing is finished, and the next
    // bytesWritten signal continues.
    if (stream->pos >= stream->size) {
        stream->session->replyJson(stream->sn, proto::download::kModule, cmd, stream->offline ? proto::state::kDataFinishedOffline : proto::state::kDataFinished,
                                   QVariantMap{{QStringLiteral("fileId"), stream->fileId}});
        finish();
    }
}

// Walks a copy, because entries leave the real list on the way. Streams whose session is already
// gone are cleared out too; no reply is sent for any of them.
void FarmFileStore::stopStreams(FarmSession *session)
{
    const QList<Stream *> streams = m_streams;
    for (Stream *s : streams) {
        if (s->session == session || !s->session) {
            QObject::disconnect(s->written);
            m_streams.removeOne(s);
            delete s;
        }
    }
}

// The position is not remembered: to go on, the client sends a new data request with its own
// start.
void FarmFileStore::onPause(FarmSession &session, const ReceivedFrame &req)
{
    stopStreams(&session);
    session.reply(req.sn, proto::download::kModule, req.cmd, 0);
}

// --- installing ---------------------------------------------------------------------------------

void FarmFileStore::setPace(int ms)
{
    m_paceMs = ms > 0 ? ms : 0;
    // Upload chunks: the link reads nothing for a while after each, so the client's socket fills
    // and it waits.
    for (const QPointer<FarmServer> &server : qAsConst(m_uploadServers)) {
        if (server)
            server->setReadPace(m_paceMs);
    }
}

// The server's role decides which commands are added; roles without file work get at most the
// login. The handlers capture the store, so it must outlive their use.
void FarmFileStore::install(FarmServer &server)
{
    // A file server on its own (tests) takes any login; in a whole farm the login set answers it.
    if (!server.hasHandler(proto::fileLink::kLogin)) {
        server.install(proto::fileLink::kLogin, [](FarmSession &s, const ReceivedFrame &req) {
            s.state().insert(QStringLiteral("loginCode"), req.json().value(QStringLiteral("code")).toString());
            s.replyJson(req, proto::state::kLinkLoginAccepted, QVariantMap());
        });
    }
    switch (server.role()) {
    case FarmRole::WebDisk:
        server.install(proto::upload::kAsk, [this](FarmSession &s, const ReceivedFrame &r) { onAsk(s, r, 0); });
        server.install(proto::upload::kAskOffline, [this](FarmSession &s, const ReceivedFrame &r) { onAsk(s, r, 1); });
        server.install(proto::upload::kCancel, [this](FarmSession &s, const ReceivedFrame &r) { onCancel(s, r); });
        break;
    case FarmRole::Upload:
        // Remembered weakly, so that a later setPace reaches this server too; the pace already set
        // is applied right away.
        m_uploadServers.append(QPointer<FarmServer>(&server));
        server.setReadPace(m_paceMs);
        server.install(proto::upload::kChunk, [this, &server](FarmSession &s, const ReceivedFrame &r) { onChunk(s, r, 0, server); });
        server.install(proto::upload::kChunkOffline, [this, &server](FarmSession &s, const ReceivedFrame &r) { onChunk(s, r, 1, server); });
        break;
    case FarmRole::Download:
        server.install(proto::download::kFileAsk, [this](FarmSession &s, const ReceivedFrame &r) { onFileAsk(s, r, 0); });
        server.install(proto::download::kFileAskOffline, [this](FarmSession &s, const ReceivedFrame &r) { onFileAsk(s, r, 1); });
        server.install(proto::download::kFolderAsk, [this](FarmSession &s, const ReceivedFrame &r) { onFolderAsk(s, r, 0); });
        server.install(proto::download::kFolderAskOffline, [this](FarmSession &s, const ReceivedFrame &r) { onFolderAsk(s, r, 1); });
        server.install(proto::download::kData, [this](FarmSession &s, const ReceivedFrame &r) { onDataRequest(s, r, 0); });
        server.install(proto::download::kDataOffline, [this](FarmSession &s, const ReceivedFrame &r) { onDataRequest(s, r, 1); });
        server.install(proto::download::kPauseOffline, [this](FarmSession &s, const ReceivedFrame &r) { onPause(s, r); });
        // Both reports are recorded and signalled alike; a reply is sent only when tests ask for
        // the acknowledgement.
        for (const proto::Command_c &c : {proto::download::kDone, proto::download::kDoneOffline}) {
            server.install(c, [this](FarmSession &s, const ReceivedFrame &r) {
                const qint64 id = r.json().value(QStringLiteral("fileId")).toVariant().toLongLong();
                m_successReports.append(id);
                emit downloadReported(id);
                if (m_acknowledgeSuccess)
                    s.replyJson(r, 0, QVariantMap{{QStringLiteral("fileId"), id}});
            });
        }
        break;
    default:
        break;
    }
}

void installFileHandlers(FarmServer &server, FarmFileStore &store)
{
    store.install(server);
}

// All three servers share one store: an ask on the web-disk server creates the entry that chunks
// on the upload server fill.
void installFileHandlers(FarmCluster &farm, FarmFileStore &store)
{
    store.install(farm.webDisk());
    store.install(farm.upload());
    store.install(farm.download());
}
