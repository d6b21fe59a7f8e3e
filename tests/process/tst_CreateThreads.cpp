// The builder and dispatcher threads: each kind creates its one object inside its own thread and
// announces it once, through its own signal only.

#include "CreateRecvThread.h"
#include "CreateSendThread.h"
#include "RecvProcess.h"
#include "RecvProcess_FileDownload.h"
#include "RecvProcess_FileUpload.h"
#include "RecvProcess_WebDisk.h"
#include "SendProcess.h"
#include "SendProcess_FileDownload.h"
#include "SendProcess_FileUpload.h"
#include "SendProcess_WebDisk.h"
#include "TablesProcess.h"
#include "TempEnv.h"

#include <QSignalSpy>
#include <QTest>

class tst_CreateThreads : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sendKinds_data() { kinds_data(); }
    void sendKinds();
    void recvKinds_data() { kinds_data(); }
    void recvKinds();

private:
    void kinds_data();

private:
    TempEnv m_env;
    TablesProcess *m_tables = nullptr;
};

void tst_CreateThreads::initTestCase()
{
    m_tables = new TablesProcess;
}

void tst_CreateThreads::kinds_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("announcing");   // index of the one signal that fires, -1 for none
    QTest::newRow("business") << 0 << 0;
    QTest::newRow("upload") << 1 << 1;
    QTest::newRow("download") << 2 << 2;
    QTest::newRow("web disk") << 3 << 3;
    QTest::newRow("unknown kind") << 7 << -1;
}

template<typename Thread, typename S0, typename S1, typename S2, typename S3>
static void checkKind(Thread &thread, int announcing, S0 s0, S1 s1, S2 s2, S3 s3)
{
    QSignalSpy spies[4] = {QSignalSpy(&thread, s0), QSignalSpy(&thread, s1), QSignalSpy(&thread, s2),
                           QSignalSpy(&thread, s3)};
    QSignalSpy started(&thread, &QThread::started);
    thread.start();
    if (announcing >= 0) {
        // Emitted on the new thread, so poll the count rather than wait for a later emission.
        QTRY_VERIFY_WITH_TIMEOUT(spies[announcing].count() >= 1, 20000);
        // The announced object belongs to the new thread.
        QObject *object = qvariant_cast<QObject *>(spies[announcing].first().at(0));
        if (object)
            QCOMPARE(object->thread(), static_cast<QThread *>(&thread));
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(started.count(), 1, 20000);
        QTest::qWait(50);
    }
    QVERIFY(thread.isRunning());   // the event loop runs until told to quit
    thread.quit();
    QVERIFY(thread.wait(5000));
    for (int i = 0; i < 4; ++i)
        QCOMPARE(spies[i].count(), i == announcing ? 1 : 0);
}

void tst_CreateThreads::sendKinds()
{
    QFETCH(int, kind);
    QFETCH(int, announcing);
    CreateSendThread thread(m_tables, kind);
    checkKind(thread, announcing, &CreateSendThread::signalGetSendProcess, &CreateSendThread::signalGetSendProcess_FileUpload,
              &CreateSendThread::signalGetSendProcess_FileDownload, &CreateSendThread::signalGetSendProcess_WebDisk);
}

void tst_CreateThreads::recvKinds()
{
    QFETCH(int, kind);
    QFETCH(int, announcing);
    CreateRecvThread thread(m_tables, kind);
    checkKind(thread, announcing, &CreateRecvThread::signalGetRecvProcess, &CreateRecvThread::signalGetRecvProcess_FileUpload,
              &CreateRecvThread::signalGetRecvProcess_FileDownload, &CreateRecvThread::signalGetRecvProcess_WebDisk);
}

QTEST_MAIN(tst_CreateThreads)
#include "tst_CreateThreads.moc"
