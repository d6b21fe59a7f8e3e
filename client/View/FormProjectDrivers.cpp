/*
 * Shows a placeholder page and holds the project number, drives and letters for its getters.
 */
#include "FormProjectDrivers.h"

FormProjectDrivers::FormProjectDrivers(QWidget *parent)
    : AnnouncementPage(parent)
{
    setObjectName(QStringLiteral("FormProjectDrivers"));
    setPlaceholderText(tr("云盘列表"));
}

void FormProjectDrivers::setProjectNum(const QString &projectnum)
{
    m_projectNum = projectnum;
}

QString FormProjectDrivers::projectNum() const
{
    return m_projectNum;
}

void FormProjectDrivers::showRefreshing()
{
}

void FormProjectDrivers::setDriversData(const QList<IdName_c> &drives, const QStringList &letters)
{
    // Both lists are replaced, not extended, so empty arguments clear the earlier data.
    m_drives = drives;
    m_letters = letters;
}
