/*
 * Opens a ZIP file through libzip once, in the constructor, and serves listing, lookup and bounded
 * reads from that one handle until the destructor discards it. When the open fails the handle
 * stays null, and the other methods then answer with an empty archive or a failed read. A read
 * locates the entry, checks its declared size, then passes inflated chunks to the caller's sink
 * while it counts them; the whole-array read is the same path with a sink that appends. A later
 * success does not clear the error text.
 */
#include "ZipArchive.h"

#include <QFile>
#include <QFileInfo>

#include <zip.h>

namespace platform {

namespace {

constexpr qint64 kChunk = 64 * 1024;

QString libzipText(zip_error_t *error)
{
    return QString::fromUtf8(zip_error_strerror(error));
}

} // namespace

ZipArchive::ZipArchive(const QString &path)
{
    const QByteArray local = QFile::encodeName(path);
    m_fileBytes = QFileInfo(path).size();
    int code = 0;
    // ZIP_CHECKCONS adds libzip's consistency checks, so an archive whose structures contradict
    // each other already fails here.
    m_zip = zip_open(local.constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!m_zip) {
        zip_error_t error;
        // Without a handle there is nothing to ask for the error, so the bare code is wrapped in a
        // zip_error_t, which must be finished after its text is copied.
        zip_error_init_with_code(&error, code);
        m_error = libzipText(&error);
        zip_error_fini(&error);
    }
}

ZipArchive::~ZipArchive()
{
    if (m_zip)
        zip_discard(m_zip);   // read-only: nothing to write back
}

qint64 ZipArchive::entryCount() const
{
    return m_zip ? qint64(zip_get_num_entries(m_zip, 0)) : 0;
}

QStringList ZipArchive::names() const
{
    QStringList out;
    // The count is 0 when the open failed, so the loop never uses a null handle.
    const qint64 count = entryCount();
    for (qint64 i = 0; i < count; ++i) {
        const char *name = zip_get_name(m_zip, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        if (name)
            out << QString::fromUtf8(name);
    }
    return out;
}

bool ZipArchive::contains(const QString &name) const
{
    return m_zip && zip_name_locate(m_zip, name.toUtf8().constData(), ZIP_FL_ENC_GUESS) >= 0;
}

bool ZipArchive::read(const QString &name, qint64 maxBytes, const std::function<bool(const char *, qint64)> &sink)
{
    // Reset before the first return, so both flags describe this call alone.
    m_sizeLied = false;
    m_overLimit = false;
    if (!m_zip) {
        m_error = QStringLiteral("archive not open");
        return false;
    }
    const QByteArray utf8 = name.toUtf8();
    const zip_int64_t index = zip_name_locate(m_zip, utf8.constData(), ZIP_FL_ENC_GUESS);
    if (index < 0) {
        m_error = QStringLiteral("no entry %1").arg(name);
        return false;
    }
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(m_zip, zip_uint64_t(index), 0, &st) != 0) {
        m_error = libzipText(zip_get_error(m_zip));
        return false;
    }
    if ((st.valid & ZIP_STAT_SIZE) && st.size > zip_uint64_t(maxBytes)) {
        m_error = QStringLiteral("entry %1 holds %2 bytes, more than %3").arg(name).arg(st.size).arg(maxBytes);
        m_overLimit = true;
        return false;
    }
    zip_file_t *file = zip_fopen_index(m_zip, zip_uint64_t(index), 0);
    if (!file) {
        m_error = libzipText(zip_get_error(m_zip));
        return false;
    }
    // libzip hands out whatever the entry inflates to and only notices a wrong size at its end.
    const qint64 declared = (st.valid & ZIP_STAT_SIZE) ? qint64(st.size) : -1;
    QByteArray buffer(int(kChunk), Qt::Uninitialized);
    qint64 total = 0;
    bool ok = true;
    for (;;) {
        const zip_int64_t n = zip_fread(file, buffer.data(), zip_uint64_t(kChunk));
        if (n < 0) {
            m_error = libzipText(zip_file_get_error(file));
            ok = false;
            break;
        }
        if (n == 0)
            break;
        // Counted before the limits are tested, so the chunk that breaks one is in m_inflated but
        // never reaches the sink. With 100000 bytes declared and full chunks, 65536 are delivered;
        // the next chunk makes 131072 and ends the read.
        total += n;
        m_inflated += n;
        if (declared >= 0 && total > declared) {
            m_error = QStringLiteral("entry %1 gives more than the %2 bytes it declares").arg(name).arg(declared);
            m_sizeLied = true;
            ok = false;
            break;
        }
        if (total > maxBytes) {   // the directory lied about the size
            m_error = QStringLiteral("entry %1 gives more than %2 bytes").arg(name).arg(maxBytes);
            m_overLimit = true;
            ok = false;
            break;
        }
        if (!sink(buffer.constData(), n)) {
            m_error = QStringLiteral("reading %1 stopped").arg(name);
            ok = false;
            break;
        }
    }
    zip_fclose(file);
    return ok;
}

bool ZipArchive::readAll(const QString &name, qint64 maxBytes, QByteArray *out)
{
    out->clear();
    // This sink never stops the read, so a failure comes from read() itself, and the partial bytes
    // are then dropped.
    const bool ok = read(name, maxBytes, [out](const char *data, qint64 n) {
        out->append(data, int(n));
        return true;
    });
    if (!ok)
        out->clear();
    return ok;
}

} // namespace platform
