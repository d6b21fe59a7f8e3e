#include "UrlOpener.h"

#include "CapturedStart.h"
#include "Platform.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

namespace platform {

bool isWebAddress(const QString &url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    return parsed.isValid() && !parsed.host().isEmpty()
           && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

namespace {

bool record(const QByteArray &recorder, const QString &url)
{
    QFile file(QFile::decodeName(recorder));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    return file.write(url.toUtf8() + '\n') > 0;
}

// The address as a log may show it: no query (a token may be in it), no user, no fragment.
QString shownAddress(const QUrl &url)
{
    const QString bare = url.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo | QUrl::RemoveFragment);
    return url.hasQuery() ? bare + QStringLiteral("?***") : bare;
}

// A line the opener wrote, with the address it was given in the form a log may show (its query
// values too, should it have written them apart or decoded). Secrets by name are masked by the
// log's own masker then, as in every other line.
QString hideAddress(QString line, const QString &passed, const QUrl &url)
{
    const QString shown = shownAddress(url);
    for (const QString &form : {passed, QUrl::fromPercentEncoding(passed.toUtf8()), url.toString()}) {
        if (!form.isEmpty())
            line.replace(form, shown);
    }
    const QList<QPair<QString, QString>> items = QUrlQuery(url).queryItems(QUrl::FullyEncoded);
    for (const auto &item : items) {
        for (const QString &value : {item.second, QUrl::fromPercentEncoding(item.second.toUtf8())}) {
            if (value.size() >= 4)   // short values (flags, page names) say nothing secret
                line.replace(value, QStringLiteral("***"));
        }
    }
    if (!url.userInfo().isEmpty())
        line.replace(url.userInfo(), QStringLiteral("***"));
    return line;
}

// The desktop's opener, detached, its output in the log: it may print the address it failed to
// open, and nothing of it reaches the terminal unmasked.
bool startOpener(const QString &argument, OpenerFailed onFailed)
{
    const QUrl url(argument);
    const auto onLine = [argument, url](const QString &line) {
        qWarning().noquote() << QStringLiteral("打开程序输出：") + hideAddress(line, argument, url);
    };
    const auto onExit = [url, onFailed](int code) {
        if (code == 0)
            return;
        qWarning().noquote() << QStringLiteral("打开程序未能打开（退出码 %1）：").arg(code) + shownAddress(url);
        if (onFailed)
            onFailed();
    };
    return startDetachedCapturing(QStringLiteral("xdg-open"), {argument}, onLine, onExit);
}

} // namespace

bool openLocalFile(const QString &path, OpenerFailed onFailed)
{
    const QFileInfo info(path);
    if (!info.isFile()) {
        qWarning().noquote() << QStringLiteral("文件不存在，未打开：") << path;
        return false;
    }
    const QString url = QUrl::fromLocalFile(info.absoluteFilePath()).toString(QUrl::FullyEncoded);
    const QByteArray recorder = qgetenv("KORVANE_URL_RECORDER");
    if (!recorder.isEmpty())
        return record(recorder, url);
    return startOpener(url, std::move(onFailed));
}

bool openWebAddress(const QString &url, OpenerFailed onFailed)
{
    if (!isWebAddress(url)) {
        qWarning().noquote() << QStringLiteral("不是网页地址，未打开：") << url;
        return false;
    }
    const QByteArray recorder = qgetenv("KORVANE_URL_RECORDER");
    if (!recorder.isEmpty())
        return record(recorder, url);
    if (startOpener(QUrl(url).toString(QUrl::FullyEncoded), std::move(onFailed)))
        return true;
    qWarning().noquote() << QStringLiteral("无法打开网页（没有可用的打开程序 xdg-open）：")
                                + QUrl(url).toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo | QUrl::RemoveFragment);
    return false;
}

bool openLocalFolder(const QString &folder, OpenerFailed onFailed)
{
    const QFileInfo info(folder);
    if (folder.isEmpty() || !info.isDir()) {
        qWarning().noquote() << QStringLiteral("目录不存在，未打开：") << folder;
        return false;
    }
    const QString path = info.absoluteFilePath();
    const QByteArray recorder = qgetenv("KORVANE_URL_RECORDER");
    if (!recorder.isEmpty()) {
        QFile file(QFile::decodeName(recorder));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
            return false;
        return file.write("folder:" + path.toUtf8() + '\n') > 0;
    }
    if (startOpener(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded), std::move(onFailed)))
        return true;
    qWarning().noquote() << QStringLiteral("无法打开目录（没有可用的打开程序 xdg-open）：") + path;
    return false;
}

bool showInFolder(const QString &path, OpenerFailed onFailed)
{
    const QFileInfo info(path);
    if (info.isDir())
        return openLocalFolder(info.absoluteFilePath(), std::move(onFailed));
    // A file, or one that is gone: its folder, when that still exists.
    return openLocalFolder(info.absolutePath(), std::move(onFailed));
}

bool pingCommand(const QString &host, QString *program, QStringList *arguments)
{
    // A name or an address only: nothing that could read as an option or reach a shell.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9.:-]{0,252}$"));
    if (!plain.match(host).hasMatch()) {
        qWarning().noquote() << QStringLiteral("网络监测的主机名不合法：") << host;
        return false;
    }
    // Linux's ping runs until it is stopped, as "ping -t" does elsewhere.
    *program = QStringLiteral("ping");
    *arguments = QStringList{host};
    return true;
}

} // namespace platform
