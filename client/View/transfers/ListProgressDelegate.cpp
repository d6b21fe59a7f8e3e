/*
 * Paints a percentage cell in three steps: row background, rounded bar, centred number. The
 * percentage comes from the model under m_role, is held between 0 and 100, and picks a flat empty
 * bar, a flat full bar or a gradient. Painter state is saved and restored around the bar, so the
 * next cell starts unchanged.
 */
#include "ListProgressDelegate.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

ListProgressDelegate::ListProgressDelegate(int role, int barWidth, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_role(role)
    , m_barWidth(barWidth)
{
}

QRect ListProgressDelegate::barRect(const QRect &cell) const
{
    // A 140 px cell with barWidth 100 gives 100, starting 20 px in; a 60 px cell gives 56,
    // starting 2 px in.
    const int width = m_barWidth > 0 ? qMin(m_barWidth, cell.width() - 4) : cell.width() - 4;
    const int height = 16;
    return QRect(cell.left() + (cell.width() - width) / 2, cell.top() + (cell.height() - height) / 2, width, height);
}

void ListProgressDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QVariant background = index.data(Qt::BackgroundRole);
    if (background.canConvert<QColor>())
        painter->fillRect(option.rect, background.value<QColor>());
    const int percent = qBound(0, index.data(m_role).toInt(), 100);
    const QRectF bar = QRectF(barRect(option.rect)).adjusted(0.5, 0.5, -0.5, -0.5);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(bar, 7, 7);
    const QColor empty(QStringLiteral("#e2e7ee"));
    const QColor mark(QStringLiteral("#6f7d95"));
    const QColor light(QStringLiteral("#95a7bc"));
    QColor text(QStringLiteral("#354052"));
    if (percent <= 0) {
        painter->fillPath(shape, empty);
        painter->setPen(empty);
    } else if (percent >= 100) {
        painter->fillPath(shape, mark);
        painter->setPen(mark);
        text = Qt::white;
    } else {
        // From light at the left edge to the mark colour at the fill mark, then a sharp step back.
        const qreal p = percent / 100.0;
        // At 40 percent the stops are 0, 0.395, 0.405 and 1, so the step at the mark takes a
        // hundredth of the bar.
        QLinearGradient fill(bar.topLeft(), bar.topRight());
        fill.setColorAt(0, light);
        fill.setColorAt(qMax(0.0, p - 0.005), mark);
        fill.setColorAt(qMin(1.0, p + 0.005), light);
        fill.setColorAt(1, empty);
        painter->fillPath(shape, fill);
        painter->setPen(mark);
        // From 56 up the dark end lies past the middle of the bar, where the number stands, so the
        // text turns white.
        if (percent > 55)
            text = Qt::white;
    }
    painter->drawPath(shape);
    QFont font = option.font;
    font.setPixelSize(12);
    painter->setFont(font);
    painter->setPen(text);
    painter->drawText(bar, Qt::AlignCenter, QString::number(percent) + QLatin1Char('%'));
    painter->restore();
}
