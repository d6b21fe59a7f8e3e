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

#if defined(__x86_64__) && defined(__GNUC__)
#define KORVANE_HASH_VECTORS 1

// Eight or sixteen loops at once, one a lane of a vector register: the multiply of each byte waits
// for its own previous one only, so sixteen bodies take about the time of one. Without AVX-512,
// two vectors of eight run interleaved, one multiplying while the other's result is awaited.
// Sixteen bytes of each body are loaded whole and transposed into four vectors of one 32-bit word
// per lane (word t of lane i in element i of the t-th): no gathering of four bytes at a time.

// The word's four bytes in memory order, each widened with its sign. A macro: lambdas and
// templates would not take the vector function's target.
#define KORVANE_FNV_WORD(v, w, X, M, SLL, SRA)                                                                         \
    do {                                                                                                               \
        v = M(X(v, SRA(SLL(w, 24), 24)), prime);                                                                       \
        v = M(X(v, SRA(SLL(w, 16), 24)), prime);                                                                       \
        v = M(X(v, SRA(SLL(w, 8), 24)), prime);                                                                        \
        v = M(X(v, SRA(w, 24)), prime);                                                                                \
    } while (0)
#define KORVANE_FNV_WORD8(v, w) KORVANE_FNV_WORD(v, w, _mm256_xor_si256, _mm256_mullo_epi32, _mm256_slli_epi32, _mm256_srai_epi32)
// Sixteen lanes in the compiler's own vector type: GCC 12's AVX-512 shift intrinsics warn of an
// uninitialised value that is never used.
typedef quint32 Lanes16 __attribute__((vector_size(64)));
typedef qint32 SignedLanes16 __attribute__((vector_size(64)));
#define KORVANE_XOR16(a, b) ((a) ^ (b))
#define KORVANE_MUL16(a, b) ((a) * (b))
#define KORVANE_SLL16(a, n) ((a) << (n))
#define KORVANE_SRA16(a, n) (Lanes16(SignedLanes16(a) >> (n)))
#define KORVANE_FNV_WORD16(v, w) KORVANE_FNV_WORD(v, w, KORVANE_XOR16, KORVANE_MUL16, KORVANE_SLL16, KORVANE_SRA16)

// What is left past the whole words, lane by lane.
void fnvTail(quint32 *h, int lanes, const char *const *data, qint64 from, qint64 size)
{
    for (int lane = 0; lane < lanes; ++lane) {
        quint32 v = h[lane];
        for (qint64 i = from; i < size; ++i)
            v = fnvStep(v, data[lane][i]);
        h[lane] = v;
    }
}

inline qint32 wordAt(const char *p)
{
    qint32 w;
    std::memcpy(&w, p, 4);
    return w;
}

// Sixteen bytes of lanes 0..7 of data at i, as four words a lane.
__attribute__((target("avx2"), always_inline)) inline void words8(const char *const *data, qint64 i, __m256i *w)
{
    // Lane j and lane j + 4 side by side, one in each half.
    __m256i r[4];
    for (int j = 0; j < 4; ++j) {
        const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data[j] + i));
        const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data[j + 4] + i));
        r[j] = _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1);
    }
    const __m256i t0 = _mm256_unpacklo_epi32(r[0], r[1]), t1 = _mm256_unpackhi_epi32(r[0], r[1]);
    const __m256i t2 = _mm256_unpacklo_epi32(r[2], r[3]), t3 = _mm256_unpackhi_epi32(r[2], r[3]);
    w[0] = _mm256_unpacklo_epi64(t0, t2);
    w[1] = _mm256_unpackhi_epi64(t0, t2);
    w[2] = _mm256_unpacklo_epi64(t1, t3);
    w[3] = _mm256_unpackhi_epi64(t1, t3);
}

__attribute__((target("avx2"), always_inline)) inline __m256i word8(const char *const *data, qint64 i)
{
    return _mm256_setr_epi32(wordAt(data[0] + i), wordAt(data[1] + i), wordAt(data[2] + i), wordAt(data[3] + i),
                             wordAt(data[4] + i), wordAt(data[5] + i), wordAt(data[6] + i), wordAt(data[7] + i));
}

__attribute__((target("avx2"))) void fnv1aSigned8(quint32 *h, const char *const *data, qint64 size)
{
    const __m256i prime = _mm256_set1_epi32(16777619);
    __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(h));
    qint64 i = 0;
    for (; i + 16 <= size; i += 16) {
        __m256i w[4];
        words8(data, i, w);
        for (int t = 0; t < 4; ++t)
            KORVANE_FNV_WORD8(v, w[t]);
    }
    for (; i + 4 <= size; i += 4) {
        const __m256i w = word8(data, i);
        KORVANE_FNV_WORD8(v, w);
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(h), v);
    fnvTail(h, 8, data, i, size);
}

// Two vectors of eight, their multiplies interleaved: one runs while the other's waits.
__attribute__((target("avx2"))) void fnv1aSigned8x2(quint32 *h, const char *const *data, qint64 size)
{
    const __m256i prime = _mm256_set1_epi32(16777619);
    __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(h));
    __m256i u = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(h + 8));
    qint64 i = 0;
    for (; i + 16 <= size; i += 16) {
        __m256i w[4], x[4];
        words8(data, i, w);
        words8(data + 8, i, x);
        for (int t = 0; t < 4; ++t) {
            KORVANE_FNV_WORD8(v, w[t]);
            KORVANE_FNV_WORD8(u, x[t]);
        }
    }
    for (; i + 4 <= size; i += 4) {
        const __m256i w = word8(data, i), x = word8(data + 8, i);
        KORVANE_FNV_WORD8(v, w);
        KORVANE_FNV_WORD8(u, x);
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(h), v);
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(h + 8), u);
    fnvTail(h, 16, data, i, size);
}

// Sixteen bytes of lanes 0..15 of data at i, as four words a lane.
__attribute__((target("avx512f"), always_inline)) inline void words16(const char *const *data, qint64 i, Lanes16 *w)
{
    const __mmask16 all = 0xFFFF;
    // Lanes j, j + 4, j + 8 and j + 12, one in each quarter.
    __m512i r[4];
    for (int j = 0; j < 4; ++j) {
        __m512i q = _mm512_castsi128_si512(_mm_loadu_si128(reinterpret_cast<const __m128i *>(data[j] + i)));
        q = _mm512_inserti32x4(q, _mm_loadu_si128(reinterpret_cast<const __m128i *>(data[j + 4] + i)), 1);
        q = _mm512_inserti32x4(q, _mm_loadu_si128(reinterpret_cast<const __m128i *>(data[j + 8] + i)), 2);
        r[j] = _mm512_inserti32x4(q, _mm_loadu_si128(reinterpret_cast<const __m128i *>(data[j + 12] + i)), 3);
    }
    const __m512i t0 = _mm512_maskz_unpacklo_epi32(all, r[0], r[1]), t1 = _mm512_maskz_unpackhi_epi32(all, r[0], r[1]);
    const __m512i t2 = _mm512_maskz_unpacklo_epi32(all, r[2], r[3]), t3 = _mm512_maskz_unpackhi_epi32(all, r[2], r[3]);
    w[0] = Lanes16(_mm512_maskz_unpacklo_epi64(0xFF, t0, t2));
    w[1] = Lanes16(_mm512_maskz_unpackhi_epi64(0xFF, t0, t2));
    w[2] = Lanes16(_mm512_maskz_unpacklo_epi64(0xFF, t1, t3));
    w[3] = Lanes16(_mm512_maskz_unpackhi_epi64(0xFF, t1, t3));
}

__attribute__((target("avx512f"), always_inline)) inline Lanes16 word16(const char *const *data, qint64 i)
{
    Lanes16 w;
    for (int j = 0; j < 16; ++j)
        w[j] = quint32(wordAt(data[j] + i));
    return w;
}

__attribute__((target("avx512f"))) void fnv1aSigned16(quint32 *h, const char *const *data, qint64 size)
{
    const Lanes16 prime = Lanes16{} + 16777619u;
    Lanes16 v;
    std::memcpy(&v, h, sizeof v);
    qint64 i = 0;
    for (; i + 16 <= size; i += 16) {
        Lanes16 w[4];
        words16(data, i, w);
        for (int t = 0; t < 4; ++t)
            KORVANE_FNV_WORD16(v, w[t]);
    }
    for (; i + 4 <= size; i += 4) {
        const Lanes16 w = word16(data, i);
        KORVANE_FNV_WORD16(v, w);
    }
    std::memcpy(h, &v, sizeof v);
    fnvTail(h, 16, data, i, size);
}

int machineHashLanes()
{
    // Sixteen lanes use the eight-lane loop for groups of eight and fewer.
    static const int lanes = !__builtin_cpu_supports("avx2") ? 1 : (__builtin_cpu_supports("avx512f") ? 16 : 8);
    return lanes;
}
#else
int machineHashLanes()
{
    return 1;
}
#endif

std::atomic_int g_hashLaneLimit{16};
constexpr int kMaxGroup = 16;   // one AVX-512 vector, two AVX2 ones

// One pass over size bytes of up to sixteen bodies side by side; lanes past count repeat the first.
void fnvSideBySide(quint32 *h, const char *const *data, int count, qint64 size, int lanes)
{
    quint32 v[kMaxGroup];
    const char *p[kMaxGroup];
    // Up to four go in scalar registers: the vector multiply waits longer than the scalar one.
    int width = count <= 2 ? 2 : 4;
    if (count > 4 && lanes >= 8)
        width = count <= 8 ? 8 : 16;
    for (int j = 0; j < width; ++j) {
        v[j] = h[j < count ? j : 0];
        p[j] = data[j < count ? j : 0];
    }
#ifdef KORVANE_HASH_VECTORS
    if (width == 16 && lanes >= 16)
        fnv1aSigned16(v, p, size);
    else if (width == 16)
        fnv1aSigned8x2(v, p, size);
    else if (width == 8)
        fnv1aSigned8(v, p, size);
    else
#endif
    if (width == 4)
        fnv1aSigned4(v, p, size);
    else
        fnv1aSigned2(v, p, size);
    for (int j = 0; j < count; ++j)
        h[j] = v[j];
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

int hashVectorLanes()
{
    return qMin(machineHashLanes(), g_hashLaneLimit.load(std::memory_order_relaxed));
}

void limitHashVectorLanes(int lanes)
{
    g_hashLaneLimit.store(lanes, std::memory_order_relaxed);
}

void getHashes(int module, int cmd, const char *const *bodies, const qint64 *sizes, int *checks, int count)
{
    const quint32 start = prefixState(module, cmd);
    const int lanes = hashVectorLanes();
    const int group = lanes >= 8 ? kMaxGroup : 4;
    for (int first = 0; first < count; first += group) {
        const int n = qMin(group, count - first);
        quint32 h[kMaxGroup];
        for (int j = 0; j < n; ++j)
            h[j] = start;
        // Rounds up to the shortest body still going: a body that ends leaves the others its lane.
        qint64 done = 0;
        for (;;) {
            int live[kMaxGroup];
            int alive = 0;
            qint64 step = 0;
            for (int j = 0; j < n; ++j) {
                const qint64 left = sizes[first + j] - done;
                if (left > 0) {
                    step = alive == 0 ? left : qMin(step, left);
                    live[alive++] = j;
                }
            }
            if (alive == 0)
                break;
            if (alive == 1) {
                const int j = live[0];
                h[j] = fnv1aSigned(h[j], bodies[first + j] + done, sizes[first + j] - done);
                break;
            }
            quint32 v[kMaxGroup];
            const char *p[kMaxGroup];
            for (int l = 0; l < alive; ++l) {
                v[l] = h[live[l]];
                p[l] = bodies[first + live[l]] + done;
            }
            fnvSideBySide(v, p, alive, step, lanes);
            for (int l = 0; l < alive; ++l)
                h[live[l]] = v[l];
            done += step;
        }
        for (int j = 0; j < n; ++j)
            checks[first + j] = finalise(h[j]);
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
