/*
 * Draws a rounded frame whose top line is interrupted by a caption. The owner sets the text and
 * the public colour and indent members; paintEvent derives the stored caption from the text and
 * shortens it to the room available.
 */
#include "CCustomGroupBox.h"

#include <QPainter>

CCustomGroupBox::CCustomGroupBox(QWidget *parent, int id) : QWidget(parent)
{
    if (id)
        setObjectName(QString::number(id));
    setAttribute(Qt::WA_TransparentForMouseEvents); // a static: presses reach the window
}

void CCustomGroupBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setFont(font());
    const QFontMetrics fm(font());
    // Moves the frame's top line down by half a text line, so that the line meets the caption at
    // about mid-height.
    const int half = (fm.height() + fm.leading()) / 2;
    const QRect r = rect();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(m_crFrame, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(r.left(), r.top() + half, r.width(), r.height() - half).adjusted(0.5, 0.5, -0.5, -0.5), 2.5, 2.5);
    p.setRenderHint(QPainter::Antialiasing, false);
    if (m_strCaption.isEmpty() && !m_windowText.isEmpty())
        m_strCaption = QLatin1Char(' ') + m_windowText + QLatin1Char(' ');
    if (m_strCaption.isEmpty())
        return;
    // Keeps 4 pixels free at the right: a width of 274 with an indent of 25 leaves 245. A box too
    // narrow gives 0, not a negative width.
    const int room = qMax(0, r.width() - m_nCaptionIndent - 4);
    const QRect caption(r.left() + m_nCaptionIndent, r.top() + 2, qMin(fm.horizontalAdvance(m_strCaption) + 2, room),
                        fm.height());
    // Must follow the frame: this fill erases the piece of line behind the caption.
    p.fillRect(caption, m_crCaptionBack);
    p.setPen(m_crCaptionText);
    p.drawText(caption, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               fm.elidedText(m_strCaption, Qt::ElideRight, caption.width()));
}
