#include "RecordJson.h"

#include <QJsonValue>
#include <QLocale>
#include <QVariant>

#include <cmath>
#include <limits>

namespace RecordJson {

namespace {

// One JSON number as the parser holds it: a whole 64-bit value where it kept one, else a double.
struct Number
{
    bool whole = false;  // `integer` holds the exact value
    qint64 integer = 0;
    double real = 0.0;
};

// 2^63 as a double: the first value no qint64 holds.
constexpr double kTwo63 = 9223372036854775808.0;

// A number held as a double: whole when it is an integer a qint64 holds.
Number fromReal(double d)
{
    Number out;
    out.real = d;
    if (std::isfinite(d) && std::trunc(d) == d && d >= -kTwo63 && d < kTwo63) {
        out.whole = true;
        out.integer = qint64(d);
    }
    return out;
}

bool takeNumber(const QJsonObject &obj, QLatin1String key, Number &out)
{
    const QJsonValue value = obj.value(key);
    if (!value.isDouble())
        return false;
    // Below 2^53 a double holds every integer exactly: no need to ask what the parser kept.
    const double d = value.toDouble();
    if (std::fabs(d) >= 9007199254740992.0) {
        // The parser keeps integer literals as 64-bit integers; toDouble() rounds those.
        const QVariant variant = value.toVariant();
        if (variant.userType() == QMetaType::LongLong) {
            out.whole = true;
            out.integer = variant.toLongLong();
            out.real = double(out.integer);
            return true;
        }
    }
    out = fromReal(d);
    return true;
}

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
    if (d >= kTwo63)
        return std::numeric_limits<T>::max();
    if (d < -kTwo63)
        return std::numeric_limits<T>::min();
    return clampInteger<T>(qint64(d));
}

template <typename T>
T roundedOf(const Number &n)
{
    return n.whole ? clampInteger<T>(n.integer) : clampWholeDouble<T>(std::floor(n.real + 0.5));
}

template <typename T>
void rounded(const QJsonObject &obj, QLatin1String key, T &field)
{
    Number n;
    if (takeNumber(obj, key, n))
        field = roundedOf<T>(n);
}

template <typename T>
void whole(const QJsonObject &obj, QLatin1String key, T &field)
{
    Number n;
    if (!takeNumber(obj, key, n))
        return;
    const bool fits = n.whole && n.integer >= qint64(std::numeric_limits<T>::min())
                      && n.integer <= qint64(std::numeric_limits<T>::max());
    field = fits ? T(n.integer) : T(0);
}

template <typename T>
void truncated(const QJsonObject &obj, QLatin1String key, T &field)
{
    Number n;
    if (!takeNumber(obj, key, n))
        return;
    field = n.whole ? clampInteger<T>(n.integer) : clampWholeDouble<T>(std::trunc(n.real));
}

// A base-10 text out of the field's range is not one of its integers: 0, as toInt gives.
template <typename T>
void textInteger(const QJsonObject &obj, QLatin1String key, T &field)
{
    const QJsonValue value = obj.value(key);
    if (!value.isString())
        return;
    bool ok = false;
    const qint64 v = value.toString().toLongLong(&ok, 10);
    const bool fits = ok && v >= qint64(std::numeric_limits<T>::min()) && v <= qint64(std::numeric_limits<T>::max());
    field = fits ? T(v) : T(0);
}

} // namespace

void readString(const QJsonObject &obj, QLatin1String key, QString &field)
{
    const QJsonValue value = obj.value(key);
    if (value.isString())
        field = value.toString();
}

void readRounded(const QJsonObject &obj, QLatin1String key, int &field) { rounded(obj, key, field); }
void readRounded(const QJsonObject &obj, QLatin1String key, qint64 &field) { rounded(obj, key, field); }
void roundedInteger(qint64 integer, int &field) { field = clampInteger<int>(integer); }
void roundedInteger(qint64 integer, qint64 &field) { field = integer; }
void roundedReal(double real, int &field) { field = roundedOf<int>(fromReal(real)); }
void roundedReal(double real, qint64 &field) { field = roundedOf<qint64>(fromReal(real)); }

void readWhole(const QJsonObject &obj, QLatin1String key, int &field) { whole(obj, key, field); }
void readWhole(const QJsonObject &obj, QLatin1String key, qint64 &field) { whole(obj, key, field); }
void readTruncated(const QJsonObject &obj, QLatin1String key, int &field) { truncated(obj, key, field); }
void readTruncated(const QJsonObject &obj, QLatin1String key, qint64 &field) { truncated(obj, key, field); }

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

void readNumberTextAsInt(const QJsonObject &obj, QLatin1String key, int &field)
{
    whole(obj, key, field);
}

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

} // namespace RecordJson
