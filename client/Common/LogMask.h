#pragma once
// The one masker of secrets for every log line: request and reply bodies, addresses and query
// texts may reach the log, the values of secrets never do.

#include <QByteArray>
#include <QString>

// True for the keys whose values never reach a log (any letter case): password, sessionId, uuid,
// token, code and sign.
bool isSecretKey(const QString &key);

// The text with the values of those keys replaced by "***", everything else kept as it was: as
// JSON members ("key": value, whatever the value is, objects and arrays whole) and as query items
// (key=value up to the next & or white space).
QString maskSecrets(const QString &text);

// Bodies up to this many bytes reach a log line whole; a larger one (a commit of ten thousand
// scenes, a page of sub-jobs refreshed twice a minute) by its size and command only.
constexpr int kLoggedBodyBytes = 2048;

// A request's or reply's body as a log line shows it: up to its first NUL byte, secrets masked,
// when it is small; "module=M cmd=C body of N bytes" when it is large.
QString bodyForLog(const QByteArray &body, int module, int cmd);
