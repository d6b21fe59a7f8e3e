#pragma once
// Starts the transport once the database is ready: the business link's thread, the farm-link
// supervisor (LoginProcess, which then runs on this thread), and, once the business link exists
// and is in the login table, one thread for each of the four request builders and the four reply
// dispatchers.
//
// The builders, dispatchers and the supervisor belong to layers above this library, so they are
// made through factories that those layers register once (setFactories) before the login window
// starts the transport. A missing factory is skipped with a log line. The kind-specific signals
// and slots are joined by their names, so this library needs none of their headers.

#include <QObject>
#include <QThread>

#include <functional>

class CreateIOThread;
class IOByTcp;
class LoginProcess;
class LoginTable;
class TablesProcess;

struct TransportFactories_c
{
    // Runs inside the start-up thread: the supervisor, without a parent, over the login table.
    std::function<LoginProcess *(LoginTable *table)> loginProcess;
    // The same object seen as a QObject (this library can't see the class).
    std::function<QObject *(LoginProcess *process)> loginProcessObject;
    // CreateSendThread / CreateRecvThread (tables, kind 0..3, no parent), not yet started.
    std::function<QThread *(TablesProcess *tables, int kind)> sendThread;
    std::function<QThread *(TablesProcess *tables, int kind)> recvThread;
};

class CreateNewThread : public QThread
{
    Q_OBJECT

public:
    CreateNewThread(TablesProcess *tables, QObject *parent);

    static void setFactories(const TransportFactories_c &factories);
    static TransportFactories_c factories();

    IOByTcp *businessLink() const { return m_pIOByTcp_Business; }
    LoginProcess *loginProcess() const { return m_pLoginProcess; }
    QList<QThread *> sendThreads() const { return m_listSendThread; }
    QList<QThread *> recvThreads() const { return m_listRecvThread; }
    // Name-based connections that could not be made (a side not built yet); 0 when all were made.
    int missingConnections() const { return m_nMissing; }

signals:
    void signalGetIOByTcp_Business(IOByTcp *pIOByTcp);
    void signalGetLoginProcess(LoginProcess *pLoginProcess);

public slots:
    void slotGetIOByTcp_Business(IOByTcp *io, int farmid);

protected:
    void run() override;

private:
    bool join(const QObject *sender, const char *signal, const QObject *receiver, const char *method);
    void startWorkerThreads(bool send);

    TablesProcess *m_pTables;
    QObject *m_pLoginWindow;
    CreateIOThread *m_pBusinessThread = nullptr;
    IOByTcp *m_pIOByTcp_Business = nullptr;
    LoginProcess *m_pLoginProcess = nullptr;
    QObject *m_pLoginProcessObject = nullptr;
    QList<QThread *> m_listSendThread;
    QList<QThread *> m_listRecvThread;
    int m_nMissing = 0;
};
