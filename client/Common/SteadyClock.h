#pragma once
// Milliseconds of one steady clock for the whole program: the default of the screens' and
// controllers' injectable clocks (tests pass their own).

#include <QElapsedTimer>
#include <QtGlobal>

inline qint64 steadyMs()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}
