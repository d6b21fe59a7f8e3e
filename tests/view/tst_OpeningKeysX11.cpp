// The keys as a window of the client opens, on an X server of the test's own with no window manager
// (Xvfb), by the X input focus and keys typed through the server: the project upload window opened
// by a click on the project disk's 上传 takes a typed path and Return (both languages); Return and
// Space at the opening of every page window press none of its buttons and close none of them through
// the title bar's ✕, the keys being in its first text or number box (or with the window, without
// one); a message box answers Return and Space as it did when its ✕ took the keys (a question's
// last button), never with another button; after 确定 refused a field (the batch window's name, the
// 3ds Max job window's priority frames once their box is answered by a click) the keys are in that
// field with its text selected, so that what is typed next replaces it.

#include "Dialog.h"
#include "FormBatchAdded.h"
#include "FormCreateMayaProjectJob.h"
#include "FormCreateProjectJob.h"
#include "FormDelOrderRecord.h"
#include "FormSkyDrive_offline.h"
#include "FormUploadProjectFile.h"
#include "ModalAnswer.h"
#include "OperatorWindowRig.h"
#include "SharedDialogs.h"
#include "TextChecks.h"
#include "X11Input.h"
#include "XvfbServer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QTranslator>
#include <QtTest>

#include <functional>
#include <memory>

using namespace x11input;

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// The operator's window shown on the screen with the X input focus, as the user's first click
// leaves it.
bool showWithTheKeys(OperatorWindow &win)
{
    if (!showOperatorWindow(win))
        return false;
    win.w.activateWindow();
    return QTest::qWaitFor([&win] { return inputFocus() == windowOf(&win.w); }, 10000);
}

// Counts the key presses the client hands to the widgets of one window.
class KeysInto final : public QObject
{
public:
    explicit KeysInto(const QWidget *window)
        : m_window(window)
    {
        qApp->installEventFilter(this);
    }
    int count = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && watched->isWidgetType()
            && static_cast<QWidget *>(watched)->window() == m_window)
            ++count;
        return false;
    }

private:
    const QWidget *m_window;
};

// A key typed into the window that has the keys, and handled there (also when it ends the window).
bool typedInto(const QWidget *window, xcb_keysym_t key)
{
    KeysInto keys(window);
    if (!pressKey(key))
        return false;
    const bool got = QTest::qWaitFor([&keys] {
        settle();
        return keys.count > 0;
    }, 10000);
    settle();
    return got;
}

const QList<QPair<const char *, xcb_keysym_t>> keys{{"Return", kReturn}, {"Space", kSpace}};

const QStringList titleButtons{QStringLiteral("minimizeBtn"), QStringLiteral("normalBtn"), QStringLiteral("closeBtn")};

RecvProjectList_c projectP1(OperatorWindow &win)
{
    return win.tables.getProjectTable()->getProject(QStringLiteral("P1"));
}

// Runs fn once the box of the event loop now running (a modal one, not the modal window `over` it
// stands on) stands with the X input focus; false when none came within the bound.
class WhenBoxStands final : public QObject
{
public:
    explicit WhenBoxStands(std::function<void(Dialog *)> fn, const QWidget *over = nullptr)
        : m_fn(std::move(fn))
        , m_over(over)
    {
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
        m_timer.start();
        m_bound.start();
    }
    bool ran = false;

private:
    void tick()
    {
        auto *box = qobject_cast<Dialog *>(QApplication::activeModalWidget());
        if (box == m_over)
            box = nullptr;
        if (box && box->isVisible() && inputFocus() == windowOf(box) && QApplication::activeWindow() == box) {
            m_timer.stop();
            ran = true;
            m_fn(box);
            return;
        }
        if (m_bound.hasExpired(10000)) {
            m_timer.stop();
            // No answer by keys came: the box goes unanswered so that the test goes on and fails.
            if (box)
                box->reject();
        }
    }
    std::function<void(Dialog *)> m_fn;
    const QWidget *m_over;
    QTimer m_timer;
    QElapsedTimer m_bound;
};

// Ends every modal window but the one under test that the keys open (a chooser, a message box), so
// that a key pressing a button shows as a failure, not as a test that waits for ever; names those.
class OtherModalsEnded final : public QObject
{
public:
    explicit OtherModalsEnded(const QWidget *kept)
        : m_kept(kept)
    {
        m_timer.setInterval(20);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || modal == m_kept)
                return;
            ended << modal->windowTitle();
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
            else
                modal->close();
        });
        m_timer.start();
    }
    QStringList ended;

private:
    QPointer<const QWidget> m_kept;
    QTimer m_timer;
};

// In the job window: 动画 and 设置优先渲染帧 ticked by clicks, then a click into the priority frames
// box, which then has the keys.
bool clickToPriorityFrames(const Dialog *job, QLineEdit *frames)
{
    for (const char *name : {"m_radioButtonAnimation", "m_checkBoxSetFirstFrame"}) {
        auto *button = job->findChild<QAbstractButton *>(QLatin1String(name));
        if (!button)
            return false;
        // On its mark: a check box as wide as its row takes no click right of its text.
        clickAt(button->mapToGlobal(QPoint(8, button->height() / 2)));
        if (!QTest::qWaitFor([button] { settle(); return button->isChecked(); }, 10000))
            return false;
    }
    if (!QTest::qWaitFor([frames] { settle(); return frames->isVisible() && frames->isEnabled(); }, 10000))
        return false;
    clickInto(frames);
    return QTest::qWaitFor([frames] { settle(); return QApplication::focusWidget() == frames; }, 10000);
}

} // namespace

class tst_OpeningKeysX11 : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void theUploadWindowTakesATypedPath_data();
    void theUploadWindowTakesATypedPath();
    void returnAndSpaceAtOpeningCloseNoWindow_data();
    void returnAndSpaceAtOpeningCloseNoWindow();
    void aMessageBoxAnswersReturnAsBefore_data();
    void aMessageBoxAnswersReturnAsBefore();
    void aRefusedFieldTakesWhatIsTypedNext_data();
    void aRefusedFieldTakesWhatIsTypedNext();

private:
    QTranslator m_translator;
};

void tst_OpeningKeysX11::initTestCase()
{
    QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"),
             "no X server: Xvfb (scripts/install-deps.sh) did not start");
    QVERIFY2(keycodeOf(kReturn) && keycodeOf(kSpace), "the X server's keyboard has no Return or Space");
}

void tst_OpeningKeysX11::theUploadWindowTakesATypedPath_data()
{
    QTest::addColumn<bool>("english");
    QTest::newRow("Chinese") << false;
    QTest::newRow("English") << true;
}

// As op on the project disk, 上传 clicked: the upload window has the keys in its file box, a path
// typed there without a click and Return offer the file for upload and the window stands; 上传 then
// asks for the file's upload.
void tst_OpeningKeysX11::theUploadWindowTakesATypedPath()
{
    QFETCH(bool, english);
    QVERIFY(speak(m_translator, english, QStringLiteral(KORVANE_QM)));
    const auto chinese = qScopeGuard([this] { speak(m_translator, false, QString()); });
    QTemporaryDir scenes;
    QVERIFY(scenes.isValid());
    const QString local = scenes.filePath(QStringLiteral("a.max"));
    QFile file(local);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("max") == 3);
    file.close();

    OperatorWindow win;
    QVERIFY(showOperatorWindow(win));
    auto *disk = win.w.findChild<FormSkyDrive_offline *>();
    QVERIFY(disk);
    disk->setProjectInfo(projectP1(win));
    // The disk page's controller hands the press on to the window as this does.
    connect(disk, &FormSkyDrive_offline::signalUpload, &win.w, &MainWindow::slotUpload_offlineSkyDrive);
    win.w.setofflineProjectPage_SkyDrive();
    QTRY_VERIFY_WITH_TIMEOUT(disk->uploadButton()->isVisible(), 10000);
    win.w.activateWindow();
    QTRY_COMPARE_WITH_TIMEOUT(inputFocus(), windowOf(&win.w), 10000);
    clickInto(disk->uploadButton());

    auto *page = win.w.findChild<FormUploadProjectFile *>();
    QVERIFY(page);
    Dialog *window = shellOf(page);
    QTRY_VERIFY_WITH_TIMEOUT(window && window->isVisible(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(inputFocus(), windowOf(window), 10000);
    settle();
    // The client has taken the server's focus in (on a busy machine it comes after the focus moved).
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), window, 10000);
    auto *box = page->findChild<QTextEdit *>(QStringLiteral("m_textEditUploadFilePath"));
    auto *list = page->findChild<QTextEdit *>(QStringLiteral("m_textEditUploadFileList"));
    QVERIFY(box && list);
    const QString focusAtOpening = focusName();

    QSignalSpy asked(page, &FormUploadProjectFile::signalUploadFile);
    QVERIFY2(typeText(local), qPrintable(QStringLiteral("a key for each letter of %1").arg(local)));
    QVERIFY(typedInto(window, kReturn));
    QVERIFY2(window->isVisible(), "Return closed the window");
    QTRY_COMPARE_WITH_TIMEOUT(list->toPlainText(), local, 10000);
    QCOMPARE(page->localPaths(), QStringList{local});
    QCOMPARE(box->toPlainText(), QString());
    QCOMPARE(focusAtOpening, box->objectName());
    QCOMPARE(asked.count(), 0);

    auto *upload = page->findChild<QAbstractButton *>(QStringLiteral("m_pushButtonFileUpload"));
    QVERIFY(upload && upload->isVisible());
    QCOMPARE(upload->text(), english ? s("Upload") : s("上传"));
    clickInto(upload);
    QTRY_COMPARE_WITH_TIMEOUT(asked.count(), 1, 10000);
    QCOMPARE(asked.at(0).at(0).toStringList(), QStringList{local});
    QCOMPARE(asked.at(0).at(2).toString(), s("P1"));
}

void tst_OpeningKeysX11::returnAndSpaceAtOpeningCloseNoWindow_data()
{
    // The window as the client opens it, the field that gets the keys (its first text or number box;
    // empty: a window without one, which holds them itself), the key typed.
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("key");
    const QList<QPair<const char *, const char *>> windows{
        {"项目文件上传", "m_textEditUploadFilePath"},
        {"已有批次", "m_lineEditBatch"},
        {"Max任务提交, one scene", "m_lineEditCameras"},
        {"Max任务提交, several scenes", ""},
        {"Maya任务提交", "m_lineEditExcelPath"},
        {"取消原因", "m_textEdit_OtherReason"},
        {"补帧", "m_lineEditNewFrames"},
        // Its path line takes no typing: the folder comes from 浏览 alone.
        {"设置", ""},
        {"任务调度", ""},
        {"新的项目", ""},
        {"修改下载路径", ""},
        {"消息中心", ""},
        {"订单详情", ""},
        {"项目详情", ""},
        {"取消扣费", ""},
        {"选择文件", ""},
        {"项目文件上传路径选择", ""},
        {"子任务预览", ""},
        {"关于客户端", ""},
        {"the delete confirmation", ""},
        {"插件列表", ""},
    };
    for (const auto &w : windows) {
        for (const auto &key : keys)
            QTest::addRow("%s, %s", w.first, key.first) << s(w.first) << s(w.second) << int(key.second);
    }
}

// Every page window the client opens for the user has the keys, in its first text or number box where
// it has one and never in a title-bar button; Return or Space then presses none of its buttons and
// leaves it standing.
void tst_OpeningKeysX11::returnAndSpaceAtOpeningCloseNoWindow()
{
    QFETCH(QString, window);
    QFETCH(QString, field);
    QFETCH(int, key);
    OperatorWindow win;
    QVERIFY(showWithTheKeys(win));
    const RecvProjectList_c project = projectP1(win);
    SharedDialogs shared(&win.w);
    QPointer<Dialog> shown;
    if (window == s("项目文件上传")) {
        win.w.slotUpload_offlineSkyDrive(s("P1/input"), project);
        shown = shellOf(win.w.findChild<FormUploadProjectFile *>());
    } else if (window == s("已有批次")) {
        // On its own: over the job window it is a window the batch veil rule decides about.
        win.w.slotShowBatchWindow(s("P1"));
        shown = shellOf(win.w.findChild<FormBatchAdded *>());
    } else if (window == s("Max任务提交, one scene")) {
        win.w.slotCommitJob_offline(project, 55);
        shown = shellOf(win.w.findChild<FormCreateProjectJob *>());
    } else if (window == s("Max任务提交, several scenes")) {
        win.w.slotCommitJob_multi_offline(project, {55, 56});
        shown = shellOf(win.w.findChild<FormCreateProjectJob *>());
    } else if (window == s("Maya任务提交")) {
        RecvProjectList_c maya = project;
        maya.RENDER_TYPE = 1;
        win.w.slotCommitJob_offline(maya, 55);
        shown = shellOf(win.w.findChild<FormCreateMayaProjectJob *>());
    } else if (window == s("取消原因")) {
        win.w.slotShowReasonsDlg();
    } else if (window == s("关于客户端")) {
        win.w.slotShowAbout();
    } else if (window == s("新的项目")) {
        win.w.slotNewProject_Project();
    } else if (window == s("the delete confirmation")) {
        win.w.slotShowDelOrderRecord(s("XD77"), {});
        shown = shellOf(win.w.findChild<FormDelOrderRecord *>());
    } else if (window == s("设置")) {
        shared.showSettings();
        shown = shared.settingsDialog();
    } else if (window == s("插件列表")) {
        shared.showPluginList();
        shown = shared.pluginDialog();
    }
    if (!shown) {
        for (Dialog *d : win.w.findChildren<Dialog *>()) {
            if (d->getTitle() == window)
                shown = d;
        }
        QVERIFY2(shown, qPrintable(window));
        // Shown as the window shows its dialogs: modal, centred over it.
        if (!shown->isVisible())
            shown->showDialogCenterOf(true, win.w.x(), win.w.y(), win.w.width(), win.w.height());
    }
    QVERIFY(shown);
    QTRY_VERIFY_WITH_TIMEOUT(shown && shown->isVisible(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(inputFocus(), windowOf(shown), 10000);
    settle();
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), shown.data(), 10000);
    const QWidget *focus = QApplication::focusWidget();
    const QString focusAtOpening = focus == shown ? QStringLiteral("the window") : focusName();
    QStringList pressed;
    for (QAbstractButton *button : shown->findChildren<QAbstractButton *>()) {
        if (button->window() == shown)
            connect(button, &QAbstractButton::clicked, this, [&pressed, button] { pressed << button->objectName(); });
    }

    OtherModalsEnded others(shown);
    QVERIFY(typedInto(shown, xcb_keysym_t(key)));
    QVERIFY2(shown && shown->isVisible(), "the window closed");
    QCOMPARE(pressed, QStringList());
    QCOMPARE(others.ended, QStringList());
    QCOMPARE(inputFocus(), windowOf(shown));
    // A choice opened by Space goes as the user would close it, without the window.
    if (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
    QVERIFY(shown->isVisible());
    QVERIFY2(!titleButtons.contains(focusAtOpening), qPrintable(focusAtOpening));
    QCOMPARE(focusAtOpening, field.isEmpty() ? QStringLiteral("the window") : field);
}

void tst_OpeningKeysX11::aMessageBoxAnswersReturnAsBefore_data()
{
    // The box, the key typed at its opening and the answer it gives.
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("answer");
    for (const auto &key : keys) {
        QTest::addRow("替换/跳过, %s", key.first) << s("替换/跳过") << int(key.second) << s("跳过");
        QTest::addRow("确定/取消, %s", key.first) << s("确定/取消") << int(key.second) << s("1");
        QTest::addRow("a notice, %s", key.first) << s("知道了") << int(key.second) << s("0");
    }
}

// A message box the client shows has the keys at its opening, held by the shell: Return and Space
// answer as its ✕ does, as they did when the ✕ took the keys; a two-button question is never
// answered with its other button.
void tst_OpeningKeysX11::aMessageBoxAnswersReturnAsBefore()
{
    QFETCH(QString, box);
    QFETCH(int, key);
    QFETCH(QString, answer);
    OperatorWindow win;
    QVERIFY(showWithTheKeys(win));
    QString focusAtOpening;
    bool keyTaken = false;
    const auto answerByKey = [&](Dialog *shown) {
        settle();
        focusAtOpening = QApplication::focusWidget() == shown ? QStringLiteral("the box") : focusName();
        keyTaken = typedInto(shown, xcb_keysym_t(key));
    };
    QString given;
    if (box == s("替换/跳过")) {
        QSignalSpy override(&win.w, &MainWindow::signalUploadProjectFile_DoOverride);
        WhenBoxStands whenShown(answerByKey);
        win.w.slotShowDialogAskOverride(s("a.max"), 1, s("P1/input"), "{}");
        QVERIFY(whenShown.ran);
        QCOMPARE(override.count(), 1);
        given = override.at(0).at(2).toInt() == 1 ? s("替换") : s("跳过");
    } else {
        const QString text = box == s("知道了") ? s("渲染失败") : s("余额不足");
        if (box == s("知道了"))
            win.w.slotDialogShowMessage1(s("提示"), text, s("知道了"), 1);
        else
            win.w.slotDialogShowMessage(s("提示"), text, s("确定"), s("取消"), 1);
        QPointer<Dialog> shown = boxShowing(&win.w, text);
        QVERIFY(shown && shown->isModal());
        QSignalSpy ended(shown.data(), &Dialog::signalEnded);
        QTRY_COMPARE_WITH_TIMEOUT(inputFocus(), windowOf(shown), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), shown.data(), 10000);
        answerByKey(shown);
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 10000);
        given = QString::number(ended.at(0).at(0).toInt());
        QTRY_VERIFY_WITH_TIMEOUT(!shown || !shown->isVisible(), 10000);
    }
    QVERIFY(keyTaken);
    QCOMPARE(given, answer);
    QCOMPARE(focusAtOpening, QStringLiteral("the box"));
}

void tst_OpeningKeysX11::aRefusedFieldTakesWhatIsTypedNext_data()
{
    // The window, what is typed into its field before 确定, the refusal shown, what is typed after.
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("retyped");
    QTest::newRow("已有批次, letters") << s("已有批次") << s("abc") << s("批次只能由数字组成，且最大长度为15！") << s("123");
    QTest::newRow("已有批次, nothing typed") << s("已有批次") << QString() << s("批次不能为空") << s("123");
    QTest::newRow("已有批次, a batch the project has") << s("已有批次") << s("77") << s("该批次已存在") << s("123");
    QTest::newRow("Max任务提交, priority frames ill-formed")
        << s("Max任务提交") << s("1;5") << s("输入格式不正确或已超过10帧！") << s("1,5");
    QTest::newRow("Max任务提交, no priority frames") << s("Max任务提交") << QString() << s("请输入优先渲染帧！") << s("1,5");
}

// As op: the field typed into, 确定 clicked and refused (the batch window's red line, the job
// window's box answered by a click on its button): the field has the keys again with its text
// selected, and the keys typed next replace it.
void tst_OpeningKeysX11::aRefusedFieldTakesWhatIsTypedNext()
{
    QFETCH(QString, window);
    QFETCH(QString, typed);
    QFETCH(QString, refusal);
    QFETCH(QString, retyped);
    OperatorWindow win;
    QVERIFY(showWithTheKeys(win));
    RecvProjectBatch_c known;
    known.id = 2;
    known.name = s("77");
    QPointer<Dialog> shown;
    QLineEdit *field = nullptr;
    QAbstractButton *confirm = nullptr;
    FormBatchAdded *batchPage = nullptr;
    if (window == s("已有批次")) {
        win.w.slotShowBatchWindow(s("P1"));
        batchPage = win.w.findChild<FormBatchAdded *>();
        batchPage->slotGetProjectBatch({known}, true, QString());
        shown = shellOf(batchPage);
        field = batchPage->findChild<QLineEdit *>(QStringLiteral("m_lineEditBatch"));
        confirm = batchPage->findChild<QAbstractButton *>(QStringLiteral("m_pushButtonOK"));
    } else {
        win.w.slotCommitJob_offline(projectP1(win), 55);
        auto *page = win.w.findChild<FormCreateProjectJob *>();
        page->slotGetProjectBatch({known}, true);
        shown = shellOf(page);
        field = page->findChild<QLineEdit *>(QStringLiteral("m_lineEditFirstFrames"));
        confirm = page->findChild<QAbstractButton *>(QStringLiteral("m_pushButtonConfirm"));
    }
    QVERIFY(shown && field && confirm);
    QTRY_VERIFY_WITH_TIMEOUT(shown->isVisible(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(inputFocus(), windowOf(shown), 10000);
    settle();
    // The client has taken the server's focus in (on a busy machine it comes after the focus moved).
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), static_cast<QWidget *>(shown.data()), 10000);
    if (!batchPage)
        QVERIFY2(clickToPriorityFrames(shown, field), "动画, 设置优先渲染帧 and the frames box by clicks");
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(field));
    QVERIFY(typeText(typed));
    QTRY_COMPARE_WITH_TIMEOUT(field->text(), typed, 10000);

    QString boxText;
    std::unique_ptr<WhenBoxStands> answerByClick;
    if (!batchPage) {
        answerByClick = std::make_unique<WhenBoxStands>([&boxText](Dialog *box) {
            auto *text = box->findChild<QTextBrowser *>(QStringLiteral("textBrowser"));
            boxText = text ? text->toPlainText() : QString();
            if (auto *button = box->findChild<QAbstractButton *>(QStringLiteral("btn0")))
                clickInto(button);
        }, shown);
    }
    clickInto(confirm);
    if (batchPage) {
        QTRY_VERIFY_WITH_TIMEOUT(batchPage->isErrorShown(), 10000);
        QCOMPARE(batchPage->errorText(), refusal);
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(answerByClick->ran && QApplication::activeModalWidget() == shown, 10000);
        QCOMPARE(boxText, refusal);
    }
    QTRY_COMPARE_WITH_TIMEOUT(inputFocus(), windowOf(shown), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), static_cast<QWidget *>(shown.data()), 10000);
    settle();
    QCOMPARE(focusName(), field->objectName());
    QCOMPARE(field->selectedText(), typed);

    QVERIFY(typeText(retyped));
    QTRY_COMPARE_WITH_TIMEOUT(field->text(), retyped, 10000);
    QVERIFY(shown->isVisible());
}

// On an X server of its own, whatever platform the test run asks for.
int main(int argc, char **argv)
{
    return x11input::execOnOwnXServer<tst_OpeningKeysX11>(argc, argv);
}

#include "tst_OpeningKeysX11.moc"
