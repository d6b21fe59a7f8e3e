#pragma once
// What the web-disk screens last received: the entries of the folder last listed on the online
// disk and on a project or result disk, the folders visited on each, the recycle bin, and the
// request numbers that let only the reply to the latest request through.

#include "WebDiskRecords.h"

#include <QAtomicInt>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPair>
#include <QSet>

// One visited web-disk folder.
struct SkyDrivePath_c
{
    QString path;     // the parent's path, "/", the folder's name
    qint64 id = -1;   // the folder's file id
    int type = 0;
    int farmId = -1;
};
Q_DECLARE_METATYPE(SkyDrivePath_c)

// The latest listing asked on the online disk: its number and the folder it asked for, noted and
// read as one, so a reply is never read against another request's folder.
struct OnlineListing_c
{
    int sn = -1;
    QString path;
};

class SkyDriveTable : public QObject
{
    Q_OBJECT

public:
    explicit SkyDriveTable(QObject *parent = nullptr);

    // Request context.
    void setSn_Online(int sn);
    int getSn_Online();
    void setPath_Online(QString path);
    QString getPath_Online();
    void setListing_Online(int sn, QString path);
    OnlineListing_c getListing_Online();
    // The online view asked a listing (before its request is noted: on its way it may wait behind
    // the reading of an answer). A listing noted before it is no longer the latest.
    void noteAsked_Online();
    // sn is the latest listing noted and nothing was asked since.
    bool isLatest_Online(int sn);
    // A listing's entries and folders, stored only while sn is still the latest listing: the test
    // and the store are one step, so a request noted meanwhile leaves the table as it was.
    bool storeListing_Online(int sn, const QList<RecvWebDiskFile_c> &files, const QList<SkyDrivePath_c> &folders);
    void setSn_RemoveOnline(int sn);
    int getSn_RemoveOnline();
    void setSn_Offline(int sn);
    int getSn_Offline();
    void setPath_Offline(QString path);
    QString getPath_Offline();
    void setSn_OfflineResult(int sn);
    int getSn_OfflineResult();
    void setPath_OfflineResult(QString path);
    QString getPath_OfflineResult();
    void setSn_RemoveOffline(int sn);
    int getSn_RemoveOffline();
    void setSn_ProjectFileId(QString projectNum, int sn);
    int getSn_ProjectFileId();
    QString getProjectNum_ProjectFileId();
    // The result disk's root request has a number of its own: opening the results right after
    // the files must not drop the files' answer.
    void setSn_ProjectResultFileId(QString projectNum, int sn);
    int getSn_ProjectResultFileId();
    QString getProjectNum_ProjectResultFileId();
    void setSn_Recycle(int sn);
    int getSn_Recycle();

    // File lists.
    void clearFileList_Online();
    void clearFileList_Offline();
    void addFile_Online(RecvWebDiskFile_c file);
    void replaceFileList_Online(QList<RecvWebDiskFile_c> list);
    void addFile_Offline(RecvWebDiskFile_c file);
    QList<RecvWebDiskFile_c> getFileList_Online();
    QList<RecvWebDiskFile_c> getFileList_Offline();
    bool getFile_Online(qint64 fileId, int fileOrDir, int farmID, RecvWebDiskFile_c &out);
    bool getFile_Offline(qint64 fileId, int fileOrDir, RecvWebDiskFile_c &out);
    // A whole listing in one step: the list is never seen half filled or emptied by a bad reply.
    void replaceFileList_Offline(QList<RecvWebDiskFile_c> list);
    // The result disk keeps its own entries and folders: both disks have the project number as root.
    void replaceFileList_OfflineResult(QList<RecvWebDiskFile_c> list);
    QList<RecvWebDiskFile_c> getFileList_OfflineResult();
    bool getFile_OfflineResult(qint64 fileId, int fileOrDir, RecvWebDiskFile_c &out);

    // Path lists.
    void addPath_Online(QString path, qint64 id, int type, int farmId);
    // The folders of one listing in one step, matched by id and farm as addPath_Online does.
    void addPaths_Online(const QList<SkyDrivePath_c> &folders);
    void addPath_Offline(QString path, qint64 id, int type, int farmId);
    SkyDrivePath_c getPathByName_Online(QString path);
    SkyDrivePath_c getPathByName_Offline(QString path);
    SkyDrivePath_c getPathById_Online(qint64 id, int farmId);
    // The keys (id and farm) of the folder at path and of every folder above it, as this table
    // knows them. A listing of that folder that gave one of them to another path would leave the
    // folder or a parent with no record to be asked by.
    QSet<QPair<qint64, int>> getFolderLineKeys_Online(const QString &path);
    SkyDrivePath_c getPathById_Offline(qint64 id);
    void addPath_OfflineResult(QString path, qint64 id, int type, int farmId);
    // The folders of one listing in one step.
    void addPaths_Offline(const QList<SkyDrivePath_c> &folders);
    void addPaths_OfflineResult(const QList<SkyDrivePath_c> &folders);
    SkyDrivePath_c getPathByName_OfflineResult(QString path);
    SkyDrivePath_c getPathById_OfflineResult(qint64 id);
    void removePathsUnder_Online(QString prefix);
    void removePathsUnder_Offline(QString prefix);

    // Recycle bin.
    void addRecycleList(QList<RecvRecycleList_c> list);
    QList<RecvRecycleList_c> getRecycleList();
    void clearRecycleList();
    bool getRecycleFile(qint64 fileId, RecvRecycleList_c &out);
    qint64 getFileIdFromSn_RestoreRecycle(int sn);
    qint64 getFileIdFromSn_DeleteRecycle(int sn);
    void setSn_RestoreRecycle(qint64 fileId, int sn);
    void setSn_DeleteRecycle(qint64 fileId, int sn);

    // A new user must never see the previous user's disks or get replies meant for them.
    void clearUserData();

private:
    static void addFile(QMutex &mutex, QList<RecvWebDiskFile_c> &list, const RecvWebDiskFile_c &file);
    static SkyDrivePath_c pathByName(QMutex &mutex, const QList<SkyDrivePath_c> &list, const QString &path);
    // The folders visited on a project disk, found by path and by id without a walk through all
    // of them (a disk's folders add up over many listings).
    struct DiskFolders
    {
        QList<SkyDrivePath_c> list;
        QHash<QString, int> byPath;
        QHash<qint64, int> byId;  // the first record of an id
        void add(const SkyDrivePath_c &record);
        SkyDrivePath_c path(const QString &path) const;
        SkyDrivePath_c id(qint64 id) const;
        void removeUnder(const QString &prefix);
        void clear();
        void reindex();
    };
    static bool fileById(QMutex &mutex, const QList<RecvWebDiskFile_c> &list, qint64 fileId, int fileOrDir, RecvWebDiskFile_c &out);
    static void removeUnder(QMutex &mutex, QList<SkyDrivePath_c> &list, const QString &prefix);

    QMutex m_fileMutex_Online;
    QList<RecvWebDiskFile_c> m_fileList_Online;
    QMutex m_pathMutex_Online;
    QList<SkyDrivePath_c> m_pathList_Online;
    QAtomicInt m_sn_Online{-1};
    int m_asked_Online = 0;            // the view's asks, under m_pathTextMutex_Online
    int m_askedAtListing_Online = 0;   // of them, those made when the latest listing was noted
    bool latestLocked_Online(int sn) const;
    QMutex m_pathTextMutex_Online;
    QString m_path_Online;
    QAtomicInt m_sn_RemoveOnline{-1};

    QMutex m_fileMutex_Offline;
    QList<RecvWebDiskFile_c> m_fileList_Offline;
    QMutex m_pathMutex_Offline;
    DiskFolders m_pathList_Offline;
    QAtomicInt m_sn_Offline{-1};
    QMutex m_pathTextMutex_Offline;
    QString m_path_Offline;
    QAtomicInt m_sn_OfflineResult{-1};
    QMutex m_pathTextMutex_OfflineResult;
    QString m_path_OfflineResult;
    QAtomicInt m_sn_RemoveOffline{-1};
    QMutex m_projectFileIdMutex;
    int m_sn_ProjectFileId = -1;
    QString m_projectNum_ProjectFileId;
    int m_sn_ProjectResultFileId = -1;
    QString m_projectNum_ProjectResultFileId;
    QMutex m_fileMutex_OfflineResult;
    QList<RecvWebDiskFile_c> m_fileList_OfflineResult;
    QMutex m_pathMutex_OfflineResult;
    DiskFolders m_pathList_OfflineResult;

    QMutex m_recycleMutex;
    QList<RecvRecycleList_c> m_recycleList;
    QAtomicInt m_sn_Recycle{-1};
};
