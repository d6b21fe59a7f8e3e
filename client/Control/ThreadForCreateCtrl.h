#pragma once
// The controller factory's thread. The controllers themselves come later; for now it keeps what
// the login window hands it (tables, builders, dispatchers, the logged-in user) and announces
// itself once its thread runs, as the start-up chain expects.

#include "LoginRecords.h"

#include <QMutex>
#include "WorkerThread.h"

class CtrlMsgCenter;
class TablesProcess;
class SendProcess;
class SendProcess_FileUpload;
class SendProcess_FileDownload;
class SendProcess_WebDisk;
class RecvProcess;
class RecvProcess_FileUpload;
class RecvProcess_FileDownload;
class RecvProcess_WebDisk;

class ThreadForCreateCtrl : public WorkerThreadBase
{
    Q_OBJECT
public:
    explicit ThreadForCreateCtrl(QObject *parent = nullptr);
    ~ThreadForCreateCtrl() override;

    void setTable(TablesProcess *tables);
    void setSendProcess(SendProcess *p);
    void setSendProcess_FileUpload(SendProcess_FileUpload *p) { m_pSendProcess_FileUpload = p; }
    void setSendProcess_FileDownload(SendProcess_FileDownload *p) { m_pSendProcess_FileDownload = p; }
    void setSendProcess_WebDisk(SendProcess_WebDisk *p) { m_pSendProcess_WebDisk = p; }
    void setRecvProcess(RecvProcess *p);
    void setRecvProcess_FileUpload(RecvProcess_FileUpload *p) { m_pRecvProcess_FileUpload = p; }
    void setRecvProcess_FileDownload(RecvProcess_FileDownload *p) { m_pRecvProcess_FileDownload = p; }
    void setRecvProcess_WebDisk(RecvProcess_WebDisk *p) { m_pRecvProcess_WebDisk = p; }
    void setLoginInfo(RecvLogin_c login);

    TablesProcess *table() const { return m_pTables; }
    RecvLogin_c loginInfo() const;

    // The message centre's controller, made on this thread once it runs; null before.
    CtrlMsgCenter *ctrlMsgCenter() const;

signals:
    void signalCtrlCreatorIsReady();
    void signalSetTable(TablesProcess *tables);
    void signalSetLoginInfo(RecvLogin_c login);

protected:
    // The controllers made so far live on this thread: the message centre's is the worker.
    QObject *createWorker() override;
    void announce(QObject *worker) override;
    void retire(QObject *worker) override;

private:
    TablesProcess *m_pTables = nullptr;
    SendProcess *m_pSendProcess = nullptr;
    SendProcess_FileUpload *m_pSendProcess_FileUpload = nullptr;
    SendProcess_FileDownload *m_pSendProcess_FileDownload = nullptr;
    SendProcess_WebDisk *m_pSendProcess_WebDisk = nullptr;
    RecvProcess *m_pRecvProcess = nullptr;
    RecvProcess_FileUpload *m_pRecvProcess_FileUpload = nullptr;
    RecvProcess_FileDownload *m_pRecvProcess_FileDownload = nullptr;
    RecvProcess_WebDisk *m_pRecvProcess_WebDisk = nullptr;
    mutable QMutex m_mutex;
    RecvLogin_c m_loginInfo;
    CtrlMsgCenter *m_pCtrlMsgCenter = nullptr;

    void wireMsgCenter();
};
