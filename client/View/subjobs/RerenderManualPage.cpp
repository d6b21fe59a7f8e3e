// The shared form and confirmation of the manual re-render pages.
#include "RerenderManualPage.h"

#include "ButtonSlots.h"
#include "LineEditRerenderNum.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Sets only the page's own look; the widget pointers stay null until the derived page calls
// build(), which the methods using them rely on.
RerenderManualPage::RerenderManualPage(const QString &name, int width, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(name);
    setWindowTitle(QStringLiteral("Form"));
    resize(width, 260);
    // Both pages look alike: without a sheet of its own a page takes the shell's, whose boxes
    // look disabled.
    setStyleSheet(QStringLiteral(
        "QLabel,QComboBox,QCheckBox,QRadioButton,QLineEdit{color:#354052;font-size:14px;}"
        "QPushButton{min-width:70px;max-width:70px;min-height:26px;max-height:26px;background-color:#596474;"
        "border:1px solid #3d495b;color:#ffffff;font-size:14px;font-family:\"微软雅黑\";border-radius:2px;}"
        "QPushButton:hover,QPushButton:pressed{background-color:#6f7d95;border:1px solid #4a6080;}"));
}

// Puts the text in column 0, with the stretch in front pushing it right against its value. The
// label is returned for a caption that must be hidden later, as label_5 is.
QLabel *RerenderManualPage::caption(QGridLayout *grid, int row, const QString &name, const QString &text)
{
    auto *label = new QLabel(text, this);
    label->setObjectName(name);
    auto *line = new QHBoxLayout;
    line->addStretch();
    line->addWidget(label);
    grid->addLayout(line, row, 0);
    return label;
}

// Counterpart of caption() in column 1: the stretch comes after the label, so the value starts
// next to its caption. The placeholder stays until showOrder(), setOrderFrameText() or clearData()
// replaces it.
QLabel *RerenderManualPage::value(QGridLayout *grid, int row, const QString &name)
{
    auto *label = new QLabel(QStringLiteral("TextLabel"), this);
    label->setObjectName(name);
    // An order's name or frames from the farm are shown as written.
    label->setTextFormat(Qt::PlainText);
    auto *line = new QHBoxLayout;
    line->addWidget(label);
    line->addStretch();
    grid->addLayout(line, row, 1);
    return label;
}

// Call it once, from the derived page, before an order is shown. Rows 0 to 4 hold the order and
// the choice, row 6 takes the new frames and row 7 the message. With choiceCaptionName "label_7"
// the caption of row 2 is named "label_6"; with another name it is "label_7".
void RerenderManualPage::build(const QString &choiceCaptionName, const QString &choiceCaption, QWidget *choice,
                               int frameBoxWidth, int frameBoxHeight)
{
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(8);
    caption(grid, 0, QStringLiteral("label"), tr("项目编号："));
    m_labelProjectNum = value(grid, 0, QStringLiteral("m_labelProjectNum"));
    caption(grid, 1, QStringLiteral("label_2"), tr("任务单号："));
    m_labelOrderNum = value(grid, 1, QStringLiteral("m_labelOrderNum"));
    // The two pages name the captions of rows 2 and 3 the other way round.
    caption(grid, 2, choiceCaptionName == QLatin1String("label_7") ? QStringLiteral("label_6") : QStringLiteral("label_7"),
            tr("任务名称："));
    m_labelOrderName = value(grid, 2, QStringLiteral("m_labelOrderName"));
    caption(grid, 3, choiceCaptionName, choiceCaption);
    choice->setParent(this);
    choice->setCursor(Qt::PointingHandCursor);
    auto *choiceLine = new QHBoxLayout;
    choiceLine->addWidget(choice);
    choiceLine->addStretch();
    grid->addLayout(choiceLine, 3, 1);
    caption(grid, 4, QStringLiteral("label_3"), tr("渲染帧："));
    m_labelOldFrames = value(grid, 4, QStringLiteral("m_labelOldFrames"));
    grid->setRowMinimumHeight(5, 0);
    caption(grid, 6, QStringLiteral("label_4"), tr("补帧："));
    m_lineEditNewFrames = new LineEditRerenderNum(this);
    m_lineEditNewFrames->setObjectName(QStringLiteral("m_lineEditNewFrames"));
    m_lineEditNewFrames->setMinimumSize(frameBoxWidth, frameBoxHeight);
    grid->addWidget(m_lineEditNewFrames, 6, 1);
    label_5 = caption(grid, 7, QStringLiteral("label_5"), tr("提示："));
    m_labelMsg = new QLabel(this);
    m_labelMsg->setObjectName(QStringLiteral("m_labelMsg"));
    grid->addWidget(m_labelMsg, 7, 1);

    auto *buttons = new QWidget(this);
    buttons->setObjectName(QStringLiteral("widget_2"));
    auto *buttonLine = new QHBoxLayout(buttons);
    buttonLine->addStretch();
    m_pushButtonOK = new QPushButton(tr("确定"), buttons);
    m_pushButtonOK->setObjectName(QStringLiteral("m_pushButtonOK"));
    m_pushButtonCancel = new QPushButton(tr("取消"), buttons);
    m_pushButtonCancel->setObjectName(QStringLiteral("m_pushButtonCancel"));
    for (QPushButton *button : {m_pushButtonOK, m_pushButtonCancel}) {
        button->setCursor(Qt::PointingHandCursor);
        buttonLine->addWidget(button);
    }

    // The page layout takes over the parentless grid; the stretch keeps the form at the top and
    // the buttons at the bottom when the page is taller than both.
    auto *page = new QVBoxLayout(this);
    page->addLayout(grid);
    page->addStretch();
    page->addWidget(buttons);
    connectButtons(this, {
        {m_pushButtonOK, &RerenderManualPage::on_m_pushButtonOK_clicked},
        {m_pushButtonCancel, &RerenderManualPage::on_m_pushButtonCancel_clicked},
    });

    m_labelMsg->clear();
    label_5->hide();
    // Any edit takes away the message about the earlier text, and Enter in the box goes the same
    // way as the OK button.
    connect(m_lineEditNewFrames, &QLineEdit::textChanged, this, &RerenderManualPage::slotClearMsg);
    connect(m_lineEditNewFrames, &LineEditRerenderNum::signalEnterPressed, this,
            &RerenderManualPage::on_m_pushButtonOK_clicked);
    m_valid = true;
}

// The reader reports through m_valid, while the OK button goes by the verdict of
// FrameList::check() and does not look at the flag.
FrameList RerenderManualPage::getFrames(const QString &text)
{
    return FrameList::read(text, &m_valid);
}

FrameList RerenderManualPage::checkFrames(const QString &item)
{
    return FrameList::readItem(item, &m_valid);
}

// Empties the widgets only: m_orderNum, m_orderFrameText and the other stored values stay until
// showOrder() and setOrderFrameText() replace them.
void RerenderManualPage::clearData()
{
    m_labelProjectNum->clear();
    m_labelOrderNum->clear();
    // Not left from the order before: a reply without layers fills nothing.
    m_labelOrderName->clear();
    m_labelOldFrames->clear();
    // Clearing an already empty box emits no textChanged, so the message and its caption are reset
    // here directly, not left to slotClearMsg().
    m_labelMsg->clear();
    m_lineEditNewFrames->clear();
    label_5->hide();
}

void RerenderManualPage::showOrder(int type, const QString &projectnum, const QString &ordernum, const QString &name)
{
    m_type = type;
    m_projectNum = projectnum;
    m_orderNum = ordernum;
    m_labelProjectNum->setText(projectnum);
    m_labelOrderNum->setText(ordernum);
    m_labelOrderName->setText(name);
}

// The stored copy is what the OK button checks typed frames against, so it has to change together
// with the label.
void RerenderManualPage::setOrderFrameText(const QString &frames)
{
    m_orderFrameText = frames;
    m_labelOldFrames->setText(frames);
}

QString RerenderManualPage::message() const
{
    return m_labelMsg->text();
}

// isHidden() reflects the caption's own hide() and show(), so the answer holds even while the
// whole page is not on screen.
bool RerenderManualPage::isMessageShown() const
{
    return !label_5->isHidden();
}

void RerenderManualPage::showMessage(const QString &text)
{
    m_labelMsg->setText(text);
    label_5->show();
}

// A rejected text stays in the box for correction; an accepted one goes to confirmed() trimmed, as
// text and not as a FrameList. The switch has no default, so a new verdict without a case here
// would make OK do nothing.
void RerenderManualPage::on_m_pushButtonOK_clicked()
{
    const QString text = m_lineEditNewFrames->text().trimmed();
    switch (FrameList::check(text, m_orderFrameText)) {
    case FrameList::Verdict::Empty:
        showMessage(tr("请输入补帧号"));
        return;
    case FrameList::Verdict::BadFormat:
        showMessage(tr("补帧号格式错误"));
        return;
    case FrameList::Verdict::OutOfRange:
        showMessage(tr("补帧号超出范围"));
        return;
    case FrameList::Verdict::Accepted:
        confirmed(text);
        return;
    }
}

void RerenderManualPage::on_m_pushButtonCancel_clicked()
{
    cancelled();
}

void RerenderManualPage::slotClearMsg()
{
    m_labelMsg->clear();
    label_5->hide();
}
