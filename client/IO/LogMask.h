#pragma once
// Log lines may carry request and reply bodies, but never the values of secrets.

#include <QString>

// The text with the values of the keys password, sessionId, uuid, token, code and sign (any
// letter case, as JSON members or as query items key=value) replaced by "***".
QString maskSecrets(const QString &text);
