#pragma once
// The row buttons of a download: pause while it waits or runs, start otherwise, remove and open
// folder; none is ever disabled. Signals carry the record's local id.

#include "TransListBtnsForm.h"

#include <QWidget>

class FormTransListBtns_Downloading : public QWidget
{
    Q_OBJECT
public:
    FormTransListBtns_Downloading(int key, bool running, QWidget *parent = nullptr);

    int key() const { return m_key; }
    const TransListBtnsForm &form() const { return ui; }

signals:
    void signalDownload(int row);
    void signalSuspend(int row);
    void signalRemove(int row);
    void signalOpenDir(int row);
    void signalEnter(int row);

private slots:
    void on_m_pushButtonRun_clicked();
    void on_m_pushButtonPause_clicked();
    void on_m_pushButtonCancel_clicked();
    void on_m_pushButtonOpenFolder_clicked();

protected:
    void enterEvent(QEvent *event) override;

private:
    int m_key;
    bool m_running;
    TransListBtnsForm ui;
};
