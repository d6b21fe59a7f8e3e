#pragma once
// What the business server's login replies mean to the login window, as tables: the refusals of a
// login (255/1), the ends of a session the server announces (255/30) and the answers about the
// result clean-up days (255/40, 255/41). Shown texts are translation sources in the context of the
// window that shows them; logged texts stay as they are.

#include "LoginRecords.h"

#include <QByteArray>
#include <QString>

#include <cstddef>

// A login the server did not accept.
struct LoginRefusal_c
{
    int state;
    const char *text;           // shown at the login window
    const char *loggedOutText;  // null, or: a user already logged in is logged out with this
    bool newCaptcha;            // the reply carries a captcha picture ("错误次数过多（请输入验证码）")
};
// Null for a state that is not a plain refusal (0 success, 5 wrong captcha, 10-12 versions, unknown).
const LoginRefusal_c *loginRefusal(int state);

// The login record of a successful reply, farm entries that are not objects left out; false when
// the body is not a JSON object.
bool readLoginRecord(const QByteArray &body, RecvLogin_c *login);

// A session the server ended (head state of 255/30).
struct SessionEnd_c
{
    int state;
    const char *log;      // logged
    const char *message;  // null: no message box (302 has a dialog of its own, 303 nothing)
};
const SessionEnd_c *sessionEnd(int state);

// An answer about the clean-up days (head state).
struct ClearDaysAnswer_c
{
    int state;
    bool needsDay;        // nothing happens without a "day" in the reply
    bool setsDay;         // the settings page shows the day
    const char *result;   // null, or the result line of the settings page
};
const ClearDaysAnswer_c *clearDaysAnswer(int state);
