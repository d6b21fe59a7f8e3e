#pragma once
// Frame lists as typed by a customer or given by the farm ("1,5-10,20-30:2"). An item may cover up
// to two million frames, so items are kept as arithmetic runs and every question (how many, does one
// list lie inside another) is answered by arithmetic, or at worst by one bit per frame of the span
// asked about; no frame is ever listed one by one.

#include <QString>
#include <QVector>

class FrameList
{
public:
    // first, first + step, … (count frames), in the order the item produces them.
    struct Run {
        qint64 first = 0;
        qint64 step = 1;
        qint64 count = 0;
    };

    enum class Verdict {
        Accepted,
        Empty,      // nothing typed
        BadFormat,  // an item does not parse, or nothing was read
        OutOfRange, // some frame is not among the order's frames
    };

    // One item; *valid is cleared (never set) when the item is not a frame list item.
    static FrameList readItem(const QString &item, bool *valid);
    // A whole list: trimmed; empty -> no frames and *valid untouched; items split at every ",",
    // empty ones kept (and invalid). Readable items keep their frames when another one fails.
    static FrameList read(const QString &text, bool *valid);

    // The check of a typed list against the order's own list. A flaw in the order's text is never
    // reported: its readable items are the order's frames. steps, when given, has the
    // comparison's steps added to it (see liesWithin).
    static Verdict check(const QString &typed, const QString &orderText, qint64 *steps = nullptr);

    bool isEmpty() const { return m_runs.isEmpty(); }
    qint64 frameCount() const;
    bool contains(qint64 frame) const;
    // Every frame of this list (duplicates allowed) occurs in `other`. steps, when given, has the
    // comparison's steps added to it: each run sorted, merged or tried, each residue class
    // compared, each frame or word of the bit set marked or read; so a caller can bound the work
    // of a list, whatever the machine.
    bool liesWithin(const FrameList &other, qint64 *steps = nullptr) const;
    const QVector<Run> &runs() const { return m_runs; }
    // The frames one by one, in produced order; for small lists (shown texts, tests).
    QVector<int> toList() const;

private:
    void append(const FrameList &other) { m_runs += other.m_runs; }
    QVector<Run> m_runs;
};
