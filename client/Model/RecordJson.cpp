/*
 * Reads JSON members into record fields and keeps 64-bit integers exact where a double would round
 * them. A JSON number first becomes a Number, which tells whether it is a whole 64-bit value and
 * holds the double beside it; the number readers then differ in how they treat fractions and
 * values out of range. A member that is absent or not a number leaves their field as it was. List
 * bodies are cut into slices and parsed row by row, and the whole body is parsed at once only when
 * that way fails.
 */
#include "RecordJson.h"

#include "CommonFunc.h"
#include "JsonShape.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QVector>

#include <QJsonValue>
#include <QLocale>
#include <QVariant>

#include <cmath>
#include <limits>

namespace RecordJson {

namespace {

// 2^63 as a double: the first value no qint64 holds.
constexpr double kTwo63 = 9223372036854775808.0;

bool numberOfValue(const QJsonValue &value, Number &out)
{
    if (!value.isDouble())
        return false;
    // Below 2^53 a double holds every integer exactly: no need to ask what the parser kept.
    const double d = value.toDouble();
    if (std::fabs(d) < 9007199254740992.0) {
        out = numberOfDouble(d);
        return true;
    }
    // The parser keeps integer literals as 64-bit integers; toDouble() would round those above 2^53.
    const QVariant variant = value.toVariant();
    // For 9007199254740993 the variant still has the last digit, while d is already
    // 9007199254740992. A literal such as 1e300 is no LongLong and goes on as a double.
    out = variant.userType() == QMetaType::LongLong ? numberOfInteger(variant.toLongLong()) : numberOfDouble(d);
    return true;
}

bool takeNumber(const QJsonObject &obj, QLatin1String key, Number &out)
{
    return numberOfValue(obj.value(key), out);
}

// Compares in 64 bits before narrowing: 3000000000 into an int gives 2147483647. For a qint64
// field neither test can be true.
template <typename T>
T clampInteger(qint64 v)
{
    if (v < qint64(std::numeric_limits<T>::min()))
        return std::numeric_limits<T>::min();
    if (v > qint64(std::numeric_limits<T>::max()))
        return std::numeric_limits<T>::max();
    return T(v);
}

// d is already a whole number (or infinite).
template <typename T>
T clampWholeDouble(double d)
{
    // Both limits are tested before the cast, because converting a double outside the qint64 range
    // is undefined. -2^63 itself fits, hence the strict comparison on the lower side.
    if (d >= kTwo63)
        return std::numeric_limits<T>::max();
    if (d < -kTwo63)
        return std::numeric_limits<T>::min();
    return clampInteger<T>(qint64(d));
}

// Halves go up, not away from zero: 2.5 gives 3 and -2.5 gives -2. Values out of range stop at the
// field's limit.
template <typename T>
void roundedOf(const Number &n, T &field)
{
    field = n.whole ? clampInteger<T>(n.integer) : clampWholeDouble<T>(std::floor(n.real + 0.5));
}

// Nothing is rounded or clamped: 2.5, or 3000000000 for an int, stores 0 over what the field held.
template <typename T>
void wholeOf(const Number &n, T &field)
{
    const bool fits = n.whole && n.integer >= qint64(std::numeric_limits<T>::min())
                      && n.integer <= qint64(std::numeric_limits<T>::max());
    field = fits ? T(n.integer) : T(0);
}

// Negative, fractional and too large numbers all become kNoId, so none of them can pass for
// another record's id.
template <typename T>
void idOf(const Number &n, T &field)
{
    const bool fits = n.whole && n.integer >= 0 && n.integer <= qint64(std::numeric_limits<T>::max());
    field = fits ? T(n.integer) : T(kNoId);
}

// The result judges the field, not the member: when the member is absent, a valid id already in
// the field still gives true. Callers that need the member itself must start from kNoId.
template <typename T>
bool idFrom(const QJsonObject &obj, QLatin1String key, T &field)
{
    Number n;
    if (takeNumber(obj, key, n))
        idOf(n, field);
    return isId(field);
}

template <typename T>
void referenceFrom(const QJsonObject &obj, QLatin1String key, T &field, const QString &record)
{
    const QJsonValue value = obj.value(key);
    // An absent reference is passed over silently; one that is present but leaves no valid id in
    // the field, such as -3, is logged.
    if (!idFrom(obj, key, field) && !value.isUndefined())
        logNoReference(record, key, idText(value));
}

template <typename T>
void rounded(const QJsonObject &obj, QLatin1String key, T &field)
{
    Number n;
    if (takeNumber(obj, key, n))
        roundedOf(n, field);
}

template <typename T>
void whole(const QJsonObject &obj, QLatin1String key, T &field)
{
    Number n;
    if (takeNumber(obj, key, n))
        wholeOf(n, field);
}

template <typename T>
void truncated(const QJsonObject &obj, QLatin1String key, T &field)
{
    Number n;
    if (!takeNumber(obj, key, n))
        return;
    // Cuts toward zero where roundedOf goes to the nearest: -2.7 gives -2 here and -3 there.
    field = n.whole ? clampInteger<T>(n.integer) : clampWholeDouble<T>(std::trunc(n.real));
}

// A base-10 text out of the field's range is not one of its integers: 0, as toInt gives.
template <typename T>
void textInteger(const QJsonObject &obj, QLatin1String key, T &field)
{
    const QJsonValue value = obj.value(key);
    // A JSON number under this key is not taken and leaves the field alone. A text such as "12a"
    // fails the conversion and stores 0.
    if (!value.isString())
        return;
    bool ok = false;
    const qint64 v = value.toString().toLongLong(&ok, 10);
    const bool fits = ok && v >= qint64(std::numeric_limits<T>::min()) && v <= qint64(std::numeric_limits<T>::max());
    field = fits ? T(v) : T(0);
}

} // namespace

Number numberOfInteger(qint64 value)
{
    Number n;
    n.whole = true;
    n.integer = value;
    // Above 2^53 this may be rounded, so readers look at whole first and then use integer.
    n.real = double(value);
    return n;
}

Number numberOfDouble(double value)
{
    Number n;
    n.real = value;
    // Below 2^53 the cast is exact and in range, so only the fraction needs a test. Larger values
    // are cast only after the range check; 1e300 and infinities set nothing but real, and the
    // clamping readers then work from that.
    if (std::fabs(value) < 9007199254740992.0) {
        n.whole = std::trunc(value) == value;
        n.integer = n.whole ? qint64(value) : 0;
    } else if (std::isfinite(value) && std::trunc(value) == value && value >= -kTwo63 && value < kTwo63) {
        n.whole = true;
        n.integer = qint64(value);
    }
    return n;
}

void roundInto(const Number &n, int &field) { roundedOf(n, field); }
void roundInto(const Number &n, qint64 &field) { roundedOf(n, field); }
void wholeInto(const Number &n, int &field) { wholeOf(n, field); }
void wholeInto(const Number &n, qint64 &field) { wholeOf(n, field); }

void readString(const QJsonObject &obj, QLatin1String key, QString &field)
{
    const QJsonValue value = obj.value(key);
    if (value.isString())
        field = value.toString();
}

void readRounded(const QJsonObject &obj, QLatin1String key, int &field) { rounded(obj, key, field); }
void readRounded(const QJsonObject &obj, QLatin1String key, qint64 &field) { rounded(obj, key, field); }
void readWhole(const QJsonObject &obj, QLatin1String key, int &field) { whole(obj, key, field); }
void readWhole(const QJsonObject &obj, QLatin1String key, qint64 &field) { whole(obj, key, field); }
void readTruncated(const QJsonObject &obj, QLatin1String key, int &field) { truncated(obj, key, field); }
void readTruncated(const QJsonObject &obj, QLatin1String key, qint64 &field) { truncated(obj, key, field); }

// Takes only a whole number within 64 bits, without rounding or clamping; on false the field is
// unchanged.
bool readInt64(const QJsonObject &obj, QLatin1String key, qint64 &field)
{
    Number n;
    if (!takeNumber(obj, key, n) || !n.whole)
        return false;
    field = n.integer;
    return true;
}

// The fallback also stands in for a number that is no 64-bit integer: 2.5 with fallback 7 gives 7.
qint64 int64Of(const QJsonObject &obj, QLatin1String key, qint64 fallback)
{
    qint64 value = fallback;
    readInt64(obj, key, value);
    return value;
}

void idInto(const Number &n, qint64 &field) { idOf(n, field); }
void idInto(const Number &n, int &field) { idOf(n, field); }
bool readId(const QJsonObject &obj, QLatin1String key, qint64 &field) { return idFrom(obj, key, field); }
bool readId(const QJsonObject &obj, QLatin1String key, int &field) { return idFrom(obj, key, field); }

// For the id that identifies the record itself: on false the log has already said that the record
// is left out, and the caller has to skip it.
bool readOwnId(const QJsonObject &obj, QLatin1String key, qint64 &field, const QString &record)
{
    if (idFrom(obj, key, field))
        return true;
    logLeftOut(record, key, idText(obj.value(key)));
    return false;
}

void readReference(const QJsonObject &obj, QLatin1String key, qint64 &field, const QString &record)
{
    referenceFrom(obj, key, field, record);
}

void readReference(const QJsonObject &obj, QLatin1String key, int &field, const QString &record)
{
    referenceFrom(obj, key, field, record);
}

void logLeftOut(const QString &record, QLatin1String key, const QString &text)
{
    // One arg call with all three texts fills the places in a single pass, so a "%1" inside a
    // record's text is not taken for a placeholder.
    CommonFunc::outputLog_Info(QStringLiteral("略去%1：%2为%3，不是有效的id（须为0起、在范围内的整数）").arg(record, key, text));
}

void logNoReference(const QString &record, QLatin1String key, const QString &text)
{
    CommonFunc::outputLog_Info(QStringLiteral("%1的%2为%3，不是有效的id（须为0起、在范围内的整数），按无处理").arg(record, key, text));
}

QString idText(const Number &n)
{
    // Shortest gives the fewest digits that read back as the same double, so 2.5 is shown as 2.5.
    return n.whole ? QString::number(n.integer) : QString::number(n.real, 'g', QLocale::FloatingPointShortest);
}

QString idText(const QJsonValue &value)
{
    // A string is shown as far as a log line needs to tell it.
    constexpr int kShown = 40;
    Number n;
    switch (value.type()) {
    case QJsonValue::Double: return numberOfValue(value, n) ? idText(n) : QString();
    // The quotes tell the text "12" from the number 12 in the log.
    case QJsonValue::String: return QLatin1Char('"') + value.toString().left(kShown) + QLatin1Char('"');
    case QJsonValue::Null: return QStringLiteral("null");
    case QJsonValue::Bool: return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Object: return QStringLiteral("{…}");
    case QJsonValue::Array: return QStringLiteral("[…]");
    case QJsonValue::Undefined: break;
    }
    return QStringLiteral("（无）");
}

void readReal(const QJsonObject &obj, QLatin1String key, double &field)
{
    const QJsonValue value = obj.value(key);
    if (value.isDouble())
        field = value.toDouble();
}

void readNumberText(const QJsonObject &obj, QLatin1String key, QString &field)
{
    Number n;
    if (!takeNumber(obj, key, n))
        return;
    field = n.whole ? QString::number(n.integer)
                    : QString::number(n.real, 'g', QLocale::FloatingPointShortest);
}

// Gives what printing the number and reading that text as an int would give: 2.5 and 3000000000
// both end as 0.
void readNumberTextAsInt(const QJsonObject &obj, QLatin1String key, int &field)
{
    whole(obj, key, field);
}

// Only a whole number in int range can count as non-zero: -1 gives true, but 0.5 and 3000000000
// give false.
void readNonZero(const QJsonObject &obj, QLatin1String key, bool &field)
{
    int v = 0;
    Number n;
    if (!takeNumber(obj, key, n))
        return;
    if (n.whole && n.integer >= std::numeric_limits<int>::min()
        && n.integer <= std::numeric_limits<int>::max())
        v = int(n.integer);
    field = v != 0;
}

void readTextInteger(const QJsonObject &obj, QLatin1String key, int &field) { textInteger(obj, key, field); }
void readTextInteger(const QJsonObject &obj, QLatin1String key, qint64 &field) { textInteger(obj, key, field); }

// Depth must be at least 1. On false some elements may already have gone to take, so the caller
// has to discard them or start again.
bool forEachArrayElement(const QByteArray &array, int depth,
                         const std::function<void(int index, int count, const QJsonObject &element)> &take)
{
    QVector<JsonShape::Member> elements;
    if (!JsonShape::scanArray(array, &elements))
        return false;
    // The brackets put the element as deep as it lies in the body, so the parser's nesting limit
    // applies to it as it would there. Depth 2 parses [[{"a":1}]].
    const QByteArray open(depth, '['), close(depth, ']');
    QByteArray one;
    for (int i = 0; i < elements.size(); ++i) {
        const JsonShape::Member &e = elements.at(i);
        JsonShape::atElement(i, elements.size());
        one.clear();
        one.append(open).append(array.constData() + e.valueStart, e.valueLength).append(close);
        QJsonParseError error{};
        QJsonDocument doc = QJsonDocument::fromJson(one, &error);
        if (error.error != QJsonParseError::NoError)
            return false;
        QJsonValue value = doc.array().at(0);
        // The document's array is the first level, so depth - 1 further ones are unwrapped: one
        // for depth 2.
        for (int level = 1; level < depth; ++level)
            value = value.toArray().at(0);
        // An element that is no object arrives as an empty one, so index and count still match the
        // array.
        take(i, elements.size(), value.toObject());
    }
    return true;
}

namespace {

// The rows two levels down (the body, its rows), the other members each at the level it has in the
// body: the framework judges every part as it would the whole. False leaves it to the whole reading.
bool readListByParts(const QByteArray &body, QLatin1String rowsKey, ListBody_c *list,
                     const std::function<void(int count)> &start, const std::function<void(const QJsonObject &row)> &take)
{
    QVector<JsonShape::Member> members;
    if (!JsonShape::scanObject(body, &members))
        return false;
    const auto part = [&body](const JsonShape::Member &m) {
        // Points into the body without copying, so a part must not outlive it.
        return QByteArray::fromRawData(body.constData() + m.valueStart, m.valueLength);
    };
    int rowsAt = -1;
    QVector<QString> names;
    names.reserve(members.size());
    for (int i = 0; i < members.size(); ++i) {
        names.append(JsonShape::memberName(members.at(i)));
        // A repeated key leaves the position of its last occurrence, and that one is read as the
        // rows.
        if (names.last() == rowsKey)
            rowsAt = i;
    }
    // Only an array is read by element. Rows of another type, such as null, are checked like any
    // other member and count as given, with no row handed out.
    const bool rowsByElement = rowsAt >= 0 && body.at(members.at(rowsAt).valueStart) == '[';
    QVector<JsonShape::Member> headMembers;
    for (int i = 0; i < members.size(); ++i) {
        if (rowsByElement && i == rowsAt)
            continue;
        QJsonParseError error{};
        // One pair of brackets gives the value the depth it has as a member of the body. Earlier
        // repeats of the rows key are checked here too, though they never enter the head.
        QJsonDocument::fromJson("[" + part(members.at(i)) + "]", &error);
        if (error.error != QJsonParseError::NoError)
            return false;
        if (names.at(i) != rowsKey)
            headMembers.append(members.at(i));
    }
    QJsonObject head;
    // The head is read before the rows, so a fault in it shows before any row has been handed out.
    if (!readMembers(body, headMembers, &head))
        return false;
    const auto each = [&](int index, int count, const QJsonObject &row) {
        // An empty array never gets here, so on this path start is not called for it; the whole
        // reading does call start(0).
        if (index == 0)
            start(count);
        take(row);
    };
    if (rowsByElement && !forEachArrayElement(part(members.at(rowsAt)), 2, each))
        return false;
    list->head = head;
    list->hasRows = rowsAt >= 0;
    return true;
}

} // namespace

// The reading by parts can fail after some rows have gone to take; the whole reading then calls
// start again and hands out every row from the first. So start must drop what was gathered, and on
// false the caller must drop it too.
bool readListBody(const QByteArray &body, QLatin1String rowsKey, ListBody_c *list,
                  const std::function<void(int count)> &start, const std::function<void(const QJsonObject &row)> &take)
{
    if (readListByParts(body, rowsKey, list, start, take))
        return true;
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (!doc.isObject())
        return false;
    QJsonObject head = doc.object();
    // Asked before take, which removes the member; the head is stored without the rows.
    list->hasRows = head.contains(rowsKey);
    const QJsonValue rows = head.take(rowsKey);
    if (rows.isArray()) {
        const QJsonArray array = rows.toArray();
        start(array.size());
        for (const QJsonValue &row : array)
            take(row.toObject());
    } else {
        start(0);
    }
    list->head = head;
    return true;
}

// The members must come from scanning this same body, since their offsets point into it. They are
// joined into a small object, such as {"page":2,"total":40}, and parsed as one; no members give an
// empty object and true.
bool readMembers(const QByteArray &body, const QVector<JsonShape::Member> &members, QJsonObject *object)
{
    QByteArray text("{");
    for (const JsonShape::Member &m : members) {
        // The text is longer than its opening brace once a member has been added, so the comma
        // goes between members only.
        if (text.size() > 1)
            text += ',';
        text.append('"').append(m.rawName).append("\":").append(body.constData() + m.valueStart, m.valueLength);
    }
    text += '}';
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    *object = doc.object();
    return true;
}

// An absent value keeps what the caller's variable held. A total that is no 64-bit integer is kept
// out as well, but a fractional page is not: toInt turns 2.5 into 0.
void readPaging(const QJsonObject &obj, QString *targetId, int *page, qint64 *total)
{
    const QJsonValue target = obj.value(QStringLiteral("targetId"));
    if (target.isString())
        *targetId = target.toString();
    const QJsonValue pageValue = obj.value(QStringLiteral("page"));
    if (pageValue.isDouble())
        *page = pageValue.toInt();
    *total = int64Of(obj, k("total"), *total);
}

} // namespace RecordJson
