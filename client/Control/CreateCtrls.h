#pragma once
// Made on the controllers' thread by its owner: creates the nineteen controllers there (no parent,
// so they belong to that thread), reports each to the hub, and passes the tables and the user's
// data on to the controllers that take them. The controllers go when the thread ends.

#include <QObject>
#include <QString>

class CtrlMainWindow;
class CtrlOrderList_online;
class CtrlSubJobList_online;
class CtrlSubJobPreview_online;
class CtrlOrderDetail_online;
class CtrlJobCancelCharge;
class CtrlSubJobCancelCharge;
class CtrlCancelReason;
class CtrlAlipay;
class CtrlUploadProjectFile;
class CtrlMsgCenter;
class CtrlUploading;
class CtrlDownloading;
class CtrlTransferComplete;
class CtrlSkyDrive_online;
class CtrlSkyDrive_offline_result;
class CtrlSkyDrive_offline;
class CtrlSubJobList_offline;
class CtrlSubJobPreview_offline;
class TablesProcess;
class ThreadForCreateCtrl;

class CreateCtrls : public QObject
{
    Q_OBJECT
public:
    explicit CreateCtrls(ThreadForCreateCtrl *hub, QObject *parent = nullptr);
    ~CreateCtrls() override;

    // Each controller made so far (tests, and the hub's own checks).
    CtrlMainWindow *ctrlMainWindow() const { return m_pCtrlMainWindow; }
    CtrlOrderList_online *ctrlOrderList_online() const { return m_pCtrlOrderList_online; }
    CtrlSubJobList_online *ctrlSubJobList_online() const { return m_pCtrlSubJobList_online; }
    CtrlSubJobPreview_online *ctrlSubJobPreview_online() const { return m_pCtrlSubJobPreview_online; }
    CtrlOrderDetail_online *ctrlOrderDetail_online() const { return m_pCtrlOrderDetail_online; }
    CtrlJobCancelCharge *ctrlJobCancelCharge() const { return m_pCtrlJobCancelCharge; }
    CtrlSubJobCancelCharge *ctrlSubJobCancelCharge() const { return m_pCtrlSubJobCancelCharge; }
    CtrlCancelReason *ctrlCancelReason() const { return m_pCtrlCancelReason; }
    CtrlAlipay *ctrlAlipay() const { return m_pCtrlAlipay; }
    CtrlUploadProjectFile *ctrlUploadProjectFile() const { return m_pCtrlUploadProjectFile; }
    CtrlMsgCenter *ctrlMsgCenter() const { return m_pCtrlMsgCenter; }
    CtrlUploading *ctrlUploading() const { return m_pCtrlUploading; }
    CtrlDownloading *ctrlDownloading() const { return m_pCtrlDownloading; }
    CtrlTransferComplete *ctrlTransferComplete() const { return m_pCtrlTransferComplete; }
    CtrlSkyDrive_online *ctrlSkyDrive_online() const { return m_pCtrlSkyDrive_online; }
    CtrlSkyDrive_offline_result *ctrlSkyDrive_offline_result() const { return m_pCtrlSkyDrive_offline_result; }
    CtrlSkyDrive_offline *ctrlSkyDrive_offline() const { return m_pCtrlSkyDrive_offline; }
    CtrlSubJobList_offline *ctrlSubJobList_offline() const { return m_pCtrlSubJobList_offline; }
    CtrlSubJobPreview_offline *ctrlSubJobPreview_offline() const { return m_pCtrlSubJobPreview_offline; }

public slots:
    void slotSetTable(TablesProcess *ptable);
    void slotSetUserName(QString username);
    void slotSetUserId(qint64 userid);
    void slotSetUserType(int usertype);
    void slotCreateCtrlMainWindow();
    void slotCreateCtrlOrderList_online();
    void slotCreateCtrlSubJobList_online();
    void slotCreateCtrlSubJobPreview_online();
    void slotCreateCtrlOrderDetail_online();
    void slotCreateCtrlJobCancelCharge();
    void slotCreateCtrlSubJobCancelCharge();
    void slotCreateCtrlCancelReason();
    void slotCreateCtrlAlipay();
    void slotCreateCtrlUploadProjectFile();
    void slotCreateCtrlMsgCenter();
    void slotCreateCtrlUploading();
    void slotCreateCtrlDownloading();
    void slotCreateCtrlTransferComplete();
    void slotCreateCtrlSkyDrive_online();
    void slotCreateCtrlSkyDrive_offline_result();
    void slotCreateCtrlSkyDrive_offline();
    void slotCreateCtrlSubJobList_offline();
    void slotCreateCtrlSubJobPreview_offline();

signals:
    void signalCtrlMainWindowIsReady(CtrlMainWindow *pctrl);
    void signalCtrlOrderList_onlineIsReady(CtrlOrderList_online *pctrl);
    void signalCtrlSubJobList_onlineIsReady(CtrlSubJobList_online *pctrl);
    void signalCtrlSubJobPreview_onlineIsReady(CtrlSubJobPreview_online *pctrl);
    void signalCtrlOrderDetail_onlineIsReady(CtrlOrderDetail_online *pctrl);
    void signalCtrlJobCancelChargeIsReady(CtrlJobCancelCharge *pctrl);
    void signalCtrlSubJobCancelChargeIsReady(CtrlSubJobCancelCharge *pctrl);
    void signalCtrlCancelReasonIsReady(CtrlCancelReason *pctrl);
    void signalCtrlAlipayIsReady(CtrlAlipay *pctrl);
    void signalCtrlUploadProjectFileIsReady(CtrlUploadProjectFile *pctrl);
    void signalCtrlMsgCenterIsReady(CtrlMsgCenter *pctrl);
    void signalCtrlUploadingIsReady(CtrlUploading *pctrl);
    void signalCtrlDownloadingIsReady(CtrlDownloading *pctrl);
    void signalctrlTransferCompleteIsReady(CtrlTransferComplete *pctrl);
    void signalctrlSkyDrive_onlineIsReady(CtrlSkyDrive_online *pctrl);
    void signalctrlSkyDrive_offline_resultIsReady(CtrlSkyDrive_offline_result *pctrl);
    void signalctrlSkyDrive_offlineIsReady(CtrlSkyDrive_offline *pctrl);
    void signalCtrlSubJobList_offlineIsReady(CtrlSubJobList_offline *pctrl);
    void signalCtrlSubJobPreview_offlineIsReady(CtrlSubJobPreview_offline *pctrl);

private:
    CtrlMainWindow *m_pCtrlMainWindow = nullptr;
    CtrlOrderList_online *m_pCtrlOrderList_online = nullptr;
    CtrlSubJobList_online *m_pCtrlSubJobList_online = nullptr;
    CtrlSubJobPreview_online *m_pCtrlSubJobPreview_online = nullptr;
    CtrlOrderDetail_online *m_pCtrlOrderDetail_online = nullptr;
    CtrlJobCancelCharge *m_pCtrlJobCancelCharge = nullptr;
    CtrlSubJobCancelCharge *m_pCtrlSubJobCancelCharge = nullptr;
    CtrlCancelReason *m_pCtrlCancelReason = nullptr;
    CtrlAlipay *m_pCtrlAlipay = nullptr;
    CtrlUploadProjectFile *m_pCtrlUploadProjectFile = nullptr;
    CtrlMsgCenter *m_pCtrlMsgCenter = nullptr;
    CtrlUploading *m_pCtrlUploading = nullptr;
    CtrlDownloading *m_pCtrlDownloading = nullptr;
    CtrlTransferComplete *m_pCtrlTransferComplete = nullptr;
    CtrlSkyDrive_online *m_pCtrlSkyDrive_online = nullptr;
    CtrlSkyDrive_offline_result *m_pCtrlSkyDrive_offline_result = nullptr;
    CtrlSkyDrive_offline *m_pCtrlSkyDrive_offline = nullptr;
    CtrlSubJobList_offline *m_pCtrlSubJobList_offline = nullptr;
    CtrlSubJobPreview_offline *m_pCtrlSubJobPreview_offline = nullptr;
};
