#pragma once
// The thread of one reply dispatcher: a thin user of the thread owner. Its worker is the dispatcher of
// its kind, made inside the thread, announced once by the kind's own signal, and deleted there
// when the owner stops the thread.

#include "WorkerThread.h"

class TablesProcess;
class RecvProcess;
class RecvProcess_FileUpload;
class RecvProcess_FileDownload;
class RecvProcess_WebDisk;

class CreateRecvThread : public WorkerThreadBase
{
    Q_OBJECT

public:
    // kind: 0 business, 1 upload links, 2 download links, 3 web-disk links.
    CreateRecvThread(TablesProcess *tables, int kind, QObject *parent = nullptr);
    ~CreateRecvThread() override;

    int kind() const { return m_nKind; }

signals:
    void signalGetRecvProcess(RecvProcess *p);
    void signalGetRecvProcess_FileUpload(RecvProcess_FileUpload *p);
    void signalGetRecvProcess_FileDownload(RecvProcess_FileDownload *p);
    void signalGetRecvProcess_WebDisk(RecvProcess_WebDisk *p);

protected:
    QObject *createWorker() override;
    void announce(QObject *worker) override;

private:
    TablesProcess *m_pTablesProcess;
    int m_nKind;
};
