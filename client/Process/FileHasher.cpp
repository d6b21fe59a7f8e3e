#include "FileHasher.h"

#include <QFile>
#include <QFileInfo>

#include <openssl/evp.h>

#include <memory>

namespace {

struct MdCtxDeleter
{
    void operator()(EVP_MD_CTX *ctx) const { EVP_MD_CTX_free(ctx); }
};

QByteArray untilZero(const QByteArray &text)
{
    const int zero = text.indexOf('\0');
    return zero < 0 ? text : text.left(zero);
}

} // namespace

FileHasher::Outcome FileHasher::sha1OfFile(const QString &path, const std::atomic_bool *abort, int blockSize)
{
    Outcome out;
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists() || !info.isFile()) {
        out.result = Missing;
        out.error = QStringLiteral("file not found: ") + path;
        return out;
    }

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        out.result = Unreadable;
        out.error = QStringLiteral("cannot open ") + path + QStringLiteral(": ") + file.errorString();
        return out;
    }

    std::unique_ptr<EVP_MD_CTX, MdCtxDeleter> ctx(EVP_MD_CTX_new());
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha1(), nullptr) != 1) {
        out.result = Unreadable;
        out.error = QStringLiteral("SHA-1 unavailable");
        return out;
    }

    QByteArray buffer(qMax(4096, blockSize), Qt::Uninitialized);
    for (;;) {
        if (abort && abort->load(std::memory_order_relaxed)) {
            out.result = Aborted;
            out.error = QStringLiteral("hashing aborted: ") + path;
            return out;
        }
        const qint64 got = file.read(buffer.data(), buffer.size());
        if (got < 0) {
            out.result = Unreadable;
            out.error = QStringLiteral("read failed on ") + path + QStringLiteral(": ") + file.errorString();
            return out;
        }
        if (got == 0)
            break;
        EVP_DigestUpdate(ctx.get(), buffer.constData(), static_cast<size_t>(got));
        out.bytes += got;
    }

    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    EVP_DigestFinal_ex(ctx.get(), digest, &digestLength);
    out.hex = QByteArray(reinterpret_cast<const char *>(digest), static_cast<int>(digestLength)).toHex();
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
    return !left.isEmpty() && left == right;
}
