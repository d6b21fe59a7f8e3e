#pragma once
// The upload server's file writer: chunks are written on a thread of its own, in the order they
// were handed over, each packed file kept open between its chunks. Each write's outcome is handed
// back on the thread of the given receiver, in the same order.

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPair>
#include <QString>
#include <QThread>

#include <functional>

class QFile;

// An upload as the farm keeps it: its id (any 64-bit value) and its kind (0 order, 1 project).
using UploadKey = QPair<qint64, int>;

class UploadWriter
{
public:
    UploadWriter();
    ~UploadWriter();   // waits for the writes handed over
    UploadWriter(const UploadWriter &) = delete;
    UploadWriter &operator=(const UploadWriter &) = delete;

    // Writes the bytes of data from offset on at start of the file (cut there first: a chunk sent
    // again replaces what followed). A start past the file's end fails. done(ok) runs on
    // receiver's thread.
    void write(UploadKey key, const QString &path, qint64 start, const QByteArray &data, int offset, QObject *receiver,
               std::function<void(bool)> done);
    // Waits for the writes handed over before, then closes the file: the caller may remove,
    // replace or read it.
    void release(UploadKey key);

private:
    QThread m_thread;
    QObject *m_home = nullptr;         // lives on m_thread
    QHash<UploadKey, QFile *> m_files;    // touched on m_thread only
};
