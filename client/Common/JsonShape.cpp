/*
 * Checks in one pass that bytes are one JSON object or array and notes where the outermost
 * container's own members or elements lie, without building a tree. scanObject and scanArray run a
 * Scanner through document(); value(), object() and array() call one another for whatever is
 * nested, all moving one shared cursor, m_p, forward. A refusal returns false through every level
 * and leaves the cursor at the fault, so a Scanner serves one document. The memberValue functions
 * then cut a value's raw text out of the same bytes by the places noted.
 */
#include "JsonShape.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <atomic>

namespace {

// Bounds how deep value(), object() and array() recurse, and so the stack a document can take. The
// outermost container has depth 0 and depth 1024 still passes, so 1025 containers may be open at
// once.
constexpr int kMaxDepth = 1024;

// Points into the caller's bytes, which must outlive the scan. A reader that succeeds leaves the
// cursor just past what it read.
class Scanner
{
public:
    explicit Scanner(const QByteArray &bytes)
        : m_p(bytes.constData())
        , m_end(bytes.constData() + bytes.size())
        , m_begin(bytes.constData())
    {
    }

    // open: '{' for an object, '[' for an array.
    bool document(char open, QVector<JsonShape::Member> *members)
    {
        space();
        if (m_p == m_end || *m_p != open)
            return false;
        if (!(open == '{' ? object(0, members) : array(0, members)))
            return false;
        space();
        // Anything but white space after the closing bracket refuses the whole: "{} {}" is not one
        // document.
        return m_p == m_end;
    }

private:
    void space()
    {
        while (m_p != m_end && (*m_p == ' ' || *m_p == '\t' || *m_p == '\n' || *m_p == '\r'))
            ++m_p;
    }

    // Does not look past the word: in "truex" the x is left to the container, which takes only a
    // comma or its closing bracket there.
    bool literal(const char *word)
    {
        for (; *word; ++word, ++m_p) {
            if (m_p == m_end || *m_p != *word)
                return false;
        }
        return true;
    }

    static bool digit(char c) { return c >= '0' && c <= '9'; }

    static bool hex(char c) { return digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

    bool digits()
    {
        const char *start = m_p;
        while (m_p != m_end && digit(*m_p))
            ++m_p;
        return m_p != start;
    }

    bool number()
    {
        if (m_p != m_end && *m_p == '-')
            ++m_p;
        if (m_p == m_end)
            return false;
        // A leading zero stands alone: in "01" the number ends after the 0, and the container then
        // refuses the 1.
        if (*m_p == '0')
            ++m_p;
        else if (!digits())
            return false;
        if (m_p != m_end && *m_p == '.') {   // the framework's parser takes "1." too
            ++m_p;
            // The result is dropped because no digit is needed here; the exponent below does need
            // one, so "1e" is refused.
            digits();
        }
        if (m_p != m_end && (*m_p == 'e' || *m_p == 'E')) {
            ++m_p;
            if (m_p != m_end && (*m_p == '+' || *m_p == '-'))
                ++m_p;
            if (!digits())
                return false;
        }
        return true;
    }

    // At the opening quote; ends after the closing one.
    bool string()
    {
        ++m_p;
        while (m_p != m_end) {
            m_p = JsonShape::skipPlainText(m_p, m_end);
            if (m_p == m_end)
                return false;
            const char c = *m_p;
            if (c == '"') {
                ++m_p;
                return true;
            }
            // Control characters and unknown escapes pass, as the framework's parser lets them.
            if (c == '\\') {
                if (++m_p == m_end)
                    return false;
                switch (*m_p) {
                case '"': case '\\': case '/': case 'b': case 'f': case 'n': case 'r': case 't':
                    ++m_p;
                    break;
                case 'u':
                    for (int i = 0; i < 4; ++i) {
                        // The cursor stands on the u at first, so it steps before each test; the
                        // step after the loop leaves the fourth digit.
                        if (++m_p == m_end || !hex(*m_p))
                            return false;
                    }
                    ++m_p;
                    break;
                default:
                    ++m_p;
                    break;
                }
                continue;
            }
            if (static_cast<unsigned char>(c) >= 0x80) {
                if (!utf8())
                    return false;
                continue;
            }
            ++m_p;
        }
        return false;
    }

    // One UTF-8 sequence of two to four bytes (no overlong forms, no surrogates, at most U+10FFFF).
    bool utf8()
    {
        const unsigned char lead = static_cast<unsigned char>(*m_p);
        int more;
        unsigned min;
        unsigned code;
        if (!JsonShape::utf8Lead(lead, more, min, code))
            return false;
        ++m_p;
        for (int i = 0; i < more; ++i, ++m_p) {
            if (m_p == m_end || (static_cast<unsigned char>(*m_p) & 0xC0) != 0x80)
                return false;
            // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
            code = (code << 6) | (static_cast<unsigned char>(*m_p) & 0x3F);
        }
        // The range is known only once all bytes are in: E0 80 80 yields 0, below the 0x800 three
        // bytes must reach, and is refused.
        return code >= min && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
    }

    // Nested containers get no list, so only the outermost one's entries are noted. A byte that
    // starts no other value goes to number(), which refuses it unless it is a minus or a digit.
    bool value(int depth)
    {
        if (m_p == m_end)
            return false;
        switch (*m_p) {
        case '{': return object(depth + 1, nullptr);
        case '[': return array(depth + 1, nullptr);
        case '"': return string();
        case 't': return literal("true");
        case 'f': return literal("false");
        case 'n': return literal("null");
        default: return number();
        }
    }

    bool array(int depth, QVector<JsonShape::Member> *elements)
    {
        if (depth > kMaxDepth)
            return false;
        ++m_p;
        space();
        // The empty array is accepted only here; after a comma value() must succeed, so "[1,]" is
        // refused.
        if (m_p != m_end && *m_p == ']') {
            ++m_p;
            return true;
        }
        for (;;) {
            space();
            const char *start = m_p;
            if (!value(depth))
                return false;
            if (elements) {
                JsonShape::Member m;
                m.valueStart = int(start - m_begin);
                m.valueLength = int(m_p - start);
                elements->append(m);
            }
            space();
            if (m_p == m_end)
                return false;
            if (*m_p == ']') {
                ++m_p;
                return true;
            }
            if (*m_p++ != ',')
                return false;
        }
    }

    bool object(int depth, QVector<JsonShape::Member> *members)
    {
        if (depth > kMaxDepth)
            return false;
        ++m_p;
        space();
        if (m_p != m_end && *m_p == '}') {
            ++m_p;
            return true;
        }
        for (;;) {
            space();
            // Also reached after a comma, so a closing brace there is refused: {"a":1,} fails.
            if (m_p == m_end || *m_p != '"')
                return false;
            const char *name = m_p + 1;
            if (!string())
                return false;
            const char *nameEnd = m_p - 1;
            space();
            if (m_p == m_end || *m_p++ != ':')
                return false;
            space();
            const char *start = m_p;
            if (!value(depth))
                return false;
            if (members) {
                JsonShape::Member m;
                // For {"a":1} the name is the one byte at 2, the value starts at 5 and its length
                // is 1.
                m.rawName = QByteArray(name, int(nameEnd - name));
                m.valueStart = int(start - m_begin);
                m.valueLength = int(m_p - start);
                members->append(m);
            }
            space();
            if (m_p == m_end)
                return false;
            if (*m_p == '}') {
                ++m_p;
                return true;
            }
            if (*m_p++ != ',')
                return false;
        }
    }

    const char *m_p;
    const char *m_end;
    const char *m_begin;
};

QString decodedName(const QByteArray &raw)
{
    if (!raw.contains('\\'))
        return QString::fromUtf8(raw);
    // Wrapped as a one-element array so that the framework's parser decodes the escapes; raw has
    // no quotes of its own around it.
    return QJsonDocument::fromJson("[\"" + raw + "\"]").array().at(0).toString();
}

} // namespace

namespace JsonShape {

namespace {
std::atomic<void (*)()> s_middleHook{nullptr};
} // namespace

void setMiddleElementHookForTests(void (*hook)()) { s_middleHook.store(hook); }

void runMiddleElementHook()
{
    // Loaded once, so the pointer tested is the pointer called even if another thread changes the
    // hook meanwhile.
    if (void (*hook)() = s_middleHook.load())
        hook();
}

// A failed scan may leave the members read before the fault in the list, so use it only when the
// result is true.
bool scanObject(const QByteArray &bytes, QVector<Member> *members)
{
    if (members)
        members->clear();
    return Scanner(bytes).document('{', members);
}

bool scanArray(const QByteArray &bytes, QVector<Member> *elements)
{
    if (elements)
        elements->clear();
    return Scanner(bytes).document('[', elements);
}

QString memberName(const Member &member)
{
    return decodedName(member.rawName);
}

QByteArray memberValue(const QByteArray &bytes, const QString &name)
{
    QVector<Member> members;
    if (!scanObject(bytes, &members))
        return QByteArray();
    return memberValue(bytes, members, name);
}

// The places in members hold only for the very bytes that were scanned. The result is raw JSON
// text: a string keeps its quotes and escapes.
QByteArray memberValue(const QByteArray &bytes, const QVector<Member> &members, const QString &name)
{
    // Backwards, so the last duplicate wins: "a" in {"a":1,"a":2} gives 2. Names are compared
    // decoded, so one written with escapes matches too.
    for (int i = members.size() - 1; i >= 0; --i) {
        if (decodedName(members.at(i).rawName) == name)
            return bytes.mid(members.at(i).valueStart, members.at(i).valueLength);
    }
    return QByteArray();
}

} // namespace JsonShape
