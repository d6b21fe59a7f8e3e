// The keys on a real X server with no window manager (an Xvfb of the test's own), where the shells
// bypass the window manager and nothing but the client gives them the input focus: the X input
// focus, read by the shells' window ids, when the job window opens beside a standing priority-frame
// question, when a question or a corner notice arrives while the user types in the job window,
// when a modal box goes, and after a click into a shell (also beside a window-modal chooser), when
// the program replaces a box, when a corner notice is closed by a click, and when a box arrives
// just after the user went to a window of another program (a second X client the test starts);
// keys typed through the server land where they show; and what the user types stays when an
// answer the window waited for (the job window's batch list, the login window's saved login)
// lands meanwhile, or when an order is created while the letters go into the order list's
// search box; a box or window opened over a modal window (the batch window over a job window,
// the 取消扣费 failure over its charge box, a chooser over its window) takes the clicks and the
// keys while the window below is veiled, each veil as the framework blocks; and the keys pressed
// while the batch window waits for its save land in its name and press no button the user did not
// go to.

#include "ClientRoot.h"
#include "CtrlMainWindow.h"
#include "DataBase.h"
#include "Form.h"
#include "FormBatchAdded.h"
#include "FormCancelOrderCharge.h"
#include "FormCreateMayaProjectJob.h"
#include "FormCreateProjectJob.h"
#include "FormDelOrderRecord.h"
#include "FormFloatMessage.h"
#include "FormLoginByOtherMsg.h"
#include "FormMySettings.h"
#include "FormOrderList_online.h"
#include "FormUploadProjectFile.h"
#include "LineEditPageNum.h"
#include "LoginDlg.h"
#include "MainWindowRoadRig.h"
#include "MyLineEdit.h"
#include "OrderListModel.h"
#include "ModalAnswer.h"
#include "OperatorWindowRig.h"
#include "PackageHead.h"
#include "ProjectMode.h"
#include "SharedDialogs.h"
#include "StandingBoxes.h"
#include "TempEnv.h"
#include "X11Input.h"
#include "XvfbServer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QJsonDocument>
#include <QLineEdit>
#include <QProcess>
#include <QVariantAnimation>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QScreen>
#include <QThread>
#include <QX11Info>
#include <QtTest>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// Set in the environment of the second X client (this program run again).
const char otherProgramVariable[] = "KORVANE_TEST_OTHER_X_CLIENT";

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

using x11input::clickAt;
using x11input::clickInto;
using x11input::connection;
using x11input::focusName;
using x11input::inputFocus;
using x11input::windowOf;

QString focusText(const QList<QPair<QString, const QWidget *>> &named)
{
    const xcb_window_t focus = inputFocus();
    for (const auto &n : named) {
        if (n.second && windowOf(n.second) == focus)
            return n.first;
    }
    if (focus == xcb_window_t(QX11Info::appRootWindow()) || focus == XCB_INPUT_FOCUS_POINTER_ROOT || focus == XCB_NONE)
        return QStringLiteral("no window (0x%1)").arg(focus, 0, 16);
    return QStringLiteral("window 0x%1").arg(focus, 0, 16);
}

// A field of the main window that takes any letter (the operator's pages show no order search box).
QLineEdit *typingField(QWidget *window)
{
    for (QLineEdit *edit : window->findChildren<QLineEdit *>()) {
        if (edit->window() == window && edit->isVisible() && edit->isEnabled() && !edit->isReadOnly() && !edit->validator())
            return edit;
    }
    return nullptr;
}

bool typeLetter(char letter)
{
    return x11input::pressKey(xcb_keysym_t(letter));
}

bool typeLetters(const QString &letters)
{
    return x11input::typeText(letters);
}

// What the client does with the server's answers so far, and the window shown exposed.
void settle(const QWidget *shown)
{
    x11input::settle();
    if (shown)
        QVERIFY(QTest::qWaitForWindowExposed(shown->windowHandle()));
}

// The farm's priority-frame question pushed to the window; the box it raised over `over`.
Dialog *pushFarmQuestion(OperatorWindow &win, QWidget *over)
{
    win.w.slotRecvProjectData(
        buildReplyPacket(0, 0, 247, 872, 0, 0, R"({"OPERATOR":"op1","RENDER_FLAG":1,"TRANS_ID":"T100"})"));
    return boxShowing(over, s("T100"));
}

// The job window the user opens on P1's scene; its 设置相机 into *cameras.
Dialog *openJobWindow(OperatorWindow &win, QLineEdit **cameras)
{
    win.w.slotCommitJob_offline(win.tables.getProjectTable()->getProject(s("P1")), 55);
    Dialog *job = shellOf(win.w.findChild<FormCreateProjectJob *>());
    *cameras = job ? job->findChild<QLineEdit *>(QStringLiteral("m_lineEditCameras")) : nullptr;
    return job;
}

// Where the user types: the job window's 设置相机 (inJob) or a field of the main window. The
// window into which the keys should go; its field into *field.
QWidget *openWhereTheUserTypes(OperatorWindow &win, bool inJob, QLineEdit **field)
{
    if (inJob)
        return openJobWindow(win, field);
    win.w.activateWindow();
    *field = typingField(&win.w);
    return &win.w;
}

// The main window as the login window leaves it for a customer: the online order list.
struct CustomerWindow
{
    CustomerWindow()
    {
        w.setTablesProcess(&tables);
        w.setPluginPort(0);
        w.initView(nullptr, QStringLiteral("10001"), 1, 7, false);
        w.setUserName(QStringLiteral("demo"));
    }
    TempEnv env;
    TablesProcess tables;
    MainWindow w;
};

OrderMsg_c orderNumbered(const QString &number)
{
    OrderMsg_c order;
    order.TRANS_ID = number;
    order.NAME = QStringLiteral("客厅") + number;
    order.id = number.right(3).toInt();
    order.onlineStage = 2;
    order.onlineStatus = 1;
    order.CREATE_TIME = QStringLiteral("2024-03-01 10:00:00");
    return order;
}

// The second X client, a program of its own: one window at the screen's right edge that takes the
// keys when clicked (as a program does under no window manager), and tells each key it gets. It
// writes its window id once the window shows, then "key" for each key, until the test ends it.
int runOtherProgram()
{
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c))
        return 1;
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t window = xcb_generate_id(c);
    const uint32_t values[] = {screen->white_pixel, 1, XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_KEY_PRESS};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, qint16(screen->width_in_pixels - 320), 60, 300, 200, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    xcb_map_window(c, window);
    // A round trip: the window is mapped before anyone hears of it.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    std::printf("%u\n", window);
    std::fflush(stdout);
    while (xcb_generic_event_t *event = xcb_wait_for_event(c)) {
        const int type = event->response_type & 0x7f;
        if (type == XCB_BUTTON_PRESS) {
            const auto *press = reinterpret_cast<xcb_button_press_event_t *>(event);
            xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, window, press->time);
            xcb_flush(c);
        } else if (type == XCB_KEY_PRESS) {
            std::printf("key\n");
            std::fflush(stdout);
        }
        std::free(event);
    }
    xcb_disconnect(c);
    return 0;
}

// The second X client, running while this lives.
struct OtherProgram
{
    QProcess process;
    xcb_window_t window = XCB_NONE;
    int keys = 0;

    bool start()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(otherProgramVariable), QStringLiteral("1"));
        process.setProcessEnvironment(env);
        process.start(QCoreApplication::applicationFilePath(), QStringList());
        if (!QTest::qWaitFor([this] { return process.canReadLine() || process.state() == QProcess::NotRunning; }, 10000))
            return false;
        window = xcb_window_t(process.readLine().trimmed().toUInt());
        return window != XCB_NONE;
    }
    // The keys it has been sent so far.
    int keysGot()
    {
        while (process.canReadLine()) {
            if (process.readLine().trimmed() == "key")
                ++keys;
        }
        return keys;
    }
    ~OtherProgram()
    {
        process.kill();
        process.waitForFinished(10000);
    }
};

// Whether the X input focus reaches the window within the bound, read by round trips only: the
// client handles none of the server's events meanwhile.
bool focusReachesUnseen(xcb_window_t window)
{
    const QDeadlineTimer bound(10000);
    while (!bound.hasExpired()) {
        if (inputFocus() == window)
            return true;
        QThread::yieldCurrentThread();
    }
    return false;
}

// Whether the framework hands the shell a press, whatever covers its page: it holds back those on
// a window that a modal window blocks. A press on the title bar (passed on by a veil) starts a drag
// only when it reaches the shell.
bool takesPresses(Dialog *shell)
{
    auto *title = shell->findChild<QWidget *>(QStringLiteral("titleLabel"));
    if (!title || !shell->windowHandle())
        return false;
    const QPoint at = title->mapTo(shell, title->rect().center());
    QTest::mousePress(shell->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    const bool reached = shell->isDragging();
    QTest::mouseRelease(shell->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    return reached;
}

// Each shell shown whose veil does not say what the framework does with the user's presses.
QString veilsUnlikeTheFramework(const QList<Dialog *> &shells)
{
    QStringList wrong;
    for (Dialog *shell : shells) {
        if (!shell || !shell->isVisible() || !shell->isWindow())
            continue;
        const bool takes = takesPresses(shell);
        if (shell->isVeiled() == takes)
            wrong << QStringLiteral("%1 is %2 and %3 presses").arg(shell->windowTitle(), shell->isVeiled() ? s("veiled") : s("unveiled"),
                                                                  takes ? s("takes") : s("takes no"));
    }
    return wrong.join(QStringLiteral("; "));
}

// The texts a window shows: its title, its labels and its message.
bool windowShows(const QWidget *window, const QString &fragment)
{
    if (window->windowTitle().contains(fragment))
        return true;
    for (const QLabel *label : window->findChildren<QLabel *>()) {
        if (label->window() == window && label->text().contains(fragment))
            return true;
    }
    for (const QTextBrowser *text : window->findChildren<QTextBrowser *>()) {
        if (text->window() == window && text->toPlainText().contains(fragment))
            return true;
    }
    return false;
}

// The operator's window with the builders of every link, so that what it asks for is seen as the
// frames the business link sends; a 3ds Max project and a Maya one.
struct OperatorRoad
{
    OperatorRoad()
    {
        roadrig::startWork(w, partners, 5);
        const auto project = [](const char *number, const char *name, int renderType) {
            return QJsonObject{{s("PROJECT_SEQ_ID"), s(number)}, {s("PROJECT_NAME"), s(name)}, {s("RENDER_TYPE"), renderType},
                               {s("STATUS"), 1}, {s("MAX_MACHINE"), 20}};
        };
        const QJsonArray rows{project("P1", "城市", 2), project("XM20240228", "海底世界", 1), project("P2", "max项目3", 2)};
        partners.tables.getProjectTable()->parseProjectList(
            QJsonObject{{s("targetId"), s("-1")}, {s("total"), rows.size()}, {s("page"), 1}, {s("rows"), rows}});
    }
    RecvProjectList_c project(const char *number) { return partners.tables.getProjectTable()->getProject(s(number)); }
    TempEnv env;
    roadrig::Partners partners{env.root() + QStringLiteral("/road.db")};
    MainWindow w;
};

// The number the builder gave the last request of this command it sent (-1: none).
int lastSnOf(const roadrig::SentSpy &sent, int cmd)
{
    int sn = -1;
    for (const QList<QVariant> &args : sent.frames) {
        ParsedRequestHead_c head;
        if (head.fromByteArray(args.at(0).toByteArray()) && head.nModule == 247 && head.nCmd == cmd)
            sn = head.nSn;
    }
    return sn;
}

// The farm's answer to a project request, stamped with the number of the request it answers,
// through the reply dispatcher.
void farmAnswers(OperatorRoad &road, int sn, int cmd, int state, const QByteArray &body)
{
    const QByteArray packet = buildReplyPacket(sn, 0, 247, cmd, 0, state, body);
    road.partners.recv.slotRecvPackage(packet, packet.size(), -1, 0);
}

// The rows of the batch change the builder sent.
QJsonArray batchChanges(const roadrig::SentSpy &sent)
{
    QJsonArray rows;
    for (const QByteArray &body : roadrig::bodiesOf(roadrig::sentRequests(sent), 247, 850)) {
        for (const QJsonValue &row : QJsonDocument::fromJson(body).object().value(s("rows")).toArray())
            rows << row;
    }
    return rows;
}

} // namespace

class tst_BoxKeysX11 : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void jobWindowBesideAStandingQuestionTakesTheKeys();
    void aClickGivesTheShellTheKeys();
    void aClickBesideAWindowModalChooser();
    void aBoxArrivingLeavesTheKeys_data();
    void aBoxArrivingLeavesTheKeys();
    void aModalBoxGoingGivesTheKeysBack_data();
    void aModalBoxGoingGivesTheKeysBack();
    void aBatchListArrivingLeavesTheTyping_data();
    void aBatchListArrivingLeavesTheTyping();
    void aSavedLoginArrivingLeavesTheTyping_data();
    void aSavedLoginArrivingLeavesTheTyping();
    void anOrderCreatedWhileTypingASearch_data();
    void anOrderCreatedWhileTypingASearch();
    void aBoxTheProgramReplacesLeavesTheKeys();
    void aCornerNoticeClosedByAClickGivesTheKeysBack_data();
    void aCornerNoticeClosedByAClickGivesTheKeysBack();
    void aBoxArrivingAsTheUserLeavesForAnotherProgram_data();
    void aBoxArrivingAsTheUserLeavesForAnotherProgram();
    void aModalBoxOverAModalWindowTakesTheInput_data();
    void aModalBoxOverAModalWindowTakesTheInput();
    void aLateCommitAnswerLeavesTheTyping();
    void keysDuringABatchSave_data();
    void keysDuringABatchSave();

private:
    // The operator's window with the farm's question standing and the job window opened beside it.
    struct Standing
    {
        OperatorWindow win;
        QPointer<Dialog> question;
        QPointer<Dialog> job;
        QLineEdit *cameras = nullptr;   // the job window's 设置相机
        // Who has the X input focus, by name.
        QString focus() const { return focusText({{QStringLiteral("the job window"), job}, {QStringLiteral("the question"), question}}); }
    };
    void openJobBesideQuestion(Standing &st);
    // How the box in front of a modal window is used: the window below, a text it shows, the
    // field typed in and what is typed, the button clicked, the folder a chooser is in when the
    // user types, whether the box stands after its button (waiting for the farm).
    struct FrontUse
    {
        Dialog *below;
        QString shows;
        QString field;
        QString typed;
        QString button;
        QString folder;
        bool stays;
    };
    void useTheBoxInFront(QWidget *front, const FrontUse &use);
};

void tst_BoxKeysX11::initTestCase()
{
    QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"),
             "no X server: Xvfb (scripts/install-deps.sh) did not start");
    QVERIFY2(x11input::keycodeOf('c'), "the X server's keyboard has no key for c");
}

void tst_BoxKeysX11::openJobBesideQuestion(Standing &st)
{
    QVERIFY(showOperatorWindow(st.win));
    st.question = pushFarmQuestion(st.win, &st.win.w);
    QVERIFY(st.question);
    // Raised by the farm, not by the user: shown without the keys.
    settle(st.question);
    QVERIFY(inputFocus() != windowOf(st.question));
    st.job = openJobWindow(st.win, &st.cameras);
    QVERIFY(st.job && st.job->isVisible() && st.job->isModal());
    // The question moves onto the job window (it stays answerable in front of it), shown anew.
    QTRY_VERIFY_WITH_TIMEOUT(st.question && st.question->parentWidget() == st.job, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(StandingBoxes::isStanding(st.question), 10000);
    settle(st.question);
    QVERIFY(st.cameras);
}

// The job window the user opened has the keys once the question has moved onto it, and a letter
// typed goes into its field.
void tst_BoxKeysX11::jobWindowBesideAStandingQuestionTakesTheKeys()
{
    Standing st;
    openJobBesideQuestion(st);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(st.focus(), s("the job window"));
    st.cameras->setFocus(Qt::OtherFocusReason);
    QVERIFY(typeLetter('c'));
    QTRY_COMPARE_WITH_TIMEOUT(st.cameras->text(), s("c"), 10000);
}

// A click into a shell gives it the keys: into the question, then back into the job window's field,
// where a letter typed then lands.
void tst_BoxKeysX11::aClickGivesTheShellTheKeys()
{
    Standing st;
    openJobBesideQuestion(st);
    if (QTest::currentTestFailed())
        return;
    auto *text = st.question->findChild<QWidget *>(QStringLiteral("textBrowser"));
    QVERIFY(text);
    clickInto(text);
    QTRY_COMPARE_WITH_TIMEOUT(st.focus(), s("the question"), 10000);
    clickInto(st.cameras);
    QTRY_COMPARE_WITH_TIMEOUT(st.focus(), s("the job window"), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(st.cameras->hasFocus(), 10000);
    QVERIFY(typeLetter('c'));
    QTRY_COMPARE_WITH_TIMEOUT(st.cameras->text(), s("c"), 10000);
}

// A window-modal chooser blocks only its own window's chain: a click into the farm's question on the
// main window, which it leaves clickable, gives the question the keys.
void tst_BoxKeysX11::aClickBesideAWindowModalChooser()
{
    OperatorWindow win;
    QVERIFY(showOperatorWindow(win, 900));
    QPointer<Dialog> question = pushFarmQuestion(win, &win.w);
    QVERIFY(question);
    settle(question);
    // The chooser's own window stands apart from the main window (as the login window, the
    // settings page's owner, does).
    QWidget aside;
    aside.setGeometry(QRect(1000, 60, 500, 400));
    aside.show();
    QVERIFY(QTest::qWaitForWindowExposed(&aside));
    auto *chooser = new QFileDialog(&aside, s("选择目录"));
    chooser->setOption(QFileDialog::DontUseNativeDialog, true);
    chooser->setWindowModality(Qt::WindowModal);
    chooser->setGeometry(QRect(1000, 500, 560, 400));
    chooser->open();
    QVERIFY(QTest::qWaitForWindowExposed(chooser));
    QTRY_COMPARE_WITH_TIMEOUT(inputFocus(), windowOf(chooser), 10000);
    clickInto(question->findChild<QWidget *>(QStringLiteral("textBrowser")));
    const QString box = s("the question");
    QTRY_COMPARE_WITH_TIMEOUT(focusText({{box, question}, {s("the chooser"), chooser}}), box, 10000);
}

void tst_BoxKeysX11::aBoxArrivingLeavesTheKeys_data()
{
    // Where the user types: 设置相机 of the job window (modal) or a field of the main window; what
    // arrives: the farm's priority-frame question or a corner notice.
    QTest::addColumn<bool>("inJob");
    QTest::addColumn<bool>("corner");
    QTest::newRow("the farm's question, typing in the job window") << true << false;
    QTest::newRow("a corner notice, typing in the job window") << true << true;
    QTest::newRow("the farm's question, typing in the main window") << false << false;
    QTest::newRow("a corner notice, typing in the main window") << false << true;
}

// The user types into a field when a box the program raises arrives: the keys stay with the
// field's window and the letter typed after it lands in the field.
void tst_BoxKeysX11::aBoxArrivingLeavesTheKeys()
{
    QFETCH(bool, inJob);
    QFETCH(bool, corner);
    OperatorWindow win;
    QVERIFY(showOperatorWindow(win));
    QLineEdit *field = nullptr;
    QWidget *typedIn = openWhereTheUserTypes(win, inJob, &field);
    QVERIFY(typedIn && typedIn->isVisible() && (!inJob || typedIn->isModal()));
    QVERIFY(field && field->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(inputFocus(), windowOf(typedIn), 10000);
    field->setFocus(Qt::OtherFocusReason);
    QVERIFY(typeLetter('a'));
    QTRY_COMPARE_WITH_TIMEOUT(field->text(), s("a"), 10000);
    QPointer<Dialog> box;
    const auto gone = qScopeGuard([&box] { delete box; });
    if (corner) {
        box = FormFloatMessage::popUp(s("Korvane消息"), s("订单已经开始渲染"));
    } else {
        box = pushFarmQuestion(win, typedIn);
    }
    QVERIFY(box);
    settle(box);
    const QString window = s("the window typed in");
    QCOMPARE(focusText({{window, typedIn}, {s("the new box"), box}}), window);
    QVERIFY(typeLetter('c'));
    QTRY_COMPARE_WITH_TIMEOUT(field->text(), s("ac"), 10000);
}

void tst_BoxKeysX11::aModalBoxGoingGivesTheKeysBack_data()
{
    // A message box over the job window ("message"), a notice over the main window ("notice") or
    // the delete confirmation over it ("delete"); ended by the title bar's close button or by a
    // button of its page.
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("button");
    QTest::newRow("a message box over the job window, its close button") << s("message") << s("closeBtn");
    QTest::newRow("a message box over the job window, its button") << s("message") << s("btn0");
    QTest::newRow("a notice over the main window, its close button") << s("notice") << s("closeBtn");
    QTest::newRow("the delete confirmation over the main window, its close button") << s("delete") << s("closeBtn");
    QTest::newRow("the delete confirmation over the main window, its button (hidden, not closed)") << s("delete")
                                                                                                   << s("m_pushButtonDel");
}

// A modal box that goes, by its close button or its own button, gives the keys back to the window
// it stood over; a letter typed then lands there.
void tst_BoxKeysX11::aModalBoxGoingGivesTheKeysBack()
{
    QFETCH(QString, box);
    QFETCH(QString, button);
    const bool overJob = box == QLatin1String("message");
    OperatorWindow win;
    QVERIFY(showOperatorWindow(win));
    QLineEdit *field = nullptr;
    QWidget *owner = openWhereTheUserTypes(win, overJob, &field);
    QVERIFY(owner && owner->isVisible());
    QVERIFY(field);
    QTRY_COMPARE_WITH_TIMEOUT(inputFocus(), windowOf(owner), 10000);
    field->setFocus(Qt::OtherFocusReason);
    QPointer<Dialog> shown;
    if (overJob) {
        auto *form = new Form(owner);
        form->setBtnText(s("确定"), QString(), QString());
        form->setText(s("请输入优先渲染帧！"));
        shown = new Dialog(form, s("提示"), owner);
        shown->setAttribute(Qt::WA_DeleteOnClose);
        shown->showBoxOver(owner, true);
    } else if (box == QLatin1String("notice")) {
        win.w.slotDialogShowMessage1(s("提示"), s("渲染失败"), s("知道了"), 1);
        shown = boxShowing(&win.w, s("渲染失败"));
    } else {
        win.w.slotShowDelOrderRecord(s("XD77"), {});
        shown = shellOf(win.w.findChild<FormDelOrderRecord *>());
    }
    QVERIFY(shown && shown->isVisible() && shown->isModal());
    QTRY_COMPARE_WITH_TIMEOUT(inputFocus(), windowOf(shown), 10000);
    settle(shown);
    auto *press = shown->findChild<QWidget *>(button);
    QVERIFY(press && press->isVisible());
    clickInto(press);
    QTRY_VERIFY_WITH_TIMEOUT(!shown || !shown->isVisible(), 10000);
    settle(nullptr);
    const QString under = s("the window under it");
    QTRY_COMPARE_WITH_TIMEOUT(focusText({{under, owner}, {s("the box"), shown}}), under, 10000);
    QVERIFY(typeLetter('c'));
    QTRY_COMPARE_WITH_TIMEOUT(field->text().right(1), s("c"), 10000);
}

void tst_BoxKeysX11::aBatchListArrivingLeavesTheTyping_data()
{
    // The user's choices before typing (buttons of the job page), the field typed in, the
    // letters typed before the farm's batch list lands and after it.
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::newRow("设置相机") << QStringList() << s("m_lineEditCameras") << s("cam") << s("ab");
    QTest::newRow("the priority frames of an animation")
        << QStringList{s("m_radioButtonAnimation"), s("m_checkBoxSetFirstFrame")} << s("m_lineEditFirstFrames") << s("1,")
        << s("5");
}

// The job window's batch list comes late while the user types in the window: the keys stay in
// the field and every letter typed, before and after, is there.
void tst_BoxKeysX11::aBatchListArrivingLeavesTheTyping()
{
    QFETCH(QStringList, clicks);
    QFETCH(QString, field);
    QFETCH(QString, before);
    QFETCH(QString, after);
    OperatorWindow win;
    QVERIFY(showOperatorWindow(win));
    QLineEdit *cameras = nullptr;
    QPointer<Dialog> job = openJobWindow(win, &cameras);
    QVERIFY(job && job->isVisible());
    for (const QString &name : clicks)
        job->findChild<QAbstractButton *>(name)->click();
    auto *edit = job->findChild<QLineEdit *>(field);
    QVERIFY(edit && edit->isVisible() && edit->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(inputFocus(), windowOf(job), 10000);
    edit->setFocus(Qt::OtherFocusReason);
    QVERIFY(typeLetters(before));
    QTRY_COMPARE_WITH_TIMEOUT(edit->text(), before, 10000);
    // The answer to the window's own ask, which the builder numbered.
    win.tables.getProjectTable()->setSn_BatchQuery(s("P1"), 31);
    win.w.slotRecvProjectData(
        buildReplyPacket(31, 0, 247, 851, 0, 0, R"({"rows":[{"id":4,"name":"b1"},{"id":9,"name":"b2"}],"status":"00"})"));
    settle(job);
    QCOMPARE(job->findChild<QComboBox *>(QStringLiteral("m_comboBoxBatch"))->currentText(), s("b2"));
    const QString window = s("the job window");
    QCOMPARE(focusText({{window, job}}), window);
    QVERIFY(typeLetters(after));
    QTRY_COMPARE_WITH_TIMEOUT(edit->text(), QString(before + after), 10000);
}

void tst_BoxKeysX11::aSavedLoginArrivingLeavesTheTyping_data()
{
    // The letters typed into the user name before the store's saved login (for "opdemo") lands and
    // after it, and the name the box then holds.
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("automatic");   // the saved login logs in by itself
    QTest::newRow("a name begun before it lands") << s("al") << s("ice") << s("alice") << false;
    QTest::newRow("nothing typed before: the saved name, typed over") << QString() << s("bob") << s("bob") << false;
    QTest::newRow("an automatic saved login, typed over") << QString() << s("bob") << s("bob") << true;
}

// At a later start the login window has the keys in its user name before the store has read the
// saved login: a name begun stays and goes on, a saved name shown is selected and a name typed
// then replaces it.
void tst_BoxKeysX11::aSavedLoginArrivingLeavesTheTyping()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(QString, name);
    QFETCH(bool, automatic);
    TempEnv env;
    DataBase store(env.root() + QStringLiteral("/saved.db"));
    QVERIFY(store.saveUserInfo(Login_c{s("opdemo"), s("e10adc3949ba59abbe56e057f20f883e"), automatic, true}));
    // A root not started: its store answers when the test says.
    ClientRoot root;
    LoginDlg dlg(&root);
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    auto *box = dlg.findChild<QLineEdit *>(QStringLiteral("m_lineEditUserName"));
    QVERIFY(box);
    QTRY_COMPARE_WITH_TIMEOUT(inputFocus(), windowOf(&dlg), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(box->hasFocus(), 10000);
    QVERIFY(typeLetters(before));
    QTRY_COMPARE_WITH_TIMEOUT(box->text(), before, 10000);
    emit root.signalStoreReady(&store, nullptr);
    settle(&dlg);
    if (before.isEmpty()) {
        QCOMPARE(box->text(), s("opdemo"));
        QCOMPARE(box->selectedText(), s("opdemo"));
    } else {
        QCOMPARE(box->text(), before);
    }
    const QString window = s("the login window");
    QCOMPARE(focusText({{window, &dlg}}), window);
    QVERIFY(typeLetters(after));
    QTRY_COMPARE_WITH_TIMEOUT(box->text(), name, 10000);
    // The name typed is not the saved one's: its digest has left the box and the session, and its
    // automatic login is unticked.
    QVERIFY(!dlg.session()->isPasswordSaved());
    QVERIFY(dlg.findChild<QLineEdit *>(QStringLiteral("m_lineEditPassWord"))->text().isEmpty());
    QVERIFY(!dlg.findChild<QCheckBox *>(QStringLiteral("m_checkBoxAutoLogin"))->isChecked());
}

void tst_BoxKeysX11::anOrderCreatedWhileTypingASearch_data()
{
    // Where the keys are when the farm's reply to a new order arrives: still in the search box,
    // in the page box below the list, or in another window of the client.
    QTest::addColumn<QString>("keys");
    QTest::newRow("in the search box") << s("search box");
    QTest::newRow("in the page box") << s("page box");
    QTest::newRow("in another window") << s("another window");
}

// The user types into the order list's search box when an order is created: while the keys are
// in the box every letter typed, before the reply and after it, stays, and the page comes again
// for them; else the box is emptied and the new order shows.
void tst_BoxKeysX11::anOrderCreatedWhileTypingASearch()
{
    QFETCH(QString, keys);
    CustomerWindow win;
    win.w.setGeometry(QRect(60, 40, 1160, 720));
    win.w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&win.w));
    auto *page = win.w.findChild<FormOrderList_online *>();
    QVERIFY(page && page->isVisible());
    page->slotRecvData({orderNumbered(s("DD20240301001")), orderNumbered(s("DD20240301002"))}, 2, 1, 0, -1, s("2024-03-01"));
    // The order road's controller hands the reply to the page as the screen table joins them.
    CtrlMainWindow ctrl;
    connect(&ctrl, &CtrlMainWindow::signalClearQueryConditions, page, &FormOrderList_online::slotClearQueryConditions,
            Qt::QueuedConnection);
    auto *box = page->findChild<MyLineEdit *>(QStringLiteral("le_SearchContent"));
    QVERIFY(box && box->isVisible());
    win.w.activateWindow();
    QTRY_COMPARE_WITH_TIMEOUT(inputFocus(), windowOf(&win.w), 10000);
    clickInto(box);
    QTRY_VERIFY_WITH_TIMEOUT(box->hasFocus(), 10000);
    for (const char letter : {'a', 'b', 'c'})
        QVERIFY(typeLetter(letter));
    QTRY_COMPARE_WITH_TIMEOUT(box->text(), s("abc"), 10000);

    QWidget aside;
    auto *asideField = new QLineEdit(&aside);
    QLineEdit *typedIn = box;
    QWidget *focused = &win.w;
    if (keys == QLatin1String("page box")) {
        // The list's own (the sub-job panel beside it has one too, hidden).
        for (LineEditPageNum *pageBox : page->findChildren<LineEditPageNum *>()) {
            if (pageBox->isVisible())
                typedIn = pageBox;
        }
        QVERIFY(typedIn != box);
        clickInto(typedIn);
    } else if (keys == QLatin1String("another window")) {
        aside.setGeometry(QRect(1240, 60, 300, 120));
        aside.show();
        QVERIFY(QTest::qWaitForWindowExposed(&aside));
        aside.activateWindow();
        typedIn = asideField;
        focused = &aside;
    }
    QTRY_COMPARE_WITH_TIMEOUT(inputFocus(), windowOf(focused), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(typedIn->hasFocus(), 10000);
    const bool kept = typedIn == box;

    QSignalSpy refresh(page, &FormOrderList_online::signalRefreshOrderList);
    ctrl.slotRecvData(buildReplyPacket(7, 0, 1, 1, 0, 0, R"({"trans_id":"DD20240301003","rows":[]})"));
    QTRY_COMPARE_WITH_TIMEOUT(refresh.count(), 1, 10000);
    settle(nullptr);
    QCOMPARE(refresh.last().at(3).toString(), kept ? s("abc") : QString());
    QCOMPARE(box->text(), kept ? s("abc") : QString());
    QCOMPARE(inputFocus(), windowOf(focused));
    // A digit, which the page box takes too.
    QVERIFY(typeLetter('2'));
    QTRY_COMPARE_WITH_TIMEOUT(typedIn->text().right(1), s("2"), 10000);
    if (kept) {
        QCOMPARE(box->text(), s("abc2"));
        // No order carries the letters: the page says nothing matches them.
        page->slotRecvData({}, 0, 1, 0, -1, s("2024-03-01"));
        QCOMPARE(page->emptyText(), s("没有查询到符合条件的记录"));
        return;
    }
    QCOMPARE(box->text(), QString());
    page->slotRecvData({orderNumbered(s("DD20240301003")), orderNumbered(s("DD20240301001")), orderNumbered(s("DD20240301002"))},
                       3, 1, 0, -1, s("2024-03-01"));
    QCOMPARE(page->model()->orderCount(), 3);
    QCOMPARE(page->rows().first().order.TRANS_ID, s("DD20240301003"));
}

// The user has clicked into the farm's question standing on the job window when two answers to a
// plug-in job's commit come, the newer replacing the box of the first: the question keeps the keys.
void tst_BoxKeysX11::aBoxTheProgramReplacesLeavesTheKeys()
{
    Standing st;
    openJobBesideQuestion(st);
    if (QTest::currentTestFailed())
        return;
    clickInto(st.question->findChild<QWidget *>(QStringLiteral("textBrowser")));
    QTRY_COMPARE_WITH_TIMEOUT(st.focus(), s("the question"), 10000);
    st.win.w.slotRecvCommitJobData(buildReplyPacket(0, 0, 7, 1, 0, 0, "{}"));
    QPointer<Dialog> first = boxShowing(st.job, s("订单已经成功提交！"));
    QVERIFY(first);
    settle(first);
    QCOMPARE(st.focus(), s("the question"));
    st.win.w.slotRecvCommitJobData(buildReplyPacket(0, 0, 7, 1, 0, 1, "{}"));
    QPointer<Dialog> second = boxShowing(st.job, s("订单提交失败，解析文件不存在"));
    QVERIFY(second);
    QVERIFY(!first || !first->isVisible());
    settle(second);
    QCOMPARE(st.focus(), s("the question"));
}

void tst_BoxKeysX11::aCornerNoticeClosedByAClickGivesTheKeysBack_data()
{
    // Typing in a field of the main window, or in the name field of a window-modal folder chooser
    // over a window of its own (as the settings page's), which leaves the corner notice clickable.
    QTest::addColumn<bool>("inChooser");
    QTest::newRow("typing in the main window") << false;
    QTest::newRow("typing in a window-modal chooser") << true;
}

// A corner notice the user closes by a click on its close button: the keys go back to the window
// typed in before the click, and the letter typed next lands in its field.
void tst_BoxKeysX11::aCornerNoticeClosedByAClickGivesTheKeysBack()
{
    QFETCH(bool, inChooser);
    OperatorWindow win;
    QVERIFY(showOperatorWindow(win, 900));
    QWidget aside;
    QPointer<QFileDialog> chooser;
    QWidget *typedIn = &win.w;
    QLineEdit *field = nullptr;
    if (inChooser) {
        aside.setGeometry(QRect(1000, 60, 500, 400));
        aside.show();
        QVERIFY(QTest::qWaitForWindowExposed(&aside));
        chooser = new QFileDialog(&aside, s("选择目录"));
        chooser->setOption(QFileDialog::DontUseNativeDialog, true);
        chooser->setWindowModality(Qt::WindowModal);
        chooser->setGeometry(QRect(1000, 300, 560, 400));
        chooser->open();
        QVERIFY(QTest::qWaitForWindowExposed(chooser));
        typedIn = chooser;
        field = chooser->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    } else {
        QWidget *window = openWhereTheUserTypes(win, false, &field);
        QCOMPARE(window, typedIn);
    }
    QVERIFY(field && field->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(inputFocus(), windowOf(typedIn), 10000);
    field->setFocus(Qt::OtherFocusReason);
    field->clear();
    QPointer<Dialog> corner = FormFloatMessage::popUp(s("Korvane消息"), s("订单已经开始渲染"));
    const auto gone = qScopeGuard([&corner] { delete corner; });
    QVERIFY(corner);
    settle(corner);
    // At rest in the corner.
    QTRY_VERIFY_WITH_TIMEOUT(corner->findChildren<QVariantAnimation *>().isEmpty(), 10000);
    settle(corner);
    QCOMPARE(inputFocus(), windowOf(typedIn));
    clickInto(corner->findChild<QWidget *>(QStringLiteral("closeBtn")));
    QTRY_VERIFY_WITH_TIMEOUT(!corner || !corner->isVisible(), 10000);
    settle(nullptr);
    const QString window = s("the window typed in");
    QTRY_COMPARE_WITH_TIMEOUT(focusText({{window, typedIn}}), window, 10000);
    QVERIFY(typeLetter('c'));
    QTRY_COMPARE_WITH_TIMEOUT(field->text(), s("c"), 10000);
}

void tst_BoxKeysX11::aBoxArrivingAsTheUserLeavesForAnotherProgram_data()
{
    QTest::addColumn<bool>("inJob");    // the user typed in the job window, else in the main window
    QTest::addColumn<bool>("corner");   // a corner notice arrives, else the farm's question
    QTest::newRow("a corner notice, the main window left") << false << true;
    QTest::newRow("the farm's question, the job window left") << true << false;
}

// The user leaves a window of the client for a window of another program, and a box the program
// raises arrives before the client has let go of the keys (the window system tells it later): the
// other program keeps the keys and the letter typed next reaches it, not the client.
void tst_BoxKeysX11::aBoxArrivingAsTheUserLeavesForAnotherProgram()
{
    QFETCH(bool, inJob);
    QFETCH(bool, corner);
    OperatorWindow win;
    QVERIFY(showOperatorWindow(win, 900));
    QLineEdit *field = nullptr;
    QWidget *typedIn = openWhereTheUserTypes(win, inJob, &field);
    QVERIFY(typedIn && field);
    QTRY_COMPARE_WITH_TIMEOUT(inputFocus(), windowOf(typedIn), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), typedIn, 10000);
    field->setFocus(Qt::OtherFocusReason);
    OtherProgram other;
    QVERIFY2(other.start(), "the second X client did not start");
    // The click into the other program's window: it takes the keys.
    clickAt(QPoint(QGuiApplication::primaryScreen()->geometry().width() - 170, 160));
    QVERIFY(focusReachesUnseen(other.window));
    // Since then the client has had an event of a later time from the server (the pointer passing
    // over its window), while the client still takes the window left for the active one.
    QX11Info::setAppTime(QX11Info::getTimestamp());
    QCOMPARE(QApplication::activeWindow(), typedIn);
    QPointer<Dialog> box = corner ? FormFloatMessage::popUp(s("Korvane消息"), s("订单已经开始渲染"))
                                  : pushFarmQuestion(win, typedIn);
    const auto gone = qScopeGuard([&box, corner] {
        if (corner)
            delete box;
    });
    QVERIFY(box);
    settle(box);
    const QString program = s("the other program");
    const QString holder = inputFocus() == other.window ? program
                                                        : focusText({{s("the window left"), typedIn}, {s("the new box"), box}});
    QCOMPARE(holder, program);
    QVERIFY(typeLetter('c'));
    QTRY_COMPARE_WITH_TIMEOUT(other.keysGot(), 1, 10000);
    QCOMPARE(field->text(), QString());
}

void tst_BoxKeysX11::aModalBoxOverAModalWindowTakesTheInput_data()
{
    // The modal window the user has open ("max job", "maya job": the job windows; "batch": the
    // batch window over the Max job window, a name sent from it; "job charge", "sub-job charge":
    // the 取消扣费 boxes; "upload": the project upload window; "settings": the login window's
    // settings box), what opens over it and how ("batch": 新增批次 clicked; "message": 确定 clicked,
    // no batch listed; "workbook": 浏览 clicked on a workbook that cannot be read; "chooser": 浏览
    // clicked, the workbook chooser or the settings' window-modal folder chooser; "saved": the farm
    // saved the batch; "failure": the farm's charge query failed; "override": the farm asks whether
    // a file is replaced; "elsewhere": the account logged in elsewhere), a text it shows, the field
    // typed in and what is typed, and the button clicked ("open": the chooser's Open or Choose;
    // "page": the page's one button).
    QTest::addColumn<QString>("below");
    QTest::addColumn<QString>("front");
    QTest::addColumn<QString>("shows");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("button");
    const QString digits = s("123456789012345");
    const QString none;
    QTest::newRow("the batch window over the Max job window, 确定")
        << s("max job") << s("batch") << s("已有批次") << s("m_lineEditBatch") << digits << s("m_pushButtonOK");
    QTest::newRow("the batch window over the Maya job window, 确定")
        << s("maya job") << s("batch") << s("已有批次") << s("m_lineEditBatch") << digits << s("m_pushButtonOK");
    QTest::newRow("the batch window over the Max job window, 取消")
        << s("max job") << s("batch") << s("已有批次") << s("m_lineEditBatch") << s("42") << s("m_pushButtonCancel");
    QTest::newRow("the batch window's save answer over it") << s("batch") << s("saved") << s("保存成功！") << none << none << s("btn0");
    QTest::newRow("a message of the Max job window over it") << s("max job") << s("message") << none << none << none << s("btn0");
    QTest::newRow("the Maya job window's workbook error over it")
        << s("maya job") << s("workbook") << s("无法读取所选的Excel文件！") << none << none << s("btn0");
    QTest::newRow("the Maya job window's workbook chooser over it")
        << s("maya job") << s("chooser") << s("导入Excel文件参数") << s("fileNameEdit") << s("scenes.xlsx") << s("open");
    QTest::newRow("the 取消扣费 failure over the job charge box")
        << s("job charge") << s("failure") << s("获取取消扣费信息失败") << none << none << s("btn0");
    QTest::newRow("the 取消扣费 failure over the sub-job charge box")
        << s("sub-job charge") << s("failure") << s("获取取消扣费信息失败") << none << none << s("btn0");
    QTest::newRow("the main window's 替换 question over the upload window")
        << s("upload") << s("override") << s("此位置已经存在名称为") << none << none << s("btn0");
    QTest::newRow("the login window's logged-in-elsewhere notice over the Max job window")
        << s("max job") << s("elsewhere") << s("您的账户在另一地点登录") << none << none << s("page");
    QTest::newRow("the settings' window-modal folder chooser over the settings box")
        << s("settings") << s("chooser") << s("选择目录") << s("fileNameEdit") << s("picked") << s("open");
}

// A modal box or window the user, or the farm, opens over a modal window of the client: the one
// in front is unveiled and takes the keys, the clicks and the text typed, and its button goes its
// way (the batch window's 确定 sends the batch change with the typed name); the window below is
// veiled while it stands and has the keys back when it goes. Every veil shows what the framework
// blocks.
void tst_BoxKeysX11::aModalBoxOverAModalWindowTakesTheInput()
{
    QFETCH(QString, below);
    QFETCH(QString, front);
    QFETCH(QString, shows);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, button);
    OperatorRoad road;
    road.w.setGeometry(QRect(60, 40, 1160, 720));
    road.w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&road.w));
    roadrig::SentSpy sent(&road.partners.send);
    // The login window's own dialogs; it is hidden once the user has logged in.
    QWidget loginWindow;
    loginWindow.setGeometry(QRect(300, 200, 420, 320));
    SharedDialogs shared(&loginWindow);
    auto *batchPage = road.w.findChild<FormBatchAdded *>();
    QPointer<Dialog> batchWindow = shellOf(batchPage);
    QVERIFY(batchWindow);
    // Where a chooser is when the user types (the user has gone there): a folder, a workbook.
    const QString folder = road.env.root() + QStringLiteral("/chosen");
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/picked")));
    roadrig::touch(folder + QStringLiteral("/scenes.xlsx"));

    // The window below, as the user opens it.
    QPointer<Dialog> lower;
    QString project = s("P1");
    if (below == QLatin1String("max job") || below == QLatin1String("batch")) {
        road.w.slotCommitJob_offline(road.project("P1"), 55);
        lower = shellOf(road.w.findChild<FormCreateProjectJob *>());
    } else if (below == QLatin1String("maya job")) {
        project = s("XM20240228");
        road.w.slotCommitJob_offline(road.project("XM20240228"), 44);
        FormCreateMayaProjectJob *page = road.w.projectMode()->mayaJobWindow();
        QVERIFY(page);
        if (front == QLatin1String("workbook"))
            page->setFileChooser([](QWidget *) { return QStringLiteral("/nonexistent/scenes.xlsx"); });
        lower = shellOf(page);
    } else if (below == QLatin1String("job charge") || below == QLatin1String("sub-job charge")) {
        const bool subJob = below == QLatin1String("sub-job charge");
        if (subJob)
            road.w.slotShowDialog_SubJobCancelCharge(0, QString(), false);
        else
            road.w.slotShowDialog_JobCancelCharge(0, QString(), false);
        for (FormCancelOrderCharge *page : road.w.findChildren<FormCancelOrderCharge *>()) {
            if ((page->role() == FormCancelOrderCharge::Role::SubJob) == subJob)
                lower = shellOf(page);
        }
    } else if (below == QLatin1String("upload")) {
        road.w.slotShowDialog_UploadProjectFile();
        lower = shellOf(road.w.findChild<FormUploadProjectFile *>());
    } else if (below == QLatin1String("settings")) {
        shared.showSettings();
        lower = shared.settingsDialog();
    }
    QVERIFY(lower && lower->isVisible() && lower->isModal());
    settle(lower);
    if (below == QLatin1String("batch")) {
        lower->findChild<QPushButton *>(QStringLiteral("m_pushButtonAddBatch"))->click();
        lower = batchWindow;
        QVERIFY(lower->isVisible());
        batchPage->findChild<QLineEdit *>(QStringLiteral("m_lineEditBatch"))->setText(s("77"));
        batchPage->findChild<QPushButton *>(QStringLiteral("m_pushButtonOK"))->click();
        QTRY_COMPARE_WITH_TIMEOUT(batchChanges(sent).size(), 1, 10000);
        settle(lower);
    }
    QTRY_COMPARE_WITH_TIMEOUT(inputFocus(), windowOf(lower), 10000);
    QPointer<Dialog> jobWindow = shellOf(road.w.findChild<FormCreateProjectJob *>());
    QSignalSpy stopJobTimer(&road.w, &MainWindow::signalStopJobCancelChargeTimer);
    QSignalSpy stopSubJobTimer(&road.w, &MainWindow::signalStopSubJobCancelChargeTimer);
    QSignalSpy overrideAsked(&road.w, &MainWindow::signalUploadProjectFile_DoOverride);
    const int changesBefore = batchChanges(sent).size();

    FrontUse use{lower, shows, field, typed, button, front == QLatin1String("chooser") ? folder : QString(),
                 front == QLatin1String("batch") && button == QLatin1String("m_pushButtonOK")};
    // The box in front is used once it is the modal window in front, also inside the loop of a
    // box that waits for its answer.
    QPointer<QWidget> shown;
    bool started = false;
    bool used = false;
    QTimer poll;
    poll.setInterval(10);
    connect(&poll, &QTimer::timeout, this, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (started || !modal || modal == lower || !modal->isVisible())
            return;
        started = true;
        poll.stop();
        shown = modal;
        const auto done = qScopeGuard([&] {
            used = true;
            // A broken row ends the box, so that a loop waiting for it ends too.
            if (QTest::currentTestFailed() && shown && shown->isVisible())
                shown->hide();
        });
        useTheBoxInFront(shown, use);
    });
    poll.start();
    // What opens over it, as the user or the farm opens it.
    if (front == QLatin1String("batch")) {
        clickInto(lower->findChild<QPushButton *>(QStringLiteral("m_pushButtonAddBatch")));
    } else if (front == QLatin1String("message")) {
        clickInto(lower->findChild<QPushButton *>(QStringLiteral("m_pushButtonConfirm")));
    } else if (front == QLatin1String("workbook") || (front == QLatin1String("chooser") && below == QLatin1String("maya job"))) {
        clickInto(lower->findChild<QPushButton *>(QStringLiteral("m_pushButtonImportExcel")));
    } else if (front == QLatin1String("chooser")) {
        clickInto(lower->findChild<QPushButton *>(QStringLiteral("pB_OpenFolder")));
    } else if (front == QLatin1String("saved")) {
        road.w.slotRecvProjectData(buildReplyPacket(lastSnOf(sent, 850), 0, 247, 850, 0, 0,
                                                    R"({"rows":[{"id":9,"name":"b2"},{"id":10,"name":"77"}],"status":"00"})"));
    } else if (front == QLatin1String("failure")) {
        if (below == QLatin1String("sub-job charge"))
            road.w.slotShowDialog_SubJobCancelCharge(-1, s("超时"), true);
        else
            road.w.slotShowDialog_JobCancelCharge(-1, s("超时"), true);
    } else if (front == QLatin1String("override")) {
        road.w.slotShowDialogAskOverride(s("scene.max"), 1, s("/scenes"), QByteArray("[]"));
    } else if (front == QLatin1String("elsewhere")) {
        shared.showLoggedInElsewhere(s("https://example.invalid/password"));
    }
    QTRY_VERIFY_WITH_TIMEOUT(used, 30000);
    poll.stop();
    if (QTest::currentTestFailed())
        return;

    // Where its button went.
    if (use.stays) {
        QTRY_COMPARE_WITH_TIMEOUT(batchChanges(sent).size(), changesBefore + 1, 10000);
        const QJsonObject row = batchChanges(sent).last().toObject();
        QCOMPARE(row.value(s("batchName")).toString(), typed);
        QCOMPARE(row.value(s("project_seq_id")).toString(), project);
        QCOMPARE(row.value(s("batchId")).toInt(), -1);
        // The window waits for the farm's answer, the job window under it veiled.
        QVERIFY(batchWindow->isVisible());
        QVERIFY(lower->isVeiled());
    } else if (front == QLatin1String("batch")) {
        QTRY_VERIFY_WITH_TIMEOUT(!batchWindow->isVisible(), 10000);
        QCOMPARE(batchChanges(sent).size(), changesBefore);
    } else if (front == QLatin1String("saved")) {
        QTRY_VERIFY_WITH_TIMEOUT(!batchWindow->isVisible(), 10000);
        QVERIFY(jobWindow && jobWindow->isVisible());
        QCOMPARE(jobWindow->findChild<QComboBox *>(QStringLiteral("m_comboBoxBatch"))->currentText(), s("77"));
        lower = jobWindow;
    } else if (front == QLatin1String("failure")) {
        QSignalSpy &stopped = below == QLatin1String("sub-job charge") ? stopSubJobTimer : stopJobTimer;
        QTRY_COMPARE_WITH_TIMEOUT(stopped.count(), 1, 10000);
        QVERIFY(!lower->isVisible());
    } else if (front == QLatin1String("override")) {
        QTRY_COMPARE_WITH_TIMEOUT(overrideAsked.count(), 1, 10000);
        QCOMPARE(overrideAsked.first().at(0).toInt(), 1);
        QCOMPARE(overrideAsked.first().at(1).toString(), s("/scenes"));
        QCOMPARE(overrideAsked.first().at(2).toInt(), 1);   // 替换
    } else if (front == QLatin1String("chooser") && below == QLatin1String("settings")) {
        QCOMPARE(shared.settingsPage()->findChild<QLineEdit *>(QStringLiteral("lEdit_Path"))->text(),
                 QDir::toNativeSeparators(folder + QStringLiteral("/picked")));
    } else if (front == QLatin1String("chooser")) {
        // The chosen workbook is read; it is none, and the window says so.
        const QString chosen = QDir::toNativeSeparators(folder + QStringLiteral("/scenes.xlsx"));
        QCOMPARE(road.w.projectMode()->mayaJobWindow()->findChild<QLineEdit *>(QStringLiteral("m_lineEditExcelPath"))->text(), chosen);
        ModalAnswer answers({0});
        QVERIFY(answers.waitAnswered(1));
        QCOMPARE(answers.seen.first().text, s("无法读取所选的Excel文件！"));
    }
    // The window below, when it stands, is usable again and has the keys back once the box goes.
    settle(nullptr);
    if (!use.stays && lower && lower->isVisible()) {
        QTRY_VERIFY_WITH_TIMEOUT(!lower->isVeiled(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(focusText({{s("the window below"), lower}}), s("the window below"), 10000);
    }
    QList<Dialog *> shells;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *shell = qobject_cast<Dialog *>(top))
            shells << shell;
    }
    const QString wrong = veilsUnlikeTheFramework(shells);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

// The box in front has the keys; a click into its field gives it the keys and what is typed lands
// there; it is unveiled and takes presses while the window below is veiled and takes none; a click
// on its button ends it (or leaves it waiting, as it does).
void tst_BoxKeysX11::useTheBoxInFront(QWidget *front, const FrontUse &use)
{
    settle(front);
    auto *box = qobject_cast<Dialog *>(front);
    if (!use.shows.isEmpty())
        QVERIFY2(windowShows(front, use.shows), qPrintable(s("in front: ") + front->windowTitle()));
    else
        QVERIFY2(box && box->isBox(), "no message in front");
    const QString inFront = s("the box in front");
    QTRY_COMPARE_WITH_TIMEOUT(focusText({{inFront, front}, {s("the window below"), use.below}}), inFront, 10000);
    auto *chooser = qobject_cast<QFileDialog *>(front);
    if (!chooser)
        chooser = front->findChild<QFileDialog *>();
    if (!use.folder.isEmpty()) {
        QVERIFY(chooser);
        chooser->setDirectory(use.folder);
    }
    if (!use.field.isEmpty()) {
        auto *edit = front->findChild<QLineEdit *>(use.field);
        QVERIFY(edit && edit->isVisible());
        // The field has the keys as the box opens: the user types at once, with no click.
        QTRY_VERIFY2_WITH_TIMEOUT(edit->hasFocus(), qPrintable(s("the keys are with ") + focusName()), 10000);
        QVERIFY(typeLetters(use.typed));
        // Waited for once: a box that takes no keys fails here, without the framework's second wait.
        (void)QTest::qWaitFor([edit, &use] { return edit->text() == use.typed; }, 10000);
        QCOMPARE(edit->text(), use.typed);
        // A chooser's completion list, when it shows, goes as the user would send it away.
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->hide();
    }
    QTRY_VERIFY_WITH_TIMEOUT(use.below->isVeiled(), 10000);
    // Read while it stands, told once its button has been tried.
    const QString wrong = veilsUnlikeTheFramework({box, use.below});
    QAbstractButton *press = nullptr;
    if (use.button == QLatin1String("open")) {
        auto *buttons = chooser ? chooser->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox")) : nullptr;
        press = buttons ? buttons->button(QDialogButtonBox::Open) : nullptr;
    } else if (use.button == QLatin1String("page")) {
        press = front->findChild<FormLoginByOtherMsg *>()->findChild<QPushButton *>();
    } else {
        press = front->findChild<QAbstractButton *>(use.button);
    }
    QVERIFY2(press, qPrintable(use.button));
    QVERIFY2(press->isVisible() && press->isEnabled(), qPrintable(press->text()));
    clickInto(press);
    if (!use.stays) {
        (void)QTest::qWaitFor([front] { return !front->isVisible(); }, 10000);
        QVERIFY2(!front->isVisible(), "a click on its button did not end it");
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

// On an X server of its own, whatever platform the test run asks for; run again with the variable
// set it is the second X client on that server.

// The user types in another project's job window (设置相机) as the farm's late answer to a commit
// of the first project comes: the choice box stands beside the window without the keys, no letter
// is lost, Return stays the window's, and 查看任务 opens the committed project whole while the keys
// go back to the window typed in.
void tst_BoxKeysX11::aLateCommitAnswerLeavesTheTyping()
{
    OperatorRoad road;
    road.w.setGeometry(QRect(60, 40, 1160, 720));
    road.w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&road.w));
    roadrig::SentSpy sent(&road.partners.send);
    auto *page = road.w.findChild<FormCreateProjectJob *>();
    QPointer<Dialog> job = shellOf(page);
    QVERIFY(page && job);
    // P1's job committed with 确定; the farm is slow to answer.
    road.w.slotCommitJob_offline(road.project("P1"), 55);
    settle(job);
    farmAnswers(road, lastSnOf(sent, 851), 851, 0, R"({"rows":[{"id":4,"name":"a1"}],"status":"00"})");
    settle(job);
    QCOMPARE(job->findChild<QComboBox *>(QStringLiteral("m_comboBoxBatch"))->currentText(), s("a1"));
    page->findChild<QPushButton *>(QStringLiteral("m_pushButtonConfirm"))->click();
    settle(nullptr);
    const int commitSn = lastSnOf(sent, 820);
    QVERIFY(commitSn != -1);
    QVERIFY(!job->isVisible());
    // P2 opened, one of its scenes → 提交: its own job window, its own batches.
    road.w.slotCheckProject(s("P2"));
    road.w.slotCommitJob_offline(road.project("P2"), 56);
    settle(job);
    farmAnswers(road, lastSnOf(sent, 851), 851, 0, R"({"rows":[{"id":7,"name":"b1"}],"status":"00"})");
    settle(job);
    QVERIFY(job->isVisible() && job->isModal());
    auto *cameras = job->findChild<QLineEdit *>(QStringLiteral("m_lineEditCameras"));
    QVERIFY(cameras && cameras->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(inputFocus(), windowOf(job), 10000);
    cameras->setFocus(Qt::OtherFocusReason);

    // Half the letters still on their way to the client as P1's answer lands.
    QVERIFY(typeLetters(s("qwertyuiopas")));
    farmAnswers(road, commitSn, 820, 8208, R"({"projectId":"P1","orderId":"XD9"})");
    QVERIFY(typeLetters(s("dfghjklzxcvb")));
    QTRY_COMPARE_WITH_TIMEOUT(cameras->text(), s("qwertyuiopasdfghjklzxcvb"), 10000);
    QPointer<Dialog> box = boxShowing(&road.w, s("文件已提交！"));
    QVERIFY(box && box->isVisible());
    QVERIFY(!box->isModal());
    settle(box);
    const QString window = s("the job window");
    QCOMPARE(focusText({{window, job}, {s("the box"), box}}), window);
    // Return is the window's (it presses nothing there), not the box's answer.
    const int commits = roadrig::countOf(roadrig::sentRequests(sent), 247, 820);
    QVERIFY(x11input::pressKey(0xff0d));
    settle(job);
    QVERIFY(box && box->isVisible());
    QVERIFY(job->isVisible());
    QCOMPARE(roadrig::countOf(roadrig::sentRequests(sent), 247, 820), commits);
    QCOMPARE(road.w.projectMode()->openProjectNum(), s("P2"));

    // 查看任务: P1 opened whole, behind the window typed in; the keys back there.
    clickInto(box->findChild<QPushButton *>(QStringLiteral("btn0")));
    QTRY_VERIFY_WITH_TIMEOUT(!box || !box->isVisible(), 10000);
    QCOMPARE(road.w.projectMode()->openProjectNum(), s("P1"));
    QCOMPARE(road.w.findChild<QPushButton *>(QStringLiteral("m_offlineProjectNumBtn"))->text(), s("城市"));
    QVERIFY(job->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(inputFocus(), windowOf(job), 10000);
    QVERIFY(typeLetters(s("nm")));
    QTRY_COMPARE_WITH_TIMEOUT(cameras->text(), s("qwertyuiopasdfghjklzxcvbnm"), 10000);
    // P1's batches, answered now, stay out of P2's window.
    farmAnswers(road, lastSnOf(sent, 851), 851, 0, R"({"rows":[{"id":4,"name":"a1"}],"status":"00"})");
    settle(job);
    QCOMPARE(job->findChild<QComboBox *>(QStringLiteral("m_comboBoxBatch"))->currentText(), s("b1"));
}

void tst_BoxKeysX11::keysDuringABatchSave_data()
{
    // The keys pressed while the batch window waits for the farm (after 确定 clicked), what is
    // typed then, whether the window still stands and waits, and what its name then holds.
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("stands");
    QTest::addColumn<QString>("name");
    const int tab = 0xff09;
    QTest::newRow("Return, then digits") << QList<int>{int(x11input::kReturn)} << s("33") << true << s("220233");
    QTest::newRow("Space") << QList<int>{int(x11input::kSpace)} << QString() << true << s("2202 ");
    QTest::newRow("Tab to 取消, Return") << QList<int>{tab, int(x11input::kReturn)} << QString() << false << QString();
}

// 新增批次 from the job window, 2202 typed, 确定 clicked, and the farm slow to answer: during the
// wait the keys are in the name, so Return and Space press no button and digits land there; the
// late answer then says "保存成功！" and the job window takes the new batch. 取消 is pressed only
// when the user went to it (Tab): the answer, late, adds the batch to the job window and keeps
// the batch the user chose there.
void tst_BoxKeysX11::keysDuringABatchSave()
{
    QFETCH(QList<int>, keys);
    QFETCH(QString, typed);
    QFETCH(bool, stands);
    QFETCH(QString, name);
    OperatorRoad road;
    road.w.setGeometry(QRect(60, 40, 1160, 720));
    road.w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&road.w));
    roadrig::SentSpy sent(&road.partners.send);
    auto *jobPage = road.w.findChild<FormCreateProjectJob *>();
    auto *batchPage = road.w.findChild<FormBatchAdded *>();
    QPointer<Dialog> job = shellOf(jobPage);
    QPointer<Dialog> batch = shellOf(batchPage);
    QVERIFY(jobPage && job && batchPage && batch);
    auto *choice = jobPage->findChild<QComboBox *>(QStringLiteral("m_comboBoxBatch"));
    auto *field = batchPage->findChild<QLineEdit *>(QStringLiteral("m_lineEditBatch"));
    road.w.slotCommitJob_offline(road.project("P1"), 55);
    settle(job);
    farmAnswers(road, lastSnOf(sent, 851), 851, 0, R"({"rows":[{"id":4,"name":"b1"},{"id":5,"name":"b2"}],"status":"00"})");
    settle(job);
    QCOMPARE(choice->currentText(), s("b2"));
    // The user's own choice, by the keys.
    QTest::keyClick(choice, Qt::Key_Up);
    QCOMPARE(choice->currentText(), s("b1"));

    clickInto(jobPage->findChild<QPushButton *>(QStringLiteral("m_pushButtonAddBatch")));
    QTRY_VERIFY_WITH_TIMEOUT(batch->isVisible(), 10000);
    settle(batch);
    QTRY_COMPARE_WITH_TIMEOUT(inputFocus(), windowOf(batch), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(field->hasFocus(), 10000);
    QVERIFY(typeLetters(s("2202")));
    QTRY_COMPARE_WITH_TIMEOUT(field->text(), s("2202"), 10000);
    clickInto(batchPage->findChild<QPushButton *>(QStringLiteral("m_pushButtonOK")));
    QTRY_COMPARE_WITH_TIMEOUT(batchChanges(sent).size(), 1, 10000);
    QVERIFY(batchPage->isWaitingForSave());
    // The farm holds its answer while the user presses on.
    for (int key : keys) {
        QVERIFY(x11input::pressKey(xcb_keysym_t(key)));
        settle(nullptr);
    }
    if (stands) {
        QVERIFY(typeLetters(typed));
        QTRY_COMPARE_WITH_TIMEOUT(field->text(), name, 10000);
        QVERIFY2(batch->isVisible(), "a key pressed a button of the batch window");
        QVERIFY(batchPage->isWaitingForSave());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(field));
        QCOMPARE(inputFocus(), windowOf(batch));
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(!batch->isVisible(), 10000);
        QVERIFY(job->isVisible());
    }
    QCOMPARE(batchChanges(sent).size(), 1);

    farmAnswers(road, lastSnOf(sent, 850), 850, 0,
                R"({"rows":[{"id":4,"name":"b1"},{"id":5,"name":"b2"},{"id":6,"name":"2202"}],"status":"00"})");
    settle(nullptr);
    QStringList offered;
    QTRY_COMPARE_WITH_TIMEOUT(choice->count(), 3, 10000);
    for (int i = 0; i < choice->count(); ++i)
        offered << choice->itemText(i);
    QCOMPARE(offered, (QStringList{s("b1"), s("b2"), s("2202")}));
    if (stands) {
        QPointer<Dialog> told;
        QTRY_VERIFY_WITH_TIMEOUT((told = boxShowing(batchPage, s("保存成功！"))), 10000);
        settle(told);
        QTRY_COMPARE_WITH_TIMEOUT(inputFocus(), windowOf(told), 10000);
        clickInto(told->findChild<QPushButton *>(QStringLiteral("btn0")));
        QTRY_VERIFY_WITH_TIMEOUT(!batch->isVisible(), 10000);
        QCOMPARE(choice->currentText(), s("2202"));
    } else {
        QVERIFY(!boxShowing(batchPage, s("保存成功！")));
        QCOMPARE(choice->currentText(), s("b1"));
    }
    // The job window has the keys back.
    QTRY_COMPARE_WITH_TIMEOUT(inputFocus(), windowOf(job), 10000);
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet(otherProgramVariable))
        return runOtherProgram();
    return x11input::execOnOwnXServer<tst_BoxKeysX11>(argc, argv);
}

#include "tst_BoxKeysX11.moc"
