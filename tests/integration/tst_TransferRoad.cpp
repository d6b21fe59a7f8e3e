// The transfer lists of the logged-in main window against the complete local farm, as the user
// sees them: a queued upload and a queued download show their progress and speed, pause and go
// on from their row buttons, and move to the completed list when done; removed rows go.
// The farm paces its transfers so that each lasts a few seconds.

#include "FileDownloadTable.h"
#include "FileHandlers.h"
#include "FileUploadTable.h"
#include "FormDownloading.h"
#include "FormTransferComplete.h"
#include "FormUploading.h"
#include "LoginDlg.h"
#include "LoginProcess.h"
#include "LoginTable.h"
#include "MainWindow.h"
#include "Protocol.h"
#include "StackRig.h"
#include "TablesProcess.h"
#include "TransferTableView.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using stackrig::kFarm;
using stackrig::pattern;

// What a list row showed while it was watched.
struct Watch
{
    int maxPercent = 0;
    bool midway = false;     // a progress strictly between 0 and 100
    bool speed = false;      // a speed other than "0B/s"
    void sample(const QAbstractItemModel *model, int row, int progressColumn, int speedColumn)
    {
        if (row < 0 || row >= model->rowCount())
            return;
        const int percent = model->index(row, progressColumn).data().toInt();
        maxPercent = qMax(maxPercent, percent);
        midway = midway || (percent > 0 && percent < 100);
        const QString s = model->index(row, speedColumn).data().toString();
        speed = speed || (!s.isEmpty() && s != QStringLiteral("0B/s"));
    }
};

QPushButton *stripButton(TransferTableView *table, int row, const char *name)
{
    QWidget *strip = table->strip(row);
    return strip ? strip->findChild<QPushButton *>(QLatin1String(name)) : nullptr;
}

bool clickWhenShown(TransferTableView *table, int row, const char *name)
{
    QPushButton *b = stripButton(table, row, name);
    if (!b || b->isHidden() || !b->isEnabled())
        return false;
    b->click();
    return true;
}

int rowWithState(const QAbstractItemModel *model, int stateColumn, const QString &text)
{
    for (int r = 0; r < model->rowCount(); ++r) {
        if (model->index(r, stateColumn).data().toString() == text)
            return r;
    }
    return -1;
}

} // namespace

class tst_TransferRoad : public QObject
{
    Q_OBJECT

private slots:
    void queuedTransfersShowProgressAndFinish();
    void removedFromTheirRowButtons();

private:
    struct Rig : stackrig::LocalFarm
    {
        QTemporaryDir local;

        bool offer(qint64 fileId, const QByteArray &content)
        {
            const QString path = serverFiles.path() + QStringLiteral("/offer/") + QString::number(fileId);
            if (!writeTestFile(path, content))
                return false;
            store->addDownloadFile(fileId, path);
            return true;
        }
    };

    struct Lists
    {
        FormUploading *up = nullptr;
        FormDownloading *down = nullptr;
        FormTransferComplete *done = nullptr;
    };

    static void loginAsDemo(LoginDlg &dlg, Lists *lists)
    {
        stackrig::loginAsDemo(dlg);
        if (QTest::currentTestFailed())
            return;
        lists->up = dlg.mainWindow()->findChild<FormUploading *>(QStringLiteral("uploadingPage"));
        lists->down = dlg.mainWindow()->findChild<FormDownloading *>(QStringLiteral("downloadingPage"));
        lists->done = dlg.mainWindow()->findChild<FormTransferComplete *>(QStringLiteral("transferCompletePage"));
        QVERIFY(lists->up && lists->down && lists->done);
    }
};

void tst_TransferRoad::queuedTransfersShowProgressAndFinish()
{
    if (QStandardPaths::findExecutable(QStringLiteral("7za")).isEmpty())
        QFAIL("7za is not installed: the local farm checks the archives it receives with it");
    Rig rig;
    QVERIFY(rig.store);
    rig.store->setPace(150);
    rig.store->setDataChunkSize(64 * 1024);
    // Larger than what the loopback socket buffers hold between the client and the paced farm:
    // the client's progress counts what it has sent.
    const QByteArray upContent = pattern(32 * 1024 * 1024);
    const QByteArray downContent = pattern(40 * 64 * 1024 + 5);
    const QString upLocal = rig.local.path() + QStringLiteral("/scenes/shot1.max");
    const QString downLocal = rig.local.path() + QStringLiteral("/results/job1/frame0001.exr");
    QVERIFY(writeTestFile(upLocal, upContent));
    QVERIFY(rig.offer(78, downContent));

    LoginDlg dlg;
    Lists lists;
    loginAsDemo(dlg, &lists);
    if (QTest::currentTestFailed())
        return;
    dlg.mainWindow()->resize(1200, 800);
    // The upload is queued once the download's buttons were tried: on a loaded machine it could
    // otherwise be over before the test looks at it.
    dlg.tablesProcess()->getFileDownloadTable()->addMsg(stackrig::queuedDownload(dlg, 78, downLocal, downContent.size()));

    // Each list shows its row through its controller.
    QTRY_COMPARE_WITH_TIMEOUT(lists.down->model()->rowCount(), 1, 20000);
    QVERIFY(lists.down->showsTable());

    // The download: progress and speed, then pause and go on from the row's buttons.
    Watch down;
    QTRY_VERIFY_WITH_TIMEOUT((down.sample(lists.down->model(), 0, DownloadRowTraits::ColProgress, DownloadRowTraits::ColSpeed),
                              down.midway && down.speed),
                             30000);
    QVERIFY(clickWhenShown(lists.down->table(), 0, "m_pushButtonPause"));
    QTRY_COMPARE_WITH_TIMEOUT(lists.down->model()->index(0, DownloadRowTraits::ColState).data().toString(), QStringLiteral("下载暂停"), 10000);
    QCOMPARE(lists.down->model()->index(0, DownloadRowTraits::ColSpeed).data().toString(), QStringLiteral("0B/s"));
    QTRY_VERIFY_WITH_TIMEOUT(clickWhenShown(lists.down->table(), 0, "m_pushButtonRun"), 20000);

    // The upload: the same.
    dlg.tablesProcess()->getFileUploadTable()->addMsg(stackrig::projectUpload(dlg, upLocal, upContent.size(), 9101, QStringLiteral("P7")));
    QTRY_COMPARE_WITH_TIMEOUT(lists.up->model()->rowCount(), 1, 20000);
    QVERIFY(lists.up->showsTable());
    Watch up;
    QTRY_VERIFY_WITH_TIMEOUT((up.sample(lists.up->model(), 0, UploadRowTraits::ColProgress, UploadRowTraits::ColSpeed),
                              up.midway && up.speed),
                             30000);
    QVERIFY(clickWhenShown(lists.up->table(), 0, "m_pushButtonPause"));
    QTRY_COMPARE_WITH_TIMEOUT(lists.up->model()->index(0, UploadRowTraits::ColState).data().toString(), QStringLiteral("暂停上传"), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(clickWhenShown(lists.up->table(), 0, "m_pushButtonRun"), 20000);

    // Both finish, leave their lists and stand at the top of the completed list. (A stalled
    // transfer fails here, well within the test's time limit.)
    QTRY_COMPARE_WITH_TIMEOUT(lists.down->model()->rowCount(), 0, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(lists.up->model()->rowCount(), 0, 45000);
    QVERIFY(!lists.up->showsTable());
    QVERIFY(!lists.down->showsTable());
    QTRY_COMPARE_WITH_TIMEOUT(lists.done->model()->rowCount(), 2, 10000);
    QVERIFY(rowWithState(lists.done->model(), CompleteRowTraits::ColState, QStringLiteral("上传完成")) >= 0);
    QVERIFY(rowWithState(lists.done->model(), CompleteRowTraits::ColState, QStringLiteral("下载完成")) >= 0);
    QFile got(downLocal);
    QVERIFY(got.open(QIODevice::ReadOnly));
    QCOMPARE(got.readAll(), downContent);
    QCOMPARE(rig.store->checkState(9101, 1), int(proto::state::kCheckPassedOffline));
    QCOMPARE(dlg.loginProcess()->wiringFailures(), 0);
    stackrig::shutDown(dlg);
}

void tst_TransferRoad::removedFromTheirRowButtons()
{
    Rig rig;
    QVERIFY(rig.store);
    rig.store->setPace(300);
    rig.store->setDataChunkSize(16 * 1024);
    const QByteArray upContent = pattern(16 * 1024 * 1024);
    const QByteArray downContent = pattern(200 * 16 * 1024);
    const QString upLocal = rig.local.path() + QStringLiteral("/scenes/long.max");
    const QString downLocal = rig.local.path() + QStringLiteral("/results/job2/long.exr");
    QVERIFY(writeTestFile(upLocal, upContent));
    QVERIFY(rig.offer(79, downContent));

    LoginDlg dlg;
    Lists lists;
    loginAsDemo(dlg, &lists);
    if (QTest::currentTestFailed())
        return;
    dlg.tablesProcess()->getFileUploadTable()->addMsg(stackrig::projectUpload(dlg, upLocal, upContent.size(), 9102, QStringLiteral("P7")));
    dlg.tablesProcess()->getFileDownloadTable()->addMsg(stackrig::queuedDownload(dlg, 79, downLocal, downContent.size()));
    QTRY_COMPARE_WITH_TIMEOUT(lists.up->model()->rowCount(), 1, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(lists.down->model()->rowCount(), 1, 20000);

    // A download under way is stopped, then deleted.
    QTRY_COMPARE_WITH_TIMEOUT(lists.down->model()->index(0, DownloadRowTraits::ColState).data().toString(), QStringLiteral("正在下载"), 20000);
    QVERIFY(clickWhenShown(lists.down->table(), 0, "m_pushButtonCancel"));
    QTRY_COMPARE_WITH_TIMEOUT(lists.down->model()->rowCount(), 0, 10000);
    QVERIFY(!dlg.tablesProcess()->getFileDownloadTable()->existsInDataBase(79, 0, kFarm));

    // An upload goes once the file server confirmed its cancellation.
    QTRY_COMPARE_WITH_TIMEOUT(lists.up->model()->index(0, UploadRowTraits::ColState).data().toString(), QStringLiteral("正在上传"), 60000);
    QVERIFY(clickWhenShown(lists.up->table(), 0, "m_pushButtonCancel"));
    QTRY_COMPARE_WITH_TIMEOUT(lists.up->model()->rowCount(), 0, 20000);
    QCOMPARE(rig.store->cancelledUploads(), (QList<QPair<qint64, int>>{qMakePair(qint64(9102), 1)}));
    QCOMPARE(lists.done->model()->rowCount(), 0);
    stackrig::shutDown(dlg);
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    tst_TransferRoad tc;
    return QTest::qExec(&tc, stackrig::withoutWarningLimit(app.arguments()));
}
#include "tst_TransferRoad.moc"
