#pragma once
// The reasons a customer gives for cancelling. Stands in with its name, signals and slots until the screen is built.

#include <QWidget>

class FormCancelReason : public QWidget
{
    Q_OBJECT
public:
    explicit FormCancelReason(QWidget *parent = nullptr);
    void resetReasons();
};
