/*
 * A repeating timer steps the frame number and loads the matching picture from the resources onto
 * the label.
 */
#include "FrameAnimation.h"

#include <QLabel>
#include <QPixmap>

namespace {
QPixmap framePicture(int frame)
{
    return QPixmap(QStringLiteral(":/resources/loginDialog/%1.png").arg(frame));
}
} // namespace

FrameAnimation::FrameAnimation(QLabel *label, QObject *parent)
    : QObject(parent)
    , m_pLabel(label)
{
    connect(&m_timer, &QTimer::timeout, this, &FrameAnimation::step);
}

void FrameAnimation::start()
{
    m_pLabel->setAlignment(Qt::AlignCenter);
    m_pLabel->setPixmap(framePicture(1));
    m_nFrame = 1;
    // A repeated start() goes back to picture 1 but keeps the running tick, so picture 2 may
    // follow sooner.
    if (!m_timer.isActive())
        m_timer.start(100);
}

void FrameAnimation::step()
{
    m_nFrame = m_nFrame >= 8 ? 1 : m_nFrame + 1;
    m_pLabel->setPixmap(framePicture(m_nFrame));
}
