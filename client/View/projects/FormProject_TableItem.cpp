#include "FormProject_TableItem.h"

#include "CachedIcon.h"
#include "ProjectListModel.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The width of the card's name and number column.
constexpr int kNameWidth = 140;

// One style sheet for the whole card, parsed once per card: its labels, its link buttons, the name.
const char kCardStyle[] =
    "QLabel{border:0px;font-size:12px;color:#6f7d95;}QLabel:disabled{color:#b2b8c2;}"
    "#m_pushButtonProjectDetail,#m_pushButtonProjectJobCount{font-size:12px;padding-left:0px;background:transparent;"
    "color:#6f7d95;border:0px;}"
    "#m_pushButtonProjectDetail:hover,#m_pushButtonProjectJobCount:hover{color:#0099ff;}"
    "#m_pushButtonProjectDetail:disabled,#m_pushButtonProjectJobCount:disabled{color:#b2b8c2;}"
    "#m_pushButtonProjectName{font-size:14px;padding-left:0px;background:transparent;border:0px;color:#6f7d95;}"
    "#m_pushButtonProjectName:hover{color:#0099ff;}#m_pushButtonProjectName:disabled{color:#b2b8c2;}"
    "#m_pushButtonProjectStatePic{border:0px;}";

// A new icon relayouts the button: a reused card keeps the one it has.
void setIconOnce(QPushButton *button, const QString &path)
{
    const QIcon icon = cachedIcon(path);
    if (button->icon().cacheKey() != icon.cacheKey())
        button->setIcon(icon);
}

// The card's sheet with its row's background painted behind every widget.
QString onRow(const QString &baseStyle, const QString &rowColour)
{
    return rowColour.isEmpty() ? baseStyle
                               : baseStyle + QStringLiteral("#widget{background-color:") + rowColour + QStringLiteral(";}");
}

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
    auto *layout = tight(new QVBoxLayout(column), 0, 34, 0, 0);
    auto *cell = new QWidget(column);
    cell->setFixedHeight(26);
    auto *cellLayout = tight(new QHBoxLayout(cell), 0, 0, 0, 10);
    content->setParent(cell);
    cellLayout->addWidget(content);
    layout->addWidget(cell);
    return column;
}

} // namespace

FormProject_TableItem::FormProject_TableItem(const RecvProjectList_c &project, QWidget *parent)
    : QWidget(parent)
{
    setupUi();
    setAttribute(Qt::WA_MouseTracking);
    // A closed project's card is inert: its buttons report nothing.
    const auto whileRunning = [this](void (FormProject_TableItem::*slot)()) {
        return [this, slot] {
            if (isInProgress())
                (this->*slot)();
        };
    };
    connect(m_pushButtonProjectDetail, &QPushButton::clicked, this, whileRunning(&FormProject_TableItem::slotDetail));
    for (QPushButton *b : {m_pushButtonProjectIcon, m_pushButtonProjectJobCount, m_pushButtonProjectName})
        connect(b, &QPushButton::clicked, this, whileRunning(&FormProject_TableItem::slotJobList));
    setProject(project);
}

void FormProject_TableItem::setProject(const RecvProjectList_c &project)
{
    m_project = project;
    const bool running = isInProgress();
    const QString baseStyle = baseStyleFor(project);
    // A new sheet restyles every child: only when the kind of card changes.
    if (baseStyle != m_baseStyle) {
        m_baseStyle = baseStyle;
        applyStyle();
    }
    m_labelProjectNum->setText(project.PROJECT_SEQ_ID);
    // The card's text column is 140 px wide: a longer name ends in an ellipsis, whole in its tip.
    // The button's own edges take part of the column: the text gets what they leave.
    m_pushButtonProjectName->ensurePolished();
    const QFontMetrics metrics = m_pushButtonProjectName->fontMetrics();
    m_pushButtonProjectName->setText(project.PROJECT_NAME);
    const int edges = qMax(0, m_pushButtonProjectName->sizeHint().width() - metrics.horizontalAdvance(project.PROJECT_NAME));
    if (metrics.horizontalAdvance(project.PROJECT_NAME) + edges > kNameWidth)
        m_pushButtonProjectName->setText(metrics.elidedText(project.PROJECT_NAME, Qt::ElideRight, kNameWidth - edges));
    m_pushButtonProjectName->setToolTip(project.PROJECT_NAME);
    m_labelProjectTime->setText(project.BEGIN_TIME);
    m_labelProjectOwner->setText(project.OWNER_ID);
    setIconOnce(m_pushButtonProjectDetail, ProjectListModel::detailPicture(project));
    setIconOnce(m_pushButtonProjectJobCount, ProjectListModel::jobsPicture(project));
    m_pushButtonProjectJobCount->setText(ProjectListModel::jobCountText(project));
    m_labelProjectStateText->setText(ProjectListModel::stateText(project));
    for (QWidget *w : std::initializer_list<QWidget *>{m_labelProjectNum, m_pushButtonProjectName, m_pushButtonProjectIcon,
                                                       m_labelProjectTime, m_labelProjectOwner, m_pushButtonProjectDetail,
                                                       m_pushButtonProjectJobCount, m_pushButtonProjectStatePic,
                                                       m_labelProjectStateText})
        w->setEnabled(running);
}

QString FormProject_TableItem::baseStyleFor(const RecvProjectList_c &project)
{
    const QString picture = ProjectListModel::softwarePicture(project);
    const QString statePicture = ProjectListModel::statePicture(project);
    return QString::fromUtf8(kCardStyle) + QStringLiteral("#m_pushButtonProjectIcon{")
           + tr("background-image:url(%1);border:1px solid #eceff4;").arg(picture)
           + QStringLiteral("}#m_pushButtonProjectStatePic{") + tr("background-image:url(%1)").arg(statePicture)
           + QStringLiteral(";border:0px;}");
}

QString FormProject_TableItem::styleSheetFor(const RecvProjectList_c &project, const QString &rowColour)
{
    return onRow(baseStyleFor(project), rowColour);
}

void FormProject_TableItem::applyStyle()
{
    setStyleSheet(onRow(m_baseStyle, m_rowColour));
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
    // The state column takes the room the fixed columns leave, within the 820 pixels of the
    // customer's card column: the picture and name column keeps its whole width, so the name is
    // never drawn under the time.
    auto *row = tight(new QHBoxLayout(widget), 10, 0, 10, 0, 12);

    // 1: picture, name over number.
    auto *widget_1 = new QWidget(widget);
    widget_1->setObjectName(QStringLiteral("widget_1"));
    widget_1->setFixedHeight(60);
    widget_1->setFixedWidth(40 + 10 + kNameWidth);
    auto *first = tight(new QHBoxLayout(widget_1), 0, 0, 0, 0, 10);
    m_pushButtonProjectIcon = new QPushButton(widget_1);
    m_pushButtonProjectIcon->setObjectName(QStringLiteral("m_pushButtonProjectIcon"));
    m_pushButtonProjectIcon->setFixedSize(40, 40);
    m_pushButtonProjectIcon->setCursor(Qt::PointingHandCursor);
    first->addWidget(m_pushButtonProjectIcon);
    auto *infoList = new QWidget(widget_1);
    infoList->setObjectName(QStringLiteral("widget_infoList"));
    infoList->setFixedSize(kNameWidth, 60);
    auto *info = tight(new QVBoxLayout(infoList), 0, 0, 0, 0);
    auto *nameCell = new QWidget(infoList);
    nameCell->setFixedHeight(34);
    auto *nameLayout = tight(new QHBoxLayout(nameCell), 0, 0, 0, 0);
    m_pushButtonProjectName = new QPushButton(tr("项目名称"), nameCell);
    m_pushButtonProjectName->setObjectName(QStringLiteral("m_pushButtonProjectName"));
    m_pushButtonProjectName->setCursor(Qt::PointingHandCursor);
    nameLayout->addWidget(m_pushButtonProjectName);
    nameLayout->addStretch();
    info->addWidget(nameCell);
    auto *numCell = new QWidget(infoList);
    numCell->setFixedHeight(26);
    auto *numLayout = tight(new QVBoxLayout(numCell), 0, 0, 0, 10);
    m_labelProjectNum = new QLabel(tr("项目号"), numCell);
    m_labelProjectNum->setObjectName(QStringLiteral("m_labelProjectNum"));
    numLayout->addWidget(m_labelProjectNum);
    info->addWidget(numCell);
    first->addWidget(infoList);
    row->addWidget(widget_1);

    // 2-5: start time, owner, details, job count.
    m_labelProjectTime = new QLabel(tr("项目开始时间"));
    m_labelProjectTime->setObjectName(QStringLiteral("m_labelProjectTime"));
    row->addWidget(lowerCell(widget, "widget_2", 120, m_labelProjectTime));
    m_labelProjectOwner = new QLabel(tr("项目归属人"));
    m_labelProjectOwner->setObjectName(QStringLiteral("m_labelProjectOwner"));
    row->addWidget(lowerCell(widget, "widget_3", 122, m_labelProjectOwner));
    m_pushButtonProjectDetail = new QPushButton(tr("项目详情"));
    m_pushButtonProjectDetail->setObjectName(QStringLiteral("m_pushButtonProjectDetail"));
    m_pushButtonProjectDetail->setCursor(Qt::PointingHandCursor);
    row->addWidget(lowerCell(widget, "widget_4", 64, m_pushButtonProjectDetail));
    m_pushButtonProjectJobCount = new QPushButton(tr("全部任务：0"));
    m_pushButtonProjectJobCount->setObjectName(QStringLiteral("m_pushButtonProjectJobCount"));
    m_pushButtonProjectJobCount->setCursor(Qt::PointingHandCursor);
    QWidget *jobs = lowerCell(widget, "widget_5", 188, m_pushButtonProjectJobCount);
    static_cast<QHBoxLayout *>(m_pushButtonProjectJobCount->parentWidget()->layout())->addStretch();
    row->addWidget(jobs);

    // 6: state picture over state text.
    auto *widget_6 = new QWidget(widget);
    widget_6->setObjectName(QStringLiteral("widget_6"));
    // One width for both state texts (what the fixed columns leave), so that every row's columns
    // line up whatever the language.
    widget_6->setFixedHeight(60);
    auto *state = tight(new QVBoxLayout(widget_6), 0, 0, 0, 0);
    auto *picCell = new QWidget(widget_6);
    picCell->setFixedHeight(34);
    auto *picLayout = tight(new QHBoxLayout(picCell), 0, 10, 0, 4);
    m_pushButtonProjectStatePic = new QPushButton(picCell);
    m_pushButtonProjectStatePic->setObjectName(QStringLiteral("m_pushButtonProjectStatePic"));
    m_pushButtonProjectStatePic->setFixedSize(20, 20);
    picLayout->addWidget(m_pushButtonProjectStatePic);
    state->addWidget(picCell);
    auto *textCell = new QWidget(widget_6);
    textCell->setFixedHeight(26);
    auto *textLayout = tight(new QHBoxLayout(textCell), 0, 0, 0, 10);
    m_labelProjectStateText = new QLabel(tr("项目状态"), textCell);
    m_labelProjectStateText->setObjectName(QStringLiteral("m_labelProjectStateText"));
    m_labelProjectStateText->setAlignment(Qt::AlignCenter);
    // A long state text may be cut; it never pushes the row's columns out of line.
    m_labelProjectStateText->setMinimumWidth(1);
    textLayout->addWidget(m_labelProjectStateText);
    state->addWidget(textCell);
    row->addWidget(widget_6);
}

void FormProject_TableItem::setRowColour(const QString &colour)
{
    if (colour == m_rowColour)
        return;
    m_rowColour = colour;
    applyStyle();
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
    emit signalEnter(m_project.PROJECT_SEQ_ID);
}
