#pragma once
// The logged-in user's list of finished uploads and downloads (newest first on screen), a
// page-wise window of the table transcomplete plus the transfers finished in this run.

#include "StoreRef.h"
#include "TransferRecords.h"

#include <QList>
#include <QMutex>
#include <QObject>
#include <QHash>

class DataBase;
class FileIDTable;

class TransCompleteTable : public QObject
{
    Q_OBJECT

public:
    explicit TransCompleteTable(FileIDTable *idTable, QObject *parent = nullptr);

    void setDataBase(DataBase *db);
    void setUserName(QString username);
    QString getUserName();

    bool readFromDataBase();
    int addMsg_init(TransCompleteMsg_c msg);
    bool deleteMsg(int id);
    void clearMsg();
    QList<TransCompleteMsg_c> getMsgList();

signals:
    void recvNewData_append(TransCompleteMsg_c msg);
    void recvNewData_insert(TransCompleteMsg_c msg);
    void transCompleteRemoved(TransCompleteMsg_c msg);
    // Every record of the user went; comes before the removal of each held entry.
    void transCompleteCleared();
    void readDataFromDataBase(QString username, int limit, int offset);

public slots:
    void slotGetMore(int count);
    void slotClearAll();
    void recvNewDataFromUpload(FileUploadMsg_c msg);
    void recvNewDataFromDownload(FileDownloadMsg_c msg);
    // An entry that never became a transfer (a pushed result refused, with its reason as the
    // status): stored and shown first, like a transfer that ends now.
    void addFailedEntry(TransCompleteMsg_c entry);

private:
    // What makes two entries the same stored record (the store has no key of its own).
    static QString heldKey(const TransCompleteMsg_c &msg);
    void holdLocked(const TransCompleteMsg_c &msg, bool first);

    QMutex m_mutex;
    QList<TransCompleteMsg_c> m_msgs;  // in the list's order: newest first
    QHash<QString, int> m_held;        // heldKey -> entries held with it
    FileIDTable *m_idTable;
    StoreRef m_store;  // the store; handed over or withdrawn at any time
    QString m_username;
    const int m_refillThreshold = 10;
    const int m_firstPage = 20;
};
