/*
 * Shows the queued uploads in a table and swaps in an empty-list page through a stacked widget.
 * The slots that receive records change the model, and the table page comes to the front when a
 * record is added. Clicks in a row's strip arrive here with the record's id; start, pause and
 * remove are passed on as signals unless the page is offline.
 */
#include "FormUploading.h"

#include "CommonFunc.h"
#include "FormTransListBtns_Uploading.h"
#include "TransferListPage.h"
#include "TransferTableView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

FormUploading::FormUploading(QWidget *parent)
    : QWidget(parent)
{
    registerTransferRecordMetaTypes();
    setupUi();
}

FormUploading::~FormUploading() = default;

void FormUploading::setupUi()
{
    setObjectName(QStringLiteral("FormUploading"));
    setWindowTitle(QStringLiteral("Form"));
    resize(400, 300);
    auto *verticalLayout = new QVBoxLayout(this);
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    auto *widget = new QWidget(this);
    widget->setObjectName(QStringLiteral("widget"));
    verticalLayout->addWidget(widget);
    auto *horizontalLayout = new QHBoxLayout(widget);
    horizontalLayout->setSpacing(0);
    horizontalLayout->setContentsMargins(20, 10, 20, 0);
    m_stackedWidget = new QStackedWidget(widget);
    m_stackedWidget->setObjectName(QStringLiteral("m_stackedWidget"));
    horizontalLayout->addWidget(m_stackedWidget);

    m_tableWidgetPage = new QWidget(m_stackedWidget);
    m_tableWidgetPage->setObjectName(QStringLiteral("m_tableWidgetPage"));
    auto *verticalLayout_2 = new QVBoxLayout(m_tableWidgetPage);
    verticalLayout_2->setSpacing(0);
    verticalLayout_2->setContentsMargins(0, 0, 0, 0);
    m_tableWidget = new TransferTableView(m_tableWidgetPage);
    m_tableWidget->setObjectName(QStringLiteral("m_tableWidget"));
    verticalLayout_2->addWidget(m_tableWidget);
    m_stackedWidget->addWidget(m_tableWidgetPage);

    m_SpaceWidgetPage = new QWidget(m_stackedWidget);
    m_SpaceWidgetPage->setObjectName(QStringLiteral("m_SpaceWidgetPage"));
    TransferListPage::buildEmptyTip(m_SpaceWidgetPage, &m_labelPic, &label);
    label->setObjectName(QStringLiteral("label"));
    m_stackedWidget->addWidget(m_SpaceWidgetPage);

    m_model = new UploadListModel(this);
    // The model gets the list's address, so a list assigned or cleared later is seen without
    // another call; rows already drawn still need a change to refresh.
    m_model->setSpeedSource(&m_speedList);
    m_tableWidget->setStripFactory(UploadRowTraits::ColButtons, [this](const QModelIndex &index) { return makeStrip(index); });
    m_tableWidget->setModel(m_model);
    TransferListPage::setUpTable(m_tableWidget, {272, 120, 140, 88, 120, 100}, UploadRowTraits::ColProgress);

    connect(m_tableWidget->verticalScrollBar(), &QScrollBar::valueChanged, this, &FormUploading::slotScrollValueChanged);
    connect(m_tableWidget, &TransferTableView::cellEntered, this, &FormUploading::slotCellEnter);
    m_stackedWidget->setCurrentWidget(m_SpaceWidgetPage);
}

QWidget *FormUploading::makeStrip(const QModelIndex &index)
{
    const FileUploadMsg_c msg = m_model->record(index.row());
    // The status and order flag are fixed in the strip, so a changed record needs a new one; a
    // non-empty ordernum turns pause and cancel off.
    auto *strip = new FormTransListBtns_Uploading(msg.localId, msg.status, !msg.ordernum.isEmpty());
    connect(strip, &FormTransListBtns_Uploading::signalUpload, this, &FormUploading::slotUpload);
    connect(strip, &FormTransListBtns_Uploading::signalSuspend, this, &FormUploading::slotSuspend);
    connect(strip, &FormTransListBtns_Uploading::signalRemove, this, &FormUploading::slotRemove);
    connect(strip, &FormTransListBtns_Uploading::signalOpenDir, this, &FormUploading::slotOpenDir);
    connect(strip, &FormTransListBtns_Uploading::signalEnter, this, &FormUploading::slotBtnsEnter);
    return strip;
}

bool FormUploading::showsTable() const
{
    return m_stackedWidget->currentWidget() == m_tableWidgetPage;
}

void FormUploading::slotRecvNewData(FileUploadMsg_c msg)
{
    m_model->append(msg);
    m_stackedWidget->setCurrentWidget(m_tableWidgetPage);
}

void FormUploading::slotUploadChanged(FileUploadMsg_c msg)
{
    m_model->change(msg);
}

void FormUploading::slotUploadComplete(FileUploadMsg_c msg)
{
    // By the row's own local id: the farm's upload-file id is -1 until asked and repeats across farms.
    m_model->removeByKey(msg.localId);
    showEmptyTipIfEmpty();
}

void FormUploading::slotUploadRemoved(FileUploadMsg_c msg)
{
    m_model->removeByKey(msg.localId);
    showEmptyTipIfEmpty();
}

void FormUploading::slotClearData()
{
    m_model->clear();
}

void FormUploading::showEmptyTipIfEmpty()
{
    // Runs after both removal slots, so the tip comes up with the last row gone and not before.
    if (m_model->rowCount() == 0)
        m_stackedWidget->setCurrentWidget(m_SpaceWidgetPage);
}

void FormUploading::slotUpload(int id)
{
    // Offline the click is dropped, not queued: setOnline does not replay it.
    if (!m_isOffline)
        emit signalUpload(id);
}

void FormUploading::slotSuspend(int id)
{
    if (!m_isOffline)
        emit signalSuspend(id);
}

void FormUploading::slotRemove(int id)
{
    // The check comes before the log line, so a click ignored offline is not logged as a cancel.
    if (m_isOffline)
        return;
    CommonFunc::outputLog_Info(QStringLiteral("触发取消按钮"));
    emit signalRemove(id);
}

void FormUploading::slotOpenDir(int id)
{
    // Works offline too, since it needs only the stored local path. An id whose record has gone
    // gives a negative row and opens nothing.
    const int row = m_model->indexOfKey(id);
    if (row >= 0)
        TransferListPage::openFolderOf(this, m_model->record(row).localpath);
}

void FormUploading::slotBtnsEnter(int id)
{
    const int row = m_model->indexOfKey(id);
    if (row >= 0)
        slotCellEnter(row, UploadRowTraits::ColButtons);
}

void FormUploading::slotCellEnter(int row, int)
{
    m_model->setHoverRow(row);
}

void FormUploading::slotScrollValueChanged(int value)
{
    if (m_isOffline)
        return;
    // The count is the new total: 40 rows ask for 60. The return above means that scrolling
    // offline sends nothing.
    if (value == m_tableWidget->verticalScrollBar()->maximum())
        emit signalGetMore(m_model->rowCount() + 20);
}

// Clears the speeds first, then passes each record back to the model unchanged, so the rows
// refresh and find no speed entry, which reads as 0B/s. In the other order they would redraw with
// the old speeds.
void FormUploading::setOffline()
{
    m_isOffline = 1;
    m_speedList.clear();
    for (const FileUploadMsg_c &msg : m_model->records())
        m_model->change(msg);
}

void FormUploading::setOnline()
{
    // Speeds are not restored here; rows show them again once the list is refilled and they are
    // refreshed.
    m_isOffline = 0;
}
