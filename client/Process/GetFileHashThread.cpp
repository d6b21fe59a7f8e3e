/*
 * Turns one upload or download record into the same record with its hash field filled, as a pool
 * job. The constructor fixes the kind, which picks both the file to read and the signal overload
 * that answers. work() emits a copy of the record on success and on failure alike, and sets
 * m_error before it does so.
 */
#include "GetFileHashThread.h"

#include "CommonFunc.h"
#include "FileHasher.h"

#include <QDebug>

GetFileHashThread::GetFileHashThread(FileUploadMsg_c msg, QObject *parent)
    : FileJob(parent), m_kind(0), m_upload(std::move(msg))
{
    registerTransferRecordMetaTypes();
    setObjectName(QStringLiteral("hash-upload-") + QString::number(m_upload.uploadFileId));
}

GetFileHashThread::GetFileHashThread(FileDownloadMsg_c msg, QObject *parent)
    : FileJob(parent), m_kind(1), m_download(std::move(msg))
{
    registerTransferRecordMetaTypes();
    setObjectName(QStringLiteral("hash-download-") + QString::number(m_download.id));
}

GetFileHashThread::~GetFileHashThread()
{
    // The job is stopped here, while the records and m_error that work() uses still exist; the
    // base destructor runs after they are gone.
    stop();
}

QString GetFileHashThread::hashedPath() const
{
    return m_kind == 0 ? m_upload.localpath : m_download.localpath + QStringLiteral(".Bexo_temp");
}

void GetFileHashThread::work()
{
    qDebug() << "---------------哈希计算开始！----------------------";
    const FileHasher::Outcome out = FileHasher::sha1OfFile(hashedPath(), &m_abort);
    qDebug() << "---------------哈希计算完毕！----------------------";

    QByteArray digest;   // empty field on failure
    if (out.result == FileHasher::Ok) {
        digest = out.hex;
        // Success clears the text, so an empty errorString() goes with a filled hash.
        m_error.clear();
    } else {
        m_error = out.error;
        CommonFunc::outputLog_Info(QStringLiteral("哈希计算失败：") + out.error);
    }

    if (m_kind == 0) {
        // Digests stay out of the log; only whether one was there before and now.
        CommonFunc::outputLog_Info(QStringLiteral("old hash:%1").arg(m_upload.hashText().isEmpty() ? QStringLiteral("none") : QStringLiteral("set")));
        CommonFunc::outputLog_Info(QStringLiteral("new hash:%1").arg(digest.isEmpty() ? QStringLiteral("none") : QStringLiteral("set")));
        FileUploadMsg_c msg = m_upload;
        // An empty digest stands for failure and becomes the empty field.
        msg.hash = digest.isEmpty() ? emptyTransferHash() : toTransferHash(digest);
        emit signalGetFileHash(msg);
    } else {
        FileDownloadMsg_c msg = m_download;
        msg.hash = digest.isEmpty() ? emptyTransferHash() : toTransferHash(digest);
        emit signalGetFileHash(msg);
    }
}
