// Figures of the frame-list check, each beside a plain reference in the same run:
//  - "1-999999" typed against the order's "1-999999";
//  - ten items of "-999999-999999" typed against the order's "-999999-999999" (about 20 million
//    frames asked for);
//  - "1-999999" against "1-999999:2,2-999999:2", where the check walks frame by frame;
//  - "1-999999" (and every 7th of it) against 300 stepped items that hold every frame once;
//  - "1-999999" against 300 and 1,000 stepped items of different prime steps (with the odd and
//    even frames as two items of step 2), once held and once missing only its last frame, and the
//    1,000 items typed against themselves;
// the reference fills a std::vector<int> with every frame of both lists, sorts them and walks the
// typed frames once through the order's. Goal: under 200 ms, within 3x of the reference. Every
// case also runs the check as it stood before the bit set (FrameListBefore), whose line follows;
// goal there: under 50 ms for the 1,000 prime steps.
// Usage: bench_frames [runs] [--quick] (default 5 runs; --quick leaves the check before out of the
// cases of 1,000 prime steps, where it takes seconds: the tests' smallest run).

#include "FrameList.h"
#include "FrameListBefore.h"

#include "BenchFigures.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

struct Range
{
    int low;
    int high;
    int step;
};

struct Case
{
    const char *name;
    QString typed;
    QString order;
    // The frames of each list as the reference fills them: low, high, step, one per item.
    std::vector<Range> typedRanges;
    std::vector<Range> orderRanges;
};

void fill(std::vector<int> &frames, const std::vector<Range> &ranges)
{
    frames.clear();
    for (const Range &range : ranges)
        for (int frame = range.low; frame <= range.high; frame += range.step)
            frames.push_back(frame);
}

// Every typed frame occurs among the order's: both sorted, one pass.
bool reference(const Case &c, std::vector<int> &typed, std::vector<int> &order)
{
    fill(typed, c.typedRanges);
    fill(order, c.orderRanges);
    std::sort(typed.begin(), typed.end());
    std::sort(order.begin(), order.end());
    auto at = order.cbegin();
    for (int frame : typed) {
        while (at != order.cend() && *at < frame)
            ++at;
        if (at == order.cend() || *at != frame)
            return false;
    }
    return true;
}

double msSince(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const bool quick = argc > 2 && QByteArray(argv[2]) == "--quick";
    QStringList widest;
    for (int i = 0; i < 10; ++i)
        widest << QStringLiteral("-999999-999999");
    std::vector<Case> cases = {
        {"1-999999 in 1-999999", QStringLiteral("1-999999"), QStringLiteral("1-999999"), {{1, 999999, 1}}, {{1, 999999, 1}}},
        {"10 x -999999-999999 in -999999-999999", widest.join(QLatin1Char(',')), QStringLiteral("-999999-999999"),
         std::vector<Range>(10, Range{-999999, 999999, 1}), {{-999999, 999999, 1}}},
        // The slow road of the check: no order item holds a run of the typed frames, each is looked up.
        {"1-999999 in 1-999999:2,2-999999:2", QStringLiteral("1-999999"), QStringLiteral("1-999999:2,2-999999:2"),
         {{1, 999999, 1}}, {{1, 999999, 2}, {2, 999999, 2}}},
    };
    // Hundreds of stepped items: "1-999999:300,2-999999:300,...,300-999999:300" holds every frame once.
    {
        QStringList items;
        std::vector<Range> ranges;
        for (int k = 1; k <= 300; ++k) {
            items << QStringLiteral("%1-999999:300").arg(k);
            ranges.push_back({k, 999999, 300});
        }
        cases.push_back({"1-999999 in 300 stepped items", QStringLiteral("1-999999"), items.join(QLatin1Char(',')),
                         {{1, 999999, 1}}, ranges});
        cases.push_back({"every 7th of 1-999999 in 300 stepped items", QStringLiteral("1-999999:7"), items.join(QLatin1Char(',')),
                         {{1, 999999, 7}}, ranges});
    }
    // Items of different prime steps: no common multiple small enough for residues. "1-999999:2"
    // and "2-999999:2" hold every frame; the primes' multiples ("3-999999:3", ...) come beside them.
    // Without the last frame the order misses 999999 alone, the worst case for a walk.
    std::vector<int> primes;
    for (int n = 3; primes.size() < 998; n += 2) {
        bool prime = true;
        for (int d = 3; d * d <= n && prime; d += 2)
            prime = n % d != 0;
        if (prime)
            primes.push_back(n);
    }
    for (int count : {300, 1000}) {
        for (bool lastHeld : {true, false}) {
            const int end = lastHeld ? 999999 : 999998;
            QStringList items = {QStringLiteral("1-%1:2").arg(lastHeld ? 999999 : 999997), QStringLiteral("2-999998:2")};
            std::vector<Range> ranges = {{1, lastHeld ? 999999 : 999997, 2}, {2, 999998, 2}};
            for (int i = 0; i < count - 2; ++i) {
                items << QStringLiteral("%1-%2:%3").arg(primes[std::size_t(i)]).arg(end).arg(primes[std::size_t(i)]);
                ranges.push_back({primes[std::size_t(i)], end, primes[std::size_t(i)]});
            }
            static std::vector<QByteArray> names;
            names.push_back(QStringLiteral("1-999999 in %1 prime steps%2").arg(count).arg(lastHeld ? QString() : QStringLiteral(", last missing")).toUtf8());
            cases.push_back({names.back().constData(), QStringLiteral("1-999999"), items.join(QLatin1Char(',')),
                             {{1, 999999, 1}}, ranges});
            // The same items typed: each wanted run against all of them.
            if (count == 1000 && lastHeld) {
                cases.push_back({"1000 prime steps typed in themselves", items.join(QLatin1Char(',')),
                                 items.join(QLatin1Char(',')), ranges, ranges});
            }
        }
    }
    std::printf("frame-list check, median of %d runs\n", runs);
    std::vector<int> typed;
    std::vector<int> order;
    for (const Case &c : cases) {
        std::vector<double> ours;
        std::vector<double> theirs;
        std::vector<double> before;
        bool expected = true;
        for (int run = 0; run < runs; ++run) {
            QElapsedTimer timer;
            timer.start();
            const bool accepted = FrameList::check(c.typed, c.order) == FrameList::Verdict::Accepted;
            ours.push_back(msSince(timer));
            timer.restart();
            const bool contained = reference(c, typed, order);
            theirs.push_back(msSince(timer));
            const bool withBefore = !quick || !QByteArray(c.name).contains("1000 prime");
            timer.restart();
            const bool acceptedBefore = withBefore
                ? FrameListBefore::check(c.typed, c.order) == FrameListBefore::Verdict::Accepted : contained;
            if (withBefore)
                before.push_back(msSince(timer));
            if (accepted != contained || acceptedBefore != contained) {
                std::printf("  %s: verdicts differ (ours %d, reference %d, before %d)\n", c.name, accepted, contained,
                            acceptedBefore);
                return 1;
            }
            expected = contained;
        }
        benchutil::ratioLine(c.name, benchutil::median(ours), benchutil::median(theirs));
        const QByteArray beforeName = QByteArray("  (") + (expected ? "held" : "refused") + ") beside the check before";
        if (!before.empty())
            benchutil::ratioLine(beforeName.constData(), benchutil::median(ours), benchutil::median(before));
    }
    return 0;
}
