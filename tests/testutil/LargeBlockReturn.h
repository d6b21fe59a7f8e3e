#pragma once
// Whether a large block made on one thread and freed on another (a link's frame, a listing's rows)
// gives its room back to the system at once, also after a larger block has gone before it (which,
// left alone, raises the allocator's bound for blocks of their own).

#include "LargeBuffer.h"

#include <QByteArray>
#include <QString>

#include <thread>

namespace largeblock {

// Empty when the block's room went back; else what the process held before, with it and after.
inline QString staysResident()
{
    {
        QByteArray first(24 << 20, 'a');
        if (first.count('a') != 24 << 20)
            return QStringLiteral("the first block was not written");
    }
    const qint64 before = platform::residentBytes();
    if (before <= 0)
        return QStringLiteral("the process's resident memory cannot be read");
    QByteArray made;
    std::thread maker([&made] { made = QByteArray(16 << 20, 'b'); });
    maker.join();
    const qint64 with = platform::residentBytes();
    made = QByteArray();
    const qint64 after = platform::residentBytes();
    if (with >= before + (12 << 20) && after <= before + (4 << 20))
        return QString();
    return QStringLiteral("%1 MiB before, %2 MiB with the block, %3 MiB after the block went")
        .arg(before >> 20)
        .arg(with >> 20)
        .arg(after >> 20);
}

} // namespace largeblock
