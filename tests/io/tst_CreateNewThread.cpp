/*
 * Runs CreateNewThread against a local FarmServer and follows its business link from start to
 * stop. When the link is announced, the fake window joins its own signal and slot to it within
 * that emission. The test then waits for the builder and dispatcher signals, sends a connect
 * request through the window and counts the answer. Last it stops the threads and takes the link
 * back out of the shared LoginTable.
 */
#include "CreateIOThread.h"
#include "LoginProcess.h"
#include "RecvProcess.h"
#include "SendProcess.h"
#include "Wiring.h"
#include "CreateNewThread.h"
#include "FarmServer.h"
#include "IOByTcp.h"
#include "LoginTable.h"

#include <QHostAddress>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

// Stands in for the login window: it joins itself to the business link it is handed.
class FakeLoginWindow : public QObject
{
    Q_OBJECT

public:
    int connectedCount = 0;

public slots:
    void joinLink(IOByTcp *io)
    {
        using ConnectAddr = void (FakeLoginWindow::*)(QHostAddress, int, int, int, farmLinkType_e);
        // The signal has two overloads, so the alias picks the one taking a QHostAddress; the bare
        // name would be ambiguous.
        QVERIFY(wire(this, ConnectAddr(&FakeLoginWindow::signalConnectToServer_Business), io, &IOByTcp::slotStartConnect,
                     Qt::AutoConnection, "test window: connect"));
        QVERIFY(wire(io, &IOByTcp::signalConnectedToServer, this, &FakeLoginWindow::slotConnectedToServer,
                     Qt::AutoConnection, "test window: connected"));
    }

    void slotConnectedToServer(int farmid, int index)
    {
        // -1 and 0 are the farm id and index of the test's connect request, handed back by the
        // link.
        QCOMPARE(farmid, -1);
        QCOMPARE(index, 0);
        ++connectedCount;
    }

signals:
    void signalConnectToServer_Business(QHostAddress ip, int port, int farmid, int index, farmLinkType_e farmlinktype);
    void signalConnectToServer_Business(QString domainName, int port, int farmid, int index, farmLinkType_e farmlinktype);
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

    // Only the business builder and dispatcher here (the other kinds have their own tests).
    FakeLoginWindow window;
    auto *start = new CreateNewThread(nullptr, 1, &window);
    // Direct, so joinLink() has finished before the emission returns; a queued call would wait for
    // the window's event loop.
    QVERIFY(wire(start, &CreateNewThread::signalGetIOByTcp_Business, &window, &FakeLoginWindow::joinLink,
                 Qt::DirectConnection, "test window: business link"));
    // The spies must exist before start(), or an early signal would go uncounted.
    QSignalSpy business(start, &CreateNewThread::signalGetIOByTcp_Business);
    QSignalSpy builder(start, &CreateNewThread::signalGetSendProcess);
    QSignalSpy dispatcher(start, &CreateNewThread::signalGetRecvProcess);
    start->start();
    QVERIFY(business.wait(5000));
    IOByTcp *link = start->businessLink();
    QVERIFY(link);
    QCOMPARE(LoginTable::instance()->getIOByTcp_Business(), link);
    QCOMPARE(link->farmId(), -1);
    QCOMPARE(link->linkType(), FARM_LINK_BUSINESS);
    QVERIFY(link->thread() != start->thread() && link->thread() != QThread::currentThread());
    // One signal of each kind makes 2, in either order. Two of one kind would also make 2, so the
    // thread lists are checked for one entry each.
    QTRY_COMPARE_WITH_TIMEOUT(builder.size() + dispatcher.size(), 2, 20000);
    QCOMPARE(start->sendThreads().size(), 1);
    QCOMPARE(start->recvThreads().size(), 1);
    QVERIFY(start->workers().send && start->workers().recv && start->loginProcess());
    QCOMPARE(start->missingConnections(), 0);

    // The window's connect request reaches the link, its connection comes back to the window.
    emit window.signalConnectToServer_Business(QHostAddress(QHostAddress::LocalHost), server.serverPort(), -1, 0, FARM_LINK_BUSINESS);
    QTRY_COMPARE_WITH_TIMEOUT(window.connectedCount, 1, 20000);

    // Quitting stops every thread it started, the supervisor's included.
    QList<QPointer<QThread>> threads{start, start->businessThread()};
    // Guarded pointers, gathered before stopAll(), turn null if a thread is deleted, which the
    // check afterwards counts as stopped.
    for (QThread *t : start->sendThreads() + start->recvThreads())
        threads << t;
    QPointer<LoginProcess> process = start->loginProcess();
    start->stopAll();
    for (const QPointer<QThread> &t : threads)
        QVERIFY(!t || !t->isRunning());
    QVERIFY(!process);
    LoginTable::instance()->setIOByTcp_Business(nullptr);
}

QTEST_GUILESS_MAIN(tst_CreateNewThread)
#include "tst_CreateNewThread.moc"
