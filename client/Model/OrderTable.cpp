/*
 * Keeps the online, offline and plug-in orders in memory, with the current order, the serial
 * numbers of running requests and the upload figures. A list reply is parsed into local rows first
 * and then swapped in by merge(), which carries row ids over from the rows held before, so an id
 * stays valid across refreshes. Getters hand out copies taken under the mutex of their group.
 * Upload figures add the finished bytes from the store to the running bytes from the upload table;
 * the store, user name and upload table have to be set beforehand, and a missing store or table
 * counts as zero bytes.
 */
#include "OrderTable.h"

#include "CommonFunc.h"
#include "DataBase.h"
#include "DataBaseSql.h"
#include "FileUploadTable.h"

#include "RecordJson.h"
#include "TextShare.h"

#include <QHash>
#include <QJsonArray>
#include <QMutexLocker>

#include <utility>

namespace {
// Row ids, process-wide: one counter for the online and the committed lists, one for the offline list.
QAtomicInt s_onlineCounter;
// clearUserData() resets neither counter, so a row of the next account does not get an id already
// handed out in this process. The first id is 1: fetchAndAddOrdered() gives 0 and the callers add
// 1.
QAtomicInt s_offlineCounter;

// One a text field of a job: the jobs of a project repeat their software, times, states and batch.
struct OrderShares
{
    TextShare software, created, error, finished, stateText, nickName, nickname, project, batch;

    // Parses the row, then passes its repeating texts through the sharers. They live as long as
    // this object, so one OrderShares has to serve all rows of a reply for the sharing to reach
    // across them.
    OrderMsg_c read(const QJsonObject &obj)
    {
        OrderMsg_c order;
        order.readJson(obj);
        software.share(order.SOFTWARE);
        created.share(order.CREATE_TIME);
        error.share(order.ERROR_MSG);
        finished.share(order.FINISH_TIME);
        stateText.share(order.RENDER_STATUS_TEXT);
        nickName.share(order.NICKNAME);
        nickname.share(order.nickname);
        project.share(order.PROJECT_SEQ_ID);
        batch.share(order.BATCH);
        return order;
    }
};
} // namespace

OrderTable::OrderTable(QObject *parent)
    : QObject(parent)
{
    registerOrderRecordMetaTypes();
}

// ---- set-up ----

void OrderTable::setDataBase(DataBase *db) { m_store.set(db); }

// The user name, user type, user id and upload table share one mutex, locked anew by each
// accessor; two calls in a row are not one atomic read.
void OrderTable::setUserName(QString username)
{
    QMutexLocker lock(&m_setupMutex);
    m_username = username;
}

QString OrderTable::getUserName()
{
    QMutexLocker lock(&m_setupMutex);
    return m_username;
}

void OrderTable::setFileUploadTable(FileUploadTable *table)
{
    QMutexLocker lock(&m_setupMutex);
    m_uploadTable = table;
}

void OrderTable::setUserType(int type)
{
    QMutexLocker lock(&m_setupMutex);
    m_userType = type;
}

int OrderTable::getUserType()
{
    QMutexLocker lock(&m_setupMutex);
    return m_userType;
}

void OrderTable::setUserId(qint64 id)
{
    QMutexLocker lock(&m_setupMutex);
    m_userId = id;
}

qint64 OrderTable::getUserId()
{
    QMutexLocker lock(&m_setupMutex);
    return m_userId;
}

// ---- lists ----

QList<OrderMsg_c> OrderTable::readRows(const QJsonObject &obj, bool *hasRows)
{
    QList<OrderMsg_c> rows;
    *hasRows = obj.contains(QStringLiteral("rows"));
    // A "rows" that is present but no array counts as having rows, with none in it. An element
    // that is no object is read as an empty one and still yields an order.
    const QJsonValue value = obj.value(QStringLiteral("rows"));
    if (value.isArray()) {
        for (const QJsonValue &v : value.toArray()) {
            OrderMsg_c order;
            order.readJson(v.toObject());
            rows.append(order);
        }
    }
    return rows;
}

// Replaces the list while keeping ids steady. If A is held with id 5 and the reply brings A and B,
// A keeps 5 and B takes the next number of the counter. detailSn is not carried over, so it lasts
// until the next refresh.
void OrderTable::merge(OrderList &list, QAtomicInt &counter, QList<OrderMsg_c> fresh)
{
    QMutexLocker lock(&list.mutex);
    // A job keeps the row id and commit number of the first held row of its order number: one
    // lookup a row, as a page may hold a hundred thousand of them.
    QHash<QString, QPair<int, int>> kept;
    kept.reserve(list.orders.size());
    for (const OrderMsg_c &old : qAsConst(list.orders)) {
        // insert() alone would overwrite the earlier entry and keep the last row's id instead of
        // the first's.
        if (!kept.contains(old.TRANS_ID))
            kept.insert(old.TRANS_ID, qMakePair(old.id, old.commitSn));
    }
    list.orders.clear();
    for (OrderMsg_c &order : fresh) {
        const auto held = kept.constFind(order.TRANS_ID);
        if (held != kept.constEnd()) {
            order.id = held->first;
            order.commitSn = held->second;
        }
        // readJson() never sets id, so -1 here means that the order number was not held before.
        if (order.id == -1)
            order.id = counter.fetchAndAddOrdered(1) + 1;
    }
    list.orders = std::move(fresh);
}

void OrderTable::parseOrderList_Online(QJsonObject obj)
{
    RecordJson::readPaging(obj, &targetId_Online, &page_Online, &total_Online);
    bool hasRows = false;
    QList<OrderMsg_c> rows = readRows(obj, &hasRows);
    // Unlike the farms of a login reply, the orders are not kept when "rows" is missing: the list
    // is emptied.
    if (!hasRows) {
        QMutexLocker lock(&m_online.mutex);
        m_online.orders.clear();
        return;
    }
    // Progress costs a store query per uploading order: computed before the list is locked.
    for (OrderMsg_c &order : rows) {
        // Only stage 2 with status 1 or 3 asks the store. Any other status in stage 2 goes by the
        // result: 2 or 3 gives 0, the rest 100. Stage 1 gives 0 and any other stage 100.
        if (order.onlineStage == 2) {
            if (order.onlineStatus == 1 || order.onlineStatus == 3)
                order.uploadProgress = getUploadProgress(order.TRANS_ID);
            else
                order.uploadProgress = (order.onlineResult == 2 || order.onlineResult == 3) ? 0 : 100;
        } else if (order.onlineStage == 1) {
            order.uploadProgress = 0;
        } else {
            order.uploadProgress = 100;
        }
    }
    merge(m_online, s_onlineCounter, std::move(rows));
}

void OrderTable::parseOrderList_Offline(QJsonObject obj)
{
    RecordJson::readPaging(obj, &targetId_Offline, &page_Offline, &total_Offline);
    bool hasRows = false;
    QList<OrderMsg_c> rows = readRows(obj, &hasRows);
    takeRows_Offline(hasRows, std::move(rows));
}

// Takes the reply as raw bytes and turns each row into an order through the shared texts.
// Everything goes into locals first, so a false return leaves the paging values and the held list
// as they were.
bool OrderTable::readOrderList_Offline(const QByteArray &body)
{
    QList<OrderMsg_c> rows;
    OrderShares shares;
    RecordJson::ListBody_c list;
    if (!RecordJson::readListRows(body, QLatin1String("rows"), &list, &rows,
                                  [&shares](const QJsonObject &row) { return shares.read(row); }))
        return false;
    RecordJson::readPaging(list.head, &targetId_Offline, &page_Offline, &total_Offline);
    takeRows_Offline(list.hasRows, std::move(rows));
    return true;
}

void OrderTable::takeRows_Offline(bool hasRows, QList<OrderMsg_c> rows)
{
    if (!hasRows) {
        QMutexLocker lock(&m_offline.mutex);
        m_offline.orders.clear();
        return;
    }
    // Offline orders get a fixed 100 and cost no store query.
    for (OrderMsg_c &order : rows)
        order.uploadProgress = 100;
    merge(m_offline, s_offlineCounter, std::move(rows));
}

// The returned list shares its data with the held one until either is changed, so the copy is
// cheap and stays usable after the mutex is released.
QList<OrderMsg_c> OrderTable::getOrderList_Online()
{
    QMutexLocker lock(&m_online.mutex);
    return m_online.orders;
}

QList<OrderMsg_c> OrderTable::getOrderList_Offline()
{
    QMutexLocker lock(&m_offline.mutex);
    return m_offline.orders;
}

// Serves all four getters: byId chooses which of the two keys counts, and the other is ignored.
// With several matches the last row wins; with none the result is a default order, which callers
// can tell by its id of -1.
OrderMsg_c OrderTable::findLast(OrderList &list, bool byId, int id, const QString &transId)
{
    QMutexLocker lock(&list.mutex);
    OrderMsg_c found;
    for (const OrderMsg_c &o : qAsConst(list.orders)) {
        if (byId ? o.id == id : o.TRANS_ID == transId)
            found = o;
    }
    return found;
}

OrderMsg_c OrderTable::getOrder_Online(int id) { return findLast(m_online, true, id, QString()); }
OrderMsg_c OrderTable::getOrder_Offline(int id) { return findLast(m_offline, true, id, QString()); }
OrderMsg_c OrderTable::getOrderByTransId_Online(QString transId) { return findLast(m_online, false, 0, transId); }
OrderMsg_c OrderTable::getOrderByTransId_Offline(QString transId) { return findLast(m_offline, false, 0, transId); }

// Notes on the row which request asked for its detail, so that
// getOrderIDFromSn_OrderDetail_Offline() can lead the answer back to it. An id no longer in the
// list is ignored.
void OrderTable::setSn_OrderDetail_Offline(int id, int sn)
{
    QMutexLocker lock(&m_offline.mutex);
    for (OrderMsg_c &o : m_offline.orders) {
        if (o.id == id) {
            o.detailSn = sn;
            return;
        }
    }
}

// sn must be the number of a real request: rows start with detailSn -1, so looking up -1 would
// return the first row without a request.
int OrderTable::getOrderIDFromSn_OrderDetail_Offline(int sn)
{
    QMutexLocker lock(&m_offline.mutex);
    for (const OrderMsg_c &o : qAsConst(m_offline.orders)) {
        if (o.detailSn == sn)
            return o.id;
    }
    return -1;
}

// ---- current order and request context ----

void OrderTable::setCurrentOrder_Online(OrderMsg_c order)
{
    QMutexLocker lock(&m_currentMutex);
    m_current_Online = order;
}

OrderMsg_c OrderTable::getCurrentOrder_Online()
{
    QMutexLocker lock(&m_currentMutex);
    return m_current_Online;
}

// Relaxed access is enough here, as the number stands alone and orders no other data between
// threads.
void OrderTable::setSn_OrderList_Online(int sn) { m_sn_OrderList_Online.storeRelaxed(sn); }
int OrderTable::getSn_OrderList_Online() { return m_sn_OrderList_Online.loadRelaxed(); }
void OrderTable::setSn_OrderList_Offline(int sn) { m_sn_OrderList_Offline.storeRelaxed(sn); }
int OrderTable::getSn_OrderList_Offline() { return m_sn_OrderList_Offline.loadRelaxed(); }

// The three values are stored under one lock but read by separate getters; a caller that needs a
// matching set has to read them before the next call of this method.
void OrderTable::setSn_Rerender(int sn, QString projectNum, QString orderNum)
{
    QMutexLocker lock(&m_rerenderMutex);
    m_sn_Rerender = sn;
    m_projectNum_Rerender = projectNum;
    m_orderNum_Rerender = orderNum;
}

int OrderTable::getSn_Rerender()
{
    QMutexLocker lock(&m_rerenderMutex);
    return m_sn_Rerender;
}

QString OrderTable::getProjectNum_Rerender()
{
    QMutexLocker lock(&m_rerenderMutex);
    return m_projectNum_Rerender;
}

QString OrderTable::getOrderNum_Rerender()
{
    QMutexLocker lock(&m_rerenderMutex);
    return m_orderNum_Rerender;
}

// ---- plug-in orders ----

int OrderTable::recvDataFromPlugin(OrderMsg_c order)
{
    QMutexLocker lock(&m_committedMutex);
    // Drawn from the online counter, so an id of a committed order never equals one that merge()
    // gives to an online order. The caller needs the returned id for setSn_CommitOrder().
    order.id = s_onlineCounter.fetchAndAddOrdered(1) + 1;
    m_committed.append(order);
    return order.id;
}

// Slot 0 is for jobs, slot 1 for sub-jobs; the -1 says that no sub-job is meant. A refresh mark is
// used up by the query that follows it: after markChargeRefresh(false), a call with sn 5 stores
// true in the query, and a later call with sn 6 stores false.
void OrderTable::setSn_JobCancelCharge(QString orderNum, int sn)
{
    QMutexLocker lock(&m_chargeMutex);
    m_chargeQuery[0] = ChargeQuery_c{sn, orderNum, -1, m_chargeRefreshMark[0]};
    m_chargeRefreshMark[0] = false;
}

void OrderTable::setSn_SubJobCancelCharge(QString orderNum, qint64 subJobId, int sn)
{
    QMutexLocker lock(&m_chargeMutex);
    m_chargeQuery[1] = ChargeQuery_c{sn, orderNum, subJobId, m_chargeRefreshMark[1]};
    m_chargeRefreshMark[1] = false;
}

ChargeQuery_c OrderTable::getChargeQuery(bool subJob)
{
    QMutexLocker lock(&m_chargeMutex);
    return m_chargeQuery[subJob ? 1 : 0];
}

void OrderTable::clearChargeQuery(bool subJob)
{
    QMutexLocker lock(&m_chargeMutex);
    m_chargeQuery[subJob ? 1 : 0] = ChargeQuery_c();
    // The waiting mark goes too, or the next query would inherit a refresh asked for before the
    // clearing.
    m_chargeRefreshMark[subJob ? 1 : 0] = false;
}

// Has to come before the setSn call it is meant for: a query already stored is not changed.
void OrderTable::markChargeRefresh(bool subJob)
{
    QMutexLocker lock(&m_chargeMutex);
    m_chargeRefreshMark[subJob ? 1 : 0] = true;
}

void OrderTable::setSn_CommitOrder(int orderId, int sn)
{
    QMutexLocker lock(&m_committedMutex);
    for (OrderMsg_c &o : m_committed) {
        qCDebug(lcDb) << "orderlist:";
        qCDebug(lcDb) << "orderid=" << o.id << "commit_sn=" << o.commitSn;
        if (o.id == orderId) {
            qCDebug(lcDb).noquote() << "设置提交订单的id和sn" << orderId << sn;
            o.commitSn = sn;
            return;
        }
    }
}

// Finds the order that setSn_CommitOrder() tied to this number. As with the detail numbers, -1
// must not be looked up, since orders not yet committed may carry it.
int OrderTable::getOrderIDFromSn_CommitOrder(int sn)
{
    QMutexLocker lock(&m_committedMutex);
    for (const OrderMsg_c &o : qAsConst(m_committed)) {
        qCDebug(lcDb) << "orderlist:";
        qCDebug(lcDb) << "orderid=" << o.id << "commit_sn=" << o.commitSn;
        if (o.commitSn == sn) {
            qCDebug(lcDb).noquote() << "找到了sn=" << sn;
            return o.id;
        }
    }
    return -1;
}

// ---- upload figures ----

qint64 OrderTable::inProgress(const QString &orderNum)
{
    FileUploadTable *table = nullptr;
    {
        // Only the pointer is copied under the lock; the table is asked outside it, so the set-up
        // mutex is not held during that call. The table therefore has to outlive calls already
        // under way, even after another one is set.
        QMutexLocker lock(&m_setupMutex);
        table = m_uploadTable;
    }
    return table ? table->getUploadingFileCompleteSize(orderNum) : 0;
}

// The user name is fetched before the store is taken, and the store is let go at the end of the
// block, before the upload table is asked, so none of these is held while waiting for another.
int OrderTable::getUploadProgress(QString orderNum)
{
    const QString user = getUserName();
    UploadSizeInfo info;
    {
        StoreRef::Use db(m_store);
        if (!db)
            return 0;
        info = db->getUploadSizeInfo(user, orderNum);
    }
    // An order without recorded bytes counts as 0 percent; the test also guards the division
    // below.
    if (info.totalSize == 0)
        return 0;
    const qint64 done = info.completeSize + inProgress(orderNum);
    // Multiplying first keeps the integer division from giving 0 for every unfinished order. With
    // a total of 1000, 700 finished and 299 running, 99900 / 1000 gives 99; with 300 running it
    // gives 100, which the next test lowers to 99.
    const qint64 percent = done * 100 / info.totalSize;
    // 100 only when the store counts every file complete.
    if (percent == 100 && info.completeSize < info.totalSize)
        return 99;
    return int(percent);
}

// A single finished or running byte is enough for false. Without a store the finished part is 0
// and the running uploads alone decide.
bool OrderTable::isUploadNotStarted(QString orderNum)
{
    const QString user = getUserName();
    qint64 complete = 0;
    if (StoreRef::Use db{m_store})
        complete = db->getUploadSizeInfo(user, orderNum).completeSize;
    return complete + inProgress(orderNum) == 0;
}

qint64 OrderTable::getUploadTotalSize(QString orderNum)
{
    const QString user = getUserName();
    StoreRef::Use db(m_store);
    return db ? db->getUploadSizeInfo(user, orderNum).totalSize : 0;
}

qint64 OrderTable::getUploadedSize(QString orderNum)
{
    const QString user = getUserName();
    qint64 complete = 0;
    if (StoreRef::Use db{m_store})
        complete = db->getUploadSizeInfo(user, orderNum).completeSize;
    // Read once into a variable, so the logged figure and the returned sum agree while the upload
    // goes on.
    const qint64 running = inProgress(orderNum);
    CommonFunc::outputLog_Info(QStringLiteral("上传完成大小：%1正在上传的文件的大小：%2").arg(complete).arg(running));
    return complete + running;
}

int OrderTable::getOrderUploadState(QString orderNum)
{
    const QString user = getUserName();
    StoreRef::Use db(m_store);
    // Without a store the order is reported as waiting throughout, not as an error.
    return db ? db->getOrderUploadState(user, orderNum) : ORDER_UPLOAD_ALL_WAITING;
}

// Drops what belongs to the signed-in account; the user name, type and id, the store, the upload
// table and the row counters stay. Each mutex is released before the next is taken, so no lock
// order arises, but another thread may see some parts emptied before others.
void OrderTable::clearUserData()
{
    {
        QMutexLocker lock(&m_online.mutex);
        m_online.orders.clear();
    }
    {
        QMutexLocker lock(&m_offline.mutex);
        m_offline.orders.clear();
    }
    {
        QMutexLocker lock(&m_committedMutex);
        m_committed.clear();
    }
    setCurrentOrder_Online(OrderMsg_c());
    m_sn_OrderList_Online.storeRelaxed(-1);
    m_sn_OrderList_Offline.storeRelaxed(-1);
    setSn_Rerender(-1, QString(), QString());
    clearChargeQuery(false);
    clearChargeQuery(true);
}
