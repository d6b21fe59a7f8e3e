/*
 * Shows one centred caption and remembers a single offline flag, which the two setters flip
 * without touching the label.
 */
#include "FormDownloading.h"

#include <QLabel>
#include <QVBoxLayout>

FormDownloading::FormDownloading(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FormDownloading"));
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(tr("下载中"), this);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
}

void FormDownloading::setOffline()
{
    m_offline = true;
}

void FormDownloading::setOnline()
{
    m_offline = false;
}

// Tells which setter ran last; repeating the same one changes nothing.
bool FormDownloading::isOffline() const
{
    return m_offline;
}
