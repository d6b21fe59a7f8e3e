#pragma once
// A project's results on the web disk. Stands in with its name, signals and slots until the screen is built.

#include "AnnouncementPage.h"

class SkyDriveTable;

class FormSkyDrive_offline_result : public AnnouncementPage
{
    Q_OBJECT
public:
    explicit FormSkyDrive_offline_result(QWidget *parent = nullptr);
    void setUserName(const QString &name);
    void setSkyDriveTable(SkyDriveTable *table);
    QString userName() const;

private:
    QString m_userName;
    SkyDriveTable *m_table = nullptr;
};
