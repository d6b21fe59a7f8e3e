// The plug-in files loaded as 3ds Max loads them: exports, menu, actions and language.

#include "MaxHost.h"
#include "MaxSdk.h"
#include "PluginScene.h"
#include "TempEnv.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <dlfcn.h>

namespace {

// A list of Latin-1 texts (the build takes no implicit conversions from char strings).
inline QStringList strings(std::initializer_list<const char *> texts)
{
    QStringList out;
    for (const char *t : texts)
        out << QString::fromUtf8(t);
    return out;
}

// arg() replaces both %1 marks at once, so 2016 gives the file Trelvix2016.gup in the 2016/plugins
// folder below the build's plug-in directory.
QString pluginPath(int year)
{
    return QStringLiteral(TRELVIX_PLUGIN_DIR "/%1/plugins/Trelvix%1.gup").arg(year);
}

// The JSON texts are UTF-8. A null or absent member reads as an empty string here, so a check that
// must tell null from "" has to use isNull() on the value itself.
QString text(const Json::Value &v)
{
    return QString::fromStdString(v.asString());
}

// The transcript's events of one kind.
std::vector<Json::Value> eventsOf(const MaxHost &host, const char *kind)
{
    // Events are copied in transcript order, so the result stays valid while the host records
    // more. When nothing matches, the list is empty, and the at(0) used by callers throws instead
    // of reading past the end.
    std::vector<Json::Value> out;
    for (const Json::Value &e : host.transcript()) {
        if (e["kind"].asString() == kind)
            out.push_back(e);
    }
    return out;
}

// The order is kept and no menu is skipped, so an index found in the returned list is also the
// index in the JSON array; menu() and language() both rely on that. A null value gives an empty
// list.
QStringList titles(const Json::Value &menus)
{
    QStringList out;
    for (const Json::Value &m : menus)
        out << text(m["title"]);
    return out;
}

} // namespace

// Qt Test pairs each slot with the _data slot of the same name and runs it once per row. The
// in-process tests build a new environment and host for each row, so menus, boxes and transcript
// events of one row can't reach the next.
class TestPluginHost : public QObject
{
    Q_OBJECT

private slots:
    void exports_data();
    void exports();
    void menu_data();
    void menu();
    void missingManagers_data();
    void missingManagers();
    void actions_data();
    void actions();
    void language_data();
    void language();
    void hostCommandLine();
};

void TestPluginHost::exports_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<quint32>("version");
    // The upper 16 bits rise by 1000 a year: 0x2AF8 is 11000 for 2009 and 0x4650 is 18000 for
    // 2016. The lower half rises unevenly (0x2300 to 0x2600 between 2011 and 2012, otherwise by
    // 0x200), so a row can't be worked out from the one before.
    QTest::newRow("2009") << 2009 << 0x2AF81900u;
    QTest::newRow("2010") << 2010 << 0x2EE02100u;
    QTest::newRow("2011") << 2011 << 0x32C82300u;
    QTest::newRow("2012") << 2012 << 0x36B02600u;
    QTest::newRow("2013") << 2013 << 0x3A982800u;
    QTest::newRow("2014") << 2014 << 0x3E802A00u;
    QTest::newRow("2015") << 2015 << 0x42682C00u;
    QTest::newRow("2016") << 2016 << 0x46502E00u;
}

void TestPluginHost::exports()
{
    QFETCH(int, year);
    QFETCH(quint32, version);
    // Locals are destroyed in reverse order, so the host goes first and its temporary environment
    // outlives it. The other tests keep the same order.
    TempEnv env;
    MaxHost host;
    std::string error;
    // The scene has to be in place before the plug-in loads: the transcript already holds the
    // action table, the menu bar and the start result when loadPlugin() returns, and those depend
    // on the scene's managers, menus and registry.
    QVERIFY(host.loadScene(pluginscene::scene(), &error));
    QVERIFY2(host.loadPlugin(pluginPath(year).toStdString(), &error), error.c_str());
    // QCOMPARE needs both sides to have one type, hence the cast to the column's quint32.
    QCOMPARE(quint32(host.libVersion()), version);

    // dlsym() gives an untyped address and checks no signature, so each cast must match the
    // exported function exactly. The pointers are good only while the host keeps the module
    // loaded.
    auto classDesc = reinterpret_cast<ClassDesc *(*)(int)>(::dlsym(host.module(), "LibClassDesc"));
    auto numberClasses = reinterpret_cast<int (*)()>(::dlsym(host.module(), "LibNumberClasses"));
    auto description = reinterpret_cast<const void *(*)()>(::dlsym(host.module(), "LibDescription"));
    auto initialize = reinterpret_cast<int (*)()>(::dlsym(host.module(), "LibInitialize"));
    auto shutdown = reinterpret_cast<int (*)()>(::dlsym(host.module(), "LibShutdown"));
    // A missing export comes back as null; all five are checked here because they are called
    // below.
    QVERIFY(classDesc && numberClasses && description && initialize && shutdown);
    QCOMPARE(numberClasses(), 1);
    QVERIFY(classDesc(0) != nullptr);
    QCOMPARE(classDesc(0), classDesc(0)); // one stable descriptor
    // With a count of 1 the valid index is 0, so 1 is the first index past the end and must answer
    // null.
    QCOMPARE(classDesc(1), static_cast<ClassDesc *>(nullptr));
    QCOMPARE(description(), static_cast<const void *>(nullptr));
    QCOMPARE(initialize(), 1);
    QCOMPARE(shutdown(), 1);
    // Nothing else leaves the file: the plug-in's own code stays inside it.
    QVERIFY(::dlsym(host.module(), "_Z18globalMessageTablev") == nullptr);

    // The load event holds what the host read from the class descriptor, so these checks cover the
    // descriptor's content, while the calls above cover the exports.
    const Json::Value load = eventsOf(host, "load").at(0);
    QCOMPARE(text(load["className"]), QStringLiteral("Trelvix"));
    // text() would turn null into an empty string and hide the difference, so the null is tested
    // directly.
    QVERIFY(load["category"].isNull());
    QCOMPARE(load["superClassId"].asUInt(), 4320u);
    QCOMPARE(text(load["classId"][0]), QStringLiteral("0x72487117"));
    QCOMPARE(text(load["classId"][1]), QStringLiteral("0x0C547C4E"));
    QCOMPARE(load["public"].asInt(), 1);
    QCOMPARE(eventsOf(host, "started").at(0)["result"].asUInt(), 0u);
}

// position is the zero-based place of the new menu once old ones are gone. Bars of up to four
// items expect it at the front; with ten items it lands at 6, between Create (5) and Modifiers.
void TestPluginHost::menu_data()
{
    QTest::addColumn<QStringList>("bar");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("year");

    const QStringList ten = {QStringLiteral("&File"), QStringLiteral("&Edit"), QStringLiteral("&Tools"),
                             QStringLiteral("&Group"), QStringLiteral("&Views"), QStringLiteral("&Create"),
                             QStringLiteral("&Modifiers"), QStringLiteral("&Animation"),
                             QStringLiteral("&Customize"), QStringLiteral("&Help")};
    QTest::newRow("empty bar") << QStringList() << 0 << 2016;
    QTest::newRow("three items") << QStringList(ten.mid(0, 3)) << 0 << 2016;
    QTest::newRow("four items") << QStringList(ten.mid(0, 4)) << 0 << 2011;
    QTest::newRow("ten items") << ten << 6 << 2016;
    QStringList stale = ten;
    // The second insert counts in the already longer list, so the old menus stand before Tools and
    // before Views, and the last one at the end. Two of them lie ahead of the new menu's place: an
    // index taken before their removal would be two off.
    stale.insert(2, QStringLiteral("Korvane(&Q)"));
    stale.insert(5, QStringLiteral("Korvane112"));
    stale.append(QStringLiteral("Korvane"));
    QTest::newRow("ten items and three stale menus") << stale << 6 << 2016;
    // One old title equals the new one. The expected count of one shows that the old entry is
    // replaced, not kept beside the new one.
    QTest::newRow("stale menus only") << QStringList{QStringLiteral("Korvane"), QStringLiteral("Korvane112")} << 0 << 2009;
}

void TestPluginHost::menu()
{
    QFETCH(QStringList, bar);
    QFETCH(int, position);
    QFETCH(int, year);
    TempEnv env;
    Json::Value scene = pluginscene::scene();
    // The explicit array type makes the empty row an empty menu bar; a default value would stay
    // null when no item is appended.
    Json::Value items(Json::arrayValue);
    for (const QString &t : bar)
        items.append(t.toStdString());
    scene["menuBar"] = items;
    MaxHost host;
    std::string error;
    QVERIFY(host.loadScene(scene, &error));
    QVERIFY2(host.loadPlugin(pluginPath(year).toStdString(), &error), error.c_str());

    const std::vector<Json::Value> updates = eventsOf(host, "menubar");
    // Removing old menus and adding the new one must reach the bar as a single update, even in the
    // rows with several old entries.
    QCOMPARE(int(updates.size()), 1);
    const Json::Value menus = updates[0]["menus"];
    const QStringList shown = titles(menus);
    QCOMPARE(shown.count(QStringLiteral("Korvane")), 1);
    QVERIFY(!shown.contains(QStringLiteral("Korvane(&Q)")));
    QVERIFY(!shown.contains(QStringLiteral("Korvane112")));
    // indexOf() gives the first match, and the count of one above makes that the sole match, so
    // position can index the JSON array below.
    QCOMPARE(shown.indexOf(QStringLiteral("Korvane")), position);
    const Json::Value ours = menus[position]["items"];
    QCOMPARE(int(ours.size()), 2);
    QCOMPARE(text(ours[0]), QStringLiteral("Submit rendering"));
    QCOMPARE(text(ours[1]), QStringLiteral("About..."));
}

void TestPluginHost::missingManagers_data()
{
    // The rows differ in how far the set-up gets. Without an action manager neither actions nor
    // menu appear; without a menu manager the actions still work; without a main bar the bar
    // update is still recorded, but with no menus in it.
    QTest::addColumn<QString>("missing");
    QTest::addColumn<bool>("actionsActive");
    QTest::addColumn<int>("menuUpdates");
    QTest::newRow("no action manager") << "action" << false << 0;
    QTest::newRow("no menu manager") << "menu" << true << 0;
    QTest::newRow("no main menu bar") << "menuBar" << true << 1;
}

void TestPluginHost::missingManagers()
{
    QFETCH(QString, missing);
    QFETCH(bool, actionsActive);
    QFETCH(int, menuUpdates);
    TempEnv env;
    Json::Value scene = pluginscene::scene();
    scene["managers"][missing.toStdString()] = false;
    MaxHost host;
    std::string error;
    QVERIFY(host.loadScene(scene, &error));
    QVERIFY2(host.loadPlugin(pluginPath(2016).toStdString(), &error), error.c_str());
    QCOMPARE(eventsOf(host, "started").at(0)["result"].asUInt(), 0u); // still kept loaded
    QCOMPARE(int(eventsOf(host, "menubar").size()), menuUpdates);
    // With no update expected there is no event to look at, and at(0) would throw.
    if (menuUpdates)
        QVERIFY(eventsOf(host, "menubar").at(0)["menus"].isNull());
    Json::Value step;
    step["action"] = 104;
    // runStep() itself returns false here when no action table is active. That differs from an
    // unknown id in an active table, where the step succeeds and the action event carries result
    // false, as the 105 row of actions_data() shows.
    QCOMPARE(host.runStep(step, &error), actionsActive);
}

void TestPluginHost::actions_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("renderer");
    QTest::addColumn<int>("action");
    QTest::addColumn<bool>("result");
    // An empty caption means that no message box may appear. textStart is compared as a prefix, so
    // the rest of a longer text, such as the about box after its version line, is left open.
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("textStart");

    const QString vray = QStringLiteral("V_Ray_Adv_3_00_08");
    QTest::newRow("about, English") << 2016 << "en-us" << vray << 104 << true << "About Korvane"
                                    << "Korvane3ds Max Plug-in Unit 4.5.3.17\n\n";
    QTest::newRow("about, Chinese") << 2011 << "zh-cn" << vray << 104 << true << QStringLiteral("关于Korvane")
                                    << QStringLiteral("Korvane3ds Max插件 4.5.3.17\n\n");
    QTest::newRow("109 does nothing") << 2016 << "en-us" << vray << 109 << true << "" << "";
    // The pair with 109 shows the two quiet cases: 109 is a known action that succeeds without a
    // box, 105 is not in the table and reports false.
    QTest::newRow("105 is no action") << 2016 << "en-us" << vray << 105 << false << "" << "";
    QTest::newRow("2009 submit, English") << 2009 << "en-us" << vray << 103 << true << "Version is too low"
        << "3dsmax version is too low,please download the latest version and update the plug-in.";
    // An empty language value takes the Chinese texts, just as zh-cn does; English needs en-us.
    QTest::newRow("2009 submit, Chinese") << 2009 << "" << vray << 103 << true << QStringLiteral("版本过低")
        << QStringLiteral("max版本过低，请下载最新版max并更新插件");
    // The caption stays English while the message follows the language, so caption and text can't
    // be assumed to share one.
    QTest::newRow("scanline refused, Chinese") << 2011 << "zh-tw" << "Default_Scanline_Renderer" << 103 << true
        << "Error" << QStringLiteral("当前仅支持Elara_Renderer,V_Ray渲染器");
    QTest::newRow("scanline refused, English") << 2016 << "en-us" << "Default_Scanline_Renderer" << 103 << true
        << "Error" << "Currently only support Elara_Renderer,V_Ray renderer";
}

void TestPluginHost::actions()
{
    QFETCH(int, year);
    QFETCH(QString, language);
    QFETCH(QString, renderer);
    QFETCH(int, action);
    QFETCH(bool, result);
    QFETCH(QString, caption);
    QFETCH(QString, textStart);
    TempEnv env;
    const std::string lang = language.toStdString();
    MaxHost host;
    std::string error;
    QVERIFY(host.loadScene(pluginscene::scene(renderer.toStdString(), lang.c_str()), &error));
    QVERIFY2(host.loadPlugin(pluginPath(year).toStdString(), &error), error.c_str());
    Json::Value step;
    step["action"] = action;
    // This checks that the step could be run at all. What the action answered is in the event,
    // compared below.
    QVERIFY2(host.runStep(step, &error), error.c_str());
    const std::vector<Json::Value> done = eventsOf(host, "action");
    QCOMPARE(done.at(0)["result"].asBool(), result);
    const std::vector<Json::Value> boxes = eventsOf(host, "messagebox");
    if (caption.isEmpty()) {
        QCOMPARE(int(boxes.size()), 0);
        return;
    }
    QCOMPARE(int(boxes.size()), 1);
    QCOMPARE(text(boxes[0]["caption"]), caption);
    QVERIFY2(text(boxes[0]["text"]).startsWith(textStart), boxes[0]["text"].asCString());
    QCOMPARE(text(boxes[0]["buttons"]), QStringLiteral("ok"));
}

void TestPluginHost::language_data()
{
    // Values starting with "<" are markers for the test and are not written to the registry as
    // they stand.
    QTest::addColumn<QString>("value"); // "<none>": no value, "<nokey>": no key
    QTest::addColumn<bool>("english");
    QTest::newRow("en-us") << "en-us" << true;
    // The match is exact, including case: EN-US and en-US both fall back to Chinese.
    QTest::newRow("EN-US") << "EN-US" << false;
    QTest::newRow("en-US") << "en-US" << false;
    QTest::newRow("zh-tw") << "zh-tw" << false;
    QTest::newRow("zh-cn") << "zh-cn" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("no value") << "<none>" << false;
    QTest::newRow("no key") << "<nokey>" << false;
}

void TestPluginHost::language()
{
    QFETCH(QString, value);
    QFETCH(bool, english);
    TempEnv env;
    // The temporary byte array lives until the end of this full expression, which covers the call.
    // Storing constData() in a variable first would leave a dangling pointer.
    Json::Value scene = pluginscene::scene("V_Ray_Adv_3_00_08", value.startsWith(QLatin1Char('<')) ? nullptr : value.toUtf8().constData());
    // Both markers pass a null language; this one also drops the whole registry, so the plug-in
    // has to cope with a missing key and not just a missing value.
    if (value == QStringLiteral("<nokey>"))
        scene.removeMember("registry");
    MaxHost host;
    std::string error;
    QVERIFY(host.loadScene(scene, &error));
    QVERIFY2(host.loadPlugin(pluginPath(2016).toStdString(), &error), error.c_str());
    const Json::Value table = eventsOf(host, "actiontable").at(0);
    QCOMPARE(text(table["name"]), QStringLiteral("Trelvix"));
    const Json::Value menus = eventsOf(host, "menubar").at(0)["menus"];
    // The title list and the JSON array share their order, so the index found in one picks the
    // menu in the other.
    const Json::Value ours = menus[titles(menus).indexOf(QStringLiteral("Korvane"))]["items"];
    QCOMPARE(text(ours[0]), english ? QStringLiteral("Submit rendering") : QStringLiteral("一键渲染..."));
    QCOMPARE(text(ours[1]), english ? QStringLiteral("About...") : QStringLiteral("关于Korvane"));
}

// The program: a fixture scene and script give the menu, the about box and each action's effect.
void TestPluginHost::hostCommandLine()
{
    // No environment is set on the process, so the child inherits this one's; the environment has
    // to be ready before the first start.
    TempEnv env;
    QProcess host;
    host.setProgram(QStringLiteral(TRELVIX_PLUGIN_DIR "/../../trelvix-host"));
    host.setArguments({QStringLiteral("--plugin"), pluginPath(2016), QStringLiteral("--scene"),
                       QStringLiteral(TRELVIX_FIXTURES "/vray-scene.json"), QStringLiteral("--script"),
                       QStringLiteral(TRELVIX_FIXTURES "/actions.json"), QStringLiteral("--time-scale"), QStringLiteral("0")});
    host.start();
    // waitForFinished() returns false after 30 seconds, which keeps a hanging host from blocking
    // the run. The exit code has a meaning only once the process has ended.
    QVERIFY(host.waitForFinished(30000));
    QCOMPARE(host.exitCode(), 0);
    // The host writes one JSON object per line. Trimming removes the last newline; otherwise
    // split() would return an empty final line and add an empty kind to the list compared below.
    const QList<QByteArray> lines = host.readAllStandardOutput().trimmed().split('\n');
    QStringList kinds;
    QByteArray all;
    for (const QByteArray &line : lines) {
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        kinds << o.value(QStringLiteral("kind")).toString();
        all += line;
    }
    // The list is compared whole, so an extra or misplaced event fails. The message box comes
    // before its action event because that event is recorded after the action has returned.
    QCOMPARE(kinds, (strings({"load", "actiontable", "menubar", "started", "messagebox", "action", "held", "action", "held", "action", "held", "done"})));
    QVERIFY(all.contains("\"title\":\"Korvane\""));
    QVERIFY(all.contains("Korvane3ds Max Plug-in Unit 4.5.3.17"));

    // The submit script of the README, its job to a listener of the test's own.
    QTcpServer client;
    // Port 0 lets the system choose a free port; serverPort() then gives the number for the
    // settings.
    QVERIFY(client.listen(QHostAddress::LocalHost, 0));
    QFile sceneFile(QStringLiteral(TRELVIX_FIXTURES "/vray-scene.json"));
    QVERIFY(sceneFile.open(QIODevice::ReadOnly));
    QJsonObject scene = QJsonDocument::fromJson(sceneFile.readAll()).object();
    QJsonObject registry = scene.value(QStringLiteral("registry")).toObject();
    QJsonObject settings = registry.value(QStringLiteral("HKCU\\Software\\Halvorn\\ZUDuvizi\\Settings")).toObject();
    settings.insert(QStringLiteral("PluginJobPort"), QString::number(client.serverPort()));
    // The loopback address keeps the price query on this machine, so the run does not ask an
    // outside server.
    settings.insert(QStringLiteral("PriceServer"), QStringLiteral("127.0.0.1:1"));
    // Qt's JSON objects are values and toObject() returned copies. The changed settings must be
    // put back into the registry, and the registry into the scene, or the edits would be lost.
    registry.insert(QStringLiteral("HKCU\\Software\\Halvorn\\ZUDuvizi\\Settings"), settings);
    scene.insert(QStringLiteral("registry"), registry);
    QTemporaryFile submitScene;
    QVERIFY(submitScene.open());
    submitScene.write(QJsonDocument(scene).toJson());
    // Closing flushes the text so that the child can read it. The file stays on disk until the
    // QTemporaryFile object is destroyed, which is after the run.
    submitScene.close();
    QDir().mkpath(env.dataHome() + QStringLiteral("/halvorn/drives/D/work"));
    QDir().mkpath(env.dataHome() + QStringLiteral("/halvorn/PX"));
    // The process object is used again: the program stays set and the argument list is replaced.
    host.setArguments({QStringLiteral("--plugin"), pluginPath(2016), QStringLiteral("--scene"), submitScene.fileName(),
                       QStringLiteral("--script"), QStringLiteral(TRELVIX_FIXTURES "/submit.json"), QStringLiteral("--time-scale"),
                       QStringLiteral("0")});
    host.start();
    QVERIFY(host.waitForFinished(30000));
    // Reading empties the process's buffer, so the output is kept for the failure message and the
    // check after it.
    const QByteArray out = host.readAllStandardOutput();
    QVERIFY2(host.exitCode() == 0, out.constData());
    QVERIFY(out.contains("\"kind\":\"read\""));
    // The host has already exited. The system accepted its connection and held the bytes while
    // this thread was blocked, so both can still be collected now.
    QVERIFY(client.waitForNewConnection(5000));
    QTcpSocket *peer = client.nextPendingConnection();
    QByteArray job;
    // The loop ends when the peer closes the connection or sends nothing for two seconds.
    while (peer->waitForReadyRead(2000))
        job += peer->readAll();
    // The first four bytes are the frame's length header, not JSON.
    const QJsonObject sent = QJsonDocument::fromJson(job.mid(4)).object();
    QCOMPARE(sent.value(QStringLiteral("name")).toString(), QStringLiteral("house"));
    QCOMPARE(sent.value(QStringLiteral("key_frames")).toString(), QStringLiteral("10,"));

    // A broken script is an error line and exit code 1.
    QTemporaryFile bad;
    QVERIFY(bad.open());
    // This is well-formed JSON with an unknown step, and the scene is the valid fixture, so the
    // error comes from the script's content and not from parsing or the scene.
    bad.write("[{\"dance\": 1}]");
    bad.close();
    host.setArguments({QStringLiteral("--plugin"), pluginPath(2016), QStringLiteral("--scene"),
                       QStringLiteral(TRELVIX_FIXTURES "/vray-scene.json"), QStringLiteral("--script"), bad.fileName()});
    host.start();
    QVERIFY(host.waitForFinished(30000));
    QCOMPARE(host.exitCode(), 1);
    QVERIFY(host.readAllStandardOutput().contains("\"kind\":\"error\""));
}

// The test runs with a QCoreApplication and needs no display. The .moc include below is needed
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestPluginHost)
#include "tst_plugin_host.moc"
