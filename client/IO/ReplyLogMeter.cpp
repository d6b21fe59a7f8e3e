/*
 * Limits log lines with a time window kept in m_secondStart and m_lines, and tallies the overflow
 * by command in m_counts until takeAll() empties it.
 */
#include "ReplyLogMeter.h"

bool ReplyLogMeter::take(int module, int cmd, qint64 nowMs)
{
    if (!m_open || nowMs - m_secondStart >= kSecondMs) {
        // Counts not handed out yet stay and go with the next second's.
        m_open = true;
        m_secondStart = nowMs;
        m_lines = 0;
    }
    if (m_lines < kLinesPerSecond) {
        ++m_lines;
        return true;
    }
    for (Count_c &c : m_counts) {
        if (c.module == module && c.cmd == cmd) {
            ++c.replies;
            return false;
        }
    }
    m_counts.append(Count_c{module, cmd, 1});
    return false;
}

QVector<ReplyLogMeter::Count_c> ReplyLogMeter::due(qint64 nowMs)
{
    if (m_counts.isEmpty() || nowMs - m_secondStart < kSecondMs)
        return {};
    return takeAll();
}

QVector<ReplyLogMeter::Count_c> ReplyLogMeter::takeAll()
{
    QVector<Count_c> out;
    out.swap(m_counts);
    // Closes the window, so the next take() starts a new second with its full 20 lines.
    m_open = false;
    return out;
}
