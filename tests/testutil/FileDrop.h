#pragma once
// Header only: the tests that include it link Qt Widgets.
// A drop on a text box (the upload window's), as a file manager makes it: enter, move and drop on
// the box's viewport, of local paths or of text.

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDropEvent>
#include <QList>
#include <QMimeData>
#include <QUrl>

inline void dropMime(QAbstractScrollArea *box, const QMimeData &mime)
{
    const QPoint at = box->viewport()->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box->viewport(), &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box->viewport(), &move);
    QDropEvent dropped(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box->viewport(), &dropped);
}

inline void dropUrls(QAbstractScrollArea *box, const QList<QUrl> &urls)
{
    QMimeData mime;
    mime.setUrls(urls);
    dropMime(box, mime);
}

inline void dropText(QAbstractScrollArea *box, const QString &text)
{
    QMimeData mime;
    mime.setText(text);
    dropMime(box, mime);
}
