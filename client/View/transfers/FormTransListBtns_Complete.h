#pragma once
// The row button of a finished transfer: open its folder. Signals carry the record's id.

#include "TransListBtnsForm.h"

#include <QWidget>

class FormTransListBtns_Complete : public QWidget
{
    Q_OBJECT
public:
    explicit FormTransListBtns_Complete(int key, QWidget *parent = nullptr);

    int key() const { return m_key; }
    const TransListBtnsForm &form() const { return ui; }

signals:
    void signalOpenDir(int row);
    void signalEnter(int row);

private slots:
    void on_m_pushButtonOpenFolder_clicked();

protected:
    void enterEvent(QEvent *event) override;

private:
    int m_key;
    TransListBtnsForm ui;
};
