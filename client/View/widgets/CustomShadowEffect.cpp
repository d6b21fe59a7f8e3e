/*
 * Draws the source's own silhouette, enlarged, blurred and tinted, and then the source on top of
 * it. The two lengths set both the look and the margin reported by boundingRectFor(), and that
 * margin is the room draw() has to paint in.
 */
#include "CustomShadowEffect.h"

#include <QImage>
#include <QPainter>

// Exported by Qt Widgets: the blur behind QGraphicsBlurEffect.
Q_DECL_IMPORT void qt_blurImage(QPainter *p, QImage &blurImage, qreal radius, bool quality, bool alphaOnly,
                                int transposed = 0);

CustomShadowEffect::CustomShadowEffect(QObject *parent)
    : QGraphicsEffect(parent)
{
}

void CustomShadowEffect::setDistance(qreal value)
{
    distance = value;
    // The margin depends on this value, so Qt has to ask for the bounding rectangle again;
    // otherwise the shadow would be cut at the old edge.
    updateBoundingRect();
}

void CustomShadowEffect::setBlurRadius(qreal value)
{
    blurRadius = value;
    updateBoundingRect();
}

QRectF CustomShadowEffect::boundingRectFor(const QRectF &rect) const
{
    // With the defaults 10 and 4 the rectangle grows by 14 on each side.
    const qreal delta = blurRadius + distance;
    return rect.united(rect.adjusted(-delta, -delta, delta, delta));
}

void CustomShadowEffect::draw(QPainter *painter)
{
    if (blurRadius + distance <= 0) {
        drawSource(painter);
        return;
    }

    QPoint offset;
    const QPixmap source = sourcePixmap(Qt::DeviceCoordinates, &offset, QGraphicsEffect::PadToEffectiveBoundingRect);
    if (source.isNull())
        return;

    const QTransform saved = painter->worldTransform();
    // The pixmap and its offset are in device coordinates, so the painter's own transform must not
    // apply a second time.
    painter->setWorldTransform(QTransform());

    const int grow = int(2 * distance);
    QImage image(source.size() + QSize(grow, grow), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter imagePainter(&image);
        imagePainter.setCompositionMode(QPainter::CompositionMode_Source);
        // Enlarging and shifting back keep the centre: at distance 4 a 200 wide source becomes 208
        // and spans -4 to 204.
        imagePainter.drawPixmap(QPointF(-distance, -distance), source.scaled(image.size()));
    }

    QImage blurred(image.size(), QImage::Format_ARGB32_Premultiplied);
    blurred.fill(Qt::transparent);
    {
        QPainter blurPainter(&blurred);
        qt_blurImage(&blurPainter, image, blurRadius, false, true);
    }
    image = blurred;

    {
        QPainter fillPainter(&image);
        // SourceIn keeps the blurred alpha and replaces only the colour, scaled by the colour's
        // own alpha.
        fillPainter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        fillPainter.fillRect(image.rect(), color);
    }

    painter->drawImage(offset, image);
    painter->drawPixmap(offset, source);
    painter->setWorldTransform(saved);
}
