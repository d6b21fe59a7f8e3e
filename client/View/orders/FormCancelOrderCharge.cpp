// The cancellation charge notice: its form, the estimate's texts, the two answers and the chat link.
#include "FormCancelOrderCharge.h"

#include "ChatLink.h"
#include "Dialog.h"
#include "Form.h"
#include "PlainText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

// Shows what a cancellation is estimated to cost and turns the user's two answers into signals. An
// estimate enters through slotRecvData_JobCancelCharge, which formats the amounts, fills the
// labels through setChargeText and keeps the order number and ids; the confirm button later sends
// those kept values out. The role given at construction picks which cancel and hide signals are
// emitted, so one class serves whole orders and sub-jobs. The chat id has to be set before an
// estimate is filled in, because the link's target is written into the label at that moment.
FormCancelOrderCharge::FormCancelOrderCharge(QWidget *parent, Role role)
    : QWidget(parent)
    , m_role(role)
{
    // The widgets must exist before the connects below, which use their pointers. setupUi does not
    // call connectSlotsByName; adding that call would bind the on_..._clicked slots a second time
    // by object name, and each click would answer twice.
    setupUi();
    connect(m_labelContactService, &QLabel::linkActivated, this, &FormCancelOrderCharge::openUrl);
    connect(m_pushButtonOK, &QPushButton::clicked, this, &FormCancelOrderCharge::on_m_pushButtonOK_clicked);
    connect(m_pushButtonContinue, &QPushButton::clicked, this, &FormCancelOrderCharge::on_m_pushButtonContinue_clicked);
}

void FormCancelOrderCharge::setupUi()
{
    setObjectName(QStringLiteral("FormCancelOrderCharge"));
    setWindowTitle(QStringLiteral("Form"));
    setFixedSize(452, 268);
    auto *outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_2"));
    outer->setSpacing(6);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *labels = new QVBoxLayout();
    labels->setObjectName(QStringLiteral("verticalLayout"));
    labels->setContentsMargins(10, 0, 10, 0);
    // The style sheet below picks out m_labelTaskName and m_labelPrice by these names, so a rename
    // here loses their colours and the rule under the price.
    auto label = [this, labels](const char *name, const QString &text) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        l->setWordWrap(true);
        labels->addWidget(l);
        return l;
    };
    m_labelTaskName = label("m_labelTaskName", tr("任务名称："));
    m_labelPrice = label("m_labelPrice", tr("预估扣费：0.0（实际扣费可能与预估扣费有0.2误差）"));
    label("label", tr("取消扣费规则"));
    m_labelPricePerUnit = label("m_labelPricePerUnit", tr("1.开始渲染后，取消任务将根据您的渲染进度扣除一定费用，最低为当前渲染帧费用的10%\n"));
    m_labelContactService = label("m_labelContactService", tr("2.因为Korvane导致的渲染问题请联系客服取消，不收取任何费用"));
    // Rich text makes the anchor that setChargeText writes a link; its click arrives as
    // linkActivated.
    m_labelContactService->setTextFormat(Qt::RichText);
    // The rule's own line break is its only one.
    m_labelPricePerUnit->setWordWrap(false);
    labels->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Expanding));
    outer->addLayout(labels);
    auto *buttons = new QHBoxLayout();
    buttons->setObjectName(QStringLiteral("horizontalLayout"));
    buttons->setSpacing(6);
    buttons->setContentsMargins(0, 0, 0, 20);
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_pushButtonOK = new QPushButton(tr("确认取消"), this);
    m_pushButtonOK->setObjectName(QStringLiteral("m_pushButtonOK"));
    m_pushButtonOK->setFixedSize(90, 25);
    buttons->addWidget(m_pushButtonOK);
    buttons->addSpacing(20);
    m_pushButtonContinue = new QPushButton(tr("继续渲染"), this);
    m_pushButtonContinue->setObjectName(QStringLiteral("m_pushButtonContinue"));
    m_pushButtonContinue->setFixedSize(90, 25);
    buttons->addWidget(m_pushButtonContinue);
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    outer->addLayout(buttons);
    setStyleSheet(QStringLiteral(
        "#FormCancelOrderCharge{background-color:#ffffff;}"
        "QLabel{color:#354052;font-size:12px;font-family:\"微软雅黑\";}"
        "#m_labelTaskName{color:#2e527e;margin-top:24px;}"
        "#m_labelPrice{color:#2e527e;border-bottom:1px solid rgb(209,219,231);padding-bottom:6px;}"
        "QPushButton{border:solid 1px #3d495b;background-color:#596474;color:#ffffff;font-size:14px;"
        "font-family:\"微软雅黑\";}"
        "QPushButton:hover,QPushButton:pressed{background-color:#6f7d95;border:solid 1px #4a6080;}"));
}

void FormCancelOrderCharge::setServiceChatId(const QString &chatId)
{
    m_serviceChatId = chatId;
}

// QString::number ignores the system locale, so the decimal sign is a point everywhere: 12.5 gives
// "12.50" and 0.2 gives "0.20".
QString FormCancelOrderCharge::moneyText(double value)
{
    return QString::number(value, 'f', 2);
}

void FormCancelOrderCharge::setChargeText(const QString &unitPriceText, const QString &orderName, const QString &costText)
{
    m_labelPricePerUnit->setText(tr("1.开始渲染后，取消任务将根据您的渲染进度扣除一定费用，最低为当前渲染帧费\n用的10%"));
    // A click opens the one chat link again through its checks (openUrl); the target is shown on hover.
    const QString link = ChatLink::build(m_serviceChatId);
    // An id that yields no link still leaves an anchor with target "#", so the words stay
    // clickable and openUrl decides what happens. Escaping keeps an '&' in the link from being
    // read as markup.
    m_labelContactService->setText(tr("2.因为Korvane导致的渲染问题请<a href = '%1'>联系客服</a>取消，不收取任何费用")
                                       .arg(link.isEmpty() ? QStringLiteral("#") : link.toHtmlEscaped()));
    // The order name is the user's own text from the farm: shown as written.
    m_labelTaskName->setText(tr("任务名称：%1").arg(plainTextFor(PlainTextPlace::RichText, orderName)));
    // Mind the order: %1 is the cost and %2 the unit price, the reverse of this method's
    // parameters. Both are replaced in one pass.
    m_labelPrice->setText(tr("预估扣除渲染币：%1（实际扣除渲染币可能与预估扣除渲染币有%2误差）").arg(costText, unitPriceText));
}

// The answer buttons use the values of the latest estimate, since each call overwrites the kept
// ones.
void FormCancelOrderCharge::slotRecvData_JobCancelCharge(double cost, double coreUnitPrice, QString orderName,
                                                         QString orderNum, qint64 subjobid, qint64 jobid)
{
    setChargeText(moneyText(coreUnitPrice), orderName, moneyText(cost));
    m_orderNum = orderNum;
    m_subJobId = subjobid;
    m_jobId = jobid;
}

void FormCancelOrderCharge::on_m_pushButtonOK_clicked()
{
    // The instance's role decides, not the ids of the last estimate: a sub-job reply without an id
    // must not turn the sub-job notice into one that cancels nothing (or the whole order).
    if (m_role == Role::Job) {
        emit signalChangeOrderState(m_orderNum);
        emit signalHideJobCancelChargeDlg();
    } else {
        // The job id goes before the sub-job id here, while the estimate slot takes them the other
        // way round. Both are qint64, so the compiler would not notice a swap.
        emit signalCancel(m_orderNum, m_jobId, m_subJobId, QString());
        emit signalHideSubJobCancelChargeDlg();
    }
    emit signalStopTimer();
}

// Sends no cancel signal: the notice is only hidden, by its role, and the timer stopped as after a
// confirmation.
void FormCancelOrderCharge::on_m_pushButtonContinue_clicked()
{
    if (m_role == Role::Job)
        emit signalHideJobCancelChargeDlg();
    else
        emit signalHideSubJobCancelChargeDlg();
    emit signalStopTimer();
}

void FormCancelOrderCharge::openUrl(QString link)
{
    // The stored id is used instead of the clicked target, so an id set after the last fill
    // already counts here. Only the NoChatProgram outcome leads to the message below.
    Q_UNUSED(link)
    if (ChatLink::open(m_serviceChatId) != ChatLink::Outcome::NoChatProgram)
        return;
    auto *form = new Form(this);
    form->setBtnText(tr("知道了"), QString(), QString());
    form->setText(tr("请先登录QQ后再试！"));
    Dialog dialog(form, tr("提示"), this);
    dialog.execDialog();
}
