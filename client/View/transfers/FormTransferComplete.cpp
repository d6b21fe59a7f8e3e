/*
 * Keeps a table of finished transfers and a picture with a tip for when there are none, and shows
 * one of the two. Records arrive and leave through slots that change the model and then pick the
 * view. User actions go the other way: a strip reports a record id, which is looked up in the
 * model, while clearing, removing and fetching more are passed on as signals.
 */
#include "FormTransferComplete.h"

#include "ButtonSlots.h"
#include "FormTransListBtns_Complete.h"
#include "TransferListPage.h"
#include "TransferTableView.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

FormTransferComplete::FormTransferComplete(QWidget *parent)
    : QWidget(parent)
{
    registerTransferRecordMetaTypes();
    setupUi();
}

FormTransferComplete::~FormTransferComplete() = default;

void FormTransferComplete::setupUi()
{
    setObjectName(QStringLiteral("FormTransferComplete"));
    setWindowTitle(QStringLiteral("Form"));
    resize(953, 762);
    setStyleSheet(QStringLiteral(
        "QPushButton{padding-left:10px;padding-right:10px;background-color:#f3f6f9;color:#6f7d95;"
        "border:1px solid #c9d2e0;border-radius:1px;font-size:12px;font-family:\"微软雅黑\";}"
        "QPushButton:hover{background-color:#e9eef4;border:1px solid #c2cbda;}"
        "QPushButton:disabled{background-color:#f8f9f9;color:#b2b8c2;border:1px solid #e8eaed;}"));
    auto *horizontalLayout_4 = new QHBoxLayout(this);
    horizontalLayout_4->setSpacing(0);
    horizontalLayout_4->setContentsMargins(0, 0, 0, 0);
    auto *Centralwidget = new QWidget(this);
    Centralwidget->setObjectName(QStringLiteral("Centralwidget"));
    horizontalLayout_4->addWidget(Centralwidget);
    auto *verticalLayout = new QVBoxLayout(Centralwidget);
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(20, 10, 20, 0);

    auto *widget_2 = new QWidget(Centralwidget);
    widget_2->setObjectName(QStringLiteral("widget_2"));
    auto *horizontalLayout = new QHBoxLayout(widget_2);
    horizontalLayout->setSpacing(0);
    horizontalLayout->setContentsMargins(0, 0, 0, 10);
    m_pushButtonClearAll = new QPushButton(tr("删除记录"), widget_2);
    m_pushButtonClearAll->setObjectName(QStringLiteral("m_pushButtonClearAll"));
    m_pushButtonClearAll->setIcon(QIcon(QStringLiteral(":/resources/4.5.3/客户端新版界面-4-菜单图标9-1.png")));
    m_pushButtonClearAll->setIconSize(QSize(14, 12));
    m_pushButtonClearAll->setFixedHeight(28);
    m_pushButtonClearAll->setCursor(Qt::PointingHandCursor);
    horizontalLayout->addWidget(m_pushButtonClearAll);
    horizontalLayout->addStretch(1);
    verticalLayout->addWidget(widget_2);

    widget = new QWidget(Centralwidget);
    widget->setObjectName(QStringLiteral("widget"));
    auto *horizontalLayout_2 = new QHBoxLayout(widget);
    horizontalLayout_2->setSpacing(0);
    horizontalLayout_2->setContentsMargins(0, 0, 0, 0);
    m_tableWidget = new TransferTableView(widget);
    m_tableWidget->setObjectName(QStringLiteral("m_tableWidget"));
    horizontalLayout_2->addWidget(m_tableWidget);
    verticalLayout->addWidget(widget);

    m_widgetSpaceTip_Parent = new QWidget(Centralwidget);
    m_widgetSpaceTip_Parent->setObjectName(QStringLiteral("m_widgetSpaceTip_Parent"));
    // m_labelPic and m_labelTip are null until this call fills them through their addresses, so
    // the object name below can be set only afterwards.
    TransferListPage::buildEmptyTip(m_widgetSpaceTip_Parent, &m_labelPic, &m_labelTip);
    m_labelTip->setObjectName(QStringLiteral("m_labelTip"));
    verticalLayout->addWidget(m_widgetSpaceTip_Parent);

    m_headerLabels = QStringList{tr("文件名"), tr("大小"), tr("状态"), tr("时间"), tr("操作")};
    m_model = new TransCompleteListModel(this);
    // The lambda reads m_model when the view asks for a strip, not now, so m_model has to be
    // assigned before the view gets its model.
    m_tableWidget->setStripFactory(CompleteRowTraits::ColButtons, [this](const QModelIndex &index) { return makeStrip(index); });
    m_tableWidget->setModel(m_model);
    TransferListPage::setUpTable(m_tableWidget, {350, 120, 120, 150, 100}, -1);

    connect(m_tableWidget->verticalScrollBar(), &QScrollBar::valueChanged, this, &FormTransferComplete::slotScrollValueChanged);
    connect(m_tableWidget, &TransferTableView::cellEntered, this, &FormTransferComplete::slotCellEnter);
    connectButtons(this, {{m_pushButtonClearAll, &FormTransferComplete::on_m_pushButtonClearAll_clicked}});
    showTable(false);
}

// The strip is given the record's id and not its row, because rows shift when a record is
// prepended or removed. It has no parent yet and is handed back to the view that called the
// factory.
QWidget *FormTransferComplete::makeStrip(const QModelIndex &index)
{
    auto *strip = new FormTransListBtns_Complete(m_model->record(index.row()).localId);
    connect(strip, &FormTransListBtns_Complete::signalOpenDir, this, &FormTransferComplete::slotOpenDir);
    connect(strip, &FormTransListBtns_Complete::signalEnter, this, &FormTransferComplete::slotBtnsEnter);
    return strip;
}

// Both widgets sit in one vertical layout, and a hidden widget takes no room in it, so the shown
// one fills the space below the button.
void FormTransferComplete::showTable(bool rows)
{
    widget->setVisible(rows);
    m_widgetSpaceTip_Parent->setVisible(!rows);
}

bool FormTransferComplete::showsTable() const
{
    // isHidden tells whether this widget itself was hidden; isVisible would also be false while
    // the page around it is off screen.
    return !widget->isHidden();
}

void FormTransferComplete::slotRecvNewData_insert(TransCompleteMsg_c msg)
{
    qDebug() << "FormTransferComplete::slotRecvNewData_insert";
    m_model->prepend(msg);
    showTable(true);
    qDebug().noquote() << "FormTransferComplete::insertOneRow" << (QLatin1Char('"') + msg.filename + QLatin1Char('"'));
}

void FormTransferComplete::slotRecvNewData_append(TransCompleteMsg_c msg)
{
    m_model->append(msg);
    showTable(true);
}

void FormTransferComplete::slotRemoveData(TransCompleteMsg_c msg)
{
    m_model->removeByKey(msg.localId);
    if (m_model->rowCount() == 0)
        showTable(false);
}

void FormTransferComplete::slotClearData()
{
    // Once for a clear all: the removals of each entry that follow find nothing left.
    m_model->clear();
    showTable(false);
}

void FormTransferComplete::slotOpenDir(int id)
{
    // The record may have moved or left since the strip was built: id 7 made at row 0 sits at row
    // 1 after one prepend. A negative row means it is gone, and the click is dropped.
    const int row = m_model->indexOfKey(id);
    if (row >= 0)
        TransferListPage::openFolderOf(this, m_model->record(row).localpath);
}

void FormTransferComplete::slotBtnsEnter(int id)
{
    // The mouse over a strip goes to the strip widget and not to the view, so this takes the place
    // of cellEntered and keeps the row highlighted.
    const int row = m_model->indexOfKey(id);
    if (row >= 0)
        slotCellEnter(row, CompleteRowTraits::ColButtons);
}

void FormTransferComplete::slotCellEnter(int row, int)
{
    m_model->setHoverRow(row);
}

void FormTransferComplete::slotScrollValueChanged(int value)
{
    // Reaching the bottom asks for the rows held plus 50, so 120 rows request 170: the count is a
    // total, not a step.
    if (value == m_tableWidget->verticalScrollBar()->maximum())
        emit signalGetMore(m_model->rowCount() + 50);
}

void FormTransferComplete::on_m_pushButtonClearAll_clicked()
{
    // Only asks; the page drops its rows when slotClearData or slotRemoveData is called.
    emit signalClearAll();
}

void FormTransferComplete::slotRemove(int id)
{
    emit signalRemove(id);
}

void FormTransferComplete::slotDetail(int)
{
}
