// The one compact writer: bytes written out by hand.

#include "CompactJson.h"

#include <QtTest>

class tst_CompactJson : public QObject
{
    Q_OBJECT

private slots:
    void writes_data();
    void writes();
    void objectOfWrittenValues();
};

void tst_CompactJson::writes_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QByteArray>("bytes");
    // This is 2^53 + 1, which a double can't hold: a writer that passed numbers through double
    // would print 9007199254740992.
    QTest::newRow("64-bit id exact") << QVariant(Q_INT64_C(9007199254740993)) << QByteArray("9007199254740993");
    QTest::newRow("negative") << QVariant(-7) << QByteArray("-7");
    QTest::newRow("double") << QVariant(2.5) << QByteArray("2.5");
    // A whole double loses its fraction and reads like an integer.
    QTest::newRow("whole double") << QVariant(3.0) << QByteArray("3");
    QTest::newRow("bool") << QVariant(true) << QByteArray("true");
    // An invalid QVariant stands for null.
    QTest::newRow("null") << QVariant() << QByteArray("null");
    QTest::newRow("escapes") << QVariant(QStringLiteral("a\"b\\c\n渲染")) << QByteArray("\"a\\\"b\\\\c\\n\xe6\xb8\xb2\xe6\x9f\x93\"");
    QVariantMap inner;
    inner.insert(QStringLiteral("z"), 1);
    inner.insert(QStringLiteral("a"), QVariantList{QStringLiteral("x"), false});
    QVariantMap outer;
    outer.insert(QStringLiteral("rows"), QVariantList{inner});
    outer.insert(QStringLiteral("id"), Q_INT64_C(123456789012345678));
    // QVariantMap keeps its keys sorted, so "id" comes before "rows" and "a" before "z" although
    // they were inserted the other way round.
    QTest::newRow("nested, keys sorted") << QVariant(outer)
                                         << QByteArray("{\"id\":123456789012345678,\"rows\":[{\"a\":[\"x\",false],\"z\":1}]}");
    QTest::newRow("empty map") << QVariant(QVariantMap()) << QByteArray("{}");
    QTest::newRow("string list") << QVariant(QStringList{QStringLiteral("a"), QStringLiteral("b")}) << QByteArray("[\"a\",\"b\"]");
}

void tst_CompactJson::writes()
{
    QFETCH(QVariant, value);
    QFETCH(QByteArray, bytes);
    QCOMPARE(CompactJson::write(value), bytes);
}

void tst_CompactJson::objectOfWrittenValues()
{
    QMap<QString, QByteArray> values;
    // The values are finished JSON and go in as they are: this one stays an array and is not
    // turned into a quoted string.
    values.insert(QStringLiteral("b"), "[1,2]");
    // Keys are plain text and get escaped by object(); a text value has to be passed through
    // quoted() first.
    values.insert(QStringLiteral("a\""), CompactJson::quoted(QStringLiteral("v")));
    QCOMPARE(CompactJson::object(values), QByteArray("{\"a\\\"\":\"v\",\"b\":[1,2]}"));
    QCOMPARE(CompactJson::object({}), QByteArray("{}"));
}

QTEST_GUILESS_MAIN(tst_CompactJson)
#include "tst_CompactJson.moc"
