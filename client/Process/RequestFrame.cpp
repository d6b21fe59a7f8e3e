#include "RequestFrame.h"

#include "PackageHead.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QVariant>
#include <cmath>

namespace {

const QString kMask = QStringLiteral("***");

QByteArray joinObject(const QMap<QString, QByteArray> &values)
{
    QByteArray out("{");
    bool first = true;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        if (!first)
            out += ',';
        first = false;
        out += RequestFrame::quoted(it.key());
        out += ':';
        out += it.value();
    }
    out += '}';
    return out;
}

QByteArray writeNumber(const QJsonValue &value)
{
    // A parsed integer keeps its exact value in the variant; a double is written as Qt would.
    const QVariant v = value.toVariant();
    if (v.type() == QVariant::LongLong || v.type() == QVariant::Int)
        return QByteArray::number(v.toLongLong());
    const double d = value.toDouble();
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9007199254740992.0)
        return QByteArray::number(static_cast<qint64>(d));
    return QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
}

// Writes a parsed value back, masking secret keys; *masked tells whether anything was masked.
QByteArray writeValue(const QJsonValue &value, bool *masked)
{
    switch (value.type()) {
    case QJsonValue::Object: {
        QMap<QString, QByteArray> values;
        const QJsonObject object = value.toObject();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            if (RequestFrame::isSecretKey(it.key())) {
                values.insert(it.key(), RequestFrame::quoted(kMask));
                *masked = true;
            } else {
                values.insert(it.key(), writeValue(it.value(), masked));
            }
        }
        return joinObject(values);
    }
    case QJsonValue::Array: {
        QByteArray out("[");
        const QJsonArray array = value.toArray();
        for (int i = 0; i < array.size(); ++i) {
            if (i)
                out += ',';
            out += writeValue(array.at(i), masked);
        }
        out += ']';
        return out;
    }
    case QJsonValue::String:
        return RequestFrame::quoted(value.toString());
    case QJsonValue::Double:
        return writeNumber(value);
    case QJsonValue::Bool:
        return value.toBool() ? QByteArray("true") : QByteArray("false");
    default:
        return QByteArray("null");
    }
}

} // namespace

JsonBody &JsonBody::setText(const QString &key, const QString &value)
{
    m_values.insert(key, RequestFrame::quoted(value));
    return *this;
}

JsonBody &JsonBody::setNumber(const QString &key, qint64 value)
{
    m_values.insert(key, QByteArray::number(value));
    return *this;
}

JsonBody &JsonBody::setBool(const QString &key, bool value)
{
    m_values.insert(key, value ? QByteArray("true") : QByteArray("false"));
    return *this;
}

JsonBody &JsonBody::setArray(const QString &key, const QList<JsonBody> &rows)
{
    QByteArray out("[");
    for (int i = 0; i < rows.size(); ++i) {
        if (i)
            out += ',';
        out += rows.at(i).toBytes();
    }
    out += ']';
    m_values.insert(key, out);
    return *this;
}

QByteArray JsonBody::toBytes() const
{
    return joinObject(m_values);
}

QString JsonBody::toText() const
{
    return QString::fromUtf8(toBytes());
}

namespace RequestFrame {

QByteArray quoted(const QString &text)
{
    // The writer's own escaping: write ["text"] and keep what lies between the brackets.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

bool isSecretKey(const QString &key)
{
    static const char *const kSecrets[] = {"password", "sessionId", "uuid", "token", "code", "sign"};
    for (const char *secret : kSecrets) {
        if (key.compare(QLatin1String(secret), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString maskedForLog(const QString &bodyText)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bodyText.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || (!doc.isObject() && !doc.isArray()))
        return bodyText;
    bool masked = false;
    const QByteArray text = doc.isObject() ? writeValue(doc.object(), &masked)
                                           : writeValue(doc.array(), &masked);
    return masked ? QString::fromUtf8(text) : bodyText;
}

RequestPacket_c buildPacket(int module, int cmd, const QByteArray &body, int check, int sn)
{
    SendPackageHead_c head(body.size() + 20, 0, check, module, cmd, sn);
    RequestPacket_c packet;
    packet.sn = head.sequenceNumber();
    packet.data = head.toByteArray() + body;
    return packet;
}

} // namespace RequestFrame
