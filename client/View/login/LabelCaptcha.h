#pragma once
// The captcha picture; a click asks for a new one.

#include <QLabel>

class LabelCaptcha : public QLabel
{
    Q_OBJECT
public:
    explicit LabelCaptcha(QWidget *parent = nullptr);

signals:
    void signalClicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
};
