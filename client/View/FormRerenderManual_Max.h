#pragma once
// Rendering chosen frames of a 3ds Max job again. Stands in with its name, signals and slots until the screen is built.

#include <QWidget>

class FormRerenderManual_Max : public QWidget
{
    Q_OBJECT
public:
    explicit FormRerenderManual_Max(QWidget *parent = nullptr);

signals:
    void signalCancel();
    void signalRerenderManual(int type, QString projectnum, QString ordernum, QString frames, QString camera);
};
