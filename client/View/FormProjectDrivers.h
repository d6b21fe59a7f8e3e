#pragma once
// The Maya cloud drives of a project. Stands in with its name, signals and slots until the screen is built.

#include "AnnouncementPage.h"
#include "WebDiskRecords.h"

#include <QStringList>

class FormProjectDrivers : public AnnouncementPage
{
    Q_OBJECT
public:
    explicit FormProjectDrivers(QWidget *parent = nullptr);
    void setProjectNum(const QString &projectnum);
    QString projectNum() const;
    void showRefreshing();
    // The project's drives and the drive letters the farm offers for a new one (kept until the page shows them).
    void setDriversData(const QList<IdName_c> &drives, const QStringList &letters);
    QList<IdName_c> drives() const { return m_drives; }
    QStringList offeredLetters() const { return m_letters; }

signals:
    void signalCreateMayaDriver(QString projectnum, QString name);
    void signalRequestSkyDrive_mayaDrivers(QString projectnum, qint64 driverid);

private:
    QString m_projectNum;
    QList<IdName_c> m_drives;
    QStringList m_letters;
};
