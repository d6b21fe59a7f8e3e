#pragma once
// Shared checks for the record tests: parse a JSON text, read it into a record and compare
// every field against what the row expects, naming the first field that differs.

#include "RecordFields.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QStringList>
#include <QThread>
#include <QtTest>

inline QJsonObject parseObject(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        qFatal("test fixture is not a JSON object: %s", json.constData());
    return doc.object();
}

// Reads `before` (when given) and then `json` into one record and returns its fields.
template <typename R>
QVariantMap readTwice(const QByteArray &before, const QByteArray &json)
{
    R r;
    if (!before.isEmpty())
        r.readJson(parseObject(before));
    if (!json.isEmpty())
        r.readJson(parseObject(json));
    return fields(r);
}

struct RecordReader
{
    QVariantMap (*read)(const QByteArray &before, const QByteArray &json);
};

template <typename R>
RecordReader readerOf()
{
    return RecordReader{&readTwice<R>};
}

inline QString shown(const QVariant &v)
{
    if (v.userType() == QMetaType::QByteArray)
        return QString::fromLatin1(v.toByteArray().toHex());
    if (v.userType() == QMetaType::QVariantMap)
        return QStringLiteral("{map}");
    return v.toString();
}

// Every field of `got` must equal `changed` where it names the field, else `base`.
// Fields in `skip` are not compared unless `changed` names them.
inline bool sameFields(const QVariantMap &got, const QVariantMap &base, const QVariantMap &changed,
                       const QStringList &skip, QString *why)
{
    for (auto it = changed.cbegin(); it != changed.cend(); ++it) {
        if (!got.contains(it.key())) {
            *why = QStringLiteral("no field named ") + it.key();
            return false;
        }
    }
    for (auto it = got.cbegin(); it != got.cend(); ++it) {
        const QString &key = it.key();
        if (skip.contains(key) && !changed.contains(key))
            continue;
        const QVariant &have = it.value();
        QVariant want = changed.contains(key) ? changed.value(key) : base.value(key);
        // Rows write plain literals; compare in the field's own type, refusing lossy conversions.
        if (want.userType() != have.userType()) {
            const QVariant original = want;
            if (!want.convert(have.userType())) {
                *why = key + QStringLiteral(": expected value has an unusable type");
                return false;
            }
            if (original.userType() == QMetaType::Double && have.userType() != QMetaType::Double) {
                *why = key + QStringLiteral(": expected value for an integer field is a double");
                return false;
            }
        }
        if (have != want) {
            *why = key + QStringLiteral(": got ") + shown(have) + QStringLiteral(", expected ")
                   + shown(want);
            return false;
        }
    }
    return true;
}

#define CHECK_FIELDS(got, base, changed, skip)                                                     \
    do {                                                                                           \
        QString why_;                                                                              \
        QVERIFY2(sameFields((got), (base), (changed), (skip), &why_), qPrintable(why_));          \
    } while (false)

// Every field not named in `nonZero` must hold its type's zero value (0, false, empty).
inline bool defaultsHold(const QVariantMap &got, const QVariantMap &nonZero, const QStringList &skip,
                         QString *why)
{
    QVariantMap zero;
    for (auto it = got.cbegin(); it != got.cend(); ++it)
        zero.insert(it.key(), QVariant(it.value().userType(), nullptr));
    return sameFields(got, zero, nonZero, skip, why);
}

#define CHECK_DEFAULTS(got, nonZero, skip)                                                         \
    do {                                                                                           \
        QString why_;                                                                              \
        QVERIFY2(defaultsHold((got), (nonZero), (skip), &why_), qPrintable(why_));                \
    } while (false)

// Table-row helpers: F({{"key", value}, ...}) and S("text") for UTF-8 texts (Chinese included).
using Fields = QVariantMap;

inline QString S(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

inline Fields F(std::initializer_list<std::pair<const char *, QVariant>> pairs)
{
    Fields m;
    for (const auto &p : pairs)
        m.insert(QString::fromUtf8(p.first), p.second);
    return m;
}

// The readJson table test: reads the row's `json` (after `before`) with the reader the row names
// and expects the fields of `before` alone, but for `changed`.
inline void checkReadJson(const QMap<QString, RecordReader> &readers)
{
    QFETCH(QString, record);
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, json);
    QFETCH(Fields, changed);

    const RecordReader reader = readers.value(record);
    QVERIFY(reader.read);
    CHECK_FIELDS(reader.read(before, json), reader.read(before, QByteArray()), changed, QStringList());
}

// The meta-type name table: each row a registered name and the id it must stand for.
inline void addMetaTypeColumns()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("id");
}

template <typename T>
void metaTypeRow(const char *name)
{
    QTest::newRow(name) << QByteArray(name) << qMetaTypeId<T>();
}

// The row of the record and the row of its list, "QList<name>".
template <typename T>
void metaTypeRows(const char *name)
{
    metaTypeRow<T>(name);
    const QByteArray list = QByteArrayLiteral("QList<") + name + '>';
    QTest::newRow(list.constData()) << list << qMetaTypeId<QList<T>>();
}

inline void checkMetaTypeName()
{
    QFETCH(QByteArray, name);
    QFETCH(int, id);
    QCOMPARE(QMetaType::type(name.constData()), id);
}

// A thread of its own to send from, so that queued arguments must be copied through the
// meta-type system.
class SenderThread
{
public:
    SenderThread()
    {
        m_context.moveToThread(&m_thread);
        m_thread.start();
    }
    ~SenderThread() { finish(); }

    template <typename Fn>
    void run(Fn fn)
    {
        QMetaObject::invokeMethod(&m_context, fn);
    }

    // Stops the thread; false when it did not end within five seconds.
    bool finish()
    {
        m_thread.quit();
        return m_thread.wait(5000);
    }

private:
    QThread m_thread;
    QObject m_context;
};
