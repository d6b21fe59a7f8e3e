/*
 * Shows a picture in a frameless window and runs two animations on it side by side, one on its
 * geometry and one on its opacity. The constructor builds both once, and each flight stops them,
 * sets the new rectangles and starts them again.
 */
#include "DialogFlyPic.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>

DialogFlyPic::DialogFlyPic(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("DialogFlyPic"));
    resize(331, 214);
    setWindowTitle(tr("Dialog"));
    // No BypassWindowManagerHint: on X11 it takes the keyboard focus away from the client.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    auto *layout = new QHBoxLayout(this);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    label = new QLabel(this);
    label->setObjectName(QStringLiteral("label"));
    layout->addWidget(label);
    m_move = new QPropertyAnimation(this, "geometry", this);
    m_move->setDuration(1000);
    m_fade = new QPropertyAnimation(this, "windowOpacity", this);
    m_fade->setDuration(2000);
    m_fade->setStartValue(1.0);
    m_fade->setEndValue(0.0);
    // The move ends after one second with the opacity at 0.5; the picture then fades at the end
    // rectangle for another second before hiding.
    connect(m_fade, &QPropertyAnimation::finished, this, &QWidget::hide);
    hide();
}

void DialogFlyPic::slotFly(QPixmap pic, QRect startRect, QRect endRect)
{
    label->setPixmap(pic);
    setVisible(true);
    setGeometry(startRect);
    show();
    // Stopping a running fade does not emit finished, so a new flight is not hidden by the one it
    // interrupts.
    m_move->stop();
    m_fade->stop();
    m_move->setStartValue(startRect);
    m_move->setEndValue(endRect);
    m_move->start();
    m_fade->start();
}
