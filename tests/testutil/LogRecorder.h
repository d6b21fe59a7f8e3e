#pragma once
// Every log line of a test run, whatever thread wrote it: install() once (initTestCase), clear()
// before a case, then ask for the lines holding a text. Lines still go on to the handler before.

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QtGlobal>

namespace logrecorder {

namespace detail {
inline QMutex mutex;
inline QStringList lines;
inline QtMessageHandler previous = nullptr;

inline void handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    {
        QMutexLocker lock(&mutex);
        lines.append(message);
    }
    if (previous)
        previous(type, context, message);
}
} // namespace detail

inline void install()
{
    detail::previous = qInstallMessageHandler(detail::handler);
}

inline void clear()
{
    QMutexLocker lock(&detail::mutex);
    detail::lines.clear();
}

inline QStringList lines()
{
    QMutexLocker lock(&detail::mutex);
    return detail::lines;
}

inline QStringList linesWith(const QString &text)
{
    QMutexLocker lock(&detail::mutex);
    return detail::lines.filter(text);
}

} // namespace logrecorder
