#pragma once
// A table model's handle on the store. The models are called from many threads and live as long
// as the process, while whoever owns the store may hand over another one, or none, or delete it:
// set() waits for the calls already under way, so once it returns no thread of this model
// touches the previous store; a store that is deleted while still handed over is dropped as it
// goes (its owner must still not delete it while another thread is using it).
//
// Hold a Use only around the store call itself (never while emitting or calling another model):
// it is the innermost lock before the store's own.

#include <QMetaObject>
#include <QMutex>

class DataBase;

class StoreRef
{
public:
    StoreRef() = default;
    ~StoreRef();
    StoreRef(const StoreRef &) = delete;
    StoreRef &operator=(const StoreRef &) = delete;

    void set(DataBase *db);

    class Use
    {
    public:
        explicit Use(StoreRef &ref);
        Use(const Use &) = delete;
        Use &operator=(const Use &) = delete;

        explicit operator bool() const { return m_db != nullptr; }
        DataBase *operator->() const { return m_db; }

    private:
        QMutexLocker m_lock;
        DataBase *m_db;
    };

private:
    void dropLocked();

    QMutex m_mutex;
    DataBase *m_db = nullptr;
    QMetaObject::Connection m_gone;
};
