/*
 * Shows a single tip window whose outline, arrow included, is worked out anew for each tip.
 * showTip removes the old tip, builds a new one and hands it to balloon, which picks the side for
 * the arrow, moves the window, cuts its mask, draws its face into a pixmap and starts the timer;
 * paintEvent then only copies that pixmap. g_balloon holds the current tip, and the destructor
 * clears it however the tip ends.
 */
#include "QBalloonTip.h"

#include <QApplication>
#include <QBitmap>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimerEvent>

namespace {
QBalloonTip *g_balloon = nullptr;
}

void QBalloonTip::showTip(Icon icon, const QString &title, const QString &message, QSystemTrayIcon *trayIcon,
                          const QPoint &pos, int timeout, bool showArrow)
{
    // The old tip goes before the texts are checked, so a call with both texts empty simply hides
    // what was showing.
    hideTip();
    if (message.isEmpty() && title.isEmpty())
        return;
    g_balloon = new QBalloonTip(icon, title, message, trayIcon);
    if (timeout < 0)
        timeout = 10000;
    g_balloon->balloon(pos, timeout, showArrow);
}

void QBalloonTip::hideTip()
{
    if (!g_balloon)
        return;
    QBalloonTip *b = g_balloon;
    // Cleared before the deletion, so current() and isTipVisible() already report no tip while
    // this one is being hidden and destroyed.
    g_balloon = nullptr;
    b->hide();
    delete b;
}

bool QBalloonTip::isTipVisible()
{
    // Tests that the object exists, not that it is on screen: after close() it stays true until
    // the deferred deletion has run.
    return g_balloon != nullptr;
}

QBalloonTip *QBalloonTip::current()
{
    return g_balloon;
}

QBalloonTip::QBalloonTip(Icon icon, const QString &title, const QString &message, QSystemTrayIcon *tray)
    : QWidget(nullptr, Qt::ToolTip)
    , trayIcon(tray)
    , m_message(message)
{
    // Every way out that calls close() (click, time-out, end of the tray icon) also frees the
    // object; no owner has to do it.
    setAttribute(Qt::WA_DeleteOnClose);
    if (tray)
        connect(tray, &QObject::destroyed, this, &QWidget::close);

    auto *titleLabel = new QLabel(this);
    titleLabel->setText(title);
    QFont f = titleLabel->font();
    f.setBold(true);
    titleLabel->setFont(f);
    titleLabel->setTextFormat(Qt::PlainText);

    auto *closeButton = new QPushButton(this);
    closeButton->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    closeButton->setIconSize(QSize(15, 15));
    closeButton->setFixedSize(15, 15);
    closeButton->setFlat(true);
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);

    auto *msgLabel = new QLabel(this);
    msgLabel->setText(message);
    // Markup in the message is shown literally instead of being rendered.
    msgLabel->setTextFormat(Qt::PlainText);
    msgLabel->setAlignment(Qt::AlignTop | Qt::AlignLeft);

    auto *iconLabel = new QLabel(this);
    if (icon != NoIcon) {
        const QStyle::StandardPixmap which = icon == Information ? QStyle::SP_MessageBoxInformation
                                             : icon == Warning   ? QStyle::SP_MessageBoxWarning
                                                                 : QStyle::SP_MessageBoxCritical;
        iconLabel->setPixmap(style()->standardIcon(which).pixmap(18, 18));
        iconLabel->setMargin(2);
    }
    // The balloon shows its message alone: title, close button and icon stay out of the layout,
    // as the password box's one-line hint needs.
    titleLabel->hide();
    closeButton->hide();
    iconLabel->hide();
    auto *layout = new QGridLayout;
    layout->addWidget(msgLabel, 1, 0, 1, 3);
    // Holds the window at the layout's size hint, so its size follows the message; balloon relies
    // on sizeHint() for the outline, the mask and the face alike.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setContentsMargins(3, 3, 3, 3);
    setLayout(layout);

    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xff, 0xff, 0xe1));
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);
}

QBalloonTip::~QBalloonTip()
{
    // Covers the deletions that bypass hideTip, such as the one after close(), so g_balloon is not
    // left dangling.
    if (g_balloon == this)
        g_balloon = nullptr;
}

void QBalloonTip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawPixmap(rect(), face);
}

void QBalloonTip::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
}

void QBalloonTip::balloon(const QPoint &pos, int msecs, bool showArrow)
{
    // screenAt gives null for a point on no screen; the primary screen, then a fixed 1920 by 1080
    // area, stand in.
    QScreen *screen = QGuiApplication::screenAt(pos);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect scr = screen ? screen->geometry() : QRect(0, 0, 1920, 1080);
    QSize sh = sizeHint();
    const int border = 1;
    const int ah = 18, ao = 18, aw = 18, rc = 7;
    // With a tip 40 high on a 1080-high screen starting at 0, y = 500 gives 558 and the tip hangs
    // below the point, arrow on top; y = 1040 gives 1098 and it stands above, arrow at the bottom.
    const bool arrowAtTop = (pos.y() + sh.height() + ah < scr.height());
    const bool arrowAtLeft = (pos.x() + sh.width() - ao < scr.width());
    m_arrowAtTop = arrowAtTop;
    m_arrowAtLeft = arrowAtLeft;
    // Keeps an 18 pixel band free for the arrow: with the arrow on top the margins are 21 above
    // and 3 below. This changes the size hint, so the layout is activated and the hint read again
    // before anything is drawn from it.
    setContentsMargins(border + 3, border + (arrowAtTop ? ah : 0) + 2, border + 3, border + (arrowAtTop ? 0 : ah) + 2);
    layout()->activate();
    sh = sizeHint();
    resize(sh);

    int ml, mr, mt, mb;
    const QSize sz = sizeHint();
    // The body's edges leave out the arrow's band. For a window 60 high with the arrow below, mb
    // is 41 and the arrow's tip reaches 59, the last row; with the arrow on top, mt is 18 and the
    // tip is at row 0.
    if (!arrowAtTop) {
        ml = mt = 0;
        mr = sz.width() - 1;
        mb = sz.height() - ah - 1;
    } else {
        ml = 0;
        mt = ah;
        mr = sz.width() - 1;
        mb = sz.height() - 1;
    }

    QPainterPath path;
    // The outline runs clockwise from the end of the top left corner. An arrow on top must
    // therefore be added before the right side and one at the bottom after it, with its points in
    // walking order.
    path.moveTo(ml + rc, mt);
    if (arrowAtTop && arrowAtLeft) {
        if (showArrow) {
            path.lineTo(ml + ao, mt);
            path.lineTo(ml + ao, mt - ah);
            path.lineTo(ml + ao + aw, mt);
        }
        // Shifting left by ao puts the arrow's tip on pos. The clamp keeps 2 pixels from the
        // screen's edge and wins over that: for x = 10 on a screen starting at 0 the window goes
        // to 2 and the tip to 20.
        move(qMax(pos.x() - ao, scr.left() + 2), pos.y());
    } else if (arrowAtTop && !arrowAtLeft) {
        if (showArrow) {
            path.lineTo(mr - ao - aw, mt);
            path.lineTo(mr - ao, mt - ah);
            path.lineTo(mr - ao, mt);
        }
        move(qMin(pos.x() - sh.width() + ao, scr.right() - sh.width() - 2), pos.y());
    }
    path.lineTo(mr - rc, mt);
    // Angle 90 is the top of the 14 by 14 corner box, and a sweep of -90 runs clockwise to its
    // right side; the other corners continue the same way.
    path.arcTo(QRect(mr - rc * 2, mt, rc * 2, rc * 2), 90, -90);
    path.lineTo(mr, mb - rc);
    path.arcTo(QRect(mr - rc * 2, mb - rc * 2, rc * 2, rc * 2), 0, -90);
    if (!arrowAtTop && !arrowAtLeft) {
        if (showArrow) {
            path.lineTo(mr - ao, mb);
            path.lineTo(mr - ao, mb + ah);
            path.lineTo(mr - ao - aw, mb);
        }
        move(qMin(pos.x() - sh.width() + ao, scr.right() - sh.width() - 2), pos.y() - sh.height());
    } else if (!arrowAtTop && arrowAtLeft) {
        if (showArrow) {
            path.lineTo(ao + aw, mb);
            path.lineTo(ao, mb + ah);
            path.lineTo(ao, mb);
        }
        move(qMax(pos.x() - ao, scr.left() + 2), pos.y() - sh.height());
    }
    path.lineTo(ml + rc, mb);
    path.arcTo(QRect(ml, mb - rc * 2, rc * 2, rc * 2), -90, -90);
    path.lineTo(ml, mt + rc);
    path.arcTo(QRect(ml, mt, rc * 2, rc * 2), 180, -90);

    // The window takes the outline's shape; its face is drawn once.
    QBitmap bitmap(sizeHint());
    // Pixels left at color0 lie outside the window's shape; the pen is drawn in color1 too, so the
    // border belongs to the shape.
    bitmap.fill(Qt::color0);
    QPainter mask(&bitmap);
    mask.setPen(QPen(Qt::color1, border, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    mask.setBrush(QBrush(Qt::color1));
    mask.drawPath(path);
    mask.end();
    setMask(bitmap);

    face = QPixmap(sizeHint());
    face.fill(Qt::transparent);
    QPainter painter(&face);
    painter.setPen(QPen(palette().color(QPalette::Window).darker(160), border));
    painter.setBrush(palette().color(QPalette::Window));
    painter.drawPath(path);
    painter.end();

    // A time-out of 0 starts no timer, and the tip then stays until something else closes it.
    if (msecs > 0)
        timerId = startTimer(msecs, Qt::CoarseTimer);
    show();
}

void QBalloonTip::mousePressEvent(QMouseEvent *event)
{
    // The deletion that close() brings is deferred, so trayIcon can still be read below. Any
    // button closes the tip, but only the left one reports a click on the message.
    close();
    if (event->button() == Qt::LeftButton && trayIcon)
        emit trayIcon->messageClicked();
}

void QBalloonTip::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == timerId) {
        // The timer fires once. If the mouse is over the tip at that moment it is not started
        // again, and the tip stays after the mouse has left.
        killTimer(timerId);
        timerId = -1;
        if (!underMouse())
            close();
        return;
    }
    QWidget::timerEvent(event);
}
