// One update run, as a chain of steps driven by the replies and the programs it waits for:
//
//   doUpdate ── host not https/loopback ──────────────────────────────> fail 1004
//      │ "正在连接服务器..."
//   getFileList ── network error ─────────────────────────────────────> fail <code>
//      │ body
//   httpFinished ── not XML ──────────────────────────────────────────> fail 1003
//      │ "正在校验文件..."
//   checkFileList ── unsafe path / target outside its root / twice ───> fail 1001
//      │ "正在下载更新包..."          (every target known before any download)
//   downloadFile ×N ── error / wrong hash / cannot write ─────────────> fail <code> / 1000 / 1002
//      │ all staged beside their targets, every hash checked            (temporaries removed)
//   putInPlace ── a target cannot be replaced ────────────────────────> fail 1002 (all put back)
//      │ "正在安装更新包..."
//   install: each .reg (importer), then each .bat (/bin/sh), hashed again just before it runs
//      │                                      ── staged file changed ─> fail 1000
//      │                                      ── non-zero exit ───────> fail 1005
//   startClient ──> quit
//
// After quit or a failure the run emits ended() and does nothing more.

#include "UpdateRun.h"

#include "FileHasher.h"
#include "ProgramNames.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>
#include <QUrl>

namespace {

// A version list is small; anything far bigger is no list of ours.
constexpr int kMaxListBytes = 64 * 1024 * 1024;
// Read size of the comparison pass.
constexpr int kHashBlock = 64 * 1024;

QByteArray localHash(const QString &path)
{
    return FileHasher::sha1OfFile(path, nullptr, kHashBlock).hex;
}

// An empty hash on either side counts as different. A listed file without a hash is therefore
// fetched and then fails the check after its download.
bool sameHash(const QByteArray &local, const QString &listed)
{
    return !local.isEmpty() && !listed.isEmpty() && FileHasher::sameHash(local, listed.toLatin1());
}

// The name is fixed, unlike the random temporary name, so putInPlace() can find and remove a
// leftover from an earlier run.
QString backupName(const QString &target)
{
    return target + QStringLiteral(".kvupdate-old");
}

} // namespace

UpdateRun::UpdateRun(const UpdateConfig &config, UpdatePorts ports, QObject *parent)
    : QObject(parent)
    , m_config(config)
    , m_ports(std::move(ports))
    , m_targets(config.currentDir)
{
}

// The fetches are children, which QObject would delete only after the members, m_ports among them,
// are gone. A run destroyed midway also removes its staged files here.
UpdateRun::~UpdateRun()
{
    // Requests go before the ports that made them.
    qDeleteAll(findChildren<UpdateFetch *>(QString(), Qt::FindDirectChildrenOnly));
    discardStaged();
}

// The importer and the client are both taken from the program folder by full path, so no search
// path decides which one runs.
QString UpdateRun::importerProgram() const
{
    return m_config.currentDir + QLatin1Char('/') + QString::fromStdString(platform::hostProgramName("regedit"));
}

QString UpdateRun::clientProgram() const
{
    return m_config.currentDir + QLatin1Char('/')
        + QString::fromStdString(platform::hostProgramName(m_config.clientExe.toStdString()));
}

void UpdateRun::doUpdate()
{
    if (m_running)
        return;
    // Set before the first check, because fail() does nothing while m_running is false.
    m_running = true;
    emit changeStatus(QStringLiteral("正在连接服务器..."));
    // One check of the base covers list and file addresses alike, since both are built on it.
    if (!UpdateConfig::isTrustedUrl(QUrl(m_config.baseUrl))) {
        qWarning().noquote() << "update server refused (neither https nor loopback):" << m_config.baseUrl;
        fail(UpdateHostRefused);
        return;
    }
    getFileList();
}

void UpdateRun::getFileList()
{
    qDebug().noquote() << m_config.versionFileUrl();
    m_listBody.clear();
    m_fetch = m_ports.network->get(m_config.versionFileUrl(), this);
    connect(m_fetch, &UpdateFetch::data, this, [this](const QByteArray &bytes) {
        m_listBody += bytes;
        // Tested after each piece, so the body grows at most one piece past 64 MiB instead of
        // filling memory.
        if (m_listBody.size() > kMaxListBytes) {
            qWarning() << "version list larger than" << kMaxListBytes << "bytes";
            fail(UpdateListUnreadable);
        }
    });
    connect(m_fetch, &UpdateFetch::finished, this, [this](int error) {
        // Cleared before anything else, so that fail() does not abort a fetch that has already
        // finished and the next download can take the pointer.
        m_fetch->deleteLater();
        m_fetch = nullptr;
        if (error != 0) {
            qWarning() << "version list request failed:" << error;
            fail(error);
            return;
        }
        httpFinished(m_listBody);
    });
}

void UpdateRun::httpFinished(const QByteArray &body)
{
    qDebug().noquote() << QString::fromUtf8(body);
    QStringList log;
    const bool parsed = VersionList::parse(body, &m_serverList, &log);
    for (const QString &line : qAsConst(log))
        qDebug().noquote() << line;
    if (!parsed) {
        fail(UpdateListUnreadable);
        return;
    }
    emit changeStatus(QStringLiteral("正在校验文件..."));
    const int checked = checkFileList();
    if (checked != 0) {
        fail(checked);
        return;
    }
    emit changeStatus(QStringLiteral("正在下载更新包..."));
    downloadFiles();
}

// ---- comparison ---------------------------------------------------------------------------------

int UpdateRun::checkFileList()
{
    // Works in three passes: resolve the target of each item, compare targets with the files on
    // disk, then build the download and install lists. Positions matter, since clientTargets,
    // regTargets and batTargets run parallel to the server's lists.
    m_updateList.clear();
    m_downloads.clear();
    // Every target first: a refused item stops the run before anything is hashed or fetched.
    QStringList clientTargets;
    for (const FileItem &item : qAsConst(m_serverList.files)) {
        QString target;
        if (m_targets.clientFile(item, &target) != UpdateTargets::Target) {
            qWarning().noquote() << "refused client file:" << quotedName(item.path) << quotedName(item.name);
            return UpdatePathRefused;
        }
        clientTargets << target;
    }
    QList<PluginItem> plugins;
    // Taken by value because localPath is filled in on the copy; m_serverList keeps what the
    // server sent.
    for (PluginItem item : qAsConst(m_serverList.plugins)) {
        const UpdateTargets::Outcome outcome = m_targets.pluginFile(item, &item.localPath);
        if (outcome == UpdateTargets::Refused) {
            qWarning().noquote() << "refused plug-in file:" << quotedName(item.path) << quotedName(item.name);
            return UpdatePathRefused;
        }
        // A missing host only drops the plug-in from this run; the other items go on.
        if (outcome == UpdateTargets::HostMissing)
            qDebug().noquote() << QStringLiteral("注册表路径空");
        if (outcome == UpdateTargets::Target)
            plugins << item;
    }
    QStringList regTargets;
    QStringList batTargets;
    for (const RegItem &item : qAsConst(m_serverList.regs)) {
        QString target;
        if (m_targets.updateFile(item.name, &target) != UpdateTargets::Target) {
            qWarning().noquote() << "refused registry file:" << quotedName(item.name);
            return UpdatePathRefused;
        }
        regTargets << target;
    }
    for (const BatItem &item : qAsConst(m_serverList.bats)) {
        QString target;
        if (m_targets.updateFile(item.name, &target) != UpdateTargets::Target) {
            qWarning().noquote() << "refused batch file:" << quotedName(item.name);
            return UpdatePathRefused;
        }
        batTargets << target;
    }
    // One target named twice would be fetched twice and the last would win unseen: refuse the list.
    QSet<QString> seen;
    QStringList all = clientTargets + regTargets + batTargets;
    for (const PluginItem &item : qAsConst(plugins))
        all << item.localPath;
    for (const QString &target : qAsConst(all)) {
        // Cleaned first, so that "a/./b" and "a/b" count as the same target.
        const QString key = QDir::cleanPath(target);
        if (seen.contains(key)) {
            qWarning().noquote() << "refused list: it names one target twice:" << quotedName(target);
            return UpdatePathRefused;
        }
        seen.insert(key);
    }

    // Grows in step with m_updateList.files, so the same index gives a file and its target when
    // the downloads are built.
    QStringList changedTargets;
    for (int i = 0; i < m_serverList.files.size(); ++i) {
        const FileItem &item = m_serverList.files[i];
        const QString &local = clientTargets[i];
        if (!QFileInfo::exists(local)) {
            qDebug().noquote() << quotedName(local) + QStringLiteral("---not found !");
            m_updateList.files << item;
            changedTargets << local;
            continue;
        }
        const QByteArray hash = localHash(local);
        if (sameHash(hash, item.hashCode)) {
            qDebug().noquote() << quotedName(local) + QStringLiteral("---found ~");
            continue;
        }
        qDebug().noquote() << quotedName(local) + QStringLiteral("---hashCode is different !!");
        qDebug().noquote() << QString::fromLatin1(hash);
        m_updateList.files << item;
        changedTargets << local;
    }
    for (const PluginItem &item : qAsConst(plugins)) {
        if (!QFileInfo::exists(item.localPath)) {
            qDebug().noquote() << quotedName(item.localPath) + QStringLiteral("---not found !");
            m_updateList.plugins << item;
        } else if (sameHash(localHash(item.localPath), item.hashCode)) {
            qDebug().noquote() << quotedName(item.localPath) + QStringLiteral("---found ~");
        } else {
            qDebug().noquote() << quotedName(item.localPath) + QStringLiteral("---old version !");
            m_updateList.plugins << item;
        }
    }
    // Registry and batch files are fetched and applied on every run.
    m_updateList.regs = m_serverList.regs;
    m_updateList.bats = m_serverList.bats;

    // The request path follows the server's folders: path "bin" and name "a.dll" ask for
    // "plugins/bin/a.dll" here and "files/bin/a.dll" for a client file. Plug-ins come first in the
    // queue, then client files, registry files and batch files.
    for (const PluginItem &item : qAsConst(m_updateList.plugins))
        m_downloads << Download{QStringLiteral("plugins/") + item.path + QLatin1Char('/') + item.name, item.localPath,
                                item.hashCode, QString()};
    for (int i = 0; i < m_updateList.files.size(); ++i) {
        const FileItem &item = m_updateList.files[i];
        m_downloads << Download{QStringLiteral("files/") + item.path + QLatin1Char('/') + item.name,
                                changedTargets[i], item.hashCode, QString()};
    }
    // Registry files must go in before batch files: runNextInstallStep() picks the program by
    // comparing the step number with the count of registry files.
    m_installSteps.clear();
    m_installHashes.clear();
    for (int i = 0; i < m_updateList.regs.size(); ++i) {
        m_downloads << Download{QStringLiteral("regs/") + m_updateList.regs[i].name, regTargets[i],
                                m_updateList.regs[i].hashCode, QString()};
        m_installSteps << regTargets[i];
        m_installHashes << m_updateList.regs[i].hashCode;
    }
    for (int i = 0; i < m_updateList.bats.size(); ++i) {
        m_downloads << Download{QStringLiteral("bats/") + m_updateList.bats[i].name, batTargets[i],
                                m_updateList.bats[i].hashCode, QString()};
        m_installSteps << batTargets[i];
        m_installHashes << m_updateList.bats[i].hashCode;
    }
    return 0;
}

// ---- downloads ----------------------------------------------------------------------------------

void UpdateRun::downloadFiles()
{
    // m_next is the index of the current download and m_done the count shown to the user. An empty
    // queue is valid: it shows "0/0" and downloadFile() goes on to the install steps without a
    // request.
    m_next = 0;
    m_done = 0;
    emit changeFileNumber(QStringLiteral("0/") + QString::number(m_downloads.size()));
    emit changeProgress(0);
    downloadFile();
}

void UpdateRun::reportCount()
{
    const int total = m_downloads.size();
    emit changeFileNumber(QString::number(m_done) + QLatin1Char('/') + QString::number(total));
    // Multiplied before the integer division: 1 of 3 gives 33, 2 of 3 gives 66 and 3 of 3 gives
    // 100. An empty queue would divide by zero, so it gives 0.
    emit changeProgress(total > 0 ? m_done * 100 / total : 0);
}

bool UpdateRun::makeFolderFor(const QString &file)
{
    const QString folder = QFileInfo(file).path();
    if (QFileInfo(folder).isDir())
        return true;
    // Remember each folder made, deepest last, so that a failed run can take them back.
    QStringList missing;
    // Climbs to the nearest existing ancestor. With only "/app" present, "/app/a/b/x.dll" yields
    // "/app/a" and then "/app/a/b", parents first, as mkdir() needs.
    for (QString f = folder; !QFileInfo::exists(f); f = QFileInfo(f).path()) {
        missing.prepend(f);
        // At the root path() returns the same text, and the climb would not end.
        if (QFileInfo(f).path() == f)
            break;
    }
    for (const QString &f : qAsConst(missing)) {
        if (!QDir().mkdir(f))
            return false;
        // Noted right after it is made, so folders created before a later mkdir() fails are
        // removed too.
        m_createdFolders << f;
    }
    return QFileInfo(folder).isDir();
}

void UpdateRun::downloadFile()
{
    // Files go in place only when the whole queue is staged, so a failed download leaves the
    // installed files untouched.
    if (m_next >= m_downloads.size()) {
        const int placed = putInPlace();
        if (placed != 0) {
            fail(placed);
            return;
        }
        emit changeStatus(QStringLiteral("正在安装更新包..."));
        install();
        return;
    }
    Download &d = m_downloads[m_next];
    const QFileInfo targetInfo(d.target);
    if (targetInfo.exists() && !targetInfo.isFile()) {
        qWarning().noquote() << "cannot replace" << quotedName(d.target) << ": not a file";
        fail(UpdateWriteFailed);
        return;
    }
    if (!makeFolderFor(d.target)) {
        qWarning().noquote() << "cannot make the folder of" << quotedName(d.target);
        fail(UpdateWriteFailed);
        return;
    }
    // Lies in the target's own folder, so the later rename stays within one folder. The random
    // number is padded to eight hex digits: 0x2a gives "x.dll.0000002a.kvupdate".
    d.temp = d.target + QStringLiteral(".%1.kvupdate").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    m_tempFile = std::make_unique<QFile>(d.temp);
    if (!m_tempFile->open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        qWarning().noquote() << "cannot write" << quotedName(d.temp) << ':' << m_tempFile->errorString();
        m_tempFile.reset();
        // Forgotten on purpose: with NewOnly the open may have failed because the file already
        // exists, and discardStaged() must not delete a file this run did not make.
        d.temp.clear();
        fail(UpdateWriteFailed);
        return;
    }
    if (d.request.startsWith(QLatin1String("files/")))
        qDebug().noquote() << d.target;
    m_hash.reset();
    const QString address = m_config.fileUrl(d.request);
    qDebug().noquote() << quotedName(address);
    m_fetch = m_ports.network->get(address, this);
    connect(m_fetch, &UpdateFetch::data, this, &UpdateRun::onFileData);
    connect(m_fetch, &UpdateFetch::finished, this, &UpdateRun::onFileFinished);
}

void UpdateRun::onFileData(const QByteArray &bytes)
{
    if (!m_tempFile)
        return;
    // A short write counts as a failure. The bytes are hashed as they arrive, so the file need not
    // be read again for its check.
    if (m_tempFile->write(bytes) != bytes.size()) {
        qWarning().noquote() << "cannot write" << quotedName(m_tempFile->fileName()) << ':' << m_tempFile->errorString();
        fail(UpdateWriteFailed);
        return;
    }
    m_hash.addData(bytes);
}

void UpdateRun::onFileFinished(int error)
{
    m_fetch->deleteLater();
    m_fetch = nullptr;
    if (error != 0) {
        qWarning() << "download failed:" << error;
        fail(error);
        return;
    }
    Download &d = m_downloads[m_next];
    // Buffered bytes may reach the disk only now, so a full disk can show here although each
    // write() succeeded. The flush result is kept because error() is read after close().
    const bool flushed = m_tempFile->flush();
    m_tempFile->close();
    const bool written = flushed && m_tempFile->error() == QFileDevice::NoError;
    m_tempFile.reset();
    if (!written) {
        qWarning().noquote() << "cannot write" << quotedName(d.temp);
        fail(UpdateWriteFailed);
        return;
    }
    const QByteArray got = m_hash.result().toHex();
    if (!sameHash(got, d.hashCode)) {
        qWarning().noquote() << "hash check failed for" << quotedName(d.request) << ": got" << got << "listed" << d.hashCode;
        fail(UpdateHashMismatch);
        return;
    }
    ++m_done;
    ++m_next;
    reportCount();
    downloadFile();
}

// ---- putting the files in place -----------------------------------------------------------------

int UpdateRun::putInPlace()
{
    // Each old file is moved aside and kept until all new ones are in place; done lists the
    // finished swaps for rollBack().
    QList<Replaced> done;
    for (Download &d : m_downloads) {
        Replaced r{d.target, QString()};
        if (QFileInfo::exists(d.target)) {
            r.backup = backupName(d.target);
            // QFile::rename() does not overwrite, so a leftover backup would block the move.
            QFile::remove(r.backup);
            if (!QFile::rename(d.target, r.backup)) {
                qWarning().noquote() << "cannot replace" << quotedName(d.target);
                rollBack(done);
                return UpdateWriteFailed;
            }
        }
        if (!QFile::rename(d.temp, d.target)) {
            qWarning().noquote() << "cannot put" << quotedName(d.target) << "in place";
            // This entry is not in done yet, so its old file is put back here before the earlier
            // ones are rolled back.
            if (!r.backup.isEmpty())
                QFile::rename(r.backup, d.target);
            rollBack(done);
            return UpdateWriteFailed;
        }
        // The temporary file was created with default permissions; copying the old ones keeps an
        // executable file executable.
        if (!r.backup.isEmpty())
            QFile::setPermissions(d.target, QFile::permissions(r.backup));
        d.temp.clear();
        done << r;
    }
    for (const Replaced &r : qAsConst(done)) {
        if (!r.backup.isEmpty())
            QFile::remove(r.backup);
    }
    m_createdFolders.clear(); // they hold the new files now
    return 0;
}

void UpdateRun::rollBack(const QList<Replaced> &done)
{
    // Undone in reverse order. The new file is removed first because rename() does not overwrite;
    // a target without a backup was not there before and is only removed.
    for (int i = done.size() - 1; i >= 0; --i) {
        const Replaced &r = done[i];
        QFile::remove(r.target);
        if (!r.backup.isEmpty() && !QFile::rename(r.backup, r.target))
            qWarning().noquote() << "cannot restore" << quotedName(r.target) << "from" << quotedName(r.backup);
    }
}

void UpdateRun::discardStaged()
{
    // Closes the open file before it is removed by name. Cleared entries make a second call, from
    // fail() and then the destructor, harmless.
    m_tempFile.reset();
    for (Download &d : m_downloads) {
        if (!d.temp.isEmpty())
            QFile::remove(d.temp);
        d.temp.clear();
    }
    // Deepest first; rmdir() removes only empty folders, so one that has gained other files stays.
    for (int i = m_createdFolders.size() - 1; i >= 0; --i)
        QDir().rmdir(m_createdFolders[i]);
    m_createdFolders.clear();
}

// ---- installation and restart -------------------------------------------------------------------

void UpdateRun::install()
{
    // m_next now counts install steps. Temporary names and created folders were cleared by
    // putInPlace(), so a failure from here on leaves the new files in place.
    m_next = 0;
    runNextInstallStep();
}

void UpdateRun::runNextInstallStep()
{
    if (m_next >= m_installSteps.size()) {
        startClient();
        return;
    }
    const QString file = m_installSteps[m_next];
    // What runs is exactly what the list named, even if the folder changed since the download.
    if (!sameHash(localHash(file), m_installHashes[m_next])) {
        qWarning().noquote() << "staged file changed before it ran:" << quotedName(file);
        fail(UpdateHashMismatch);
        return;
    }
    // With 2 registry and 3 batch files, steps 0 and 1 use the importer and steps 2 to 4 use
    // /bin/sh.
    const bool isReg = m_next < m_updateList.regs.size();
    const QString program = isReg ? importerProgram() : QStringLiteral("/bin/sh");
    QPointer<UpdateRun> self(this);
    m_ports.system->run(program, {file}, m_config.currentDir, [self, file](int exitCode) {
        // The program may end after the run was destroyed or has ended; its exit code is then
        // ignored.
        if (!self || !self->m_running)
            return;
        qDebug().noquote() << quotedName(file) << "ended with" << exitCode;
        if (exitCode != 0) {
            // A registry import or batch file that failed leaves the install unfinished.
            qWarning().noquote() << "install step failed:" << quotedName(file) << "exit code" << exitCode;
            self->fail(UpdateStepFailed);
            return;
        }
        ++self->m_next;
        self->runNextInstallStep();
    });
}

void UpdateRun::startClient()
{
    const QString program = clientProgram();
    // A client that does not start is only logged: the files are already updated, so the run still
    // ends with quit().
    if (!m_ports.system->startDetached(program, QStringList(), m_config.currentDir))
        qWarning().noquote() << "cannot start the client:" << quotedName(program);
    m_running = false;
    emit quit();
    emit ended();
}

void UpdateRun::fail(int error)
{
    // Lets only the first failure through and ignores one that comes after the run has ended.
    if (!m_running)
        return;
    m_running = false;
    if (m_fetch) {
        // Disconnected first, because abort() can emit finished at once and bring its handler back
        // in here. deleteLater() is used since fail() may be running inside the fetch's own data
        // signal.
        m_fetch->disconnect(this);
        m_fetch->abort();
        m_fetch->deleteLater();
        m_fetch = nullptr;
    }
    discardStaged();
    emit failedAndQuit(error);
    emit ended();
}
