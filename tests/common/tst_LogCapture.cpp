// The tests' log capture: a thread that logs while captures come and go never reaches one that
// has gone.

#include "CommonFunc.h"
#include "LogCapture.h"

#include <QDeadlineTimer>
#include <QScopeGuard>
#include <QtTest>

#include <atomic>
#include <memory>
#include <optional>
#include <thread>

namespace {

// What the logging thread's captures pass on ends here, counted, instead of in the test's output.
std::atomic_int g_passedOn{0};
void countPassedOn(QtMsgType, const QMessageLogContext &, const QString &)
{
    g_passedOn.fetch_add(1, std::memory_order_relaxed);
}

// What reaches the handler before the captures, on the test's own thread.
QStringList g_before;
void keepBefore(QtMsgType, const QMessageLogContext &, const QString &text)
{
    g_before << text;
}

// One debug line, one warning and one line of the client's.
void logThree()
{
    qDebug("plain");
    qWarning("warned");
    CommonFunc::outputLog_Info(QStringLiteral("told"));
}

} // namespace

Q_DECLARE_METATYPE(LogCapture::PassOn)

class tst_LogCapture : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void keptAndPassedOn_data();
    void keptAndPassedOn();
    void capturesNestAndGoInAnyOrder();
    void longMessagesGoOnCut_data();
    void longMessagesGoOnCut();
    void aThreadLogsWhileCapturesComeAndGo_data();
    void aThreadLogsWhileCapturesComeAndGo();

private:
    QtMessageHandler m_previous = nullptr;
};

void tst_LogCapture::init()
{
    g_before.clear();
    m_previous = qInstallMessageHandler(keepBefore);
}

void tst_LogCapture::cleanup()
{
    qInstallMessageHandler(m_previous);
}

void tst_LogCapture::keptAndPassedOn_data()
{
    QTest::addColumn<LogCapture::PassOn>("passOn");
    QTest::addColumn<bool>("markedOnly");
    QTest::addColumn<QStringList>("kept");
    QTest::addColumn<QStringList>("passed");
    const QString told = QLatin1Char('"') + CommonFunc::logMarker() + QStringLiteral("told\"");
    const QStringList all{QStringLiteral("plain"), QStringLiteral("warned"), told};
    QTest::newRow("all kept, warnings go on") << LogCapture::PassOn::NonDebug << false << all << QStringList{QStringLiteral("warned")};
    QTest::newRow("all kept, nothing goes on") << LogCapture::PassOn::None << false << all << QStringList();
    QTest::newRow("all kept, all go on") << LogCapture::PassOn::All << false << all << all;
    QTest::newRow("the client's lines kept, the rest go on")
        << LogCapture::PassOn::NotKept << true << QStringList{QStringLiteral("told")}
        << QStringList{QStringLiteral("plain"), QStringLiteral("warned")};
}

// A capture keeps what its take gives and passes on what it says; once it has gone, messages go
// to the handler before it again.
void tst_LogCapture::keptAndPassedOn()
{
    QFETCH(LogCapture::PassOn, passOn);
    QFETCH(bool, markedOnly);
    QFETCH(QStringList, kept);
    QFETCH(QStringList, passed);
    {
        LogCapture capture(passOn, markedOnly ? LogCapture::marked(CommonFunc::logMarker()) : LogCapture::Take());
        logThree();
        QCOMPARE(capture.lines(), kept);
        QCOMPARE(g_before, passed);
        QVERIFY(capture.anyContains(QStringLiteral("told")));
        QCOMPARE(capture.linesWith(QStringLiteral("war")), kept.filter(QStringLiteral("war")));
        capture.clear();
        QVERIFY(capture.lines().isEmpty());
    }
    g_before.clear();
    qWarning("after");
    QCOMPARE(g_before, QStringList{QStringLiteral("after")});
}

// A message reaches the newest capture first and goes on to the older ones as each says; a
// capture may go before one made after it, and the handler before them comes back with the last.
void tst_LogCapture::capturesNestAndGoInAnyOrder()
{
    auto outer = std::make_unique<LogCapture>(LogCapture::PassOn::All);
    auto middle = std::make_unique<LogCapture>(LogCapture::PassOn::NonDebug);
    {
        LogCapture inner(LogCapture::PassOn::None);
        logThree();
        QCOMPARE(inner.lines().size(), 3);
        QVERIFY(middle->lines().isEmpty());
        QVERIFY(g_before.isEmpty());
    }
    logThree();
    QCOMPARE(middle->lines().size(), 3);
    QCOMPARE(outer->lines(), QStringList{QStringLiteral("warned")});
    QCOMPARE(g_before, QStringList{QStringLiteral("warned")});

    outer.reset();
    g_before.clear();
    qWarning("again");
    QCOMPARE(middle->lines().last(), QStringLiteral("again"));
    QCOMPARE(g_before, QStringList{QStringLiteral("again")});
    middle.reset();
    QVERIFY(qInstallMessageHandler(keepBefore) == &keepBefore);
}

void tst_LogCapture::longMessagesGoOnCut_data()
{
    QTest::addColumn<int>("cutAt");
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("cut");
    QTest::newRow("shorter") << 8 << 7 << false;
    QTest::newRow("as long") << 8 << 8 << false;
    QTest::newRow("one longer") << 8 << 9 << true;
    QTest::newRow("a large job's line") << 4096 << 200000 << true;
    QTest::newRow("no cut") << 0 << 200000 << false;
}

// A capture that cuts keeps a long message whole and hands it on cut, with its length, to the
// captures made before it and to the handler before them all.
void tst_LogCapture::longMessagesGoOnCut()
{
    QFETCH(int, cutAt);
    QFETCH(int, length);
    QFETCH(bool, cut);
    QString message;
    for (int i = 0; i < length; ++i)
        message += i % 2 ? QChar(0x9879) : QLatin1Char('x');   // characters, not bytes, are counted
    const QString passed = cut ? message.left(cutAt) + QStringLiteral("… (%1 characters)").arg(length) : message;
    LogCapture older(LogCapture::PassOn::All);
    {
        LogCapture cutting(LogCapture::PassOn::All, {}, cutAt);
        qWarning("%s", qUtf8Printable(message));
        QCOMPARE(cutting.lines(), QStringList{message});
    }
    QCOMPARE(older.lines(), QStringList{passed});
    QCOMPARE(g_before, QStringList{passed});
    // Gone, it cuts nothing.
    older.clear();
    g_before.clear();
    qWarning("%s", qUtf8Printable(message));
    QCOMPARE(older.lines(), QStringList{message});
    QCOMPARE(g_before, QStringList{message});
}

void tst_LogCapture::aThreadLogsWhileCapturesComeAndGo_data()
{
    QTest::addColumn<bool>("nested");
    QTest::newRow("alone") << false;
    QTest::newRow("inside a capture that stays") << true;
}

// A thread logs without pause, debug and warning lines and the client's own, while captures are
// made and dropped one after another: each catches a line of it, its warnings go on, and no
// capture is touched after it went (the sanitizer build sees any such touch).
void tst_LogCapture::aThreadLogsWhileCapturesComeAndGo()
{
    QFETCH(bool, nested);
    constexpr int kRounds = 3000;
    qInstallMessageHandler(countPassedOn);
    g_passedOn.store(0);
    std::optional<LogCapture> outer;
    if (nested)
        outer.emplace();
    std::atomic_bool stop{false};
    std::thread writer([&stop] {
        for (int i = 0; !stop.load(std::memory_order_relaxed); ++i) {
            switch (i % 3) {
            case 0:
                qDebug("plain line %d", i);
                break;
            case 1:
                qWarning("warning %d", i);
                break;
            default:
                CommonFunc::outputLog_Info(QStringLiteral("client line %1").arg(i));
                break;
            }
        }
    });
    const auto joined = qScopeGuard([&] {
        stop.store(true);
        writer.join();
    });

    for (int round = 0; round < kRounds; ++round) {
        auto capture = std::make_unique<LogCapture>();
        const QDeadlineTimer bound(20000);
        while (capture->lines().isEmpty() && !bound.hasExpired())
            std::this_thread::yield();
        QVERIFY2(!capture->lines().isEmpty(), qPrintable(QStringLiteral("round %1 caught nothing").arg(round)));
    }
    if (outer)
        QVERIFY(outer->anyContains(QStringLiteral("warning")));
    QVERIFY(g_passedOn.load() > 0);
}

QTEST_GUILESS_MAIN(tst_LogCapture)
#include "tst_LogCapture.moc"
