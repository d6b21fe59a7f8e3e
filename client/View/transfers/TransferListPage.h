#pragma once
// Pieces the three transfer list pages share: the empty-list tip, the table's column set-up and
// opening a record's folder.

#include <QString>
#include <QVector>

class QLabel;
class QWidget;
class TransferTableView;

namespace TransferListPage {

// The tip's picture and "暂无传输记录" label, centred in parent's layout with expanding spacers.
void buildEmptyTip(QWidget *parent, QLabel **picture, QLabel **text);
// Widths, the progress delegate (progressColumn -1: none) and the list style of the table.
void setUpTable(TransferTableView *table, const QVector<int> &widths, int progressColumn);
// Shows the file in its folder through the one opener; nothing is created.
void openFolderOf(QWidget *owner, const QString &localPath);

} // namespace TransferListPage
