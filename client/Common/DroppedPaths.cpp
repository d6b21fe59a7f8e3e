#include "DroppedPaths.h"

#include <QUrl>

namespace {

const QLatin1String kScheme("file:");

// Where the next address begins at or after from: "file:" at the start or after white space.
int nextAddress(const QString &text, int from)
{
    for (int at = text.indexOf(kScheme, from); at >= 0; at = text.indexOf(kScheme, at + 1)) {
        if (at == 0 || text.at(at - 1).isSpace())
            return at;
    }
    return -1;
}

} // namespace

QStringList droppedpaths::parse(const QString &text)
{
    QStringList out;
    int at = nextAddress(text, 0);
    const QString typed = (at < 0 ? text : text.left(at)).trimmed();
    if (!typed.isEmpty())
        out.append(typed);
    while (at >= 0) {
        const int next = nextAddress(text, at + kScheme.size());
        const QString address = text.mid(at, next < 0 ? -1 : next - at).trimmed();
        // Tolerant parsing: a dropped address may carry spaces or non-ASCII letters unescaped.
        const QString path = QUrl(address, QUrl::TolerantMode).toLocalFile();
        if (!path.isEmpty())
            out.append(path);
        at = next;
    }
    return out;
}
