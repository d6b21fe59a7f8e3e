/*
 * Shows one centred title label and keeps the service chat id for its getter.
 */
#include "FormRequestNewProject.h"

#include <QLabel>
#include <QVBoxLayout>

FormRequestNewProject::FormRequestNewProject(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FormRequestNewProject"));
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(tr("新的项目"), this);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
}

void FormRequestNewProject::setServiceChatId(const QString &id)
{
    // Replaces the earlier id; until the first call the getter returns an empty string.
    m_serviceChatId = id;
}

QString FormRequestNewProject::serviceChatId() const
{
    return m_serviceChatId;
}
