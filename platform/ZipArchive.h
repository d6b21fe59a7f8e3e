#pragma once
// The suite's one ZIP reader, over libzip: read-only, the names of the entries in directory order
// and an entry's bytes in chunks, its CRC-32 checked at the end. A reader asks for at most a
// number of bytes, so an entry that inflates beyond it (a ZIP bomb) fails instead of filling memory.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

struct zip;

namespace platform {

class ZipArchive
{
public:
    // Opens the archive read-only; the file stays open until the object goes.
    explicit ZipArchive(const QString &path);
    ~ZipArchive();
    ZipArchive(const ZipArchive &) = delete;
    ZipArchive &operator=(const ZipArchive &) = delete;

    bool isOpen() const { return m_zip != nullptr; }
    // Why the last open or read failed, for a log line.
    QString errorText() const { return m_error; }
    // The last read failed because its entry gave more bytes than the archive's directory says
    // it holds: the file lies about its sizes (a ZIP bomb), and is not read further.
    bool sizeLied() const { return m_sizeLied; }
    // The last read failed because its entry holds or gives more than the reader's maxBytes.
    bool overLimit() const { return m_overLimit; }

    qint64 entryCount() const;
    // The archive file's size on disk, and the bytes all reads so far inflated to: what an entry
    // really gives, whatever the directory says.
    qint64 fileBytes() const { return m_fileBytes; }
    qint64 inflatedBytes() const { return m_inflated; }
    // Names in directory order; entries whose name cannot be read are left out.
    QStringList names() const;
    bool contains(const QString &name) const;

    // Hands the entry's bytes to sink chunk by chunk. False when the entry is missing or damaged
    // (CRC-32, short data), when it would give more than maxBytes or more than its declared size,
    // or when sink returns false.
    bool read(const QString &name, qint64 maxBytes, const std::function<bool(const char *, qint64)> &sink);
    // The entry's bytes in one array, with the same bound.
    bool readAll(const QString &name, qint64 maxBytes, QByteArray *out);

private:
    zip *m_zip = nullptr;
    QString m_error;
    qint64 m_fileBytes = 0;
    qint64 m_inflated = 0;
    bool m_sizeLied = false;
    bool m_overLimit = false;
};

} // namespace platform
