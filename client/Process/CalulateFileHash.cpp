/*
 * Gives queued uploads their digests one at a time, blocking the thread that runs the slot while a
 * file is read. Both the timer and the queued signal lead to slotGetNewFile, which fetches a
 * record, stops the timer, hashes, stores the digest and signals itself. The atomic m_abort is
 * handed to the running hash and also stops further lookups.
 */
#include "CalulateFileHash.h"

#include "CommonFunc.h"
#include "FileHasher.h"
#include "FileUploadTable.h"
#include "TablesProcess.h"

#include <QDebug>

/*
 * polling (1 s timer) --a record without digest--> working: hash, store, next at once
 *    ^                                                 |
 *    +------ none left, or a file that cannot be read --+
 */

CalulateFileHash::CalulateFileHash(TablesProcess *tables, QObject *parent)
    : CalulateFileHash(tables ? tables->getFileUploadTable() : nullptr, parent)
{
    m_tables = tables;
}

CalulateFileHash::CalulateFileHash(FileUploadTable *uploadTable, QObject *parent)
    : QObject(parent), m_uploadTable(uploadTable)
{
    m_timer.start(m_pollMs);
    connect(&m_timer, &QTimer::timeout, this, &CalulateFileHash::slotTimeOut);
    // Queued, so each file starts from the event loop: a long backlog does not nest calls, and
    // other events get a turn between files.
    connect(this, &CalulateFileHash::signalGetNewFile, this, &CalulateFileHash::slotGetNewFile, Qt::QueuedConnection);
}

QByteArray CalulateFileHash::calculateFileHash(const QString &path, const std::atomic_bool *abort)
{
    qDebug() << "---------------哈希计算开始！----------------------";
    const FileHasher::Outcome out = FileHasher::sha1OfFile(path, abort);
    qDebug() << "---------------哈希计算完毕！----------------------";
    return out.result == FileHasher::Ok ? out.hex : QByteArray();
}

void CalulateFileHash::slotTimeOut()
{
    slotGetNewFile();
}

void CalulateFileHash::poll()
{
    // A running timer keeps its interval, so a new m_pollMs counts only from the next start.
    if (!m_timer.isActive())
        m_timer.start(m_pollMs);
}

void CalulateFileHash::slotGetNewFile()
{
    if (!m_uploadTable || m_abort.load())
        return;
    FileUploadMsg_c msg = m_uploadTable->getNoHashMsgFromDataBase();
    if (msg.filename.isEmpty()) {
        poll();
        return;
    }
    m_timer.stop();
    const QByteArray digest = calculateFileHash(msg.localpath, &m_abort);
    if (digest.isEmpty()) {
        CommonFunc::outputLog_Info(QStringLiteral("后台哈希计算失败，文件无法读取 fileid=") + QString::number(msg.uploadFileId));
        poll();
        return;
    }
    // Stored before the signal: the next lookup asks for records without a digest and would
    // otherwise find this one again.
    msg.setHash(digest);
    m_uploadTable->changeMsgHash(msg);
    emit signalGetNewFile();
}
