#include "PackageHead.h"

#include <QtEndian>
#include <atomic>
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif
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

inline quint32 fnvStep(quint32 h, char byte)
{
    return (h ^ static_cast<quint32>(static_cast<qint32>(static_cast<qint8>(byte)))) * 16777619u;
}

// Two and four independent loops in one: each multiply waits for its own previous one only, so
// the core runs them in the time of one.
void fnv1aSigned2(quint32 *h, const char *const *data, qint64 size)
{
    quint32 a = h[0], b = h[1];
    const char *p = data[0], *q = data[1];
    for (qint64 i = 0; i < size; ++i) {
        a = fnvStep(a, p[i]);
        b = fnvStep(b, q[i]);
    }
    h[0] = a;
    h[1] = b;
}

void fnv1aSigned4(quint32 *h, const char *const *data, qint64 size)
{
    quint32 a = h[0], b = h[1], c = h[2], d = h[3];
    const char *p = data[0], *q = data[1], *r = data[2], *t = data[3];
    for (qint64 i = 0; i < size; ++i) {
        a = fnvStep(a, p[i]);
        b = fnvStep(b, q[i]);
        c = fnvStep(c, r[i]);
        d = fnvStep(d, t[i]);
    }
    h[0] = a;
    h[1] = b;
    h[2] = c;
    h[3] = d;
}

// Eight loops at once, one a lane of a vector register: where the processor has the vector unit,
// eight bodies take about the time of four in the loop above.
#if defined(__x86_64__) && defined(__GNUC__)
#define KORVANE_HASH8 1
__attribute__((target("avx2"))) void fnv1aSigned8(quint32 *h, const char *const *data, qint64 size)
{
    const __m256i prime = _mm256_set1_epi32(16777619);
    __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(h));
    const auto word = [&](int lane, qint64 i) {
        qint32 w;
        std::memcpy(&w, data[lane] + i, 4);
        return w;
    };
    qint64 i = 0;
    for (; i + 4 <= size; i += 4) {
        // Four bytes of each body, the first in the low byte of its lane.
        const __m256i w = _mm256_setr_epi32(word(0, i), word(1, i), word(2, i), word(3, i), word(4, i), word(5, i), word(6, i), word(7, i));
        v = _mm256_mullo_epi32(_mm256_xor_si256(v, _mm256_srai_epi32(_mm256_slli_epi32(w, 24), 24)), prime);
        v = _mm256_mullo_epi32(_mm256_xor_si256(v, _mm256_srai_epi32(_mm256_slli_epi32(w, 16), 24)), prime);
        v = _mm256_mullo_epi32(_mm256_xor_si256(v, _mm256_srai_epi32(_mm256_slli_epi32(w, 8), 24)), prime);
        v = _mm256_mullo_epi32(_mm256_xor_si256(v, _mm256_srai_epi32(w, 24)), prime);
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(h), v);
    for (; i < size; ++i) {
        for (int lane = 0; lane < 8; ++lane)
            h[lane] = fnvStep(h[lane], data[lane][i]);
    }
}

bool haveHash8()
{
    static const bool have = __builtin_cpu_supports("avx2");
    return have;
}
#endif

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

namespace {

quint32 prefixState(int module, int cmd)
{
    char prefix[8];
    putBe32(prefix, module);
    putBe32(prefix + 4, cmd);
    return fnv1aSigned(2166136261u, prefix, 8);
}

int finalise(quint32 h)
{
    h += h << 13;
    h ^= sar(h, 7);
    h += h << 3;
    h ^= sar(h, 17);
    h += h << 5;
    return static_cast<qint32>(h);
}

} // namespace

int getHash(int module, int cmd, const char *body, qint64 size)
{
    return finalise(fnv1aSigned(prefixState(module, cmd), body, size));
}

void getHashes(int module, int cmd, const char *const *bodies, const qint64 *sizes, int *checks, int count)
{
    const quint32 start = prefixState(module, cmd);
    for (int first = 0; first < count;) {
        int lanes = count - first >= 4 ? 4 : (count - first >= 2 ? 2 : 1);
#ifdef KORVANE_HASH8
        if (count - first >= 8 && haveHash8())
            lanes = 8;
#endif
        quint32 h[8] = {start, start, start, start, start, start, start, start};
        qint64 common = sizes[first];
        for (int j = 1; j < lanes; ++j)
            common = qMin(common, sizes[first + j]);
        common = qMax<qint64>(0, common);
#ifdef KORVANE_HASH8
        if (lanes == 8)
            fnv1aSigned8(h, bodies + first, common);
        else
#endif
        if (lanes == 4)
            fnv1aSigned4(h, bodies + first, common);
        else if (lanes == 2)
            fnv1aSigned2(h, bodies + first, common);
        else
            common = 0;
        // What one body has beyond the shortest goes on alone.
        for (int j = 0; j < lanes; ++j) {
            const qint64 rest = sizes[first + j] - common;
            const quint32 v = rest > 0 ? fnv1aSigned(h[j], bodies[first + j] + common, rest) : h[j];
            checks[first + j] = finalise(v);
        }
        first += lanes;
    }
}

CheckValue_c::CheckValue_c(int module, int cmd)
    : m_h(prefixState(module, cmd))
{
}

void CheckValue_c::add(const char *data, qint64 size)
{
    m_h = fnv1aSigned(m_h, data, size);
}

void CheckValue_c::addCopy(const char *data, qint64 size, char *dst)
{
    quint32 h = m_h;
    for (qint64 i = 0; i < size; ++i) {
        dst[i] = data[i];
        h = fnvStep(h, data[i]);
    }
    m_h = h;
}

int CheckValue_c::value() const
{
    return finalise(m_h);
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
