/*
 * Keeps plug-in entries in a mutex-guarded list; addPlugin returns the id that updateState later
 * searches for.
 */
#include "PluginTable.h"

#include <QMutexLocker>

#include <atomic>

namespace {
// Shared by all tables, while each locks only its own mutex, hence atomic. The first id is 1.
std::atomic_int g_lastPluginId{0};
}

PluginTable::PluginTable(QObject *parent)
    : QObject(parent)
    , m_list(new QList<PluginItem_c>)
{
}

PluginTable::~PluginTable()
{
    delete m_list;
}

int PluginTable::addPlugin(PluginItem_c item)
{
    QMutexLocker lock(&m_mutex);
    item.id = ++g_lastPluginId;
    m_list->append(item);
    return item.id;
}

bool PluginTable::updateState(int id, const QString &state, const QString &stateText)
{
    QMutexLocker lock(&m_mutex);
    for (PluginItem_c &item : *m_list) {
        if (item.id == id) {
            item.state = state;
            item.stateText = stateText;
            return true;
        }
    }
    return false;
}
