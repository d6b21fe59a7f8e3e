#pragma once
// The business link as the login window needs it: which server to call (BusinessAddress), the
// reconnection after a loss with the 1/5/25-second back-off, the link's state in the link table
// and the connection error code the window shows. The root joins it to the business link when
// that is announced; the window reacts to its four events with its login states and then asks for
// a connection at once or after the back-off.
//
//   connectNow() --> link: connect --> connected --> signalLinkUp (back-off starts over)
//                                  \-> error ------> signalLinkError(code) --> window: reconnectLater()
//                                  \-> closed -----> signalLinkClosed ------> window: connectNow() or
//                                                                                      reconnectLater()
//   lookup failed: another host --> the built-in host at once; the built-in host --> signalLookupFailed

#include "BackOff.h"
#include "PackageHead.h"

#include <QAbstractSocket>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QTimer>

class IOByTcp;

class BusinessConnector : public QObject
{
    Q_OBJECT

public:
    explicit BusinessConnector(QObject *parent = nullptr);

    // The reconnection delays in ms (1000, 5000, 25000 unless changed); for tests.
    static void setRetryDelays(int first, int second, int last);

    // Joins the link's events here and the connection requests to the link.
    void attach(IOByTcp *link);
    // "Language" of the built-in host ("en-us": the English one).
    void setLanguage(const QString &language) { m_strLanguage = language; }

    // Connects now, to IPAndPort.ini's server or the built-in host; a pending retry is dropped.
    void connectNow();
    // One reconnection per failure after the back-off; a pending one covers further events.
    void reconnectLater();
    bool isRetryPending() const { return m_timerRetry.isActive(); }
    // Closes the link.
    void disconnectLink();
    // Quitting: no retry fires any more and a closed link is left closed.
    void stop();

    int errorCode() const { return m_nError; }

signals:
    void signalConnectToServer_Business(QHostAddress ip, int port, int farmid, int index, farmLinkType_e farmlinktype);
    void signalConnectToServer_Business(QString domainName, int port, int farmid, int index, farmLinkType_e farmlinktype);
    void signalDisconnectToServer_Business(int farmid, int index, farmLinkType_e farmlinktype);

    void signalLinkUp();
    void signalLinkError(int code);
    void signalLinkClosed();
    // The built-in host itself could not be resolved.
    void signalLookupFailed();

private:
    void onLookupError(const QString &host, int farmid);
    void onConnected();
    void onError(QAbstractSocket::SocketError error);
    void onClosed();

    QPointer<IOByTcp> m_pLink;
    QString m_strLanguage;
    QTimer m_timerRetry;
    BackOff m_backOff;
    int m_bUseBuiltIn = 0;
    int m_nError = 0;
    bool m_bStopped = false;
};
