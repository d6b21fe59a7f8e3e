#pragma once
// The sub-job panel of the online order list. Stands in with its name, signals and slots until the screen is built.

#include <QWidget>

class FormSubJobList_online : public QWidget
{
    Q_OBJECT
public:
    explicit FormSubJobList_online(QWidget *parent = nullptr);
};
