/*
 * Checks five record types that are filled from JSON: their default values, what readJson takes or
 * refuses, their meta type names, and their delivery between threads through a queued call. Each
 * function ending in _data builds the rows that its partner then runs one at a time, and readers()
 * turns the record name in a row into the code that reads that type. initTestCase has to run
 * before the types are used, because it first proves that they are unregistered and then registers
 * them. The queued delivery at the end depends on that registration.
 */
#include "RecordCheck.h"

#include <QThread>

class tst_WebDiskRecords : public QObject
{
    Q_OBJECT

public slots:
    // Both slots are public because Qt Test runs the private slots as test functions. They have to
    // be slots at all because queuedDeliveryByName finds them by name.
    void takeFiles(const QList<RecvWebDiskFile_c> &files) { m_files = files; }
    void takeProjects(const QList<RecvProjectList_c> &projects) { m_projects = projects; }

private slots:
    void initTestCase();
    void defaults_data();
    void defaults();
    void readJson_data();
    void readJson();
    void metaTypeNames_data();
    void metaTypeNames();
    void queuedDeliveryByName();

private:
    // Written by the two slots on the test's own thread, where the queued calls are delivered, so
    // the test can read them without a lock.
    QList<RecvWebDiskFile_c> m_files;
    QList<RecvProjectList_c> m_projects;
};

namespace {

// The keys are the texts that readJson_data puts in its record column, so a new record type needs
// an entry here with the same spelling as in its rows.
QMap<QString, RecordReader> readers()
{
    return {
        {S("RecvWebDiskFile_c"), readerOf<RecvWebDiskFile_c>()},
        {S("RecvRecycleList_c"), readerOf<RecvRecycleList_c>()},
        {S("IdName_c"), readerOf<IdName_c>()},
        {S("RecvProjectList_c"), readerOf<RecvProjectList_c>()},
        {S("RecvProjectBatch_c"), readerOf<RecvProjectBatch_c>()},
    };
}

// fileId is 2^53 + 1, which a double cannot hold: it would come back as 9007199254740992. The two
// times end in ".0" and ".5" so that a row can tell which of them is cut at the full stop.
const char kEntry[] = R"({"capacity":107374182400,"totalSize":5368709120,"fileId":9007199254740993,
  "fileOrDir":1,"hash":"da39a3ee5e6b4b0d3255bfef95601890afd80709","name":"渲染结果","orderId":"T1",
  "path":"/结果/T1","size":4096,"suffix":"png","type":2,"uId":10001,"orderType":1,
  "modifyTime":"2016-03-01 10:00:00.0","createTime":"2016-02-01 09:00:00.5","farmID":2,"restDays":30})";

// SUMSECONDS is digits sent as text, unlike the number fields around it. localId is absent, so a
// record read from this keeps its default there.
const char kProject[] = R"({"PROJECT_NAME":"别墅动画","PROJECT_SEQ_ID":"P-88","STATUS":2,"OWNER_ID":"u1",
  "OPERATOR_ID":"op7","FEE_TYPE":1,"CREATE_TIME":"2016-01-01 08:00:00","BEGIN_TIME":"2016-01-02 08:00:00",
  "SURPLUS_DATES":12,"END_TIME":"2016-02-01 08:00:00","BJ_NUM":3,"SUMSECONDS":"3600","MAX_MACHINE":20,
  "RENDER_TYPE":1,"farmID":2,"PROJECT_OWNER_ID":10001,"orderCount":5})";

} // namespace

void tst_WebDiskRecords::initTestCase()
{
    // Nothing has used the types yet, so their names are known only through the registration.
    QCOMPARE(QMetaType::type("RecvWebDiskFile_c"), int(QMetaType::UnknownType));
    // The list is checked apart from its element because a queued argument is looked up by its
    // whole type name, and registering the record alone does not make the list's name known.
    QCOMPARE(QMetaType::type("QList<RecvProjectList_c>"), int(QMetaType::UnknownType));
    registerWebDiskRecordMetaTypes();
    QVERIFY(QMetaType::type("RecvWebDiskFile_c") != QMetaType::UnknownType);
    QVERIFY(QMetaType::type("QList<RecvProjectList_c>") != QMetaType::UnknownType);
}

void tst_WebDiskRecords::defaults_data()
{
    // nonZero names the fields whose default is something other than zero or empty, such as
    // totalSize with 1. A field added to a record with another default has to be listed here.
    QTest::addColumn<Fields>("got");
    QTest::addColumn<Fields>("nonZero");
    QTest::newRow("RecvWebDiskFile_c")
        << fields(RecvWebDiskFile_c())
        << F({{"totalSize", 1}, {"fileId", -1}, {"uId", -1}, {"farmID", -1}, {"restDays", -1}});
    QTest::newRow("RecvRecycleList_c: sequence numbers never match")
        << fields(RecvRecycleList_c())
        << F({{"fileId", -1}, {"farmID", -1}, {"restoreSn", -1}, {"deleteSn", -1}});
    QTest::newRow("IdName_c") << fields(IdName_c()) << F({{"id", -1}});
    QTest::newRow("RecvProjectList_c")
        << fields(RecvProjectList_c())
        << F({{"SURPLUS_DATES", -1}, {"BJ_NUM", -1}, {"farmID", -1}, {"PROJECT_OWNER_ID", -1},
              {"localId", -1}});
    QTest::newRow("RecvProjectBatch_c") << fields(RecvProjectBatch_c()) << F({{"id", -1}});
}

void tst_WebDiskRecords::defaults()
{
    QFETCH(Fields, got);
    QFETCH(Fields, nonZero);
    CHECK_DEFAULTS(got, nonZero, QStringList());
}

void tst_WebDiskRecords::readJson_data()
{
    // The record column picks the reader, before is JSON read first (empty for a fresh record),
    // and json is the input under test. The last column holds the expected values, and a field
    // missing from it is expected to stay as it was. A field read as the value it already had may
    // be left out, as fileOrDir 0 is in the "a.max" row.
    QTest::addColumn<QString>("record");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<Fields>("changed");

    const QString entry = S("RecvWebDiskFile_c");
    // "2016-03-01 10:00:00.0" loses its ".0", while the create time keeps its ".5". The sizes
    // above 32 bits and the fileId above 2^53 have to arrive digit for digit.
    QTest::newRow("entry: every key, modify time cut, create time kept")
        << entry << QByteArray() << QByteArray(kEntry)
        << F({{"capacity", qint64(107374182400LL)}, {"totalSize", qint64(5368709120LL)},
              {"fileId", qint64(9007199254740993LL)}, {"fileOrDir", 1},
              {"hash", S("da39a3ee5e6b4b0d3255bfef95601890afd80709")}, {"name", S("渲染结果")},
              {"orderId", S("T1")}, {"path", S("/结果/T1")}, {"size", 4096}, {"suffix", S("png")},
              {"type", 2}, {"uId", 10001}, {"orderType", 1}, {"modifyTime", S("2016-03-01 10:00:00")},
              {"createTime", S("2016-02-01 09:00:00.5")}, {"farmID", 2}, {"restDays", 30}});
    QTest::newRow("entry: without capacity and totalSize keeps 0 and 1")
        << entry << QByteArray() << QByteArray(R"({"name":"a.max","fileOrDir":0})") << F({{"name", S("a.max")}});
    QTest::newRow("entry: modify time without a full stop is unchanged")
        << entry << QByteArray() << QByteArray(R"({"modifyTime":"2016-03-01 10:00:00"})")
        << F({{"modifyTime", S("2016-03-01 10:00:00")}});
    // Truncation would give 10 and 6 where 11 and 7 are expected, and rounding up would turn 0.4
    // into 1, so the three values together pin rounding to the nearest.
    QTest::newRow("entry: rounded numbers")
        << entry << QByteArray() << QByteArray(R"({"size":10.5,"fileOrDir":0.4,"restDays":6.6})")
        << F({{"size", 11}, {"fileOrDir", 0}, {"restDays", 7}});
    // kEntry first gives each field a value other than its default, so a field that a wrong type
    // reset to its default would show up here.
    QTest::newRow("entry: wrong types keep earlier values")
        << entry << QByteArray(kEntry)
        << QByteArray(R"({"capacity":"1","totalSize":null,"fileId":"5","fileOrDir":true,"hash":1,"name":2,
            "orderId":3,"path":[],"size":"9","suffix":{},"type":"2","uId":"1","orderType":"1",
            "modifyTime":20160301,"createTime":false,"farmID":"2","restDays":"3"})")
        << Fields();

    const QString recycle = S("RecvRecycleList_c");
    // fileOrDir is sent as 0, which is also its default, so it is not among the expected changes.
    // The delete time keeps its ".9" although the modify time loses ".123".
    QTest::newRow("recycle: every key, only modify time cut")
        << recycle << QByteArray()
        << QByteArray(R"({"fileId":88,"name":"旧场景.max","path":"/旧","size":1024,"suffix":"max","fileOrDir":0,
            "modifyTime":"2016-03-01 10:00:00.123","deleteTime":"2016-03-05 10:00:00.9","farmID":1})")
        << F({{"fileId", 88}, {"name", S("旧场景.max")}, {"path", S("/旧")}, {"size", 1024},
              {"suffix", S("max")}, {"modifyTime", S("2016-03-01 10:00:00")},
              {"deleteTime", S("2016-03-05 10:00:00.9")}, {"farmID", 1}});
    // Both stay at their default of -1 although the JSON offers 5 and 6.
    QTest::newRow("recycle: sequence numbers are not read")
        << recycle << QByteArray() << QByteArray(R"({"restoreSn":5,"deleteSn":6})") << Fields();
    QTest::newRow("recycle: wrong types")
        << recycle << QByteArray() << QByteArray(R"({"fileId":"88","name":1,"size":"1","farmID":null})") << Fields();

    const QString step = S("IdName_c");
    // The id is again 2^53 + 1, to show that it does not pass through a double.
    QTest::newRow("path step: both keys") << step << QByteArray() << QByteArray(R"({"name":"贴图","id":9007199254740993})")
                                          << F({{"name", S("贴图")}, {"id", qint64(9007199254740993LL)}});
    QTest::newRow("path step: wrong types") << step << QByteArray() << QByteArray(R"({"name":5,"id":"5"})") << Fields();

    const QString project = S("RecvProjectList_c");
    QTest::newRow("project: every key")
        << project << QByteArray() << QByteArray(kProject)
        << F({{"PROJECT_NAME", S("别墅动画")}, {"PROJECT_SEQ_ID", S("P-88")}, {"STATUS", 2},
              {"OWNER_ID", S("u1")}, {"OPERATOR_ID", S("op7")}, {"FEE_TYPE", 1},
              {"CREATE_TIME", S("2016-01-01 08:00:00")}, {"BEGIN_TIME", S("2016-01-02 08:00:00")},
              {"SURPLUS_DATES", 12}, {"END_TIME", S("2016-02-01 08:00:00")}, {"BJ_NUM", 3},
              {"SUMSECONDS", S("3600")}, {"MAX_MACHINE", 20}, {"RENDER_TYPE", 1}, {"farmID", 2},
              {"PROJECT_OWNER_ID", 10001}, {"orderCount", 5}});
    // The number fields follow two rules. STATUS is rounded, 2.6 to 3. SURPLUS_DATES takes whole
    // numbers: 12.5 ends as 0, neither 12 nor the default -1, while 4.0 counts as whole for
    // BJ_NUM.
    QTest::newRow("project: whole vs rounded")
        << project << QByteArray() << QByteArray(R"({"SURPLUS_DATES":12.5,"BJ_NUM":4.0,"STATUS":2.6})")
        << F({{"SURPLUS_DATES", 0}, {"BJ_NUM", 4}, {"STATUS", 3}});
    QTest::newRow("project: texts sent as numbers stay empty")
        << project << QByteArray() << QByteArray(R"({"SUMSECONDS":3600,"OWNER_ID":1,"OPERATOR_ID":7})") << Fields();
    // 4294967297 is 2^32 + 1, so a value cut to 32 bits would arrive as 1.
    QTest::newRow("project: owner id beyond 32 bits is kept")
        << project << QByteArray() << QByteArray(R"({"PROJECT_OWNER_ID":4294967297})")
        << F({{"PROJECT_OWNER_ID", qint64(4294967297LL)}});
    // localId is a number here and still must not be taken: it is no key of the JSON, and stays at
    // -1.
    QTest::newRow("project: wrong types keep earlier values")
        << project << QByteArray(kProject)
        << QByteArray(R"({"PROJECT_NAME":1,"STATUS":"2","SURPLUS_DATES":"12","BJ_NUM":null,"MAX_MACHINE":"20","localId":3})")
        << Fields();

    const QString batch = S("RecvProjectBatch_c");
    QTest::newRow("batch: both keys") << batch << QByteArray() << QByteArray(R"({"id":7,"name":"第二批"})")
                                      << F({{"id", 7}, {"name", S("第二批")}});
    QTest::newRow("batch: wrong types") << batch << QByteArray() << QByteArray(R"({"id":"7","name":7})") << Fields();
}

void tst_WebDiskRecords::readJson()
{
    checkReadJson(readers());
}

void tst_WebDiskRecords::metaTypeNames_data()
{
    addMetaTypeColumns();
    metaTypeRows<RecvWebDiskFile_c>("RecvWebDiskFile_c");
    metaTypeRows<RecvRecycleList_c>("RecvRecycleList_c");
    metaTypeRows<IdName_c>("IdName_c");
    metaTypeRows<RecvProjectList_c>("RecvProjectList_c");
    metaTypeRows<RecvProjectBatch_c>("RecvProjectBatch_c");
}

void tst_WebDiskRecords::metaTypeNames()
{
    checkMetaTypeName();
}

// Sends two lists from another thread to this object by slot name. A queued call has to copy its
// arguments, which Qt can do just for type names it knows, so without the registration in
// initTestCase nothing would arrive.
void tst_WebDiskRecords::queuedDeliveryByName()
{
    RecvWebDiskFile_c file;
    file.readJson(parseObject(kEntry));
    RecvProjectList_c project;
    project.readJson(parseObject(kProject));
    const QList<RecvWebDiskFile_c> files{file};
    // Two entries, so that the size differs from the other list's and the check below can look
    // past the first element.
    const QList<RecvProjectList_c> projects{project, project};

    SenderThread sender;
    // The lists are captured by value, so the sending thread works on its own handles and not on
    // this function's variables.
    sender.run([this, files, projects] {
        // The type in Q_ARG has to name the slot's parameter type. The slot's const reference
        // makes no difference, since Qt drops it when it compares signatures.
        QMetaObject::invokeMethod(this, "takeFiles", Qt::QueuedConnection,
                                  Q_ARG(QList<RecvWebDiskFile_c>, files));
        QMetaObject::invokeMethod(this, "takeProjects", Qt::QueuedConnection,
                                  Q_ARG(QList<RecvProjectList_c>, projects));
    });
    // The wait keeps this thread's event loop turning, and that is what delivers the queued calls.
    // A plain sleep would leave both lists empty.
    QTRY_COMPARE_WITH_TIMEOUT(m_files.size(), 1, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(m_projects.size(), 2, 20000);
    QVERIFY(sender.finish());
    QCOMPARE(fields(m_files.at(0)), fields(file));
    QCOMPARE(m_projects.at(1).PROJECT_NAME, S("别墅动画"));
}

// Gives the test an application object without a GUI, enough for the event loop that the queued
// calls need. The moc file is included last because the Q_OBJECT class is defined in this source
// file.
QTEST_GUILESS_MAIN(tst_WebDiskRecords)
#include "tst_WebDiskRecords.moc"
