#pragma once
// Every log line of a test run, whatever thread wrote it: install() once (initTestCase), clear()
// before a case, then ask for the lines holding a text. Lines still go on to the handler before.

#include "LogCapture.h"

#include <QStringList>

namespace logrecorder {

namespace detail {
// Made by the first install() and never dropped: a thread may log until the program ends.
inline LogCapture *recorder = nullptr;
} // namespace detail

inline void install()
{
    if (!detail::recorder)
        detail::recorder = new LogCapture(LogCapture::PassOn::All);
}

inline void clear()
{
    if (detail::recorder)
        detail::recorder->clear();
}

inline QStringList lines()
{
    return detail::recorder ? detail::recorder->lines() : QStringList();
}

inline QStringList linesWith(const QString &text)
{
    return detail::recorder ? detail::recorder->linesWith(text) : QStringList();
}

} // namespace logrecorder
