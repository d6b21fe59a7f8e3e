// The manual re-render pages and the priority-frame question: the cameras of a 3ds Max order, the
// layers of a Maya reply, the confirmation of typed frames against the order's frames with its
// three messages, what the frame box takes, and the question's buttons and result folder.

#include "ClientSettings.h"
#include "Dialog.h"
#include "FormContinueOrCancel.h"
#include "FormRerenderManual_Max.h"
#include "FormRerenderManual_Maya.h"
#include "LineEditRerenderNum.h"
#include "StyledComboBox.h"
#include "TempEnv.h"
#include "WinPath.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextBrowser>
#include <QtTest>

namespace {

// Item texts in index order, so a comparison checks order and duplicates as well as content. A box
// without items gives an empty list, which differs from a box holding one empty item.
QStringList entries(const QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// The marker for an absent label keeps it apart from an empty one: mayaRepliesWithoutLayers
// expects empty texts, and a renamed label would otherwise pass there unnoticed.
QString labelText(const QWidget *page, const char *name)
{
    const auto *label = page->findChild<QLabel *>(QLatin1String(name));
    return label ? label->text() : QStringLiteral("<missing>");
}

// Null when the page has no such child. The callers click the result without a check, so the name
// has to match the page's object name.
QPushButton *button(const QWidget *page, const char *name)
{
    return page->findChild<QPushButton *>(QLatin1String(name));
}

// The two frame ranges do not overlap, so one typed number shows which layer it was checked
// against: 25 is outside 1-10 and inside 20-30.
const char kTwoLayers[] = R"({"MAYA_FRAMES":[{"LAYER":"L1","CAMERS":"cam1","FRAMES":"1-10"},)"
                          R"({"LAYER":"L2","CAMERS":"cam2","FRAMES":"20-30"}]})";

// One entry per recorded line; the empty piece after a closing newline is dropped. A file that
// cannot be opened gives an empty list, which unsafeJobNumberOpensNothing reads as nothing opened.
QStringList recorded(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

// Qt Test runs a slot once for each row of the slot with the same name plus _data. Pages and boxes
// are built anew inside each run, so the environment member is the one thing the tests share.
class tst_RerenderPages : public QObject
{
    Q_OBJECT

private slots:
    void camerasKeepEmptyParts_data();
    void camerasKeepEmptyParts();
    void confirmation_data();
    void confirmation();
    void enterConfirmsAndTypingClearsTheMessage();
    void frameBoxKeys_data();
    void frameBoxKeys();
    void frameBoxHasNoEditMenu();
    void mayaLayers();
    void mayaLayerWithoutCameraOrFrames();
    void mayaRepliesWithoutLayers_data();
    void mayaRepliesWithoutLayers();
    void questionButtons_data();
    void questionButtons();
    void resultFolder_data();
    void resultFolder();
    void openFolderMakesItOnceAndStaysOpen();
    void unsafeJobNumberOpensNothing();

private:
    // Lives as long as the test object, so files made under its root outlast the test that made
    // them. The two folder tests therefore use different names there (results and results2,
    // opened.txt and opened2.txt).
    TempEnv m_env;
};

// The text is cut at each comma and nothing is dropped, so n commas make n + 1 entries: "a,,b"
// gives three with an empty one in the middle, "," gives two empty ones, and the empty text gives
// one empty entry, not none.
void tst_RerenderPages::camerasKeepEmptyParts_data()
{
    QTest::addColumn<QString>("cameras");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("two") << "camA,camB" << QStringList{QStringLiteral("camA"), QStringLiteral("camB")};
    QTest::newRow("empty text") << "" << QStringList{QString()};
    QTest::newRow("empty middle") << "a,,b" << QStringList{QStringLiteral("a"), QString(), QStringLiteral("b")};
    QTest::newRow("comma only") << "," << QStringList{QString(), QString()};
}

void tst_RerenderPages::camerasKeepEmptyParts()
{
    QFETCH(QString, cameras);
    QFETCH(QStringList, expected);
    FormRerenderManual_Max page;
    // A second filling replaces the first one's entries.
    page.setOrderInfo(0, QStringLiteral("P0"), QStringLiteral("O0"), QStringLiteral("1"), QStringLiteral("old"), QString());
    // Clearing comes between two fillings, as when the page is used again. If the camera "old"
    // survived it, the list would have one entry more than expected.
    page.clearData();
    page.setOrderInfo(0, QStringLiteral("P1"), QStringLiteral("O1"), QStringLiteral("1-100"), cameras, QStringLiteral("客厅"));
    QCOMPARE(entries(page.cameraBox()), expected);
    QCOMPARE(page.cameraBox()->currentIndex(), 0);
    QCOMPARE(labelText(&page, "m_labelProjectNum"), QStringLiteral("P1"));
    QCOMPARE(labelText(&page, "m_labelOrderNum"), QStringLiteral("O1"));
    QCOMPARE(labelText(&page, "m_labelOrderName"), QStringLiteral("客厅"));
    QCOMPARE(labelText(&page, "m_labelOldFrames"), QStringLiteral("1-100"));
}

// Three refusals are told apart: nothing typed, a form that cannot be read, and readable frames
// that the order does not have. An empty message stands for a request that is sent.
void tst_RerenderPages::confirmation_data()
{
    QTest::addColumn<QString>("orderFrames");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");   // empty: the request leaves
    QTest::newRow("empty") << "1-100" << "" << "请输入补帧号";
    QTest::newRow("spaces only") << "1-100" << "   " << "请输入补帧号";
    QTest::newRow("below the range") << "1-100" << "0" << "补帧号超出范围";
    QTest::newRow("inside") << "1-100" << "1,50-60,100" << "";
    // One frame outside refuses the whole entry: 1-100 alone would pass, and nothing is sent for
    // the part that fits.
    QTest::newRow("one past the end") << "1-100" << "1-100,101" << "补帧号超出范围";
    QTest::newRow("empty item") << "1-100" << "1,,2" << "补帧号格式错误";
    QTest::newRow("trailing comma") << "1-100" << "1,2," << "补帧号格式错误";
    // 1234567 is also beyond 100, yet the format message is expected, so the form is judged before
    // the range.
    QTest::newRow("seven digits") << "1-100" << "1234567" << "补帧号格式错误";
    // Order frames that cannot be read count as no frames at all, so even 1 is out of range
    // instead of being let through.
    QTest::newRow("unreadable order") << "x-y" << "1" << "补帧号超出范围";
    // A dash is both separator and minus sign. "5--3:1" runs from 5 down to -3, and "-3--1" is -3
    // to -1, which lies inside it.
    QTest::newRow("negative order frames") << "5--3:1" << "-3--1" << "";
    // 1-10:3 stands for 1, 4, 7 and 10. So 4 is accepted, while 5 in the next row is refused
    // although it lies between the two ends.
    QTest::newRow("order's own step") << "1-10:3" << "4" << "";
    QTest::newRow("off the order's step") << "1-10:3" << "5" << "补帧号超出范围";
}

void tst_RerenderPages::confirmation()
{
    QFETCH(QString, orderFrames);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    FormRerenderManual_Max page;
    page.clearData();
    page.setOrderInfo(0, QStringLiteral("P1"), QStringLiteral("O1"), orderFrames, QStringLiteral("camA,camB"), QString());
    QSignalSpy sent(&page, &FormRerenderManual_Max::signalRerenderManual);
    // Setting the text goes round the box's key filter, so rows with spaces reach the confirmation
    // although frameBoxKeys shows that a space cannot be typed.
    page.frameBox()->setText(typed);
    button(&page, "m_pushButtonOK")->click();
    QCOMPARE(page.message(), message);
    QCOMPARE(page.isMessageShown(), !message.isEmpty());
    if (!message.isEmpty()) {
        QCOMPARE(sent.count(), 0);
        QCOMPARE(page.frameBox()->text(), typed);   // kept for correction
        return;
    }
    QCOMPARE(sent.count(), 1);
    // The frames leave as text, not expanded into single numbers, and the camera is the first one
    // because no other was chosen.
    QCOMPARE(sent.first(), (QVariantList{0, QStringLiteral("P1"), QStringLiteral("O1"), typed.trimmed(), QStringLiteral("camA")}));
}

void tst_RerenderPages::enterConfirmsAndTypingClearsTheMessage()
{
    FormRerenderManual_Max page;
    page.clearData();
    page.setOrderInfo(0, QStringLiteral("P1"), QStringLiteral("O1"), QStringLiteral("1-100"), QStringLiteral("camA,camB"), QString());
    // The second camera is chosen so that the one sent proves the choice; the first would also be
    // sent by a page that ignored it.
    page.cameraBox()->setCurrentIndex(1);
    QSignalSpy sent(&page, &FormRerenderManual_Max::signalRerenderManual);
    QSignalSpy cancelled(&page, &FormRerenderManual_Max::signalCancel);
    QTest::keyClicks(page.frameBox(), QStringLiteral("0"));
    QTest::keyClick(page.frameBox(), Qt::Key_Return);
    QCOMPARE(page.message(), QStringLiteral("补帧号超出范围"));
    // Deleting the 0 leaves the box empty, which would be refused if confirmed, but a change of
    // text only takes the old message away and judges nothing.
    QTest::keyClick(page.frameBox(), Qt::Key_Backspace);
    QVERIFY(!page.isMessageShown());
    QCOMPARE(page.message(), QString());
    QTest::keyClicks(page.frameBox(), QStringLiteral("7"));
    // The keypad's Enter is a different key code from Return, so both need to confirm.
    QTest::keyClick(page.frameBox(), Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(sent.count(), 1);
    QCOMPARE(sent.first().at(4).toString(), QStringLiteral("camB"));
    button(&page, "m_pushButtonCancel")->click();
    QCOMPARE(cancelled.count(), 1);
}

// Each row sends one key to a box holding "12" with the cursor at its end. A key that is taken
// changes the text there; a refused one leaves "12".
void tst_RerenderPages::frameBoxKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("after");   // the box held "12" before
    QTest::newRow("digit") << int(Qt::Key_5) << 0 << "5" << "125";
    QTest::newRow("comma") << int(Qt::Key_Comma) << 0 << "," << "12,";
    QTest::newRow("dash") << int(Qt::Key_Minus) << 0 << "-" << "12-";
    QTest::newRow("keypad digit") << int(Qt::Key_3) << int(Qt::KeypadModifier) << "3" << "123";
    QTest::newRow("backspace") << int(Qt::Key_Backspace) << 0 << "" << "1";
    // The colon is refused, so a step such as the one in an order's "1-10:3" cannot be typed by
    // key.
    QTest::newRow("colon") << int(Qt::Key_Colon) << int(Qt::ShiftModifier) << ":" << "12";
    QTest::newRow("space") << int(Qt::Key_Space) << 0 << " " << "12";
    QTest::newRow("letter") << int(Qt::Key_A) << 0 << "a" << "12";
    QTest::newRow("delete") << int(Qt::Key_Delete) << 0 << "" << "12";
    QTest::newRow("left arrow then digit is refused too") << int(Qt::Key_Left) << 0 << "" << "12";
    QTest::newRow("select all") << int(Qt::Key_A) << int(Qt::ControlModifier) << "" << "12";
    QTest::newRow("undo") << int(Qt::Key_Z) << int(Qt::ControlModifier) << "" << "12";
    QTest::newRow("ctrl and a digit") << int(Qt::Key_5) << int(Qt::ControlModifier) << "" << "12";
}

void tst_RerenderPages::frameBoxKeys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, text);
    QFETCH(QString, after);
    LineEditRerenderNum box;
    QTest::keyClicks(&box, QStringLiteral("12"));
    QCOMPARE(box.text(), QStringLiteral("12"));
    // The event is built by hand so that key, modifiers and text are exactly the row's. sendEvent
    // delivers it at once, so the text can be compared without waiting.
    QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), text);
    QApplication::sendEvent(&box, &press);
    // A moved cursor does not show in the text, so a 9 is typed after the arrow: "129" means the
    // cursor stayed at the end, "192" would mean it had moved.
    if (QLatin1String(QTest::currentDataTag()).startsWith(QLatin1String("left arrow"))) {
        QTest::keyClicks(&box, QStringLiteral("9"));
        after = QStringLiteral("129");   // the cursor stayed at the end
    }
    QCOMPARE(box.text(), after);
}

void tst_RerenderPages::frameBoxHasNoEditMenu()
{
    LineEditRerenderNum box;
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), box.mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(&box, &event);
    // The menu is looked up as a child of the box. It has to exist and be empty: the context menu
    // event is answered, but with no copy, paste or undo entries that would go round the key
    // filter.
    QMenu *menu = box.findChild<QMenu *>();
    QVERIFY(menu);
    QVERIFY(menu->actions().isEmpty());
    menu->close();
}

// The reply takes the place of the order's frames in setOrderInfo. The cameras argument has no
// effect here, as each layer brings its own camera.
void tst_RerenderPages::mayaLayers()
{
    FormRerenderManual_Maya page;
    page.clearData();
    page.setOrderInfo(1, QStringLiteral("P2"), QStringLiteral("O2"), QString::fromUtf8(kTwoLayers), QStringLiteral("ignored"),
                      QStringLiteral("角色"));
    QCOMPARE(entries(page.layerBox()), (QStringList{QStringLiteral("L1"), QStringLiteral("L2")}));
    QCOMPARE(page.layerBox()->currentIndex(), 0);
    QCOMPARE(labelText(&page, "m_labelOldFrames"), QStringLiteral("1-10"));
    QCOMPARE(labelText(&page, "m_labelProjectNum"), QStringLiteral("P2"));
    QCOMPARE(labelText(&page, "m_labelOrderName"), QStringLiteral("角色"));
    QSignalSpy sent(&page, &FormRerenderManual_Maya::signalRerenderManual);
    // Frames of the second layer are out of the first one's range...
    page.frameBox()->setText(QStringLiteral("25"));
    button(&page, "m_pushButtonOK")->click();
    QCOMPARE(page.message(), QStringLiteral("补帧号超出范围"));
    // ...and inside the second's, sent with its camera and name.
    page.layerBox()->setCurrentIndex(1);
    QCOMPARE(labelText(&page, "m_labelOldFrames"), QStringLiteral("20-30"));
    // The same 25 is confirmed again without being retyped, so the text outlives both the refusal
    // and the change of layer.
    button(&page, "m_pushButtonOK")->click();
    QCOMPARE(sent.count(), 1);
    QCOMPARE(sent.first(), (QVariantList{1, QStringLiteral("P2"), QStringLiteral("O2"), QStringLiteral("25"),
                                         QStringLiteral("cam2"), QStringLiteral("L2")}));
}

void tst_RerenderPages::mayaLayerWithoutCameraOrFrames()
{
    FormRerenderManual_Maya page;
    page.clearData();
    // The first A has a number for a camera, the second A has neither camera nor frames, and B has
    // a camera but no frames. All three are still listed.
    page.setOrderInfo(1, QStringLiteral("P2"), QStringLiteral("O2"),
                      QStringLiteral(R"({"MAYA_FRAMES":[{"LAYER":"A","CAMERS":7,"FRAMES":"1-5"},{"LAYER":"A"},)"
                                     R"({"LAYER":"B","CAMERS":"c"}]})"),
                      QString(), QString());
    // Two layers of one name are two entries; each keeps its own camera and frames.
    QCOMPARE(entries(page.layerBox()), (QStringList{QStringLiteral("A"), QStringLiteral("A"), QStringLiteral("B")}));
    QSignalSpy sent(&page, &FormRerenderManual_Maya::signalRerenderManual);
    page.frameBox()->setText(QStringLiteral("3"));
    button(&page, "m_pushButtonOK")->click();
    QCOMPARE(sent.count(), 1);
    QCOMPARE(sent.first().at(4).toString(), QString());   // a camera that is no text
    // The second entry is also called A. Looked up by name it would find the first A with 1-5 and
    // accept 3; the refusal shows that the entry's position decides.
    page.layerBox()->setCurrentIndex(1);
    button(&page, "m_pushButtonOK")->click();
    QCOMPARE(page.message(), QStringLiteral("补帧号超出范围"));   // no frames: nothing is in range
    page.layerBox()->setCurrentIndex(2);
    button(&page, "m_pushButtonOK")->click();
    QCOMPARE(page.message(), QStringLiteral("补帧号超出范围"));
    QCOMPARE(sent.count(), 1);
}

// In none of these is there a layer in an array under MAYA_FRAMES of a top-level object; the last
// row has the key, but one level too deep.
void tst_RerenderPages::mayaRepliesWithoutLayers_data()
{
    QTest::addColumn<QString>("reply");
    QTest::newRow("empty array") << R"({"MAYA_FRAMES":[]})";
    QTest::newRow("a string") << R"({"MAYA_FRAMES":"1-10"})";
    QTest::newRow("no key") << R"({"MAX_FRAMES":"1-10"})";
    QTest::newRow("no JSON") << "MAYA_FRAMES";
    QTest::newRow("an array") << R"([{"MAYA_FRAMES":[]}])";
}

void tst_RerenderPages::mayaRepliesWithoutLayers()
{
    QFETCH(QString, reply);
    FormRerenderManual_Maya page;
    // A good reply is loaded first, so that layers or labels left over from it would show up in
    // the checks below.
    page.setOrderInfo(1, QStringLiteral("P0"), QStringLiteral("O0"), QString::fromUtf8(kTwoLayers), QString(), QStringLiteral("旧"));
    page.clearData();
    page.setOrderInfo(1, QStringLiteral("P2"), QStringLiteral("O2"), reply, QString(), QStringLiteral("新"));
    QCOMPARE(page.layerBox()->count(), 0);
    // The labels stay empty although P2, O2 and a name were passed: a reply without layers fills
    // in nothing, not even the order's own data.
    QCOMPARE(labelText(&page, "m_labelProjectNum"), QString());
    QCOMPARE(labelText(&page, "m_labelOrderNum"), QString());
    QCOMPARE(labelText(&page, "m_labelOrderName"), QString());
    QCOMPARE(labelText(&page, "m_labelOldFrames"), QString());
    QSignalSpy sent(&page, &FormRerenderManual_Maya::signalRerenderManual);
    // With no layer to check against, a well-formed number is refused as out of range and no
    // request leaves.
    page.frameBox()->setText(QStringLiteral("1"));
    button(&page, "m_pushButtonOK")->click();
    QCOMPARE(page.message(), QStringLiteral("补帧号超出范围"));
    QCOMPARE(sent.count(), 0);
}

// Continue answers 0 and cancel answers 1, whatever the flag. The flag decides whether the result
// folder button is offered: 1 hides it, 0 and -1 do not.
void tst_RerenderPages::questionButtons_data()
{
    QTest::addColumn<int>("renderFlag");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("result");
    QTest::newRow("offline job, continue") << 1 << "btnContinue" << 0;
    QTest::newRow("online order, cancel") << 0 << "btnCancel" << 1;
    QTest::newRow("no flag, continue") << -1 << "btnContinue" << 0;
}

void tst_RerenderPages::questionButtons()
{
    QFETCH(int, renderFlag);
    QFETCH(QString, button);
    QFETCH(int, result);
    auto *page = new FormContinueOrCancel(QStringLiteral("T100"), QStringLiteral("op1"), QStringLiteral("u1"), renderFlag);
    auto *dialog = new Dialog(page, QStringLiteral("提示"), false, false, false);
    // The shell deletes itself after closing, which is why it is made with new and watched through
    // a QPointer that turns null when it is gone. That deletion waits for the event loop, so the
    // last check has to poll.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<Dialog> shell = dialog;
    page->setText(QStringLiteral("优先帧已渲染完成，是否继续渲染？\r\n详细信息：线下订单T100"));
    dialog->show();
    QCOMPARE(page->findChild<QTextBrowser *>(QStringLiteral("textBrowser"))->toPlainText(),
             QStringLiteral("优先帧已渲染完成，是否继续渲染？\n详细信息：线下订单T100"));
    // isHidden tells whether the button itself was hidden, independent of whether its window is on
    // screen.
    QCOMPARE(page->findChild<QPushButton *>(QStringLiteral("btnOpenResultFolder"))->isHidden(), renderFlag == 1);
    QSignalSpy answered(page, &FormContinueOrCancel::signalSendContinueOrCancel);
    page->findChild<QPushButton *>(button)->click();
    QCOMPARE(answered.count(), 1);
    QCOMPARE(answered.first(), (QVariantList{result, QStringLiteral("T100"), QStringLiteral("op1")}));
    // The shell closes with the answer and goes.
    QTRY_VERIFY_WITH_TIMEOUT(shell.isNull(), 20000);
}

// The folder is the setting, then the user, then the job number. An empty result means refusal:
// for a part that could lead elsewhere (a slash, a backslash, "..", a drive), for an empty id,
// which would name the user's own folder, and for a setting that is not absolute.
void tst_RerenderPages::resultFolder_data()
{
    QTest::addColumn<QString>("resultDir");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("transId");
    QTest::addColumn<QString>("expected");   // "<drive>" stands for the mapped D:\out
    const QString home = QStringLiteral("/srv/results");
    QTest::newRow("plain folder") << home << "u1" << "T100" << home + QStringLiteral("/u1/T100");
    QTest::newRow("trailing slash") << home + QStringLiteral("/") << "u1" << "T100" << home + QStringLiteral("/u1/T100");
    QTest::newRow("Windows form") << "D:/out" << "u1" << "T100" << "<drive>/u1/T100";
    QTest::newRow("Windows backslashes") << "D:\\out\\" << "u1" << "T100" << "<drive>/u1/T100";
    QTest::newRow("parent id") << home << "u1" << "../x" << "";
    QTest::newRow("dot dot") << home << "u1" << ".." << "";
    QTest::newRow("slash in id") << home << "u1" << "a/b" << "";
    QTest::newRow("backslash in id") << home << "u1" << "a\\b" << "";
    QTest::newRow("drive id") << home << "u1" << "C:" << "";
    QTest::newRow("empty id") << home << "u1" << "" << "";
    QTest::newRow("unsafe user") << home << "../u" << "T100" << "";
    QTest::newRow("relative setting") << "out" << "u1" << "T100" << "";
}

void tst_RerenderPages::resultFolder()
{
    QFETCH(QString, resultDir);
    QFETCH(QString, user);
    QFETCH(QString, transId);
    QFETCH(QString, expected);
    // Where D:\out lands depends on the host, so the expected start is worked out at run time and
    // put in place of the marker. Cleaning the path makes it comparable with the result.
    const QString drive = QDir::cleanPath(QString::fromStdString(platform::windowsToHostPath("D:\\out")));
    expected.replace(QStringLiteral("<drive>"), drive);
    QCOMPARE(FormContinueOrCancel::resultFolder(resultDir, user, transId), expected);
}

void tst_RerenderPages::openFolderMakesItOnceAndStaysOpen()
{
    const QString results = m_env.root() + QStringLiteral("/results");
    const QString recorder = m_env.root() + QStringLiteral("/opened.txt");
    QVERIFY(ClientSettings::write(QStringLiteral("ResultDir"), results));
    // While this variable is set, the test finds each opening as a line in the named file. It is
    // unset after the clicks so that later tests do not write there.
    qputenv("KORVANE_URL_RECORDER", recorder.toUtf8());
    FormContinueOrCancel page(QStringLiteral("T100"), QStringLiteral("op1"), QStringLiteral("u1"), 0);
    QSignalSpy answered(&page, &FormContinueOrCancel::signalSendContinueOrCancel);
    page.findChild<QPushButton *>(QStringLiteral("btnOpenResultFolder"))->click();
    QVERIFY(QDir(results + QStringLiteral("/u1/T100")).exists());
    // The folder exists by now, and the second click has to open it just the same: two equal lines
    // are expected.
    page.findChild<QPushButton *>(QStringLiteral("btnOpenResultFolder"))->click();
    qunsetenv("KORVANE_URL_RECORDER");
    const QString line = QStringLiteral("folder:") + results + QStringLiteral("/u1/T100");
    QCOMPARE(recorded(recorder), (QStringList{line, line}));
    // Looking at the results is not an answer to the question, so neither click may send one.
    QCOMPARE(answered.count(), 0);
}

void tst_RerenderPages::unsafeJobNumberOpensNothing()
{
    const QString results = m_env.root() + QStringLiteral("/results2");
    const QString recorder = m_env.root() + QStringLiteral("/opened2.txt");
    QVERIFY(ClientSettings::write(QStringLiteral("ResultDir"), results));
    qputenv("KORVANE_URL_RECORDER", recorder.toUtf8());
    // Joined without a check, "../x" would give results2/u1/../x, which is results2/x; one level
    // further up it would be x under the root. Both places are looked at below.
    FormContinueOrCancel page(QStringLiteral("../x"), QStringLiteral("op1"), QStringLiteral("u1"), 0);
    page.findChild<QPushButton *>(QStringLiteral("btnOpenResultFolder"))->click();
    qunsetenv("KORVANE_URL_RECORDER");
    QVERIFY(recorded(recorder).isEmpty());
    // Not even the results folder itself is made, so the refusal has to come before any folder is
    // created.
    QVERIFY(!QDir(results).exists());
    QVERIFY(!QDir(m_env.root() + QStringLiteral("/results2/x")).exists());
    QVERIFY(!QDir(m_env.root() + QStringLiteral("/x")).exists());
}

// Supplies main with the application object that widgets need. The moc output is included below
// because the Q_OBJECT class is declared in a source file, not in a header.
QTEST_MAIN(tst_RerenderPages)
#include "tst_RerenderPages.moc"
