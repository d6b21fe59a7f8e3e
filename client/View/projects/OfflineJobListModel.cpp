/*
 * Turns offline job records into the cells of a table: texts, tooltip, check picture and colours.
 * Rows come in through setRows(); data() answers with the page's text row while that shows, and
 * otherwise works a cell out of the record on request. The static functions need nothing but a
 * record and a few values, so a button or a menu can apply the same rules as the view.
 */
#include "OfflineJobListModel.h"

#include "CachedIcon.h"
#include "SpanRowData.h"

#include <QColor>
#include <QCoreApplication>

namespace {

// Indexed by row kind minus one: plain, under the mouse, checked. A change of the order here
// changes what data() draws for each kind.
const char *const kCheckPictures[] = {
    ":/resources/4.5.3/客户端新版界面-复选框1-默认.png",
    ":/resources/4.5.3/客户端新版界面-复选框2-鼠标经过.png",
    ":/resources/4.5.3/客户端新版界面-复选框3-选中效果.png",
};

// The texts stay in the page's translation context, where the translations know them.
const char *const kPreparing = QT_TRANSLATE_NOOP("FormJobList_offline", "准备中");
const char *const kPrepareFailed = QT_TRANSLATE_NOOP("FormJobList_offline", "准备失败");
const char *const kCancelled = QT_TRANSLATE_NOOP("FormJobList_offline", "已取消");
const char *const kQueued = QT_TRANSLATE_NOOP("FormJobList_offline", "排队中");
const char *const kRendering = QT_TRANSLATE_NOOP("FormJobList_offline", "渲染中");
const char *const kRendered = QT_TRANSLATE_NOOP("FormJobList_offline", "渲染成功");
const char *const kPartlyFailed = QT_TRANSLATE_NOOP("FormJobList_offline", "部分失败");
const char *const kRenderFailed = QT_TRANSLATE_NOOP("FormJobList_offline", "渲染失败");
const char *const kAbnormal = QT_TRANSLATE_NOOP("FormJobList_offline", "任务异常");

// By stage (0-5), status (0-3) and result (0-3); nullptr is the empty text.
const char *const kStateTexts[6][4][4] = {
    {},
    {{}, {kPreparing, kPreparing, kPreparing, kCancelled}, {nullptr, kPreparing, kPrepareFailed, kCancelled}, {}},
    {},
    {{}, {kPreparing, kPreparing, kPreparing, kPreparing}, {nullptr, kPreparing, kPrepareFailed, kCancelled},
     {kPreparing, kPreparing, kPreparing, kPreparing}},
    {{}, {kPreparing, kPreparing, kPreparing, kPreparing}, {nullptr, kQueued, kPrepareFailed, kCancelled},
     {kPreparing, kPreparing, kPreparing, kPreparing}},
    {{}, {kRendering, kRendering, kRendering, kRendering}, {nullptr, kRendered, kPartlyFailed, kCancelled},
     {kRendering, kRendering, kRendering, kRendering}},
};

QString trJobList(const char *text)
{
    return text ? QCoreApplication::translate("FormJobList_offline", text) : QString();
}

// Indexed by header section in the order of the Column enum, so section 3 gives BATCH. The empty
// entries at 0, 5 and 6 keep the later fields in their places.
const char *const kSortFields[] = {"", "TRANS_ID", "NAME", "BATCH", "YW_STATUS", "", "", "NICKNAME", "CREATE_TIME"};

Qt::Alignment alignmentOf(int column)
{
    switch (column) {
    case OfflineJobListModel::ColCheck: return Qt::AlignLeft | Qt::AlignHCenter | Qt::AlignVCenter;
    case OfflineJobListModel::ColState:
    case OfflineJobListModel::ColFrames:
    case OfflineJobListModel::ColDownloaded:
    case OfflineJobListModel::ColNickname: return Qt::AlignCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

} // namespace

OfflineJobListModel::OfflineJobListModel(QObject *parent)
    : PageRowsModel(ColumnCount, ColTime, parent)
{
}

// ---- the texts and rules of a row -----------------------------------------------------------

QString OfflineJobListModel::stateText(const OrderMsg_c &order)
{
    const int stage = order.offlineStage;
    const int status = order.offlineStatus;
    const int result = order.offlineResult;
    // Stage 5 with status 2 is judged by its frame counts and not by the result, except for result
    // 3, which goes on to the table and reads 已取消.
    if (stage == 5 && status == 2 && result != 3) {
        const int s = order.SUCCESS_FRAME;
        const int f = order.FAILURE_FRAME;
        const int c = order.CANCEL_FRAME;
        const int t = order.TOTAL_FRAME;
        // Cancelled frames do not spoil a success: 8 rendered and 2 cancelled of 10 read 渲染成功,
        // while 0 and 10 of 10 read 已取消. A job with all counts at zero also ends here, as 已取消.
        if (s + c == t)
            return trJobList(s != 0 ? kRendered : kCancelled);
        // Nothing but failed and cancelled frames: 7 failed and 3 cancelled of 10.
        if (c + f == t)
            return trJobList(kRenderFailed);
        // Both kinds are present and the counts add up: 6 rendered and 4 failed of 10.
        if (f > 0 && s > 0 && s + f + c == t)
            return trJobList(kPartlyFailed);
        // The counts do not add up to the total, as with 5 rendered and 2 failed of 10.
        return trJobList(kAbnormal);
    }
    // Each index checked on its own: a flat index would alias one stage's status 5 into the next.
    if (stage < 0 || stage > 5 || status < 0 || status > 3 || result < 0 || result > 3)
        return QString();
    // Stage 3, status 2, result 2 gives 准备失败; the same status and result at stage 4 give it too.
    return trJobList(kStateTexts[stage][status][result]);
}

QString OfflineJobListModel::stateToolTip(const OrderMsg_c &order)
{
    // Status and result are both known to be 2 past this test, so the code differs by stage alone:
    // stage 3 reads ERR322.
    if (order.offlineStatus != 2 || order.offlineResult != 2)
        return QString();
    return QCoreApplication::translate("FormJobList_offline", "内部错误码：ERR%1%2%3").arg(order.offlineStage).arg(order.offlineStatus).arg(2);
}

QString OfflineJobListModel::framesText(const OrderMsg_c &order)
{
    return QStringLiteral("%1/%2/%3/%4")
        .arg(order.SUCCESS_FRAME)
        .arg(order.FAILURE_FRAME)
        .arg(order.CANCEL_FRAME)
        .arg(order.TOTAL_FRAME);
}

QString OfflineJobListModel::cellText(const OrderMsg_c &order, int column)
{
    switch (column) {
    case ColTransId: return order.TRANS_ID;
    case ColName: return order.NAME;
    case ColBatch: return order.BATCH;
    case ColState: return stateText(order);
    case ColFrames: return framesText(order);
    case ColDownloaded: return QString::number(order.DOWNLOADED_TASK_SIZE);
    case ColNickname: return order.NICKNAME;
    case ColTime: return order.CREATE_TIME;
    default: return QString();
    }
}

bool OfflineJobListModel::mayCancel(const OrderMsg_c &order, int userType, qint64 userId)
{
    // Results 2 and 3 rule out a cancel at whatever stage the job stands.
    if (order.offlineResult == 2 || order.offlineResult == 3)
        return false;
    // Result 1 closes the job at stage 5 alone. At stage 4 with status 2 it still reads 排队中, and
    // the job may be cancelled.
    if (order.offlineStage == 5 && order.offlineStatus == 2 && order.offlineResult == 1)
        return false;
    // User type 5 may cancel whoever the job belongs to; other types need the job to name them.
    return userType == 5 || order.namesUser(userId);
}

bool OfflineJobListModel::mayRerenderAuto(const OrderMsg_c &order)
{
    // The result is not looked at: failed frames at stage 5 with status 2 are enough.
    return order.FAILURE_FRAME != 0 && order.offlineStage == 5 && order.offlineStatus == 2;
}

QString OfflineJobListModel::sortField(int section)
{
    // The section comes from outside the table's control, so both ends are checked before it is
    // used as an index.
    if (section < 0 || section >= int(std::size(kSortFields)))
        return QString();
    return QLatin1String(kSortFields[section]);
}

QString OfflineJobListModel::rowColour(int row, int kind)
{
    if (kind == 1)
        return row % 2 == 0 ? QStringLiteral("#ffffff") : QStringLiteral("#f2f7fd");
    if (kind == 2 || kind == 3)
        return QStringLiteral("#d3e2f4");
    return QString();
}

// ---- the view's side ------------------------------------------------------------------------

QVariant OfflineJobListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.column() >= ColumnCount || index.row() >= rowCount())
        return QVariant();
    // Asked before the rows are touched, since they may still be held behind the text row.
    if (showsSpan())
        return spanRowData(index, role, m_spanText, SpanRole);
    if (index.row() >= m_rows.size())
        return QVariant();
    const OrderListRow_c &row = m_rows.at(index.row());
    const int c = index.column();
    // The check mark outranks the mouse: a checked row under the mouse keeps kind 3 and its
    // picture.
    const int kind = row.isChecked ? 3 : index.row() == m_hoverRow ? 2 : 1;
    switch (role) {
    case Qt::DisplayRole: return textAt(index.row(), c);
    case Qt::ToolTipRole: return c == ColState ? QVariant(stateToolTip(row.order)) : QVariant();
    case Qt::DecorationRole:
        return c == ColCheck ? QVariant(cachedIcon(QString::fromUtf8(kCheckPictures[kind - 1]))) : QVariant();
    case Qt::TextAlignmentRole: return int(alignmentOf(c));
    case Qt::BackgroundRole: {
        // Asked for every cell at every paint: parsed once.
        static const QColor marked(rowColour(0, 3)), even(rowColour(0, 1)), odd(rowColour(1, 1));
        // Kinds 2 and 3 share one colour, so checking a hovered row changes its picture but not
        // its background.
        return kind != 1 ? marked : index.row() % 2 == 0 ? even : odd;
    }
    case SpanRole: return false;
    default: return QVariant();
    }
}

void OfflineJobListModel::setRows(const QList<OrderListRow_c> &rows)
{
    // The new count goes in along with the change itself, so the rows, the text and the hovered
    // row are replaced within one announced step. The highlight is dropped because its index
    // belonged to the old rows.
    changeShown(rows.size(), [&] {
        m_rows = rows;
        m_spanText.clear();
        m_hoverRow = -1;
    });
}

void OfflineJobListModel::setChecked(int row, bool checked)
{
    // A row out of range or already in that state is left alone, so the view is not told to
    // repaint for nothing.
    if (row < 0 || row >= m_rows.size() || m_rows.at(row).isChecked == checked)
        return;
    m_rows[row].isChecked = checked;
    announceRow(row);
}

