/*
 * Decides by content whether a picture is SVG, then renders it into one transparent square pixmap
 * per listed side, all held by a single icon. Anything else, or an SVG the renderer rejects, is
 * left to QIcon's own loading.
 */
#include "DrawnIcon.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace DrawnIcon {

namespace {
// Tray sizes of the common desktops, menu and title-bar sizes, and room for high-density screens.
constexpr int kSides[] = {16, 20, 22, 24, 32, 48, 64, 128};
} // namespace

bool isDrawing(const QString &resource)
{
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Only the first 512 bytes are searched, so a root tag after a longer preamble does not count.
    const QByteArray head = file.read(512);
    return head.contains("<svg");
}

QIcon fromResource(const QString &resource)
{
    if (!isDrawing(resource))
        return QIcon(resource);
    QSvgRenderer renderer(resource);
    if (!renderer.isValid())
        return QIcon(resource);
    QIcon icon;
    for (const int side : kSides) {
        QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderer.render(&painter);
        painter.end();
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

} // namespace DrawnIcon
