#pragma once
// One step of a web-disk address bar: a folder that can be clicked, or a separator that cannot.

#include <QLabel>

class LabelForAddress : public QLabel
{
    Q_OBJECT
public:
    explicit LabelForAddress(bool clickable, QWidget *parent = nullptr);

    QString path;
    int farmId = -1;
    bool clickable = false;
    QString fileName;

signals:
    void signalPathPressed(QString strPath, int farmid, QString filename);
    void signalPathPressed_offline(QString strPath);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
};
