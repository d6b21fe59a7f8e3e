#pragma once
// The sub-job panel of the offline job list. Stands in with its name, signals and slots until the screen is built.

#include <QWidget>

class FormSubJobList_offline : public QWidget
{
    Q_OBJECT
public:
    explicit FormSubJobList_offline(QWidget *parent = nullptr);
};
