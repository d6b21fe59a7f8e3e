// The store and the models used from several threads at once: every statement really runs on a
// connection of its own thread, nothing deadlocks (lock order: model, then store), and the
// database thread owns the store and every model.

#include "CreateDataBaseThread.h"
#include "DataBase.h"
#include "FileDownloadTable.h"
#include "FileIDTable.h"
#include "FileUploadTable.h"
#include "ModelTestKit.h"
#include "OrderTable.h"
#include "TablesProcess.h"
#include "TempEnv.h"
#include "TransCompleteTable.h"

#include <QSqlDatabase>
#include <QtTest>

#include <functional>

namespace {

// Runs each job on a QThread of its own and waits a bounded time for all of them.
bool runThreads(const QList<std::function<void()>> &jobs, int timeoutMs = 30000)
{
    QList<QThread *> threads;
    for (const auto &job : jobs)
        threads << QThread::create(job);
    for (QThread *t : threads)
        t->start();
    bool ok = true;
    for (QThread *t : threads) {
        ok = t->wait(timeoutMs) && ok;
        if (t->isFinished())
            delete t;
    }
    return ok;
}

int storeConnections()
{
    int n = 0;
    for (const QString &name : QSqlDatabase::connectionNames())
        n += name.startsWith(QLatin1String("korvane-store-")) ? 1 : 0;
    return n;
}

} // namespace

class tst_Threads : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { quietStoreLog(); registerTransferRecordMetaTypes(); }
    void statementsRunFromEveryThread();
    void modelsAndStoreWithoutDeadlock();
    void databaseThreadOwnsEverything();
};

void tst_Threads::statementsRunFromEveryThread()
{
    TempEnv env;
    const QString file = env.root() + QStringLiteral("/qd4_2.db");
    DataBase db(file);
    const int before = storeConnections();
    QList<std::function<void()>> jobs;
    QAtomicInt readBack;
    for (int t = 0; t < 8; ++t) {
        jobs << [&db, &readBack, t]() {
            const QString user = QStringLiteral("user%1").arg(t);
            QList<FileUploadMsg_c> batch;
            for (int i = 0; i < 50; ++i)
                batch << makeUpload(user, QStringLiteral("O"), QString(), QStringLiteral("f%1").arg(i), 1, i, 1);
            db.saveUploadFilesInfo(batch);
            for (int i = 0; i < 25; ++i)
                db.saveDownloadFileInfo(makeDownload(user, QStringLiteral("/d/%1").arg(i), i, 0));
            db.saveUserInfo(Login_c{user, QString(), false, false});
            readBack.fetchAndAddRelaxed(db.readUploadFileInfo(user, 100, 0).size()
                                        + db.readDownloadFileInfo(user, 100, 0).size());
        };
    }
    QVERIFY(runThreads(jobs));
    QCOMPARE(readBack.loadRelaxed(), 8 * 75);
    Probe p(file);
    QCOMPARE(p.count(QStringLiteral("select count(*) from uploadfile")), 8 * 50);
    QCOMPARE(p.count(QStringLiteral("select count(*) from downloadfile")), 8 * 25);
    QCOMPARE(p.count(QStringLiteral("select count(*) from recentlogin")), 1);
    // Each thread's connection went with its thread.
    QCOMPARE(storeConnections(), before);
}

void tst_Threads::modelsAndStoreWithoutDeadlock()
{
    TempEnv env;
    DataBase db(env.root() + QStringLiteral("/qd4_2.db"));
    TablesProcess tables;
    tables.setDataBase(&db);
    RecvLogin_c login;
    login.nickname = QStringLiteral("u");
    tables.setLoginUser(login);
    FileDownloadTable *down = tables.m_pFileDownloadTable;
    FileUploadTable *up = tables.m_pFileUploadTable;
    OrderTable *orders = tables.m_pOrderTable;

    QList<std::function<void()>> jobs;
    jobs << [down]() {  // the web-disk screens queue downloads
        for (int i = 0; i < 40; ++i)
            down->addDownloadList({makeDownload(QStringLiteral("u"), QStringLiteral("/d/%1").arg(i), i, 0)}, 1);
    };
    jobs << [&tables, down]() {  // the registry's paging and the scheduler
        for (int i = 0; i < 40; ++i) {
            tables.readDownloadFileFromDataBase(QStringLiteral("u"), 60, 0);
            const int id = down->getFirstWaitingID();
            if (id > 0) {
                down->changeMsgState(id, 1);
                down->changeMsgState(id, i % 2 ? 2 : 3);
            }
            down->timeout();
        }
    };
    jobs << [down]() {  // farm pushes and the screens' reads
        for (int i = 0; i < 40; ++i) {
            down->changeFarmStateToState(1, 3, 0, 0);
            down->getMsgList();
            down->getDownloadState(QStringLiteral("/d/3"), 1);
        }
    };
    jobs << [up]() {  // uploads queued and moved on
        for (int i = 0; i < 40; ++i) {
            up->addMsg(makeUpload(QStringLiteral("u"), QStringLiteral("T1"), QString(), QStringLiteral("f%1").arg(i), 1, i, 1, 10));
            up->timeout();
            up->slotGetMore(60);
            const int id = up->getFirstWaitingID();
            if (id > 0)
                up->changeMsgState(id, i % 3 ? 3 : 4);
            up->changeFarmStateToState(1, 3, 1);
        }
    };
    jobs << [orders]() {  // order progress reads the store and the upload window
        for (int i = 0; i < 40; ++i) {
            orders->getUploadProgress(QStringLiteral("T1"));
            orders->getUploadedSize(QStringLiteral("T1"));
            orders->getOrderUploadState(QStringLiteral("T1"));
        }
    };
    jobs << [&tables]() {  // reconnections
        for (int i = 0; i < 20; ++i)
            tables.resetUnfinishedTransfers();
    };
    QVERIFY(runThreads(jobs, 60000));
    Probe p(db.fileName());
    QCOMPARE(p.count(QStringLiteral("select count(*) from uploadfile")), 40);
    QCOMPARE(p.count(QStringLiteral("select count(*) from downloadfile")), 40);
}

void tst_Threads::databaseThreadOwnsEverything()
{
    TempEnv env;
    CreateDataBaseThread thread;
    QSignalSpy ready(&thread, &CreateDataBaseThread::signalGetDataBase);
    QCOMPARE(ready.count(), 0);
    thread.start();
    // Both signals come from the database thread: poll the counts, a wait could start too late.
    QTRY_VERIFY_WITH_TIMEOUT(ready.count() >= 1, 20000);
    QCOMPARE(ready.count(), 1);
    auto *db = ready.first().at(0).value<DataBase *>();
    auto *tables = ready.first().at(1).value<TablesProcess *>();
    QVERIFY(db && tables);
    QCOMPARE(tables->getDataBase(), db);
    QCOMPARE(db->thread(), &thread);
    QCOMPARE(tables->thread(), &thread);
    QCOMPARE(tables->m_pFileUploadTable->thread(), &thread);
    QCOMPARE(tables->m_pTransCompleteTable->thread(), &thread);
    QCOMPARE(tables->m_pFileDownloadTable->thread(), &thread);
    QCOMPARE(db->fileName(), env.dataHome() + QStringLiteral("/Korvane/qd4_2.db"));

    // Called from this thread, the store works on a connection of this thread.
    QVERIFY(db->saveDownloadFileInfo(makeDownload(QStringLiteral("u"), QStringLiteral("/d/a"), 1, 0)));
    // A login loads the queue through the database thread (a queued page request).
    RecvLogin_c login;
    login.nickname = QStringLiteral("u");
    QSignalSpy added(tables->m_pFileDownloadTable, &FileDownloadTable::recvNewData);
    tables->setLoginUser(login);
    QTRY_VERIFY_WITH_TIMEOUT(added.count() >= 1, 20000);
    QCOMPARE(tables->m_pFileDownloadTable->getMsgList().size(), 1);
    QCOMPARE(ready.count(), 1);

    thread.quit();
    QVERIFY(thread.wait(5000));
}

QTEST_GUILESS_MAIN(tst_Threads)
#include "tst_Threads.moc"
