// The table form of the add-batch page:
//
//   setProjectNum ──> batches in the table (names fixed) ── 添加 ──> one new row (添加 off)
//   确定: names unique, none empty, the new one by the rule ──> change list sent (nothing new: done)
//   save answer ──> "保存成功！" / "保存失败！" ── its button ──> done
#include "FormAddBatch.h"

#include "Dialog.h"
#include "Form.h"
#include "FormBatchAdded.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSpacerItem>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Set on the page itself, so its rules also reach the child widgets, the table and its scroll bars
// included.
const char *const kAddBatchStyle =
    "*{font-family:\"微软雅黑\";font-size:12px;}"
    "QLabel{color:#616f7d;}"
    "QPushButton{border:none;background:transparent;background-position:center;background-repeat:no-repeat;}"
    "QToolTip{background-color:rgb(189,205,223);border:1px solid rgb(81,116,157);}"
    "QScrollBar:vertical{width:10px;background:rgba(45,83,125,25%);border-radius:5px;}"
    "QScrollBar:horizontal{height:10px;background:rgba(45,83,125,25%);border-radius:5px;}"
    "QScrollBar::handle{background:rgba(45,83,125,70%);border-radius:5px;min-height:40px;min-width:40px;}"
    "QScrollBar::handle:hover{background:rgba(45,83,125,100%);}"
    "QScrollBar::add-line,QScrollBar::sub-line{width:0px;height:0px;}"
    "QCheckBox::indicator{width:12px;height:12px;}"
    "QCheckBox::indicator:unchecked{image:url(:/resources/checkbox/checkbox00.png);}"
    "QCheckBox::indicator:unchecked:hover,QCheckBox::indicator:unchecked:pressed{image:url(:/resources/checkbox/checkbox01.png);}"
    "QCheckBox::indicator:unchecked:disabled{image:url(:/resources/checkbox/checkbox02.png);}"
    "QCheckBox::indicator:checked{image:url(:/resources/checkbox/checkbox10.png);}"
    "QCheckBox::indicator:checked:hover,QCheckBox::indicator:checked:pressed{image:url(:/resources/checkbox/checkbox11.png);}"
    "QCheckBox::indicator:checked:disabled{image:url(:/resources/checkbox/checkbox12.png);}"
    "QHeaderView::section{background-color:rgb(209,219,231);border:none;border-bottom:1px solid #bdcddf;min-height:30px;color:#616f7d;}"
    "QTableWidget{background:transparent;border:1px solid #bdcddf;color:#616f7d;}"
    "QComboBox{border:1px solid gray;background:transparent;}"
    "QComboBox:hover{border-color:rgb(60,140,220);}"
    "QLineEdit{border:1px solid gray;background:transparent;}"
    "QLineEdit:hover{border-color:#80a2ca;}"
    "QMenu{background-color:#bccddf;border:1px solid rgb(45,83,125);}"
    "QMenu::item{height:34px;}"
    "QMenu::item:selected{background-color:#80a2ca;}";

// The id column is hidden, but it also carries a meaning: a row without an item there is one the
// user has just added.
enum AddBatchColumn { ColId, ColName };

QPushButton *addBatchButton(const QString &text, const char *name, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

} // namespace

// The order is fixed: setUpTable works on the table that buildForm creates.
FormAddBatch::FormAddBatch(QWidget *parent)
    : QWidget(parent)
{
    buildForm();
    setUpTable();
}

// The object names of the buttons match the on_..._clicked slots. Calling connectSlotsByName here
// as well would connect those slots a second time, and one click would run them twice.
void FormAddBatch::buildForm()
{
    setObjectName(QStringLiteral("FormAddBatch"));
    setWindowTitle(QStringLiteral("Form"));
    resize(400, 300);
    setMinimumSize(400, 300);
    setStyleSheet(QLatin1String(kAddBatchStyle));
    auto *horizontalLayout = new QHBoxLayout(this);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    auto *widget = new QWidget(this);
    widget->setObjectName(QStringLiteral("widget"));
    horizontalLayout->addWidget(widget);
    auto *verticalLayout = new QVBoxLayout(widget);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setContentsMargins(0, 0, 0, 0);

    auto *top = new QHBoxLayout;
    top->setObjectName(QStringLiteral("horizontalLayout_3"));
    m_pushButtonAdd = addBatchButton(tr("添加"), "m_pushButtonAdd", widget);
    top->addWidget(m_pushButtonAdd);
    // The stretching spacer keeps the add button at the left; the one in the bottom row pushes its
    // two buttons to the right.
    top->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    verticalLayout->addLayout(top);

    m_tableWidget = new QTableWidget(widget);
    m_tableWidget->setObjectName(QStringLiteral("m_tableWidget"));
    verticalLayout->addWidget(m_tableWidget);

    auto *bottom = new QHBoxLayout;
    bottom->setObjectName(QStringLiteral("horizontalLayout_2"));
    bottom->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    QPushButton *ok = addBatchButton(tr("确定"), "m_pushButtonOK", widget);
    QPushButton *cancel = addBatchButton(tr("取消"), "m_pushButtonCancel", widget);
    bottom->addWidget(ok);
    bottom->addWidget(cancel);
    verticalLayout->addLayout(bottom);

    // Wired by pointer: the page's slots keep their names.
    connect(m_pushButtonAdd, &QPushButton::clicked, this, &FormAddBatch::on_m_pushButtonAdd_clicked);
    connect(ok, &QPushButton::clicked, this, &FormAddBatch::on_m_pushButtonOK_clicked);
    connect(cancel, &QPushButton::clicked, this, &FormAddBatch::on_m_pushButtonCancel_clicked);
}

void FormAddBatch::setUpTable()
{
    m_tableWidget->setMouseTracking(true);
    m_tableWidget->setColumnCount(2);
    m_tableWidget->setHorizontalHeaderLabels({QStringLiteral("id"), QStringLiteral("name")});
    m_tableWidget->setRowCount(0);
    m_tableWidget->setColumnWidth(ColId, 20);
    m_tableWidget->setColumnHidden(ColId, true);
    m_tableWidget->setColumnWidth(ColName, 300);
    m_tableWidget->horizontalHeader()->hide();
    m_tableWidget->verticalHeader()->hide();
    // With the id column hidden, stretching gives the name column the whole width of the table.
    m_tableWidget->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    connect(m_tableWidget, &QTableWidget::cellDoubleClicked, this, &FormAddBatch::slotUpdateTable);
}

// Prepares the page for a project: a row typed earlier but not saved goes away, while the loaded
// rows stay until slotGetProjectBatch replaces them.
void FormAddBatch::setProjectNum(const QString &projectNum)
{
    m_strProjectNum = projectNum;
    // Runs from the last row up, because removing a row shifts the ones below it and a forward
    // loop would skip one.
    for (int row = m_tableWidget->rowCount() - 1; row >= 0; --row) {
        if (isNewRow(row))
            m_tableWidget->removeRow(row);
    }
    m_pushButtonAdd->setEnabled(true);
    m_listChange.clear();
}

// Takes both the first load and the answer to a save, told apart by isWinLoad. Either way the
// table is rebuilt from the list first, so a typed row is gone unless the list contains it.
void FormAddBatch::slotGetProjectBatch(QList<RecvProjectBatch_c> list, bool isWinLoad, QString strStatus)
{
    m_listBatch = list;
    m_tableWidget->clearContents();
    m_tableWidget->setRowCount(list.size());
    for (int row = 0; row < list.size(); ++row) {
        // This item is what marks the row as loaded for isNewRow, so it must be set even though
        // its column is hidden.
        auto *id = new QTableWidgetItem(QString::number(list.at(row).id));
        id->setTextAlignment(Qt::AlignCenter);
        m_tableWidget->setItem(row, ColId, id);
        auto *name = new QTableWidgetItem(list.at(row).name);
        name->setTextAlignment(Qt::AlignCenter);
        name->setFlags(Qt::NoItemFlags);   // loaded names are neither selected, edited nor double-clicked
        m_tableWidget->setItem(row, ColName, name);
    }
    if (isWinLoad)
        return;
    // The save's result is shown before the page asks to be hidden, and it asks for that just when
    // the message returns 0.
    if (tell(FormBatchAdded::saveResultText(strStatus)) == 0)
        emit signalHideAddBatchDlg();
}

// Appends an editable row and deliberately gives it no id item, which is how isNewRow recognises
// it later.
void FormAddBatch::on_m_pushButtonAdd_clicked()
{
    const int row = m_tableWidget->rowCount();
    m_tableWidget->insertRow(row);
    auto *name = new QTableWidgetItem(QString());
    name->setTextAlignment(Qt::AlignCenter);
    name->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled);
    m_tableWidget->setItem(row, ColName, name);
    m_tableWidget->setCurrentCell(row, ColName);
    m_pushButtonAdd->setEnabled(false);   // one new row at a time; setProjectNum offers it again
}

// A double click empties the cell for fresh input. Loaded names are disabled items, so in practice
// this concerns the added row.
void FormAddBatch::slotUpdateTable(int row, int column)
{
    if (QTableWidgetItem *item = m_tableWidget->item(row, column))
        item->setText(QString());
}

// Trimmed, so that " 12 " and "12" count as the same name and a name of spaces counts as empty. A
// cell without an item reads as empty too.
QString FormAddBatch::nameAt(int row) const
{
    const QTableWidgetItem *item = m_tableWidget->item(row, ColName);
    return item ? item->text().trimmed() : QString();
}

// Both halves are needed: a row with no name item at all is not taken for a new one.
bool FormAddBatch::isNewRow(int row) const
{
    return m_tableWidget->item(row, ColName) && !m_tableWidget->item(row, ColId);
}

void FormAddBatch::clearName(int row)
{
    if (QTableWidgetItem *item = m_tableWidget->item(row, ColName))
        item->setText(QString());
}

// Checks the whole table for duplicates first, then goes through it again for empty and invalid
// names while collecting the new row. A problem stops at its first message, and nothing is sent.
void FormAddBatch::on_m_pushButtonOK_clicked()
{
    // Only what the table holds now: a second OK does not send its new row twice.
    m_listChange.clear();
    const int rows = m_tableWidget->rowCount();
    for (int row = 0; row < rows; ++row) {
        const QString name = nameAt(row);
        // Empty names are left to the second pass; otherwise two of them would be reported as
        // duplicates of each other.
        if (name.isEmpty())
            continue;
        for (int other = 0; other < rows; ++other) {
            if (other != row && nameAt(other) == name) {
                tell(tr("批次不能重复！"));
                // Clears the later of the two: with 7, 8, 7 the first row meets the third, and the
                // third is emptied. The added row is the last one, so it gives way to a loaded
                // batch of the same name.
                clearName(other);
                return;
            }
        }
    }
    for (int row = 0; row < rows; ++row) {
        const QString name = nameAt(row);
        if (name.isEmpty()) {
            tell(tr("批次名称不能为空！"));
            return;
        }
        // Loaded rows have passed the test for empty names by now, but they are not held to the
        // digit rule and are not sent back.
        if (!isNewRow(row))
            continue;
        if (!FormBatchAdded::isValidBatchName(name)) {
            tell(tr("批次只能由数字组成，且最大长度为15！"));
            clearName(row);
            return;
        }
        ProjectBatch_c batch;
        // A new row has no id in the table, so -1 goes out in its place.
        batch.batchId = -1;
        batch.batchName = name;
        batch.type = 0;
        batch.project_seq_id = m_strProjectNum;
        m_listChange.append(batch);
    }
    // With no new row there is nothing to save, and the page closes as it does for cancel.
    // Otherwise it stays open after sending, until the answer arrives in slotGetProjectBatch.
    if (m_listChange.isEmpty())
        emit signalHideAddBatchDlg();
    else
        emit signalSendProjectChangeData(m_listChange);
}

void FormAddBatch::on_m_pushButtonCancel_clicked()
{
    // The typed row is not removed here; the next setProjectNum does that and enables the add
    // button again.
    emit signalHideAddBatchDlg();
}

// Shows a message with the one button text 确定 and hands back the dialog's result. The checks in
// the OK slot ignore that result; slotGetProjectBatch uses it to decide whether to close the page.
int FormAddBatch::tell(const QString &text)
{
    auto *form = new Form(this);
    form->setText(text);
    form->setBtnText(tr("确定"), QString(), QString());
    Dialog dialog(form, tr("提示"), this);
    return dialog.execDialog();
}
