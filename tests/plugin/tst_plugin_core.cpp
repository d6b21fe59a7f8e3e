// The plug-in's core in process (2016 build): texts, conversions, MAXScript and renderer settings.

#include "MaxSdkHost.h"
#include "PluginScene.h"
#include "RendererSettings.h"
#include "TempEnv.h"
#include "TextConvert.h"
#include "Trelvix.h"
#include "TrelvixGlobals.h"
#include "TrelvixMessageTable.h"
#include "Win32Host.h"

#include "Registry.h"

#include <QtTest>

namespace {

// A list of Latin-1 texts (the build takes no implicit conversions from char strings).
inline QStringList strings(std::initializer_list<const char *> texts)
{
    QStringList out;
    for (const char *t : texts)
        out << QString::fromUtf8(t);
    return out;
}

// Encoded texts are compared as lower-case hex, so that a mismatch prints readable digits instead
// of raw bytes in some code page.
QByteArray hex(const std::string &bytes)
{
    return QByteArray::fromStdString(bytes).toHex();
}

// Stores the language where the message table looks for it. The test calls this before it
// constructs the table, because the table has its texts as soon as it exists and is not told of
// later changes.
void setLanguage(const char *value)
{
    platform::RegistryStore().setValue(platform::RegHive::CurrentUser, "Software\\Halvorn\\ZUDuvizi\\Settings", "Language",
                                       platform::RegValue::fromString(value));
}

// Reduces the host's loader to pass or fail; the error text is dropped, so a QVERIFY around this
// says that the scene was refused but not why.
bool loadScene(const Json::Value &scene)
{
    std::string error;
    return maxsdk::loadScene(scene, &error);
}

} // namespace

// Tests the core without a dialog. Each test loads a JSON scene or sets host state, calls one core
// function and then reads its result back, often through the log of MAXScript statements that the
// simulated host keeps.
class TestPluginCore : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void messageTableLanguage_data();
    void messageTableLanguage();
    void codePages_data();
    void codePages();
    void decodingIgnoresSystemCodePage();
    void utf16Units_data();
    void utf16Units();
    void maxScriptEvaluator_data();
    void maxScriptEvaluator();
    void localPhotonReading_data();
    void localPhotonReading();
    void useFileSwitches_data();
    void useFileSwitches();
    void sceneBaseNameAndJobDefaults();
};

// Qt Test runs this after each data row too, not just after each test function. The scene with its
// script log and the host state, such as the code page set by decodingIgnoresSystemCodePage(),
// therefore do not reach the next row.
void TestPluginCore::cleanup()
{
    maxsdk::resetScene();
    win32::resetHost();
}

void TestPluginCore::messageTableLanguage_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("english");
    QTest::newRow("en-us") << "en-us" << "en-us" << true;
    QTest::newRow("zh-cn") << "zh-cn" << "zh-cn" << false;
    // The code is matched by exact case: upper-case EN-US is no known language, so the code stays
    // empty and the table takes the non-English texts and ids, the same as for zh-tw.
    QTest::newRow("EN-US") << "EN-US" << "" << false;
    QTest::newRow("zh-tw") << "zh-tw" << "" << false;
}

void TestPluginCore::messageTableLanguage()
{
    QFETCH(QString, value);
    QFETCH(QString, code);
    QFETCH(bool, english);
    TempEnv env;
    setLanguage(value.toUtf8().constData());
    const TrelvixMessageTable table;
    QCOMPARE(QString::fromStdWString(table.languageCode), code);
    QCOMPARE(QString::fromStdWString(table.productName), QStringLiteral("Korvane"));
    // The two languages use different dialog resources, so the ids have to switch together with
    // the texts; an unknown language gets the Chinese pair 1800 and 1900.
    QCOMPARE(table.submitResourceId, english ? 8 : 1800);
    QCOMPARE(table.aboutResourceId, english ? 9 : 1900);
    if (english) {
        // Left empty in English, as the texts say...
        QVERIFY(table.dlgSpeedEconomy.empty());
        QVERIFY(table.priceParamsTotalLabel.empty());
        QVERIFY(table.labelOriginalSize.empty());
        QVERIFY(table.priceFramePriceLabel.empty());
        QCOMPARE(QString::fromStdWString(table.labelOutputType), QStringLiteral("Output Type："));
        // ...except the two a check and the price line cannot do without.
        QVERIFY(!table.errCameraNamesTooLong.empty());
        QVERIFY(!table.pricePluginVersionWrong.empty());
    } else {
        QVERIFY(table.labelOutputType.empty());
        QVERIFY(table.currencySign.empty());
        QCOMPARE(QString::fromStdWString(table.errCameraNamesTooLong), QStringLiteral("错误：渲染相机名称字符总数超出范围。"));
        // Narrow texts are code page 936 bytes.
        QCOMPARE(hex(table.priceCurrency), QByteArray("20d4aa"));
    }
}

void TestPluginCore::codePages_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<uint>("codePage");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("ASCII in 936") << "abc" << 936u << QByteArray("616263");
    QTest::newRow("Chinese in 936") << QStringLiteral("元帧") << 936u << QByteArray("d4aad6a1");
    // Code page 0 is CP_ACP, the system's ANSI page. The row sets no page itself, so it also fixes
    // 936 as the host's default.
    QTest::newRow("Chinese in ANSI (936)") << QStringLiteral("元帧") << 0u << QByteArray("d4aad6a1");
    QTest::newRow("full-width colon in 936") << QStringLiteral("：") << 936u << QByteArray("a3ba");
    QTest::newRow("unmappable Thai in 936") << QStringLiteral("aกb") << 936u << QByteArray("613f62");
    // A character beyond the BMP is two UTF-16 units but is replaced by a single question mark: 61
    // 3f 62, not 61 3f 3f 62.
    QTest::newRow("beyond the BMP in 936") << QStringLiteral("a\U0001F600b") << 936u << QByteArray("613f62");
    QTest::newRow("beyond the BMP in UTF-8") << QStringLiteral("\U0001F600") << 65001u << QByteArray("f09f9880");
    QTest::newRow("Chinese in UTF-8") << QStringLiteral("元") << 65001u << QByteArray("e58583");
    QTest::newRow("empty") << "" << 936u << QByteArray("");
}

void TestPluginCore::codePages()
{
    QFETCH(QString, text);
    QFETCH(uint, codePage);
    QFETCH(QByteArray, bytes);
    const std::wstring wide = text.toStdWString();
    const std::string encoded = wideToCodePage(wide, codePage);
    QCOMPARE(hex(encoded), bytes);
    // 3f is the question mark put in for a character the code page lacks. The original cannot be
    // recovered from it, so those rows check the encoding alone; the others must also survive the
    // way back.
    if (!bytes.contains("3f"))
        QCOMPARE(QString::fromStdWString(codePageToWide(encoded, codePage)), text);
}

void TestPluginCore::decodingIgnoresSystemCodePage()
{
    // Encoding and decoding differ on purpose here. With the system page set to UTF-8,
    // ansiToWide() still reads d4 aa as code page 936, while utf8ToAnsi() follows the system page
    // and leaves the UTF-8 bytes as they are.
    win32::setAnsiCodePage(CP_UTF8);
    QCOMPARE(QString::fromStdWString(ansiToWide("\xd4\xaa")), QStringLiteral("元"));
    QCOMPARE(hex(utf8ToAnsi("\xe5\x85\x83")), QByteArray("e58583")); // ANSI is UTF-8 now
    win32::setAnsiCodePage(936);
    QCOMPARE(hex(utf8ToAnsi("\xe5\x85\x83\xe5\xb8\xa7")), QByteArray("d4aad6a1"));
    // Empty input gives an empty string, without a terminator counted into it.
    QCOMPARE(wideToAnsi(std::wstring()), std::string());
    // A byte that is no GBK character reads as the default character; the rest stays.
    QCOMPARE(QString::fromStdWString(ansiToWide("a\xff" "b")), QStringLiteral("a?b"));
    QCOMPARE(QString::fromStdWString(ansiToWide("a\xd4")), QStringLiteral("a?")); // cut-off lead byte
}

void TestPluginCore::utf16Units_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("units");
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("ASCII") << "camera01" << 8;
    QTest::newRow("Chinese") << QStringLiteral("相机") << 2;
    // One unit for the letter and two for the surrogate pair make 3, although the text has two
    // characters.
    QTest::newRow("beyond the BMP") << QStringLiteral("a\U0001F600") << 3;
}

void TestPluginCore::utf16Units()
{
    QFETCH(QString, text);
    QFETCH(int, units);
    // The count must not depend on the width of wchar_t: where that is four bytes, the wide string
    // holds one element for a character that takes two UTF-16 units.
    QCOMPARE(int(win32::utf16Units(text.toStdWString())), units);
}

void TestPluginCore::maxScriptEvaluator_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("value");
    QTest::newRow("property read") << "renderers.production.adv_irradmap_mode" << true << int(TYPE_INT) << "6";
    QTest::newRow("current is production") << "renderers.current.gi_on" << true << int(TYPE_BOOL) << "1";
    QTest::newRow("name case") << "Renderers.Production.GI_ON" << true << int(TYPE_BOOL) << "1";
    // This one is answered from the scene's "maxscript" table, where the whole statement is the
    // key, and not from the properties.
    QTest::newRow("exact statement") << "renderers.production.output_saveRawFile" << true << int(TYPE_STRING) << "yes";
    QTest::newRow("renderer class") << "rendererCurrent=(classof renderers.current) as string" << true
                                    << int(TYPE_STRING) << "V_Ray_Adv_3_00_08";
    QTest::newRow("unknown property") << "renderers.production.no_such_thing" << false << int(TYPE_VOID) << "";
    QTest::newRow("unknown statement") << "deleteFile \"C:\\\\a.max\"" << false << int(TYPE_VOID) << "";
    // The tabs keep the text from being read as a property assignment, so it fails like an unknown
    // statement instead of setting gi_on.
    QTest::newRow("tabs after the prefix") << "renderers.production.\t\tgi_on=false" << false << int(TYPE_VOID) << "";
    // An assignment evaluates to the value assigned: the property starts at 6 in the test and the
    // script returns 0.
    QTest::newRow("assignment") << "renderers.production.adv_irradmap_mode=0" << true << int(TYPE_INT) << "0";
    // The property exists, but "maybe" is no literal the evaluator knows, so the whole script
    // fails and returns no value.
    QTest::newRow("bad literal") << "renderers.production.gi_on=maybe" << false << int(TYPE_VOID) << "";
}

void TestPluginCore::maxScriptEvaluator()
{
    QFETCH(QString, script);
    QFETCH(bool, ok);
    QFETCH(int, type);
    QFETCH(QString, value);
    Json::Value scene = pluginscene::scene();
    // These three entries are what the rows above read; a row's expected value has to change along
    // with them.
    scene["properties"]["gi_on"] = true;
    scene["properties"]["adv_irradmap_mode"] = 6;
    scene["maxscript"]["renderers.production.output_saveRawFile"] = "yes";
    QVERIFY(loadScene(scene));
    FPValue result;
    result.type = TYPE_INT;
    result.i = 42; // a failed script leaves the value empty, not what it held
    QCOMPARE(ExecuteMAXScriptScript(script.toStdWString().c_str(), TRUE, &result) != FALSE, ok);
    QCOMPARE(int(result.type), type);
    // FPValue is a union, so the type decides which member may be read. A bool is read through the
    // integer member, which is why the rows expect "1" and not "true".
    if (type == TYPE_STRING)
        QCOMPARE(QString::fromWCharArray(reinterpret_cast<const wchar_t *>(result.s)), value);
    else if (type != TYPE_VOID)
        QCOMPARE(QString::number(result.i), value);
    else
        QCOMPARE(result.i, 0);
    // The log is taken before the narrow call below, which runs a script of its own and would
    // break the count of one.
    const Json::Value log = maxsdk::scriptLog();
    QCOMPARE(int(log.size()), 1);
    QCOMPARE(QString::fromStdString(log[0]["script"].asString()), script);
    QCOMPARE(log[0]["ok"].asBool(), ok);
    // The narrow form (multibyte builds) runs the same evaluator.
    FPValue narrow;
    QCOMPARE(ExecuteMAXScriptScript(script.toUtf8().constData(), TRUE, &narrow) != FALSE, ok);
}

void TestPluginCore::localPhotonReading_data()
{
    QTest::addColumn<QVariant>("giOn");
    QTest::addColumn<QVariant>("primary");
    QTest::addColumn<QVariant>("mode");
    QTest::addColumn<int>("ready");
    QTest::addColumn<int>("readGiOn");
    QTest::addColumn<int>("readPrimary");
    // The single row that reports ready: GI on, primary engine 0 and irradiance map mode 6. Each
    // of the next three rows changes one of these, and that alone takes ready back to 0.
    QTest::newRow("GI on, engine 0, from file") << QVariant(true) << QVariant(0) << QVariant(6) << 1 << 1 << 0;
    QTest::newRow("irradiance map mode 2") << QVariant(true) << QVariant(0) << QVariant(2) << 0 << 1 << 0;
    QTest::newRow("GI off") << QVariant(false) << QVariant(0) << QVariant(6) << 0 << 0 << 0;
    QTest::newRow("primary engine 2") << QVariant(true) << QVariant(2) << QVariant(6) << 0 << 1 << 2;
    // Invalid variants mean that the properties are left out of the scene, so that each read
    // fails; the settings then become 0 instead of keeping their initial values.
    QTest::newRow("nothing readable") << QVariant() << QVariant() << QVariant() << 0 << 0 << 0;
}

void TestPluginCore::localPhotonReading()
{
    QFETCH(QVariant, giOn);
    QFETCH(QVariant, primary);
    QFETCH(QVariant, mode);
    QFETCH(int, ready);
    QFETCH(int, readGiOn);
    QFETCH(int, readPrimary);
    Json::Value scene = pluginscene::scene();
    if (giOn.isValid()) {
        scene["properties"]["gi_on"] = giOn.toBool();
        scene["properties"]["gi_primary_type"] = primary.toInt();
        scene["properties"]["adv_irradmap_mode"] = mode.toInt();
        scene["properties"]["caustics_on"] = false;
        scene["properties"]["gi_secondary_type"] = 3;
    }
    QVERIFY(loadScene(scene));
    TempEnv env;
    Trelvix trelvix;
    // The initial values 1 and -1 differ from what most rows expect afterwards, so a result of 0
    // shows that readGiSettings() really overwrote them.
    QCOMPARE(int(trelvix.giOn), 1);
    QCOMPARE(trelvix.giPrimaryType, -1);
    trelvix.readGiSettings();
    QCOMPARE(int(trelvix.localPhotonReady), ready);
    QCOMPARE(int(trelvix.giOn), readGiOn);
    QCOMPARE(trelvix.giPrimaryType, readPrimary);
    QCOMPARE(trelvix.giSecondaryType, giOn.isValid() ? 3 : 0);
    // Five reads, matching the five properties set above, run on every row. Neither GI being off
    // nor a failed read cuts the sequence short.
    QCOMPARE(int(maxsdk::scriptLog().size()), 5);
}

// The modes that count as reading a file differ by map: 2, 6 and 7 for the irradiance map, 1 for
// the photon map and 2 for the light cache. A map is switched only if its engine is also the
// primary or secondary one: 0, 1 and 3 in that order.
void TestPluginCore::useFileSwitches_data()
{
    QTest::addColumn<QString>("renderer");
    QTest::addColumn<int>("primary");
    QTest::addColumn<int>("secondary");
    QTest::addColumn<QList<int>>("modes"); // irradiance map, photon map, light cache
    QTest::addColumn<QStringList>("assignments");
    const QString vray = QStringLiteral("V_Ray_Adv_3_00_08");
    const QStringList none;
    const QString irradiance = QStringLiteral("renderers.production.adv_irradmap_mode=0");
    const QString photon = QStringLiteral("renderers.production.photonMap_mode=0");
    const QString lightCache = QStringLiteral("renderers.production.lightcache_mode=0");
    QTest::newRow("irradiance map from file") << vray << 0 << 0 << QList<int>{2, 0, 0} << QStringList{irradiance};
    QTest::newRow("irradiance map animation prepass") << vray << 0 << 0 << QList<int>{6, 0, 0} << QStringList{irradiance};
    QTest::newRow("irradiance map animation rendering") << vray << 0 << 0 << QList<int>{7, 0, 0} << QStringList{irradiance};
    QTest::newRow("irradiance map single frame") << vray << 0 << 3 << QList<int>{0, 0, 0} << none;
    QTest::newRow("photon map from file, primary") << vray << 1 << 0 << QList<int>{0, 1, 0} << QStringList{photon};
    QTest::newRow("photon map from file, secondary") << vray << 0 << 1 << QList<int>{0, 1, 0} << QStringList{photon};
    QTest::newRow("light cache from file, secondary") << vray << 0 << 3 << QList<int>{0, 0, 2} << QStringList{lightCache};
    QTest::newRow("light cache from file, primary") << vray << 3 << 0 << QList<int>{0, 0, 2} << QStringList{lightCache};
    // The order matters, since the test compares the whole list: the irradiance map is switched
    // before the light cache.
    QTest::newRow("both engines from file") << vray << 0 << 3 << QList<int>{2, 0, 2} << QStringList{irradiance, lightCache};
    // Irradiance and photon map are both set to read files, but engines 2 and 3 are in use, and
    // the light cache in mode 0 computes its own; nothing is assigned.
    QTest::newRow("an engine not in use reads nothing") << vray << 2 << 3 << QList<int>{2, 1, 0} << none;
    QTest::newRow("light cache fly-through") << vray << 0 << 3 << QList<int>{0, 0, 1} << none;
    // For mental ray the argument of setUseFileSwitches() ends up in the statements as text, and
    // the V-Ray modes in the same scene are ignored.
    QTest::newRow("mental ray") << "mental_ray_renderer" << 0 << 0 << QList<int>{6, 0, 0}
                                << strings({"renderers.production.PhotonMapUseFile=false",
                                            "renderers.production.UseFinalGatherFile=false"});
    QTest::newRow("scanline") << "Default_Scanline_Renderer" << 0 << 0 << QList<int>{6, 0, 0} << none;
    QTest::newRow("no renderer") << "" << 0 << 0 << QList<int>{6, 0, 0} << none;
}

void TestPluginCore::useFileSwitches()
{
    QFETCH(QString, renderer);
    QFETCH(int, primary);
    QFETCH(int, secondary);
    QFETCH(QList<int>, modes);
    QFETCH(QStringList, assignments);
    Json::Value scene = pluginscene::scene(renderer.toStdString());
    // Without the member the scene has no renderer at all, which is a different case from a
    // renderer with an unknown name.
    if (renderer.isEmpty())
        scene.removeMember("renderer");
    Json::Value &p = scene["properties"];
    p["gi_on"] = true;
    p["caustics_on"] = true;
    p["gi_primary_type"] = primary;
    p["gi_secondary_type"] = secondary;
    p["adv_irradmap_mode"] = modes[0];
    p["photonmap_mode"] = modes[1];
    p["lightcache_mode"] = modes[2];
    QVERIFY(loadScene(scene));
    setUseFileSwitches(L"false");
    QStringList ran;
    for (const Json::Value &entry : maxsdk::scriptLog()) {
        const QString script = QString::fromStdString(entry["script"].asString());
        // Property reads contain no equals sign, so this keeps the assignments, in the order they
        // ran, and drops the queries made to decide on them.
        if (script.contains(QLatin1Char('=')))
            ran << script;
    }
    QCOMPARE(ran, assignments);
    // Each switched engine computes its own map; global illumination and caustics stay on.
    const bool vray = renderer.startsWith(QStringLiteral("V_Ray"));
    if (vray && assignments.contains(QStringLiteral("renderers.production.adv_irradmap_mode=0")))
        QCOMPARE(maxsdk::property("adv_irradmap_mode").asInt(), 0);
    if (vray && assignments.contains(QStringLiteral("renderers.production.lightcache_mode=0")))
        QCOMPARE(maxsdk::property("lightcache_mode").asInt(), 0);
    // Guards against a shortcut: turning GI or caustics off would also stop the reading of map
    // files, but it would change the picture.
    QCOMPARE(maxsdk::property("gi_on").asBool(), true);
    QCOMPARE(maxsdk::property("caustics_on").asBool(), true);
}

void TestPluginCore::sceneBaseNameAndJobDefaults()
{
    Json::Value scene = pluginscene::scene();
    QVERIFY(loadScene(scene));
    QCOMPARE(QString::fromStdWString(sceneBaseName()), QStringLiteral("box"));
    // A scene that was never saved has no file; the base name is then empty rather than a
    // placeholder.
    scene.removeMember("file");
    QVERIFY(loadScene(scene));
    QCOMPARE(QString::fromStdWString(sceneBaseName()), QString());

    TempEnv env;
    Trelvix trelvix;
    // The job document outlives a single Trelvix object, so it is emptied first; the "none"
    // entries found below can then come from initJobDefaults() alone.
    jobDocument() = Json::Value();
    trelvix.initJobDefaults();
    for (const char *key : {"vrimap_file", "vrlmap_file", "vrpmap_file", "vrcmap_file"})
        QCOMPARE(QString::fromStdString(jobDocument()[key].asString()), QStringLiteral("none"));
}

QTEST_GUILESS_MAIN(TestPluginCore)
#include "tst_plugin_core.moc"
