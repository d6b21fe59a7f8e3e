/*
 * Takes one typed batch name, checks it against the project's known batches and the digit rule,
 * emits it as a one-entry change list and then waits for the save's answer. m_waitingForSave
 * governs that wait: 确定 sets it, endWait clears it, and an answer arriving while it is false
 * changes nothing but, at most, the batch list. A wait ends by an answer, an unreadable answer,
 * the timeout, a new project or the page being hidden. setProjectNum belongs before each showing,
 * since lists of another project are dropped by comparing their number with the one it stored.
 */
#include "FormBatchAdded.h"

#include "BatchChoice.h"
#include "ButtonSlots.h"
#include "Dialog.h"
#include "Form.h"
#include "SteadyClock.h"

#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpacerItem>
#include <QVBoxLayout>

FormBatchAdded::FormBatchAdded(QWidget *parent)
    : QWidget(parent)
    , m_clock(&steadyMs)
{
    // Has to come first: the next line already uses m_widgetError, which buildForm creates.
    buildForm();
    m_widgetError->hide();
    // One shot per start: checkSaveTimeout starts it again itself for whatever time is left.
    m_saveTimer.setSingleShot(true);
    connect(&m_saveTimer, &QTimer::timeout, this, &FormBatchAdded::checkSaveTimeout);
}

void FormBatchAdded::setClock(std::function<qint64()> clock)
{
    // An empty function puts steadyMs back, so m_clock can be called without a test; calling an
    // empty std::function would throw.
    m_clock = clock ? std::move(clock) : std::function<qint64()>(&steadyMs);
}

// The timer only prompts this check; m_clock decides. Sent at 1000 and called at 30990, the wait
// is 29990 ms old, so the timer is started again for the missing 10 ms; from 31000 on, the save is
// given up.
void FormBatchAdded::checkSaveTimeout()
{
    if (!m_waitingForSave)
        return;
    const qint64 waited = m_clock() - m_sentAt;
    if (waited < kSaveTimeoutMs) {
        // The upper bound matters if the clock reads earlier than m_sentAt: a wait of -500 would
        // ask for 30500 ms and is cut to 30000.
        m_saveTimer.start(int(qBound<qint64>(1, kSaveTimeoutMs - waited, kSaveTimeoutMs)));
        return;
    }
    // The wait is over before the error shows, so 确定 can be pressed again and an answer that still
    // comes late is ignored.
    endWait();
    showError(tr("保存批次没有应答，请重试"));
}

// Also called when nothing is pending, by setProjectNum and hideEvent: the timer is then idle and
// m_keysFromOk null, so the focus does not move.
void FormBatchAdded::endWait()
{
    m_waitingForSave = false;
    m_saveTimer.stop();
    // Enabled before the focus is given back, because Qt gives no focus to a disabled widget.
    m_pushButtonOK->setEnabled(true);
    // Only while they are still where 确定 handed them and nothing was typed there meanwhile:
    // elsewhere, or typing, the user has them.
    if (m_keysFromOk && window()->focusWidget() == m_keysFromOk && m_lineEditBatch->text() == m_nameAtSend)
        m_pushButtonOK->setFocus(Qt::OtherFocusReason);
    // Forgotten after one use, so that a later call cannot pull the focus to 确定. m_nameAtSend may
    // stay: savingName looks at the flag first.
    m_keysFromOk = nullptr;
}

void FormBatchAdded::hideEvent(QHideEvent *event)
{
    // Not when the window system hides it (the main window minimised): it is still open.
    if (!event->spontaneous())
        endWait();
    QWidget::hideEvent(event);
}

void FormBatchAdded::slotSaveUnreadable()
{
    if (!m_waitingForSave)
        return;
    endWait();
    showError(tr("保存批次失败：服务器的应答无法读取"));
}

// "00" is success; "01" and an empty status give the plain failure text; any other code is
// appended, so "07" ends in " (07)".
QString FormBatchAdded::saveResultText(const QString &status)
{
    if (status == QLatin1String("00"))
        return tr("保存成功！");
    if (status == QLatin1String("01") || status.isEmpty())
        return tr("保存失败！");
    return tr("保存失败！") + QStringLiteral(" (") + status + QLatin1Char(')');
}

void FormBatchAdded::buildForm()
{
    setObjectName(QStringLiteral("FormBatchAdded"));
    setWindowTitle(QStringLiteral("Form"));
    resize(360, 152);
    setStyleSheet(QStringLiteral("QPushButton { color: white; background-color: rgb(89,101,116); border-radius: 3px; }"
                                 "QPushButton:hover, QPushButton:pressed { background-color: rgb(104,121,149); }"
                                 // 确定 while its save waits: plainly not to be pressed again.
                                 "QPushButton:disabled { color: rgb(235,238,241); background-color: rgb(172,180,190); }"));
    auto *horizontalLayout = new QHBoxLayout(this);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(0);
    horizontalLayout->setContentsMargins(0, 0, 0, 0);
    auto *widget = new QWidget(this);
    widget->setObjectName(QStringLiteral("widget"));
    horizontalLayout->addWidget(widget);
    auto *verticalLayout = new QVBoxLayout(widget);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);

    auto *widget2 = new QWidget(widget);
    widget2->setObjectName(QStringLiteral("widget_2"));
    // These 120 pixels and the 32 of the button strip make up the 152 the page is resized to.
    widget2->setFixedHeight(120);
    verticalLayout->addWidget(widget2);
    auto *verticalLayout2 = new QVBoxLayout(widget2);
    verticalLayout2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout2->setSpacing(5);
    verticalLayout2->setContentsMargins(20, 10, 20, 0);
    auto *label = new QLabel(tr("请输入新增的批次名，批次名只能为15个字符以内\n的数字"), widget2);
    label->setObjectName(QStringLiteral("label"));
    label->setMinimumHeight(35);
    label->setStyleSheet(QStringLiteral("font-size:14px;color:#354052;font-family:\"微软雅黑\";"));
    verticalLayout2->addWidget(label);
    m_lineEditBatch = new QLineEdit(widget2);
    m_lineEditBatch->setObjectName(QStringLiteral("m_lineEditBatch"));
    verticalLayout2->addWidget(m_lineEditBatch);
    m_widgetError = new QWidget(widget2);
    m_widgetError->setObjectName(QStringLiteral("m_widgetError"));
    verticalLayout2->addWidget(m_widgetError);
    auto *horizontalLayout2 = new QHBoxLayout(m_widgetError);
    horizontalLayout2->setObjectName(QStringLiteral("horizontalLayout_2"));
    horizontalLayout2->setContentsMargins(0, 0, 0, 0);
    auto *labelPic = new QLabel(m_widgetError);
    labelPic->setObjectName(QStringLiteral("m_labelPic"));
    labelPic->setPixmap(QPixmap(QStringLiteral(":/resources/4.5.3/客户端新版界面-弹框切图/客户端弹框_03.png")));
    horizontalLayout2->addWidget(labelPic);
    m_labelError = new QLabel(QStringLiteral("TextLabel"), m_widgetError);
    m_labelError->setObjectName(QStringLiteral("m_labelError"));
    m_labelError->setStyleSheet(QStringLiteral("color:#ff0000;\nfont-size:14px;"));
    horizontalLayout2->addWidget(m_labelError);
    horizontalLayout2->addItem(new QSpacerItem(188, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    verticalLayout2->addItem(new QSpacerItem(20, 12, QSizePolicy::Minimum, QSizePolicy::Expanding));

    auto *widget3 = new QWidget(widget);
    widget3->setObjectName(QStringLiteral("widget_3"));
    widget3->setFixedHeight(32);
    verticalLayout->addWidget(widget3);
    m_pushButtonOK = new QPushButton(tr("确定"), widget3);
    m_pushButtonOK->setObjectName(QStringLiteral("m_pushButtonOK"));
    // The strip has no layout, the buttons are placed by hand: 99 to 174 and 186 to 261, which
    // leaves 99 free on both sides of a 360 wide page.
    m_pushButtonOK->setGeometry(99, 0, 75, 23);
    auto *cancel = new QPushButton(tr("取消"), widget3);
    cancel->setObjectName(QStringLiteral("m_pushButtonCancel"));
    cancel->setGeometry(186, 0, 75, 23);
    connectButtons(this, {
        {m_pushButtonOK, &FormBatchAdded::on_m_pushButtonOK_clicked},
        {cancel, &FormBatchAdded::on_m_pushButtonCancel_clicked},
    });
}

bool FormBatchAdded::isValidBatchName(const QString &name)
{
    // Compiled once and shared by all calls. "007" passes and sixteen digits or "12a" do not;
    // since names are compared as text, "007" and "7" are different batches.
    static const QRegularExpression rule(QStringLiteral("^[0-9]{1,15}$"));
    return rule.match(name).hasMatch();
}

// The last text set, kept after the error row is hidden; isErrorShown tells whether it still
// applies.
QString FormBatchAdded::errorText() const
{
    return m_labelError->text();
}

bool FormBatchAdded::isErrorShown() const
{
    // isHidden reflects the row's own state, so this is right even while the page itself is not on
    // the screen; isVisible would be false then.
    return !m_widgetError->isHidden();
}

void FormBatchAdded::setProjectNum(const QString &projectNum)
{
    // Compared before the number is overwritten. For the same project the list stays, so
    // duplicates are still caught until a newer list arrives.
    if (projectNum != m_strProjectNum)
        m_listBatch.clear();
    m_strProjectNum = projectNum;
    // Before the field is cleared, because endWait compares its text with the name sent.
    endWait();
    m_lineEditBatch->clear();
    m_widgetError->hide();
}

void FormBatchAdded::showError(const QString &text)
{
    m_labelError->setText(text);
    if (m_widgetError->isHidden())
        m_widgetError->show();
}

void FormBatchAdded::on_m_pushButtonOK_clicked()
{
    if (m_waitingForSave)
        return;
    const QString name = m_lineEditBatch->text().trimmed();
    // A refused name keeps the keys in its field, selected: the name typed next replaces it.
    const auto refuse = [this](const QString &text) {
        showError(text);
        m_lineEditBatch->setFocus(Qt::OtherFocusReason);
        m_lineEditBatch->selectAll();
    };
    if (name.isEmpty()) {
        refuse(tr("批次不能为空"));
        return;
    }
    // Checked ahead of the digit rule, so an existing batch called "A1" is reported as existing,
    // not as badly formed.
    for (const RecvProjectBatch_c &batch : qAsConst(m_listBatch)) {
        if (batch.name == name) {
            refuse(tr("该批次已存在"));
            return;
        }
    }
    if (!isValidBatchName(name)) {
        refuse(tr("批次只能由数字组成，且最大长度为15！"));
        return;
    }
    ProjectBatch_c batch;
    batch.batchId = -1;
    batch.batchName = name;
    batch.type = 0;
    batch.project_seq_id = m_strProjectNum;
    // Only the new batch: earlier ones of this opening are saved already. One at a time.
    m_waitingForSave = true;
    // Disabled, 确定 hands its keys to the name, never on to 取消 (which would take a Return and
    // close the window): what is typed during the wait lands there, Return and Space press no
    // button. The wait's end gives them back, so that a retry is 确定 again.
    const bool keysOnOk = window()->focusWidget() == m_pushButtonOK;
    if (keysOnOk)
        m_lineEditBatch->setFocus(Qt::OtherFocusReason);
    m_pushButtonOK->setEnabled(false);
    m_keysFromOk = keysOnOk ? m_lineEditBatch : nullptr;
    // Kept untrimmed, as endWait compares it with the raw field; the batch itself carries the
    // trimmed name.
    m_nameAtSend = m_lineEditBatch->text();
    m_sentAt = m_clock();
    m_saveTimer.start(kSaveTimeoutMs);
    // Last, with flag, clock and timer set: a directly connected receiver may answer before emit
    // returns, and slotSaveAnswered would drop that answer without the flag.
    emit signalSendProjectChangeData({batch});
}

void FormBatchAdded::on_m_pushButtonCancel_clicked()
{
    // The wait is not ended here; hiding the page does that through hideEvent.
    emit signalHideAddBatchDlg();
}

void FormBatchAdded::slotGetProjectBatch(QList<RecvProjectBatch_c> list, bool isWinLoad, QString strStatus)
{
    m_listBatch = list;
    // Both kinds of list replace the known batches, but only one that is not a window load also
    // carries the answer to a save.
    if (!isWinLoad)
        slotSaveAnswered(strStatus);
}

void FormBatchAdded::slotMergeSavedBatchesOf(QList<RecvProjectBatch_c> saved, qint64 /*chooseId*/, QString projectnum)
{
    if (projectnum == m_strProjectNum)
        m_listBatch = mergeSavedBatches(m_listBatch, saved);
}

void FormBatchAdded::slotSaveAnswered(QString strStatus)
{
    if (!m_waitingForSave)
        return;
    // Ended before the message opens, so the timeout cannot fire behind it.
    endWait();
    m_widgetError->hide();
    auto *form = new Form(this);
    form->setText(saveResultText(strStatus));
    form->setBtnText(tr("确定"), QString(), QString());
    // Modal, not waited for inside the reply's handling: the page is done when it is answered.
    auto *dialog = new Dialog(form, tr("提示"), this);
    // The dialog outlives this function, so it is on the heap and deletes itself once closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Closed by its title bar the message answers its one button, so the page is done either way.
    connect(dialog, &Dialog::signalEnded, this, [this](int result) {
        if (result == 0)
            emit signalHideAddBatchDlg();
    });
    dialog->showBoxOver(this, true);
}

void FormBatchAdded::slotGetProjectBatchOf(QList<RecvProjectBatch_c> list, bool isWinLoad, QString strStatus,
                                           QString projectnum)
{
    if (projectnum == m_strProjectNum)
        slotGetProjectBatch(list, isWinLoad, strStatus);
}
