/*
 * Each operation is posted to an object living on the writer thread, so its event queue keeps
 * chunks in order and the file table needs no lock; release and destruction block until the queue
 * reaches them.
 */
#include "UploadWriter.h"

#include <QFile>

UploadWriter::UploadWriter()
{
    m_thread.setObjectName(QStringLiteral("farm-upload-writer"));
    m_home = new QObject;
    m_home->moveToThread(&m_thread);
    QObject::connect(&m_thread, &QThread::finished, m_home, &QObject::deleteLater);
    m_thread.start();
}

UploadWriter::~UploadWriter()
{
    QMetaObject::invokeMethod(m_home, [this] {
        qDeleteAll(m_files);
        m_files.clear();
    }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

void UploadWriter::write(UploadKey key, const QString &path, qint64 start, const QByteArray &data, int offset, QObject *receiver,
                         std::function<void(bool)> done)
{
    QMetaObject::invokeMethod(m_home, [this, key, path, start, data, offset, receiver, done = std::move(done)] {
        // A reference into the hash: a failed open leaves a null slot, so the next chunk tries
        // again.
        QFile *&f = m_files[key];
        if (!f) {
            f = new QFile(path);
            if (!f->open(QIODevice::ReadWrite | QIODevice::Unbuffered)) {
                delete f;
                f = nullptr;
            }
        }
        bool ok = false;
        if (f) {
            const qint64 size = f->size();
            const qint64 bytes = data.size() - offset;
            // With 100 bytes on disk, start 60 cuts to 60 and writes there; start 120 fails.
            ok = start <= size && (start == size || f->resize(start)) && f->seek(start)
                 && f->write(data.constData() + offset, bytes) == bytes;
        }
        if (!ok && f) {   // opened afresh at the next chunk
            // f refers to the slot removed next, so the delete comes first.
            delete f;
            m_files.remove(key);
        }
        QMetaObject::invokeMethod(receiver, [done, ok] { done(ok); }, Qt::QueuedConnection);
    }, Qt::QueuedConnection);
}

void UploadWriter::release(UploadKey key)
{
    // For an unknown key take gives null, and deleting null does nothing.
    QMetaObject::invokeMethod(m_home, [this, key] { delete m_files.take(key); }, Qt::BlockingQueuedConnection);
}
