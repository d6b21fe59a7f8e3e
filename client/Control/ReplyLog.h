#pragma once
// A reply's body in the debug log: whole when it is small, by its size when it is large (a listing
// or a project list of a hundred thousand rows would cost a copy of the answer and bury the log).

#include <QByteArray>
#include <QDebug>
#include <QString>

namespace replylog {

// Bodies up to this size are logged whole.
constexpr int kLoggedBodyBytes = 64 * 1024;

// what names a large body in its line ("listing of 123456 bytes").
inline void logBody(const QByteArray &body, const char *what)
{
    if (body.size() <= kLoggedBodyBytes)
        qDebug().noquote() << QString::fromUtf8(body);
    else
        qDebug().noquote() << what << "of" << body.size() << "bytes";
}

} // namespace replylog
