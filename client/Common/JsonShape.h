#pragma once
// A linear check that bytes are one JSON object, without building it: large plug-in jobs (tens of
// megabytes) pass through the client untouched, and the framework's parser takes seconds on them.
// It accepts what the framework's parser accepts (JSON, and a little more: control characters
// and unknown escapes in strings, "1."); strings must be valid UTF-8.

#include <QByteArray>
#include <QVector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace JsonShape {

struct Member
{
    QByteArray rawName;   // the bytes between the name's quotes, escapes not decoded
    int valueStart = 0;   // the member's value: bytes [valueStart, valueStart + valueLength)
    int valueLength = 0;
};

// True when the bytes are one JSON object, white space around it allowed. members, when given,
// receives the object's own members in order (nested ones are not listed).
bool scanObject(const QByteArray &bytes, QVector<Member> *members = nullptr);

// The same for one JSON array: elements, when given, receives its own elements in order (rawName
// empty). A large listing is read element by element from these places, never built whole.
bool scanArray(const QByteArray &bytes, QVector<Member> *elements = nullptr);

// A member's name with its escapes decoded.
QString memberName(const Member &member);

// Readers that go through a large array element by element call this at each element; at the
// middle one it runs what a test set (to see which thread reads and what the others do meanwhile).
inline void atElement(int index, int count);
void setMiddleElementHookForTests(void (*hook)());
void runMiddleElementHook();

// The value of the last top-level member called name (as the framework's parser keeps the last of
// duplicates); empty when the bytes are no object or have no such member.
QByteArray memberValue(const QByteArray &bytes, const QString &name);

// The same among the members scanObject listed for these bytes (one scan for several names).
QByteArray memberValue(const QByteArray &bytes, const QVector<Member> &members, const QString &name);

// Past the plain ASCII of a string (no quote, backslash or byte of a multi-byte character):
// most of a large job's bytes, sixteen at a time where there are that many. Both scans use it.
inline const char *skipPlainText(const char *p, const char *end)
{
#ifdef __SSE2__
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const __m128i stop = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, backslash)), v);
        const int mask = _mm_movemask_epi8(stop);   // the sign bit marks bytes from 0x80 on
        if (mask)
            return p + __builtin_ctz(static_cast<unsigned>(mask));
        p += 16;
    }
#endif
    while (p != end && *p != '"' && *p != '\\' && static_cast<unsigned char>(*p) < 0x80)
        ++p;
    return p;
}

// The lead byte of a UTF-8 sequence of two to four bytes: how many continuation bytes follow, the
// least code point the sequence may hold (no overlong forms) and the lead's own bits. False for a
// byte that starts no such sequence. Both scans read characters by this one rule.
inline bool utf8Lead(unsigned char lead, int &more, unsigned &least, unsigned &code)
{
    if (lead >= 0xC2 && lead <= 0xDF) {
        more = 1;
        least = 0x80;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        more = 2;
        least = 0x800;
        code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        more = 3;
        least = 0x10000;
        code = lead & 0x07;
    } else {
        return false;
    }
    return true;
}

inline void atElement(int index, int count)
{
    if (index == count / 2)
        runMiddleElementHook();
}

} // namespace JsonShape
