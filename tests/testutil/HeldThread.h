#pragma once
// Holds the first threads of one name (a worker thread or a job thread) at the start of their run
// until let go: a stop past its bound shows without a stalled share or a wait of 10 s. The hold
// has a bound of its own (120 s), so a failed test still ends. Needs the program to link the
// client's common library (WorkerThread).

#include "WorkerThread.h"

#include <QDeadlineTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QWaitCondition>

#include <memory>

class HeldThread
{
public:
    explicit HeldThread(const QString &name, int count = 1)
        : m_state(std::make_shared<State>())
    {
        m_state->name = name;
        m_state->count = count;
        WorkerThreadBase::setStartHookForTests([state = m_state](const QString &thread) {
            QMutexLocker lock(&state->mutex);
            if (thread != state->name || state->held >= state->count)
                return;
            ++state->held;
            state->changed.wakeAll();
            const QDeadlineTimer bound(120000);
            while (!state->open && state->changed.wait(&state->mutex, bound)) {
            }
        });
    }
    ~HeldThread()
    {
        letGo();
        WorkerThreadBase::setStartHookForTests(nullptr);
    }
    HeldThread(const HeldThread &) = delete;
    HeldThread &operator=(const HeldThread &) = delete;

    // True once `count` threads are in the hold; false after ms.
    bool waitHeld(int ms = 20000)
    {
        QMutexLocker lock(&m_state->mutex);
        const QDeadlineTimer deadline(ms);
        while (m_state->held < m_state->count) {
            if (!m_state->changed.wait(&m_state->mutex, deadline))
                return m_state->held >= m_state->count;
        }
        return true;
    }
    void letGo()
    {
        QMutexLocker lock(&m_state->mutex);
        m_state->open = true;
        m_state->changed.wakeAll();
    }

private:
    struct State
    {
        QMutex mutex;
        QWaitCondition changed;
        QString name;
        int count = 1;
        int held = 0;
        bool open = false;
    };
    std::shared_ptr<State> m_state;
};
