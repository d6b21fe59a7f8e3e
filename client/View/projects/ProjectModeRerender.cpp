// The offline-project mode's re-render replies: the re-render query opens the 3ds Max or Maya
// page, the manual, automatic and Maya re-render results are told, and the farm's notice of
// rendered priority frames asks whether the job goes on.
#include "ProjectMode.h"

#include "Dialog.h"
#include "FormContinueOrCancel.h"
#include "FormFloatMessage.h"
#include "FormRerenderManual_Max.h"
#include "FormRerenderManual_Maya.h"
#include "OrderTable.h"
#include "Protocol.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEvent>
#include <QJsonObject>
#include <QPointer>

#include <functional>

namespace {

// The body as text up to its first NUL, for the debug output.
QString loggedBody(const Reply_c &reply)
{
    const int nul = reply.body.indexOf('\0');
    return QString::fromUtf8(nul < 0 ? reply.body : reply.body.left(nul));
}

bool hasText(const QJsonObject &body, const char *name)
{
    return body.value(QLatin1String(name)).isString();
}

int numberOf(const QJsonObject &body, const char *name, int fallback)
{
    const QJsonValue value = body.value(QLatin1String(name));
    return value.isDouble() ? value.toInt() : fallback;
}

// Runs once when the watched window is hidden, by whatever button, then goes.
class WhenHidden : public QObject
{
public:
    WhenHidden(QWidget *watched, std::function<void()> then)
        : QObject(watched)
        , m_then(std::move(then))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Hide) {
            watched->removeEventFilter(this);
            deleteLater();
            m_then();
        }
        return false;
    }

private:
    std::function<void()> m_then;
};

} // namespace

QString ProjectMode::priorityDetailText(int renderFlag, const QString &transId)
{
    QString detail = renderFlag == 0 ? QCoreApplication::translate("MainWindow", "线上") : QCoreApplication::translate("MainWindow", "线下");
    if (!transId.isEmpty())
        detail += QCoreApplication::translate("MainWindow", "订单") + transId;
    return detail;
}

void ProjectMode::noticeThenRaise(const QString &kind, const QString &text, bool refresh, std::function<void()> after)
{
    // Not waited for: what follows the notice is done when it is answered.
    QPointer<ProjectMode> self(this);
    m_host.showBoxOfKind(kind, QCoreApplication::translate("MainWindow", "提示"), text,
                         QCoreApplication::translate("MainWindow", "知道了"), QString(),
                         [self, refresh, after = std::move(after)](int) {
                             if (!self)
                                 return;
                             self->m_host.raiseWindow();
                             if (refresh)
                                 emit self->signalNeedUpdateData_OrderOffline();
                             if (after)
                                 after();
                         });
}

void ProjectMode::floatingMessage(const QString &text)
{
    // The previous message stays where it is until it is closed; this one stands above it.
    m_floatDialog = FormFloatMessage::popUp(FormFloatMessage::titleFor(m_host.productTitle()), text);
}

QString ProjectMode::floatingMessageText() const
{
    const FormFloatMessage *page = m_floatDialog ? m_floatDialog->findChild<FormFloatMessage *>() : nullptr;
    return page ? page->message() : QString();
}

void ProjectMode::onRerenderQuery(const Reply_c &reply)
{
    OrderTable *orders = m_host.orderTable();
    if (!orders || reply.sn() != orders->getSn_Rerender())
        return;
    const QString projectnum = orders->getProjectNum_Rerender();
    const QString ordernum = orders->getOrderNum_Rerender();
    const QString name = orders->getOrderByTransId_Offline(ordernum).NAME;
    const QString text = loggedBody(reply);
    qDebug().noquote() << text;
    if (!reply.json.isObject)
        return;
    const QJsonObject body = reply.json.object;
    const QString cameras = replyfield::stringOf(body, "CAMERS");
    const bool max = hasText(body, "MAX_FRAMES");
    const bool maya = body.value(QLatin1String("MAYA_FRAMES")).isArray();
    if (max) {
        m_pages.rerenderMax->clearData();
        m_pages.rerenderMax->setOrderInfo(0, projectnum, ordernum, replyfield::stringOf(body, "MAX_FRAMES"),
                                                  cameras, name);
    }
    if (maya) {
        m_pages.rerenderMaya->clearData();
        m_pages.rerenderMaya->setOrderInfo(1, projectnum, ordernum, text, cameras, name);
    }
    Dialog *maxDialog = m_pages.rerenderMaxDialog;
    Dialog *mayaDialog = m_pages.rerenderMayaDialog;
    if (max && maya) {
        // One modal page at a time: the Maya page follows when the 3ds Max one goes.
        ProjectModeHost *host = &m_host;
        new WhenHidden(maxDialog, [host, mayaDialog] {
            mayaDialog->adjustSize();
            host->showDialog(mayaDialog);
        });
    }
    // Sized to what the page holds now (longer texts in English, a long order name).
    Dialog *shown = max ? maxDialog : maya ? mayaDialog : nullptr;
    if (!shown)
        return;
    shown->adjustSize();
    m_host.showDialog(shown);
}

void ProjectMode::onManualRerender(const Reply_c &reply)
{
    if (reply.state() != 0)
        return;
    qDebug().noquote() << loggedBody(reply);
    if (!reply.json.isObject)
        return;
    const QJsonObject body = reply.json.object;
    if (!hasText(body, "status"))
        return;
    const QString projectId = replyfield::stringOf(body, "projectId");
    const QString orderId = replyfield::stringOf(body, "orderId");
    const QString orderName = replyfield::stringOf(body, "orderName");
    // The newest outcome of one job's re-render replaces an older one still open.
    const QString kind = QStringLiteral("rerender:") + projectId + QChar(0x1f) + orderId;
    if (replyfield::stringOf(body, "status") == QLatin1String("00")) {
        noticeThenRaise(kind, QCoreApplication::translate("MainWindow", "补帧成功!\r\n项目编号：%1\r\n任务单号：%2\r\n任务名称：%3")
                                  .arg(projectId, orderId, orderName), true);
        return;
    }
    noticeThenRaise(
        kind, QCoreApplication::translate("MainWindow", "补帧失败!\r\n项目编号：%1\r\n任务单号：%2\r\n任务名称：%3").arg(projectId, orderId, orderName),
        false);
}

void ProjectMode::onAutoRerender(const Reply_c &reply)
{
    const bool maya = reply.cmd() == proto::project::kMayaAutoRerender.cmd;
    // The 3ds Max answer counts only when carried out; the Maya one always.
    if (!maya && reply.state() != 0)
        return;
    qDebug().noquote() << loggedBody(reply);
    const char *statusKey = maya ? "status" : "resolvingStatus";
    if (reply.json.isObject && hasText(reply.json.object, statusKey)) {
        const QJsonObject body = reply.json.object;
        const QString orderId = replyfield::stringOf(body, "orderId");
        const QString status = replyfield::stringOf(body, statusKey);
        if (status == QLatin1String("00"))
            floatingMessage(QCoreApplication::translate("MainWindow", "订单:%1重新渲染命令提交成功！").arg(orderId));
        else if (maya)
            floatingMessage(QCoreApplication::translate("MainWindow", "订单:%1重新渲染命令提交失败！错误码（%2）").arg(orderId, status));
        else
            floatingMessage(QCoreApplication::translate("MainWindow", "订单:%1重新渲染命令提交失败！").arg(orderId));
    }
    emit signalNeedUpdateData_OrderOffline();
}

void ProjectMode::onPriorityFramesDone(const Reply_c &reply)
{
    qDebug().noquote() << loggedBody(reply);
    if (!reply.json.isObject)
        return;
    const QJsonObject body = reply.json.object;
    const QString strOperator = replyfield::stringOf(body, "OPERATOR");
    const QString transId = replyfield::stringOf(body, "TRANS_ID");
    const int renderFlag = numberOf(body, "RENDER_FLAG", -1);
    // A notice for no job has nothing to decide: an answer would name no job.
    if (transId.isEmpty()) {
        qDebug() << "优先帧通知没有订单号，不询问";
        return;
    }
    QWidget *parent = m_host.dialogParent();
    auto *page = new FormContinueOrCancel(transId, strOperator, m_host.userName(), renderFlag, parent);
    connect(page, &FormContinueOrCancel::signalSendContinueOrCancel, this, &ProjectMode::slotSendContinueOrCancel);
    auto *dialog = new Dialog(page, QCoreApplication::translate("MainWindow", "提示"), false, false, false, parent);
    dialog->setObjectName(QStringLiteral("continueOrCancelDialog"));
    // Each question goes with its answer.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint | Qt::WindowStaysOnTopHint);
    page->setText(QCoreApplication::translate("MainWindow", "优先帧已渲染完成，是否继续渲染？\r\n详细信息：%1").arg(priorityDetailText(renderFlag, transId)));
    dialog->hideCloseBtn();
    dialog->adjustSize();
    // Without modality, so that the window and the other questions stay usable; in front of a
    // modal box that stands (it would block the question otherwise), clear of the other boxes.
    dialog->setAnswerableBesideModal(true);
    // Raised without the keys: the user may be typing in another window; a click gives them.
    dialog->showBoxOver(parent, false);
}

void ProjectMode::onContinueChoiceReply(const Reply_c &reply)
{
    qDebug().noquote() << loggedBody(reply);
    if (!reply.json.isObject)
        return;
    const QJsonObject body = reply.json.object;
    const int status = numberOf(body, "status", -1);
    if (status != 1 && status != 2 && status != 3 && status != 9)
        return;
    // Without the choice in the answer no action is named rather than a guessed one.
    const int choice = numberOf(body, "renderOrCancel", -1);
    const QString action = !body.value(QLatin1String("renderOrCancel")).isDouble() ? QString()
                           : choice == 0                                          ? QCoreApplication::translate("MainWindow", "继续渲染")
                                                                                  : QCoreApplication::translate("MainWindow", "取消渲染");
    floatingMessage(QCoreApplication::translate("MainWindow", "订单：%1%2命令执行失败，%3")
                        .arg(replyfield::stringOf(body, "orderNO"), action, replyfield::stringOf(body, "detail")));
}

void ProjectMode::slotSendContinueOrCancel(int result, const QString &strTransID, const QString &strOperator)
{
    emit signalSendMayaRenderInfo(strTransID, strOperator, result);
}
