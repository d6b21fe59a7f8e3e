/*
 * Turns child runs of a benchmark program into medians and printed lines. Each child that succeeds
 * adds one SideFigures to its side's vector, and the print functions reduce those vectors to
 * medians. They read the first element of ours, so a true result from runThreeSides, which also
 * means no vector is empty, has to come first.
 */
#include "SideRuns.h"

#include "BenchFigures.h"

#include <QProcess>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

namespace benchutil {

bool runSideProcess(const QString &program, const QStringList &args, SideFigures *out)
{
    QProcess child;
    child.start(program, args);
    if (!child.waitForFinished(600000) || child.exitCode() != 0) {
        std::fprintf(stderr, "%s %s failed: %s\n", qPrintable(program), qPrintable(args.join(QLatin1Char(' '))),
                     child.readAllStandardError().constData());
        return false;
    }
    const QByteArray err = child.readAllStandardError();
    if (!err.isEmpty())
        std::fprintf(stderr, "%s", err.constData());
    // sscanf returns how many numbers it converted, so a short line fails, with the fields before
    // the gap already written to out.
    return std::sscanf(child.readAllStandardOutput().constData(), "%lf %lf %lld %d", &out->ms, &out->controllerMs, &out->peak,
                       &out->answer)
           == 4;
}

bool runThreeSides(const QString &program, int entries, int runs, std::vector<SideFigures> *ours,
                   std::vector<SideFigures> *reference, std::vector<SideFigures> *controller)
{
    // A side that fails once (a wrong row count among them) fails the whole run.
    bool ok = true;
    // The sides alternate within each run, so a slow spell of the machine is shared between them
    // instead of hitting one.
    for (int r = 0; r < runs; ++r) {
        SideFigures f;
        if (runSideProcess(program, {QStringLiteral("--side"), QStringLiteral("reference"), QString::number(entries)}, &f))
            reference->push_back(f);
        else
            ok = false;
        if (runSideProcess(program, {QStringLiteral("--side"), QStringLiteral("ours"), QString::number(entries)}, &f))
            ours->push_back(f);
        else
            ok = false;
        if (runSideProcess(program, {QStringLiteral("--side"), QStringLiteral("controller"), QString::number(entries)}, &f))
            controller->push_back(f);
        else
            ok = false;
    }
    // With runs at 0 nothing fails, yet the vectors stay empty; the size checks turn that into
    // false.
    return ok && !ours->empty() && !reference->empty() && !controller->empty();
}

double medianOf(const std::vector<SideFigures> &runs, double SideFigures::*field)
{
    std::vector<double> v;
    for (const SideFigures &f : runs)
        v.push_back(f.*field);
    return median(v);
}

// Peaks are integers, which medianOf's double field pointer can't select; the cast back drops any
// fraction.
long long medianPeak(const std::vector<SideFigures> &runs)
{
    std::vector<double> v;
    for (const SideFigures &f : runs)
        v.push_back(double(f.peak));
    return (long long)(median(v));
}

void printFirstListing(int entries, const std::vector<SideFigures> &ours, const std::vector<SideFigures> &reference)
{
    const double oursMs = medianOf(ours, &SideFigures::ms), refMs = medianOf(reference, &SideFigures::ms);
    const double answer = double(ours.front().answer);
    std::printf("%d entries, answer %.1f MB\n", entries, answer / 1e6);
    ratioLine("first listing shown (ours) / fromJson", oursMs, refMs, 40);
    // The page's share is a difference of medians, not a median of differences: totals 10, 12, 20
    // with controller 4, 9, 5 give 12 - 5 = 7, though the per-run median is 6.
    std::printf("    of it the controller %.3f ms, the page %.3f ms\n", medianOf(ours, &SideFigures::controllerMs),
                oursMs - medianOf(ours, &SideFigures::controllerMs));
}

void printPeakHeap(const std::vector<SideFigures> &ours, const std::vector<SideFigures> &reference)
{
    const double answer = double(ours.front().answer);
    std::printf("    peak heap: ours %.1f MB = %.2f x the answer, reference %.1f MB = %.2f x\n", medianPeak(ours) / 1e6,
                medianPeak(ours) / answer, medianPeak(reference) / 1e6, medianPeak(reference) / answer);
}

// Text that isn't a number counts as 0 and is raised to the minimum: "x 3 1000" gives 1 run of
// sizes 10 and 1000.
void readRunsAndSizes(int argc, char **argv, const std::vector<int> &defaults, int *runs, std::vector<int> *sizes)
{
    *runs = argc > 1 ? qMax(1, std::atoi(argv[1])) : 3;
    sizes->clear();
    for (int i = 2; i < argc; ++i)
        sizes->push_back(qMax(10, std::atoi(argv[i])));
    if (sizes->empty())
        *sizes = defaults;
}

} // namespace benchutil
