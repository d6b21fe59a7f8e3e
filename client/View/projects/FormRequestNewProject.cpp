/*
 * Shows contact details for a new project and opens a customer-service chat on request. The
 * constructor reads telephone and e-mail from the settings, while the chat account arrives
 * separately through setServiceChatId and may change at any time. Both buttons end in openChat,
 * which builds the link anew on each click and passes it to the desktop's browser. Failures the
 * user can act on appear in one message label, which stays hidden otherwise; a link that cannot be
 * built goes to the log.
 */
#include "FormRequestNewProject.h"

#include "ButtonSlots.h"
#include "ChatLink.h"
#include "ClientSettings.h"
#include "CommonFunc.h"
#include "UrlOpener.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The text is escaped before it enters the markup, so a setting such as "a<b" is shown as typed
// and cannot open a tag. The labels that use it must stay in rich text format.
QString centredParagraph(const QString &text)
{
    return QStringLiteral("<html><head/><body><p align=\"center\">%1</p></body></html>").arg(text.toHtmlEscaped());
}

} // namespace

// The contact settings are read once here; a window that already exists does not follow a later
// change of them.
FormRequestNewProject::FormRequestNewProject(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FormRequestNewProject"));
    setWindowTitle(QStringLiteral("Form"));
    resize(477, 375);
    auto *verticalLayout = new QVBoxLayout(this);
    verticalLayout->addStretch();
    auto *widget_2 = new QWidget(this);
    widget_2->setObjectName(QStringLiteral("widget_2"));
    auto *explainRow = new QHBoxLayout(widget_2);
    label_Explain = new QLabel(tr("<html><head/><body><p>如果您有新的项目需要申请，</p><p>请联系客服或者区域销售进行创建。</p></body></html>"), widget_2);
    label_Explain->setObjectName(QStringLiteral("label_Explain"));
    label_Explain->setAlignment(Qt::AlignCenter);
    label_Explain->setWordWrap(false);
    explainRow->addWidget(label_Explain);
    verticalLayout->addWidget(widget_2);
    verticalLayout->addStretch();
    // Installation settings shown as text: no markup of theirs is taken.
    label_Telephone = new QLabel(centredParagraph(salesTelephone()), this);
    label_Telephone->setObjectName(QStringLiteral("label_Telephone"));
    label_Telephone->setTextFormat(Qt::RichText);
    verticalLayout->addWidget(label_Telephone);
    label_EMail = new QLabel(centredParagraph(salesEMail()), this);
    label_EMail->setObjectName(QStringLiteral("label_EMail"));
    label_EMail->setTextFormat(Qt::RichText);
    verticalLayout->addWidget(label_EMail);
    m_labelMessage = new QLabel(this);
    m_labelMessage->setObjectName(QStringLiteral("m_labelMessage"));
    m_labelMessage->setAlignment(Qt::AlignCenter);
    // The message can contain the whole link, so it is shown as plain text and nothing in it is
    // read as markup.
    m_labelMessage->setTextFormat(Qt::PlainText);
    m_labelMessage->hide();
    verticalLayout->addWidget(m_labelMessage);
    verticalLayout->addStretch();
    auto *widget = new QWidget(this);
    widget->setObjectName(QStringLiteral("widget"));
    auto *buttons = new QHBoxLayout(widget);
    m_pushButtonOnlineCustomerServer = new QPushButton(tr("在线客服"), widget);
    m_pushButtonOnlineCustomerServer->setObjectName(QStringLiteral("m_pushButtonOnlineCustomerServer"));
    m_pushButtonOnlineCustomerServer->setCursor(Qt::PointingHandCursor);
    m_pushButtonRegionalSales = new QPushButton(tr("区域销售"), widget);
    m_pushButtonRegionalSales->setObjectName(QStringLiteral("m_pushButtonRegionalSales"));
    m_pushButtonRegionalSales->setCursor(Qt::PointingHandCursor);
    buttons->addWidget(m_pushButtonOnlineCustomerServer);
    buttons->addWidget(m_pushButtonRegionalSales);
    verticalLayout->addWidget(widget);
    verticalLayout->addStretch();
    connectButtons(this, {
        {m_pushButtonOnlineCustomerServer, &FormRequestNewProject::on_m_pushButtonOnlineCustomerServer_clicked},
        {m_pushButtonRegionalSales, &FormRequestNewProject::on_m_pushButtonRegionalSales_clicked},
    });
}

void FormRequestNewProject::setServiceChatId(const QString &id)
{
    m_serviceChatId = id;
}

QString FormRequestNewProject::serviceChatId() const
{
    return m_serviceChatId;
}

QString FormRequestNewProject::salesTelephone()
{
    // A setting of blanks only counts as unset after trimming and gives the built-in text, so the
    // label is never empty.
    const QString v = ClientSettings::read(QStringLiteral("SalesTelephone")).trimmed();
    return v.isEmpty() ? QStringLiteral("400-000-0000") : v;
}

QString FormRequestNewProject::salesEMail()
{
    const QString v = ClientSettings::read(QStringLiteral("SalesEMail")).trimmed();
    return v.isEmpty() ? QStringLiteral("sales@localhost") : v;
}

QString FormRequestNewProject::chatLink() const
{
    const QString link = ChatLink::build(m_serviceChatId);
    // An empty link must stay empty: with the suffix added it would pass the isEmpty test in
    // openChat and be opened.
    return link.isEmpty() ? QString() : link + QStringLiteral("&Site=&Menu=yes");
}

// Both buttons open the same link; the browser is the desktop's, never a program at a fixed path
// nor a shell.
void FormRequestNewProject::openChat()
{
    // A message from an earlier click must not remain beside the result of this one.
    m_labelMessage->hide();
    QString message;
    const QString link = chatLink();
    // The order decides what the user learns: without a running chat program the login hint wins,
    // even if the link is empty too. An empty link leaves message empty, so it is logged with at
    // most 32 characters of the account and nothing is shown.
    if (!ChatLink::chatProgramRunning())
        message = tr("请先登录QQ后再试！");
    else if (link.isEmpty())
        CommonFunc::outputLog_Info(QStringLiteral("新项目咨询链接无法生成：账号 \"%1\"").arg(m_serviceChatId.left(32)));
    else if (!platform::openWebAddress(link, [self = QPointer<FormRequestNewProject>(this), link] {
                 // The opener ran and found no browser.
                 if (self) {
                     // This can run after openChat has returned and even after the window is gone,
                     // hence the guarded pointer and the link captured by value. It writes to the
                     // label directly because the local message no longer exists by then.
                     self->m_labelMessage->setText(tr("无法打开链接：%1").arg(link));
                     self->m_labelMessage->show();
                 }
             }))
        message = tr("无法打开链接：%1").arg(link);
    // Reached with an empty message when the opener accepted the link or the link could not be
    // built.
    if (message.isEmpty())
        return;
    m_labelMessage->setText(message);
    m_labelMessage->show();
}

void FormRequestNewProject::on_m_pushButtonOnlineCustomerServer_clicked()
{
    openChat();
}

void FormRequestNewProject::on_m_pushButtonRegionalSales_clicked()
{
    openChat();
}
