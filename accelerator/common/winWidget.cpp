/*
 * Draws a button from state pictures, colours and text, and tracks the mouse and focus that decide
 * its look. The event handlers only change flags and ask for a repaint; DrawItem then derives the
 * state from them through DrawState and picks the picture through ImageIndex. Set the size before
 * adding pictures, since a size change empties the list and bitmaps are scaled as they are added.
 */
#include "winWidget.h"

#include "AccWinCodes.h"
#include "CQzvException.h"

#include <QApplication>
#include <QBitmap>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>

namespace {
constexpr qreal kCorner = 3.5; // 7 x 7 corner ellipses
} // namespace

const QColor CImageButton::kNone(0xFF, 0x00, 0xFF);

CImageButton::CImageButton(const QString &text, QWidget *parent, int id) : QAbstractButton(parent), m_id(id)
{
    setText(text);
    setObjectName(QString::number(id));
    Init();
}

CImageButton::CImageButton(QWidget *parent, int id) : QAbstractButton(parent), m_id(id)
{
    if (id)
        setObjectName(QString::number(id));
    Init();
}

void CImageButton::Init()
{
    m_sizeImage = QSize(0, 0);
    // The focus policy is read only here, so a later change to it does not reach the focus cue
    // until Init runs again.
    m_bTabStop = (focusPolicy() & Qt::TabFocus) != 0;
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
}

QSize CImageButton::sizeHint() const
{
    return m_sizeImage.isEmpty() ? QSize(75, 25) : m_sizeImage;
}

void CImageButton::SetRect(const QRect &rect)
{
    // Bitmaps were scaled to the old size when added, so they are dropped and the caller must add
    // them again. With m_bKeepSize only the picture size changes and the widget stays where it is.
    m_images.clear();
    m_sizeImage = rect.size();
    if (!m_bKeepSize)
        setGeometry(rect);
}

void CImageButton::SetSize(const QSize &size)
{
    m_images.clear();
    m_sizeImage = size;
    if (!m_bKeepSize)
        resize(size);
}

void CImageButton::SetSizeCentered(const QSize &size)
{
    const QRect r = geometry();
    // Keeps the centre of the present geometry: a button at left 10, 100 wide, set to width 40
    // moves to left 10 + 30 = 40.
    SetRect(QRect(r.left() + (r.width() - size.width()) / 2, r.top() + (r.height() - size.height()) / 2,
                  size.width(), size.height()));
}

bool CImageButton::SetImagePos(int x, int y)
{
    // The picture can be moved only when the widget keeps its own size, and its origin must lie
    // before the right and bottom edges.
    if (!m_bKeepSize || x >= width() || y >= height())
        return false;
    m_ptImage = QPoint(x, y);
    return true;
}

void CImageButton::AddIcon(int id)
{
    const QPixmap icon = CImageResource::Pixmap(id, CImageResource::Icon);
    if (icon.isNull())
        QZV_THROW_WIN32(wincode::ERROR_RESOURCE_NAME_NOT_FOUND_, "CImageButton::AddIcon");
    m_images.append(icon);
    update();
}

void CImageButton::AddBitmap(int id)
{
    QPixmap bitmap = CImageResource::Pixmap(id, CImageResource::Bitmap);
    if (bitmap.isNull())
        QZV_THROW_WIN32(wincode::ERROR_RESOURCE_NAME_NOT_FOUND_, "CImageButton::AddBitmap");
    // Scaled before the mask is made, so the mask fits the final size. The default fast scaling
    // mixes no colours, which leaves the #FF00FF pixels exact for the mask to find.
    if (!m_sizeImage.isEmpty())
        bitmap = bitmap.scaled(m_sizeImage);
    bitmap.setMask(bitmap.createMaskFromColor(kNone, Qt::MaskInColor));
    m_images.append(bitmap);
    update();
}

CImageButton::State CImageButton::DrawState() const
{
    // The order is the priority: a disabled button shows neither press nor hover, and a press
    // hides the hover.
    if (!isEnabled())
        return Disabled;
    if (isDown())
        return Pressed;
    return m_bHover ? Hover : Normal;
}

int CImageButton::ImageIndex(State state) const
{
    const int count = m_bUseImages ? m_images.size() : 0;
    if (count == 0)
        return -1;
    // With two pictures, Normal takes 0 and Hover 1, while Pressed (2) and Disabled (3) fall back
    // to 1.
    return state >= count ? count - 1 : int(state);
}

QRect CImageButton::TextRect(State state) const
{
    QRect r = rect();
    if (state == Pressed) {
        // Only the left and top edges move, so the centred text shifts by half of this, one pixel
        // right and down. m_ptText below is halved in the same way.
        r.setLeft(r.left() + 2);
        r.setTop(r.top() + 2);
    }
    r.setLeft(r.left() + m_ptText.x());
    r.setTop(r.top() + m_ptText.y());
    return r;
}

void CImageButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    DrawItem(p);
}

void CImageButton::DrawItem(QPainter &p)
{
    const QRect r = rect();
    if (r.width() <= 0 || r.height() <= 0)
        return;
    const State state = DrawState();
    const int index = ImageIndex(state);

    // Background: none (the parent shows through), rounded or plain in the state's colour.
    if (m_crBack != kNone) {
        // Reached only when m_crBack is set, so the pressed and disabled colours have no effect
        // without it.
        const QColor back = state == Pressed ? m_crBackPressed : state == Disabled ? m_crBackDisabled : m_crBack;
        if (m_bRounded) {
            p.setRenderHint(QPainter::Antialiasing, true);
            // A frameless rounded button is outlined in black; a framed one gets its frame below.
            p.setPen(m_crBorder == kNone ? QPen(Qt::black, 1) : QPen(Qt::NoPen));
            p.setBrush(back == kNone ? QBrush(Qt::NoBrush) : QBrush(back));
            // The half-pixel inset puts the one-pixel outline on pixel centres and keeps it inside
            // the widget.
            p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), kCorner, kCorner);
            p.setRenderHint(QPainter::Antialiasing, false);
        } else if (back != kNone) {
            p.fillRect(r, back);
        }
    }
    if (index >= 0)
        p.drawPixmap(m_ptImage, m_images.at(index));
    if (!text().isEmpty()) {
        p.setFont(font());
        const QColor colour = m_bCustomText ? m_crText
                              : state == Disabled ? palette().color(QPalette::Disabled, QPalette::ButtonText)
                                                  : palette().color(QPalette::ButtonText);
        p.setPen(colour);
        p.drawText(TextRect(state), Qt::AlignCenter | Qt::TextSingleLine, text());
    }
    if (FocusCueShown()) {
        QPen dotted(m_bCustomText ? m_crText : palette().color(QPalette::WindowText), 1, Qt::DotLine);
        p.setPen(dotted);
        p.setBrush(Qt::NoBrush);
        // drawRect paints one pixel beyond the width it is given. On a button 75 wide the cue runs
        // from x = 2 to 72, which leaves two pixels free on both sides.
        p.drawRect(r.adjusted(2, 2, -3, -3));
    }
    if (m_crBorder != kNone) {
        p.setPen(QPen(m_crBorder, 1));
        p.setBrush(Qt::NoBrush);
        if (m_bRounded) {
            p.setRenderHint(QPainter::Antialiasing, true);
            p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), kCorner, kCorner);
        } else {
            // One less for the same reason: the full rectangle would put the right and bottom
            // lines outside the widget.
            p.drawRect(r.adjusted(0, 0, -1, -1));
        }
    }
}

void CImageButton::SetHover(bool on)
{
    // Mouse tracking calls this on every move, so an unchanged state must not cause a repaint.
    if (m_bHover == on)
        return;
    m_bHover = on;
    update();
}

void CImageButton::enterEvent(QEvent *event)
{
    QAbstractButton::enterEvent(event);
    SetHover(true);
}

void CImageButton::mouseMoveEvent(QMouseEvent *event)
{
    QAbstractButton::mouseMoveEvent(event);
    SetHover(true);
}

void CImageButton::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    SetHover(false);
}

void CImageButton::mousePressEvent(QMouseEvent *event)
{
    // Stays set until the focus leaves, when focusOutEvent decides it anew.
    m_bNoFocusCue = true; // focused by the mouse: no focus rectangle
    QAbstractButton::mousePressEvent(event);
}

void CImageButton::focusInEvent(QFocusEvent *event)
{
    m_bFocused = true;
    QAbstractButton::focusInEvent(event);
    update();
}

void CImageButton::focusOutEvent(QFocusEvent *event)
{
    m_bFocused = false;
    // Gone to no window of this program: the cue stays off; to another of its windows: back on.
    m_bNoFocusCue = QApplication::focusWidget() == nullptr;
    QAbstractButton::focusOutEvent(event);
    update();
}
