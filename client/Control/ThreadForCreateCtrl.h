#pragma once
// The controllers' factory and wiring hub. The object lives on the GUI thread; its thread
// ("controllers") runs CreateCtrls, which makes the controllers of ControllerList.h there and
// reports each back to the one ready slot here.
//
//   [created] --start--> CreateCtrls made, controllers reported --> signalCtrlCreatorIsReady
//        every setter / ready slot: keep the object, run each wiring function that joins it
//        (its own table and each one added, e.g. the screens' rows)
//        (one that still misses a member does nothing; unique connections: a second run adds nothing)
//   --stop (quit, wait)--> controllers deleted on their thread --> [finished]; start again makes
//        new controllers, which are wired to whatever is still here.
//
// Everything here is touched on the GUI thread only; the screens and the main window are held as
// guarded QObjects (a destroyed one reads as null, its connections gone with it).

#include "ControllerWiring.h"
#include "LoginRecords.h"
#include "WorkerThread.h"

#include <QHash>
#include <QMutex>
#include <QPointer>

#include <array>

class CreateCtrls;
class TablesProcess;
class CtrlMainWindow;
class CtrlOrderList_online;
class CtrlJobCancelCharge;
class CtrlSubJobCancelCharge;
class CtrlMsgCenter;
class SendProcess;
class SendProcess_FileUpload;
class SendProcess_FileDownload;
class SendProcess_WebDisk;
class RecvProcess;
class RecvProcess_FileUpload;
class RecvProcess_FileDownload;
class RecvProcess_WebDisk;

class ThreadForCreateCtrl : public WorkerThreadBase
{
    Q_OBJECT
public:
    explicit ThreadForCreateCtrl(QObject *parent = nullptr);
    ~ThreadForCreateCtrl() override;

    void setTable(TablesProcess *tables);
    void setSendProcess(SendProcess *p);
    void setSendProcess_FileUpload(SendProcess_FileUpload *p);
    void setSendProcess_FileDownload(SendProcess_FileDownload *p);
    void setSendProcess_WebDisk(SendProcess_WebDisk *p);
    void setRecvProcess(RecvProcess *p);
    void setRecvProcess_FileUpload(RecvProcess_FileUpload *p);
    void setRecvProcess_FileDownload(RecvProcess_FileDownload *p);
    void setRecvProcess_WebDisk(RecvProcess_WebDisk *p);
    // The main window and its screens, as the main window hands them over after each login.
    void setMainWindow(QObject *mainWindow);
    void setFormOrderList_online(QObject *form);
    void setFormSubJobList_online(QObject *form);
    void setFormSubJobPreview_online(QObject *form);
    void setFormOrderDetail(QObject *form);
    void setFormJobCancelCharge(QObject *form);
    void setFormSubJobCancelCharge(QObject *form);
    void setFormCancelReason(QObject *form);
    void setFormAlipay(QObject *form);
    void setFormUploadProjectFile(QObject *form);
    void setFormMsgCenter(QObject *form);
    void setFormUploading(QObject *form);
    void setFormDownloading(QObject *form);
    void setFormTransferComplete(QObject *form);
    void setFormSkyDrive_online(QObject *form);
    void setFormSkyDrive_offline_result(QObject *form);
    void setFormSkyDrive_offline(QObject *form);
    void setFormSubJobList_offline(QObject *form);
    void setFormJobList_offline(QObject *form);
    void setFormSubJobPreview_offline(QObject *form);
    // Any participant of a role that is no controller's (the project mode, for one).
    void setParticipant(ctrlwiring::Role role, QObject *object);
    // A further wiring table (the screens' rows, which View writes); its functions run now and
    // whenever one of their members is handed over. Adding the same table again does nothing.
    void addWiring(const QVector<ctrlwiring::Function_c> &table);
    // The logged-in user's name, id and type reach the controllers that take them.
    void setLoginInfo(RecvLogin_c login);

    TablesProcess *table() const { return m_pTables; }
    QString userName() const { return m_strUserName; }
    RecvLogin_c loginInfo() const;

    // What the hub holds for a role (null when not handed over, or destroyed since).
    QObject *participant(ctrlwiring::Role role) const;
    CtrlMsgCenter *ctrlMsgCenter() const;
    CtrlMainWindow *ctrlMainWindow() const;
    CtrlOrderList_online *ctrlOrderList_online() const;
    CtrlJobCancelCharge *ctrlJobCancelCharge() const;
    CtrlSubJobCancelCharge *ctrlSubJobCancelCharge() const;
    // Connections each wiring function has made so far (a run that finds them all in place adds 0).
    int madeBy(const QString &function) const { return m_made.value(function); }
    int madeTotal() const;

public slots:
    // A controller made on the controllers' thread (role: a ctrlwiring::Role).
    void slotControllerIsReady(int role, QObject *ctrl);

signals:
    void signalCtrlCreatorIsReady();
    void signalSetTable(TablesProcess *ptable);
    void signalSetUserName(QString username);
    void signalSetUserId(qint64 userid);
    void signalSetUserType(int usertype);
    void signalSetLoginInfo(RecvLogin_c login);

protected:
    QObject *createWorker() override;
    void announce(QObject *worker) override;

private:
    void keep(ctrlwiring::Role role, QObject *object);
    void runWiringOf(ctrlwiring::Role role);
    void runWiring(const ctrlwiring::Function_c &function);
    QObject *object(ctrlwiring::Role role) const { return m_objects[size_t(role)].data(); }

    TablesProcess *m_pTables = nullptr;
    QString m_strUserName;
    bool m_bLoggedIn = false;
    std::array<QPointer<QObject>, ctrlwiring::kRoleCount> m_objects;
    QHash<QString, int> m_made;
    QVector<const QVector<ctrlwiring::Function_c> *> m_tables{&ctrlwiring::functions()};
    mutable QMutex m_mutex;
    RecvLogin_c m_loginInfo;
};
