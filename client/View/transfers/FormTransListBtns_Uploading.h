#pragma once
// The row buttons of an upload: start or pause by the record's state, remove, open folder. Every
// signal carries the record's local id given at construction, never a table row.

#include "TransListBtnsForm.h"

#include <QWidget>

class FormTransListBtns_Uploading : public QWidget
{
    Q_OBJECT
public:
    FormTransListBtns_Uploading(int key, int status, bool inOrder, QWidget *parent = nullptr);

    int key() const { return m_key; }
    const TransListBtnsForm &form() const { return ui; }

signals:
    void signalUpload(int row);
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
    int m_status;
    bool m_inOrder;
    TransListBtnsForm ui;
};
