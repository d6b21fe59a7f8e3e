/*
 * Checks how farm and login replies are filled from JSON, copied, and passed as queued call
 * arguments. The JSON rows read a reply into a record, sometimes on top of an earlier one, and
 * compare the result with the expected field changes. initTestCase() has to come first: it looks
 * the type names up before registering them, and the queued delivery at the end relies on that
 * registration. kFarm and kLogin are the sample replies the tests share, while m_farm and m_login
 * carry what the slots received back to the last test.
 */
#include "RecordCheck.h"

#include <QThread>

class tst_LoginRecords : public QObject
{
    Q_OBJECT

public slots:
    // invokeMethod() finds this slot by its text name, so a rename must be repeated in
    // queuedDeliveryByName().
    void takeFarm(const FarmLogin_c &farm) { m_farm = farm; }
    void takeLogin(const RecvLogin_c &login) { m_login = login; }

private slots:
    void initTestCase();
    void defaults();
    void readJson_data();
    void readJson();
    void farmListIsReplacedOnlyByRows();
    void farmElementsAreRead();
    void copyKeepsFarmList();
    void metaTypeNames_data();
    void metaTypeNames();
    void queuedDeliveryByName();

private:
    // Starts with farmID -1, so waiting for farmID 2 cannot succeed before takeFarm() has run.
    FarmLogin_c m_farm;
    RecvLogin_c m_login;
};

namespace {

// The keys are the names used in the "record" column, which lets one test function serve both
// types.
QMap<QString, RecordReader> readers()
{
    return {
        {S("FarmLogin_c"), readerOf<FarmLogin_c>()},
        {S("RecvLogin_c"), readerOf<RecvLogin_c>()},
    };
}

// isOfflineAble 1 and isUsable 0 are both the reverse of the defaults, so a skipped key would
// show.
const char kFarm[] = R"({"IP_U":"10.1.0.1","IP_D":"down.farm.example","IP_W":"10.1.0.3",
  "PORT_U":9909,"PORT_D":9910,"PORT_W":9911,"farmID":2,"isOfflineAble":1,"isUsable":0})";

// user_id is above the signed 32-bit limit of 2147483647, and sessionId is 2^53 + 1, which a
// double would round to 9007199254740992.
const char kLogin[] = R"({"nickname":"张三","user_type":3,"qq":"123456","user_id":3000000000,
  "sessionId":9007199254740993,"uuid":"0f8fad5b-d9cb-469f-a165-70867728950e","logID":77,
  "rows":[{"farmID":1,"IP_U":"a"},{"farmID":2,"IP_U":"b"}]})";

} // namespace

void tst_LoginRecords::initTestCase()
{
    // Nothing has used the types yet, so their names are known only through the registration.
    QCOMPARE(QMetaType::type("FarmLogin_c"), int(QMetaType::UnknownType));
    // A list is a meta type of its own, so registering the element alone would leave this name
    // unknown. The cast gives QCOMPARE the same int type that type() returns.
    QCOMPARE(QMetaType::type("QList<FarmLogin_c>"), int(QMetaType::UnknownType));
    registerLoginRecordMetaTypes();
    QVERIFY(QMetaType::type("FarmLogin_c") != QMetaType::UnknownType);
    QVERIFY(QMetaType::type("QList<FarmLogin_c>") != QMetaType::UnknownType);
}

void tst_LoginRecords::defaults()
{
    // A farm has no number until a reply gives one, but counts as usable until a reply says 0.
    CHECK_DEFAULTS(fields(FarmLogin_c()), F({{"farmID", -1}, {"isUsable", true}}), QStringList());
    CHECK_DEFAULTS(fields(RecvLogin_c()), Fields(), QStringList());
}

void tst_LoginRecords::readJson_data()
{
    // "before" is an earlier reply for the same record, and "changed" names the fields that "json"
    // should alter after it.
    QTest::addColumn<QString>("record");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<Fields>("changed");

    const QString farm = S("FarmLogin_c");
    QTest::newRow("farm: every key")
        << farm << QByteArray() << QByteArray(kFarm)
        << F({{"IP_U", S("10.1.0.1")}, {"IP_D", S("down.farm.example")}, {"IP_W", S("10.1.0.3")},
              {"PORT_U", 9909}, {"PORT_D", 9910}, {"PORT_W", 9911}, {"farmID", 2},
              {"isOfflineAble", true}, {"isUsable", false}});
    QTest::newRow("farm: empty object") << farm << QByteArray() << QByteArray("{}") << Fields();
    QTest::newRow("farm: without farmID keeps -1")
        << farm << QByteArray() << QByteArray(R"({"IP_U":"h"})") << F({{"IP_U", S("h")}});
    // The string is not converted, so PORT_U stays 9909 from kFarm.
    QTest::newRow("farm: port as string keeps the earlier port")
        << farm << QByteArray(kFarm) << QByteArray(R"({"PORT_U":"9999"})") << Fields();
    // 9909.5 is not whole and 1e20 does not fit an integer. Starting from 9909 and 9910 shows that
    // 0 is really written and the old port is not kept.
    QTest::newRow("farm: port with a fraction gives 0")
        << farm << QByteArray(kFarm) << QByteArray(R"({"PORT_U":9909.5,"PORT_D":1e20})")
        << F({{"PORT_U", 0}, {"PORT_D", 0}});
    // The value counts, not the notation: 9.909e3 is the whole number 9909.
    QTest::newRow("farm: port written with an exponent") << farm << QByteArray() << QByteArray(R"({"PORT_W":9.909e3})")
                                                         << F({{"PORT_W", 9909}});
    // Both booleans are the reverse of the defaults, so taking either one would show up as a
    // change.
    QTest::newRow("farm: JSON booleans are not numbers")
        << farm << QByteArray() << QByteArray(R"({"isUsable":false,"isOfflineAble":true})") << Fields();
    // isUsable also becomes true here, but that is its default, so it is not listed as changed.
    QTest::newRow("farm: non-zero numbers are true")
        << farm << QByteArray() << QByteArray(R"({"isUsable":5,"isOfflineAble":-1})")
        << F({{"isOfflineAble", true}});
    QTest::newRow("farm: zero is false") << farm << QByteArray() << QByteArray(R"({"isUsable":0})")
                                         << F({{"isUsable", false}});
    QTest::newRow("farm: wrong types")
        << farm << QByteArray(kFarm)
        << QByteArray(R"({"IP_U":1,"IP_D":null,"IP_W":{},"PORT_D":"1","PORT_W":[],"farmID":"3","isOfflineAble":"0","isUsable":null})")
        << Fields();

    const QString login = S("RecvLogin_c");
    QTest::newRow("login: every key")
        << login << QByteArray() << QByteArray(kLogin)
        << F({{"nickname", S("张三")}, {"user_type", 3}, {"qq", S("123456")},
              {"user_id", qint64(3000000000LL)}, {"sessionId", qint64(9007199254740993LL)},
              {"uuid", S("0f8fad5b-d9cb-469f-a165-70867728950e")}, {"logID", 77}, {"rows", 2}});
    // A second reply acts as an update: keys it leaves out, rows included, keep their values.
    QTest::newRow("login: missing keys keep the first reply")
        << login << QByteArray(kLogin) << QByteArray(R"({"nickname":"李四"})") << F({{"nickname", S("李四")}});
    QTest::newRow("login: wrong types keep the first reply")
        << login << QByteArray(kLogin)
        << QByteArray(R"({"nickname":1,"user_type":"3","qq":123456,"user_id":"5","sessionId":null,"uuid":[],"logID":"7","rows":{}})")
        << Fields();
    // 4294967296 is 2^32, whose low 32 bits are zero, so a cut to 32 bits would give 0.
    QTest::newRow("login: log id beyond 32 bits is kept")
        << login << QByteArray() << QByteArray(R"({"logID":4294967296})") << F({{"logID", qint64(4294967296LL)}});
}

void tst_LoginRecords::readJson()
{
    checkReadJson(readers());
}

void tst_LoginRecords::farmListIsReplacedOnlyByRows()
{
    // The list goes through sizes 2, 2, 2, 1 and 0: a missing or non-array "rows" leaves it alone,
    // while an array takes its place.
    RecvLogin_c login;
    login.readJson(parseObject(kLogin));
    QCOMPARE(login.rows.size(), 2);
    QCOMPARE(login.rows.at(0).farmID, 1);
    QCOMPARE(login.rows.at(1).farmID, 2);

    login.readJson(parseObject(R"({"nickname":"x"})"));
    QCOMPARE(login.rows.size(), 2);
    login.readJson(parseObject(R"({"rows":"not an array"})"));
    QCOMPARE(login.rows.size(), 2);

    // One farm read over two gives 1, not 3, so old farms do not pile up when the same record is
    // read again.
    login.readJson(parseObject(R"({"rows":[{"farmID":5}]})"));
    QCOMPARE(login.rows.size(), 1);
    QCOMPARE(login.rows.at(0).farmID, 5);

    // An empty array is still an array and clears the list, unlike a missing key.
    login.readJson(parseObject(R"({"rows":[]})"));
    QVERIFY(login.rows.isEmpty());
}

void tst_LoginRecords::farmElementsAreRead()
{
    RecvLogin_c login;
    // The QByteArray comes first because two plain char arrays cannot be joined with +.
    login.readJson(parseObject(QByteArray(R"({"rows":[)") + kFarm + R"(,7]})"));
    QCOMPARE(login.rows.size(), 2);
    FarmLogin_c expected;
    expected.readJson(parseObject(kFarm));
    QCOMPARE(fields(login.rows.at(0)), fields(expected));
    // A non-object element still adds a farm, with every default.
    QCOMPARE(fields(login.rows.at(1)), fields(FarmLogin_c()));
}

void tst_LoginRecords::copyKeepsFarmList()
{
    RecvLogin_c login;
    login.readJson(parseObject(kLogin));
    RecvLogin_c copy(login);
    // Changing the source after the copy shows that they are independent: the copy must still hold
    // "a".
    login.rows[0].IP_U = S("changed");
    QCOMPARE(copy.rows.size(), 2);
    QCOMPARE(copy.rows.at(0).IP_U, S("a"));
    QCOMPARE(copy.sessionId, qint64(9007199254740993LL));
}

void tst_LoginRecords::metaTypeNames_data()
{
    // Qt Test needs the columns before a row can be added.
    addMetaTypeColumns();
    metaTypeRows<FarmLogin_c>("FarmLogin_c");
    metaTypeRow<RecvLogin_c>("RecvLogin_c");
}

void tst_LoginRecords::metaTypeNames()
{
    checkMetaTypeName();
}

void tst_LoginRecords::queuedDeliveryByName()
{
    FarmLogin_c farm;
    farm.readJson(parseObject(kFarm));
    RecvLogin_c login;
    login.readJson(parseObject(kLogin));

    SenderThread sender;
    // The lambda captures both records by value, so it does not depend on these locals.
    sender.run([this, farm, login] {
        // A queued call stores a copy of its argument, which Qt can make only for a registered
        // type. If the call fails, the wait below times out.
        QMetaObject::invokeMethod(this, "takeFarm", Qt::QueuedConnection, Q_ARG(FarmLogin_c, farm));
        QMetaObject::invokeMethod(this, "takeLogin", Qt::QueuedConnection, Q_ARG(RecvLogin_c, login));
    });
    // The wait also runs the event loop, without which the queued call would not reach this
    // object.
    QTRY_COMPARE_WITH_TIMEOUT(m_farm.farmID, 2, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(m_login.rows.size(), 2, 20000);
    QVERIFY(sender.finish());
    QCOMPARE(fields(m_farm), fields(farm));
    QCOMPARE(m_login.nickname, S("张三"));
}

// Gives the test a QCoreApplication, enough for queued calls without a GUI. The moc file is
// included below because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(tst_LoginRecords)
#include "tst_LoginRecords.moc"
