#pragma once
// The partner-site login as one asynchronous job: a signed GET to the partner's account API,
// answered by one finished() signal. No event loop of its own; at most one request at a time (a
// new start() drops the one under way). The waiting limit is injectable for tests.
//
//   idle --start--> waiting --answer / network error / limit--> idle (finished emitted once)

#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class QNetworkAccessManager;

struct PartnerLoginResult_c
{
    enum Outcome {
        Accepted,      // result other than "0": the business server completes the login
        Refused,       // result "0" or missing; detail holds the partner's text
        NotJson,       // 2xx without a JSON object (or not of that content type)
        HttpStatus,    // an answer outside 200-299; status holds it
        NetworkError,  // no answer; detail holds the error text
        TimedOut,      // no answer within the limit
    };
    Outcome outcome = TimedOut;
    QString detail;
    QString token;   // with Accepted, when the partner sent one
    int status = 0;
    // The partner answered with 2xx (the window says so in the tray).
    bool answered() const { return outcome == Accepted || outcome == Refused || outcome == NotJson; }
    // What the login window shows for an outcome other than Accepted.
    QString errorText() const;
};

class PartnerLogin : public QObject
{
    Q_OBJECT

public:
    static constexpr int kDefaultTimeoutMs = 30000;

    explicit PartnerLogin(QObject *parent = nullptr);
    ~PartnerLogin() override;

    void setTimeoutMs(int ms) { m_nTimeoutMs = ms; }
    bool isBusy() const { return m_pReply != nullptr; }

    // The signed address of a login (values percent-encoded; the sign is taken over them before).
    static QString signedUrl(const QString &sessionId, const QString &userName, const QString &passwordHash,
                             const QString &captcha);
    // The password as sent: the saved digest unchanged, else the MD5 hex of what was typed.
    static QString passwordHash(const QString &password, bool isEncoded);

    void start(const QString &sessionId, const QString &userName, const QString &password, bool isEncoded,
               const QString &captcha);
    // Drops a request under way without a finished() signal.
    void cancel();

signals:
    void finished(const PartnerLoginResult_c &result);

private:
    void onReply(QNetworkReply *reply, bool timedOut);
    static PartnerLoginResult_c readAnswer(const QString &contentType, const QByteArray &body);

    QNetworkAccessManager *m_pNetwork;
    QPointer<QNetworkReply> m_pReply;
    QTimer m_timer;
    int m_nTimeoutMs = kDefaultTimeoutMs;
};
