#include "PlainText.h"

QString plainTextFor(PlainTextPlace place, const QString &serverText)
{
    if (serverText.isEmpty())
        return QString();
    switch (place) {
    case PlainTextPlace::RichText:
        // The span starts the text, so a label in its default format takes it as rich text and shows
        // the escaped characters as written; pre-wrap keeps runs of spaces and the line breaks.
        return QStringLiteral("<span style='white-space:pre-wrap'>%1</span>").arg(serverText.toHtmlEscaped());
    case PlainTextPlace::Button: {
        QString text = serverText;
        return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
    }
    }
    return serverText;
}
