// Every file and folder chooser of the client opens over the window that asked: that window is
// its parent and its transient parent on the desktop, the chooser is modal to it alone, and over a
// shell that bypasses the window manager it is kept on top (else it would open behind it).

#include "Dialog.h"
#include "FormChangeDownloadPath_LessDiskFreeSpace.h"
#include "FormCreateMayaProjectJob.h"
#include "FormMySettings.h"
#include "Screenshots.h"
#include "TempEnv.h"

#include <QApplication>
#include <QFileDialog>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <functional>

namespace {

struct Seen
{
    bool shown = false;
    QWidget *parent = nullptr;
    QWindow *transientParent = nullptr;
    Qt::WindowModality modality = Qt::NonModal;
    bool onTop = false;
};

// Presses button and looks at the chooser it opens, then cancels it.
Seen pressAndLook(QPushButton *button, const QString &shotName)
{
    Seen seen;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *picker = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!picker || seen.shown || !picker->isVisible())
            return;
        seen.shown = true;
        seen.parent = picker->parentWidget();
        seen.transientParent = picker->windowHandle() ? picker->windowHandle()->transientParent() : nullptr;
        seen.modality = picker->windowModality();
        seen.onTop = picker->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        if (!screenshotDir().isEmpty()) {
            QTest::qWait(300);
            QGuiApplication::primaryScreen()->grabWindow(0).save(screenshotDir() + QLatin1Char('/') + shotName);
        }
        picker->reject();
    });
    poll.start(10);
    // A chooser that never shows ends the wait instead of hanging the test.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] {
        if (auto *picker = qobject_cast<QFileDialog *>(QApplication::activeModalWidget()))
            picker->reject();
    });
    guard.start(10000);
    button->click();
    return seen;
}

} // namespace

class tst_Pickers : public QObject
{
    Q_OBJECT
private slots:
    void overTheAskingWindow_data();
    void overTheAskingWindow();
};

void tst_Pickers::overTheAskingWindow_data()
{
    QTest::addColumn<QString>("screen");
    QTest::newRow("settings") << QStringLiteral("settings");
    QTest::newRow("low disk space") << QStringLiteral("lowdisk");
    QTest::newRow("Maya job") << QStringLiteral("maya");
}

void tst_Pickers::overTheAskingWindow()
{
    QFETCH(QString, screen);
    TempEnv env;
    QWidget owner;
    owner.resize(1000, 700);
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    QWidget *page = nullptr;
    const char *buttonName = nullptr;
    if (screen == QLatin1String("settings")) {
        auto *settings = new FormMySettings;
        settings->initSettings();
        page = settings;
        buttonName = "pB_OpenFolder";
    } else if (screen == QLatin1String("lowdisk")) {
        page = new FormChangeDownloadPath_LessDiskFreeSpace;
        buttonName = "pB_OpenFolder";
    } else {
        page = new FormCreateMayaProjectJob;
        buttonName = "m_pushButtonImportExcel";
    }
    Dialog shell(page, QStringLiteral("窗口"), false, false, false, &owner);
    // As the main window shows its pages: modal, centred over it.
    shell.showDialogCenterOf(true, owner.x(), owner.y(), owner.width(), owner.height());
    QVERIFY(QTest::qWaitForWindowExposed(&shell));
    auto *button = page->findChild<QPushButton *>(QLatin1String(buttonName));
    QVERIFY(button);
    QVERIFY(button->isEnabled());
    const Seen seen = pressAndLook(button, QStringLiteral("picker-%1.png").arg(screen));
    QVERIFY(seen.shown);
    QCOMPARE(seen.parent, static_cast<QWidget *>(&shell));
    QVERIFY(shell.windowHandle());
    QCOMPARE(seen.transientParent, shell.windowHandle());
    QCOMPARE(seen.modality, Qt::WindowModal);
    QCOMPARE(seen.onTop, shell.windowFlags().testFlag(Qt::BypassWindowManagerHint));
}

QTEST_MAIN(tst_Pickers)
#include "tst_Pickers.moc"
