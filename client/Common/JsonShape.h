#pragma once
// A linear check that bytes are one JSON object, without building it: large plug-in jobs (tens of
// megabytes) pass through the client untouched, and the framework's parser takes seconds on them.
// It accepts what the framework's parser accepts (JSON, and a little more: control characters
// and unknown escapes in strings, "1."); strings must be valid UTF-8.

#include <QByteArray>
#include <QVector>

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

// The value of the last top-level member called name (as the framework's parser keeps the last of
// duplicates); empty when the bytes are no object or have no such member.
QByteArray memberValue(const QByteArray &bytes, const QString &name);

} // namespace JsonShape
