// Draws the profile manager's pictures into res/icon and res/bitmap (run once by hand; the PNGs
// are in the tree):
//   g++ -std=c++17 -fPIC drawprofilemanage.cpp $(pkg-config --cflags --libs Qt5Gui) && QT_QPA_PLATFORM=offscreen ./a.out res
// Bitmaps are drawn on #FF00FF, the library's mask colour.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

static QString out;
static const QColor green(0x73, 0x97, 0x06), grey(0x99, 0x99, 0x99), mask(0xFF, 0x00, 0xFF);

static QImage canvas(int w, int h, const QColor &fill = Qt::transparent)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(fill);
    return img;
}
static void save(const QImage &img, const QString &type, int id)
{
    QDir().mkpath(out + "/" + type);
    img.save(out + "/" + type + "/" + QString::number(id) + ".png");
}

// Tab pictures, 25 x 26: 0 programs (a window), 1 addresses (a globe), 2 content types (a film).
static QImage tab(int kind, bool selected)
{
    QImage img = canvas(25, 26);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor c = selected ? green : grey;
    p.setPen(QPen(c, 2));
    p.setBrush(Qt::NoBrush);
    if (kind == 0) {
        p.drawRoundedRect(QRectF(3, 5, 19, 16), 2, 2);
        p.fillRect(QRectF(3, 5, 19, 5), c);
    } else if (kind == 1) {
        const QRectF r(3, 4, 19, 19);
        p.drawEllipse(r);
        p.drawEllipse(r.adjusted(5, 0, -5, 0));
        p.drawLine(QPointF(3, 13.5), QPointF(22, 13.5));
    } else {
        p.drawRect(QRectF(4, 5, 17, 16));
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        for (int i = 0; i < 4; ++i) {
            p.drawRect(QRectF(6, 7 + 3.5 * i, 2, 2));
            p.drawRect(QRectF(17, 7 + 3.5 * i, 2, 2));
        }
        QPolygonF play;
        play << QPointF(10.5, 9) << QPointF(15.5, 13) << QPointF(10.5, 17);
        p.drawPolygon(play);
    }
    return img;
}

// The Rename button's pencil, 16 x 16.
static QImage pencil(bool enabled)
{
    QImage img = canvas(16, 16);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor c = enabled ? QColor(0x93, 0xAE, 0x4F) : QColor(0xAD, 0xAD, 0xAD);
    p.setPen(QPen(c, 1.2));
    p.setBrush(c);
    QPolygonF body;
    body << QPointF(3, 11) << QPointF(11, 3) << QPointF(13, 5) << QPointF(5, 13);
    p.drawPolygon(body);
    QPolygonF tip;
    tip << QPointF(3, 11) << QPointF(5, 13) << QPointF(2, 14);
    p.drawPolygon(tip);
    return img;
}

// The band under the tabs: a light strip with a rule at its foot (stretched to the window).
static QImage band()
{
    QImage img = canvas(400, 55, Qt::white);
    QPainter p(&img);
    QLinearGradient g(0, 0, 0, 55);
    g.setColorAt(0, QColor(0xFC, 0xFD, 0xF8));
    g.setColorAt(1, QColor(0xF5, 0xF9, 0xEC));
    p.fillRect(0, 0, 400, 54, g);
    p.fillRect(0, 54, 400, 1, QColor(0xD5, 0xE0, 0xB5));
    return img;
}

// The New button's plus on the mask colour: normal, hover, pressed.
static QImage plus(int state)
{
    QImage img = canvas(36, 36, mask);
    QPainter p(&img);
    const QColor c = state == 1 ? QColor(0xFF, 0xF4, 0xD8) : Qt::white;
    const int d = state == 2 ? 1 : 0;
    p.fillRect(1 + d, 6 + d, 14, 4, c);
    p.fillRect(6 + d, 1 + d, 4, 14, c);
    return img;
}

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    out = argv[1];
    save(tab(0, true), "icon", 1058);
    save(tab(0, false), "icon", 1060);
    save(tab(1, true), "icon", 1054);
    save(tab(1, false), "icon", 1055);
    save(tab(2, true), "icon", 1056);
    save(tab(2, false), "icon", 1057);
    save(pencil(true), "icon", 1077);
    save(pencil(false), "icon", 1078);
    save(band(), "bitmap", 1032);
    save(plus(0), "bitmap", 1034);
    save(plus(1), "bitmap", 1038);
    save(plus(2), "bitmap", 1035);
    return 0;
}
