#pragma once
// Background hashing of queued uploads: takes the oldest waiting upload without a digest, hashes
// its local file and stores the digest, then the next one; polls once a second when none waits.
// A file that cannot be read gets no digest (never that of empty input): the worker then waits
// for the next poll, and the upload scheduler reports the missing file when its turn comes.

#include "TransferRecords.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>

class FileUploadTable;
class TablesProcess;

class CalulateFileHash : public QObject
{
    Q_OBJECT

public:
    CalulateFileHash(TablesProcess *tables, QObject *parent = nullptr);
    CalulateFileHash(FileUploadTable *uploadTable, QObject *parent = nullptr);

    // 40 lower-case hex characters; empty when the file is missing or unreadable.
    static QByteArray calculateFileHash(const QString &path, const std::atomic_bool *abort = nullptr);
    void requestAbort() { m_abort.store(true); }
    bool isPolling() const { return m_timer.isActive(); }
    void setPollInterval(int ms) { m_pollMs = ms > 0 ? ms : 1000; }

signals:
    void signalGetNewFile();

public slots:
    void slotTimeOut();
    void slotGetNewFile();

private:
    void poll();

    TablesProcess *m_tables = nullptr;
    FileUploadTable *m_uploadTable = nullptr;
    QTimer m_timer;
    int m_pollMs = 1000;
    std::atomic_bool m_abort{false};
};
