/*
 * Reads the server's XML into the four lists of a VersionList. parse walks the root's child
 * elements, picks a list by group name and appends one entry per item, with readAttributes
 * fetching the values and logging them when a log is given. Hashes and paths are taken as plain
 * text and not checked here.
 */
#include "VersionList.h"

#include <QDomDocument>
#include <QDomElement>

namespace {

// The attributes of one item, each logged quoted on a line of its own.
QStringList readAttributes(const QDomElement &item, const QStringList &names, QStringList *log)
{
    // Values keep the order of names, one for each, so callers can index the result by position
    // even when an attribute is absent.
    QStringList values;
    for (const QString &name : names) {
        values << item.attribute(name);
        if (log)
            *log << name + QLatin1Char(':') + quotedName(values.last());
    }
    return values;
}

} // namespace

bool VersionList::parse(const QByteArray &body, VersionList *list, QStringList *log)
{
    // Cleared before parsing, so a failed read leaves no items from an earlier list.
    list->clear();
    QDomDocument doc;
    if (!doc.setContent(body, false)) {
        if (log)
            *log << QStringLiteral("parse error !");
        return false;
    }
    // The root's own name is not checked: any well-formed document without known groups gives true
    // and empty lists.
    const QDomElement root = doc.documentElement();
    if (log)
        *log << QStringLiteral("version:") + quotedName(root.attribute(QStringLiteral("version")));

    const QString name = QStringLiteral("name");
    const QString path = QStringLiteral("path");
    const QString hash = QStringLiteral("hashCode");
    for (QDomElement group = root.firstChildElement(); !group.isNull(); group = group.nextSiblingElement()) {
        const QString kind = group.tagName();
        if (kind != QLatin1String("files") && kind != QLatin1String("plugins") && kind != QLatin1String("regs")
            && kind != QLatin1String("bats"))
            continue;
        for (QDomElement item = group.firstChildElement(); !item.isNull(); item = item.nextSiblingElement()) {
            if (kind == QLatin1String("files")) {
                const QStringList v = readAttributes(item, {name, path, hash}, log);
                list->files.append(FileItem{v[0], v[1], v[2]});
            } else if (kind == QLatin1String("plugins")) {
                const QStringList v = readAttributes(item, {name, path, hash}, log);
                list->plugins.append(PluginItem{v[0], v[1], v[2], QString()});
            } else if (kind == QLatin1String("regs")) {
                const QStringList v = readAttributes(item, {name, hash}, log);
                list->regs.append(RegItem{v[0], v[1]});
            } else {
                const QStringList v = readAttributes(item, {name, hash}, log);
                list->bats.append(BatItem{v[0], v[1]});
            }
        }
    }
    return true;
}
