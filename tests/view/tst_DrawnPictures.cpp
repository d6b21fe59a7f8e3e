// The drawn pictures of the client: the tray icon at the sizes trays use, the main menu's settings
// and messages icons and the login window's name bar are there and not blank, and the tray shows
// online and offline apart.

#include "DrawnIcon.h"
#include "LoginTray.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSet>
#include <QWidget>
#include <QtTest>

namespace {

struct Coverage
{
    double opaqueShare = 0;   // pixels at least half opaque
    int colours = 0;          // distinct colours among them
};

Coverage coverage(const QImage &picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    int opaque = 0;
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qAlpha(p) >= 128) {
                ++opaque;
                colours.insert(p | 0xff000000u);
            }
        }
    }
    Coverage c;
    c.opaqueShare = image.isNull() ? 0 : double(opaque) / (image.width() * image.height());
    c.colours = colours.size();
    return c;
}

QString path(const char *resource)
{
    return QString::fromUtf8(resource);
}

} // namespace

class tst_DrawnPictures : public QObject
{
    Q_OBJECT

private slots:
    void iconsAtTheirSizes_data();
    void iconsAtTheirSizes();
    void nameBars_data();
    void nameBars();
    void trayShowsOnlineAndOfflineApart();
    void picturesLoadAsTheScreensLoadThem();
};

void tst_DrawnPictures::iconsAtTheirSizes_data()
{
    QTest::addColumn<QString>("resource");
    QTest::addColumn<int>("side");
    QTest::addColumn<double>("minShare");
    QTest::addColumn<int>("minColours");
    const struct
    {
        const char *name;
        const char *resource;
        double minShare;
        int minColours; // the tray's letter stands out from its ground
    } icons[] = {
        {"tray online", ":/resources/4.5.3/logo/logoOnline.ico", 0.6, 2},
        {"tray offline", ":/resources/4.5.3/logo/logoOffline.ico", 0.6, 2},
        {"partner tray online", ":/resources/LumenoRender/LumenoRenderLogoOnline.ico", 0.6, 2},
        {"partner tray offline", ":/resources/LumenoRender/LumenoRenderLogoOffline.ico", 0.6, 2},
        {"menu settings", ":/resources/4.5.3/客户端新版界面-1-1设置-下拉菜单弹框/0-客户端弹框_设置.png", 0.2, 1},
        {"menu messages", ":/resources/4.5.3/客户端新版界面-1-1设置-下拉菜单弹框/0-客户端弹框_消息.png", 0.2, 1},
        {"menu cloud results", ":/resources/4.5.3/客户端新版界面-4-菜单图标5.png", 0.1, 1},
        {"menu job detail", ":/resources/4.5.3/客户端新版界面-4-菜单图标6.png", 0.1, 1},
        {"menu preview", ":/resources/4.5.3/客户端新版界面-4-菜单图标7.png", 0.1, 1},
        {"menu preview off", ":/resources/4.5.3/客户端新版界面-3-右键7.png", 0.1, 1},
        {"menu re-render", ":/resources/4.5.3/客户端新版界面-4-菜单图标8.png", 0.1, 1},
        {"menu re-render off", ":/resources/4.5.3/客户端新版界面-3-右键8.png", 0.1, 1},
        {"deletion question", ":/resources/4.5.3/客户端新版界面-弹框切图/客户端弹框_03-22.png", 0.5, 2},
    };
    for (const auto &icon : icons) {
        for (const int side : {16, 22, 24}) {
            QTest::addRow("%s %d", icon.name, side) << QString::fromUtf8(icon.resource) << side << icon.minShare
                                                    << icon.minColours;
        }
    }
}

void tst_DrawnPictures::iconsAtTheirSizes()
{
    QFETCH(QString, resource);
    QFETCH(int, side);
    QFETCH(double, minShare);
    QFETCH(int, minColours);
    QVERIFY(DrawnIcon::isDrawing(resource));
    const QPixmap pixmap = DrawnIcon::fromResource(resource).pixmap(side, side);
    QCOMPARE(pixmap.size(), QSize(side, side));
    const Coverage c = coverage(pixmap.toImage());
    QVERIFY2(c.opaqueShare >= minShare, qPrintable(QString::number(c.opaqueShare)));
    QVERIFY2(c.opaqueShare < 1.0, "a square without a shape");
    QVERIFY(c.colours >= minColours);
}

// The login window shows its name bar as a style-sheet background: the picture loads as a picture.
void tst_DrawnPictures::nameBars_data()
{
    QTest::addColumn<QString>("resource");
    QTest::newRow("Chinese") << path(":/resources/4.5.3/login/logo.gif");
    QTest::newRow("English") << path(":/resources/4.5.3/login/logo_En.png");
    QTest::newRow("partner") << path(":/resources/4.5.3/login/logoLumenoRender.gif");
}

void tst_DrawnPictures::nameBars()
{
    QFETCH(QString, resource);
    const QPixmap bar(resource);
    QCOMPARE(bar.size(), QSize(160, 48));
    const Coverage c = coverage(bar.toImage());
    QVERIFY2(c.opaqueShare > 0.1 && c.opaqueShare < 0.6, qPrintable(QString::number(c.opaqueShare)));
    QVERIFY(c.colours >= 2);
}

void tst_DrawnPictures::trayShowsOnlineAndOfflineApart()
{
    QWidget window;
    LoginTray tray(QStringLiteral("Korvane"), false, &window);
    // From the start, before any login.
    const QImage atStart = tray.icon()->icon().pixmap(16, 16).toImage();
    QVERIFY(coverage(atStart).opaqueShare >= 0.6);
    tray.setOnline(&window);
    const QImage online = tray.icon()->icon().pixmap(16, 16).toImage();
    QVERIFY(coverage(online).opaqueShare >= 0.6);
    QVERIFY(online != atStart);
    QCOMPARE(window.windowIcon().pixmap(16, 16).toImage(), online);
    tray.setOffline(&window, false);
    QCOMPARE(tray.icon()->icon().pixmap(16, 16).toImage(), atStart);
}

// The menus take their pictures as icons of the file and the deletion question as a pixmap: each
// name the screens use loads, though the drawing is no PNG.
void tst_DrawnPictures::picturesLoadAsTheScreensLoadThem()
{
    for (const char *menu : {"客户端新版界面-4-菜单图标5.png", "客户端新版界面-4-菜单图标6.png", "客户端新版界面-4-菜单图标7.png",
                             "客户端新版界面-3-右键7.png", "客户端新版界面-4-菜单图标8.png", "客户端新版界面-3-右键8.png"}) {
        const QIcon icon(QStringLiteral(":/resources/4.5.3/") + QString::fromUtf8(menu));
        QVERIFY2(!icon.pixmap(16, 16).isNull(), menu);
        QVERIFY2(coverage(icon.pixmap(16, 16).toImage()).opaqueShare > 0.05, menu);
    }
    const QPixmap question(QStringLiteral(":/resources/4.5.3/客户端新版界面-弹框切图/客户端弹框_03-22.png"));
    QCOMPARE(question.size(), QSize(40, 40));
}

QTEST_MAIN(tst_DrawnPictures)
#include "tst_DrawnPictures.moc"
