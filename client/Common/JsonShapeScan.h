#pragma once
// The shape check of JsonShape::scanObject over bytes that come in pieces (a plug-in job as it is
// read from its connection): each byte is looked at once, as its piece comes, and the scan goes on
// wherever the last piece ended (inside a name, a string, an escape, a character, a number or a
// literal). The verdict and the members at the end are the ones scanObject gives for all the
// bytes at once.
//
//   JsonShape::ObjectScan scan;
//   scan.feed(first, n1); scan.feed(second, n2); ...   // in order, each piece once
//   if (scan.finish()) ... scan.members() ...           // offsets count from the first byte fed

#include "JsonShape.h"

#include <QByteArray>
#include <QVector>

#include <vector>

namespace JsonShape {

class ObjectScan
{
public:
    explicit ObjectScan(bool listMembers = true);

    // The next bytes. False once the bytes so far can start no object (nothing that follows
    // changes that: the rest need not be fed).
    bool feed(const char *data, qint64 size);
    // The verdict for all the bytes fed: one JSON object, white space around it allowed.
    bool finish() const;
    // The object's own members in order, as scanObject lists them (whole once finish() is true).
    const QVector<Member> &members() const { return m_members; }
    qint64 bytesFed() const { return m_base; }

private:
    enum class State : unsigned char {
        DocStart,       // white space, then '{'
        ObjFirst,       // after '{': '}' or a name
        ObjName,        // after ',' in an object: a name
        ObjColon,       // after a name: ':'
        ObjValue,       // after ':': a value
        ObjNext,        // after a member: ',' or '}'
        ArrFirst,       // after '[': ']' or a value
        ArrValue,       // after ',' in an array: a value
        ArrNext,        // after an element: ',' or ']'
        DocEnd,         // after the object: white space only
        Str,            // inside a string
        StrEscape,      // after a backslash
        StrHex,         // in the four digits of \u (m_count left)
        StrUtf8,        // in a character of several bytes (m_count left)
        NumSign,        // after '-'
        NumInt,         // in the digits before the point
        NumAfterInt,    // after them: '.', an exponent or the number's end
        NumFrac,        // in the digits after the point
        NumExp,         // after 'e': a sign or a digit
        NumExpSign,     // after the exponent's sign: a digit
        NumExpDigits,   // in the exponent's digits
        Literal,        // in true, false or null (m_count letters matched)
        Failed,
    };

    void run(const char *p, const char *end);
    qint64 at(const char *p) const { return m_base + (p - m_chunk); }

    const bool m_list;
    State m_state = State::DocStart;
    std::vector<unsigned char> m_open;   // the containers open, innermost last ('{' or '[')
    bool m_stringIsName = false;
    const char *m_literal = nullptr;
    int m_count = 0;
    unsigned m_code = 0;   // of the character being read, and its least value
    unsigned m_least = 0;
    qint64 m_base = 0;                 // bytes fed before the current piece
    const char *m_chunk = nullptr;     // the current piece
    // A name of the object itself, gathered across pieces.
    bool m_inName = false;
    const char *m_nameFrom = nullptr;
    QByteArray m_name;
    qint64 m_valueStart = 0;
    QVector<Member> m_members;
};

} // namespace JsonShape
