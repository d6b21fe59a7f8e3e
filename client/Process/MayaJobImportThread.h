#pragma once
// Reads a Maya job workbook off the window's thread: one import, then the thread ends. Its owner
// may go at any time: JobThread::leave asks the read to stop at its next chunk and leaves it, stuck
// or not (a stalled share), to end by itself.
//
//   [created] --start--> importFile(path) --> signalImported(result) --> [finished]

#include "MayaJobImport.h"
#include "WorkerThread.h"

#include <QString>

class MayaJobImportThread : public JobThread
{
    Q_OBJECT
public:
    explicit MayaJobImportThread(QString path, QObject *parent = nullptr);
    // Stops and waits here, while the members work() reads are still there: the base would be
    // too late. One bound, past which the process ends: an owner hands a running thread to
    // JobThread::leave instead of deleting it.
    ~MayaJobImportThread() override;

    QString path() const { return m_path; }

signals:
    // Once, from this thread; receivers on other threads get it queued.
    void signalImported(MayaJobImportResult result);

protected:
    void work() override;

private:
    QString m_path;
};

void registerMayaJobImportMetaTypes();
