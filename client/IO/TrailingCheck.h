#pragma once
// The check value of a large body worked out on a thread of its own while the body is still being
// read into its buffer: the reader only copies, the serial hash follows a little behind it, and
// most of it is done by the time the last byte is in.
//
//   TrailingCheck check(module, cmd, body.constData(), body.size());
//   ... read into body ...; check.advance(filled);     // bytes [0, filled) are in place
//   const int value = check.wait();                   // once filled == size
//
// The buffer must stay where it is until the value is known or the check is destroyed (which stops
// the thread at once, within one step).

#include <QtGlobal>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class TrailingCheck
{
public:
    // onDone, when given, is called on the check's own thread with the value once every byte is in.
    TrailingCheck(int module, int cmd, const char *data, qint64 size, std::function<void(int)> onDone = {});
    ~TrailingCheck();
    TrailingCheck(const TrailingCheck &) = delete;
    TrailingCheck &operator=(const TrailingCheck &) = delete;

    void advance(qint64 filled);
    // Blocks until the value of all size bytes is known (only once every byte is in: the rest is
    // computing, never waiting for a peer).
    int wait();

private:
    void run(int module, int cmd);

    const char *const m_data;
    const qint64 m_size;
    std::function<void(int)> m_onDone;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    qint64 m_filled = 0;
    bool m_stop = false;
    bool m_done = false;
    int m_value = 0;
    std::thread m_thread;
};
