#include "HttpSender.h"

#include "ClientSettings.h"
#include "CommonFunc.h"
#include "LogMask.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace {

// Every value is percent-encoded in full, so a token or an amount can't add query items.
QString queryItem(const QString &key, const QString &value)
{
    return key + QLatin1Char('=') + QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QUrl buildUrl(const QString &base, const QString &path, const QStringList &items)
{
    QString b = base;
    while (b.endsWith(QLatin1Char('/')))
        b.chop(1);
    return QUrl(b + path + QLatin1Char('?') + items.join(QLatin1Char('&')), QUrl::StrictMode);
}

} // namespace

HttpSender::HttpSender(QObject *parent)
    : QObject(parent)
    , m_pManager(new QNetworkAccessManager())
{
}

HttpSender::~HttpSender()
{
    if (m_pManager)
        m_pManager->deleteLater();
}

QString HttpSender::signature(const QString &token, const QString &suffix)
{
    const QByteArray text = (QStringLiteral("token=") + token + suffix).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex());
}

QUrl HttpSender::balanceUrl(const QString &base, const QString &token, const QString &sign)
{
    return buildUrl(base, QStringLiteral("/api/balance.php"),
                    {queryItem(QStringLiteral("token"), token), queryItem(QStringLiteral("sign"), sign)});
}

QUrl HttpSender::barcodeUrl(const QString &base, const QString &money, qint64 userId)
{
    return buildUrl(base, QStringLiteral("/aliQR.htm"),
                    {queryItem(QStringLiteral("money"), money), queryItem(QStringLiteral("userId"), QString::number(userId))});
}

double HttpSender::parseBalance(const QByteArray &body, int *status)
{
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (!doc.isObject())
        return 0;
    const QJsonObject o = doc.object();
    if (o.contains(QStringLiteral("balance"))) {
        const QJsonValue v = o.value(QStringLiteral("balance"));
        return v.isString() ? v.toString().toDouble() : 0;
    }
    const QJsonValue s = o.value(QStringLiteral("status"));
    if (s.isString() && s.toString() == QStringLiteral("1005") && status)
        *status = 1;
    return 0;
}

bool HttpSender::get(const QUrl &url, QByteArray *body)
{
    m_lastHttpStatus = 0;
    QTimer timer;
    timer.setSingleShot(true);
    QEventLoop loop;
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);

    QNetworkRequest request(url);
    request.setRawHeader("Content-Type", "application/x-www-form-urlencoded");
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = m_pManager->get(request);
    // This request's own answer ends this wait: another request in flight (the manager's
    // shared "finished") must not cut it short.
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timer.start(m_timeoutMs);
    // A reply that finished before the loop started would not wake it.
    if (!reply->isFinished())
        loop.exec();

    if (!reply->isFinished() && !timer.isActive()) {
        reply->abort();
        delete reply;
        m_lastHttpStatus = 0;   // a request answered meanwhile may have set it
        m_lastOutcome = TimedOut;
        return false;
    }
    timer.stop();
    if (reply->error() != QNetworkReply::NoError && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isNull()) {
        const QString err = reply->errorString();
        delete reply;
        m_lastHttpStatus = 0;
        m_lastOutcome = NetworkError;
        *body = err.toUtf8();
        return false;
    }
    m_lastHttpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool ok = m_lastHttpStatus >= 200 && m_lastHttpStatus <= 299;
    if (ok)
        *body = reply->readAll();
    delete reply;
    m_lastOutcome = ok ? Answered : HttpStatusError;
    return ok;
}

double HttpSender::sendQueryAccount(QString username, QString password, QString token, int *status)
{
    Q_UNUSED(username);
    Q_UNUSED(password);
    CommonFunc::outputLog_Info(QStringLiteral("HttpSender::sendQueryAccount"));
    const QString base = m_partnerBase.isEmpty() ? ClientSettings::partnerApiBaseUrl() : m_partnerBase;
    const QString suffix = m_suffixSet ? m_signSuffix : ClientSettings::partnerSignSuffix();
    const QUrl url = balanceUrl(base, token, signature(token, suffix));
    CommonFunc::outputLog_Info(QStringLiteral("发送http请求") + maskSecrets(url.toString(QUrl::FullyEncoded)));

    QByteArray body;
    if (!get(url, &body)) {
        if (m_lastOutcome == TimedOut) {
            CommonFunc::outputLog_Info(QStringLiteral("Lumeno网查询余额超时"));
        } else if (m_lastOutcome == NetworkError) {
            qDebug() << "Error:" << QString::fromUtf8(body);
            CommonFunc::outputLog_Info(QStringLiteral("Lumeno网查询余额出错") + QString::fromUtf8(body));
        } else {
            CommonFunc::outputLog_Info(QStringLiteral("收到http结果（余额查询）") + QString::number(m_lastHttpStatus));
        }
        return 0;
    }
    const QString text = maskSecrets(QString::fromUtf8(body));
    qDebug() << "OK:" << text;
    CommonFunc::outputLog_Info(QStringLiteral("收到结果（余额查询）") + text);
    return parseBalance(body, status);
}

QByteArray HttpSender::sendGetBarcode(QString money, qint64 userId)
{
    CommonFunc::outputLog_Info(QStringLiteral("HttpSender::sendGetBarcode"));
    const QString base = m_webBase.isEmpty() ? ClientSettings::webBaseUrl() : m_webBase;
    const QUrl url = barcodeUrl(base, money, userId);
    CommonFunc::outputLog_Info(QStringLiteral("发送获取充值二维码http请求") + url.toString(QUrl::FullyEncoded));

    QByteArray body;
    if (!get(url, &body)) {
        if (m_lastOutcome == TimedOut) {
            CommonFunc::outputLog_Info(QStringLiteral("获取充值二维码超时"));
        } else if (m_lastOutcome == NetworkError) {
            qDebug() << "Error:" << QString::fromUtf8(body);
            CommonFunc::outputLog_Info(QStringLiteral("获取充值二维码出错") + QString::fromUtf8(body));
        } else {
            CommonFunc::outputLog_Info(QStringLiteral("收到充值二维码结果（http status code）：") + QString::number(m_lastHttpStatus));
        }
        return QByteArray();
    }
    qDebug() << "OK:" << body.size() << "bytes";
    const int zero = body.indexOf('\0');
    CommonFunc::outputLog_Info(QStringLiteral("收到充值二维码结果") + QString::fromUtf8(zero < 0 ? body : body.left(zero)));
    return body;
}
