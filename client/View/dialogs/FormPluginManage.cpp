/*
 * Lists the 3ds Max and Maya installations on this machine whose plug-in files can be compared
 * with the shipped ones, and copies the shipped files in when asked. LoadInfo() starts a check:
 * scanPluginRoot() walks the shipped version folders, getRegSettings() finds the installations,
 * and installHostFiles() compares through copyFileOrFix(). A check queues files with no fresh hash
 * for PluginCheckThread, and the end of that thread fills the hash cache and runs LoadInfo() once
 * more. The add and fix slots run the same scan with checkOnly false, which copies; the add slot
 * then sums up the pass in one signalled number.
 */
#include "FormPluginManage.h"

#include "CommonFunc.h"
#include "ProgramNames.h"
#include "Dialog.h"
#include "FileHasher.h"
#include "Form.h"
#include "HostTable.h"
#include "PluginTable.h"
#include "WinPath.h"
#include "WorkerThread.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QPushButton>
#include <QSaveFile>
#include <QSpacerItem>
#include <QTableWidget>
#include <QThread>
#include <QVBoxLayout>

#include <memory>
#include <utility>

namespace {

// Both are shared by the whole process and override a default while set: the application's own
// folder and the real process search.
QString g_programFolder;
std::function<quint32(const QString &)> g_processLookup;

// The hash cache takes a file with an equal stamp as unchanged. A file of 2048 bytes modified at
// millisecond 5000 gives "2048:5000".
QString fileStamp(const QFileInfo &info)
{
    return QString::number(info.size()) + QLatin1Char(':') + QString::number(info.lastModified().toMSecsSinceEpoch());
}

// The states kept in the plug-in table. They are compared as text in several places, while the
// wording the user sees is kept apart in stateText.
const char kRight[] = "right";
const char kWrong[] = "wrong";
const char kRightPic[] = ":/resources/4.5.3/plugin/right.png";
const char kWrongPic[] = ":/resources/4.5.3/plugin/wrong.png";

// Registry values end with a separator, folders the page builds may not: one separator between.
QString joinPath(const QString &folder, const QString &rest)
{
    // Without this, an empty folder would turn "bin/x" into "/bin/x", a path from the root.
    if (folder.isEmpty())
        return rest;
    if (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        return folder + rest;
    return folder + QLatin1Char('/') + rest;
}

// A host registers a Windows folder ("C:\Program Files\Autodesk\3ds Max 2014\"): the one path map
// says where it is here.
QString asFolder(const QString &path)
{
    QString folder = path;
    // Only a path with a drive letter is mapped; another path is taken as a folder of this machine
    // already.
    if (platform::hasDrivePrefix(path.toStdString()))
        folder = QString::fromStdString(platform::windowsToHostPath(path.toStdString()));
    // An empty path must stay empty: the separator added below would make it the root folder,
    // which exists.
    if (folder.isEmpty())
        return QString();
    folder = QDir::fromNativeSeparators(folder);
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

// Copies src over dst through a temporary file beside dst: dst is replaced whole or not at all.
bool copyThroughTemp(const QString &src, const QString &dst)
{
    QFile in(src);
    if (!in.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "plug-in copy: cannot read" << src << in.errorString();
        return false;
    }
    // The temporary file is created in the target's folder, so that folder has to exist before the
    // open; a failure here shows up as a failed open.
    QDir().mkpath(QFileInfo(dst).absolutePath());
    QSaveFile out(dst);
    if (!out.open(QIODevice::WriteOnly)) {
        qWarning().noquote() << "plug-in copy: cannot write" << dst << out.errorString();
        return false;
    }
    QByteArray block;
    qint64 copied = 0;
    for (;;) {
        // Reads 1 MiB at a time. An empty block means either the end of the file or a read error,
        // which the test after the loop tells apart.
        block = in.read(1 << 20);
        if (block.isEmpty())
            break;
        if (out.write(block) != block.size()) {
            qWarning().noquote() << "plug-in copy: write failed" << dst << out.errorString();
            out.cancelWriting();
            return false;
        }
        copied += block.size();
    }
    // The size is compared as well, so a source that was cut or grew while being read is refused:
    // 3 MiB copied from a file that now has 4 MiB is a failure.
    if (in.error() != QFile::NoError || copied != in.size()) {
        qWarning().noquote() << "plug-in copy: read failed" << src << in.errorString();
        out.cancelWriting();
        return false;
    }
    // Until commit() succeeds the old dst is untouched; the new content has gone only to the
    // temporary file.
    if (!out.commit()) {
        qWarning().noquote() << "plug-in copy: cannot replace" << dst << out.errorString();
        return false;
    }
    return true;
}

// A user's own usersetup.mel is kept beside the replaced one.
bool backUpUserFile(const QString &path)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"));
    QString backup = path + QStringLiteral(".bak-") + stamp;
    // The stamp has whole seconds, so a second backup within the same second takes the suffix
    // "-1", the next one "-2", and no earlier backup is overwritten.
    for (int n = 1; QFileInfo::exists(backup); ++n)
        backup = path + QStringLiteral(".bak-") + stamp + QLatin1Char('-') + QString::number(n);
    if (!copyThroughTemp(path, backup))
        return false;
    CommonFunc::outputLog_Info(QStringLiteral("备份文件：") + backup);
    return true;
}

// Reads the files a check compares, off the page's thread: one list, then the thread ends.
class PluginCheckThread final : public JobThread
{
public:
    // File -> (size:mtime, SHA-1); read by the page once the thread has ended.
    using Results = QList<QPair<QString, QPair<QString, QByteArray>>>;

    // The thread keeps its own copy of the list, so the page may clear or refill m_toHash while it
    // runs.
    PluginCheckThread(QStringList files, std::shared_ptr<Results> results)
        : JobThread(QStringLiteral("PluginCheck"))
        , m_files(std::move(files))
        , m_results(std::move(results))
    {
    }
    // Stops here, while the list work() reads is still there.
    ~PluginCheckThread() override { stopOrEndProcess(); }

protected:
    void work() override
    {
        for (const QString &path : qAsConst(m_files)) {
            // An abort is noticed between files here, and the flag also goes to the hasher for the
            // file being read.
            if (isAbortRequested())
                return;
            // The stamp is taken before the read. If the file changes during it, the stored stamp
            // no longer matches and the hash is not used for the new content.
            const QString stamp = fileStamp(QFileInfo(path));
            const FileHasher::Outcome outcome = FileHasher::sha1OfFile(path, &m_abort);
            // An unreadable file is stored too: it is not read again until it changes.
            m_results->append({path, {stamp, outcome.result == FileHasher::Ok ? outcome.hex : QByteArray()}});
        }
    }

private:
    const QStringList m_files;
    // Shared with the handler of the finished signal, so the results outlive the thread object. No
    // lock is needed because the thread has stopped appending when the page reads them.
    const std::shared_ptr<Results> m_results;
};

} // namespace

FormPluginManage::FormPluginManage(QWidget *parent)
    : QWidget(parent)
{
    // Must come first: the lines below and LoadInfo() use the widgets it creates.
    setupUi();
    m_tableWidget->verticalHeader()->hide();
    m_tableWidget->horizontalHeader()->hide();
    m_tableWidget->setFrameShape(QFrame::NoFrame);
    m_tableWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tableWidget->setShowGrid(false);
    m_tableWidget->setFocusPolicy(Qt::NoFocus);
    LoadInfo(true);
    connect(m_pbOneAdd, &QPushButton::clicked, this, &FormPluginManage::slotOneAddPlugin);
    connect(m_pbOneFix, &QPushButton::clicked, this, &FormPluginManage::slotOneFixPlugin);
    // A read-only list: the add pass is started by the settings page.
    m_pbOneAdd->hide();
    m_pbOneFix->hide();
    // Hides the strip that holds both buttons, so that it leaves no empty space under the list.
    m_buttonBar->hide();
    m_added = false;
    m_repaired = false;
    m_copyFailed = false;
}

// The page lives as long as the login window: it goes with the quit, never at a user switch. A
// check stuck on a file that stopped answering is stopped within one bound; past it the process
// ends, logged with the thread's name, as at every stop of the quit past its bound.
FormPluginManage::~FormPluginManage()
{
    if (m_hashThread) {
        // The handler of finished uses the page's table and cache, so it is cut off before the
        // thread is stopped during destruction.
        m_hashThread->disconnect(this);
        delete std::exchange(m_hashThread, nullptr);
    }
}

// The object names are what the style sheet's "#" selectors match, so a name and its selector have
// to change together.
void FormPluginManage::setupUi()
{
    setObjectName(QStringLiteral("FormPluginManage"));
    setWindowTitle(QStringLiteral("Form"));
    resize(434, 372);
    setMinimumSize(434, 300);
    setStyleSheet(QStringLiteral(
        "#pb_OneFix{background-color:#2e527e;color:#ffffff;font:14px;font-family:\"微软雅黑\";}\n"
        "#pb_OneAdd{background-color:#2e527e;color:#ffffff;font:14px;font-family:\"微软雅黑\";}\n"
        "#pb_OneFix:pressed{background-color:#80a2ca;}\n"
        "#pb_OneAdd:pressed{background-color:#80a2ca;}\n"
        "#tableWidget{color:#354052;font:14px;font-family:\"微软雅黑\";background-color:#ffffff;"
        "background-position:center;background-repeat:no-repeat;"
        "background-image:url(:/resources/4.5.3/plugin/bg.png);padding-left:10px;padding-top:8px;}\n"
        "#widget_3{background-color:#ffffff;}\n"
        "/*表头*/\n"
        "QHeaderView{background-color:rgb(209,219,231);border:1px solid #bdcddf;border-top: 0px;"
        "border-left: 0px;border-right: 0px;min-height:30px;color:#616f7d;}\n"
        "QHeaderView::section{background-color:transparent;border: 1px solid #bdcddf;border-top: 0px;"
        "border-left: 0px;border-bottom: 0px;}\n"
        "QTableWidget{background-color:transparent;border:1px solid #bdcddf;color:#616f7d;}\n"));
    auto *verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    m_widget3 = new QWidget(this);
    m_widget3->setObjectName(QStringLiteral("widget_3"));
    verticalLayout->addWidget(m_widget3);
    auto *verticalLayout2 = new QVBoxLayout(m_widget3);
    verticalLayout2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout2->setSpacing(0);
    verticalLayout2->setContentsMargins(0, 0, 0, 0);
    auto *widget = new QWidget(m_widget3);
    widget->setObjectName(QStringLiteral("widget"));
    verticalLayout2->addWidget(widget);
    auto *horizontalLayout2 = new QHBoxLayout(widget);
    horizontalLayout2->setObjectName(QStringLiteral("horizontalLayout_2"));
    horizontalLayout2->setSpacing(0);
    horizontalLayout2->setContentsMargins(20, 20, 20, 20);
    m_tableWidget = new QTableWidget(widget);
    m_tableWidget->setObjectName(QStringLiteral("tableWidget"));
    // Name, picture and state text. setStateCells() writes columns 1 and 2, and the row for an
    // empty list spans all three.
    m_tableWidget->setColumnCount(3);
    m_tableWidget->setHorizontalHeaderLabels({QStringLiteral("name"), QStringLiteral("state_Pic"), QStringLiteral("state")});
    horizontalLayout2->addWidget(m_tableWidget);
    m_buttonBar = new QWidget(m_widget3);
    m_buttonBar->setObjectName(QStringLiteral("widget_2"));
    verticalLayout2->addWidget(m_buttonBar);
    auto *horizontalLayout = new QHBoxLayout(m_buttonBar);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(5);
    horizontalLayout->setContentsMargins(0, 12, 48, 12);
    horizontalLayout->addItem(new QSpacerItem(206, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_pbOneFix = new QPushButton(tr("一键修复"), m_buttonBar);
    m_pbOneFix->setObjectName(QStringLiteral("pb_OneFix"));
    m_pbOneFix->setFixedSize(80, 24);
    m_pbOneFix->setCursor(Qt::PointingHandCursor);
    horizontalLayout->addWidget(m_pbOneFix);
    m_pbOneAdd = new QPushButton(tr("一键添加"), m_buttonBar);
    m_pbOneAdd->setObjectName(QStringLiteral("pb_OneAdd"));
    m_pbOneAdd->setFixedSize(80, 24);
    m_pbOneAdd->setCursor(Qt::PointingHandCursor);
    horizontalLayout->addWidget(m_pbOneAdd);
}

// An empty override means the folder of the running program.
QString FormPluginManage::programFolder()
{
    return g_programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : g_programFolder;
}

void FormPluginManage::setProgramFolder(const QString &folder)
{
    g_programFolder = folder;
}

// An empty function brings back the real process search, because getProcessIdByName() uses the
// override only while one is set.
void FormPluginManage::setProcessLookup(std::function<quint32(const QString &)> lookup)
{
    g_processLookup = std::move(lookup);
}

// Rebuilds the table and the list from nothing. It also clears m_resultMessage, so a caller that
// still wants to show the message has to keep a copy, as slotOneAddPlugin() does.
void FormPluginManage::LoadInfo(bool checkOnly)
{
    m_maxPluginRoot.clear();
    m_mayaPluginRoot.clear();
    m_resultMessage.clear();
    m_tableWidget->setColumnWidth(0, 267);
    m_tableWidget->setColumnWidth(1, 25);
    m_tableWidget->setColumnWidth(2, 85);
    // The shipped tree travels with the program, wherever it was started from.
    m_workPath = QDir::fromNativeSeparators(programFolder());
    qDebug().noquote() << "plug-in tree:" << m_workPath;
    if (m_pluginTable)
        m_pluginTable->deleteLater();
    // A new table for each load: a check only adds rows or updates them, so an installation that
    // has gone would otherwise stay listed.
    m_pluginTable = new PluginTable(this);
    m_pbOneFix->hide();
    // Subfolder 1 holds the 3ds Max files and 2 the Maya files, the same numbers that are passed
    // on as hostType.
    m_maxPluginRoot = m_workPath + QStringLiteral("/plugins/1");
    m_mayaPluginRoot = m_workPath + QStringLiteral("/plugins/2");
    // A check reads no file on this thread: files not read since they changed are read in the
    // background, and the list is refreshed when they are done.
    m_deferHashing = checkOnly;
    m_toHash.clear();
    scanPluginRoot(m_maxPluginRoot, 1, checkOnly);
    scanPluginRoot(m_mayaPluginRoot, 2, checkOnly);
    // Deferring covers just the two scans above. A later add or fix pass needs the answer at once
    // to decide about copying, so it reads files directly.
    m_deferHashing = false;
    fillList();
    m_installedMaxVersions = m_foundMaxVersions.join(QLatin1Char(','));
    // At most one thread runs at a time, and the reload made by its own end does not start
    // another.
    if (!m_toHash.isEmpty() && !m_hashThread && m_followUpAllowed)
        hashInBackground(m_toHash);
}

// Gives the SHA-1 of a file from the cache while its stamp still matches. An empty result has two
// meanings: with pending set the file is queued for the thread, without it the file could not be
// read.
QByteArray FormPluginManage::cachedSha1(const QString &path, bool *pending)
{
    *pending = false;
    const QFileInfo info(path);
    const QString stamp = fileStamp(info);
    auto known = m_shippedHashes.constFind(path);
    if (known != m_shippedHashes.constEnd() && known->first == stamp)
        return known->second;
    if (m_deferHashing) {
        // One shipped file may be compared with several installations of its version; it is queued
        // once.
        if (!m_toHash.contains(path))
            m_toHash.append(path);
        *pending = true;
        return QByteArray();
    }
    const FileHasher::Outcome outcome = FileHasher::sha1OfFile(path);
    // A failed read is not cached on this path, so the next call tries the file again.
    if (outcome.result != FileHasher::Ok)
        return QByteArray();
    m_shippedHashes.insert(path, {stamp, outcome.hex});
    return outcome.hex;
}

// Listeners get signalChecking(true) before the thread starts and signalChecking(false) once the
// list has been refreshed, so the end signal comes with final states on the page.
void FormPluginManage::hashInBackground(const QStringList &files)
{
    auto results = std::make_shared<PluginCheckThread::Results>();
    m_hashThread = new PluginCheckThread(files, results);
    // With the page as receiver, the handler runs on the page's thread, and m_shippedHashes is
    // touched by that thread alone.
    connect(m_hashThread, &QThread::finished, this, [this, results] {
        m_hashThread->deleteLater();
        m_hashThread = nullptr;
        // Overwrites entries that carry an older stamp. The reload below then finds these files in
        // the cache, and rows shown as pending get their real state.
        for (const auto &r : qAsConst(*results))
            m_shippedHashes.insert(r.first, r.second);
        // Once more with what was read; a file that changed meanwhile waits for the next check.
        m_followUpAllowed = false;
        LoadInfo(true);
        // Allowed again only after the reload. Otherwise a file that keeps changing would start
        // one background pass after another.
        m_followUpAllowed = true;
        m_toHash.clear();
        emit signalChecking(false);
    });
    emit signalChecking(true);
    m_hashThread->start();
}

void FormPluginManage::fillList()
{
    const QList<PluginItem_c> &items = *m_pluginTable->getPluginList();
    // The row for an empty list spans three columns; a span left over would cover the picture and
    // state of the first real row.
    m_tableWidget->clearSpans();
    if (items.isEmpty()) {
        m_tableWidget->clearContents();
        m_tableWidget->setRowCount(1);
        auto *none = new QTableWidgetItem(tr("无"));
        none->setTextAlignment(Qt::AlignCenter);
        m_tableWidget->setItem(0, 0, none);
        m_tableWidget->setSpan(0, 0, 1, 3);
        return;
    }
    while (m_tableWidget->rowCount() > 0)
        m_tableWidget->removeRow(0);
    // Row n shows item n of the table. scanPluginRoot() relies on this when it redraws a changed
    // entry by its index.
    m_tableWidget->setRowCount(items.size());
    for (int row = 0; row < items.size(); ++row) {
        m_tableWidget->setItem(row, 0, new QTableWidgetItem(items.at(row).name));
        setStateCells(row, items.at(row).state, items.at(row).stateText);
    }
}

// Anything other than "right" gets the wrong picture, also a check that is still running; only the
// text tells the two apart.
void FormPluginManage::setStateCells(int row, const QString &state, const QString &stateText)
{
    const QString pic = QLatin1String(state == QLatin1String(kRight) ? kRightPic : kWrongPic);
    m_tableWidget->setItem(row, 1, new QTableWidgetItem(QIcon(pic), QString()));
    m_tableWidget->setItem(row, 2, new QTableWidgetItem(stateText));
}

// Reads from the local machine hive. A value of 511 characters takes (511 + 1) * 2 = 1024 bytes
// and is kept; one of 512 needs 1026 and comes back empty, which callers take as not installed.
QString FormPluginManage::readReg(const QString &keyPath, const QString &valueName)
{
    QString value = platform::regReadString(platform::RegHive::LocalMachine, keyPath, valueName);
    // The reader's buffer holds 1024 bytes of UTF-16 with its terminator.
    if ((value.size() + 1) * 2 > 1024)
        value.clear();
    CommonFunc::outputLog_Info(QStringLiteral("注册表函数获取路径：") + value);
    return value;
}

// Finds the folders registered for one version. 3ds Max may have several, one for each row whose
// key starts with the version, as "2014_0" and "2014_1" do for "2014"; Maya has at most one, with
// an empty key. Any other host type gives an empty list.
QList<FormPluginManage::FoundHost> FormPluginManage::getRegSettings(const QString &version, int hostType) const
{
    QList<FoundHost> found;
    if (hostType == 1) {
        for (const platform::InstallerMaxRow &row : platform::installerMaxRows()) {
            if (QLatin1String(row.rowKey).left(4) != version)
                continue;
            const platform::HostFolderKey where = platform::installerMaxFolderKey(row);
            const QString folder = readReg(QString::fromStdString(where.key), QString::fromStdString(where.value));
            if (!folder.isEmpty())
                found.append({folder, QLatin1String(row.rowKey)});
            QStringList folders;
            for (const FoundHost &host : qAsConst(found))
                folders << host.folder;
            qDebug().noquote() << "registData:" << folders.join(QLatin1Char('|'));
        }
    } else if (hostType == 2) {
        const platform::HostFolderKey where = platform::mayaFolderKey(version.toStdString());
        const QString folder = readReg(QString::fromStdString(where.key), QString::fromStdString(where.value));
        if (!folder.isEmpty()) {
            found.append({folder, QString()});
            qDebug().noquote() << "maya..............:" << folder;
        }
    }
    // Done once at the end for both host types, so callers get folders of this machine that end
    // with a separator.
    for (FoundHost &host : found)
        host.folder = asFolder(host.folder);
    return found;
}

// A registry value can outlive its program, so the program file itself must be there: directly in
// the folder for 3ds Max, under bin/ for Maya.
bool FormPluginManage::hostExeExists(int hostType, const QString &folder)
{
    const QString exe = hostType == 1 ? QString::fromStdString(platform::hostProgramName("3dsmax.exe"))
                                      : QStringLiteral("bin/") + QString::fromStdString(platform::hostProgramName("maya.exe"));
    return QFileInfo(joinPath(folder, exe)).isFile();
}

// Returns 0 when no such process runs. The first id is enough, as the caller only asks whether
// there is one.
quint32 FormPluginManage::getProcessIdByName(const QString &exeName)
{
    if (g_processLookup)
        return g_processLookup(exeName);
    const QList<quint32> ids = CommonFunc::getProcessIdsByName(exeName);
    return ids.isEmpty() ? 0 : ids.first();
}

// Reads both files in full on the calling thread at each call, past the cache.
int FormPluginManage::compareFileSha1(const QString &setupFile, const QString &installFile)
{
    const FileHasher::Outcome setup = FileHasher::sha1OfFile(setupFile);
    const FileHasher::Outcome install = FileHasher::sha1OfFile(installFile);
    // A file that cannot be read is never taken for a current one.
    if (setup.result != FileHasher::Ok || install.result != FileHasher::Ok)
        return Different;
    return setup.hex == install.hex ? Current : Different;
}

// One pass compares the same shipped file with every installation of its version: it is read once.
// Each shipped and installed file is read once per change (size and time).
int FormPluginManage::compareWithShipped(const QString &setupFile, const QString &installFile)
{
    bool setupPending = false;
    bool installPending = false;
    // Both files are asked for before either answer is tested, so one check queues both. Stopping
    // at the first pending file would leave the second out of the background pass.
    const QByteArray setup = cachedSha1(setupFile, &setupPending);
    const QByteArray install = cachedSha1(installFile, &installPending);
    if (setupPending || installPending)
        return Pending;
    // A file that cannot be read is never taken for a current one.
    if (setup.isEmpty() || install.isEmpty())
        return Different;
    return setup == install ? Current : Different;
}

int FormPluginManage::replaceFile(const QString &setupFile, const QString &installFile)
{
    // Only usersetup.mel, in any letter case, is backed up, as it may hold the user's own script.
    // If the backup fails, the file is not replaced.
    if (QFileInfo(installFile).fileName().compare(QLatin1String("usersetup.mel"), Qt::CaseInsensitive) == 0
        && QFileInfo(installFile).isFile() && !backUpUserFile(installFile))
        return CopyFailed;
    return copyThroughTemp(setupFile, installFile) ? Current : CopyFailed;
}

// The caller takes 0 as "retry" and any other answer as a cancel.
int FormPluginManage::askHostRunning(const QString &hostWord)
{
    auto *form = new Form(this);
    form->setBtnText(tr("重试"), tr("确定"), tr("取消"));
    form->setText(tr("检测到本地有%1渲染软件正在运行，请关闭后重试。").arg(hostWord));
    form->setIcon(Form::warningIcon());
    Dialog dialog(form, tr("警告"), this);
    return dialog.execDialog();
}

// Handles one file. A check compares and changes nothing; a copying pass also installs a missing
// file and replaces a different one. The result is Current, Different, Pending, NotInstalled,
// CopyFailed or Cancelled, and installHostFiles() combines the results of several files.
int FormPluginManage::copyFileOrFix(const QString &versionInfo, const QString &setupFile,
                                    const QString &installFile, bool checkOnly, int hostType)
{
    Q_UNUSED(versionInfo)
    qDebug().noquote() << "setupFile:" << setupFile;
    qDebug().noquote() << "installFile:" << installFile;
    const QString exe = hostType == 1 ? QStringLiteral("3dsmax.exe") : QStringLiteral("maya.exe");
    const QString hostWord = hostType == 1 ? QStringLiteral("max") : QStringLiteral("maya");
    if (!checkOnly) {
        // Asks again after every retry until the host has closed. This comes before any file is
        // looked at, so a cancel leaves this file as it was.
        while (getProcessIdByName(exe) != 0) {
            if (askHostRunning(hostWord) != 0)
                return Cancelled;
        }
    }
    const bool copyAllowed = !checkOnly;
    // A version folder need not ship each file; one it lacks counts as not installed, not as an
    // error.
    if (!QFileInfo::exists(setupFile))
        return NotInstalled;
    // A copied file holds what was shipped: it needs no reading to be known as current.
    auto copied = [&](int state) {
        bool pending = false;
        const QByteArray shipped = cachedSha1(setupFile, &pending);
        // The stamp is taken after the copy, so it describes the new file, and the next check
        // finds the installed file in the cache.
        if (state == Current && !shipped.isEmpty())
            m_shippedHashes.insert(installFile, {fileStamp(QFileInfo(installFile)), shipped});
        return state;
    };
    if (!QFileInfo::exists(installFile)) {
        if (!copyAllowed)
            return NotInstalled;
        return copied(copyThroughTemp(setupFile, installFile) ? Current : CopyFailed);
    }
    int state = compareWithShipped(setupFile, installFile);
    // Only a file that differs is replaced. A current one is left alone, so a repeated pass makes
    // no further backup of usersetup.mel.
    if (state == Different && copyAllowed)
        state = copied(replaceFile(setupFile, installFile));
    return state;
}

// Brings one installation to a single result. 3ds Max has one plug-in file, so its result is
// passed on; Maya has three, which are merged by the tests at the end.
int FormPluginManage::installHostFiles(const QString &root, const QString &version, const QList<FoundHost> &hosts,
                                       int index, int hostType, bool checkOnly)
{
    const QString folder = hosts.at(index).folder;
    if (hostType == 1) {
        // The version is part of both the folder and the file name: for 2014 the source lies in
        // root/2014/plugins/ and the target in plugins/ of the installation.
        const QString fileName = maxPluginFileName(version);
        const QString setupFile = root + QLatin1Char('/') + version + QStringLiteral("/plugins/") + fileName;
        const QString installFile = joinPath(folder, QStringLiteral("plugins/") + fileName);
        return copyFileOrFix(version, setupFile, installFile, checkOnly, hostType);
    }
    if (hostType != 2)
        return NotInstalled;
    // Subfolder and name. The same relative path is used below the shipped version folder and
    // below the installation.
    static const char *const files[][2] = {
        {"bin/", "quorbel.pyc"},
        {"bin/plug-ins/", "korvane.py"},
        {"scripts/", "usersetup.mel"},
    };
    // The size, the loop bound and the tests below all count on three files; another row in the
    // table needs all of them changed.
    int results[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        const QString sub = QLatin1String(files[i][0]) + QLatin1String(files[i][1]);
        results[i] = copyFileOrFix(version, root + QLatin1Char('/') + version + QLatin1Char('/') + sub,
                                   joinPath(folder, sub), checkOnly, hostType);
        // Stops at the first cancel or failure. Files copied before it stay in place.
        if (results[i] == Cancelled || results[i] == CopyFailed)
            return results[i];
    }
    if (results[0] == NotInstalled && results[1] == NotInstalled && results[2] == NotInstalled)
        return NotInstalled;
    // Tested before the verdicts, since one unread file leaves the whole answer open: Current,
    // Pending, Different gives Pending.
    if (results[0] == Pending || results[1] == Pending || results[2] == Pending)
        return Pending;
    if (results[0] == Current && results[1] == Current && results[2] == Current)
        return Current;
    // Also reached by an incomplete set: two files Current and one NotInstalled is Different, so
    // the installation is listed as faulty and not as missing.
    return Different;
}

QString FormPluginManage::maxPluginFileName(const QString &year)
{
    return QStringLiteral("Trelvix") + year + QStringLiteral(".gup");
}

// Builds the name shown in the list, which scanPluginRoot() also uses to find an entry again. Key
// "2012_1" gives "3ds Max 2012" with the label of case 1; a key of another shape gives no label.
QString FormPluginManage::hostDisplayName(int hostType, const QString &version, const QString &key)
{
    if (hostType != 1)
        return QStringLiteral("Maya") + version;
    QString label;
    switch (key.size() == 6 && key.at(4) == QLatin1Char('_') ? key.at(5).digitValue() : -1) {
    case 0: label = tr("英文版"); break;
    case 1: label = tr("简体中文版"); break;
    case 2: label = tr("Design英文版"); break;
    case 3: label = tr("Design简体中文版"); break;
    default: break;
    }
    QString name = QStringLiteral("3ds Max ") + version;
    static const QStringList unlabelled = {QStringLiteral("2013"), QStringLiteral("2014"), QStringLiteral("2015"),
                                           QStringLiteral("2016")};
    // For these versions only the Design editions are marked, so "2014_0" and "2014_1" are both
    // "3ds Max 2014". The test looks for the word "Design" in the translated label, so
    // translations have to keep it.
    if (unlabelled.contains(version)) {
        if (label.contains(QLatin1String("Design")))
            name += tr(" Design版");
    } else {
        name += label;
    }
    return name;
}

// Goes through the version folders under root and the installations found for each. With checkOnly
// it fills the table; without it, it copies files and records the outcome in m_added, m_repaired,
// m_copyFailed and m_resultMessage.
void FormPluginManage::scanPluginRoot(const QString &root, int hostType, bool checkOnly)
{
    // Sorted by name, as the Windows file system lists folders.
    const QStringList versions = QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &version : versions) {
        if (hostType == 1 && version.contains(QLatin1String("2009")))
            continue;
        const QList<FoundHost> hosts = getRegSettings(version, hostType);
        for (int i = 0; i < hosts.size(); ++i) {
            // Skips a registered folder that is gone or no longer holds the program.
            if (!QFileInfo(hosts.at(i).folder).isDir() || !hostExeExists(hostType, hosts.at(i).folder))
                continue;
            // Counted before the result is known, so slotOneAddPlugin() can tell "nothing to do"
            // from "no host found".
            ++m_hostsSeen;
            if (hostType == 1 && !m_foundMaxVersions.contains(version))
                m_foundMaxVersions.append(version);
            const QString name = hostDisplayName(hostType, version, hosts.at(i).key);
            QList<PluginItem_c> &items = *m_pluginTable->getPluginList();
            int entry = -1;
            // Entries are matched by display name, so installations with the same name share one
            // row.
            for (int k = 0; k < items.size(); ++k) {
                if (items.at(k).name == name) {
                    entry = k;
                    break;
                }
            }
            if (entry >= 0 && items.at(entry).state == QLatin1String(kRight))
                continue;
            const int result = installHostFiles(root, version, hosts, i, hostType, checkOnly);
            // In a check, an installation without the plug-in gets no row; the add pass is what
            // puts the files there.
            if (result == NotInstalled)
                continue;
            if (result == CopyFailed) {
                m_copyFailed = true;
                continue;
            }
            if (result == Cancelled) {
                m_resultMessage = QStringLiteral("Cancel");
                // Ends this root only; the add slot still goes on to the next one.
                return;
            }
            const bool right = result == Current;
            const QString state = QLatin1String(right ? kRight : kWrong);
            const QString stateText = right ? tr("已安装") : result == Pending ? tr("检测中...") : tr("插件异常");
            // After copying, only a current plug-in counts as added or repaired.
            if (!checkOnly && !right)
                m_copyFailed = true;
            if (entry >= 0) {
                m_pluginTable->updateState(items.at(entry).id, state, stateText);
                // The entry's index is also its row in the widget, so the one row is redrawn
                // without filling the list again.
                setStateCells(entry, state, stateText);
                if (!checkOnly && right) {
                    m_repaired = true;
                    m_resultMessage += tr("---成功修复") + name + tr("插件") + QStringLiteral("---\r\n\r\n");
                }
            } else if (checkOnly) {
                PluginItem_c item;
                item.name = name;
                item.state = state;
                item.stateText = stateText;
                item.hostType = hostType;
                // Only the table is filled here; fillList() draws the rows when both roots are
                // done.
                m_pluginTable->addPlugin(item);
            } else if (right) {
                // No row is added in a copying pass. The message left here makes
                // slotOneAddPlugin() reload, and the reload lists the new plug-in.
                m_resultMessage += tr("---成功添加") + name + tr("插件") + QStringLiteral("---\r\n\r\n");
                m_added = true;
            }
        }
    }
}

void FormPluginManage::slotOneAddPlugin()
{
    m_pbOneAdd->setText(tr("一键添加中..."));
    // Earlier checks counted hosts too; only those of this pass may decide between states 0 and 4.
    m_hostsSeen = 0;
    scanPluginRoot(m_maxPluginRoot, 1, false);
    scanPluginRoot(m_mayaPluginRoot, 2, false);
    bool reported = false;
    if (!m_resultMessage.isEmpty()) {
        // LoadInfo() clears the message, so it is kept aside over the reload and put back to be
        // shown.
        const QString kept = m_resultMessage;
        LoadInfo(true);
        m_resultMessage = kept;
        showResultMessage();
        m_resultMessage.clear();
        reported = true;
    }
    m_pbOneAdd->setText(tr("一键添加"));
    int state = -1;
    // One number for the whole pass, the most important outcome first: one plug-in added and
    // another failed gives 3, not 1. With no flag set, 0 means hosts were found and needed
    // nothing, and 4 that none was found. After a mere cancel the state stays -1 and no signal is
    // sent.
    if (m_copyFailed)
        state = 3;
    else if (m_added)
        state = 1;
    else if (m_repaired)
        state = 2;
    else if (!reported)
        state = m_hostsSeen > 0 ? 0 : 4;   // nothing to check is not "all is well"
    // Cleared before the signal is sent, so a pass started by a listener does not inherit these
    // outcomes.
    m_added = false;
    m_repaired = false;
    m_copyFailed = false;
    if (state >= 0)
        emit signalPluginState(state);
}

void FormPluginManage::slotOneFixPlugin()
{
    m_pbOneFix->setText(tr("一键修复中..."));
    // A copy, because the scans below change the states in the table while this loop runs.
    const QList<PluginItem_c> items = *m_pluginTable->getPluginList();
    for (const PluginItem_c &item : items) {
        if (item.state != QLatin1String(kWrong))
            continue;
        // The scan covers the item's whole root, not the one item, and passes over entries that
        // are already right.
        if (item.hostType == 1)
            scanPluginRoot(m_maxPluginRoot, 1, false);
        else
            scanPluginRoot(m_mayaPluginRoot, 2, false);
    }
    showResultMessage();
    m_pbOneFix->setText(tr("一键修复"));
    m_resultMessage.clear();
}

void FormPluginManage::showResultMessage()
{
    // After a mere cancel there is nothing to tell the user, so no dialog opens.
    if (m_resultMessage.isEmpty() || m_resultMessage == QLatin1String("Cancel"))
        return;
    // A cancel in the 3ds Max root followed by lines of the Maya root shows those lines alone.
    QString text = m_resultMessage;
    // Cuts off the six letters of "Cancel" and keeps the lines that follow.
    if (text.startsWith(QLatin1String("Cancel")))
        text = text.mid(6);
    auto *form = new Form(this);
    form->setBtnText(tr("知道了"), QString(), QString());
    form->setText(text);
    Dialog dialog(form, tr("提示"), this);
    dialog.execDialog();
}
