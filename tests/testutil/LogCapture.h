#pragma once
// The messages a test's code logs, from any thread, kept while a capture lives. Captures nest: a
// message reaches the newest first and goes on, as the capture says, to the one made before it,
// past the oldest to the handler that was there before them all.
//
// All captures share one lock that is never destroyed. The handler holds it from finding the
// captures to its last use of them, the handler before included; making and dropping a capture
// take it too. So once a capture's destructor returns, no thread is inside it or goes into it,
// even a thread that read Qt's handler just before it was restored.

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <optional>

class LogCapture
{
public:
    // Which messages go on after this capture.
    enum class PassOn { None, NotKept, NonDebug, All };
    // What the capture keeps of a message (nothing: it keeps none of it). Runs under the shared
    // lock, on the thread that logs.
    using Take = std::function<std::optional<QString>(QtMsgType, const QMessageLogContext &, const QString &)>;

    // Without a take every message is kept as it is. With cutAt above 0 a message longer than that
    // goes on cut to its first cutAt characters and "… (N characters)" (a test's output need not
    // format a line of many megabytes); the capture keeps it whole.
    explicit LogCapture(PassOn passOn = PassOn::NonDebug, Take take = {}, int cutAt = 0);
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    QStringList lines() const;
    QStringList linesWith(const QString &text) const;
    bool anyContains(const QString &text) const;
    void clear();

    // The client's marked lines (CommonFunc::outputLog_Info's: the marker after a quote, or bare),
    // without the marker and the quotes.
    static Take marked(const QString &marker);

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &text);

    const PassOn m_passOn;
    const Take m_take;
    const int m_cutAt;
    QStringList m_lines;
};
