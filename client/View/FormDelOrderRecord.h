#pragma once
// Deleting order records, with or without their files. Stands in with its name, signals and slots until the screen is built.

#include <QWidget>

class FormDelOrderRecord : public QWidget
{
    Q_OBJECT
public:
    explicit FormDelOrderRecord(QWidget *parent = nullptr);
    void setOrders(const QString &orders, bool filesDeletable);
    QString orders() const;
    bool filesDeletable() const;

signals:
    void signalHideDelOrderRecord();
    void signalDelOrders(QString orders, int isDelFiles);

private:
    QString m_orders;
    bool m_filesDeletable = false;
};
