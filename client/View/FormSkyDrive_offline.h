#pragma once
// A project's web disk (its render files). Stands in with its name, signals and slots until the screen is built.

#include "AnnouncementPage.h"

class SkyDriveTable;

class FormSkyDrive_offline : public AnnouncementPage
{
    Q_OBJECT
public:
    explicit FormSkyDrive_offline(QWidget *parent = nullptr);
    QString getPath() const;
    void setUserName(const QString &name);
    void setSkyDriveTable(SkyDriveTable *table);
    QString userName() const;

signals:
    void signalJumpToParent(qint64 fileid, int fileordir);
    void singalBackToDriversList(QString projectnum);

public slots:
    void slotSetPath(QString path);

private:
    QString m_path;
    QString m_userName;
    SkyDriveTable *m_table = nullptr;
};
