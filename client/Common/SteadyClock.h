#pragma once
// Milliseconds of one steady clock for the whole program: the default of the screens' and
// controllers' injectable clocks (tests pass their own).

#include <QElapsedTimer>
#include <QtGlobal>

inline qint64 steadyMs()
{
    // Started once, on whichever thread asks first (a static's start is thread-safe).
    static const QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock.elapsed();
}
