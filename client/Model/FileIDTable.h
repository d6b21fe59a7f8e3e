#pragma once
// Hands out the client's local ids: numbers unique within one run that name one record of the
// transfer models (upload, download, completed entry) while it is in memory. Never stored.

#include <QList>
#include <QMutex>
#include <QObject>

struct FileIdEntry_c
{
    int id = -1;
    int type = 0;  // 0 / 1 upload of an order / project, 2 download, 4 completed transfer
};

class FileIDTable : public QObject
{
    Q_OBJECT

public:
    explicit FileIDTable(QObject *parent = nullptr);

    // A new id (the first of the run is 1), registered with its kind.
    int addId(int type);
    FileIdEntry_c getType(int id);
    bool contains(int id);
    bool removeId(int id);

private:
    QMutex m_mutex;
    QList<FileIdEntry_c> m_entries;
};
