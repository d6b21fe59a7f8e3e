// The submit dialog driven as a user drives it: the 2016 plug-in file loaded as 3ds Max loads it,
// the host's dialog steps, the price server and a listener where the client takes jobs.

#include "MaxHost.h"
#include "MaxSdkHost.h"
#include "PluginScene.h"
#include "PriceServerThread.h"
#include "TcpServer.h"
#include "TempEnv.h"
#include "WinPath.h"
#include "Win32Host.h"

#include <json/reader.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

namespace {

const char kSettingsKey[] = "HKCU\\Software\\Halvorn\\ZUDuvizi\\Settings";
// The built plug-in file, found through a directory macro set by the build; it has to be built
// before these tests can load it.
const std::string kPlugin = std::string(TRELVIX_PLUGIN_DIR) + "/2016/plugins/Trelvix2016.gup";

// For JSON written in the tests themselves. A typing error there ends the whole run with the
// parser's message, so that it cannot pass for a failure of the plug-in.
Json::Value parse(const char *text)
{
    Json::Value v;
    Json::CharReaderBuilder b;
    std::string why;
    std::unique_ptr<Json::CharReader> r(b.newCharReader());
    if (!r->parse(text, text + std::strlen(text), &v, &why))
        qFatal("bad JSON in the test: %s", why.c_str());
    return v;
}

// For bytes the plug-in produced. Unlike parse() it returns false on bad JSON, so that the test
// can fail normally, and it goes by the array's size instead of stopping at a null byte.
bool parseBytes(const QByteArray &bytes, Json::Value *v)
{
    Json::CharReaderBuilder b;
    std::string why;
    std::unique_ptr<Json::CharReader> r(b.newCharReader());
    return r->parse(bytes.constData(), bytes.constData() + bytes.size(), v, &why);
}

// A missing member is a null value, which jsoncpp turns into an empty string, so absent and empty
// texts look the same through this.
QString q(const Json::Value &v)
{
    return QString::fromStdString(v.asString());
}

QString hostPath(const char *windowsPath)
{
    return QString::fromStdString(platform::windowsToHostPath(windowsPath));
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    // Creates the missing parent folders first; an existing file is replaced, since opening with
    // WriteOnly truncates it.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    f.write(bytes);
}

// A saved V-Ray 3 scene rendering frames 0 to 100 every 5th (21 frames), four cameras, the active
// view through Camera01, the client running.
Json::Value submitScene(const char *language = "zh-cn")
{
    Json::Value s = pluginscene::scene("V_Ray_Adv_3_00_08", language);
    Json::Value &p = s["properties"];
    p["gi_on"] = true;
    p["gi_primary_type"] = 0;
    p["gi_secondary_type"] = 3;
    p["adv_irradmap_mode"] = 0;
    p["lightcache_mode"] = 0;
    p["caustics_on"] = false;
    p["output_on"] = false;
    p["dmc_subdivs_mult"] = 1.0;
    Json::Value &r = s["render"];
    // Type 2 renders start, end and nth. Other tests change it to 3 to use a list of frames as
    // text, or to 0 for a single frame.
    r["timeType"] = 2;
    r["start"] = 0;
    r["end"] = 100;
    r["nth"] = 5;
    r["saveFile"] = true;
    r["outputFile"] = "D:\\out\\box.jpg";
    for (const char *c : {"Camera01", "Camera02", "Camera03", "Camera04"})
        s["cameras"].append(c);
    s["activeView"]["camera"] = "Camera01";
    s["processes"].append("3dsmax.exe");
    s["processes"].append("Korvane.exe");
    // 100 GiB, enough for every commit that does not set its own figure. The cast comes before the
    // shift because the value does not fit in 32 bits.
    s["disk"]["free"] = Json::UInt64(100) << 30;
    return s;
}

// One plug-in load: its data folders, the price server, where the client takes jobs, the host.
struct DialogSession
{
    // The order of the members matters: they are destroyed in reverse, so the host with the
    // plug-in goes first, while the listener, the price server and the data folders it may still
    // use are there.
    TempEnv env;
    PriceServerThread price;
    QTcpServer client;
    MaxHost host;
    std::string error;

    // Without a job port the session listens itself and jobs() collects what arrives. With one,
    // the jobs go to the caller's server and jobs() has nothing to return.
    explicit DialogSession(Json::Value scene, quint16 jobPort = 0)
    {
        QDir().mkpath(env.dataHome() + QStringLiteral("/halvorn/PX"));
        QDir().mkpath(env.dataHome() + QStringLiteral("/halvorn/jobs"));
        QDir().mkpath(hostPath("D:\\work"));
        if (!jobPort) {
            client.listen(QHostAddress::LocalHost, 0);
            jobPort = client.serverPort();
        }
        // Both ports are chosen by the system at run time, so they are written into the scene's
        // registry, and the scene is loaded before the plug-in that reads them. A price server
        // address set by the test is kept, which is how priceDisplay() points at a closed port.
        Json::Value &settings = scene["registry"][kSettingsKey];
        if (!settings.isMember("PriceServer"))
            settings["PriceServer"] = "127.0.0.1:" + std::to_string(price.port());
        settings["PluginJobPort"] = std::to_string(jobPort);
        host.setTimeScale(0);
        if (!host.loadScene(scene, &error) || !host.loadPlugin(kPlugin, &error))
            qFatal("cannot load the plug-in: %s", error.c_str());
    }
    // Delivers posted messages and due timers until control id reads text (30 s at most: an
    // answer from another thread may be slow on a busy machine).
    bool pumpUntil(int id, const QString &wanted)
    {
        QElapsedTimer timer;
        timer.start();
        // The text is checked before the first pump, so a value already shown returns at once. It
        // is read again after the loop, so that an answer delivered by the last pump still counts.
        while (text(id) != wanted && timer.elapsed() < 30000)
            win32::pumpMessages(1, 50);
        return text(id) == wanted;
    }
    // Runs a JSON array of steps in order and clears the error first, so the message printed on
    // failure belongs to this call. Tests that insert their own values build the array and call
    // host.runScript() directly.
    bool run(const char *steps)
    {
        error.clear();
        return host.runScript(parse(steps), &error);
    }
    // Looked up anew on each use, because re-analysis can destroy the dialog and open another; a
    // handle kept across that would name a dead window.
    HWND dialog() const { return win32::newestDialog(13); }
    Json::Value read(int id) const { return win32::readControl(dialog(), id); }
    QString text(int id) const { return q(read(id)["text"]); }
    // Copies the matching entries in the order they happened. The transcript covers the whole
    // session, so later calls see the earlier events again; tests pick by index or look at the
    // last one.
    std::vector<Json::Value> events(const char *kind) const
    {
        std::vector<Json::Value> out;
        for (const Json::Value &e : host.transcript())
            if (e["kind"].asString() == kind)
                out.push_back(e);
        return out;
    }
    // Joins caption and text with a bar, so one comparison checks both, along with the number and
    // order of the boxes.
    QStringList boxes() const
    {
        QStringList out;
        for (const Json::Value &b : events("messagebox"))
            out << q(b["caption"]) + QLatin1Char('|') + q(b["text"]);
        return out;
    }
    // The jobs that reached the plain listener, as JSON texts (after their 4-byte length).
    QList<QByteArray> jobs()
    {
        // Each connection carries one job. The outer loop ends when no further connection comes
        // within 50 ms; the inner one ends when the client closes or sends nothing for a second.
        // Connections are used up by this, so a second call returns later jobs only, and tests
        // keep the list instead of asking twice.
        QList<QByteArray> out;
        while (client.hasPendingConnections() || client.waitForNewConnection(50)) {
            QTcpSocket *peer = client.nextPendingConnection();
            QByteArray got;
            while (peer->waitForReadyRead(1000))
                got += peer->readAll();
            got += peer->readAll();
            out << got.mid(4);
        }
        return out;
    }
    // Compares the entire statement, spaces and semicolons included, with everything run since the
    // log was last cleared; part of a statement does not match.
    bool scriptRan(const std::string &statement) const
    {
        for (const Json::Value &e : maxsdk::scriptLog())
            if (e["script"].asString() == statement)
                return true;
        return false;
    }
};

QStringList items(const Json::Value &list)
{
    QStringList out;
    for (const Json::Value &v : list)
        out << q(v);
    return out;
}

// Bytes that are no JSON object give an empty object, so the checks on its values fail with a
// readable difference.
QJsonObject jsonObject(const QByteArray &bytes)
{
    return QJsonDocument::fromJson(bytes).object();
}

} // namespace

// Each test builds a scene, starts a DialogSession with it, and drives the dialog by steps. It
// then checks what a user or the client would notice: control texts, message boxes, the jobs sent
// and the files left behind.
class TestPluginDialog : public QObject
{
    Q_OBJECT

private slots:
    void renderers_data();
    void renderers();
    void openFill();
    void moveThreeCameras();
    void activeView_data();
    void activeView();
    void localPhotons_data();
    void localPhotons();
    void reanalysis();
    void priorityFrames_data();
    void priorityFrames();
    void taskNames_data();
    void taskNames();
    void errorsAndWarnings_data();
    void errorsAndWarnings();
    void commit_data();
    void commit();
    void commitSequence();
    void outputSettings_data();
    void outputSettings();
    void priceDisplay_data();
    void priceDisplay();
    void priceAnswersOutOfOrder();
    void dialogClosedDuringQuery();
    void clientStartedAfterChecks();
    void endToEnd();
    void rangesAndSteps_data();
    void rangesAndSteps();
    void sceneKeptAfterSubmit_data();
    void sceneKeptAfterSubmit();
    void hungPriceServer();
    void bitmapIoLoadedOnce();
};

void TestPluginDialog::renderers_data()
{
    QTest::addColumn<QString>("renderer");
    QTest::addColumn<bool>("dialog");
    QTest::addColumn<bool>("lightCachePasses");
    QTest::newRow("V-Ray 2: light-cache passes") << "V_Ray_Adv_2_40_03" << true << true;
    QTest::newRow("V-Ray 3: none") << "V_Ray_Adv_3_00_08" << true << false;
    // With no digits in the name the version counts as 0, which is below 3, so the old light-cache
    // setting is applied as for V-Ray 2.
    QTest::newRow("V-Ray without digits: version 0") << "V_Ray_Adv" << true << true;
    QTest::newRow("V but not V_Ray: refused") << "VRayNext" << false << false;
    QTest::newRow("scanline: refused") << "Default Scanline Renderer" << false << false;
}

void TestPluginDialog::renderers()
{
    QFETCH(QString, renderer);
    QFETCH(bool, dialog);
    QFETCH(bool, lightCachePasses);
    Json::Value scene = submitScene("en-us");
    scene["renderer"] = pluginscene::renderer(renderer.toStdString());
    scene.removeMember("activeView"); // no rendering camera: the submit stops at its checks
    DialogSession s(scene);
    QVERIFY2(s.run(R"([{"action": 103}])"), s.error.c_str());
    QCOMPARE(s.dialog() != nullptr, dialog);
    if (!dialog) {
        // A refused renderer gets this single box and no window at all, not even the analysing
        // one; the check comes before the dialog is created.
        QCOMPARE(s.boxes(), QStringList{QStringLiteral("Error|Currently only support Elara_Renderer,V_Ray renderer")});
        QVERIFY(s.events("window").empty());
        return;
    }
    QVERIFY2(s.run(R"([{"click": 14}])"), s.error.c_str());
    // The renderer edits run although the submit is then refused for its missing camera, so their
    // statements are in the log; only renderers below version 3 get the number of passes.
    QCOMPARE(s.scriptRan("renderers.current.lightcache_numPasses=64;renderSceneDialog.update();"), lightCachePasses);
    QVERIFY(s.scriptRan("(RaytraceGlobalSettings()).enable_raytracing=false"));
    QCOMPARE(maxsdk::property("raytrace.enable_refract_special_effects"), Json::Value(false));
    QVERIFY(s.boxes().last().contains(QStringLiteral("Error：No camare")));
    QVERIFY(s.read(14)["enabled"].asBool()); // the submit button comes back on every path
}

void TestPluginDialog::openFill()
{
    DialogSession s(submitScene());
    QVERIFY2(s.run(R"([{"action": 103}, {"pump": 1}])"), s.error.c_str());
    HWND d = s.dialog();
    QVERIFY(d);
    QCOMPARE(s.text(14), QStringLiteral("提交渲染"));          // Chinese texts replace the template's
    QCOMPARE(s.text(15), QStringLiteral("box"));              // the scene name as the task name
    QVERIFY(s.text(18).contains(QStringLiteral("0-100:5")));
    QCOMPARE(s.text(31), QStringLiteral("贴图文件：0/0"));
    QVERIFY(s.read(1002)["checked"].asBool());                // GI reads no file: direct rendering
    QVERIFY(!s.read(1013)["enabled"].asBool());               // speed only for a single frame
    QVERIFY(s.read(1024)["enabled"].asBool());                // 21 frames: priority frames
    QVERIFY(!s.read(1062)["enabled"].asBool());
    QCOMPARE(items(s.read(21)["items"]), QStringList{QStringLiteral("Camera01")});
    QCOMPARE(items(s.read(20)["items"]), (QStringList{QStringLiteral("Camera02"), QStringLiteral("Camera03"), QStringLiteral("Camera04")}));
    // One camera times 21 frames is 21 frames; at the server's default of 0.5 a frame, with 1 as
    // the original price, that is 10.50 and 21.00.
    QCOMPARE(s.text(43), QStringLiteral("费用(渲染币)：10.50  (原价:21.00)"));
    QVERIFY(s.events("window").size() >= 3); // the dialog, the analysing window and its end
    QCOMPARE(maxsdk::registeredDialogs().size(), std::size_t(1));
    QCOMPARE(win32::readDialog(d)["smallIcon"].asUInt64(), Json::UInt64(0x1C01));

    // The action again minimises, and then restores; neither analyses.
    const int scripts = int(maxsdk::scriptLog().size());
    QVERIFY2(s.run(R"([{"action": 103}])"), s.error.c_str());
    QVERIFY(win32::readDialog(d)["iconic"].asBool());
    QVERIFY2(s.run(R"([{"action": 103}])"), s.error.c_str());
    QVERIFY(!win32::readDialog(d)["iconic"].asBool());
    QCOMPARE(int(maxsdk::scriptLog().size()), scripts + 2); // the two renderer checks only

    QVERIFY2(s.run(R"([{"close": true}])"), s.error.c_str());
    QVERIFY(!s.dialog());
    QVERIFY(maxsdk::registeredDialogs().empty());
}

// Moves several cameras with one click and checks that both lists, the move button and the price
// agree afterwards. Four cameras of 21 frames are 84 frames, so 84 × 0.5 gives 42.00.
void TestPluginDialog::moveThreeCameras()
{
    DialogSession s(submitScene());
    QVERIFY2(s.run(R"([{"action": 103}, {"pump": 1},
                       {"select": ["Camera02", "Camera03", "Camera04"], "control": 20}, {"read": 22},
                       {"click": 22}])"), s.error.c_str());
    QVERIFY(s.events("read")[0]["enabled"].asBool()); // a selection enables the move button
    // One worker asks the price: the newest query wins, those nobody took yet are dropped.
    QVERIFY(s.pumpUntil(43, QStringLiteral("费用(渲染币)：42.00  (原价:84.00)"))); // four cameras
    QCOMPARE(items(s.read(21)["items"]), (QStringList{QStringLiteral("Camera01"), QStringLiteral("Camera02"),
                                                      QStringLiteral("Camera03"), QStringLiteral("Camera04")}));
    QVERIFY(items(s.read(20)["items"]).isEmpty());
    QVERIFY(!s.read(22)["enabled"].asBool());
    // At least the opening's query and the newest one reach the server. At most there is the
    // opening's plus one for each of the three cameras; how many are dropped in between depends on
    // timing, so no exact number can be asked for.
    QVERIFY2(s.price.requestCount() >= 2 && s.price.requestCount() <= 4, qPrintable(QString::number(s.price.requestCount())));
    // And back: the active camera too.
    QVERIFY2(s.run(R"([{"select": ["Camera01"], "control": 21}, {"click": 23}, {"pump": 1}])"), s.error.c_str());
    QCOMPARE(items(s.read(20)["items"]), QStringList{QStringLiteral("Camera01")});
}

void TestPluginDialog::activeView_data()
{
    QTest::addColumn<QString>("member");
    QTest::addColumn<QStringList>("rendering");
    QTest::newRow("camera") << "camera" << QStringList{QStringLiteral("Camera03")};
    // A view through a light counts as one through a camera: its name goes into the list of
    // rendering cameras.
    QTest::newRow("light") << "light" << QStringList{QStringLiteral("Camera03")};
    QTest::newRow("neither") << "" << QStringList();
}

void TestPluginDialog::activeView()
{
    QFETCH(QString, member);
    QFETCH(QStringList, rendering);
    Json::Value scene = submitScene();
    scene["activeView"] = Json::Value(Json::objectValue);
    // The row's member name decides how Camera03 is reported. With no member the view is an empty
    // object, a plain viewport, and the rendering list starts empty.
    if (!member.isEmpty())
        scene["activeView"][member.toStdString()] = "Camera03";
    DialogSession s(scene);
    QVERIFY2(s.run(R"([{"action": 103}, {"pump": 1}])"), s.error.c_str());
    QCOMPARE(items(s.read(21)["items"]), rendering);
}

void TestPluginDialog::localPhotons_data()
{
    QTest::addColumn<QString>("map");          // the irradiance map loaded (mode 2), empty: GI reads none
    QTest::addColumn<bool>("onDisk");
    QTest::addColumn<QStringList>("answers");  // to the fill's questions
    QTest::addColumn<int>("click");            // a render-mode radio clicked after, 0: submit
    QTest::addColumn<QStringList>("texts");    // the boxes, in order
    QTest::addColumn<int>("checked");          // the radio checked at the end
    const QString hint = QStringLiteral("请打开所有From file模式,并有光子文件.否则Korvane将自动设置硬渲模式");
    const QString ask = QStringLiteral("是否已设置,否我们将默认设置硬渲模式。");
    // The map is usable, so the fill has already chosen 1003; clicking 1002 shows the box and the
    // choice springs back.
    QTest::newRow("usable: local photon, direct refused") << "c:\\gi\\a.vrmap" << true << QStringList() << 1002
                                                          << QStringList{QStringLiteral("渲染设置 使用本地光子正确,无法选择它项。")} << 1003;
    // The reverse case: GI reads no file, 1002 is chosen, and a click on 1003 is refused.
    QTest::newRow("none read: direct, local photon refused") << "" << false << QStringList() << 1003
                                                             << QStringList{QStringLiteral("使用本地光子设置错误,无法选择它项")} << 1002;
    QTest::newRow("wrong map, No") << "c:\\gi\\a.vrlmap" << true << QStringList{QStringLiteral("no")} << 1002
                                   << QStringList{hint} << 1002;
    // Two questions follow each other: the first Yes opens the render setup, the second confirms
    // that the settings were made. The wrong map is still in place, so direct rendering stays
    // checked.
    QTest::newRow("wrong map, Yes, Yes: set") << "c:\\gi\\a.vrlmap" << true << QStringList{QStringLiteral("yes"), QStringLiteral("yes")} << 1002
                                              << QStringList{hint, ask, QStringLiteral("设置成功")} << 1002;
    QTest::newRow("wrong map, Yes, No: nothing set") << "c:\\gi\\a.vrlmap" << true << QStringList{QStringLiteral("yes"), QStringLiteral("no")} << 1002
                                                     << QStringList{hint, ask} << 1002;
    // The name has the right extension but the file is absent. The fill asks nothing; the error
    // waits until the submit.
    QTest::newRow("missing map: the submit's error") << "c:\\gi\\gone.vrmap" << false << QStringList() << 0
                                                     << QStringList{QStringLiteral("无法提交渲染,请检查以下错误：\r\n\r\n错误：光子文件缺失,请设置或更换其它模式\r\n")} << 1002;
}

void TestPluginDialog::localPhotons()
{
    QFETCH(QString, map);
    QFETCH(bool, onDisk);
    QFETCH(QStringList, answers);
    QFETCH(int, click);
    QFETCH(QStringList, texts);
    QFETCH(int, checked);
    Json::Value scene = submitScene();
    if (!map.isEmpty()) {
        // The secondary engine is set to the irradiance map as well, so the map under test is the
        // only one that GI uses and the light cache has no say.
        scene["properties"]["gi_secondary_type"] = 0;
        scene["properties"]["adv_irradmap_mode"] = 2;
        scene["properties"]["adv_irradmap_loadFileName"] = map.toStdString();
        // The map must be known in two places: to the simulated renderer through the scene, and on
        // the disk, where the file is written once the session has set up its folders.
        if (onDisk)
            scene["giMaps"].append(map.toStdString());
    }
    DialogSession s(scene);
    if (onDisk)
        writeFile(hostPath(map.toUtf8().constData()), "map");
    Json::Value steps(Json::arrayValue);
    // Answers are queued ahead of the action, because the questions come up during the opening
    // fill, before any later step could run.
    for (const QString &a : answers)
        steps.append(parse((R"({"answer": ")" + a.toStdString() + "\"}").c_str()));
    steps.append(parse(R"({"action": 103})"));
    steps.append(parse(R"({"pump": 1})"));
    steps.append(parse((R"({"click": )" + std::to_string(click ? click : 14) + "}").c_str()));
    QVERIFY2(s.host.runScript(steps, &s.error), s.error.c_str());
    QStringList shown;
    for (const QString &b : s.boxes())
        shown << b.section(QLatin1Char('|'), 1);
    QCOMPARE(shown, texts);
    QVERIFY(s.read(checked)["checked"].asBool());
    // The render setup window opens on the first Yes alone; the answer to the second question has
    // no influence on it.
    QCOMPARE(s.events("rendersetup").size(), std::size_t(answers.value(0) == QStringLiteral("yes") ? 1 : 0));
}

// Another scene opened: the re-analysis opens the dialog afresh. A camera added: listed after a move.
void TestPluginDialog::reanalysis()
{
    DialogSession s(submitScene());
    QVERIFY2(s.run(R"([{"action": 103}, {"pump": 1}])"), s.error.c_str());
    // The scene is changed behind the dialog's back. For the same file the re-analysis keeps the
    // lists it has, so Camera05 is missing until a move rebuilds them from the scene.
    Json::Value cameras = maxsdk::scene()["cameras"];
    cameras.append("Camera05");
    maxsdk::setSceneValue("cameras", cameras);
    QVERIFY2(s.run(R"([{"click": 26}, {"pump": 1}])"), s.error.c_str());
    QVERIFY(!items(s.read(20)["items"]).contains(QStringLiteral("Camera05")));
    QVERIFY2(s.run(R"([{"select": ["Camera02"], "control": 20}, {"click": 22}, {"pump": 1}])"), s.error.c_str());
    QVERIFY(items(s.read(20)["items"]).contains(QStringLiteral("Camera05")));

    HWND first = s.dialog();
    // A different file name makes the same button replace the dialog. The old window must be gone,
    // not just hidden, which the count of live dialogs below confirms.
    maxsdk::setCurrentFile("D:\\work\\other.max");
    QVERIFY2(s.run(R"([{"click": 26}, {"pump": 1}])"), s.error.c_str());
    QVERIFY(s.dialog() && s.dialog() != first);
    QVERIFY(!IsWindow(first));
    QCOMPARE(s.text(15), QStringLiteral("other"));
    // Camera02 was moved to the rendering list before; that it is absent now shows that nothing of
    // the old dialog's selection was carried over.
    QCOMPARE(items(s.read(21)["items"]), QStringList{QStringLiteral("Camera01")}); // a fresh state
    QCOMPARE(win32::liveDialogs().size(), std::size_t(1));
}

void TestPluginDialog::priorityFrames_data()
{
    QTest::addColumn<QString>("pickup");   // empty: frames 0 to 100 every 5th
    QTest::addColumn<QString>("first");    // typed into 1024 before
    QTest::addColumn<QString>("typed");    // typed into 1026
    QTest::addColumn<QString>("shown");    // 1026 after leaving it
    QTest::addColumn<QString>("box");      // the box on leaving, if any
    const QString invalid = QStringLiteral("错误|您输入的帧范围有误（请检查设置）");
    const QString repeated = QStringLiteral("错误|您输入的帧范围与之前重复。");
    // From 0 in steps of 5 the valid frames are 0, 5, 10 and so on up to 100. 7 lies between two
    // of them; 105 in the next row is on the step but past the end.
    QTest::newRow("7 off the step") << "" << "" << "7" << "" << invalid;
    QTest::newRow("105 past the end") << "" << "" << "105" << "" << invalid;
    QTest::newRow("10 on the step") << "" << "" << "10" << "10" << "";
    // The text is reduced to the number it starts with: "-a" has no digits and becomes 0, which is
    // a valid frame here. "1a" in the last row becomes 1 in the same way.
    QTest::newRow("- stores 0") << "" << "" << "-a" << "0" << "";
    QTest::newRow("repeated") << "" << "10" << "10" << "" << repeated;
    // An item may run backwards: 5-1 covers 1 to 5, so 3 is accepted, while 6 lies between the
    // items 5-1 and 8.
    QTest::newRow("item 5-1 takes 3") << "5-1,8" << "" << "3" << "3" << "";
    QTest::newRow("item 8 takes 8") << "5-1,8" << "" << "8" << "8" << "";
    QTest::newRow("6 is in no item") << "5-1,8" << "" << "6" << "" << invalid;
    QTest::newRow("1a restores 1") << "5-1,8" << "" << "1a" << "1" << "";
}

void TestPluginDialog::priorityFrames()
{
    QFETCH(QString, pickup);
    QFETCH(QString, first);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, box);
    Json::Value scene = submitScene();
    if (!pickup.isEmpty()) {
        // Type 3 makes the list of frames the source; start, end and nth from the scene are then
        // not what the typed frame is checked against.
        scene["render"]["timeType"] = 3;
        scene["render"]["pickup"] = pickup.toStdString();
    }
    DialogSession s(scene);
    QVERIFY2(s.run(R"([{"action": 103}, {"pump": 1}])"), s.error.c_str());
    Json::Value steps(Json::arrayValue);
    if (!first.isEmpty())
        steps.append(parse((R"({"type": ")" + first.toStdString() + R"(", "control": 1024})").c_str()));
    steps.append(parse((R"({"type": ")" + typed.toStdString() + R"(", "control": 1026})").c_str()));
    // The check runs when the edit loses the focus, not while typing; without this step the typed
    // text would stay as it is and no box would appear.
    steps.append(parse(R"({"focus": 0})")); // out to the viewport
    QVERIFY2(s.host.runScript(steps, &s.error), s.error.c_str());
    QCOMPARE(s.text(1026), shown);
    QCOMPARE(s.boxes(), box.isEmpty() ? QStringList() : QStringList{box});
    QVERIFY(maxsdk::acceleratorsEnabled()); // the viewport has its shortcuts back
    // One accepted frame in either edit is enough. In the repeated row the second edit is emptied,
    // but the first still holds 10, so 1062 stays enabled.
    const bool any = !shown.isEmpty() || !first.isEmpty();
    QCOMPARE(s.read(1062)["enabled"].asBool(), any);
    QCOMPARE(s.read(1062)["checked"].asBool(), any); // pausing after them is the default
}

void TestPluginDialog::taskNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown"); // edit 15 after the submit
    QTest::addColumn<QString>("box");   // part of the one box of the submit
    const QString clef = QString::fromUcs4(U"\U0001D11E"); // two UTF-16 units
    // The clef takes two units, so 38 letters more make exactly 40, the longest name that is kept.
    const QString forty = clef + QString(38, QLatin1Char('a'));
    QTest::newRow("40 units kept") << forty << forty << "The job was handed to the client.";
    QTest::newRow("41 units cut to 40") << forty + QLatin1Char('b') << forty << "Warning：Task name is too long";
    // 39 letters and the clef are 41 units. A cut at 40 would leave half of the pair, so the whole
    // character goes and 39 units remain.
    QTest::newRow("41 units, the cut inside a pair") << QString(39, QLatin1Char('a')) + clef << QString(39, QLatin1Char('a'))
                                                     << "Warning：Task name is too long";
    QTest::newRow("a<b") << "a<b" << "a<b" << "illegal character in task  name";
    QTest::newRow("blanks") << "   " << "   " << "error：Task name can not be all space";
    QTest::newRow("empty") << "" << "" << "error：Task name can not be empty";
}

void TestPluginDialog::taskNames()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);
    QFETCH(QString, box);
    DialogSession s(submitScene("en-us"));
    Json::Value steps = parse(R"([{"action": 103}, {"pump": 1}, {"type": "", "control": 15}])");
    // The name is put in as a JSON value at index 2, the typing step, so characters such as < or
    // quotes need no escaping.
    steps[2]["type"] = name.toStdString();
    // A name that is too long is only a warning, which asks whether to go on. The No has to be
    // queued before the click; the edit then still shows the shortened name, and no job is sent.
    if (box.startsWith(QStringLiteral("Warning")))
        steps.append(parse(R"({"answer": "no"})"));
    steps.append(parse(R"({"click": 14})"));
    QVERIFY2(s.host.runScript(steps, &s.error), s.error.c_str());
    QCOMPARE(s.text(15), shown);
    QVERIFY2(s.boxes().last().contains(box), qPrintable(s.boxes().join(QLatin1Char('\n'))));
    const QList<QByteArray> jobs = s.jobs();
    if (box.startsWith(QStringLiteral("The job"))) {
        QCOMPARE(jobs.size(), 1);
        QCOMPARE(jsonObject(jobs[0]).value(QStringLiteral("name")).toString(), shown);
    } else {
        QVERIFY(jobs.isEmpty());
    }
}

void TestPluginDialog::errorsAndWarnings_data()
{
    QTest::addColumn<bool>("camera");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("sent");
    QTest::newRow("errors and warnings: one box, no question") << false << "" << 0;
    QTest::newRow("warnings, Yes") << true << "yes" << 1;
    QTest::newRow("warnings, No") << true << "no" << 0;
}

void TestPluginDialog::errorsAndWarnings()
{
    QFETCH(bool, camera);
    QFETCH(QString, answer);
    QFETCH(int, sent);
    Json::Value scene = submitScene();
    // Gives every row a warning, so that the rows differ just in whether there is an error as well
    // and in the answer given.
    scene["renderType"] = "region"; // a warning
    if (!camera)
        scene.removeMember("activeView");
    DialogSession s(scene);
    QVERIFY2(s.run(R"([{"action": 103}, {"pump": 1}])"), s.error.c_str());
    Json::Value steps(Json::arrayValue);
    // Queued for the rows with a question only. With an error the box has nothing to choose, so
    // the submit ends without using an answer.
    if (!answer.isEmpty())
        steps.append(parse((R"({"answer": ")" + answer.toStdString() + "\"}").c_str()));
    steps.append(parse(R"({"click": 14})"));
    QVERIFY2(s.host.runScript(steps, &s.error), s.error.c_str());
    const QStringList boxes = s.boxes();
    const QString warning = QStringLiteral("警告：当前选择的为非视口模式。\r\n");
    if (!camera) {
        // Errors come first and the warnings follow in the same box, under the heading for errors;
        // the artist sees all problems at once.
        QCOMPARE(boxes, QStringList{QStringLiteral("错误|无法提交渲染,请检查以下错误：\r\n\r\n错误：未选择相机\r\n") + warning});
    } else {
        QCOMPARE(boxes.first(), QStringLiteral("警告|存在以下警告,是否继续渲染？\r\n\r\n") + warning);
    }
    QCOMPARE(s.jobs().size(), sent);
    // A job that was not sent must leave no folder behind, and one that was sent leaves exactly
    // one.
    QCOMPARE(QDir(s.env.dataHome() + QStringLiteral("/halvorn/jobs")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), sent);
    QVERIFY(s.read(14)["enabled"].asBool());
}

void TestPluginDialog::commit_data()
{
    QTest::addColumn<QString>("renderer");
    QTest::addColumn<qint64>("sceneBytes");
    QTest::addColumn<qint64>("freeBytes");
    QTest::addColumn<QString>("renderfiles"); // empty: refused with commitDiskFull
    const qint64 gib = qint64(1) << 30;
    // The first three rows close in on a reserve of about 0.1 GiB on top of the scene's size: 3
    // GiB with 3.1 free is refused, 1 MiB with 0.1 free is refused, and 1 MiB with 0.11 free
    // passes.
    QTest::newRow("3 GiB, 3.1 GiB free: refused") << "V_Ray_Adv_3_00_08" << 3 * gib << qint64(3.1 * double(gib)) << "";
    QTest::newRow("1 MiB, 0.1 GiB free: refused") << "V_Ray_Adv_3_00_08" << (qint64(1) << 20) << qint64(0.1 * double(gib)) << "";
    QTest::newRow("1 MiB, 0.11 GiB free") << "V_Ray_Adv_3_00_08" << (qint64(1) << 20) << qint64(0.11 * double(gib)) << "C\\temp\\box_1\\box.max";
    // 5 GiB does not fit in 32 bits. Cut to that width it would be 1 GiB and seem to fit in the 4
    // GiB that are free, so the refusal shows that the full size is used.
    QTest::newRow("5 GiB scene, measured whole") << "V_Ray_Adv_3_00_08" << 5 * gib << 4 * gib << "";
    QTest::newRow("Elara: test.ess, no colon") << "Elara Renderer" << qint64(1024) << 4 * gib << "C\\temp\\box_1\\test.ess";
}

void TestPluginDialog::commit()
{
    QFETCH(QString, renderer);
    QFETCH(qint64, sceneBytes);
    QFETCH(qint64, freeBytes);
    QFETCH(QString, renderfiles);
    Json::Value scene = submitScene("en-us");
    scene["renderer"] = pluginscene::renderer(renderer.toStdString());
    scene["file"]["size"] = Json::Int64(sceneBytes); // saving keeps the scene this large (sparse)
    scene["disk"]["free"] = Json::Int64(freeBytes);
    // The Elara row renders a single frame instead of the range.
    if (renderer.startsWith(QStringLiteral("Elara")))
        scene["render"]["timeType"] = 0;
    DialogSession s(scene);
    if (renderer.startsWith(QStringLiteral("Elara")))
        writeFile(hostPath("D:\\work\\box.max"), QByteArray(1024, 'e')); // Elara scenes are not saved by submit
    QVERIFY2(s.run(R"([{"action": 103}, {"pump": 1}, {"click": 14}])"), s.error.c_str());
    const QList<QByteArray> jobs = s.jobs();
    if (renderfiles.isEmpty()) {
        QCOMPARE(s.boxes(), QStringList{QStringLiteral("ERROR|there is insufficient space on the system disk.")});
        QVERIFY(jobs.isEmpty());
        return;
    }
    QCOMPARE(jobs.size(), 1);
    const QJsonObject commit = jsonObject(jobs[0]).value(QStringLiteral("commitpath")).toObject();
    QCOMPARE(commit.value(QStringLiteral("renderfiles")).toString(), renderfiles);
    // The job gives the path with backslashes, which a host with forward slashes takes as one long
    // file name; hence the second split. "C\temp\box_1\box.max" gives box.max.
    const QString copy = hostPath("C:\\temp\\box_1") + QLatin1Char('/') + QFileInfo(renderfiles).fileName().section(QLatin1Char('\\'), -1);
    QVERIFY2(QFileInfo(copy).isFile(), qPrintable(copy));
    // A V-Ray commit is a copy of the saved scene and must have its full size. For Elara the file
    // is an export, whose size has nothing to do with the scene's.
    if (!renderer.startsWith(QStringLiteral("Elara")))
        QCOMPARE(QFileInfo(copy).size(), sceneBytes);
}

// Two submits of one scene, and the external-file list across them.
void TestPluginDialog::commitSequence()
{
    Json::Value scene = submitScene("en-us");
    for (const char *file : {"c:\\scripts\\a.ms", "c:\\scripts\\B.MS", "c:\\maps\\wood.jpg"}) {
        // The scene reports all three files as found, whether or not they exist on the disk; the
        // steps below change just the disk, so differences between the jobs come from there.
        Json::Value a;
        a["file"] = file;
        a["type"] = 1;
        a["found"] = true;
        scene["assets"].append(a);
    }
    DialogSession s(scene);
    QVERIFY2(s.run(R"([{"action": 103}, {"pump": 1}, {"click": 14}])"), s.error.c_str());
    // None of the files is on disk yet: nothing listed since the plug-in was loaded.
    writeFile(hostPath("c:\\scripts\\a.ms"), "print 1");
    writeFile(hostPath("c:\\scripts\\B.MS"), "print 2");
    QVERIFY2(s.run(R"([{"click": 14}])"), s.error.c_str());
    // Removed between two submits in one session, so the third job shows whether the list is made
    // afresh or keeps an entry whose file is gone.
    QFile::remove(hostPath("c:\\scripts\\B.MS"));
    QVERIFY2(s.run(R"([{"click": 14}])"), s.error.c_str());
    const QList<QByteArray> jobs = s.jobs();
    QVERIFY2(jobs.size() == 3, qPrintable(s.boxes().join(QLatin1Char('\n'))));
    QStringList folders, lists;
    for (const QByteArray &job : jobs) {
        const QJsonObject commit = jsonObject(job).value(QStringLiteral("commitpath")).toObject();
        folders << commit.value(QStringLiteral("renderfiles")).toString();
        // A JSON document needs an object or array at the top, so the value is wrapped in one.
        // This way null, an empty array and a filled one can be told apart as text.
        lists << QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("x"), commit.value(QStringLiteral("externalfiles"))}}).toJson(QJsonDocument::Compact));
    }
    // Each submit gets the next number instead of writing over the folder before it, since the
    // client may still be reading from there.
    QCOMPARE(folders, (QStringList{QStringLiteral("C\\temp\\box_1\\box.max"), QStringLiteral("C\\temp\\box_2\\box.max"),
                                   QStringLiteral("C\\temp\\box_3\\box.max")}));
    // The first job has null for its list, the second has the one entry, and the third has an
    // empty array, not null again. The client receives these as different values.
    QCOMPARE(lists, (QStringList{QStringLiteral(R"({"x":null})"),
                                 QStringLiteral(R"({"x":[{"file":"c:\\scripts\\B.MS","path":""}]})"),
                                 QStringLiteral(R"({"x":[]})")}));
    QVERIFY(QFileInfo(hostPath("C:\\temp\\box_1\\box.max")).isFile()); // the first commit stays
}

void TestPluginDialog::outputSettings_data()
{
    QTest::addColumn<QString>("plugins");   // the "bitmapIo" fixture
    QTest::addColumn<bool>("cfgOnDisk");    // the plug-in's own file exists before
    QTest::addColumn<QString>("listed");    // the listed file's name in the commit folder, empty: none
    QTest::addColumn<QByteArray>("bytes");  // its content
    const QString jpegCfg = QStringLiteral(R"("cfgFile": "C:\\max\\plugcfg\\jpeg.cfg")");
    // The file on the disk wins over the bytes in the plug-in's memory: it holds "own", while the
    // configuration would be 01 02.
    QTest::newRow("the plug-in's own file") << QStringLiteral(R"([{"extensions": ["jpg"], %1, "config": "0102"}])").arg(jpegCfg)
                                            << true << "jpeg.cfg" << QByteArray("own");
    // Extensions are compared without regard to case: the scene's output is box.jpg and the
    // plug-in offers "Jpg". The file does not exist at first and is written by the plug-in when
    // asked for its configuration.
    QTest::newRow("written on asking") << QStringLiteral(R"([{"extensions": ["JPEG", "Jpg"], %1, "config": "0a0b", "writesCfg": true}])").arg(jpegCfg)
                                       << false << "jpeg.cfg" << QByteArray("\x0a\x0b");
    // The plug-in names a file that is neither there nor written, so the bytes go into a file with
    // a fixed name. The length is given because the first byte is a null, which would otherwise
    // end the array.
    QTest::newRow("its bytes into xmodel.cfg") << QStringLiteral(R"([{"extensions": ["jpg"], %1, "config": "00ff10"}])").arg(jpegCfg)
                                               << false << "xmodel.cfg" << QByteArray("\x00\xff\x10", 3);
    // Both plug-ins take jpg; the one that comes later in the list is used. In the next row that
    // one has another super class, so the search goes on to the first.
    QTest::newRow("last plug-in first") << QStringLiteral(R"([{"extensions": ["jpg"], "config": "01"}, {"extensions": ["jpg"], "config": "02"}])")
                                        << false << "xmodel.cfg" << QByteArray("\x02");
    QTest::newRow("other super class skipped") << QStringLiteral(R"([{"extensions": ["jpg"], "config": "01"}, {"extensions": ["jpg"], "config": "02", "superClass": 1}])")
                                               << false << "xmodel.cfg" << QByteArray("\x01");
    QTest::newRow("no plug-in for the format") << QStringLiteral(R"([{"extensions": ["png"], "config": "01"}])") << false << "" << QByteArray();
    QTest::newRow("no configuration") << QStringLiteral(R"([{"extensions": ["jpg"]}])") << false << "" << QByteArray();
}

void TestPluginDialog::outputSettings()
{
    QFETCH(QString, plugins);
    QFETCH(bool, cfgOnDisk);
    QFETCH(QString, listed);
    QFETCH(QByteArray, bytes);
    Json::Value scene = submitScene("en-us");
    scene["bitmapIo"] = parse(plugins.toUtf8().constData());
    DialogSession s(scene);
    QDir().mkpath(hostPath("C:\\max\\plugcfg"));
    if (cfgOnDisk)
        writeFile(hostPath("C:\\max\\plugcfg\\jpeg.cfg"), bytes);
    QVERIFY2(s.run(R"([{"action": 103}, {"pump": 1}, {"click": 14}])"), s.error.c_str());
    const QList<QByteArray> jobs = s.jobs();
    QCOMPARE(jobs.size(), 1);
    const QJsonValue files = jsonObject(jobs[0]).value(QStringLiteral("commitpath")).toObject().value(QStringLiteral("externalfiles"));
    if (listed.isEmpty()) {
        // With nothing to list the job still goes out, and its file list is null.
        QVERIFY(files.isNull());
        return;
    }
    QCOMPARE(files.toArray().size(), 1);
    // The job names the copy in the commit folder and not the plug-in's own path, so that the
    // client finds all files of a job together.
    QCOMPARE(files.toArray().at(0).toObject().value(QStringLiteral("file")).toString(), QStringLiteral("C:\\temp\\box_1\\") + listed);
    QFile copy(hostPath("C:\\temp\\box_1") + QLatin1Char('/') + listed);
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), bytes);
}

void TestPluginDialog::priceDisplay_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QByteArray>("answer"); // empty: no price server at all
    QTest::addColumn<QString>("shown");
    const int length = int(PriceServer::Mode::ContentLength);
    // Two cameras of 21 frames are 42 frames: 42 × 0.5 is 21.00 and 42 × 1 is 42.00. With a
    // discount of 1 in the next row the original price is left out.
    QTest::newRow("00, discount") << length << QByteArray(R"({"status":"00","total_value":0.5,"original_value":1,"discount":0.5})")
                                  << QStringLiteral("费用(渲染币)：21.00  (原价:42.00)");
    QTest::newRow("00, discount 1") << length << QByteArray(R"({"status":"00","total_value":0.5,"original_value":1,"discount":1})")
                                    << QStringLiteral("费用(渲染币)：21.00");
    QTest::newRow("10: plug-in version") << length << QByteArray(R"({"status":"10"})") << QStringLiteral("插件版本错误。");
    QTest::newRow("other status") << length << QByteArray(R"({"status":"07"})") << QStringLiteral("模型参数或光子参数有误。");
    // The status is compared as text. A number 0 is not "00" and is reported like any other
    // unknown status.
    QTest::newRow("status as a number") << length << QByteArray(R"({"status":0})") << QStringLiteral("模型参数或光子参数有误。");
    QTest::newRow("{}") << length << QByteArray("{}") << QStringLiteral("模型参数或光子参数有误。");
    QTest::newRow("not JSON") << int(PriceServer::Mode::NotJson) << QByteArray("{") << QStringLiteral("服务器返回格式错误。");
    // 10061 is the Windows socket error for a refused connection; the message shows the code as it
    // is.
    QTest::newRow("network error") << length << QByteArray() << QStringLiteral("连接服务器失败，错误代码:10061。");
}

void TestPluginDialog::priceDisplay()
{
    QFETCH(int, mode);
    QFETCH(QByteArray, answer);
    QFETCH(QString, shown);
    Json::Value scene = submitScene();
    if (answer.isEmpty()) {
        // Takes a port chosen by the system and gives it up again at the end of the block, so the
        // address is valid but nobody listens there and the connection is refused at once.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        scene["registry"][kSettingsKey]["PriceServer"] = "127.0.0.1:" + std::to_string(closed.serverPort());
    }
    DialogSession s(scene);
    // The server is set up before the action step, as the opening fill already sends the first
    // query.
    s.price.configure([=](PriceServer *p) {
        p->setMode(PriceServer::Mode(mode));
        p->setAnswer(answer);
    });
    // Two rendering cameras, 21 frames.
    QVERIFY2(s.run(R"([{"action": 103}, {"pump": 1}, {"select": ["Camera02"], "control": 20}, {"click": 22}, {"pump": 1}])"),
             s.error.c_str());
    QCOMPARE(s.text(43), shown);
    const QByteArray log = [&] {
        QFile f(s.env.dataHome() + QStringLiteral("/halvorn/PX/getPrice.txt"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // The log file is written when an answer came, even one that is not JSON; it may therefore be
    // missing altogether after a network failure.
    QCOMPARE(log.contains("GetPrice String\r\n"), !answer.isEmpty()); // a network failure logs no answer
}

// One worker asks: a query finished after a newer one was asked for never shows.
void TestPluginDialog::priceAnswersOutOfOrder()
{
    DialogSession s(submitScene());
    const QString querying = QStringLiteral("连接通讯中...");
    s.price.configure([](PriceServer *p) { p->holdNext(); }); // the opening fill's answer comes late
    QVERIFY2(s.run(R"([{"action": 103}])"), s.error.c_str());
    // Waits until the server has the first query. Moving the camera earlier could let the newer
    // query replace it before it was sent, and no late answer would be left to test.
    QTRY_COMPARE(s.price.requestCount(), 1);
    QVERIFY2(s.run(R"([{"select": ["Camera02"], "control": 20}, {"click": 22}])"), s.error.c_str());
    QCOMPARE(s.text(43), querying);
    s.price.configure([](PriceServer *p) {
        p->setAnswer(R"({"status":"10"})");
        // The hold for the next query is set before the first is released. The worker can send
        // again as soon as it has its answer, and the other order would let the second query slip
        // through.
        p->holdNext(); // the camera move's query waits in turn
        p->releaseHeld();
    });
    QVERIFY2(s.run(R"([{"pump": 1}])"), s.error.c_str()); // the old answer reaches the dialog
    // The old answer has been delivered by now; that the text still says the query is running
    // shows it was recognised as outdated and thrown away.
    QCOMPARE(s.text(43), querying);                        // and is not the one wanted
    QTRY_COMPARE(s.price.requestCount(), 2);
    s.price.configure([](PriceServer *p) {
        p->setAnswer(R"({"status":"00","total_value":1,"original_value":1,"discount":1})");
        p->releaseHeld();
    });
    // Two cameras with 21 frames at 1 each make 42.00; the discount of 1 hides the original price.
    QVERIFY(s.pumpUntil(43, QStringLiteral("费用(渲染币)：42.00")));
}

void TestPluginDialog::dialogClosedDuringQuery()
{
    auto s = std::make_unique<DialogSession>(submitScene());
    s->price.configure([](PriceServer *p) { p->holdNext(); });
    QVERIFY2(s->run(R"([{"action": 103}])"), s->error.c_str());
    // The query must be with the server before the dialog closes; otherwise there would be no
    // answer on its way to a window that no longer exists.
    QTRY_COMPARE(s->price.requestCount(), 1);
    QVERIFY2(s->run(R"([{"close": true}])"), s->error.c_str());
    QVERIFY(!s->dialog());
    s->price.configure([](PriceServer *p) { p->releaseHeld(); });
    // The host records a message for a destroyed window as a window event named "dropped", which
    // is the sign that the worker finished and did post its text.
    auto dropped = [&s] {
        for (const Json::Value &e : s->events("window"))
            if (e["event"].asString() == "dropped")
                return true;
        return false;
    };
    QTRY_VERIFY(dropped()); // the query's text finds no window
    // After the plug-in is unloaded the queue must be empty: a message left over would lead into
    // code that is no longer loaded.
    s->host.unloadPlugin();
    QCOMPARE(win32::pumpMessages(0, 0), 0);
}

// The client is started only for a job that passed its checks.
void TestPluginDialog::clientStartedAfterChecks()
{
    Json::Value scene = submitScene("en-us");
    // Removes the client from the list of running processes, so a submit that passes its checks
    // has to start it.
    scene["processes"] = Json::Value(Json::arrayValue);
    scene["processes"].append("3dsmax.exe");
    scene["registry"][kSettingsKey]["InstallDir"] = "D:\\Apps\\Client";
    DialogSession s(scene);
    std::vector<win32::StartRequest> starts;
    // Records the request and reports success without starting anything. It holds a reference to
    // the local list and is therefore taken out again below, before the list goes away.
    win32::setStarter([&](const win32::StartRequest &r) { starts.push_back(r); return true; });
    QVERIFY2(s.run(R"([{"action": 103}, {"pump": 1}, {"type": "a<b", "control": 15}, {"click": 14}])"), s.error.c_str());
    QCOMPARE(int(starts.size()), 0); // an error box, no client
    QVERIFY2(s.run(R"([{"type": "house", "control": 15}, {"click": 14}])"), s.error.c_str());
    win32::setStarter(nullptr);
    QCOMPARE(int(starts.size()), 1);
    QCOMPARE(QString::fromStdWString(starts[0].verb), QStringLiteral("open"));
}

// A V-Ray scene submitted through the dialog reaches the client's plug-in job server as one job.
void TestPluginDialog::endToEnd()
{
    TcpServer server;
    QVERIFY(server.listenLocal(0));
    QSignalSpy received(&server, &TcpServer::signalRecvData);
    // The job port is that of the server above, so this session's own listener stays unused and
    // the job passes through the client's real receiving code.
    DialogSession s(submitScene(), server.serverPort());
    // The raw string needs its own delimiter, because the expected price ends with a bracket
    // followed by a quote, which would otherwise end the literal. Focus leaves edit 1024 before
    // the click on 1061, so that the frame is checked and the choice enabled.
    QVERIFY2(s.run(R"js([{"action": 103}, {"pump": 1}, {"read": 43, "expect": "费用(渲染币)：10.50  (原价:21.00)"},
                       {"select": ["Camera03"], "control": 20}, {"click": 22}, {"pump": 1},
                       {"type": "渲染 house", "control": 15},
                       {"type": "20", "control": 1024}, {"focus": 0}, {"click": 1061},
                       {"click": 14}])js"), s.error.c_str());
    QVERIFY(received.wait(5000));
    QCOMPARE(received.size(), 1);
    const QByteArray body = received.at(0).at(0).toByteArray();
    Json::Value job;
    QVERIFY(parseBytes(body, &job));
    // Parsed and written out again, the job must give the same bytes; this catches differences in
    // spacing or escapes that a comparison of values would miss.
    QCOMPARE(QByteArray::fromStdString(MaxHost::jsonLine(job)), body); // compact jsoncpp text, byte for byte
    QCOMPARE(q(job["name"]), QStringLiteral("渲染 house"));
    QCOMPARE(items(job["cameras"]), (QStringList{QStringLiteral("Camera01"), QStringLiteral("Camera03")}));
    // Each frame is followed by a comma, also the last one. Clicking 1061 replaced the default of
    // pausing after the priority frames, hence the 1 for going on.
    QCOMPARE(q(job["key_frames"]), QStringLiteral("20,"));
    QCOMPARE(job["render_continue"].asInt(), 1);
    QCOMPARE(job["render_mode"].asInt(), 0);
    QCOMPARE(q(job["vr_mode"]), QStringLiteral("none"));
    QCOMPARE(job["mul_flag"].asInt(), 0);
    QCOMPARE(q(job["frames"]), QStringLiteral("0-100:5"));
    QCOMPARE(q(job["vrimap_file"]), QStringLiteral("none"));
    QCOMPARE(q(job["commitpath"]["renderfiles"]), QStringLiteral("C\\temp\\box_1\\box.max"));
    QCOMPARE(q(job["priceparams"]["plugin_version"]), QStringLiteral("4.5.3.17"));
    QVERIFY(!job["priceparams"].isMember("render_rate"));
    // The second camera doubles the price: 42 frames × 0.5. The answer comes from the worker, so
    // the text may arrive after the submit is done.
    QVERIFY(s.pumpUntil(43, QStringLiteral("费用(渲染币)：21.00  (原价:42.00)")));
    QCOMPARE(s.boxes().last(), QStringLiteral("提示|任务已交给客户端，是否受理请至客户端查看"));
    // The copy is the saved scene, with the submit's renderer edits.
    QFile copy(hostPath("C:\\temp\\box_1\\box.max"));
    QVERIFY(copy.open(QIODevice::ReadOnly));
    Json::Value saved;
    // The simulated host saves a scene as JSON, which is why the copied .max file can be parsed
    // and its properties checked.
    QVERIFY(parseBytes(copy.readAll(), &saved));
    QCOMPARE(saved["properties"]["options_dontrenderimage"], Json::Value(false));
    QCOMPARE(saved["properties"]["lightcache_autosave"], Json::Value(false));

    // Clearing the priority frame: the next job has none.
    QVERIFY2(s.run(R"([{"type": "", "control": 1024}, {"click": 14}])"), s.error.c_str());
    QVERIFY(received.wait(5000));
    Json::Value second;
    QVERIFY(parseBytes(received.at(1).at(0).toByteArray(), &second));
    // Both members must be absent, not empty: the job is built anew for each submit, and values
    // from the one before must not show through.
    QVERIFY(!second.isMember("key_frames"));
    QVERIFY(!second.isMember("render_continue"));
    QCOMPARE(q(second["commitpath"]["renderfiles"]), QStringLiteral("C\\temp\\box_2\\box.max"));
}

// Ranges and steps through the priority-frame check and the job's frame text.
void TestPluginDialog::rangesAndSteps_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("frame");    // typed into the first priority frame
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("frames");   // the job's "frames"
    QTest::newRow("range, frame on a step") << 0 << 100 << 5 << "10" << true << "0-100:5";
    QTest::newRow("range, frame between steps") << 0 << 100 << 5 << "7" << false << "0-100:5";
    QTest::newRow("range, frame beyond the end") << 0 << 100 << 5 << "105" << false << "0-100:5";
    // Start and end are put in order before anything else: 100 to 0 is checked and sent as 0-100,
    // so 10 is inside and 105 is not.
    QTest::newRow("reversed range: inside") << 100 << 0 << 5 << "10" << true << "0-100:5";
    QTest::newRow("reversed range: outside") << 100 << 0 << 5 << "105" << false << "0-100:5";
    // A step of 0 is taken as 1 both in the check and in the job: 13 lies between 10 and 20 and is
    // accepted.
    QTest::newRow("step 0 counts and is sent as 1") << 10 << 20 << 0 << "13" << true << "10-20:1";
    QTest::newRow("reversed, step 0") << 20 << 10 << 0 << "20" << true << "10-20:1";
    // The range is turned round to -20 to -10, and -14 is three steps of 2 from -20. The text has
    // two minus signs in a row, the first separating the ends.
    QTest::newRow("negative range") << -10 << -20 << 2 << "-14" << true << "-20--10:2";
}

void TestPluginDialog::rangesAndSteps()
{
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(int, step);
    QFETCH(QString, frame);
    QFETCH(bool, accepted);
    QFETCH(QString, frames);
    Json::Value scene = submitScene("en-us");
    scene["render"]["start"] = start;
    scene["render"]["end"] = end;
    scene["render"]["nth"] = step;
    DialogSession s(scene);
    Json::Value steps = parse(R"([{"action": 103}, {"pump": 1}, {"type": "", "control": 1024}, {"focus": 0}, {"click": 14}])");
    steps[2]["type"] = frame.toStdString();
    QVERIFY2(s.host.runScript(steps, &s.error), s.error.c_str());
    // Leaving the edit shows this box for a frame that is refused; exactly one of refusal and
    // acceptance must hold.
    const bool refused = s.boxes().join(QLatin1Char('\n')).contains(QStringLiteral("error|The frame range you entered is incorrect"));
    QVERIFY2(refused != accepted, qPrintable(s.boxes().join(QLatin1Char('\n'))));
    const QList<QByteArray> jobs = s.jobs();
    // A refused frame does not stop the submit. The edit was emptied, so the job goes out without
    // priority frames, and the missing member reads as an empty string.
    QCOMPARE(jobs.size(), 1);
    const QJsonObject job = jsonObject(jobs[0]);
    QCOMPARE(job.value(QStringLiteral("frames")).toString(), frames);
    QCOMPARE(job.value(QStringLiteral("key_frames")).toString(), accepted ? frame + QLatin1Char(',') : QString());
}

// Whatever becomes of a submit, the artist's open scene keeps every setting and his .max file
// stays as it was; only the commit copy carries the submit's renderer edits.
void TestPluginDialog::sceneKeptAfterSubmit_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("box");  // the submit's last box
    QTest::addColumn<bool>("sent");
    QTest::newRow("an error: no camera") << "noCamera" << "Error|Unable to sumbit" << false;
    QTest::newRow("warnings declined") << "declined" << "|Exist the following warnings" << false;
    QTest::newRow("disk full: nothing left behind") << "diskFull" << "ERROR|there is insufficient space" << false;
    QTest::newRow("Elara export fails: nothing left behind") << "elara" << "ERROR|" << false;
    QTest::newRow("sent, the light cache read from a file") << "sent" << "Hint|The job was handed to the client." << true;
}

void TestPluginDialog::sceneKeptAfterSubmit()
{
    QFETCH(QString, kind);
    QFETCH(QString, box);
    QFETCH(bool, sent);
    Json::Value scene = submitScene("en-us");
    Json::Value &p = scene["properties"];
    // Set to the opposite of what the submit writes, as are the raytrace switches below. An edit
    // that is not taken back then shows up as a difference; with equal values it would go
    // unnoticed.
    p["options_dontrenderimage"] = true;
    for (const char *name : {"lightcache_autosave", "photonmap_autosave", "adv_irradmap_autosave"})
        p[name] = false;
    for (const char *name : {"enable_raytracing", "enable_self_reflect_refract", "enable_atmosphere", "enable_material_id_rendering_support",
                             "enable_objects_in_raytrace_objects", "enable_atmosphere_in_raytrace_objects", "enable_refract_special_effects"})
        p[std::string("raytrace.") + name] = true;
    // The light cache reads a map that exists here: "use local photon" is not possible with the
    // irradiance map computing its own, so the job renders directly.
    p["lightcache_mode"] = 2;
    p["lightcache_loadfilename"] = "D:\\maps\\box.vrlmap";
    scene["giMaps"].append("D:\\maps\\box.vrlmap");
    if (kind == QLatin1String("noCamera"))
        scene.removeMember("activeView");
    if (kind == QLatin1String("declined") || kind == QLatin1String("sent"))
        scene["renderType"] = "region";
    if (kind == QLatin1String("diskFull"))
        scene["disk"]["free"] = Json::UInt64(50) << 20;
    if (kind == QLatin1String("elara")) {
        scene["renderer"] = pluginscene::renderer("Elara_Renderer");
        scene["render"]["timeType"] = 0;
        scene["elaraExport"] = false;
    }
    DialogSession s(scene);
    writeFile(hostPath("D:\\maps\\box.vrlmap"), "map");
    QFile maxFile(hostPath("D:\\work\\box.max"));
    QVERIFY(maxFile.open(QIODevice::ReadOnly));
    // The bytes are kept from before the plug-in did anything, so any save over the artist's file
    // would be noticed, whether by the opening or by the submit.
    const QByteArray fileBefore = maxFile.readAll();
    maxFile.close();
    const bool elara = kind == QLatin1String("elara");
    // The map that cannot be used makes the opening ask its question, so a No is queued for it.
    // The Elara scene asks nothing there, and an answer left over could be taken by a later box.
    QVERIFY2(s.run(elara ? R"([{"action": 103}, {"pump": 1}])" : R"([{"answer": "no"}, {"action": 103}, {"pump": 1}])"), s.error.c_str());
    // Taken after the opening, so that the comparison below covers the submit alone.
    const Json::Value before = maxsdk::properties();
    Json::Value steps(Json::arrayValue);
    if (kind == QLatin1String("declined"))
        steps.append(parse(R"({"answer": "no"})"));
    // The question about the warnings comes before the check of the disk, so the disk-full case
    // also has to say Yes to get that far.
    if (kind == QLatin1String("sent") || kind == QLatin1String("diskFull"))
        steps.append(parse(R"({"answer": "yes"})")); // the light cache's switch is a warning
    steps.append(parse(R"({"click": 14})"));
    QVERIFY2(s.host.runScript(steps, &s.error), s.error.c_str());
    QVERIFY2(s.boxes().last().startsWith(box), qPrintable(s.boxes().join(QLatin1Char('\n'))));
    // Comparing the serialised text covers every property in one go, also ones that were added or
    // removed and that no check names.
    QCOMPARE(QByteArray::fromStdString(MaxHost::jsonLine(maxsdk::properties())), QByteArray::fromStdString(MaxHost::jsonLine(before)));
    QVERIFY(maxFile.open(QIODevice::ReadOnly));
    QVERIFY(maxFile.readAll() == fileBefore);
    const QStringList folders = QDir(s.env.dataHome() + QStringLiteral("/halvorn/jobs")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCOMPARE(s.jobs().size(), sent ? 1 : 0);
    // A submit that fails halfway has to remove the folder it made; one that was sent keeps it for
    // the client.
    QCOMPARE(folders.size(), sent ? 1 : 0);
    QVERIFY(s.read(14)["enabled"].asBool());
    if (!sent)
        return;
    QVERIFY(s.boxes().join(QLatin1Char('\n')).contains(QStringLiteral("the light cache reads a map file that the farm does not have")));
    QFile copy(hostPath("C:\\temp\\box_1\\box.max"));
    QVERIFY(copy.open(QIODevice::ReadOnly));
    Json::Value saved;
    QVERIFY(parseBytes(copy.readAll(), &saved));
    // The copy has the light cache computing its own map, while the open scene is back at mode 2,
    // as the last line checks: the edits are made, saved and then undone.
    QCOMPARE(saved["properties"]["lightcache_mode"].asInt(), 0);
    QCOMPARE(saved["properties"]["gi_on"].asBool(), true);
    QCOMPARE(saved["properties"]["options_dontrenderimage"].asBool(), false);
    QCOMPARE(saved["properties"]["raytrace.enable_raytracing"].asBool(), false);
    QCOMPARE(maxsdk::property("lightcache_mode").asInt(), 2);
}

// A price server that takes the request and never answers: the host's thread is never held by
// the query (its reply wait is 10 s), through the opening, camera moves, the client's start and the
// submit. The bounds are far under that wait and far over what a busy machine needs.
void TestPluginDialog::hungPriceServer()
{
    Json::Value scene = submitScene();
    scene["processes"] = Json::Value(Json::arrayValue); // the client is started: a timer
    scene["processes"].append("3dsmax.exe");
    DialogSession s(scene);
    // Claims success without starting a process, so the submit goes on to wait for the client by
    // timer.
    win32::setStarter([](const win32::StartRequest &) { return true; });
    s.price.configure([](PriceServer *p) { p->setMode(PriceServer::Mode::Hang); });
    // Every kind of act that could wait for the price runs while the first query hangs: opening,
    // moving a camera, analysing again and submitting. The short pumps give a blocking call the
    // chance to show itself in the times recorded.
    QVERIFY2(s.run(R"([{"action": 103}, {"pump": 0, "timeoutMs": 100},
                       {"select": ["Camera02"], "control": 20}, {"click": 22}, {"pump": 0, "timeoutMs": 100},
                       {"click": 26}, {"click": 14}, {"read": 43, "expect": "连接通讯中..."}, {"read": 14},
                       {"pump": 1, "timeoutMs": 2000}, {"read": 14}])"), s.error.c_str());
    win32::setStarter(nullptr);
    QCOMPARE(s.jobs().size(), 1);
    QCOMPARE(s.boxes().last(), QStringLiteral("提示|任务已交给客户端，是否受理请至客户端查看"));
    const std::vector<Json::Value> reads = s.events("read");
    // The reads are, in order, the price text, the submit button right after the click, and the
    // button after the last pump. It is disabled while the client starts and comes back once the
    // job is sent.
    QVERIFY(!reads[1]["enabled"].asBool()); // waiting for the client
    QVERIFY(reads[2]["enabled"].asBool());
    int timed = 0;
    for (const Json::Value &e : s.host.transcript()) {
        const std::string kind = e["kind"].asString();
        if (kind == "held" || kind == "pump") {
            // Steps report their whole duration, and pumps the longest single message they
            // delivered; a pump may wait for messages for long without the thread being held.
            const double ms = kind == "held" ? e["ms"].asDouble() : e["longestMs"].asDouble();
            QVERIFY2(ms < 3000, MaxHost::jsonLine(e).c_str());
            ++timed;
        }
    }
    QCOMPARE(timed, 8); // five acts and three pumps
    // One request is enough: the worker is stuck in the first, and later queries may never leave
    // the plug-in.
    QVERIFY(s.price.requestCount() >= 1);
    QElapsedTimer unload;
    unload.start();
    s.host.unloadPlugin(); // the hung query is abandoned, not waited for
    // Well below the 10 s wait for a reply, so joining the worker until its query times out would
    // fail here.
    QVERIFY2(unload.elapsed() < 5000, qPrintable(QString::number(unload.elapsed())));
}

// Every analysis looks for the output format's plug-in; their files are loaded once a session
// and again only when their folder changes.
void TestPluginDialog::bitmapIoLoadedOnce()
{
    Json::Value scene = submitScene("en-us");
    scene["bitmapIo"] = parse(R"([{"extensions": ["jpg"], "config": "01"}])");
    scene["maxRoot"] = "C:\\max\\";
    DialogSession s(scene);
    // Puts a file into the plug-in folder below the root given in the scene, so that the folder
    // has a content whose change can be noticed later.
    writeFile(hostPath("C:\\max\\stdplugs\\bmmjpeg.bmi"), "jpeg");
    QVERIFY2(s.run(R"([{"action": 103}, {"pump": 1}, {"click": 14}, {"click": 26}])"), s.error.c_str());
    QCOMPARE(s.jobs().size(), 1);
    QVERIFY(s.events("maxscript").size() > 0);
    QCOMPARE(int(s.events("loaddlls").size()), 1); // four analyses, one load
    // A second file changes the folder. Two more analyses follow, but the count goes up by just
    // one: the first loads again and the second finds nothing new.
    writeFile(hostPath("C:\\max\\stdplugs\\bmmpng.bmi"), "png");
    QVERIFY2(s.run(R"([{"click": 26}, {"click": 26}])"), s.error.c_str());
    QCOMPARE(int(s.events("loaddlls").size()), 2);
}

// Runs without a GUI application: the dialog exists in the simulated Windows host, so no display
// is needed.
QTEST_GUILESS_MAIN(TestPluginDialog)
#include "tst_plugin_dialog.moc"
