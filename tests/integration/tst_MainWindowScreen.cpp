// The main window as a user first sees it after logging in as demo to the complete local farm:
// the top bar, the order list with the farm's announcements scrolling in its strip and the
// transfer button, idle and then blue while a download runs. Nothing a user reads may be cut
// off, and every picture on it must be there. KORVANE_SCREENSHOT_DIR keeps the pictures; run
// under xvfb-run with QT_QPA_PLATFORM=xcb to see them as X11 draws them.

#include "DataBase.h"
#include "FileDownloadTable.h"
#include "FormOrderList_online.h"
#include "LoginDlg.h"
#include "LoginProcess.h"
#include "MainWindow.h"
#include "OrderListModel.h"
#include "Protocol.h"
#include "Screenshots.h"
#include "StackRig.h"
#include "TablesProcess.h"
#include "WidgetAnnouncement.h"
#include "QtRegistry.h"
#include "CommonFunc.h"
#include "FileHandlers.h"
#include "ui_MainWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const char *const kActivePicture = ":/resources/4.5.3/上传中gif动图.gif";
const char *const kIdlePicture = ":/resources/4.5.3/上传中gif静图.gif";

// Pictures compare by their pixels: two icons made from one file are different objects.
QImage pictureOf(const QIcon &icon, const QSize &size)
{
    return icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
}

// What a user sees cut off: a shown button or one-line label narrower than its text needs.
// The announcement label is left out: scrolling through the strip is its job.
QStringList clippedTexts(QWidget *root)
{
    QStringList clipped;
    for (QWidget *w : root->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(root) || w->objectName() == QLatin1String("announcement"))
            continue;
        QString text;
        int needed = 0;
        int has = w->width();
        if (auto *b = qobject_cast<QPushButton *>(w)) {
            // The text and picture inside the frame: a squeezed button may eat into its padding,
            // which Qt still paints the text into, but not into its border.
            text = b->text();
            has = b->width() - 4;
            needed = b->fontMetrics().horizontalAdvance(text) + (b->icon().isNull() ? 0 : b->iconSize().width() + 4);
        } else if (auto *b = qobject_cast<QAbstractButton *>(w)) {
            text = b->text();
            needed = b->sizeHint().width();
        } else if (auto *l = qobject_cast<QLabel *>(w)) {
            if (l->wordWrap() || l->textFormat() == Qt::RichText)
                continue;
            text = l->text();
            needed = l->fontMetrics().horizontalAdvance(text) + l->contentsMargins().left() + l->contentsMargins().right()
                     + 2 * l->margin() + (l->frameWidth() * 2);
        }
        // Buttons whose style paints their text transparent show only their picture.
        if (text.isEmpty() || w->styleSheet().contains(QLatin1String("rgba(0,0,0,0%)")))
            continue;
        if (needed > has)
            clipped << QStringLiteral("%1 \"%2\" needs %3 px, has %4").arg(w->objectName(), text).arg(needed).arg(has);
    }
    return clipped;
}



// The render state the order list shows in its first row (column "渲染状态"), empty while it
// has no rows.
QString firstRenderState(FormOrderList_online *orders)
{
    const OrderListModel *model = orders->model();
    return model->rowCount() > 0 ? model->index(0, OrderListModel::ColState).data().toString() : QString();
}

} // namespace

class tst_MainWindowScreen : public QObject
{
    Q_OBJECT

private slots:
    void firstLookAfterLogin();
};

void tst_MainWindowScreen::firstLookAfterLogin()
{
    if (QFontDatabase().families(QFontDatabase::SimplifiedChinese).isEmpty())
        QFAIL("no font with Chinese characters is installed (fonts-noto-cjk, scripts/install-deps.sh)");
    stackrig::LocalFarm rig;
    QVERIFY(rig.store);
    rig.store->setPace(300);
    rig.store->setDataChunkSize(16 * 1024);
    // Another client of this user may hold the plug-in port: take any free one.
    platform::regWriteString(platform::RegHive::CurrentUser, CommonFunc::settingsKey(), QStringLiteral("PluginJobPort"),
                             QStringLiteral("0"));
    QTemporaryDir local;
    const QByteArray content = stackrig::pattern(200 * 16 * 1024);
    const QString offered = rig.serverFiles.path() + QStringLiteral("/offer/81");
    QVERIFY(writeTestFile(offered, content));
    rig.store->addDownloadFile(81, offered);

    LoginDlg dlg;
    stackrig::loginAsDemo(dlg);
    if (QTest::currentTestFailed())
        return;
    MainWindow *w = dlg.mainWindow();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QCOMPARE(w->currentOnlinePage(), static_cast<QWidget *>(w->form()->onlineTaskWidget));
    QVERIFY(w->form()->onlineTaskWidget->isVisible());

    // The farm's announcements reach the order list's strip, which scrolls them.
    auto *orders = qobject_cast<FormOrderList_online *>(w->form()->onlineTaskWidget);
    QVERIFY(orders);
    WidgetAnnouncement *strip = orders->announcementStrip();
    QVERIFY(strip && strip->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!strip->shownText().isEmpty() && strip->shownText() != QStringLiteral("暂无公告"), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(strip->isTicking(), 20000);
    const int from = strip->textPosition();
    QTRY_VERIFY_WITH_TIMEOUT(strip->textPosition() != from, 20000);
    // The order list shows the farm's orders with a render state.
    QTRY_VERIFY_WITH_TIMEOUT(!firstRenderState(orders).isEmpty(), 20000);

    // Top bar: the user, the balance and the window buttons, each with its picture.
    for (const char *name : {"userPicBtn", "pricePicBtn", "chargeBtn", "m_mainMenuButton", "minimizeButton", "normalButton", "closeButton"}) {
        auto *b = w->findChild<QPushButton *>(QLatin1String(name));
        QVERIFY2(b && b->isVisible(), name);
        QVERIFY2(b->width() > 0 && b->height() > 0, name);
    }
    QTRY_VERIFY_WITH_TIMEOUT(!w->form()->userLabel->text().isEmpty(), 10000);

    // The transfer button: its name, its idle picture, nothing cut off anywhere.
    auto *transfers = orders->findChild<QPushButton *>(QStringLiteral("m_pushButtonTransListCover"));
    QVERIFY(transfers && transfers->isVisible());
    QCOMPARE(transfers->text(), QStringLiteral("传输列表"));
    w->slotCheckTransList();
    QCOMPARE(w->transBtnState(), 0);
    const QSize iconSize = transfers->iconSize();
    QVERIFY(!transfers->icon().isNull());
    QVERIFY(!pictureOf(QIcon(QString::fromUtf8(kIdlePicture)), iconSize).isNull());
    QCOMPARE(pictureOf(transfers->icon(), iconSize), pictureOf(QIcon(QString::fromUtf8(kIdlePicture)), iconSize));
    // A text the farm just sent (the balance) is laid out at the next turn of the event loop.
    QTRY_VERIFY2_WITH_TIMEOUT(clippedTexts(w).isEmpty(), qPrintable(clippedTexts(w).join(QLatin1String("; "))), 20000);
    // The picture with an announcement wholly inside its strip.
    QTRY_VERIFY_WITH_TIMEOUT(strip->textPosition() >= 2 && strip->textPosition() <= 14, 15000);
    QVERIFY(keepScreenshot(w, QStringLiteral("mainwindow-idle.png")));

    // A download runs: the button turns blue.
    const QString target = local.filePath(QStringLiteral("results/job9/frame0001.exr"));
    dlg.tablesProcess()->getFileDownloadTable()->addMsg(stackrig::queuedDownload(dlg, 81, target, content.size()));
    QTRY_VERIFY_WITH_TIMEOUT(!dlg.tablesProcess()->getFileDownloadTable()->getMsgList().isEmpty(), 10000);
    w->slotCheckTransList();
    QCOMPARE(w->transBtnState(), 1);
    QCOMPARE(pictureOf(transfers->icon(), iconSize), pictureOf(QIcon(QString::fromUtf8(kActivePicture)), iconSize));
    QVERIFY(pictureOf(QIcon(QString::fromUtf8(kActivePicture)), iconSize) != pictureOf(QIcon(QString::fromUtf8(kIdlePicture)), iconSize));
    QTRY_VERIFY2_WITH_TIMEOUT(clippedTexts(w).isEmpty(), qPrintable(clippedTexts(w).join(QLatin1String("; "))), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(strip->textPosition() >= 2 && strip->textPosition() <= 14, 15000);
    QVERIFY(keepScreenshot(w, QStringLiteral("mainwindow-transferring.png")));
    QCOMPARE(dlg.loginProcess()->wiringFailures(), 0);
    stackrig::shutDown(dlg);
}

QTEST_MAIN(tst_MainWindowScreen)
#include "tst_MainWindowScreen.moc"
