#include "CVEdit.h"

CVEdit::CVEdit(QWidget *parent, int id) : QLineEdit(parent)
{
    if (id)
        setObjectName(QString::number(id));
    setAlignment(Qt::AlignLeft | Qt::AlignTop); // until the frame is recalculated, as a plain edit
}

void CVEdit::RecalcFrame()
{
    const int textH = fontMetrics().boundingRect(QStringLiteral("Ky")).height();
    const int W = width(), H = height();
    const int border = 1;
    const int clientH = H - 2 * border;
    const int pad = qMax(0, (clientH - textH) / 2); // a client lower than the text: no offset
    m_rcTopBand = QRect(QPoint(border, border), QPoint(W - border - 1, H - border - pad - textH - 1 - 1));
    m_rcBottomBand = QRect(QPoint(border, border + pad + textH), QPoint(W - border - 1, H - border - 1));
    setTextMargins(0, pad, 0, pad);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}
