#pragma once
// One reader for a reply frame: the 36-byte header, the body after it, and the body's JSON
// object when it is one; typed getters for the fields. Pure: nothing is logged or printed here
// (a body may hold secrets; a caller that logs one masks it).

#include "PackageHead.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

struct ReplyBody_c
{
    bool isJson = false;    // the body parses as JSON (an object or an array)
    bool isObject = false;  // ... and it is an object, held in object
    bool isArray = false;   // ... or an array, held in array
    QJsonObject object;
    QJsonArray array;
};

struct Reply_c
{
    bool ok = false;  // a whole header was there
    RecvPackageHead_c head;
    QByteArray body;
    ReplyBody_c json;

    int module() const { return head.nModule; }
    int cmd() const { return head.nCmd; }
    int state() const { return head.nState; }
    int sn() const { return head.nSn; }
};

// The body on its own: JSON or not, object, array or neither.
ReplyBody_c readReplyBody(const QByteArray &body);
// The frame: header, body, JSON object or array. ok is false (and nothing else set) for a short frame.
Reply_c readReply(const QByteArray &frame);
// The same without reading the body's JSON (json stays empty), for a caller that reads the body
// itself. The body shares frame's bytes: use the reply only while frame lives.
Reply_c readReplyHead(const QByteArray &frame);

namespace replyfield {

// The string at key; empty for a missing key or a value of another kind.
QString stringOf(const QJsonObject &o, const char *key);
// The integer at key as RecordJson::int64Of reads it, every digit kept (ids above 2^53 too);
// fallback for a missing key, a value that is not a number, or a number that is no whole one in
// the 64-bit range (2.5, 1e300: no id, size or position at all).
qint64 int64Of(const QJsonObject &o, const char *key, qint64 fallback);
// The same into value; true when it holds one (value is left otherwise).
bool readInt64(const QJsonObject &o, const char *key, qint64 &value);

} // namespace replyfield
