/*
 * Holds what the web disk pages share: the number and path of the requests in progress, the file
 * lists, the known folders and the recycle bin. A request stores its number first; the reply is
 * matched against it, and its files and folders then go into the lists, which getters hand out as
 * copies taken under a lock. The online side also counts requests, so a listing overtaken by a
 * later request is refused. Online folders are known by id and farm, while the offline and offline
 * result folders are known by path and indexed in DiskFolders.
 */
#include "SkyDriveTable.h"

#include <QMutexLocker>

SkyDriveTable::SkyDriveTable(QObject *parent)
    : QObject(parent)
{
    registerWebDiskRecordMetaTypes();
    qRegisterMetaType<SkyDrivePath_c>("SkyDrivePath_c");
}

// ---- request context ----

void SkyDriveTable::setSn_Online(int sn)
{
    // The number and the count are written under one lock, so latestLocked_Online never compares a
    // new number with an old count.
    QMutexLocker lock(&m_pathTextMutex_Online);
    m_sn_Online.storeRelaxed(sn);
    // Remembers how many requests had been noted when this listing was asked for. With
    // m_asked_Online at 4, setSn_Online(17) stores 4; a later noteAsked_Online makes it 5, and the
    // reply to 17 no longer counts as the latest.
    m_askedAtListing_Online = m_asked_Online;
}

// Outdates the listing in progress without touching its number; setSn_Online or setListing_Online
// must follow before a listing is accepted again.
void SkyDriveTable::noteAsked_Online()
{
    QMutexLocker lock(&m_pathTextMutex_Online);
    ++m_asked_Online;
}

bool SkyDriveTable::isLatest_Online(int sn)
{
    QMutexLocker lock(&m_pathTextMutex_Online);
    return latestLocked_Online(sn);
}

// The caller must hold m_pathTextMutex_Online. The number -1 stands for no request, so it is
// refused even when the stored number is -1 as well.
bool SkyDriveTable::latestLocked_Online(int sn) const
{
    return sn != -1 && sn == m_sn_Online.loadRelaxed() && m_askedAtListing_Online == m_asked_Online;
}
int SkyDriveTable::getSn_Online() { return m_sn_Online.loadRelaxed(); }
void SkyDriveTable::setSn_RemoveOnline(int sn) { m_sn_RemoveOnline.storeRelaxed(sn); }
int SkyDriveTable::getSn_RemoveOnline() { return m_sn_RemoveOnline.loadRelaxed(); }
void SkyDriveTable::setSn_Offline(int sn) { m_sn_Offline.storeRelaxed(sn); }
int SkyDriveTable::getSn_Offline() { return m_sn_Offline.loadRelaxed(); }
void SkyDriveTable::setSn_OfflineResult(int sn) { m_sn_OfflineResult.storeRelaxed(sn); }
int SkyDriveTable::getSn_OfflineResult() { return m_sn_OfflineResult.loadRelaxed(); }
void SkyDriveTable::setSn_RemoveOffline(int sn) { m_sn_RemoveOffline.storeRelaxed(sn); }
int SkyDriveTable::getSn_RemoveOffline() { return m_sn_RemoveOffline.loadRelaxed(); }
void SkyDriveTable::setSn_Recycle(int sn) { m_sn_Recycle.storeRelaxed(sn); }
int SkyDriveTable::getSn_Recycle() { return m_sn_Recycle.loadRelaxed(); }

void SkyDriveTable::setPath_Online(QString path)
{
    QMutexLocker lock(&m_pathTextMutex_Online);
    m_path_Online = path;
}

QString SkyDriveTable::getPath_Online()
{
    QMutexLocker lock(&m_pathTextMutex_Online);
    return m_path_Online;
}

// Stores number and path in one step, so getListing_Online cannot pair a new number with the
// previous path, which could happen between separate calls to setSn_Online and setPath_Online.
void SkyDriveTable::setListing_Online(int sn, QString path)
{
    QMutexLocker lock(&m_pathTextMutex_Online);
    m_sn_Online.storeRelaxed(sn);
    m_path_Online = path;
    m_askedAtListing_Online = m_asked_Online;
}

OnlineListing_c SkyDriveTable::getListing_Online()
{
    QMutexLocker lock(&m_pathTextMutex_Online);
    return OnlineListing_c{m_sn_Online.loadRelaxed(), m_path_Online};
}

bool SkyDriveTable::storeListing_Online(int sn, const QList<RecvWebDiskFile_c> &files,
                                        const QList<SkyDrivePath_c> &folders)
{
    // Held across the store: a request noted now waits until this listing is in, and its own
    // reply then replaces it.
    QMutexLocker lock(&m_pathTextMutex_Online);
    // Uses the variant that takes no lock, because this method already holds the mutex that
    // isLatest_Online would take again.
    if (!latestLocked_Online(sn))
        return false;
    // Folders go in before files, so a reader who sees the new files can already look up the
    // folders that came with them. Both calls take their own list's mutex inside
    // m_pathTextMutex_Online; code that holds a list mutex must therefore not ask for the path
    // text mutex, or the two could deadlock.
    addPaths_Online(folders);
    replaceFileList_Online(files);
    return true;
}

void SkyDriveTable::setPath_Offline(QString path)
{
    QMutexLocker lock(&m_pathTextMutex_Offline);
    m_path_Offline = path;
}

QString SkyDriveTable::getPath_Offline()
{
    QMutexLocker lock(&m_pathTextMutex_Offline);
    return m_path_Offline;
}

void SkyDriveTable::setPath_OfflineResult(QString path)
{
    QMutexLocker lock(&m_pathTextMutex_OfflineResult);
    m_path_OfflineResult = path;
}

QString SkyDriveTable::getPath_OfflineResult()
{
    QMutexLocker lock(&m_pathTextMutex_OfflineResult);
    return m_path_OfflineResult;
}

void SkyDriveTable::setSn_ProjectFileId(QString projectNum, int sn)
{
    // Project number and request number change together under this mutex, which also guards the
    // pair for result files. The two getters lock separately, so a caller reading both may see a
    // change in between.
    QMutexLocker lock(&m_projectFileIdMutex);
    m_projectNum_ProjectFileId = projectNum;
    m_sn_ProjectFileId = sn;
}

int SkyDriveTable::getSn_ProjectFileId()
{
    QMutexLocker lock(&m_projectFileIdMutex);
    return m_sn_ProjectFileId;
}

QString SkyDriveTable::getProjectNum_ProjectFileId()
{
    QMutexLocker lock(&m_projectFileIdMutex);
    return m_projectNum_ProjectFileId;
}

void SkyDriveTable::setSn_ProjectResultFileId(QString projectNum, int sn)
{
    QMutexLocker lock(&m_projectFileIdMutex);
    m_projectNum_ProjectResultFileId = projectNum;
    m_sn_ProjectResultFileId = sn;
}

int SkyDriveTable::getSn_ProjectResultFileId()
{
    QMutexLocker lock(&m_projectFileIdMutex);
    return m_sn_ProjectResultFileId;
}

QString SkyDriveTable::getProjectNum_ProjectResultFileId()
{
    QMutexLocker lock(&m_projectFileIdMutex);
    return m_projectNum_ProjectResultFileId;
}

// ---- file lists ----

void SkyDriveTable::addFile(QMutex &mutex, QList<RecvWebDiskFile_c> &list, const RecvWebDiskFile_c &file)
{
    // The copy keeps the record usable even if file refers to an element of list that removeAt
    // drops below.
    const RecvWebDiskFile_c copy = file;
    QMutexLocker lock(&mutex);
    for (int i = 0; i < list.size(); ++i) {
        // Id and kind together identify an entry, so a file and a folder with the same id can
        // stand side by side. A replaced entry moves to the end of the list instead of keeping its
        // place.
        if (list.at(i).fileId == copy.fileId && list.at(i).fileOrDir == copy.fileOrDir) {
            list.removeAt(i);
            break;
        }
    }
    list.append(copy);
}

void SkyDriveTable::clearFileList_Online()
{
    QMutexLocker lock(&m_fileMutex_Online);
    m_fileList_Online.clear();
}

void SkyDriveTable::clearFileList_Offline()
{
    QMutexLocker lock(&m_fileMutex_Offline);
    m_fileList_Offline.clear();
}

void SkyDriveTable::addFile_Online(RecvWebDiskFile_c file) { addFile(m_fileMutex_Online, m_fileList_Online, file); }
void SkyDriveTable::addFile_Offline(RecvWebDiskFile_c file) { addFile(m_fileMutex_Offline, m_fileList_Offline, file); }

QList<RecvWebDiskFile_c> SkyDriveTable::getFileList_Online()
{
    QMutexLocker lock(&m_fileMutex_Online);
    return m_fileList_Online;
}

QList<RecvWebDiskFile_c> SkyDriveTable::getFileList_Offline()
{
    QMutexLocker lock(&m_fileMutex_Offline);
    return m_fileList_Offline;
}

// Unlike the offline lookups, this one also needs the farm to match. When nothing matches, out
// keeps what it held, so the caller must check the result before using it.
bool SkyDriveTable::getFile_Online(qint64 fileId, int fileOrDir, int farmID, RecvWebDiskFile_c &out)
{
    QMutexLocker lock(&m_fileMutex_Online);
    for (const RecvWebDiskFile_c &f : qAsConst(m_fileList_Online)) {
        if (f.fileId == fileId && f.fileOrDir == fileOrDir && f.farmID == farmID) {
            out = f;
            return true;
        }
    }
    return false;
}

// Shared by the offline and offline result lookups. The mutex passed must be the one guarding
// list; the first match wins, and out is untouched on false.
bool SkyDriveTable::fileById(QMutex &mutex, const QList<RecvWebDiskFile_c> &list, qint64 fileId, int fileOrDir,
                            RecvWebDiskFile_c &out)
{
    QMutexLocker lock(&mutex);
    for (const RecvWebDiskFile_c &f : list) {
        if (f.fileId == fileId && f.fileOrDir == fileOrDir) {
            out = f;
            return true;
        }
    }
    return false;
}

bool SkyDriveTable::getFile_Offline(qint64 fileId, int fileOrDir, RecvWebDiskFile_c &out)
{
    return fileById(m_fileMutex_Offline, m_fileList_Offline, fileId, fileOrDir, out);
}

void SkyDriveTable::replaceFileList_Online(QList<RecvWebDiskFile_c> list)
{
    QMutexLocker lock(&m_fileMutex_Online);
    m_fileList_Online = list;
}

void SkyDriveTable::replaceFileList_Offline(QList<RecvWebDiskFile_c> list)
{
    QMutexLocker lock(&m_fileMutex_Offline);
    m_fileList_Offline = list;
}

void SkyDriveTable::replaceFileList_OfflineResult(QList<RecvWebDiskFile_c> list)
{
    QMutexLocker lock(&m_fileMutex_OfflineResult);
    m_fileList_OfflineResult = list;
}

QList<RecvWebDiskFile_c> SkyDriveTable::getFileList_OfflineResult()
{
    QMutexLocker lock(&m_fileMutex_OfflineResult);
    return m_fileList_OfflineResult;
}

bool SkyDriveTable::getFile_OfflineResult(qint64 fileId, int fileOrDir, RecvWebDiskFile_c &out)
{
    return fileById(m_fileMutex_OfflineResult, m_fileList_OfflineResult, fileId, fileOrDir, out);
}

// ---- path lists ----

void SkyDriveTable::addPath_Online(QString path, qint64 id, int type, int farmId)
{
    const SkyDrivePath_c record{path, id, type, farmId};
    QMutexLocker lock(&m_pathMutex_Online);
    for (SkyDrivePath_c &p : m_pathList_Online) {
        // A folder is the same when id and farm agree, whatever its path. A renamed folder thus
        // overwrites its old record in place, and the same id on another farm gets a record of its
        // own.
        if (p.id == id && p.farmId == farmId) {
            p = record;
            return;
        }
    }
    m_pathList_Online.append(record);
}

void SkyDriveTable::addPaths_Online(const QList<SkyDrivePath_c> &folders)
{
    if (folders.isEmpty())
        return;
    QMutexLocker lock(&m_pathMutex_Online);
    // Maps id and farm to a place in the list, so a large batch needs one pass over the list
    // instead of a search for each folder. addPath_Online and this method both keep that pair
    // unique, so one place per key is enough.
    QHash<QPair<qint64, int>, int> placeOf;
    placeOf.reserve(m_pathList_Online.size() + folders.size());
    for (int i = 0; i < m_pathList_Online.size(); ++i)
        placeOf.insert(qMakePair(m_pathList_Online.at(i).id, m_pathList_Online.at(i).farmId), i);
    for (const SkyDrivePath_c &record : folders) {
        const auto key = qMakePair(record.id, record.farmId);
        const auto at = placeOf.constFind(key);
        if (at != placeOf.constEnd()) {
            m_pathList_Online[at.value()] = record;
            continue;
        }
        // The size before the append is the place the record is about to get: with three records
        // held, the new one gets place 3. Noting it at once lets a repeat later in the same batch
        // overwrite it rather than add a second record.
        placeOf.insert(key, m_pathList_Online.size());
        m_pathList_Online.append(record);
    }
}

// Keeps one record for each path, while an id may occur under several paths. byPath and byId hold
// places in list, and byId points to the first record with that id.
void SkyDriveTable::DiskFolders::add(const SkyDrivePath_c &record)
{
    const auto at = byPath.constFind(record.path);
    if (at == byPath.constEnd()) {
        // Both indexes take the size before the append, which is the new record's place.
        byPath.insert(record.path, list.size());
        if (!byId.contains(record.id))
            byId.insert(record.id, list.size());
        list.append(record);
        return;
    }
    const qint64 oldId = list.at(at.value()).id;
    list[at.value()] = record;
    // A changed id can alter which record comes first for the old and the new id, so the indexes
    // are rebuilt. With /a and /b both holding id 7, byId leads 7 to place 0; after /a gets id 9,
    // 7 must lead to place 1 and 9 to place 0. With the id unchanged, the places stay right and
    // the rebuild is spared.
    if (oldId != record.id)
        reindex();
}

// An unknown path gives a default record rather than an error, as the id lookup does for an
// unknown id.
SkyDrivePath_c SkyDriveTable::DiskFolders::path(const QString &p) const
{
    const auto at = byPath.constFind(p);
    return at == byPath.constEnd() ? SkyDrivePath_c() : list.at(at.value());
}

SkyDrivePath_c SkyDriveTable::DiskFolders::id(qint64 i) const
{
    const auto at = byId.constFind(i);
    return at == byId.constEnd() ? SkyDrivePath_c() : list.at(at.value());
}

void SkyDriveTable::DiskFolders::removeUnder(const QString &prefix)
{
    // Runs backwards so that a removal shifts just the records already looked at. The prefix is
    // compared as plain text: /a also matches /ab, while /a/ leaves the folder /a itself in the
    // list.
    for (int i = list.size() - 1; i >= 0; --i) {
        if (list.at(i).path.startsWith(prefix, Qt::CaseSensitive))
            list.removeAt(i);
    }
    // Removals move the later records, so the places in both indexes no longer hold.
    reindex();
}

void SkyDriveTable::DiskFolders::clear()
{
    list.clear();
    byPath.clear();
    byId.clear();
}

// Needed after any change that shifts places or alters an id. The contains check keeps the first
// place for a repeated id, the same rule add follows.
void SkyDriveTable::DiskFolders::reindex()
{
    byPath.clear();
    byId.clear();
    for (int i = 0; i < list.size(); ++i) {
        byPath.insert(list.at(i).path, i);
        if (!byId.contains(list.at(i).id))
            byId.insert(list.at(i).id, i);
    }
}

void SkyDriveTable::addPath_Offline(QString path, qint64 id, int type, int farmId)
{
    QMutexLocker lock(&m_pathMutex_Offline);
    // The farm is stored but plays no part in finding the record: adding the same path for another
    // farm replaces it.
    m_pathList_Offline.add(SkyDrivePath_c{path, id, type, farmId});
}

void SkyDriveTable::addPath_OfflineResult(QString path, qint64 id, int type, int farmId)
{
    QMutexLocker lock(&m_pathMutex_OfflineResult);
    m_pathList_OfflineResult.add(SkyDrivePath_c{path, id, type, farmId});
}

void SkyDriveTable::addPaths_Offline(const QList<SkyDrivePath_c> &folders)
{
    // One lock covers the whole batch, so a reader sees either none of these folders or all of
    // them.
    QMutexLocker lock(&m_pathMutex_Offline);
    for (const SkyDrivePath_c &f : folders)
        m_pathList_Offline.add(f);
}

void SkyDriveTable::addPaths_OfflineResult(const QList<SkyDrivePath_c> &folders)
{
    QMutexLocker lock(&m_pathMutex_OfflineResult);
    for (const SkyDrivePath_c &f : folders)
        m_pathList_OfflineResult.add(f);
}

SkyDrivePath_c SkyDriveTable::getPathByName_OfflineResult(QString path)
{
    QMutexLocker lock(&m_pathMutex_OfflineResult);
    return m_pathList_OfflineResult.path(path);
}

SkyDrivePath_c SkyDriveTable::getPathById_OfflineResult(qint64 id)
{
    QMutexLocker lock(&m_pathMutex_OfflineResult);
    return m_pathList_OfflineResult.id(id);
}

// Scans in list order and gives the first match. Online records are unique by id and farm, not by
// path, so two farms may both have the path and the earlier record wins.
SkyDrivePath_c SkyDriveTable::pathByName(QMutex &mutex, const QList<SkyDrivePath_c> &list, const QString &path)
{
    QMutexLocker lock(&mutex);
    for (const SkyDrivePath_c &p : list) {
        if (p.path == path)
            return p;
    }
    return SkyDrivePath_c();
}

SkyDrivePath_c SkyDriveTable::getPathByName_Online(QString path)
{
    return pathByName(m_pathMutex_Online, m_pathList_Online, path);
}

SkyDrivePath_c SkyDriveTable::getPathByName_Offline(QString path)
{
    QMutexLocker lock(&m_pathMutex_Offline);
    return m_pathList_Offline.path(path);
}

SkyDrivePath_c SkyDriveTable::getPathById_Online(qint64 id, int farmId)
{
    QMutexLocker lock(&m_pathMutex_Online);
    for (const SkyDrivePath_c &p : qAsConst(m_pathList_Online)) {
        if (p.id == id && p.farmId == farmId)
            return p;
    }
    return SkyDrivePath_c();
}

// Collects the id and farm of the folder at path and of the known folders above it, across farms.
// Folders on the way that were never added to the list are simply absent from the set.
QSet<QPair<qint64, int>> SkyDriveTable::getFolderLineKeys_Online(const QString &path)
{
    QSet<QPair<qint64, int>> keys;
    QMutexLocker lock(&m_pathMutex_Online);
    for (const SkyDrivePath_c &p : qAsConst(m_pathList_Online)) {
        // The size test comes first because it keeps the index in at() within path. The slash test
        // then stops partial names: for /a/bc, the record /a is above since a slash follows it,
        // but /a/b is not, as the next character is c.
        const bool above = p.path.size() < path.size() && path.at(p.path.size()) == QLatin1Char('/')
                           && path.startsWith(p.path, Qt::CaseSensitive);
        if (above || p.path == path)
            keys.insert(qMakePair(p.id, p.farmId));
    }
    return keys;
}

SkyDrivePath_c SkyDriveTable::getPathById_Offline(qint64 id)
{
    QMutexLocker lock(&m_pathMutex_Offline);
    return m_pathList_Offline.id(id);
}

void SkyDriveTable::removeUnder(QMutex &mutex, QList<SkyDrivePath_c> &list, const QString &prefix)
{
    QMutexLocker lock(&mutex);
    // Goes from the end so that removeAt does not make the loop skip a record. There is no index
    // to rebuild for this plain list.
    for (int i = list.size() - 1; i >= 0; --i) {
        if (list.at(i).path.startsWith(prefix, Qt::CaseSensitive))
            list.removeAt(i);
    }
}

void SkyDriveTable::removePathsUnder_Online(QString prefix) { removeUnder(m_pathMutex_Online, m_pathList_Online, prefix); }
void SkyDriveTable::removePathsUnder_Offline(QString prefix)
{
    QMutexLocker lock(&m_pathMutex_Offline);
    m_pathList_Offline.removeUnder(prefix);
}

// ---- recycle bin ----

void SkyDriveTable::addRecycleList(QList<RecvRecycleList_c> list)
{
    // Replaces the whole list despite its name: entries absent from the new list are dropped, and
    // the order is that of the new one.
    QMutexLocker lock(&m_recycleMutex);
    QList<RecvRecycleList_c> fresh;
    for (RecvRecycleList_c entry : list) {
        for (const RecvRecycleList_c &old : qAsConst(m_recycleList)) {
            if (old.fileId == entry.fileId) {
                // The request numbers of a restore or delete in progress are carried over to the
                // fresh entry; without this, a refresh in between would leave the reply's number
                // with no file to lead to.
                entry.restoreSn = old.restoreSn;
                entry.deleteSn = old.deleteSn;
                break;
            }
        }
        fresh.append(entry);
    }
    m_recycleList = fresh;
}

QList<RecvRecycleList_c> SkyDriveTable::getRecycleList()
{
    QMutexLocker lock(&m_recycleMutex);
    return m_recycleList;
}

void SkyDriveTable::clearRecycleList()
{
    QMutexLocker lock(&m_recycleMutex);
    m_recycleList.clear();
}

bool SkyDriveTable::getRecycleFile(qint64 fileId, RecvRecycleList_c &out)
{
    QMutexLocker lock(&m_recycleMutex);
    for (const RecvRecycleList_c &e : qAsConst(m_recycleList)) {
        if (e.fileId == fileId) {
            out = e;
            return true;
        }
    }
    return false;
}

// Leads from the number of a restore reply back to the file it was asked for; -1 when no entry
// carries that number, for example because the entry has since left the list.
qint64 SkyDriveTable::getFileIdFromSn_RestoreRecycle(int sn)
{
    QMutexLocker lock(&m_recycleMutex);
    for (const RecvRecycleList_c &e : qAsConst(m_recycleList)) {
        if (e.restoreSn == sn)
            return e.fileId;
    }
    return -1;
}

qint64 SkyDriveTable::getFileIdFromSn_DeleteRecycle(int sn)
{
    QMutexLocker lock(&m_recycleMutex);
    for (const RecvRecycleList_c &e : qAsConst(m_recycleList)) {
        if (e.deleteSn == sn)
            return e.fileId;
    }
    return -1;
}

void SkyDriveTable::setSn_RestoreRecycle(qint64 fileId, int sn)
{
    QMutexLocker lock(&m_recycleMutex);
    // An id that is not in the list is ignored, so the entry must be there before its request
    // number is set.
    for (RecvRecycleList_c &e : m_recycleList) {
        if (e.fileId == fileId) {
            e.restoreSn = sn;
            return;
        }
    }
}

void SkyDriveTable::setSn_DeleteRecycle(qint64 fileId, int sn)
{
    QMutexLocker lock(&m_recycleMutex);
    for (RecvRecycleList_c &e : m_recycleList) {
        if (e.fileId == fileId) {
            e.deleteSn = sn;
            return;
        }
    }
}

void SkyDriveTable::clearUserData()
{
    // Each list is emptied under its own lock, one after another, so another thread may briefly
    // see some parts cleared and others not.
    clearFileList_Online();
    clearFileList_Offline();
    clearRecycleList();
    {
        QMutexLocker lock(&m_pathMutex_Online);
        m_pathList_Online.clear();
    }
    {
        QMutexLocker lock(&m_pathMutex_Offline);
        m_pathList_Offline.clear();
    }
    replaceFileList_OfflineResult({});
    {
        QMutexLocker lock(&m_pathMutex_OfflineResult);
        m_pathList_OfflineResult.clear();
    }
    // With the numbers at -1, latestLocked_Online refuses a listing still on its way for the
    // previous user. The request count is left alone, since it is just compared with its own
    // earlier value.
    for (QAtomicInt *sn : {&m_sn_Online, &m_sn_RemoveOnline, &m_sn_Offline, &m_sn_OfflineResult,
                           &m_sn_RemoveOffline, &m_sn_Recycle})
        sn->storeRelaxed(-1);
    setPath_Online(QString());
    setPath_Offline(QString());
    setPath_OfflineResult(QString());
    // An empty project number with -1 puts both pairs back to having no request.
    setSn_ProjectFileId(QString(), -1);
    setSn_ProjectResultFileId(QString(), -1);
}
