#pragma once
// A borderless picture window that flies from one rectangle to another and fades out.

#include <QDialog>
#include <QPointer>

class QLabel;
class QPropertyAnimation;

class DialogFlyPic : public QDialog
{
    Q_OBJECT
public:
    explicit DialogFlyPic(QWidget *parent = nullptr);

    QPropertyAnimation *geometryAnimation() const { return m_move; }
    QPropertyAnimation *opacityAnimation() const { return m_fade; }

public slots:
    void slotFly(QPixmap pic, QRect startRect, QRect endRect);

private:
    QLabel *label = nullptr;
    // One pair of animations, restarted by every flight.
    QPropertyAnimation *m_move = nullptr;
    QPropertyAnimation *m_fade = nullptr;
};
