#pragma once
// The finished transfers. Stands in with its name, signals and slots until the screen is built.

#include <QWidget>

class FormTransferComplete : public QWidget
{
    Q_OBJECT
public:
    explicit FormTransferComplete(QWidget *parent = nullptr);
};
