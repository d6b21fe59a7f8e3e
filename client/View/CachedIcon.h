#pragma once
// One icon object per picture, read once: lists that fill often or hold many rows share them.

#include <QHash>
#include <QIcon>
#include <QString>

inline QIcon cachedIcon(const QString &path)
{
    static QHash<QString, QIcon> icons;
    auto found = icons.constFind(path);
    if (found == icons.constEnd())
        found = icons.insert(path, QIcon(path));
    return found.value();
}
