#pragma once
// The notices the login window opens over itself: a newer client version, a one-button message
// and the question before quitting with transfers under way.

#include <QString>

class FormNewVersionMessage;
class QWidget;

class LoginNotices
{
public:
    // "客户端版本已经更新。…" with the version and, when given, a download link; the page tells of
    // a followed link and of the user's choice.
    static FormNewVersionMessage *showNewVersion(QWidget *window, const QString &version, const QString &link);
    // A message with "知道了"; the dialog goes when closed.
    static void showMessage(QWidget *window, const QString &text);
    // True when the user still wants to quit with uploads or downloads pending.
    static bool confirmQuit(QWidget *window, const QString &title, bool uploads, bool downloads);
};
