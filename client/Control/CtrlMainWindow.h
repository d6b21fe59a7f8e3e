#pragma once
// The main window's controller, on the controllers' thread: the requests of the main window that
// belong to no one screen, the download rule the web disks share, and the business replies of the
// order road nobody else owns (order creation, upload go-ahead, missing files, the result push,
// the net-test address, the recharge push).
//
//   job committed --1/1 reply, state 0--> files queued (1 waiting, 7 missing), list refreshed
//   scheduler asks --1/198--> uploadable 1 + farm: go-ahead | uploadable 0: uploads dropped
//   missing file reported --1/196--> uploads dropped, list and account refreshed
//   frames rendered --1/100 push--> AutoSendResult "1": rows queued under ResultDir/<user>/, 1/199 accepts
//                                   otherwise: 1/199 refuses ("isRefuse": 1)
//                                   rows with unsafe paths: a second 1/199 refuses just those, and
//                                   each shows in the completed list as an error

#include "TransferRecords.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class TablesProcess;
class FileDownloadTable;
class FileIDTable;
class SkyDriveTable;
class OrderTable;
class RendingOrderTable;
class SubJobTable;
class ProjectTable;
class FileUploadTable;
class TransCompleteTable;

class CtrlMainWindow : public QObject
{
    Q_OBJECT
public:
    // The tray message about a queued download is shown at most once in this period.
    static constexpr qint64 kTrayMessageGapMs = 6000;

    explicit CtrlMainWindow(QObject *parent = nullptr);

    void setTable(TablesProcess *ptable);
    void setUserName(QString username) { m_strUserName = username; }
    // Milliseconds of a steady clock; tests pass their own.
    void setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }

    // The local path of a pushed result row below folder/<user>/ (host form), or empty when the
    // user name or the row's path is unsafe or names a folder. An empty folder is the default one.
    static QString resultLocalPath(const QString &folder, const QString &user, const QString &rowPath);
    // Where results go when ResultDir is not set: a folder of their own, never a drive root.
    static QString defaultResultFolder();
    // The result folder of the setting as a host path (empty: the default one; a Windows form
    // through the one path map); empty when it is no absolute path.
    static QString resultBaseFolder(const QString &folder);
    // base/<user>/<segments...> for the result folders the lists open; empty when the user name or
    // a segment (an order or project number from the farm) is not one safe path segment.
    static QString resultFolderOf(const QString &folder, const QString &user, const QStringList &segments);

public slots:
    void slotRecvData(QByteArray data);
    void slotRecvSystemData(QByteArray data);
    void slotDeleteOrder(QString orders, int isDelFiles);
    void slotRefreshAccount();
    void slotSendGetNetTestUrl();
    void slotDownload_OnlineSkyDrive(qint64 downloadid, QString strDownloadLocalPath, int fileordir, int farmid);
    void slotDownload_batch_fromMainWindow(QList<FileDownloadMsg_c> list, int choice);

signals:
    void signalTrayIconShowMessage(QString msg);
    void signalDialogShowMessage(QString title, QString content, QString btnContent1, QString btnContent2, int dosomething);
    void signalDialogShowMessage1(QString title, QString content, QString btnContent, int dosomething);
    void signalDialogShowMessage_askDownload(QString localpath, int farmid, int onoroff);
    void signalDialogShowMessage_askDownload1(QString localpath, int farmid, int onoroff);
    void signalDialogShowMessage_askDownload2(qint64 downloadid, int fileordir, QString localpath, int farmid, int onoroff);
    void signalShowAlipayDlg(QString cost);
    void signalAlipaySuccess(QString amount);
    void signalClearQueryConditions();
    void signalNeedUpdateData_OrderOnline();
    void signalStopUploadingByOrder(QString ordernum);
    void signalRefreshAccount();
    void signalSendGetRenderResult(QString json);
    void signalDeleteOrder(QString orders, int isDelFiles);
    void signalOrderStartUploadConfirm(QString ordernum, int farmid);
    void signalSendGetNetTestUrl();
    // The web disk's size and capacity for the main window's capacity bar (nothing sends it yet).
    void signalSetWebDiskCapacity(qint64 totalsize, qint64 capacity);

private:
    void onOrderCreated(int state, int sn, const QByteArray &body);
    void onStartUpload(const QByteArray &body);
    void onMissingFile(int state, const QByteArray &body);
    void onResultPush(int state, const QByteArray &body);
    // The rows refused (unsafe paths), as the push carried them.
    QJsonArray queueResultRows(const QJsonObject &push);
    void answerResultPush(QJsonObject push, const QJsonArray &refused);
    void showRefusedRow(const QJsonObject &row);
    void onNetTestUrl(const QByteArray &body);
    void onRechargeSuccess(const QByteArray &body);
    void showQueuedMessageThrottled();
    FileDownloadMsg_c downloadRecord(qint64 downloadid, const QString &localPath, int fileordir, int farmid) const;
    bool answerDownloadRequest(int state, const FileDownloadMsg_c &msg);

    TablesProcess *m_pTablesProcess = nullptr;
    FileDownloadTable *m_pFileDownloadTable = nullptr;
    FileIDTable *m_pFileIDTable = nullptr;
    SkyDriveTable *m_pSkyDriveTable = nullptr;
    OrderTable *m_pOrderTable = nullptr;
    RendingOrderTable *m_pRendingOrderTable = nullptr;
    SubJobTable *m_pSubJobTable = nullptr;
    ProjectTable *m_pProjectTable = nullptr;
    FileUploadTable *m_pFileUploadTable = nullptr;
    TransCompleteTable *m_pTransCompleteTable = nullptr;
    QString m_strUserName;
    std::function<qint64()> m_clock;
    qint64 m_nLastTrayMessageMs = 0;
    bool m_bTrayMessageShown = false;
    int m_nNetTestAsked = 0;   // speed-test addresses asked for and not yet answered
};
