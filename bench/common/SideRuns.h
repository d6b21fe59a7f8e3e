#pragma once
// How the listing benchmarks run each side in a fresh process of its own and read its figures back:
// the program runs itself with `--side <reference|ours|controller> <entries>`, and the side prints
// one line: total ms, controller ms, peak bytes, answer bytes.

#include <QString>
#include <QStringList>

#include <vector>

namespace benchutil {

struct SideFigures
{
    double ms = 0, controllerMs = 0;
    long long peak = 0;
    int answer = 0;
};

// Runs `program args` and reads its line; false (with the child's errors on stderr) when it fails.
bool runSideProcess(const QString &program, const QStringList &args, SideFigures *out);

// `runs` times, the reference, ours and the controller alone, each in a fresh process of `program`.
// False when a side failed in any run (a wrong row count fails a side).
bool runThreeSides(const QString &program, int entries, int runs, std::vector<SideFigures> *ours,
                   std::vector<SideFigures> *reference, std::vector<SideFigures> *controller);

double medianOf(const std::vector<SideFigures> &runs, double SideFigures::*field);
long long medianPeak(const std::vector<SideFigures> &runs);

// The size's heading, ours beside the reference, and how ours splits between controller and page.
void printFirstListing(int entries, const std::vector<SideFigures> &ours, const std::vector<SideFigures> &reference);
// Each side's peak heap beside the answer's bytes.
void printPeakHeap(const std::vector<SideFigures> &ours, const std::vector<SideFigures> &reference);

// The arguments `[runs] [entries...]`: runs (at least 1, default 3) and the sizes (each at least
// 10; `defaults` when none is given).
void readRunsAndSizes(int argc, char **argv, const std::vector<int> &defaults, int *runs, std::vector<int> *sizes);

} // namespace benchutil
