/*
 * Builds a small settings page whose buttons only emit signals; nothing is stored or requested
 * here. Answers come back through slotSetAutoClearDays, slotPluginState and showAutoClearResult,
 * which write to the spin box and the two labels. The spin box is the sole holder of the day
 * count, so autoClearDays returns what it shows, whether or not that number was ever sent.
 */
#include "FormMySettings.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

FormMySettings::FormMySettings(QWidget *parent)
    : QWidget(parent)
    , m_spinBoxDays(new QSpinBox(this))
    , m_labelResult(new QLabel(this))
    , m_labelPlugin(new QLabel(this))
{
    setMinimumSize(420, 200);
    // A button matches both selectors with equal weight, so the later QPushButton rule wins; in
    // the other order the buttons would turn white.
    setStyleSheet(QStringLiteral("QWidget{background-color:white;color:#354052;font-family:\"微软雅黑\";font-size:12px;}"
                                 "QPushButton{background-color:#596574;color:white;border:none;min-width:70px;min-height:24px;}"));
    // The range also clamps values set from code: slotSetAutoClearDays(5000) leaves 3650, and a
    // negative number leaves 0.
    m_spinBoxDays->setRange(0, 3650);
    auto *setButton = new QPushButton(tr("设置"), this);
    auto *askButton = new QPushButton(tr("查询"), this);
    auto *pluginButton = new QPushButton(tr("插件列表"), this);
    auto *closeButton = new QPushButton(tr("关闭"), this);
    // The number is read at the click, not when the connection is made.
    connect(setButton, &QPushButton::clicked, this, [this] { emit signalSendSetAutoClearDays(m_spinBoxDays->value()); });
    connect(askButton, &QPushButton::clicked, this, &FormMySettings::signalSendAskAutoClearDays);
    connect(pluginButton, &QPushButton::clicked, this, &FormMySettings::signalShowPlgList);
    connect(closeButton, &QPushButton::clicked, this, &FormMySettings::signalHideSettingDlg);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(tr("自动清理天数："), this), 0, 0);
    grid->addWidget(m_spinBoxDays, 0, 1);
    grid->addWidget(setButton, 0, 2);
    grid->addWidget(askButton, 0, 3);
    grid->addWidget(m_labelResult, 1, 0, 1, 4);
    grid->addWidget(new QLabel(tr("插件："), this), 2, 0);
    grid->addWidget(m_labelPlugin, 2, 1, 1, 2);
    grid->addWidget(pluginButton, 2, 3);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(closeButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addLayout(buttons);
}

void FormMySettings::initSettings()
{
    // Only the result line is reset; the day count and the plug-in text stay.
    m_labelResult->clear();
}

void FormMySettings::showAutoClearResult(const QString &text)
{
    m_labelResult->setText(text);
}

int FormMySettings::autoClearDays() const
{
    return m_spinBoxDays->value();
}

QString FormMySettings::autoClearResult() const
{
    return m_labelResult->text();
}

void FormMySettings::slotSetAutoClearDays(int days)
{
    m_spinBoxDays->setValue(days);
}

void FormMySettings::slotPluginState(int state)
{
    // Any non-zero state counts as installed.
    m_labelPlugin->setText(state ? tr("已安装") : tr("未安装"));
}
