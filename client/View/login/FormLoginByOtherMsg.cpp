/*
 * Stacks a plain-text message, a rich-text link line and an OK button, and leaves the acting to
 * others. setText fills both texts. A click on the link comes back through linkActivated to
 * openUrl and on to AddressOpener; the button merely emits signalHideLoginByOtherMsgDlg, so the
 * owner has to hide the window.
 */
#include "FormLoginByOtherMsg.h"

#include "AddressOpener.h"

#include "UrlOpener.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

FormLoginByOtherMsg::FormLoginByOtherMsg(QWidget *parent)
    : QWidget(parent)
    , m_textBrowser(new QTextBrowser(this))
    , m_labelLink(new QLabel(this))
{
    setMinimumSize(400, 170);
    setStyleSheet(QStringLiteral("QWidget{background-color:white;color:#354052;font-family:\"微软雅黑\";font-size:13px;}"
                                 "QPushButton{background-color:#596574;color:white;border:none;min-width:80px;min-height:26px;}"));
    m_textBrowser->setFrameShape(QFrame::NoFrame);
    m_labelLink->setTextFormat(Qt::RichText);
    // Links go through the one opener (http and https only), never straight to the desktop.
    m_labelLink->setOpenExternalLinks(false);
    connect(m_labelLink, &QLabel::linkActivated, this, &FormLoginByOtherMsg::openUrl);
    auto *button = new QPushButton(tr("确定"), this);
    connect(button, &QPushButton::clicked, this, &FormLoginByOtherMsg::signalHideLoginByOtherMsgDlg);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(button);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_textBrowser);
    layout->addWidget(m_labelLink);
    layout->addLayout(buttons);
}

void FormLoginByOtherMsg::setText(const QString &message, const QString &linkLine)
{
    // Plain text, so markup in the message shows as typed, while linkLine is read as rich text and
    // needs an anchor for a click to reach openUrl.
    m_textBrowser->setPlainText(message);
    m_labelLink->setText(linkLine);
}

QString FormLoginByOtherMsg::message() const
{
    return m_textBrowser->toPlainText();
}

QString FormLoginByOtherMsg::linkLine() const
{
    return m_labelLink->text();
}

void FormLoginByOtherMsg::openUrl(const QString &link)
{
    AddressOpener::open(this, link);
}
