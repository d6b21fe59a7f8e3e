#pragma once
// The details of one project. Stands in with its name, signals and slots until the screen is built.

#include <QWidget>

class FormProjectDetail : public QWidget
{
    Q_OBJECT
public:
    explicit FormProjectDetail(QWidget *parent = nullptr);

signals:
    void signalHideProjectDetailDlg();
};
