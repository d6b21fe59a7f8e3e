#pragma once
// The one masker of secrets for every log line: request and reply bodies, addresses and query
// texts may reach the log, the values of secrets never do.

#include <QString>

// True for the keys whose values never reach a log (any letter case): password, sessionId, uuid,
// token, code and sign.
bool isSecretKey(const QString &key);

// The text with the values of those keys replaced by "***", everything else kept as it was: as
// JSON members ("key": value, whatever the value is, objects and arrays whole) and as query items
// (key=value up to the next & or white space).
QString maskSecrets(const QString &text);
