/*
 * Turns a tree of QVariant values into compact JSON bytes. write picks a form by the stored type
 * and calls itself for whatever maps and lists hold; a map's finished values are then joined by
 * object, which has quoted escape each key.
 */
#include "CompactJson.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace CompactJson {

QByteArray quoted(const QString &text)
{
    // The writer's own escaping: write ["text"] and keep what lies between the brackets.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    // Drops the one-byte brackets: ["a"] is 5 bytes, so the 3 from index 1 remain, quotes
    // included.
    return array.mid(1, array.size() - 2);
}

QByteArray object(const QMap<QString, QByteArray> &values)
{
    QByteArray out("{");
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        if (it != values.constBegin())
            out += ',';
        out += quoted(it.key());
        out += ':';
        // Pasted unescaped: a plain text must have passed through quoted first.
        out += it.value();
    }
    out += '}';
    return out;
}

QByteArray write(const QVariant &value)
{
    switch (static_cast<int>(value.type())) {
    case QMetaType::QVariantMap: {
        QMap<QString, QByteArray> values;
        const QVariantMap map = value.toMap();
        for (auto it = map.constBegin(); it != map.constEnd(); ++it)
            values.insert(it.key(), write(it.value()));
        return object(values);
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        QByteArray out("[");
        // toList turns a QStringList into variants too, so both list types share this loop.
        const QVariantList list = value.toList();
        for (int i = 0; i < list.size(); ++i) {
            if (i)
                out += ',';
            out += write(list.at(i));
        }
        return out + ']';
    }
    case QMetaType::Bool:
        return value.toBool() ? QByteArray("true") : QByteArray("false");
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return QByteArray::number(value.toLongLong());
    case QMetaType::Double: {
        // The array lets Qt format the number; infinity and NaN come out as null.
        const QByteArray array = QJsonDocument(QJsonArray{value.toDouble()}).toJson(QJsonDocument::Compact);
        return array.mid(1, array.size() - 2);
    }
    case QMetaType::UnknownType:
        return QByteArray("null");
    default:
        return quoted(value.toString());
    }
}

} // namespace CompactJson
