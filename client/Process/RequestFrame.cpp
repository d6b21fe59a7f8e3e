#include "RequestFrame.h"

#include "CompactJson.h"
#include "PackageHead.h"

JsonBody &JsonBody::setText(const QString &key, const QString &value)
{
    m_values.insert(key, CompactJson::quoted(value));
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
    return CompactJson::object(m_values);
}

QString JsonBody::toText() const
{
    return QString::fromUtf8(toBytes());
}

namespace RequestFrame {

RequestPacket_c buildPacket(int module, int cmd, const QByteArray &body, int check, int sn)
{
    SendPackageHead_c head(body.size() + 20, 0, check, module, cmd, sn);
    RequestPacket_c packet;
    packet.sn = head.sequenceNumber();
    packet.data = head.toByteArray() + body;
    return packet;
}

} // namespace RequestFrame
