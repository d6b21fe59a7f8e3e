/*
 * Paints a picture as a frameless, see-through modal window and carries a hosted dialog on top of
 * it. exec() first has Create() build, size and place the pair, then enters the modal loop;
 * accept() and reject() are empty, so the loop ends through EndModal(). The mouse handlers share
 * one drag state, which BeginDrag() sets and EndDrag() clears.
 */
#include "CTranslucentDialog.h"

#include "CStandardDialog.h"
#include "winImage.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

CTranslucentDialog::CTranslucentDialog(int frameTemplateId, int imageId, const QString &resourceType, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QString::number(frameTemplateId));
    setAttribute(Qt::WA_TranslucentBackground);
    setModal(true);
    loadFrameImage(imageId, resourceType);
}

CTranslucentDialog::~CTranslucentDialog() = default;

void CTranslucentDialog::loadFrameImage(int imageId, const QString &resourceType)
{
    const CImageResource::Type type =
        resourceType.compare(QLatin1String("PNG"), Qt::CaseInsensitive) == 0 ? CImageResource::Png : CImageResource::Bitmap;
    // A missing picture leaves the frame without one; the dialog still works.
    m_pImage = QImage(CImageResource::Path(imageId, type));
}

void CTranslucentDialog::Create()
{
    if (m_pHosted)
        return;
    m_pHosted = createHostedDialog();
    if (!m_pHosted)
        return;
    m_pHosted->createAndShow();
    // The frame takes its size from the hosted dialog, and must have it before the centring below
    // reads width() and height().
    resize(m_pHosted->size());
    m_pHosted->move(0, 0);
    if (m_bCenter) {
        QScreen *screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            const QRect work = screen->availableGeometry();
            move(work.left() + (work.width() - width()) / 2, work.top() + (work.height() - height()) / 2);
        }
    }
}

int CTranslucentDialog::exec()
{
    Create();
    return QDialog::exec();
}

void CTranslucentDialog::paintEvent(QPaintEvent *)
{
    if (m_pImage.isNull())
        return;
    QPainter p(this);
    // Source mode copies the picture's alpha instead of blending it, so transparent corners stay
    // transparent.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(rect(), m_pImage);
}

void CTranslucentDialog::BeginDrag(const QPoint &globalPos)
{
    if (!m_bDragMove)
        return;
    // Once the window system has taken over the move, m_dragging stays false and DragTo() does
    // nothing.
    if (windowHandle() && windowHandle()->startSystemMove())
        return;
    m_dragging = true;
    // Keeps the grabbed point under the mouse: a press at x 500 on a frame at x 420 stores 80, and
    // a move to 510 puts the frame at 430.
    m_dragOffset = globalPos - pos();
}

void CTranslucentDialog::DragTo(const QPoint &globalPos)
{
    if (m_dragging)
        move(globalPos - m_dragOffset);
}

void CTranslucentDialog::EndDrag()
{
    m_dragging = false;
}

void CTranslucentDialog::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        BeginDrag(event->globalPos());
    QDialog::mousePressEvent(event);
}

void CTranslucentDialog::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton)
        DragTo(event->globalPos());
    QDialog::mouseMoveEvent(event);
}

void CTranslucentDialog::mouseReleaseEvent(QMouseEvent *event)
{
    EndDrag();
    QDialog::mouseReleaseEvent(event);
}

void CTranslucentDialog::closeEvent(QCloseEvent *event)
{
    // Closed by the window system: as the hosted dialog's Cancel.
    event->ignore();
    // Without a hosted dialog the frame ends itself with 2, the value of IDCANCEL.
    if (m_pHosted)
        m_pHosted->OnCancel();
    else
        EndModal(2);
}
