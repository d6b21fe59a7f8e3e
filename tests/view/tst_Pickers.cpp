// Every file and folder chooser of the client opens over the window that asked: that window is
// its parent and its transient parent on the desktop, the chooser is modal to it alone, and over a
// shell that bypasses the window manager it is kept on top (else it would open behind it). The
// workbook chooser over such a shell is Qt's own, hosted in a shell of the client with its title
// (bypassing, a chooser of its own would stand without a title bar), its chosen row readable.

#include "Dialog.h"
#include "FormChangeDownloadPath_LessDiskFreeSpace.h"
#include "FormCreateMayaProjectJob.h"
#include "FormMySettings.h"
#include "Screenshots.h"
#include "TempEnv.h"

#include <QApplication>
#include <QFileDialog>
#include <QListView>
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
    QString hostTitle;        // the client shell hosting the chooser; empty when it is a window
    bool titleBarShown = false;
    bool selectedTextDark = false;
};

// The chooser that stands modal, a window itself or the page of a client shell.
QFileDialog *standingPicker(Dialog **host = nullptr)
{
    QWidget *modal = QApplication::activeModalWidget();
    if (auto *picker = qobject_cast<QFileDialog *>(modal))
        return picker;
    auto *shell = qobject_cast<Dialog *>(modal);
    if (host)
        *host = shell;
    return shell ? shell->findChild<QFileDialog *>() : nullptr;
}

// A row of the chooser's side bar, chosen, has dark text (the darkest pixel right of its icon).
bool selectedRowTextIsDark(QFileDialog *picker)
{
    auto *sidebar = picker->findChild<QListView *>(QStringLiteral("sidebar"));
    if (!sidebar || !sidebar->model() || sidebar->model()->rowCount() == 0)
        return false;
    const QModelIndex last = sidebar->model()->index(sidebar->model()->rowCount() - 1, 0);
    sidebar->selectionModel()->setCurrentIndex(last, QItemSelectionModel::ClearAndSelect);
    QRect row = sidebar->visualRect(sidebar->currentIndex());
    row.setLeft(row.left() + sidebar->iconSize().width() + 6);
    const QImage image = sidebar->viewport()->grab(row).toImage();
    int darkest = 255;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            darkest = qMin(darkest, qGray(image.pixel(x, y)));
    }
    return darkest < 110;
}

// Presses button and looks at the chooser it opens, then cancels it.
Seen pressAndLook(QPushButton *button, const QString &shotName)
{
    Seen seen;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        Dialog *host = nullptr;
        QFileDialog *picker = standingPicker(&host);
        if (!picker || seen.shown || !picker->isVisible())
            return;
        seen.shown = true;
        QWidget *window = host ? static_cast<QWidget *>(host) : picker;
        seen.parent = window->parentWidget();
        seen.transientParent = window->windowHandle() ? window->windowHandle()->transientParent() : nullptr;
        seen.modality = window->windowModality();
        seen.onTop = window->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        if (host) {
            seen.hostTitle = host->getTitle();
            seen.titleBarShown = host->findChild<QWidget *>(QStringLiteral("titleWidget"))->isVisible();
            seen.selectedTextDark = selectedRowTextIsDark(picker);
        }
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
        if (QFileDialog *picker = standingPicker())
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
    if (screen == QLatin1String("maya")) {
        // A dialog of the asking window with its title, its chosen row readable.
        QCOMPARE(seen.hostTitle, QStringLiteral("导入Excel文件参数"));
        QVERIFY(seen.titleBarShown);
        QVERIFY(seen.selectedTextDark);
        QVERIFY(seen.modality != Qt::NonModal);
        return;
    }
    QCOMPARE(seen.modality, Qt::WindowModal);
    QCOMPARE(seen.onTop, shell.windowFlags().testFlag(Qt::BypassWindowManagerHint));
}

QTEST_MAIN(tst_Pickers)
#include "tst_Pickers.moc"
