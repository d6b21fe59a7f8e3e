// Every farm link logs in after a login, whichever of the client's threads starts late: each
// thread on the road from the login window to the file servers is held at its start in turn (as a
// loaded machine may start it late) until the rest of the road has gone as far as it can, then
// let go; the five links of the farm log in, each once. Twice in one process, as two logins of a
// run are, each against a local farm of its own.

#include "CreateNewThread.h"
#include "FarmCluster.h"
#include "FarmServer.h"
#include "LoginDlg.h"
#include "LoginTable.h"
#include "StackRig.h"
#include "WorkerThread.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QScopeGuard>
#include <QTimer>
#include <QWaitCondition>
#include <QtTest>

#include <memory>

using namespace stackrig;

namespace {

// Holds every worker thread of the given name (a name ending in '/' is a prefix) at the start of
// its run until opened. The hold has an upper bound of its own, so a failed test ends.
class StartGate
{
public:
    explicit StartGate(const QString &name)
        : m_state(std::make_shared<State>())
    {
        m_state->name = name;
        WorkerThreadBase::setStartHookForTests([state = m_state](const QString &thread) {
            const bool match = state->name.endsWith(QLatin1Char('/')) ? thread.startsWith(state->name) : thread == state->name;
            if (!match)
                return;
            QMutexLocker lock(&state->mutex);
            ++state->held;
            const QDeadlineTimer bound(120000);
            while (!state->open && state->opened.wait(&state->mutex, bound)) {
            }
        });
    }
    ~StartGate()
    {
        open();
        WorkerThreadBase::setStartHookForTests(nullptr);
    }
    void open()
    {
        QMutexLocker lock(&m_state->mutex);
        m_state->open = true;
        m_state->opened.wakeAll();
    }
    bool isOpen() const
    {
        QMutexLocker lock(&m_state->mutex);
        return m_state->open;
    }
    int held() const
    {
        QMutexLocker lock(&m_state->mutex);
        return m_state->held;
    }

private:
    struct State
    {
        QMutex mutex;
        QWaitCondition opened;
        QString name;
        bool open = false;
        int held = 0;
    };
    std::shared_ptr<State> m_state;
};

// What the rest of the road reaches while the thread is held.
enum Until {
    StoreUp,              // the database is up (the transport waits for it)
    SupervisorUp,         // the link supervisor is up (the builders wait for the business link)
    LinkWorkersUp,        // the builders and receivers of the file-server links are announced
    RestOfTheFarmLinked,  // online, the links of the other kinds logged in, the held kind's links made
};

// The farm's link kinds, as the held thread serves them.
enum Kind { NoKind, Upload, Download, WebDisk };

bool uploadsLoggedIn(LoginTable *links)
{
    const QList<int> indexes = links->getUploadLinkIndexes(kFarm);
    if (indexes.size() != 3)
        return false;
    for (int index : indexes) {
        if (!links->isLoggedIn_FileUpload(kFarm, index))
            return false;
    }
    return true;
}

bool linksMade(LoginTable *links, int kind)
{
    switch (kind) {
    case Upload: {
        const QList<int> indexes = links->getUploadLinkIndexes(kFarm);
        for (int index : indexes) {
            if (!links->getIOByTcp_FileUpload(kFarm, index))
                return false;
        }
        return indexes.size() == 3;
    }
    case Download: return links->getIOByTcp_FileDownload(kFarm);
    case WebDisk: return links->getIOByTcp_WebDisk(kFarm);
    default: return true;
    }
}

bool reached(LoginDlg &dlg, int until, int kind, bool heldIsLink)
{
    LoginTable *links = LoginTable::instance();
    switch (until) {
    case StoreUp: return dlg.tablesProcess();
    case SupervisorUp: return dlg.loginProcess();
    case LinkWorkersUp: {
        const TransportWorkers_c &w = dlg.root()->workers();
        return w.sendUpload && w.sendDownload && w.sendWebDisk && w.recvUpload && w.recvDownload && w.recvWebDisk;
    }
    default:
        break;
    }
    if (dlg.loginState() != LOGIN_STATE_ONLINE)
        return false;
    if (kind != Upload && !uploadsLoggedIn(links))
        return false;
    if (kind != Download && !links->isLoggedIn_FileDownload(kFarm))
        return false;
    if (kind != WebDisk && !links->isLoggedIn_WebDisk(kFarm))
        return false;
    // A held builder or receiver: its kind's links are there, and would have been told to it.
    return heldIsLink || linksMade(links, kind);
}

} // namespace

class tst_LinkLogins : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyLinkLogsInWhateverStartsLate_data();
    void everyLinkLogsInWhateverStartsLate();
};

void tst_LinkLogins::initTestCase()
{
    LoginDlg::setBusinessRetryDelays(100, 200, 400);
    LoginDlg::setClientVersion(QStringLiteral("4.5.3.17"));
    QCOMPARE(LoginDlg::workerKinds(), CreateNewThread::kAllKinds);
}

void tst_LinkLogins::everyLinkLogsInWhateverStartsLate_data()
{
    QTest::addColumn<QString>("thread");
    QTest::addColumn<int>("until");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("held");   // threads of that name held

    QTest::newRow("transport start-up") << QStringLiteral("transport start-up") << int(StoreUp) << int(NoKind) << 1;
    QTest::newRow("business link") << QStringLiteral("link -1/0/0") << int(SupervisorUp) << int(NoKind) << 1;
    QTest::newRow("business builder") << QStringLiteral("SendProcess") << int(LinkWorkersUp) << int(NoKind) << 1;
    QTest::newRow("business receiver") << QStringLiteral("RecvProcess") << int(LinkWorkersUp) << int(NoKind) << 1;
    QTest::newRow("upload builder") << QStringLiteral("SendProcess_FileUpload") << int(RestOfTheFarmLinked) << int(Upload) << 1;
    QTest::newRow("upload receiver") << QStringLiteral("RecvProcess_FileUpload") << int(RestOfTheFarmLinked) << int(Upload) << 1;
    QTest::newRow("download builder") << QStringLiteral("SendProcess_FileDownload") << int(RestOfTheFarmLinked) << int(Download) << 1;
    QTest::newRow("download receiver") << QStringLiteral("RecvProcess_FileDownload") << int(RestOfTheFarmLinked) << int(Download) << 1;
    QTest::newRow("web-disk builder") << QStringLiteral("SendProcess_WebDisk") << int(RestOfTheFarmLinked) << int(WebDisk) << 1;
    QTest::newRow("web-disk receiver") << QStringLiteral("RecvProcess_WebDisk") << int(RestOfTheFarmLinked) << int(WebDisk) << 1;
    QTest::newRow("upload links") << QStringLiteral("link 1/1/") << int(RestOfTheFarmLinked) << int(Upload) << 3;
    QTest::newRow("download link") << QStringLiteral("link 1/2/0") << int(RestOfTheFarmLinked) << int(Download) << 1;
    QTest::newRow("web-disk link") << QStringLiteral("link 1/3/0") << int(RestOfTheFarmLinked) << int(WebDisk) << 1;
}

void tst_LinkLogins::everyLinkLogsInWhateverStartsLate()
{
    QFETCH(QString, thread);
    QFETCH(int, until);
    QFETCH(int, kind);
    QFETCH(int, held);
    const bool heldIsLink = thread.startsWith(QLatin1String("link "));
    for (int login = 1; login <= 2; ++login) {
        StartGate gate(thread);
        LocalFarm rig;
        LoginDlg dlg;
        const auto shutdown = qScopeGuard([&] {
            gate.open();
            shutDown(dlg);
        });
        // The held thread is let go once the rest of the road has gone as far as it can.
        QTimer watch;
        watch.setInterval(5);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (!gate.isOpen() && reached(dlg, until, kind, heldIsLink))
                gate.open();
        });
        watch.start();

        QTRY_COMPARE_WITH_TIMEOUT(dlg.loginState(), int(LOGIN_STATE_CONNECTED), 60000);
        sendDemoLogin(dlg);
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY_WITH_TIMEOUT(gate.isOpen(), 60000);
        QTRY_COMPARE_WITH_TIMEOUT(gate.held(), held, 60000);
        waitAllLinksLoggedIn();
        if (QTest::currentTestFailed()) {
            qWarning("login %d: not every link logged in", login);
            return;
        }
        // Each link logged in once, with the code its farm handed out.
        const QStringList codes = rig.farm.world().data.value(QStringLiteral("login.codes")).toStringList();
        const struct
        {
            FarmServer *server;
            int count;
            int connectType;
        } servers[] = {{&rig.farm.upload(), 3, 1}, {&rig.farm.download(), 1, 2}, {&rig.farm.webDisk(), 1, 3}};
        for (const auto &s : servers) {
            const QList<ReceivedFrame> logins = s.server->framesFor(10, 1001);
            QCOMPARE(logins.size(), s.count);
            for (const ReceivedFrame &f : logins) {
                QCOMPARE(f.json().value(QStringLiteral("connectType")).toInt(), s.connectType);
                QVERIFY(codes.contains(f.json().value(QStringLiteral("code")).toString()));
            }
        }
    }
}

// The login window's style sheets name pictures the offscreen platform cannot load; without a
// limit on warnings the log of a failure stays complete.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    tst_LinkLogins tc;
    return QTest::qExec(&tc, stackrig::withoutWarningLimit(app.arguments()));
}
#include "tst_LinkLogins.moc"
