#pragma once
// The one compact JSON writer of the client and the local farm server. Texts are escaped by
// QJsonDocument's own writer (nothing typed is pasted into JSON text); 64-bit integers keep every
// digit (QJsonDocument in Qt 5 passes them through a double); object keys come out sorted, as
// QJsonObject keeps them.

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QVariant>

namespace CompactJson {

// A text as a JSON string literal, quotes included.
QByteArray quoted(const QString &text);
// An object of values that are already written as JSON.
QByteArray object(const QMap<QString, QByteArray> &values);
// A value tree of maps, lists, texts, numbers and booleans (an invalid variant is null; any
// other type is written as its text).
QByteArray write(const QVariant &value);

} // namespace CompactJson
