#pragma once
// The online web disk: the customer's folders on the farm, by farm. Stands in with its name, signals and slots until the screen is built.

#include "AnnouncementPage.h"

class TablesProcess;

class FormSkyDrive_online : public AnnouncementPage
{
    Q_OBJECT
public:
    explicit FormSkyDrive_online(QWidget *parent = nullptr);
    void setUserName(const QString &name);
    void setTable(TablesProcess *tables);
    QString userName() const;

public slots:
    void slotUpdate();

private:
    QString m_userName;
    TablesProcess *m_tables = nullptr;
};
