// The project sub-job list read from a reply's bytes gives what reading it through a
// QJsonDocument gives: the same rows, paging values and refusals, for well-formed bodies, edge
// numbers and strings, and bodies Qt's parser and the fast one judge differently.

#include "SubJobTable.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QtTest>

namespace {

// How the controller read a list body before: a JSON object, then its fields.
bool readThroughDocument(SubJobTable &table, const QByteArray &body)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    // fromJson also succeeds on a top-level array, so isObject is what refuses a body like
    // [{"id":1}]. A refusal returns before the table is touched.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    table.parseSubJobList_Offline(doc.object());
    return true;
}

// A table holding one earlier page, so that what a body leaves alone shows too.
void seed(SubJobTable &table)
{
    // No test body gives these fields these values, so a body lacking page, total or targetId
    // shows whether the earlier value was kept or replaced.
    table.listReply_Offline.targetId = QStringLiteral("old");
    table.listReply_Offline.page = 7;
    table.listReply_Offline.total = 99;
    const QByteArray earlier = R"({"rows":[{"id":1,"job_id":2,"camera":"C0","frame_step":3}]})";
    QVERIFY(table.parseSubJobListBody_Offline(earlier));
}

// Flattening a row to strings lets QCOMPARE name the index of the first field that differs. A
// field missing from this list is not compared, so a new row field has to be added here too.
QStringList fieldsOf(const RecvOrderSubJob_c &j)
{
    // localId comes from a process-wide counter; the two tables give different ones.
    return {j.xh, QString::number(j.id), QString::number(j.job_id), QString::number(j.frame_count),
            QString::number(j.frame_from), QString::number(j.frame_to), QString::number(j.frame_step),
            QString::number(j.status), j.status_text, QString::number(j.seconds), j.start_time, j.end_time, j.camera,
            j.maya_layer, j.ip_addr, j.download_state, j.orderNum, j.orderName, QString::number(j.cancelSn),
            QString::number(j.previewSn)};
}

// The rows array closes before "deep" opens and adds no level to it: nested(1024) is the object
// plus 1023 arrays. Depth must be at least 2, since 1 would leave "deep" without a value.
QByteArray nested(int depth)
{
    // The outer object is the first level.
    return R"({"rows":[],"deep":)" + QByteArray(depth - 1, '[') + QByteArray(depth - 1, ']') + "}";
}

} // namespace

// The class is declared in a .cpp file, so the moc output is included at the end; without it the
// Q_OBJECT members would have no definition.
class tst_SubJobListBody : public QObject
{
    Q_OBJECT
private slots:
    // QtTest pairs this slot with sameAsDocument by name and runs that test once for each row
    // added here.
    void sameAsDocument_data();
    void sameAsDocument();
    void keepsLocalIdsAcrossPages();
};

void tst_SubJobListBody::sameAsDocument_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("accepted");

    // Page comes before the rows, total and targetId after them, so the paging values must be
    // picked up on both sides of the array. The two rows carry different fields, which also
    // compares what an absent field becomes.
    const QByteArray page =
        R"({"page":3,"rows":[{"id":5000000001,"job_id":77,"frame_from":61,"frame_to":61,"status":0,"seconds":3725,)"
        R"("start_time":"2024-03-01 10:05:00","end_time":"2024-03-01 10:40:00","camera":"Camera001",)"
        R"("download_state":"未下载","orderNum":"XD1"},{"id":5000000002,"job_id":77,"frame_from":62,"frame_to":64,)"
        R"("frame_step":2,"frame_count":3,"status":4,"status_text":"失败","seconds":0,"maya_layer":"rs_主层",)"
        R"("ip_addr":"10.0.0.8","orderName":"镜头1","xh":"2"}],"total":10000,"targetId":"-1"})";
    QTest::newRow("a page") << page << true;
    QTest::newRow("spaced out") << QByteArray(" \r\n{ \"page\" : 2 ,\t\"rows\" : [ { \"id\" : 9 } ] }\n ") << true;
    QTest::newRow("no rows key") << QByteArray(R"({"page":2,"total":5})") << true;
    // Acceptance depends on the top level being an object, not on the kind of rows.
    QTest::newRow("rows not an array") << QByteArray(R"({"rows":{"id":3},"total":5})") << true;
    // Four elements that are not objects stand before the one that is; the row count and the place
    // of id 4 show how they were treated.
    QTest::newRow("row elements not objects") << QByteArray(R"({"rows":[1,"x",null,[],{"id":4}]})") << true;
    QTest::newRow("empty rows") << QByteArray(R"({"rows":[],"page":1,"total":0})") << true;
    QTest::newRow("extra nested fields")
        << QByteArray(R"({"rows":[{"id":4,"more":{"a":[1,2,{"b":null}]},"flag":true}],"other":[{"x":false}]})") << true;
    // 9007199254740993 is 2^53 + 1, which a double cannot hold: it would round to
    // 9007199254740992. The job_id is the lowest signed 64-bit value.
    QTest::newRow("ids past 2^53") << QByteArray(R"({"rows":[{"id":9007199254740993,"job_id":-9223372036854775808}]})")
                                   << true;
    // The id is 2^64 - 1 and seconds is 2^63, one past the largest signed 64-bit value.
    QTest::newRow("integer past 2^63") << QByteArray(R"({"rows":[{"id":18446744073709551615,"seconds":9223372036854775808}]})")
                                       << true;
    // An exponent does not make a number fractional: 1e3 is 1000 and 1.5E+2 is 150, while 2.5 is
    // not whole and 1e30 is beyond 64 bits.
    QTest::newRow("fractions and exponents")
        << QByteArray(R"({"rows":[{"id":2.5,"job_id":-2.5,"frame_from":1e3,"frame_to":1.5E+2,"seconds":1e30,"frame_count":-1e30}]})")
        << true;
    // 3.5 has a fraction and 1e10 exceeds the int maximum of 2147483647, while 4.0 is whole
    // despite its point.
    QTest::newRow("status whole or not") << QByteArray(R"({"rows":[{"status":3.5},{"status":1e10},{"status":4.0},{"status":-0}]})")
                                         << true;
    // 4294967297 is 2^32 + 1, so cutting it to 32 bits would leave 1.
    QTest::newRow("frame step low bits") << QByteArray(R"({"rows":[{"frame_step":4294967297},{"frame_step":-1}]})") << true;
    QTest::newRow("kinds that do not fit")
        << QByteArray(R"({"rows":[{"id":"12","camera":5,"status":"1","start_time":null,"seconds":true}],"page":"2","total":"9","targetId":4})")
        << true;
    // A QJsonObject holds one value for a key, so the direct reader must settle repeats the same
    // way. The second xh is not text, which tells apart a reader that falls back to the earlier
    // "x".
    QTest::newRow("a key twice") << QByteArray(R"({"rows":[{"id":1,"id":2,"camera":"a","camera":"b","xh":"x","xh":3}],"page":1,"page":4})")
                                 << true;
    // Appending both arrays would give three rows with ids 1, 2 and 3; the reference shows which
    // rows count.
    QTest::newRow("rows twice") << QByteArray(R"({"rows":[{"id":1}],"rows":[{"id":2},{"id":3}]})") << true;
    QTest::newRow("escaped keys and texts")
        << QByteArray(R"({"ro\u0077s":[{"i\u0064":6,"camera":"a\"b\\c\/d\n\u00e9\ud83d\ude00","orderNum":"x\u0000y"}]})") << true;
    // The page is one past the int maximum, the total exactly the largest signed 64-bit value.
    QTest::newRow("page values")
        << QByteArray(R"({"page":2147483648,"total":9223372036854775807,"rows":[]})") << true;
    QTest::newRow("page fraction") << QByteArray(R"({"page":3.5,"total":2.9,"rows":[]})") << true;
    QTest::newRow("total past 2^53") << QByteArray(R"({"page":1,"total":9007199254740993,"rows":[]})") << true;
    QTest::newRow("page negative zero") << QByteArray(R"({"page":-0,"total":-5,"rows":[]})") << true;
    QTest::newRow("page past 2^63") << QByteArray(R"({"page":18446744073709551615,"total":18446744073709551615})") << true;
    // These are true zeros, not numbers too small for a double, so they must not be refused like
    // 1e-400 below.
    QTest::newRow("a zero double") << QByteArray(R"({"rows":[{"id":0.0,"seconds":0e-5}]})") << true;
    // Both are subnormal but not zero, the last step before the underflow rows.
    QTest::newRow("smallest double") << QByteArray(R"({"rows":[{"seconds":5e-324,"id":1e-320}]})") << true;
    QTest::newRow("deep, within Qt's bound") << nested(1024) << true;

    // Judged differently by the two parsers: Qt's judgement holds.
    QTest::newRow("underflow") << QByteArray(R"({"rows":[{"id":1e-400}]})") << false;
    // 2e-324 is under half the smallest double and rounds to zero. It sits in a field no row uses,
    // so the whole body has to be judged, not just the values that are read.
    QTest::newRow("underflow outside the rows") << QByteArray(R"({"rows":[{"id":1}],"x":[2e-324]})") << false;
    QTest::newRow("number ending in a point") << QByteArray(R"({"rows":[{"id":1.}]})") << true;
    QTest::newRow("number starting with a point") << QByteArray(R"({"rows":[{"id":.5}]})") << true;
    QTest::newRow("integer past 64 bits") << QByteArray(R"({"rows":[{"id":123456789012345678901234}]})") << true;
    QTest::newRow("below -2^63") << QByteArray(R"({"rows":[{"id":-9223372036854775809}]})") << true;
    QTest::newRow("lone surrogate") << QByteArray(R"({"rows":[{"camera":"a\ud800b"}]})") << true;
    QTest::newRow("unknown escape") << QByteArray(R"({"rows":[{"camera":"a\qb"}]})") << true;
    // The literal is split after \x01 because a hex escape takes in following hex digits, and b is
    // one.
    QTest::newRow("raw control character") << QByteArray("{\"rows\":[{\"camera\":\"a\x01" "b\"}]}") << true;
    QTest::newRow("byte order mark") << QByteArray("\xef\xbb\xbf{\"rows\":[{\"id\":8}]}") << true;

    // Refused by both.
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("an array") << QByteArray(R"([{"id":1}])") << false;
    QTest::newRow("a number") << QByteArray("5") << false;
    // Half of the page ends inside the rows, after usable fields have already gone by.
    QTest::newRow("cut short") << page.left(page.size() / 2) << false;
    QTest::newRow("garbage after") << QByteArray(R"({"rows":[]} x)") << false;
    QTest::newRow("trailing comma") << QByteArray(R"({"rows":[{"id":1},]})") << false;
    // 1e400 is beyond the range of a double.
    QTest::newRow("too large") << QByteArray(R"({"rows":[{"id":1e400}]})") << false;
    // C0 AF is an overlong form of the slash, which UTF-8 forbids.
    QTest::newRow("not UTF-8") << QByteArray("{\"rows\":[{\"camera\":\"\xc0\xaf\"}]}") << false;
    // One level more than the deepest accepted body above.
    QTest::newRow("too deep") << nested(1025) << false;
}

void tst_SubJobListBody::sameAsDocument()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, accepted);
    SubJobTable reference, fast;
    seed(reference);
    seed(fast);
    QCOMPARE(readThroughDocument(reference, body), accepted);
    QCOMPARE(fast.parseSubJobListBody_Offline(body), accepted);

    // These comparisons run for refused bodies too. The reference is untouched then, so the fast
    // reader may not store anything before the whole body has passed: after {"rows":[]} x the
    // seeded row must still be there.
    QCOMPARE(fast.listReply_Offline.targetId, reference.listReply_Offline.targetId);
    QCOMPARE(fast.listReply_Offline.page, reference.listReply_Offline.page);
    QCOMPARE(fast.listReply_Offline.total, reference.listReply_Offline.total);
    const QList<RecvOrderSubJob_c> want = reference.getSubJobList_Offline(), got = fast.getSubJobList_Offline();
    // The sizes are compared first, as a failed QCOMPARE leaves the test and keeps at(i) within
    // range.
    QCOMPARE(got.size(), want.size());
    for (int i = 0; i < want.size(); ++i)
        QCOMPARE(fieldsOf(got.at(i)), fieldsOf(want.at(i)));
    // The online panel's page is read the same way from its bytes.
    SubJobTable online;
    QCOMPARE(online.parseSubJobListBody_Online(body), accepted);
    // A refused body gives no object to build an online reference from.
    if (!accepted)
        return;
    SubJobTable onlineReference;
    onlineReference.parseSubJobList_Online(QJsonDocument::fromJson(body).object());
    QCOMPARE(online.listReply_Online.page, onlineReference.listReply_Online.page);
    QCOMPARE(online.listReply_Online.total, onlineReference.listReply_Online.total);
    const QList<RecvOrderSubJob_c> wantOnline = onlineReference.getSubJobList_Online(), gotOnline = online.getSubJobList_Online();
    QCOMPARE(gotOnline.size(), wantOnline.size());
    for (int i = 0; i < wantOnline.size(); ++i)
        QCOMPARE(fieldsOf(gotOnline.at(i)), fieldsOf(wantOnline.at(i)));
}

// A row seen on the previous page keeps its local id and its pending cancel.
void tst_SubJobListBody::keepsLocalIdsAcrossPages()
{
    SubJobTable table;
    QVERIFY(table.parseSubJobListBody_Offline(R"({"rows":[{"id":1,"job_id":2},{"id":3,"job_id":2}]})"));
    const QList<RecvOrderSubJob_c> first = table.getSubJobList_Offline();
    // 3 is the row's id, not its position; 41 is the sequence number looked for on the next page.
    table.setSn_CancelSubJob_Offline(3, 41);
    // Row 3 moves from index 1 to index 0, row 1 drops out and row 5 is new, so matching by
    // position would give the wrong local id.
    QVERIFY(table.parseSubJobListBody_Offline(R"({"rows":[{"id":3,"job_id":2},{"id":5,"job_id":2}]})"));
    const QList<RecvOrderSubJob_c> second = table.getSubJobList_Offline();
    QCOMPARE(second.size(), 2);
    QCOMPARE(second.at(0).localId, first.at(1).localId);
    QCOMPARE(second.at(0).cancelSn, 41);
    // The new row may not take over the local id of the row that dropped out, either.
    QVERIFY(second.at(1).localId != first.at(0).localId && second.at(1).localId != first.at(1).localId);
}

QTEST_GUILESS_MAIN(tst_SubJobListBody)
#include "tst_SubJobListBody.moc"
