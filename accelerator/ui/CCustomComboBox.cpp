/*
 * Paints the closed combo box entirely by itself and leaves the list, the selection and the input
 * to QComboBox. Colours set by the owner reach the drop-down view through ApplyListColours, while
 * the closed box reads them at paint time. showPopup and hidePopup keep the flag from which
 * CurrentArrowState, together with the enabled, mouse and focus state, derives the arrow's colour
 * on each paint.
 */
#include "CCustomComboBox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

namespace {
const QColor kFrame(0x8A, 0xA2, 0x07);
const QColor kDisabled(0xAD, 0xAD, 0xAD);
} // namespace

CCustomComboBox::CCustomComboBox(QWidget *parent, int id) : QComboBox(parent)
{
    // An id of 0 leaves the widget without an object name.
    if (id)
        setObjectName(QString::number(id));
    for (QColor &c : m_crArrow)
        c = QColor(0x80, 0x80, 0x80);
    // Makes Qt repaint when the mouse enters or leaves; the highlight is only worked out in
    // paintEvent and would otherwise go stale.
    setAttribute(Qt::WA_Hover);
    ApplyListColours();
}

void CCustomComboBox::SetBackColor(const QColor &colour)
{
    m_crBack = colour;
    ApplyListColours();
}

void CCustomComboBox::SetTextColor(const QColor &colour)
{
    m_crText = colour;
    ApplyListColours();
}

void CCustomComboBox::SetArrowColor(const QColor &colour)
{
    for (QColor &c : m_crArrow)
        c = colour;
    update();
}

QColor CCustomComboBox::ListBackground() const
{
    return m_crBack.isValid() ? m_crBack : QApplication::palette().color(QPalette::Base);
}

QColor CCustomComboBox::ListText() const
{
    return m_crText.isValid() ? m_crText : QApplication::palette().color(QPalette::Text);
}

void CCustomComboBox::ApplyListColours()
{
    // Starts from the view's own palette so that its other roles, such as the selection colours,
    // are kept.
    QPalette pal = view()->palette();
    pal.setColor(QPalette::Base, ListBackground());
    pal.setColor(QPalette::Text, ListText());
    view()->setPalette(pal);
    update();
}

void CCustomComboBox::showPopup()
{
    // Set before the base call, so a paint during opening already shows the dropped arrow.
    m_dropped = true;
    QComboBox::showPopup();
    update();
}

void CCustomComboBox::hidePopup()
{
    QComboBox::hidePopup();
    m_dropped = false;
    update();
}

CCustomComboBox::ArrowState CCustomComboBox::CurrentArrowState() const
{
    // The order is the priority: disabled beats dropped, and dropped beats highlighted.
    if (!isEnabled())
        return ArrowDisabled;
    if (m_dropped)
        return ArrowDropped;
    if (underMouse() || hasFocus())
        return ArrowHighlighted;
    return ArrowNormal;
}

QColor CCustomComboBox::ArrowColour(ArrowState state) const
{
    switch (state) {
    case ArrowDisabled:
        return kDisabled;
    case ArrowDropped:
        return m_crArrow[0];
    case ArrowHighlighted:
        return m_crArrow[1];
    default:
        return m_crArrow[2];
    }
}

void CCustomComboBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRect r = rect();
    const bool enabled = isEnabled();
    // The background the owner gives its labels (its palette), else the window colour.
    const QColor back = enabled ? ListBackground() : palette().color(QPalette::Disabled, QPalette::Button);
    QPainterPath rounded;
    // The half-pixel inset puts the one-pixel pen on pixel centres, which keeps the straight edges
    // sharp under antialiasing.
    rounded.addRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.fillPath(rounded, back);
    p.setPen(QPen(enabled ? kFrame : palette().color(QPalette::Disabled, QPalette::Dark), 1));
    p.drawPath(rounded);

    // The arrow: a filled triangle at the right.
    const int w = style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 3;
    // For a box of 188 by 25 and a scroll bar extent of 16, w is 19, xm 181, ym 10 and s 3: the
    // triangle runs from (178, 9) and (184, 9) down to (181, 13).
    const int xm = (2 * r.right() - w) / 2 + w / 2 - 5;
    const int ym = (r.top() + r.bottom()) / 2 - 2;
    const int s = qMax(5, w / 2 - 4) / 2 + 1;
    QPolygon arrow;
    arrow << QPoint(xm - s, ym - s / 2) << QPoint(xm + s, ym - s / 2) << QPoint(xm, ym + s);
    const QColor colour = ArrowColour(CurrentArrowState());
    p.setPen(colour);
    p.setBrush(colour);
    p.drawPolygon(arrow);

    p.setRenderHint(QPainter::Antialiasing, false);
    p.setFont(font());
    p.setPen(enabled ? palette().color(QPalette::Text) : kDisabled);
    // Leaves 6 pixels at the left and w + 4 at the right for the arrow; with w = 19, a box 188
    // wide has 159 for the text.
    const QRect text = r.adjusted(6, 0, -(w + 4), 0);
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               fontMetrics().elidedText(currentText(), Qt::ElideRight, text.width()));
}
