#pragma once
// The thread of one request builder: run() creates the builder of its kind inside the thread (so
// the builder belongs to it), announces the pointer once and runs the event loop until told to quit.

#include <QThread>

class TablesProcess;
class SendProcess;
class SendProcess_FileUpload;
class SendProcess_FileDownload;
class SendProcess_WebDisk;

class CreateSendThread : public QThread
{
    Q_OBJECT

public:
    // kind: 0 business, 1 upload links, 2 download links, 3 web-disk links.
    CreateSendThread(TablesProcess *tables, int kind, QObject *parent = nullptr);

    int kind() const { return m_nKind; }

signals:
    void signalGetSendProcess(SendProcess *p);
    void signalGetSendProcess_FileUpload(SendProcess_FileUpload *p);
    void signalGetSendProcess_FileDownload(SendProcess_FileDownload *p);
    void signalGetSendProcess_WebDisk(SendProcess_WebDisk *p);

protected:
    void run() override;

private:
    TablesProcess *m_pTablesProcess;
    int m_nKind;
    SendProcess *m_pSendProcess = nullptr;
    SendProcess_FileUpload *m_pSendProcess_FileUpload = nullptr;
    SendProcess_FileDownload *m_pSendProcess_FileDownload = nullptr;
    SendProcess_WebDisk *m_pSendProcess_WebDisk = nullptr;
};
