#pragma once
// The soft drop shadow around the client's frameless shells: the source's alpha, blurred, filled
// with the shadow colour and drawn under the source.

#include <QColor>
#include <QGraphicsEffect>

class CustomShadowEffect : public QGraphicsEffect
{
    Q_OBJECT
public:
    explicit CustomShadowEffect(QObject *parent = nullptr);

    QRectF boundingRectFor(const QRectF &rect) const override;

    void setDistance(qreal distance);
    qreal getDistance() const { return distance; }
    void setBlurRadius(qreal blurRadius);
    qreal getBlurRadius() const { return blurRadius; }
    void setColor(const QColor &color) { this->color = color; }
    QColor getColor() const { return color; }

protected:
    void draw(QPainter *painter) override;

private:
    qreal distance = 4.0;
    qreal blurRadius = 10.0;
    QColor color = QColor(0, 0, 0, 80);
};
