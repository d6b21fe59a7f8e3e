#pragma once
// Records of the client's file transfers: queued uploads and downloads, stored download rows
// and completed transfers.

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QtGlobal>

// A SHA-1 field is always exactly this many bytes: the lower-case hex digits, zero-padded.
constexpr int kTransferHashSize = 40;

// A hash field of 40 zero bytes (no hash held).
QByteArray emptyTransferHash();
// The first 40 bytes of text (its UTF-8 form), zero-padded to 40.
QByteArray toTransferHash(const QByteArray &text);
QByteArray toTransferHash(const QString &text);
// The bytes of a hash field up to its first zero byte: empty when no hash is held.
QString transferHashText(const QByteArray &hash);
// value * numerator / denominator without overflow or an early integer quotient (0 when denominator is 0).
qint64 transferScaled(qint64 value, qint64 numerator, qint64 denominator);

// Local date and time as "yyyy-MM-dd hh:mm:ss".
QString transferTimeNow();

// The `hash` fields below hold exactly 40 bytes; fill them through setHash (or toTransferHash)
// so that a shorter or longer text keeps that size.

// Upload queue states, stored in the database as these integers.
enum UploadState_e : int {
    UPLOAD_NOT_QUEUED = 0,
    UPLOAD_WAITING = 1,
    UPLOAD_SENDING = 2,
    UPLOAD_AWAITING_CHECK = 3,
    UPLOAD_COMPLETE = 4,
    UPLOAD_PAUSED = 5,
    UPLOAD_RENDERING = 6,
    UPLOAD_FAILED = 7,
};

// Download queue states, stored in the database as these integers.
enum DownloadState_e : int {
    DOWNLOAD_WAITING = 0,
    DOWNLOAD_RECEIVING = 1,
    DOWNLOAD_COMPLETE = 2,
    DOWNLOAD_PAUSED = 3,
    DOWNLOAD_FAILED = 4,
    DOWNLOAD_ACKNOWLEDGED = 5,
    DOWNLOAD_AWAITING_HASH = 6,
};

// An order's upload as the store sums up its rows (DataBase::getOrderUploadState): every row
// waiting, one sending, some waiting, nothing left to send (checks, pauses, failures), all complete.
enum OrderUploadState_e : int {
    ORDER_UPLOAD_ALL_WAITING = 0,
    ORDER_UPLOAD_SENDING = 1,
    ORDER_UPLOAD_PART_WAITING = 2,
    ORDER_UPLOAD_NOTHING_TO_SEND = 3,
    ORDER_UPLOAD_COMPLETE = 4,
};

// What a stored upload row becomes when the queue is filled again from the store: a row that
// was in flight (sending, awaiting its check, or an online order's failure) waits again, first
// in line; a row of an unknown kind is not queued.
struct UploadReload_c
{
    int status;
    bool urgent;
};
UploadReload_c uploadStateOnReload(int numtype, int status);

// One file (or packed folder) queued for upload to a farm.
struct FileUploadMsg_c
{
    QString username;
    int status = UPLOAD_NOT_QUEUED;  // UploadState_e
    QByteArray hash = emptyTransferHash();
    QString filename;
    QString uploadpath;
    QString localpath;
    QString ordernum;
    QString projectnum;
    int numtype = 0;  // 0 online order, 1 offline project
    qint64 filesize = 0;
    // The local file's modification time (ms since the epoch) beside filesize: as queued, then as
    // hashed; 0 when not known (rows of older clients, files missing when queued).
    qint64 filemtime = 0;
    qint64 zipSize = 0;  // 0 when not packed
    QString zipPath;
    QString createtime = transferTimeNow();
    QString completetime;
    qint64 uploadFileId = -1;
    int farmId = -1;
    int error = 0;
    int localId = -1;  // never stored
    int sn = -1;       // never stored
    qint64 completeSize = 0;

    void setHash(const QString &text) { hash = toTransferHash(text); }
    void setHash(const QByteArray &text) { hash = toTransferHash(text); }
    QString hashText() const { return transferHashText(hash); }

    void readJson(QJsonObject obj);
};

// Upload errors of the local file itself. A row failed with kUploadSourceChanged that the user
// starts again keeps that number while it waits: at its go-ahead it is sent from its first byte,
// whatever part of the old file the farm holds.
constexpr int kUploadSourceMissing = 700000;
constexpr int kUploadSourceChanged = 700001;   // changed after part of it went to the farm
constexpr int kUploadSourceEmptied = 700002;   // empty now, though not when it was recorded

// A paused or failed row started again by the user: waiting. One whose file changed under it
// starts afresh: no hash, no packed copy, nothing sent, the file as it is now recorded.
// False when the row is in no state to start (waiting, sending, complete).
bool restartUpload(FileUploadMsg_c &row);

// The local file of an upload against what its row recorded of it (size and modification time):
// the same, changed, emptied (it held data when recorded and holds none now, or it is empty and
// the row, queued by an older client, never recorded when it was written) or missing.
enum class UploadSource_e { Same, Changed, Emptied, Missing };
UploadSource_e uploadSourceState(const FileUploadMsg_c &row, const QString &localPath);
// Records the local file's size and modification time in the row (as it is queued or hashed).
void stampUploadSource(FileUploadMsg_c &row, const QString &localPath);

// One file or folder queued for download from a farm.
struct FileDownloadMsg_c
{
    QString username;
    int localId = -1;  // never stored
    qint64 id = -1;    // the file's id on the farm's file server
    int sn = -1;       // never stored
    int status = DOWNLOAD_WAITING;    // DownloadState_e
    QByteArray hash = emptyTransferHash();
    QString filename;
    QString localpath;
    qint64 filesize = 0;
    qint64 completeSize = 0;
    int type = 1;  // 1 a file, 0 a folder
    QString createtime = transferTimeNow();
    QString completetime;
    int onoroff = 0;  // 0 online, 1 offline
    int farmId = -1;
    int error = 0;

    void setHash(const QString &text) { hash = toTransferHash(text); }
    void setHash(const QByteArray &text) { hash = toTransferHash(text); }
    QString hashText() const { return transferHashText(hash); }
};

// One row of the table downloadfile as the download queue store reads it back.
struct FileDownloadInfo_c
{
    QString username;
    qint64 id = -1;
    int status = 0;
    QByteArray hash = emptyTransferHash();
    QString filename;
    QString localpath;
    qint64 filesize = 0;
    QString createtime;  // empty by default, unlike FileDownloadMsg_c
    QString completetime;
    int type = 1;
    int onoroff = 0;
    int farmId = -1;
    int error = 0;

    void setHash(const QString &text) { hash = toTransferHash(text); }
    void setHash(const QByteArray &text) { hash = toTransferHash(text); }
    QString hashText() const { return transferHashText(hash); }
};

// One entry of the list of completed transfers.
struct TransCompleteMsg_c
{
    QString username;
    QString filename;
    qint64 filesize = 0;
    QString localpath;
    QString status;  // the translated "上传完成" or "下载完成"
    QString completetime;
    int localId = -1;  // never stored
};

// Labels the transfer lists show for a status; empty where the list shows none.
QString uploadStatusText(int status, int error);
QString downloadStatusText(int status, int error);
// The status texts of completed-list entries.
QString uploadCompleteText();
QString downloadCompleteText();
// The status of a completed-list entry for a pushed result that was refused, with the reason.
QString refusedResultText(const QString &reason);
QString unsafeResultPathText();

Q_DECLARE_METATYPE(FileUploadMsg_c)
Q_DECLARE_METATYPE(FileDownloadMsg_c)
Q_DECLARE_METATYPE(FileDownloadInfo_c)
Q_DECLARE_METATYPE(TransCompleteMsg_c)

// Registers the transfer records and their lists ("FileUploadMsg_c", "QList<FileUploadMsg_c>", ...).
// Safe to call more than once.
void registerTransferRecordMetaTypes();
