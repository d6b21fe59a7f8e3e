#pragma once
// Writes a zip archive of exactly one entry: the bytes of one file under a given name. The entry is
// deflated by ISA-L's fast level in independent blocks over several threads (each block primed with
// the 32 KiB before it, so the joined stream is one ordinary deflate stream); when deflate does not
// shrink the data the entry is stored instead. Sizes from 4 GiB on get zip64 records.

#include <QString>

#include <atomic>

class ZipWriter
{
public:
    // Failure codes (the packing adds them to its own base).
    enum Result {
        Ok = 0,
        ReadFailed = 1,     // the source could not be opened or read to its end
        WriteFailed = 2,    // the archive could not be created or written
        DeflateFailed = 3,  // the compressor could not be set up (memory)
        Aborted = -1        // the abort flag was raised
    };

    // Writes `archive` (created or truncated). `threads` 0 = one per core this process may use.
    // `abort` may be null.
    static Result writeSingleEntry(const QString &source, const QString &archive, const QString &entryName,
                                   const std::atomic_bool *abort = nullptr, int threads = 0);

    // Tests: every entry gets zip64 records, whatever its size.
    static void setForceZip64(bool on);
    // Uncompressed bytes per deflate block (tests make it small to cross many block joins).
    static void setBlockSize(int bytes);
};
