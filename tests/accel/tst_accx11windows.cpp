// The X11 window port against an X server of the test's own: the test opens a window of its own
// with the properties a browser or another program sets, and the port and the browser
// detection find it, listed by a window manager or (none running) among the root's children.

#include "AccX11Windows.h"
#include "CWinEnum.h"
#include "XvfbServer.h"

#include <QtTest>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

// Interns the name with only_if_exists 0, so an atom the server does not know yet is created. Each
// call waits for its reply. A failed request gives XCB_ATOM_NONE, and free() accepts the null
// reply.
xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return a;
}

// The reply itself is of no interest. The server handles one connection's requests in order, so
// once it arrives every earlier request on that connection has been carried out.
void sync(xcb_connection_t *c)
{
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

} // namespace

class TestAccX11Windows : public QObject
{
    Q_OBJECT
    XvfbServer xvfb;
    QByteArray display;
    xcb_connection_t *own = nullptr; // the test as a program with a window
    xcb_window_t root = 0;

private slots:
    void initTestCase()
    {
        display = xvfb.start();
        QVERIFY2(!display.isEmpty(), "Xvfb did not start: the test needs its own X server (scripts/install-deps.sh installs xvfb)");
        // xcb_connect returns a connection object even on failure, so the error is asked for
        // separately and the object still has to be disconnected.
        own = xcb_connect(display.constData(), nullptr);
        QVERIFY2(!xcb_connection_has_error(own), "cannot reach the test's own X server");
        root = xcb_setup_roots_iterator(xcb_get_setup(own)).data->root;
    }
    void cleanupTestCase()
    {
        // Null when the server never started. Otherwise the connection is closed while its server
        // still runs.
        if (own)
            xcb_disconnect(own);
        xvfb.stop();
    }
    void findsItsOwnWindow_data();
    void findsItsOwnWindow();
    void noDisplayNoWindows();
};

void TestAccX11Windows::findsItsOwnWindow_data()
{
    // The rows give the length explicitly because a plain literal would end at the first NUL:
    // "Navigator" 9 + 1 + "firefox" 7 + 1 = 18.
    QTest::addColumn<QByteArray>("wmClass"); // instance NUL class NUL
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("listed");        // in _NET_CLIENT_LIST, as a window manager keeps it
    QTest::addColumn<QString>("className");  // as the detection sees it
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("fromPage");
    QTest::addColumn<QString>("target");
    // The path and the browser's suffix fall away: "example.com/a" gives "example.com".
    QTest::newRow("firefox, window manager") << QByteArray("Navigator\0firefox\0", 18)
                                             << QString::fromUtf8("example.com/a \xE2\x80\x94 Mozilla Firefox") << true
                                             << "MozillaWindowClass" << "firefox.exe" << true << "example.com";
    QTest::newRow("chromium, no window manager") << QByteArray("chromium\0Chromium\0", 18)
                                                 << "https://www.b.example.org/x?y - Chromium" << false
                                                 << "Chrome_WidgetWin_1" << "chrome.exe" << true << "b.example.org";
    // A title that holds no address still counts as a browser page, but with an empty target.
    QTest::newRow("chrome showing a page title") << QByteArray("google-chrome\0Google-chrome\0", 28)
                                                 << "Example Domain - Google Chrome" << true << "Chrome_WidgetWin_1"
                                                 << "chrome.exe" << true << "";
    // Not a browser: the result is false and the target is the file name passed in.
    QTest::newRow("another program") << QByteArray("xterm\0XTerm\0", 12) << "user@host: ~" << false << "XTerm"
                                     << "xterm" << false << "xterm";
}

void TestAccX11Windows::findsItsOwnWindow()
{
    QFETCH(QByteArray, wmClass);
    QFETCH(QString, title);
    QFETCH(bool, listed);
    QFETCH(QString, className);
    QFETCH(QString, fileName);
    QFETCH(bool, fromPage);
    QFETCH(QString, target);

    const xcb_window_t w = xcb_generate_id(own);
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(own)).data;
    xcb_create_window(own, XCB_COPY_FROM_PARENT, w, root, 10, 10, 300, 200, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, 0, nullptr);
    // The same number is later handed to GetTargetName, which ties the lookup to this window.
    const std::uint32_t pid = std::uint32_t(::getpid());
    xcb_change_property(own, XCB_PROP_MODE_REPLACE, w, atom(own, "_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
    xcb_change_property(own, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, std::uint32_t(wmClass.size()),
                        wmClass.constData());
    const QByteArray name = title.toUtf8();
    xcb_change_property(own, XCB_PROP_MODE_REPLACE, w, atom(own, "_NET_WM_NAME"), atom(own, "UTF8_STRING"), 8,
                        std::uint32_t(name.size()), name.constData());
    xcb_map_window(own, w);
    // The root window outlives each row, so the property is set or removed every time. Otherwise
    // the second row would still find the first row's list, naming a window already destroyed.
    if (listed)
        xcb_change_property(own, XCB_PROP_MODE_REPLACE, root, atom(own, "_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 32, 1, &w);
    else
        xcb_delete_property(own, root, atom(own, "_NET_CLIENT_LIST"));
    // The port opens its own connection, and nothing orders requests between two connections.
    // Without this wait it could look before the window and its properties exist.
    sync(own);

    platform::acc::X11Windows port(display.toStdString());
    QVERIFY(port.connected());
    const std::vector<platform::acc::WindowId> top = port.topLevelWindows();
    // Exactly one entry, so a window reported twice fails as well. The 1L matches the signed type
    // std::count returns, as QCOMPARE wants equal types.
    QCOMPARE(std::count(top.begin(), top.end(), platform::acc::WindowId(w)), 1L);
    platform::acc::WindowInfo info;
    QVERIFY(port.info(w, &info));
    QCOMPARE(info.pid, pid);
    QCOMPARE(QString::fromStdString(info.className), className);
    QCOMPARE(QString::fromStdString(info.title), title);
    QVERIFY(info.visible);
    QCOMPARE(QSize(info.width, info.height), QSize(300, 200));

    // The detection over it: the page part of the title stands for the address bar.
    platform::acc::setWindows(&port);
    // Refresh comes after setWindows so that the enumerator reads through this port.
    CWinEnum::Instance().Refresh();
    QString got;
    const bool page = CWinEnum::Instance().GetTargetName(pid, fileName, &got);
    // The enumerator is a singleton and the port a local, so both are reset before the comparisons
    // below, which leave the function on failure.
    CWinEnum::Instance().Clear();
    platform::acc::setWindows(nullptr);
    QCOMPARE(page, fromPage);
    QCOMPARE(got, target);

    // The port stays connected while the window goes, so the last check shows that info() asks
    // about a stale id and fails.
    xcb_destroy_window(own, w);
    sync(own);
    QVERIFY(!port.info(w, &info)); // gone
}

void TestAccX11Windows::noDisplayNoWindows()
{
    // A failed connection must leave a usable object: an empty list and a false result.
    platform::acc::X11Windows port(":9999"); // no server there
    QVERIFY(!port.connected());
    QVERIFY(port.topLevelWindows().empty());
    platform::acc::WindowInfo info;
    QVERIFY(!port.info(1, &info));
}

// Runs on QCoreApplication, so Qt itself needs no display; only the xcb connections use the test
// server.
QTEST_GUILESS_MAIN(TestAccX11Windows)
#include "tst_accx11windows.moc"
