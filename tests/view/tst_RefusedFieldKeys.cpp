// Where the keys are after 确定 is refused, offscreen: in the batch window each of the three
// refusals of the typed name (none, one the project has, not 1 to 15 digits) gives the keys back to
// the name, its whole text selected, so that the name typed next replaces it and a second 确定
// sends that one; during a save's wait the disabled 确定 hands them to the name (never to 取消); after
// a save that failed (no answer in time, an answer that cannot be read) they are back on 确定, where
// the click left them, so that Return or Space is the retry, unless the user typed or took them
// elsewhere meanwhile.
// In the 3ds Max job window each box that refuses a field (the node count, the priority frames
// missing or ill-formed) gives the keys to that field, its text selected, once it is answered; the
// box that finds no batch leaves them on 确定.

#include "Dialog.h"
#include "BatchRows.h"
#include "FormBatchAdded.h"
#include "FormCreateProjectJob.h"
#include "ModalAnswer.h"
#include "OperatorWindowRig.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QtTest>

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

template <typename T>
T *child(QObject *parent, const char *name)
{
    T *found = parent->findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("no child %s", name);
    return found;
}

// Keys typed into whatever window has them, as the window system hands them on.
void typeIntoActiveWindow(const QString &text)
{
    for (const QChar c : text)
        QTest::keyClick(QApplication::activeWindow()->windowHandle(), c.toLatin1());
}

// The widget that has the keys, by name.
QString keysAt()
{
    const QWidget *focus = QApplication::focusWidget();
    return focus ? focus->objectName() : QStringLiteral("no widget");
}

// The text line of the widget that has the keys: a text box's own, a number box's inside it.
QLineEdit *lineWithTheKeys()
{
    QWidget *focus = QApplication::focusWidget();
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(focus))
        return spin->findChild<QLineEdit *>();
    return qobject_cast<QLineEdit *>(focus);
}

// The operator's window shown and its batch window open for P1 with the keys, the project's batch
// 77 known: the window, its page, the name and 确定.
struct BatchWindow
{
    OperatorWindow win;
    Dialog *window = nullptr;
    FormBatchAdded *page = nullptr;
    QLineEdit *name = nullptr;
    QPushButton *ok = nullptr;

    bool open()
    {
        if (!showOperatorWindow(win))
            return false;
        win.w.slotShowBatchWindow(s("P1"));
        page = win.w.findChild<FormBatchAdded *>();
        page->slotGetProjectBatch(batchRows({{2, "77"}}), true, QString());
        window = shellOf(page);
        name = child<QLineEdit>(page, "m_lineEditBatch");
        ok = child<QPushButton>(page, "m_pushButtonOK");
        return QTest::qWaitFor([this] { return QApplication::activeWindow() == window; }, 10000);
    }
};

} // namespace

class tst_RefusedFieldKeys : public QObject
{
    Q_OBJECT
private slots:
    void aRefusedBatchNameIsTypedOver_data();
    void aRefusedBatchNameIsTypedOver();
    void aFailedSaveGivesTheKeysBackToOk_data();
    void aFailedSaveGivesTheKeysBackToOk();
    void aFailedSaveLeavesTheKeysWhereTheUserPutThem_data();
    void aFailedSaveLeavesTheKeysWhereTheUserPutThem();
    void aJobFieldRefusedByItsBoxHasTheKeys_data();
    void aJobFieldRefusedByItsBoxHasTheKeys();
};

void tst_RefusedFieldKeys::aRefusedBatchNameIsTypedOver_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("error");
    QTest::newRow("nothing typed") << QString() << s("批次不能为空");
    QTest::newRow("spaces only") << s("   ") << s("批次不能为空");
    QTest::newRow("a batch the project has") << s("77") << s("该批次已存在");
    QTest::newRow("letters") << s("abc") << s("批次只能由数字组成，且最大长度为15！");
    QTest::newRow("sixteen digits, spaces around") << s(" 1234567890123456 ") << s("批次只能由数字组成，且最大长度为15！");
}

// 确定 clicked over a refused name: the red line, the keys in the name with all of it selected; the
// digits typed next are the name, and 确定 sends them.
void tst_RefusedFieldKeys::aRefusedBatchNameIsTypedOver()
{
    QFETCH(QString, typed);
    QFETCH(QString, error);
    BatchWindow batch;
    QVERIFY(batch.open());
    FormBatchAdded *page = batch.page;
    QLineEdit *name = batch.name;
    QPushButton *ok = batch.ok;
    QCOMPARE(keysAt(), name->objectName());
    typeIntoActiveWindow(typed);
    QCOMPARE(name->text(), typed);
    QSignalSpy change(page, &FormBatchAdded::signalSendProjectChangeData);

    clickAsUser(ok);
    QVERIFY(page->isErrorShown());
    QCOMPARE(page->errorText(), error);
    QCOMPARE(change.count(), 0);
    QCOMPARE(keysAt(), name->objectName());
    QCOMPARE(name->selectedText(), typed);
    QCOMPARE(name->text(), typed);

    typeIntoActiveWindow(s("123"));
    QCOMPARE(name->text(), s("123"));
    clickAsUser(ok);
    QCOMPARE(change.count(), 1);
    QCOMPARE(change.at(0).at(0).value<QList<ProjectBatch_c>>().value(0).batchName, s("123"));
}

void tst_RefusedFieldKeys::aFailedSaveGivesTheKeysBackToOk_data()
{
    QTest::addColumn<bool>("unreadable");   // else no answer in time
    QTest::addColumn<int>("key");           // the retry's
    QTest::newRow("no answer in time, Return") << false << int(Qt::Key_Return);
    QTest::newRow("no answer in time, Space") << false << int(Qt::Key_Space);
    QTest::newRow("an answer that cannot be read, Return") << true << int(Qt::Key_Return);
}

// A name that was fine, its save failed: the keys are back on 确定, where the click left them (the
// disabled button handed them to the name during the wait), the name as typed and not selected;
// Return or Space there sends it again and the window stays.
void tst_RefusedFieldKeys::aFailedSaveGivesTheKeysBackToOk()
{
    QFETCH(bool, unreadable);
    QFETCH(int, key);
    BatchWindow batch;
    QVERIFY(batch.open());
    FormBatchAdded *page = batch.page;
    QLineEdit *name = batch.name;
    QPushButton *ok = batch.ok;
    qint64 now = 0;
    page->setClock([&now] { return now; });
    typeIntoActiveWindow(s("5"));
    QSignalSpy change(page, &FormBatchAdded::signalSendProjectChangeData);
    QSignalSpy hide(page, &FormBatchAdded::signalHideAddBatchDlg);
    clickAsUser(ok);
    QVERIFY(page->isWaitingForSave());
    QCOMPARE(change.count(), 1);
    QCOMPARE(keysAt(), name->objectName());
    if (unreadable) {
        page->slotSaveUnreadable();
    } else {
        now += FormBatchAdded::kSaveTimeoutMs;
        page->checkSaveTimeout();
    }
    QVERIFY(!page->isWaitingForSave());
    QVERIFY(page->isErrorShown());
    QCOMPARE(keysAt(), ok->objectName());
    QCOMPARE(name->selectedText(), QString());
    QCOMPARE(name->text(), s("5"));

    QTest::keyClick(batch.window->windowHandle(), Qt::Key(key));
    QCOMPARE(hide.count(), 0);
    QVERIFY(batch.window->isVisible());
    QCOMPARE(change.count(), 2);
    QCOMPARE(change.at(1).at(0).value<QList<ProjectBatch_c>>().value(0).batchName, s("5"));
}

void tst_RefusedFieldKeys::aFailedSaveLeavesTheKeysWhereTheUserPutThem_data()
{
    QTest::addColumn<bool>("clickFirst");   // into the name, before typing
    QTest::newRow("typed where the keys were") << false;
    QTest::newRow("clicked into the name, then typed") << true;
}

// The user who typed in the name during the wait keeps the keys there when it fails.
void tst_RefusedFieldKeys::aFailedSaveLeavesTheKeysWhereTheUserPutThem()
{
    QFETCH(bool, clickFirst);
    BatchWindow batch;
    QVERIFY(batch.open());
    FormBatchAdded *page = batch.page;
    QLineEdit *name = batch.name;
    typeIntoActiveWindow(s("5"));
    clickAsUser(batch.ok);
    QVERIFY(page->isWaitingForSave());
    if (clickFirst)
        QTest::mouseClick(batch.window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          name->mapTo(batch.window, name->rect().center()));
    QCOMPARE(keysAt(), name->objectName());
    typeIntoActiveWindow(s("6"));
    page->slotSaveUnreadable();
    QCOMPARE(keysAt(), name->objectName());
    QCOMPARE(name->text(), s("56"));
}

void tst_RefusedFieldKeys::aJobFieldRefusedByItsBoxHasTheKeys_data()
{
    // The page given its project (the node range 3 up) and a batch or not, the steps on it (as
    // tst_ProjectJobs writes them), the box's text, the field that has the keys once the box is
    // answered and its text; what is typed then and the commit's argument it gives (its index).
    QTest::addColumn<bool>("withProject");
    QTest::addColumn<bool>("withBatch");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("retyped");
    QTest::addColumn<int>("argument");
    const QStringList anim{s("click:m_radioButtonAnimation"), s("click:m_checkBoxSetFirstFrame")};
    QTest::newRow("the node count below 3")
        << false << true << QStringList{s("click:checkBox_MaxNode"), s("spin:spinBox_MaxNode=2")}
        << s("任务单下设置的最大分布式节点数不能小于3！") << s("spinBox_MaxNode") << s("2") << s("4") << 0;
    QTest::newRow("no priority frames") << true << true << anim << s("请输入优先渲染帧！") << s("m_lineEditFirstFrames")
                                        << QString() << s("1,5") << 9;
    QTest::newRow("priority frames ill-formed")
        << true << true << (anim + QStringList{s("text:m_lineEditFirstFrames=1;5")}) << s("输入格式不正确或已超过10帧！")
        << s("m_lineEditFirstFrames") << s("1;5") << s("1,5") << 9;
    // No field's refusal: the keys stay on 确定.
    QTest::newRow("no batch") << true << false << QStringList() << s("当前项目还没有批次，请新建批次！")
                              << s("m_pushButtonConfirm") << QString() << QString() << -1;
}

// 确定 in the job window, refused by a box about one field: once the box is answered that field has
// the keys with its text selected, and what is typed replaces it.
void tst_RefusedFieldKeys::aJobFieldRefusedByItsBoxHasTheKeys()
{
    QFETCH(bool, withProject);
    QFETCH(bool, withBatch);
    QFETCH(QStringList, steps);
    QFETCH(QString, message);
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, retyped);
    QFETCH(int, argument);
    TempEnv env;
    FormCreateProjectJob page;
    page.setFileId(55);
    if (withProject)
        page.setProjectInfo(s("P1"), s("城市"), 20);
    if (withBatch)
        page.slotGetProjectBatch(batchRows({{9, "b2"}}), true);
    page.show();
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), static_cast<QWidget *>(&page), 10000);
    for (const QString &step : steps) {
        const QString what = step.section(QLatin1Char(':'), 0, 0);
        const QString rest = step.section(QLatin1Char(':'), 1);
        const QByteArray name = rest.section(QLatin1Char('='), 0, 0).toUtf8();
        if (what == QLatin1String("click"))
            child<QAbstractButton>(&page, name.constData())->click();
        else if (what == QLatin1String("text"))
            child<QLineEdit>(&page, name.constData())->setText(rest.section(QLatin1Char('='), 1));
        else if (what == QLatin1String("spin"))
            child<QSpinBox>(&page, name.constData())->setValue(rest.section(QLatin1Char('='), 1).toInt());
    }
    QSignalSpy single(&page, &FormCreateProjectJob::signalCommitNewJob);
    auto *confirm = child<QPushButton>(&page, "m_pushButtonConfirm");
    {
        ModalAnswer answer({0});
        clickAsUser(confirm);
        QCOMPARE(answer.seen.size(), 1);
        QCOMPARE(answer.seen.first().text, message);
    }
    QCOMPARE(single.count(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), static_cast<QWidget *>(&page), 10000);
    QCOMPARE(keysAt(), field);
    if (argument < 0)
        return;
    QLineEdit *box = lineWithTheKeys();
    QVERIFY(box);
    QCOMPARE(box->text(), text);
    QCOMPARE(box->selectedText(), text);
    typeIntoActiveWindow(retyped);
    QCOMPARE(box->text(), retyped);
    clickAsUser(confirm);
    QCOMPARE(single.count(), 1);
    QCOMPARE(single.at(0).at(argument).toString(), retyped);
}

QTEST_MAIN(tst_RefusedFieldKeys)
#include "tst_RefusedFieldKeys.moc"
