/*
 * Replaces the text box's own paste, drop and Enter handling with one signal, and drops blank text
 * on both routes.
 */
#include "PathDropBox.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QUrl>

PathDropBox::PathDropBox(QWidget *parent)
    : QTextEdit(parent)
{
}

QString PathDropBox::offeredText(const QMimeData *source)
{
    if (!source)
        return QString();
    if (source->hasUrls()) {
        QStringList lines;
        // In the fully encoded form a line break inside an address is %0A, so the joined text
        // keeps one address per line.
        for (const QUrl &url : source->urls())
            lines.append(url.toString(QUrl::FullyEncoded));
        return lines.join(QLatin1Char('\n'));
    }
    return source->text();
}

bool PathDropBox::canInsertFromMimeData(const QMimeData *source) const
{
    return source && (source->hasUrls() || source->hasText());
}

void PathDropBox::insertFromMimeData(const QMimeData *source)
{
    const QString text = offeredText(source);
    if (!text.trimmed().isEmpty())
        emit signalPathsOffered(text, false);
}

void PathDropBox::keyPressEvent(QKeyEvent *event)
{
    // In a read-only box Enter offers nothing and goes to the base class like other keys.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !isReadOnly()) {
        event->accept();
        const QString text = toPlainText();
        if (!text.trimmed().isEmpty())
            emit signalPathsOffered(text, true);
        return;
    }
    QTextEdit::keyPressEvent(event);
}
