/*
 * Registers each new id with its type in a list guarded by the instance's mutex and scans that
 * list for lookups and removals, while the numbers come from a counter with its own mutex, so two
 * tables in one process don't share an id.
 */
#include "FileIDTable.h"

#include <QMutexLocker>

namespace {
// One counter for the whole process, shared by every instance.
int s_lastId = 0;
QMutex s_counterMutex;
} // namespace

FileIDTable::FileIDTable(QObject *parent)
    : QObject(parent)
{
}

int FileIDTable::addId(int type)
{
    QMutexLocker lock(&m_mutex);
    int id;
    {
        QMutexLocker counter(&s_counterMutex);
        id = ++s_lastId;
    }
    m_entries.append(FileIdEntry_c{id, type});
    return id;
}

FileIdEntry_c FileIDTable::getType(int id)
{
    QMutexLocker lock(&m_mutex);
    for (const FileIdEntry_c &e : qAsConst(m_entries)) {
        if (e.id == id)
            return e;
    }
    // An id of -1 means not found, as the ids handed out start at 1.
    return FileIdEntry_c{-1, 0};
}

bool FileIDTable::contains(int id)
{
    QMutexLocker lock(&m_mutex);
    for (const FileIdEntry_c &e : qAsConst(m_entries)) {
        if (e.id == id)
            return true;
    }
    return false;
}

bool FileIDTable::removeId(int id)
{
    QMutexLocker lock(&m_mutex);
    for (int i = 0; i < m_entries.size(); ++i) {
        if (m_entries.at(i).id == id) {
            m_entries.removeAt(i);
            return true;
        }
    }
    return false;
}
