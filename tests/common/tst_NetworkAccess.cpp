// The program's web clients: made with Qt's network-state poll put off, so an idle client is not
// woken every 10 s for a state it never asks.

#include "NetworkAccess.h"

#include <QNetworkAccessManager>
#include <QtTest>

class tst_NetworkAccess : public QObject
{
    Q_OBJECT

private slots:
    void pollPutOffBeforeTheFirstManager();
};

void tst_NetworkAccess::pollPutOffBeforeTheFirstManager()
{
    qunsetenv("QT_BEARER_POLL_TIMEOUT");
    QObject owner;
    QNetworkAccessManager *manager = newNetworkAccessManager(&owner);
    QVERIFY(manager);
    QCOMPARE(manager->parent(), &owner);
    QCOMPARE(qEnvironmentVariableIntValue("QT_BEARER_POLL_TIMEOUT"), 2147483647);
    // Set once: a later manager leaves the value as it is.
    qputenv("QT_BEARER_POLL_TIMEOUT", "5000");
    QScopedPointer<QNetworkAccessManager> second(newNetworkAccessManager());
    QCOMPARE(qEnvironmentVariableIntValue("QT_BEARER_POLL_TIMEOUT"), 5000);
}

QTEST_GUILESS_MAIN(tst_NetworkAccess)
#include "tst_NetworkAccess.moc"
