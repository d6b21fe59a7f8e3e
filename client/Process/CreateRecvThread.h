#pragma once
// The thread of one reply dispatcher: run() creates the dispatcher of its kind inside the thread (so
// the dispatcher belongs to it), announces the pointer once and runs the event loop until told to quit.

#include <QThread>

class TablesProcess;
class RecvProcess;
class RecvProcess_FileUpload;
class RecvProcess_FileDownload;
class RecvProcess_WebDisk;

class CreateRecvThread : public QThread
{
    Q_OBJECT

public:
    // kind: 0 business, 1 upload links, 2 download links, 3 web-disk links.
    CreateRecvThread(TablesProcess *tables, int kind, QObject *parent = nullptr);

    int kind() const { return m_nKind; }

signals:
    void signalGetRecvProcess(RecvProcess *p);
    void signalGetRecvProcess_FileUpload(RecvProcess_FileUpload *p);
    void signalGetRecvProcess_FileDownload(RecvProcess_FileDownload *p);
    void signalGetRecvProcess_WebDisk(RecvProcess_WebDisk *p);

protected:
    void run() override;

private:
    TablesProcess *m_pTablesProcess;
    int m_nKind;
    RecvProcess *m_pRecvProcess = nullptr;
    RecvProcess_FileUpload *m_pRecvProcess_FileUpload = nullptr;
    RecvProcess_FileDownload *m_pRecvProcess_FileDownload = nullptr;
    RecvProcess_WebDisk *m_pRecvProcess_WebDisk = nullptr;
};
