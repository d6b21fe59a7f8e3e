#pragma once
// What one update run needs to know before it starts, and the codes it fails with.

#include <QString>
#include <QUrl>

// Failure codes beyond Qt's network error numbers (QNetworkReply::NetworkError).
enum UpdateError {
    UpdateHashMismatch = 1000, // a downloaded or staged file is not the one the list names
    UpdatePathRefused = 1001,  // the list names a path outside its root, an unsafe name, or one target twice
    UpdateWriteFailed = 1002,  // a temporary file or a target could not be written or replaced
    UpdateListUnreadable = 1003,
    UpdateHostRefused = 1004,  // neither https nor a loopback host: nothing is fetched
    UpdateStepFailed = 1005,   // a registry import or a batch file ended with a non-zero exit code
};

struct UpdateConfig
{
    QString version;     // as the client passed it
    QString baseUrl;     // the update server's site root, ending with "/"
    QString currentDir;  // the program folder (forward slashes, no trailing slash)
    QString clientExe = QStringLiteral("Korvane.exe");
    int transferTimeoutMs = 30000; // a request fails after this long without data

    // The installation's settings: UpdateHost for the base address, the updater's own folder.
    static UpdateConfig fromSettings(const QString &version);

    QString versionFileUrl() const;
    QString streamUrl() const;
    // baseUrl "getVersionStream.htm?path=" requestPath "&version=" version.
    QString fileUrl(const QString &requestPath) const;

    // Lists and files may come only from an https server (certificate checked) or a loopback one.
    static bool isTrustedUrl(const QUrl &url);
    // A redirect is followed only to a trusted address that keeps https when it came from https.
    static bool isSafeRedirect(const QUrl &from, const QUrl &to);
};
