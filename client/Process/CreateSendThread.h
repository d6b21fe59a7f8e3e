#pragma once
// The thread of one request builder: a thin user of the thread owner. Its worker is the builder of
// its kind, made inside the thread, announced once by the kind's own signal, and deleted there
// when the owner stops the thread.

#include "WorkerThread.h"

class TablesProcess;
class SendProcess;
class SendProcess_FileUpload;
class SendProcess_FileDownload;
class SendProcess_WebDisk;

class CreateSendThread : public WorkerThreadBase
{
    Q_OBJECT

public:
    // kind: 0 business, 1 upload links, 2 download links, 3 web-disk links.
    CreateSendThread(TablesProcess *tables, int kind, QObject *parent = nullptr);
    ~CreateSendThread() override;

    int kind() const { return m_nKind; }

signals:
    void signalGetSendProcess(SendProcess *p);
    void signalGetSendProcess_FileUpload(SendProcess_FileUpload *p);
    void signalGetSendProcess_FileDownload(SendProcess_FileDownload *p);
    void signalGetSendProcess_WebDisk(SendProcess_WebDisk *p);

protected:
    QObject *createWorker() override;
    void announce(QObject *worker) override;

private:
    TablesProcess *m_pTablesProcess;
    int m_nKind;
};
