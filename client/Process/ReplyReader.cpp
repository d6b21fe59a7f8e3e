/*
 * Splits a reply frame into header and body and, where wanted, parses the body as JSON. Both frame
 * readers go through readHead and differ in whether the body is copied and its JSON read.
 */
#include "ReplyReader.h"

#include "RecordJson.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>

ReplyBody_c readReplyBody(const QByteArray &body)
{
    ReplyBody_c out;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    out.isJson = error.error == QJsonParseError::NoError;
    out.isObject = out.isJson && doc.isObject();
    out.isArray = out.isJson && doc.isArray();
    // At most one of object and array is filled; a body that fails to parse leaves both empty and
    // all flags false.
    if (out.isObject)
        out.object = doc.object();
    else if (out.isArray)
        out.array = doc.array();
    return out;
}

namespace {

Reply_c readHead(const QByteArray &frame, bool shareBody)
{
    Reply_c reply;
    // A fresh Reply_c goes back, so nothing a failed header read may have left in head reaches the
    // caller.
    if (!reply.head.fromByteArray(frame))
        return Reply_c();
    reply.ok = true;
    // fromRawData only points into frame, while mid copies, so readReply's body outlives the
    // frame.
    reply.body = shareBody ? QByteArray::fromRawData(frame.constData() + RecvPackageHead_c::kSize,
                                                     frame.size() - RecvPackageHead_c::kSize)
                           : frame.mid(RecvPackageHead_c::kSize);
    return reply;
}

} // namespace

Reply_c readReplyHead(const QByteArray &frame)
{
    return readHead(frame, true);
}

Reply_c readReply(const QByteArray &frame)
{
    Reply_c reply = readHead(frame, false);
    if (reply.ok)
        reply.json = readReplyBody(reply.body);
    return reply;
}

namespace replyfield {

QString stringOf(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? v.toString() : QString();
}

qint64 int64Of(const QJsonObject &o, const char *key, qint64 fallback)
{
    return RecordJson::int64Of(o, QLatin1String(key), fallback);
}

bool readInt64(const QJsonObject &o, const char *key, qint64 &value)
{
    return RecordJson::readInt64(o, QLatin1String(key), value);
}

} // namespace replyfield
