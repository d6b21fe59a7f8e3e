/*
 * Asks the web services for an account balance and for a recharge barcode, each in a blocking and
 * a signal-based form. The blocking calls go through get(), which waits in a local event loop and
 * leaves the reason for a failure in m_lastOutcome. The signal-based calls go through startGet(),
 * whose callback ends in accountQueried or barcodeReady. Both forms share the network manager, the
 * timeout and the URL builders, and neither follows redirects. While a blocking call waits, other
 * slots of the same thread can run, including ones that use this object.
 */
#include "HttpSender.h"

#include "ClientSettings.h"
#include "CommonFunc.h"
#include "LogMask.h"
#include "NetworkAccess.h"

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
    // A value of a&b=c becomes a%26b%3Dc and stays one item. The key goes in as it is, so it must
    // need no encoding.
    return key + QLatin1Char('=') + QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QUrl buildUrl(const QString &base, const QString &path, const QStringList &items)
{
    // Each path brings its own leading slash, so all trailing ones of the base are cut; otherwise
    // a base ending in a slash would give a double one.
    QString b = base;
    while (b.endsWith(QLatin1Char('/')))
        b.chop(1);
    return QUrl(b + path + QLatin1Char('?') + items.join(QLatin1Char('&')), QUrl::StrictMode);
}

} // namespace

HttpSender::HttpSender(QObject *parent)
    : QObject(parent)
    , m_pManager(newNetworkAccessManager())
{
}

HttpSender::~HttpSender()
{
    // Deferred deletion keeps the manager alive until control is back in the event loop, in case
    // this runs inside a signal of one of its replies.
    if (m_pManager)
        m_pManager->deleteLater();
}

// MD5 over the UTF-8 text token=, the token and the suffix, as 32 lowercase hex digits. The raw
// token is signed; percent-encoding happens only when the URL is built.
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

// A balance key settles the result even when a status is there too. A balance of "12.50" gives
// 12.5, while text that is not wholly a number gives 0. Without that key, the string "1005" as
// status sets *status to 1; in all other cases *status is left untouched, so the caller must give
// it a starting value. The pointer may be null.
double HttpSender::parseBalance(const QByteArray &body, int *status)
{
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (!doc.isObject())
        return 0;
    const QJsonObject o = doc.object();
    if (o.contains(QStringLiteral("balance"))) {
        // A number, or a number written as a string; anything else is no balance.
        const QJsonValue v = o.value(QStringLiteral("balance"));
        if (v.isDouble())
            return v.toDouble();
        bool ok = false;
        const double balance = v.isString() ? v.toString().trimmed().toDouble(&ok) : 0;
        return ok ? balance : 0;
    }
    const QJsonValue s = o.value(QStringLiteral("status"));
    if (s.isString() && s.toString() == QStringLiteral("1005") && status)
        *status = 1;
    return 0;
}

// True only for a 2xx answer, with its content in *body. After a network error *body holds the
// error text instead; after a timeout or another HTTP status it is not written. Callers read
// m_lastOutcome straight after a false return to tell these apart.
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

    // Both conditions are needed: a reply that finished just as the timer ran out still counts as
    // answered.
    if (!reply->isFinished() && !timer.isActive()) {
        reply->abort();
        delete reply;
        m_lastHttpStatus = 0;   // a request answered meanwhile may have set it
        m_lastOutcome = TimedOut;
        return false;
    }
    timer.stop();
    // Qt also reports an error for statuses such as 404. Only an error without a status means that
    // no HTTP answer came; the others go on to the status check below.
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

QUrl HttpSender::accountUrl(const QString &token) const
{
    const QString base = m_partnerBase.isEmpty() ? ClientSettings::partnerApiBaseUrl() : m_partnerBase;
    // A flag decides here, not isEmpty() as for the base, so that an empty suffix can be set on
    // purpose.
    const QString suffix = m_suffixSet ? m_signSuffix : ClientSettings::partnerSignSuffix();
    return balanceUrl(base, token, signature(token, suffix));
}

QUrl HttpSender::barcodeUrlFor(const QString &money, qint64 userId) const
{
    return barcodeUrl(m_webBase.isEmpty() ? ClientSettings::webBaseUrl() : m_webBase, money, userId);
}

// One GET that answers through done(reply, timedOut) exactly once; the reply is deleted after.
QNetworkReply *HttpSender::startGet(const QUrl &url, qint64 maxBytes,
                                    const std::function<void(QNetworkReply *, bool)> &done)
{
    QNetworkRequest request(url);
    request.setRawHeader("Content-Type", "application/x-www-form-urlencoded");
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = m_pManager->get(request);
    // As a child of the reply the timer is deleted with it.
    auto *timer = new QTimer(reply);
    timer->setSingleShot(true);
    // The order matters. Stopping the timer and disconnecting the reply come first, so neither the
    // other signal nor the finished signal that abort() emits can run done a second time. The
    // reply is deleted later because this may be running inside one of its own signals, and done
    // can still read from it.
    auto finish = [reply, timer, done](bool timedOut) {
        timer->stop();
        reply->disconnect();
        done(reply, timedOut);
        if (!reply->isFinished())
            reply->abort();
        reply->deleteLater();
    };
    connect(timer, &QTimer::timeout, this, [finish] { finish(true); });
    connect(reply, &QNetworkReply::finished, this, [finish] { finish(false); });
    if (maxBytes > 0) {
        // The count is the total received so far. Aborting makes the reply finish with an error,
        // so done still runs, with timedOut false. A maxBytes of 0 sets no bound.
        connect(reply, &QNetworkReply::downloadProgress, this, [reply, maxBytes](qint64 received, qint64) {
            if (received > maxBytes)
                reply->abort();
        });
    }
    // The limit covers the whole request; arriving data does not restart it.
    timer->start(m_timeoutMs);
    return reply;
}

// One balance query at a time: while one is pending this returns false, starts nothing, and the
// pending one still answers by its signal.
bool HttpSender::startQueryAccount(const QString &token)
{
    if (!m_pAccountReply.isNull())
        return false;
    CommonFunc::outputLog_Info(QStringLiteral("HttpSender::sendQueryAccount"));
    const QUrl url = accountUrl(token);
    CommonFunc::outputLog_Info(QStringLiteral("发送http请求") + maskSecrets(url.toString(QUrl::FullyEncoded)));
    m_pAccountReply = startGet(url, 0, [this](QNetworkReply *reply, bool timedOut) {
        // Cleared before the signal goes out, so a slot on accountQueried can start the next query
        // at once.
        m_pAccountReply = nullptr;
        int status = 0;
        double balance = 0;
        const int http = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (timedOut) {
            CommonFunc::outputLog_Info(QStringLiteral("Lumeno网查询余额超时"));
        } else if (http < 200 || http > 299) {
            // Without a status attribute toInt() gives 0, which here means no HTTP answer, so the
            // error text is logged instead of a code.
            CommonFunc::outputLog_Info(http == 0 ? QStringLiteral("Lumeno网查询余额出错") + reply->errorString()
                                                 : QStringLiteral("收到http结果（余额查询）") + QString::number(http));
        } else {
            const QByteArray body = reply->readAll();
            CommonFunc::outputLog_Info(QStringLiteral("收到结果（余额查询）") + maskSecrets(QString::fromUtf8(body)));
            balance = parseBalance(body, &status);
        }
        // Sent after failures too, with 0 and 0, so a waiting receiver hears the end of every
        // started query.
        emit accountQueried(balance, status);
    });
    return true;
}

// A new request replaces the pending one, which then sends no barcodeReady. The returned number
// comes back with the signal, so the receiver can match a picture to its request.
quint64 HttpSender::startGetBarcode(const QString &money, qint64 userId)
{
    if (QNetworkReply *old = m_pBarcodeReply.data()) {
        // Its answer would belong to an amount no longer shown.
        old->disconnect();
        // The timeout is a signal of the timer, not of the reply, so the disconnect above does not
        // cut it. Left running, it could still report the old request before the deferred delete.
        for (QTimer *timer : old->findChildren<QTimer *>())
            timer->stop();
        old->abort();
        old->deleteLater();
        m_pBarcodeReply = nullptr;
    }
    const quint64 request = ++m_lastBarcodeRequest;
    CommonFunc::outputLog_Info(QStringLiteral("HttpSender::sendGetBarcode"));
    const QUrl url = barcodeUrlFor(money, userId);
    CommonFunc::outputLog_Info(QStringLiteral("发送获取充值二维码http请求") + url.toString(QUrl::FullyEncoded));
    m_pBarcodeReply = startGet(url, kMaxBarcodeBytes, [this, request](QNetworkReply *reply, bool timedOut) {
        if (m_pBarcodeReply == reply)
            m_pBarcodeReply = nullptr;
        const int http = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        QByteArray picture;
        if (timedOut) {
            CommonFunc::outputLog_Info(QStringLiteral("获取充值二维码超时"));
        } else if (reply->error() != QNetworkReply::NoError || http < 200 || http > 299) {
            CommonFunc::outputLog_Info(QStringLiteral("收到充值二维码结果（http status code）：") + QString::number(http)
                                       + QLatin1Char(' ') + reply->errorString());
        } else {
            // One byte beyond the cap is enough to tell a picture of exactly kMaxBarcodeBytes,
            // which is kept, from a larger one, which is dropped.
            picture = reply->read(kMaxBarcodeBytes + 1);
            if (picture.size() > kMaxBarcodeBytes) {
                CommonFunc::outputLog_Info(QStringLiteral("充值二维码过大，已丢弃"));
                picture.clear();
            } else {
                CommonFunc::outputLog_Info(QStringLiteral("收到充值二维码结果：%1字节").arg(picture.size()));
            }
        }
        // An empty picture stands for each failure: timeout, error, bad status or too many bytes.
        emit barcodeReady(request, picture);
    });
    return request;
}

// Blocks until the answer or the timeout. Only the token is used for the query. A failure returns
// 0 and leaves *status alone.
double HttpSender::sendQueryAccount(QString username, QString password, QString token, int *status)
{
    Q_UNUSED(username);
    Q_UNUSED(password);
    CommonFunc::outputLog_Info(QStringLiteral("HttpSender::sendQueryAccount"));
    const QUrl url = accountUrl(token);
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
    // Picture data can contain zero bytes, so the log line stops before the first one; the caller
    // still gets the whole body.
    const int zero = body.indexOf('\0');
    CommonFunc::outputLog_Info(QStringLiteral("收到充值二维码结果") + QString::fromUtf8(zero < 0 ? body : body.left(zero)));
    return body;
}
