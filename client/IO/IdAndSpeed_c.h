#pragma once
// One file's transfer statistics on one link, and the per-second sweeps the file links run.

#include <QList>
#include <QMetaType>
#include <QtGlobal>

struct IdAndSpeed_c
{
    qint64 fileId = 0;
    qint32 type = 0;          // 2 download; upload: 0 online order, 1 project, -1 neither
    qint32 farmId = 0;
    qint64 curBytes = 0;      // since the last tick
    qint64 lastBytes[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};   // the nine ticks before, most recent first
    qint64 speed = 0;         // bytes per second at the last tick
    qint32 idleTicks = 0;
    qint32 samples = 0;

    // Ten quiet ticks and the record goes.
    static constexpr int kMaxIdleTicks = 9;

    // The idle count this record would have after the current tick.
    qint32 idleAfterTick() const { return curBytes == 0 ? idleTicks + 1 : idleTicks; }
    // Ages the record by one tick; false when it is to be dropped (nothing changed then).
    bool age();
};
Q_DECLARE_METATYPE(IdAndSpeed_c)
Q_DECLARE_METATYPE(QList<IdAndSpeed_c>)

void registerIdAndSpeedMetaTypes();

namespace SpeedStats {

// Counts bytes for a file on a link: the first record of (file, type, farm) grows, else a new one.
void addBytes(QList<IdAndSpeed_c> &list, qint64 fileId, int type, int farmId, qint64 bytes);

// Download links: ages every record in order, dropping those ten ticks quiet.
void downloadSweep(QList<IdAndSpeed_c> &list);

// Upload links: drops records ahead of the chunk in flight (and quiet ones) until that record is
// first; ages it and returns true with a copy in *reported. False when the list ran empty.
bool uploadSweep(QList<IdAndSpeed_c> &list, qint64 fileId, int type, int farmId, IdAndSpeed_c *reported);

} // namespace SpeedStats
