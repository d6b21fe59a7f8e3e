// The progress window over a real run against the local farm server (programs recorded).

#include "MainWindow.h"
#include "QtUpdateNetwork.h"
#include "Screenshots.h"
#include "UpdateFixture.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

namespace {

UpdatePortsFactory recordedPorts(std::shared_ptr<QList<RecordingSystem::Call>> *calls, bool realRuns = false)
{
    auto shared = std::make_shared<QList<RecordingSystem::Call>>();
    *calls = shared;
    return [shared, realRuns](const UpdateConfig &config) {
        UpdatePorts ports;
        ports.network = std::make_unique<QtUpdateNetwork>(config.transferTimeoutMs);
        auto system = std::make_unique<RecordingSystem>();
        system->calls = shared;
        system->realRuns = realRuns;
        ports.system = std::move(system);
        return ports;
    };
}

QString text(MainWindow &w, const char *name)
{
    return w.findChild<QLabel *>(QString::fromLatin1(name))->text();
}

void screenshot(QWidget *w, const QString &name)
{
    QVERIFY(keepScreenshot(w, name + QStringLiteral(".png")));
}

} // namespace

class tst_UpdaterWindow : public QObject
{
    Q_OBJECT

private slots:
    void form();
    void successClosesByItself();
    void failureShowsTheCode_data();
    void failureShowsTheCode();
    void failedInstallStepShowsItsCode_data();
    void failedInstallStepShowsItsCode();
    void closeIsIgnoredWhileRunning();
};

void tst_UpdaterWindow::form()
{
    UpdateFixture fx;
    fx.site().setSilent(UpdateSite::listPath());
    std::shared_ptr<QList<RecordingSystem::Call>> calls;
    MainWindow w(fx.config(), recordedPorts(&calls));
    QCOMPARE(w.windowTitle(), QStringLiteral("更新"));
    QCOMPARE(w.size(), QSize(493, 127));
    QCOMPARE(text(w, "label"), QStringLiteral("已下载："));
    auto *bar = w.findChild<QProgressBar *>(QStringLiteral("progressBar"));
    QCOMPARE(bar->value(), 0);
    QCOMPARE(bar->alignment(), Qt::AlignCenter);
    QVERIFY(w.styleSheet().contains(QLatin1String("rgb(60, 140, 220)")));
}

void tst_UpdaterWindow::successClosesByItself()
{
    UpdateFixture fx;
    fx.release(QStringLiteral("files/a"), "1");
    fx.release(QStringLiteral("files/b"), "2");
    fx.release(QStringLiteral("files/c"), "3");
    fx.site().setSilent(QStringLiteral("files//c"));
    UpdateConfig config = fx.config();
    config.transferTimeoutMs = 60000;
    std::shared_ptr<QList<RecordingSystem::Call>> calls;
    {
        // A run held at its third file: what the window shows meanwhile.
        MainWindow w(config, recordedPorts(&calls));
        w.show();
        QTRY_COMPARE_WITH_TIMEOUT(text(w, "labelFileNumber"), QStringLiteral("2/3"), 10000);
        QCOMPARE(text(w, "labelStatus"), QStringLiteral("正在下载更新包..."));
        QCOMPARE(w.findChild<QProgressBar *>(QStringLiteral("progressBar"))->value(), 66);
        screenshot(&w, QStringLiteral("updater-progress"));
    }
    fx.site().clearFaults();
    MainWindow w(fx.config(), recordedPorts(&calls));
    w.show();
    QTRY_VERIFY_WITH_TIMEOUT(!w.isVisible(), 10000);
    QCOMPARE(text(w, "labelFileNumber"), QStringLiteral("3/3"));
    QCOMPARE(w.findChild<QProgressBar *>(QStringLiteral("progressBar"))->value(), 100);
    QVERIFY(!w.findChild<QMessageBox *>());
    QCOMPARE(calls->size(), 1);
    QVERIFY(calls->first().detached);
}

void tst_UpdaterWindow::failureShowsTheCode_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("text");
    QTest::newRow("404") << "404" << QStringLiteral("更新失败：203");
    QTest::newRow("wrong bytes") << "wrong" << QStringLiteral("更新失败：1000");
}

void tst_UpdaterWindow::failureShowsTheCode()
{
    QFETCH(QString, fault);
    QFETCH(QString, text);
    UpdateFixture fx;
    fx.installed(QStringLiteral("bin/a.dll"), "old");
    fx.release(QStringLiteral("files/bin/a.dll"), "new");
    if (fault == QLatin1String("404"))
        fx.site().setStatus(UpdateSite::listPath(), 404);
    else
        fx.site().setWrongBytes(QStringLiteral("files//bin/a.dll"));
    const QMap<QString, QByteArray> before = fx.snapshot();
    std::shared_ptr<QList<RecordingSystem::Call>> calls;
    MainWindow w(fx.config(), recordedPorts(&calls));
    w.show();
    QMessageBox *box = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((box = w.findChild<QMessageBox *>()) && box->isVisible(), 10000);
    QCOMPARE(box->text(), text);
    QCOMPARE(box->windowTitle(), QStringLiteral("错误"));
    QCOMPARE(box->icon(), QMessageBox::Critical);
    QCOMPARE(box->buttons().size(), 1);
    QCOMPARE(box->buttons().first()->text(), QStringLiteral("确定"));
    screenshot(box, QStringLiteral("updater-failure-") + fault);
    QVERIFY(w.isVisible());
    box->buttons().first()->click();
    QTRY_VERIFY_WITH_TIMEOUT(!w.isVisible(), 20000);
    QVERIFY(calls->isEmpty());
    QCOMPARE(fx.snapshot(), before);
}

void tst_UpdaterWindow::failedInstallStepShowsItsCode_data()
{
    QTest::addColumn<QByteArray>("reg");
    QTest::addColumn<QByteArray>("bat");
    QTest::addColumn<QStringList>("ran"); // the install steps started, in order
    const QByteArray goodReg = "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\SOFTWARE\\Halvorn\\ZUDuvizi\\Settings]\r\n"
                               "\"Imported\"=\"yes\"\r\n";
    QTest::newRow("registry file the importer refuses") << QByteArray("not a registry file\r\n") << QByteArray("echo ran > ran.txt\n")
                                                        << QStringList{QStringLiteral("k.reg")};
    QTest::newRow("batch file exits 1") << goodReg << QByteArray("exit 1\n")
                                        << QStringList{QStringLiteral("k.reg"), QStringLiteral("b.bat")};
    QTest::newRow("batch file killed") << goodReg << QByteArray("kill -9 $$\n")
                                       << QStringList{QStringLiteral("k.reg"), QStringLiteral("b.bat")};
}

void tst_UpdaterWindow::failedInstallStepShowsItsCode()
{
    QFETCH(QByteArray, reg);
    QFETCH(QByteArray, bat);
    QFETCH(QStringList, ran);
    UpdateFixture fx;
    QVERIFY(QFile::copy(QString::fromLocal8Bit(qgetenv("KORVANE_TEST_BIN")) + QStringLiteral("/regimport"),
                        fx.installDir() + QStringLiteral("/regimport")));
    fx.release(QStringLiteral("regs/k.reg"), reg);
    fx.release(QStringLiteral("bats/b.bat"), bat);
    std::shared_ptr<QList<RecordingSystem::Call>> calls;
    MainWindow w(fx.config(), recordedPorts(&calls, true));
    w.show();
    QMessageBox *box = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((box = w.findChild<QMessageBox *>()) && box->isVisible(), 10000);
    QCOMPARE(box->text(), QStringLiteral("更新失败：1005"));
    QStringList started;
    for (const RecordingSystem::Call &call : qAsConst(*calls)) {
        QVERIFY2(!call.detached, "the client is not started after a failed step");
        started << QFileInfo(call.arguments.value(0)).fileName();
    }
    QCOMPARE(started, ran);
    QVERIFY(!QFile::exists(fx.installDir() + QStringLiteral("/ran.txt"))); // nothing runs after the failure
    QVERIFY(!fx.logLines().filter(QStringLiteral("install step failed:")).isEmpty());
    screenshot(box, QStringLiteral("updater-failure-step"));
    box->buttons().first()->click();
    QTRY_VERIFY_WITH_TIMEOUT(!w.isVisible(), 20000);
    QVERIFY(calls->size() == ran.size());
}

void tst_UpdaterWindow::closeIsIgnoredWhileRunning()
{
    UpdateFixture fx;
    fx.site().setSilent(UpdateSite::listPath());
    UpdateConfig config = fx.config();
    config.transferTimeoutMs = 60000;
    std::shared_ptr<QList<RecordingSystem::Call>> calls;
    MainWindow w(config, recordedPorts(&calls));
    w.show();
    QTRY_COMPARE_WITH_TIMEOUT(fx.http().requests().size(), 1, 10000);
    QVERIFY(!w.close());
    QVERIFY(w.isVisible());
    // Leaving the test destroys the window: its thread is stopped and waited for first.
}

QTEST_MAIN(tst_UpdaterWindow)
#include "tst_UpdaterWindow.moc"
