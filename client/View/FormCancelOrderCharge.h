#pragma once
// What cancelling a job or sub-job costs. Stands in with its name, signals and slots until the screen is built.

#include <QWidget>

class FormCancelOrderCharge : public QWidget
{
    Q_OBJECT
public:
    explicit FormCancelOrderCharge(QWidget *parent = nullptr);
    void setServiceChatId(const QString &id);
    QString serviceChatId() const;

private:
    QString m_serviceChatId;
};
