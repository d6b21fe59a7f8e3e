// The main window's Maya job window: built for a commit from a Maya project's disk, fed with the
// project's batches, its commit handed to the request builder, disposed of after the commit or
// Cancel, and kept open with its import while the client is disconnected.

#include "Dialog.h"
#include "FormCreateMayaProjectJob.h"
#include "HeldThread.h"
#include "LogRecorder.h"
#include "MainWindow.h"
#include "MayaJobImportThread.h"
#include "ModalAnswer.h"
#include "ProjectMode.h"
#include "TablesProcess.h"
#include "TempEnv.h"

#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTextBrowser>
#include <QtTest>

#include <memory>

namespace {

RecvProjectList_c mayaProject()
{
    RecvProjectList_c p;
    p.PROJECT_SEQ_ID = QStringLiteral("XM9");
    p.PROJECT_NAME = QStringLiteral("海底世界");
    p.RENDER_TYPE = 1;
    p.STATUS = 1;
    return p;
}

RecvProjectBatch_c batch(qint64 id, const QString &name)
{
    RecvProjectBatch_c b;
    b.id = id;
    b.name = name;
    return b;
}

struct Window
{
    Window()
    {
        w.setTablesProcess(&tables);
        w.setPluginPort(0);
        w.initView(nullptr, QStringLiteral("10001"), 5, 7, false);
    }
    FormCreateMayaProjectJob *page() const { return w.projectMode()->mayaJobWindow(); }
    Dialog *dialog() const { return page() ? qobject_cast<Dialog *>(page()->window()) : nullptr; }
    // The page, its batches given as the main window passes them on, a sheet imported.
    void openAndImport(const QList<qint64> &ids)
    {
        w.projectMode()->openMayaJobWindow(mayaProject(), ids, false);
        QVERIFY(page());
        emit w.projectMode()->signalSendProjectBatchData({batch(5, QStringLiteral("100")), batch(6, QStringLiteral("200"))}, true,
                                          QString(), QStringLiteral("XM9"));
        page()->setFileChooser([](QWidget *) { return QStringLiteral(KORVANE_WORKBOOKS "/two_scenes.xlsx"); });
        ModalAnswer answers({0});
        page()->on_m_pushButtonImportExcel_clicked();
        QTRY_VERIFY_WITH_TIMEOUT(!page()->isImporting(), 10000);   // read on a thread of its own
        QCOMPARE(page()->jobParams().size(), 2);
    }
    TempEnv env;
    TablesProcess tables;
    MainWindow w;
};

} // namespace

class tst_MayaJobCommits : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { logrecorder::install(); }
    void openingAsksForTheBatches();
    void aCommitIsSentAndTheWindowGoes();
    void oneSceneCommitsItsId();
    void cancelSendsNothing();
    void disconnectedKeepsTheWindowAndItsImport();
    void aNewCommitReplacesTheOpenWindow();
    void reopeningBesideAStuckReadGoesOn();
    void goingBesideAStuckReadLeavesItAtOnce_data();
    void goingBesideAStuckReadLeavesItAtOnce();
};

void tst_MayaJobCommits::openingAsksForTheBatches()
{
    Window win;
    QSignalSpy batches(win.w.projectMode(), &ProjectMode::signalQueryBatch);
    win.w.projectMode()->openMayaJobWindow(mayaProject(), {11, 22}, false);
    QCOMPARE(batches.size(), 1);
    QCOMPARE(batches.at(0).at(0).toString(), QStringLiteral("XM9"));
    QVERIFY(win.dialog());
    QCOMPARE(win.dialog()->getTitle(), QStringLiteral("Maya任务提交"));
    QVERIFY(win.dialog()->isVisible());
    QCOMPARE(win.page()->fileIdText(), QStringLiteral("11,22"));
    // The batch dialog opens for the page's project.
    QSignalSpy shown(win.page(), &FormCreateMayaProjectJob::signalShowBatchWindow);
    QTest::mouseClick(win.page()->findChild<QPushButton *>(QStringLiteral("m_pushButtonAddBatch")), Qt::LeftButton);
    QCOMPARE(shown.size(), 1);
}

void tst_MayaJobCommits::aCommitIsSentAndTheWindowGoes()
{
    Window win;
    win.openAndImport({11, 22, 33});
    QSignalSpy sent(win.w.projectMode(), &ProjectMode::signalSendBatchCommitNewMayaJob);
    QPointer<Dialog> dialog = win.dialog();
    QTest::mouseClick(win.page()->findChild<QPushButton *>(QStringLiteral("m_pushButtonOK")), Qt::LeftButton);
    QCOMPARE(sent.size(), 1);
    const QVariantList args = sent.at(0);
    QCOMPARE(args.at(0).toString(), QStringLiteral("XM9"));
    QCOMPARE(args.at(1).toString(), QStringLiteral("6"));
    QCOMPARE(args.at(2).toInt(), 0);
    QCOMPARE(args.at(3).toString(), QStringLiteral("2009"));
    QCOMPARE(args.at(4).toString(), QStringLiteral("11,22,33"));
    QCOMPARE(args.at(5).value<QList<CreateMayaJobParams_c>>().size(), 2);
    QCOMPARE(args.at(6).toString(), QStringLiteral("200"));
    QVERIFY(!win.page());
    QTRY_VERIFY_WITH_TIMEOUT(dialog.isNull(), 20000);
}

void tst_MayaJobCommits::oneSceneCommitsItsId()
{
    Window win;
    win.w.projectMode()->openMayaJobWindow(mayaProject(), {44}, true);
    QCOMPARE(win.page()->fileIdText(), QStringLiteral("44"));
    QSignalSpy sent(win.w.projectMode(), &ProjectMode::signalSendSingleCommitNewMayaJob);
    emit win.page()->signalCommitNewSingleMayaJob(QStringLiteral("XM9"), QStringLiteral("6"), 1, QStringLiteral("2012"),
                                                  QStringLiteral("l1"), true, QStringLiteral("1,2"), false, 44);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.at(0).at(8).toLongLong(), qint64(44));
    QVERIFY(!win.page());
}

void tst_MayaJobCommits::cancelSendsNothing()
{
    Window win;
    win.openAndImport({11});
    QSignalSpy sent(win.w.projectMode(), &ProjectMode::signalSendBatchCommitNewMayaJob);
    QPointer<Dialog> dialog = win.dialog();
    QTest::mouseClick(win.page()->findChild<QPushButton *>(QStringLiteral("m_pushButtonCancel")), Qt::LeftButton);
    QCOMPARE(sent.size(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(dialog.isNull(), 20000);
}

void tst_MayaJobCommits::disconnectedKeepsTheWindowAndItsImport()
{
    Window win;
    win.openAndImport({11, 22});
    win.w.setOfflineState();
    QSignalSpy sent(win.w.projectMode(), &ProjectMode::signalSendBatchCommitNewMayaJob);
    win.page()->on_m_pushButtonOK_clicked();
    // The offline message is shown without waiting, over the main window.
    auto *notice = win.w.findChild<Dialog *>(QStringLiteral("noticeDialog"));
    QVERIFY(notice);
    QTRY_VERIFY_WITH_TIMEOUT(notice->isVisible(), 20000);
    QCOMPARE(notice->findChild<QTextBrowser *>(QStringLiteral("textBrowser"))->toPlainText(),
             QStringLiteral("网络发生故障，现在处于离线状态，订单提交失败！"));
    QCOMPARE(sent.size(), 0);
    QVERIFY(win.page());
    QVERIFY(win.dialog()->isVisible());
    QCOMPARE(win.page()->jobParams().size(), 2);
    // Back online, the same window commits what it holds.
    win.w.setOnlineState();
    win.page()->on_m_pushButtonOK_clicked();
    QCOMPARE(sent.size(), 1);
}

void tst_MayaJobCommits::aNewCommitReplacesTheOpenWindow()
{
    Window win;
    win.w.projectMode()->openMayaJobWindow(mayaProject(), {1}, false);
    QPointer<Dialog> first = win.dialog();
    win.w.projectMode()->openMayaJobWindow(mayaProject(), {2, 3}, false);
    QTRY_VERIFY_WITH_TIMEOUT(first.isNull(), 20000);
    QCOMPARE(win.page()->fileIdText(), QStringLiteral("2,3"));
    // Only the open window takes the batch lists.
    emit win.w.projectMode()->signalSendProjectBatchData({batch(9, QStringLiteral("b9"))}, true, QString(), QStringLiteral("XM9"));
    QCOMPARE(win.page()->batchIds(), QList<qint64>{9});
}

// A workbook read stuck past its stop's bound (a stalled share) as the window is opened again: the
// old window goes, the read is logged and left running, not deleted and the client not ended, and
// the new window reads and commits; let go, the read ends and its thread goes by itself.
void tst_MayaJobCommits::reopeningBesideAStuckReadGoesOn()
{
    WorkerThreadBase::setStopBoundMsForTests(200);
    const auto boundBack = qScopeGuard([] { WorkerThreadBase::setStopBoundMsForTests(0); });
    logrecorder::clear();
    Window win;
    auto held = std::make_unique<HeldThread>(QStringLiteral("workbook-import"));
    win.w.projectMode()->openMayaJobWindow(mayaProject(), {1}, false);
    QPointer<Dialog> first = win.dialog();
    win.page()->setFileChooser([](QWidget *) { return QStringLiteral(KORVANE_WORKBOOKS "/two_scenes.xlsx"); });
    win.page()->on_m_pushButtonImportExcel_clicked();
    QVERIFY(win.page()->isImporting());
    QPointer<MayaJobImportThread> read = win.page()->findChild<MayaJobImportThread *>();
    QVERIFY(read);
    QVERIFY(held->waitHeld());

    win.w.projectMode()->openMayaJobWindow(mayaProject(), {2, 3}, false);
    QTRY_VERIFY_WITH_TIMEOUT(first.isNull(), 20000);
    QVERIFY(read && read->isRunning());
    QVERIFY(!read->parent());
    QCOMPARE(JobThread::leftRunning(), QStringList{QStringLiteral("workbook-import")});
    QCOMPARE(logrecorder::linesWith(QStringLiteral("线程仍在运行，不再等待：workbook-import")).size(), 1);

    // The session goes on: the new window reads its sheet and commits it.
    emit win.w.projectMode()->signalSendProjectBatchData({batch(5, QStringLiteral("100"))}, true, QString(), QStringLiteral("XM9"));
    win.page()->setFileChooser([](QWidget *) { return QStringLiteral(KORVANE_WORKBOOKS "/two_scenes.xlsx"); });
    {
        ModalAnswer answers({0});
        win.page()->on_m_pushButtonImportExcel_clicked();
        QTRY_VERIFY_WITH_TIMEOUT(!win.page()->isImporting(), 10000);
    }
    QCOMPARE(win.page()->jobParams().size(), 2);
    QSignalSpy sent(win.w.projectMode(), &ProjectMode::signalSendBatchCommitNewMayaJob);
    win.page()->on_m_pushButtonOK_clicked();
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.at(0).at(4).toString(), QStringLiteral("2,3"));

    held.reset();   // let go: the read ends and its thread goes
    QTRY_VERIFY_WITH_TIMEOUT(read.isNull(), 20000);
    QCOMPARE(JobThread::leftRunning(), QStringList());
}

void tst_MayaJobCommits::goingBesideAStuckReadLeavesItAtOnce_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("取消") << QStringLiteral("cancel");
    QTest::newRow("the title bar's close") << QStringLiteral("closeBtn");
    QTest::newRow("a new commit opens it again") << QStringLiteral("reopen");
}

// A window going while its workbook read is stuck (a stalled share) asks the read to stop and
// leaves it at once: it has gone while the read is still held, and nothing waited for the read (a
// wait would have run out its stop bound and logged so); the read is counted for the quit to name;
// let go, it ends and its thread goes by itself.
void tst_MayaJobCommits::goingBesideAStuckReadLeavesItAtOnce()
{
    QFETCH(QString, how);
    constexpr unsigned long kLongBoundMs = 10000;
    WorkerThreadBase::setStopBoundMsForTests(kLongBoundMs);
    const auto boundBack = qScopeGuard([] { WorkerThreadBase::setStopBoundMsForTests(0); });
    logrecorder::clear();
    Window win;
    auto held = std::make_unique<HeldThread>(QStringLiteral("workbook-import"));
    win.w.projectMode()->openMayaJobWindow(mayaProject(), {1}, false);
    QPointer<Dialog> dialog = win.dialog();
    win.page()->setFileChooser([](QWidget *) { return QStringLiteral(KORVANE_WORKBOOKS "/two_scenes.xlsx"); });
    win.page()->on_m_pushButtonImportExcel_clicked();
    QPointer<MayaJobImportThread> read = win.page()->findChild<MayaJobImportThread *>();
    QVERIFY(read);
    QVERIFY(held->waitHeld());

    if (how == QLatin1String("cancel"))
        QTest::mouseClick(win.page()->findChild<QPushButton *>(QStringLiteral("m_pushButtonCancel")), Qt::LeftButton);
    else if (how == QLatin1String("closeBtn"))
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("closeBtn")), Qt::LeftButton);
    else
        win.w.projectMode()->openMayaJobWindow(mayaProject(), {2}, false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(dialog.isNull());
    QVERIFY2(read && read->isRunning(), "the read is no longer held");
    QVERIFY2(logrecorder::linesWith(QStringLiteral("线程未能按时结束")).isEmpty(), "the window waited for its read");
    QVERIFY(read->isAbortRequested());
    QVERIFY(!read->parent());
    QCOMPARE(JobThread::leftRunning(), QStringList{QStringLiteral("workbook-import")});
    QCOMPARE(logrecorder::linesWith(QStringLiteral("线程仍在运行，不再等待：workbook-import")).size(), 1);

    held.reset();
    QTRY_VERIFY_WITH_TIMEOUT(read.isNull(), 20000);
    QCOMPARE(JobThread::leftRunning(), QStringList());
}

QTEST_MAIN(tst_MayaJobCommits)
#include "tst_MayaJobCommits.moc"
