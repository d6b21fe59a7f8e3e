#include "PackageHead.h"

#include <QtEndian>
#include <atomic>
#include <cstring>

namespace {

std::atomic<int> g_sequence{0};

quint32 fnv1aSigned(quint32 h, const char *data, qint64 size)
{
    for (qint64 i = 0; i < size; ++i) {
        // Each byte enters as a signed value widened with its sign: 0xFF xors as 0xFFFFFFFF.
        const qint32 widened = static_cast<qint8>(data[i]);
        h ^= static_cast<quint32>(widened);
        h *= 16777619u;
    }
    return h;
}

quint32 sar(quint32 v, int n)
{
    return static_cast<quint32>(static_cast<qint32>(v) >> n);
}

void putBe32(char *dst, qint32 v)
{
    qToBigEndian<qint32>(v, dst);
}

} // namespace

void registerPackageMetaTypes()
{
    qRegisterMetaType<farmLinkType_e>("farmLinkType_e");
    qRegisterMetaType<sendType_e>("sendType_e");
}

int takeSequenceNumber()
{
    return g_sequence.fetch_add(1);
}

int getHash(int module, int cmd)
{
    return getHash(module, cmd, QByteArray());
}

int getHash(int module, int cmd, const QByteArray &body)
{
    return getHash(module, cmd, body.constData(), body.size());
}

int getHash(int module, int cmd, const char *body, qint64 size)
{
    CheckValue_c check(module, cmd);
    check.add(body, size);
    return check.value();
}

CheckValue_c::CheckValue_c(int module, int cmd)
{
    char prefix[8];
    putBe32(prefix, module);
    putBe32(prefix + 4, cmd);
    m_h = fnv1aSigned(2166136261u, prefix, 8);
}

void CheckValue_c::add(const char *data, qint64 size)
{
    m_h = fnv1aSigned(m_h, data, size);
}

void CheckValue_c::addCopy(const char *data, qint64 size, char *dst)
{
    quint32 h = m_h;
    for (qint64 i = 0; i < size; ++i) {
        const char c = data[i];
        dst[i] = c;
        h ^= static_cast<quint32>(static_cast<qint32>(static_cast<qint8>(c)));
        h *= 16777619u;
    }
    m_h = h;
}

int CheckValue_c::value() const
{
    quint32 h = m_h;
    h += h << 13;
    h ^= sar(h, 7);
    h += h << 3;
    h ^= sar(h, 17);
    h += h << 5;
    return static_cast<qint32>(h);
}

SendPackageHead_c::SendPackageHead_c(int length, int type, int check, int module, int cmd, int sn)
{
    std::memcpy(head, kPackageMagic, 4);
    const int number = sn == -1 ? takeSequenceNumber() : sn;
    nLength = qToBigEndian<qint32>(length);
    nSn = qToBigEndian<qint32>(number);
    nType = qToBigEndian<qint32>(type);
    nHash = qToBigEndian<qint32>(check);
    nModule = qToBigEndian<qint32>(module);
    nCmd = qToBigEndian<qint32>(cmd);
}

QByteArray SendPackageHead_c::toByteArray() const
{
    char p[kSize];
    std::memcpy(p, head, 4);
    std::memcpy(p + 4, &nLength, 4);
    std::memcpy(p + 8, &nSn, 4);
    std::memcpy(p + 12, &nType, 4);
    std::memcpy(p + 16, &nHash, 4);
    std::memcpy(p + 20, &nModule, 4);
    std::memcpy(p + 24, &nCmd, 4);
    return QByteArray(p, kSize);
}

int SendPackageHead_c::sequenceNumber() const
{
    return qFromBigEndian<qint32>(nSn);
}

bool RecvPackageHead_c::fromByteArray(const QByteArray &frame)
{
    if (frame.size() < kSize)
        return false;
    const char *p = frame.constData();
    std::memcpy(head, p, 4);
    nLength = qFromBigEndian<qint32>(p + 4);
    nSn = qFromBigEndian<qint32>(p + 8);
    nType = qFromBigEndian<qint32>(p + 12);
    nModule = qFromBigEndian<qint32>(p + 16);
    nCmd = qFromBigEndian<qint32>(p + 20);
    i64Value = qFromBigEndian<qint64>(p + 24);
    nState = qFromBigEndian<qint32>(p + 32);
    return true;
}

bool ParsedRequestHead_c::fromByteArray(const QByteArray &packet)
{
    if (packet.size() < kSize)
        return false;
    const char *p = packet.constData();
    nLength = qFromBigEndian<qint32>(p + 4);
    nSn = qFromBigEndian<qint32>(p + 8);
    nType = qFromBigEndian<qint32>(p + 12);
    nHash = qFromBigEndian<qint32>(p + 16);
    nModule = qFromBigEndian<qint32>(p + 20);
    nCmd = qFromBigEndian<qint32>(p + 24);
    return true;
}

bool ParsedRequestHead_c::checkMatches(const QByteArray &packet) const
{
    const QByteArray body = QByteArray::fromRawData(packet.constData() + kSize, qMax(0, packet.size() - kSize));
    return getHash(nModule, nCmd, body) == nHash;
}

QByteArray buildRequestPacket(int module, int cmd, const QByteArray &body, int sn, int *usedSn)
{
    const int check = body.isEmpty() ? getHash(module, cmd) : getHash(module, cmd, body);
    SendPackageHead_c head(20 + body.size(), 0, check, module, cmd, sn);
    if (usedSn)
        *usedSn = head.sequenceNumber();
    return head.toByteArray() + body;
}

QByteArray buildReplyPacket(int sn, int type, int module, int cmd, qint64 value, int state, const QByteArray &body)
{
    char p[RecvPackageHead_c::kSize];
    std::memcpy(p, kPackageMagic, 4);
    putBe32(p + 4, 28 + body.size());
    putBe32(p + 8, sn);
    putBe32(p + 12, type);
    putBe32(p + 16, module);
    putBe32(p + 20, cmd);
    qToBigEndian<qint64>(value, p + 24);
    putBe32(p + 32, state);
    QByteArray out;
    out.reserve(RecvPackageHead_c::kSize + body.size());
    out.append(p, RecvPackageHead_c::kSize);
    out.append(body);
    return out;
}
