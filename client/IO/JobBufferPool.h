#pragma once
// The buffers of large plug-in jobs, kept for the next job. A fresh buffer of tens of megabytes is
// mapped by the system page by page as it is first written, and on some machines that costs more
// than reading the job into it (microseconds a page, more once the system has handed the memory
// back to its host); the buffer of the last large job is kept a while after its job has gone on,
// and the next job is read into it, its pages in place.
//
//   platform::LargeBuffer body = pool.take(size);   // null: none kept, too small, or still in use
//   ... fill the body, hand its view on ...;
//   pool.keep(std::move(body));                    // reused once every view handed on has gone
//
// Lives on the thread of the job port; the views handed on may go on any thread.

#include "LargeBuffer.h"

#include <QObject>
#include <QTimer>

class JobBufferPool : public QObject
{
    Q_OBJECT

public:
    // Smaller buffers cost little: they are not kept.
    static constexpr qint64 kMinBytes = 4 * 1024 * 1024;
    // A kept buffer no job took again in this time is let go.
    static constexpr int kKeepMs = 20000;

    explicit JobBufferPool(QObject *parent = nullptr);

    // The kept buffer, size bytes long, when it is large enough and no view of it is held any more.
    platform::LargeBuffer take(int size);
    // The buffer of a job handed on (its views may still be read).
    void keep(platform::LargeBuffer &&buffer);
    // The memory of the buffer kept, 0 when none is.
    qint64 keptBytes() const { return m_kept.isNull() ? 0 : m_kept.capacity(); }
    void setKeepTime(int ms) { m_forget.setInterval(ms); }   // tests
    // A buffer let go while its job is still on its way is unmapped once the job has gone: looked
    // at this often until then.
    static constexpr int kSweepMs = 1000;
    void setSweepTime(int ms) { m_sweep.setInterval(ms); }   // tests

private:
    void letGo(platform::LargeBuffer &buffer);

    platform::LargeBuffer m_kept;
    QTimer m_forget;
    QTimer m_sweep;
};
