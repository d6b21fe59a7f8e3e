// The main window's controller: the download rule over the table's states, the tray-message
// throttle on an injected clock, and its reply tables (order creation, upload go-ahead, missing
// file, result push, net-test address).

#include "CommonFunc.h"
#include "CtrlMainWindow.h"
#include "DataBase.h"
#include "FileDownloadTable.h"
#include "FileUploadTable.h"
#include "ModelTestKit.h"
#include "OrderTable.h"
#include "PackageHead.h"
#include "QtRegistry.h"
#include "TablesProcess.h"
#include "TransCompleteTable.h"
#include "TempEnv.h"
#include "UploadFolders.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// Builds a server reply as the controller receives it. The default sequence number 7 matters to
// the order tests: orderCreated() registers its committed job under 7, so a reply built without an
// explicit number answers that job.
QByteArray packet(int module, int cmd, int state, const QByteArray &body, int sn = 7)
{
    return buildReplyPacket(sn, 0, module, cmd, 0, state, body);
}

// Suits only bodies whose numbers may be rewritten by Qt. Spellings such as 2.0 or
// 18446744073709551616 would not come out as typed, so the tests about number formats write their
// JSON as raw text instead.
QByteArray json(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// Tests call this after init() has already built the controller, so they rely on the controller
// looking a setting up while it handles a packet, not once at construction.
void setSetting(const char *name, const QString &value)
{
    platform::regWriteString(platform::RegHive::CurrentUser, CommonFunc::settingsKey(), QLatin1String(name), value);
}

// Parses the first argument of the latest emission. The spy must hold at least one entry, so
// callers check its count first; text that is not a JSON object yields an empty object.
QJsonObject answerOf(const QSignalSpy &spy)
{
    return QJsonDocument::fromJson(spy.last().at(0).toString().toUtf8()).object();
}

} // namespace

// Each test drives the real controller, tables and database together: a slot is called with a
// request or a packet, then signals are counted and the stored rows are read back. Qt Test runs
// init() and cleanup() around every data row, so no records carry over from one row to the next.
class TestCtrlMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    // Qt Test pairs a slot with the one of the same name ending in _data by name alone, and runs
    // the test once per row. Renaming one without the other leaves QFETCH with no data.
    void downloadRule_data();
    void downloadRule();
    void trayMessageThrottle();
    void orderCreated_data();
    void orderCreated();
    void orderRepliesPassTheirSequenceNumber();
    void startUpload_data();
    void startUpload();
    void missingFile();
    void resultPushRefusedWithoutAutoDownload_data();
    void resultPushRefusedWithoutAutoDownload();
    void resultPushQueuesBelowTheUsersFolder_data();
    void resultPushQueuesBelowTheUsersFolder();
    void resultPushSkipsKnownAndBadRows();
    void resultPushFarmIsAWholeNumber_data();
    void resultPushFarmIsAWholeNumber();
    void resultPushFileIsNamedByAWholeId_data();
    void resultPushFileIsNamedByAWholeId();
    void netTestAddress_data();
    void netTestAddress();
    void rechargeSuccess_data();
    void rechargeSuccess();

private:
    // Valid only between init() and cleanup(), while m_env is set.
    QString root() const { return m_env->root(); }
    // The state stored for u1, or -1 if there is no record. The farm is part of the lookup: a file
    // queued for farm 0 is not found when asked for under farm 2.
    int dbState(const QString &path, int farm = 1) { return m_db->getDownloadState(QStringLiteral("u1"), path, farm); }

    std::unique_ptr<TempEnv> m_env;
    // These three are owned by the fixture and deleted by hand in cleanup(), because the order in
    // which they go matters.
    DataBase *m_db = nullptr;
    TablesProcess *m_tables = nullptr;
    CtrlMainWindow *m_ctrl = nullptr;
    // The controller's time in milliseconds, moved only by the throttle test. init() does not
    // reset it, so tests may depend on differences but not on the absolute value.
    qint64 m_now = 100000;
};

// Builds from the bottom up: the environment gives the folder, the database lives in it, the
// tables use the database and the controller uses the tables. The user u1 is set on both file
// tables and the controller, and must match the name dbState() asks for.
void TestCtrlMainWindow::init()
{
    m_env = std::make_unique<TempEnv>();
    m_db = new DataBase(root() + QStringLiteral("/qd4_2.db"));
    m_tables = new TablesProcess;
    m_tables->setDataBase(m_db);
    m_tables->getFileDownloadTable()->setUserName(QStringLiteral("u1"));
    m_tables->getFileUploadTable()->setUserName(QStringLiteral("u1"));
    m_ctrl = new CtrlMainWindow;
    m_ctrl->setTable(m_tables);
    m_ctrl->setUserName(QStringLiteral("u1"));
    // Captures this rather than a copy of the time, so raising m_now in a test is seen at the
    // controller's next look at the clock.
    m_ctrl->setClock([this] { return m_now; });
}

// Takes things down in the reverse order of init(), so nothing outlives what it points to, and the
// environment goes last because the database file lies below its root. It also runs after a failed
// test, so a failure leaves nothing behind for the next row.
void TestCtrlMainWindow::cleanup()
{
    delete m_ctrl;
    delete m_tables;
    delete m_db;
    m_env.reset();
}

// The first column is the state already stored for the path, the second whether a file lies on
// disk there. The answer names the one signal that is expected.
void TestCtrlMainWindow::downloadRule_data()
{
    QTest::addColumn<int>("stored");      // -1: no record
    QTest::addColumn<bool>("fileThere");
    QTest::addColumn<QString>("answer");
    QTest::newRow("-1, no file: queued") << -1 << false << "queued";
    QTest::newRow("-1, file there: ask to overwrite") << -1 << true << "askDownload2";
    QTest::newRow("2 finished: ask again") << 2 << false << "askDownload";
    QTest::newRow("3 paused: ask to go on") << 3 << false << "askDownload1";
    // These states share one answer, so a request for a file in any of them must leave its record
    // as it was.
    for (int s : {0, 1, 4, 5, 6})
        QTest::newRow(qPrintable(QStringLiteral("%1: already in the list").arg(s))) << s << false << "already";
}

// Sets up one combination of stored state and file on disk, asks for the download once, and checks
// that exactly one of five signals came.
void TestCtrlMainWindow::downloadRule()
{
    QFETCH(int, stored);
    QFETCH(bool, fileThere);
    QFETCH(QString, answer);
    const QString path = root() + QStringLiteral("/out/a.png");
    QDir().mkpath(root() + QStringLiteral("/out"));
    if (fileThere) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    if (stored >= 0) {
        // In the table's window, with its state in the store.
        m_db->saveDownloadFileInfo(makeDownload(QStringLiteral("u1"), path, 5, 0, 1));
        // The table reads the record while its state is still 0; the save after it changes the
        // store alone. So for a stored 3 the expected question can only come from the store, since
        // the copy in the table would still say 0.
        m_tables->readDownloadFileFromDataBase(QStringLiteral("u1"), 20, 0);
        m_db->saveDownloadFileInfo(makeDownload(QStringLiteral("u1"), path, 5, stored, 1));
    }
    QSignalSpy tray(m_ctrl, &CtrlMainWindow::signalTrayIconShowMessage);
    QSignalSpy ask(m_ctrl, &CtrlMainWindow::signalDialogShowMessage_askDownload);
    QSignalSpy ask1(m_ctrl, &CtrlMainWindow::signalDialogShowMessage_askDownload1);
    QSignalSpy ask2(m_ctrl, &CtrlMainWindow::signalDialogShowMessage_askDownload2);
    QSignalSpy told(m_ctrl, &CtrlMainWindow::signalDialogShowMessage1);
    // The id is 2^32+5. Cut to 32 bits it would be 5, the id of the record saved above, so a lost
    // upper half would show. As the ids differ, the existing record is found by its path.
    m_ctrl->slotDownload_OnlineSkyDrive(4294967301LL, path, 0, 1);

    // All five counts are compared in every row, so a second signal beside the right one fails as
    // surely as a missing one.
    QCOMPARE(tray.count(), answer == QLatin1String("queued") ? 1 : 0);
    QCOMPARE(ask.count(), answer == QLatin1String("askDownload") ? 1 : 0);
    QCOMPARE(ask1.count(), answer == QLatin1String("askDownload1") ? 1 : 0);
    QCOMPARE(ask2.count(), answer == QLatin1String("askDownload2") ? 1 : 0);
    QCOMPARE(told.count(), answer == QLatin1String("already") ? 1 : 0);
    if (answer == QLatin1String("queued")) {
        QCOMPARE(dbState(path), 0);
        QVERIFY(m_db->existsInDataBase_Download(QStringLiteral("u1"), 4294967301LL, 0, 1));  // 64-bit id kept
    } else if (answer == QLatin1String("askDownload2")) {
        // The question hands back the full id and the third argument of the request, and until it
        // is answered nothing is stored.
        QCOMPARE(ask2.first().at(0).toLongLong(), 4294967301LL);
        QCOMPARE(ask2.first().at(1).toInt(), 0);
        QCOMPARE(dbState(path), -1);
    } else if (answer == QLatin1String("already")) {
        QVERIFY(told.first().at(1).toString().contains(path));
        QCOMPARE(dbState(path), stored);  // nothing restarted
    }
}

// First shown, two seconds later not, eight seconds after the last shown again.
void TestCtrlMainWindow::trayMessageThrottle()
{
    QSignalSpy tray(m_ctrl, &CtrlMainWindow::signalTrayIconShowMessage);
    int n = 0;
    // Every call uses a new id and a new path, so each request is queued under the download rule
    // and only the throttle can hold a message back.
    auto request = [&] {
        ++n;
        m_ctrl->slotDownload_OnlineSkyDrive(n, root() + QStringLiteral("/t/%1").arg(n), 0, 1);
    };
    request();
    QCOMPARE(tray.count(), 1);
    m_now += 2000;
    request();
    QCOMPARE(tray.count(), 1);
    // By now 8000 ms have passed since the message that was shown and 6000 since the request that
    // stayed silent. With the clock starting at 100000, the requests fall at 100000 (shown),
    // 102000 (silent) and 108000 (shown).
    m_now += 6000;
    request();
    QCOMPARE(tray.count(), 2);
    QCOMPARE(m_db->existsInDataBase_Download(QStringLiteral("u1"), 2, 0, 1), true);  // queued, only not announced
}

// Here state is the state in the packet's header; the numbers 6, 16 and 3 in the row names are the
// status inside the body, which counts when the header state is not 0.
void TestCtrlMainWindow::orderCreated_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("partner");
    QTest::addColumn<QString>("shown");  // "queued", "clear", "alipay", "dialog", a message text, ""
    // An empty list of rows is still a created order: the tray message comes although there is no
    // file to queue.
    QTest::newRow("0 with an object") << 0 << json({{QStringLiteral("trans_id"), QStringLiteral("T1")},
                                                    {QStringLiteral("rows"), QJsonArray()}}) << false << "queued";
    QTest::newRow("0 without an object") << 0 << QByteArray("[]") << false << "clear";
    QTest::newRow("6, standard edition") << 1 << json({{QStringLiteral("status"), 6}, {QStringLiteral("cost"), QStringLiteral("12.5")}})
                                         << false << "alipay";
    // The same status 6 as the row before; only the ThirdPart setting, written by the test when
    // partner is true, turns the payment view into a plain dialog.
    QTest::newRow("6, partner edition") << 1 << json({{QStringLiteral("status"), 6}}) << true << "dialog";
    QTest::newRow("16") << 1 << json({{QStringLiteral("status"), 16}, {QStringLiteral("minFrameCount"), 5}}) << false
                        << "请提交大于5帧的动画任务";
    QTest::newRow("other") << 1 << json({{QStringLiteral("status"), 3}}) << false << "生成订单失败（错误码3）";
    // With a failed header state and a body that cannot be parsed there is no status to report, so
    // no message of any kind is expected.
    QTest::newRow("not JSON") << 1 << QByteArray("{oops") << false << "";
}

// Feeds one reply to module 1, command 1, and checks which signal answers it. The partner setting
// has to be written before the packet is delivered.
void TestCtrlMainWindow::orderCreated()
{
    QFETCH(int, state);
    QFETCH(QByteArray, body);
    QFETCH(bool, partner);
    QFETCH(QString, shown);
    if (partner)
        setSetting("ThirdPart", QStringLiteral("LumenoRender"));
    QSignalSpy tray(m_ctrl, &CtrlMainWindow::signalTrayIconShowMessage);
    QSignalSpy clear(m_ctrl, &CtrlMainWindow::signalClearQueryConditions);
    QSignalSpy alipay(m_ctrl, &CtrlMainWindow::signalShowAlipayDlg);
    QSignalSpy dialog(m_ctrl, &CtrlMainWindow::signalDialogShowMessage);
    QSignalSpy message(m_ctrl, &CtrlMainWindow::signalDialogShowMessage1);
    // The reply answers a job this client sent under the packet's sequence number.
    m_tables->getFileUploadTable()->addCommittedJob("{}", 7);
    m_ctrl->slotRecvData(packet(1, 1, state, body));
    QCOMPARE(tray.count(), shown == QLatin1String("queued") ? 1 : 0);
    // Clearing the query conditions hangs on the header state alone: the body "[]" clears them
    // too, though it brings no tray message.
    QCOMPARE(clear.count(), state == 0 ? 1 : 0);
    QCOMPARE(alipay.count(), shown == QLatin1String("alipay") ? 1 : 0);
    if (!alipay.isEmpty())
        QCOMPARE(alipay.first().at(0).toString(), QStringLiteral("12.5"));
    QCOMPARE(dialog.count(), shown == QLatin1String("dialog") ? 1 : 0);
    if (!dialog.isEmpty())
        QCOMPARE(dialog.first().at(4).toInt(), 0);
    // The shown column holds either a keyword or the literal message, and this tells them apart.
    // For status 16 the state is 1 and the text is no keyword, so one message is due; for the
    // unparsable body the column is empty, so none is.
    const bool text = state != 0 && !shown.isEmpty() && shown != QLatin1String("alipay") && shown != QLatin1String("dialog");
    QCOMPARE(message.count(), text ? 1 : 0);
    if (text)
        QCOMPARE(message.first().at(1).toString(), shown);
}

// The intake queues only what the job committed under the request's sequence number named.
void TestCtrlMainWindow::orderRepliesPassTheirSequenceNumber()
{
    // Both files lie in the same job folder and have the same content, so neither place nor
    // content can explain why one is queued and the other is not.
    const QString dir = UploadFolders::pluginJobRoot() + QStringLiteral("/job_1");
    QDir().mkpath(dir);
    const QString ours = dir + QStringLiteral("/ours.max");
    const QString theirs = dir + QStringLiteral("/theirs.max");
    for (const QString &p : {ours, theirs}) {
        QFile f(p);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    // A minimal job document: one render file and no external files. The path in it is what ties a
    // reply's row to the job.
    auto doc = [](const QString &render) {
        return json({{QStringLiteral("name"), QStringLiteral("job")},
                     {QStringLiteral("commitpath"), QJsonObject{{QStringLiteral("renderfiles"), render},
                                                                {QStringLiteral("externalfiles"), QJsonArray()}}}});
    };
    OrderTable *orders = m_tables->getOrderTable();
    // The two orders get sequence numbers 41 and 42, and the jobs added below use the same two
    // numbers. A reply under 41 may therefore speak only for the job that names ours.max, even
    // though its rows list theirs.max as well.
    const int a = orders->recvDataFromPlugin(OrderMsg_c());
    const int b = orders->recvDataFromPlugin(OrderMsg_c());
    orders->setSn_CommitOrder(a, 41);
    orders->setSn_CommitOrder(b, 42);
    m_tables->getFileUploadTable()->addCommittedJob(doc(ours), 41);
    m_tables->getFileUploadTable()->addCommittedJob(doc(theirs), 42);
    // Written out: an id above 2^53 must reach the table with every digit.
    const QByteArray reply = QStringLiteral(R"({"trans_id":"T9","rows":[{"id":9007199254740993,"path":"%1","farmID":3},)"
                                            R"({"id":2,"path":"%2","farmID":3}]})")
                                 .arg(ours, theirs)
                                 .toUtf8();
    QSignalSpy tray(m_ctrl, &CtrlMainWindow::signalTrayIconShowMessage);
    m_ctrl->slotRecvData(packet(1, 1, 0, reply, 41));
    // Counts rows in the database file itself, independent of what the tables hold in memory.
    Probe p(m_db->fileName());
    // The id is 2^53+1, which a double cannot hold: it would be rounded to 9007199254740992 and
    // this query would count 0.
    QCOMPARE(p.count(QStringLiteral("select count(*) from uploadfile where uploadFileId = 9007199254740993 and status = 1")), 1);
    QCOMPARE(p.count(QStringLiteral("select count(*) from uploadfile where uploadFileId = 2 and status = 1")), 0);
    // The foreign row is dropped quietly; the order as a whole is still announced once.
    QCOMPARE(tray.count(), 1);
    // A reply under a number no request of ours carried: logged, nothing queued, nothing shown.
    m_ctrl->slotRecvData(packet(1, 1, 0, QByteArray(reply).replace("T9", "T10"), 77));
    // The order number was changed to T10 in the second reply so that its rows, if there were any,
    // could be told from those the first reply stored under T9.
    QCOMPARE(p.count(QStringLiteral("select count(*) from uploadfile where ordernum = 'T10'")), 0);
    QCOMPARE(tray.count(), 1);
}

// confirmed means the upload go-ahead is passed on, dropped that the order's uploads are stopped.
// Rows with both false expect the reply to have no effect on either signal.
void TestCtrlMainWindow::startUpload_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("confirmed");
    QTest::addColumn<bool>("dropped");
    const QString o = QStringLiteral("orderId");
    QTest::newRow("1 with a farm") << 0 << json({{o, QStringLiteral("T1")}, {QStringLiteral("farmID"), 2}, {QStringLiteral("uploadable"), 1}}) << true << false;
    // The header state is not consulted for this command: uploadable in the body decides.
    QTest::newRow("1 with a farm, state not 0") << 5 << json({{o, QStringLiteral("T1")}, {QStringLiteral("farmID"), 2}, {QStringLiteral("uploadable"), 1}}) << true << false;
    // A go-ahead has to say where to upload to, so without a farm it is not passed on.
    QTest::newRow("1 without a farm") << 0 << json({{o, QStringLiteral("T1")}, {QStringLiteral("uploadable"), 1}}) << false << false;
    QTest::newRow("0") << 0 << json({{o, QStringLiteral("T1")}, {QStringLiteral("farmID"), 2}, {QStringLiteral("uploadable"), 0}}) << false << true;
    // A refusal can stop uploads only for a named order; with no orderId there is nothing to stop.
    QTest::newRow("0 without an order") << 0 << json({{QStringLiteral("uploadable"), 0}}) << false << false;
    QTest::newRow("not an object") << 0 << QByteArray("7") << false << false;
    // Only a whole number is an answer or a farm: no other is cut down to one.
    QTest::newRow("1 written with a fraction") << 0 << QByteArray(R"({"orderId":"T1","farmID":2.0,"uploadable":1.0})") << true << false;
    QTest::newRow("0.5 is no answer") << 0 << QByteArray(R"({"orderId":"T1","farmID":2,"uploadable":0.5})") << false << false;
    QTest::newRow("1 with a farm of 2.5") << 0 << QByteArray(R"({"orderId":"T1","farmID":2.5,"uploadable":1})") << false << false;
    // The farm is 2^32+2. Cut to 32 bits it would become 2 and pass for the valid farm of the
    // first row.
    QTest::newRow("1 with a farm beyond 32 bits") << 0 << QByteArray(R"({"orderId":"T1","farmID":4294967298,"uploadable":1})") << false << false;
}

// Sends each body as command 198 of module 1. The confirmation must carry the order number and the
// farm as a number, so 2.0 in the body has to arrive as 2.
void TestCtrlMainWindow::startUpload()
{
    QFETCH(int, state);
    QFETCH(QByteArray, body);
    QFETCH(bool, confirmed);
    QFETCH(bool, dropped);
    QSignalSpy confirm(m_ctrl, &CtrlMainWindow::signalOrderStartUploadConfirm);
    QSignalSpy stop(m_ctrl, &CtrlMainWindow::signalStopUploadingByOrder);
    m_ctrl->slotRecvData(packet(1, 198, state, body));
    QCOMPARE(confirm.count(), confirmed ? 1 : 0);
    if (confirmed)
        QCOMPARE(confirm.first(), (QList<QVariant>{QStringLiteral("T1"), 2}));
    QCOMPARE(stop.count(), dropped ? 1 : 0);
}

// Three replies go to the same spies, so the counts add up from step to step. An order number
// stops that order's uploads and refreshes the list and the account.
void TestCtrlMainWindow::missingFile()
{
    QSignalSpy stop(m_ctrl, &CtrlMainWindow::signalStopUploadingByOrder);
    QSignalSpy list(m_ctrl, &CtrlMainWindow::signalNeedUpdateData_OrderOnline);
    QSignalSpy account(m_ctrl, &CtrlMainWindow::signalRefreshAccount);
    m_ctrl->slotRecvData(packet(1, 196, 0, json({{QStringLiteral("orderId"), QStringLiteral("T5")}})));
    QCOMPARE(stop.count(), 1);
    QCOMPARE(list.count(), 1);
    QCOMPARE(account.count(), 1);
    // Without an order number there is nothing to stop, yet the account is refreshed again.
    m_ctrl->slotRecvData(packet(1, 196, 0, json({{QStringLiteral("fileUploadId"), 3}})));
    QCOMPARE(stop.count(), 1);
    QCOMPARE(account.count(), 2);
    // A failed header state changes nothing, even with an order number present.
    m_ctrl->slotRecvData(packet(1, 196, 1, json({{QStringLiteral("orderId"), QStringLiteral("T5")}})));
    QCOMPARE(stop.count(), 1);
    QCOMPARE(account.count(), 2);
}

// A null string means that the setting is not written at all, which must count the same as "0":
// results are not fetched unless the user asked for it.
void TestCtrlMainWindow::resultPushRefusedWithoutAutoDownload_data()
{
    QTest::addColumn<QString>("setting");
    QTest::newRow("absent") << QString();
    QTest::newRow("0") << QStringLiteral("0");
}

void TestCtrlMainWindow::resultPushRefusedWithoutAutoDownload()
{
    QFETCH(QString, setting);
    if (!setting.isNull())
        setSetting("AutoSendResult", setting);
    setSetting("ResultDir", root() + QStringLiteral("/results"));
    QSignalSpy answer(m_ctrl, &CtrlMainWindow::signalSendGetRenderResult);
    // The extra key means nothing to the test beyond coming back: the answer is the push itself
    // with isRefuse added, so fields the client does not use must survive.
    const QJsonObject push{{QStringLiteral("farmID"), 1}, {QStringLiteral("extra"), QStringLiteral("kept")},
                           {QStringLiteral("rows"), QJsonArray{QJsonObject{{QStringLiteral("id"), 9}, {QStringLiteral("path"), QStringLiteral("p/a.png")}}}}};
    m_ctrl->slotRecvData(packet(1, 100, 0, json(push)));
    QCOMPARE(answer.count(), 1);
    QCOMPARE(answerOf(answer).value(QStringLiteral("isRefuse")).toInt(), 1);
    QCOMPARE(answerOf(answer).value(QStringLiteral("extra")).toString(), QStringLiteral("kept"));
    // A refused push must leave no trace in the store, or the file would be fetched later all the
    // same.
    QVERIFY(!m_db->existsInDataBase_Download(QStringLiteral("u1"), 9, 0, 1));
    // A push with a failed state, or no object, is not answered.
    m_ctrl->slotRecvData(packet(1, 100, 1, json(push)));
    m_ctrl->slotRecvData(packet(1, 100, 0, QByteArray("nope")));
    QCOMPARE(answer.count(), 1);
}

// The first two rows must lead to the same stored path, one through a final separator on the
// folder and a backslash in the row's path.
void TestCtrlMainWindow::resultPushQueuesBelowTheUsersFolder_data()
{
    QTest::addColumn<QString>("folder");   // "" for the default result folder
    QTest::addColumn<QString>("rowPath");
    QTest::newRow("plain") << "/results" << "p/a.png";
    QTest::newRow("folder with a final separator") << "/results/" << "p\\a.png";
    QTest::newRow("empty: the default folder") << "" << "p/a.png";
}

void TestCtrlMainWindow::resultPushQueuesBelowTheUsersFolder()
{
    QFETCH(QString, folder);
    QFETCH(QString, rowPath);
    setSetting("AutoSendResult", QStringLiteral("1"));
    // For the empty case the setting is written as an empty string, so a value that is present but
    // empty has to fall back to the default folder too.
    setSetting("ResultDir", folder.isEmpty() ? QString() : root() + folder);
    QSignalSpy answer(m_ctrl, &CtrlMainWindow::signalSendGetRenderResult);
    m_ctrl->slotRecvData(packet(1, 100, 0, json({{QStringLiteral("farmID"), 2},
        {QStringLiteral("rows"), QJsonArray{QJsonObject{{QStringLiteral("id"), 9}, {QStringLiteral("path"), rowPath}}}}})));
    // The expected base never ends in a separator, so "/results/" must not give a path with two of
    // them.
    const QString base = folder.isEmpty() ? CtrlMainWindow::defaultResultFolder() : root() + QStringLiteral("/results");
    // Guards the check that follows: with an empty default folder or the root, the comparison
    // would be made against a path no result should be written to.
    QVERIFY(!base.isEmpty() && base != QDir::rootPath());
    // The stored path is the base folder, then the user name, then the row's path with forward
    // slashes.
    QCOMPARE(dbState(base + QStringLiteral("/u1/p/a.png"), 2), 0);
    QCOMPARE(answer.count(), 1);
    QCOMPARE(answerOf(answer).value(QStringLiteral("isRefuse")).toInt(), 0);
}

// Sends good and bad rows in one push, then a push of known rows and one of unsafe rows. The steps
// build on each other: id 55, queued by the first, is a known row in the second.
void TestCtrlMainWindow::resultPushSkipsKnownAndBadRows()
{
    setSetting("AutoSendResult", QStringLiteral("1"));
    setSetting("ResultDir", root() + QStringLiteral("/results"));
    m_db->saveDownloadFileInfo(makeDownload(QStringLiteral("u1"), root() + QStringLiteral("/old"), 50, 2, 1));
    // An undefined argument leaves its key out of the row altogether, which is different from
    // sending it as null.
    auto row = [](QJsonValue id, QJsonValue path) {
        QJsonObject o;
        if (!id.isUndefined())
            o.insert(QStringLiteral("id"), id);
        if (!path.isUndefined())
            o.insert(QStringLiteral("path"), path);
        return o;
    };
    // In order: a known id, no id, no path, a path that climbs out, a drive path, a folder name
    // and one good row. Below results/u1, "p/../../x.png" would end up as results/x.png, outside
    // the user's folder.
    const QJsonArray rows{row(50, QStringLiteral("known.png")), row(QJsonValue(QJsonValue::Undefined), QStringLiteral("noid.png")),
                          row(51, QJsonValue(QJsonValue::Undefined)), row(52, QStringLiteral("p/../../x.png")),
                          row(53, QStringLiteral("C:\\Windows\\x.png")), row(54, QStringLiteral("dir/")),
                          row(55, QStringLiteral("ok.png"))};
    QSignalSpy answer(m_ctrl, &CtrlMainWindow::signalSendGetRenderResult);
    m_ctrl->slotRecvData(packet(1, 100, 0, json({{QStringLiteral("farmID"), 1}, {QStringLiteral("rows"), rows}})));
    for (qint64 id : {51, 52, 53, 54})
        QVERIFY2(!m_db->existsInDataBase_Download(QStringLiteral("u1"), id, 0, 1), qPrintable(QString::number(id)));
    QCOMPARE(dbState(root() + QStringLiteral("/results/u1/ok.png")), 0);
    // The push is taken without the rows of unsafe paths; those go back refused, as pushed.
    QCOMPARE(answer.count(), 2);
    // Only unsafe paths are split off as refused. The known row and the rows lacking an id or a
    // path stay in the accepted answer although they queue nothing. The text can be compared
    // exactly because QJsonObject writes its keys in sorted order.
    QCOMPARE(answer.at(0).at(0).toString(),
             QStringLiteral(R"({"farmID":1,"isRefuse":0,"rows":[{"id":50,"path":"known.png"},{"path":"noid.png"},{"id":51},)"
                            R"({"id":55,"path":"ok.png"}]})"));
    QCOMPARE(answer.at(1).at(0).toString(),
             QStringLiteral(R"({"farmID":1,"isRefuse":1,"rows":[{"id":52,"path":"p/../../x.png"},{"id":53,"path":"C:\\Windows\\x.png"},)"
                            R"({"id":54,"path":"dir/"}]})"));
    // Each refused row is an error in the completed list, stored and shown newest first.
    const QList<TransCompleteMsg_c> shown = m_tables->getTransCompleteTable()->getMsgList();
    QCOMPARE(shown.size(), 3);
    QCOMPARE(shown.at(0).filename, QStringLiteral("dir/"));
    QCOMPARE(shown.at(1).filename, QStringLiteral("C:\\Windows\\x.png"));
    QCOMPARE(shown.at(2).filename, QStringLiteral("p/../../x.png"));
    for (const TransCompleteMsg_c &entry : shown) {
        QCOMPARE(entry.status, QStringLiteral("下载失败：结果路径不安全"));
        // The entry names the user's result folder, not a file in it, since a refused path has no
        // local file.
        QCOMPARE(entry.localpath, root() + QStringLiteral("/results/u1"));
    }
    int stored = 0;
    // Checks the store as well as the list in memory, counting by status so that other entries
    // would not disturb the result.
    for (const TransCompleteMsg_c &entry : m_db->readTransCompleteInfo(QStringLiteral("u1"), 10, 0))
        stored += entry.status == QStringLiteral("下载失败：结果路径不安全") ? 1 : 0;
    QCOMPARE(stored, 3);
    answer.clear();

    // Every row already known: nothing queued, still accepted.
    QSignalSpy tray(m_ctrl, &CtrlMainWindow::signalTrayIconShowMessage);
    // Row 50 comes with another path than the record saved at the start, so it is the id that
    // makes it known.
    m_ctrl->slotRecvData(packet(1, 100, 0, json({{QStringLiteral("farmID"), 1}, {QStringLiteral("rows"), QJsonArray{row(50, QStringLiteral("a")), row(55, QStringLiteral("ok.png"))}}})));
    QCOMPARE(tray.count(), 0);
    QCOMPARE(answer.count(), 1);
    QCOMPARE(answerOf(answer).value(QStringLiteral("isRefuse")).toInt(), 0);

    // Every row unsafe: one answer, refusing them all.
    m_ctrl->slotRecvData(packet(1, 100, 0, json({{QStringLiteral("farmID"), 1}, {QStringLiteral("rows"), QJsonArray{row(56, QStringLiteral("../b.png"))}}})));
    QCOMPARE(answer.count(), 2);
    QCOMPARE(answer.at(1).at(0).toString(), QStringLiteral(R"({"farmID":1,"isRefuse":1,"rows":[{"id":56,"path":"../b.png"}]})"));
    // A user name that is no safe folder name queues nothing.
    QCOMPARE(CtrlMainWindow::resultLocalPath(root(), QStringLiteral(".."), QStringLiteral("a.png")), QString());
    // As one folder name "a/b" would reach a level deeper than a user's folder, so it gives an
    // empty path just as ".." does.
    QCOMPARE(CtrlMainWindow::resultLocalPath(root(), QStringLiteral("a/b"), QStringLiteral("a.png")), QString());
}

// The farm a result push names is a whole 32-bit number; any other is none, as a push without a farm
// is stored, never the farm a cut-down number would name (2.5 or 2^32+2 as farm 2).
void TestCtrlMainWindow::resultPushFarmIsAWholeNumber_data()
{
    // The farm is raw text, because building it as a JSON value would lose the difference between
    // 2 and 2.0.
    QTest::addColumn<QByteArray>("farm");   // "farmID" as the farm writes it
    QTest::addColumn<int>("stored");        // the farm the row is queued for
    QTest::newRow("2") << QByteArray("2") << 2;
    QTest::newRow("2 written with a fraction") << QByteArray("2.0") << 2;
    QTest::newRow("2.5") << QByteArray("2.5") << 0;
    QTest::newRow("2^32+2") << QByteArray("4294967298") << 0;
}

// Looks the file up under the farm the row expects, and for the invalid numbers also makes sure
// that it was not queued for farm 2.
void TestCtrlMainWindow::resultPushFarmIsAWholeNumber()
{
    QFETCH(QByteArray, farm);
    QFETCH(int, stored);
    setSetting("AutoSendResult", QStringLiteral("1"));
    setSetting("ResultDir", root() + QStringLiteral("/results"));
    m_ctrl->slotRecvData(packet(1, 100, 0, R"({"farmID":)" + farm + R"(,"rows":[{"id":9,"path":"p/a.png"}]})"));
    const QString path = root() + QStringLiteral("/results/u1/p/a.png");
    QCOMPARE(dbState(path, stored), 0);
    if (stored != 2)
        QCOMPARE(dbState(path, 2), -1);
}

void TestCtrlMainWindow::resultPushFileIsNamedByAWholeId_data()
{
    QTest::addColumn<QByteArray>("id");   // the row's "id" as the farm writes it
    QTest::addColumn<qint64>("queued");   // the id the file is queued under; -1: not queued
    QTest::newRow("2") << QByteArray("2") << qint64(2);
    QTest::newRow("2.0") << QByteArray("2.0") << qint64(2);
    QTest::newRow("1.5") << QByteArray("1.5") << qint64(-1);
    QTest::newRow("-3") << QByteArray("-3") << qint64(-1);
    // A whole number, but beyond what a signed 64-bit id can hold, so it counts as no id.
    QTest::newRow("2^64") << QByteArray("18446744073709551616") << qint64(-1);
    // A number in quotes is text and is not converted.
    QTest::newRow("\"2\"") << QByteArray("\"2\"") << qint64(-1);
    QTest::newRow("null") << QByteArray("null") << qint64(-1);
}

// A pushed result file is fetched under its own id only: one that is no whole number from 0 is not
// queued at all (never as 2 for 1.5, nor as -3 or -1).
void TestCtrlMainWindow::resultPushFileIsNamedByAWholeId()
{
    QFETCH(QByteArray, id);
    QFETCH(qint64, queued);
    setSetting("AutoSendResult", QStringLiteral("1"));
    setSetting("ResultDir", root() + QStringLiteral("/results"));
    m_ctrl->slotRecvData(packet(1, 100, 0, R"({"farmID":2,"rows":[{"id":)" + id + R"(,"path":"p/a.png"}]})"));
    const QString path = root() + QStringLiteral("/results/u1/p/a.png");
    // Looks up by path, which is the same in every row, so a file queued under any wrong id would
    // be noticed here.
    QCOMPARE(dbState(path, 2), queued == -1 ? -1 : 0);
    if (queued != -1)
        QVERIFY(m_db->existsInDataBase_Download(QStringLiteral("u1"), queued, 0, 2));
}

// asked says whether the client requested the address before the reply arrives, opened whether the
// address should then be opened.
void TestCtrlMainWindow::netTestAddress_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("opened");
    QTest::newRow("empty") << QString() << true << false;
    QTest::newRow("file:") << QStringLiteral("file:///etc/passwd") << true << false;
    QTest::newRow("http") << QStringLiteral("http://127.0.0.1:8080/nettest.htm") << true << true;
    // An address nobody asked for is never opened.
    QTest::newRow("http, not asked") << QStringLiteral("http://127.0.0.1:8080/nettest.htm") << false << false;
}

void TestCtrlMainWindow::netTestAddress()
{
    QFETCH(QString, url);
    QFETCH(bool, asked);
    QFETCH(bool, opened);
    // Opened addresses are read back from this file, which the environment variable names. The
    // variable is set just before a reply and removed right after it, so that other tests are not
    // affected.
    const QString recorder = root() + QStringLiteral("/opened.txt");
    qputenv("KORVANE_URL_RECORDER", recorder.toLocal8Bit());
    QSignalSpy request(m_ctrl, &CtrlMainWindow::signalSendGetNetTestUrl);
    if (asked)
        m_ctrl->slotSendGetNetTestUrl();
    QCOMPARE(request.count(), asked ? 1 : 0);
    m_ctrl->slotRecvSystemData(packet(20, 2013, 0, json({{QStringLiteral("netTestServerUrl"), url}})));
    qunsetenv("KORVANE_URL_RECORDER");
    QFile f(recorder);
    // A file that does not exist reads as empty text, which is the normal outcome when nothing was
    // opened.
    const QString lines = f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    // Every string contains the empty string, so the empty address needs the extra condition or it
    // would count as opened.
    QCOMPARE(lines.contains(url) && !url.isEmpty(), opened);
    QCOMPARE(lines.trimmed().isEmpty(), !opened);
    // One answer per request: a second one to the same request opens nothing.
    if (opened) {
        qputenv("KORVANE_URL_RECORDER", recorder.toLocal8Bit());
        m_ctrl->slotRecvSystemData(packet(20, 2013, 0, json({{QStringLiteral("netTestServerUrl"), url}})));
        qunsetenv("KORVANE_URL_RECORDER");
        // The file is closed and opened again to read from its start; the address must still be
        // there just once.
        f.close();
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(f.readAll()).count(url), 1);
    }
}


// The amount counts only as text and only from module 20. A row with an empty amount expects no
// success view.
void TestCtrlMainWindow::rechargeSuccess_data()
{
    QTest::addColumn<int>("module");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("amount");   // empty: no success shown
    QTest::newRow("amount as text") << 20 << QByteArray(R"({"amount":"12.5"})") << QStringLiteral("12.5");
    QTest::newRow("amount as a number") << 20 << QByteArray(R"({"amount":12.5})") << QString();
    QTest::newRow("no amount") << 20 << QByteArray("{}") << QString();
    QTest::newRow("not JSON") << 20 << QByteArray("{oops") << QString();
    QTest::newRow("another module") << 1 << QByteArray(R"({"amount":"12.5"})") << QString();
}

// The farm's push of a paid recharge (20/2014) brings up the success view with the amount paid.
void TestCtrlMainWindow::rechargeSuccess()
{
    QFETCH(int, module);
    QFETCH(QByteArray, body);
    QFETCH(QString, amount);
    QSignalSpy success(m_ctrl, &CtrlMainWindow::signalAlipaySuccess);
    // Sent with sequence number 0, since this is a push and not the answer to a request.
    m_ctrl->slotRecvSystemData(packet(module, 2014, 0, body, 0));
    QCOMPARE(success.count(), amount.isEmpty() ? 0 : 1);
    if (!amount.isEmpty())
        QCOMPARE(success.first().at(0).toString(), amount);
}

// Runs on a QCoreApplication, so the tests need no display. The moc file included below is needed
// because the class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestCtrlMainWindow)
#include "tst_CtrlMainWindow.moc"
