/*
 * Logs a user in at the partner site with one signed HTTP GET and turns the outcome into a result
 * that the login session can act on. start() builds the signed address, sends it and arms a
 * timeout; the reply and the timer then both lead to onReply(), which classifies the outcome and
 * emits finished(). Only a 2xx answer gets as far as readAnswer(), which judges the JSON body. The
 * reply pointer marks the one request in progress, so a new start() first drops the old one.
 */
#include "PartnerLogin.h"

#include "ClientSettings.h"
#include "CommonFunc.h"
#include "LogMask.h"
#include "NetworkAccess.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <QUrlQuery>

namespace {

QString md5Hex(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

} // namespace

PartnerLogin::PartnerLogin(QObject *parent)
    : QObject(parent)
    , m_pNetwork(newNetworkAccessManager(this))
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (m_pReply)
            onReply(m_pReply, true);
    });
}

PartnerLogin::~PartnerLogin()
{
    cancel();
}

// A password that is already a digest must pass through unchanged, since hashing it again would
// give a different value. LoginSession::rememberLogin also calls this with false to get the digest
// it keeps.
QString PartnerLogin::passwordHash(const QString &password, bool isEncoded)
{
    return isEncoded ? password : md5Hex(password);
}

QString PartnerLogin::signedUrl(const QString &sessionId, const QString &userName, const QString &passwordHash,
                                const QString &captcha)
{
    // The signature covers the raw values, before percent-encoding, in this fixed order and with
    // the suffix directly after the user name. The captcha is not part of it.
    const QString sign = md5Hex(QStringLiteral("password=") + passwordHash + QStringLiteral("&sessionid=") + sessionId
                                + QStringLiteral("&username=") + userName + ClientSettings::partnerSignSuffix());
    QUrlQuery query;
    // QUrlQuery leaves a plus sign as it is, and form decoding reads that as a space. Encoding
    // first sends "a+b" as "a%2Bb".
    const auto add = [&query](const QString &key, const QString &value) {
        query.addQueryItem(key, QString::fromLatin1(QUrl::toPercentEncoding(value)));
    };
    add(QStringLiteral("password"), passwordHash);
    add(QStringLiteral("sessionid"), sessionId);
    add(QStringLiteral("sign"), sign);
    add(QStringLiteral("username"), userName);
    if (!captcha.isEmpty())
        add(QStringLiteral("captcha"), captcha);
    QUrl url(ClientSettings::partnerApiBaseUrl() + QStringLiteral("/api/login.php"));
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}

void PartnerLogin::start(const QString &sessionId, const QString &userName, const QString &password, bool isEncoded,
                         const QString &captcha)
{
    CommonFunc::outputLog_Info(QStringLiteral("LoginDlg::sendLumenoLogin"));
    cancel();
    const QString address = signedUrl(sessionId, userName, passwordHash(password, isEncoded), captcha);
    QNetworkRequest request{QUrl(address)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    CommonFunc::outputLog_Info(QStringLiteral("发送http请求") + maskSecrets(address));
    QNetworkReply *reply = m_pNetwork->get(request);
    m_pReply = reply;
    // The lambda keeps its own reply pointer, so onReply() can tell this request from a later one.
    connect(reply, &QNetworkReply::finished, this, [this, reply] { onReply(reply, false); });
    m_timer.start(m_nTimeoutMs);
}

QString PartnerLoginResult_c::errorText() const
{
    switch (outcome) {
    case Accepted:
        break;
    case Refused:
        return detail.isEmpty() ? QCoreApplication::translate("LoginDlg", "Lumeno网验证未通过") : detail;
    case NotJson:
        return QCoreApplication::translate("LoginDlg", "Lumeno网验证返回信息错误");
    case HttpStatus:
        return QCoreApplication::translate("LoginDlg", "Lumeno网验证失败：%1").arg(status);
    case NetworkError:
        return QCoreApplication::translate("LoginDlg", "Lumeno网验证连接出错");
    case TimedOut:
        return QCoreApplication::translate("LoginDlg", "Lumeno网验证超时，请稍后重试");
    }
    return QString();
}

// Ends the request without emitting finished(). abort() itself makes the reply emit its finished
// signal, so the pointer is cleared and the connection cut before it.
void PartnerLogin::cancel()
{
    m_timer.stop();
    if (!m_pReply)
        return;
    QNetworkReply *reply = m_pReply;
    m_pReply = nullptr;
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}

// Every request ends here exactly once, with one finished() signal.
void PartnerLogin::onReply(QNetworkReply *reply, bool timedOut)
{
    if (reply != m_pReply)
        return;
    m_timer.stop();
    reply->disconnect(this);
    // Cleared before any emit, so a slot on finished() can call start() again without its new
    // request being cancelled or overwritten here.
    m_pReply = nullptr;
    PartnerLoginResult_c result;
    if (timedOut) {
        reply->abort();
        reply->deleteLater();
        result.outcome = PartnerLoginResult_c::TimedOut;
        emit finished(result);
        return;
    }
    reply->deleteLater();
    // An HTTP answer outside 2xx is a status (Qt reports it as an error too); no answer at all is
    // a network error.
    const QVariant statusValue = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int status = statusValue.toInt();
    if (statusValue.isValid() && (status < 200 || status > 299)) {
        CommonFunc::outputLog_Info(QStringLiteral("收到http结果") + QString::number(status));
        result.outcome = PartnerLoginResult_c::HttpStatus;
        result.status = status;
        emit finished(result);
        return;
    }
    // A reply can carry a 2xx status and still fail, for instance when the connection breaks
    // during the body; that counts as a network error too.
    if (reply->error() != QNetworkReply::NoError || !statusValue.isValid()) {
        CommonFunc::outputLog_Info(QStringLiteral("Lumeno网验证连接出错") + reply->errorString());
        result.outcome = PartnerLoginResult_c::NetworkError;
        result.detail = reply->errorString();
        emit finished(result);
        return;
    }
    const QByteArray body = reply->readAll();
    CommonFunc::outputLog_Info(QStringLiteral("收到结果") + maskSecrets(QString::fromUtf8(body)));
    result = readAnswer(reply->header(QNetworkRequest::ContentTypeHeader).toString(), body);
    // Set after the call because readAnswer() returns a fresh result that would overwrite it.
    result.status = status;
    emit finished(result);
}

PartnerLoginResult_c PartnerLogin::readAnswer(const QString &contentType, const QByteArray &body)
{
    PartnerLoginResult_c result;
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    // A substring test, so "application/json; charset=utf-8" passes. An empty body or a top-level
    // array is NotJson.
    if (!contentType.contains(QLatin1String("application/json")) || !doc.isObject()) {
        result.outcome = PartnerLoginResult_c::NotJson;
        return result;
    }
    const QJsonObject obj = doc.object();
    const QJsonValue answer = obj.value(QStringLiteral("result"));
    // Read before the verdict so that a refusal carries the site's own text; if it is missing or
    // not a string it stays empty, and errorText() uses its general message.
    result.detail = obj.value(QStringLiteral("detail")).toString();
    // Only an explicit acceptance counts: a missing result is a refusal.
    if (!answer.isString() || answer.toString() == QLatin1String("0")) {
        result.outcome = PartnerLoginResult_c::Refused;
        return result;
    }
    result.outcome = PartnerLoginResult_c::Accepted;
    if (obj.value(QStringLiteral("token")).isString())
        result.token = obj.value(QStringLiteral("token")).toString();
    return result;
}
