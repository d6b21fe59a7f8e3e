#pragma once
// Local paths out of the text that a drop (or typing) leaves in the upload page's drop box.
//
//   "file:///home/u/a.max\nfile:///home/u/my%20b.max"  ->  /home/u/a.max, /home/u/my b.max
//   "file:///C:/work/a.max"                           ->  C:/work/a.max
//   "  /home/u/typed path.max "                       ->  /home/u/typed path.max
//
// An address starts with "file:" at the start of the text or after white space; each becomes a
// path through QUrl::toLocalFile. Text before the first address (all of it when there is none) is
// one typed path, trimmed. Empty results are left out. Pure: the disk is not looked at.

#include <QString>
#include <QStringList>

namespace droppedpaths {

QStringList parse(const QString &text);

// What a drop adds to the paths already taken: new paths in order; the others are named in
// duplicates (already taken or twice in this drop) and missing (exists answers false).
struct Intake_c
{
    QStringList added;
    QStringList duplicates;
    QStringList missing;
};
template <typename Exists>
Intake_c take(const QStringList &paths, const QStringList &taken, Exists exists);

} // namespace droppedpaths

#include <QSet>

template <typename Exists>
droppedpaths::Intake_c droppedpaths::take(const QStringList &paths, const QStringList &taken, Exists exists)
{
    Intake_c out;
    QSet<QString> seen(taken.begin(), taken.end());
    for (const QString &path : paths) {
        if (seen.contains(path)) {
            out.duplicates.append(path);
            continue;
        }
        if (!exists(path)) {
            out.missing.append(path);
            continue;
        }
        seen.insert(path);
        out.added.append(path);
    }
    return out;
}
