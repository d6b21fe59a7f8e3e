#pragma once
// The online order list's controller, on the controllers' thread: the screen's page and search
// requests (always 30 rows), the order-list reply into OrderTable and on to the screen, the
// cancellation reply (the order's uploads dropped, the reasons offered, the account refreshed),
// a refresh after every deletion reply, and once a second the progress of the order uploading now.

#include "OrderRecords.h"
#include "TickService.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>

class TablesProcess;
class OrderTable;
class FileUploadTable;

class CtrlOrderList_online : public QObject
{
    Q_OBJECT
public:
    static constexpr int kPageSize = 30;
    static constexpr int kProgressIntervalMs = 1000;

    explicit CtrlOrderList_online(QObject *parent = nullptr);

    // Keeps the tables and follows the upload table's current order for its progress.
    void setTable(TablesProcess *ptable);
    // Tests shorten the progress period.
    void setProgressInterval(int ms) { m_timerProgress.setInterval(ms); }
    // Following the uploads' progress (the tables have come).
    bool isProgressRunning() const { return m_pFileUploadTable != nullptr; }
    // The progress tick: only while an order uploads.
    bool isProgressTicking() const { return m_timerProgress.isActive(); }

public slots:
    void slotRefreshOrder(QString column, int desc, int page, QString searchCon, int currentDays, int orderStatus);
    void slotSendSearchOrder(QString column, int desc, int page, QString trans_id, int currentDays, int orderStatus);
    void slotGetJobCancelCharge(QString ordernum);
    void slotMoveToSkyDrive(QString ordernum, int farmid);
    void slotRecvOrderData(QByteArray data);
    void slotTimeOut();
    void slotCurrentOrderChanged(QString ordernum);

signals:
    void signalSendOrderRequest(QString trans_id, int page, int pagesize, QString column, QString desc, int currentDays,
                                int orderStauts);
    void signalSendGetJobCancelChargeRequest(QString ordernum);
    void signalRecvData_OrderOnline(QList<OrderMsg_c> list, qint64 totalcount, int page, int column, int sort,
                                    QString strDateTime);
    void signalNeedUpdateData_OrderOnline();
    void signalUpdateProgress(OrderMsg_c order);
    void signalStopUploadingByOrder(QString ordernum);
    void signalShowReasonsDlg();
    void signalCancelReasons(QList<CancelReason_c> list, QString ordernum, qint64 subjobid, qint64 jobid);
    void signalRefreshAccount();
    void signalMoveToSkyDrive(QString ordernum, int farmid);
    void signalDialogShowMessage1(QString title, QString content, QString btnContent, int dosomething);

private:
    void requestPage(const QString &search, int desc, int page, const QString &column, int currentDays, int orderStatus);
    void onOrderList(int state, qint64 stamp, const QByteArray &body);
    void onCancelled(int state, const QByteArray &body);
    void onDeleted(int state, const QByteArray &body);

    TablesProcess *m_pTablesProcess = nullptr;
    OrderTable *m_pOrderTable = nullptr;
    FileUploadTable *m_pFileUploadTable = nullptr;
    // Each second while an order uploads, started and stopped as the current order comes and
    // goes; the service also asks the upload table, so a tick after the order ended wakes nobody.
    std::atomic<FileUploadTable *> m_progressSource{nullptr};
    TickClient m_timerProgress;
};
