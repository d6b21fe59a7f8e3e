/*
 * Base for a dialog that lives as a child widget inside a translucent frame. createAndShow runs
 * the virtual set-up before the widget appears, and endDialogWith hands the result to the frame
 * and disposes of the dialog. The title is painted over a translucent background, leaving the
 * frame's own picture visible. Background drags are passed to the frame, which carries the dialog
 * along, and Escape and Enter are turned into the virtual OnCancel and OnOK.
 */
#include "CStandardDialog.h"

#include "CTranslucentDialog.h"
#include "winImage.h"
#include "winWidget.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {
const QColor kStandardTitle(0xEC, 0xF0, 0xE5);
}

CStandardDialog::CStandardDialog(int templateId, const QSize &templateSize, const QColor &colorKey, quint32 flags,
                                 CTranslucentDialog *frame)
    : QWidget(frame), m_nFlags(flags), m_crColorKey(colorKey), m_frame(frame)
{
    setObjectName(QString::number(templateId));
    setAttribute(Qt::WA_TranslucentBackground);
    resize(templateSize);
}

CStandardDialog::~CStandardDialog() = default;

// Set-up is kept out of the constructor because a virtual call there would not reach the derived
// class's OnInitDialog.
void CStandardDialog::createAndShow()
{
    OnInitDialog();
    show();
}

void CStandardDialog::OnInitDialog()
{
    m_fontTitle = font();
    m_fontTitle.setPixelSize(15);
    m_fontTitle.setWeight(QFont::Medium);
}

void CStandardDialog::PrepareButton(CImageButton *b, const QFont &font)
{
    b->setFocusPolicy(Qt::StrongFocus);
    b->Init();
    b->setFont(font);
    b->m_crBorder = QColor(0xF7, 0xF7, 0xF7);
    b->m_crBack = QColor(0x8A, 0xA2, 0x07);
    b->m_crBackPressed = QColor(0x6B, 0x8D, 0x02);
    b->m_crBackDisabled = QColor(0xAD, 0xAD, 0xAD);
    b->m_crText = QColor(0xFF, 0xFF, 0xFF);
    b->m_bCustomText = true;
    b->m_bRounded = true;
    b->m_bUseImages = false;
}

// Returns the icon that was replaced; without STD_TITLE_ICON it loads nothing and returns a null
// pixmap.
QPixmap CStandardDialog::loadTitleIcon(int iconId)
{
    if (!(m_nFlags & STD_TITLE_ICON))
        return QPixmap();
    const QPixmap previous = m_hTitleIcon;
    m_hTitleIcon = CImageResource::Pixmap(iconId, CImageResource::Icon);
    return previous;
}

void CStandardDialog::endDialogWith(int result)
{
    // A second close request must not report another result to the frame, so the first result
    // stands.
    if (m_ended)
        return;
    m_ended = true;
    if (m_frame)
        m_frame->EndModal(result);
    hide();
    // Deletion waits for the event loop because the call may come from one of this dialog's own
    // handlers, such as Escape in keyPressEvent.
    deleteLater();
}

QRect CStandardDialog::TitleRect() const
{
    const int left = (m_nFlags & STD_TITLE_ICON) ? 35 : 25;
    // Both corners are inclusive, hence the - 1: at width 400 without an icon, x runs from 25 to
    // 336, which is 312 pixels.
    return QRect(QPoint(left, 11), QPoint(width() - 63 - 1, 32 - 1));
}

void CStandardDialog::PaintTitle(QPainter &p)
{
    if (!m_hTitleIcon.isNull())
        p.drawPixmap(QRect(10, 12, 21, 19), m_hTitleIcon);
    p.setFont(m_fontTitle);
    p.setPen(kStandardTitle);
    const QRect r = TitleRect();
    p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               QFontMetrics(m_fontTitle).elidedText(windowTitle(), Qt::ElideRight, r.width()));
}

void CStandardDialog::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    PaintTitle(p);
}

void CStandardDialog::keyPressEvent(QKeyEvent *event)
{
    // Handled keys return without reaching QWidget, whose default would ignore them and let them
    // travel on to the frame.
    if (event->key() == Qt::Key_Escape) {
        OnCancel();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The focused button, else the default one (OK).
        if (auto *button = qobject_cast<QAbstractButton *>(focusWidget()); button && button->isVisible())
            button->click();
        else
            OnOK();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CStandardDialog::mousePressEvent(QMouseEvent *event)
{
    // A press on the background drags the frame, and the dialog with it.
    if (m_bDragParent && m_frame && event->button() == Qt::LeftButton)
        m_frame->BeginDrag(event->globalPos());
    QWidget::mousePressEvent(event);
}

void CStandardDialog::mouseMoveEvent(QMouseEvent *event)
{
    // m_bDragParent is tested only on the press, so DragTo may arrive here without a preceding
    // BeginDrag.
    if (m_frame && (event->buttons() & Qt::LeftButton))
        m_frame->DragTo(event->globalPos());
    QWidget::mouseMoveEvent(event);
}

void CStandardDialog::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_frame)
        m_frame->EndDrag();
    QWidget::mouseReleaseEvent(event);
}
