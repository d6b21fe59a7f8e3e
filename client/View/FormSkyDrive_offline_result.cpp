/*
 * Puts a translated placeholder on the results page and keeps a user name and a table pointer,
 * which stays null until setSkyDriveTable and is not owned.
 */
#include "FormSkyDrive_offline_result.h"

FormSkyDrive_offline_result::FormSkyDrive_offline_result(QWidget *parent)
    : AnnouncementPage(parent)
{
    setObjectName(QStringLiteral("FormSkyDrive_offline_result"));
    setPlaceholderText(tr("结果下载"));
}

void FormSkyDrive_offline_result::setUserName(const QString &name)
{
    m_userName = name;
}

void FormSkyDrive_offline_result::setSkyDriveTable(SkyDriveTable *table)
{
    m_table = table;
}

QString FormSkyDrive_offline_result::userName() const
{
    return m_userName;
}
