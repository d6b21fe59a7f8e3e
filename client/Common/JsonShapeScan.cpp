/*
 * Checks a JSON object that arrives in pieces, keeping its whole position in members instead of on
 * the call stack. Pieces go to feed() in order; it hands each to run(), which steps a state
 * machine byte by byte and saves the state when the piece is used up. When members are listed, the
 * outermost object's names and value places are gathered on the way, counted across pieces. A true
 * result from feed() means only that nothing was refused so far; finish(), asked after the last
 * piece, tells whether the object was complete.
 */
#include "JsonShapeScan.h"

/*
 * One state per place the recursive scan (JsonShape.cpp) can stand between two bytes; the
 * containers open are a stack, so a piece may end anywhere:
 *
 *   [DocStart] --'{'--> [ObjFirst] --'}'--> (object closed)
 *                           |'"'
 *                           v
 *   [ObjName] --'"'--> (name: Str ... '"') --> [ObjColon] --':'--> [ObjValue] --value--> [ObjNext]
 *       ^                                                                                 |
 *       +------------------------------------- ',' --------------------------------------+
 *                                                                          '}' --> (object closed)
 *   [ArrFirst] --']'--> (array closed)      [ArrValue] --value--> [ArrNext] --','--> [ArrValue]
 *       \--value--> [ArrNext]                                         \--']'--> (array closed)
 *
 *   value: '{' [ObjFirst] | '[' [ArrFirst] | '"' [Str] | t f n [Literal] | '-' [NumSign] |
 *          '0' [NumAfterInt] | 1-9 [NumInt]
 *   [Str] --'\'--> [StrEscape] --'u'--> [StrHex] x4 --> [Str];  --any other byte--> [Str]
 *   [Str] --lead byte--> [StrUtf8] x1..3 --> [Str];            [Str] --'"'--> (string done)
 *   [NumSign] --digit--> [NumInt] / [NumAfterInt] --'.'--> [NumFrac] --e--> [NumExp]
 *   [NumExp] --sign--> [NumExpSign] --digit--> [NumExpDigits] --other byte--> (number done)
 *   (closed / done) --> [ObjNext] or [ArrNext] of the container around; none left --> [DocEnd]
 *   any byte the recursive scan refuses --> [Failed] (for good)
 *
 * finish(): true only in [DocEnd]; the recursive scan refuses every byte sequence that ends
 * elsewhere.
 */

namespace {
namespace pieces {   // (unity builds put other files' helpers beside these)

constexpr size_t kMaxDepth = 1024;   // as scanObject: an array or object nested deeper is refused

// The four white space bytes JSON allows; others, such as a form feed, are refused between tokens.
inline bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

inline bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

inline bool isHex(char c)
{
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Returns end when the piece runs out, so a caller must compare with end before it reads the byte.
inline const char *skipSpace(const char *p, const char *end)
{
    while (p != end && isSpace(*p))
        ++p;
    return p;
}

inline const char *skipDigits(const char *p, const char *end)
{
    while (p != end && isDigit(*p))
        ++p;
    return p;
}


} // namespace pieces
} // namespace

namespace JsonShape {


// Without listMembers the check is the same, but no names or members are stored. The reserved room
// covers 64 open containers; deeper nesting makes the stack grow.
ObjectScan::ObjectScan(bool listMembers)
    : m_list(listMembers)
{
    m_open.reserve(64);
}

// Changes nothing, so it may be asked between pieces too. White space fed after the closing brace
// keeps the answer true; any other byte turns it false for good.
bool ObjectScan::finish() const
{
    return m_state == State::DocEnd;
}

// The buffer is needed only during the call: whatever must outlast it, such as part of a name, is
// copied into members. An empty piece changes nothing.
bool ObjectScan::feed(const char *data, qint64 size)
{
    if (m_state == State::Failed)
        return false;
    if (size <= 0)
        return true;
    m_chunk = data;
    // The name began in an earlier piece, whose buffer may be gone, so the part still to be copied
    // starts at this piece's first byte.
    if (m_inName)
        m_nameFrom = data;
    run(data, data + size);
    // The piece ended inside a name: keep what it held. For "frames" cut after "fr", this appends
    // "fr" and the closing quote in the next piece appends "ames".
    if (m_inName && m_state != State::Failed)
        m_name.append(m_nameFrom, int(data + size - m_nameFrom));
    // Added only after run(), so that while a piece is read m_base covers just the pieces before
    // it.
    m_base += size;
    return m_state != State::Failed;
}

void ObjectScan::run(const char *p, const char *const end)
{
    // The loop works on this local copy; it goes back to m_state at the label out, when the piece
    // is used up.
    State st = m_state;
    // A value ended just before p: the container around it says what may follow.
#define KORVANE_VALUE_DONE()                                                                                 \
    do {                                                                                                     \
        if (m_open.back() == '{') {                                                                          \
            if (m_list && m_open.size() == 1) {                                                              \
                Member member;                                                                               \
                member.rawName = m_name;                                                                     \
                member.valueStart = int(m_valueStart);                                                       \
                member.valueLength = int(at(p) - m_valueStart);                                              \
                m_members.append(member);                                                                    \
            }                                                                                                \
            st = State::ObjNext;                                                                             \
        } else {                                                                                             \
            st = State::ArrNext;                                                                             \
        }                                                                                                    \
    } while (0)
    // The container closes with the byte at p.
#define KORVANE_CLOSE()                                                                                      \
    do {                                                                                                     \
        ++p;                                                                                                 \
        m_open.pop_back();                                                                                   \
        if (m_open.empty())                                                                                  \
            st = State::DocEnd;                                                                              \
        else                                                                                                 \
            KORVANE_VALUE_DONE();                                                                            \
    } while (0)
// Returns without passing the label out, so Failed is written to m_state directly; the local st
// would be lost.
#define KORVANE_FAIL()                                                                                       \
    do {                                                                                                     \
        m_state = State::Failed;                                                                             \
        m_inName = false;                                                                                    \
        return;                                                                                              \
    } while (0)

    // Each turn handles one state, which tests p against end before it reads a byte. A turn may
    // change the state without moving p, as when a number is ended by the byte that follows it.
    for (;;) {
        switch (st) {
        case State::DocStart:
            p = pieces::skipSpace(p, end);
            if (p == end)
                goto out;
            // Only an object may be outermost; an array is refused here, though it may stand
            // anywhere inside.
            if (*p != '{')
                KORVANE_FAIL();
            ++p;
            m_open.push_back('{');
            st = State::ObjFirst;
            break;
        case State::ObjFirst:
        case State::ObjName:
            p = pieces::skipSpace(p, end);
            if (p == end)
                goto out;
            // The closing brace is accepted only straight after the opening one. After a comma the
            // state is ObjName, so {"a":1,} is refused.
            if (*p == '}' && st == State::ObjFirst) {
                KORVANE_CLOSE();
                break;
            }
            if (*p != '"')
                KORVANE_FAIL();
            ++p;
            m_stringIsName = true;
            // With one container open this is a name of the outermost object. Names further in are
            // checked but not kept, so they do not overwrite the m_name of the member whose value
            // is being read.
            if (m_list && m_open.size() == 1) {
                m_inName = true;
                m_nameFrom = p;
                m_name.clear();
            }
            st = State::Str;
            break;
        case State::ObjColon:
            p = pieces::skipSpace(p, end);
            if (p == end)
                goto out;
            if (*p != ':')
                KORVANE_FAIL();
            ++p;
            st = State::ObjValue;
            break;
        case State::ObjNext:
        case State::ArrNext:
            p = pieces::skipSpace(p, end);
            if (p == end)
                goto out;
            if (*p == ',') {
                ++p;
                // The state tells which kind of container is open, so a comma leads to a name in
                // an object and to a value in an array.
                st = st == State::ObjNext ? State::ObjName : State::ArrValue;
                break;
            }
            // The closing byte must fit the container: "[1}" is refused.
            if (*p != (st == State::ObjNext ? '}' : ']'))
                KORVANE_FAIL();
            KORVANE_CLOSE();
            break;
        case State::ArrFirst:
        case State::ArrValue:
        case State::ObjValue:
            p = pieces::skipSpace(p, end);
            if (p == end)
                goto out;
            // Only an empty array may close here. In "[1,]" the state after the comma is ArrValue,
            // and the bracket is refused below as the start of a value.
            if (*p == ']' && st == State::ArrFirst) {
                KORVANE_CLOSE();
                break;
            }
            // Nested values leave the start alone: in {"a":{"b":1}} it stays 5 while b is read,
            // and the inner brace ends the value at 12, giving length 7.
            if (st == State::ObjValue && m_open.size() == 1)
                m_valueStart = at(p);
            switch (*p) {
            case '{':
            case '[':
                // Tested before the push: with 1024 open one more is accepted, with 1025 it is
                // refused, the same limit as the recursive scan's depth.
                if (m_open.size() > pieces::kMaxDepth)
                    KORVANE_FAIL();
                // The opening byte itself is stacked, so that when a value ends the top tells
                // whether an object or an array goes on.
                m_open.push_back(static_cast<unsigned char>(*p));
                st = *p == '{' ? State::ObjFirst : State::ArrFirst;
                break;
            case '"':
                m_stringIsName = false;
                st = State::Str;
                break;
            case 't':
                m_literal = "true";
                // The first letter is matched already, so comparing goes on at index 1 of the
                // word.
                m_count = 1;
                st = State::Literal;
                break;
            case 'f':
                m_literal = "false";
                m_count = 1;
                st = State::Literal;
                break;
            case 'n':
                m_literal = "null";
                m_count = 1;
                st = State::Literal;
                break;
            case '-':
                st = State::NumSign;
                break;
            case '0':
                // No digits are skipped after a leading zero: in "01" the number ends at the 1,
                // which the container then refuses.
                st = State::NumAfterInt;
                break;
            default:
                if (!pieces::isDigit(*p))
                    KORVANE_FAIL();
                st = State::NumInt;
                break;
            }
            // Takes the byte that chose the kind of value: a bracket, quote, letter, sign or
            // digit.
            ++p;
            break;
        case State::DocEnd:
            p = pieces::skipSpace(p, end);
            // Only white space may follow the object, in this piece or a later one.
            if (p != end)
                KORVANE_FAIL();
            goto out;
        case State::Str: {
            p = skipPlainText(p, end);
            if (p == end)
                goto out;
            const unsigned char c = static_cast<unsigned char>(*p);
            if (c == '"') {
                // Names and string values share the string states; this flag, set at the opening
                // quote, says what the closing quote ends.
                if (m_stringIsName) {
                    if (m_inName) {
                        // Copied before p moves on, so the closing quote stays out of the name.
                        // Escapes are kept undecoded.
                        m_name.append(m_nameFrom, int(p - m_nameFrom));
                        m_inName = false;
                    }
                    ++p;
                    st = State::ObjColon;
                } else {
                    // Past the closing quote first, so that a listed value's length includes both
                    // quotes.
                    ++p;
                    KORVANE_VALUE_DONE();
                }
                break;
            }
            ++p;
            if (c == '\\') {
                st = State::StrEscape;
                break;
            }
            // One UTF-8 sequence of two to four bytes (no overlong forms, no surrogates, at most
            // U+10FFFF).
            if (!utf8Lead(c, m_count, m_least, m_code))
                KORVANE_FAIL();
            // The number of bytes to come, the least code point and the bits so far are members,
            // so a piece may end inside a character.
            st = State::StrUtf8;
            break;
        }
        case State::StrEscape:
            if (p == end)
                goto out;
            // Unknown escapes pass, as the framework's parser lets them: any byte after the backslash.
            if (*p == 'u') {
                // Exactly four hex digits must follow the u; the count is what remains to be read.
                m_count = 4;
                st = State::StrHex;
            } else {
                st = State::Str;
            }
            ++p;
            break;
        case State::StrHex:
            for (; m_count > 0; --m_count, ++p) {
                if (p == end)
                    goto out;
                if (!pieces::isHex(*p))
                    KORVANE_FAIL();
            }
            st = State::Str;
            break;
        case State::StrUtf8:
            for (; m_count > 0; --m_count, ++p) {
                if (p == end)
                    goto out;
                const unsigned char c = static_cast<unsigned char>(*p);
                if ((c & 0xC0) != 0x80)
                    KORVANE_FAIL();
                m_code = (m_code << 6) | (c & 0x3F);
            }
            // Judged once the last byte is in: ED A0 80 adds up to 0xD800, a surrogate, and F4 90
            // 80 80 to 0x110000, above the highest code point; both are refused.
            if (m_code < m_least || m_code > 0x10FFFF || (m_code >= 0xD800 && m_code <= 0xDFFF))
                KORVANE_FAIL();
            st = State::Str;
            break;
        case State::NumSign:
            if (p == end)
                goto out;
            // A minus needs a digit after it, and a zero there stands alone as it does without a
            // sign: "-01" is refused.
            if (*p == '0')
                st = State::NumAfterInt;
            else if (pieces::isDigit(*p))
                st = State::NumInt;
            else
                KORVANE_FAIL();
            ++p;
            break;
        case State::NumInt:
            p = pieces::skipDigits(p, end);
            // The number may go on in the next piece, so the state stays NumInt: "1" and then "2"
            // are read as 12.
            if (p == end)
                goto out;
            st = State::NumAfterInt;
            Q_FALLTHROUGH();
        case State::NumAfterInt:
            if (p == end)
                goto out;
            if (*p == '.') {   // the framework's parser takes "1." too
                ++p;
                st = State::NumFrac;
            } else if (*p == 'e' || *p == 'E') {
                ++p;
                st = State::NumExp;
            } else {
                // The byte at p is not part of the number and is not taken; the container's next
                // state judges it. In {"a":12} the value runs from 5 to the brace at 7, so its
                // length is 2.
                KORVANE_VALUE_DONE();
            }
            break;
        case State::NumFrac:
            p = pieces::skipDigits(p, end);
            if (p == end)
                goto out;
            // Reached with or without digits after the point, so "1.e5" passes like "1.5e5".
            if (*p == 'e' || *p == 'E') {
                ++p;
                st = State::NumExp;
            } else {
                KORVANE_VALUE_DONE();
            }
            break;
        case State::NumExp:
            if (p == end)
                goto out;
            // The exponent needs at least one digit, with or without a sign, so "1e" and "1e+"
            // followed by a comma are refused.
            if (*p == '+' || *p == '-')
                st = State::NumExpSign;
            else if (pieces::isDigit(*p))
                st = State::NumExpDigits;
            else
                KORVANE_FAIL();
            ++p;
            break;
        case State::NumExpSign:
            if (p == end)
                goto out;
            if (!pieces::isDigit(*p))
                KORVANE_FAIL();
            ++p;
            st = State::NumExpDigits;
            break;
        case State::NumExpDigits:
            p = pieces::skipDigits(p, end);
            if (p == end)
                goto out;
            // As with the other numbers, only a following byte shows that the digits are over;
            // inside an object there must be one, at the latest the closing brace.
            KORVANE_VALUE_DONE();
            break;
        case State::Literal:
            // m_count is the index of the next letter, so a word may be cut: after "tr" it is 2
            // and the next piece goes on with "ue". The loop ends at the word's terminating zero.
            for (; m_literal[m_count]; ++m_count, ++p) {
                if (p == end)
                    goto out;
                if (*p != m_literal[m_count])
                    KORVANE_FAIL();
            }
            KORVANE_VALUE_DONE();
            break;
        case State::Failed:
            return;
        }
    }
out:
    // Reached only with the piece used up; the next call of run() resumes in this state.
    m_state = st;
#undef KORVANE_VALUE_DONE
#undef KORVANE_CLOSE
#undef KORVANE_FAIL
}

} // namespace JsonShape
