// The translucent frames with their hosted dialogs: the message dialog's answers, the input
// dialog's refusals, the 40-character limit, dragging the pair, and the open-window stack.

#include "BvlStrings.h"
#include "CInputDlg.h"
#include "CInputTransDialog.h"
#include "CMainControl.h"
#include "CMessageDlg.h"
#include "CMessageTransDialog.h"
#include "TempEnv.h"
#include "winWidget.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QtTest>

#include <functional>

namespace {

// Runs f at the next turns of the frame's modal loop (once the frame with the given object name
// is the active modal window).
void whenModal(const char *frameId, std::function<void(QWidget *)> f)
{
    // A modal exec() blocks its caller, so a test arms this first and the callback then runs from
    // inside the modal loop. The poll has no end of its own: it repeats every 5 ms until the named
    // frame is the active modal window. The callback may hold references to the test's locals,
    // which is sound because those locals outlive the exec() call.
    auto *timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, frameId, f] {
        QWidget *w = QApplication::activeModalWidget();
        // With another modal window on top, or none yet, the poll simply goes on. This lets two
        // callbacks wait at the same time for frames with different names, as inputRefusals()
        // needs.
        if (!w || w->objectName() != QLatin1String(frameId))
            return;
        // The timer stops before f runs, since f may turn a nested event loop in which a live
        // timer would fire a second time. The deferred delete waits until control is back in the
        // loop that fired the timer, so the captured values stay alive while f works.
        timer->stop();
        timer->deleteLater();
        f(w);
    });
    timer->start();
}

// BVL_SCREENSHOT_DIR (a run under Xvfb): the frame as the screen shows it.
void shoot(QWidget *frame, const char *name)
{
    const QString dir = qEnvironmentVariable("BVL_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QVERIFY(QTest::qWaitForWindowExposed(frame));
    QTest::qWait(200);
    // Twelve pixels more on each side take in the surroundings: a frame of 392 by 185 is saved as
    // 416 by 209. Grabbing window 0 reads the screen itself, so translucent parts appear blended
    // with what lies behind them.
    const QRect g = frame->frameGeometry().adjusted(-12, -12, 12, 12);
    QGuiApplication::primaryScreen()->grabWindow(0, g.x(), g.y(), g.width(), g.height()).save(dir + QLatin1Char('/') + QLatin1String(name));
}

QWidget *child(QWidget *w, int id)
{
    // The object name is the numeric id in decimal, and the search covers all descendants. An id
    // that is not there gives null.
    return w->findChild<QWidget *>(QString::number(id));
}

void click(QWidget *w, int id)
{
    auto *b = qobject_cast<QAbstractButton *>(child(w, id));
    // QAbstractButton::click() also works on a hidden button, so visibility has to be checked
    // before it. A missing child, or one that is not a button, ends up as null and fails here with
    // the id as the message.
    QVERIFY2(b && b->isVisible(), qPrintable(QString::number(id)));
    b->click();
}

} // namespace

// Each test that opens a frame follows the same order: arm a callback with whenModal(), enter the
// modal loop, let the callback inspect the hosted dialog and press something, then check the
// result after the loop has returned. The profile model is a singleton set up once, so the tests
// share it.
class TestBvlDialogs : public QObject
{
    Q_OBJECT
    std::unique_ptr<TempEnv> env;

private slots:
    void initTestCase()
    {
        env = std::make_unique<TempEnv>();
        const QString defaults = env->root() + QStringLiteral("/Profile-Default.xml");
        QFile d(defaults);
        QVERIFY(d.open(QIODevice::WriteOnly));
        d.write("<profiles><profile name=\"Default\"/><profile name=\"Gaming\"/></profiles>");
        // Closing flushes the XML to disk before init() reads it. "Gaming" is the existing name
        // that inputRefusals() later runs into. The user file Profile.xml is not created here, and
        // init() must still return S_OK.
        d.close();
        QCOMPARE(CMainControl::instance()->init(defaults, env->root() + QStringLiteral("/Profile.xml"),
                                                QStringLiteral("Software\\Brannic Networks\\Accelerator\\Settings\\BVL"),
                                                nullptr, nullptr),
                 S_OK);
    }

    void messageAnswers_data();
    void messageAnswers();
    void messageKinds_data();
    void messageKinds();
    void inputRefusals();
    void inputTakesFortyCharacters();
    void draggingTheHostedDialogMovesThePair();
};

void TestBvlDialogs::messageAnswers_data()
{
    QTest::addColumn<int>("button"); // 0: Escape
    QTest::addColumn<int>("result");
    QTest::newRow("Yes") << 1063 << 6;
    QTest::newRow("No") << 1064 << 7;
    QTest::newRow("Escape") << 0 << 2;
}

void TestBvlDialogs::messageAnswers()
{
    QFETCH(int, button);
    QFETCH(int, result);
    bool checked = false;
    whenModal("22025", [&](QWidget *frame) {
        QWidget *hosted = child(frame, CMessageDlg::IDD);
        QVERIFY(hosted);
        QCOMPARE(hosted->windowTitle(), LoadResString(BvlStringId::TitleQuestion));
        QVERIFY(!child(hosted, 1)->isVisible()); // a question has no OK
        // The frame and its hosted dialog are both up at this point but count as one open window.
        QCOMPARE(CMainControl::instance()->openWindows().size(), 1);
        checked = true;
        if (button)
            click(hosted, button);
        else
            QTest::keyClick(hosted, Qt::Key_Escape);
    });
    CMessageTransDialog frame(1076, QStringLiteral("Delete the profile?"), CMessageDlg::MSGKIND_QUESTION);
    QCOMPARE(frame.exec(), result);
    QVERIFY(checked);
    // No event loop runs once exec() has returned, so pending deferred deletions are carried out
    // by hand before the count is read. The frame object itself is still in scope, so the count
    // must reach 0 without its destructor.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(CMainControl::instance()->openWindows().size(), 0);
}

void TestBvlDialogs::messageKinds_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("title");
    QTest::newRow("error") << 0 << int(BvlStringId::TitleError);
    QTest::newRow("warning") << 1 << int(BvlStringId::TitleWarning);
    // A kind outside the known ones has no title string. The 0 in the title column marks that, and
    // the test then expects an empty window title.
    QTest::newRow("other") << 9 << 0;
}

void TestBvlDialogs::messageKinds()
{
    QFETCH(int, kind);
    QFETCH(int, title);
    // The title is copied out while the dialog is up and compared after Show() has returned its
    // answer, 1 for OK.
    QString seenTitle;
    whenModal("22025", [&](QWidget *frame) {
        QWidget *hosted = child(frame, CMessageDlg::IDD);
        seenTitle = hosted->windowTitle();
        QVERIFY(!child(hosted, 1063)->isVisible());
        QCOMPARE(qobject_cast<QLabel *>(child(hosted, 1061))->text(), QStringLiteral("Text"));
        if (kind == 0)
            shoot(frame, "message.png");
        click(hosted, 1);
    });
    QCOMPARE(CMessageTransDialog::Show(QStringLiteral("Text"), kind), 1);
    QCOMPARE(seenTitle, title ? LoadResString(title) : QString());
}

void TestBvlDialogs::inputRefusals()
{
    QStringList messages;
    int step = 0;
    CInputTransDialog frame(1076, QStringLiteral("My profile"), QStringLiteral("New profile"));
    // The user: blanks, then an existing name in other case, then a new name. Each refusal is a
    // message frame over the input frame, answered with OK.
    const auto answerMessage = [&] {
        whenModal("22025", [&](QWidget *message) {
            messages << qobject_cast<QLabel *>(child(child(message, CMessageDlg::IDD), 1061))->text();
            if (step == 2)
                shoot(message, "refusal.png");
            // The frame's result already holds the trimmed input while the refusal is on screen:
            // three blanks give an empty string, and "  gaming " gives "gaming". That matches the
            // default profile "Gaming" regardless of case.
            QCOMPARE(frame.m_strResult, step == 1 ? QString() : QStringLiteral("gaming"));
            click(child(message, CMessageDlg::IDD), 1);
        });
    };
    // A std::function declared ahead of its lambda lets the callback arm itself again for the next
    // visit to the input frame.
    std::function<void(QWidget *)> type;
    type = [&](QWidget *input) {
        QWidget *hosted = child(input, CInputDlg::IDD);
        auto *edit = qobject_cast<QLineEdit *>(child(hosted, CInputDlg::IDC_EDIT));
        ++step;
        if (step == 1) {
            QCOMPARE(edit->text(), QStringLiteral("My profile"));
            // The picture is taken before the next callbacks are armed. shoot() can turn the event
            // loop, and a waiting 22024 callback would fire there at once, as the input frame is
            // still the active one.
            shoot(input, "input.png");
            edit->setText(QStringLiteral("   "));
            // Both callbacks are armed before the click that brings up the message, and nothing
            // between them turns the event loop. While the message is on top the 22024 poll stays
            // idle, so the next step starts only when the input frame is active again.
            answerMessage();
            whenModal("22024", type); // back in the input frame after the message
            click(hosted, 1);
        } else if (step == 2) {
            edit->setText(QStringLiteral("  gaming "));
            answerMessage();
            whenModal("22024", type);
            click(hosted, 1);
        } else {
            edit->setText(QStringLiteral(" Work "));
            click(hosted, 1);
        }
    };
    whenModal("22024", type);
    QCOMPARE(frame.exec(), 1);
    QCOMPARE(step, 3);
    QCOMPARE(messages, (QStringList{LoadResString(BvlStringId::NameEmpty), LoadResString(BvlStringId::NameExists)}));
    QCOMPARE(frame.m_strResult, QStringLiteral("Work"));
}

void TestBvlDialogs::inputTakesFortyCharacters()
{
    int length = -1;
    CInputTransDialog frame(1076, QString(), QStringLiteral("New profile"));
    whenModal("22024", [&](QWidget *input) {
        QWidget *hosted = child(input, CInputDlg::IDD);
        auto *edit = qobject_cast<QLineEdit *>(child(hosted, CInputDlg::IDC_EDIT));
        // One keystroke more than the limit: of 41 typed characters 40 must remain. The dialog is
        // then left through button 2, so exec() returns 2.
        QTest::keyClicks(edit, QString(41, QLatin1Char('x')));
        length = edit->text().size();
        click(hosted, 2);
    });
    QCOMPARE(frame.exec(), 2);
    QCOMPARE(length, 40);
}

void TestBvlDialogs::draggingTheHostedDialogMovesThePair()
{
    QPoint before, after, hostedAt(-1, -1);
    CMessageTransDialog frame(1076, QStringLiteral("Text"), CMessageDlg::MSGKIND_ERROR);
    whenModal("22025", [&](QWidget *f) {
        QWidget *hosted = child(f, CMessageDlg::IDD);
        QCOMPARE(f->size(), QSize(392, 185));
        before = f->pos();
        const QPoint local(200, 20); // the title band: the hosted dialog's background
        // The global point is computed once, before anything moves. With the frame at P, a move to
        // this point plus (30, 20) must put it at P + (30, 20); mapping again after the move would
        // count the shift twice.
        const QPoint global = hosted->mapToGlobal(local);
        QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        // sendEvent() delivers each event synchronously, so the new position can be read right
        // after the release, without waiting for the event loop.
        QApplication::sendEvent(hosted, &press);
        QMouseEvent move(QEvent::MouseMove, local + QPoint(30, 20), global + QPoint(30, 20), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(hosted, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, local + QPoint(30, 20), global + QPoint(30, 20),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(hosted, &release);
        after = f->pos();
        hostedAt = hosted->pos();
        click(hosted, 1);
    });
    QCOMPARE(frame.exec(), 1);
    QCOMPARE(after - before, QPoint(30, 20));
    QCOMPARE(hostedAt, QPoint(0, 0)); // the dialog keeps its place over the frame
}

QTEST_MAIN(TestBvlDialogs)
#include "tst_bvldialogs.moc"
