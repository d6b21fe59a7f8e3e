#include "FarmZipReader.h"

#include <QByteArray>
#include <QFile>
#include <QtEndian>

#include <zlib.h>

#include <vector>

namespace {

constexpr quint32 kEndSig = 0x06054b50;
constexpr quint32 kEnd64Sig = 0x06064b50;
constexpr quint32 kEnd64LocatorSig = 0x07064b50;
constexpr quint32 kCentralSig = 0x02014b50;
constexpr quint32 kLocalSig = 0x04034b50;
constexpr int kEndSize = 22;
constexpr int kCentralSize = 46;
constexpr int kLocalSize = 30;
constexpr int kBlock = 1 << 20;

quint16 u16(const char *p) { return qFromLittleEndian<quint16>(p); }
quint32 u32(const char *p) { return qFromLittleEndian<quint32>(p); }
quint64 u64(const char *p) { return qFromLittleEndian<quint64>(p); }

struct Entry
{
    QString name;
    int method = -1;
    quint32 crc = 0;
    quint64 packedSize = 0;
    quint64 size = 0;
    quint64 localOffset = 0;
};

bool readAt(QFile &f, qint64 at, qint64 n, QByteArray &out)
{
    if (at < 0 || n < 0 || !f.seek(at))
        return false;
    out = f.read(n);
    return out.size() == n;
}

// Where the central directory lies and how many entries it holds.
bool findDirectory(QFile &f, quint64 &offset, quint64 &size, quint64 &count)
{
    const qint64 fileSize = f.size();
    if (fileSize < kEndSize)
        return false;
    const qint64 tail = qMin<qint64>(fileSize, kEndSize + 0xFFFF);
    QByteArray buf;
    if (!readAt(f, fileSize - tail, tail, buf))
        return false;
    int at = -1;
    for (int i = buf.size() - kEndSize; i >= 0; --i) {
        if (u32(buf.constData() + i) == kEndSig) {
            at = i;
            break;
        }
    }
    if (at < 0)
        return false;
    const char *end = buf.constData() + at;
    count = u16(end + 10);
    size = u32(end + 12);
    offset = u32(end + 16);
    if (count != 0xFFFF && size != 0xFFFFFFFF && offset != 0xFFFFFFFF)
        return true;
    // zip64: the locator sits right before the end record and points at the zip64 end record.
    const qint64 endPos = fileSize - tail + at;
    QByteArray loc, end64;
    if (!readAt(f, endPos - 20, 20, loc) || u32(loc.constData()) != kEnd64LocatorSig)
        return false;
    const qint64 end64Pos = static_cast<qint64>(u64(loc.constData() + 8));
    if (!readAt(f, end64Pos, 56, end64) || u32(end64.constData()) != kEnd64Sig)
        return false;
    count = u64(end64.constData() + 32);
    size = u64(end64.constData() + 40);
    offset = u64(end64.constData() + 48);
    return true;
}

// Values the directory record left at their maximum come from its zip64 extra field, in order.
void applyZip64(const char *extra, int extraLen, bool wantSize, bool wantPacked, bool wantOffset, Entry &e)
{
    for (int pos = 0; pos + 4 <= extraLen;) {
        const quint16 id = u16(extra + pos);
        const quint16 len = u16(extra + pos + 2);
        if (pos + 4 + len > extraLen)
            return;
        if (id == 0x0001) {
            const char *p = extra + pos + 4;
            int left = len;
            auto take = [&](quint64 &v) {
                if (left >= 8) {
                    v = u64(p);
                    p += 8;
                    left -= 8;
                }
            };
            if (wantSize)
                take(e.size);
            if (wantPacked)
                take(e.packedSize);
            if (wantOffset)
                take(e.localOffset);
            return;
        }
        pos += 4 + len;
    }
}

bool readDirectory(QFile &f, std::vector<Entry> &out)
{
    quint64 offset = 0, size = 0, count = 0;
    if (!findDirectory(f, offset, size, count) || offset + size > quint64(f.size()))
        return false;
    QByteArray dir;
    if (!readAt(f, static_cast<qint64>(offset), static_cast<qint64>(size), dir))
        return false;
    const char *p = dir.constData();
    qint64 pos = 0;
    for (quint64 i = 0; i < count; ++i) {
        if (pos + kCentralSize > dir.size() || u32(p + pos) != kCentralSig)
            return false;
        const char *h = p + pos;
        Entry e;
        e.method = u16(h + 10);
        e.crc = u32(h + 16);
        e.packedSize = u32(h + 20);
        e.size = u32(h + 24);
        const int nameLen = u16(h + 28), extraLen = u16(h + 30), commentLen = u16(h + 32);
        e.localOffset = u32(h + 42);
        if (pos + kCentralSize + nameLen + extraLen + commentLen > dir.size())
            return false;
        e.name = QString::fromUtf8(h + kCentralSize, nameLen);
        applyZip64(h + kCentralSize + nameLen, extraLen, e.size == 0xFFFFFFFF, e.packedSize == 0xFFFFFFFF,
                   e.localOffset == 0xFFFFFFFF, e);
        out.push_back(e);
        pos += kCentralSize + nameLen + extraLen + commentLen;
    }
    return true;
}

bool unpack(QFile &in, const Entry &e, QFile &out)
{
    QByteArray local;
    if (!readAt(in, static_cast<qint64>(e.localOffset), kLocalSize, local) || u32(local.constData()) != kLocalSig)
        return false;
    const qint64 dataAt = static_cast<qint64>(e.localOffset) + kLocalSize + u16(local.constData() + 26) + u16(local.constData() + 28);
    if (dataAt + static_cast<qint64>(e.packedSize) > in.size() || !in.seek(dataAt))
        return false;
    uLong crc = crc32(0, nullptr, 0);
    quint64 written = 0;
    quint64 left = e.packedSize;
    if (e.method == 0) {
        if (e.packedSize != e.size)
            return false;
        while (left > 0) {
            const QByteArray block = in.read(static_cast<qint64>(qMin<quint64>(left, kBlock)));
            if (block.isEmpty() || out.write(block) != block.size())
                return false;
            crc = crc32(crc, reinterpret_cast<const Bytef *>(block.constData()), static_cast<uInt>(block.size()));
            left -= quint64(block.size());
            written += quint64(block.size());
        }
        return written == e.size && crc == e.crc;
    }
    if (e.method != 8)
        return false;
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        return false;
    std::vector<char> outBuf(kBlock);
    QByteArray block;
    int rc = Z_OK;
    bool failed = false;
    while (rc != Z_STREAM_END && !failed) {
        if (left == 0)
            break;   // the archive's bytes ran out before the stream's end
        block = in.read(static_cast<qint64>(qMin<quint64>(left, kBlock)));
        if (block.isEmpty())
            break;
        left -= quint64(block.size());
        z.next_in = reinterpret_cast<Bytef *>(block.data());
        z.avail_in = static_cast<uInt>(block.size());
        do {
            z.next_out = reinterpret_cast<Bytef *>(outBuf.data());
            z.avail_out = static_cast<uInt>(outBuf.size());
            rc = inflate(&z, Z_NO_FLUSH);
            if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
                failed = true;
                break;
            }
            const qint64 n = qint64(outBuf.size()) - z.avail_out;
            if (n > 0 && out.write(outBuf.data(), n) != n) {
                failed = true;
                break;
            }
            crc = crc32(crc, reinterpret_cast<const Bytef *>(outBuf.data()), static_cast<uInt>(n));
            written += quint64(n);
        } while (z.avail_out == 0 && rc != Z_STREAM_END);
    }
    inflateEnd(&z);
    return rc == Z_STREAM_END && written == e.size && crc == e.crc;
}

} // namespace

QStringList FarmZipReader::entries(const QString &zip)
{
    QFile f(zip);
    std::vector<Entry> dir;
    if (!f.open(QIODevice::ReadOnly) || !readDirectory(f, dir))
        return {};
    QStringList names;
    for (const Entry &e : dir)
        names.append(e.name);
    return names;
}

bool FarmZipReader::extract(const QString &zip, const QString &entry, const QString &target)
{
    QFile in(zip);
    std::vector<Entry> dir;
    if (!in.open(QIODevice::ReadOnly) || !readDirectory(in, dir))
        return false;
    for (const Entry &e : dir) {
        if (e.name != entry)
            continue;
        QFile out(target);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        const bool ok = unpack(in, e, out);
        out.close();
        if (!ok)
            QFile::remove(target);
        return ok;
    }
    return false;
}
