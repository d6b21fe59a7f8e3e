#pragma once
// The reply-log meter for lines that several threads write per chunk (the download dispatcher's
// and the file workers'): in each second the first lines go to the log, the rest are counted and
// the counts said once that second is over, so a flood or a run of many small files writes a few
// lines a second. Any thread; the counts are said outside the lock.

#include "ReplyLogMeter.h"

#include <QMutex>

#include <functional>

class SharedReplyLog
{
public:
    using Say = std::function<void(const ReplyLogMeter::Count_c &count)>;
    using Clock = std::function<qint64()>;   // monotonic milliseconds

    explicit SharedReplyLog(Say say, Clock clock = nullptr);

    // True when the line of this chunk goes to the log, false when it is counted; the counts of a
    // second that is over are said first.
    bool take(int module, int cmd);
    // The counts of a second that is over (a timer of the caller's asks each second).
    void sayDue();
    // Every count now.
    void sayAll();
    bool counting();
    void setClock(Clock clock);

private:
    qint64 now() const;
    void say(const QVector<ReplyLogMeter::Count_c> &counts) const;

    QMutex m_mutex;
    ReplyLogMeter m_meter;
    Say m_say;
    Clock m_clock;
};
