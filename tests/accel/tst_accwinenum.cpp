// Browser page detection on the scripted window port.

#include "AccFixture.h"
#include "AccProcesses.h"
#include "AccWindows.h"
#include "CQzvException.h"
#include "CWinEnum.h"

#include <QtTest>

using platform::acc::AccNavResult;
using platform::acc::WindowInfo;
using platform::acc::WindowsFake;
using platform::acc::WindowPort;

namespace {
// Checks how CWinEnum turns a process id into the name shown for it: the host of the open page for
// a browser, the file name otherwise. A test adds windows to the fake port, Refresh() condenses
// them into one map entry per process with a kind, and GetTargetName() uses that kind to decide
// how to reach the address. Windows must be added before Refresh(), since the map is a snapshot.
// CWinEnum is a single shared instance, so its map and the installed ports have to be cleared
// after each test.
constexpr std::uint32_t ROLE_CLIENT = 0x0A, ROLE_TOOLBAR = 0x16, ROLE_BUTTONMENU = 0x39, ROLE_GROUPING = 0x14,
                        ROLE_GRAPHIC = 0x28, ROLE_TEXT = 0x2A;
}

class TestAccWinEnum : public QObject
{
    Q_OBJECT
    AccFixture f;
    // The fakes stay owned here, and the platform layer is handed only their addresses.
    std::unique_ptr<WindowsFake> w;
    std::unique_ptr<platform::acc::ProcessesFake> procs;

    // Fills in only what identifies a window. Size, visibility, hung state and accessible root
    // keep their defaults, and a test changes them before adding it. Parent 0 makes it a top-level
    // window.
    WindowInfo window(std::uint32_t pid, const char *cls, const char *title = "", std::uint64_t parent = 0)
    {
        WindowInfo i;
        i.pid = pid;
        i.className = cls;
        i.title = title;
        i.parent = parent;
        return i;
    }

    // A Chrome accessibility tree whose omnibox shows value.
    std::uint64_t chromeTree(const std::string &value)
    {
        using Node = WindowsFake::Node;
        // The tree is built from the leaf upwards because a link needs the id that addNode()
        // returned for its target. The walk runs the other way: from the root by last child
        // through two unnamed clients and TopContainerView to the last toolbar, back to
        // ToolbarView, then to LocationBarView, its first child, and that one's next sibling,
        // which holds the value.
        Node edit{ROLE_TEXT, true, "OmniboxViewViews", value, true, {}, {}, {}};
        const auto editId = w->addNode(edit);
        Node graphic{ROLE_GRAPHIC, true, "icon", "", false, {}, {{WindowPort::NAVDIR_NEXT_, {AccNavResult::Object, editId, 0}}}, {}};
        const auto graphicId = w->addNode(graphic);
        Node location{ROLE_BUTTONMENU, true, "LocationBarView", "", false, {}, {{WindowPort::NAVDIR_FIRSTCHILD_, {AccNavResult::Object, graphicId, 0}}}, {}};
        const auto locationId = w->addNode(location);
        // This step answers with child id 3 instead of an object, and the last table resolves 3 to
        // the location node. The walk thus has to cope with both kinds of answer.
        Node toolbar{ROLE_TOOLBAR, true, "ToolbarView", "", false, {}, {{WindowPort::NAVDIR_LASTCHILD_, {AccNavResult::ChildId, 0, 3}}}, {{3, locationId}}};
        const auto toolbarId = w->addNode(toolbar);
        // A second toolbar, last, with another name: the walk moves to the previous one.
        Node other{ROLE_TOOLBAR, true, "BookmarkBarView", "", false, {}, {{WindowPort::NAVDIR_PREVIOUS_, {AccNavResult::Object, toolbarId, 0}}}, {}};
        const auto otherId = w->addNode(other);
        Node top{ROLE_CLIENT, true, "TopContainerView", "", false, {}, {{WindowPort::NAVDIR_LASTCHILD_, {AccNavResult::Object, otherId, 0}}}, {}};
        const auto topId = w->addNode(top);
        Node c2{ROLE_CLIENT, true, "", "", false, {}, {{WindowPort::NAVDIR_LASTCHILD_, {AccNavResult::Object, topId, 0}}}, {}};
        const auto c2Id = w->addNode(c2);
        Node c1{ROLE_CLIENT, true, "", "", false, {}, {{WindowPort::NAVDIR_LASTCHILD_, {AccNavResult::Object, c2Id, 0}}}, {}};
        const auto c1Id = w->addNode(c1);
        Node root{ROLE_CLIENT, true, "", "", false, {}, {{WindowPort::NAVDIR_LASTCHILD_, {AccNavResult::Object, c1Id, 0}}}, {}};
        // Only the root is returned. It becomes the window's accessible object, from which the
        // other nodes are reached.
        return w->addNode(root);
    }

    QString target(std::uint32_t pid, const QString &file, bool *browser)
    {
        QString t;
        *browser = CWinEnum::Instance().GetTargetName(pid, file, &t);
        return t;
    }

private slots:
    void init()
    {
        f.setUp();
        w = std::make_unique<WindowsFake>();
        procs = std::make_unique<platform::acc::ProcessesFake>();
        platform::acc::setWindows(w.get());
        platform::acc::setProcesses(procs.get());
    }
    void cleanup()
    {
        // The singleton outlives the test object's fakes, so entries with their window handles
        // must not reach the next test.
        CWinEnum::Instance().Clear();
        // The ports are detached here because the next init() destroys the old fakes when it
        // assigns new ones.
        platform::acc::setWindows(nullptr);
        platform::acc::setProcesses(nullptr);
        f.tearDown();
    }

    void hosts_data();
    void hosts();
    void systemProcess();
    void kindsAndSkippedClasses();
    void windowChoice();
    void ieTabsAndHungView();
    void firefox();
    void chromeWalk_data();
    void chromeWalk();
    void fileNameFallback();
    void noWindowsOnLinux();
};

void TestAccWinEnum::hosts_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("host");
    // Of four labels the first is dropped, while a host with three keeps them all, as the next row
    // shows. Port, path and query go as well.
    QTest::newRow("four labels, port, path") << "http://w.x.y.z:8080/a/b?c" << "x.y.z";
    QTest::newRow("three labels") << "http://www.example.com/" << "www.example.com";
    // The label count does not look at what the labels are, so an address in digits loses its
    // first part too.
    QTest::newRow("IPv4") << "http://192.168.1.20/x" << "168.1.20";
    QTest::newRow("initial dot") << "http://.example.com/" << "example.com";
    // %61 is the letter a: escapes are decoded before the host is returned.
    QTest::newRow("escapes") << "http://www.ex%61mple.com/" << "www.example.com";
    QTest::newRow("user and password") << "https://u:p@mail.example.org/inbox" << "mail.example.org";
    QTest::newRow("https") << "https://x.y" << "x.y";
    // Without a scheme there is no host here. The omnibox text in chromeWalk_data() may lack one
    // and still gives a host.
    QTest::newRow("no scheme") << "example.com/path" << "";
    QTest::newRow("empty") << "" << "";
}

void TestAccWinEnum::hosts()
{
    QFETCH(QString, address);
    QFETCH(QString, host);
    QCOMPARE(CWinEnum::HostFromAddress(address), host);
}

void TestAccWinEnum::systemProcess()
{
    // The class would make any other process a browser. For process 4 the fixed name wins before
    // the map is consulted.
    w->add(window(4, "MozillaWindowClass", "a"));
    CWinEnum::Instance().Refresh();
    // Starts as true so that the check below proves that the call really wrote false.
    bool browser = true;
    QCOMPARE(target(4, QString(), &browser), QStringLiteral("system"));
    QVERIFY(!browser);
}

void TestAccWinEnum::kindsAndSkippedClasses()
{
    // Process 10 owns nothing but helper windows of skipped classes, so it must get no entry at
    // all, not even one of KIND_OTHER.
    w->add(window(10, "IME"));
    w->add(window(10, "#43"));
    w->add(window(10, "GDI+ Hook Window Class"));
    // Written in lower case because class names are matched without regard to case.
    w->add(window(11, "mozillawindowclass"));
    w->add(window(12, "Chrome_WidgetWin_1"));
    w->add(window(13, "Windows.UI.Core.CoreWindow"));
    w->add(window(14, "IEFrame"));
    CWinEnum::Instance().Refresh();
    const auto &map = CWinEnum::Instance().Map();
    QVERIFY(!map.contains(10));
    QCOMPARE(map.value(11).kind, std::uint32_t(CWinEnum::KIND_FIREFOX));
    QCOMPARE(map.value(12).kind, std::uint32_t(CWinEnum::KIND_CHROME));
    QCOMPARE(map.value(13).kind, std::uint32_t(CWinEnum::KIND_IMMERSIVE)); // Windows 10
    QCOMPARE(map.value(14).kind, std::uint32_t(CWinEnum::KIND_OTHER)); // a frame without tabs is itself again
    // On Windows 7 the immersive class is an ordinary window.
    AccFixture::setHklmDword("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", "CurrentMajorVersionNumber", 6);
    AccFixture::setHklmDword("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", "CurrentMinorVersionNumber", 1);
    // The version is read once and kept, so the planted 6.1 takes effect only after this call, and
    // the kinds change only with the Refresh() that follows.
    CMeta::ReadOSVersion();
    CWinEnum::Instance().Refresh();
    QCOMPARE(CWinEnum::Instance().Map().value(13).kind, std::uint32_t(CWinEnum::KIND_OTHER));
}

void TestAccWinEnum::windowChoice()
{
    WindowInfo hiddenTitled = window(20, "Other", "Titled");
    // Visibility outranks the title: the visible window without a title takes the entry, although
    // the hidden one has a title and was added first.
    hiddenTitled.visible = false;
    const auto a = w->add(hiddenTitled);
    const auto b = w->add(window(20, "Other", ""));
    // Two usable windows: titled replaces untitled, never the other way round.
    const auto c = w->add(window(21, "Other", ""));
    const auto d = w->add(window(21, "Other", "Title"));
    // Added last to show that the newest window does not simply win: the titled one in the middle
    // stays.
    const auto e = w->add(window(21, "Other", ""));
    // Too small for a first entry; a hidden Firefox window is not entered.
    WindowInfo tiny = window(22, "Other");
    // One pixel wide, and the only window of its process, so there is no entry to fall back on.
    tiny.width = 1;
    w->add(tiny);
    WindowInfo hiddenFox = window(23, "MozillaWindowClass");
    hiddenFox.visible = false;
    w->add(hiddenFox);
    CWinEnum::Instance().Refresh();
    const auto &map = CWinEnum::Instance().Map();
    QCOMPARE(map.value(20).hwnd, b);
    Q_UNUSED(a);
    Q_UNUSED(c);
    Q_UNUSED(e);
    QCOMPARE(map.value(21).hwnd, d);
    QVERIFY(!map.contains(22));
    QVERIFY(!map.contains(23));
}

void TestAccWinEnum::ieTabsAndHungView()
{
    const auto frame = w->add(window(30, "IEFrame", "IE"));
    const auto frameTab = w->add(window(30, "Frame Tab", "", frame));
    // The tab belongs to another process than its frame, 31 under 30. The entry for 31 can
    // therefore be found only by going down from the frame through its children.
    const auto tab = w->add(window(31, "TabWindowClass", "", frameTab));
    const auto hungView = w->add(window(31, "Shell DocObject View", "", tab));
    WindowInfo hung = window(31, "Internet Explorer_Server", "", hungView);
    // The view that hangs is added first, so the search has to get past it to reach the document
    // in the second one.
    hung.hung = true;
    w->add(hung);
    const auto view = w->add(window(31, "Shell DocObject View", "", tab));
    WindowInfo server = window(31, "Internet Explorer_Server", "", view);
    // The host has four labels, so the expected name is news.example.com without the leading a.
    server.documentUrl = "http://a.news.example.com:80/index.html";
    w->add(server);
    // A second tab process whose document cannot be reached.
    const auto frameTab2 = w->add(window(30, "Frame Tab", "", frame));
    const auto tab2 = w->add(window(32, "TabWindowClass", "", frameTab2));
    Q_UNUSED(tab2);
    CWinEnum::Instance().Refresh();
    QCOMPARE(CWinEnum::Instance().Map().value(31).kind, std::uint32_t(CWinEnum::KIND_IE_TAB));
    bool browser = false;
    QCOMPARE(target(31, QStringLiteral("iexplore.exe"), &browser), QStringLiteral("news.example.com"));
    QVERIFY(browser);
    QCOMPARE(w->htmlTimeouts, (std::vector<std::uint32_t>{15000, 15000})); // the hung view, then the next
    // A tab whose document is out of reach falls back to the file name, trimmed and in lower case,
    // and no longer counts as a browser.
    QCOMPARE(target(32, QStringLiteral("IEXPLORE.EXE "), &browser), QStringLiteral("iexplore.exe"));
    QVERIFY(!browser);
}

void TestAccWinEnum::firefox()
{
    using Node = WindowsFake::Node;
    const auto doc = w->addNode(Node{0, true, "", "", false, "https://www.mozilla.org/en-US/", {}, {}});
    // The client does not contain the document as a child. It is reached through the embeds
    // relation, and its node carries the address.
    const auto client = w->addNode(Node{ROLE_CLIENT, true, "", "", false, {}, {{WindowPort::NAVRELATION_EMBEDS_, {AccNavResult::Object, doc, 0}}}, {}});
    WindowInfo fox = window(40, "MozillaWindowClass", "Firefox");
    fox.accessible = client;
    w->add(fox);
    WindowInfo blank = window(41, "MozillaWindowClass", "Firefox");
    w->add(blank); // no accessibility: no address
    CWinEnum::Instance().Refresh();
    bool browser = false;
    QCOMPARE(target(40, QStringLiteral("firefox.exe"), &browser), QStringLiteral("www.mozilla.org"));
    QVERIFY(browser);
    // Unlike the tab without a document, this window still counts as a browser: the text is empty
    // and the file name is not used.
    QCOMPARE(target(41, QStringLiteral("firefox.exe"), &browser), QString());
    QVERIFY(browser);
}

void TestAccWinEnum::chromeWalk_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("host");
    QTest::newRow("without a scheme") << "docs.example.com/page" << "docs.example.com";
    QTest::newRow("with http") << "http://a.b.c.d/x" << "b.c.d";
    // A scheme is put in front only when the value has none. A second one would hide the real
    // host.
    QTest::newRow("with https: not http://https://") << "https://x.y" << "x.y";
    QTest::newRow("empty value") << "" << "";
}

void TestAccWinEnum::chromeWalk()
{
    QFETCH(QString, value);
    QFETCH(QString, host);
    WindowInfo chrome = window(50, "Chrome_WidgetWin_1", "Chrome");
    // The row's value sits at the far end of the tree, so one wrong turn in the walk loses the
    // host.
    chrome.accessible = chromeTree(value.toStdString());
    w->add(chrome);
    CWinEnum::Instance().Refresh();
    bool browser = false;
    QCOMPARE(target(50, QStringLiteral("chrome.exe"), &browser), host);
    QVERIFY(browser);
}

void TestAccWinEnum::fileNameFallback()
{
    procs->processes[60].path = "/opt/farm/Korvane";
    bool browser = true;
    // With no file name given, the last part of the process path is used, in lower case and with
    // .exe added.
    QCOMPARE(target(60, QString(), &browser), QStringLiteral("korvane.exe"));
    QVERIFY(!browser);
    // A file name that is passed in takes precedence over the process path, after trimming and
    // lower-casing.
    QCOMPARE(target(60, QStringLiteral("  Editor.EXE "), &browser), QStringLiteral("editor.exe"));
    // Process 61 has neither a window, a path nor a given name, so nothing is left to show and the
    // call raises access denied, 0x80070005.
    QVERIFY_RAISES(target(61, QString(), &browser), 0x80070005u, "CWinEnum::GetTargetName");
}

void TestAccWinEnum::noWindowsOnLinux()
{
    // With no window port, Refresh() must leave an empty map and not fail.
    platform::acc::setWindows(nullptr);
    CWinEnum::Instance().Refresh();
    QVERIFY(CWinEnum::Instance().Map().isEmpty());
    bool browser = true;
    // A browser is recognised by its windows, never by its file name, so even this name is
    // returned as plain text.
    QCOMPARE(target(70, QStringLiteral("chrome.exe"), &browser), QStringLiteral("chrome.exe"));
    QVERIFY(!browser);
}

QTEST_GUILESS_MAIN(TestAccWinEnum)
#include "tst_accwinenum.moc"
