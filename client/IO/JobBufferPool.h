#pragma once
// The buffers of large plug-in jobs, kept for the next job. A fresh buffer of tens of megabytes is
// mapped by the system page by page as it is first written, and on some machines that costs more
// than reading the job into it (microseconds a page, more once the system has handed the memory
// back to its host); the buffer of the last large job is kept a while after its job has gone on,
// and the next job is read into it, its pages in place.
//
//   QByteArray body = pool.take(size);   // null: none kept, too small, or still in use
//   ... fill the body, hand it on ...;
//   pool.keep(body);                      // reused once every copy handed on has gone
//
// Lives on the thread of the job port; the copies handed on may go on any thread.

#include <QByteArray>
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

    // The kept buffer, size bytes long, when it is large enough and nothing else holds it any more.
    QByteArray take(int size);
    // The buffer of a job handed on (shared with its copies until they go).
    void keep(const QByteArray &buffer);
    // The memory of the buffer kept, 0 when none is.
    qint64 keptBytes() const { return m_kept.capacity(); }
    void setKeepTime(int ms) { m_forget.setInterval(ms); }   // tests

private:
    QByteArray m_kept;
    QTimer m_forget;
};
