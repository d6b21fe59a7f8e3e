#pragma once
// Supervisor of the farms' file-server links: after each business login it opens, for every farm,
// three upload links, one download link and one web-disk link, each on a thread of its own, logs
// each in to its file server, retries with back-off and follows the farm pushes.

#include "BackOff.h"
#include "FarmLink_c.h"
#include "LoginRecords.h"
#include "PackageHead.h"
#include "ReplyLogMeter.h"
#include "TickService.h"

#include <QAbstractSocket>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <functional>

class QTimer;
class ThreadEndLatch;
class LoginTable;
class CreateIOThread;
class IOByTcp;
class IOByTcp_Upload;
class SendProcess;
class SendProcess_FileUpload;
class SendProcess_FileDownload;
class SendProcess_WebDisk;
class RecvProcess;
class RecvProcess_FileUpload;
class RecvProcess_FileDownload;
class RecvProcess_WebDisk;

class LoginProcess : public QObject
{
    Q_OBJECT

public:
    // ticks: the timer service of the farm pushes' log meter (tests give one with a clock).
    explicit LoginProcess(LoginTable *table, QObject *parent = nullptr, TickService *ticks = nullptr);
    ~LoginProcess() override;

    // The three retry delays of the back-off, in ms (1000, 5000, 25000 unless changed).
    void setRetryDelays(int first, int second, int last);
    // The delay the back-off last chose before a link of a kind (0 upload, 1 download, 2 web disk)
    // connects or logs in again (0 before a failure and after a success); tests read it.
    int connectRetryDelay(int kind) const { return m_connectBackOff[kind].current(); }
    int loginRetryDelay(int kind) const { return m_loginBackOff[kind].current(); }
    // How long a file server may leave a link login unanswered before the link is dropped and
    // connected again with the back-off (kLoginReplyTimeoutMs unless changed).
    static constexpr int kLoginReplyTimeoutMs = 30000;
    void setLoginReplyTimeout(int ms) { m_nLoginReplyTimeoutMs = ms; }

    // The farms the client keeps links to at most (five link threads each): a real farm list is a
    // few farms; a reply or pushes that name more are logged and the farms beyond it dropped.
    static constexpr int kMaxFarms = 64;

    // Farms dropped for a disable push that named a farm not held (each once; tests read it).
    int unheldFarmDrops() const { return m_unheldDrops; }

    // Link threads started and not yet dropped.
    int linkThreadCount() const { return m_listIOThread.size(); }
    // Connections to the builders and receivers that could not be made (0 when all names match).
    int wiringFailures() const { return m_nWiringFailures; }

    // Who waits for the links quitAllLinks quits: the end of a session (a user switch, a session
    // the server ended) or the quit.
    enum class LinksEnd { Session, Quit };

public slots:
    // Opens the links of every farm: those the login reply names, as changed by the farm pushes
    // that came after that reply (the newer word on a farm's addresses wins).
    void initFarms(RecvLogin_c login);
    // Every business reply of module 255 in the order it came: an accepted login reply makes
    // the pushes before it old news.
    void slotRecvLoginData(QByteArray data, qlonglong length);
    void slotAddLink_upload(int farmid);
    // Drops every farm, then stops every link thread and waits for them within the stop bound
    // (WorkerThreadBase::stopBoundMs); one past it is logged and left to end later.
    void slotStopAllLinks();
    // The first half of slotStopAllLinks: every link thread is asked to quit and added to ended,
    // which another thread may wait on within its bound, with each told to quit before that which
    // has not gone. One that a session's end has waited for once (past its bound, if it is still
    // there) is added again only for the quit: a later session's end does not wait for it again.
    void quitAllLinks(ThreadEndLatch &ended, LinksEnd end = LinksEnd::Quit);

    void slotGetSendProcess(SendProcess *p);
    void slotGetSendProcess_FileUpload(SendProcess_FileUpload *p);
    void slotGetSendProcess_FileDownload(SendProcess_FileDownload *p);
    void slotGetSendProcess_WebDisk(SendProcess_WebDisk *p);
    void slotGetRecvProcess(RecvProcess *p);
    void slotGetRecvProcess_FileUpload(RecvProcess_FileUpload *p);
    void slotGetRecvProcess_FileDownload(RecvProcess_FileDownload *p);
    void slotGetRecvProcess_WebDisk(RecvProcess_WebDisk *p);

    void slotGetIOByTcp_FileUpload(IOByTcp_Upload *link, int farmid, int index);
    void slotGetIOByTcp_FileDownload(IOByTcp *link, int farmid);
    void slotGetIOByTcp_WebDisk(IOByTcp *link, int farmid);

    void slotConnectedToServer_FileUpload(int farmid, int index);
    void slotConnectedToServer_FileDownload(int farmid, int index);
    void slotConnectedToServer_WebDisk(int farmid, int index);
    void slotShowError_FileUpload(QAbstractSocket::SocketError socketError, int farmid, int index);
    void slotShowError_FileDownload(QAbstractSocket::SocketError socketError, int farmid, int index);
    void slotShowError_WebDisk(QAbstractSocket::SocketError socketError, int farmid, int index);
    void slotDisconnectedToServer_FileUpload(int farmid, int index);
    void slotDisconnectedToServer_FileDownload(int farmid, int index);
    void slotDisconnectedToServer_WebDisk(int farmid, int index);
    void slotLookupError_FileUpload(QString errDomainName, int farmid, int index);
    void slotLookupError_FileDownload(QString errDomainName, int farmid, int index);
    void slotLookupError_WebDisk(QString errDomainName, int farmid, int index);

    void slotReceiveLoginData_FileUpload(QByteArray DATA, int farmid, int index);
    void slotReceiveLoginData_FileDownload(QByteArray DATA, int farmid);
    void slotReceiveLoginData_WebDisk(QByteArray DATA, int farmid);

    void slotTimeToConnectToServer_FileUpload();
    void slotTimeToConnectToServer_FileDownload();
    void slotTimeToConnectToServer_WebDisk();
    void slotTimeToLoginToServer_FileUpload();
    void slotTimeToLoginToServer_FileDownload();
    void slotTimeToLoginToServer_WebDisk();

    void slotOnlineSet_business();
    void slotOfflineSet_business();

    void slotRecvSystemData(QByteArray DATA);
    void slotAddFarm(FarmLogin_c farminfo);
    void slotDeleteFarm(int farmid);
    void slotConnectToFarm(int farmid);
    void slotDisconnectToFileServer();
    void slotDisconnectToFarm(int farmid);

signals:
    void signalConnectToServer_FileUpload(QHostAddress ip, int port, int farmid, int index, farmLinkType_e farmlinktype);
    void signalConnectToServer_FileUpload(QString domainName, int port, int farmid, int index, farmLinkType_e farmlinktype);
    void signalDisconnectToServer_FileUpload(int farmid, int index, farmLinkType_e farmlinktype);
    void signalConnectToServer_FileDownload(QHostAddress ip, int port, int farmid, int index, farmLinkType_e farmlinktype);
    void signalConnectToServer_FileDownload(QString domainName, int port, int farmid, int index, farmLinkType_e farmlinktype);
    void signalDisconnectToServer_FileDownload(int farmid, int index, farmLinkType_e farmlinktype);
    void signalConnectToServer_WebDisk(QHostAddress ip, int port, int farmid, int index, farmLinkType_e farmlinktype);
    void signalConnectToServer_WebDisk(QString domainName, int port, int farmid, int index, farmLinkType_e farmlinktype);
    void signalDisconnectToServer_WebDisk(int farmid, int index, farmLinkType_e farmlinktype);

    void signalOnlineSet_FileUpload(int farmid);
    void signalOnlineSet_WebDisk(int farmid);
    void signalOfflineSet_FileUpload(int farmid);
    void signalOnlineSet_FileDownload(int farmid);
    void signalOfflineSet_FileDownload(int farmid);
    void signalOnlineSet_business();
    void signalOfflineSet_business();

    void signalSetLinks_SendProcess_FileUpload(int farmid, int index);
    void signalSetLinks_SendProcess_FileDownload(int farmid);
    void signalSetLinks_SendProcess_WebDisk(int farmid);
    void signalSetLinks_RecvProcess_FileUpload(int farmid, int index);
    void signalSetLinks_RecvProcess_FileDownload(int farmid);
    void signalSetLinks_RecvProcess_WebDisk(int farmid);

    void signalSendFileUploadLogin(QString strCode, int farmid, int index);
    void signalSendFileDownLoadLogin(QString strCode, int farmid);
    void signalSendFileDiskLogin(QString strCode, int farmid);

    void signalSetFarmLinkDisconnected(FarmLink_c farmlink);

private:
    bool roomForFarm(int farmid) const;
    void onDisableOfUnheldFarm(int farmid);
    void logPushCounts(const QVector<ReplyLogMeter::Count_c> &counts);
    void flushPushLog();
    enum Kind { KindUpload = 0, KindDownload = 1, KindWebDisk = 2 };
    void repeatBusinessOnline();
    struct LinkThread_c
    {
        int farmId = -1;
        int kind = KindUpload;
        int index = 0;
        QObject *link = nullptr;   // known once announced; never owned here
    };

    void connectToServer_FileUpload(int farmid, int index);
    void connectToServer_FileDownload(int farmid);
    void connectToServer_WebDisk(int farmid);
    void quitFarmThreads(int farmid);
    void retireThread(CreateIOThread *thread);
    void afterQueuedTo(const QObject *worker, const std::function<void()> &then);

    void connectTo(Kind kind, int farmid, int index);
    void onConnected(Kind kind, int farmid, int index);
    void onSocketError(Kind kind, int farmid, int index);
    void onDisconnected(Kind kind, int farmid, int index);
    void onLoginReply(Kind kind, const QByteArray &data, int farmid, int index);
    void onConnectRetry(Kind kind);
    void onLoginRetry(Kind kind);
    void markDown(Kind kind, int farmid, int index);
    bool isLinkConnected(Kind kind, int farmid, int index);
    bool isLinkLoggedIn(Kind kind, int farmid, int index);
    void sendLinkLogin(Kind kind, const QString &code, int farmid, int index);
    void backOff(QTimer *timer, BackOff &delay);
    void startLinkThread(int farmid, Kind kind, int index);
    void wireLink(IOByTcp *link, Kind kind);
    // A link is wired, told to its kind's builder and receiver and connected only once both have
    // been announced here (and so joined to this object): what it was told before would reach
    // nobody, its login and the reply among them, and no retry would mend that.
    bool kindWorkersKnown(Kind kind) const;
    void awaitWorkers(Kind kind, int farmid, int index, QObject *link);
    void attachAndConnect(Kind kind, int farmid, int index);
    void releaseWaitingLinks(Kind kind);
    // A link event from a link object that no longer holds that place (its farm was replaced).
    bool isStaleLink(Kind kind, int farmid, int index) const;
    void armLoginWait(Kind kind, int farmid, int index);
    void disarmLoginWait(Kind kind, int farmid, int index);
    void onLoginWaitExpired(Kind kind, int farmid, int index);
    static QString linkKey(Kind kind, int farmid, int index);
    bool recordAnnouncedLink(QObject *thread, QObject *link);

    LoginTable *m_pLoginTable;
    SendProcess *m_pSendProcess = nullptr;
    SendProcess_FileUpload *m_pSendProcess_FileUpload = nullptr;
    SendProcess_FileDownload *m_pSendProcess_FileDownload = nullptr;
    SendProcess_WebDisk *m_pSendProcess_WebDisk = nullptr;
    bool m_businessOnline = false;   // as last told by the session
    RecvProcess *m_pRecvProcess = nullptr;
    RecvProcess_FileUpload *m_pRecvProcess_FileUpload = nullptr;
    RecvProcess_FileDownload *m_pRecvProcess_FileDownload = nullptr;
    RecvProcess_WebDisk *m_pRecvProcess_WebDisk = nullptr;
    QList<CreateIOThread *> m_listIOThread;
    QTimer *m_pTimerConnect_FileUpload;
    QTimer *m_pTimerConnect_FileDownload;
    QTimer *m_pTimerConnect_WebDisk;
    BackOff m_connectBackOff[3];   // by Kind
    QTimer *m_pTimerLogin_FileUpload;
    QTimer *m_pTimerLogin_FileDownload;
    QTimer *m_pTimerLogin_WebDisk;
    BackOff m_loginBackOff[3];     // by Kind

    QHash<CreateIOThread *, LinkThread_c> m_threadInfo;
    struct WaitingLink_c
    {
        Kind kind = KindUpload;
        int farmId = -1;
        int index = 0;
        QObject *link = nullptr;
    };
    QList<WaitingLink_c> m_linksAwaitingWorkers;   // announced before their kind's builder or receiver
    QList<QPointer<CreateIOThread>> m_stoppingThreads;   // told to quit, not yet gone: kept until then
    QList<QPointer<CreateIOThread>> m_waitedThreads;     // of those, the ones a session's end waited for
    int m_nLoginReplyTimeoutMs = kLoginReplyTimeoutMs;
    QHash<QString, QTimer *> m_loginWaits;   // links whose file-server login is unanswered
    struct FarmPush_c
    {
        int cmd = 0;
        FarmLogin_c farm;
    };
    QList<FarmPush_c> m_pushesSinceReply;   // the last push per farm since the last login reply
    // Disable pushes for farms not held: logged a few a second, the rest counted; each such farm
    // is dropped once a session (again it would change nothing).
    ReplyLogMeter m_pushLog;
    // Each second while counts are held, from the end of their second: each count is said
    // within a second of it, pushes or none. The meter's time is the tick service's clock.
    TickClient m_pushLogTick;
    QSet<int> m_unheldDropped;
    int m_unheldDrops = 0;
    int m_nWiringFailures = 0;
};
