// The cloud-drive page of a Maya project: its form, the drive rows, the free letters.
//
//   (start) ── showRefreshing ──> refreshing ──setDriversData──> listing (drives) or empty ("空")
//                                     ^  │ 30 s without a reply: the time-out row    │
//                                     └──┴──────────── showRefreshing ───────────────┘
#include "FormProjectDrivers.h"

#include "Dialog.h"
#include "Form.h"
#include "ListStatusRow.h"
#include "StyledComboBox.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Set on the page itself, so the rules reach all its child widgets, including those that buildForm
// creates later.
const char *const kPageStyle =
    "QPushButton{padding-left:10px;padding-right:10px;background-color:#f3f6f9;color:#6f7d95;"
    "border:1px solid #c9d2e0;border-radius:1px;}"
    "QPushButton:hover{background-color:#e9eef4;border-color:#c2cbda;}"
    "QPushButton:disabled{background-color:#f8f9f9;color:#b2b8c2;border-color:#e8eaed;}"
    "QLabel{color:#6f7d95;}"
    // The window's light text for the combo boxes of its title bar reaches every StyledComboBox of
    // the window: the letter box takes the page's text colour, greyed only when it is disabled.
    "QComboBox{color:#6f7d95;}"
    "QComboBox:disabled{color:#b2b8c2;}"
    "QTableWidget{color:#6f7d95;background-color:#ffffff;}";

const char *const kDriveIcon = ":/resources/4.5.3/客户端新版界面_添加驱动盘.png";

} // namespace

FormProjectDrivers::FormProjectDrivers(QWidget *parent)
    : AnnouncementPage(parent)
    , m_status(new ListStatusRow(tr("空"), this))
{
    setObjectName(QStringLiteral("FormProjectDrivers"));
    // The form must exist before the connections below, which use the table and button it creates.
    // The status row is already there from the initializer list.
    buildForm();
    connect(m_tableWidget, &QTableWidget::cellDoubleClicked, this, &FormProjectDrivers::slotCellDoubleClicked);
    connect(m_tableWidget, &QTableWidget::cellEntered, this, &FormProjectDrivers::slotCellEnter);
    connect(m_pushButtonAddDriver, &QPushButton::clicked, this, &FormProjectDrivers::on_m_pushButtonAddDriver_clicked);
    connect(m_tableWidget, &QWidget::customContextMenuRequested, this, &FormProjectDrivers::showContextMenu);
    connect(m_status, &ListStatusRow::stateChanged, this, [this](ListStatusRow::State state) {
        // Only the time-out is painted from here, because it comes without a call to this page.
        // The other texts are painted by showRefreshing and setDriversData themselves.
        if (state == ListStatusRow::TimedOut)
            showTextRow(m_status->text());
    });
    // Nothing to add to before the farm has said which letters are free.
    m_pushButtonAddDriver->setEnabled(false);
}

void FormProjectDrivers::buildForm()
{
    setStyleSheet(QString::fromUtf8(kPageStyle));
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("m_widget_ProjectDrivers"));
    auto *verticalLayout_2 = new QVBoxLayout(page);
    verticalLayout_2->setSpacing(0);
    verticalLayout_2->setContentsMargins(0, 0, 0, 0);

    auto *addRow = new QWidget(page);
    addRow->setObjectName(QStringLiteral("m_widget_ProjectDrivers_2"));
    auto *horizontalLayout_2 = new QHBoxLayout(addRow);
    horizontalLayout_2->setSpacing(15);
    horizontalLayout_2->setContentsMargins(20, 10, 20, 10);
    auto *widgetAddDrivers = new QWidget(addRow);
    widgetAddDrivers->setObjectName(QStringLiteral("widgetAddDrivers"));
    auto *horizontalLayout_5 = new QHBoxLayout(widgetAddDrivers);
    horizontalLayout_5->setSpacing(10);
    horizontalLayout_5->setContentsMargins(0, 0, 0, 0);
    m_label_addDrivers = new QLabel(tr("添加驱动："), widgetAddDrivers);
    m_label_addDrivers->setObjectName(QStringLiteral("m_label_addDrivers"));
    m_comboBoxDrivers = new StyledComboBox(widgetAddDrivers);
    m_comboBoxDrivers->setObjectName(QStringLiteral("m_comboBoxDrivers"));
    m_comboBoxDrivers->setFixedSize(87, 24);
    m_comboBoxDrivers->setCursor(Qt::PointingHandCursor);
    m_pushButtonAddDriver = new QPushButton(tr("添加驱动"), widgetAddDrivers);
    m_pushButtonAddDriver->setObjectName(QStringLiteral("m_pushButtonAddDriver"));
    m_pushButtonAddDriver->setMinimumSize(55, 24);
    m_pushButtonAddDriver->setCursor(Qt::PointingHandCursor);
    m_pushButtonAddDriver->setIcon(QIcon(QStringLiteral(":/resources/4.5.3/客户端新版界面-4-菜单图标99.png")));
    horizontalLayout_5->addWidget(m_label_addDrivers);
    horizontalLayout_5->addWidget(m_comboBoxDrivers);
    horizontalLayout_5->addWidget(m_pushButtonAddDriver);
    horizontalLayout_2->addWidget(widgetAddDrivers);
    horizontalLayout_2->addStretch();
    verticalLayout_2->addWidget(addRow);

    auto *tableRow = new QWidget(page);
    tableRow->setObjectName(QStringLiteral("m_widget_ProjectDrivers_3"));
    auto *horizontalLayout_3 = new QHBoxLayout(tableRow);
    horizontalLayout_3->setSpacing(0);
    horizontalLayout_3->setContentsMargins(20, 0, 20, 0);
    m_tableWidget = new QTableWidget(tableRow);
    m_tableWidget->setObjectName(QStringLiteral("m_tableWidget"));
    m_tableWidget->setColumnCount(1);
    m_tableWidget->setHorizontalHeaderLabels({QString()});
    m_tableWidget->setColumnWidth(0, 160);
    m_tableWidget->horizontalHeader()->setStretchLastSection(true);
    m_tableWidget->verticalHeader()->setDefaultSectionSize(40);
    m_tableWidget->setFrameShape(QFrame::NoFrame);
    // Without mouse tracking the table reports entered cells only while a button is held down, and
    // the hover colour of slotCellEnter would not follow the pointer.
    m_tableWidget->setMouseTracking(true);
    m_tableWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tableWidget->setSelectionMode(QAbstractItemView::NoSelection);
    m_tableWidget->setShowGrid(false);
    m_tableWidget->setFocusPolicy(Qt::NoFocus);
    m_tableWidget->horizontalHeader()->hide();
    m_tableWidget->verticalHeader()->hide();
    m_tableWidget->setIconSize(QSize(23, 18));
    // Under this policy the table emits customContextMenuRequested, which showContextMenu depends
    // on.
    m_tableWidget->setContextMenuPolicy(Qt::CustomContextMenu);
    horizontalLayout_3->addWidget(m_tableWidget);
    verticalLayout_2->addWidget(tableRow, 1);
    body()->addWidget(page, 1);
}

// Only stores the number that goes out with every request signal; the rows on show stay until
// showRefreshing or setDriversData replaces them.
void FormProjectDrivers::setProjectNum(const QString &projectnum)
{
    m_projectNum = projectnum;
}

QString FormProjectDrivers::projectNum() const
{
    return m_projectNum;
}

void FormProjectDrivers::showTextRow(const QString &text)
{
    // Going through zero rows deletes the old items, so the one row that follows starts without a
    // drive's icon or colour.
    m_tableWidget->setRowCount(0);
    m_tableWidget->setRowCount(1);
    auto *item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    // The table's one column holds the text whole: no span (Qt refuses one of a single cell).
    m_tableWidget->setItem(0, 0, item);
}

// With the drive list emptied, isDriveRow refuses every row, so clicks, hovering and the menu do
// nothing on the text row until new data arrives.
void FormProjectDrivers::showRefreshing()
{
    m_drives.clear();
    m_status->showRefreshing();
    showTextRow(m_status->text());
}

// Reads m_drives, so the drives must be stored first. The colon is dropped only for the
// comparison: offered "D:", "E:" and "F:" with a drive named "E", the result is "D:" and "F:". The
// comparison is case-sensitive, and the offered order is kept.
QStringList FormProjectDrivers::buildDriverList(const QStringList &letters) const
{
    QStringList free;
    for (const QString &letter : letters) {
        QString bare = letter;
        bare.remove(QLatin1Char(':'));
        const bool taken = std::any_of(m_drives.cbegin(), m_drives.cend(), [&](const IdName_c &drive) { return drive.name == bare; });
        if (!taken)
            free.append(letter);
    }
    return free;
}

void FormProjectDrivers::setDriversData(const QList<IdName_c> &drives, const QStringList &letters)
{
    // Stored before anything is drawn, because both the row tests and the list of free letters
    // read it.
    m_drives = drives;
    m_letters = letters;
    m_tableWidget->setRowCount(0);
    m_status->showPage(drives.size(), false);
    // Must be set before the rows are coloured: setRowColor does nothing while the flag is true,
    // and it may still be true from an earlier empty reply.
    m_bEmpty = drives.isEmpty();
    if (m_bEmpty) {
        showTextRow(m_status->text());
    } else {
        m_tableWidget->setRowCount(drives.size());
        const QIcon icon(QString::fromUtf8(kDriveIcon));
        // Row n shows drive n. The double click, the menu and the deletion use the row as an index
        // into m_drives, so sorting or adding rows in the table alone would make them act on the
        // wrong drive.
        for (int row = 0; row < drives.size(); ++row) {
            auto *item = new QTableWidgetItem(icon, tr("云端驱动盘(") + drives.at(row).name + QLatin1Char(')'));
            item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            m_tableWidget->setItem(row, 0, item);
            // Comes after setItem, because the colour is put on the item and an empty cell would
            // take none.
            setRowColor(row, 1);
        }
    }
    m_freeLetters = buildDriverList(letters);
    // The box is refilled from nothing, so a letter the user had picked before the reply is not
    // kept.
    m_comboBoxDrivers->clear();
    m_comboBoxDrivers->addItems(m_freeLetters);
    m_comboBoxDrivers->adjustSize();
    // A letter must be free to be asked for (an empty name would reach the farm otherwise).
    m_pushButtonAddDriver->setEnabled(!m_freeLetters.isEmpty());
}

// Type 1 is the resting colour, striped by row: row 0 is #ffffff, row 1 is #f2f7fd, row 2 is
// #ffffff again. Any other type gives the highlight #d3e2f4. Rows out of range are ignored.
void FormProjectDrivers::setRowColor(int row, int type)
{
    if (m_bEmpty || row < 0 || row >= m_tableWidget->rowCount())
        return;
    const QColor color(type == 1 ? (row % 2 ? QStringLiteral("#f2f7fd") : QStringLiteral("#ffffff")) : QStringLiteral("#d3e2f4"));
    for (int col = 0; col < m_tableWidget->columnCount(); ++col) {
        // A widget placed in a cell covers the item's background, so it is coloured through its
        // style sheet; otherwise the item is coloured, and a cell with neither is passed over.
        if (QWidget *cell = m_tableWidget->cellWidget(row, col))
            cell->setStyleSheet(QStringLiteral("background-color:") + color.name());
        else if (QTableWidgetItem *item = m_tableWidget->item(row, col))
            item->setBackground(color);
    }
}

// Every row action asks this first. The state test keeps out the rows that show only a text, and
// the range test makes at() valid for the callers.
bool FormProjectDrivers::isDriveRow(int row) const
{
    return m_status->state() == ListStatusRow::Rows && row >= 0 && row < m_drives.size();
}

void FormProjectDrivers::on_m_pushButtonAddDriver_clicked()
{
    // The letter goes out just as the farm offered it, colon included. An empty box gives an empty
    // text, which ends the call.
    const QString letter = m_comboBoxDrivers->currentText();
    if (letter.isEmpty())
        return;
    emit signalCreateMayaDriver(m_projectNum, letter);
}

void FormProjectDrivers::slotCellDoubleClicked(int row, int /*column*/)
{
    if (!isDriveRow(row))
        return;
    emit signalRequestSkyDrive_mayaDrivers(m_projectNum, m_drives.at(row).id);
}

// Moves the highlight along with the pointer. Going from row 1 to row 2 gives row 1 its stripe
// #f2f7fd back and paints row 2 #d3e2f4; moving within the same row changes nothing.
void FormProjectDrivers::slotCellEnter(int row, int /*col*/)
{
    if (!isDriveRow(row) || row == m_hoverRow)
        return;
    // The remembered row starts at -1 and may lie beyond a list that has since become shorter, so
    // it is tested before it is painted.
    if (isDriveRow(m_hoverRow))
        setRowColor(m_hoverRow, 1);
    setRowColor(row, 2);
    m_hoverRow = row;
}

void FormProjectDrivers::showContextMenu(const QPoint &pos)
{
    // Below the last row rowAt returns -1, which the next test rejects, so no menu opens on the
    // empty area.
    const int row = m_tableWidget->rowAt(pos.y());
    if (!isDriveRow(row))
        return;
    QMenu menu(this);
    QAction *remove = menu.addAction(tr("删除驱动"));
    // The position is relative to the table's viewport and not to the table, so the viewport must
    // convert it. A dismissed menu returns null, which does not match the action.
    if (menu.exec(m_tableWidget->viewport()->mapToGlobal(pos)) == remove)
        deleteDrive(row);
}

// Tests the row itself, because it is public and can be called without the menu.
void FormProjectDrivers::deleteDrive(int row)
{
    if (!isDriveRow(row))
        return;
    // A copy and not a reference: the dialog runs its own event loop, and a reply arriving
    // meanwhile may replace m_drives. The id sent is therefore that of the drive named in the
    // question.
    const IdName_c drive = m_drives.at(row);
    auto *form = new Form(this);
    form->setText(tr("确定删除云端驱动盘(%1)吗？").arg(drive.name));
    form->setBtnText(tr("删除"), tr("取消"), QString());
    Dialog dialog(form, tr("提示"), this);
    // 0 stands for the first button, the deletion; any other result leaves the drive in place.
    if (dialog.execDialog() != 0)
        return;
    // Only the request goes out. The row stays in the table until setDriversData brings a list
    // without the drive.
    emit signalDeleteMayaDriver(m_projectNum, drive.id);
}
