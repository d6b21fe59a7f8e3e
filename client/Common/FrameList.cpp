// Reading frame lists into arithmetic runs, and the containment test on those runs.

#include "FrameList.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <numeric>
#include <tuple>
#include <vector>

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

qint64 floorDiv(qint64 a, qint64 b)
{
    const qint64 q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

qint64 ceilDiv(qint64 a, qint64 b)
{
    return -floorDiv(-a, b);
}

qint64 positiveMod(qint64 a, qint64 m)
{
    const qint64 r = a % m;
    return r < 0 ? r + m : r;
}

// x with (a * x) % m == 1, for a and m coprime (m >= 1).
qint64 inverseMod(qint64 a, qint64 m)
{
    qint64 oldR = positiveMod(a, m), r = m, oldS = 1, s = 0;
    while (r != 0) {
        const qint64 q = oldR / r;
        std::tie(oldR, r) = std::make_pair(r, oldR - q * r);
        std::tie(oldS, s) = std::make_pair(s, oldS - q * s);
    }
    return positiveMod(oldS, m);
}

// The indices i (0 <= i < n) of a wanted run a + i*s that one order run holds: those of the range
// [low, high] with i % period == residue.
struct IndexClass {
    qint64 period;
    qint64 residue;
    qint64 low;
    qint64 high;
};

// Whether the order runs (ascending, step >= 1) hold every frame of the wanted run, compared as
// ranges: each order run holds the wanted indices of one residue class modulo its period, so per
// residue modulo the periods' common multiple the held indices are plain intervals. -1 when that
// multiple is more than the run's own frames or than what is left of *budget (the work it takes
// comes off *budget).
int heldAsClasses(const FrameList::Run &want, const QVector<FrameList::Run> &order, qint64 *budget, qint64 *steps)
{
    const qint64 n = want.count;
    QVector<IndexClass> classes;
    qint64 period = 1;
    for (const FrameList::Run &run : order) {
        ++*steps;
        const qint64 last = lastOf(run);
        const qint64 low = std::max<qint64>(0, ceilDiv(run.first - want.first, want.step));
        const qint64 high = std::min<qint64>(n - 1, floorDiv(last - want.first, want.step));
        if (low > high)
            continue;
        // want.first + i*s == run.first (mod t)  <=>  i*s == d (mod t)
        const qint64 g = std::gcd(want.step, run.step);
        const qint64 d = run.first - want.first;
        if (positiveMod(d, g) != 0)
            continue;
        const qint64 p = run.step / g;
        const qint64 residue = p == 1 ? 0 : positiveMod((d / g) * inverseMod(want.step / g, p), p);
        classes.append({p, residue, low, high});
        period = std::lcm(period, p);
        if (period > n || period * qint64(classes.size() + 1) > *budget)
            return -1;
    }
    *budget -= period * qint64(classes.size() + 1);
    QVector<FrameInterval> held;
    for (qint64 r = 0; r < std::min(period, n); ++r) {
        held.clear();
        for (const IndexClass &c : classes) {
            ++*steps;
            if (r % c.period != c.residue)
                continue;
            const qint64 qLow = std::max<qint64>(0, ceilDiv(c.low - r, period));
            const qint64 qHigh = floorDiv(c.high - r, period);
            if (qLow <= qHigh)
                held.append({qLow, qHigh});
        }
        std::sort(held.begin(), held.end(), [](const FrameInterval &l, const FrameInterval &h) { return l.low < h.low; });
        const qint64 lastQ = (n - 1 - r) / period;
        qint64 next = 0;   // the first index of this class not yet known to be held
        for (const FrameInterval &interval : held) {
            if (interval.low > next)
                break;
            next = std::max(next, interval.high + 1);
        }
        if (next <= lastQ)
            return 0;
    }
    return 1;
}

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

FrameList::Verdict FrameList::check(const QString &typed, const QString &orderText, qint64 *steps)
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
    return wanted.liesWithin(order, steps) ? Verdict::Accepted : Verdict::OutOfRange;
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

namespace {

// Runs of one step whose frames fall in one residue class, joined where they overlap or meet
// ("1-500:7,8-999999:7" is one run): typed lists and order texts often repeat an item, and each
// run left costs a pass of its own below.
QVector<FrameList::Run> mergedRuns(const QVector<FrameList::Run> &runs, qint64 *steps)
{
    *steps += runs.size();
    QVector<FrameList::Run> up;
    up.reserve(runs.size());
    for (const FrameList::Run &run : runs) {
        const FrameList::Run a = ascending(run);
        if (a.count > 0 && a.step >= 1)
            up.append(a);
    }
    std::sort(up.begin(), up.end(), [](const FrameList::Run &l, const FrameList::Run &r) {
        return std::make_tuple(l.step, positiveMod(l.first, l.step), l.first)
               < std::make_tuple(r.step, positiveMod(r.first, r.step), r.first);
    });
    QVector<FrameList::Run> merged;
    for (const FrameList::Run &run : up) {
        if (!merged.isEmpty()) {
            FrameList::Run &last = merged.last();
            if (last.step == run.step && positiveMod(last.first - run.first, run.step) == 0
                && run.first <= lastOf(last) + run.step) {
                const qint64 end = std::max(lastOf(last), lastOf(run));
                last.count = (end - last.first) / last.step + 1;
                continue;
            }
        }
        merged.append(run);
    }
    return merged;
}

// One bit per frame of [low, low + size).
class FrameBits
{
public:
    FrameBits(qint64 low, qint64 high, qint64 *steps)
        : m_low(low), m_words(std::size_t((high - low) / 64 + 1), 0), m_steps(steps)
    {
        *m_steps += qint64(m_words.size());
    }

    void markRange(qint64 from, qint64 to)
    {
        const qint64 a = from - m_low;
        const qint64 b = to - m_low;
        const qint64 wa = a / 64;
        const qint64 wb = b / 64;
        const quint64 headMask = ~quint64(0) << (a % 64);
        const quint64 tailMask = ~quint64(0) >> (63 - b % 64);
        if (wa == wb) {
            m_words[std::size_t(wa)] |= headMask & tailMask;
            return;
        }
        m_words[std::size_t(wa)] |= headMask;
        *m_steps += wb - wa;
        for (qint64 w = wa + 1; w < wb; ++w)
            m_words[std::size_t(w)] = ~quint64(0);
        m_words[std::size_t(wb)] |= tailMask;
    }
    void markStepped(qint64 from, qint64 to, qint64 step)
    {
        *m_steps += (to - from) / step + 1;
        for (qint64 frame = from - m_low; frame <= to - m_low; frame += step)
            m_words[std::size_t(frame / 64)] |= quint64(1) << (frame % 64);
    }
    bool allRange(qint64 from, qint64 to) const
    {
        const qint64 a = from - m_low;
        const qint64 b = to - m_low;
        const qint64 wa = a / 64;
        const qint64 wb = b / 64;
        const quint64 headMask = ~quint64(0) << (a % 64);
        const quint64 tailMask = ~quint64(0) >> (63 - b % 64);
        if (wa == wb)
            return (m_words[std::size_t(wa)] & (headMask & tailMask)) == (headMask & tailMask);
        if ((m_words[std::size_t(wa)] & headMask) != headMask || (m_words[std::size_t(wb)] & tailMask) != tailMask)
            return false;
        for (qint64 w = wa + 1; w < wb; ++w) {
            if (m_words[std::size_t(w)] != ~quint64(0)) {
                *m_steps += w - wa;
                return false;
            }
        }
        *m_steps += wb - wa;
        return true;
    }
    bool allStepped(qint64 from, qint64 to, qint64 step) const
    {
        for (qint64 frame = from - m_low; frame <= to - m_low; frame += step) {
            if (!(m_words[std::size_t(frame / 64)] & (quint64(1) << (frame % 64)))) {
                *m_steps += (frame - (from - m_low)) / step + 1;
                return false;
            }
        }
        *m_steps += (to - from) / step + 1;
        return true;
    }

private:
    qint64 m_low;
    std::vector<quint64> m_words;
    qint64 *m_steps;
};

// Adds the steps a comparison took to the caller's count, however the comparison returns.
struct StepCount {
    explicit StepCount(qint64 *out) : m_out(out) {}
    ~StepCount()
    {
        if (m_out)
            *m_out += steps;
    }
    StepCount(const StepCount &) = delete;
    StepCount &operator=(const StepCount &) = delete;
    qint64 steps = 0;

private:
    qint64 *m_out;
};

// The residue comparison's work, for all wanted runs of one check together.
constexpr qint64 kClassBudget = qint64(1) << 21;

} // namespace

// A wanted run one plain range holds is settled by a look-up; one whose periods against the
// order's stepped runs have a small common multiple is compared by residues; the rest are looked
// up in one bit set of the order's frames over their span, filled run by run. Frames have at most
// six digits, so that span is at most about two million bits. (Walking such runs frame by frame
// against hundreds of stepped items of prime steps blocked the window for seconds.)
bool FrameList::liesWithin(const FrameList &other, qint64 *steps) const
{
    StepCount count(steps);
    const QVector<Run> order = mergedRuns(other.m_runs, &count.steps);
    QVector<FrameInterval> plain;
    for (const Run &run : order) {
        if (run.step == 1 || run.count == 1)
            plain.append({run.first, lastOf(run)});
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
    const auto inPlain = [&merged](qint64 low, qint64 high) {
        auto at = std::upper_bound(merged.cbegin(), merged.cend(), low,
                                   [](qint64 value, const FrameInterval &interval) { return value < interval.low; });
        return at != merged.cbegin() && high <= (at - 1)->high;
    };

    // The order's runs by step: a typed item is most often one of the order's own.
    QHash<qint64, QVector<int>> byStep;
    for (int i = 0; i < order.size(); ++i)
        byStep[order.at(i).step].append(i);
    const auto holds = [&count](const Run &run, const Run &up) {
        ++count.steps;
        return up.step % run.step == 0 && run.first <= up.first && lastOf(up) <= lastOf(run)
               && (up.first - run.first) % run.step == 0;
    };

    QVector<Run> pending;
    qint64 budget = kClassBudget;
    for (const Run &up : mergedRuns(m_runs, &count.steps)) {
        if (inPlain(up.first, lastOf(up)))
            continue;
        if (up.count == 1) {
            count.steps += other.m_runs.size();
            if (!other.contains(up.first))
                return false;
            continue;
        }
        // One order run whose step divides the wanted step holds every frame from the first on:
        // one of the same step is looked up, the others are tried in turn.
        const QVector<int> sameStep = byStep.value(up.step);
        const bool heldByOne = std::any_of(sameStep.cbegin(), sameStep.cend(), [&](int i) { return holds(order.at(i), up); })
                               || std::any_of(order.cbegin(), order.cend(), [&](const Run &run) { return holds(run, up); });
        if (heldByOne)
            continue;
        const int held = heldAsClasses(up, order, &budget, &count.steps);
        if (held == 0)
            return false;
        if (held < 0)
            pending.append(up);
    }
    if (pending.isEmpty())
        return true;

    qint64 low = pending.first().first;
    qint64 high = lastOf(pending.first());
    for (const Run &run : pending) {
        low = std::min(low, run.first);
        high = std::max(high, lastOf(run));
    }
    FrameBits bits(low, high, &count.steps);
    for (const Run &run : order) {
        ++count.steps;
        const qint64 last = std::min(high, lastOf(run));
        const qint64 first = run.first >= low ? run.first : run.first + ceilDiv(low - run.first, run.step) * run.step;
        if (first > last)
            continue;
        if (run.step == 1)
            bits.markRange(first, last);
        else
            bits.markStepped(first, last, run.step);
    }
    for (const Run &run : pending) {
        const bool all = run.step == 1 ? bits.allRange(run.first, lastOf(run))
                                       : bits.allStepped(run.first, lastOf(run), run.step);
        if (!all)
            return false;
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
