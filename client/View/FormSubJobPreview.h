#pragma once
// The preview of one sub-job. Stands in with its name, signals and slots until the screen is built.

#include <QWidget>
#include <QPixmap>

class FormSubJobPreview : public QWidget
{
    Q_OBJECT
public:
    explicit FormSubJobPreview(QWidget *parent = nullptr);

public slots:
    // Joined by the controllers' table; the built screen gives them their work.
    void slotSetPic(QPixmap /*pic*/) {}
    void slotSetPic(QString /*text*/) {}
    void slotSetBtn(QString /*text*/) {}
    void slotSetName(QString /*name*/) {}

signals:
    void signalGetPreview();
};
