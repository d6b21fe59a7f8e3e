/*
 * Brings controllers, screens, network processes and tables together and joins their signals once
 * the objects concerned are there. Each object is stored under its role by keep, which then runs
 * the wiring functions that name this role; a function waits until its last member has arrived, so
 * the objects may come in any order. Tables and user data take another path: they are remembered
 * here and sent by queued signals to the CreateCtrls worker, and sent again when the last
 * controller reports ready.
 */
#include "ThreadForCreateCtrl.h"

#include "CreateCtrls.h"
#include "FileUploadTable.h"
#include "MessageRecords.h"
#include "OrderRecords.h"
#include "TablesProcess.h"
#include "TransferRecords.h"
#include "WebDiskRecords.h"
#include "Wiring.h"
#include "CtrlJobCancelCharge.h"
#include "CtrlMainWindow.h"
#include "CtrlMsgCenter.h"
#include "CtrlOrderList_online.h"
#include "CtrlSubJobCancelCharge.h"
#include "OfflineRecords.h"
#include "SendProcess.h"
#include "SendProcess_FileUpload.h"
#include "SendProcess_FileDownload.h"
#include "SendProcess_WebDisk.h"
#include "RecvProcess.h"
#include "RecvProcess_FileUpload.h"
#include "RecvProcess_FileDownload.h"
#include "RecvProcess_WebDisk.h"

#include <QMutexLocker>
#include <QPixmap>

using ctrlwiring::Role;

namespace {

// Every record or list that a joined signal carries, before the first join.
void registerControllerMetaTypes()
{
    // Qt can queue an argument for another thread only when its type is registered; otherwise the
    // call is dropped at run time with no more than a warning.
    registerOrderRecordMetaTypes();
    registerMessageRecordMetaTypes();
    registerTransferRecordMetaTypes();
    registerWebDiskRecordMetaTypes();
    registerLoginRecordMetaTypes();
    qRegisterMetaType<QList<qint64>>("QList<qint64>");
    qRegisterMetaType<QPixmap>("QPixmap");
    qRegisterMetaType<TablesProcess *>("TablesProcess*");
    registerOfflineRecordMetaTypes();
}

} // namespace

ThreadForCreateCtrl::ThreadForCreateCtrl(QObject *parent)
    : WorkerThreadBase(QStringLiteral("ThreadForCreateCtrl"), parent)
{
    registerControllerMetaTypes();
}

ThreadForCreateCtrl::~ThreadForCreateCtrl()
{
    // Called here and not left to the base class, whose destructor runs when this class's members
    // and overrides are already gone.
    stopOrEndProcess();
}

QObject *ThreadForCreateCtrl::createWorker()
{
    return new CreateCtrls(this);
}

// On the controllers' thread, before the ready reports reach the hub: the forwarding joins exist
// before anyone can send tables or user data.
void ThreadForCreateCtrl::announce(QObject *worker)
{
    // The cast holds because createWorker makes nothing but a CreateCtrls. The joins are queued,
    // so a setter called on another thread only posts the value and the slot runs on the worker's
    // own thread.
    auto *creator = static_cast<CreateCtrls *>(worker);
    wireTable({
        wire(this, &ThreadForCreateCtrl::signalSetTable, creator, &CreateCtrls::slotSetTable, Qt::QueuedConnection,
             "controllers: tables"),
        wire(this, &ThreadForCreateCtrl::signalSetUserName, creator, &CreateCtrls::slotSetUserName,
             Qt::QueuedConnection, "controllers: user name"),
        wire(this, &ThreadForCreateCtrl::signalSetUserId, creator, &CreateCtrls::slotSetUserId, Qt::QueuedConnection,
             "controllers: user id"),
        wire(this, &ThreadForCreateCtrl::signalSetUserType, creator, &CreateCtrls::slotSetUserType,
             Qt::QueuedConnection, "controllers: user type"),
    });
    WorkerThreadBase::announce(worker);
    emit signalCtrlCreatorIsReady();
}

void ThreadForCreateCtrl::keep(Role role, QObject *object)
{
    // The object is stored before the wiring runs, since runWiring looks up its members in this
    // array. The role is used as an index unchecked: callers pass a constant or have checked the
    // range. A null object clears the role and joins nothing.
    m_objects[size_t(role)] = object;
    runWiringOf(role);
}

void ThreadForCreateCtrl::addWiring(const QVector<ctrlwiring::Function_c> &table)
{
    // Tables are told apart by address and only the pointer is kept, so a table must stay alive
    // and in place as long as this object; an equal copy would be run as a second table.
    if (m_tables.contains(&table))
        return;
    m_tables.append(&table);
    // Catches up with objects that came before the table; functions still short of a member wait
    // for keep.
    for (const ctrlwiring::Function_c &function : table)
        runWiring(function);
}

void ThreadForCreateCtrl::runWiringOf(Role role)
{
    bool listed = false;
    for (const QVector<ctrlwiring::Function_c> *table : qAsConst(m_tables)) {
        for (const ctrlwiring::Function_c &function : *table) {
            // Functions without this role are skipped, as the new object changes nothing for them.
            // One with members A, B and C stops at the calls for A and B and joins its rows at the
            // call for C.
            if (!function.members.contains(role))
                continue;
            listed = true;
            runWiring(function);
        }
    }
    // A screen handed over before the screens' rows were added would otherwise stay unjoined.
    if (!listed && object(role) && int(role) >= int(Role::MainWindow)) {
        // Only noted, not treated as an error: the role stays stored, and addWiring can still join
        // it later. The test above relies on the order of the enum, as only roles from MainWindow
        // onwards are reported.
        const QByteArray where = QByteArray("controllers: ") + ctrlwiring::roleName(role);
        wiring::record(false, where.constData(), QStringLiteral("no wiring rows for this role (screen rows not added)"));
    }
}

void ThreadForCreateCtrl::runWiring(const ctrlwiring::Function_c &function)
{
    for (Role member : function.members) {
        // All or nothing: one absent member leaves every row of the function unjoined, so no
        // half-wired group arises.
        if (!object(member))
            return;
    }
    int made = 0;
    for (int i = 0; i < function.rowCount; ++i) {
        const ctrlwiring::Row_c &row = function.rows[i];
        const QByteArray where = QByteArray("controllers: ") + function.name + ": " + row.text;
        // A row with any other outcome does not stop the rows after it; it is just not counted.
        if (row.join(object(row.from), object(row.to), where.constData()) == wiring::Outcome::Made)
            ++made;
    }
    // Adds up over repeated runs: 5 joins at first and 2 more after a member was replaced give 7.
    // A function that ran without making a join is still listed, with 0.
    m_made[QString::fromLatin1(function.name)] += made;
}

// Counts the joins made so far, not those still alive, because m_made is never lowered here.
int ThreadForCreateCtrl::madeTotal() const
{
    int total = 0;
    for (int n : m_made)
        total += n;
    return total;
}

QObject *ThreadForCreateCtrl::participant(Role role) const
{
    return object(role);
}

CtrlMsgCenter *ThreadForCreateCtrl::ctrlMsgCenter() const
{
    // Null until the controller has been stored, and also if the stored object is of another
    // class; the same goes for the four accessors below.
    return qobject_cast<CtrlMsgCenter *>(object(Role::CtrlMsgCenter));
}

CtrlMainWindow *ThreadForCreateCtrl::ctrlMainWindow() const
{
    return qobject_cast<CtrlMainWindow *>(object(Role::CtrlMainWindow));
}

CtrlOrderList_online *ThreadForCreateCtrl::ctrlOrderList_online() const
{
    return qobject_cast<CtrlOrderList_online *>(object(Role::CtrlOrderList_online));
}

CtrlJobCancelCharge *ThreadForCreateCtrl::ctrlJobCancelCharge() const
{
    return qobject_cast<CtrlJobCancelCharge *>(object(Role::CtrlJobCancelCharge));
}

CtrlSubJobCancelCharge *ThreadForCreateCtrl::ctrlSubJobCancelCharge() const
{
    return qobject_cast<CtrlSubJobCancelCharge *>(object(Role::CtrlSubJobCancelCharge));
}

void ThreadForCreateCtrl::setTable(TablesProcess *tables)
{
    // Remembered as well as sent: before announce has made the joins the signal reaches no worker,
    // and slotControllerIsReady then sends the tables from here.
    m_pTables = tables;
    emit signalSetTable(tables);
    m_objects[size_t(Role::TablesProcess)] = tables;
    m_objects[size_t(Role::FileUploadTable)] = tables ? tables->getFileUploadTable() : nullptr;
    // Run only after both roles are stored, so a function that names the two finds them together.
    runWiringOf(Role::FileUploadTable);
}

void ThreadForCreateCtrl::setSendProcess(SendProcess *p)
{
    keep(Role::SendProcess, p);
}

void ThreadForCreateCtrl::setSendProcess_FileUpload(SendProcess_FileUpload *p)
{
    keep(Role::SendProcess_FileUpload, p);
}

void ThreadForCreateCtrl::setSendProcess_FileDownload(SendProcess_FileDownload *p)
{
    keep(Role::SendProcess_FileDownload, p);
}

void ThreadForCreateCtrl::setSendProcess_WebDisk(SendProcess_WebDisk *p)
{
    keep(Role::SendProcess_WebDisk, p);
}

void ThreadForCreateCtrl::setRecvProcess(RecvProcess *p)
{
    keep(Role::RecvProcess, p);
}

void ThreadForCreateCtrl::setRecvProcess_FileUpload(RecvProcess_FileUpload *p)
{
    keep(Role::RecvProcess_FileUpload, p);
}

void ThreadForCreateCtrl::setRecvProcess_FileDownload(RecvProcess_FileDownload *p)
{
    keep(Role::RecvProcess_FileDownload, p);
}

void ThreadForCreateCtrl::setRecvProcess_WebDisk(RecvProcess_WebDisk *p)
{
    keep(Role::RecvProcess_WebDisk, p);
}

void ThreadForCreateCtrl::setMainWindow(QObject *mainWindow)
{
    // Screens are taken as plain QObject, so their classes need not be known here; the rows do the
    // joining by role.
    keep(Role::MainWindow, mainWindow);
}

void ThreadForCreateCtrl::setFormOrderList_online(QObject *form)
{
    keep(Role::FormOrderList_online, form);
}

void ThreadForCreateCtrl::setFormSubJobList_online(QObject *form)
{
    keep(Role::FormSubJobList_online, form);
}

void ThreadForCreateCtrl::setFormSubJobPreview_online(QObject *form)
{
    keep(Role::FormSubJobPreview_online, form);
}

void ThreadForCreateCtrl::setFormOrderDetail(QObject *form)
{
    keep(Role::FormOrderDetail, form);
}

void ThreadForCreateCtrl::setFormJobCancelCharge(QObject *form)
{
    keep(Role::FormJobCancelCharge, form);
}

void ThreadForCreateCtrl::setFormSubJobCancelCharge(QObject *form)
{
    keep(Role::FormSubJobCancelCharge, form);
}

void ThreadForCreateCtrl::setFormCancelReason(QObject *form)
{
    keep(Role::FormCancelReason, form);
}

void ThreadForCreateCtrl::setFormAlipay(QObject *form)
{
    keep(Role::FormAlipay, form);
}

void ThreadForCreateCtrl::setFormUploadProjectFile(QObject *form)
{
    keep(Role::FormUploadProjectFile, form);
}

void ThreadForCreateCtrl::setFormMsgCenter(QObject *form)
{
    keep(Role::FormMsgCenter, form);
}

void ThreadForCreateCtrl::setFormUploading(QObject *form)
{
    keep(Role::FormUploading, form);
}

void ThreadForCreateCtrl::setFormDownloading(QObject *form)
{
    keep(Role::FormDownloading, form);
}

void ThreadForCreateCtrl::setFormTransferComplete(QObject *form)
{
    keep(Role::FormTransferComplete, form);
}

void ThreadForCreateCtrl::setFormSkyDrive_online(QObject *form)
{
    keep(Role::FormSkyDrive_online, form);
}

void ThreadForCreateCtrl::setFormSkyDrive_offline_result(QObject *form)
{
    keep(Role::FormSkyDrive_offline_result, form);
}

void ThreadForCreateCtrl::setFormSkyDrive_offline(QObject *form)
{
    keep(Role::FormSkyDrive_offline, form);
}

void ThreadForCreateCtrl::setFormSubJobList_offline(QObject *form)
{
    keep(Role::FormSubJobList_offline, form);
}

void ThreadForCreateCtrl::setFormJobList_offline(QObject *form)
{
    keep(Role::FormJobList_offline, form);
}

void ThreadForCreateCtrl::setFormSubJobPreview_offline(QObject *form)
{
    keep(Role::FormSubJobPreview_offline, form);
}

void ThreadForCreateCtrl::setParticipant(Role role, QObject *object)
{
    // Checked as a number before keep uses it as an index into m_objects.
    const int i = int(role);
    // A controller comes only from the factory.
    if (i < 0 || i >= ctrlwiring::kRoleCount
        || (i >= ctrlwiring::kFirstController && i < ctrlwiring::kFirstController + ctrlwiring::kControllerCount))
        return;
    keep(role, object);
}

// A controller made after the tables or a login (a restarted thread) gets them now, once the last
// one has come; the controllers take a second copy of the same values without harm.
void ThreadForCreateCtrl::slotControllerIsReady(int role, QObject *ctrl)
{
    // The role arrives as a plain int through a signal, so it is checked before the cast and
    // before it becomes an index.
    if (role < ctrlwiring::kFirstController || role >= ctrlwiring::kFirstController + ctrlwiring::kControllerCount)
        return;
    keep(Role(role), ctrl);
    // Sending waits for the highest controller number, which relies on that controller reporting
    // last. With a first controller of 10 and a count of 5, only role 14 would get past this line.
    if (role != ctrlwiring::kFirstController + ctrlwiring::kControllerCount - 1)
        return;
    if (m_pTables)
        emit signalSetTable(m_pTables);
    // Without a login there is nothing to repeat, and the controllers would be given an empty
    // user.
    if (m_bLoggedIn) {
        // One copy for both fields, so the id and the type come from the same login.
        const RecvLogin_c login = loginInfo();
        emit signalSetUserName(m_strUserName);
        emit signalSetUserId(login.user_id);
        emit signalSetUserType(login.user_type);
    }
}

void ThreadForCreateCtrl::setLoginInfo(RecvLogin_c login)
{
    {
        // The lock covers only the record and is released before the signals, so a directly
        // connected slot can call loginInfo without waiting for a lock its own thread holds.
        QMutexLocker lock(&m_mutex);
        m_loginInfo = login;
    }
    m_strUserName = login.nickname;
    // From now on controllers that become ready later are sent the user data too.
    m_bLoggedIn = true;
    emit signalSetUserName(login.nickname);
    emit signalSetUserId(login.user_id);
    emit signalSetUserType(login.user_type);
    // Sent only here; slotControllerIsReady repeats just the name, the id and the type.
    emit signalSetLoginInfo(login);
}

RecvLogin_c ThreadForCreateCtrl::loginInfo() const
{
    QMutexLocker lock(&m_mutex);
    // The copy is made while the lock is still held, so the caller never sees a half-written
    // record.
    return m_loginInfo;
}
