#pragma once
// The heap bytes the process holds, and the most it held since a mark, counted by the allocator
// itself (HeapMeter.cpp puts itself in front of malloc and free): a bound on what a step needs
// that does not depend on timing or on what else runs on the machine. Compile HeapMeter.cpp into
// the test program itself.

#include <QtGlobal>

namespace heapmeter {

// Bytes held now (as the allocator counts them, its own rounding included).
qint64 heldBytes();
// The most held since the last mark.
qint64 peakBytes();
// The peak starts again from what is held now.
void markPeak();

} // namespace heapmeter
