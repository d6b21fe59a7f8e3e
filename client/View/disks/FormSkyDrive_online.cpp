/*
 * Browses a user's online disk by order and folder, and downloads from it. Moves go through
 * m_address, which reports back to slotSetPath_fromAddress; that tells a search, the user's root
 * and a folder apart and sends the matching request. Answers reach slotRecvData, which fills the
 * table or moves on from an order's root to its output. m_searches remembers the order text behind
 * each search path, m_strCurPath the folder shown, and m_heldOpen a folder waiting for a listing
 * to end. setUserName and setTable belong before the first move, since paths start with the name
 * and ids come from the table.
 */
#include "FormSkyDrive_online.h"

#include "CommonFunc.h"
#include "CtrlMainWindow.h"
#include "DownloadPaths.h"
#include "FormAddress.h"
#include "HeaderViewSkyDrive.h"
#include "OrderTable.h"
#include "SkyDriveBrowser.h"
#include "SkyDriveTable.h"
#include "TablesProcess.h"

#include <QApplication>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

FormSkyDrive_online::FormSkyDrive_online(QWidget *parent)
    : AnnouncementPage(parent)
{
    setObjectName(QStringLiteral("FormSkyDrive_online"));
    // The # selectors match object names, such as the "m_pushButtonBack" given below, so a renamed
    // button loses its style here.
    setStyleSheet(QStringLiteral(
        "QPushButton{padding-left:10px;padding-right:10px;background:#f3f6f9;color:#6f7d95;border:1px solid #c9d2e0;border-radius:1px;}"
        "QPushButton:hover{background:#e9eef4;border-color:#c2cbda;}"
        "QPushButton:disabled{background:#f8f9f9;color:#b2b8c2;border-color:#e8eaed;}"
        "QLabel{color:#6f7d95;}"
        "#m_pushButtonBack{background-color:#596474;color:#ffffff;border:1px solid #596474;}"
        "#m_pushButtonBack:hover{background-color:#6f7d95;}"
        "#m_pushButtonHome,#m_pushButtonPre,#m_pushButtonNext,#m_pushButtonRefresh,#m_pushButton{padding:0px;}"));

    auto *top = new QWidget(this);
    top->setObjectName(QStringLiteral("m_widgetOnlineSkyDrive_1"));
    auto *topLayout = new QHBoxLayout(top);
    topLayout->setSpacing(10);
    topLayout->setContentsMargins(20, 9, 20, 9);
    m_pushButtonBack = SkyDriveBrowser::toolButton(top, tr("返回"), "m_pushButtonBack");
    m_pushButtonBack->setIcon(QIcon(QStringLiteral(":/resources/4.5.3/客户端新版界面-返回2.png")));
    m_pushButtonRecycle = SkyDriveBrowser::toolButton(top, tr("回收站"), "m_pushButtonOnlineSkyDriveRecycle");
    auto *recycle = m_pushButtonRecycle;
    auto *remove = SkyDriveBrowser::toolButton(top, tr("删除"), "m_pushButtonOnlineSkyDriveRemove");
    m_pushButtonDownload = SkyDriveBrowser::toolButton(top, tr("下载"), "m_pushButtonOnlineSkyDriveDownload");
    m_pushButtonDownload->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    m_address = new FormAddress(top);
    m_address->setObjectName(QStringLiteral("m_widgetOnlineSkyDriveAddress"));
    m_search = new FormSkyDriveSearch(top);
    m_search->setObjectName(QStringLiteral("m_widgetOnlineSkyDriveSearch"));
    m_search->setMinimumSize(200, 30);
    m_search->setMaximumSize(16777215, 30);
    m_labelRemainDays = new QLabel(top);
    m_labelRemainDays->setObjectName(QStringLiteral("m_labelRemainDays"));
    for (QWidget *w : {static_cast<QWidget *>(m_pushButtonBack), static_cast<QWidget *>(recycle),
                       static_cast<QWidget *>(remove), static_cast<QWidget *>(m_pushButtonDownload)})
        topLayout->addWidget(w);
    topLayout->addStretch(1);
    topLayout->addWidget(m_address);
    topLayout->addWidget(m_search);
    topLayout->addWidget(m_labelRemainDays);
    // This view walks by double clicks and 返回: no recycle bin, no delete, no address or search.
    recycle->hide();
    remove->hide();
    // Hidden but in use: the address keeps the current path, and moves between folders go through
    // it.
    m_address->hide();
    m_search->hide();
    body()->addWidget(top);

    auto *area = new QWidget(this);
    area->setObjectName(QStringLiteral("m_widgetOnlineSkyDrive_2"));
    auto *areaLayout = new QVBoxLayout(area);
    areaLayout->setSpacing(0);
    areaLayout->setContentsMargins(14, 0, 14, 0);
    m_table = new QTableWidget(area);
    m_table->setObjectName(QStringLiteral("m_tableWidget"));
    areaLayout->addWidget(m_table);
    m_widgetSpaceTip_Parent = new QWidget(area);
    m_widgetSpaceTip_Parent->setObjectName(QStringLiteral("m_widgetSpaceTip_Parent"));
    auto *tipLayout = new QVBoxLayout(m_widgetSpaceTip_Parent);
    tipLayout->addStretch(1);
    auto *pic = new QLabel(m_widgetSpaceTip_Parent);
    pic->setObjectName(QStringLiteral("m_labelPic"));
    pic->setAlignment(Qt::AlignCenter);
    pic->setPixmap(QPixmap(QStringLiteral(":/resources/4.5.3/spaceTip/客户端新版界面-暂无文件.png")));
    auto *tip = new QLabel(tr("暂无文件"), m_widgetSpaceTip_Parent);
    tip->setObjectName(QStringLiteral("m_labelTip"));
    tip->setAlignment(Qt::AlignCenter);
    tipLayout->addWidget(pic);
    tipLayout->addWidget(tip);
    tipLayout->addStretch(1);
    m_widgetSpaceTip_Parent->hide();
    // The stretch lets the picture fill the area once onNoRows has shrunk the table to its header.
    areaLayout->addWidget(m_widgetSpaceTip_Parent, 1);
    // Of the three strips in the body only this one has a stretch, so it takes the height that the
    // buttons and the counter leave.
    body()->addWidget(area, 1);

    auto *bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("m_widgetOnlineSkyDrive_3"));
    auto *bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->setContentsMargins(20, 6, 20, 6);
    bottomLayout->addStretch(1);
    m_labelSelectedNum = new QLabel(bottom);
    m_labelSelectedNum->setObjectName(QStringLiteral("m_labelSelectedNum"));
    bottomLayout->addWidget(m_labelSelectedNum);
    body()->addWidget(bottom);

    // Must exist before the connects below, which reach for its header and its status row.
    m_browser = new SkyDriveBrowser(m_table, this);
    connect(m_browser->header(), &SortableHeaderView::signalSelectAll, this, &FormSkyDrive_online::slotSelectAll);
    connect(m_browser->header(), &SortableHeaderView::signalHeaderClicked, this, &FormSkyDrive_online::slotHeaderClicked);
    connect(m_browser, &SkyDriveBrowser::selectionChanged, this, &FormSkyDrive_online::onSelection);
    connect(m_browser, &SkyDriveBrowser::signalNoRows, this, &FormSkyDrive_online::onNoRows);
    connect(m_table, &QTableWidget::cellClicked, this, &FormSkyDrive_online::slotCellClicked);
    // The refreshing row stands for no entry: a double click on it opens nothing.
    connect(m_table, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
        if (!m_browser->isRefreshing())
            slotCellDoubleClicked(row, column);
    });
    // A listing ends (rows, nothing, a failure or the time-out): a folder double-clicked meanwhile
    // opens, once the listing's own work on the table is done.
    connect(m_browser->status(), &ListStatusRow::stateChanged, this,
            [this](ListStatusRow::State state) {
                if (state != ListStatusRow::Refreshing)
                    QMetaObject::invokeMethod(this, &FormSkyDrive_online::openHeldFolder, Qt::QueuedConnection);
            });
    connect(m_table, &QTableWidget::cellEntered, this, &FormSkyDrive_online::slotCellEnter);
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_table, &QTableWidget::customContextMenuRequested, this, &FormSkyDrive_online::slotContextMenuRequested);
    connect(m_address, &FormAddress::signalSendOrderNum, this, &FormSkyDrive_online::slotSendOrderNum_fromAddress);
    connect(m_address, &FormAddress::signalSetPath, this, &FormSkyDrive_online::slotSetPath_fromAddress);
    connect(m_search, &FormSkyDriveSearch::signalSearch, this, &FormSkyDrive_online::slotSearch_fromSearch);
    connect(m_pushButtonBack, &QPushButton::clicked, this, &FormSkyDrive_online::on_m_pushButtonBack_clicked);
    connect(m_pushButtonDownload, &QPushButton::clicked, this,
            &FormSkyDrive_online::on_m_pushButtonOnlineSkyDriveDownload_clicked);
    // Disables download until something is ticked. For a total of 0 it also writes a counter text,
    // which is why the label is cleared after it.
    onSelection(0, 0);
    m_labelSelectedNum->clear();
}

void FormSkyDrive_online::setUserName(const QString &name)
{
    m_strUserName = name;
    m_address->setRootPath(name);
}

void FormSkyDrive_online::setTable(TablesProcess *tables)
{
    // A null argument leaves the pointers as they were. Both may be null until tables are set, so
    // the listing code tests them.
    if (!tables)
        return;
    m_pSkyDriveTable = tables->getSkyDriveTable();
    m_pOrderTable = tables->m_pOrderTable;
}

QString FormSkyDrive_online::userName() const
{
    return m_strUserName;
}

// ---- listing -------------------------------------------------------------------------------------

void FormSkyDrive_online::showRefreshing()
{
    // A listing asked for now is what the user wants next.
    m_heldOpen = FolderToOpen();
    m_browser->showRefreshing();
}

void FormSkyDrive_online::slotMoveToSkyDriveByOrder(QString ordernum, int farmid)
{
    m_strOrderNum = ordernum;
    // Without an order table the days count as -1, and a negative number leaves the label empty. 0
    // is still shown.
    const int days = m_pOrderTable ? m_pOrderTable->getOrderByTransId_Online(ordernum).remainDays : -1;
    if (days < 0)
        m_labelRemainDays->clear();
    else
        m_labelRemainDays->setText(tr("保留剩余时间：%1天").arg(days));
    const QString root = m_strUserName + QLatin1Char('/') + ordernum;
    // The order's root is entered with the id -1, as its real id is not known here. For user "u"
    // and order "42" the entry is "u/42", which slotSetPath_fromAddress then looks up and asks for
    // by the order number.
    if (m_pSkyDriveTable)
        m_pSkyDriveTable->addPath_Online(root, -1, 0, farmid);
    m_address->slotSetPath(root + QLatin1Char('/'), farmid, ordernum);
}

void FormSkyDrive_online::sendByOrder(const QString &crumb, const QString &orderNum)
{
    noteAsked();
    // The order number takes the place of the search value, and the crumb goes along as the path.
    emit signalSendSkyDriveRootByOrderRequest_Online(-1, 1, 0, -1, m_nSortField, m_nOrderBy, 0, orderNum, 0, crumb);
}

void FormSkyDrive_online::slotSetPath_fromAddress(QString strPath, QString filename)
{
    // Searches are tested first: their paths are made up for reading and belong to no listed
    // folder, so the look-up by name below is not for them. The stored text repeats the search.
    const auto search = m_searches.constFind(strPath);
    if (search != m_searches.constEnd()) {
        showRefreshing();
        sendByOrder(strPath, search.value());
        return;
    }
    // The user's root, such as "u/", has a request of its own that needs no id from the table.
    if (strPath == m_strUserName + QLatin1Char('/')) {
        showRefreshing();
        noteAsked();
        emit signalSendSkyDriveRootRequest_Online(-1, 1, 0, -1, m_nSortField, m_nOrderBy, 0, filename, 0, m_strUserName);
        return;
    }
    showRefreshing();
    QString path = strPath;
    // Paths are entered in the table without the closing slash, so "u/42/output/" is looked up as
    // "u/42/output".
    if (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    const SkyDrivePath_c record = m_pSkyDriveTable ? m_pSkyDriveTable->getPathByName_Online(path) : SkyDrivePath_c();
    CommonFunc::outputLog_Info(QStringLiteral("info.id%1 path%2").arg(record.id).arg(path));
    // The id -1 is let through for the current order's root alone, because
    // slotMoveToSkyDriveByOrder enters it that way and the request carries its name.
    if (record.id == -1 && path != m_strUserName + QLatin1Char('/') + m_strOrderNum) {
        // A folder never listed (an order without "output"): nothing to ask for.
        m_strCurPath = path;
        // An empty listing ends the refreshing state that was begun above, since no answer will
        // come to end it.
        m_browser->showRows({}, m_browser->date(), false);
        return;
    }
    // Noted before the signal, so the answer to this request cannot overtake the note.
    noteAsked();
    emit signalSendSkyDriveRequest_Online(record.id, 1, 0, -1, m_nSortField, m_nOrderBy, 0, QString(), 0, record.farmId,
                                          filename);
}

void FormSkyDrive_online::noteAsked()
{
    // Noted here, on the window's thread: the request goes through the controllers' thread, which
    // may be reading a large answer that this ask makes stale.
    if (m_pSkyDriveTable)
        m_pSkyDriveTable->noteAsked_Online();
}

void FormSkyDrive_online::slotSendOrderNum_fromAddress(QString strPath, QString strOrderNum)
{
    // Does not start the refreshing state itself; slotSearch_fromSearch does that before it hands
    // a search to the address.
    sendByOrder(strPath, strOrderNum);
}

void FormSkyDrive_online::slotSearch_fromSearch(int field, QString text, int fullmatch)
{
    Q_UNUSED(field)
    showRefreshing();
    // An empty text goes back to a plain listing of the present folder. If the present path is
    // itself a search there is no folder behind it, and the user's root is listed instead.
    if (text.isEmpty()) {
        QString path = m_address->getPath();
        if (m_searches.contains(path + QLatin1Char('/')))
            path = m_strUserName;
        m_address->slotSearchByOrder(path + QLatin1Char('/'), QString());
        return;
    }
    QString crumb = tr("搜索订单\"") + text + QLatin1Char('"') + tr("(订单号,");
    if (fullmatch == 0)
        crumb += tr("模糊)");
    else if (fullmatch == 1)
        crumb += tr("精确)");
    // The crumb is for reading: a "/" typed stays text (no extra level), and the order number
    // searched is kept beside it, never read back out of it.
    crumb.replace(QLatin1Char('/'), QChar(0x2215));
    // The key ends in a slash like the paths that slotSetPath_fromAddress receives, so returning
    // to this path finds the text again. It is stored before the address is told, and the same
    // search made twice reuses its entry.
    const QString folder = m_strUserName + QLatin1Char('/') + crumb + QLatin1Char('/');
    m_searches.insert(folder, text);
    m_address->slotSearchByOrder(folder, text);
}

void FormSkyDrive_online::slotRecvData(QString strPath, QList<RecvWebDiskFile_c> list, QString strDate)
{
    // For user "u" and order "42" the answer for "u/42" leads on to "u/42/output/". Its rows are
    // dropped and m_strCurPath stays as it was, so the next listing is compared with the folder
    // still on show.
    if (!m_strOrderNum.isEmpty() && strPath == m_strUserName + QLatin1Char('/') + m_strOrderNum) {
        // The order's root is not shown: its results are.
        m_address->slotGetPath(strPath + QStringLiteral("/output/"));
        return;
    }
    // Read before m_strCurPath is overwritten. The same path again is a reload and keeps the
    // header's sort mark; a different folder resets it.
    const bool sameFolder = strPath == m_strCurPath;
    if (!sameFolder) {
        m_strCurPath = strPath;
        m_browser->header()->resetSortState();
    }
    m_browser->showRows(list, strDate, sameFolder);
}

void FormSkyDrive_online::slotRecvDataErr(int type)
{
    Q_UNUSED(type)
    // Every failed listing ends the wait: nothing is found there.
    m_browser->showNotFound();
}

void FormSkyDrive_online::slotUpdate()
{
    const QString path = m_address->getPath();
    // Nothing has been opened yet: the user's root is entered in the table and becomes the first
    // listing.
    if (path.isEmpty()) {
        if (m_pSkyDriveTable)
            m_pSkyDriveTable->addPath_Online(m_strUserName, -1, -1, -1);
        m_address->slotSetPath(m_strUserName + QLatin1Char('/'), -1, QString());
        return;
    }
    const QStringList parts = path.split(QLatin1Char('/'));
    QString name;
    // Two parts, as in "u/42", mean an order, whose number must go along because its id in the
    // table may be -1. A search path has two parts as well, since slashes in its text were
    // replaced, but it names no order. Deeper folders are found by their id and need no name.
    if (parts.size() == 2 && !m_searches.contains(path + QLatin1Char('/')))
        name = parts.at(1);
    m_address->slotSetPath(path + QLatin1Char('/'), -1, name);
}

void FormSkyDrive_online::slotHeaderClicked(int index, int orderby)
{
    // The server sorts, so the column becomes the field number sent with the next request. Other
    // columns return before the direction is stored, and nothing is reloaded.
    if (index == SkyDriveBrowser::ColName)
        m_nSortField = 1;
    else if (index == SkyDriveBrowser::ColTime)
        m_nSortField = 2;
    else if (index == SkyDriveBrowser::ColSize)
        m_nSortField = 3;
    else
        return;
    m_nOrderBy = orderby;
    slotUpdate();
}

// ---- rows ----------------------------------------------------------------------------------------

void FormSkyDrive_online::slotCellClicked(int row, int column)
{
    // cellClicked does not carry the modifier keys, so they are read here while the click is being
    // handled.
    m_browser->cellClicked(row, column, QApplication::keyboardModifiers());
}

void FormSkyDrive_online::slotSelectAll(bool b)
{
    m_browser->selectAll(b);
}

void FormSkyDrive_online::slotCellEnter(int row, int col)
{
    Q_UNUSED(col)
    m_browser->hover(row);
}

void FormSkyDrive_online::onSelection(int total, int checked)
{
    m_pushButtonDownload->setEnabled(checked > 0);
    m_pushButtonDownload->setIcon(QIcon(checked > 0 ? QStringLiteral(":/resources/4.5.3/客户端新版界面-4-菜单图标3.png")
                                                    : QStringLiteral(":/resources/4.5.3/客户端新版界面-3-右键3.png")));
    // A negative total means there is no number to show, which is not the same as an empty folder
    // with 0 entries.
    if (total < 0)
        m_labelSelectedNum->clear();
    else
        m_labelSelectedNum->setText(SkyDriveBrowser::counterText(total, checked));
}

void FormSkyDrive_online::onNoRows(bool norows)
{
    emit signalNoRows(norows);
    m_widgetSpaceTip_Parent->setVisible(norows);
    if (norows) {
        // Only the header stays: the picture takes the room.
        m_table->setFixedHeight(m_table->horizontalHeader()->height());
    } else {
        m_table->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        // setFixedHeight had set both the minimum and the maximum height, so both must be
        // released; otherwise the table would stay as low as its header when rows return.
        m_table->setMinimumHeight(0);
        m_table->setMaximumSize(16777215, 16777215);
    }
}

void FormSkyDrive_online::slotCellDoubleClicked(int row, int column)
{
    Q_UNUSED(column)
    if (row < 0 || row >= m_browser->rowCount())
        return;
    const RecvWebDiskFile_c file = m_browser->file(row);
    // Files do not open. The test for the table also covers folderToOpen, which uses it without
    // one of its own.
    if (file.fileOrDir != 1 || !m_pSkyDriveTable)
        return;
    // Worked out now, while m_strCurPath still belongs to the rows that were clicked. By the time
    // a held folder opens, another listing may have changed it.
    const FolderToOpen folder = folderToOpen(file);
    if (folder.path.isEmpty())
        return;
    // While a listing is out (a large one takes seconds) the folder of the rows shown before waits
    // for it to end; the latest such click counts.
    if (m_browser->isRefreshing()) {
        m_heldOpen = folder;
        return;
    }
    open(folder);
}

FormSkyDrive_online::FolderToOpen FormSkyDrive_online::folderToOpen(const RecvWebDiskFile_c &file)
{
    // Id and farm together identify a folder. When the table has no path for it, the caller stops
    // at the empty path.
    SkyDrivePath_c record = m_pSkyDriveTable->getPathById_Online(file.fileId, file.farmID);
    QString path = record.path;
    // Keys of m_searches end in a slash and the current path may come without one, so both forms
    // are tried.
    if (m_searches.contains(m_strCurPath) || m_searches.contains(m_strCurPath + QLatin1Char('/'))) {
        // A folder found by a search lives right below the user's root.
        path = m_strUserName + QLatin1Char('/') + file.name;
        // Entered under its new path so that slotSetPath_fromAddress can get the id back from it:
        // a hit named "42" becomes "u/42" with the id of that row.
        m_pSkyDriveTable->addPath_Online(path, file.fileId, record.type, file.farmID);
    }
    return FolderToOpen{path, file.farmID, file.name};
}

void FormSkyDrive_online::open(const FolderToOpen &folder)
{
    m_address->slotSetPath(folder.path + QLatin1Char('/'), folder.farmId, folder.name);
}

void FormSkyDrive_online::openHeldFolder()
{
    // This runs later from the event loop, so things may have changed: showRefreshing drops the
    // held folder when another listing is asked for, and a refresh still running puts the opening
    // off.
    if (m_heldOpen.path.isEmpty() || m_browser->isRefreshing())
        return;
    // Copied and cleared before opening, so one double click opens its folder once.
    const FolderToOpen folder = m_heldOpen;
    m_heldOpen = FolderToOpen();
    open(folder);
}

void FormSkyDrive_online::on_m_pushButtonBack_clicked()
{
    const QString path = m_address->getPath();
    CommonFunc::outputLog_Info(path);
    // "u/42/output" has three parts and goes back to the order list, because the order's own root
    // is not shown. "u/42/output/a" has four and goes up to "u/42/output/". A search result also
    // leads back to the order list.
    if (path.split(QLatin1Char('/')).size() < 4 || m_searches.contains(path + QLatin1Char('/'))) {
        emit signalBackToOrderList();
        return;
    }
    // The + 1 keeps the slash that closes the parent's path.
    m_address->slotGetPath(path.left(path.lastIndexOf(QLatin1Char('/')) + 1));
}

// ---- downloads -----------------------------------------------------------------------------------

QString FormSkyDrive_online::localPathOf(const QString &resultDir, const QString &entryPath)
{
    // Entry paths are relative to the disk's root: one that claims to be absolute is not ours to follow.
    if (entryPath.startsWith(QLatin1Char('/')) || entryPath.startsWith(QLatin1Char('\\')))
        return QString();
    const QString base = CtrlMainWindow::resultBaseFolder(resultDir);
    const QString relative = DownloadPaths::sanitizeServerPath(entryPath);
    // Either part may come back empty, and so does the result then. Callers must take an empty
    // path as a refusal and not download to it.
    if (base.isEmpty() || relative.isEmpty())
        return QString();
    return DownloadPaths::mapFolderEntry(base, relative);
}

QList<FileDownloadMsg_c> FormSkyDrive_online::downloadRecords(const QList<RecvWebDiskFile_c> &files,
                                                              const QString &resultDir, QStringList *refused, int onoroff,
                                                              const QString &userFolder)
{
    QList<FileDownloadMsg_c> records;
    // Read once, so all records of one batch carry the same creation time.
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    for (const RecvWebDiskFile_c &file : files) {
        // An entry's own path decides: a climbing or absolute one is refused before the folder goes in front.
        const bool unsafe = !userFolder.isEmpty() && localPathOf(resultDir, file.path).isEmpty();
        // With the folder "u" in front, "42/a.png" is mapped as "u/42/a.png"; without one the
        // entry's own path is used.
        const QString local = unsafe ? QString() : localPathOf(resultDir, userFolder.isEmpty() ? file.path : userFolder + QLatin1Char('/') + file.path);
        if (local.isEmpty()) {
            // A refused entry is left out and the rest go on. Its name is collected only if the
            // caller passed a list for it.
            if (refused)
                refused->append(SkyDriveBrowser::displayName(file));
            continue;
        }
        FileDownloadMsg_c msg;
        msg.id = file.fileId;
        msg.localpath = local;
        // The record counts the other way round from the listing: a file, 0 there, becomes 1 here,
        // and a folder becomes 0.
        msg.type = file.fileOrDir == 0 ? 1 : 0;
        msg.onoroff = onoroff;
        msg.farmId = file.farmID;
        msg.status = 0;
        msg.createtime = now;
        records.append(msg);
    }
    return records;
}

QString FormSkyDrive_online::resultDir() const
{
    return CommonFunc::readReg(CommonFunc::settingsKey(), QStringLiteral("ResultDir"));
}

void FormSkyDrive_online::tell(const QString &text, const QString &title)
{
    SkyDriveBrowser::tell(this, text, title);
}

void FormSkyDrive_online::downloadChecked()
{
    // While a listing is out the rows are not what the user sees: nothing to download.
    if (m_browser->isRefreshing())
        return;
    const QList<RecvWebDiskFile_c> files = m_browser->checkedFiles();
    if (files.isEmpty()) {
        tell(tr("您尚未选中要下载的文件。"), tr("下载"));
        return;
    }
    QStringList refused;
    const QList<FileDownloadMsg_c> records = downloadRecords(files, resultDir(), &refused);
    SkyDriveBrowser::tellRefused(this, refused);
    // Refused entries do not hold back the others; only when all were refused is nothing sent.
    if (!records.isEmpty())
        emit signalDownload_batch(records);
}


void FormSkyDrive_online::on_m_pushButtonOnlineSkyDriveDownload_clicked()
{
    downloadChecked();
}

void FormSkyDrive_online::slotDownload_menu()
{
    downloadChecked();
}

void FormSkyDrive_online::slotDownload(int row)
{
    // The row comes from the caller and may be out of date, so it is checked against the rows now
    // shown.
    if (m_browser->isRefreshing() || row < 0 || row >= m_browser->rowCount())
        return;
    const RecvWebDiskFile_c file = m_browser->file(row);
    const QString local = localPathOf(resultDir(), file.path);
    if (local.isEmpty()) {
        SkyDriveBrowser::tellRefused(this, {SkyDriveBrowser::displayName(file)});
        return;
    }
    // Here the kind goes out as the listing has it, with 0 for a file, unlike the reversed type in
    // downloadRecords.
    emit signalDownload(file.fileId, local, file.fileOrDir, file.farmID);
}

void FormSkyDrive_online::slotContextMenuRequested(QPoint pos)
{
    const int row = m_table->rowAt(pos.y());
    // rowAt gives -1 below the last row, and the current row is then used. No menu opens when
    // prepareMenuRow turns the row down.
    if (!m_browser->prepareMenuRow(row >= 0 ? row : m_table->currentRow()))
        return;
    QMenu menu(this);
    QAction *download = menu.addAction(QIcon(QStringLiteral(":/resources/4.5.3/客户端新版界面-4-菜单图标3.png")), tr("下载"));
    connect(download, &QAction::triggered, this, &FormSkyDrive_online::slotDownload_menu);
    menu.exec(QCursor::pos());
}
