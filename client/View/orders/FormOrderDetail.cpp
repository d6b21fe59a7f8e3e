// The order detail page: its form, the table set-up and the fill of both instances.
#include "FormOrderDetail.h"

#include "ClientSettings.h"
#include "ListStatusRow.h"
#include "PlainText.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Shows one order's details as label and value rows, or a status text in their place. A request
// starts in one of the slotClearOrderDetail variants, which empties the table, shows the
// refreshing text and, given an order id, emits the online or offline query. The answer comes back
// through slotSetOrderDetail, setOrderDetail or slotOrderDetailFailed. Each of these updates
// m_status first and then calls applyStatus, which alone decides whether the table or the text is
// visible.
constexpr int kLabelledRowHeight = 25;
// Height of the spacer rows when the fill comes through slotSetOrderDetail; setOrderDetail uses
// the larger one below. The two fills differ in nothing else.
constexpr int kSlotSpacer = 10;
constexpr int kDirectSpacer = 15;

} // namespace

FormOrderDetail::FormOrderDetail(QWidget *parent)
    : QWidget(parent)
{
    setupUi();
    setupTable();
    m_status = new ListStatusRow(QString(), this);
    // Lets the page follow changes that m_status makes by itself, such as the time-out of a
    // request.
    connect(m_status, &ListStatusRow::stateChanged, this, &FormOrderDetail::applyStatus);
}

void FormOrderDetail::setupUi()
{
    setObjectName(QStringLiteral("FormOrderDetail"));
    setWindowTitle(QStringLiteral("Form"));
    resize(400, 300);
    setMinimumSize(400, 300);
    auto *outer = new QHBoxLayout(this);
    outer->setObjectName(QStringLiteral("horizontalLayout"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *widget = new QWidget(this);
    widget->setObjectName(QStringLiteral("widget"));
    outer->addWidget(widget);
    auto *column = new QVBoxLayout(widget);
    column->setObjectName(QStringLiteral("verticalLayout"));
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);
    m_table = new QTableWidget(widget);
    m_table->setObjectName(QStringLiteral("tb_OrderDetail"));
    column->addWidget(m_table);
    m_labelStatus = new QLabel(widget);
    m_labelStatus->setObjectName(QStringLiteral("m_labelStatus"));
    // The farm's words are shown as written, never as markup.
    m_labelStatus->setTextFormat(Qt::PlainText);
    m_labelStatus->setWordWrap(true);
    m_labelStatus->setAlignment(Qt::AlignCenter);
    // The label expands into the space the hidden table leaves, which keeps the button at the
    // bottom.
    m_labelStatus->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_labelStatus->setContentsMargins(20, 10, 20, 10);
    m_labelStatus->hide();
    column->addWidget(m_labelStatus);
    auto *buttons = new QHBoxLayout();
    buttons->setObjectName(QStringLiteral("horizontalLayout_2"));
    buttons->setContentsMargins(0, 0, 10, 10);
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_pushButtonOK = new QPushButton(tr("确定"), widget);
    m_pushButtonOK->setObjectName(QStringLiteral("m_pushButtonOK"));
    m_pushButtonOK->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_pushButtonOK->setMinimumSize(70, 26);
    buttons->addWidget(m_pushButtonOK);
    column->addLayout(buttons);
    setStyleSheet(QStringLiteral(
        "#FormOrderDetail,#widget{background-color:#ffffff;}"
        "#tb_OrderDetail{background-color:#ffffff;color:#354052;font-size:14px;font-family:\"微软雅黑\";border:none;}"
        "#tb_OrderDetail::item{background-color:transparent;border:none;}"
        "#m_labelStatus{background-color:#ffffff;color:#354052;font-size:14px;font-family:\"微软雅黑\";}"
        "#m_pushButtonOK{border:solid 1px #3d495b;border-radius:2px;background-color:#596474;color:#ffffff;font-size:14px;"
        "font-family:\"微软雅黑\";}"
        "#m_pushButtonOK:hover,#m_pushButtonOK:pressed{background-color:#6f7d95;border:solid 1px #4a6080;}"));
    connect(m_pushButtonOK, &QPushButton::clicked, this, &FormOrderDetail::on_m_pushButtonOK_clicked);
}

void FormOrderDetail::setupTable()
{
    m_table->setRowCount(0);
    m_table->setColumnCount(2);
    // The first column is wider in English to make room for longer labels.
    m_table->setColumnWidth(0, ClientSettings::language() == QLatin1String("en-us") ? 130 : 90);
    m_table->setColumnWidth(1, 200);
    // The value column takes all the remaining width, so the 200 set above is only its starting
    // width.
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->horizontalHeader()->hide();
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setMinimumSectionSize(1);   // the 10 px and 15 px spacer rows
    m_table->setFrameShape(QFrame::NoFrame);
    m_table->setLineWidth(0);
    m_table->setShowGrid(false);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setFocusPolicy(Qt::NoFocus);
    // The page only shows: a double click must not open an editor over a value.
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

// The comparison ignores case and tests "max" first, so a name with both words counts as Max.
// Other software gives an empty label: the type row then has a blank value, and appendRowsOf adds
// neither the layer row nor the render mode row.
QString FormOrderDetail::taskTypeLabel(const QString &software)
{
    const QString lower = software.toLower();
    if (lower.contains(QLatin1String("max")))
        return tr("Max任务");
    if (lower.contains(QLatin1String("maya")))
        return tr("Maya任务");
    return QString();
}

// "a/b/scene.max" gives "scene.max". A path without '/' comes back whole, and one ending in '/'
// gives an empty name. Even an empty path splits into one empty part, so last() has an element to
// return.
QString FormOrderDetail::renderFileName(const QString &inputPath)
{
    return inputPath.split(QLatin1Char('/')).last();
}

void FormOrderDetail::slotClearOrderDetail(int orderid)
{
    slotClearOrderDetail();
    // Emitted after the clearing: with a direct connection the answer may arrive during this call,
    // and clearing afterwards would wipe it.
    emit signalGetMyOrderDetail(orderid);
}

// Same steps as the online variant; only the query signal differs.
void FormOrderDetail::slotClearOrderDetail_offline(int orderid)
{
    slotClearOrderDetail();
    emit signalGetMyOrderDetail_offline(orderid);
}

void FormOrderDetail::slotClearOrderDetail()
{
    clearRows();
    // Cleared for a request: the refreshing text until its answer, the time-out after 30 s.
    m_status->showRefreshing();
    applyStatus();
}

// Removing a row also deletes its items, which the table owns. The columns and their widths from
// setupTable stay.
void FormOrderDetail::clearRows()
{
    while (m_table->rowCount() > 0)
        m_table->removeRow(0);
}

void FormOrderDetail::slotOrderDetailFailed(QString text)
{
    // Any rows still there belong to an earlier answer and must not reappear when the table is
    // next shown.
    clearRows();
    m_status->showRefused(text);
    applyStatus();
}

void FormOrderDetail::applyStatus()
{
    // One flag drives both widgets, so the text and the table are never set visible together. The
    // label is emptied when the table is shown, so no old message remains in it.
    const bool text = m_status->waitsForPage();
    m_labelStatus->setText(text ? m_status->text() : QString());
    m_labelStatus->setVisible(text);
    m_table->setVisible(!text);
}

void FormOrderDetail::slotSetOrderDetail(QList<OrderDetailRow_c> list, bool isOffline)
{
    fill(list, isOffline, kSlotSpacer);
}

void FormOrderDetail::setOrderDetail(QList<OrderDetailRow_c> list, bool isOffline)
{
    fill(list, isOffline, kDirectSpacer);
}

void FormOrderDetail::on_m_pushButtonOK_clicked()
{
    emit signalHideOrderDetailDlg();
}

void FormOrderDetail::addSpacer(int height)
{
    // The count before the insertion is the new row's index: with three rows present, the new one
    // is row 3.
    const int row = m_table->rowCount();
    m_table->insertRow(row);
    m_table->setRowHeight(row, height);
}

// With valueCell false, only the label is added and column 1 gets no item, so code reading that
// cell must expect null. With tip set, the full value is also offered as a tool tip, for texts
// wider than the column.
void FormOrderDetail::addRow(const QString &label, const QString &value, bool valueCell, bool tip)
{
    const int row = m_table->rowCount();
    m_table->insertRow(row);
    m_table->setRowHeight(row, kLabelledRowHeight);
    auto *labelItem = new QTableWidgetItem(label);
    labelItem->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_table->setItem(row, 0, labelItem);
    if (!valueCell)
        return;
    auto *valueItem = new QTableWidgetItem(value);
    valueItem->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // A tool tip takes markup as rich text; the farm's text is shown as written.
    if (tip)
        valueItem->setToolTip(plainTextFor(PlainTextPlace::RichText, value));
    m_table->setItem(row, 1, valueItem);
}

void FormOrderDetail::fill(const QList<OrderDetailRow_c> &list, bool isOffline, int spacerHeight)
{
    clearRows();
    // Ends the waiting state before applyStatus, which would otherwise keep the table hidden
    // behind the refreshing text.
    m_status->showPage(1, false);
    applyStatus();
    // An empty list leaves just this spacer, so the table is shown blank without a message.
    addSpacer(spacerHeight);
    for (int i = 0; i < list.size(); ++i)
        appendRowsOf(list.at(i), i, taskTypeLabel(list.at(i).SOFTWARE), isOffline, spacerHeight);
}

// Rows are added in display order. The type and file name describe the whole order and come only
// from the first record; the frame, size, camera and billing rows repeat for each record.
void FormOrderDetail::appendRowsOf(const OrderDetailRow_c &row, int index, const QString &type, bool isOffline,
                                   int spacerHeight)
{
    if (index == 0) {
        addRow(tr("任务类型："), type);
        addRow(tr("渲染文件："), renderFileName(row.INPUT_PATH));
    }
    // The label in type is already translated, so this test works only if the translation of
    // "Maya" occurs within that of the full label; the Max test below has the same condition. The
    // spacer sets off each Maya record's layer block.
    if (type.contains(tr("Maya"))) {
        addSpacer(spacerHeight);
        addRow(tr("层："), row.MAYA_LAYERS);
    }
    addRow(tr("帧序列："), row.FRAMES, true, true);
    // Both parts are needed: "1920" and "1080" give "1920*1080", while one missing part leaves the
    // label without a value cell.
    const bool sized = !row.WIDTH.isEmpty() && !row.HEIGHT.isEmpty();
    addRow(tr("分辨率："), sized ? row.WIDTH + QLatin1Char('*') + row.HEIGHT : QString(), sized);
    addRow(tr("摄像机："), row.CAMERS, true, true);
    // Only 0 means billing by frame; every other value is shown as billing by picture.
    addRow(tr("计费标准："), row.MUL_FLAG == 0 ? tr("按帧") : tr("按效果图"));
    // The render mode is shown once, for an online Max order. A mode outside 0 to 2 keeps the row
    // with a blank value.
    if (index == 0 && type.contains(tr("Max")) && !isOffline) {
        QString mode;
        if (row.RENDER_MODE == 0)
            mode = tr("不使用光子，直接渲染");
        else if (row.RENDER_MODE == 1)
            mode = tr("使用本地光子");
        else if (row.RENDER_MODE == 2)
            mode = tr("先渲染光子，后渲染场景");
        addRow(tr("渲染方式："), mode);
    }
    // Unlike the mode above, an unknown render type leaves out the whole row.
    if (row.RENDER_TYPE_INFO == 0 || row.RENDER_TYPE_INFO == 1)
        addRow(tr("渲染类型："), row.RENDER_TYPE_INFO == 0 ? tr("试渲") : tr("正式渲"));
}
