/*
 * Builds a table cell out of a narrow marker strip and a check box, and turns a user's click on
 * the box into signalClicked with the row given at construction. The row is fixed, so cells have
 * to be remade when rows move.
 */
#include "FormCheckBox.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QMouseEvent>

FormCheckBox::FormCheckBox(int row, QWidget *parent)
    : QWidget(parent)
    , row(row)
{
    setObjectName(QStringLiteral("FormCheckBox"));
    resize(124, 128);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setWindowTitle(tr("Form"));
    auto *outer = new QHBoxLayout(this);
    outer->setObjectName(QStringLiteral("horizontalLayout_2"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *center = new QWidget(this);
    center->setObjectName(QStringLiteral("centerwidget"));
    outer->addWidget(center);
    auto *row0 = new QHBoxLayout(center);
    row0->setObjectName(QStringLiteral("horizontalLayout"));
    row0->setSpacing(0);
    row0->setContentsMargins(0, 0, 0, 0);
    auto *marker = new QWidget(center);
    marker->setObjectName(QStringLiteral("widget_2"));
    marker->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    // Six pixels wide and without colour until setSelectedColor paints it.
    marker->setMinimumSize(6, 1);
    row0->addWidget(marker);
    auto *cell = new QWidget(center);
    cell->setObjectName(QStringLiteral("widget"));
    cell->setStyleSheet(QStringLiteral("border-width: 0px;"));
    row0->addWidget(cell);
    auto *inner = new QHBoxLayout(cell);
    inner->setObjectName(QStringLiteral("horizontalLayout_3"));
    inner->setSpacing(0);
    inner->setContentsMargins(8, 0, 0, 0);
    m_checkBox = new QCheckBox(cell);
    m_checkBox->setObjectName(QStringLiteral("checkBox"));
    m_checkBox->setFixedSize(13, 13);
    m_checkBox->setIconSize(QSize(12, 12));
    inner->addWidget(m_checkBox);
    inner->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    // clicked comes from user action, not from setChecked, so the owner can set the box without
    // getting a signal back.
    connect(m_checkBox, &QCheckBox::clicked, this, &FormCheckBox::slotCheckBoxClicked);
}

FormCheckBox::~FormCheckBox() = default;

void FormCheckBox::setChecked(bool checked)
{
    m_checkBox->setChecked(checked);
}

bool FormCheckBox::isChecked() const
{
    return m_checkBox->isChecked();
}

// Colours both parts by object name. The colours stay until the cell gets another style sheet.
void FormCheckBox::setSelectedColor()
{
    setStyleSheet(QStringLiteral("#widget{background-color:#bdcddf;}#widget_2{background-color:#df902f;}"));
}

// The box has already switched by now, so isChecked gives the new state. The column is reported as
// 0.
void FormCheckBox::slotCheckBoxClicked()
{
    emit signalClicked(row, 0);
}

// The release goes to the table underneath, as a press would.
void FormCheckBox::mouseReleaseEvent(QMouseEvent *event)
{
    // The base press handler ignores the event, which makes Qt pass it on to the parent widget.
    QWidget::mousePressEvent(event);
}
