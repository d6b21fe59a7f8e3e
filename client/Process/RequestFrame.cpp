/*
 * Writes request bodies as compact JSON and frames them into packets. JsonBody keeps each value
 * already serialised, so a nested row goes in as finished bytes. Both packet builders put header
 * and body into one buffer and differ in where the check value comes from.
 */
#include "RequestFrame.h"

#include "CompactJson.h"
#include "LargeBuffer.h"
#include "PackageHead.h"

#include <cstring>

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

// An empty list gives []; as in the other setters, setting a key again replaces its value.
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
    // The length field is not the packet size: a 100-byte body gives 120, in a packet of 128
    // bytes.
    SendPackageHead_c head(body.size() + 20, 0, check, module, cmd, sn);
    RequestPacket_c packet;
    packet.sn = head.sequenceNumber();
    const QByteArray header = head.toByteArray();
    packet.data = platform::largeBuffer(header.size() + body.size());
    std::memcpy(packet.data.data(), header.constData(), size_t(header.size()));
    if (!body.isEmpty())
        std::memcpy(packet.data.data() + header.size(), body.constData(), size_t(body.size()));
    return packet;
}

RequestPacket_c buildCheckedPacket(int module, int cmd, const QByteArray &body, int sn)
{
    RequestPacket_c packet;
    packet.data = platform::largeBuffer(SendPackageHead_c::kSize + body.size());
    CheckValue_c check(module, cmd);
    // The body is copied first, behind room left for the header, because the header carries the
    // check value, known only after this pass.
    check.addCopy(body.constData(), body.size(), packet.data.data() + SendPackageHead_c::kSize);
    const SendPackageHead_c head(body.size() + 20, 0, check.value(), module, cmd, sn);
    packet.sn = head.sequenceNumber();
    const QByteArray header = head.toByteArray();
    std::memcpy(packet.data.data(), header.constData(), size_t(header.size()));
    return packet;
}

} // namespace RequestFrame
