#pragma once
// The thread on which the store and every table model live: their timers fire here and queued
// calls to their slots run here. A thin user of the thread owner: the registry of tables is its
// worker (made here with the store); both are deleted here, the registry first, when the thread
// is stopped — which the owner does last, after every thread that uses them.

#include "WorkerThread.h"

class DataBase;
class TablesProcess;

class CreateDataBaseThread : public WorkerThreadBase
{
    Q_OBJECT

public:
    explicit CreateDataBaseThread(QObject *parent = nullptr);
    ~CreateDataBaseThread() override;

signals:
    void signalGetDataBase(DataBase *, TablesProcess *);

protected:
    QObject *createWorker() override;
    void announce(QObject *worker) override;
    void retire(QObject *worker) override;

private:
    DataBase *m_pDataBase = nullptr;
};
