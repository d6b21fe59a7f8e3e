/*
 * Builds two breadcrumb bars from the same three helpers and lets the owner fill in their texts.
 * barLayout prepares the widget and returns its row; crumb and separator then append to that row,
 * so the order of calls in a constructor is the order on screen. setAddress keeps the column and
 * desc strings, and a click on an earlier crumb hands the same two strings back in a signal. The
 * last crumb has no click handler here; code outside reaches it through its accessor.
 */
#include "FormProjectJobAddress.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {

// The first crumb may grow, so it takes the spare width of the bar; later crumbs stay at their
// size hint. The bar owns the button as its parent, so callers must not delete the returned
// pointer.
QPushButton *crumb(QWidget *bar, QHBoxLayout *layout, const char *name, const QString &text, bool first)
{
    auto *button = new QPushButton(text, bar);
    button->setObjectName(QLatin1String(name));
    button->setSizePolicy(first ? QSizePolicy::Minimum : QSizePolicy::Fixed,
                          first ? QSizePolicy::Preferred : QSizePolicy::Fixed);
    layout->addWidget(button);
    return button;
}

void separator(QWidget *bar, QHBoxLayout *layout, const char *name)
{
    auto *label = new QLabel(QStringLiteral(">"), bar);
    label->setObjectName(QLatin1String(name));
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    layout->addWidget(label);
}

QHBoxLayout *barLayout(QWidget *bar, const char *name, int height, const char *lastCrumb)
{
    bar->setObjectName(QLatin1String(name));
    bar->setWindowTitle(QStringLiteral("Form"));
    bar->resize(400, height);
    // The rule finds the button by object name, so lastCrumb must equal the name later passed to
    // crumb. A button renamed in only one of the two places loses the rule without any error.
    bar->setStyleSheet(QStringLiteral("#%1:pressed{\n\tpadding-top:0px;\n\tpadding-left:0px;\n}").arg(QLatin1String(lastCrumb)));
    auto *layout = new QHBoxLayout(bar);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

} // namespace

FormProjectJobAddress::FormProjectJobAddress(QWidget *parent)
    : QWidget(parent)
{
    QHBoxLayout *layout = barLayout(this, "FormProjectJobAddress", 50, "m_pushButtonCurrentProject");
    m_pushButtonGoToProjectList = crumb(this, layout, "m_pushButtonGoToProjectList", tr("项目单"), true);
    separator(this, layout, "label");
    m_pushButtonCurrentProject = crumb(this, layout, "m_pushButtonCurrentProject", QStringLiteral("PushButton"), false);
    connect(m_pushButtonGoToProjectList, &QPushButton::clicked, this, &FormProjectJobAddress::on_m_pushButtonGoToProjectList_clicked);
}

// Until the first call the crumb shows "PushButton" and both kept strings are empty, so a click
// then would report empty strings.
void FormProjectJobAddress::setAddress(const QString &projectName, const QString &column, const QString &desc)
{
    m_pushButtonCurrentProject->setText(projectName);
    m_column = column;
    m_desc = desc;
}

void FormProjectJobAddress::on_m_pushButtonGoToProjectList_clicked()
{
    emit signalGoToProjectList(m_column, m_desc);
}

FormProjectJobSubjobAddress::FormProjectJobSubjobAddress(QWidget *parent)
    : QWidget(parent)
{
    QHBoxLayout *layout = barLayout(this, "FormProjectJobSubjobAddress", 66, "m_pushButtonCurrentJobName");
    m_pushButtonGoToProjectList = crumb(this, layout, "m_pushButtonGoToProjectList", tr("项目单"), true);
    separator(this, layout, "label");
    m_pushButtonGoToJobList = crumb(this, layout, "m_pushButtonGoToJobList", QStringLiteral("PushButton"), false);
    separator(this, layout, "label_2");
    m_pushButtonCurrentJobName = crumb(this, layout, "m_pushButtonCurrentJobName", QStringLiteral("PushButton"), false);
    connect(m_pushButtonGoToProjectList, &QPushButton::clicked, this,
            &FormProjectJobSubjobAddress::on_m_pushButtonGoToProjectList_clicked);
    connect(m_pushButtonGoToJobList, &QPushButton::clicked, this, &FormProjectJobSubjobAddress::on_m_pushButtonGoToJobList_clicked);
}

void FormProjectJobSubjobAddress::setAddress(const QString &projectText, const QString &jobText, const QString &column,
                                             const QString &desc)
{
    m_pushButtonGoToJobList->setText(projectText);
    m_pushButtonCurrentJobName->setText(jobText);
    m_column = column;
    m_desc = desc;
}

// Both earlier crumbs report the same pair, since the bar keeps one column and desc; the signal
// alone tells which list is wanted.
void FormProjectJobSubjobAddress::on_m_pushButtonGoToJobList_clicked()
{
    emit signalGoToJobList(m_column, m_desc);
}

void FormProjectJobSubjobAddress::on_m_pushButtonGoToProjectList_clicked()
{
    emit signalGoToProjectList(m_column, m_desc);
}
