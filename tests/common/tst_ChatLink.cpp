// The one customer-service chat link: its prefix setting, the account check, and opening only while
// the chat program runs (a stand-in named through the program-name table's test seam).

#include "ChatLink.h"
#include "ClientSettings.h"
#include "TempEnv.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class tst_ChatLink : public QObject
{
    Q_OBJECT

private slots:
    void build_data();
    void build();
    void prefixSetting();
    void open_data();
    void open();
};

void tst_ChatLink::build_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("link");
    const QString web = QStringLiteral("https://chat.example.com/msgrd?v=3&uin=");
    // The account is appended to the prefix unchanged, so the prefix has to end where the number
    // belongs, here right after "uin=".
    QTest::newRow("digits") << web << "800123456" << web + QStringLiteral("800123456");
    QTest::newRow("http prefix") << "http://127.0.0.1:8080/chat?uin=" << "42" << "http://127.0.0.1:8080/chat?uin=42";
    // An empty link is the refusal. From here to the "sign" row the prefix is acceptable and the
    // account alone is at fault.
    QTest::newRow("empty account") << web << "" << "";
    QTest::newRow("letters") << web << "80012a" << "";
    // Joined as it is, this account would add a second query parameter to the link.
    QTest::newRow("query smuggled in") << web << "1&menu=evil" << "";
    QTest::newRow("spaces") << web << " 42" << "";
    // QChar::isDigit() accepts these characters, so a check built on it would fail this row; 0 to
    // 9 alone may pass.
    QTest::newRow("full-width digits") << web << QString::fromUtf8("４２") << "";
    QTest::newRow("sign") << web << "-42" << "";
    // From here on the account is valid and the prefix is refused: it needs http or https and a
    // host.
    QTest::newRow("other scheme") << "tencent://message/?uin=" << "42" << "";
    QTest::newRow("file scheme") << "file:///tmp/x?uin=" << "42" << "";
    // Nothing stands between the second and the third slash, so the scheme is right but the host
    // is empty.
    QTest::newRow("no host") << "http:///chat?uin=" << "42" << "";
    QTest::newRow("empty prefix") << "" << "42" << "";
}

void tst_ChatLink::build()
{
    QFETCH(QString, prefix);
    QFETCH(QString, account);
    QFETCH(QString, link);
    QCOMPARE(ChatLink::build(prefix, account), link);
}

void tst_ChatLink::prefixSetting()
{
    TempEnv env;
    // Nothing has been written yet, so this is the built-in prefix; build() with one argument
    // takes its prefix from the same place.
    QCOMPARE(ChatLink::prefix(), QStringLiteral("http://127.0.0.1:8080/chat?uin="));
    QCOMPARE(ChatLink::build(QStringLiteral("7")), QStringLiteral("http://127.0.0.1:8080/chat?uin=7"));
    // The spaces around the stored value must not reach the link, as the next comparison shows.
    QVERIFY(ClientSettings::write(QStringLiteral("ChatLinkPrefix"), QStringLiteral(" https://kf.example.net/c?u= ")));
    QCOMPARE(ChatLink::build(QStringLiteral("7")), QStringLiteral("https://kf.example.net/c?u=7"));
    // A stored prefix goes through the same scheme check as one passed in. A bad one gives no link
    // at all, with no return to the built-in prefix.
    QVERIFY(ClientSettings::write(QStringLiteral("ChatLinkPrefix"), QStringLiteral("tencent://message/?uin=")));
    QCOMPARE(ChatLink::build(QStringLiteral("7")), QString());
}

void tst_ChatLink::open_data()
{
    QTest::addColumn<bool>("chatRunning");
    QTest::addColumn<QString>("account");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("recorded");
    QTest::newRow("running") << true << "800123456" << int(ChatLink::Outcome::Opened)
                             << "http://127.0.0.1:8080/chat?uin=800123456\n";
    QTest::newRow("not running") << false << "800123456" << int(ChatLink::Outcome::NoChatProgram) << "";
    // The chat program runs here, so the account alone decides the outcome, and nothing may be
    // recorded.
    QTest::newRow("running, bad account") << true << "abc" << int(ChatLink::Outcome::NoLink) << "";
}

void tst_ChatLink::open()
{
    QFETCH(bool, chatRunning);
    QFETCH(QString, account);
    QFETCH(int, outcome);
    QFETCH(QString, recorded);
    TempEnv env;
    QTemporaryDir dir;
    // A name no other run uses, so the check sees only this test's stand-in.
    const QString standIn = QStringLiteral("QQ-chat-%1").arg(QCoreApplication::applicationPid());
    qputenv("KORVANE_TEST_PROGRAM_NAMES", QStringLiteral("QQ.exe=%1").arg(standIn).toUtf8());
    const QString recorder = dir.filePath(QStringLiteral("urls"));
    qputenv("KORVANE_URL_RECORDER", recorder.toUtf8());
    QProcess chat;
    if (chatRunning) {
        QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), dir.filePath(standIn)));
        chat.start(dir.filePath(standIn), {QStringLiteral("30")});
        QVERIFY(chat.waitForStarted(5000));
        // A started process need not show up in the lookup at once, so the check is polled.
        QTRY_VERIFY_WITH_TIMEOUT(ChatLink::chatProgramRunning(), 20000);
    } else {
        QVERIFY(!ChatLink::chatProgramRunning());
    }
    QCOMPARE(int(ChatLink::open(account)), outcome);
    QFile file(recorder);
    // With no link opened there is no recorder file, and the empty string matches the refused
    // rows.
    const QString got = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    if (chatRunning) {
        chat.kill();
        QVERIFY(chat.waitForFinished(5000));
    }
    // Cleared before the last comparison, because a failing QCOMPARE leaves the slot at once and
    // would skip these calls.
    qunsetenv("KORVANE_URL_RECORDER");
    qunsetenv("KORVANE_TEST_PROGRAM_NAMES");
    QCOMPARE(got, recorded);
}

QTEST_GUILESS_MAIN(tst_ChatLink)
#include "tst_ChatLink.moc"
