#pragma once
// Header only: a user's keys and clicks on the test's own X server (xcb's XTest), and who has the
// X input focus, read by round trips. For the tests that run under Xvfb with no window manager.

#include <QApplication>
#include <QCoreApplication>
#include <QPoint>
#include <QString>
#include <QWidget>
#include <QX11Info>
#include <QtTest>

#include "XvfbServer.h"

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <memory>

namespace x11input {

inline xcb_connection_t *connection()
{
    return QX11Info::connection();
}

// The window that has the X input focus: a round trip, so every request the client made before
// has been carried out.
inline xcb_window_t inputFocus()
{
    const std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&std::free)> reply(
        xcb_get_input_focus_reply(connection(), xcb_get_input_focus(connection()), nullptr), &std::free);
    return reply ? reply->focus : XCB_NONE;
}

// The widget that has the keys inside the client: its object name, else its class.
inline QString focusName()
{
    const QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return QStringLiteral("no widget");
    return focus->objectName().isEmpty() ? QString::fromLatin1(focus->metaObject()->className()) : focus->objectName();
}

inline xcb_window_t windowOf(const QWidget *window)
{
    return xcb_window_t(window->winId());
}

// A press and release of the first button at a point of the screen, as the server sees a mouse.
inline void clickAt(const QPoint &global)
{
    const xcb_window_t root = xcb_window_t(QX11Info::appRootWindow());
    xcb_test_fake_input(connection(), XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root, qint16(global.x()),
                        qint16(global.y()), 0);
    xcb_test_fake_input(connection(), XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(connection(), XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(connection());
}

inline void clickInto(const QWidget *widget)
{
    clickAt(widget->mapToGlobal(widget->rect().center()));
}

// The key of the server's keyboard that gives this key symbol, unshifted or (*shifted) with
// Shift; 0 when there is none.
inline xcb_keycode_t keycodeOf(xcb_keysym_t symbol, bool *shifted = nullptr)
{
    const xcb_setup_t *setup = xcb_get_setup(connection());
    const int count = setup->max_keycode - setup->min_keycode + 1;
    const std::unique_ptr<xcb_get_keyboard_mapping_reply_t, decltype(&std::free)> reply(
        xcb_get_keyboard_mapping_reply(connection(), xcb_get_keyboard_mapping(connection(), setup->min_keycode, quint8(count)),
                                       nullptr),
        &std::free);
    if (!reply)
        return 0;
    const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(reply.get());
    const int perKey = reply->keysyms_per_keycode;
    for (int column = 0; column < qMin(2, perKey); ++column) {
        for (int k = 0; k < count; ++k) {
            if (syms[k * perKey + column] == symbol) {
                if (shifted)
                    *shifted = column == 1;
                return xcb_keycode_t(setup->min_keycode + k);
            }
        }
    }
    return 0;
}

constexpr xcb_keysym_t kReturn = 0xff0d;
constexpr xcb_keysym_t kSpace = 0x20;
constexpr xcb_keysym_t kShift = 0xffe1;

// A key typed on the server's keyboard (with Shift where the symbol needs it).
inline bool pressKey(xcb_keysym_t symbol)
{
    bool shifted = false;
    const xcb_keycode_t key = keycodeOf(symbol, &shifted);
    const xcb_keycode_t shift = shifted ? keycodeOf(kShift) : 0;
    if (!key || (shifted && !shift))
        return false;
    if (shifted)
        xcb_test_fake_input(connection(), XCB_KEY_PRESS, shift, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(connection(), XCB_KEY_PRESS, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(connection(), XCB_KEY_RELEASE, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    if (shifted)
        xcb_test_fake_input(connection(), XCB_KEY_RELEASE, shift, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(connection());
    return true;
}

// Printable Latin text typed key by key.
inline bool typeText(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e || !pressKey(xcb_keysym_t(c.unicode())))
            return false;
    }
    return true;
}

// What the client does with the server's answers so far: every event the server sent before the
// round trip's reply is read and handled.
inline void settle()
{
    for (int i = 0; i < 3; ++i) {
        inputFocus();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// Runs the test on an X server of its own, whatever platform the test run asks for (xcb there);
// where Xvfb does not start, on the platform asked for, where the test says what it lacks.
template <typename Test>
int execOnOwnXServer(int argc, char **argv)
{
    XvfbServer xvfb;
    const QByteArray display = xvfb.start();
    if (!display.isEmpty()) {
        qputenv("DISPLAY", display);
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    QApplication app(argc, argv);
    Test test;
    return QTest::qExec(&test, argc, argv);
}

} // namespace x11input
