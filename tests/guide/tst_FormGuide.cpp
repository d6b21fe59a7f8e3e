// The first-start guide: its form, its fifteen slots, languages and editions, and the finish with
// and without a listening client.

#include "ClientWaker.h"
#include "FormGuide.h"
#include "GuideSettings.h"
#include "QtRegistry.h"
#include "TempEnv.h"

#include <QApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMetaMethod>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QToolButton>
#include <QTranslator>
#include <QUuid>
#include <QtTest>

#include <memory>

namespace {

// Answers every wake-up call later, as scripted; counts the calls.
class ScriptedWaker : public ClientWaker
{
public:
    bool answer = false;
    int calls = 0;
    int pendingMs = 0;
    void wake(int, std::function<void(bool)> done) override
    {
        // Counted when the call is made, not when it is answered, so a test can check it straight
        // after a click.
        ++calls;
        // The answer is fixed at the time of the call; changing the field later affects only later
        // calls.
        const bool a = answer;
        // Even with 0 ms the answer waits for the event loop, so done() never runs inside wake().
        QTimer::singleShot(pendingMs, [done, a] { done(a); });
    }
};

// Builds the form with its ways out replaced: the wake-up call goes to a scripted waker and the
// exit code lands in a list instead of ending the program. Settings must be written before a Guide
// is made.
struct Guide
{
    std::shared_ptr<ScriptedWaker> waker = std::make_shared<ScriptedWaker>();
    // Declared before the form, so it is destroyed after it and the exit callback has a list to
    // write to for as long as the form lives.
    QList<int> exits;
    std::unique_ptr<FormGuide> form;

    explicit Guide(std::shared_ptr<ClientWaker> realWaker = {}, int timeoutMs = 3000)
    {
        FormGuide::Options o;
        // With a waker passed in, the scripted one is not used and its call count stays 0.
        o.waker = realWaker ? realWaker : std::shared_ptr<ClientWaker>(waker);
        o.wakeTimeoutMs = timeoutMs;
        // Captures this, so a Guide has to stay where it was built.
        o.exit = [this](int code) { exits << code; };
        form = std::make_unique<FormGuide>(o);
    }
    template <typename T> T *child(const QString &name) { return form->findChild<T *>(name); }
    int page() { return child<QStackedWidget>(QStringLiteral("stackedWidget"))->currentIndex(); }
    void click(const QString &name) { child<QAbstractButton>(name)->click(); }
};

void setSetting(const char *name, const QString &value)
{
    platform::regWriteString(platform::RegHive::CurrentUser, GuideSettings::settingsKey(), QString::fromLatin1(name), value);
}

// Reads the value twice: once raw for its registry type, if the caller wants it, and once as text.
// The tests expect an empty string while the guide hasn't finished.
QString isFirstStart(quint32 *type = nullptr)
{
    quint32 t = 0;
    QByteArray data;
    platform::regReadValue(platform::RegHive::CurrentUser, GuideSettings::settingsKey(), QStringLiteral("IsFirstStart"),
                           &t, &data);
    if (type)
        *type = t;
    return platform::regReadString(platform::RegHive::CurrentUser, GuideSettings::settingsKey(),
                                   QStringLiteral("IsFirstStart"));
}

// Does nothing unless the variable names a folder, so ordinary runs write no pictures.
void screenshot(QWidget *w, const QString &name)
{
    const QString dir = QString::fromLocal8Bit(qgetenv("KORVANE_SCREENSHOTS"));
    if (!dir.isEmpty())
        w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace

// Each test makes a Guide, works its buttons by object name and looks at three things: the page
// shown, the wake-up calls and the first-start setting. Start and the close buttons run the same
// finish, which writes the setting, then calls the client, then waits for the answer. What follows
// a failed call differs: after Start the form stays open, after a close the program ends.
class tst_FormGuide : public QObject
{
    Q_OBJECT

private slots:
    // A new environment for each row: some rows write the first-start setting and others expect to
    // find it unset.
    void init() { m_env = std::make_unique<TempEnv>(); }
    void cleanup() { m_env.reset(); }

    void form_data();
    void form();
    void buttonSlots_data();
    void buttonSlots();
    void slotOrder();
    void languages_data();
    void languages();
    void editions_data();
    void editions();
    void finishWithListener();
    void finishWithoutListener();
    void closeRunsTheFinish_data();
    void closeRunsTheFinish();
    void screenshots();

private:
    std::unique_ptr<TempEnv> m_env;
};

void tst_FormGuide::form_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("hand");
    QTest::newRow("next1") << "m_pushButtonNext1" << QRect(410, 520, 84, 36) << QStringLiteral("下一步") << true;
    QTest::newRow("next2") << "m_pushButtonNext2" << QRect(410, 520, 84, 36) << QStringLiteral("下一步") << true;
    QTest::newRow("start") << "m_pushButtonStart" << QRect(410, 520, 84, 36) << QStringLiteral("开始使用") << true;
    // The three pages have a close button each at the same spot, without text and without the hand
    // cursor.
    for (int i = 1; i <= 3; ++i)
        QTest::newRow(qPrintable(QStringLiteral("close%1").arg(i)))
            << QStringLiteral("m_pushButtonClose%1").arg(i) << QRect(860, 20, 21, 21) << QString() << false;
    const QString texts[] = {QStringLiteral("提交任务"), QStringLiteral("查看进度"), QStringLiteral("下载结果")};
    // Three buttons on each of three pages. Number 5 has (5 - 1) % 3 = 1: x is 260 + 130 = 390 and
    // the text is the second one.
    for (int i = 1; i <= 9; ++i)
        QTest::newRow(qPrintable(QStringLiteral("tool%1").arg(i)))
            << QStringLiteral("m_toolButton%1").arg(i) << QRect(260 + 130 * ((i - 1) % 3), 440, 121, 51)
            << texts[(i - 1) % 3] << true;
}

void tst_FormGuide::form()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    QFETCH(bool, hand);
    Guide g;
    QCOMPARE(g.form->objectName(), QStringLiteral("FormGuide"));
    QCOMPARE(g.form->minimumSize(), QSize(900, 630));
    QCOMPARE(g.form->maximumSize(), QSize(900, 630));
    QCOMPARE(g.form->windowFlags() & Qt::FramelessWindowHint, Qt::FramelessWindowHint);
    auto *b = g.child<QAbstractButton>(name);
    QVERIFY(b);
    QCOMPARE(b->geometry(), geometry);
    QCOMPARE(b->text(), text);
    QCOMPARE(b->cursor().shape() == Qt::PointingHandCursor, hand);
    // Applies to the nine tool buttons only; the other rows end with the checks above.
    if (auto *tool = qobject_cast<QToolButton *>(b)) {
        QCOMPARE(tool->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        QVERIFY(!tool->icon().isNull());
    }
}

// The number in a row's name is the slot's place in the order that slotOrder() fixes, 0 to 14.
void tst_FormGuide::buttonSlots_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("to");
    QTest::addColumn<bool>("finishes");
    QTest::newRow("0 next1") << 0 << "m_pushButtonNext1" << 1 << false;
    QTest::newRow("1 next2") << 1 << "m_pushButtonNext2" << 2 << false;
    // Start stays on the last page, as it finishes the guide instead of turning a page.
    QTest::newRow("2 start") << 2 << "m_pushButtonStart" << 2 << true;
    QTest::newRow("3 close1") << 0 << "m_pushButtonClose1" << 0 << true;
    QTest::newRow("4 close2") << 1 << "m_pushButtonClose2" << 1 << true;
    QTest::newRow("5 close3") << 2 << "m_pushButtonClose3" << 2 << true;
    for (int i = 1; i <= 9; ++i) {
        // The button's row gives the page it sits on, its column the page it leads to. Number 8
        // sits on page 7 / 3 = 2 and leads to page 7 % 3 = 1.
        const int page = (i - 1) / 3;
        QTest::newRow(qPrintable(QStringLiteral("%1 tool%2").arg(5 + i).arg(i)))
            << page << QStringLiteral("m_toolButton%1").arg(i) << (i - 1) % 3 << false;
    }
}

void tst_FormGuide::buttonSlots()
{
    QFETCH(int, from);
    QFETCH(QString, button);
    QFETCH(int, to);
    QFETCH(bool, finishes);
    Guide g;
    g.form->show();
    g.child<QStackedWidget>(QStringLiteral("stackedWidget"))->setCurrentIndex(from);
    g.click(button);
    QCOMPARE(g.page(), to);
    // Checked without running the event loop, so the setting must be written and the call made
    // within the click itself.
    QCOMPARE(g.waker->calls, finishes ? 1 : 0);
    QCOMPARE(isFirstStart(), finishes ? QStringLiteral("0") : QString());
    // A close hides the form at once, before the client's answer can arrive.
    if (button.startsWith(QLatin1String("m_pushButtonClose")))
        QVERIFY(!g.form->isVisible());
    // The scripted answer is still on its way here, and Start must leave the form on screen until
    // it comes.
    if (button == QLatin1String("m_pushButtonStart"))
        QVERIFY(g.form->isVisible());
}

// Fixes the order in which the slots are declared, not just their names. Moving one in the header
// changes its index and fails this test.
void tst_FormGuide::slotOrder()
{
    QStringList names;
    const QMetaObject *mo = &FormGuide::staticMetaObject;
    // Starting at methodOffset() leaves out the inherited methods, and the type check drops the
    // signals.
    for (int i = mo->methodOffset(); i < mo->methodCount(); ++i) {
        if (mo->method(i).methodType() == QMetaMethod::Slot)
            names << QString::fromLatin1(mo->method(i).name());
    }
    QStringList expected = {QStringLiteral("on_m_pushButtonNext1_clicked"), QStringLiteral("on_m_pushButtonNext2_clicked"),
                            QStringLiteral("on_m_pushButtonStart_clicked")};
    for (int i = 1; i <= 3; ++i)
        expected << QStringLiteral("on_m_pushButtonClose%1_clicked").arg(i);
    for (int i = 1; i <= 9; ++i)
        expected << QStringLiteral("on_m_toolButton%1_clicked").arg(i);
    QCOMPARE(names, expected);
}

// The setting must be exactly "en-us": other capitals or an underscore give the Chinese guide. The
// third row parts the two halves, since pictures follow the setting alone while texts also need
// the translation file.
void tst_FormGuide::languages_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("withQm");
    QTest::addColumn<bool>("englishTexts");
    QTest::addColumn<bool>("englishPictures");
    QTest::newRow("Chinese") << "" << true << false << false;
    QTest::newRow("en-us with Tourel.qm") << "en-us" << true << true << true;
    QTest::newRow("en-us without Tourel.qm") << "en-us" << false << false << true;
    QTest::newRow("EN-US") << "EN-US" << true << false << false;
    QTest::newRow("en_us") << "en_us" << true << false << false;
}

void tst_FormGuide::languages()
{
    QFETCH(QString, language);
    QFETCH(bool, withQm);
    QFETCH(bool, englishTexts);
    QFETCH(bool, englishPictures);
    setSetting("Language", language);
    // Points the install folder at the test binaries, where the translation file is looked for.
    // Without it loading must fail even for "en-us".
    if (withQm)
        setSetting("InstallDir", QString::fromLocal8Bit(qgetenv("KORVANE_TEST_BIN")));
    QTranslator translator;
    const bool loaded = GuideSettings::loadTranslator(&translator);
    QCOMPARE(loaded, englishTexts);
    if (loaded)
        qApp->installTranslator(&translator);
    Guide g;
    // The form takes its texts while it is built, so the translator can go before the checks and
    // doesn't reach the next row.
    qApp->removeTranslator(&translator);
    QCOMPARE(g.child<QAbstractButton>(QStringLiteral("m_pushButtonStart"))->text(),
             englishTexts ? QStringLiteral("Get started") : QStringLiteral("开始使用"));
    QCOMPARE(g.child<QWidget>(QStringLiteral("page1"))->styleSheet().contains(QLatin1String("Guide1.jpg")),
             englishPictures);
    QCOMPARE(g.child<QWidget>(QStringLiteral("page3"))->styleSheet().contains(QLatin1String("Guide3.jpg")),
             englishPictures);
}

// The edition name is compared with its capitals; in other letters it counts as the standard
// edition.
void tst_FormGuide::editions_data()
{
    QTest::addColumn<QString>("thirdPart");
    QTest::addColumn<QString>("title");
    QTest::newRow("standard") << "" << QStringLiteral("Korvane");
    QTest::newRow("LumenoRender") << "LumenoRender" << QStringLiteral("Korvane•Lumeno渲版");
    QTest::newRow("other case") << "lumenorender" << QStringLiteral("Korvane");
}

void tst_FormGuide::editions()
{
    QFETCH(QString, thirdPart);
    QFETCH(QString, title);
    setSetting("ThirdPart", thirdPart);
    Guide g;
    QCOMPARE(g.form->windowTitle(), title);
    QVERIFY(!g.form->windowIcon().isNull());
}

void tst_FormGuide::finishWithListener()
{
    // A fresh name for each run, so that two runs at once, or a client on the same machine, can't
    // answer each other's calls.
    const QString name = QStringLiteral("korvane-test-") + QUuid::createUuid().toString(QUuid::Id128);
    QLocalServer server;
    QVERIFY(server.listen(name));
    int connections = 0;
    QByteArray received;
    QList<QLocalSocket *> sockets;
    connect(&server, &QLocalServer::newConnection, [&] {
        // One signal may stand for several waiting connections, so the queue is emptied each time.
        while (QLocalSocket *s = server.nextPendingConnection()) {
            ++connections;
            sockets << s;
            connect(s, &QLocalSocket::readyRead, [&received, s] { received += s->readAll(); });
        }
    });
    // The wait for an answer is far longer than the wait below: the run ends on the listener's
    // word, not on the time-out, however busy the machine.
    Guide g(std::make_shared<LocalSocketWaker>(name), 600000);
    g.form->show();
    g.click(QStringLiteral("m_pushButtonStart"));
    QTRY_COMPARE_WITH_TIMEOUT(g.exits, QList<int>{0}, 60000);
    // The guide can see its connection succeed before the listener's slot has run, so this has a
    // wait of its own.
    QTRY_COMPARE(connections, 1);
    for (QLocalSocket *s : qAsConst(sockets)) {
        // Waits for the guide's side to close, then reads what is left; otherwise bytes that
        // arrive late would be missed.
        if (s->state() == QLocalSocket::ConnectedState)
            s->waitForDisconnected(30000);
        received += s->readAll();
    }
    // The connection itself is the message: the guide must send nothing over it.
    QCOMPARE(received, QByteArray());
    quint32 type = 0;
    QCOMPARE(isFirstStart(&type), QStringLiteral("0"));
    // Stored as text "0" and not as a number, so the registry type is checked too.
    QCOMPARE(type, quint32(platform::REG_SZ));
}

void tst_FormGuide::finishWithoutListener()
{
    const QString name = QStringLiteral("korvane-test-") + QUuid::createUuid().toString(QUuid::Id128);
    // Nobody listens under this name, so the call must fail, at the latest after 200 ms.
    Guide g(std::make_shared<LocalSocketWaker>(name), 200);
    g.form->show();
    g.click(QStringLiteral("m_pushButtonNext1"));
    g.click(QStringLiteral("m_pushButtonNext2"));
    g.click(QStringLiteral("m_pushButtonStart"));
    QCOMPARE(isFirstStart(), QStringLiteral("0")); // written before the call
    QTRY_VERIFY_WITH_TIMEOUT(!g.form->isFinishing(), 30000);
    // After a failed call the program must not end: the form is still there on the last page and
    // can be used again.
    QVERIFY(g.exits.isEmpty());
    QVERIFY(g.form->isVisible());
    QCOMPARE(g.page(), 2);

    // While a call waits, Start and the close buttons do nothing.
    Guide slow;
    // Long enough for the clicks below to fall inside the wait. The scripted answer is false, so
    // the form is usable again afterwards.
    slow.waker->pendingMs = 100;
    slow.form->show();
    slow.click(QStringLiteral("m_pushButtonStart"));
    slow.click(QStringLiteral("m_pushButtonStart"));
    slow.click(QStringLiteral("m_pushButtonClose1"));
    QVERIFY(slow.form->isVisible());
    // Three clicks but one call: the second Start and the close were ignored.
    QCOMPARE(slow.waker->calls, 1);
    QTRY_VERIFY(!slow.form->isFinishing());
    slow.click(QStringLiteral("m_pushButtonStart")); // pressed again: the whole finish again
    QCOMPARE(slow.waker->calls, 2);
}

void tst_FormGuide::closeRunsTheFinish_data()
{
    QTest::addColumn<bool>("listening");
    QTest::newRow("client listening") << true;
    QTest::newRow("nobody listening") << false;
}

void tst_FormGuide::closeRunsTheFinish()
{
    QFETCH(bool, listening);
    Guide g;
    g.waker->answer = listening;
    g.form->show();
    // The window manager's close, as the system's close command sends it.
    QCloseEvent event;
    // Sent directly, so the close handler has run by the time the next line checks the event.
    QApplication::sendEvent(g.form.get(), &event);
    QVERIFY(event.isAccepted());
    QCOMPARE(g.waker->calls, 1);
    QCOMPARE(isFirstStart(), QStringLiteral("0"));
    // With nobody listening Start would keep the form open, but a close has taken it away, so both
    // rows must end with code 0.
    QTRY_COMPARE(g.exits, QList<int>{0}); // the program ends either way: no window is left
}

// Checks nothing; it only saves pictures of the three pages in both languages, and leaves at once
// when no folder is set.
void tst_FormGuide::screenshots()
{
    if (qgetenv("KORVANE_SCREENSHOTS").isEmpty())
        return;
    for (const char *language : {"", "en-us"}) {
        // Both settings must be in place before the translator is loaded and the form is built,
        // since each reads them then.
        setSetting("Language", QString::fromLatin1(language));
        setSetting("InstallDir", QString::fromLocal8Bit(qgetenv("KORVANE_TEST_BIN")));
        QTranslator translator;
        if (GuideSettings::loadTranslator(&translator))
            qApp->installTranslator(&translator);
        Guide g;
        g.form->show();
        for (int page = 0; page < 3; ++page) {
            g.child<QStackedWidget>(QStringLiteral("stackedWidget"))->setCurrentIndex(page);
            // Gives the event loop time to lay out and paint the page before it is grabbed.
            QTest::qWait(50);
            // The empty language is written as zh and pages count from 1, so the first file is
            // guide-zh-page1.png.
            screenshot(g.form.get(), QStringLiteral("guide-%1-page%2").arg(QString::fromLatin1(*language ? language : "zh")).arg(page + 1));
        }
        // Taken out again before the next language; for the Chinese round none was installed.
        qApp->removeTranslator(&translator);
    }
}

// The guide is a widget, so this test needs the full application object and not the GUI-less one.
QTEST_MAIN(tst_FormGuide)
#include "tst_FormGuide.moc"
