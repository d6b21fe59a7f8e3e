// The order record deletion question: its form and its two answers.
#include "FormDelOrderRecord.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

// Asks whether order records may be deleted and reports the answer by signal, deleting nothing
// itself. setOrders has to run before each showing: it stores the orders' text, which the confirm
// button passes on unchanged, and resets the file option. Confirming emits only the deletion
// signal, while cancelling emits only the hide signal, so whoever handles a deletion must also see
// to closing the question.
FormDelOrderRecord::FormDelOrderRecord(QWidget *parent)
    : QWidget(parent)
{
    setupUi();
    // Has to follow setupUi, which creates the label with a placeholder text; the pixmap replaces
    // that text.
    m_labelPic->setPixmap(QPixmap(QStringLiteral(":/resources/4.5.3/客户端新版界面-弹框切图/客户端弹框_03-22.png")));
    m_checkBoxDelNetFile->hide();
    connect(m_pushButtonDel, &QPushButton::clicked, this, &FormDelOrderRecord::on_m_pushButtonDel_clicked);
    connect(m_pushButtonCancel, &QPushButton::clicked, this, &FormDelOrderRecord::on_m_pushButtonCancel_clicked);
}

void FormDelOrderRecord::setupUi()
{
    setObjectName(QStringLiteral("FormDelOrderRecord"));
    setWindowTitle(QStringLiteral("Form"));
    resize(400, 150);
    setMinimumSize(400, 150);
    auto *outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout"));
    outer->setContentsMargins(20, 20, 10, 10);
    auto *question = new QHBoxLayout();
    question->setObjectName(QStringLiteral("horizontalLayout_2"));
    auto *picColumn = new QVBoxLayout();
    picColumn->setObjectName(QStringLiteral("verticalLayout_2"));
    m_labelPic = new QLabel(QStringLiteral("TextLabel"), this);
    m_labelPic->setObjectName(QStringLiteral("m_labelPic"));
    picColumn->addWidget(m_labelPic);
    picColumn->addStretch();
    question->addLayout(picColumn);
    auto *textColumn = new QVBoxLayout();
    textColumn->setObjectName(QStringLiteral("verticalLayout_3"));
    auto *label = new QLabel(tr("确定删除该任务？"), this);
    label->setObjectName(QStringLiteral("label"));
    textColumn->addWidget(label);
    m_checkBoxDelNetFile = new QCheckBox(tr("同时删除网盘中的结果文件"), this);
    m_checkBoxDelNetFile->setObjectName(QStringLiteral("m_checkBoxDelNetFile"));
    textColumn->addWidget(m_checkBoxDelNetFile);
    textColumn->addStretch();
    // The stretch factor gives the spare width to the text, so the picture column stays as narrow
    // as its picture.
    question->addLayout(textColumn, 1);
    outer->addLayout(question);
    auto *buttons = new QHBoxLayout();
    buttons->setObjectName(QStringLiteral("horizontalLayout"));
    // The leading stretch pushes both buttons to the right edge.
    buttons->addStretch();
    m_pushButtonDel = new QPushButton(tr("确定"), this);
    m_pushButtonDel->setObjectName(QStringLiteral("m_pushButtonDel"));
    m_pushButtonDel->setFixedSize(70, 26);
    buttons->addWidget(m_pushButtonDel);
    m_pushButtonCancel = new QPushButton(tr("取消"), this);
    m_pushButtonCancel->setObjectName(QStringLiteral("m_pushButtonCancel"));
    m_pushButtonCancel->setFixedSize(70, 26);
    buttons->addWidget(m_pushButtonCancel);
    outer->addLayout(buttons);
    setStyleSheet(QStringLiteral(
        "#FormDelOrderRecord{background-color:#ffffff;}"
        "#label{color:#354052;font-size:14px;font-family:\"微软雅黑\";}"
        "#m_checkBoxDelNetFile{color:#6f7d95;font-size:14px;font-family:\"微软雅黑\";}"
        "QPushButton{border:solid 1px #3d495b;border-radius:2px;background-color:#596474;color:#ffffff;font-size:14px;"
        "font-family:\"微软雅黑\";}"
        "QPushButton:hover,QPushButton:pressed{background-color:#6f7d95;border:solid 1px #4a6080;}"));
}

// The tick is cleared on each call so that it cannot pass from one set of orders to the next.
// Disabling the box does not untick it, which is why both calls are needed.
void FormDelOrderRecord::setOrders(const QString &orders, bool enableDelFiles)
{
    m_checkBoxDelNetFile->setChecked(false);
    m_checkBoxDelNetFile->setEnabled(enableDelFiles);
    m_orders = orders;
}

void FormDelOrderRecord::on_m_pushButtonDel_clicked()
{
    // The box's state travels as an int: 1 with the tick, 0 without it, and 0 after setOrders as
    // long as nothing ticks the box.
    emit signalDelOrders(m_orders, m_checkBoxDelNetFile->isChecked() ? 1 : 0);
}

void FormDelOrderRecord::on_m_pushButtonCancel_clicked()
{
    emit signalHideDelOrderRecord();
}
