/*
 * Gives a test plain QObjects to hand over in place of widgets, so joins can be checked without a
 * user interface. Control runs from an emitted signal through a connection into a slot here, which
 * drops its arguments and passes its own name to hit(), and the test then reads the count from
 * calls. In the other direction a test emits one of the signals by hand or asks receiversOf()
 * whether anything is connected to it. The shared base StandIn holds the counts, separately for
 * each object. What matters in the derived classes is the names and argument types, which a join
 * has to fit.
 */
#pragma once
// Stand-ins for the main window and the nineteen screens: the signals and slots the controller
// factory joins, nothing else. Each slot counts its calls.

#include "MessageRecords.h"
#include "OrderRecords.h"
#include "TransferRecords.h"
#include "WebDiskRecords.h"

#include <QHash>
#include <QObject>
#include <QPixmap>
#include <QStringList>

// Base of the classes below, which take over its constructors and so its optional parent. The
// counts have no lock, so the slots should run on the thread that reads them.
class StandIn : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    // Keyed by the bare slot name, so overloads share one entry. A name that is missing was never
    // hit; value() reads it as 0 without adding an entry, which operator[] would do.
    QHash<QString, int> calls;
    // QObject::receivers() is protected, and this makes it reachable for a test. It expects the
    // string the SIGNAL() macro builds, with the argument types, and not the bare name.
    int receiversOf(const char *signal) const { return receivers(signal); }
    // operator[] creates a missing entry with 0, so the first call gives 1.
    void hit(const char *slot) { ++calls[QString::fromLatin1(slot)]; }
};

class StandInFormOrderList_online : public StandIn
{
    Q_OBJECT
public:
    using StandIn::StandIn;

public slots:
    // The fifth argument is an int here but a bool in the sub-job list's slot of the same name,
    // and the compiler converts between the two without an error.
    void slotRecvData(QList<OrderMsg_c>, qint64, int, int, int, QString) { hit("slotRecvData"); }
    void slotRefreshOrderList() { hit("slotRefreshOrderList"); }
    void slotUpdateProgress(OrderMsg_c) { hit("slotUpdateProgress"); }
    void slotClearQueryConditions() { hit("slotClearQueryConditions"); }

signals:
    // Has the same argument types as signalSearchOrder, so a join that mixes up the two still
    // compiles. Emitting one and looking at the counts shows it.
    void signalRefreshOrderList(QString column, int desc, int page, QString searchCon, int currentDays, int orderStatus);
    void signalSearchOrder(QString column, int desc, int page, QString trans_id, int currentDays, int orderStatus);
    void signalGetJobCancelCharge(QString ordernum);
    void signalMoveToSkyDrive(QString ordernum, int farmid);
    // Carries the order number alone, while the signal of this name in the sub-job lists has five
    // arguments.
    void signalGetSubJobList(QString orderNum);
    void signalGetOrderDetail(QString ordernum);
};

class StandInFormSubJobList_online : public StandIn
{
    Q_OBJECT
public:
    using StandIn::StandIn;

public slots:
    void slotRecvData(QList<RecvOrderSubJob_c>, qint64, int, int, bool, QString) { hit("slotRecvData"); }
    void slotRecvData_SubJobListInfo(QString) { hit("slotRecvData_SubJobListInfo"); }
    // The single cancel result is a flag and a text, with no ids, so the slot cannot tell which
    // sub-job it belongs to.
    void slotRecvData_CancelSubJob(bool, QString) { hit("slotRecvData_CancelSubJob"); }

signals:
    // Here desc is a QString, while the order list's signals pass it as an int.
    void signalGetSubJobList(QString orderNum, int page, int pagesize, QString column, QString desc);
    void signalGetSubJobCancelCharge(QString ordernum, qint64 subjobid);
    // The job id comes before the sub-job id. Both are qint64, so the compiler does not notice a
    // swap.
    void signalPreview(QString ordernum, qint64 jobid, qint64 subjobid);
};

class StandInFormSubJobPreview_online : public StandIn
{
    Q_OBJECT
public:
    using StandIn::StandIn;

public slots:
    // Overloaded with the QString form below, so a join by member pointer must pick one, for
    // instance with qOverload. Both count under the same name: one call of each gives 2.
    void slotSetPic(QPixmap) { hit("slotSetPic"); }
    void slotSetPic(QString) { hit("slotSetPic"); }
    void slotSetBtn(QString) { hit("slotSetBtn"); }
    void slotSetName(QString) { hit("slotSetName"); }

signals:
    void signalGetPreview();
};

class StandInFormOrderDetail : public StandIn
{
    Q_OBJECT
public:
    using StandIn::StandIn;

public slots:
    void slotClearOrderDetail() { hit("slotClearOrderDetail"); }
    // This class receives and declares no signals of its own, so its joins show in calls and not
    // in receiversOf().
    void slotSetOrderDetail(QList<OrderDetailRow_c>, bool) { hit("slotSetOrderDetail"); }

signals:
};

class StandInFormJobCancelCharge : public StandIn
{
    Q_OBJECT
public:
    using StandIn::StandIn;

public slots:
    // Same name and argument types as the slot in the sub-job class below. The counts stay apart
    // because they belong to the object.
    void slotRecvData_JobCancelCharge(float, float, QString, QString, qint64, qint64) { hit("slotRecvData_JobCancelCharge"); }

signals:
    void signalChangeOrderState(QString ordernum);
    void signalStopTimer();
    void signalHideJobCancelChargeDlg();
};

class StandInFormSubJobCancelCharge : public StandIn
{
    Q_OBJECT
public:
    using StandIn::StandIn;

public slots:
    // Named for the job and not the sub-job, although the class is the sub-job one. A join has to
    // use this exact name.
    void slotRecvData_JobCancelCharge(float, float, QString, QString, qint64, qint64) { hit("slotRecvData_JobCancelCharge"); }

signals:
    // The argument types equal those of signalCancel in the offline sub-job list: order number,
    // job id, sub-job id, detail.
    void signalCancel(QString ordernum, qint64 jobid, qint64 subjobid, QString detail);
    void signalStopTimer();
    void signalHideSubJobCancelChargeDlg();
};

class StandInFormCancelReason : public StandIn
{
    Q_OBJECT
public:
    using StandIn::StandIn;

public slots:
    // Ends in two unnamed qint64 values of the same type, so their order is up to the sender.
    void slotRecvJobCancelReasonData(QList<CancelReason_c>, QString, qint64, qint64) { hit("slotRecvJobCancelReasonData"); }

signals:
    // The sub-job id comes before the job id, the reverse of signalPreview and signalCancel. A
    // slot that expects the other order would still compile and get the two values swapped.
    void signalSendSaveSelectedReasons(QString selectedIds, QString reason, bool isNeverAsk, QString ordernum, qint64 subjobid, qint64 jobid);
    void signalHideCancelReasonDlg();
};

class StandInFormAlipay : public StandIn
{
    Q_OBJECT
public:
    using StandIn::StandIn;

public slots:
    // Takes no arguments, so a signal with any argument list can be joined to it. Qt drops what a
    // slot does not take.
    void slotShowLeftTime() { hit("slotShowLeftTime"); }

signals:
    void signalHideAlipayDlg();
    void signalGoToChargeWeb();
};

class StandInFormUploadProjectFile : public StandIn
{
    Q_OBJECT
public:
    using StandIn::StandIn;

public slots:

signals:
    // The class has no slots that count, so receiversOf() or the effect on the other end of the
    // join is what shows a connection.
    void signalUploadFile(QStringList fileLocalPathList, QString strUploadPath, QString strProjectNum);
};

class StandInFormMsgCenter : public StandIn
{
    Q_OBJECT
public:
    using StandIn::StandIn;

public slots:
    void slotShowMessage(QList<MsgCenterRow_c>, qint64, int, QString) { hit("slotShowMessage"); }

signals:
    void signalRefreshMsg(int page);
    // The ids travel as one string and not as a list.
    void signalSendDelMsg(QString strIds);
};

class StandInFormUploading : public StandIn
{
    Q_OBJECT
public:
    using StandIn::StandIn;

public slots:
    // The download class below has a slot of the same name that takes FileDownloadMsg_c instead.
    // The record type keeps the two apart, as the name does not.
    void slotRecvNewData(FileUploadMsg_c) { hit("slotRecvNewData"); }
    void slotUploadComplete(FileUploadMsg_c) { hit("slotUploadComplete"); }
    void slotUploadRemoved(FileUploadMsg_c) { hit("slotUploadRemoved"); }
    void slotClearData() { hit("slotClearData"); }
    void slotUploadChanged(FileUploadMsg_c) { hit("slotUploadChanged"); }

signals:
    // The four signals carry plain ints, three an id and one a count, so the types alone do not
    // show which of them a slot was meant for.
    void signalUpload(int id);
    void signalSuspend(int id);
    void signalRemove(int id);
    void signalGetMore(int count);
};

class StandInFormDownloading : public StandIn
{
    Q_OBJECT
public:
    using StandIn::StandIn;

public slots:
    void slotRecvNewData(FileDownloadMsg_c) { hit("slotRecvNewData"); }
    void slotDownloadComplete(FileDownloadMsg_c) { hit("slotDownloadComplete"); }
    void slotDownloadRemoved(FileDownloadMsg_c) { hit("slotDownloadRemoved"); }
    void slotClearData() { hit("slotClearData"); }
    void slotDownloadChanged(FileDownloadMsg_c) { hit("slotDownloadChanged"); }

signals:
    // Apart from its name this has the shape of signalUpload, and the other three signals here
    // match the upload class in name and type. Joining to the wrong transfer object is therefore
    // not a compile error.
    void signalDownload(int id);
    void signalSuspend(int id);
    void signalRemove(int id);
    void signalGetMore(int count);
};

class StandInFormTransferComplete : public StandIn
{
    Q_OBJECT
public:
    using StandIn::StandIn;

public slots:
    // Append and insert count under different names, so a test can tell at which end a finished
    // transfer was reported.
    void slotRecvNewData_append(TransCompleteMsg_c) { hit("slotRecvNewData_append"); }
    void slotRecvNewData_insert(TransCompleteMsg_c) { hit("slotRecvNewData_insert"); }
    void slotRemoveData(TransCompleteMsg_c) { hit("slotRemoveData"); }
    void slotClearData() { hit("slotClearData"); }

signals:
    void signalGetMore(int count);
    void signalRemove(int id);
    // Has no arguments, unlike signalRemove, which names one entry by its id.
    void signalClearAll();
};

class StandInFormSkyDrive_online : public StandIn
{
    Q_OBJECT
public:
    using StandIn::StandIn;

public slots:
    void slotRecvData(QString, QList<RecvWebDiskFile_c>, QString) { hit("slotRecvData"); }
    void slotRecvDataErr(int) { hit("slotRecvDataErr"); }
    void slotUpdate() { hit("slotUpdate"); }
    void slotMoveToSkyDriveByOrder(QString, int) { hit("slotMoveToSkyDriveByOrder"); }

signals:
    // Six ints in a row stand between the file id and the search text, so their order is the
    // contract: nothing reports two swapped values. This form ends in farm id and file name.
    void signalSendSkyDriveRequest_Online(qint64 fileid, int fileordir, int usertype, int filetype, int sortfield, int orderby, int searchfield, QString searchvalue, int fullmatch, int farmid, QString filename);
    // Ends in a path instead of farm id and file name. The argument list equals that of the next
    // signal, so the name alone separates them.
    void signalSendSkyDriveRootRequest_Online(qint64 fileid, int fileordir, int usertype, int filetype, int sortfield, int orderby, int searchfield, QString searchvalue, int fullmatch, QString strpath);
    void signalSendSkyDriveRootByOrderRequest_Online(qint64 fileid, int fileordir, int usertype, int filetype, int sortfield, int orderby, int searchfield, QString searchvalue, int fullmatch, QString strpath);
    // Carries farmid as a fourth argument, which signalDownload in the two offline classes lacks.
    void signalDownload(qint64 id, QString strDownloadLocalPath, int fileordir, int farmid);
    void signalDownload_batch(QList<FileDownloadMsg_c> list);
    void signalBackToOrderList();
};

class StandInFormSkyDrive_offline_result : public StandIn
{
    Q_OBJECT
public:
    using StandIn::StandIn;

public slots:
    // Takes the same three arguments as the online drive's slot, while the other offline class has
    // a slotRecvData without the file list.
    void slotRecvData(QString, QList<RecvWebDiskFile_c>, QString) { hit("slotRecvData"); }
    void slotRecvDataErr(int) { hit("slotRecvDataErr"); }
    void slotRecvRemoveResult(int) { hit("slotRecvRemoveResult"); }
    void slotInitProjectInfo(RecvProjectList_c) { hit("slotInitProjectInfo"); }
    void slotRecvProjectId(RecvProjectList_c, qint64, int) { hit("slotRecvProjectId"); }

signals:
    // Ten arguments ending in farmid. The other offline class declares the same signal with the
    // same list, so a join has to name the right sender.
    void signalSendSkyDriveRequest_Offline(qint64 fileid, int fileordir, int usertype, int filetype, int sortfield, int orderby, int searchfield, QString searchvalue, int fullmatch, int farmid);
    void signalDelete(RecvWebDiskFile_c file);
    void signalDownload(qint64 id, QString strDownloadLocalPath, int fileordir);
    void signalDownload_batch(QList<FileDownloadMsg_c> list);
    // Differs from signalSendGetProjectId in the next class by name only, as both carry one
    // project number.
    void signalSendGetProjectResultId(QString projectnum);
};

class StandInFormSkyDrive_offline : public StandIn
{
    Q_OBJECT
public:
    using StandIn::StandIn;

public slots:
    // Two strings and no file list, so a three-argument signal with the list in the middle does
    // not fit.
    void slotRecvData(QString, QString) { hit("slotRecvData"); }
    void slotRecvDataErr(int) { hit("slotRecvDataErr"); }
    void slotRecvRemoveResult(int) { hit("slotRecvRemoveResult"); }
    void slotInitProjectInfo(RecvProjectList_c) { hit("slotInitProjectInfo"); }
    void slotRecvProjectId(RecvProjectList_c, qint64, int) { hit("slotRecvProjectId"); }
    void slotUpdateOfflineSkyDrive() { hit("slotUpdateOfflineSkyDrive"); }

signals:
    void signalSendSkyDriveRequest_Offline(qint64 fileid, int fileordir, int usertype, int filetype, int sortfield, int orderby, int searchfield, QString searchvalue, int fullmatch, int farmid);
    void signalDelete(RecvWebDiskFile_c file);
    void signalDownload(qint64 id, QString strDownloadLocalPath, int fileordir);
    void signalDownload_batch(QList<FileDownloadMsg_c> list);
    void signalSendGetProjectId(QString projectnum);
    // One file id here and a list of them in the signal below. The main window's two commit slots
    // take the same pairs of types.
    void signalCommitJob(RecvProjectList_c project, qint64 fileid);
    void signalCommitJob_multi(RecvProjectList_c project, QList<qint64> list_fileid);
    // The path comes first and the project second, the same order as in the main window's
    // slotUpload_offlineSkyDrive.
    void signalUpload(QString uploadPath, RecvProjectList_c project);
};

class StandInFormSubJobList_offline : public StandIn
{
    Q_OBJECT
public:
    using StandIn::StandIn;

public slots:
    // Takes two arguments more than the online slot, a string and a flag at the end. Qt lets a
    // slot take fewer arguments than the signal but not more, so a six-argument signal cannot be
    // joined here.
    void slotRecvData(QList<RecvOrderSubJob_c>, qint64, int, int, bool, QString, QString, bool) { hit("slotRecvData"); }
    void slotRecvData_SubJobListInfo(QString) { hit("slotRecvData_SubJobListInfo"); }
    void slotRecvUpdateSubJobListRequest(QString, QString, bool) { hit("slotRecvUpdateSubJobListRequest"); }

signals:
    void signalGetSubJobList(QString orderNum, int page, int pagesize, QString column, QString desc);
    void signalCancel(QString ordernum, qint64 jobid, qint64 subjobid, QString detail);
    void signalPreview(QString ordernum, qint64 jobid, qint64 subjobid);
};

class StandInFormJobList_offline : public StandIn
{
    Q_OBJECT
public:
    using StandIn::StandIn;

public slots:

signals:
    // The class's one signal, carrying just the order number. With no slots here, there are no
    // counts to read.
    void signalGetSubJobList(QString ordernum);
};

class StandInFormSubJobPreview_offline : public StandIn
{
    Q_OBJECT
public:
    using StandIn::StandIn;

public slots:
    // As in the online preview, the pixmap and the string form share one name and one count, so a
    // test that must tell them apart has to call them in separate steps.
    void slotSetPic(QPixmap) { hit("slotSetPic"); }
    void slotSetPic(QString) { hit("slotSetPic"); }
    void slotSetBtn(QString) { hit("slotSetBtn"); }
    void slotSetName(QString) { hit("slotSetName"); }

signals:
    void signalGetPreview();
};

class StandInMainWindow : public StandIn
{
    Q_OBJECT
public:
    using StandIn::StandIn;

public slots:
    // Four strings and an int. The variant below takes three strings, so the two are not
    // interchangeable.
    void slotDialogShowMessage(QString, QString, QString, QString, int) { hit("slotDialogShowMessage"); }
    void slotDialogShowMessage1(QString, QString, QString, int) { hit("slotDialogShowMessage1"); }
    // The next slot has the same three argument types, so a mix-up would compile. The separate
    // names in calls reveal it.
    void slotDialogShowMessage_askDownload(QString, int, int) { hit("slotDialogShowMessage_askDownload"); }
    void slotDialogShowMessage_askDownload1(QString, int, int) { hit("slotDialogShowMessage_askDownload1"); }
    void slotDialogShowMessage_askDownload2(qint64, int, QString, int, int) { hit("slotDialogShowMessage_askDownload2"); }
    void slotShowAlipayDlg(QString) { hit("slotShowAlipayDlg"); }
    void slotAlipaySuccess(QString) { hit("slotAlipaySuccess"); }
    void slotTrayIconShowMessage(QString) { hit("slotTrayIconShowMessage"); }
    void slotHideAlipayDlg() { hit("slotHideAlipayDlg"); }
    void slotGoToChargeWeb() { hit("slotGoToChargeWeb"); }
    // Shares its argument types with the sub-job form two lines down, again told apart by name
    // alone.
    void slotShowDialog_JobCancelCharge(int, QString, bool) { hit("slotShowDialog_JobCancelCharge"); }
    void slotHideJobCancelChargeDlg() { hit("slotHideJobCancelChargeDlg"); }
    void slotShowDialog_SubJobCancelCharge(int, QString, bool) { hit("slotShowDialog_SubJobCancelCharge"); }
    void slotHideSubJobCancelChargeDlg() { hit("slotHideSubJobCancelChargeDlg"); }
    void slotShowReasonsDlg() { hit("slotShowReasonsDlg"); }
    // The online drive has a slot of the same name and types, and this class a signal that carries
    // the same two values.
    void slotMoveToSkyDriveByOrder(QString, int) { hit("slotMoveToSkyDriveByOrder"); }
    void slotRefreshAccount() { hit("slotRefreshAccount"); }
    void slotHideReasonsDlg() { hit("slotHideReasonsDlg"); }
    void slotShowDialogCenter_Preview_online() { hit("slotShowDialogCenter_Preview_online"); }
    void slotMoveDialogToCenter_Preview_online(int, int, int, int) { hit("slotMoveDialogToCenter_Preview_online"); }
    void slotShowDialog_OrderDetail() { hit("slotShowDialog_OrderDetail"); }
    void slotSetDialogText_OrderDetail(QString) { hit("slotSetDialogText_OrderDetail"); }
    void slotShowTrayMsg(int) { hit("slotShowTrayMsg"); }
    void slotHideDialog_UploadProjectFile() { hit("slotHideDialog_UploadProjectFile"); }
    void slotShowDialogAskOverride(QString, int, QString, QByteArray) { hit("slotShowDialogAskOverride"); }
    void slotUpdate_OfflineSkyDrive() { hit("slotUpdate_OfflineSkyDrive"); }
    void slotBackToOrderListFromSkyDrive() { hit("slotBackToOrderListFromSkyDrive"); }
    // The int comes before the list here, while signalDownload_batch_fromMainWindow sends the list
    // first. The two cannot be joined to each other directly.
    void slotDialogShowMessage_askDownload_batch(int, QList<FileDownloadMsg_c>) { hit("slotDialogShowMessage_askDownload_batch"); }
    void slotShowDialogCenter_Preview_offline() { hit("slotShowDialogCenter_Preview_offline"); }
    void slotMoveDialogToCenter_Preview_offline(int, int, int, int) { hit("slotMoveDialogToCenter_Preview_offline"); }
    void slotCommitJob_offline(RecvProjectList_c, qint64) { hit("slotCommitJob_offline"); }
    void slotCommitJob_multi_offline(RecvProjectList_c, QList<qint64>) { hit("slotCommitJob_multi_offline"); }
    void slotUpload_offlineSkyDrive(QString, RecvProjectList_c) { hit("slotUpload_offlineSkyDrive"); }
    void slotSetWebDiskCapacity(qint64, qint64) { hit("slotSetWebDiskCapacity"); }

signals:
    void signalMsgCenterPolling(bool on);
    void signalSendDelOrdersRequest(QString orders, int isDelFiles);
    void signalSendQueryAccount();
    void signalGetNetUrl();
    void signalDownload_batch_fromMainWindow(QList<FileDownloadMsg_c> list, int choice);
    void signalStartAlipaySuccessTimer();
    void signalStopJobCancelChargeTimer();
    void signalStopSubJobCancelChargeTimer();
    // The arguments are not in the order of slotShowDialogAskOverride, which starts with a string.
    // Only the QByteArray is last in both.
    void signalUploadProjectFile_DoOverride(int isFile, QString uploadDir, int override, QByteArray baJson);
    void signalUpdateSkyDrive_online();
    void signalMoveToSkyDriveByOrder(QString ordernum, int farmid);
    // Same single argument as the signal below, and both offline classes have a
    // slotInitProjectInfo that takes it. Joined crosswise, the project would reach the wrong
    // screen without an error.
    void signalInitProjectInfo_result(RecvProjectList_c project);
    void signalInitProjectInfo(RecvProjectList_c project);
    void signalUpdateOfflineSkyDrive();
};
