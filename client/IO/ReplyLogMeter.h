#pragma once
// Which replies a link logs line by line. In each second (from the first reply after a quiet one)
// the first kLinesPerSecond replies get their lines; the rest are only counted, by command, and
// the counts are logged once that second is over. A flood of small replies thus writes a few
// lines a second, not two a reply, and its size is still in the log.
//
//   [quiet] --reply--> [second open: lines] --kLinesPerSecond taken--> [counting]
//   [counting] --due() once the second is over--> counts handed out; the next reply opens a second
//   (the link asks due() before each take(), and at its end takeAll())

#include <QVector>
#include <QtGlobal>

class ReplyLogMeter
{
public:
    static constexpr int kLinesPerSecond = 20;
    static constexpr qint64 kSecondMs = 1000;

    struct Count_c
    {
        int module = 0;
        int cmd = 0;
        qint64 replies = 0;
        bool operator==(const Count_c &o) const { return module == o.module && cmd == o.cmd && replies == o.replies; }
    };

    // True when the reply at nowMs (monotonic) gets its own log lines, false when it is counted.
    bool take(int module, int cmd, qint64 nowMs);
    // The counts of a second that is over by nowMs, in the order their commands first came
    // (empty while it lasts); they are forgotten.
    QVector<Count_c> due(qint64 nowMs);
    // Every count now, over or not.
    QVector<Count_c> takeAll();
    bool counting() const { return !m_counts.isEmpty(); }
    // While counting: when due() hands the counts out (the end of the second they are in).
    qint64 dueAt() const { return m_secondStart + kSecondMs; }

private:
    qint64 m_secondStart = 0;
    bool m_open = false;
    int m_lines = 0;
    QVector<Count_c> m_counts;   // few commands: a list is the cheapest map
};
