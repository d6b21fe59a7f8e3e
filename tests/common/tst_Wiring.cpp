/*
 * Checks the helper that joins signals to slots and keeps a record of joins held and joins
 * refused. Sender and Receiver are the two ends: a test wires them, emits a number and looks at
 * what the receiver counted, or hands over a bad pair and reads the recorded reason. The failure
 * list outlives a single test function, so init() empties it before each one. The last test moves
 * the receiver to another thread and polls for the value.
 */
#include "Wiring.h"

#include <QThread>
#include <QtTest>

// Nothing in this test registers it as a meta type, which a queued connection needs to store its
// argument. Registering it here would break the tests that expect that refusal.
struct Unregistered_c
{
    int value = 0;
};

class Sender : public QObject
{
    Q_OBJECT
signals:
    void signalNumber(int n);
    void signalOther(Unregistered_c v);
};

class Receiver : public QObject
{
    Q_OBJECT
public:
    int calls = 0;
    // Starts at a value no test sends, so a delivered number can be told from none.
    int last = -1;
public slots:
    void slotNumber(int n)
    {
        ++calls;
        last = n;
    }
    void slotOther(Unregistered_c v) { last = v.value; }
};

// A slot of the same name in a derived class (as an upload link has its own slotSendData): the
// join names the derived one, and that is the one that runs.
class DerivedReceiver : public Receiver
{
    Q_OBJECT
public:
    int derivedCalls = 0;
public slots:
    // Hides the base slot and does not override it, as that one is not virtual. Which of the two
    // runs is therefore settled by the member pointer given to wire().
    void slotNumber(int n)
    {
        ++derivedCalls;
        last = n;
    }
};

class tst_Wiring : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and each data row, so the failure counts below
    // start at 0.
    void init() { wiring::clearFailures(); }
    void joinHoldsAndDelivers();
    void secondWireAddsNoDuplicate();
    void failures_data();
    void failures();
    void tableCountsFailedRows();
    void derivedSlotIsTheOneReached();
    void queuedAcrossThreads();
};

void tst_Wiring::joinHoldsAndDelivers()
{
    Sender s;
    Receiver r;
    // Compared as a difference, so joins still counted from earlier tests do no harm.
    const int before = wiring::heldCount();
    QVERIFY(wire(&s, &Sender::signalNumber, &r, &Receiver::slotNumber, Qt::AutoConnection, "test: number"));
    QCOMPARE(wiring::heldCount(), before + 1);
    emit s.signalNumber(7);
    QCOMPARE(r.calls, 1);
    QCOMPARE(r.last, 7);
    QCOMPARE(wiring::failureCount(), 0);
}

void tst_Wiring::secondWireAddsNoDuplicate()
{
    Sender s;
    Receiver r;
    QVERIFY(wire(&s, &Sender::signalNumber, &r, &Receiver::slotNumber, Qt::AutoConnection, "test: first"));
    // Repeating a join succeeds but adds nothing: one emission must give calls == 1, where two
    // plain connects would give 2.
    QVERIFY(wire(&s, &Sender::signalNumber, &r, &Receiver::slotNumber, Qt::AutoConnection, "test: again"));
    emit s.signalNumber(1);
    QCOMPARE(r.calls, 1);
    QCOMPARE(wiring::failureCount(), 0);
}

void tst_Wiring::failures_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<QString>("why");
    QTest::newRow("no receiver") << 0 << QStringLiteral("sender or receiver missing");
    QTest::newRow("no sender") << 1 << QStringLiteral("sender or receiver missing");
    // Such a join would deadlock on the first emission: the sender waits for a slot that its own
    // waiting thread would have to run.
    QTest::newRow("blocking within one thread") << 2 << QStringLiteral("blocking connection within one thread");
    QTest::newRow("queued argument not registered") << 3 << QStringLiteral("argument type not registered: Unregistered_c");
}

void tst_Wiring::failures()
{
    QFETCH(int, which);
    QFETCH(QString, why);
    Sender s;
    Receiver r;
    // Starts true, so the check below passes only if wire() really returned false.
    bool ok = true;
    switch (which) {
    case 0:
        // The cast gives the null pointer a type, from which the template can still deduce the
        // receiver's class.
        ok = wire(&s, &Sender::signalNumber, static_cast<Receiver *>(nullptr), &Receiver::slotNumber, Qt::AutoConnection, "row");
        break;
    case 1:
        ok = wire(static_cast<Sender *>(nullptr), &Sender::signalNumber, &r, &Receiver::slotNumber, Qt::AutoConnection, "row");
        break;
    case 2:
        ok = wire(&s, &Sender::signalNumber, &r, &Receiver::slotNumber, Qt::BlockingQueuedConnection, "row");
        break;
    default:
        ok = wire(&s, &Sender::signalOther, &r, &Receiver::slotOther, Qt::QueuedConnection, "row");
        break;
    }
    QVERIFY(!ok);
    QCOMPARE(wiring::failureCount(), 1);
    // An entry is the label, a colon and the reason, for example "row: sender or receiver
    // missing".
    QCOMPARE(wiring::failures(), QStringList{QStringLiteral("row: ") + why});
}

void tst_Wiring::tableCountsFailedRows()
{
    Sender s;
    Receiver r;
    // Elements in braces are evaluated from left to right, so the failures are recorded in row
    // order: "table: two" is entry 0 and "table: three" entry 1, which makes 2.
    const int failed = wireTable({
        wire(&s, &Sender::signalNumber, &r, &Receiver::slotNumber, Qt::DirectConnection, "table: one"),
        wire(&s, &Sender::signalNumber, static_cast<Receiver *>(nullptr), &Receiver::slotNumber, Qt::DirectConnection, "table: two"),
        wire(&s, &Sender::signalOther, &r, &Receiver::slotOther, Qt::QueuedConnection, "table: three"),
    });
    QCOMPARE(failed, 2);
    QCOMPARE(wiring::failures().size(), 2);
    QVERIFY(wiring::failures().at(0).startsWith(QStringLiteral("table: two")));
}

void tst_Wiring::derivedSlotIsTheOneReached()
{
    Sender s;
    DerivedReceiver r;
    QVERIFY(wire(&s, &Sender::signalNumber, &r, &DerivedReceiver::slotNumber, Qt::AutoConnection, "test: derived"));
    emit s.signalNumber(3);
    QCOMPARE(r.derivedCalls, 1);
    QCOMPARE(r.calls, 0);
}

void tst_Wiring::queuedAcrossThreads()
{
    QThread thread;
    thread.setObjectName(QStringLiteral("wiring test"));
    Sender s;
    Receiver r;
    r.moveToThread(&thread);
    thread.start();
    QVERIFY(wire(&s, &Sender::signalNumber, &r, &Receiver::slotNumber, Qt::AutoConnection, "test: across"));
    // AutoConnection compares threads when the signal is emitted. The receiver lives on the other
    // thread, so the call is queued and its effect has to be waited for.
    emit s.signalNumber(9);
    QTRY_COMPARE_WITH_TIMEOUT(r.last, 9, 20000);
    // The thread has to be finished before the locals go, since destroying a running QThread ends
    // the program.
    thread.quit();
    QVERIFY(thread.wait(5000));
    QCOMPARE(wiring::failureCount(), 0);
}

QTEST_GUILESS_MAIN(tst_Wiring)
#include "tst_Wiring.moc"
