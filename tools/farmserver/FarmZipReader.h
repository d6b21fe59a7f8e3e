#pragma once
// The farm's reading of an uploaded archive for its end check, in process: the names of the
// entries from the central directory (zip64 included) and one entry unpacked into a file, stored
// or deflated, its size and CRC-32 checked. Starting the archiver twice per file capped every
// many-small-files run through the local farm.

#include <QString>
#include <QStringList>

namespace FarmZipReader {

// Names of the archive's entries in directory order; empty when it cannot be read as a zip.
QStringList entries(const QString &zip);

// Writes the named entry's bytes to target (created or truncated); false when the entry is
// missing, uses another method, or its size or CRC-32 do not match the directory.
bool extract(const QString &zip, const QString &entry, const QString &target);

} // namespace FarmZipReader
