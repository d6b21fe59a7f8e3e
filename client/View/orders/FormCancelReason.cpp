// The cancellation-reason page: its form, the fill, the text limit and Submit.
#include "FormCancelReason.h"

#include "Dialog.h"
#include "Form.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QVBoxLayout>

// Collects the reasons for a cancellation and hands them over as one signal. A fill takes two
// calls: resetReasons hides all the boxes, then slotRecvJobCancelReasonData shows one for each
// reason received; the second call hides none, so without the first, boxes of a longer earlier
// list would stay visible. While the user types, slotTextChanged holds the text to its limit
// through limitText. Submit matches boxes to the kept reasons by index, emits the answer with the
// order's ids and then asks for the page to be hidden.
FormCancelReason::FormCancelReason(QWidget *parent)
    : QWidget(parent)
{
    setupUi();
    m_selectTip->hide();
    connect(m_text, &QTextEdit::textChanged, this, &FormCancelReason::slotTextChanged);
    connect(m_submit, &QPushButton::clicked, this, &FormCancelReason::on_m_pushButtonSubmit_clicked);
}

void FormCancelReason::setupUi()
{
    setObjectName(QStringLiteral("FormCancelReason"));
    setWindowTitle(QStringLiteral("Form"));
    setFixedSize(452, 268);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(20, 20, 20, 20);
    auto *heading = new QHBoxLayout();
    auto *text = new QLabel(tr("您取消任务的原因"), this);
    text->setObjectName(QStringLiteral("label_Text"));
    heading->addWidget(text);
    m_selectTip = new QLabel(tr("请至少选择一个原因"), this);
    m_selectTip->setObjectName(QStringLiteral("label_SelectTip"));
    heading->addWidget(m_selectTip);
    heading->addStretch();
    outer->addLayout(heading);
    auto *grid = new QGridLayout();
    // Three boxes to a row: index 4 lands in row 1, column 1. The index is also the reason's place
    // in the list, while the object names count from 1.
    for (int i = 0; i < kMaxReasons; ++i) {
        m_reasonBoxes[i] = new QCheckBox(QStringLiteral("CheckBox"), this);
        m_reasonBoxes[i]->setObjectName(QStringLiteral("checkBox_R%1").arg(i + 1));
        m_reasonBoxes[i]->setIconSize(QSize(20, 26));
        grid->addWidget(m_reasonBoxes[i], i / 3, i % 3);
    }
    outer->addLayout(grid);
    m_text = new QTextEdit(this);
    m_text->setObjectName(QStringLiteral("m_textEdit_OtherReason"));
    // Pasted formatting is dropped, so what the user sees matches the plain text that is counted
    // and sent.
    m_text->setAcceptRichText(false);
    m_text->setPlaceholderText(tr("请给我们留言帮助我们更好地改进"));
    outer->addWidget(m_text);
    auto *tips = new QHBoxLayout();
    m_neverAsk = new QCheckBox(tr("不再询问我原因"), this);
    m_neverAsk->setObjectName(QStringLiteral("checkBox_NeverAsk"));
    tips->addWidget(m_neverAsk);
    tips->addStretch();
    m_lengthTip = new QLabel(tr("提交文字应少于140个字"), this);
    m_lengthTip->setObjectName(QStringLiteral("label_Tip"));
    tips->addWidget(m_lengthTip);
    outer->addLayout(tips);
    auto *submitRow = new QHBoxLayout();
    submitRow->addStretch();
    m_submit = new QPushButton(tr("提交"), this);
    m_submit->setObjectName(QStringLiteral("m_pushButtonSubmit"));
    m_submit->setFixedSize(90, 25);
    submitRow->addWidget(m_submit);
    submitRow->addStretch();
    outer->addLayout(submitRow);
    setStyleSheet(QStringLiteral(
        "#FormCancelReason{background-color:#ffffff;}"
        "QLabel,QCheckBox,QTextEdit{color:#354052;font-size:12px;font-family:\"微软雅黑\";}"
        // The client's own check-box pictures, as the lists draw them.
        "QCheckBox::indicator{width:14px;height:14px;image:url(:/resources/4.5.3/客户端新版界面-复选框1-默认.png);}"
        "QCheckBox::indicator:hover{image:url(:/resources/4.5.3/客户端新版界面-复选框2-鼠标经过.png);}"
        "QCheckBox::indicator:checked{image:url(:/resources/4.5.3/客户端新版界面-复选框3-选中效果.png);}"
        "QTextEdit{border:1px solid #d1dbe7;background-color:#ffffff;}"
        "#label_SelectTip{color:#ff0000;}"
        "#checkBox_NeverAsk{color:#a5abb1;}"
        "#label_Tip{color:#333333;}"
        "QPushButton{border:solid 1px #3d495b;background-color:#596474;color:#ffffff;font-size:14px;"
        "font-family:\"微软雅黑\";}"
        "QPushButton:hover,QPushButton:pressed{background-color:#6f7d95;border:solid 1px #4a6080;}"));
}

void FormCancelReason::resetReasons()
{
    m_selectTip->hide();
    for (QCheckBox *box : m_reasonBoxes)
        box->hide();
}

void FormCancelReason::slotRecvJobCancelReasonData(QList<CancelReason_c> list, QString ordernum, qint64 subjobid,
                                                   qint64 jobid)
{
    // Reasons beyond the sixth get no box and so cannot be chosen; a shorter list leaves the
    // remaining boxes as they were.
    for (int i = 0; i < kMaxReasons && i < list.size(); ++i) {
        // A box's text takes '&' as a mnemonic; the farm's reason is shown as written.
        QString reason = list.at(i).reason;
        m_reasonBoxes[i]->setText(reason.replace(QLatin1Char('&'), QStringLiteral("&&")));
        m_reasonBoxes[i]->show();
    }
    m_reasons = list;
    m_orderNum = ordernum;
    m_subJobId = subjobid;
    m_jobId = jobid;
    // Ticks are cleared on hidden boxes too, so a choice made for an earlier order does not carry
    // over.
    for (QCheckBox *box : m_reasonBoxes)
        box->setChecked(false);
    // Emptying a filled text emits textChanged, and slotTextChanged then turns a red length tip
    // grey again.
    m_text->clear();
    m_neverAsk->setChecked(false);
}

// Removes what was just typed or pasted, on the assumption that it ends at the cursor, instead of
// always cutting the tail. A text within the limit comes back unchanged and *cursor is left alone.
QString FormCancelReason::limitText(const QString &text, int *cursor)
{
    const int n = text.size();
    if (n <= kMaxTextLength)
        return text;
    int end = qBound(0, *cursor, n);
    // A cursor inside a surrogate pair moves behind it, so that the pair is not torn at the end of
    // the cut.
    if (end > 0 && end < n && text.at(end - 1).isHighSurrogate() && text.at(end).isLowSurrogate())
        ++end;
    // With 143 units and the cursor at 50, the excess is 3: units 47 to 49 go and the cursor moves
    // to 47. With the cursor at 2, start would be -1, so the last three units go instead.
    int start = end - (n - kMaxTextLength);
    if (start < 0) {
        // The excess lies partly after the cursor: cut from the end instead.
        end = n;
        start = kMaxTextLength;
    }
    // The cut may also begin inside a pair; taking its first half as well leaves 139 units instead
    // of 140.
    if (start > 0 && text.at(start).isLowSurrogate() && text.at(start - 1).isHighSurrogate())
        --start;
    *cursor = start;
    return text.left(start) + text.mid(end);
}

void FormCancelReason::slotTextChanged()
{
    const QString text = m_text->toPlainText();
    const int n = text.size();
    if (n < kMaxTextLength) {
        m_lengthTip->setStyleSheet(QStringLiteral("color:#333333;"));
        return;
    }
    // At exactly the limit the tip keeps its colour: grey when typed up to it, still red after a
    // cut, until the text gets shorter.
    if (n == kMaxTextLength)
        return;
    m_lengthTip->setStyleSheet(QStringLiteral("color:#ff0000;"));
    int cursor = m_text->textCursor().position();
    const QString kept = limitText(text, &cursor);
    // setPlainText would otherwise call this slot again, and a text cut to 139 units would turn
    // the tip grey at once.
    const QSignalBlocker quiet(m_text);
    m_text->setPlainText(kept);
    // setPlainText puts the cursor at the start, so it is set back to where the cut was made.
    QTextCursor at = m_text->textCursor();
    at.setPosition(cursor);
    m_text->setTextCursor(at);
}

bool FormCancelReason::confirmScriptText()
{
    auto *form = new Form(this);
    form->setBtnText(tr("确认"), tr("取消"), QString());
    // The question is written as markup; the message box shows plain text.
    form->setText(QTextDocumentFragment::fromHtml(tr("您输入的字符含有&lt;script&gt;非法字符，确认是否提交？")).toPlainText());
    Dialog dialog(form, tr("提示"), this);
    // Result 0 counts as consent, anything else as a refusal.
    return dialog.execDialog() == 0;
}

void FormCancelReason::on_m_pushButtonSubmit_clicked()
{
    QStringList ids;
    for (int i = 0; i < kMaxReasons; ++i) {
        // Boxes 0 and 2 ticked, with ids 11 and 13, give "11,13". The size check keeps a box
        // without a reason from reading past the list.
        if (m_reasonBoxes[i]->isChecked() && i < m_reasons.size())
            ids << QString::number(m_reasons.at(i).id);
    }
    if (ids.isEmpty()) {
        m_selectTip->show();
        return;
    }
    m_selectTip->hide();
    QString text = m_text->toPlainText();
    if (text.size() > kMaxTextLength)
        return;
    if (text.contains(QLatin1String("<script>")) || text.contains(QLatin1String("</script>"))) {
        // A refusal sends nothing and leaves the page open with the text as typed.
        if (!confirmScriptText())
            return;
        text.replace(QLatin1String("<script>"), QLatin1String("<korvane>"));
        text.replace(QLatin1String("</script>"), QLatin1String("</korvane>"));
    }
    emit signalSendSaveSelectedReasons(ids.join(QLatin1Char(',')), text, m_neverAsk->isChecked(), m_orderNum,
                                       m_subJobId, m_jobId);
    emit signalHideCancelReasonDlg();
}
