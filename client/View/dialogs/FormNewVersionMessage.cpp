/*
 * Shows a notice text with one button. setMessage() stores the link as it comes; onButton() tests
 * it at the click, hands a web address to AddressOpener and only logs that anything else was not
 * opened.
 */
#include "FormNewVersionMessage.h"

#include "AddressOpener.h"

#include "CommonFunc.h"
#include "UrlOpener.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

FormNewVersionMessage::FormNewVersionMessage(QWidget *parent)
    : QWidget(parent)
    , m_labelText(new QLabel(this))
    , m_pushButton(new QPushButton(this))
{
    setMinimumSize(400, 150);
    setStyleSheet(QStringLiteral("QWidget{background-color:white;color:#354052;font-family:\"微软雅黑\";font-size:13px;}"
                                 "QPushButton{background-color:#596574;color:white;border:none;min-width:80px;min-height:26px;}"));
    m_labelText->setWordWrap(true);
    connect(m_pushButton, &QPushButton::clicked, this, &FormNewVersionMessage::onButton);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_pushButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_labelText, 1);
    layout->addLayout(buttons);
}

void FormNewVersionMessage::setMessage(const QString &text, const QString &link)
{
    m_labelText->setText(text);
    m_strLink = link;
}

void FormNewVersionMessage::setBtnText(const QString &text)
{
    m_pushButton->setText(text);
}

QString FormNewVersionMessage::text() const
{
    return m_labelText->text();
}

bool FormNewVersionMessage::isWebAddress(const QString &link)
{
    return platform::isWebAddress(link);
}

void FormNewVersionMessage::onButton()
{
    if (!m_strLink.isEmpty()) {
        if (isWebAddress(m_strLink)) {
            // Sent before the opener is called, so a directly connected listener hears of the
            // address first.
            emit signalLinkOpened(m_strLink);
            AddressOpener::open(this, m_strLink);
        } else {
            CommonFunc::outputLog_Info(QStringLiteral("新版本地址不是网页地址，未打开"));
        }
    }
    // Sent on every click, also when the link is empty or was refused, so the owner can go on
    // whether or not a page was opened.
    emit signalNewVersion();
}
