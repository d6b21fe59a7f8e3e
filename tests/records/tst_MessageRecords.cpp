/*
 * Checks how message center rows and pages, operation replies and announcements are filled from
 * JSON, and that a list of messages survives a queued call. The readers differ in the JSON types
 * they accept: some fields called status want a number and others a string, and the announcement
 * reader turns strings of digits into integers. The table rows pin this down by reading a record,
 * at times after an earlier one, and listing the fields that change. Registration happens once in
 * initTestCase(), after a check that the list name is still unknown, and the later queued call
 * depends on it.
 */
#include "RecordCheck.h"

#include <QThread>

class tst_MessageRecords : public QObject
{
    Q_OBJECT

public slots:
    // The parameter type has to match the one in Q_ARG, apart from const and the reference, which
    // Qt drops when it compares signatures.
    void takeRows(const QList<MsgCenterRow_c> &rows) { m_rows = rows; }

private slots:
    void initTestCase();
    void defaults_data();
    void defaults();
    void readJson_data();
    void readJson();
    void pageRowsInOrder();
    void metaTypeNames_data();
    void metaTypeNames();
    void queuedDeliveryByName();

private:
    // Empty until takeRows() runs, which is what the wait for size 1 relies on.
    QList<MsgCenterRow_c> m_rows;
};

namespace {

// A record name used in readJson_data() needs an entry here to find its reader.
QMap<QString, RecordReader> readers()
{
    return {
        {S("MsgCenterRow_c"), readerOf<MsgCenterRow_c>()},
        {S("MsgCenterPage_c"), readerOf<MsgCenterPage_c>()},
        {S("MsgDel_c"), readerOf<MsgDel_c>()},
        {S("AnnouncementMsg_c"), readerOf<AnnouncementMsg_c>()},
    };
}

// TX_TYPE is a string while ID and STATUS are numbers. The reader takes them in just these forms.
const char kMessage[] = R"({"MESSAGE_CONTENT":"您的订单已完成","TX_TYPE":"1","ID":501,"STATUS":0,
  "TX_TIME":"2016-03-01 10:00:00"})";

// adminId, grade, status and type are digits inside strings, but noticeId is a plain number.
const char kNotice[] = R"({"noticeId":12,"CONTENT":"春节期间服务调整","NOTICE_URL":"http://example.com/n/12",
  "adminId":"3","createTime":"2016-01-20 09:00:00","beginTime":"2016-01-21 00:00:00",
  "endTime":"2016-02-15 00:00:00","grade":"2","status":"1","type":"4"})";

} // namespace

void tst_MessageRecords::initTestCase()
{
    // Nothing has used the types yet, so their names are known only through the registration.
    QCOMPARE(QMetaType::type("QList<MsgCenterRow_c>"), int(QMetaType::UnknownType));
    // Has to stay between the two lookups: moved up, the first check would fail, and left out, the
    // second.
    registerMessageRecordMetaTypes();
    QVERIFY(QMetaType::type("QList<MsgCenterRow_c>") != QMetaType::UnknownType);
}

void tst_MessageRecords::defaults_data()
{
    // The rows store the fields of a freshly built record, so defaults() can compare them without
    // knowing the type.
    QTest::addColumn<Fields>("got");
    QTest::addColumn<Fields>("nonZero");
    QTest::newRow("MsgCenterRow_c: no message until a row names one") << fields(MsgCenterRow_c()) << F({{"ID", -1}});
    QTest::newRow("MsgCenterPage_c") << fields(MsgCenterPage_c()) << Fields();
    QTest::newRow("MsgDel_c") << fields(MsgDel_c()) << Fields();
    QTest::newRow("AnnouncementMsg_c: no announcement until a row names one") << fields(AnnouncementMsg_c()) << F({{"noticeId", -1}});
}

void tst_MessageRecords::defaults()
{
    QFETCH(Fields, got);
    QFETCH(Fields, nonZero);
    CHECK_DEFAULTS(got, nonZero, QStringList());
}

void tst_MessageRecords::readJson_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<Fields>("changed");

    const QString row = S("MsgCenterRow_c");
    QTest::newRow("message: every key")
        << row << QByteArray() << QByteArray(kMessage)
        << F({{"MESSAGE_CONTENT", S("您的订单已完成")}, {"TX_TYPE", S("1")}, {"ID", 501}, {"STATUS", 0},
              {"TX_TIME", S("2016-03-01 10:00:00")}});
    // Kept whole: cutting the id to 32 bits would delete or mark some other message.
    QTest::newRow("message: id of 2^31 and more is kept")
        << row << QByteArray() << QByteArray(R"({"ID":2147483648})") << F({{"ID", qint64(2147483648LL)}});
    // A detour through double would give 9007199254740992, the id of a different message.
    QTest::newRow("message: id beyond 2^53 stays exact")
        << row << QByteArray() << QByteArray(R"({"ID":9007199254740993})") << F({{"ID", qint64(9007199254740993LL)}});
    // Starting from kMessage tells a kept value from a reset one: a reset would turn ID 501 into
    // -1 and empty the texts.
    QTest::newRow("message: wrong types keep earlier values")
        << row << QByteArray(kMessage)
        << QByteArray(R"({"MESSAGE_CONTENT":1,"TX_TYPE":1,"ID":"501","STATUS":"0","TX_TIME":null})") << Fields();

    const QString page = S("MsgCenterPage_c");
    // total comes from its own key and is not counted from the rows, here 41 against 3. Status 0
    // is the default and so is not listed.
    QTest::newRow("page: every key")
        << page << QByteArray() << QByteArray(QByteArray(R"({"page":2,"total":41,"status":0,"rows":[)") + kMessage + "," + kMessage + "," + kMessage + "]}")
        << F({{"page", 2}, {"total", 41}, {"rows", 3}});
    // total is 0 both in the reply and by default, so page and status are the changes to expect.
    QTest::newRow("page: without rows has none")
        << page << QByteArray() << QByteArray(R"({"page":1,"total":0,"status":1})")
        << F({{"page", 1}, {"status", 1}});
    QTest::newRow("page: status as a string is not taken")
        << page << QByteArray() << QByteArray(R"({"status":"1","page":"1","total":null,"rows":{}})") << Fields();

    const QString del = S("MsgDel_c");
    // This status is text, unlike the numeric one of MsgCenterPage_c.
    QTest::newRow("operation: both keys") << del << QByteArray() << QByteArray(R"({"detail":"删除成功","status":"0"})")
                                          << F({{"detail", S("删除成功")}, {"status", S("0")}});
    // An empty status therefore means that none was read, which stays distinct from the text "0".
    QTest::newRow("operation: status as a number stays empty")
        << del << QByteArray() << QByteArray(R"({"status":0,"detail":0})") << Fields();

    const QString notice = S("AnnouncementMsg_c");
    QTest::newRow("announcement: every key")
        << notice << QByteArray() << QByteArray(kNotice)
        << F({{"noticeId", 12}, {"CONTENT", S("春节期间服务调整")}, {"NOTICE_URL", S("http://example.com/n/12")},
              {"adminId", 3}, {"createTime", S("2016-01-20 09:00:00")},
              {"beginTime", S("2016-01-21 00:00:00")}, {"endTime", S("2016-02-15 00:00:00")},
              {"grade", 2}, {"status", 1}, {"type", 4}});
    // The digits are converted, so the field holds the integer 3.
    QTest::newRow("announcement: grade as the string 3")
        << notice << QByteArray() << QByteArray(R"({"grade":"3"})") << F({{"grade", 3}});
    // The reverse of the row above: a plain number is the wrong type for these four fields, and
    // they stay 0.
    QTest::newRow("announcement: grade as the number 3 is not taken")
        << notice << QByteArray() << QByteArray(R"({"grade":3,"status":1,"type":2,"adminId":5})") << Fields();
    // A string is the right type, so unreadable text overwrites the earlier 2, 1, 4 and 3 with 0
    // instead of keeping them. "1.5" does not become 1 either.
    QTest::newRow("announcement: text that is no integer gives 0")
        << notice << QByteArray(kNotice) << QByteArray(R"({"grade":"x","status":"1.5","type":"","adminId":"a1"})")
        << F({{"grade", 0}, {"status", 0}, {"type", 0}, {"adminId", 0}});
    // The text is parsed as a 64-bit integer, so 2^53 + 1 arrives without rounding.
    QTest::newRow("announcement: admin id beyond 32 bits is kept")
        << notice << QByteArray() << QByteArray(R"({"adminId":"9007199254740993"})")
        << F({{"adminId", qint64(9007199254740993LL)}});
    // noticeId is a number in the reply, so the string "12" is refused even though adminId would
    // take that form.
    QTest::newRow("announcement: wrong types keep earlier values")
        << notice << QByteArray(kNotice)
        << QByteArray(R"({"noticeId":"12","CONTENT":1,"NOTICE_URL":null,"createTime":[],"beginTime":{},"endTime":0})")
        << Fields();
}

void tst_MessageRecords::readJson()
{
    checkReadJson(readers());
}

void tst_MessageRecords::pageRowsInOrder()
{
    MsgCenterPage_c page;
    page.readJson(parseObject(R"({"rows":[{"ID":1,"MESSAGE_CONTENT":"一"},"not an object",{"ID":3}]})"));
    // An element that is no object names no message: it is left out, never kept as one.
    QCOMPARE(page.rows.size(), 2);
    // The order of the reply is kept, but positions can shift: index 1 holds the third element
    // because the string before it was dropped.
    QCOMPARE(page.rows.at(0).ID, qint64(1));
    QCOMPARE(page.rows.at(0).MESSAGE_CONTENT, S("一"));
    QCOMPARE(page.rows.at(1).ID, qint64(3));
}

void tst_MessageRecords::metaTypeNames_data()
{
    // The columns have to exist before the first row is added.
    addMetaTypeColumns();
    metaTypeRows<MsgCenterRow_c>("MsgCenterRow_c");
    metaTypeRow<MsgCenterPage_c>("MsgCenterPage_c");
    metaTypeRow<MsgDel_c>("MsgDel_c");
    metaTypeRows<AnnouncementMsg_c>("AnnouncementMsg_c");
}

void tst_MessageRecords::metaTypeNames()
{
    checkMetaTypeName();
}

void tst_MessageRecords::queuedDeliveryByName()
{
    MsgCenterPage_c page;
    page.readJson(parseObject(QByteArray(R"({"rows":[)") + kMessage + "]}"));
    const QList<MsgCenterRow_c> rows = page.rows;

    SenderThread sender;
    // rows is captured by value, so the lambda has its own list. Only the pointer to this object
    // is shared.
    sender.run([this, rows] {
        // The slot is looked up by name at run time, so a wrong name or type would compile and
        // show up as a timeout below.
        QMetaObject::invokeMethod(this, "takeRows", Qt::QueuedConnection, Q_ARG(QList<MsgCenterRow_c>, rows));
    });
    // Processes events while waiting, which is what lets takeRows() run.
    QTRY_COMPARE_WITH_TIMEOUT(m_rows.size(), 1, 20000);
    QVERIFY(sender.finish());
    // The size alone would also match a list holding a blank message, so the fields are compared
    // too.
    QCOMPARE(fields(m_rows.at(0)), fields(rows.at(0)));
}

// QCoreApplication is enough here, as the queued call needs an event loop but no window system.
QTEST_GUILESS_MAIN(tst_MessageRecords)
#include "tst_MessageRecords.moc"
