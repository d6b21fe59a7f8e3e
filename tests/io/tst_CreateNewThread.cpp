#include "CreateIOThread.h"
#include "CreateNewThread.h"
#include "FarmServer.h"
#include "IOByTcp.h"
#include "LoginTable.h"

#include <QHostAddress>
#include <QSignalSpy>
#include <QtTest>

// Stands in for the login window: the signals and slots the transport start-up joins by name.
class FakeLoginWindow : public QObject
{
    Q_OBJECT

public:
    int connectedCount = 0;
    QList<QObject *> sendProcesses;

signals:
    void signalConnectToServer_Business(QHostAddress ip, int port, int farmid, int index, farmLinkType_e farmlinktype);
    void signalConnectToServer_Business(QString domainName, int port, int farmid, int index, farmLinkType_e farmlinktype);
    void signalDisconnectToServer_Business(int farmid, int index, farmLinkType_e farmlinktype);

public slots:
    void slotLookupError(QString, int, int) {}
    void slotShowError(QAbstractSocket::SocketError, int, int) {}
    void slotConnectedToServer(int farmid, int index)
    {
        QCOMPARE(farmid, -1);
        QCOMPARE(index, 0);
        ++connectedCount;
    }
    void slotDisconnectedToServer(int, int) {}
};

class tst_CreateNewThread : public QObject
{
    Q_OBJECT

private slots:
    void startsTheBusinessLinkAndRegistersIt();
};

void tst_CreateNewThread::startsTheBusinessLinkAndRegistersIt()
{
    qRegisterMetaType<QHostAddress>("QHostAddress");
    qRegisterMetaType<IOByTcp *>("IOByTcp*");
    registerPackageMetaTypes();
    FarmServer server;
    QVERIFY(server.listen(0));

    // Builders and dispatchers are plain threads here: the kind-specific signals don't exist on
    // them, so every one of their connections is reported missing, and nothing else breaks.
    QList<int> kindsMade;
    TransportFactories_c f;
    f.sendThread = [&](TablesProcess *, int kind) {
        // The business link is in the login table before the first builder exists.
        if (!LoginTable::instance()->getIOByTcp_Business())
            return static_cast<QThread *>(nullptr);
        kindsMade.append(kind);
        return new QThread();
    };
    CreateNewThread::setFactories(f);

    FakeLoginWindow window;
    auto *start = new CreateNewThread(nullptr, &window);
    QSignalSpy business(start, &CreateNewThread::signalGetIOByTcp_Business);
    start->start();
    QVERIFY(business.wait(5000));
    IOByTcp *link = start->businessLink();
    QVERIFY(link);
    QCOMPARE(LoginTable::instance()->getIOByTcp_Business(), link);
    QCOMPARE(link->farmId(), -1);
    QCOMPARE(link->linkType(), FARM_LINK_BUSINESS);
    QVERIFY(link->thread() != start->thread() && link->thread() != QThread::currentThread());
    QCOMPARE(kindsMade, (QList<int>{0, 1, 2, 3}));
    QCOMPARE(start->sendThreads().size(), 4);
    QCOMPARE(start->missingConnections(), 4);   // the window's slot per builder kind; no LoginProcess

    // The window's connect request reaches the link, its connection comes back to the window.
    emit window.signalConnectToServer_Business(QHostAddress(QHostAddress::LocalHost), server.serverPort(), -1, 0, FARM_LINK_BUSINESS);
    QTRY_COMPARE_WITH_TIMEOUT(window.connectedCount, 1, 5000);

    for (QThread *t : start->sendThreads()) {
        t->quit();
        t->wait(5000);
        delete t;
    }
    // The business link's thread runs until the process ends; stop it for the test.
    QThread *linkThread = link->thread();
    QMetaObject::invokeMethod(link, [link] { link->slotEndConnect(-1, 0, FARM_LINK_BUSINESS); });
    linkThread->quit();
    QVERIFY(linkThread->wait(5000));
    start->quit();
    QVERIFY(start->wait(5000));
    LoginTable::instance()->setIOByTcp_Business(nullptr);
    CreateNewThread::setFactories(TransportFactories_c());
}

QTEST_GUILESS_MAIN(tst_CreateNewThread)
#include "tst_CreateNewThread.moc"
