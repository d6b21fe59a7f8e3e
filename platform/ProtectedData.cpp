/*
 * Turns bytes into Base64 text and back with AES-256-GCM, under a random key kept in a file of the
 * current user. The decoded text is a version byte, the nonce, the ciphertext and the tag, in that
 * order. protectData creates the key file when none can be loaded, whereas unprotectData only
 * loads it, since a new key could not open an old text. The key is read from the file on each call
 * and wiped afterwards. Texts made under a key file that is lost or replaced can no longer be
 * opened.
 */
#include "ProtectedData.h"

#include "QtRegistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr int kKeySize = 32;
constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;
// Stored as the first byte and compared on reading, so a changed value makes unprotectData refuse
// the texts already stored.
constexpr char kVersion = 1;
// Covered by the tag but not stored in the text: both directions must feed the same bytes, without
// the terminating zero, or the tag check fails.
const char kAad[] = "korvane-protected-data-v1";

// Key bytes wiped when they go out of scope.
struct Key
{
    unsigned char bytes[kKeySize];
    Key() { OPENSSL_cleanse(bytes, sizeof bytes); }
    ~Key() { OPENSSL_cleanse(bytes, sizeof bytes); }
};

bool readAll(int fd, unsigned char *out, int size)
{
    int done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, out + done, size_t(size - done));
        if (n < 0 && errno == EINTR)
            continue;
        // Zero means the file ended before size bytes arrived, which counts as failure; a short
        // read merely goes round the loop again.
        if (n <= 0)
            return false;
        done += int(n);
    }
    return true;
}

bool writeAll(int fd, const unsigned char *data, int size)
{
    int done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size_t(size - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += int(n);
    }
    return true;
}

// Reads the key file: a regular file of the current user holding exactly 32 bytes. A file that
// others may read is narrowed to 0600 first.
bool loadKey(const QString &path, Key *key)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    // Checked on the open descriptor, so the file judged here is the very one read below.
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid()
        && st.st_size == kKeySize;
    if (ok && (st.st_mode & 077) != 0)
        ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
    if (ok)
        ok = readAll(fd, key->bytes, kKeySize);
    ::close(fd);
    return ok;
}

// Creates the key file without ever exposing a partly written or wider-readable file: the bytes
// go to a private temporary file that is then linked into place (which fails when another
// thread or process won the race; its key is then used).
bool createKey(const QString &path, Key *key)
{
    const QString dir = QFileInfo(path).absolutePath();
    QDir().mkpath(dir);
    Key fresh;
    if (RAND_bytes(fresh.bytes, kKeySize) != 1)
        return false;
    unsigned char tag[8];
    if (RAND_bytes(tag, sizeof tag) != 1)
        return false;
    // Eight random bytes give a 16-digit hex suffix. The temporary file lies in the same folder
    // because a hard link cannot cross file systems.
    const QString tmp = path + QStringLiteral(".tmp-")
        + QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(tag), sizeof tag).toHex());
    const QByteArray tmpNative = QFile::encodeName(tmp);
    const int fd = ::open(tmpNative.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          S_IRUSR | S_IWUSR);
    if (fd < 0)
        return false;
    // Synced before the link below, so that the final name does not appear ahead of the key bytes
    // on disk.
    bool ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 && writeAll(fd, fresh.bytes, kKeySize)
        && ::fsync(fd) == 0;
    ::close(fd);
    // The result is not tested: link never replaces an existing file, and loadKey then reads
    // whichever key stands at path, or fails if there is none.
    if (ok)
        ::link(tmpNative.constData(), QFile::encodeName(path).constData());
    ::unlink(tmpNative.constData());
    return ok && loadKey(path, key);
}

} // namespace

QString protectedDataKeyFile()
{
    QString dir = registryLocation();
    if (!dir.isEmpty()) {
        // When the registry location is an existing file, the key goes into the folder that holds
        // it; a path that does not exist yet is taken as a folder.
        const QFileInfo info(dir);
        if (info.exists() && !info.isDir())
            dir = info.absolutePath();
    }
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
            + QStringLiteral("/halvorn");
    return dir + QStringLiteral("/protected-data.key");
}

QString protectData(const QByteArray &plain)
{
    const QString path = protectedDataKeyFile();
    Key key;
    if (!loadKey(path, &key) && !createKey(path, &key))
        return QString();

    // Drawn anew for each call, because GCM loses its protection when a nonce repeats under one
    // key. Equal inputs therefore give different texts.
    unsigned char nonce[kNonceSize];
    if (RAND_bytes(nonce, kNonceSize) != 1)
        return QString();

    QByteArray out;
    // Five plain bytes need 1 + 12 + 5 + 16 = 34 bytes, which become 48 Base64 characters.
    out.resize(1 + kNonceSize + plain.size() + kTagSize);
    unsigned char *p = reinterpret_cast<unsigned char *>(out.data());
    p[0] = kVersion;
    memcpy(p + 1, nonce, kNonceSize);

    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    int len = 0;
    // The order matters: cipher, nonce length, then key and nonce, then the associated data (null
    // output), and only then the plain bytes.
    bool ok = ctx && EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1
        && EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1
        && EVP_EncryptInit_ex(ctx, nullptr, nullptr, key.bytes, nonce) == 1
        && EVP_EncryptUpdate(ctx, nullptr, &len, reinterpret_cast<const unsigned char *>(kAad),
                             int(sizeof kAad - 1)) == 1
        && EVP_EncryptUpdate(ctx, p + 1 + kNonceSize, &len,
                             reinterpret_cast<const unsigned char *>(plain.constData()), plain.size()) == 1;
    int total = len;
    ok = ok && EVP_EncryptFinal_ex(ctx, p + 1 + kNonceSize + total, &len) == 1;
    total += len;
    // GCM adds no padding, so the ciphertext is as long as the input; the tag exists only after
    // the final step.
    ok = ok && total == plain.size()
        && EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, kTagSize, p + 1 + kNonceSize + total) == 1;
    EVP_CIPHER_CTX_free(ctx);
    if (!ok)
        return QString();
    return QString::fromLatin1(out.toBase64());
}

bool unprotectData(const QString &protectedText, QByteArray *plain)
{
    plain->clear();
    const QByteArray raw = QByteArray::fromBase64(protectedText.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // Malformed Base64 decodes to nothing and fails here too. The minimum of 29 bytes is an
    // encrypted empty input, and it keeps cipherSize from going negative.
    if (raw.size() < 1 + kNonceSize + kTagSize || raw.at(0) != kVersion)
        return false;
    Key key;
    if (!loadKey(protectedDataKeyFile(), &key))
        return false;

    const unsigned char *p = reinterpret_cast<const unsigned char *>(raw.constData());
    const int cipherSize = raw.size() - 1 - kNonceSize - kTagSize;
    QByteArray out(cipherSize, Qt::Uninitialized);
    unsigned char tag[kTagSize];
    memcpy(tag, p + 1 + kNonceSize + cipherSize, kTagSize);

    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    int len = 0;
    bool ok = ctx && EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1
        && EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1
        && EVP_DecryptInit_ex(ctx, nullptr, nullptr, key.bytes, p + 1) == 1
        && EVP_DecryptUpdate(ctx, nullptr, &len, reinterpret_cast<const unsigned char *>(kAad),
                             int(sizeof kAad - 1)) == 1
        && EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char *>(out.data()), &len,
                             p + 1 + kNonceSize, cipherSize) == 1;
    int total = len;
    // The final call compares the tag, so it must be set before; until that call succeeds, the
    // bytes in out are unverified.
    ok = ok && EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, kTagSize, tag) == 1
        && EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char *>(out.data()) + total, &len) == 1;
    EVP_CIPHER_CTX_free(ctx);
    if (!ok) {
        // Unverified output is wiped and never handed over; the caller's array stays empty, as
        // cleared at the start.
        OPENSSL_cleanse(out.data(), size_t(out.size()));
        return false;
    }
    *plain = out;
    return true;
}

} // namespace platform
