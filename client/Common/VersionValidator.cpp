/*
 * Fetches the newest version number with one blocking GET and reduces every outcome to a version
 * string plus an error code. getVersion() clears the code, waits in a local event loop for the
 * reply or the timer, then checks transport, then content. The network manager is created on the
 * first call and reused by later ones.
 */
#include "VersionValidator.h"

#include "ClientSettings.h"
#include "NetworkAccess.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>

VersionValidator::VersionValidator(QObject *parent)
    : QObject(parent)
    , m_url(ClientSettings::updateBaseUrl() + QStringLiteral("/getUpdateVersion.htm"))
{
}

VersionValidator::~VersionValidator()
{
    if (m_manager)
        m_manager->deleteLater(); // the reply is the manager's child
}

bool VersionValidator::looksLikeVersion(const QString &text)
{
    static const QRegularExpression version(QStringLiteral("^[0-9]+\\.[0-9]+\\.[0-9]+\\.[0-9]+$"));
    return version.match(text).hasMatch();
}

QString VersionValidator::getVersion()
{
    m_errorCode = QNetworkReply::NoError;

    QNetworkRequest request(QUrl(m_url, QUrl::TolerantMode));
    // A redirect is not followed: it finishes without a network error, and its body must still
    // pass looksLikeVersion().
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    if (!m_manager)
        m_manager = newNetworkAccessManager();
    m_reply = m_manager->get(request);

    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    connect(m_reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(m_timeoutMs);
    if (!m_reply->isFinished())
        loop.exec();

    if (!m_reply->isFinished()) {
        // abort() emits finished() itself, so the loop is detached first. The code is set
        // afterwards by hand, since an aborted reply reports a cancelled operation, not a timeout.
        disconnect(m_reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        m_reply->abort();
        m_errorCode = QNetworkReply::TimeoutError;
        return failedVersion();
    }
    if (m_reply->error() != QNetworkReply::NoError) {
        m_errorCode = m_reply->error();
        return failedVersion();
    }

    QByteArray body = m_reply->readAll();
    const int zero = body.indexOf('\0');
    if (zero >= 0)
        body.truncate(zero);
    const QString version = QString::fromUtf8(body).trimmed();
    if (!looksLikeVersion(version)) {
        m_errorCode = QNetworkReply::UnknownContentError;
        return failedVersion();
    }
    return version;
}
