#pragma once
// Pictures of screens for a person to look at (tests do not compare them): kept when
// KORVANE_SCREENSHOT_DIR names a folder, else nothing is taken.

#include <QDir>
#include <QString>
#include <QWidget>

inline QString screenshotDir()
{
    return qEnvironmentVariable("KORVANE_SCREENSHOT_DIR");
}

// False only when a picture was to be kept and could not be.
inline bool keepScreenshot(QWidget *w, const QString &fileName)
{
    const QString dir = screenshotDir();
    if (dir.isEmpty())
        return true;
    QDir().mkpath(dir);
    return w->grab().save(dir + QLatin1Char('/') + fileName);
}
