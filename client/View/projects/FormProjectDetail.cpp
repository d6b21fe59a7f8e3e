/*
 * Builds a small window in code that shows either a server text or a table of one project's data.
 * The constructor creates both views and the button; after that setMessage and setProjectDetail
 * each show one view and hide the other, so the last call decides what is seen. setProjectDetail
 * rebuilds the table from scratch through addRow and then fits the window's minimum width to the
 * text. The window never closes itself: the button only emits a signal, and the receiver must act
 * on it.
 */
#include "FormProjectDetail.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

FormProjectDetail::FormProjectDetail(QWidget *parent)
    : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("FormProjectDetail"));
    setWindowTitle(QStringLiteral("Form"));
    resize(400, 180);
    setMinimumSize(400, 180);
    // The rules select by object name, so the names given to the widgets below must stay the same
    // as those written here, or the styling is lost without an error.
    setStyleSheet(QStringLiteral(
        "#textBrowser,#tableWidget{color:#354052;font-size:14px;font-family:\"微软雅黑\";}"
        "#m_pushButtonOK{border:solid 1px #3d495b;background-color:#596474;color:#ffffff;font-size:14px;"
        "font-family:\"微软雅黑\";border-radius:2px;width:70px;height:26px;}"
        "#m_pushButtonOK:hover,#m_pushButtonOK:pressed{border:solid 1px #4a6080;background-color:#6f7d95;}"));
    auto *verticalLayout = new QVBoxLayout(this);
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(15, 0, 0, 0);
    m_textBrowser = new QTextBrowser(this);
    m_textBrowser->setObjectName(QStringLiteral("textBrowser"));
    // What the server says is shown as it is: no markup, no links, nothing fetched.
    m_textBrowser->setAcceptRichText(false);
    m_textBrowser->setOpenLinks(false);
    m_textBrowser->setOpenExternalLinks(false);
    verticalLayout->addWidget(m_textBrowser);
    tableWidget = new QTableWidget(this);
    tableWidget->setObjectName(QStringLiteral("tableWidget"));
    verticalLayout->addWidget(tableWidget);
    auto *widget = new QWidget(this);
    widget->setObjectName(QStringLiteral("widget"));
    widget->setMinimumHeight(33);
    auto *horizontalLayout = new QHBoxLayout(widget);
    horizontalLayout->setSpacing(6);
    horizontalLayout->setContentsMargins(0, 0, 10, 10);
    horizontalLayout->addStretch();
    m_pushButtonOK = new QPushButton(tr("确定"), widget);
    m_pushButtonOK->setObjectName(QStringLiteral("m_pushButtonOK"));
    m_pushButtonOK->setMinimumSize(70, 26);
    m_pushButtonOK->setMaximumWidth(70);
    horizontalLayout->addWidget(m_pushButtonOK);
    verticalLayout->addWidget(widget);
    connect(m_pushButtonOK, &QPushButton::clicked, this, &FormProjectDetail::on_m_pushButtonOK_clicked);

    tableWidget->setRowCount(0);
    tableWidget->setColumnCount(2);
    tableWidget->setColumnWidth(0, 80);
    tableWidget->setColumnWidth(1, 200);
    // The value column takes whatever width is left, so the 200 pixels above are only a starting
    // size.
    tableWidget->horizontalHeader()->setStretchLastSection(true);
    tableWidget->horizontalHeader()->hide();
    tableWidget->verticalHeader()->hide();
    tableWidget->setFrameShape(QFrame::NoFrame);
    tableWidget->setLineWidth(0);
    tableWidget->setShowGrid(false);
    tableWidget->setSelectionMode(QAbstractItemView::NoSelection);
    tableWidget->setFocusPolicy(Qt::NoFocus);
    // A read-only record: nothing would read an edited cell back.
    tableWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

// Leaves the table's rows in place but hidden; the next setProjectDetail clears them before it
// fills in new ones.
void FormProjectDetail::setMessage(const QString &text)
{
    m_textBrowser->setVisible(true);
    tableWidget->setVisible(false);
    m_textBrowser->setPlainText(text);
}

// Type 0 adds the remaining days and the node count: with 12 days and 3 nodes the text is "包机
// (剩余：12天 节点数：3)". An unknown type gives an empty string, so the table shows the caption with a
// blank value.
QString FormProjectDetail::feeText(const RecvProjectList_c &project)
{
    switch (project.FEE_TYPE) {
    case 0:
        return tr("包机") + tr(" (剩余：") + QString::number(project.SURPLUS_DATES) + tr("天 ") + tr("节点数：")
               + QString::number(project.BJ_NUM) + QStringLiteral(")");
    case 1:
        return tr("定量");
    case 2:
        return tr("核小时收费");
    default:
        return QString();
    }
}

void FormProjectDetail::setProjectDetail(const RecvProjectList_c &project)
{
    tableWidget->setVisible(true);
    m_textBrowser->setVisible(false);
    // The rows of the project shown before go first, since addRow only appends and the records
    // would otherwise stack up.
    while (tableWidget->rowCount() > 0)
        tableWidget->removeRow(0);
    // An empty row 10 pixels high serves as the top margin. It holds no items, so code that walks
    // the rows must expect null there.
    tableWidget->insertRow(0);
    tableWidget->setRowHeight(0, 10);
    addRow(tr("项目单号："), project.PROJECT_SEQ_ID);
    addRow(tr("项目名称："), project.PROJECT_NAME);
    // Only type 1 is shown as maya; every other value falls to max.
    addRow(tr("项目类型："), project.RENDER_TYPE == 1 ? QStringLiteral("maya") : QStringLiteral("max"));
    addRow(tr("计费模式："), feeText(project));
    addRow(tr("截止时间："), project.END_TIME.isEmpty() ? QStringLiteral("--") : project.END_TIME);
    // The captions' column is 80 pixels wide, or as wide as the longest caption of the language.
    tableWidget->resizeColumnToContents(0);
    tableWidget->setColumnWidth(0, qMax(80, tableWidget->columnWidth(0)));
    // A long value (the charging text in English) widens the window rather than being cut.
    int widest = 0;
    // The text is measured in the table's font. The null test skips the empty top row.
    for (int row = 0; row < tableWidget->rowCount(); ++row) {
        if (const QTableWidgetItem *item = tableWidget->item(row, 1))
            widest = qMax(widest, tableWidget->fontMetrics().horizontalAdvance(item->text()));
    }
    // The sum is the layout's left margin of 15, both columns and 30 pixels of slack. With a
    // caption column of 80, a value of 350 pixels needs 475, which becomes the minimum; a value of
    // 200 needs 325, so 400 stays. It is worked out anew for each project, so a long value does
    // not keep the minimum wide for the next one.
    const int need = 15 + tableWidget->columnWidth(0) + widest + 30;
    setMinimumWidth(qMax(400, need));
}

// The row count read before the insertion is the index of the new last row. setItem hands both
// items to the table, which deletes them with their row.
void FormProjectDetail::addRow(const QString &caption, const QString &value)
{
    const int row = tableWidget->rowCount();
    tableWidget->insertRow(row);
    tableWidget->setRowHeight(row, 25);
    auto *captionItem = new QTableWidgetItem(caption);
    captionItem->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    captionItem->setFlags(captionItem->flags() & ~Qt::ItemIsEditable);
    tableWidget->setItem(row, 0, captionItem);
    auto *valueItem = new QTableWidgetItem(value);
    valueItem->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    valueItem->setFlags(valueItem->flags() & ~Qt::ItemIsEditable);
    tableWidget->setItem(row, 1, valueItem);
}

void FormProjectDetail::on_m_pushButtonOK_clicked()
{
    emit signalHideProjectDetailDlg();
}
