#pragma once
// The client's composition root, without widgets. It makes every worker thread and object of a
// run in order, hands each its dependencies, is the one place that joins the workers to each
// other and to the controller factory, and stops them all in one declared order. Windows own no
// thread: they ask the root for what they need and join themselves to the workers it announces.
//
//   start()                 store thread --store ready--> controller factory thread
//                                                     --> transport start-up (business link,
//                                                         link supervisor, builders, dispatchers)
//   startSession(login)     the user to the tables, the dispatchers and the controllers
//   sessionOnline(first)    business online, farm links opened
//   endSession()            sessionStopOrder(): the per-login parts (user switch, session ended)
//   stopAll()               exitStopOrder(): every thread, quit and waited for (quitting)
//
// Attach points of the next layers (the only places they are joined):
//   - the controller factory (ThreadForCreateCtrl): made in makeControllers() once the store is
//     up, fed in feedControllers() as each worker arrives and in startSession() with the user;
//     new controllers join the workers inside the factory, never here nor in a window;
//   - the main window: the view makes it after a login, hands it workers(), ctrlCreator() and
//     tables(), and attaches it with attachMainWindow(); both stop orders take it down first.

#include "CreateNewThread.h"
#include "LoginRecords.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

class BusinessConnector;
class CreateDataBaseThread;
class DataBase;
class ThreadForCreateCtrl;

class ClientRoot : public QObject
{
    Q_OBJECT

public:
    explicit ClientRoot(QObject *parent = nullptr);
    ~ClientRoot() override;

    // Which builder and dispatcher kinds the transport makes (bits 0..3, all by default); set
    // before start().
    static void setWorkerKinds(int kinds);
    static int workerKinds();

    // The declared stop orders, by step name.
    static const QStringList &exitStopOrder();
    static const QStringList &sessionStopOrder();

    // Starts the store thread; the rest follows as each part reports ready. A second call does nothing.
    void start();
    bool isStarted() const { return m_bStarted; }

    // After a successful login: the user to the tables, the dispatchers and the controllers.
    void startSession(const RecvLogin_c &login);
    // The business login holds (first: right after startSession; else after a reconnection):
    // business online to the supervisor and the builders, the farm links of the login opened.
    void sessionOnline(bool first);
    // The business link's state, handed to the supervisor (it passes it to the builders).
    void setBusinessOffline();
    // Closes every farm link (the business link went away).
    void dropFarmLinks();
    // Asks the business link to close (a user switch or quitting reconnects from the window).
    void disconnectBusinessLink();
    // User switch or a session the server ended: sessionStopOrder(). The threads of the run stay.
    void endSession();
    // Quitting: exitStopOrder(); every thread of the run is quit and waited for, each step within
    // one bound (WorkerThreadBase::stopBoundMs). A thread past it is logged, left undeleted and
    // named in leftRunning(); the steps after it still run. Idempotent.
    void stopAll();
    // The threads the quit left running, by name, and those a window or a controller left during
    // the session (JobThread::leftRunning) while they still run, the quit's main window's among
    // them: the process should end without waiting on them (or on what they still hold).
    QStringList leftRunning() const;
    bool isStopped() const { return m_bStopped; }

    // What each stop did, oldest first: "step" for a step that ran, "step: thread" for each thread
    // quit and waited for within it.
    QStringList stopRecord() const { return m_stopRecord; }

    // Transfers a quit would break (their tables unread before the store is up).
    struct PendingTransfers_c
    {
        bool uploads = false;
        bool downloads = false;
    };
    PendingTransfers_c pendingTransfers() const;

    // The business link's connection and reconnection; joined to the link once it is announced.
    BusinessConnector *businessConnector() const { return m_pBusinessConnector; }

    void attachMainWindow(QObject *window);
    QObject *mainWindow() const { return m_mainWindow.data(); }

    DataBase *dataBase() const { return m_pDataBase; }
    TablesProcess *tables() const { return m_pTables; }
    ThreadForCreateCtrl *ctrlCreator() const { return m_pCtrlCreator; }
    CreateNewThread *transport() const { return m_pTransport; }
    const TransportWorkers_c &workers() const { return m_workers; }
    LoginProcess *loginProcess() const { return m_workers.loginProcess; }
    IOByTcp *businessLink() const { return m_workers.business; }
    RecvLogin_c login() const { return m_login; }
    // A later login of the same session (after the business link came back): its reply names
    // the farms and addresses the links open at now, and the code they log in with.
    void takeLaterLogin(const RecvLogin_c &login) { m_login = login; }

signals:
    void signalStoreReady(DataBase *dataBase, TablesProcess *tables);
    void signalBusinessLinkReady(IOByTcp *link);
    void signalLoginProcessReady(LoginProcess *process);
    void signalSendProcessReady(SendProcess *process);
    void signalRecvProcessReady(RecvProcess *process);
    // The business builder and dispatcher are both there: a window may start the connection.
    void signalTransportReady();

private:
    void onStoreReady(DataBase *dataBase, TablesProcess *tables);
    void makeControllers();
    void feedControllers();
    void makeTransport();
    void joinTransport();
    void stopMainWindow();
    void settleBusinessOffline();
    void leave(QThread *thread, const QString &name);
    void record(const QString &step, const QThread *thread = nullptr);

    BusinessConnector *m_pBusinessConnector;
    CreateDataBaseThread *m_pStoreThread = nullptr;
    ThreadForCreateCtrl *m_pCtrlCreator = nullptr;
    CreateNewThread *m_pTransport = nullptr;
    DataBase *m_pDataBase = nullptr;
    TablesProcess *m_pTables = nullptr;
    TransportWorkers_c m_workers;
    QPointer<QObject> m_mainWindow;
    RecvLogin_c m_login;
    QStringList m_stopRecord;
    QStringList m_leftRunning;
    bool m_bStarted = false;
    bool m_bStopped = false;
    bool m_bTransportReady = false;

    static int s_workerKinds;
};
