#pragma once
// Request builder of the download links and the download scheduler: one download at a time
// over all farms, asked on its farm's download link, its data requested from the size of the
// kept temporary file, its success reported until the farm acknowledges it.

#include "IdAndSpeed_c.h"
#include "PackageHead.h"
#include "TransferRecords.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

class FarmLink_c;
class FileDownloadTable;
class IOByTcp;
class LoginTable;
class QTimer;
class TablesProcess;

class SendProcess_FileDownload : public QObject
{
    Q_OBJECT

public:
    SendProcess_FileDownload(TablesProcess *tables, QObject *parent = nullptr);
    SendProcess_FileDownload(FileDownloadTable *downloadTable, LoginTable *loginTable, QObject *parent = nullptr);

    int getHash(int module, int cmd);
    int getHash(int module, int cmd, const QByteArray &body);
    int getHash(const proto::Command_c &c) { return getHash(c.module, c.cmd); }
    int getHash(const proto::Command_c &c, const QByteArray &body) { return getHash(c.module, c.cmd, body); }

    bool isTimerRunning() const { return checkTimer != nullptr; }
    // Running and not asleep: with nothing held and no report to repeat the timer sleeps until a
    // row is taken in or a success is to be reported.
    bool isTimerAwake() const;
    // Tests shorten the scheduling tick (1000 ms).
    void setTickInterval(int ms) { m_tickMs = ms > 0 ? ms : 1000; }
    // Monotonic milliseconds; the success reports' time-outs run on it (tests give their own).
    using Clock = std::function<qint64()>;
    void setClock(Clock clock) { m_clock = std::move(clock); }
    // How long a success report waits for the farm's answer before it goes again (doubling).
    static constexpr qint64 kReportAnswerMs = 10000;
    static constexpr qint64 kReportMaxWaitMs = 320000;
    static constexpr int kReportAttempts = 10;

signals:
    void signalSendData(QByteArray DATA, qlonglong LENGTH, sendType_e nType, int farmid, int index, farmLinkType_e type);
    void signalSpeed(qlonglong sendbitspersecond, qlonglong recvbitspersecond, QList<IdAndSpeed_c> list);
    void signalDownloadSuspend(int nID);

public slots:
    void slotSetLink(int farmid);
    void slotSetFarmLinkDisconnected(FarmLink_c farmlink);
    void slotFileDownLoadLogin(QString strCode, int farmid);
    void slotSendOneHeartBeat(int farmid, int index);
    void slotSpeed(qlonglong sendbitspersecond, qlonglong recvbitspersecond, QList<IdAndSpeed_c> list, int farmid, int index);
    void slotOnlineSet_business();
    void slotOfflineSet_business();
    void slotTimeOut();
    void slotCheckDownloadList();
    void slotStartNextDownload();
    void slotSendFileDownloadAsk(int nID);
    void slotRecvFileAsk(int nID);
    void slotSendDownloadRequestFile(qlonglong fileid, int onoroff, int farmid);
    void slotSendFileDownloadRequest(int nID);
    void slotSendFileDownloadSuccess(qlonglong fileid, int onoroff, int farmid);
    void slotSendFileDownloadSuspend(int nID);
    void slotOfflineSet_farm(int farmid);
    void slotOnlineSet_farm(int farmid);
    void slotWakeTimer();

public:
    void slotStartTime();
    void slotStopTime();

private:
    struct Report
    {
        int attempts = 0;
        qint64 dueMs = 0;   // on m_clock: when it goes (again) unless the farm answered
    };
    void checkUnansweredAsk(const FileDownloadMsg_c &msg);
    void releaseRoomWaiters();
    void resendSuccessReports();
    void sendSuccessReport(qlonglong fileid, int onoroff, int farmid, Report *report);
    // snFor: the record whose replies must carry this request's number (-1: none).
    void emitRequest(int module, int cmd, const QByteArray &body, int farmid, int snFor = -1);
    void emitRequest(const proto::Command_c &c, const QByteArray &body, int farmid)
    {
        emitRequest(c.module, c.cmd, body, farmid);
    }
    void failFarm(int farmid);
    static qint64 tempSize(const QString &localPath);
    qint64 now() const { return m_clock ? m_clock() : m_elapsed.elapsed(); }

    TablesProcess *tables = nullptr;
    FileDownloadTable *downloadTable = nullptr;
    LoginTable *m_loginTable = nullptr;
    QTimer *checkTimer = nullptr;
    int tickCount = 0;
    QStringList m_lastPassLines;   // the log lines of the last timed pass
    int ticksSinceAsk = 0;
    int m_tickMs = 1000;
    static QString reportKey(qint64 fileid, int onoroff, int farmid);
    QList<IOByTcp *> m_bound;
    int m_askedId = -1;          // the record asked last, its asks and its kept data at the first
    int m_asks = 0;
    qint64 m_askedAtSize = 0;
    int m_roomChecks = 0;
    QHash<QString, Report> m_reports;   // success reports by "fileid/onoroff/farmid"
    Clock m_clock;
    QElapsedTimer m_elapsed;
};
