/*
 * Draws and drives a frameless dialog whose caption, buttons and border are its own. OnInitDialog
 * creates the caption buttons chosen by the style bits and loads the pictures; button clicks go
 * through the virtual OnCommand. Painting copies a cached pixmap to the window, and Render refills
 * it when its size no longer matches the window. The resize handler sets the mask and the flag
 * that tells Render to draw the outline. The mouse handlers move the window by its background.
 */
#include "CSkinDialog.h"

#include "CQzvException.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QWindow>

namespace {

struct CaptionRow
{
    int styleBit;
    int command;
    int first[3];
    int second[3];
};

// Row order is the placing order from the right edge: close outermost, then minimize, then help. A
// style without one of them leaves no gap, because the position advances only for buttons that are
// created.
const CaptionRow kCaptionTable[] = {
    {CSkinDialog::SKIN_CLOSE, CSkinDialog::ID_CLOSE, {46001, 46002, 46003}, {46008, 46009, 46010}},
    {CSkinDialog::SKIN_MINIMIZE, CSkinDialog::ID_MINIMIZE, {46001, 46006, 46017}, {46014, 46015, 46016}},
    {CSkinDialog::SKIN_HELP, CSkinDialog::ID_HELP, {46001, 46004, 46005}, {46011, 46012, 46013}},
};

const QColor kTitle(0xEC, 0xF0, 0xE5);
const QColor kBody(0xFE, 0xFF, 0xFC);
const QColor kFrame(0x75, 0x9A, 0x17);

} // namespace

CSkinDialog::CSkinDialog(int templateId, int style, int captionKind, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , m_nStyle(style)
    , m_nCaptionKind(captionKind)
{
    setObjectName(QString::number(templateId));
}

CSkinDialog::~CSkinDialog() = default;

// Call it once: the button count is not reset, and the array has room for just the three table
// rows. Buttons are placed from the current width and the resize handler does not move them.
void CSkinDialog::OnInitDialog()
{
    m_fontTitle = font();
    m_fontTitle.setPixelSize(15);
    m_fontTitle.setWeight(QFont::Medium);

    QRect button(width() - 26, 6, 20, 20);
    for (const CaptionRow &row : kCaptionTable) {
        if (!(m_nStyle & row.styleBit))
            continue;
        auto *b = new CImageButton(QString(), this, row.command);
        b->setFocusPolicy(Qt::NoFocus); // no tab stop, never a focus rectangle
        b->Init();
        b->SetRect(button);
        for (int id : (m_nStyle & SKIN_ALT_ICONS) ? row.second : row.first)
            b->AddIcon(id);
        // Copied so that the lambda holds the number itself, not a reference to the loop variable.
        const int command = row.command;
        connect(b, &QAbstractButton::clicked, this, [this, command] { OnCommand(command); });
        b->show();
        m_pCaptionButtons[m_nCaptionButtons++] = b;
        // Steps left by 33, so the left edges are width - 26, width - 59 and width - 92.
        button.translate(-33, 0);
    }
    CImageResource::Load(&m_imgSeparator, 1053, CImageResource::Png);
    const int band = m_nCaptionKind == 0 ? 46021 : m_nCaptionKind == 1 ? 46022 : 46024;
    CImageResource::Load(&m_imgCaption, band, CImageResource::Png);
}

QPixmap CSkinDialog::SetCaptionIcon(int iconId)
{
    if (!(m_nStyle & SKIN_ICON))
        return QPixmap();
    const QPixmap previous = m_hCaptionIcon;
    m_hCaptionIcon = CImageResource::Pixmap(iconId, CImageResource::Icon);
    return previous;
}

CImageButton *CSkinDialog::CaptionButton(int command) const
{
    for (int i = 0; i < m_nCaptionButtons; ++i)
        if (m_pCaptionButtons[i]->Id() == command)
            return m_pCaptionButtons[i];
    return nullptr;
}

void CSkinDialog::OnCommand(int command)
{
    if (command == ID_CLOSE)
        reject();
    else if (command == ID_MINIMIZE)
        OnMinimize();
    else if (command == ID_HELP)
        OnHelp();
}

void CSkinDialog::OnMinimize()
{
    showMinimized();
}

QRect CSkinDialog::TitleRect() const
{
    // The icon is painted from x 7 to 27, so a title beside it starts at 31.
    const int left = (m_nStyle & SKIN_ICON) ? 31 : 21;
    return QRect(QPoint(left, 7), QPoint(width() - 65 - 1, 26 - 1));
}

QList<QRect> CSkinDialog::SeparatorRects() const
{
    QList<QRect> rects;
    // Starts at 1 because separators stand between buttons: n buttons give n - 1. The first covers
    // width - 32 and width - 31, inside the gap between the buttons at width - 59 and width - 26.
    for (int i = 1; i < m_nCaptionButtons; ++i)
        rects << QRect(width() - 33 * i + 1, 3, 2, 25);
    return rects;
}

QPolygon CSkinDialog::RegionFor(int w, int h)
{
    if (h <= 50)
        return QPolygon();
    QPolygon p;
    // For 400 by 300 this runs (0,1), (1,0), (399,0), (400,1), (400,298), (398,300), (2,300),
    // (0,298): one-pixel cuts at the top, two-pixel cuts at the bottom.
    p << QPoint(0, 1) << QPoint(1, 0) << QPoint(w - 1, 0) << QPoint(w, 1) << QPoint(w, h - 2) << QPoint(w - 2, h)
      << QPoint(2, h) << QPoint(0, h - 2);
    return p;
}

void CSkinDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    const QPolygon region = RegionFor(width(), height());
    // At a height of 50 or less the polygon is empty, and both the earlier mask and m_bHasRegion
    // stay as they were.
    if (!region.isEmpty()) {
        setMask(QRegion(region, Qt::OddEvenFill));
        m_bHasRegion = true;
        update();
    }
}

void CSkinDialog::Render()
{
    const int cx = width(), cy = height();
    m_memDC.Update(size(), devicePixelRatioF());
    if (!m_memDC.IsValid())
        return;
    ++m_renders;
    QPainter p(&m_memDC.Bitmap());
    p.drawImage(QPoint(1, 0), m_imgCaption, QRect(0, 0, cx - 2, cy));
    if ((m_nStyle & SKIN_ICON) && !m_hCaptionIcon.isNull())
        p.drawPixmap(QRect(7, 7, 21, 19), m_hCaptionIcon);
    p.setFont(m_fontTitle);
    p.setPen(kTitle);
    const QRect title = TitleRect();
    p.drawText(title, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               QFontMetrics(m_fontTitle).elidedText(windowTitle(), Qt::ElideRight, title.width()));
    for (const QRect &r : SeparatorRects())
        p.drawImage(r, m_imgSeparator);
    // The height passes the bottom edge on purpose of no consequence, since the painter clips to
    // the pixmap. The outline must follow this fill, or the body would cover its sides.
    p.fillRect(QRect(1, 32, cx - 2, cy), kBody);
    if (m_bHasRegion) {
        QPolygon outline = RegionFor(cx, cy);
        // Region corners lie on the far edges, one past the last pixel. At width 400, x 400
        // becomes 399, so the right and bottom lines stay visible.
        for (QPoint &pt : outline)
            pt = QPoint(qMin(pt.x(), cx - 1), qMin(pt.y(), cy - 1));
        p.setPen(QPen(kFrame, 1));
        p.setBrush(Qt::NoBrush);
        p.drawPolygon(outline);
    }
}

void CSkinDialog::PaintSkin(QPainter &p)
{
    // Size is all that is compared, so a new title or icon alone does not cause a render here.
    if (m_memDC.Size() != size())
        Render();
    if (m_memDC.IsValid())
        p.drawPixmap(0, 0, m_memDC.Bitmap());
}

void CSkinDialog::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    PaintSkin(p);
}

void CSkinDialog::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QDialog::mousePressEvent(event);
        return;
    }
    // The background is the caption: the window system moves the window, or we do.
    if (windowHandle() && windowHandle()->startSystemMove())
        return;
    m_dragging = true;
    // Keeps the grab point fixed under the cursor: pressed at (500,300) with the window at
    // (400,250), the offset is (100,50), and a move to (520,310) puts the window at (420,260).
    m_dragOffset = event->globalPos() - frameGeometry().topLeft();
}

void CSkinDialog::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging && (event->buttons() & Qt::LeftButton))
        move(event->globalPos() - m_dragOffset);
    QDialog::mouseMoveEvent(event);
}

void CSkinDialog::mouseReleaseEvent(QMouseEvent *event)
{
    m_dragging = false;
    QDialog::mouseReleaseEvent(event);
}
