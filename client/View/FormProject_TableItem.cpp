/*
 * Draws one project as a row of 830 by 60 pixels. The constructor has setupUi build the widgets,
 * then fills them from the record by two tests: whether the project is in progress and whether its
 * render type is 1. A project in progress gets its click connections; any other is greyed and
 * disabled. Clicks and the mouse entering the row leave as signals that carry PROJECT_SEQ_ID, by
 * which the receiver knows the project.
 */
#include "FormProject_TableItem.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The :disabled rule supplies the grey text as soon as the constructor disables a widget, so no
// code sets that colour itself.
const char kLabelStyle[] = "QLabel{border:0px;font-size:12px;color:#6f7d95;}QLabel:disabled{color:#b2b8c2;}";
const char kLinkStyle[] = "QPushButton{font-size:12px;padding-left:0px;background:transparent;color:#6f7d95;border:0px;}"
                          "QPushButton:hover{color:#0099ff;}QPushButton:disabled{color:#b2b8c2;}";

// Replaces the style's default margins and spacing, which would upset the fixed pixel sizes below.
// It returns the layout so that a call can wrap the new expression; the result is typed as
// QBoxLayout, whatever was passed in.
QBoxLayout *tight(QBoxLayout *layout, int left, int top, int right, int bottom, int spacing = 0)
{
    layout->setContentsMargins(left, top, right, bottom);
    layout->setSpacing(spacing);
    return layout;
}

// A fixed column of the row: its widget at the bottom, 26 pixels high, under a 34-pixel gap.
QWidget *lowerCell(QWidget *parent, const char *name, int width, QWidget *content)
{
    auto *column = new QWidget(parent);
    column->setObjectName(QLatin1String(name));
    column->setFixedSize(width, 60);
    // The 34-pixel margin and the 26-pixel cell fill the 60-pixel column exactly. The first and
    // last columns are split 34 over 26 as well, so the lower line of text is level across the
    // row; change all of them together.
    auto *layout = tight(new QVBoxLayout(column), 0, 34, 0, 0);
    auto *cell = new QWidget(column);
    cell->setFixedHeight(26);
    // The bottom margin leaves 26 - 10 = 16 pixels for the content.
    auto *cellLayout = tight(new QHBoxLayout(cell), 0, 0, 0, 10);
    // The content arrives without a parent. Here the cell becomes its owner and its
    // parentWidget(), which setupUi uses for the job count.
    content->setParent(cell);
    cellLayout->addWidget(content);
    layout->addWidget(cell);
    return column;
}

} // namespace

FormProject_TableItem::FormProject_TableItem(const RecvProjectList_c &project, QWidget *parent)
    : QWidget(parent)
    , m_project(project)
{
    // Must come first: it assigns the widget pointers that the lines below use.
    setupUi();
    setAttribute(Qt::WA_MouseTracking);
    const bool running = isInProgress();
    // Any render type other than 1 gets the 3ds Max picture.
    const bool maya = project.RENDER_TYPE == 1;
    // Two tests choose among four pictures: type 1 in progress gives the coloured Maya one, type 2
    // when finished the grey 3ds Max one.
    const QString picture = running ? (maya ? QStringLiteral(":/resources/4.5.3/客户端新版界面-9-maya.png")
                                            : QStringLiteral(":/resources/4.5.3/客户端新版界面-9-max.png"))
                                    : (maya ? QStringLiteral(":/resources/4.5.3/客户端新版界面-9-maya-置灰.png")
                                            : QStringLiteral(":/resources/4.5.3/客户端新版界面-9-max-置灰.png"));
    m_labelProjectNum->setText(project.PROJECT_SEQ_ID);
    m_pushButtonProjectName->setText(project.PROJECT_NAME);
    // This style has no :disabled rule, so the grey look of a finished project has to come from
    // the picture file.
    m_pushButtonProjectIcon->setStyleSheet(tr("background-image:url(%1);border:1px solid #eceff4;").arg(picture));
    m_labelProjectTime->setText(project.BEGIN_TIME);
    m_labelProjectOwner->setText(project.OWNER_ID);
    m_pushButtonProjectDetail->setIcon(QIcon(running ? QStringLiteral(":/resources/4.5.3/客户端新版界面-9-查看详情.png")
                                                     : QStringLiteral(":/resources/4.5.3/客户端新版界面-9-查看详情-置灰.png")));
    m_pushButtonProjectJobCount->setIcon(QIcon(running ? QStringLiteral(":/resources/4.5.3/客户端新版界面-9-全部任务.png")
                                                       : QStringLiteral(":/resources/4.5.3/客户端新版界面-9-全部任务-置灰.png")));
    // Takes the place of the starting text from setupUi; an orderCount of 12 reads 全部任务：12.
    m_pushButtonProjectJobCount->setText(tr("全部任务：%1").arg(project.orderCount));
    m_pushButtonProjectStatePic->setStyleSheet(
        tr("background-image:url(%1)").arg(running ? QStringLiteral(":/resources/4.5.3/客户端新版界面-9-0进行中.png")
                                                   : QStringLiteral(":/resources/4.5.3/客户端新版界面-9-0已完结.png")));
    m_labelProjectStateText->setText(running ? tr("进行中") : tr("已结案"));
    // Disabling turns on the :disabled colours and stops the buttons from reacting to the mouse.
    // The widgets are switched one by one and the row itself stays enabled.
    for (QWidget *w : std::initializer_list<QWidget *>{m_labelProjectNum, m_pushButtonProjectName, m_pushButtonProjectIcon,
                                                       m_labelProjectTime, m_labelProjectOwner, m_pushButtonProjectDetail,
                                                       m_pushButtonProjectJobCount, m_pushButtonProjectStatePic,
                                                       m_labelProjectStateText})
        w->setEnabled(running);
    // A finished project ends here without connections, so its buttons lead nowhere.
    if (!running)
        return;
    connect(m_pushButtonProjectDetail, &QPushButton::clicked, this, &FormProject_TableItem::slotDetail);
    // Picture, name and job count all open the job list; only the details button has a signal of
    // its own.
    connect(m_pushButtonProjectIcon, &QPushButton::clicked, this, &FormProject_TableItem::slotJobList);
    connect(m_pushButtonProjectJobCount, &QPushButton::clicked, this, &FormProject_TableItem::slotJobList);
    connect(m_pushButtonProjectName, &QPushButton::clicked, this, &FormProject_TableItem::slotJobList);
}

void FormProject_TableItem::setupUi()
{
    setObjectName(QStringLiteral("FormProject_TableItem"));
    setWindowTitle(QStringLiteral("Form"));
    resize(830, 60);
    auto *outer = tight(new QHBoxLayout(this), 0, 0, 0, 0);
    auto *widget = new QWidget(this);
    widget->setObjectName(QStringLiteral("widget"));
    widget->setFixedSize(830, 60);
    outer->addWidget(widget);
    // Margins take 10 + 38 = 48 of the 830 pixels, the five gaps 60, and the four fixed columns
    // 120 + 122 + 64 + 188 = 494. That leaves 228 for the first and last columns. The first needs
    // 40 + 10 + 140 = 190, so the state column has at most 38; widening any column squeezes it.
    auto *row = tight(new QHBoxLayout(widget), 10, 0, 38, 0, 12);

    // 1: picture, name over number.
    auto *widget_1 = new QWidget(widget);
    widget_1->setObjectName(QStringLiteral("widget_1"));
    widget_1->setFixedHeight(60);
    auto *first = tight(new QHBoxLayout(widget_1), 0, 0, 0, 0, 10);
    m_pushButtonProjectIcon = new QPushButton(widget_1);
    m_pushButtonProjectIcon->setObjectName(QStringLiteral("m_pushButtonProjectIcon"));
    m_pushButtonProjectIcon->setFixedSize(40, 40);
    m_pushButtonProjectIcon->setCursor(Qt::PointingHandCursor);
    first->addWidget(m_pushButtonProjectIcon);
    auto *infoList = new QWidget(widget_1);
    infoList->setObjectName(QStringLiteral("widget_infoList"));
    infoList->setFixedSize(140, 60);
    auto *info = tight(new QVBoxLayout(infoList), 0, 0, 0, 0);
    auto *nameCell = new QWidget(infoList);
    nameCell->setFixedHeight(34);
    auto *nameLayout = tight(new QHBoxLayout(nameCell), 0, 0, 0, 0);
    m_pushButtonProjectName = new QPushButton(tr("项目名称"), nameCell);
    m_pushButtonProjectName->setObjectName(QStringLiteral("m_pushButtonProjectName"));
    m_pushButtonProjectName->setCursor(Qt::PointingHandCursor);
    m_pushButtonProjectName->setStyleSheet(QStringLiteral(
        "QPushButton{font-size:14px;padding-left:0px;background:transparent;border:0px;color:#6f7d95;}"
        "QPushButton:hover{color:#0099ff;}QPushButton:disabled{color:#b2b8c2;}"));
    nameLayout->addWidget(m_pushButtonProjectName);
    // The stretch takes the spare width, so the button stays as wide as its text and the blank
    // space beside a short name does not react to the mouse.
    nameLayout->addStretch();
    info->addWidget(nameCell);
    auto *numCell = new QWidget(infoList);
    numCell->setFixedHeight(26);
    auto *numLayout = tight(new QVBoxLayout(numCell), 0, 0, 0, 10);
    m_labelProjectNum = new QLabel(tr("项目号"), numCell);
    m_labelProjectNum->setObjectName(QStringLiteral("m_labelProjectNum"));
    m_labelProjectNum->setStyleSheet(QString::fromUtf8(kLabelStyle));
    numLayout->addWidget(m_labelProjectNum);
    info->addWidget(numCell);
    first->addWidget(infoList);
    row->addWidget(widget_1);

    // 2-5: start time, owner, details, job count.
    m_labelProjectTime = new QLabel(tr("项目开始时间"));
    m_labelProjectTime->setObjectName(QStringLiteral("m_labelProjectTime"));
    m_labelProjectTime->setStyleSheet(QString::fromUtf8(kLabelStyle));
    row->addWidget(lowerCell(widget, "widget_2", 120, m_labelProjectTime));
    m_labelProjectOwner = new QLabel(tr("项目归属人"));
    m_labelProjectOwner->setObjectName(QStringLiteral("m_labelProjectOwner"));
    m_labelProjectOwner->setStyleSheet(QString::fromUtf8(kLabelStyle));
    row->addWidget(lowerCell(widget, "widget_3", 122, m_labelProjectOwner));
    m_pushButtonProjectDetail = new QPushButton(tr("项目详情"));
    m_pushButtonProjectDetail->setObjectName(QStringLiteral("m_pushButtonProjectDetail"));
    m_pushButtonProjectDetail->setCursor(Qt::PointingHandCursor);
    m_pushButtonProjectDetail->setStyleSheet(QString::fromUtf8(kLinkStyle));
    row->addWidget(lowerCell(widget, "widget_4", 64, m_pushButtonProjectDetail));
    m_pushButtonProjectJobCount = new QPushButton(tr("全部任务：0"));
    m_pushButtonProjectJobCount->setObjectName(QStringLiteral("m_pushButtonProjectJobCount"));
    m_pushButtonProjectJobCount->setCursor(Qt::PointingHandCursor);
    m_pushButtonProjectJobCount->setStyleSheet(QString::fromUtf8(kLinkStyle));
    QWidget *jobs = lowerCell(widget, "widget_5", 188, m_pushButtonProjectJobCount);
    // Valid only after lowerCell has moved the button into its cell, whose layout is a
    // QHBoxLayout; the cast must change if that layout does. The stretch keeps the button at its
    // text's width within the 188 pixels.
    static_cast<QHBoxLayout *>(m_pushButtonProjectJobCount->parentWidget()->layout())->addStretch();
    row->addWidget(jobs);

    // 6: state picture over state text.
    auto *widget_6 = new QWidget(widget);
    widget_6->setObjectName(QStringLiteral("widget_6"));
    widget_6->setFixedHeight(60);
    auto *state = tight(new QVBoxLayout(widget_6), 0, 0, 0, 0);
    auto *picCell = new QWidget(widget_6);
    picCell->setFixedHeight(34);
    // 10 pixels above and 4 below leave 34 - 14 = 20, the height of the picture.
    auto *picLayout = tight(new QHBoxLayout(picCell), 0, 10, 0, 4);
    // The constructor connects nothing to this button; it serves to show the state picture.
    m_pushButtonProjectStatePic = new QPushButton(picCell);
    m_pushButtonProjectStatePic->setObjectName(QStringLiteral("m_pushButtonProjectStatePic"));
    m_pushButtonProjectStatePic->setFixedSize(20, 20);
    m_pushButtonProjectStatePic->setStyleSheet(QStringLiteral("border:0px;"));
    picLayout->addWidget(m_pushButtonProjectStatePic);
    state->addWidget(picCell);
    auto *textCell = new QWidget(widget_6);
    textCell->setFixedHeight(26);
    auto *textLayout = tight(new QHBoxLayout(textCell), 0, 0, 0, 10);
    m_labelProjectStateText = new QLabel(tr("项目状态"), textCell);
    m_labelProjectStateText->setObjectName(QStringLiteral("m_labelProjectStateText"));
    m_labelProjectStateText->setStyleSheet(QString::fromUtf8(kLabelStyle));
    m_labelProjectStateText->setAlignment(Qt::AlignCenter);
    textLayout->addWidget(m_labelProjectStateText);
    state->addWidget(textCell);
    row->addWidget(widget_6);
}

void FormProject_TableItem::slotDetail()
{
    emit signalDetail(m_project.PROJECT_SEQ_ID);
}

void FormProject_TableItem::slotJobList()
{
    emit signalJobList(m_project.PROJECT_SEQ_ID);
}

void FormProject_TableItem::enterEvent(QEvent *event)
{
    QWidget::enterEvent(event);
    // The state is not tested, so finished projects report the mouse too.
    emit signalEnter(m_project.PROJECT_SEQ_ID);
}
