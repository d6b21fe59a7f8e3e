#include "UrlOpener.h"

#include "Platform.h"

#include <QDebug>
#include <QFile>
#include <QUrl>

namespace platform {

bool isWebAddress(const QString &url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    return parsed.isValid() && !parsed.host().isEmpty()
           && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

bool openWebAddress(const QString &url)
{
    if (!isWebAddress(url)) {
        qWarning().noquote() << QStringLiteral("不是网页地址，未打开：") << url;
        return false;
    }
    const QByteArray recorder = qgetenv("KORVANE_URL_RECORDER");
    if (!recorder.isEmpty()) {
        QFile file(QFile::decodeName(recorder));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
            return false;
        return file.write(url.toUtf8() + '\n') > 0;
    }
    return startDetached(QStringLiteral("xdg-open"), {QUrl(url).toString(QUrl::FullyEncoded)});
}

} // namespace platform
