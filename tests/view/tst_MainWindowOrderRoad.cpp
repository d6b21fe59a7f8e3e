// The main window's share of the order road: plug-in jobs taken in and committed, the project
// commit outcomes, the rendering queue, the balance (business server and partner site), the web
// pages and the recharge dialog. The download questions and the result folders are
// tst_MainWindowDownloads's.

#include "MainWindowRoadRig.h"
#include "ui_MainWindow.h"

using namespace roadrig;

// Drives a real MainWindow through its slots and its local TCP server, then checks what comes out:
// packets caught by SentSpy, emitted signals, label texts, message boxes, opened addresses and log
// lines. A table function ending in _data supplies the rows for the test of the same name, so one
// body covers accepted, refused and ignored input. Each test builds its own window and calls
// startWork before it feeds in anything, and settings are written before the window exists.
// Replies are either packets built by hand or answers from an HTTP server on this machine, so the
// order of arrival is under the test's control.
class tst_MainWindowOrderRoad : public QObject, public roadrig::RoadFixture
{
    Q_OBJECT

private slots:
    void initTestCase() { roadrig::installLog(); }
    // Qt Test runs init and cleanup around each data row, not just around each test function, so
    // the fixture is set up afresh for every row and no row may rely on what an earlier one left.
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void intake_data();
    void intake();
    void jobFramesArriveWhole();
    void pluginJobSizes_data();
    void pluginJobSizes();
    void commitOutcome_data();
    void commitOutcome();
    void renderingQueue();
    void rearrangement_data();
    void rearrangement();
    void balance_data();
    void balance();
    void partnerBalanceLogsInOnceOnARefusedToken();
    void webPages_data();
    void webPages();
    void chargeLinkOnlyWhenAsked();
    void rechargePictures();
    void rechargeDialog();
    void rechargeSuccessCountsDown();
    void rechargePictureBelongsToItsRequest();
};

// ---- plug-in jobs ----

void tst_MainWindowOrderRoad::intake_data()
{
    QTest::addColumn<int>("userType");
    QTest::addColumn<bool>("offline");
    // The number of 1/1 packets the job should cause; the next column says whether a message box
    // should appear. Online gives one packet and no box, user type 5 gives neither, and offline
    // gives the box in place of the packet.
    QTest::addColumn<int>("requests");
    QTest::addColumn<bool>("message");
    QTest::newRow("online") << 1 << false << 1 << false;
    QTest::newRow("operator account drops") << 5 << false << 0 << false;
    QTest::newRow("offline") << 1 << true << 0 << true;
}

void tst_MainWindowOrderRoad::intake()
{
    QFETCH(int, userType);
    QFETCH(bool, offline);
    QFETCH(int, requests);
    QFETCH(bool, message);
    MainWindow w;
    startWork(w, partners(), userType);
    if (offline)
        w.setOfflineState();
    SentSpy sent(&partners().send);
    ModalAnswer answers({0});
    // The job is joined from pieces because a QByteArray made from a plain literal ends at the
    // first NUL. The zero byte in the middle shows whether any step on the way treats the job as a
    // C string.
    const QByteArray job = QByteArray("{\"name\":\"house\",\"note\":\"a") + '\0' + QByteArray("b\"}");
    clearLog();
    w.slotRecvDataFromPlugin(job);

    // The builder is reached through a queued connection.
    QTest::qWait(50);
    // For the rows that expect 0 this passes at its first look, so the fixed wait before it is
    // what gives the queued call time to run and a wrong packet time to show up.
    QTRY_COMPARE_WITH_TIMEOUT(countOf(sentRequests(sent), 1, 1), requests, 20000);
    if (requests)
        QCOMPARE(bodiesOf(sentRequests(sent), 1, 1).first(), job);   // every byte, the NUL included
    QTRY_COMPARE_WITH_TIMEOUT(answers.seen.size(), message ? 1 : 0, 20000);
    if (message) {
        QCOMPARE(answers.seen.first().title, QStringLiteral("提示"));
        QCOMPARE(answers.seen.first().text, QStringLiteral("网络发生故障，现在处于离线状态，订单提交失败！"));
        QCOMPARE(answers.seen.first().buttons, QStringList{QStringLiteral("知道了")});
    }
    // The offline row logs the job just as the online one does, while user type 5 is dropped
    // before anything is logged, hence the early return below.
    const QStringList logged = logFileLines().filter(QStringLiteral("收到插件数据"));
    if (userType == 5) {
        QVERIFY(logged.isEmpty());
        return;
    }
    QCOMPARE(logged.size(), 1);
    // The log entry ends at the NUL: it shows the text up to the letter a, while the packet
    // checked above also carried the zero byte and the b"} after it. The log is therefore not a
    // full copy of a job.
    QCOMPARE(logged.first(), QStringLiteral("\r\n收到插件数据：\r\n{\"name\":\"house\",\"note\":\"a"));

    // Back online, the same job is committed as usual.
    if (offline) {
        // The offline attempt added no packet to the spy, so the count of 1 below comes from this
        // second hand-over alone.
        w.setOnlineState();
        w.slotRecvDataFromPlugin(job);
        QTRY_COMPARE_WITH_TIMEOUT(countOf(sentRequests(sent), 1, 1), 1, 20000);
    }
}

// A frame that comes in pieces is one job; two connections at once are two jobs.
void tst_MainWindowOrderRoad::jobFramesArriveWhole()
{
    MainWindow w;
    startWork(w, partners());
    QVERIFY(w.tcpServer()->isListening());
    const quint16 port = w.tcpServer()->serverPort();
    SentSpy sent(&partners().send);

    const QByteArray job = "{\"name\":\"house\",\"commitpath\":{\"renderfiles\":\"C\\\\temp\\\\house_1\\\\house.max\"}}";
    const QByteArray frame = pluginFrame(job);
    QTcpSocket pieces;
    pieces.connectToHost(QHostAddress::LocalHost, port);
    QVERIFY(pieces.waitForConnected(5000));
    // The division rounds down and the last piece takes whatever is left: a frame of 100 bytes
    // would go out as 33, 33 and 34. No byte is lost whatever the size.
    const int third = frame.size() / 3;
    for (const QByteArray &piece : {frame.left(third), frame.mid(third, third), frame.mid(2 * third)}) {
        pieces.write(piece);
        pieces.flush();
        // The flush and the pause make the pieces arrive as separate reads. Written back to back,
        // they could reach the server in one go and the joining of partial frames would not be
        // exercised.
        QTest::qWait(200);
    }
    QTRY_COMPARE_WITH_TIMEOUT(countOf(sentRequests(sent), 1, 1), 1, 20000);
    QCOMPARE(bodiesOf(sentRequests(sent), 1, 1).first(), job);
    // The check above is met as soon as the first packet appears. Waiting a little and counting
    // again catches a second packet made from the same frame.
    QTest::qWait(100);
    QCOMPARE(countOf(sentRequests(sent), 1, 1), 1);

    QTcpSocket a;
    QTcpSocket b;
    // Both sockets are connected before either of them writes, so the server holds two open
    // connections while the frames come in and has to keep their bytes apart.
    for (QTcpSocket *s : {&a, &b}) {
        s->connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(s->waitForConnected(5000));
    }
    a.write(frame);
    b.write(frame);
    a.flush();
    b.flush();
    // The spy still holds the packet from the job sent in pieces, so two more jobs make 3.
    QTRY_COMPARE_WITH_TIMEOUT(countOf(sentRequests(sent), 1, 1), 3, 20000);
}

// A 100 MB job becomes one 1/1 with its bytes; a 600 MB one is refused, and the window says so at
// once (the plug-in only knows it handed the job over).
void tst_MainWindowOrderRoad::pluginJobSizes_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("notice"); // empty: none, the job goes on
    QTest::newRow("100 MB") << 100 * 1000 * 1000 << QString();
    // 600 * 1024 * 1024 is 629145600, which still fits the signed 32-bit length word that the test
    // writes for this row.
    QTest::newRow("600 MB") << 600 * 1024 * 1024
                            << QStringLiteral("3ds Max 插件提交的任务未被接收：任务太大，超过了客户端能接收的上限。\n"
                                              "请在 3ds Max 中重新提交，详细原因已记入日志。");
}

void tst_MainWindowOrderRoad::pluginJobSizes()
{
    QFETCH(int, size);
    QFETCH(QString, notice);
    MainWindow w;
    startWork(w, partners());
    SentSpy sent(&partners().send);
    QTcpSocket plugin;
    plugin.connectToHost(QHostAddress::LocalHost, w.tcpServer()->serverPort());
    QVERIFY(plugin.waitForConnected(5000));
    QByteArray job;
    if (notice.isEmpty()) {
        // The job is filled to its full size first and then overwritten in place: 9 bytes at the
        // front and 2 at the end. The length stays exactly as asked, and the result is a JSON
        // object with one very long string.
        job = QByteArray(size, 'x');
        job.replace(0, 9, "{\"name\":\"");
        job.replace(size - 2, 2, "\"}");
        plugin.write(pluginFrame(job));
    } else {
        // Just the little-endian length word and 1000 bytes are sent. The refusal has to come from
        // the announced length, since the rest of the 600 MB never arrives.
        QByteArray word(4, Qt::Uninitialized);
        qToLittleEndian<qint32>(size, word.data());
        plugin.write(word + QByteArray(1000, 'x'));
    }
    if (notice.isEmpty()) {
        QTRY_COMPARE_WITH_TIMEOUT(countOf(sentRequests(sent), 1, 1), 1, 60000);
        QVERIFY(bodiesOf(sentRequests(sent), 1, 1).first() == job);
        QVERIFY(!w.findChild<Dialog *>(QStringLiteral("noticeDialog")));
        QVERIFY(!w.findChild<Dialog *>(QStringLiteral("pluginRefusalNotice")));
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(w.findChild<Dialog *>(QStringLiteral("pluginRefusalNotice")), 20000);
    const Dialog *shown = w.findChild<Dialog *>(QStringLiteral("pluginRefusalNotice"));
    QStringList texts;
    for (const QTextBrowser *text : shown->findChildren<QTextBrowser *>())
        texts << text->toPlainText();
    // The dialog may hold several text browsers, so the notice only has to be the whole text of
    // one of them. On failure the texts found are printed, joined by bars.
    QVERIFY2(texts.contains(notice), qPrintable(texts.join(QLatin1Char('|'))));
    // For a person to look at: KORVANE_SCREENSHOT_DIR names where the notice's picture goes.
    if (!screenshotDir().isEmpty()) {
        QVERIFY(QTest::qWaitForWindowExposed(const_cast<Dialog *>(shown)));
        QVERIFY(keepScreenshot(const_cast<Dialog *>(shown), QStringLiteral("plugin-job-refused.png")));
    }
    // The test never closes this socket itself, so reaching the unconnected state means the
    // window's side ended the connection. The packet count is read after that, when the refusal is
    // complete.
    QTRY_COMPARE_WITH_TIMEOUT(plugin.state(), QAbstractSocket::UnconnectedState, 20000);
    QCOMPARE(countOf(sentRequests(sent), 1, 1), 0);
}

// ---- module 7 ----

void tst_MainWindowOrderRoad::commitOutcome_data()
{
    // The command and the state decide the outcome together: 1/0 reports success while 0/0 and 2/0
    // are ignored, and state 6 is reported here under command 0. An empty text means no box and no
    // reload.
    QTest::addColumn<int>("cmd");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("text");
    QTest::newRow("1/0") << 1 << 0 << QStringLiteral("订单已经成功提交！");
    QTest::newRow("1/1") << 1 << 1 << QStringLiteral("订单提交失败，解析文件不存在");
    QTest::newRow("1/3") << 1 << 3 << QStringLiteral("订单提交失败，请求监控中心失败");
    QTest::newRow("1/4") << 1 << 4 << QStringLiteral("订单提交失败，请求解析服务器失败");
    QTest::newRow("1/5") << 1 << 5 << QStringLiteral("订单提交失败，解析失败");
    QTest::newRow("1/7") << 1 << 7 << QStringLiteral("提交订单失败，项目还没开始");
    QTest::newRow("0/6") << 0 << 6 << QStringLiteral("订单提交失败，该项目已经结案！\r\n如有疑问，请联系客服。");
    QTest::newRow("1/2 nothing") << 1 << 2 << QString();
    QTest::newRow("1/8 nothing") << 1 << 8 << QString();
    QTest::newRow("0/0 nothing") << 0 << 0 << QString();
    QTest::newRow("2/0 nothing") << 2 << 0 << QString();
}

void tst_MainWindowOrderRoad::commitOutcome()
{
    QFETCH(int, cmd);
    QFETCH(int, state);
    QFETCH(QString, text);
    MainWindow w;
    startWork(w, partners());
    QSignalSpy reload(&w, &MainWindow::signalNeedUpdateData_OrderOffline);
    ModalAnswer answers({0});
    w.slotRecvCommitJobData(buildReplyPacket(0, 0, 7, cmd, 0, state, "{}"));
    // The box does not wait: the list is reloaded once it is answered.
    QTRY_COMPARE_WITH_TIMEOUT(answers.seen.size(), text.isEmpty() ? 0 : 1, 20000);
    // The reload is expected after every box, whether it reported success or failure. Only the
    // ignored pairs leave the list alone.
    QTRY_COMPARE_WITH_TIMEOUT(reload.count(), text.isEmpty() ? 0 : 1, 20000);
    if (!text.isEmpty()) {
        // The text read back from the box has plain \n line ends, so the \r\n in the 0/6 row is
        // converted before comparing.
        QCOMPARE(answers.seen.first().text, QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        QCOMPARE(answers.seen.first().title, QStringLiteral("提示"));
        QCOMPARE(answers.seen.first().buttons, QStringList{QStringLiteral("知道了")});
    }
}

// ---- the rendering queue ----

void tst_MainWindowOrderRoad::renderingQueue()
{
    MainWindow w;
    startWork(w, partners());
    RendingOrderTable *queue = partners().tables.getRendingOrderTable();
    // Makes 51 the request number being waited for. The three packets that must be dropped each
    // differ from the accepted one in a single respect: the number 50, the state 3, or a body that
    // is an array. A wrongly accepted packet therefore points at one check.
    queue->setSn_RendingOrder(51);
    QSignalSpy rows(&w, &MainWindow::signalRecvData_RendingOrderOnline);
    const QByteArray body = R"({"targetId":"-1","page":2,"total":3,"rows":[{"id":1,"trans_id":"DD1","name":"a"}]})";
    // Noon local time is turned into milliseconds here, and the window must turn the packet's
    // stamp back into the date text 2024-03-05, the signal's last argument.
    const qint64 stamp = QDateTime(QDate(2024, 3, 5), QTime(12, 0)).toMSecsSinceEpoch();
    w.slotRecvOrderData(buildReplyPacket(50, 0, 1, 21, stamp, 0, body));   // an older request
    QCOMPARE(rows.count(), 0);
    w.slotRecvOrderData(buildReplyPacket(51, 0, 1, 21, stamp, 3, body));   // not state 0
    QCOMPARE(rows.count(), 0);
    w.slotRecvOrderData(buildReplyPacket(51, 0, 1, 21, stamp, 0, "[1]"));  // not an object
    QCOMPARE(rows.count(), 0);
    w.slotRecvOrderData(buildReplyPacket(51, 0, 1, 21, stamp, 0, body));
    QCOMPARE(rows.count(), 1);
    QCOMPARE(rows.first().at(0).value<QList<RendingOrderMsg_c>>().size(), 1);
    // The signal carries the total before the page, the reverse of their order in the JSON body.
    // The values 3 and 2 differ so that a swap would be noticed.
    QCOMPARE(rows.first().at(1).toInt(), 3);
    QCOMPARE(rows.first().at(2).toInt(), 2);
    QCOMPARE(rows.first().at(3).toString(), QStringLiteral("2024-03-05"));
}

void tst_MainWindowOrderRoad::rearrangement_data()
{
    QTest::addColumn<QByteArray>("body");
    // The index of the button to press in the box: 0 is yes, 1 is no, and -1 closes it without a
    // choice, which must count as no. Rows where no box is expected leave the value unused.
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("reloaded");
    QTest::newRow("00 reloads") << QByteArray(R"({"status":"00","detail":"ok"})") << 0 << false << true;
    QTest::newRow("failed, yes") << QByteArray(R"({"status":"01","detail":"忙"})") << 0 << true << true;
    QTest::newRow("failed, no") << QByteArray(R"({"status":"01","detail":"忙"})") << 1 << true << false;
    QTest::newRow("failed, closed") << QByteArray(R"({"status":"01","detail":"忙"})") << -1 << true << false;
    QTest::newRow("not JSON") << QByteArray("{") << 0 << false << false;
}

void tst_MainWindowOrderRoad::rearrangement()
{
    QFETCH(QByteArray, body);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(bool, reloaded);
    MainWindow w;
    startWork(w, partners());
    FormTaskArrangement::Request_c last;
    last.projectId = QStringLiteral("P9");
    last.renderFlag = 1;
    last.page = 3;
    last.pageSize = 20;
    // Stores the request that a reload has to repeat. Project, flag, page and page size must come
    // back unchanged in the signal, so the user stays on page 3 after a reload.
    w.findChild<FormTaskArrangement *>()->setLastRequest(last);
    QSignalSpy request(&w, &MainWindow::signalSendRendingOrderRequest);
    ModalAnswer answers({answer});
    w.slotRecvOrderData(buildReplyPacket(9, 0, 1, 20, 0, 0, body));
    // Compared without waiting: this box has to be answered by the time the slot returns, because
    // the answer decides whether the reload is sent. The commit outcome box, in contrast, does not
    // hold up its slot.
    QCOMPARE(answers.seen.size(), asked ? 1 : 0);
    if (asked) {
        QCOMPARE(answers.seen.first().text, QStringLiteral("订单调度失败：忙，是否刷新列表？"));
        // The extra parentheses keep the commas inside the braces from being read by the
        // preprocessor as further macro arguments.
        QCOMPARE(answers.seen.first().buttons, (QStringList{QStringLiteral("是"), QStringLiteral("否")}));
    }
    QCOMPARE(request.count(), reloaded ? 1 : 0);
    if (reloaded)
        QCOMPARE(request.first(), (QList<QVariant>{QStringLiteral("P9"), 1, 3, 20}));
}

// ---- balance ----

void tst_MainWindowOrderRoad::balance_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("label");
    // The label shows balance minus fee_dj with two decimals: 125.5 - 20 gives 105.50. A numeric
    // string counts as its number, and text that is no number counts as 0, so 0 - 20 gives -20.00.
    QTest::newRow("numbers") << QByteArray(R"({"balance":125.5,"fee_dj":20})") << "105.50";
    QTest::newRow("balance as a numeric string") << QByteArray(R"({"balance":"125.5","fee_dj":20})") << "105.50";
    QTest::newRow("balance not a number") << QByteArray(R"({"balance":"lots","fee_dj":20})") << "-20.00";
    QTest::newRow("not an object") << QByteArray("[]") << "";
}

void tst_MainWindowOrderRoad::balance()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, label);
    MainWindow w;
    startWork(w, partners());
    // Emptied first so that the row whose body is not an object can show that the label was left
    // untouched.
    w.form()->balanceLabel->clear();
    w.slotRecvAccountData(buildReplyPacket(1, 0, 255, 6, 0, 0, body));
    QCOMPARE(w.form()->balanceLabel->text(), label);
    if (label == QLatin1String("105.50"))
        QCOMPARE(w.form()->moneyWidget->toolTip(), QStringLiteral("总渲染币：125.50\n可用渲染币：105.50\n在途渲染币：20.00"));
    // If state 5 were not checked, this body would change the label to 1.00.
    w.slotRecvAccountData(buildReplyPacket(1, 0, 255, 6, 0, 5, R"({"balance":1})"));   // state 5: nothing
    QCOMPARE(w.form()->balanceLabel->text(), label);
}

// The partner site refuses the old token: one new login, signed over the exact text, and the
// balance asked again with the new token; a tick meanwhile asks nothing more.
void tst_MainWindowOrderRoad::partnerBalanceLogsInOnceOnARefusedToken()
{
    FarmHttpServer site;
    const QString suffix = QStringLiteral("&k=abcdefghijklmnopqrstuvw");
    site.setSignSuffix(suffix);
    QVERIFY(site.listen(0));
    setSetting("PartnerApiHost", QStringLiteral("http://127.0.0.1:%1").arg(site.serverPort()));
    // The client and the test server need the same suffix, because it is part of the text being
    // signed; with different ones the signatures could not match.
    setSetting("PartnerSignSuffix", suffix);
    MainWindow w;
    w.setOnlineState();
    startWork(w, partners(), 1, true, QStringLiteral("stale"));
    w.httpSender()->setSignSuffix(suffix);
    // The expected path is: balance asked with the stale token, refusal, login, new token, balance
    // asked again. The second call below comes while the first is still unanswered and must start
    // nothing.
    w.slotRefreshAccount();
    w.slotRefreshAccount();   // while the first is waiting: skipped
    QTRY_COMPARE_WITH_TIMEOUT(w.form()->balanceLabel->text(), QStringLiteral("88.80"), 10000);
    QCOMPARE(site.world().data.value(QStringLiteral("partner.logins")).toInt(), 1);
    QCOMPARE(w.partnerToken(), QStringLiteral("T1-demo"));

    QList<HttpRequest> logins;
    int balances = 0;
    for (const HttpRequest &r : site.requests()) {
        if (r.path == QLatin1String("/api/login.php"))
            logins << r;
        balances += r.path == QLatin1String("/api/balance.php") ? 1 : 0;
    }
    QCOMPARE(logins.size(), 1);
    // One request was refused and one succeeded. A third would mean that the skipped refresh had
    // gone out after all.
    QCOMPARE(balances, 2);
    const QString digest = QString::fromLatin1(QCryptographicHash::hash("demo123", QCryptographicHash::Md5).toHex());
    // The signed text holds the parameters as plain name=value pairs in this order, with the
    // password already hashed, followed directly by the suffix. Changing the order or the encoding
    // changes the hash, so the client has to build exactly this text.
    const QByteArray text = (QStringLiteral("password=") + digest + QStringLiteral("&sessionid=-1&username=demo") + suffix).toUtf8();
    QCOMPARE(logins.first().query.queryItemValue(QStringLiteral("sign")),
             QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex()));
    // Nothing secret reaches the log file.
    for (const QString &line : logFileLines()) {
        QVERIFY2(!line.contains(digest), qPrintable(line));
        QVERIFY2(!line.contains(QStringLiteral("T1-demo")), qPrintable(line));
    }
}

// ---- web pages ----

void tst_MainWindowOrderRoad::webPages_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("address");
    // The token tok&1 must appear as tok%261: the ampersand becomes %26 and the 1 follows it. Left
    // as it is, the ampersand would end the t parameter early.
    const QString zh = QStringLiteral("http://zh.example.test/client/login.htm?u=demo&t=tok%261&c=1111&r=");
    const QString en = QStringLiteral("http://en.example.test/client/login?u=demo&t=tok%261&c=1111&r=");
    QTest::newRow("home") << "zh-cn" << "index" << "usr/personalCenter" << zh + QStringLiteral("usr/personalCenter");
    QTest::newRow("home, English") << "en-us" << "index" << "/usr/tasks" << en + QStringLiteral("/usr/tasks");
    QTest::newRow("guide, English") << "en-us" << "guide" << "help" << en + QStringLiteral("help");
    QTest::newRow("price, English opens the Chinese site") << "en-us" << "price" << "renderPrice" << zh + QStringLiteral("renderPrice");
    QTest::newRow("forum") << "zh-cn" << "community" << "bbs" << zh + QStringLiteral("bbs");
    QTest::newRow("recharge") << "zh-cn" << "charge" << "onlinePayPage" << zh + QStringLiteral("onlinePayPage");
    QTest::newRow("recharge, English") << "en-us" << "charge" << "deposit" << en + QStringLiteral("deposit");
    // The language is compared with case, so EN-US does not count as English and gets both the
    // Chinese host and the Chinese page name.
    QTest::newRow("case differs: Chinese") << "EN-US" << "guide" << "renderQA" << zh + QStringLiteral("renderQA");
}

void tst_MainWindowOrderRoad::webPages()
{
    QFETCH(QString, language);
    QFETCH(QString, entry);
    QFETCH(QString, page);
    QFETCH(QString, address);
    setSetting("Language", language);
    setSetting("WebHost", QStringLiteral("http://zh.example.test"));
    setSetting("WebHostEn", QStringLiteral("http://en.example.test"));
    MainWindow w;
    startWork(w, partners());
    QSignalSpy token(&w, &MainWindow::signalSendGetWebToken);
    // Maps the entry names in the table to the slots behind the buttons. A name missing here would
    // yield a null member pointer, and calling through that is undefined, so a new row needs a key
    // in this map.
    const QMap<QString, void (MainWindow::*)()> entries{{QStringLiteral("index"), &MainWindow::slotIndexBtn_clicked},
                                                        {QStringLiteral("guide"), &MainWindow::slotGuideBtn_clicked},
                                                        {QStringLiteral("price"), &MainWindow::slotPriceBtn_clicked},
                                                        {QStringLiteral("community"), &MainWindow::slotCommunityBtn_clicked},
                                                        {QStringLiteral("charge"), &MainWindow::on_chargeBtn_clicked}};
    (w.*entries.value(entry))();
    QCOMPARE(token.count(), 1);
    QCOMPARE(token.first().at(0).toString(), QStringLiteral("demo"));
    // A click opens nothing yet. It asks for a token and remembers the page, and the address is
    // put together when the token arrives.
    QCOMPARE(w.pendingWebPage(), page);
    w.slotRecvWebToken(QStringLiteral("tok&1"), QStringLiteral("late"));   // an error text: nothing opens
    QCOMPARE(recorded(recorderFile()), QStringList());
    // The failed answer just before must not have cleared the remembered page, because this good
    // answer still opens it without a new click.
    w.slotRecvWebToken(QStringLiteral("tok&1"), QString());
    QCOMPARE(recorded(recorderFile()), QStringList{address});
    for (const QString &line : logFileLines())
        QVERIFY2(!line.contains(QStringLiteral("tok&1")) && !line.contains(QStringLiteral("tok%261")), qPrintable(line));

    // Offline the entries ask nothing.
    w.setOfflineState();
    (w.*entries.value(entry))();
    // Still the single request made by the first click, while the window was online.
    QCOMPARE(token.count(), 1);
}

// The partner charge link opens only in answer to a request of ours, once per request.
void tst_MainWindowOrderRoad::chargeLinkOnlyWhenAsked()
{
    MainWindow w;
    startWork(w, partners(), 1, true, QStringLiteral("t"));
    QSignalSpy ask(&w, &MainWindow::signalSendGetChargeLink);
    const QByteArray reply = buildReplyPacket(4, 0, 9, 901, 0, 0, R"({"chargeUrl":"http://127.0.0.1/charge.htm"})");
    // The same reply is used before and after a request, so the only thing that can keep it from
    // opening here is that nothing was asked for.
    w.slotRecvPartnerData(reply);
    QCOMPARE(recorded(recorderFile()), QStringList());
    w.slotGoToChargeWeb();
    QCOMPARE(ask.count(), 1);
    w.slotRecvPartnerData(reply);
    // The first reply used up the request, so this repeat opens nothing and the list below holds
    // one address.
    w.slotRecvPartnerData(reply);
    QCOMPARE(recorded(recorderFile()), QStringList{QStringLiteral("http://127.0.0.1/charge.htm")});
    // A file address is never opened, asked for or not.
    w.slotGoToChargeWeb();
    // A request is pending at this point, so it is the address itself that must be turned down.
    // The count stays at the one page opened earlier.
    w.slotRecvPartnerData(buildReplyPacket(5, 0, 9, 901, 0, 0, R"({"chargeUrl":"file:///etc/passwd"})"));
    QCOMPARE(recorded(recorderFile()).size(), 1);
}

// ---- recharge ----

// The dialog's own pictures are in the resources, at the sizes its widgets give them.
void tst_MainWindowOrderRoad::rechargePictures()
{
    const QPixmap background(QStringLiteral(":/resources/4.5.3/Alipay/bg.png"));
    QVERIFY(background.width() >= 289 && background.height() >= 365);
    QCOMPARE(QPixmap(QStringLiteral(":/resources/4.5.3/Alipay/paySuccess.png")).size(), QSize(60, 60));
    const QPixmap tip(QStringLiteral(":/resources/4.5.3/Alipay/alipayScan.png"));
    // A picture that fails to load has width 0 and would pass the width limit, hence the separate
    // null check. The two checks above need none, as they ask for a minimum or an exact size.
    QVERIFY(!tip.isNull() && tip.width() <= 180);
    MainWindow w;
    startWork(w, partners());
    QVERIFY(!w.alipayPage()->findChild<QLabel *>(QStringLiteral("m_labelPic"))->pixmap(Qt::ReturnByValue).isNull());
}

void tst_MainWindowOrderRoad::rechargeDialog()
{
    FarmHttpServer web;
    QVERIFY(web.listen(0));
    MainWindow w;
    startWork(w, partners());
    w.httpSender()->setWebBaseUrl(QStringLiteral("http://127.0.0.1:%1").arg(web.serverPort()));
    w.show();
    // Puts the dialog on the success page first, so the page check below proves that showing a new
    // amount switches back to the code page.
    w.slotAlipaySuccess(QStringLiteral("1"));   // the success view was up before
    w.slotShowAlipayDlg(QStringLiteral("12.5"));
    FormAlipay *page = w.alipayPage();
    QCOMPARE(page->findChild<QLabel *>(QStringLiteral("m_labelMoney"))->text(), QStringLiteral("¥12.5"));
    QCOMPARE(page->currentPage()->objectName(), QStringLiteral("m_pageBarcode"));
    QVERIFY(w.alipayDialog()->isVisible());
    auto *code = page->findChild<QLabel *>(QStringLiteral("m_labelBarcode"));
    QTRY_VERIFY_WITH_TIMEOUT(!code->pixmap(Qt::ReturnByValue).isNull(), 20000);
    QCOMPARE(web.requests().size(), 1);
    QCOMPARE(web.requests().first().query.queryItemValue(QStringLiteral("money")), QStringLiteral("12.5"));
    QCOMPARE(web.requests().first().query.queryItemValue(QStringLiteral("userId")), QStringLiteral("7"));

    // A picture bigger than the limit is dropped and the code area stays empty.
    web.setHttpHandler(QStringLiteral("/aliQR.htm"), [](const HttpRequest &) {
        // The body is 4096 bytes over the limit. The picture type is still declared, so the reply
        // looks like a normal answer apart from its size and content.
        HttpReply r = HttpReply::text(QByteArray(int(HttpSender::kMaxBarcodeBytes) + 4096, 'x'));
        r.contentType = QByteArrayLiteral("image/png");
        return r;
    });
    QSignalSpy picture(w.httpSender(), &HttpSender::barcodeReady);
    const QPoint where = w.alipayDialog()->pos();
    w.slotShowAlipayDlg(QStringLiteral("3"));
    QVERIFY(picture.wait(5000));
    // The signal is still sent for a dropped picture, with empty bytes as its second argument. The
    // code label held the first QR until then, so its being empty below shows that the old code
    // was cleared.
    QVERIFY(picture.first().at(1).toByteArray().isEmpty());
    QVERIFY(code->pixmap(Qt::ReturnByValue).isNull());
    QCOMPARE(w.alipayDialog()->pos(), where);   // already shown: left where it was
    // For a person to look at: KORVANE_SCREENSHOT_DIR names where the dialog's picture goes.
    if (!screenshotDir().isEmpty()) {
        FarmHttpServer demo;   // the farm's own QR again
        QVERIFY(demo.listen(0));
        w.httpSender()->setWebBaseUrl(QStringLiteral("http://127.0.0.1:%1").arg(demo.serverPort()));
        w.slotShowAlipayDlg(QStringLiteral("12.5"));
        QTRY_VERIFY_WITH_TIMEOUT(!code->pixmap(Qt::ReturnByValue).isNull(), 20000);
        QVERIFY(keepScreenshot(w.alipayDialog(), QStringLiteral("alipay-qr.png")));
        w.slotAlipaySuccess(QStringLiteral("12.5"));
        QVERIFY(keepScreenshot(w.alipayDialog(), QStringLiteral("alipay-success.png")));
    }
}

void tst_MainWindowOrderRoad::rechargeSuccessCountsDown()
{
    MainWindow w;
    startWork(w, partners());
    CtrlAlipay ctrl;
    ctrl.setTickMs(20);   // the count of ticks is what matters
    FormAlipay *page = w.alipayPage();
    // These connections form a loop. The window starts the timer, each tick updates the page, the
    // page's hide request goes to the controller, which stops counting, and the controller's own
    // hide signal then closes the dialog.
    connect(&w, &MainWindow::signalStartAlipaySuccessTimer, &ctrl, &CtrlAlipay::slotStartTimer);
    connect(&ctrl, &CtrlAlipay::signalShowLeftTime, page, &FormAlipay::slotShowLeftTime);
    connect(page, &FormAlipay::signalHideAlipayDlg, &ctrl, &CtrlAlipay::slotHideAlipayDlg);
    connect(&ctrl, &CtrlAlipay::signalHideAlipayDlg, &w, &MainWindow::slotHideAlipayDlg);
    w.show();
    auto *left = page->findChild<QLabel *>(QStringLiteral("m_labelLeftTime"));
    QStringList counted;   // the text after each tick
    // Connected after the page's own slot on the same signal. Direct connections run in the order
    // they were made, so the label already has its new text when it is read here.
    connect(&ctrl, &CtrlAlipay::signalShowLeftTime, this, [&] { counted << left->text(); });
    w.slotAlipaySuccess(QStringLiteral("30"));
    QVERIFY(w.alipayDialog()->isVisible());
    QCOMPARE(page->currentPage()->objectName(), QStringLiteral("m_pageSuccess"));
    QCOMPARE(page->findChild<QLabel *>(QStringLiteral("m_labelMoney"))->text(), QStringLiteral("¥30"));
    QCOMPARE(left->text(), QStringLiteral("请重新提交任务\n3秒后自动关闭"));
    QVERIFY(ctrl.isCounting());
    QTRY_VERIFY_WITH_TIMEOUT(!w.alipayDialog()->isVisible(), 20000);
    QVERIFY(!ctrl.isCounting());
    const auto leftText = [](int n) { return QStringLiteral("请重新提交任务\n%1秒后自动关闭").arg(n); };
    // The first tick still shows 3, the next two show 2 and 1, and the fourth leaves the text at 1
    // while it closes the dialog. That makes four entries for a countdown from 3.
    QCOMPARE(counted, (QStringList{leftText(3), leftText(2), leftText(1), leftText(1)}));   // the fourth tick closes

    // Closed by hand during a countdown: hidden at once, the timer stopped; a later push starts at 3.
    w.slotAlipaySuccess(QStringLiteral("30"));
    QVERIFY(w.alipayDialog()->isVisible());
    // The whole chain from button to window runs inside the click, so the checks that follow need
    // no waiting.
    page->findChild<QPushButton *>(QStringLiteral("closeBtn"))->click();
    QVERIFY(!w.alipayDialog()->isVisible());
    QVERIFY(!ctrl.isCounting());
    w.slotAlipaySuccess(QStringLiteral("30"));
    QCOMPARE(page->leftTime(), 3);
}

// A second refused order while the first picture loads: the code area shows the new amount's
// picture only, and a late picture of the earlier request is dropped.
void tst_MainWindowOrderRoad::rechargePictureBelongsToItsRequest()
{
    // Makes a black square PNG of the given side. Since the size is all that differs, it
    // identifies which picture ended up in the label.
    auto png = [](int side) {
        QImage image(side, side, QImage::Format_RGB32);
        image.fill(Qt::black);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    };
    FarmHttpServer web;
    QVERIFY(web.listen(0));
    // The picture's side tells the amount it was made for.
    web.setHttpHandler(QStringLiteral("/aliQR.htm"), [&png](const HttpRequest &r) {
        HttpReply reply = HttpReply::text(png(r.query.queryItemValue(QStringLiteral("money")).toInt() * 10));
        reply.contentType = QByteArrayLiteral("image/png");
        return reply;
    });
    MainWindow w;
    startWork(w, partners());
    w.httpSender()->setWebBaseUrl(QStringLiteral("http://127.0.0.1:%1").arg(web.serverPort()));
    w.show();
    QSignalSpy ready(w.httpSender(), &HttpSender::barcodeReady);
    w.slotShowAlipayDlg(QStringLiteral("3"));
    // Follows at once, before the test waits for the first picture. An amount of 3 would give a 30
    // pixel square and 5 gives 50, so the size check below tells which request won.
    w.slotShowAlipayDlg(QStringLiteral("5"));
    auto *code = w.alipayPage()->findChild<QLabel *>(QStringLiteral("m_labelBarcode"));
    QTRY_VERIFY_WITH_TIMEOUT(!code->pixmap(Qt::ReturnByValue).isNull(), 20000);
    QCOMPARE(code->pixmap(Qt::ReturnByValue).size(), QSize(50, 50));
    QCOMPARE(w.alipayPage()->findChild<QLabel *>(QStringLiteral("m_labelMoney"))->text(), QStringLiteral("¥5"));
    // Only the picture asked for last was answered; the first request was abandoned.
    QCOMPARE(ready.count(), 1);
    // The request number sent with the picture. The earlier request is taken to be one lower,
    // which is how the late answer is imitated below.
    const quint64 last = ready.first().at(0).value<quint64>();
    // A picture of the earlier request, arriving now, changes nothing.
    emit w.httpSender()->barcodeReady(last - 1, png(30));
    QCOMPARE(code->pixmap(Qt::ReturnByValue).size(), QSize(50, 50));
    // Nor does a second copy of the answered one.
    emit w.httpSender()->barcodeReady(last, png(70));
    // The number matches the last request, but that one has already been answered. Had the copy
    // been accepted, the label would now be 70 by 70.
    QCOMPARE(code->pixmap(Qt::ReturnByValue).size(), QSize(50, 50));
}

QTEST_MAIN(tst_MainWindowOrderRoad)
#include "tst_MainWindowOrderRoad.moc"
