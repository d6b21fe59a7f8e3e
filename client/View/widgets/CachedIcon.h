#pragma once
// One icon object per picture, read once: lists that fill often or hold many rows share them.

#include <QAbstractButton>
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

// The button shows the picture at path. Lists set their buttons on every fill: the icon is set
// only when it changes, since setting one lays the button out again.
inline void showCachedIcon(QAbstractButton *button, const QString &path)
{
    const QIcon icon = cachedIcon(path);
    if (button->icon().cacheKey() != icon.cacheKey())
        button->setIcon(icon);
}
