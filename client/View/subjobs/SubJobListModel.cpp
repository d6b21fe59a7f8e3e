/*
 * Turns one page of sub-job records into table cells. setSubJobs swaps in the records, their marks
 * and freshly translated words together; from then on data makes each cell's text, colour or icon
 * only when asked. While a text row covers the page, data answers from that text and the records
 * stay untouched behind it. textLength repeats the layout rules of the cell texts without building
 * them, so a change to one needs the same change in the other.
 */
#include "SubJobListModel.h"

#include "SpanRowData.h"

#include <QColor>
#include <QIcon>

namespace {

// In the order of checkIcon's kinds, which are one higher than the index here.
const char *const kCheckPictures[] = {
    ":/resources/4.5.3/客户端新版界面-复选框1-默认.png",
    ":/resources/4.5.3/客户端新版界面-复选框2-鼠标经过.png",
    ":/resources/4.5.3/客户端新版界面-复选框3-选中效果.png",
};

// Indexed by Column, so the order must follow that enum: section 3, ColFrames, sorts by
// "frame_from".
const char *const kSortFields[] = {"", "maya_layer", "camera", "frame_from", "status", "start_time", "end_time", "seconds", "download_status"};

} // namespace

// Kinds 1 to 3 (unchecked, under the mouse, checked), loaded once.
const QIcon &SubJobListModel::checkIcon(int kind)
{
    static const QIcon icons[] = {QIcon(QString::fromUtf8(kCheckPictures[0])), QIcon(QString::fromUtf8(kCheckPictures[1])),
                                  QIcon(QString::fromUtf8(kCheckPictures[2]))};
    // A kind outside 1 to 3 is clamped rather than read past the array: 0 gives the first icon, 5
    // the third.
    return icons[qBound(1, kind, 3) - 1];
}

SubJobListModel::SubJobListModel(QObject *parent)
    : PageRowsModel(ColumnCount, ColDownload, parent)
{
}

SubJobListModel::Words SubJobListModel::words()
{
    // The position of a state is its status number, so 3 gives 已完成; reordering them would mislabel
    // rows.
    return Words{{tr("渲染中"), tr("队列中"), tr("已暂停"), tr("已完成"), tr("渲染失败"), tr("已取消")},
                 tr("天"), tr("小时"), tr("分"), tr("秒")};
}

QString SubJobListModel::stateText(int status, const Words &words)
{
    // A status without a word, negative or above 5, gives an empty text.
    return status >= 0 && status < int(std::size(words.states)) ? words.states[status] : QString();
}

QString SubJobListModel::stateText(int status)
{
    return stateText(status, words());
}

QString SubJobListModel::framesText(const RecvOrderSubJob_c &subJob)
{
    // A single frame is written alone: 5 to 5 gives "5", 1 to 10 gives "1-10".
    if (subJob.frame_from == subJob.frame_to)
        return QString::number(subJob.frame_from);
    return QString::number(subJob.frame_from) + QLatin1Char('-') + QString::number(subJob.frame_to);
}

// Every unit from the largest one needed down to seconds is written, also when it is 0.
QString SubJobListModel::renderTimeText(qint64 seconds, const Words &words)
{
    const qint64 s = seconds;
    // Negative seconds end here too and keep their sign.
    if (s < 60)
        return QString::number(s) + words.second;
    if (s < 3600)
        return QString::number(s / 60) + words.minute + QString::number(s % 60) + words.second;
    // The remainder within the hour, shared by the two longer forms: 3725 leaves 125, so 2 minutes
    // and 5 seconds.
    const QString minutesAndSeconds = QString::number(s % 3600 / 60) + words.minute + QString::number(s % 60) + words.second;
    if (s < 86400)
        return QString::number(s / 3600) + words.hour + minutesAndSeconds;
    // 90061 seconds come out as 1 day, 1 hour, 1 minute and 1 second.
    return QString::number(s / 86400) + words.day + QString::number(s % 86400 / 3600) + words.hour + minutesAndSeconds;
}

QString SubJobListModel::renderTimeText(qint64 seconds)
{
    return renderTimeText(seconds, words());
}

QString SubJobListModel::sortField(int section)
{
    if (section < 1 || section >= int(std::size(kSortFields)))
        return QString();
    return QLatin1String(kSortFields[section]);
}

QString SubJobListModel::cellText(const RecvOrderSubJob_c &subJob, int column, const Words &words)
{
    switch (column) {
    case ColLayer: return subJob.maya_layer;
    case ColCamera: return subJob.camera;
    case ColFrames: return framesText(subJob);
    case ColState: return stateText(subJob.status, words);
    case ColStart: return subJob.start_time;
    case ColEnd: return subJob.end_time;
    case ColTime: return renderTimeText(subJob.seconds, words);
    case ColDownload: return subJob.download_state;
    default: return QString();
    }
}

QVariant SubJobListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.column() >= ColumnCount || index.row() >= rowCount())
        return QVariant();
    // Must come before any access to the records, because the row shown is then the text row and
    // not a sub-job.
    if (showsSpan())
        return spanRowData(index, role, m_spanText, SpanRole);
    if (index.row() >= m_subJobs.size())
        return QVariant();
    const RecvOrderSubJob_c &subJob = m_subJobs.at(index.row());
    const bool checked = m_checked.at(index.row());
    const int c = index.column();
    switch (role) {
    case Qt::DisplayRole: return textAt(index.row(), c);
    case Qt::ToolTipRole:
        return c == ColCamera || c == ColLayer || c == ColDownload ? QVariant(textAt(index.row(), c)) : QVariant();
    case Qt::DecorationRole:
        if (c != ColCheck)
            return QVariant();
        // A checked row keeps its mark under the mouse; the hover picture is for unchecked rows
        // only.
        return checkIcon(checked ? 3 : index.row() == m_hoverRow ? 2 : 1);
    case Qt::TextAlignmentRole:
        return c == ColDownload ? int(Qt::AlignLeft | Qt::AlignVCenter) : int(Qt::AlignCenter);
    case Qt::BackgroundRole: {
        // Asked for every cell at every paint: parsed once.
        static const QColor marked(QStringLiteral("#d3e2f4")), even(QStringLiteral("#ffffff")), odd(QStringLiteral("#f2f7fd"));
        if (checked || index.row() == m_hoverRow)
            return marked;
        return index.row() % 2 == 0 ? even : odd;
    }
    case SubJobIdRole: return subJob.id;
    case SpanRole: return false;
    default: return QVariant();
    }
}

void SubJobListModel::setSubJobs(const QList<RecvOrderSubJob_c> &subJobs, const QVector<bool> &checked)
{
    QVector<bool> marks = checked;
    // Brings the marks to one per sub-job, which the unchecked at() calls elsewhere rely on:
    // missing ones become false, surplus ones are cut.
    marks.resize(subJobs.size());
    m_words = words();
    // The callback refers to locals and moves marks away, so it has to run once, before this
    // function returns.
    changeShown(subJobs.size(), [&] {
        m_subJobs = subJobs;
        m_checked = std::move(marks);
        m_spanText.clear();
        // A hover row past the end of a shorter page is forgotten.
        if (m_hoverRow >= m_subJobs.size())
            m_hoverRow = -1;
    });
}

QList<SubJobListRow_c> SubJobListModel::rows() const
{
    QList<SubJobListRow_c> out;
    out.reserve(m_subJobs.size());
    for (int i = 0; i < m_subJobs.size(); ++i)
        out.append(SubJobListRow_c{m_checked.at(i), m_subJobs.at(i)});
    return out;
}

namespace {

// Characters in the decimal form of n, a minus sign included: 0 gives 1, -12 gives 3.
int digits(qint64 n)
{
    int count = n < 0 ? 2 : 1;
    // Negating as unsigned keeps the lowest qint64 from overflowing.
    for (quint64 rest = n < 0 ? 0 - quint64(n) : quint64(n); rest >= 10; rest /= 10)
        ++count;
    return count;
}

} // namespace

int SubJobListModel::textLength(int row, int column) const
{
    const RecvOrderSubJob_c &s = m_subJobs.at(row);
    switch (column) {
    case ColLayer: return s.maya_layer.size();
    case ColCamera: return s.camera.size();
    case ColFrames: return s.frame_from == s.frame_to ? digits(s.frame_from) : digits(s.frame_from) + 1 + digits(s.frame_to);
    case ColState: return stateText(s.status, m_words).size();
    case ColStart: return s.start_time.size();
    case ColEnd: return s.end_time.size();
    case ColDownload: return s.download_state.size();
    // Same limits and parts as renderTimeText. For 3725 the digits add 1, 1 and 1 to the lengths
    // of the hour, minute and second words.
    case ColTime: {
        const qint64 t = s.seconds;
        const Words &w = m_words;
        if (t < 60)
            return digits(t) + w.second.size();
        const int minutesAndSeconds = digits(t % 3600 / 60) + w.minute.size() + digits(t % 60) + w.second.size();
        if (t < 3600)
            return digits(t / 60) + w.minute.size() + digits(t % 60) + w.second.size();
        if (t < 86400)
            return digits(t / 3600) + w.hour.size() + minutesAndSeconds;
        return digits(t / 86400) + w.day.size() + digits(t % 86400 / 3600) + w.hour.size() + minutesAndSeconds;
    }
    default: return cellText(s, column, m_words).size();
    }
}

void SubJobListModel::setChecked(int row, bool checked)
{
    // An unchanged mark announces nothing, which spares a repaint; a row out of range is ignored.
    if (row < 0 || row >= m_checked.size() || m_checked.at(row) == checked)
        return;
    m_checked[row] = checked;
    announceRow(row);
}

// One repaint for the page, not one a row.
void SubJobListModel::setAllChecked(bool checked)
{
    if (m_checked.isEmpty() || m_checked.count(checked) == m_checked.size())
        return;
    m_checked.fill(checked);
    // The marks change even behind a text row, but then no signal goes out, as the view's rows are
    // not the sub-jobs. Only the icon and the background depend on a mark, so only these roles are
    // named.
    if (!showsSpan() && rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1), {Qt::DecorationRole, Qt::BackgroundRole});
}

