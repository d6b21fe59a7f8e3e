#pragma once
// For the listing benchmarks that count the heap by the allocator (HeapMeter.cpp compiled into
// the program): the peak from a point on, and the reference side, QJsonDocument::fromJson of the
// same body, printed as a side prints its figures (see SideRuns.h).

#include "HeapMeter.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>

#include <cstdio>

namespace benchutil {

// From here on the peak counts above what is in use now; returns that base.
inline long long startPeak()
{
    heapmeter::markPeak();
    return heapmeter::heldBytes();
}

// Reads json (entries long) and prints: ms, 0 (no controller), peak bytes, packetBytes. Returns 0,
// or 1 when it read another number of entries.
inline int runReferenceSide(const QByteArray &json, int entries, int packetBytes)
{
    QElapsedTimer t;
    const long long base = startPeak();
    t.start();
    const QJsonDocument doc = QJsonDocument::fromJson(json);
    const double ms = t.nsecsElapsed() / 1e6;
    const long long peak = heapmeter::peakBytes() - base;
    std::printf("%.3f 0 %lld %d\n", ms, peak, packetBytes);
    if (doc.array().size() != entries) {
        std::fprintf(stderr, "reference read %d entries of %d\n", int(doc.array().size()), entries);
        return 1;
    }
    return 0;
}

} // namespace benchutil
