#pragma once
// Work over a large buffer on a thread of its own while the buffer is still being filled: the
// filler only copies bytes in and says how far they go, the work (a check value, a shape check)
// follows a little behind, and most of it is done by the time the last byte is in.
//
//   TrailingWork work("job shape", body.constData(), body.size(), [&](const char *p, qint64 n) { ...; return true; });
//   ... read into body ...; work.advance(filled);   // bytes [0, filled) are in place
//   work.wait();                                    // once filled == size: every byte was stepped over
//
// The buffer must stay where it is until the work has ended or is destroyed (which stops the
// thread at once, within one step).

#include <QString>
#include <QtGlobal>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

class QThread;

class TrailingWork
{
public:
    // Called on the work's thread with each stretch of new bytes, in order, a mebibyte at most;
    // false when the rest need not be looked at (the work ends there).
    using Step = std::function<bool(const char *data, qint64 size)>;
    // name is the thread's; done, when given, is called on the work's thread once the last step is
    // taken, before wait() returns (not when the work is stopped).
    TrailingWork(const QString &name, const char *data, qint64 size, Step step, std::function<void()> done = {});
    ~TrailingWork();
    TrailingWork(const TrailingWork &) = delete;
    TrailingWork &operator=(const TrailingWork &) = delete;

    void advance(qint64 filled);
    // Blocks until the work has ended: only once every byte is in (or the step said stop), so the
    // rest is computing, never waiting for a peer.
    void wait();

    static constexpr qint64 kStep = 1 << 20;   // a stop request is seen within this many bytes

private:
    void run();

    const char *const m_data;
    const qint64 m_size;
    Step m_step;
    std::function<void()> m_done;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    qint64 m_filled = 0;
    bool m_stop = false;
    bool m_ended = false;
    bool m_asleep = false;   // the thread waits for bytes: only then does advance wake it
    std::unique_ptr<QThread> m_thread;
};
