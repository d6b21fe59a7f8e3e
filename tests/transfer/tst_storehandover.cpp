// The table models outlive any store they are given: withdrawn, replaced or deleted, a store is
// never touched again, by the models' own timers or by other threads calling them.

#include "DataBase.h"
#include "FileDownloadTable.h"
#include "FileUploadTable.h"
#include "LoginRecords.h"
#include "OrderTable.h"
#include "TablesProcess.h"
#include "TempEnv.h"
#include "TransferRecords.h"

#include <QAtomicInt>
#include <QThread>
#include <QtTest>

#include <memory>

class TestStoreHandover : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void withdrawnStoreIsLeftAlone_data();
    void withdrawnStoreIsLeftAlone();
    void replacedStoreFeedsTheQueue();
    void handOverWhileOtherThreadsRead();

private:
    std::unique_ptr<DataBase> newStore(const QString &name)
    {
        return std::make_unique<DataBase>(m_env->root() + QLatin1Char('/') + name);
    }
    static FileUploadMsg_c row(qint64 uploadFileId)
    {
        FileUploadMsg_c msg;
        msg.username = QStringLiteral("alice");
        msg.status = 1;
        msg.filename = QStringLiteral("f%1.max").arg(uploadFileId);
        msg.uploadpath = QStringLiteral("/input/") + msg.filename;
        msg.localpath = QStringLiteral("/nowhere/") + msg.filename;
        msg.projectnum = QStringLiteral("P1");
        msg.numtype = 1;
        msg.filesize = 10;
        msg.uploadFileId = uploadFileId;
        msg.farmId = 3;
        return msg;
    }
    // Drives the models' periodic work the way their timers would, at once.
    void tick()
    {
        for (int i = 0; i < 3; ++i) {
            m_tables->getFileUploadTable()->timeout();
            m_tables->getFileDownloadTable()->timeout();
        }
        QCoreApplication::processEvents();
    }

    std::unique_ptr<TempEnv> m_env;
    std::unique_ptr<TablesProcess> m_tables;
};

void TestStoreHandover::init()
{
    registerTransferRecordMetaTypes();
    m_env = std::make_unique<TempEnv>();
    m_tables = std::make_unique<TablesProcess>();
    RecvLogin_c login;
    login.nickname = QStringLiteral("alice");
    m_tables->setLoginUser(login);
}

void TestStoreHandover::cleanup()
{
    m_tables->setDataBase(nullptr);
    m_tables.release();   // the table models live for the whole process
    m_env.reset();
}

void TestStoreHandover::withdrawnStoreIsLeftAlone_data()
{
    QTest::addColumn<bool>("withdrawFirst");
    QTest::newRow("withdrawn, then deleted") << true;
    QTest::newRow("deleted while still handed over") << false;
}

void TestStoreHandover::withdrawnStoreIsLeftAlone()
{
    QFETCH(bool, withdrawFirst);
    auto store = newStore(QStringLiteral("a.db"));
    m_tables->setDataBase(store.get());
    FileUploadTable *uploads = m_tables->getFileUploadTable();
    uploads->addMsg(row(1));   // the next tick wants a refill from the store
    if (withdrawFirst)
        m_tables->setDataBase(nullptr);
    store.reset();

    // Every road into the store, with none there: empty answers, no crash.
    tick();
    m_tables->readDownloadFileFromDataBase(QStringLiteral("alice"), 30, 0);
    m_tables->readTransCompleteFromDataBase(QStringLiteral("alice"), 30, 0);
    QVERIFY(uploads->getNoHashMsgFromDataBase().filename.isEmpty());
    QVERIFY(uploads->getMsgByUploadFildIdFromDataBase(1, 1, 3).filename.isEmpty());
    QVERIFY(!uploads->isAllFileUploaded(QStringLiteral("O1")));
    QVERIFY(!m_tables->getFileDownloadTable()->existsInDataBase(1, 0, 3));
    QCOMPARE(m_tables->getOrderTable()->getUploadProgress(QStringLiteral("O1")), 0);
    QVERIFY(uploads->getMsgList().isEmpty());
}

void TestStoreHandover::replacedStoreFeedsTheQueue()
{
    auto first = newStore(QStringLiteral("a.db"));
    m_tables->setDataBase(first.get());
    FileUploadTable *uploads = m_tables->getFileUploadTable();
    uploads->addMsg(row(1));
    m_tables->setDataBase(nullptr);
    first.reset();

    auto second = newStore(QStringLiteral("b.db"));
    m_tables->setDataBase(second.get());
    uploads->addMsg(row(2));
    tick();
    const QList<FileUploadMsg_c> queue = uploads->getMsgList();
    QCOMPARE(queue.size(), 1);
    QCOMPARE(queue.first().uploadFileId, qint64(2));
    QCOMPARE(uploads->getMsgByUploadFildIdFromDataBase(2, 1, 3).filename, QStringLiteral("f2.max"));
}

void TestStoreHandover::handOverWhileOtherThreadsRead()
{
    // Readers on their own threads go on calling the models while the store is withdrawn and
    // deleted under them, again and again.
    FileUploadTable *uploads = m_tables->getFileUploadTable();
    FileDownloadTable *downloads = m_tables->getFileDownloadTable();
    auto store = newStore(QStringLiteral("s0.db"));
    m_tables->setDataBase(store.get());
    QAtomicInt stop(0);
    QAtomicInt calls(0);
    QList<QThread *> readers;
    for (int i = 0; i < 3; ++i) {
        QThread *t = QThread::create([&] {
            while (!stop.loadAcquire()) {
                uploads->getNoHashMsgFromDataBase();
                uploads->getMsgByUploadFildIdFromDataBase(1, 1, 3);
                downloads->existsInDataBase(1, 0, 3);
                calls.fetchAndAddRelaxed(1);
            }
        });
        t->setObjectName(QStringLiteral("store-reader-%1").arg(i));
        readers.append(t);
        t->start();
    }
    for (int round = 1; round <= 8; ++round) {
        const int before = calls.loadRelaxed();
        QTRY_VERIFY_WITH_TIMEOUT(calls.loadRelaxed() > before + 3, 20000);
        m_tables->setDataBase(nullptr);
        store.reset();
        store = newStore(QStringLiteral("s%1.db").arg(round));
        m_tables->setDataBase(store.get());
    }
    stop.storeRelease(1);
    for (QThread *t : qAsConst(readers)) {
        QVERIFY(t->wait(5000));
        delete t;
    }
    m_tables->setDataBase(nullptr);
}

QTEST_GUILESS_MAIN(TestStoreHandover)
#include "tst_storehandover.moc"
