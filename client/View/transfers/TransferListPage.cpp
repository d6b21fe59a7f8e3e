/*
 * Builds the widgets of a list page and opens a record's folder without keeping state; the tip's
 * labels belong to the parent passed in and reach the caller through two pointers that must not be
 * null.
 */
#include "TransferListPage.h"

#include "ListProgressDelegate.h"
#include "TransferRowsModel.h"
#include "TransferTableView.h"
#include "AddressOpener.h"

#include "CommonFunc.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

namespace TransferListPage {

void buildEmptyTip(QWidget *parent, QLabel **picture, QLabel **text)
{
    // A widget takes one layout only, so parent must not have one yet.
    auto *outer = new QHBoxLayout(parent);
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addStretch(1);
    auto *column = new QVBoxLayout;
    column->setSpacing(0);
    column->addStretch(1);
    *picture = new QLabel(parent);
    (*picture)->setObjectName(QStringLiteral("m_labelPic"));
    (*picture)->setAlignment(Qt::AlignCenter);
    (*picture)->setPixmap(QPixmap(QStringLiteral(":/resources/4.5.3/spaceTip/客户端新版界面-暂无传输任务.png")));
    column->addWidget(*picture);
    *text = new QLabel(QCoreApplication::translate("TransferList", "暂无传输记录"), parent);
    (*text)->setAlignment(Qt::AlignCenter);
    (*text)->setStyleSheet(QStringLiteral("color:#6f7d95;font-size:14px;font-family:\"微软雅黑\";"));
    column->addWidget(*text);
    column->addStretch(1);
    outer->addLayout(column);
    outer->addStretch(1);
}

void setUpTable(TransferTableView *table, const QVector<int> &widths, int progressColumn)
{
    // The table needs its model by now: the header ignores a width for a column it does not have
    // yet.
    for (int c = 0; c < widths.size(); ++c)
        table->setColumnWidth(c, widths.at(c));
    table->horizontalHeader()->setStretchLastSection(false);
    // A view takes no ownership of a column delegate, so the table is passed along with it.
    if (progressColumn >= 0)
        table->setItemDelegateForColumn(progressColumn, new ListProgressDelegate(TransferRoles::ProgressRole, 100, table));
    table->setStyleSheet(QStringLiteral("QTableView{color:#354052;font-size:12px;font-family:\"微软雅黑\";background:#ffffff;}"));
}

void openFolderOf(QWidget *owner, const QString &localPath)
{
    if (!AddressOpener::showInFolder(owner, localPath))
        CommonFunc::outputLog_Info(QStringLiteral("目录未能打开：") + localPath);
}

} // namespace TransferListPage
