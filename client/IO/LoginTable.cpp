#include "LoginTable.h"

#include <QMutexLocker>

LoginTable *LoginTable::instance()
{
    static LoginTable table;
    return &table;
}

void LoginTable::setIOByTcp_Business(IOByTcp *link)
{
    QMutexLocker lock(&m_mutex);
    m_business = link;
}

IOByTcp *LoginTable::getIOByTcp_Business()
{
    QMutexLocker lock(&m_mutex);
    return m_business;
}
