/*
 * Reads the 3ds Max version keys from the registry, keeps their names as one text and shows it.
 * The scan runs on construction and again in slotOneAddPlugin, which then reports 1 if it found a
 * version and 0 if not.
 */
#include "FormPluginManage.h"

#include "QtRegistry.h"

#include <QLabel>
#include <QVBoxLayout>

FormPluginManage::FormPluginManage(QWidget *parent)
    : QWidget(parent)
    , m_labelVersions(new QLabel(this))
{
    setMinimumSize(420, 200);
    setStyleSheet(QStringLiteral("QWidget{background-color:white;color:#354052;font-family:\"微软雅黑\";font-size:12px;}"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("已安装的3ds Max版本："), this));
    layout->addWidget(m_labelVersions);
    layout->addStretch();
    LoadInfo(true);
}

void FormPluginManage::LoadInfo(bool rescan)
{
    // Without a rescan the text of the last scan stands.
    if (!rescan)
        return;
    const QStringList versions = platform::regSubKeys(platform::RegHive::LocalMachine,
                                                      QStringLiteral("SOFTWARE\\Autodesk\\3dsMax"));
    // Keys A and B give "A,B"; no keys give an empty string, which the label shows as 无.
    m_strMaxVersions = versions.join(QLatin1Char(','));
    m_labelVersions->setText(m_strMaxVersions.isEmpty() ? tr("无") : m_strMaxVersions);
}

void FormPluginManage::slotOneAddPlugin()
{
    LoadInfo(true);
    emit signalPluginState(m_strMaxVersions.isEmpty() ? 0 : 1);
}
