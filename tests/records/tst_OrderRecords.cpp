/*
 * Checks how orders, their detail replies, sub-jobs, queue rows and cancel reasons are filled from
 * JSON, copied, and delivered through queued calls. Numeric fields follow different rules, and the
 * table rows fix which one applies: rounding, truncating, clamping, keeping the low 32 bits, or
 * giving up on a fraction. They read a record, optionally after an earlier one, and list the
 * fields that should differ. The program's own fields, such as commitSn, are not read from JSON
 * but must survive copying and delivery. initTestCase() registers the types the queued calls at
 * the end depend on.
 */
#include "RecordCheck.h"

#include <QThread>

// Qt Test calls initTestCase() first and then the other private slots, and uses a slot ending in
// _data to supply the rows for the one named without it.
class tst_OrderRecords : public QObject
{
    Q_OBJECT

public slots:
    // Targets of queued calls made by name: they only work when the types are registered.
    void takeOrders(const QList<OrderMsg_c> &orders) { m_orders = orders; }
    // Runs in the thread this object lives in, because the call is queued, so m_subJob is written
    // and read in the same thread.
    void takeSubJob(const RecvOrderSubJob_c &job) { m_subJob = job; }

private slots:
    void initTestCase();
    void defaults_data();
    void defaults();
    void readJson_data();
    void readJson();
    void detailRowsAppend();
    void detailRowElementsAreRead();
    void listRowCopyKeepsEverything();
    void metaTypeNames_data();
    void metaTypeNames();
    void queuedDeliveryByName();

private:
    QList<OrderMsg_c> m_orders;
    // Its id starts at -1, so the wait for a real id cannot end early.
    RecvOrderSubJob_c m_subJob;
};

namespace {

// OrderListRow_c has no entry: it is not read from JSON itself, but its order member is.
QMap<QString, RecordReader> readers()
{
    return {
        {S("OrderMsg_c"), readerOf<OrderMsg_c>()},
        {S("OrderInfo_c"), readerOf<OrderInfo_c>()},
        {S("OrderDetailRow_c"), readerOf<OrderDetailRow_c>()},
        {S("RecvOrderSubJob_c"), readerOf<RecvOrderSubJob_c>()},
        {S("RendingOrderMsg_c"), readerOf<RendingOrderMsg_c>()},
        {S("CancelReason_c"), readerOf<CancelReason_c>()},
    };
}

// The partial counts add up to the total, 60 + 2 + 30 + 5 + 3 = 100. The online and offline values
// run from 1 to 8 without repeats, so two swapped fields would show. DIFF_RENDER is 0 because its
// default is 1.
const char kFullOrder[] = R"({
  "xh": 7, "SOFTWARE": "3ds Max 2014", "TRANS_ID": "T20160301001", "NAME": "客厅效果图",
  "TOTAL_FRAME": 100, "SUCCESS_FRAME": 60, "FAILURE_FRAME": 2, "UNTREATED_FRAME": 30,
  "RENDERING_FRAME": 5, "CANCEL_FRAME": 3, "DOWNLOADED_TASK_SIZE": 4096,
  "RENDER_STATUS_TEXT": "渲染中", "CREATE_TIME": "2016-03-01 10:00:00", "YW_STATUS": 2,
  "ERROR_MSG": "无", "FINISH_TIME": "2016-03-02 11:00:00", "NATURE_MONEY": 12.75,
  "nickname": "张三", "NICKNAME": "ZHANGSAN", "DIFF_RENDER": 0, "USER_ID": 10001,
  "FEE_USER_ID": 10002, "PROJECT_SEQ_ID": "P-88", "BATCH": "第一批",
  "onlineStage": 1, "onlineStatus": 2, "onlineResult": 3, "onlineSubtype": 4,
  "offlineStage": 5, "offlineStatus": 6, "offlineResult": 7, "offlineSubtype": 8,
  "farmID": 2, "remainDays": 15
})";

// Must be kept in step with kFullOrder. id, commitSn and detailSn are absent because the reply
// does not carry them, so they are expected to keep their defaults. 12.75 is exact in binary, so
// the money can be compared without rounding trouble.
Fields fullOrderFields()
{
    return F({{"xh", 7}, {"SOFTWARE", S("3ds Max 2014")}, {"TRANS_ID", S("T20160301001")},
              {"NAME", S("客厅效果图")}, {"TOTAL_FRAME", 100}, {"SUCCESS_FRAME", 60},
              {"FAILURE_FRAME", 2}, {"UNTREATED_FRAME", 30}, {"RENDERING_FRAME", 5},
              {"CANCEL_FRAME", 3}, {"DOWNLOADED_TASK_SIZE", 4096},
              {"RENDER_STATUS_TEXT", S("渲染中")}, {"CREATE_TIME", S("2016-03-01 10:00:00")},
              {"YW_STATUS", 2}, {"ERROR_MSG", S("无")}, {"FINISH_TIME", S("2016-03-02 11:00:00")},
              {"NATURE_MONEY", 12.75}, {"nickname", S("张三")}, {"NICKNAME", S("ZHANGSAN")},
              {"DIFF_RENDER", 0}, {"USER_ID", 10001}, {"FEE_USER_ID", 10002},
              {"PROJECT_SEQ_ID", S("P-88")}, {"BATCH", S("第一批")}, {"onlineStage", 1},
              {"onlineStatus", 2}, {"onlineResult", 3}, {"onlineSubtype", 4}, {"offlineStage", 5},
              {"offlineStatus", 6}, {"offlineResult", 7}, {"offlineSubtype", 8}, {"farmID", 2},
              {"remainDays", 15}});
}

// Every key of the order row with a JSON type the reader does not take.
const char kWrongTypedOrder[] = R"({
  "xh": "7", "SOFTWARE": 1, "TRANS_ID": 2, "NAME": null, "TOTAL_FRAME": "100",
  "SUCCESS_FRAME": true, "FAILURE_FRAME": [], "UNTREATED_FRAME": {}, "RENDERING_FRAME": "5",
  "CANCEL_FRAME": null, "DOWNLOADED_TASK_SIZE": "4096", "RENDER_STATUS_TEXT": 3,
  "CREATE_TIME": 20160301, "YW_STATUS": "2", "ERROR_MSG": false, "FINISH_TIME": [],
  "NATURE_MONEY": "12.75", "nickname": 1, "NICKNAME": {}, "DIFF_RENDER": true,
  "USER_ID": "10001", "FEE_USER_ID": null, "PROJECT_SEQ_ID": 88, "BATCH": 1,
  "onlineStage": "1", "onlineStatus": "2", "onlineResult": "3", "onlineSubtype": "4",
  "offlineStage": "5", "offlineStatus": "6", "offlineResult": "7", "offlineSubtype": "8",
  "farmID": "2", "remainDays": "15"
})";

} // namespace

void tst_OrderRecords::initTestCase()
{
    // Nothing has used the types yet, so their names are known only through the registration.
    QCOMPARE(QMetaType::type("OrderMsg_c"), int(QMetaType::UnknownType));
    // The list name is checked as well, since Qt registers it separately from the element type.
    QCOMPARE(QMetaType::type("QList<RecvOrderSubJob_c>"), int(QMetaType::UnknownType));
    // The lookups before and after this call show that it is what makes the names known.
    registerOrderRecordMetaTypes();
    QVERIFY(QMetaType::type("OrderMsg_c") != QMetaType::UnknownType);
    QVERIFY(QMetaType::type("QList<RecvOrderSubJob_c>") != QMetaType::UnknownType);
    registerOrderRecordMetaTypes();  // a second call is harmless
}

void tst_OrderRecords::defaults_data()
{
    // "nonZero" lists the defaults that are not zero or empty.
    QTest::addColumn<Fields>("got");
    QTest::addColumn<Fields>("nonZero");

    // No user until a row names one: a user id 0 would be somebody's.
    const Fields order = F({{"xh", -1}, {"CREATE_TIME", S("2015-02-13 11:20:30")}, {"YW_STATUS", -1},
                            {"DIFF_RENDER", 1}, {"USER_ID", -1}, {"FEE_USER_ID", -1}, {"farmID", -1},
                            {"remainDays", -1}, {"id", -1}, {"commitSn", -1}, {"detailSn", -1}});
    QTest::newRow("OrderMsg_c") << fields(OrderMsg_c()) << order;
    // The order is compared as a nested set of fields and must equal a plain default OrderMsg_c.
    // isChecked is false and so is not listed.
    QTest::newRow("OrderListRow_c: unchecked, default order")
        << fields(OrderListRow_c()) << F({{"order", fields(OrderMsg_c())}});
    QTest::newRow("OrderInfo_c: no rows") << fields(OrderInfo_c()) << Fields();
    QTest::newRow("OrderDetailRow_c: a 3ds Max task") << fields(OrderDetailRow_c()) << F({{"SOFTWARE", S("max")}, {"RENDER_TYPE_INFO", -1}});
    // xh is missing here because in a sub-job it is text and starts empty, while in OrderMsg_c it
    // is a number starting at -1.
    QTest::newRow("RecvOrderSubJob_c")
        << fields(RecvOrderSubJob_c())
        << F({{"id", -1}, {"job_id", -1}, {"localId", -1}, {"cancelSn", -1}, {"previewSn", -1}});
    QTest::newRow("RendingOrderMsg_c") << fields(RendingOrderMsg_c()) << F({{"id", -1}});
    QTest::newRow("CancelReason_c: no reason until a row names one") << fields(CancelReason_c()) << F({{"id", -1}});
}

void tst_OrderRecords::defaults()
{
    QFETCH(Fields, got);
    QFETCH(Fields, nonZero);
    CHECK_DEFAULTS(got, nonZero, QStringList());
}

void tst_OrderRecords::readJson_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QByteArray>("before");  // read first, when given
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<Fields>("changed");     // fields that differ from the record after `before`

    const QString order = S("OrderMsg_c");
    QTest::newRow("order: every key") << order << QByteArray() << QByteArray(kFullOrder) << fullOrderFields();
    // Absent keys leave the defaults alone, so a new order keeps -1 for its unset ids.
    QTest::newRow("order: empty object keeps defaults") << order << QByteArray() << QByteArray("{}") << Fields();
    // Refused values must not be written as 0 either, or xh and the user ids would lose their -1.
    QTest::newRow("order: wrong types keep defaults")
        << order << QByteArray() << QByteArray(kWrongTypedOrder) << Fields();
    // Covers the fields whose default is already 0: a reader that reset TOTAL_FRAME on a bad type
    // would pass the row above, but here it would lose the 100.
    QTest::newRow("order: wrong types keep earlier values")
        << order << QByteArray(kFullOrder) << QByteArray(kWrongTypedOrder) << Fields();
    QTest::newRow("order: missing keys keep earlier values")
        << order << QByteArray(kFullOrder) << QByteArray(R"({"NAME":"新名字"})") << F({{"NAME", S("新名字")}});
    // The two spellings are separate keys with separate fields. This row and the next show that
    // neither fills in for the other.
    QTest::newRow("order: NICKNAME only") << order << QByteArray() << QByteArray(R"({"NICKNAME":"李四"})")
                                          << F({{"NICKNAME", S("李四")}});
    QTest::newRow("order: nickname only") << order << QByteArray() << QByteArray(R"({"nickname":"李四"})")
                                          << F({{"nickname", S("李四")}});
    // Frame counts and xh are rounded with halves going up, so 2.5 gives 3 and 3.5 gives 4, while
    // DIFF_RENDER is truncated from 2.9 to 2. A user id of 7.9 becomes -1, since 7 or 8 could
    // belong to a real user.
    QTest::newRow("order: rounded vs truncated")
        << order << QByteArray()
        << QByteArray(R"({"TOTAL_FRAME":2.9,"SUCCESS_FRAME":2.5,"FAILURE_FRAME":2.4,"DIFF_RENDER":2.9,"USER_ID":7.9,"FEE_USER_ID":-7.9,"xh":3.5})")
        << F({{"TOTAL_FRAME", 3}, {"SUCCESS_FRAME", 3}, {"FAILURE_FRAME", 2}, {"DIFF_RENDER", 2},
              {"USER_ID", -1}, {"FEE_USER_ID", -1}, {"xh", 4}});   // user ids with a fraction name nobody
    // 9223372036854775807 is the largest qint64. As a double it would round up to 2^63, which no
    // longer fits.
    QTest::newRow("order: ids beyond 2^53 stay exact")
        << order << QByteArray()
        << QByteArray(R"({"USER_ID":9007199254740993,"FEE_USER_ID":9223372036854775807,"xh":9007199254740993})")
        << F({{"USER_ID", qint64(9007199254740993LL)}, {"FEE_USER_ID", qint64(9223372036854775807LL)},
              {"xh", qint64(9007199254740993LL)}});
    // Clamping stops at the nearest limit, whereas wrapping would turn 3000000000 into
    // -1294967296. The lowest int is written as a subtraction because 2147483648 by itself does
    // not fit an int.
    QTest::newRow("order: 32-bit field past its range is clamped")
        << order << QByteArray() << QByteArray(R"({"TOTAL_FRAME":3000000000,"CANCEL_FRAME":-3000000000})")
        << F({{"TOTAL_FRAME", 2147483647}, {"CANCEL_FRAME", int(-2147483647 - 1)}});
    // A whole number in the JSON is accepted for a floating-point field.
    QTest::newRow("order: money as whole number") << order << QByteArray() << QByteArray(R"({"NATURE_MONEY":12})")
                                                  << F({{"NATURE_MONEY", 12.0}});
    // The values 5, 50, 3 and 4 all differ from the defaults, so a reader that took one of these
    // keys would be noticed.
    QTest::newRow("order: model's own fields are not read")
        << order << QByteArray() << QByteArray(R"({"id":5,"uploadProgress":50,"commitSn":3,"detailSn":4})")
        << Fields();

    const QString detail = S("OrderDetailRow_c");
    // WIDTH and HEIGHT arrive as numbers but are stored as text, so 1920 becomes "1920".
    QTest::newRow("detail row: every key")
        << detail << QByteArray()
        << QByteArray(R"({"SOFTWARE":"Maya 2015","INPUT_PATH":"D:/场景/客厅.mb","FRAMES":"1-100","WIDTH":1920,"HEIGHT":1080,"CAMERS":"cam1","MUL_FLAG":1,"RENDER_MODE":2,"MAYA_LAYERS":"layer1","RENDER_TYPE_INFO":3})")
        << F({{"SOFTWARE", S("Maya 2015")}, {"INPUT_PATH", S("D:/场景/客厅.mb")}, {"FRAMES", S("1-100")},
              {"WIDTH", S("1920")}, {"HEIGHT", S("1080")}, {"CAMERS", S("cam1")}, {"MUL_FLAG", 1},
              {"RENDER_MODE", 2}, {"MAYA_LAYERS", S("layer1")}, {"RENDER_TYPE_INFO", 3}});
    // Unlike the frame counts, a size is not rounded. A size of 0 becomes the text "0", not an
    // empty string.
    QTest::newRow("detail row: size with a fraction keeps its text")
        << detail << QByteArray() << QByteArray(R"({"WIDTH":1920.5,"HEIGHT":0})")
        << F({{"WIDTH", S("1920.5")}, {"HEIGHT", S("0")}});
    // Although the fields hold text, the reader accepts just numbers for the sizes. FRAMES is the
    // other way round and refuses the number 1.
    QTest::newRow("detail row: sizes as strings are not taken")
        << detail << QByteArray() << QByteArray(R"({"WIDTH":"1920","HEIGHT":"1080","FRAMES":1,"MUL_FLAG":"1"})")
        << Fields();

    const QString info = S("OrderInfo_c");
    // Rows are compared by their count, so two empty objects are enough here. Their content is
    // checked in detailRowElementsAreRead().
    QTest::newRow("detail reply: every key")
        << info << QByteArray()
        << QByteArray(R"({"detail":"成功","status":"0","TOTAL_FRAME":10,"SUCCESS_FRAME":4,"FAILURE_FRAME":1,"UNTREATED_FRAME":2,"RENDERING_FRAME":2,"CANCEL_FRAME":1,"rows":[{},{}]})")
        << F({{"detail", S("成功")}, {"status", S("0")}, {"TOTAL_FRAME", 10}, {"SUCCESS_FRAME", 4},
              {"FAILURE_FRAME", 1}, {"UNTREATED_FRAME", 2}, {"RENDERING_FRAME", 2}, {"CANCEL_FRAME", 1},
              {"rows", 2}});
    // The empty status shows that the number 0 was not turned into "0".
    QTest::newRow("detail reply: status as a number is not taken")
        << info << QByteArray() << QByteArray(R"({"status":0,"detail":1,"rows":{}})") << Fields();
    // Four elements give four rows, so positions match the reply. MsgCenterPage_c differs here and
    // drops elements that are not objects.
    QTest::newRow("detail reply: a non-object element is an empty row")
        << info << QByteArray() << QByteArray(R"({"rows":[1,"x",null,{}]})") << F({{"rows", 4}});

    const QString subJob = S("RecvOrderSubJob_c");
    // xh is a string here, while id and job_id are numbers.
    QTest::newRow("sub-job: every key")
        << subJob << QByteArray()
        << QByteArray(R"({"xh":"3","id":501,"job_id":77,"frame_count":10,"frame_from":1,"frame_to":10,"frame_step":1,"status":2,"status_text":"完成","seconds":360,"start_time":"2016-03-01 10:00:00","end_time":"2016-03-01 10:06:00","camera":"cam1","maya_layer":"masterLayer","ip_addr":"10.0.0.8","download_state":"已下载","orderNum":"T1","orderName":"订单一"})")
        << F({{"xh", S("3")}, {"id", 501}, {"job_id", 77}, {"frame_count", 10}, {"frame_from", 1},
              {"frame_to", 10}, {"frame_step", 1}, {"status", 2}, {"status_text", S("完成")},
              {"seconds", 360}, {"start_time", S("2016-03-01 10:00:00")},
              {"end_time", S("2016-03-01 10:06:00")}, {"camera", S("cam1")},
              {"maya_layer", S("masterLayer")}, {"ip_addr", S("10.0.0.8")},
              {"download_state", S("已下载")}, {"orderNum", S("T1")}, {"orderName", S("订单一")}});
    // The opposite of OrderMsg_c, whose xh is a number and refuses the string "7".
    QTest::newRow("sub-job: xh as a number is not taken")
        << subJob << QByteArray() << QByteArray(R"({"xh":3})") << Fields();
    // The earlier 4 is overwritten: a fraction has the right JSON type but no usable value, so the
    // result is 0 and not 2, 3 or 4.
    QTest::newRow("sub-job: status 2.5 is not whole and gives 0")
        << subJob << QByteArray(R"({"status":4})") << QByteArray(R"({"status":2.5})") << F({{"status", 0}});
    // Here the JSON type itself is wrong, so the field is left untouched at 4.
    QTest::newRow("sub-job: status as a string keeps the earlier status")
        << subJob << QByteArray(R"({"status":4})") << QByteArray(R"({"status":"2"})") << Fields();
    // 4294967298 is 2^32 + 2, which leaves 2. The frame totals of an order would be clamped to
    // 2147483647 instead.
    QTest::newRow("sub-job: frame step keeps its low 32 bits")
        << subJob << QByteArray() << QByteArray(R"({"frame_step":4294967298})") << F({{"frame_step", 2}});
    // frame_step rounds to 3, while status in the same record turns 2.5 into 0.
    QTest::newRow("sub-job: frame step rounded")
        << subJob << QByteArray() << QByteArray(R"({"frame_step":2.5})") << F({{"frame_step", 3}});
    // 4611686018427387905 is 2^62 + 1, which a double cannot hold, so the last digit shows whether
    // the value stayed an integer all the way.
    QTest::newRow("sub-job: ids beyond 2^53 stay exact")
        << subJob << QByteArray() << QByteArray(R"({"id":9007199254740993,"job_id":4611686018427387905})")
        << F({{"id", qint64(9007199254740993LL)}, {"job_id", qint64(4611686018427387905LL)}});
    // The three fields stay at -1 even if a reply happens to use the same key names.
    QTest::newRow("sub-job: model's own fields are not read")
        << subJob << QByteArray() << QByteArray(R"({"localId":5,"cancelSn":1,"previewSn":2})") << Fields();

    const QString queue = S("RendingOrderMsg_c");
    QTest::newRow("queue row: every key")
        << queue << QByteArray()
        << QByteArray(R"({"id":42,"trans_id":"T42","name":"卧室","create_time":"2016-03-01 09:00:00","create_pople":"王五"})")
        << F({{"id", 42}, {"trans_id", S("T42")}, {"name", S("卧室")},
              {"create_time", S("2016-03-01 09:00:00")}, {"create_pople", S("王五")}});
    // Kept whole: cutting the id to 32 bits would move some other order.
    QTest::newRow("queue row: id of 2^31 and more is kept")
        << queue << QByteArray() << QByteArray(R"({"id":2147483648})") << F({{"id", qint64(2147483648LL)}});
    // The id stays -1 and the texts stay empty, so the string "42" is not taken for order 42.
    QTest::newRow("queue row: wrong types")
        << queue << QByteArray() << QByteArray(R"({"id":"42","trans_id":42,"name":null,"create_time":[],"create_pople":{}})")
        << Fields();

    const QString reason = S("CancelReason_c");
    QTest::newRow("cancel reason: every key")
        << reason << QByteArray() << QByteArray(R"({"id":3,"reason":"参数设置错误"})")
        << F({{"id", 3}, {"reason", S("参数设置错误")}});
    QTest::newRow("cancel reason: wrong types")
        << reason << QByteArray() << QByteArray(R"({"id":"3","reason":3})") << Fields();
    // Neither 2 nor 3 may come out, as either could be another reason's id. It ends up at -1, as
    // the user ids of an order do.
    QTest::newRow("cancel reason: an id with a fraction names none")
        << reason << QByteArray() << QByteArray(R"({"id":2.5})") << F({{"id", -1}});
}

void tst_OrderRecords::readJson()
{
    checkReadJson(readers());
}

void tst_OrderRecords::detailRowsAppend()
{
    // Reading into the same record adds rows to those already there, 2 + 1 = 3, in the order they
    // came. Code that reuses a record for a fresh reply has to clear rows first, unlike
    // RecvLogin_c, where a new array replaces the old one.
    OrderInfo_c info;
    info.readJson(parseObject(R"({"rows":[{"SOFTWARE":"A"},{"SOFTWARE":"B"}]})"));
    info.readJson(parseObject(R"({"rows":[{"SOFTWARE":"C"}]})"));
    // Without the key nothing is added and nothing is removed.
    info.readJson(parseObject(R"({"detail":"no rows key"})"));
    QCOMPARE(info.rows.size(), 3);
    QCOMPARE(info.rows.at(0).SOFTWARE, S("A"));
    QCOMPARE(info.rows.at(1).SOFTWARE, S("B"));
    QCOMPARE(info.rows.at(2).SOFTWARE, S("C"));
}

void tst_OrderRecords::detailRowElementsAreRead()
{
    OrderInfo_c info;
    info.readJson(parseObject(R"({"rows":[{"WIDTH":800,"RENDER_TYPE_INFO":2,"MAYA_LAYERS":"层1"},7]})"));
    QCOMPARE(info.rows.size(), 2);
    // Built by hand and not from JSON, so the expected values do not depend on the reader under
    // test. SOFTWARE is left at its default "max", because the first element does not name one.
    OrderDetailRow_c first;
    first.WIDTH = S("800");
    first.RENDER_TYPE_INFO = 2;
    first.MAYA_LAYERS = S("层1");
    CHECK_FIELDS(fields(info.rows.at(0)), fields(first), Fields(), QStringList());
    // The element 7 still produces a row, and its fields must all be defaults.
    CHECK_FIELDS(fields(info.rows.at(1)), fields(OrderDetailRow_c()), Fields(), QStringList());
}

void tst_OrderRecords::listRowCopyKeepsEverything()
{
    OrderListRow_c row;
    QVERIFY(!row.isChecked);
    row.order.readJson(parseObject(kFullOrder));
    // These four are not read from JSON, so they are set by hand. The values differ from the
    // defaults and from each other, which exposes a field that is lost or swapped in the copy.
    row.order.id = 11;
    row.order.uploadProgress = 55;
    row.order.commitSn = 300;
    row.order.detailSn = 301;
    row.isChecked = true;

    // The copy constructor and the assignment operator are separate functions, so both are tried.
    const OrderListRow_c copy(row);
    QCOMPARE(fields(copy), fields(row));
    OrderListRow_c assigned;
    assigned = row;
    QCOMPARE(fields(assigned), fields(row));
    // Compared with the literal values as well, so the check does not rest on fields() alone.
    QCOMPARE(copy.order.commitSn, 300);
    QCOMPARE(copy.order.NAME, S("客厅效果图"));
}

void tst_OrderRecords::metaTypeNames_data()
{
    // Creates the columns that the rows below fill.
    addMetaTypeColumns();
    metaTypeRows<OrderMsg_c>("OrderMsg_c");
    metaTypeRow<OrderListRow_c>("OrderListRow_c");
    metaTypeRow<OrderInfo_c>("OrderInfo_c");
    metaTypeRows<OrderDetailRow_c>("OrderDetailRow_c");
    metaTypeRows<RecvOrderSubJob_c>("RecvOrderSubJob_c");
    metaTypeRows<RendingOrderMsg_c>("RendingOrderMsg_c");
    metaTypeRows<CancelReason_c>("CancelReason_c");
}

void tst_OrderRecords::metaTypeNames()
{
    checkMetaTypeName();
}

void tst_OrderRecords::queuedDeliveryByName()
{
    OrderMsg_c order;
    order.readJson(parseObject(kFullOrder));
    // Set after reading because JSON does not supply it. It shows that delivery carries the whole
    // record and not just what came from the reply.
    order.commitSn = 9;
    RecvOrderSubJob_c job;
    job.readJson(parseObject(R"({"id":9007199254740993,"camera":"相机"})"));

    SenderThread sender;
    // Two entries let the test wait for size 2 and then check the last one.
    const QList<OrderMsg_c> orders{order, order};
    // Orders and job are captured by value, so the lambda keeps its own copies.
    sender.run([this, orders, job] {
        // Qt must find the list type by name to copy the argument for later delivery, which is why
        // registering OrderMsg_c alone would not do.
        QMetaObject::invokeMethod(this, "takeOrders", Qt::QueuedConnection,
                                  Q_ARG(QList<OrderMsg_c>, orders));
        QMetaObject::invokeMethod(this, "takeSubJob", Qt::QueuedConnection,
                                  Q_ARG(RecvOrderSubJob_c, job));
    });
    // Runs the event loop for up to 20 seconds until the slot has stored the list.
    QTRY_COMPARE_WITH_TIMEOUT(m_orders.size(), 2, 20000);
    // Waited for separately because it comes from a second queued call. The id 2^53 + 1 also shows
    // that nothing was rounded on the way.
    QTRY_COMPARE_WITH_TIMEOUT(m_subJob.id, qint64(9007199254740993LL), 20000);
    QVERIFY(sender.finish());
    QCOMPARE(fields(m_orders.at(1)), fields(order));
    // Non-ASCII text has to come through the JSON reader and the queued copy unchanged.
    QCOMPARE(m_subJob.camera, S("相机"));
}

// Creates the QCoreApplication that queued calls need and runs the tests. The moc output follows
// because the class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(tst_OrderRecords)
#include "tst_OrderRecords.moc"
