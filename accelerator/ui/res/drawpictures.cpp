// Draws the library's pictures into res/icon and res/png (run once by hand; the PNGs are in the tree):
//   g++ -std=c++17 -fPIC drawpictures.cpp $(pkg-config --cflags --libs Qt5Gui) && QT_QPA_PLATFORM=offscreen ./a.out res
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QLinearGradient>
#include <QRadialGradient>
#include <QDir>
#include <QFont>

// Root folder of the output. main sets it before the first save(), which builds each path from it.
static QString out;
static const QColor dark(0x5D, 0x7C, 0x17), mid(0x79, 0x9D, 0x18), light(0x8A, 0xA2, 0x07), glyph(0xEC, 0xF0, 0xE5);

// The fill is needed because a new QImage holds uninitialised pixels. With alpha the picture
// starts fully transparent; without it, white.
static QImage canvas(int w, int h, bool alpha = true)
{
    QImage img(w, h, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    img.fill(alpha ? Qt::transparent : Qt::white);
    return img;
}
// The folder is made first because QImage::save does not create one. The suffix selects the
// format: type "icon" and id 1045 give <out>/icon/1045.png.
static void save(const QImage &img, const QString &type, int id)
{
    QDir().mkpath(out + "/" + type);
    img.save(out + "/" + type + "/" + QString::number(id) + ".png");
}
// The gradient runs from y = 0 to h, so the full colour range fits whatever height is passed.
static void band(QPainter &p, int w, int h)
{
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, QColor(0x86, 0xAE, 0x22));
    g.setColorAt(1, dark);
    p.fillRect(0, 0, w, h, g);
}
// caption glyphs: 0 close, 1 minimise, 2 help
static void drawGlyph(QPainter &p, QRectF r, int kind, QColor c)
{
    // Saving and restoring the painter keeps the pen, font and render hint set here from leaking
    // into what the caller draws next.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(c, 2, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    // Strokes are offsets from the centre, so the glyph keeps its size whatever r is. In a 20 x 20
    // box the centre is (10, 10): the cross spans (5, 5) to (15, 15) and the minimise line lies at
    // y = 14.
    const QPointF m = r.center();
    if (kind == 0) {
        p.drawLine(m + QPointF(-5, -5), m + QPointF(5, 5));
        p.drawLine(m + QPointF(5, -5), m + QPointF(-5, 5));
    } else if (kind == 1) {
        p.drawLine(m + QPointF(-5, 4), m + QPointF(5, 4));
    } else {
        // Qt substitutes another font when this one is not installed, so the question mark's shape
        // depends on the machine that draws it.
        QFont f("DejaVu Sans", 11, QFont::Bold);
        p.setFont(f);
        p.drawText(r, Qt::AlignCenter, "?");
    }
    p.restore();
}
// State 0 paints nothing and yields a fully transparent picture, which is why 46001 can stand for
// all three buttons at once. States 1 and 2 put a translucent plate under the glyph: white or
// black normally, light or dark green with alt.
static QImage captionButton(int kind, int state, bool alt)
{
    QImage img = canvas(20, 20);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    if (state > 0) {
        QColor back = state == 1 ? QColor(255, 255, 255, 60) : QColor(0, 0, 0, 60);
        if (alt)
            back = state == 1 ? QColor(0x8A, 0xA2, 0x07, 120) : QColor(0x5D, 0x7C, 0x17, 160);
        p.setBrush(back);
        p.setPen(Qt::NoPen);
        // Inset by half a pixel, the plate covers 0.5 to 19.5 and its smoothed edge stays inside
        // the 20-pixel canvas.
        p.drawRoundedRect(QRectF(0.5, 0.5, 19, 19), 4, 4);
        drawGlyph(p, QRectF(0, 0, 20, 20), kind, state == 1 ? Qt::white : glyph);
    }
    return img;
}
static QImage captionBand(int w, bool alpha, bool glyphs)
{
    QImage img = canvas(w, 32, alpha);
    QPainter p(&img);
    band(p, w, 32);
    // A faint white line along the top row, laid over the gradient as a highlight.
    p.setPen(QColor(255, 255, 255, 40));
    p.drawLine(0, 0, w, 0);
    // The loop index is also the glyph kind, so its order must follow drawGlyph's numbering. The
    // left edges come out at 267, 234 and 201.
    if (glyphs) {
        // The home window (294 wide): close, minimise, help from the right, at x = 294 - 26 - 33 i - 1.
        for (int i = 0; i < 3; ++i)
            drawGlyph(p, QRectF(294 - 26 - 33 * i - 1, 6, 20, 20), i, glyph);
    }
    return img;
}
// Paints from back to front: shadow, body, caption gradient, outline. w and h include the shadow
// margin, so the visible body is 12 pixels smaller each way.
static QImage frameImage(int w, int h, int captionH)
{
    QImage img = canvas(w, h);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const int s = 6; // shadow
    // Stacks six faint rounded rectangles from the outside in. At i = 6 the rectangle starts at x
    // = 0 with radius 14, at i = 1 at x = 5 with radius 9. Each adds a little black, so the shadow
    // is darkest next to the body.
    for (int i = s; i > 0; --i) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 10));
        p.drawRoundedRect(QRectF(s - i, s - i + 1, w - 2 * (s - i), h - 2 * (s - i) - 1), 8 + i, 8 + i);
    }
    QPainterPath body;
    const QRectF inner(s, s, w - 2 * s, h - 2 * s);
    body.addRoundedRect(inner, 7, 7);
    p.fillPath(body, QColor(0xFE, 0xFF, 0xFC));
    p.save();
    // Clipping to the body makes the square-cornered caption rectangle follow the rounded top
    // corners.
    p.setClipPath(body);
    QLinearGradient g(0, s, 0, s + captionH);
    g.setColorAt(0, QColor(0x86, 0xAE, 0x22));
    g.setColorAt(1, dark);
    p.fillRect(QRectF(s, s, w - 2 * s, captionH), g);
    // Drops the clip before the outline is drawn; the pen straddles the path, and its outer half
    // would otherwise be cut off.
    p.restore();
    p.setPen(QPen(QColor(0x75, 0x9A, 0x17), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(body);
    return img;
}
static QImage toggle(bool on)
{
    QImage img = canvas(101, 56);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The corner radius of 14 used below is half this height of 28, which turns the ends into half
    // circles.
    QRectF track(8, 14, 85, 28);
    p.setPen(QPen(on ? QColor(0x6B, 0x8D, 0x02) : QColor(0xB5, 0xB5, 0xB5), 1));
    p.setBrush(on ? light : QColor(0xD9, 0xD9, 0xD9));
    p.drawRoundedRect(track, 14, 14);
    QFont f("DejaVu Sans", 8, QFont::Bold);
    p.setFont(f);
    p.setPen(on ? Qt::white : QColor(0x8E, 0x8E, 0x8E));
    // The word sits on the side the knob leaves free: "ON" is centred in x 14 to 64 with the knob
    // at 65 to 89, "OFF" in 38 to 88 with the knob at 12 to 36.
    p.drawText(on ? QRectF(14, 14, 50, 28) : QRectF(38, 14, 50, 28), Qt::AlignCenter, on ? "ON" : "OFF");
    QRectF knob = on ? QRectF(65, 16, 24, 24) : QRectF(12, 16, 24, 24);
    // Moving the gradient's centre up and left of the knob's makes it look lit from that corner.
    QRadialGradient rg(knob.center() - QPointF(3, 3), 14);
    rg.setColorAt(0, Qt::white);
    rg.setColorAt(1, QColor(0xE6, 0xE6, 0xE6));
    p.setBrush(rg);
    p.setPen(QPen(QColor(0xA0, 0xA0, 0xA0), 1));
    p.drawEllipse(knob);
    return img;
}
static QImage manageButton(bool pressed)
{
    QImage img = canvas(46, 46);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(pressed ? QColor(0x6B, 0x8D, 0x02) : light);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(2, 2, 42, 42));
    // a list with a gear-like dot: three lines
    p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
    // The lines fall at y = 16, 23 and 30, centred on the disc's middle at 23.
    for (int i = 0; i < 3; ++i)
        p.drawLine(QPointF(14, 16 + 7 * i), QPointF(32, 16 + 7 * i));
    return img;
}
// Kind 0 is a white cross on green, 1 an exclamation mark on amber, and any other value a question
// mark, on blue for 2.
static QImage badge(int kind, int size)
{
    QImage img = canvas(size, size);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QColor c = kind == 1 ? QColor(0xE8, 0xA3, 0x17) : kind == 2 ? QColor(0x3C, 0x8D, 0xC8) : light;
    p.setBrush(c);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(1, 1, size - 2, size - 2));
    p.setPen(QPen(Qt::white, size / 10.0, Qt::SolidLine, Qt::RoundCap));
    // All strokes scale with size. At 32, m = 16 and d = 6.4, so the cross runs from 9.6 to 22.4
    // with a pen 3.2 wide.
    const double m = size / 2.0, d = size / 5.0;
    if (kind == 0) {
        p.drawLine(QPointF(m - d, m - d), QPointF(m + d, m + d));
        p.drawLine(QPointF(m + d, m - d), QPointF(m - d, m + d));
    } else {
        QFont f("DejaVu Sans");
        // A pixel size, unlike a point size, does not depend on the screen's resolution: 32 gives
        // 22.
        f.setPixelSize(int(size * 0.7));
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, kind == 1 ? "!" : "?");
    }
    return img;
}
static QImage appIcon(int w, int h)
{
    QImage img = canvas(w, h);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = qMin(w, h);
    // Centres a circle in a canvas that need not be square, with a one-pixel margin. For 21 x 19,
    // s = 19 and the box is 17 x 17 at (2, 1).
    QRectF r((w - s) / 2 + 1, (h - s) / 2 + 1, s - 2, s - 2);
    p.setBrush(Qt::white);
    p.setPen(Qt::NoPen);
    p.drawEllipse(r);
    // a lightning arrow
    QPolygonF bolt;
    // The bolt's corners are fractions of the circle's box, so its shape holds at any icon size.
    const double x = r.left(), y = r.top(), k = r.width();
    bolt << QPointF(x + 0.58 * k, y + 0.12 * k) << QPointF(x + 0.28 * k, y + 0.55 * k) << QPointF(x + 0.48 * k, y + 0.55 * k)
         << QPointF(x + 0.40 * k, y + 0.88 * k) << QPointF(x + 0.72 * k, y + 0.42 * k) << QPointF(x + 0.52 * k, y + 0.42 * k);
    p.setBrush(light);
    p.drawPolygon(bolt);
    return img;
}

int main(int argc, char **argv)
{
    // Must exist before any text is drawn, as Qt's font handling depends on it.
    QGuiApplication app(argc, argv);
    out = argv[1];
    // caption buttons: close (46001-3 / 46008-10), minimise (46001,46006,46017 / 46014-16), help (46001,46004,46005 / 46011-13)
    save(captionButton(0, 0, false), "icon", 46001);
    save(captionButton(0, 1, false), "icon", 46002);
    save(captionButton(0, 2, false), "icon", 46003);
    save(captionButton(2, 1, false), "icon", 46004);
    save(captionButton(2, 2, false), "icon", 46005);
    save(captionButton(1, 1, false), "icon", 46006);
    save(captionButton(1, 2, false), "icon", 46017);
    {
        // These three are bare glyphs with no plate, which captionButton cannot give since its
        // state 0 is blank. The inner braces end each painter before its image is saved.
        QImage n = canvas(20, 20);
        { QPainter p(&n); drawGlyph(p, QRectF(0, 0, 20, 20), 0, glyph); }
        save(n, "icon", 46008);
        save(captionButton(0, 1, true), "icon", 46009);
        save(captionButton(0, 2, true), "icon", 46010);
        QImage h = canvas(20, 20);
        { QPainter p(&h); drawGlyph(p, QRectF(0, 0, 20, 20), 2, glyph); }
        save(h, "icon", 46011);
        save(captionButton(2, 1, true), "icon", 46012);
        save(captionButton(2, 2, true), "icon", 46013);
        QImage m = canvas(20, 20);
        { QPainter p(&m); drawGlyph(p, QRectF(0, 0, 20, 20), 1, glyph); }
        save(m, "icon", 46014);
        save(captionButton(1, 1, true), "icon", 46015);
        save(captionButton(1, 2, true), "icon", 46016);
    }
    save(toggle(true), "icon", 1045);
    save(toggle(false), "icon", 1046);
    save(manageButton(false), "icon", 1036);
    save(manageButton(true), "icon", 1048);
    save(appIcon(21, 19), "icon", 1049);
    { QImage i = canvas(32, 32); QPainter p(&i); p.setRenderHint(QPainter::Antialiasing); p.setBrush(light); p.setPen(Qt::NoPen); p.drawEllipse(QRectF(0,0,32,32)); p.drawImage(QRectF(3,3,26,26), appIcon(26,26)); p.end(); save(i, "icon", 1024); }
    save(badge(0, 32), "icon", 1069);
    save(badge(2, 32), "icon", 1070);
    save(badge(1, 32), "icon", 1071);
    // PNGs
    { QImage s = canvas(2, 30); QPainter p(&s); p.fillRect(0, 0, 1, 30, QColor(0, 0, 0, 70)); p.fillRect(1, 0, 1, 30, QColor(255, 255, 255, 60)); p.end(); save(s, "png", 1053); }
    save(captionBand(292, true, false), "png", 46021); // the buttons bring their own glyphs
    save(captionBand(841, true, false), "png", 46022);
    // Drawn without alpha and reduced to 24 bits per pixel, so this band is opaque, unlike the
    // other bands.
    save(captionBand(377, false, false).convertToFormat(QImage::Format_RGB888), "png", 46024);
    { QImage s = canvas(2, 32); QPainter p(&s); p.fillRect(0, 0, 2, 32, QColor(0, 0, 0, 50)); p.end(); save(s, "png", 46017); }
    save(captionBand(217, true, false), "png", 46018);
    save(captionBand(154, true, false), "png", 46019);
    // Sizes include the 6-pixel shadow on each side: 853 leaves a body 841 wide and 304 leaves
    // 292, the widths of bands 46022 and 46021.
    save(frameImage(853, 546, 48), "png", 1073);
    save(frameImage(304, 484, 48), "png", 1075);
    save(frameImage(392, 185, 42), "png", 1076);
    return 0;
}
