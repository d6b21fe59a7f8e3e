#pragma once
// Small readers the record types use to take one key of a JSON object.
// Each stores into the field only when the key is present with the JSON type it needs;
// otherwise the field keeps its value. None reports anything but the readers of ids, which log a
// value that names no id.
//
// Integers are taken from the parsed number without passing through a double where the
// parser kept them whole, so ids above 2^53 written as JSON integers stay exact.

#include <QJsonArray>
#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QLatin1String>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVector>
#include <QtGlobal>

#include <functional>
#include <type_traits>

namespace JsonShape {
struct Member;
}

namespace RecordJson {

// A key as the readers take it.
inline QLatin1String k(const char *key) { return QLatin1String(key); }

// One JSON number as a parser holds it: a whole 64-bit value where it kept one, else a double.
// Other parsers' numbers go through these too, so every reader gives the same field.
struct Number
{
    bool whole = false;  // `integer` holds the exact value
    qint64 integer = 0;
    double real = 0.0;
};
Number numberOfInteger(qint64 value);
Number numberOfDouble(double value);
// The rules of readRounded and readWhole on a number already taken.
void roundInto(const Number &n, int &field);
void roundInto(const Number &n, qint64 &field);
void wholeInto(const Number &n, int &field);
void wholeInto(const Number &n, qint64 &field);

// A JSON string.
void readString(const QJsonObject &obj, QLatin1String key, QString &field);

// A JSON number rounded to the nearest integer, a half away from below (2.5 -> 3, -2.5 -> -2),
// clamped to the field's range.
void readRounded(const QJsonObject &obj, QLatin1String key, int &field);
void readRounded(const QJsonObject &obj, QLatin1String key, qint64 &field);

// A JSON number that is a whole number within the field's range, taken unchanged;
// any other number gives 0.
void readWhole(const QJsonObject &obj, QLatin1String key, int &field);
void readWhole(const QJsonObject &obj, QLatin1String key, qint64 &field);

// A JSON number with its fraction dropped, clamped to the field's range.
void readTruncated(const QJsonObject &obj, QLatin1String key, int &field);
void readTruncated(const QJsonObject &obj, QLatin1String key, qint64 &field);

// A JSON number that is a whole number in the 64-bit range, taken unchanged: the reading of the
// positions, sizes and counts the farm sends, and under readId of its ids (an integer above 2^53
// keeps every digit, where a double would round it to another id). 5.0 and 1e3 are whole numbers;
// 2.5, 1e300 and 2^64 are none and are not taken, never rounded, cut or clamped into another one.
// True when stored; a missing key, a value that is no number or a number that is no whole one
// leaves field.
bool readInt64(const QJsonObject &obj, QLatin1String key, qint64 &field);
// readInt64's value; fallback wherever it takes none.
qint64 int64Of(const QJsonObject &obj, QLatin1String key, qint64 fallback);

// Ids: what the farm names a file, batch, sub-job, order, reason, message, farm or user by. An id is
// a whole number from 0 to the field's largest (2^63-1; a farm's 2^31-1), taken unchanged. Any other
// value names none: a fraction (1.5), a negative number (the client's own "none" is -1, and -1 in a
// request means a root), one beyond the field (2^63, 2^64, 1e300), a string ("141"), null or no
// value at all. None is never rounded, clamped or cut into another id.
constexpr qint64 kNoId = -1;   // what a field naming none holds
constexpr bool isId(qint64 value) { return value >= 0; }
// n as an id of the field's range, else kNoId.
void idInto(const Number &n, qint64 &field);
void idInto(const Number &n, int &field);
// obj[key] as an id: a number stores its id or kNoId; a value that is no number, or none, leaves the
// field as the other readers do (a new record holds kNoId there). True when the field holds an id.
bool readId(const QJsonObject &obj, QLatin1String key, qint64 &field);
bool readId(const QJsonObject &obj, QLatin1String key, int &field);
// A record's own id, as readId: false, with a log line naming the record (its kind, as `record`)
// and the value, when the field holds none. Such a record is left out, never kept under another id.
bool readOwnId(const QJsonObject &obj, QLatin1String key, qint64 &field, const QString &record);
// A reference (a farm, a user, an owner), as readId: kNoId where it names none, the record kept. A
// value given that leaves none is logged; a missing key is only none.
void readReference(const QJsonObject &obj, QLatin1String key, qint64 &field, const QString &record);
void readReference(const QJsonObject &obj, QLatin1String key, int &field, const QString &record);
// The log lines of the two, for readers that take the values with another parser; text as idText
// gives it.
void logLeftOut(const QString &record, QLatin1String key, const QString &text);
void logNoReference(const QString &record, QLatin1String key, const QString &text);
// A value as those lines show it: a number as the readers take it, a string in quotes, null, true,
// false, {…} or […]; no value (a missing key) as （无）.
QString idText(const Number &n);
QString idText(const QJsonValue &value);

// A JSON number as a double.
void readReal(const QJsonObject &obj, QLatin1String key, double &field);

// A JSON number as its shortest decimal text (1920 -> "1920", 2.5 -> "2.5").
void readNumberText(const QJsonObject &obj, QLatin1String key, QString &field);

// A JSON number as a whole number's decimal text read back as an integer: a number with a
// fraction, or out of range, gives 0.
void readNumberTextAsInt(const QJsonObject &obj, QLatin1String key, int &field);

// A JSON number taken as a whole 32-bit number; true when that is not 0.
// JSON true/false are not numbers and leave the field unchanged.
void readNonZero(const QJsonObject &obj, QLatin1String key, bool &field);

// A JSON string read as a base-10 integer; a string that is not one gives 0.
void readTextInteger(const QJsonObject &obj, QLatin1String key, int &field);
void readTextInteger(const QJsonObject &obj, QLatin1String key, qint64 &field);

// The elements of a JSON array as objects; an element that is not an object is an empty one.
// Returns false (and calls nothing) when the key is missing or not an array.
template <typename Fn>
bool forEachObject(const QJsonObject &obj, QLatin1String key, Fn fn)
{
    const QJsonValue value = obj.value(key);
    if (!value.isArray())
        return false;
    const QJsonArray array = value.toArray();
    for (const QJsonValue &element : array)
        fn(element.toObject());
    return true;
}

// Each object element of the array read into a new record appended to list; the list keeps
// what it held. A record whose reader returns false (it names no id) is left out. Returns false
// (and appends nothing) when the key is missing or not an array.
template <typename Record>
bool appendEach(const QJsonObject &obj, QLatin1String key, QList<Record> &list)
{
    return forEachObject(obj, key, [&list](const QJsonObject &element) {
        Record record;
        if constexpr (std::is_same_v<decltype(record.readJson(element)), bool>) {
            if (!record.readJson(element))
                return;
        } else {
            record.readJson(element);
        }
        list.append(record);
    });
}

// The elements of a large JSON array read one at a time, never built whole: array holds the
// array's bytes, which JsonShape::scanArray checks and cuts into elements; each element is read by
// the framework's parser as an object (an element that is no object is an empty one), judged at
// the level it has in the whole body (depth: the containers it sits in, 1 when the body is the
// array itself). take gets each element's index, the element count and the object. False, after
// the elements before it, when the scan or the framework refuses an element: the whole body is
// then the framework's to decide.
bool forEachArrayElement(const QByteArray &array, int depth,
                         const std::function<void(int index, int count, const QJsonObject &element)> &take);

// A list answer's body (a JSON object) as the framework's parser reads it, its rows (the array
// under rowsKey) one at a time, never the whole tree: a farm may answer every row it has at once.
// head receives every other member (of a key given twice the last); hasRows whether rowsKey is
// there at all. start(count) comes before the first row and again whenever the rows start afresh
// (bytes the row by row reading leaves open are read again, whole): the caller drops what it took.
// take gets each row as an object (a row that is no object is an empty one). False, with what was
// taken to be dropped, for a body the framework refuses or that is no object.
struct ListBody_c
{
    QJsonObject head;
    bool hasRows = false;
};
bool readListBody(const QByteArray &body, QLatin1String rowsKey, ListBody_c *list,
                  const std::function<void(int count)> &start, const std::function<void(const QJsonObject &row)> &take);

// The members of body (as JsonShape found them) as one object, read by the framework's parser, which
// keeps every digit of an integer (QJsonObject::insert takes a number through a double: 2^53+1 would
// become 2^53). False when the parser refuses them.
bool readMembers(const QByteArray &body, const QVector<JsonShape::Member> &members, QJsonObject *object);

// A list answer's paging keys: targetId, page and total, each stored only when present with its type.
void readPaging(const QJsonObject &obj, QString *targetId, int *page, qint64 *total);

// readListBody into rows: each row as read(row) gives it; rows start afresh (dropped, room for
// the count) whenever the reading does.
template <typename Row, typename Read>
bool readListRows(const QByteArray &body, QLatin1String rowsKey, ListBody_c *list, QList<Row> *rows, Read read)
{
    return readListBody(
        body, rowsKey, list,
        [rows](int count) {
            rows->clear();
            rows->reserve(count);
        },
        [rows, &read](const QJsonObject &row) { rows->append(read(row)); });
}

// Registers a record and the list of it for queued connections, as "Name" and "QList<Name>".
template <typename Record>
void registerWithList(const char *name)
{
    qRegisterMetaType<Record>(name);
    qRegisterMetaType<QList<Record>>(QByteArray(QByteArrayLiteral("QList<") + name + '>').constData());
}

} // namespace RecordJson
