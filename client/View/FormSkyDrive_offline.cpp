/*
 * Holds the path, user name and table pointer for a project's file page; the table is stored
 * without taking ownership.
 */
#include "FormSkyDrive_offline.h"

FormSkyDrive_offline::FormSkyDrive_offline(QWidget *parent)
    : AnnouncementPage(parent)
{
    setObjectName(QStringLiteral("FormSkyDrive_offline"));
    setPlaceholderText(tr("渲染文件"));
}

// Drops one trailing slash from the stored path: "a/b/" gives "a/b", and "/" alone gives an empty
// string.
QString FormSkyDrive_offline::getPath() const
{
    return m_path.endsWith(QLatin1Char('/')) ? m_path.left(m_path.size() - 1) : m_path;
}

void FormSkyDrive_offline::setUserName(const QString &name)
{
    m_userName = name;
}

void FormSkyDrive_offline::setSkyDriveTable(SkyDriveTable *table)
{
    m_table = table;
}

QString FormSkyDrive_offline::userName() const
{
    return m_userName;
}

void FormSkyDrive_offline::slotSetPath(QString path)
{
    m_path = path;
}
