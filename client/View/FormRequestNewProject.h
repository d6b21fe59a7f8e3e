#pragma once
// Asking the farm for a new project. Stands in with its name, signals and slots until the screen is built.

#include <QWidget>

class FormRequestNewProject : public QWidget
{
    Q_OBJECT
public:
    explicit FormRequestNewProject(QWidget *parent = nullptr);
    void setServiceChatId(const QString &id);
    QString serviceChatId() const;

private:
    QString m_serviceChatId;
};
