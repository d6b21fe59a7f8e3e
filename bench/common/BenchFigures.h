#pragma once
// How the benchmarks print their figures: the median of their runs, and one line of ours beside
// the reference with the ratio.

#include <algorithm>
#include <cstdio>
#include <vector>

namespace benchutil {

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// nameWidth: the column of the names, as each benchmark has printed it.
inline void ratioLine(const char *what, double ours, double reference, int nameWidth = 46)
{
    std::printf("  %-*s %10.3f ms   reference %10.3f ms   ratio %6.2f\n", nameWidth, what, ours, reference,
                reference > 0 ? ours / reference : 0.0);
    std::fflush(stdout);
}

} // namespace benchutil
