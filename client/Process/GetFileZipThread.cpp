/*
 * Packs one local file into a single-entry zip and answers with the record and a result code.
 * work() runs pack() and emits one signal, whatever the outcome. The archive grows under a
 * temporary name and takes its final name at the end, so a half-written file does not appear at
 * the record's zipPath.
 */
#include "GetFileZipThread.h"

#include "CommonFunc.h"
#include "Platform.h"
#include "UploadFolders.h"
#include "ZipWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

GetFileZipThread::GetFileZipThread(FileUploadMsg_c msg, int mode, QObject *parent)
    : FileJob(parent), m_msg(std::move(msg)), m_mode(mode)
{
    registerTransferRecordMetaTypes();
    setObjectName(QStringLiteral("zip-") + QString::number(m_msg.uploadFileId));
}

GetFileZipThread::~GetFileZipThread()
{
    // Stopped while m_msg, which pack() reads, still exists.
    stop();
}

QString GetFileZipThread::uploadZipFolder()
{
    // The same folder the upload queue prunes at login.
    return QDir::cleanPath(UploadFolders::uploadZipRoot());
}

QString GetFileZipThread::zipPathFor(int farmId, qint64 uploadFileId)
{
    return uploadZipFolder() + QLatin1Char('/') + QString::number(farmId) + QLatin1Char('/')
           + QString::number(uploadFileId) + QStringLiteral(".zip");
}

void GetFileZipThread::work()
{
    const int result = pack();
    emit signalGetFileZip(m_msg, result);
}

int GetFileZipThread::pack()
{
    Q_UNUSED(m_mode)
    const QString source = QDir::toNativeSeparators(m_msg.localpath);
    const QString zipPath = QDir::toNativeSeparators(m_msg.zipPath);
    const QString tempArchive = zipPath + QStringLiteral(".temp.zip");
    const QString entryName = QString::number(m_msg.uploadFileId);

    // isFile() refuses a folder too, so code 10 also covers a path that exists but is no file.
    const QFileInfo sourceInfo(source);
    if (source.isEmpty() || !sourceInfo.isFile())
        return 10;

    // A temporary archive left by a broken run is written over; the folders may not exist yet.
    QDir().mkpath(QFileInfo(zipPath).absolutePath());

    // The writer names the entry itself, so names beginning with "@", "!" or "-" need no copy.
    int result = ZipWriter::writeSingleEntry(source, tempArchive, entryName, &m_abort);
    // A writer failure takes both additions: code 2 becomes 200002 here and 420002 in the else
    // branch below.
    if (result != 0)
        result += 200000;

    if (result == 0) {
        if (!QFile::exists(tempArchive))
            result = 210000;
        else
            result = QFile::rename(tempArchive, zipPath) ? 0 : 230000;
    } else {
        result += 220000;
    }

    // After a successful rename nothing has this name any more, so the removal concerns the failed
    // or aborted runs.
    if (QFile::exists(tempArchive))
        QFile::remove(tempArchive);
    if (result != 0)
        CommonFunc::outputLog_Info(QStringLiteral("压缩失败 fileid=") + entryName
                                   + QStringLiteral(" result=") + QString::number(result));
    return result;
}
