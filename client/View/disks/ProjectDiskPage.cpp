/*
 * Builds the page and turns what the user does into a path for the address bar or a request for
 * the subclass to send. Opening a folder, searching and arriving at the project root each set a
 * path on the bar; its signalSetPath is wired to slotRequest_OfflineSkyDrive_fromAddress, which
 * finds the folder's id in the disk's records and calls sendListing. The answer ends in
 * showListing or slotRecvDataErr. A path can be listed only once its record is in the
 * SkyDriveTable, so the table must be set and the root recorded first.
 */
#include "ProjectDiskPage.h"

#include "CommonFunc.h"
#include "FormAddress.h"
#include "FormSkyDrive_online.h"
#include "HeaderViewSkyDrive.h"
#include "SkyDriveBrowser.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The word that marks a search crumb, directly followed by a double quote.
const QString kDiskSearchWord = QStringLiteral("搜索\"");

} // namespace

ProjectDiskPage::ProjectDiskPage(Disk disk, QWidget *parent)
    : AnnouncementPage(parent)
    , m_disk(disk)
{
    // The tool buttons only: the address bar and the search box keep their own looks.
    const QString tools = QStringLiteral("#m_pushButtonUpload,#m_pushButtonDelete,#m_pushButtonDownload,#m_pushButtonCommitJob");
    // The state is added to each name on its own: "#a,#b" with ":hover" gives "#a:hover,#b:hover".
    // Added once to the joined list it would bind to the last name only, and the others would wear
    // the hover look all the time.
    const auto state = [&tools](const char *pseudo) {
        QStringList names = tools.split(QLatin1Char(','));
        for (QString &n : names)
            n += QLatin1String(pseudo);
        return names.join(QLatin1Char(','));
    };
    setStyleSheet(tools + QStringLiteral("{padding-left:10px;padding-right:10px;background:#f3f6f9;color:#6f7d95;"
                                         "border:1px solid #c9d2e0;border-radius:1px;}")
                  + state(":hover") + QStringLiteral("{background:#e9eef4;border-color:#c2cbda;}")
                  + state(":disabled") + QStringLiteral("{background:#f8f9f9;color:#b2b8c2;border-color:#e8eaed;}")
                  + QStringLiteral("QLabel{color:#6f7d95;}"));

    auto *top = new QWidget(this);
    top->setObjectName(QStringLiteral("m_widget_OfflineSkyDrive_1"));
    m_toolBar = new QHBoxLayout(top);
    m_toolBar->setSpacing(10);
    m_toolBar->setContentsMargins(15, 9, 15, 9);
    m_pushButtonDownload = SkyDriveBrowser::toolButton(top, tr("下载"), "m_pushButtonDownload");
    m_pushButtonDownload->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    m_toolBar->addWidget(m_pushButtonDownload);
    auto *addressAndSearch = new QWidget(top);
    addressAndSearch->setObjectName(QStringLiteral("m_widgetAddressAndSearch"));
    auto *barLayout = new QHBoxLayout(addressAndSearch);
    barLayout->setSpacing(10);
    barLayout->setContentsMargins(0, 0, 0, 0);
    m_address = new FormAddress_offline(addressAndSearch);
    m_address->setObjectName(QStringLiteral("m_widgetOfflineSkyDriveAddress"));
    m_address->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_address->setFixedHeight(28);
    m_search = new FormSkyDriveSearch(addressAndSearch);
    m_search->setObjectName(QStringLiteral("m_widgetOfflineSkyDriveSearch"));
    barLayout->addWidget(m_address, 1);
    barLayout->addWidget(m_search);
    // The stretch gives the spare width to the address and search part, so buttons added to the
    // bar keep their own size.
    m_toolBar->addWidget(addressAndSearch, 1);
    body()->addWidget(top);

    auto *area = new QWidget(this);
    area->setObjectName(QStringLiteral("m_widget_OfflineSkyDrive_2"));
    auto *areaLayout = new QHBoxLayout(area);
    areaLayout->setSpacing(0);
    areaLayout->setContentsMargins(14, 0, 14, 0);
    m_table = new QTableWidget(area);
    m_table->setObjectName(QStringLiteral("m_tableWidget"));
    areaLayout->addWidget(m_table);
    body()->addWidget(area, 1);

    auto *bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("m_widget_OfflineSkyDrive_3"));
    auto *bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->setContentsMargins(20, 6, 20, 6);
    bottomLayout->addStretch(1);
    m_labelSelectedNum = new QLabel(bottom);
    m_labelSelectedNum->setObjectName(QStringLiteral("m_labelSelectedNum"));
    bottomLayout->addWidget(m_labelSelectedNum);
    body()->addWidget(bottom);

    // Made after the table it works on and before the connections below, which need its header.
    m_browser = new SkyDriveBrowser(m_table, this);
    if (m_disk == ResultDisk) {
        // The result table's own widths: its name column takes the room of the tools it lacks.
        const int widths[] = {36, 0, 622, 76, 120};
        // The loop reads ColumnCount widths, so a new column needs its width in the array too.
        for (int c = 0; c < SkyDriveBrowser::ColumnCount; ++c)
            m_table->setColumnWidth(c, widths[c]);
    }
    connect(m_browser->header(), &SortableHeaderView::signalSelectAll, this, &ProjectDiskPage::slotSelectAll);
    connect(m_browser->header(), &SortableHeaderView::signalHeaderClicked, this, &ProjectDiskPage::slotHeaderClicked);
    // onSelection is virtual: the connection reaches a page's override once the page is
    // constructed.
    connect(m_browser, &SkyDriveBrowser::selectionChanged, this, &ProjectDiskPage::onSelection);
    connect(m_browser, &SkyDriveBrowser::signalNoRows, this, [this](bool norows) {
        if (!norows)
            return;
        // An empty folder says so in its one row.
        m_table->setRowCount(1);
        auto *item = new QTableWidgetItem(tr("空"));
        item->setTextAlignment(int(Qt::AlignLeft | Qt::AlignVCenter));
        // The table takes ownership of the item. The row has to exist before this, as an item set
        // outside the table's rows is not shown.
        m_table->setItem(0, SkyDriveBrowser::ColName, item);
    });
    connect(m_table, &QTableWidget::cellClicked, this, &ProjectDiskPage::slotCellClicked);
    connect(m_table, &QTableWidget::cellDoubleClicked, this, &ProjectDiskPage::slotCellDoubleClicked);
    // Qt emits cellEntered for plain mouse moves only while the table has mouse tracking on.
    connect(m_table, &QTableWidget::cellEntered, this, &ProjectDiskPage::slotCellEnter);
    // With this policy the table shows no menu itself but emits customContextMenuRequested; a page
    // that wants a menu connects to that.
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_address, &FormAddress_offline::signalSetPath, this, &ProjectDiskPage::slotRequest_OfflineSkyDrive_fromAddress);
    connect(m_search, &FormSkyDriveSearch::signalSearch, this, &ProjectDiskPage::slotSearch_OfflineSkyDrive);
    connect(m_pushButtonDownload, &QPushButton::clicked, this, &ProjectDiskPage::on_m_pushButtonDownload_clicked);
}

void ProjectDiskPage::setProjectInfo(const RecvProjectList_c &project)
{
    m_address->setProjectInfo(project);
    m_address->setFarmId(m_disk == ResultDisk ? 1 : 0);
    m_project = project;
}

void ProjectDiskPage::resetAddress()
{
    m_address->clearHistory();
}

QString ProjectDiskPage::getPath() const
{
    return m_address->getPath();
}

// Tries the recorded searches first, then the marker in the text, and otherwise takes the path as
// a folder. The keys of m_searches end with "/", which getPath() leaves off, so it is put back for
// the lookup.
QString ProjectDiskPage::shownFolder() const
{
    const QString path = getPath();
    // A crumb made here is read from its record: its text may hold "/" or the marker, and a
    // translated crumb has no marker at all.
    const auto kept = m_searches.constFind(path + QLatin1Char('/'));
    if (kept != m_searches.constEnd())
        return kept.value().folder;
    if (path.contains(QLatin1Char('/') + kDiskSearchWord))
        return decodeBarPath(path).folder;
    return path;
}

// The two disks have separate records, so a path or id must be looked up in the set of this page's
// own disk.
SkyDrivePath_c ProjectDiskPage::pathByName(const QString &path) const
{
    if (!m_pSkyDriveTable)
        return SkyDrivePath_c();
    return m_disk == ResultDisk ? m_pSkyDriveTable->getPathByName_OfflineResult(path) : m_pSkyDriveTable->getPathByName_Offline(path);
}

SkyDrivePath_c ProjectDiskPage::pathById(qint64 id) const
{
    if (!m_pSkyDriveTable)
        return SkyDrivePath_c();
    return m_disk == ResultDisk ? m_pSkyDriveTable->getPathById_OfflineResult(id) : m_pSkyDriveTable->getPathById_Offline(id);
}

// ---- opening and listing -------------------------------------------------------------------------

void ProjectDiskPage::showRefreshing()
{
    m_browser->showRefreshing();
}

// Asks for the root's id only: a listing is requested by folder id, and the root's is not known
// until slotRecvProjectId gets it.
void ProjectDiskPage::slotInitProjectInfo(RecvProjectList_c project)
{
    m_address->clearHistory();
    setProjectInfo(project);
    showRefreshing();
    sendRootId(project.PROJECT_SEQ_ID);
}

void ProjectDiskPage::slotRecvProjectId(RecvProjectList_c project, qint64 id, int farmId)
{
    m_address->clearHistory();
    setProjectInfo(project);
    if (m_pSkyDriveTable) {
        if (m_disk == ResultDisk)
            m_pSkyDriveTable->addPath_OfflineResult(project.PROJECT_SEQ_ID, id, -1, farmId);
        else
            m_pSkyDriveTable->addPath_Offline(project.PROJECT_SEQ_ID, id, -1, farmId);
    }
    // The root must be recorded before this. Project "P1" gives the bar path "P1/", which is
    // decoded to the folder "P1" and looked up by that name; without the record the request would
    // end in showNotFound.
    m_address->slotSetPath(project.PROJECT_SEQ_ID + QLatin1Char('/'));
}

void ProjectDiskPage::slotSetPath(QString strPath)
{
    m_address->slotSetPath(strPath);
}

// Splits a path at the search marker. P1/a/搜索"x"(后缀,精确)/ gives folder P1/a, text x, field 3 and
// fullmatch 1; P1/a/ has no marker and gives just the folder P1/a.
ProjectDiskPage::BarPath_c ProjectDiskPage::decodeBarPath(const QString &path)
{
    BarPath_c out;
    const int mark = path.indexOf(kDiskSearchWord);
    if (mark < 0) {
        out.folder = path.endsWith(QLatin1Char('/')) ? path.left(path.size() - 1) : path;
        return out;
    }
    out.search = true;
    out.folder = path.left(mark);
    if (out.folder.endsWith(QLatin1Char('/')))
        out.folder.chop(1);
    const int first = path.indexOf(QLatin1Char('"'));
    // The last quote closes the text, so a quote inside it is kept: 搜索"a"b" gives a"b. With a
    // single quote in the path both positions are equal and the text is empty.
    const int last = path.lastIndexOf(QLatin1Char('"'));
    out.text = last > first ? path.mid(first + 1, last - first - 1) : QString();
    // The options are looked for after the closing quote, so brackets in the searched text are not
    // taken for them.
    const int open = path.indexOf(QLatin1Char('('), last);
    const int close = open < 0 ? -1 : path.indexOf(QLatin1Char(')'), open);
    const QStringList options = close > open ? path.mid(open + 1, close - open - 1).split(QLatin1Char(',')) : QStringList();
    // value() gives an empty string for a missing option, so a crumb without its brackets is read
    // as a fuzzy search of names.
    out.field = options.value(0) == QStringLiteral("后缀") ? 3 : 0;
    out.fullmatch = options.value(1) == QStringLiteral("精确") ? 1 : 0;
    return out;
}

// Serves a new path as well as a repeat of the current one after a sort click. The waiting state
// set here is ended by showNotFound below or by the answer to the listing.
void ProjectDiskPage::slotRequest_OfflineSkyDrive_fromAddress(QString strpath)
{
    CommonFunc::outputLog_Info(QStringLiteral("线下网盘发出查询 %1").arg(strpath));
    showRefreshing();
    const QString key = strpath.endsWith(QLatin1Char('/')) ? strpath : strpath + QLatin1Char('/');
    // A recorded search goes before the parsed text, because the crumb shows a typed "/" as
    // another character and only the record still has the real one.
    const BarPath_c bar = m_searches.contains(key) ? m_searches.value(key) : decodeBarPath(strpath);
    const SkyDrivePath_c record = pathByName(bar.folder);
    if (record.id == -1) {
        // A folder this disk never listed: there is nothing to ask the farm for.
        m_browser->showNotFound();
        return;
    }
    // A plain folder goes out with an empty search text. The sort is not an argument: a page that
    // sends it can read sortField() and orderBy().
    sendListing(record.id, bar.field, bar.search ? bar.text : QString(), bar.fullmatch, record.farmId);
}

void ProjectDiskPage::slotSearch_OfflineSkyDrive(int field, QString text, int fullmatch)
{
    showRefreshing();
    // Taken from shownFolder(), not from the bar's text, so a search started on top of search
    // results looks in the same folder again and crumbs do not nest.
    const QString folder = shownFolder();
    // An empty search leaves the results and goes back to the folder they came from.
    if (text.isEmpty()) {
        m_address->slotSetPath(folder + QLatin1Char('/'));
        return;
    }
    // Only the shown copy is changed; the record below keeps the text as typed, and that is what
    // is sent.
    QString shown = text;
    // A "/" typed is text of the search, not a level of the path.
    shown.replace(QLatin1Char('/'), QChar(0x2215));
    QString crumb = folder + QLatin1Char('/') + tr("搜索") + QLatin1Char('"') + shown + QLatin1Char('"');
    if (field == 0)
        crumb += tr("(文件名,");
    else if (field == 3)
        crumb += tr("(后缀,");
    if (fullmatch == 0)
        crumb += tr("模糊)");
    else if (fullmatch == 1)
        crumb += tr("精确)");
    // With this "/" the crumb has the same form as the keys looked up elsewhere. Searching x in
    // P1/a by name, fuzzy, gives P1/a/搜索"x"(文件名,模糊)/ when the words are not translated.
    crumb += QLatin1Char('/');
    BarPath_c search;
    search.folder = folder;
    search.search = true;
    search.text = text;
    search.field = field;
    search.fullmatch = fullmatch;
    // Recorded before the bar is set, since the request that follows looks the crumb up. Records
    // are not removed here, so a crumb reached again through the history is still found; the same
    // crumb made again replaces its record.
    m_searches.insert(crumb, search);
    m_address->slotSetPath(crumb);
}

// Translates the clicked column to the sort field of the request: name 1, time 2, size 3. A click
// on another column changes nothing and sends nothing.
void ProjectDiskPage::slotHeaderClicked(int index, int orderby)
{
    if (index == SkyDriveBrowser::ColName)
        m_nSortField = 1;
    else if (index == SkyDriveBrowser::ColTime)
        m_nSortField = 2;
    else if (index == SkyDriveBrowser::ColSize)
        m_nSortField = 3;
    else
        return;
    m_nOrderBy = orderby;
    // Asks for the current path again, so a sorted search stays a search; the "/" that getPath()
    // leaves off is added there before the lookup.
    slotRequest_OfflineSkyDrive_fromAddress(getPath());
}

// A listing of the path already shown, such as after a sort click, keeps the header's sort state;
// a new path resets it. The browser is told which of the two it is.
void ProjectDiskPage::showListing(const QString &path, const QList<RecvWebDiskFile_c> &files, const QString &date)
{
    const bool sameFolder = path == m_strCurrentPath;
    if (!sameFolder) {
        m_strCurrentPath = path;
        m_browser->header()->resetSortState();
    }
    m_browser->showRows(files, date, sameFolder);
}

void ProjectDiskPage::slotRecvDataErr(int type)
{
    // The type goes to the log only. metaObject() gives the class of the actual page, so the log
    // tells the two disks apart.
    CommonFunc::outputLog_Info(QStringLiteral("%1::slotRecvDataErr %2").arg(QString::fromLatin1(metaObject()->className())).arg(type));
    // Every failed listing ends the wait: nothing is found there.
    m_browser->showNotFound();
}

// ---- rows ----------------------------------------------------------------------------------------

void ProjectDiskPage::slotSelectAll(bool b)
{
    m_browser->selectAll(b);
}

void ProjectDiskPage::slotCellClicked(int row, int column)
{
    // The cellClicked signal carries no modifier keys, so they are read here, while the click is
    // being handled.
    m_browser->cellClicked(row, column, QApplication::keyboardModifiers());
}

void ProjectDiskPage::slotCellEnter(int row, int col)
{
    Q_UNUSED(col)
    m_browser->hover(row);
}

void ProjectDiskPage::slotCellDoubleClicked(int row, int column)
{
    Q_UNUSED(column)
    if (m_browser->isRefreshing() || row < 0 || row >= m_browser->rowCount())
        return;
    // Only an entry with fileOrDir 1, a folder, opens; a double click on a file does nothing.
    const RecvWebDiskFile_c file = m_browser->file(row);
    if (file.fileOrDir != 1)
        return;
    // The path comes from the record of the entry's id, not from the bar's text plus the row's
    // name, so a folder found by a search opens at its own path and not below the crumb. A folder
    // without a record is ignored.
    const SkyDrivePath_c record = pathById(file.fileId);
    if (record.path.isEmpty())
        return;
    m_address->slotSetPath(record.path + QLatin1Char('/'));
}

void ProjectDiskPage::onSelection(int total, int checked)
{
    m_pushButtonDownload->setEnabled(checked > 0);
    m_pushButtonDownload->setIcon(QIcon(checked > 0 ? QStringLiteral(":/resources/4.5.3/客户端新版界面-4-菜单图标3.png")
                                                    : QStringLiteral(":/resources/4.5.3/客户端新版界面-3-右键3.png")));
    // A negative total means there is no count to show, so the label is emptied; a total of 0 is
    // still written out.
    if (total < 0)
        m_labelSelectedNum->clear();
    else
        m_labelSelectedNum->setText(SkyDriveBrowser::counterText(total, checked));
}

// ---- downloads -----------------------------------------------------------------------------------

QString ProjectDiskPage::resultDir() const
{
    return CommonFunc::readReg(CommonFunc::settingsKey(), QStringLiteral("ResultDir"));
}

void ProjectDiskPage::tell(const QString &text, const QString &title)
{
    SkyDriveBrowser::tell(this, text, title);
}

// refused must not be null: it is written to without a check.
QList<FileDownloadMsg_c> ProjectDiskPage::downloadRecords(const QList<RecvWebDiskFile_c> &files, QStringList *refused) const
{
    // Files go below a folder named after the user. Without a name there is no such folder, so
    // each file is refused and no record is made.
    if (m_strUserName.isEmpty()) {
        for (const RecvWebDiskFile_c &file : files)
            refused->append(SkyDriveBrowser::displayName(file));
        return {};
    }
    return FormSkyDrive_online::downloadRecords(files, resultDir(), refused, 1, m_strUserName);
}

// The button and the menu both end here and take the ticked rows, whereas slotDownload takes the
// one row it is given.
void ProjectDiskPage::downloadChecked()
{
    // While a listing is out the rows are not what the user sees: nothing to download.
    if (m_browser->isRefreshing())
        return;
    const QList<RecvWebDiskFile_c> files = m_browser->checkedFiles();
    if (files.isEmpty()) {
        tell(tr("您尚未选中要下载的文件。"), tr("下载"));
        return;
    }
    // Refused files do not stop the rest: with one of three refused, two are sent. If none is
    // left, the user has been told and no request goes out.
    const QList<FileDownloadMsg_c> records = safeDownloadRecords(files);
    if (!records.isEmpty())
        sendDownloads(records);
}

// Makes the records and reports the refused names in one step, so callers need only check whether
// the list is empty.
QList<FileDownloadMsg_c> ProjectDiskPage::safeDownloadRecords(const QList<RecvWebDiskFile_c> &files)
{
    QStringList refused;
    const QList<FileDownloadMsg_c> records = downloadRecords(files, &refused);
    SkyDriveBrowser::tellRefused(this, refused);
    return records;
}

void ProjectDiskPage::on_m_pushButtonDownload_clicked()
{
    downloadChecked();
}

void ProjectDiskPage::slotDownload_menu()
{
    downloadChecked();
}

void ProjectDiskPage::slotDownload(int row)
{
    // The row may be out of date by the time the call arrives, so it is checked against the
    // present rows before file(row) is read.
    if (m_browser->isRefreshing() || row < 0 || row >= m_browser->rowCount())
        return;
    const QList<FileDownloadMsg_c> records = safeDownloadRecords({m_browser->file(row)});
    if (records.isEmpty())
        return;
    // One entry went in, so the first record is the one for this row; whether it is a file or a
    // folder is read from the row itself.
    sendDownload(records.first().id, records.first().localpath, m_browser->file(row).fileOrDir);
}
