#pragma once
// Asks the update web server once per launch which client version is the newest:
// HTTP GET <update base>/getUpdateVersion.htm, the reply body being the version as plain text.
// The call blocks (a local event loop keeps the thread's events flowing) for at most the time limit.

#include <QObject>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;

class VersionValidator : public QObject
{
    Q_OBJECT
public:
    static QString failedVersion() { return QStringLiteral("0.0.0.0"); }
    static constexpr int defaultTimeoutMs = 30000;

    explicit VersionValidator(QObject *parent = nullptr);
    ~VersionValidator() override;

    // The newest version ("4.5.3.18"), or failedVersion() when the request failed, timed out or
    // the body (trimmed) is not four dot-separated numbers.
    QString getVersion();

    // Why the last check failed: the network error code (QNetworkReply::NetworkError, e.g. 3 host not
    // found, 203 page missing, 4 no answer in time, 299 the body is no version); 0 on success.
    int errorCode() const { return m_errorCode; }

    QString url() const { return m_url; }
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }

    static bool looksLikeVersion(const QString &text);

private:
    QString m_url;
    QNetworkAccessManager *m_manager = nullptr;
    QNetworkReply *m_reply = nullptr;
    int m_timeoutMs = defaultTimeoutMs;
    int m_errorCode = 0;
};
