#include "TransferRecords.h"

#include "RecordJson.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>

#include <limits>

using namespace RecordJson;

QByteArray emptyTransferHash()
{
    return QByteArray(kTransferHashSize, '\0');
}

QByteArray toTransferHash(const QByteArray &text)
{
    QByteArray hash = text.left(kTransferHashSize);
    hash.append(QByteArray(kTransferHashSize - hash.size(), '\0'));
    return hash;
}

QByteArray toTransferHash(const QString &text)
{
    return toTransferHash(text.toUtf8());
}

QString transferHashText(const QByteArray &hash)
{
    const int end = hash.indexOf('\0');
    return QString::fromUtf8(end < 0 ? hash : hash.left(end));
}

QString transferTimeNow()
{
    // Every record made gets this as its default: the local-time text is made once a second
    // per thread, not once per record.
    thread_local qint64 second = std::numeric_limits<qint64>::min();
    thread_local QString text;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    if (now != second) {
        second = now;
        text = QDateTime::fromSecsSinceEpoch(now).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    return text;
}

void FileUploadMsg_c::readJson(QJsonObject obj)
{
    readString(obj, k("fileLocalPath"), localpath);
    readString(obj, k("fileUploadPath"), uploadpath);
    readString(obj, k("projectNum"), projectnum);
    readWhole(obj, k("id"), uploadFileId);
}

namespace {

struct StatusLabel
{
    int status;
    const char *text;
    bool withError;  // the error number follows the text
};

// What the upload list shows for each status.
const StatusLabel kUploadLabels[] = {
    {1, QT_TRANSLATE_NOOP("TransferStatus", "等待上传"), false},
    {2, QT_TRANSLATE_NOOP("TransferStatus", "正在上传"), false},
    {3, QT_TRANSLATE_NOOP("TransferStatus", "等待校验"), false},
    {4, QT_TRANSLATE_NOOP("TransferStatus", "上传完成"), false},
    {5, QT_TRANSLATE_NOOP("TransferStatus", "暂停上传"), false},
    {6, QT_TRANSLATE_NOOP("TransferStatus", "同步到渲染成功"), false},
    {7, QT_TRANSLATE_NOOP("TransferStatus", "异常"), true},
};

// What the download list shows; 2 and 5 leave the list and have no label.
const StatusLabel kDownloadLabels[] = {
    {0, QT_TRANSLATE_NOOP("TransferStatus", "等待下载"), false},
    {1, QT_TRANSLATE_NOOP("TransferStatus", "正在下载"), false},
    {2, nullptr, false},
    {3, QT_TRANSLATE_NOOP("TransferStatus", "下载暂停"), false},
    {4, QT_TRANSLATE_NOOP("TransferStatus", "下载异常"), true},
    {5, nullptr, false},
    {6, QT_TRANSLATE_NOOP("TransferStatus", "等待校验"), false},
};

QString translated(const char *text)
{
    return QCoreApplication::translate("TransferStatus", text);
}

template <size_t N>
QString labelFor(const StatusLabel (&table)[N], int status, int error, const QString &unknown)
{
    for (const StatusLabel &label : table) {
        if (label.status != status)
            continue;
        if (!label.text)
            return QString();
        return label.withError ? translated(label.text) + QString::number(error)
                               : translated(label.text);
    }
    return unknown;
}

} // namespace

QString uploadStatusText(int status, int error)
{
    if (status == UPLOAD_NOT_QUEUED)
        return QString();
    // What the user can mend is said in words; other failures keep their number.
    if (status == UPLOAD_FAILED && error == kUploadSourceChanged)
        return translated(QT_TRANSLATE_NOOP("TransferStatus", "文件已修改，请重试"));
    if (status == UPLOAD_FAILED && error == kUploadSourceEmptied)
        return translated(QT_TRANSLATE_NOOP("TransferStatus", "文件已被清空"));
    return labelFor(kUploadLabels, status, error,
                    translated(QT_TRANSLATE_NOOP("TransferStatus", "未知")));
}

QString downloadStatusText(int status, int error)
{
    return labelFor(kDownloadLabels, status, error,
                    translated(QT_TRANSLATE_NOOP("TransferStatus", "未知")));
}

QString uploadCompleteText()
{
    return translated(QT_TRANSLATE_NOOP("TransferStatus", "上传完成"));
}

QString downloadCompleteText()
{
    return translated(QT_TRANSLATE_NOOP("TransferStatus", "下载完成"));
}

QString refusedResultText(const QString &reason)
{
    return translated(QT_TRANSLATE_NOOP("TransferStatus", "下载失败：%1")).arg(reason);
}

QString unsafeResultPathText()
{
    return translated(QT_TRANSLATE_NOOP("TransferStatus", "结果路径不安全"));
}

void registerTransferRecordMetaTypes()
{
    registerWithList<FileUploadMsg_c>("FileUploadMsg_c");
    registerWithList<FileDownloadMsg_c>("FileDownloadMsg_c");
    registerWithList<FileDownloadInfo_c>("FileDownloadInfo_c");
    registerWithList<TransCompleteMsg_c>("TransCompleteMsg_c");
}

qint64 transferScaled(qint64 value, qint64 numerator, qint64 denominator)
{
    if (denominator == 0)
        return 0;
    return static_cast<qint64>(static_cast<__int128>(value) * numerator / denominator);
}

UploadReload_c uploadStateOnReload(int numtype, int status)
{
    struct Rule
    {
        int numtype;   // 0 online order, 1 offline project
        int from;
    };
    static constexpr Rule kRequeued[] = {
        {0, UPLOAD_SENDING}, {0, UPLOAD_AWAITING_CHECK}, {0, UPLOAD_FAILED},
        {1, UPLOAD_SENDING}, {1, UPLOAD_AWAITING_CHECK},
    };
    if (numtype != 0 && numtype != 1)
        return {UPLOAD_NOT_QUEUED, false};
    for (const Rule &r : kRequeued) {
        if (r.numtype == numtype && r.from == status)
            return {UPLOAD_WAITING, true};
    }
    return {status, false};
}

UploadSource_e uploadSourceState(const FileUploadMsg_c &row, const QString &localPath)
{
    const QFileInfo file(localPath);
    if (!file.isFile())
        return UploadSource_e::Missing;
    // A row of an older client knows its file by size alone: an empty file is no proof that it is
    // the one queued, and an empty upload is never what was meant.
    if (file.size() == 0 && row.filemtime == 0)
        return UploadSource_e::Emptied;
    const qint64 mtime = file.lastModified().toMSecsSinceEpoch();
    if (file.size() == row.filesize && (row.filemtime == 0 || mtime == row.filemtime))
        return UploadSource_e::Same;
    // Only a row that knew its file (a stamp was taken) can tell that the data went.
    if (file.size() == 0 && row.filesize > 0 && row.filemtime != 0)
        return UploadSource_e::Emptied;
    return UploadSource_e::Changed;
}

bool restartUpload(FileUploadMsg_c &row)
{
    if (row.status != UPLOAD_PAUSED && row.status <= UPLOAD_RENDERING)
        return false;
    if (row.status == UPLOAD_FAILED && row.error == kUploadSourceChanged) {
        row.hash = emptyTransferHash();
        row.zipSize = 0;
        row.completeSize = 0;
        stampUploadSource(row, row.localpath);
    }
    row.status = UPLOAD_WAITING;
    return true;
}

void stampUploadSource(FileUploadMsg_c &row, const QString &localPath)
{
    const QFileInfo file(localPath);
    if (!file.isFile()) {   // the size the row was given stays; nothing is known of a file
        row.filemtime = 0;
        return;
    }
    row.filesize = file.size();
    row.filemtime = file.lastModified().toMSecsSinceEpoch();
}
