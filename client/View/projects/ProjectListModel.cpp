/*
 * Feeds a project table with either one page of projects or a single text row. The shown row
 * count, the projects and the text change together inside a model reset, so the view does not see
 * them disagree. Display text stays empty because a card widget covers the cell; the static
 * functions give that card its texts and pictures from the project's status and render type.
 */
#include "ProjectListModel.h"

#include "SpanRowData.h"

#include <QColor>
#include <QCoreApplication>

namespace {

// The card's texts stay in the card's translation context, where the translations know them.
QString trCard(const char *text)
{
    return QCoreApplication::translate("FormProject_TableItem", text);
}

QString picture(const char *name)
{
    return QStringLiteral(":/resources/4.5.3/") + QString::fromUtf8(name);
}

} // namespace

// Both sizes are held at 1 or more, so the last column index used when a hover change is announced
// stays valid.
ProjectListModel::ProjectListModel(int columns, int pageSize, QObject *parent)
    : QAbstractTableModel(parent)
    , m_columns(qMax(columns, 1))
    , m_pageSize(qMax(pageSize, 1))
{
}

int ProjectListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_shown;
}

int ProjectListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QVariant ProjectListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.column() >= m_columns || index.row() >= m_shown)
        return QVariant();
    if (showsSpan())
        return spanRowData(index, role, m_spanText, SpanRole);
    if (index.row() >= m_rows.size())
        return QVariant();
    const RecvProjectList_c &project = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole: return QString();  // the card shows the project
    case Qt::BackgroundRole: return QColor(rowColour(index.row(), index.row() == m_hoverRow ? 2 : 1));
    case ProjectNumberRole: return project.PROJECT_SEQ_ID;
    case SpanRole: return false;
    default: return QVariant();
    }
}

void ProjectListModel::setRows(const QList<RecvProjectList_c> &rows)
{
    beginResetModel();
    // With a page size of 30, an answer of 500 projects keeps its first 30; a shorter answer is
    // taken whole.
    m_rows = rows.mid(0, m_pageSize);
    // data() looks at the text first, so a text left standing would hide the new rows.
    m_spanText.clear();
    m_shown = m_rows.size();
    endResetModel();
}

void ProjectListModel::setSpanText(const QString &text)
{
    beginResetModel();
    // The projects are given up here, so rows() and projectCount() are empty while a text shows.
    // An empty text leaves no row at all.
    m_rows.clear();
    m_spanText = text;
    m_shown = text.isEmpty() ? 0 : 1;
    endResetModel();
}

int ProjectListModel::rowOf(const QString &projectNum) const
{
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).PROJECT_SEQ_ID == projectNum)
            return i;
    }
    return -1;
}

void ProjectListModel::setHoverRow(int row)
{
    if (row == m_hoverRow)
        return;
    // The old row is remembered because both rows change colour, and the new index is stored
    // before the signal because data() reads it when the view asks again.
    const int previous = m_hoverRow;
    m_hoverRow = row;
    for (int r : {previous, row}) {
        // The highlight outlives a refill, so the old index may lie past a shorter page: row 25 is
        // skipped when 10 rows are shown.
        if (!showsSpan() && r >= 0 && r < m_shown)
            emit dataChanged(index(r, 0), index(r, m_columns - 1), {Qt::BackgroundRole});
    }
}

QString ProjectListModel::rowColour(int row, int kind)
{
    // Row 0 is white, row 1 tinted, and so on in turn.
    if (kind == 1)
        return row % 2 ? QStringLiteral("#f2f7fd") : QStringLiteral("#ffffff");
    if (kind == 2)
        return QStringLiteral("#d3e2f4");
    return QString();
}

QString ProjectListModel::stateText(const RecvProjectList_c &project)
{
    return isInProgress(project) ? trCard(QT_TRANSLATE_NOOP("FormProject_TableItem", "进行中"))
                                 : trCard(QT_TRANSLATE_NOOP("FormProject_TableItem", "已结案"));
}

QString ProjectListModel::jobCountText(const RecvProjectList_c &project)
{
    return trCard(QT_TRANSLATE_NOOP("FormProject_TableItem", "全部任务：%1")).arg(project.orderCount);
}

QString ProjectListModel::softwarePicture(const RecvProjectList_c &project)
{
    // Render type 1 picks the maya picture; every other value falls to the max one.
    const bool maya = project.RENDER_TYPE == 1;
    if (isInProgress(project))
        return maya ? picture("客户端新版界面-9-maya.png") : picture("客户端新版界面-9-max.png");
    return maya ? picture("客户端新版界面-9-maya-置灰.png") : picture("客户端新版界面-9-max-置灰.png");
}

QString ProjectListModel::statePicture(const RecvProjectList_c &project)
{
    return isInProgress(project) ? picture("客户端新版界面-9-0进行中.png") : picture("客户端新版界面-9-0已完结.png");
}

QString ProjectListModel::detailPicture(const RecvProjectList_c &project)
{
    return isInProgress(project) ? picture("客户端新版界面-9-查看详情.png") : picture("客户端新版界面-9-查看详情-置灰.png");
}

QString ProjectListModel::jobsPicture(const RecvProjectList_c &project)
{
    return isInProgress(project) ? picture("客户端新版界面-9-全部任务.png") : picture("客户端新版界面-9-全部任务-置灰.png");
}
