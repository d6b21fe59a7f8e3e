// Floods and large bodies on the business link against the whole client, its log going where the
// program's goes: a reply that comes after a flood is handled at once.

#include "DailyLog.h"
#include "FarmCluster.h"
#include "FarmSession.h"
#include "IOByTcp.h"
#include "LoginDlg.h"
#include "MainWindow.h"
#include "MyTcp.h"
#include "PackageHead.h"
#include "Protocol.h"
#include "StackRig.h"

#include <LargeBuffer.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

using namespace stackrig;

class tst_Floods : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void replyAfterAFloodIsHandledAtOnce();
    void largeBodiesGiveTheirMemoryBack();

private:
    QtMessageHandler m_previous = nullptr;
    QTemporaryDir m_logs;
};

void tst_Floods::initTestCase()
{
    LoginDlg::setBusinessRetryDelays(100, 200, 400);
    QVERIFY(m_logs.isValid());
    DailyLog::setDataFolder(m_logs.path());
    m_previous = qInstallMessageHandler(logMessageHandler);
}

void tst_Floods::cleanupTestCase()
{
    qInstallMessageHandler(m_previous);
}

namespace {

QByteArray balanceReply(int balance)
{
    return buildReplyPacket(0, 0, proto::user::kBalance.module, proto::user::kBalance.cmd, 0, 0,
                            "{\"balance\":" + QByteArray::number(balance) + ",\"fee_dj\":0}");
}

} // namespace

// The farm sends replies as fast as the client takes them for a while, then one marked reply: it
// is handled after the few that the client holds, the rest waiting in the farm's buffers.
void tst_Floods::replyAfterAFloodIsHandledAtOnce()
{
    constexpr int kFloodMs = 3000;
    // The farm writes on as the client reads, its own buffers small: what waits after the flood
    // waits in the client.
    constexpr int kUnsentBytes = 64 * 1024;
    LocalFarm rig;
    LoginDlg dlg;
    loginAsDemo(dlg);
    if (QTest::currentTestFailed())
        return;
    auto *balance = dlg.mainWindow()->findChild<QLabel *>(QStringLiteral("balanceLabel"));
    QVERIFY(balance);
    QVERIFY(!rig.farm.business().sessions().isEmpty());
    FarmSession *session = rig.farm.business().sessions().last();
    auto *socket = session->findChild<QTcpSocket *>();
    QVERIFY(socket);
    socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, kUnsentBytes);

    QByteArray batch;
    for (int i = 0; i < 200; ++i)
        batch += balanceReply(1);
    qint64 floodReplies = 0;
    QElapsedTimer flood;
    flood.start();
    while (flood.elapsed() < kFloodMs) {
        if (socket->bytesToWrite() < kUnsentBytes) {
            session->sendRaw(batch);
            floodReplies += 200;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    session->sendRaw(balanceReply(777));
    QTRY_COMPARE_WITH_TIMEOUT(balance->text(), QStringLiteral("777.00"), 30000);
    // Only the few replies ahead of it waited in the client, however fast this machine handles
    // them: the link counted the replies it handed on (none counted: no bound) and never held
    // more than its bound and what one read brings.
    const int peak = dlg.root()->businessLink()->myTcp()->peakHeldFrames();
    const int oneRead = 256 * 1024 / balanceReply(1).size() + 1;
    QVERIFY2(peak >= 1 && peak <= IOByTcp::kBusinessHeldFrames + oneRead,
             qPrintable(QStringLiteral("%1 replies in %2 ms, %3 held at once").arg(floodReplies).arg(kFloodMs).arg(peak)));
    shutDown(dlg);
}

// Large login replies and farm pushes go through the login window, the supervisor and the
// farm-link registry as any others: once they are handled, their memory goes back.
void tst_Floods::largeBodiesGiveTheirMemoryBack()
{
    LocalFarm rig;
    LoginDlg dlg;
    loginAsDemo(dlg);
    if (QTest::currentTestFailed())
        return;
    auto *balance = dlg.mainWindow()->findChild<QLabel *>(QStringLiteral("balanceLabel"));
    QVERIFY(balance);
    FarmSession *session = rig.farm.business().sessions().last();
    QByteArray rows;
    for (int i = 0; rows.size() < 10 * 1000 * 1000; ++i)
        rows += QByteArray(i ? "," : "") + R"({"n":)" + QByteArray::number(i) + R"(,"note":")" + QByteArray(1000, 'x') + "\"}";
    // Neither names a farm the client has: only their size matters here.
    const QByteArray login = buildReplyPacket(0, 0, proto::user::kLogin.module, proto::user::kLogin.cmd, 0, 0,
                                              "{\"extra\":[" + rows + "]}");
    const QByteArray push = buildReplyPacket(0, 0, proto::farmSystem::kDisable.module, proto::farmSystem::kDisable.cmd, 0, 0,
                                             "{\"farmID\":999,\"extra\":[" + rows + "]}");
    rows.clear();
    const auto handled = [&](int mark) {
        session->sendRaw(balanceReply(mark));
        QTRY_COMPARE_WITH_TIMEOUT(balance->text(), QString::number(mark) + QStringLiteral(".00"), 30000);
    };
    // One of each first: what a first large body leaves for good is not counted.
    session->sendRaw(login);
    session->sendRaw(push);
    handled(100);
    QTest::qWait(3000);
    platform::releaseFreeMemory();
    const qint64 before = platform::residentBytes();
    QVERIFY(before > 0);
    for (int i = 0; i < 5; ++i) {
        session->sendRaw(login);
        session->sendRaw(push);
        handled(101 + i);
    }
    QTRY_VERIFY2_WITH_TIMEOUT(platform::residentBytes() <= before + 32 * 1024 * 1024,
                              qPrintable(QStringLiteral("%1 MiB before, %2 MiB now").arg(before >> 20).arg(platform::residentBytes() >> 20)),
                              10000);
    shutDown(dlg);
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    tst_Floods tc;
    return QTest::qExec(&tc, stackrig::withoutWarningLimit(app.arguments()));
}
#include "tst_Floods.moc"
