#pragma once
// Starts the transport once the database is ready: the business link's thread, the farm-link
// supervisor (LoginProcess, which then runs on this thread), and, once the business link exists
// and is in the login table, one thread for each of the request builders and reply dispatchers
// asked for (all four kinds of each in the program).
//
// Every worker is announced here as it arrives; the joins between the workers are one wiring
// table, run again after each announcement (a row whose two ends are not both there yet waits;
// Qt::UniqueConnection makes a second run add nothing). The screens join themselves to the
// workers they are handed.

#include <QDeadlineTimer>
#include <QList>
#include <QObject>
#include "WorkerThread.h"

#include <functional>

class CreateIOThread;
class IOByTcp;
class LoginProcess;
class TablesProcess;
class SendProcess;
class SendProcess_FileUpload;
class SendProcess_FileDownload;
class SendProcess_WebDisk;
class RecvProcess;
class RecvProcess_FileUpload;
class RecvProcess_FileDownload;
class RecvProcess_WebDisk;

// The workers announced so far (null until announced).
struct TransportWorkers_c
{
    IOByTcp *business = nullptr;
    LoginProcess *loginProcess = nullptr;
    SendProcess *send = nullptr;
    SendProcess_FileUpload *sendUpload = nullptr;
    SendProcess_FileDownload *sendDownload = nullptr;
    SendProcess_WebDisk *sendWebDisk = nullptr;
    RecvProcess *recv = nullptr;
    RecvProcess_FileUpload *recvUpload = nullptr;
    RecvProcess_FileDownload *recvDownload = nullptr;
    RecvProcess_WebDisk *recvWebDisk = nullptr;
};

class CreateNewThread : public WorkerThreadBase
{
    Q_OBJECT

public:
    // Builder and dispatcher kinds, by bit: 0 business, 1 upload, 2 download, 3 web disk.
    static constexpr int kAllKinds = 0xF;

    CreateNewThread(TablesProcess *tables, int kinds, QObject *parent);
    ~CreateNewThread() override;

    // Told each step of a stop as it runs (thread null), then each thread once it has ended.
    using StopReport = std::function<void(const char *step, const QThread *thread)>;

    // Stops the transport in its order: the farm links (through the supervisor), the builders,
    // the dispatchers, the business link, then this thread with the supervisor. Each step asks
    // its threads to stop and waits for them within one bound (WorkerThreadBase::stopBoundMs).
    // Each thread's worker is deleted on its own thread; the thread objects made here go too,
    // but for one past the bound: logged, left undeleted (with its worker) and named in
    // leftRunning().
    void stopAll(const StopReport &report = StopReport());
    // The supervisor quits every farm link; this thread waits for them until the deadline. False
    // past it: the supervisor did not answer, or a link thread had not ended (each logged, and
    // named in left when given). At a session's end a link left past its bound at an earlier one
    // is not waited for again: only the quit does.
    bool stopFarmLinks(QDeadlineTimer deadline, QStringList *left = nullptr, bool sessionEnd = false);
    // The threads a stop left running, by name (this one's own among them).
    QStringList leftRunning() const { return m_leftRunning; }

    IOByTcp *businessLink() const { return m_workers.business; }
    LoginProcess *loginProcess() const { return m_workers.loginProcess; }
    const TransportWorkers_c &workers() const { return m_workers; }
    QList<QThread *> sendThreads() const { return m_listSendThread; }
    QList<QThread *> recvThreads() const { return m_listRecvThread; }
    QThread *businessThread() const;
    // Joins between workers that did not hold; 0 when all did.
    int missingConnections() const { return m_nMissing; }

signals:
    void signalGetIOByTcp_Business(IOByTcp *pIOByTcp);
    void signalGetLoginProcess(LoginProcess *pLoginProcess);
    void signalGetSendProcess(SendProcess *p);
    void signalGetSendProcess_FileUpload(SendProcess_FileUpload *p);
    void signalGetSendProcess_FileDownload(SendProcess_FileDownload *p);
    void signalGetSendProcess_WebDisk(SendProcess_WebDisk *p);
    void signalGetRecvProcess(RecvProcess *p);
    void signalGetRecvProcess_FileUpload(RecvProcess_FileUpload *p);
    void signalGetRecvProcess_FileDownload(RecvProcess_FileDownload *p);
    void signalGetRecvProcess_WebDisk(RecvProcess_WebDisk *p);

public slots:
    void slotGetIOByTcp_Business(IOByTcp *io, int farmid);

protected:
    QObject *createWorker() override;
    void announce(QObject *worker) override;

private:
    void startWorkerThreads(bool send);
    void joinThread(QThread *thread, bool send, int kind);
    void announced();
    void wireWorkers();

    TablesProcess *m_pTables;
    int m_nKinds;
    CreateIOThread *m_pBusinessThread = nullptr;
    TransportWorkers_c m_workers;
    QList<QThread *> m_listSendThread;
    QList<QThread *> m_listRecvThread;
    int m_nMissing = 0;
    QStringList m_leftRunning;
};
