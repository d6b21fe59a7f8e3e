/*
 * Shows the queued downloads in a table and swaps it for a tip when the last row goes. Incoming
 * records pass through the slots into the model, which finds them by local id. Clicks on a row's
 * buttons come back with that id and leave as signals, unless the form is offline. Scrolling to
 * the bottom asks for a longer list.
 */
#include "FormDownloading.h"

#include "CommonFunc.h"
#include "FormTransListBtns_Downloading.h"
#include "TransferListPage.h"
#include "TransferTableView.h"

#include <QLabel>
#include <QScrollBar>
#include <QVBoxLayout>

FormDownloading::FormDownloading(QWidget *parent)
    : QWidget(parent)
{
    registerTransferRecordMetaTypes();
    setupUi();
}

FormDownloading::~FormDownloading() = default;

void FormDownloading::setupUi()
{
    setObjectName(QStringLiteral("FormDownloading"));
    setWindowTitle(QStringLiteral("Form"));
    resize(400, 600);
    auto *verticalLayout = new QVBoxLayout(this);
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    auto *widget = new QWidget(this);
    widget->setObjectName(QStringLiteral("widget"));
    verticalLayout->addWidget(widget);
    auto *verticalLayout_2 = new QVBoxLayout(widget);
    verticalLayout_2->setSpacing(0);
    verticalLayout_2->setContentsMargins(20, 10, 20, 0);
    m_tableWidget = new TransferTableView(widget);
    m_tableWidget->setObjectName(QStringLiteral("m_tableWidget"));
    verticalLayout_2->addWidget(m_tableWidget);
    m_widgetSpaceTip_Parent = new QWidget(widget);
    m_widgetSpaceTip_Parent->setObjectName(QStringLiteral("m_widgetSpaceTip_Parent"));
    TransferListPage::buildEmptyTip(m_widgetSpaceTip_Parent, &m_labelPic, &m_labelTip);
    m_labelTip->setObjectName(QStringLiteral("m_labelTip"));
    verticalLayout_2->addWidget(m_widgetSpaceTip_Parent);

    m_headerLabels = QStringList{tr("文件名"), tr("大小"), tr("下载进度"), tr("网速"), tr("下载状态"), tr("操作")};
    m_model = new DownloadListModel(this);
    // The model gets the address of m_speedList, so new speeds have to be written into that same
    // list.
    m_model->setSpeedSource(&m_speedList);
    m_tableWidget->setStripFactory(DownloadRowTraits::ColButtons, [this](const QModelIndex &index) { return makeStrip(index); });
    m_tableWidget->setModel(m_model);
    // One width for each of the six labels above, in the same order.
    TransferListPage::setUpTable(m_tableWidget, {272, 120, 140, 88, 120, 100}, DownloadRowTraits::ColProgress);

    connect(m_tableWidget->verticalScrollBar(), &QScrollBar::valueChanged, this, &FormDownloading::slotScrollValueChanged);
    connect(m_tableWidget, &TransferTableView::cellEntered, this, &FormDownloading::slotCellEnter);
    // No rows exist yet, so the tip shows first; slotRecvNewData brings the table forward.
    m_tableWidget->hide();
    m_widgetSpaceTip_Parent->show();
}

// Builds the buttons of one row. They carry the record's local id and not its row, since rows
// shift when another download leaves the list. The strip has no parent here, so the caller must
// take it over.
QWidget *FormDownloading::makeStrip(const QModelIndex &index)
{
    const FileDownloadMsg_c msg = m_model->record(index.row());
    // A waiting download counts as running, like one that is receiving.
    const bool running = msg.status == DOWNLOAD_WAITING || msg.status == DOWNLOAD_RECEIVING;
    auto *strip = new FormTransListBtns_Downloading(msg.localId, running);
    connect(strip, &FormTransListBtns_Downloading::signalDownload, this, &FormDownloading::slotDownload);
    connect(strip, &FormTransListBtns_Downloading::signalSuspend, this, &FormDownloading::slotSuspend);
    connect(strip, &FormTransListBtns_Downloading::signalRemove, this, &FormDownloading::slotRemove);
    connect(strip, &FormTransListBtns_Downloading::signalOpenDir, this, &FormDownloading::slotOpenDir);
    connect(strip, &FormTransListBtns_Downloading::signalEnter, this, &FormDownloading::slotBtnsEnter);
    return strip;
}

bool FormDownloading::showsTable() const
{
    // Asks for the table's own hidden flag; isVisible would also be false while the form itself is
    // not on screen.
    return !m_tableWidget->isHidden();
}

void FormDownloading::slotRecvNewData(FileDownloadMsg_c msg)
{
    m_model->append(msg);
    m_widgetSpaceTip_Parent->hide();
    m_tableWidget->show();
}

void FormDownloading::slotDownloadChanged(FileDownloadMsg_c msg)
{
    m_model->change(msg);
}

void FormDownloading::slotDownloadComplete(FileDownloadMsg_c msg)
{
    // A finished download leaves this list just as a removed one does.
    dropRow(msg.localId);
}

void FormDownloading::slotDownloadRemoved(FileDownloadMsg_c msg)
{
    dropRow(msg.localId);
}

void FormDownloading::dropRow(int localId)
{
    m_model->removeByKey(localId);
    // Checked after the removal, so the tip appears with the last row's departure.
    if (m_model->rowCount() == 0) {
        m_widgetSpaceTip_Parent->show();
        m_tableWidget->hide();
    }
}

void FormDownloading::slotClearData()
{
    m_model->clear();
}

void FormDownloading::slotDownload(int id)
{
    // Offline clicks are dropped, not kept for later; the same holds for suspend and remove.
    if (!m_isOffline)
        emit signalDownload(id);
}

void FormDownloading::slotSuspend(int id)
{
    if (!m_isOffline)
        emit signalSuspend(id);
}

void FormDownloading::slotRemove(int id)
{
    if (!m_isOffline)
        emit signalRemove(id);
}

void FormDownloading::slotOpenDir(int id)
{
    const int row = m_model->indexOfKey(id);
    // Works offline too, as it needs only the local path. An id no longer in the list does
    // nothing.
    if (row >= 0)
        TransferListPage::openFolderOf(this, m_model->record(row).localpath);
}

void FormDownloading::slotBtnsEnter(int id)
{
    const int row = m_model->indexOfKey(id);
    // The mouse over the buttons highlights the row as if it had entered the cell beneath them.
    if (row >= 0)
        slotCellEnter(row, DownloadRowTraits::ColButtons);
}

// The column is ignored because the highlight covers the whole row.
void FormDownloading::slotCellEnter(int row, int)
{
    m_model->setHoverRow(row);
}

void FormDownloading::slotScrollValueChanged(int value)
{
    if (m_isOffline)
        return;
    // The signal carries a total, not an increment: at the bottom of 50 rows it asks for 100.
    if (value == m_tableWidget->verticalScrollBar()->maximum())
        emit signalGetMore(m_model->rowCount() + 50);
}

void FormDownloading::setOffline()
{
    m_isOffline = 1;
    // Emptied before the loop, so that the model finds no old speeds when each record is passed to
    // it again.
    m_speedList.clear();
    for (const FileDownloadMsg_c &msg : m_model->records()) {
        CommonFunc::outputLog_Info(QStringLiteral("filename: ") + msg.filename + QStringLiteral(" state:")
                                   + QString::number(msg.status));
        // The record goes back with its state unchanged; only the speed list differs.
        m_model->change(msg);
        CommonFunc::outputLog_Info(QStringLiteral("修改正在下载的速度"));
    }
}

void FormDownloading::setOnline()
{
    // Only lets the buttons and the scroll request through again; the speeds stay empty until the
    // list is next filled.
    m_isOffline = 0;
}
