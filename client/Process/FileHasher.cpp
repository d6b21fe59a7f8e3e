/*
 * Computes SHA-1 through OpenSSL's EVP interface, for whole files, file prefixes and bytes fed in
 * pieces. sha1OfFile is addFile over the whole file followed by finish, so both share one read
 * loop and its failure results. A digest step that fails is remembered in the context and surfaces
 * as an empty result from finish.
 */
#include "FileHasher.h"

#include <QFile>
#include <QFileInfo>

#include <openssl/evp.h>

#include <memory>

namespace {

// Atomic because the hook is set on one thread and read on the threads that hash.
std::atomic<FileHasher::ReadHook> g_readHook{nullptr};

QByteArray untilZero(const QByteArray &text)
{
    const int zero = text.indexOf('\0');
    return zero < 0 ? text : text.left(zero);
}

} // namespace

struct FileHasher::Running::Context
{
    EVP_MD_CTX *const ctx = EVP_MD_CTX_new();
    bool ok = false;
    ~Context() { EVP_MD_CTX_free(ctx); }
    // ok stays false when the context could not be allocated or initialised, which turns add into
    // a no-op and finish into an empty result.
    void start() { ok = ctx && EVP_DigestInit_ex(ctx, EVP_sha1(), nullptr) == 1; }
};

FileHasher::Running::Running() : m_context(std::make_unique<Context>())
{
    m_context->start();
}

FileHasher::Running::~Running() = default;

void FileHasher::Running::add(const char *data, qint64 size)
{
    // One failed update clears ok for good, so later blocks cannot produce a digest with a gap in
    // it.
    if (m_context->ok && size > 0)
        m_context->ok = EVP_DigestUpdate(m_context->ctx, data, static_cast<size_t>(size)) == 1;
}

QByteArray FileHasher::Running::finish()
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    const bool ok = m_context->ok && EVP_DigestFinal_ex(m_context->ctx, digest, &digestLength) == 1;
    // Restarts even after a failure, so the object can take the next run of bytes.
    m_context->start();
    return ok ? QByteArray(reinterpret_cast<const char *>(digest), static_cast<int>(digestLength)).toHex() : QByteArray();
}

void FileHasher::setReadHookForTests(ReadHook hook)
{
    g_readHook.store(hook);
}

FileHasher::Outcome FileHasher::sha1OfFile(const QString &path, const std::atomic_bool *abort, int blockSize)
{
    Running running;
    Outcome out = addFile(running, path, -1, abort, blockSize);
    if (out.result != Ok)
        return out;
    out.hex = running.finish();
    // An empty file still has a 40-character digest, so an empty text here means a digest step
    // failed.
    if (out.hex.isEmpty()) {
        out.result = Unreadable;
        out.error = QStringLiteral("SHA-1 unavailable");
    }
    return out;
}

FileHasher::Outcome FileHasher::addFile(Running &running, const QString &path, qint64 bytes, const std::atomic_bool *abort,
                                        int blockSize)
{
    // On an abort or failed read, the blocks already read remain in running, so its digest then
    // covers only part of the input.
    Outcome out;
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists() || !info.isFile()) {
        out.result = Missing;
        out.error = QStringLiteral("file not found: ") + path;
        return out;
    }
    if (const ReadHook hook = g_readHook.load())
        hook(path);

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        out.result = Unreadable;
        out.error = QStringLiteral("cannot open ") + path + QStringLiteral(": ") + file.errorString();
        return out;
    }

    QByteArray buffer(qMax(4096, blockSize), Qt::Uninitialized);
    // With bytes at 0 the loop is skipped and the outcome is Ok with nothing added.
    while (bytes < 0 || out.bytes < bytes) {
        if (abort && abort->load(std::memory_order_relaxed)) {
            out.result = Aborted;
            out.error = QStringLiteral("hashing aborted: ") + path;
            return out;
        }
        // The last read is cut to what is left: for 2,500,000 bytes in blocks of 1,048,576, full
        // reads ask for 1,048,576 twice and then 402,848.
        const qint64 want = bytes < 0 ? buffer.size() : qMin<qint64>(buffer.size(), bytes - out.bytes);
        const qint64 got = file.read(buffer.data(), want);
        if (got < 0) {
            out.result = Unreadable;
            out.error = QStringLiteral("read failed on ") + path + QStringLiteral(": ") + file.errorString();
            return out;
        }
        if (got == 0) {
            // End of file is the normal end when reading everything, but a failure when a set
            // number of bytes was asked for.
            if (bytes >= 0) {
                out.result = Unreadable;
                out.error = QStringLiteral("shorter than %1 bytes: ").arg(bytes) + path;
                return out;
            }
            break;
        }
        // Only the bytes actually read are added, as a read may return fewer than wanted.
        running.add(buffer.constData(), got);
        out.bytes += got;
    }
    out.result = Ok;
    return out;
}

QByteArray FileHasher::sha1Hex(const QByteArray &data)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    EVP_Digest(data.constData(), static_cast<size_t>(data.size()), digest, &digestLength, EVP_sha1(), nullptr);
    return QByteArray(reinterpret_cast<const char *>(digest), static_cast<int>(digestLength)).toHex();
}

bool FileHasher::sameHash(const QByteArray &a, const QByteArray &b)
{
    const QByteArray left = untilZero(a).trimmed().toLower();
    const QByteArray right = untilZero(b).trimmed().toLower();
    // Two empty hashes do not match, so a missing hash never passes as equal.
    return !left.isEmpty() && left == right;
}
