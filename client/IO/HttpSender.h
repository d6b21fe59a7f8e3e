#pragma once
// The client's two HTTP requests: the partner site's balance query and the recharge QR image.
// The waiting forms run a local event loop until the answer or the time limit (30 s); the start
// forms return at once and answer with one signal, at most one request of each kind at a time:
//
//   idle --start--> waiting --answer / error / limit / too big--> idle (signal emitted once)

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

class HttpSender : public QObject
{
    Q_OBJECT

public:
    static constexpr int kTimeoutMs = 30000;

    // How the last request ended, so a time-out can be told from an answer.
    enum Outcome { NotSent, Answered, TimedOut, NetworkError, HttpStatusError };

    explicit HttpSender(QObject *parent = nullptr);
    ~HttpSender() override;

    double sendQueryAccount(QString username, QString password, QString token, int *status);
    QByteArray sendGetBarcode(QString money, qint64 userId);

    // The QR picture is small; a bigger answer is cut off and counts as no picture.
    static constexpr qint64 kMaxBarcodeBytes = 1024 * 1024;

    // False (nothing sent) while a request of the same kind is waiting.
    bool startQueryAccount(const QString &token);
    // A new picture replaces a waiting one (which is abandoned); returns the request's number,
    // which its barcodeReady carries, so a late picture can be told from the one asked for.
    quint64 startGetBarcode(const QString &money, qint64 userId);
    bool isQueryingAccount() const { return !m_pAccountReply.isNull(); }
    bool isGettingBarcode() const { return !m_pBarcodeReply.isNull(); }

    Outcome lastOutcome() const { return m_lastOutcome; }
    int lastHttpStatus() const { return m_lastHttpStatus; }

    // The settings (ClientSettings unless set here) and the time limit; tests change them.
    void setPartnerApiBaseUrl(const QString &base) { m_partnerBase = base; }
    void setWebBaseUrl(const QString &base) { m_webBase = base; }
    void setSignSuffix(const QString &suffix) { m_signSuffix = suffix; m_suffixSet = true; }
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }

    // Pure pieces, tested on their own.
    static QString signature(const QString &token, const QString &suffix);
    static QUrl balanceUrl(const QString &base, const QString &token, const QString &sign);
    static QUrl barcodeUrl(const QString &base, const QString &money, qint64 userId);
    // The balance from a successful body; *status set to 1 for an expired token ("status" "1005").
    static double parseBalance(const QByteArray &body, int *status);

signals:
    // balance 0 on any failure; status 1 when the partner no longer accepts the token.
    void accountQueried(double balance, int status);
    // Empty on any failure; request is the number startGetBarcode returned.
    void barcodeReady(quint64 request, QByteArray picture);

private:
    // The common procedure: GET, wait, classify. True with the body on a 2xx answer.
    bool get(const QUrl &url, QByteArray *body);
    QNetworkReply *startGet(const QUrl &url, qint64 maxBytes, const std::function<void(QNetworkReply *, bool)> &done);
    QUrl accountUrl(const QString &token) const;
    QUrl barcodeUrlFor(const QString &money, qint64 userId) const;

    QNetworkAccessManager *m_pManager = nullptr;
    QString m_partnerBase;
    QString m_webBase;
    QString m_signSuffix;
    bool m_suffixSet = false;
    int m_timeoutMs = kTimeoutMs;
    Outcome m_lastOutcome = NotSent;
    QPointer<QNetworkReply> m_pAccountReply;
    QPointer<QNetworkReply> m_pBarcodeReply;
    quint64 m_lastBarcodeRequest = 0;
    int m_lastHttpStatus = 0;
};
