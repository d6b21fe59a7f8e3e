/*
 * Serves the cells of the order table from a list of rows and turns stage, status, result and
 * frame counts into the words shown. The model is in one of two modes, order rows or a single text
 * row, and setRows and setSpanText switch between them. A page holding the same order numbers in
 * the same sequence is merged cell by cell, which spares the views a reset; other pages replace
 * the list. The setters for tick, hover and progress change one detail and signal just the roles
 * it affects.
 */
#include "OrderListModel.h"

#include "SpanRowData.h"

#include <QColor>
#include <QCoreApplication>
#include <QIcon>

namespace {

// The order list's texts have always been the list page's: its context holds them. Named apart from
// tr(), which a member of the model would take for OrderListModel::tr, a context with none.
QString orderListText(const char *text)
{
    return QCoreApplication::translate("FormOrderList_online", text);
}

// Texts by stage (rows 1 to 6), status 1 (any result), status 2 with results 1, 2, 3, status 3.
struct StageTexts
{
    const char *status1;
    const char *result1;
    const char *result2;
    const char *result3;
    const char *status3;
};
// Indexed by the stage itself, so the empty row 0 must stay as a placeholder. A null entry means
// the combination has no text here, and fromTable then returns an empty string.
const StageTexts kStageTexts[] = {
    {nullptr, nullptr, nullptr, nullptr, nullptr},  // stage 0
    {nullptr, QT_TRANSLATE_NOOP("FormOrderList_online", "待上传"), nullptr, QT_TRANSLATE_NOOP("FormOrderList_online", "已取消"), nullptr},
    {QT_TRANSLATE_NOOP("FormOrderList_online", "上传中"), QT_TRANSLATE_NOOP("FormOrderList_online", "上传完成"),
     QT_TRANSLATE_NOOP("FormOrderList_online", "上传失败"), QT_TRANSLATE_NOOP("FormOrderList_online", "已取消"),
     QT_TRANSLATE_NOOP("FormOrderList_online", "上传中断")},
    {QT_TRANSLATE_NOOP("FormOrderList_online", "准备中"), QT_TRANSLATE_NOOP("FormOrderList_online", "准备中"),
     QT_TRANSLATE_NOOP("FormOrderList_online", "准备失败"), QT_TRANSLATE_NOOP("FormOrderList_online", "已取消"),
     QT_TRANSLATE_NOOP("FormOrderList_online", "准备中")},
    {QT_TRANSLATE_NOOP("FormOrderList_online", "准备中"), QT_TRANSLATE_NOOP("FormOrderList_online", "准备中"),
     QT_TRANSLATE_NOOP("FormOrderList_online", "准备失败"), QT_TRANSLATE_NOOP("FormOrderList_online", "已取消"),
     QT_TRANSLATE_NOOP("FormOrderList_online", "准备中")},
    {QT_TRANSLATE_NOOP("FormOrderList_online", "准备中"), QT_TRANSLATE_NOOP("FormOrderList_online", "排队中"),
     QT_TRANSLATE_NOOP("FormOrderList_online", "准备失败"), QT_TRANSLATE_NOOP("FormOrderList_online", "已取消"),
     QT_TRANSLATE_NOOP("FormOrderList_online", "准备中")},
    {QT_TRANSLATE_NOOP("FormOrderList_online", "渲染中"), QT_TRANSLATE_NOOP("FormOrderList_online", "渲染成功"), nullptr,
     QT_TRANSLATE_NOOP("FormOrderList_online", "已取消"), QT_TRANSLATE_NOOP("FormOrderList_online", "渲染中")},
};

// Stage 2, status 2, result 3 gives 已取消, and stage 5, status 2, result 1 gives 排队中. A stage past
// the table's last row, or a result outside 0 to 3, gives an empty string, even for the statuses
// that do not use the result.
QString fromTable(int stage, int status, int result)
{
    if (stage < 0 || stage >= int(sizeof(kStageTexts) / sizeof(kStageTexts[0])) || result < 0 || result > 3)
        return QString();
    const StageTexts &t = kStageTexts[stage];
    const char *text = nullptr;
    switch (status) {
    case 1: text = t.status1; break;
    case 2: text = result == 1 ? t.result1 : result == 2 ? t.result2 : result == 3 ? t.result3 : nullptr; break;
    case 3: text = t.status3; break;
    default: break;
    }
    return text ? orderListText(text) : QString();
}

// Indexed by the kind that checkPicture works out, 1 to 3; entry 0 is a filler.
const char *checkPictures[] = {
    nullptr,
    ":/resources/4.5.3/客户端新版界面-复选框1-默认.png",
    ":/resources/4.5.3/客户端新版界面-复选框2-鼠标经过.png",
    ":/resources/4.5.3/客户端新版界面-复选框3-选中效果.png",
};

} // namespace

OrderListModel::OrderListModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

int OrderListModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children.
    if (parent.isValid())
        return 0;
    return m_spanShown ? 1 : m_rows.size();
}

int OrderListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString OrderListModel::stateText(const OrderMsg_c &o)
{
    const int total = o.TOTAL_FRAME, ok = o.SUCCESS_FRAME, failed = o.FAILURE_FRAME, cancelled = o.CANCEL_FRAME;
    // Stage 7 is judged by the frame counts alone, and the order of the tests matters. Of 10
    // frames, 7 done and 3 cancelled count as 渲染成功, 10 cancelled as 已取消, 4 failed and 6 cancelled
    // as 渲染失败, 8 done and 2 failed as 部分失败. Counts that do not add up, such as 6 done and 3
    // failed, end as 任务异常.
    if (o.onlineStage == 7) {
        if (ok + cancelled == total)
            return ok != 0 ? orderListText("渲染成功") : orderListText("已取消");
        if (failed + cancelled == total)
            return orderListText("渲染失败");
        if (failed > 0 && ok > 0 && ok + failed + cancelled == total)
            return orderListText("部分失败");
        return orderListText("任务异常");
    }
    // The table holds null for this combination, so it has to be answered from the frame counts
    // before the lookup.
    if (o.onlineStage == 6 && o.onlineStatus == 2 && o.onlineResult == 2)
        return failed + cancelled == total ? orderListText("渲染失败") : orderListText("任务异常");
    return fromTable(o.onlineStage, o.onlineStatus, o.onlineResult);
}

// The code is made of the digits of stage, status and result: a failure in stage 4 reads ERR422.
// The last digit is fixed because the condition admits result 2 alone.
QString OrderListModel::stateToolTip(const OrderMsg_c &o)
{
    if (o.onlineStatus == 2 && o.onlineResult == 2)
        return orderListText("内部错误码：ERR") + QString::number(o.onlineStage) + QString::number(o.onlineStatus) + QLatin1Char('2');
    return QString();
}

QString OrderListModel::costText(double cost)
{
    // Money in two fixed decimals, never in exponent form.
    return cost == 0.0 ? QStringLiteral("-") : QString::number(cost, 'f', 2);
}

QString OrderListModel::timeText(const QString &createTime, const QString &serverDate)
{
    // A stamp without a space cannot be split and is shown whole.
    const QStringList parts = createTime.split(QLatin1Char(' '));
    if (parts.size() < 2)
        return createTime;
    // The test for an empty server date is needed because contains() is true for an empty string,
    // which would make each order look like one of today.
    return !serverDate.isEmpty() && createTime.contains(serverDate) ? parts.at(1) : parts.at(0);
}

QString OrderListModel::framesText(const OrderMsg_c &o)
{
    return QStringLiteral("%1/%2/%3/%4").arg(o.SUCCESS_FRAME).arg(o.FAILURE_FRAME).arg(o.CANCEL_FRAME).arg(o.TOTAL_FRAME);
}

// The entries must follow the order of the Column enum, since data() and setRows pick them by
// column number. The check column keeps an empty entry so that the others stay in step.
QStringList OrderListModel::cellTexts(const OrderListRow_c &row) const
{
    const OrderMsg_c &o = row.order;
    return QStringList{QString(), o.NAME, o.TRANS_ID, QString::number(o.uploadProgress), stateText(o), framesText(o),
                       QString::number(o.DOWNLOADED_TASK_SIZE), costText(o.NATURE_MONEY), timeText(o.CREATE_TIME, m_serverDate),
                       o.nickname};
}

QString OrderListModel::checkPicture(int row) const
{
    const bool checked = m_rows.at(row).isChecked;
    // A tick wins over the mouse: a ticked row under the pointer keeps the ticked picture.
    const int kind = checked ? 3 : row == m_hoverRow ? 2 : 1;
    return QString::fromUtf8(checkPictures[kind]);
}

QVariant OrderListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.column() >= ColumnCount)
        return QVariant();
    // Must come before the row check below, because m_rows is empty while the text row is shown.
    if (m_spanShown)
        return spanRowData(index, role, m_spanText, SpanRole);
    if (index.row() >= m_rows.size())
        return QVariant();
    const OrderListRow_c &row = m_rows.at(index.row());
    const int c = index.column();
    switch (role) {
    case Qt::DisplayRole:
        if (c == ColCheck)
            return QVariant();
        // Returned as a number, unlike the text that cellTexts makes of it for comparing.
        if (c == ColProgress)
            return row.order.uploadProgress;
        return cellTexts(row).at(c);
    case Qt::DecorationRole:
        return c == ColCheck ? QVariant(QIcon(checkPicture(index.row()))) : QVariant();
    case Qt::ToolTipRole:
        if (c == ColName)
            return row.order.NAME;
        if (c == ColState) {
            const QString tip = stateToolTip(row.order);
            return tip.isEmpty() ? QVariant() : QVariant(tip);
        }
        return QVariant();
    case Qt::TextAlignmentRole:
        switch (c) {
        case ColName:
        case ColTransId:
        case ColTime:
        case ColSubmitter: return int(Qt::AlignLeft | Qt::AlignVCenter);
        default: return int(Qt::AlignCenter);
        }
    case Qt::BackgroundRole:
        if (row.isChecked || index.row() == m_hoverRow)
            return QColor(QStringLiteral("#d3e2f4"));
        return QColor(index.row() % 2 == 0 ? QStringLiteral("#ffffff") : QStringLiteral("#f2f7fd"));
    case ProgressRole: return row.order.uploadProgress;
    case OrderIdRole: return row.order.id;
    case SpanRole: return false;
    default: return QVariant();
    }
}

QVariant OrderListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Sections without a label, which is all of them until setHeaderLabels is called, have no
    // header data.
    if (orientation != Qt::Horizontal || section < 0 || section >= m_labels.size())
        return QVariant();
    if (role == Qt::DisplayRole)
        return m_labels.at(section);
    if (role == Qt::TextAlignmentRole && (section == ColSubmitter || section == ColTime || section == ColName || section == ColTransId))
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    return QVariant();
}

void OrderListModel::setHeaderLabels(const QStringList &labels)
{
    m_labels = labels;
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

void OrderListModel::setRows(const QList<OrderListRow_c> &rows, const QString &serverDate)
{
    // The server date has to match too, because it decides how the time column reads in every row;
    // a new date therefore takes the reset path.
    bool samePlaces = !m_spanShown && rows.size() == m_rows.size() && serverDate == m_serverDate;
    for (int i = 0; samePlaces && i < rows.size(); ++i)
        samePlaces = rows.at(i).order.TRANS_ID == m_rows.at(i).order.TRANS_ID;
    if (!samePlaces) {
        beginResetModel();
        m_rows = rows;
        m_serverDate = serverDate;
        m_spanShown = false;
        m_spanText.clear();
        // The hover mark belongs to a position, not to an order, so it is kept as long as the new
        // page still has that row.
        if (m_hoverRow >= m_rows.size())
            m_hoverRow = -1;
        endResetModel();
        return;
    }
    // The same orders in the same places (a timer refresh): only what changed is announced.
    for (int i = 0; i < rows.size(); ++i) {
        // The old texts have to be taken before the row is overwritten, as the comparison below
        // works on what was displayed.
        const QStringList before = cellTexts(m_rows.at(i));
        const bool checkBefore = m_rows.at(i).isChecked;
        const QString tipBefore = stateToolTip(m_rows.at(i).order);
        m_rows[i] = rows.at(i);
        const QStringList after = cellTexts(m_rows.at(i));
        if (checkBefore != m_rows.at(i).isChecked)
            announceRow(i, {Qt::DecorationRole, Qt::BackgroundRole});
        for (int c = 1; c < ColumnCount; ++c) {
            // The tooltip is compared separately because it can change under an unchanged text: a
            // failure moving from stage 3 to stage 4 still reads 准备失败, but its tip goes from
            // ERR322 to ERR422.
            if (before.at(c) != after.at(c) || (c == ColState && tipBefore != stateToolTip(m_rows.at(i).order)))
                emit dataChanged(index(i, c), index(i, c), {Qt::DisplayRole, Qt::ToolTipRole, ProgressRole});
        }
    }
}

void OrderListModel::setSpanText(const QString &text)
{
    beginResetModel();
    m_spanShown = !text.isEmpty();
    m_spanText = text;
    // Dropping the orders here makes the next non-empty setRows take the reset path, and leaves no
    // rows if an empty text follows.
    if (m_spanShown)
        m_rows.clear();
    m_hoverRow = -1;
    endResetModel();
}

void OrderListModel::announceRow(int row, const QVector<int> &roles)
{
    // Rows out of range are ignored, so setHoverRow can pass -1 for no row.
    if (!m_spanShown && row >= 0 && row < m_rows.size())
        emit dataChanged(index(row, 0), index(row, ColumnCount - 1), roles);
}

void OrderListModel::setChecked(int row, bool checked)
{
    if (m_spanShown || row < 0 || row >= m_rows.size() || m_rows.at(row).isChecked == checked)
        return;
    m_rows[row].isChecked = checked;
    announceRow(row, {Qt::DecorationRole, Qt::BackgroundRole});
}

void OrderListModel::setHoverRow(int row)
{
    if (row == m_hoverRow)
        return;
    const int previous = m_hoverRow;
    // A row that does not exist becomes -1. The row left and the row entered are then both
    // announced, so that the old highlight is repainted away.
    m_hoverRow = (row >= 0 && row < m_rows.size() && !m_spanShown) ? row : -1;
    announceRow(previous, {Qt::DecorationRole, Qt::BackgroundRole});
    announceRow(m_hoverRow, {Qt::DecorationRole, Qt::BackgroundRole});
}

void OrderListModel::setProgress(const QString &transId, int percent)
{
    // Goes on after a match, since several rows may carry the same order number; rows already at
    // that percentage send no signal.
    for (int i = 0; i < m_rows.size() && !m_spanShown; ++i) {
        if (m_rows.at(i).order.TRANS_ID != transId || m_rows.at(i).order.uploadProgress == percent)
            continue;
        m_rows[i].order.uploadProgress = percent;
        emit dataChanged(index(i, ColProgress), index(i, ColProgress), {Qt::DisplayRole, ProgressRole});
    }
}
