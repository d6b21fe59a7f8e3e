// The frame-list check as it stood before the bit set, kept as bench_frames' reference.
// Reading frame lists into arithmetic runs, and the containment test on those runs.

#include "FrameListBefore.h"

#include <QRegularExpression>

#include <algorithm>
#include <numeric>
#include <tuple>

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
FrameListBefore::Run ascending(const FrameListBefore::Run &run)
{
    if (run.step > 0 || run.count <= 1)
        return {run.first, run.count <= 1 ? 1 : run.step, run.count};
    return {run.first + (run.count - 1) * run.step, -run.step, run.count};
}

qint64 lastOf(const FrameListBefore::Run &ascendingRun)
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

// Beyond this much work the residue walk is no cheaper than the frame walk.
constexpr qint64 kMaxClassWork = qint64(1) << 22;

// Whether the order runs (ascending, step >= 1) hold every frame of the wanted run, compared as
// ranges: each order run holds the wanted indices of one residue class modulo its period, so per
// residue modulo the periods' common multiple the held indices are plain intervals. -1 when that
// multiple makes the comparison costlier than walking the frames.
int heldAsClasses(const FrameListBefore::Run &want, const QVector<FrameListBefore::Run> &order)
{
    const qint64 n = want.count;
    QVector<IndexClass> classes;
    qint64 period = 1;
    for (const FrameListBefore::Run &run : order) {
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
        if (period > n || period * qint64(classes.size() + 1) > kMaxClassWork)
            return -1;
    }
    QVector<FrameInterval> held;
    for (qint64 r = 0; r < std::min(period, n); ++r) {
        held.clear();
        for (const IndexClass &c : classes) {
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

FrameListBefore FrameListBefore::readItem(const QString &item, bool *valid)
{
    FrameListBefore frames;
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

FrameListBefore FrameListBefore::read(const QString &text, bool *valid)
{
    FrameListBefore frames;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return frames;
    for (const QString &item : trimmed.split(QLatin1Char(','), Qt::KeepEmptyParts))
        frames.append(readItem(item, valid));
    return frames;
}

FrameListBefore::Verdict FrameListBefore::check(const QString &typed, const QString &orderText)
{
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return Verdict::Empty;
    bool orderValid = true;
    const FrameListBefore order = read(orderText, &orderValid);
    bool valid = true;
    const FrameListBefore wanted = read(text, &valid);
    if (!valid || wanted.isEmpty())
        return Verdict::BadFormat;
    return wanted.liesWithin(order) ? Verdict::Accepted : Verdict::OutOfRange;
}

qint64 FrameListBefore::frameCount() const
{
    qint64 total = 0;
    for (const Run &run : m_runs)
        total += run.count;
    return total;
}

bool FrameListBefore::contains(qint64 frame) const
{
    for (const Run &run : m_runs) {
        const Run up = ascending(run);
        if (frame >= up.first && frame <= lastOf(up) && (frame - up.first) % up.step == 0)
            return true;
    }
    return false;
}

namespace {

// The order's runs, ready for both comparisons: ascending, plain ranges merged ("1-50,51-100" is
// "1-100"), stepped runs apart.
struct OrderRuns {
    QVector<FrameListBefore::Run> all;
    QVector<FrameInterval> merged;
    QVector<FrameListBefore::Run> stepped;
};

// One wanted run walked from its lowest frame. At a frame x, an order run holding x whose step
// divides the wanted step holds every wanted frame up to its end, so the walk jumps there; a run
// whose step does not divide it holds x alone, and the walk takes one step.
bool walkRun(const FrameListBefore::Run &up, const OrderRuns &order)
{
    qint64 index = 0;
    while (index < up.count) {
        const qint64 frame = up.first + index * up.step;
        qint64 reach = -1; // the last wanted index known to be held
        auto held = std::upper_bound(order.merged.cbegin(), order.merged.cend(), frame,
                                     [](qint64 value, const FrameInterval &interval) { return value < interval.low; });
        if (held != order.merged.cbegin() && frame <= (held - 1)->high)
            reach = index + ((held - 1)->high - frame) / up.step;
        for (const FrameListBefore::Run &orderRun : order.stepped) {
            if (frame < orderRun.first || frame > lastOf(orderRun) || (frame - orderRun.first) % orderRun.step != 0)
                continue;
            const qint64 upTo = (up.count == 1 || up.step % orderRun.step != 0) ? index
                                                                                : index + (lastOf(orderRun) - frame) / up.step;
            reach = std::max(reach, upTo);
        }
        if (reach < index)
            return false;
        index = reach + 1;
    }
    return true;
}

} // namespace

// Each wanted run is compared as ranges when the order's periods allow it (hundreds of stepped
// items walked frame by frame blocked the window for most of a second), else walked.
bool FrameListBefore::liesWithin(const FrameListBefore &other) const
{
    OrderRuns order;
    QVector<FrameInterval> plain;
    for (const Run &run : other.m_runs) {
        const Run up = ascending(run);
        if (up.count <= 0 || up.step < 1)
            continue;
        order.all.append(up);
        if (up.step == 1)
            plain.append({up.first, lastOf(up)});
        else
            order.stepped.append(up);
    }
    std::sort(plain.begin(), plain.end(),
              [](const FrameInterval &left, const FrameInterval &right) { return left.low < right.low; });
    for (const FrameInterval &interval : plain) {
        if (!order.merged.isEmpty() && interval.low <= order.merged.last().high + 1)
            order.merged.last().high = std::max(order.merged.last().high, interval.high);
        else
            order.merged.append(interval);
    }

    for (const Run &run : m_runs) {
        const Run up = ascending(run);
        if (up.count <= 0)
            continue;
        const int held = up.count > 1 && up.step >= 1 ? heldAsClasses(up, order.all) : -1;
        if (held == 0 || (held < 0 && !walkRun(up, order)))
            return false;
    }
    return true;
}

QVector<int> FrameListBefore::toList() const
{
    QVector<int> frames;
    for (const Run &run : m_runs)
        for (qint64 i = 0; i < run.count; ++i)
            frames.append(int(run.first + i * run.step));
    return frames;
}
