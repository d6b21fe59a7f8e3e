// The client's one-piece-of-work threads (the workbook import, the folder scan) deleted while
// their work is stuck: one stop bound, then the process ends (logged), never a second wait.

#include "ChildRun.h"
#include "GetFilesFromFolderThread.h"
#include "HeldThread.h"
#include "MayaJobImportThread.h"

#include <QtTest>

namespace {

constexpr char kChildVariable[] = "JOBTHREADS_HELD_CHILD";

// In a child process: the named thread, held at its start past a short bound, is deleted.
int runHeldChild(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    WorkerThreadBase::setStopBoundMsForTests(100);
    const QString name = QString::fromLatin1(qgetenv(kChildVariable));
    HeldThread held(name);
    JobThread *thread = nullptr;
    if (name == QLatin1String("workbook-import"))
        thread = new MayaJobImportThread(QStringLiteral("/nowhere/book.xlsx"));
    else
        thread = new GetFilesFromFolderThread(QStringLiteral("/nowhere"), QStringLiteral("P1/input"), QStringLiteral("P1"));
    thread->start();
    if (!held.waitHeld())
        return 2;
    delete thread;
    return 0;   // not reached when the destructor keeps its bound
}

} // namespace

class tst_JobThreads : public QObject
{
    Q_OBJECT

private slots:
    void deletedPastItsBoundEndsAfterOneBound_data();
    void deletedPastItsBoundEndsAfterOneBound();
};

void tst_JobThreads::deletedPastItsBoundEndsAfterOneBound_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("workbook import") << QStringLiteral("workbook-import");
    QTest::newRow("folder scan") << QStringLiteral("folder-scan");
}

// The derived destructor's stop is the one bound: past it the process ends, and the base's own
// stop finds nothing left to wait for.
void tst_JobThreads::deletedPastItsBoundEndsAfterOneBound()
{
    QFETCH(QString, name);
    const ChildEnd_c end = runThisProgramWith(kChildVariable, name);
    QVERIFY2(end.ended, "the held thread's destructor did not end");
    QCOMPARE(end.status, QProcess::NormalExit);
    QCOMPARE(end.code, 1);
    QCOMPARE(end.err.count(QStringLiteral("线程未能按时结束：") + name), 1);
    QCOMPARE(end.err.count(QStringLiteral("线程仍在运行，进程结束：") + name), 1);
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet(kChildVariable))
        return runHeldChild(argc, argv);
    QCoreApplication app(argc, argv);
    tst_JobThreads test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_JobThreads.moc"
