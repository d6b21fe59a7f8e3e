#pragma once
// The farm's reading of an uploaded archive for its end check, in process, through the suite's
// ZIP reader: the names of the entries (zip64 included) and one entry unpacked into a file, its
// size and CRC-32 checked. Starting the archiver twice per file capped every many-small-files run
// through the local farm.

#include <QString>
#include <QStringList>

namespace FarmZipReader {

// Names of the archive's entries in directory order; empty when it cannot be read as a zip.
QStringList entries(const QString &zip);

// Writes the named entry's bytes to target (created or truncated); false when the entry is
// missing, uses a method the reader lacks, or its size or CRC-32 do not match the directory.
bool extract(const QString &zip, const QString &entry, const QString &target);

} // namespace FarmZipReader
