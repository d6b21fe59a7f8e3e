#pragma once
// The Maya cloud drives of a project. Stands in with its name, signals and slots until the screen is built.

#include "AnnouncementPage.h"

class FormProjectDrivers : public AnnouncementPage
{
    Q_OBJECT
public:
    explicit FormProjectDrivers(QWidget *parent = nullptr);
    void setProjectNum(const QString &projectnum);
    QString projectNum() const;
    void showRefreshing();

signals:
    void signalCreateMayaDriver(QString projectnum, QString name);
    void signalRequestSkyDrive_mayaDrivers(QString projectnum, qint64 driverid);

private:
    QString m_projectNum;
};
