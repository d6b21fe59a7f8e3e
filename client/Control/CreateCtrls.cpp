#include "CreateCtrls.h"

#include "CtrlMainWindow.h"
#include "CtrlOrderList_online.h"
#include "CtrlSubJobList_online.h"
#include "CtrlSubJobPreview_online.h"
#include "CtrlOrderDetail_online.h"
#include "CtrlJobCancelCharge.h"
#include "CtrlSubJobCancelCharge.h"
#include "CtrlCancelReason.h"
#include "CtrlAlipay.h"
#include "CtrlUploadProjectFile.h"
#include "CtrlMsgCenter.h"
#include "CtrlUploading.h"
#include "CtrlDownloading.h"
#include "CtrlTransferComplete.h"
#include "CtrlSkyDrive_online.h"
#include "CtrlSkyDrive_offline_result.h"
#include "CtrlSkyDrive_offline.h"
#include "CtrlSubJobList_offline.h"
#include "CtrlSubJobPreview_offline.h"
#include "ThreadForCreateCtrl.h"
#include "Wiring.h"

CreateCtrls::CreateCtrls(ThreadForCreateCtrl *hub, QObject *parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("CreateCtrls"));
    // The reports are joined before any controller exists, so none is lost.
    wireTable({
        wire(this, &CreateCtrls::signalCtrlMainWindowIsReady, hub, &ThreadForCreateCtrl::slotCtrlMainWindowIsReady, Qt::QueuedConnection,
             "controllers: CtrlMainWindow ready"),
        wire(this, &CreateCtrls::signalCtrlOrderList_onlineIsReady, hub, &ThreadForCreateCtrl::slotCtrlOrderList_onlineIsReady, Qt::QueuedConnection,
             "controllers: CtrlOrderList_online ready"),
        wire(this, &CreateCtrls::signalCtrlSubJobList_onlineIsReady, hub, &ThreadForCreateCtrl::slotCtrlSubJobList_onlineIsReady, Qt::QueuedConnection,
             "controllers: CtrlSubJobList_online ready"),
        wire(this, &CreateCtrls::signalCtrlSubJobPreview_onlineIsReady, hub, &ThreadForCreateCtrl::slotCtrlSubJobPreview_onlineIsReady, Qt::QueuedConnection,
             "controllers: CtrlSubJobPreview_online ready"),
        wire(this, &CreateCtrls::signalCtrlOrderDetail_onlineIsReady, hub, &ThreadForCreateCtrl::slotCtrlOrderDetail_onlineIsReady, Qt::QueuedConnection,
             "controllers: CtrlOrderDetail_online ready"),
        wire(this, &CreateCtrls::signalCtrlJobCancelChargeIsReady, hub, &ThreadForCreateCtrl::slotCtrlJobCancelChargeIsReady, Qt::QueuedConnection,
             "controllers: CtrlJobCancelCharge ready"),
        wire(this, &CreateCtrls::signalCtrlSubJobCancelChargeIsReady, hub, &ThreadForCreateCtrl::slotCtrlSubJobCancelChargeIsReady, Qt::QueuedConnection,
             "controllers: CtrlSubJobCancelCharge ready"),
        wire(this, &CreateCtrls::signalCtrlCancelReasonIsReady, hub, &ThreadForCreateCtrl::slotCtrlCancelReasonIsReady, Qt::QueuedConnection,
             "controllers: CtrlCancelReason ready"),
        wire(this, &CreateCtrls::signalCtrlAlipayIsReady, hub, &ThreadForCreateCtrl::slotCtrlAlipayIsReady, Qt::QueuedConnection,
             "controllers: CtrlAlipay ready"),
        wire(this, &CreateCtrls::signalCtrlUploadProjectFileIsReady, hub, &ThreadForCreateCtrl::slotCtrlUploadProjectFileIsReady, Qt::QueuedConnection,
             "controllers: CtrlUploadProjectFile ready"),
        wire(this, &CreateCtrls::signalCtrlMsgCenterIsReady, hub, &ThreadForCreateCtrl::slotCtrlMsgCenterIsReady, Qt::QueuedConnection,
             "controllers: CtrlMsgCenter ready"),
        wire(this, &CreateCtrls::signalCtrlUploadingIsReady, hub, &ThreadForCreateCtrl::slotCtrlUploadingIsReady, Qt::QueuedConnection,
             "controllers: CtrlUploading ready"),
        wire(this, &CreateCtrls::signalCtrlDownloadingIsReady, hub, &ThreadForCreateCtrl::slotCtrlDownloadingIsReady, Qt::QueuedConnection,
             "controllers: CtrlDownloading ready"),
        wire(this, &CreateCtrls::signalctrlTransferCompleteIsReady, hub, &ThreadForCreateCtrl::slotCtrlTransferCompleteIsReady, Qt::QueuedConnection,
             "controllers: CtrlTransferComplete ready"),
        wire(this, &CreateCtrls::signalctrlSkyDrive_onlineIsReady, hub, &ThreadForCreateCtrl::slotCtrlSkyDrive_onlineIsReady, Qt::QueuedConnection,
             "controllers: CtrlSkyDrive_online ready"),
        wire(this, &CreateCtrls::signalctrlSkyDrive_offline_resultIsReady, hub, &ThreadForCreateCtrl::slotCtrlSkyDrive_offline_resultIsReady, Qt::QueuedConnection,
             "controllers: CtrlSkyDrive_offline_result ready"),
        wire(this, &CreateCtrls::signalctrlSkyDrive_offlineIsReady, hub, &ThreadForCreateCtrl::slotCtrlSkyDrive_offlineIsReady, Qt::QueuedConnection,
             "controllers: CtrlSkyDrive_offline ready"),
        wire(this, &CreateCtrls::signalCtrlSubJobList_offlineIsReady, hub, &ThreadForCreateCtrl::slotCtrlSubJobList_offlineIsReady, Qt::QueuedConnection,
             "controllers: CtrlSubJobList_offline ready"),
        wire(this, &CreateCtrls::signalCtrlSubJobPreview_offlineIsReady, hub, &ThreadForCreateCtrl::slotCtrlSubJobPreview_offlineIsReady, Qt::QueuedConnection,
             "controllers: CtrlSubJobPreview_offline ready"),
    });
    slotCreateCtrlMainWindow();
    slotCreateCtrlOrderList_online();
    slotCreateCtrlSubJobList_online();
    slotCreateCtrlSubJobPreview_online();
    slotCreateCtrlOrderDetail_online();
    slotCreateCtrlJobCancelCharge();
    slotCreateCtrlSubJobCancelCharge();
    slotCreateCtrlCancelReason();
    slotCreateCtrlAlipay();
    slotCreateCtrlUploadProjectFile();
    slotCreateCtrlMsgCenter();
    slotCreateCtrlUploading();
    slotCreateCtrlDownloading();
    slotCreateCtrlTransferComplete();
    slotCreateCtrlSkyDrive_online();
    slotCreateCtrlSkyDrive_offline_result();
    slotCreateCtrlSkyDrive_offline();
    slotCreateCtrlSubJobList_offline();
    slotCreateCtrlSubJobPreview_offline();
}

// Newest first: a controller may still be reached from an older one's queued call, never the reverse.
CreateCtrls::~CreateCtrls()
{
    delete m_pCtrlSubJobPreview_offline;
    delete m_pCtrlSubJobList_offline;
    delete m_pCtrlSkyDrive_offline;
    delete m_pCtrlSkyDrive_offline_result;
    delete m_pCtrlSkyDrive_online;
    delete m_pCtrlTransferComplete;
    delete m_pCtrlDownloading;
    delete m_pCtrlUploading;
    delete m_pCtrlMsgCenter;
    delete m_pCtrlUploadProjectFile;
    delete m_pCtrlAlipay;
    delete m_pCtrlCancelReason;
    delete m_pCtrlSubJobCancelCharge;
    delete m_pCtrlJobCancelCharge;
    delete m_pCtrlOrderDetail_online;
    delete m_pCtrlSubJobPreview_online;
    delete m_pCtrlSubJobList_online;
    delete m_pCtrlOrderList_online;
    delete m_pCtrlMainWindow;
}

void CreateCtrls::slotCreateCtrlMainWindow()
{
    m_pCtrlMainWindow = new CtrlMainWindow;
    m_pCtrlMainWindow->setObjectName(QStringLiteral("CtrlMainWindow"));
    emit signalCtrlMainWindowIsReady(m_pCtrlMainWindow);
}

void CreateCtrls::slotCreateCtrlOrderList_online()
{
    m_pCtrlOrderList_online = new CtrlOrderList_online;
    m_pCtrlOrderList_online->setObjectName(QStringLiteral("CtrlOrderList_online"));
    emit signalCtrlOrderList_onlineIsReady(m_pCtrlOrderList_online);
}

void CreateCtrls::slotCreateCtrlSubJobList_online()
{
    m_pCtrlSubJobList_online = new CtrlSubJobList_online;
    m_pCtrlSubJobList_online->setObjectName(QStringLiteral("CtrlSubJobList_online"));
    emit signalCtrlSubJobList_onlineIsReady(m_pCtrlSubJobList_online);
}

void CreateCtrls::slotCreateCtrlSubJobPreview_online()
{
    m_pCtrlSubJobPreview_online = new CtrlSubJobPreview_online;
    m_pCtrlSubJobPreview_online->setObjectName(QStringLiteral("CtrlSubJobPreview_online"));
    emit signalCtrlSubJobPreview_onlineIsReady(m_pCtrlSubJobPreview_online);
}

void CreateCtrls::slotCreateCtrlOrderDetail_online()
{
    m_pCtrlOrderDetail_online = new CtrlOrderDetail_online;
    m_pCtrlOrderDetail_online->setObjectName(QStringLiteral("CtrlOrderDetail_online"));
    emit signalCtrlOrderDetail_onlineIsReady(m_pCtrlOrderDetail_online);
}

void CreateCtrls::slotCreateCtrlJobCancelCharge()
{
    m_pCtrlJobCancelCharge = new CtrlJobCancelCharge;
    m_pCtrlJobCancelCharge->setObjectName(QStringLiteral("CtrlJobCancelCharge"));
    emit signalCtrlJobCancelChargeIsReady(m_pCtrlJobCancelCharge);
}

void CreateCtrls::slotCreateCtrlSubJobCancelCharge()
{
    m_pCtrlSubJobCancelCharge = new CtrlSubJobCancelCharge;
    m_pCtrlSubJobCancelCharge->setObjectName(QStringLiteral("CtrlSubJobCancelCharge"));
    emit signalCtrlSubJobCancelChargeIsReady(m_pCtrlSubJobCancelCharge);
}

void CreateCtrls::slotCreateCtrlCancelReason()
{
    m_pCtrlCancelReason = new CtrlCancelReason;
    m_pCtrlCancelReason->setObjectName(QStringLiteral("CtrlCancelReason"));
    emit signalCtrlCancelReasonIsReady(m_pCtrlCancelReason);
}

void CreateCtrls::slotCreateCtrlAlipay()
{
    m_pCtrlAlipay = new CtrlAlipay;
    m_pCtrlAlipay->setObjectName(QStringLiteral("CtrlAlipay"));
    emit signalCtrlAlipayIsReady(m_pCtrlAlipay);
}

void CreateCtrls::slotCreateCtrlUploadProjectFile()
{
    m_pCtrlUploadProjectFile = new CtrlUploadProjectFile;
    m_pCtrlUploadProjectFile->setObjectName(QStringLiteral("CtrlUploadProjectFile"));
    emit signalCtrlUploadProjectFileIsReady(m_pCtrlUploadProjectFile);
}

void CreateCtrls::slotCreateCtrlMsgCenter()
{
    m_pCtrlMsgCenter = new CtrlMsgCenter;
    m_pCtrlMsgCenter->setObjectName(QStringLiteral("CtrlMsgCenter"));
    emit signalCtrlMsgCenterIsReady(m_pCtrlMsgCenter);
}

void CreateCtrls::slotCreateCtrlUploading()
{
    m_pCtrlUploading = new CtrlUploading;
    m_pCtrlUploading->setObjectName(QStringLiteral("CtrlUploading"));
    emit signalCtrlUploadingIsReady(m_pCtrlUploading);
}

void CreateCtrls::slotCreateCtrlDownloading()
{
    m_pCtrlDownloading = new CtrlDownloading;
    m_pCtrlDownloading->setObjectName(QStringLiteral("CtrlDownloading"));
    emit signalCtrlDownloadingIsReady(m_pCtrlDownloading);
}

void CreateCtrls::slotCreateCtrlTransferComplete()
{
    m_pCtrlTransferComplete = new CtrlTransferComplete;
    m_pCtrlTransferComplete->setObjectName(QStringLiteral("CtrlTransferComplete"));
    emit signalctrlTransferCompleteIsReady(m_pCtrlTransferComplete);
}

void CreateCtrls::slotCreateCtrlSkyDrive_online()
{
    m_pCtrlSkyDrive_online = new CtrlSkyDrive_online;
    m_pCtrlSkyDrive_online->setObjectName(QStringLiteral("CtrlSkyDrive_online"));
    emit signalctrlSkyDrive_onlineIsReady(m_pCtrlSkyDrive_online);
}

void CreateCtrls::slotCreateCtrlSkyDrive_offline_result()
{
    m_pCtrlSkyDrive_offline_result = new CtrlSkyDrive_offline_result;
    m_pCtrlSkyDrive_offline_result->setObjectName(QStringLiteral("CtrlSkyDrive_offline_result"));
    emit signalctrlSkyDrive_offline_resultIsReady(m_pCtrlSkyDrive_offline_result);
}

void CreateCtrls::slotCreateCtrlSkyDrive_offline()
{
    m_pCtrlSkyDrive_offline = new CtrlSkyDrive_offline;
    m_pCtrlSkyDrive_offline->setObjectName(QStringLiteral("CtrlSkyDrive_offline"));
    emit signalctrlSkyDrive_offlineIsReady(m_pCtrlSkyDrive_offline);
}

void CreateCtrls::slotCreateCtrlSubJobList_offline()
{
    m_pCtrlSubJobList_offline = new CtrlSubJobList_offline;
    m_pCtrlSubJobList_offline->setObjectName(QStringLiteral("CtrlSubJobList_offline"));
    emit signalCtrlSubJobList_offlineIsReady(m_pCtrlSubJobList_offline);
}

void CreateCtrls::slotCreateCtrlSubJobPreview_offline()
{
    m_pCtrlSubJobPreview_offline = new CtrlSubJobPreview_offline;
    m_pCtrlSubJobPreview_offline->setObjectName(QStringLiteral("CtrlSubJobPreview_offline"));
    emit signalCtrlSubJobPreview_offlineIsReady(m_pCtrlSubJobPreview_offline);
}

void CreateCtrls::slotSetTable(TablesProcess *ptable)
{
    if (m_pCtrlMainWindow)
        m_pCtrlMainWindow->setTable(ptable);
    if (m_pCtrlOrderList_online)
        m_pCtrlOrderList_online->setTable(ptable);
    if (m_pCtrlSubJobList_online)
        m_pCtrlSubJobList_online->setTable(ptable);
    if (m_pCtrlSubJobPreview_online)
        m_pCtrlSubJobPreview_online->setTable(ptable);
    if (m_pCtrlOrderDetail_online)
        m_pCtrlOrderDetail_online->setTable(ptable);
    if (m_pCtrlJobCancelCharge)
        m_pCtrlJobCancelCharge->setTable(ptable);
    if (m_pCtrlSubJobCancelCharge)
        m_pCtrlSubJobCancelCharge->setTable(ptable);
    if (m_pCtrlUploadProjectFile)
        m_pCtrlUploadProjectFile->setTable(ptable);
    if (m_pCtrlUploading)
        m_pCtrlUploading->setTable(ptable);
    if (m_pCtrlDownloading)
        m_pCtrlDownloading->setTable(ptable);
    if (m_pCtrlTransferComplete)
        m_pCtrlTransferComplete->setTable(ptable);
    if (m_pCtrlSkyDrive_online)
        m_pCtrlSkyDrive_online->setTable(ptable);
    if (m_pCtrlSkyDrive_offline_result)
        m_pCtrlSkyDrive_offline_result->setTable(ptable);
    if (m_pCtrlSkyDrive_offline)
        m_pCtrlSkyDrive_offline->setTable(ptable);
    if (m_pCtrlSubJobList_offline)
        m_pCtrlSubJobList_offline->setTable(ptable);
    if (m_pCtrlSubJobPreview_offline)
        m_pCtrlSubJobPreview_offline->setTable(ptable);
}

void CreateCtrls::slotSetUserName(QString username)
{
    if (m_pCtrlMainWindow)
        m_pCtrlMainWindow->setUserName(username);
    if (m_pCtrlUploadProjectFile)
        m_pCtrlUploadProjectFile->setUserName(username);
    if (m_pCtrlSkyDrive_online)
        m_pCtrlSkyDrive_online->setUserName(username);
    if (m_pCtrlSkyDrive_offline_result)
        m_pCtrlSkyDrive_offline_result->setUserName(username);
    if (m_pCtrlSkyDrive_offline)
        m_pCtrlSkyDrive_offline->setUserName(username);
}

void CreateCtrls::slotSetUserId(qint64 userid)
{
    if (m_pCtrlSubJobList_offline)
        m_pCtrlSubJobList_offline->setUserId(userid);
}

void CreateCtrls::slotSetUserType(int usertype)
{
    if (m_pCtrlSubJobList_offline)
        m_pCtrlSubJobList_offline->setUserType(usertype);
}
