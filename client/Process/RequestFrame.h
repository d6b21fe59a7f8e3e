#pragma once
// What every request builder shares, whatever link it feeds: the compact JSON body (written by
// the one CompactJson writer; bodies reach the log through the one masker, maskSecrets) and the
// framed packet (28-byte request header,
// then the body) with the sequence number its header carries.
//
// The check value is not computed here: each builder passes its own (its getHash writes the
// builder's own log line first); all of them come from the one ::getHash of PackageHead.h.

#include "Protocol.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

// One JSON object of a request body, written compactly. Keys come out in the order QJsonObject
// uses (sorted), so a body equals what QJsonDocument would write, except that 64-bit numbers
// keep every digit (QJsonDocument in Qt 5 passes them through a double). Texts are escaped by
// QJsonDocument's own writer: nothing a user typed is ever pasted into JSON text.
class JsonBody
{
public:
    JsonBody &setText(const QString &key, const QString &value);
    JsonBody &setNumber(const QString &key, qint64 value);
    JsonBody &setBool(const QString &key, bool value);
    JsonBody &setArray(const QString &key, const QList<JsonBody> &rows);

    bool contains(const QString &key) const { return m_values.contains(key); }
    bool isEmpty() const { return m_values.isEmpty(); }

    QByteArray toBytes() const;   // compact UTF-8: the bytes that are sent and hashed
    QString toText() const;       // the same as text (what toJson of a body record returns)

private:
    QMap<QString, QByteArray> m_values;   // key -> value already written as JSON
};

struct RequestPacket_c
{
    QByteArray data;   // header followed by the body, ready for signalSendData
    int sn = -1;       // the header's sequence number, host order
};

namespace RequestFrame {

// Header (type 0, length = body size + 20, check, module, cmd) and body. sn -1 draws the next
// number of the process-wide counter; any other value is used as given.
RequestPacket_c buildPacket(int module, int cmd, const QByteArray &body, int check, int sn = -1);
inline RequestPacket_c buildPacket(const proto::Command_c &c, const QByteArray &body, int check, int sn = -1)
{
    return buildPacket(c.module, c.cmd, body, check, sn);
}

// The same with the check value computed while the body is copied in (one pass over its bytes).
RequestPacket_c buildCheckedPacket(int module, int cmd, const QByteArray &body, int sn = -1);

} // namespace RequestFrame
