/*
 * Averages each file's transfer rate over up to ten ticks: addBytes fills the current tick, and a
 * sweep closes it through age, which shifts that count into the history.
 */
#include "IdAndSpeed_c.h"

bool IdAndSpeed_c::age()
{
    const qint32 idle = idleAfterTick();
    if (idle > kMaxIdleTicks)
        return false;
    // Early ticks divide by the samples there are: 100 bytes, then 300, give 400 / 2 = 200 on the
    // second tick.
    const int n = qMin(samples + 1, 10);
    qint64 sum = curBytes;
    for (int i = 0; i < n - 1; ++i)
        sum += lastBytes[i];
    speed = sum / n;
    ++samples;
    // From the oldest slot down, so each value moves before it is overwritten.
    for (int i = 8; i > 0; --i)
        lastBytes[i] = lastBytes[i - 1];
    lastBytes[0] = curBytes;
    curBytes = 0;
    idleTicks = idle;
    return true;
}

void registerIdAndSpeedMetaTypes()
{
    qRegisterMetaType<IdAndSpeed_c>("IdAndSpeed_c");
    qRegisterMetaType<QList<IdAndSpeed_c>>("QList<IdAndSpeed_c>");
}

namespace SpeedStats {

void addBytes(QList<IdAndSpeed_c> &list, qint64 fileId, int type, int farmId, qint64 bytes)
{
    for (IdAndSpeed_c &r : list) {
        if (r.fileId == fileId && r.type == type && r.farmId == farmId) {
            r.curBytes += bytes;
            r.idleTicks = 0;
            return;
        }
    }
    IdAndSpeed_c r;
    r.fileId = fileId;
    r.type = type;
    r.farmId = farmId;
    r.curBytes = bytes;
    list.append(r);
}

void downloadSweep(QList<IdAndSpeed_c> &list)
{
    for (int i = 0; i < list.size();) {
        if (list[i].age())
            ++i;
        else
            list.removeAt(i);
    }
}

bool uploadSweep(QList<IdAndSpeed_c> &list, qint64 fileId, int type, int farmId, IdAndSpeed_c *reported)
{
    while (!list.isEmpty()) {
        IdAndSpeed_c &first = list.first();
        // Tested before the match: even the wanted record goes after ten quiet ticks, and age()
        // below cannot return false.
        if (first.idleAfterTick() > IdAndSpeed_c::kMaxIdleTicks) {
            list.removeFirst();
            continue;
        }
        if (first.fileId == fileId && first.type == type && first.farmId == farmId) {
            first.age();
            if (reported)
                *reported = first;
            return true;
        }
        // Goes even with bytes just counted; addBytes would start that file again without history.
        list.removeFirst();
    }
    return false;
}

} // namespace SpeedStats
