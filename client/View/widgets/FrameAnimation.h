#pragma once
// The eight-picture "working" animation on a label (the login cover, the captcha picture while a
// new one is asked for): picture 1 at start, then one picture every 100 ms, 8 followed by 1.

#include <QObject>
#include <QTimer>

class QLabel;

class FrameAnimation : public QObject
{
    Q_OBJECT

public:
    FrameAnimation(QLabel *label, QObject *parent);

    // Shows picture 1 (centred); the timer starts unless it runs already.
    void start();
    void stop() { m_timer.stop(); }
    bool isRunning() const { return m_timer.isActive(); }

private:
    void step();

    QLabel *m_pLabel;
    QTimer m_timer;
    int m_nFrame = 1;
};
