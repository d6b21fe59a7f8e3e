/*
 * Adds a recycle-bin button to the placeholder page and keeps the user name and a table pointer
 * the page does not own.
 */
#include "FormSkyDrive_online.h"

#include <QPushButton>
#include <QVBoxLayout>

FormSkyDrive_online::FormSkyDrive_online(QWidget *parent)
    : AnnouncementPage(parent)
{
    setObjectName(QStringLiteral("FormSkyDrive_online"));
    setPlaceholderText(tr("自助网盘"));
    auto *recycle = new QPushButton(tr("回收站"), this);
    // No member keeps this button, so its object name is the handle for looking it up.
    recycle->setObjectName(QStringLiteral("m_pushButtonOnlineSkyDriveRecycle"));
    body()->addWidget(recycle);
}

void FormSkyDrive_online::setUserName(const QString &name)
{
    m_userName = name;
}

void FormSkyDrive_online::setTable(TablesProcess *tables)
{
    m_tables = tables;
}

QString FormSkyDrive_online::userName() const
{
    return m_userName;
}

void FormSkyDrive_online::slotUpdate()
{
}
