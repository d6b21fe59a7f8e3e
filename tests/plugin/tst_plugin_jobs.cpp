// Scene analysis, the job document, the hand-off to the client and the price query.

#include "MaxHost.h"
#include "MaxSdkHost.h"
#include "PluginScene.h"
#include "PriceServerThread.h"
#include "Registry.h"
#include "SceneInfo.h"
#include "TempEnv.h"
#include "TextConvert.h"
#include "TrelvixGlobals.h"
#include "TrelvixNet.h"
#include "Win32Host.h"
#include "Winsock.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// The path leaves out the hive, which setSetting() passes separately; a scene's JSON registry
// names the same key with the HKCU prefix.
const char kSettings[] = "Software\\Halvorn\\ZUDuvizi\\Settings";

// Call it once the Session exists, as the tests here do, because building one sets up the
// environment and loads the scene with its registry. Numbers such as ports are stored as text too.
void setSetting(const char *name, const std::string &value)
{
    platform::RegistryStore().setValue(platform::RegHive::CurrentUser, kSettings, name, platform::RegValue::fromString(value));
}

QString pxFile(const TempEnv &env, const char *name)
{
    return env.dataHome() + QStringLiteral("/halvorn/PX/") + QLatin1String(name);
}

// A file that can't be opened gives the same empty result as an empty file. Checks on the content
// then fail with a normal message; a test about existence has to ask QFile::exists().
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A host with the scene loaded and boxes recorded.
struct Session
{
    // Members are built in this order and destroyed in reverse, so the environment exists before
    // the host and outlives it. Swapping the two lines would break that.
    TempEnv env;
    MaxHost host;
    Session(const Json::Value &scene)
    {
        host.setTimeScale(0);
        std::string error;
        // A failed QVERIFY in a constructor would leave just the constructor and let the test go
        // on with no scene. qFatal() stops the program instead.
        if (!host.loadScene(scene, &error))
            qFatal("scene: %s", error.c_str());
        // Tests write files such as path.ini and an old log here themselves, and QFile doesn't
        // create missing folders.
        QDir().mkpath(env.dataHome() + QStringLiteral("/halvorn/PX"));
        QDir().mkpath(env.dataHome() + QStringLiteral("/halvorn/jobs"));
    }
    std::vector<Json::Value> events(const char *kind) const
    {
        std::vector<Json::Value> out;
        for (const Json::Value &e : host.transcript())
            if (e["kind"].asString() == kind)
                out.push_back(e);
        return out;
    }
};

Json::Value vrayScene()
{
    // The scene is returned by value, so a test can change its copy without touching the others.
    // The numbers below are the inputs from which vrayJobDocument() gets its expected values.
    Json::Value s = pluginscene::scene("V_Ray_Adv_3_00_08", "zh-cn");
    Json::Value &p = s["properties"];
    p["gi_on"] = true;
    // With types 0 and 3, vrayJobDocument() expects irradiance-map and light-cache keys in the
    // price parameters and no dmcgi_subdivs.
    p["gi_primary_type"] = 0;
    p["gi_secondary_type"] = 3;
    p["adv_irradmap_mode"] = 0;
    p["lightcache_mode"] = 0;
    p["caustics_on"] = false;
    p["output_on"] = false;
    p["camera_type"] = 0;
    p["camera_fov"] = 45.0;
    // A multiplier below 1 shows which rule applies: the reflection value 8 stays 8 when the
    // multiplier is raised to 1, and becomes 4 when the true 0.5 is used.
    p["dmc_subdivs_mult"] = 0.5;
    p["gi_ao_on"] = true;
    p["gi_irradmap_minRate"] = -3;
    p["gi_irradmap_maxRate"] = 0;
    p["gi_irradmap_subdivs"] = 50;
    p["gi_irradmap_interpSamples"] = 20;
    p["lightcache_subdivs"] = 1000;
    p["lightcache_bounces"] = 100;
    p["lightcache_prefilter_on"] = true;
    p["imageSampler_type"] = 1;
    p["twoLevel_baseSubdivs"] = 1;
    p["twoLevel_fineSubdivs"] = 4;
    p["dmc_earlyTermination_amount"] = 0.85;
    p["dmc_earlyTermination_minSamples"] = 8;
    // The fifth decimal is there to be rounded: four decimals give 0.0013.
    p["dmc_earlyTermination_threshold"] = 0.00126;
    p["options_overrideDepth_on"] = true;
    p["options_overrideDepth"] = 5;
    s["render"]["timeType"] = 2;
    s["render"]["start"] = 0;
    s["render"]["end"] = 100;
    s["render"]["nth"] = 1;
    s["render"]["saveFile"] = true;
    s["render"]["outputFile"] = "D:\\out\\box.jpg";
    s["render"]["width"] = 1920;
    s["render"]["height"] = 1080;
    s["cameras"] = Json::Value(Json::arrayValue);
    s["cameras"].append("Camera01");
    s["materials"]["reflection"] = 8;
    s["materials"]["refraction"] = 0;
    s["lightSubdivsMean"] = 16;
    // append() stores a copy, so one object can be changed and added again. The five entries name
    // four files: a map and a photometric file that exist, a GI map and a proxy that don't.
    Json::Value a;
    a["file"] = "c:\\maps\\wood.jpg";
    a["type"] = 1;
    a["found"] = true;
    s["assets"].append(a);
    s["assets"].append(a); // two materials, one file
    // The type is still 1, as for the bitmap before it, so the extension alone makes this a GI
    // map.
    a["file"] = "c:\\maps\\gone.vrmap";
    a["found"] = false;
    s["assets"].append(a);
    a["file"] = "c:\\ies\\a.ies";
    a["type"] = 3;
    a["found"] = true;
    s["assets"].append(a);
    a["file"] = "c:\\proxy\\tree.vrmesh";
    a["type"] = 7;
    a["found"] = false;
    s["assets"].append(a);
    return s;
}

} // namespace

// The tests share process-wide state, such as the registry store, the Winsock failure switch and
// the program starter, so what a test sets there must be undone or set anew before the next one
// depends on it.
class TestPluginJobs : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after each row, also when a check has failed and left the test early.
    // noListener() and connectionFailures() switch the start-up failure on and leave the reset to
    // this slot.
    void cleanup() { win32::setWsaStartupFailure(0); }
    void frames_data();
    void frames();
    void noListener();
    void sendLogLimit_data();
    void sendLogLimit();
    void clientStart_data();
    void clientStart();
    void clientRunning();
    void requestBytes();
    void replies_data();
    void replies();
    void replyWaitEnds();
    void connectionFailures();
    void frameTypes_data();
    void frameTypes();
    void assetClasses_data();
    void assetClasses();
    void vrayJobDocument();
    void elaraJobDocument();
    void rounding_data();
    void rounding();
    void renderRate();
    void sceneToClient();
};

void TestPluginJobs::frames_data()
{
    // size picks the job: 0 leaves it without a name, a negative value gives it a Chinese name,
    // and a positive one is the exact length of the JSON in bytes.
    QTest::addColumn<int>("size");
    QTest::addColumn<QByteArray>("header");
    QTest::newRow("empty object") << 0 << QByteArray("");
    QTest::newRow("Chinese") << -1 << QByteArray("");
    // 70000 is 0x00011170, sent with the lowest byte first: 70 11 01 00. The length needs a third
    // byte, and the written-out header checks pluginFrameHeader() against a value it didn't
    // compute itself.
    QTest::newRow("70000 bytes") << 70000 << QByteArray("70 11 01 00");
}

void TestPluginJobs::frames()
{
    QFETCH(int, size);
    QFETCH(QByteArray, header);
    Session s(vrayScene());
    QTcpServer listener;
    QVERIFY(listener.listen(QHostAddress::LocalHost, 0));
    setSetting("PluginJobPort", std::to_string(listener.serverPort()));
    Json::Value job(Json::objectValue);
    if (size < 0)
        job["name"] = "渲染任务";
    Json::Value params;
    params["plugin_version"] = "4.5.3.17";
    if (size > 0) {
        // Pad the name so that the whole text is exactly size bytes.
        job["name"] = "";
        // sendJobToClient() adds these parameters to the job, so they have to be in place when the
        // length is measured. The empty name is there for the same reason: its key and quotes
        // count, and each x then adds one byte.
        job["priceparams"] = params;
        const std::size_t base = MaxHost::jsonLine(job).size();
        job["name"] = std::string(size - base, 'x');
    }
    TrelvixNet net;
    net.sendJobToClient(job, params);
    // The text is made after the call because the call changes the job by adding priceparams; a
    // text made earlier would be shorter than the one sent.
    const std::string json = MaxHost::jsonLine(job);
    if (size > 0)
        QCOMPARE(int(json.size()), size);
    QVERIFY(listener.waitForNewConnection(5000));
    QTcpSocket *peer = listener.nextPendingConnection();
    QByteArray got;
    // The large row sends 70004 bytes, which can arrive in several pieces. Reading stops when all
    // are there or when nothing comes for five seconds.
    while (got.size() < int(json.size()) + 4 && peer->waitForReadyRead(5000))
        got += peer->readAll();
    QCOMPARE(got.mid(4), QByteArray::fromStdString(json));
    // The header counts bytes, not characters: the four Chinese characters of the name take twelve
    // bytes in UTF-8.
    QCOMPARE(got.left(4), QByteArray::fromStdString(pluginFrameHeader(json.size())));
    if (!header.isEmpty())
        QCOMPARE(got.left(4).toHex(' '), header);
    QVERIFY(job["priceparams"] == params);
    const auto boxes = s.events("messagebox");
    // A successful hand-off also shows a box, and exactly one.
    QCOMPARE(int(boxes.size()), 1);
    QCOMPARE(QString::fromStdString(boxes[0]["text"].asString()), QStringLiteral("任务已交给客户端，是否受理请至客户端查看"));
    QCOMPARE(QString::fromStdString(boxes[0]["caption"].asString()), QStringLiteral("提示"));
}

void TestPluginJobs::noListener()
{
    Session s(vrayScene());
    QTcpServer closed;
    // Listening and then closing yields a port number that was free a moment ago, so the
    // connection is refused at once and no fixed number has to be assumed unused.
    QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
    setSetting("PluginJobPort", std::to_string(closed.serverPort()));
    closed.close();
    Json::Value job(Json::objectValue);
    TrelvixNet net;
    net.sendJobToClient(job, Json::Value());
    const auto boxes = s.events("messagebox");
    QCOMPARE(int(boxes.size()), 1);
    QCOMPARE(QString::fromStdString(boxes[0]["text"].asString()), QStringLiteral("请登录客户端后再试"));
    QCOMPARE(QString::fromStdString(boxes[0]["caption"].asString()), QStringLiteral("connect client failed!"));
    // A refused connection must leave no trace of a job that was not sent: no log record, and no
    // priceparams added to the caller's document.
    QVERIFY(!QFile::exists(pxFile(s.env, "getSendInfo.txt")));
    QVERIFY(!job.isMember("priceparams"));

    win32::setWsaStartupFailure(WSASYSNOTREADY);
    // A new object is made after the switch is set, so its start-up meets the failure.
    TrelvixNet other;
    other.sendJobToClient(job, Json::Value());
    // The first box is still in the transcript, so the newest one is read with back().
    QCOMPARE(QString::fromStdString(s.events("messagebox").back()["caption"].asString()), QStringLiteral("WSAStartup failed!"));
}

void TestPluginJobs::sendLogLimit_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<bool>("kept");
    // The limit is inclusive: a log of exactly 30000 bytes is still extended, and one byte more
    // empties it before the new record. A size of -1 means that no file is made.
    QTest::newRow("30000 bytes: appended") << 30000 << true;
    QTest::newRow("30001 bytes: emptied") << 30001 << false;
    QTest::newRow("no log yet") << -1 << false;
}

void TestPluginJobs::sendLogLimit()
{
    QFETCH(int, before);
    QFETCH(bool, kept);
    Session s(vrayScene());
    const QString log = pxFile(s.env, "getSendInfo.txt");
    if (before >= 0) {
        // The file object ends with this block, which flushes and closes the old log before the
        // plug-in opens it.
        QFile f(log);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(before, 'o'));
    }
    QTcpServer listener;
    QVERIFY(listener.listen(QHostAddress::LocalHost, 0));
    setSetting("PluginJobPort", std::to_string(listener.serverPort()));
    Json::Value job;
    job["name"] = "箱子";
    TrelvixNet net;
    net.sendJobToClient(job, Json::Value());
    const QByteArray text = readAll(log);
    QCOMPARE(text.startsWith("ooo"), kept);
    // In an extended log the new record starts right after the old bytes; in the other two cases
    // the whole file is the new record.
    const QByteArray record = kept ? text.mid(before) : text;
    // Code page 936 throughout: the fixed texts and the JSON.
    QVERIFY(record.contains(QByteArray::fromStdString(wideToCodePage(L"插件发送给客户端的数据流\n∨∨∨∨∨∨\n", 936))));
    // The socket carries the same JSON in UTF-8, as frames() compares it. The log needs its own
    // conversion, and looking for UTF-8 bytes here would find nothing.
    QVERIFY(record.contains(QByteArray::fromStdString(wideToCodePage(L"\"name\":\"箱子\"", 936))));
    QVERIFY(record.endsWith(QByteArray::fromStdString(wideToCodePage(L"\n∧∧∧∧∧∧\n", 936)) + QByteArray(46, '-') + "\n"));
}

void TestPluginJobs::clientStart_data()
{
    QTest::addColumn<QString>("installDir"); // "<nokey>": no settings key, "<novalue>": key without InstallDir
    QTest::addColumn<QByteArray>("pathIni");
    QTest::addColumn<QString>("started"); // Windows path started, empty: nothing
    QTest::newRow("InstallDir set") << "D:\\Apps\\Client" << QByteArray() << "D:\\Apps\\Client\\Korvane.exe";
    // The path itself contains "=", so the line has to be split at the first one; cutting at a
    // later one would lose "D:/a".
    QTest::newRow("no key, path.ini") << "<nokey>" << QByteArray("[Settings]\nclientpath=D:/a=b/Korvane.exe\n") << "D:/a=b/Korvane.exe";
    // The carriage return is part of the line ending and must not end up in the path.
    QTest::newRow("no key, path.ini with CRLF") << "<nokey>" << QByteArray("[Settings]\r\nclientpath=D:\\K\\Korvane.exe\r\n") << "D:\\K\\Korvane.exe";
    // The last line also counts without a newline after it. The settings key exists here, so the
    // fallback depends on the missing value and not on the missing key.
    QTest::newRow("key without InstallDir") << "<novalue>" << QByteArray("[Settings]\nclientpath=E:\\Korvane.exe") << "E:\\Korvane.exe";
    QTest::newRow("no second line") << "<nokey>" << QByteArray("[Settings]") << "";
    QTest::newRow("no path.ini") << "<nokey>" << QByteArray() << "";
    // The file name differs from the client's in case alone, and that is enough for nothing to be
    // started.
    QTest::newRow("another program") << "<nokey>" << QByteArray("[Settings]\nclientpath=D:\\evil\\korvane.exe\n") << "";
}

void TestPluginJobs::clientStart()
{
    QFETCH(QString, installDir);
    QFETCH(QByteArray, pathIni);
    QFETCH(QString, started);
    Json::Value scene = vrayScene();
    // Without this the scene's registry would bring the settings key, and the rows for a missing
    // key would test something else.
    scene.removeMember("registry");
    Session s(scene);
    // Writing an unrelated value creates the key while InstallDir stays absent.
    if (installDir == QStringLiteral("<novalue>"))
        setSetting("Language", "zh-cn");
    else if (installDir != QStringLiteral("<nokey>"))
        setSetting("InstallDir", installDir.toStdString());
    if (!pathIni.isEmpty()) {
        QFile f(pxFile(s.env, "path.ini"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(pathIni);
    }
    std::vector<win32::StartRequest> starts;
    // The replacement records the request and returns true, so startClient() sees a successful
    // start while no program runs.
    win32::setStarter([&](const win32::StartRequest &r) { starts.push_back(r); return true; });
    TrelvixNet net;
    net.startClient();
    // The starter is global and refers to the local list. It is removed before the checks, since a
    // failing one returns early and would leave it pointing at a destroyed variable.
    win32::setStarter(nullptr);
    if (started.isEmpty()) {
        QCOMPARE(int(starts.size()), 0);
        return;
    }
    QCOMPARE(int(starts.size()), 1);
    QCOMPARE(QString::fromStdWString(starts[0].file), started);
    QCOMPARE(QString::fromStdWString(starts[0].verb), QStringLiteral("open")); // never "runas"
}

void TestPluginJobs::clientRunning()
{
    Json::Value scene = vrayScene();
    scene["processes"].append("3dsmax.exe");
    // This name differs from the client's in case alone and must not count as the running client;
    // only after the exact name is added does the answer become 1.
    scene["processes"].append("korvane.exe");
    {
        // The block ends this session before the next is built, so the two environments and hosts
        // never exist together.
        Session s(scene);
        QCOMPARE(isClientRunning(), 0);
    }
    scene["processes"].append("Korvane.exe");
    Session s(scene);
    QCOMPARE(isClientRunning(), 1);
}

void TestPluginJobs::requestBytes()
{
    Session s(vrayScene());
    setSetting("PriceServer", "price.example:8081");
    // The setting is written first because the host name is already split from the port when the
    // constructor returns.
    TrelvixNet net;
    QCOMPARE(QString::fromStdString(net.hostName), QStringLiteral("price.example"));
    const std::string body = "params=" + std::string(2993, 'a');
    QCOMPARE(int(body.size()), 3000);
    // Content-Length is 3000, the 7 characters of "params=" and the 2993 that follow. The line
    // break sent after the body is not counted in it.
    const std::string expected = "POST /price/sumPriceParam.htm HTTP/1.1\r\nHost: price.example:8081\r\n"
                                 "Content-Type:application/x-www-form-urlencoded\r\nContent-Length:3000\r\n\r\n" + body + "\r\n";
    QCOMPARE(net.buildRequest(body), expected);
    // The percent sign, the ampersand and the plus are encoded; quotes, the space and the Chinese
    // text stay as they are. A percent sign produced by the encoding must not be encoded again:
    // "%&" becomes "%25%26".
    QCOMPARE(TrelvixNet::formEncode(R"({"a":"50%&b+c","d":"渲染 x"})"), std::string(R"({"a":"50%25%26b%2Bc","d":"渲染 x"})"));
}

void TestPluginJobs::replies_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<QByteArray>("expected");
    // This tells how the end of the reply was recognised. A chunked body counts as ended by length
    // too, and only the row without a length ends with the closed connection.
    QTest::addColumn<int>("ends");   // TrelvixNet::ReplyEnd
    const QByteArray price = R"({"status":"00","total_value":0.5})";
    const int length = int(TrelvixNet::ReplyEnd::Length);
    QTest::newRow("Content-Length") << int(PriceServer::Mode::ContentLength) << price << QByteArray() << QByteArray() << price
                                    << length;
    QTest::newRow("lower-case content-length") << int(PriceServer::Mode::LowerCaseLength) << price << QByteArray() << QByteArray()
                                               << price << length;
    QTest::newRow("chunked") << int(PriceServer::Mode::Chunked) << price << QByteArray() << QByteArray() << price << length;
    QTest::newRow("close") << int(PriceServer::Mode::Close) << price << QByteArray() << QByteArray() << price
                           << int(TrelvixNet::ReplyEnd::Closed);
    // A reply without a JSON object is still read to its end and gives an empty string; replies()
    // also expects no error text for it.
    QTest::newRow("not JSON") << int(PriceServer::Mode::NotJson) << price << QByteArray() << QByteArray() << QByteArray()
                              << length;
    // With the wrapping the body is "xx{a}yy{b}zz". The text from the first opening to the last
    // closing brace is kept, so the "yy" between the two objects stays in.
    QTest::newRow("first { to last }") << int(PriceServer::Mode::ContentLength) << QByteArray("{a}yy{b}") << QByteArray("xx")
                                       << QByteArray("zz") << QByteArray("{a}yy{b}") << length;
}

void TestPluginJobs::replies()
{
    QFETCH(int, mode);
    QFETCH(QByteArray, answer);
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QFETCH(QByteArray, expected);
    QFETCH(int, ends);
    Session s(vrayScene());
    PriceServerThread server;
    // The row's values are captured by copy, so the callback doesn't depend on this function's
    // locals.
    server.configure([=](PriceServer *p) {
        p->setMode(PriceServer::Mode(mode));
        p->setAnswer(answer);
        p->setWrapping(before, after);
    });
    setSetting("PriceServer", "127.0.0.1:" + std::to_string(server.port()));
    TrelvixNet net;
    // The server keeps a reply with a length open: read to its length, not to a wait's end.
    net.replyWaitSeconds = 120;
    net.queryTimeoutMs = 120000;
    Json::Value params;
    params["plugin_version"] = "4.5.3.17";
    QCOMPARE(QByteArray::fromStdString(net.requestPrice(params, 1, 0)), expected);
    QCOMPARE(int(net.replyEnd), ends);
    QVERIFY(net.errorText.empty());
    // The parameters hold no render_rate because the last argument of requestPrice() is 0. The
    // line break belongs to the request's fixed ending.
    QVERIFY(server.lastRequest().contains("params={\"plugin_version\":\"4.5.3.17\"}\r\n"));
    const QByteArray log = readAll(pxFile(s.env, "getPrice.txt"));
    QVERIFY(log.startsWith("*-*-*-*-*-*-*-*-*-*-*-*-*-*-*-*-*-*-*-*-*-*-*-*"));
    QVERIFY(log.contains(QByteArray::fromStdString(wideToCodePage(L"接收的数据\r\n", 936))));
}

void TestPluginJobs::replyWaitEnds()
{
    Session s(vrayScene());
    PriceServerThread server;
    // The server takes the request and never answers, so just the client's own limits can end the
    // query.
    server.configure([](PriceServer *p) { p->setMode(PriceServer::Mode::Hang); });
    setSetting("PriceServer", "127.0.0.1:" + std::to_string(server.port()));
    Json::Value params(Json::objectValue);
    {
        // The shortened wait ends the query by itself.
        TrelvixNet net;
        // Seconds and microseconds together make one wait, so the seconds must be 0 for a wait of
        // 0.2 seconds.
        net.replyWaitSeconds = 0;
        net.replyWaitMicroseconds = 200000; // the 10 s wait, shortened
        QCOMPARE(net.requestPrice(params, 2, 0), std::string());
        // A wait that runs out gives an empty answer but no error text, which sets it apart from
        // the failures in connectionFailures().
        QVERIFY(net.errorText.empty());
        QCOMPARE(server.requestCount(), 1);
    }
    // A long wait is still waiting once the server holds the request: only its owner's word ends it.
    TrelvixNet net;
    net.replyWaitSeconds = 600;
    net.queryTimeoutMs = 600000;
    // The flags are atomic because the owner thread sets them while this thread is inside the
    // query.
    std::atomic<bool> abort{false};
    std::atomic<bool> told{false};
    net.abort = &abort;
    std::thread owner([&] {
        QDeadlineTimer deadline(120000);
        // The block above made request 1, so a count of 2 means that the server holds this query.
        // The deadline lets the thread finish even if that request never arrives.
        while (server.requestCount() < 2 && !deadline.hasExpired())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // told is set before abort, so a query ended by the abort always finds it true afterwards.
        // In the other order the query could return in between and fail the check wrongly.
        told = true;
        abort = true;
    });
    QCOMPARE(net.requestPrice(params, 2, 0), std::string());
    // The flag must be read before join(); after it the thread has finished and the flag would be
    // true in any case.
    const bool waited = told.load();
    owner.join();
    QVERIFY2(waited, "the query ended before its wait was over");
    QVERIFY(net.errorText.empty());
}

void TestPluginJobs::connectionFailures()
{
    Session s(vrayScene());
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
    // The number is kept before close(), after which nothing listens there and the connection is
    // refused; Winsock's code for that is 10061.
    const quint16 port = closed.serverPort();
    closed.close();
    setSetting("PriceServer", "127.0.0.1:" + std::to_string(port));
    Json::Value params(Json::objectValue);
    TrelvixNet net;
    QCOMPARE(net.requestPrice(params, 1, 0), std::string());
    QCOMPARE(QString::fromStdWString(net.errorText), QStringLiteral("连接服务器失败，错误代码:10061。"));
    // The .invalid domain is reserved and never resolves, so this fails at the name lookup. A new
    // object follows, since the server setting is read at construction.
    setSetting("PriceServer", "no-such-host.invalid:80");
    TrelvixNet unresolved;
    QCOMPARE(unresolved.requestPrice(params, 1, 0), std::string());
    QCOMPARE(QString::fromStdWString(unresolved.errorText), QStringLiteral("域名解析失败，错误代码:11001。"));
    // Start-up comes before lookup and connection, so this message appears although the server
    // setting is still the unresolvable name.
    win32::setWsaStartupFailure(WSASYSNOTREADY);
    TrelvixNet noWinsock;
    QCOMPARE(noWinsock.requestPrice(params, 1, 0), std::string());
    QCOMPARE(QString::fromStdWString(noWinsock.errorText), QStringLiteral("windows 异步套接字启动失败。"));
}

void TestPluginJobs::frameTypes_data()
{
    QTest::addColumn<int>("timeType");
    QTest::addColumn<int>("nth");
    QTest::addColumn<QString>("pickup");
    QTest::addColumn<QString>("frameText");
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<int>("atLeastThree");
    // A single frame takes the current time, 12 in frameTypes(), and the item list stays empty, as
    // it does for the segment and the range.
    QTest::newRow("single") << 0 << 1 << "" << "12" << 1 << QStringList() << 0;
    QTest::newRow("active segment") << 1 << 1 << "" << "0-100:1" << 101 << QStringList() << 1;
    // Both ends count: 10, 15 and 20 make three frames. Step 1 in the next row gives eleven, and
    // the active segment from 0 to 100 gives 101.
    QTest::newRow("range step 5") << 2 << 5 << "" << "10-20:5" << 3 << QStringList() << 1;
    QTest::newRow("range step 0: sent as 1") << 2 << 0 << "" << "10-20:1" << 11 << QStringList() << 1;
    // The final comma goes from the text and adds no item. 1-10 makes ten frames and 15 one more.
    // A span is listed with its higher number first, so "1-10" and "10-1" give the same item.
    QTest::newRow("pick-up with final comma") << 3 << 1 << "1-10,15," << "1-10,15" << 11
                                             << QStringList{QStringLiteral("10-1"), QStringLiteral("15")} << 1;
    QTest::newRow("pick-up backwards item") << 3 << 1 << "10-1" << "10-1" << 10 << QStringList{QStringLiteral("10-1")} << 1;
    // Two frames stay below the limit of three, so the flag is 0 although a list was given.
    QTest::newRow("two frames") << 3 << 1 << "5,8" << "5,8" << 2 << QStringList{QStringLiteral("5"), QStringLiteral("8")} << 0;
}

void TestPluginJobs::frameTypes()
{
    QFETCH(int, timeType);
    QFETCH(int, nth);
    QFETCH(QString, pickup);
    QFETCH(QString, frameText);
    QFETCH(int, count);
    QFETCH(QStringList, items);
    QFETCH(int, atLeastThree);
    Json::Value scene = vrayScene();
    Json::Value &r = scene["render"];
    r["timeType"] = timeType;
    r["nth"] = nth;
    // The current time, the segment and the range are all filled in for each row with different
    // numbers, so taking the wrong source for a time type shows up in the text and the count.
    r["time"] = 12;
    r["animStart"] = 0;
    r["animEnd"] = 100;
    r["start"] = 10;
    r["end"] = 20;
    r["pickup"] = pickup.toStdString();
    // The session is built after the last change, because it loads the scene as it is at that
    // moment.
    Session s(scene);
    SceneInfo info;
    info.analyse();
    QCOMPARE(QString::fromStdWString(info.frameText), frameText);
    const FrameInfo &f = info.request.render.frames;
    QCOMPARE(f.count, count);
    QCOMPARE(f.atLeastThree, atLeastThree);
    QCOMPARE(f.singleFrame, timeType == 0 ? 1 : 0);
    QStringList got;
    for (const std::wstring &i : f.items)
        got << QString::fromStdWString(i);
    QCOMPARE(got, items);
}

void TestPluginJobs::assetClasses_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("category");
    QTest::newRow("bitmap") << "c:\\maps\\wood.jpg" << 1 << 0;
    QTest::newRow("photometric") << "c:\\ies\\a.ies" << 3 << 1;
    // The extension is tested before the type and without regard to case; going by type 1 first
    // would count this file as a bitmap.
    QTest::newRow("GI map first, whatever the type") << "c:\\maps\\WOOD.VRMAP" << 1 << 2;
    QTest::newRow("light cache map") << "d:\\gi\\a.vrlmap" << 4 << 2;
    QTest::newRow("XRef") << "d:\\x.max" << 2 << 3;
    QTest::newRow("proxy 7") << "d:\\tree.vrmesh" << 7 << 3;
    QTest::newRow("proxy 8") << "d:\\tree.abc" << 8 << 3;
    // A type that none of the other rules takes falls into the last group. XRefs and both proxy
    // types share group 3.
    QTest::newRow("other") << "d:\\sound.wav" << 5 << 4;
}

void TestPluginJobs::assetClasses()
{
    QFETCH(QString, path);
    QFETCH(int, type);
    QFETCH(int, category);
    QCOMPARE(fileCategory(path.toStdWString(), type), category);
}

void TestPluginJobs::vrayJobDocument()
{
    Session s(vrayScene());
    SceneInfo info;
    info.analyse();
    Json::Value job;
    info.writeJobInfo(job);
    // The whole document is compared, so an additional key fails the test just as a wrong value
    // does.
    Json::Value golden;
    golden["software"] = "3ds Max 2016";
    golden["max_output_file"] = "box.jpg";
    golden["frames"] = "0-100:1";
    golden["renderer"] = "V_Ray_Adv_3_00_08";
    golden["width"] = 1920;
    golden["height"] = 1080;
    // The "found" numbers count the distinct files that the scene names, the "used" numbers those
    // that exist. The missing GI map and the missing proxy therefore give 1 and 0.
    golden["foundMapFile"] = 1; // wood.jpg twice counts once
    golden["usedMapFile"] = 1;
    golden["foundWwwFile"] = 1;
    golden["usedWwwFile"] = 1;
    golden["foundPhotonFile"] = 1; // gone.vrmap: a missing GI map, not a missing map
    golden["usedPhotonFile"] = 0;
    golden["foundOtherFile"] = 0;
    golden["usedOtherFile"] = 0;
    golden["foundProxyFile"] = 1;
    golden["usedProxyFile"] = 0;
    QVERIFY2(job == golden, MaxHost::jsonLine(job).c_str());
    QCOMPARE(info.request.render.gi.localPhotonState, -1); // neither engine loads a map
    QCOMPARE(QString::fromStdWString(info.request.render.fileCountTexts[0]), QStringLiteral("贴图文件：1/1"));

    // This object has analysed nothing. The parameters must come from the request alone, which
    // proves that a request can be priced apart from the analysis that made it.
    SceneInfo fresh;
    PriceRequest request = info.request;
    Json::Value params;
    fresh.buildPriceParams(params, 0, request);
    QCOMPARE(QString::fromStdString(params["gi_irradmap"].asString()), QStringLiteral("high")); // rates -3 and 0
    QCOMPARE(params["gi_irradmap_subdivs"].asInt(), 50);
    QCOMPARE(params["lightcache_subdivs"].asInt(), 1000);
    QCOMPARE(params["lightcache_prefilter_on"].asInt(), 1);
    QCOMPARE(params["gi_ao_on"].asInt(), 1);
    QVERIFY(!params.isMember("dmcgi_subdivs"));
    QCOMPARE(params["twoLevel_fineSubdivs"].asInt(), 4);
    // The scene has 0.00126 and the price query gets four decimals.
    QCOMPARE(params["noise_threshold"].asDouble(), 0.0013);
    QCOMPARE(params["dmc_earlyTermination_amount"].asDouble(), 0.85);
    QCOMPARE(params["reflection_subdivs1"].asDouble(), 8.0); // multiplier 0.5 raised to 1
    QVERIFY(!params.isMember("reflection_subdivs2"));
    QCOMPARE(params["overrideDepth"].asInt(), 5); // V-Ray 3
    QCOMPARE(params["vray_subdivs"].asDouble(), 16.0);
    QCOMPARE(QString::fromStdString(params["resolution"].asString()), QStringLiteral("1920*1080"));
    QCOMPARE(params["mul_flag"].asInt(), 0);
    QCOMPARE(QString::fromStdString(params["software"].asString()), QStringLiteral("max"));
    QCOMPARE(QString::fromStdString(params["plugin_version"].asString()), QStringLiteral("4.5.3.17"));

    // Local photon files: no irradiance-map or light-cache keys, the true multiplier.
    Json::Value photons;
    // The second argument switches to local photon files. The same request is used again, so the
    // differences below come from that argument alone.
    fresh.buildPriceParams(photons, 1, request);
    QVERIFY(!photons.isMember("gi_irradmap"));
    QVERIFY(!photons.isMember("lightcache_subdivs"));
    // 8 times the scene's multiplier of 0.5 is 4; without local photons the multiplier was first
    // raised to 1.
    QCOMPARE(photons["reflection_subdivs1"].asDouble(), 4.0);
}

void TestPluginJobs::elaraJobDocument()
{
    Json::Value scene = vrayScene();
    scene["renderer"] = pluginscene::renderer("Elara Renderer");
    scene["render"]["timeType"] = 2; // a range: Elara renders single frames only
    scene["projectFolder"] = "D:\\proj";
    Session s(scene);
    SceneInfo info;
    info.analyse();
    // The text is searched and not compared whole, since the error string may hold other messages
    // as well.
    QVERIFY(info.request.render.errors.find(info.texts.errElaraSingleFrame) != std::wstring::npos);
    QVERIFY(info.frameText.empty());
    Json::Value job;
    // writeJobInfo() sets its own keys and doesn't clear the document, so the old V-Ray key
    // survives beside er_output_file. A caller that wants a clean document has to empty it first.
    job["max_output_file"] = "old.jpg"; // from an earlier V-Ray analysis
    info.writeJobInfo(job);
    QCOMPARE(QString::fromStdString(job["software"].asString()), QStringLiteral("ER 1.0"));
    QCOMPARE(QString::fromStdString(job["er_output_file"].asString()), QStringLiteral("box.jpg"));
    QCOMPARE(QString::fromStdString(job["texturePath"].asString()), QStringLiteral("D:\\proj"));
    QCOMPARE(QString::fromStdString(job["shaderPath"].asString()), QString());
    QCOMPARE(QString::fromStdString(job["max_output_file"].asString()), QStringLiteral("old.jpg"));
    // A refused frame range leaves no frames in the job. An absent key and an empty text both
    // pass, because null reads as an empty string.
    QCOMPARE(QString::fromStdString(job["frames"].asString()), QString());
    SceneInfo fresh;
    Json::Value params;
    fresh.buildPriceParams(params, 0, info.request);
    QCOMPARE(QString::fromStdString(params["software"].asString()), QStringLiteral("er"));
    QVERIFY(!params.isMember("gi_on")); // V-Ray keys only for V-Ray
}

void TestPluginJobs::rounding_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("rounded");
    QTest::newRow("0.00126") << 0.00126 << 0.0013;
    QTest::newRow("0.01234") << 0.01234 << 0.0123;
    QTest::newRow("0.85") << 0.85 << 0.85;
    QTest::newRow("0") << 0.0 << 0.0;
}

void TestPluginJobs::rounding()
{
    QFETCH(double, x);
    QFETCH(double, rounded);
    // For doubles QCOMPARE allows a tiny relative difference, so a result off in its last binary
    // digits still passes.
    QCOMPARE(roundToDecimals(x, 4), rounded);
}

void TestPluginJobs::renderRate()
{
    Session s(vrayScene());
    PriceServerThread server;
    setSetting("PriceServer", "127.0.0.1:" + std::to_string(server.port()));
    // The array is indexed by speed and the loop starts at 1, so the first entry is a filler. The
    // rate sent is 3 minus the speed: speed 1 sends "2" and speed 3 sends "0".
    const char *rates[] = {"", "2", "1", "0"};
    for (int speed = 1; speed <= 3; ++speed) {
        Json::Value params(Json::objectValue);
        TrelvixNet net;
        // requestPrice() writes the rate into the caller's parameters, so it is checked both there
        // and in the bytes the server received.
        net.requestPrice(params, speed, 1); // a single-frame job carries its speed
        QCOMPARE(QString::fromStdString(params["render_rate"].asString()), QString::fromLatin1(rates[speed]));
        QVERIFY(server.lastRequest().contains(QByteArray("\"render_rate\":\"") + rates[speed] + "\""));
    }
    Json::Value params(Json::objectValue);
    TrelvixNet net;
    // With the last argument 0, the same speed leaves the parameters without a rate.
    net.requestPrice(params, 1, 0);
    QVERIFY(!params.isMember("render_rate"));
}

// A scene fixture becomes a job document and a price, and its frame reaches the client's port.
void TestPluginJobs::sceneToClient()
{
    Session s(vrayScene());
    PriceServerThread server;
    setSetting("PriceServer", "127.0.0.1:" + std::to_string(server.port()));
    QTcpServer client;
    QVERIFY(client.listen(QHostAddress::LocalHost, 0));
    // Both servers listen and both settings are written before any TrelvixNet object is built.
    setSetting("PluginJobPort", std::to_string(client.serverPort()));

    SceneInfo info;
    info.analyse();
    Json::Value &job = jobDocument();
    // jobDocument() returns a reference to a shared document, so it is emptied to drop keys left
    // from earlier use.
    job = Json::Value();
    info.writeJobInfo(job);
    // The camera is added after writeJobInfo(), which fills in the scene's part of the document.
    appendCameraName(job, L"Camera01");
    SceneInfo fresh;
    Json::Value params;
    fresh.buildPriceParams(params, 0, info.request);
    // The query works on a copy because requestPrice() can add a render rate to what it is given.
    // The original goes into the job, and the last check makes sure that it holds no rate.
    Json::Value query = params;
    TrelvixNet priceNet;
    const std::string answer = priceNet.requestPrice(query, 1, 0);
    QCOMPARE(answer, std::string(R"({"status":"00","total_value":0.5,"original_value":1,"discount":0.5})"));

    TrelvixNet net;
    net.sendJobToClient(job, params);
    QVERIFY(client.waitForNewConnection(5000));
    QTcpSocket *peer = client.nextPendingConnection();
    QByteArray got;
    // Reading goes on until the connection closes or two seconds pass in silence, not until an
    // expected length, so surplus bytes after the frame would fail the comparison.
    while (peer->waitForReadyRead(2000))
        got += peer->readAll();
    // The text is made after sending, when the document holds the price parameters that were sent
    // with it.
    const std::string json = MaxHost::jsonLine(job);
    QCOMPARE(got, QByteArray::fromStdString(pluginFrameHeader(json.size()) + json));
    const QJsonObject sent = QJsonDocument::fromJson(got.mid(4)).object();
    QCOMPARE(sent.value(QStringLiteral("cameras")).toArray().at(0).toString(), QStringLiteral("Camera01"));
    QCOMPARE(sent.value(QStringLiteral("priceparams")).toObject().value(QStringLiteral("plugin_version")).toString(),
             QStringLiteral("4.5.3.17"));
    QVERIFY(!sent.value(QStringLiteral("priceparams")).toObject().contains(QStringLiteral("render_rate")));
}

// An event loop and a display aren't needed here: the sockets are driven by their blocking waitFor
// calls under a QCoreApplication.
QTEST_GUILESS_MAIN(TestPluginJobs)
#include "tst_plugin_jobs.moc"
