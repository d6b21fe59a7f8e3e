/*
 * Swaps the store pointer under one mutex and listens for the store's destroyed signal, so that a
 * deleted store leaves a null pointer that Use reports as false.
 */
#include "StoreRef.h"

#include "DataBase.h"

StoreRef::~StoreRef()
{
    QMutexLocker lock(&m_mutex);
    dropLocked();
}

void StoreRef::set(DataBase *db)
{
    QMutexLocker lock(&m_mutex);
    if (db == m_db)
        return;
    dropLocked();
    m_db = db;
    if (db) {
        m_gone = QObject::connect(db, &QObject::destroyed, [this, db] {
            QMutexLocker gone(&m_mutex);
            // A store replaced in the meantime must not clear its successor.
            if (m_db == db) {
                m_db = nullptr;
                m_gone = QMetaObject::Connection();
            }
        });
    }
}

void StoreRef::dropLocked()
{
    if (m_gone)
        QObject::disconnect(m_gone);
    m_gone = QMetaObject::Connection();
    m_db = nullptr;
}

StoreRef::Use::Use(StoreRef &ref)
    : m_lock(&ref.m_mutex)
    , m_db(ref.m_db)
{
}
