#pragma once
// Rendering chosen frames of a Maya job again. Stands in with its name, signals and slots until the screen is built.

#include <QWidget>

class FormRerenderManual_Maya : public QWidget
{
    Q_OBJECT
public:
    explicit FormRerenderManual_Maya(QWidget *parent = nullptr);

signals:
    void signalCancel();
    void signalRerenderManual(int type, QString projectnum, QString ordernum, QString frames, QString a, QString b);
};
