// The developer's relay (scripts/farm-relay.py) between a raw client and a fake farm of the test's
// own: frames cut whole whatever the reads, held answers kept in order, the batch save's answer cut
// to the saved row, repeats, and a dropped link followed by a new one. Every port is a free one the
// relay or the test took; every wait is bounded.
#include "FrameCutter.h"
#include "PackageHead.h"
#include "RawFrameClient.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

// Upper bound for one wait, in milliseconds. The waits return as soon as their condition holds, so
// a large value costs time only in a failing run.
constexpr int kWaitMs = 20000;

// The farm end: each connection the relay makes, with the requests cut from it.
class FakeFarm
{
public:
    // Links are held by pointer because the readyRead handler keeps a raw Link pointer: when the
    // vector grows, the pointers move but the Link objects stay where they are.
    struct Link
    {
        // Owned by the server as its child, not by the Link, so its state can still be asked after
        // the connection has ended.
        QTcpSocket *socket = nullptr;
        FrameCutter cutter{FrameCutter::kRequestHeaderSize, FrameCutter::kMaxRequestLength};
        // Whole frames with their headers, in order of arrival. Nothing clears the list, so the
        // sizes the tests wait for count from the start of the connection.
        QList<QByteArray> requests;
    };

    FakeFarm()
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection()) {
                auto link = std::make_unique<Link>();
                link->socket = s;
                Link *l = link.get();
                // A read may end inside a frame or hold several. The cutter keeps the unfinished
                // bytes in the Link between reads and calls back once for each frame it completes.
                QObject::connect(s, &QTcpSocket::readyRead, s, [l] {
                    l->cutter.feed(l->socket->readAll(), [l](const QByteArray &f) { l->requests.append(f); });
                });
                m_links.push_back(std::move(link));
            }
        });
    }
    // Port 0 lets the system pick a free port, so port() means something only after this has
    // succeeded.
    bool listen() { return m_server.listen(QHostAddress::LocalHost, 0); }
    quint16 port() const { return m_server.serverPort(); }
    int links() const { return int(m_links.size()); }
    Link &link(int i) { return *m_links.at(size_t(i)); }
    // Needs at least one connection, since back() on an empty vector is undefined. init() sees to
    // that by waiting for the first client's farm link.
    Link &last() { return *m_links.back(); }
    // Writes to the newest connection only. Once a second client has connected, the older link is
    // reached through link(0) instead.
    void write(const QByteArray &bytes)
    {
        last().socket->write(bytes);
        last().socket->flush();
    }

private:
    QTcpServer m_server;
    std::vector<std::unique_ptr<Link>> m_links;
};

// The number comes first here, while buildRequestPacket takes it last: reply(41, 247, 850) answers
// buildRequestPacket(247, 850, body, 41).
QByteArray reply(int sn, int module, int cmd, const QByteArray &body = QByteArray("{}"), qint64 value = 0, int state = 0)
{
    return buildReplyPacket(sn, 0, module, cmd, value, state, body);
}

RecvPackageHead_c headOf(const QByteArray &frame)
{
    RecvPackageHead_c h;
    h.fromByteArray(frame);
    return h;
}

// Keeps the order of arrival, so comparing the result with a list checks the order of the answers
// as well as which ones came.
QList<int> snsOf(const QList<QByteArray> &frames)
{
    QList<int> sns;
    for (const QByteArray &f : frames)
        sns << headOf(f).nSn;
    return sns;
}

// The name given here decides which row saved-only keeps. The request calls it batchName, while
// the rows of the answer carry it as name.
QByteArray batchSave(const QString &name)
{
    QJsonObject row{{QStringLiteral("batchId"), -1}, {QStringLiteral("batchName"), name},
                    {QStringLiteral("project_seq_id"), QStringLiteral("XM20240301")}, {QStringLiteral("type"), 0}};
    return QJsonDocument(QJsonObject{{QStringLiteral("rows"), QJsonArray{row}}}).toJson(QJsonDocument::Compact);
}

// Rows are numbered from 100 in the order given: B1 and B7 become ids 100 and 101. The detail and
// status fields are there to show that cutting the rows leaves the rest of the answer alone.
QByteArray batchRows(const QStringList &names)
{
    QJsonArray rows;
    for (int i = 0; i < names.size(); ++i)
        rows.append(QJsonObject{{QStringLiteral("id"), 100 + i}, {QStringLiteral("name"), names.at(i)}});
    return QJsonDocument(QJsonObject{{QStringLiteral("detail"), QStringLiteral("批次已保存")},
                                     {QStringLiteral("rows"), rows},
                                     {QStringLiteral("status"), QStringLiteral("00")}})
        .toJson(QJsonDocument::Compact);
}

// A body that is not JSON, or has no rows, gives an empty list and no error, because Qt's JSON
// conversions fall back to empty values.
QStringList rowNames(const QByteArray &frame)
{
    QStringList names;
    const QJsonObject body = QJsonDocument::fromJson(frame.mid(RecvPackageHead_c::kSize)).object();
    for (const QJsonValue &row : body.value(QStringLiteral("rows")).toArray())
        names << row.toObject().value(QStringLiteral("name")).toString();
    return names;
}

} // namespace

// Qt Test runs init() and cleanup() around each test function and each data row, so every case
// gets its own relay process, farm and first client. Holds, delays, saved answers and connection
// numbers therefore start afresh each time.
class tst_FarmRelay : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void framesWholeWhateverTheReads();
    void heldAnswersGoOnInOrder_data();
    void heldAnswersGoOnInOrder();
    void delayedAnswersKeepTheirOrder();
    void savedOnlyKeepsTheSavedRow_data();
    void savedOnlyKeepsTheSavedRow();
    void savedOnlyMatchesTheSaveBySn();
    void repeatSendsTheLastAnswerAgain();
    void dropEndsTheLinkAndANewOneWorks();

private:
    // The control line's answer (what `--ctl` printed) and its exit code.
    QString control(const QString &line, int *code = nullptr);
    // True once exactly one more farm link has appeared; from then on m_farmHolder->last() is this
    // client's other end.
    bool connectClient(RawFrameClient &client);

    QProcess m_relay;
    std::unique_ptr<FakeFarm> m_farmHolder;
    quint16 m_listen = 0;
    quint16 m_control = 0;
    std::unique_ptr<RawFrameClient> m_client;
};

// The order matters: the farm must listen before the relay starts, because its port goes on the
// relay's command line, and the client can connect only after the relay has printed its own port.
void tst_FarmRelay::init()
{
    m_farmHolder = std::make_unique<FakeFarm>();
    QVERIFY(m_farmHolder->listen());
    m_relay.setProgram(QStringLiteral(KORVANE_PYTHON));
    m_relay.setArguments({QStringLiteral(KORVANE_RELAY), QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"),
                          QStringLiteral("--farm"), QStringLiteral("127.0.0.1:%1").arg(m_farmHolder->port()),
                          QStringLiteral("--control"), QStringLiteral("127.0.0.1:0")});
    m_relay.start();
    QVERIFY2(m_relay.waitForStarted(kWaitMs), qPrintable(m_relay.errorString()));
    // It names the ports it took, one a line.
    QDeadlineTimer deadline(kWaitMs);
    m_listen = m_control = 0;
    while ((!m_listen || !m_control) && !deadline.hasExpired()) {
        // Lines already buffered are taken first, since waitForReadyRead waits for new data. It
        // returns false on a timeout or when the process ends, and the check after the loop then
        // fails with the relay's error output.
        if (!m_relay.canReadLine() && !m_relay.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
            break;
        while (m_relay.canReadLine()) {
            const QString line = QString::fromUtf8(m_relay.readLine()).trimmed();
            const quint16 port = quint16(line.section(QLatin1Char(':'), -1).toUInt());
            if (line.startsWith(QLatin1String("listen ")))
                m_listen = port;
            else if (line.startsWith(QLatin1String("control ")))
                m_control = port;
        }
    }
    QVERIFY2(m_listen && m_control, m_relay.readAllStandardError().constData());
    m_client = std::make_unique<RawFrameClient>();
    QVERIFY(connectClient(*m_client));
}

// Taken down from the client's end: the relay is stopped while the farm still exists, and the farm
// goes last.
void tst_FarmRelay::cleanup()
{
    m_client.reset();
    m_relay.terminate();
    if (!m_relay.waitForFinished(kWaitMs))
        m_relay.kill();
    // After a kill the process object must still see the end, because the next init() starts the
    // same QProcess again and a running one cannot be started.
    m_relay.waitForFinished(kWaitMs);
    m_farmHolder.reset();
}

bool tst_FarmRelay::connectClient(RawFrameClient &client)
{
    // Counted before connecting, so a farm link that arrives while connectTo is still at work is
    // not missed.
    const int before = m_farmHolder->links();
    if (!client.connectTo(m_listen))
        return false;
    // The relay makes its farm connection for each client connection.
    QDeadlineTimer deadline(kWaitMs);
    // The fake farm lives in this thread, so its newConnection signal needs the event loop that
    // qWait runs; a plain sleep would never see the link.
    while (m_farmHolder->links() == before && !deadline.hasExpired())
        QTest::qWait(5);
    return m_farmHolder->links() == before + 1;
}

// Runs the relay script a second time as a short-lived control client. Waiting for it blocks this
// thread without running its event loop, so the fake farm and the clients read nothing until it
// returns.
QString tst_FarmRelay::control(const QString &line, int *code)
{
    QProcess ctl;
    ctl.start(QStringLiteral(KORVANE_PYTHON),
              {QStringLiteral(KORVANE_RELAY), QStringLiteral("--ctl"), QString::number(m_control), line});
    if (!ctl.waitForFinished(kWaitMs)) {
        ctl.kill();
        ctl.waitForFinished(kWaitMs);
    }
    if (code)
        *code = ctl.exitStatus() == QProcess::NormalExit ? ctl.exitCode() : -1;
    return QString::fromUtf8(ctl.readAllStandardOutput());
}

void tst_FarmRelay::framesWholeWhateverTheReads()
{
    FakeFarm &farm = *m_farmHolder;
    // A request whose header comes in two reads: nothing goes on until it is whole.
    const QByteArray login = buildRequestPacket(255, 1, QByteArray("{\"userName\":\"op\"}"), 101);
    m_client->send(login.left(10));
    // Polling the status proves that the relay has read the first ten bytes by themselves. Without
    // this wait both parts could arrive in one read and the split would go untested.
    QTRY_VERIFY_WITH_TIMEOUT(control(QStringLiteral("status")).contains(QLatin1String("client>farm: 10 bytes of a frame not yet whole")), kWaitMs);
    QVERIFY(farm.last().requests.isEmpty());
    m_client->send(login.mid(10));
    QTRY_COMPARE_WITH_TIMEOUT(farm.last().requests.size(), 1, kWaitMs);
    QCOMPARE(farm.last().requests.at(0), login);
    // Two in one write: two frames, unchanged.
    const QByteArray heartbeat = buildRequestPacket(255, 0, QByteArray(), 102);
    const QByteArray list = buildRequestPacket(247, 860, QByteArray("{\"page\":1}"), 103);
    m_client->send(heartbeat + list);
    QTRY_COMPARE_WITH_TIMEOUT(farm.last().requests.size(), 3, kWaitMs);
    QCOMPARE(farm.last().requests.mid(1), (QList<QByteArray>{heartbeat, list}));

    // The same towards the client, with bytes outside any frame passed on before the last one.
    const QByteArray answer = reply(101, 255, 1, QByteArray("{\"status\":\"00\",\"nickname\":\"操作员\"}"), 42, 0);
    // Twenty bytes end inside the 36-byte answer header, so the relay cannot yet have the whole
    // frame.
    farm.write(answer.left(20));
    QTRY_VERIFY_WITH_TIMEOUT(control(QStringLiteral("status")).contains(QLatin1String("farm>client: 20 bytes of a frame not yet whole")), kWaitMs);
    QVERIFY(m_client->frames().isEmpty());
    farm.write(answer.mid(20));
    const QByteArray beat = reply(102, 255, 0, QByteArray());
    const QByteArray projects = reply(103, 247, 860, QByteArray("{\"rows\":[]}"));
    // The stray bytes sit between two frames: the relay has to find the next frame's start behind
    // them and still deliver it unchanged.
    farm.write(beat + projects + QByteArray("junk") + reply(0, 1, 100));
    const QList<QByteArray> got = m_client->waitForFrames(4, kWaitMs);
    QCOMPARE(got, (QList<QByteArray>{answer, beat, projects, reply(0, 1, 100)}));

    // One log line per frame, with its command, number and body.
    const QString log = QString::fromUtf8(m_relay.readAllStandardError());
    QCOMPARE(log.count(QStringLiteral(" client>farm ")), 3);
    QCOMPARE(log.count(QStringLiteral(" farm>client ")), 5);   // four frames and the stray bytes
    QVERIFY2(log.contains(QStringLiteral("client>farm 247/860 sn=103 body=10")), qPrintable(log));
    // The body is counted in bytes, not characters: the three-character nickname takes nine bytes
    // in UTF-8. Hence the size is taken from the frame, less its 36-byte header.
    QVERIFY2(log.contains(QStringLiteral("farm>client 255/1 sn=101 state=0 body=%1").arg(answer.size() - 36)), qPrintable(log));
    QVERIFY2(log.contains(QStringLiteral("4 bytes outside any frame")), qPrintable(log));
}

void tst_FarmRelay::heldAnswersGoOnInOrder_data()
{
    // Only 247/850 is held in the test, so both forms of release must give the same result.
    QTest::addColumn<QString>("release");
    QTest::newRow("by command") << QStringLiteral("release 247/850");
    QTest::newRow("all") << QStringLiteral("release all");
}

void tst_FarmRelay::heldAnswersGoOnInOrder()
{
    QFETCH(QString, release);
    int code = -1;
    QVERIFY(control(QStringLiteral("hold 247/850"), &code).startsWith(QLatin1String("ok")));
    QCOMPARE(code, 0);
    // Two held answers among others: the others go on; the last one shows the held ones were read.
    m_farmHolder->write(reply(1, 247, 850) + reply(2, 247, 851) + reply(3, 247, 850));
    m_farmHolder->write(reply(4, 1, 0));
    // waitForFrames returns everything received so far, not just the new frames, so the expected
    // lists below grow from {2, 4} to {2, 4, 1, 3, 5}.
    QCOMPARE(snsOf(m_client->waitForFrames(2, kWaitMs)), (QList<int>{2, 4}));
    const QString status = control(QStringLiteral("status"));
    // The line break in the text checks that both held answers are listed next to each other, in
    // the order they came.
    QVERIFY2(status.contains(QLatin1String("held 247/850 sn=1\n  held 247/850 sn=3")), qPrintable(status));

    QVERIFY(control(release).startsWith(QLatin1String("ok")));
    QCOMPARE(snsOf(m_client->waitForFrames(4, kWaitMs)), (QList<int>{2, 4, 1, 3}));
    // The hold is over: the next answer of the command goes straight on.
    m_farmHolder->write(reply(5, 247, 850));
    QCOMPARE(snsOf(m_client->waitForFrames(5, kWaitMs)), (QList<int>{2, 4, 1, 3, 5}));
}

void tst_FarmRelay::delayedAnswersKeepTheirOrder()
{
    // Long enough that none of them goes by itself while the test runs: only the new value lets them go.
    QVERIFY(control(QStringLiteral("delay 247/851 600000")).startsWith(QLatin1String("ok")));
    // Number 3 belongs to another command and must overtake the two delayed ones; its arrival also
    // shows that the relay has read them.
    m_farmHolder->write(reply(1, 247, 851) + reply(2, 247, 851) + reply(3, 1, 0));
    QCOMPARE(snsOf(m_client->waitForFrames(1, kWaitMs)), (QList<int>{3}));
    const QString status = control(QStringLiteral("status"));
    QVERIFY2(status.contains(QLatin1String("delayed 247/851: 2 waiting")), qPrintable(status));
    // The delay ends: the waiting ones go, and the command's next answer after them.
    QVERIFY(control(QStringLiteral("delay 247/851 0")).startsWith(QLatin1String("ok")));
    m_farmHolder->write(reply(4, 247, 851));
    QCOMPARE(snsOf(m_client->waitForFrames(4, kWaitMs)), (QList<int>{3, 1, 2, 4}));
}

void tst_FarmRelay::savedOnlyKeepsTheSavedRow_data()
{
    QTest::addColumn<bool>("savedOnly");
    QTest::addColumn<QString>("saved");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("expected");   // empty: the answer goes on unchanged
    const QStringList three{QStringLiteral("批次一"), QStringLiteral("B7"), QStringLiteral("B9")};
    QTest::newRow("the saved row among others") << true << QStringLiteral("B7") << batchRows(three) << QStringList{QStringLiteral("B7")};
    QTest::newRow("a Chinese name") << true << QStringLiteral("批次一") << batchRows(three) << QStringList{QStringLiteral("批次一")};
    // B5 is in none of the rows, so the last of the three, B9, is kept.
    QTest::newRow("no row of its name: the last") << true << QStringLiteral("B5") << batchRows(three) << QStringList{QStringLiteral("B9")};
    QTest::newRow("off") << false << QStringLiteral("B7") << batchRows(three) << QStringList();
    QTest::newRow("one row") << true << QStringLiteral("B7") << batchRows({QStringLiteral("B7")}) << QStringList();
    QTest::newRow("no JSON") << true << QStringLiteral("B7") << QByteArray("{\"status\":\"00\",\"rows\":[{\"id\":") << QStringList();
}

void tst_FarmRelay::savedOnlyKeepsTheSavedRow()
{
    QFETCH(bool, savedOnly);
    QFETCH(QString, saved);
    QFETCH(QByteArray, body);
    QFETCH(QStringList, expected);
    QVERIFY(control(savedOnly ? QStringLiteral("saved-only on") : QStringLiteral("saved-only off")).startsWith(QLatin1String("ok")));
    m_client->send(buildRequestPacket(247, 850, batchSave(saved), 41));
    // The relay takes the saved name from the request, so the answer may go only after the save
    // has passed through it; its arrival at the farm shows that.
    QTRY_COMPARE_WITH_TIMEOUT(m_farmHolder->last().requests.size(), 1, kWaitMs);
    const QByteArray answer = reply(41, 247, 850, body, 77, 0);
    m_farmHolder->write(answer);
    const QList<QByteArray> got = m_client->waitForFrames(1, kWaitMs);
    QCOMPARE(got.size(), 1);
    if (expected.isEmpty()) {
        QCOMPARE(got.at(0), answer);
        return;
    }
    // Only the rows changed; the header's length follows the shorter body, the rest is the farm's.
    const RecvPackageHead_c head = headOf(got.at(0));
    // The length leaves out the first 8 bytes of the frame: an answer without a body is 36 bytes
    // long and has length 28.
    QCOMPARE(head.nLength, got.at(0).size() - 8);
    QVERIFY(got.at(0).size() < answer.size());
    // Bytes 8 to 35 are the header behind those first 8 bytes, so the number, the command, the
    // value 77 and the state must all be as the farm sent them.
    QCOMPARE(got.at(0).mid(8, 28), answer.mid(8, 28));
    QCOMPARE(rowNames(got.at(0)), expected);
    QJsonObject rest = QJsonDocument::fromJson(got.at(0).mid(36)).object();
    QJsonObject farmRest = QJsonDocument::fromJson(body).object();
    rest.remove(QStringLiteral("rows"));
    farmRest.remove(QStringLiteral("rows"));
    // Compared as objects, so a different key order or spacing after the body was written anew
    // does not matter.
    QCOMPARE(rest, farmRest);
}

void tst_FarmRelay::savedOnlyMatchesTheSaveBySn()
{
    QVERIFY(control(QStringLiteral("saved-only on")).startsWith(QLatin1String("ok")));
    // Two saves on their way; their answers come the other way round.
    m_client->send(buildRequestPacket(247, 850, batchSave(QStringLiteral("B7")), 41)
                   + buildRequestPacket(247, 850, batchSave(QStringLiteral("B9")), 42));
    QTRY_COMPARE_WITH_TIMEOUT(m_farmHolder->last().requests.size(), 2, kWaitMs);
    // B11 comes last on purpose: if a save were not matched, the fallback to the last row would
    // give B11 and the test would fail.
    const QByteArray rows = batchRows({QStringLiteral("B1"), QStringLiteral("B7"), QStringLiteral("B9"), QStringLiteral("B11")});
    // Number 42 is answered first. Pairing answers with saves by order would give it B7 instead of
    // B9.
    m_farmHolder->write(reply(42, 247, 850, rows) + reply(41, 247, 850, rows));
    const QList<QByteArray> got = m_client->waitForFrames(2, kWaitMs);
    QCOMPARE(snsOf(got), (QList<int>{42, 41}));
    QCOMPARE(rowNames(got.at(0)), QStringList{QStringLiteral("B9")});
    QCOMPARE(rowNames(got.at(1)), QStringList{QStringLiteral("B7")});
}

void tst_FarmRelay::repeatSendsTheLastAnswerAgain()
{
    int code = 0;
    // No answer of this command has passed yet, so there is nothing to repeat.
    QVERIFY(control(QStringLiteral("repeat 247/851 1"), &code).startsWith(QLatin1String("error")));
    QVERIFY(code != 0);
    const QByteArray first = reply(6, 247, 851, QByteArray("{\"rows\":[1]}"));
    const QByteArray last = reply(8, 247, 851, QByteArray("{\"rows\":[1,2]}"));
    // An earlier answer of the same command and one of another command surround the choice: the
    // repeat must be number 8, neither 6 nor 7.
    m_farmHolder->write(first + reply(7, 1, 0) + last);
    QCOMPARE(m_client->waitForFrames(3, kWaitMs).size(), 3);
    QVERIFY(control(QStringLiteral("repeat 247/851 2"), &code).startsWith(QLatin1String("ok")));
    QCOMPARE(code, 0);
    QVERIFY(control(QStringLiteral("repeat 247/851 1 20")).startsWith(QLatin1String("ok")));
    const QList<QByteArray> got = m_client->waitForFrames(6, kWaitMs);
    // Three original answers, then two repeats from the first call and one from the second, make
    // six; all three repeats equal the last answer byte for byte, number included.
    QCOMPARE(got.mid(3), (QList<QByteArray>{last, last, last}));
    // A line it cannot read is refused, with a code for the shell.
    QVERIFY(control(QStringLiteral("repeat 247/851 twice"), &code).startsWith(QLatin1String("error")));
    QVERIFY(code != 0);
    QVERIFY(control(QStringLiteral("hold"), &code).startsWith(QLatin1String("error")));
    QVERIFY(code != 0);
}

void tst_FarmRelay::dropEndsTheLinkAndANewOneWorks()
{
    QVERIFY(control(QStringLiteral("hold 247/850")).startsWith(QLatin1String("ok")));
    m_farmHolder->write(reply(1, 247, 850));
    // The drop must come after the relay has read the answer, or there would be no held answer for
    // it to discard.
    QTRY_VERIFY_WITH_TIMEOUT(control(QStringLiteral("status")).contains(QLatin1String("held 247/850 sn=1")), kWaitMs);
    QVERIFY(control(QStringLiteral("drop")).startsWith(QLatin1String("ok: dropped connection #1")));
    QTRY_COMPARE_WITH_TIMEOUT(m_client->socket().state(), QAbstractSocket::UnconnectedState, kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(m_farmHolder->link(0).socket->state(), QAbstractSocket::UnconnectedState, kWaitMs);

    // The client comes back: a new farm connection, and frames flow both ways on it.
    RawFrameClient again;
    // The count of farm links goes from one to two, so last() and write() now mean the new
    // connection.
    QVERIFY(connectClient(again));
    const QByteArray login = buildRequestPacket(255, 1, QByteArray("{}"), 9);
    again.send(login);
    QTRY_COMPARE_WITH_TIMEOUT(m_farmHolder->last().requests, QList<QByteArray>{login}, kWaitMs);
    // What was held for the old connection ended with it: nothing of it reaches the new one.
    QVERIFY(control(QStringLiteral("release all")).contains(QLatin1String("0 held answers sent")));
    m_farmHolder->write(reply(9, 255, 1));
    // Exactly one frame may arrive: a held answer left over from the old connection would come as
    // an extra frame and fail the comparison.
    QCOMPARE(again.waitForFrames(1, kWaitMs), QList<QByteArray>{reply(9, 255, 1)});
    const QString status = control(QStringLiteral("status"));
    QVERIFY2(status.contains(QLatin1String("connection #2")) && !status.contains(QLatin1String("connection #1")), qPrintable(status));
}

// Runs the tests under a QCoreApplication, which gives sockets and processes their event loop
// without a display. The moc file is included below because the Q_OBJECT class is declared in this
// source file.
QTEST_GUILESS_MAIN(tst_FarmRelay)
#include "tst_FarmRelay.moc"
