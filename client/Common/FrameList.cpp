// Reading frame lists into arithmetic runs, and the containment test on those runs.

#include "FrameList.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// [0-9], not \d: a full-width digit is no frame number.
const QRegularExpression &framePattern(int which)
{
    static const QRegularExpression patterns[] = {
        // a single frame
        QRegularExpression(QRegularExpression::anchoredPattern(QStringLiteral("-?[0-9]{1,6}"))),
        // a range, with an optional step
        QRegularExpression(QRegularExpression::anchoredPattern(
            QStringLiteral("-?[0-9]{1,6}(-+[0-9]{1,6})+(:-?[0-9]{1,6})?"))),
        // a range text starting with a non-negative number
        QRegularExpression(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{1,6}(-+[0-9]{1,6})+"))),
        // a range text ending with a negative number: the last separator is "--"
        QRegularExpression(QRegularExpression::anchoredPattern(
            QStringLiteral("-?[0-9]{1,6}(-+[0-9]{1,6})*(--[0-9]{1,6})"))),
        // a range text ending with a non-negative number: the last separator is "-"
        QRegularExpression(QRegularExpression::anchoredPattern(
            QStringLiteral("-?[0-9]{1,6}(-+[0-9]{1,6})*(-[0-9]{1,6})"))),
    };
    return patterns[which];
}
enum FramePattern { SingleFrame, RangeItem, StartsNonNegative, EndsNegative, EndsNonNegative };

bool matches(FramePattern which, const QString &text)
{
    return framePattern(which).match(text).hasMatch();
}

// The bounds of a range text. Without a step and starting with a digit, every number is
// non-negative whatever the dashes between them ("5--3" is 3 to 5). With a step, or starting with
// a minus sign, the last separator tells the sign of the last bound: "--" makes it negative, a
// single dash not; three or more dashes as the last separator leave it open, and such an item is
// refused rather than guessed.
bool readBounds(const QString &rangeText, bool hasStep, qint64 *first, qint64 *last)
{
    bool firstOk = false;
    bool lastOk = false;
    if (!hasStep && matches(StartsNonNegative, rangeText)) {
        *first = rangeText.left(rangeText.indexOf(QLatin1Char('-'))).toLongLong(&firstOk);
        *last = rangeText.mid(rangeText.lastIndexOf(QLatin1Char('-')) + 1).toLongLong(&lastOk);
        return firstOk && lastOk;
    }
    const int lastDash = rangeText.lastIndexOf(QLatin1Char('-'));
    if (matches(EndsNegative, rangeText))
        *last = rangeText.mid(lastDash).toLongLong(&lastOk);
    else if (matches(EndsNonNegative, rangeText))
        *last = rangeText.mid(lastDash + 1).toLongLong(&lastOk);
    else
        return false;
    *first = rangeText.left(rangeText.indexOf(QLatin1Char('-'), 1)).toLongLong(&firstOk);
    return firstOk && lastOk;
}

// The run in ascending order, whatever order it is produced in.
FrameList::Run ascending(const FrameList::Run &run)
{
    if (run.step > 0 || run.count <= 1)
        return {run.first, run.count <= 1 ? 1 : run.step, run.count};
    return {run.first + (run.count - 1) * run.step, -run.step, run.count};
}

qint64 lastOf(const FrameList::Run &ascendingRun)
{
    return ascendingRun.first + (ascendingRun.count - 1) * ascendingRun.step;
}

struct FrameInterval {
    qint64 low;
    qint64 high;
};

} // namespace

FrameList FrameList::readItem(const QString &item, bool *valid)
{
    FrameList frames;
    if (matches(SingleFrame, item)) {
        bool ok = false;
        const qint64 frame = item.toLongLong(&ok);
        if (ok)
            frames.m_runs.append({frame, 1, 1});
        else
            *valid = false;
        return frames;
    }
    if (!matches(RangeItem, item)) {
        *valid = false;
        return frames;
    }
    const int colon = item.indexOf(QLatin1Char(':'));
    const bool hasStep = colon >= 0;
    bool stepOk = true;
    const qint64 step = hasStep ? item.mid(colon + 1).toLongLong(&stepOk) : 1;
    qint64 first = 0;
    qint64 last = 0;
    if (!stepOk || step == 0 || !readBounds(hasStep ? item.left(colon) : item, hasStep, &first, &last)) {
        *valid = false;
        return frames;
    }
    const qint64 low = std::min(first, last);
    const qint64 high = std::max(first, last);
    const qint64 stride = step > 0 ? step : -step;
    frames.m_runs.append({step > 0 ? low : high, step, (high - low) / stride + 1});
    return frames;
}

FrameList FrameList::read(const QString &text, bool *valid)
{
    FrameList frames;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return frames;
    for (const QString &item : trimmed.split(QLatin1Char(','), Qt::KeepEmptyParts))
        frames.append(readItem(item, valid));
    return frames;
}

FrameList::Verdict FrameList::check(const QString &typed, const QString &orderText)
{
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return Verdict::Empty;
    bool orderValid = true;
    const FrameList order = read(orderText, &orderValid);
    bool valid = true;
    const FrameList wanted = read(text, &valid);
    if (!valid || wanted.isEmpty())
        return Verdict::BadFormat;
    return wanted.liesWithin(order) ? Verdict::Accepted : Verdict::OutOfRange;
}

qint64 FrameList::frameCount() const
{
    qint64 total = 0;
    for (const Run &run : m_runs)
        total += run.count;
    return total;
}

bool FrameList::contains(qint64 frame) const
{
    for (const Run &run : m_runs) {
        const Run up = ascending(run);
        if (frame >= up.first && frame <= lastOf(up) && (frame - up.first) % up.step == 0)
            return true;
    }
    return false;
}

// Each wanted run is walked from its lowest frame. At a frame x, an order run holding x whose step
// divides the wanted step holds every wanted frame up to its end, so the walk jumps there; a run
// whose step does not divide it holds x alone, and the walk takes one step. Plain ranges of the
// order are merged first, so "1-50,51-100" takes "1-100" in one jump.
bool FrameList::liesWithin(const FrameList &other) const
{
    QVector<FrameInterval> plain;
    QVector<Run> stepped;
    for (const Run &run : other.m_runs) {
        const Run up = ascending(run);
        if (up.step == 1)
            plain.append({up.first, lastOf(up)});
        else
            stepped.append(up);
    }
    std::sort(plain.begin(), plain.end(),
              [](const FrameInterval &left, const FrameInterval &right) { return left.low < right.low; });
    QVector<FrameInterval> merged;
    for (const FrameInterval &interval : plain) {
        if (!merged.isEmpty() && interval.low <= merged.last().high + 1)
            merged.last().high = std::max(merged.last().high, interval.high);
        else
            merged.append(interval);
    }

    for (const Run &run : m_runs) {
        const Run up = ascending(run);
        qint64 index = 0;
        while (index < up.count) {
            const qint64 frame = up.first + index * up.step;
            qint64 reach = -1; // the last wanted index known to be held
            auto held = std::upper_bound(merged.cbegin(), merged.cend(), frame,
                                         [](qint64 value, const FrameInterval &interval) { return value < interval.low; });
            if (held != merged.cbegin() && frame <= (held - 1)->high)
                reach = index + ((held - 1)->high - frame) / up.step;
            for (const Run &orderRun : stepped) {
                if (frame < orderRun.first || frame > lastOf(orderRun)
                    || (frame - orderRun.first) % orderRun.step != 0)
                    continue;
                const qint64 upTo = (up.count == 1 || up.step % orderRun.step != 0)
                                        ? index
                                        : index + (lastOf(orderRun) - frame) / up.step;
                reach = std::max(reach, upTo);
            }
            if (reach < index)
                return false;
            index = reach + 1;
        }
    }
    return true;
}

QVector<int> FrameList::toList() const
{
    QVector<int> frames;
    for (const Run &run : m_runs)
        for (qint64 i = 0; i < run.count; ++i)
            frames.append(int(run.first + i * run.step));
    return frames;
}
