#pragma once
// The thread of the background hasher: a thin user of the thread owner. CalulateFileHash is made
// inside the thread and announced; stopping raises its abort flag first so that a long file does
// not hold the quit up.

#include "WorkerThread.h"

class CalulateFileHash;
class TablesProcess;

class CreateHashThread : public WorkerThreadBase
{
    Q_OBJECT

public:
    CreateHashThread(TablesProcess *tables, QObject *parent = nullptr);
    ~CreateHashThread() override;

    CalulateFileHash *worker() const;

signals:
    void signalHasherReady(CalulateFileHash *worker);

protected:
    QObject *createWorker() override;
    void announce(QObject *worker) override;

private:
    TablesProcess *m_tables;
};
