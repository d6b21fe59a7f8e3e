// The Maya job window fed with batch lists and workbooks: the batch choice, the import through
// the file-choice seam, the commit it hands on, and its messages.

#include "Dialog.h"
#include "FormCreateMayaProjectJob.h"
#include "ModalAnswer.h"
#include "StandingBoxes.h"
#include "StyledComboBox.h"
#include "TempEnv.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTextBrowser>
#include <QTimer>
#include <QSignalSpy>
#include <QTranslator>
#include <QtTest>

#include <memory>

namespace {

// Only the id and the name are filled in, the two fields these tests compare.
RecvProjectBatch_c batch(qint64 id, const QString &name)
{
    RecvProjectBatch_c b;
    b.id = id;
    b.name = name;
    return b;
}

// The folder is a string literal given by the build, joined to the slash at compile time; the name
// must be Latin-1.
QString workbook(const char *name)
{
    return QStringLiteral(KORVANE_WORKBOOKS "/") + QLatin1String(name);
}

// Looks a widget up by type and object name, at any depth. A name that is missing, or that belongs
// to another type, stops a debug build here, at the cause, before the null pointer is used.
template <typename W>
W *child(const QWidget &window, const char *name)
{
    W *w = window.findChild<W *>(QLatin1String(name));
    Q_ASSERT(w);
    return w;
}

// Puts the four compared fields of a row into one string, so that a failed comparison shows them
// readably. An empty last field leaves a bar at the end, as in "shot_020.ma|beauty,shadow|1-50|".
QStringList rowTexts(const QList<CreateMayaJobParams_c> &rows)
{
    QStringList out;
    for (const CreateMayaJobParams_c &r : rows)
        out << QStringList{r.fileName, r.layerName, r.frames, r.firstFrames}.join(QLatin1Char('|'));
    return out;
}

// The first button of `window` the shell `over` covers only in part, if any.
QString cutButton(const QWidget *window, const QWidget *over)
{
    // Both rectangles must be in screen coordinates: frameGeometry of a top-level window already
    // is, while the button's corner has to be mapped.
    const QRect box = over->frameGeometry();
    for (const QPushButton *button : window->findChildren<QPushButton *>()) {
        // findChildren also goes down into dialogs owned by the window, the notice among them.
        // Their buttons have another window() and must not count, nor may hidden ones.
        if (!button->isVisible() || button->window() != window)
            continue;
        const QRect r(button->mapToGlobal(QPoint(0, 0)), button->size());
        // Cut means touched but not contained. With a box from x = 100 to 300, a button from 290
        // to 350 is cut; one from 200 to 260 is covered whole and one from 310 to 370 is clear, if
        // their heights lie within the box.
        if (box.intersects(r) && !box.contains(r))
            return button->objectName();
    }
    return QString();
}

} // namespace

// Drives the window through its two seams: setFileChooser stands in for the file dialog, and
// ModalAnswer answers the message boxes and records them in `seen`. The import is read on another
// thread, so a test that needs its result waits until isImporting turns false before it looks at
// rows, buttons or messages.
class TestMayaJobWindow : public QObject
{
    Q_OBJECT

private slots:
    // Each test, and each data row, gets a fresh environment. A window that is local to a test is
    // gone before cleanup takes the environment away.
    void init() { m_env = std::make_unique<TempEnv>(); }
    void cleanup() { m_env.reset(); }
    void theSecondBatchListReplacesTheFirst();
    void okWithoutABatchTellsSo();
    void okWithoutAnImportTellsSo();
    void anImportedSheetIsCommitted();
    void theImportRunsOffTheWindowsThread();
    void closingWhileReadingStopsTheRead();
    void oneSceneCarriesItsId();
    void aFailedImportCommitsNothing_data();
    void aFailedImportCommitsNothing();
    void aTooTallSheetIsRefusedInEnglish();
    void aCancelledChoiceKeepsThePath();
    void cancelEndsThroughTheHost();
    void firstFrameWidgetsGoTogether();
    void theFileDialogOpensAtHome();
    void importNoticeLeavesTheButtonsWhole_data();
    void importNoticeLeavesTheButtonsWhole();

private:
    std::unique_ptr<TempEnv> m_env;
};

void TestMayaJobWindow::theSecondBatchListReplacesTheFirst()
{
    FormCreateMayaProjectJob window;
    auto *box = child<StyledComboBox>(window, "m_comboBoxBatch");
    window.slotGetProjectBatch({batch(1, QStringLiteral("a")), batch(2, QStringLiteral("b"))}, true);
    // The second list replaces the first instead of being added to it, and its last entry becomes
    // the current one.
    window.slotGetProjectBatch({batch(5, QStringLiteral("100")), batch(6, QStringLiteral("200")), batch(7, QStringLiteral("300"))}, false);
    QCOMPARE(box->count(), 3);
    QCOMPARE(box->itemText(0), QStringLiteral("100"));
    QCOMPARE(box->currentText(), QStringLiteral("300"));
    QCOMPARE(window.batchIds(), (QList<qint64>{5, 6, 7}));
    // An empty list must clear the ids together with the box, or an id could remain without an
    // entry to choose it by.
    window.slotGetProjectBatch({}, false);
    QCOMPARE(box->count(), 0);
    QCOMPARE(box->currentIndex(), -1);
    QVERIFY(window.batchIds().isEmpty());
}

void TestMayaJobWindow::okWithoutABatchTellsSo()
{
    FormCreateMayaProjectJob window;
    window.setFileIds({11});
    // No batches, but files and a good import: the batch is the one thing OK can complain about.
    window.slotGetProjectBatch({}, true);
    window.setFileChooser([](QWidget *) { return workbook("two_scenes.xlsx"); });
    {
        // This inner ModalAnswer takes the message of the import and ends with the block, so the
        // one made for OK below sees a single message.
        ModalAnswer answers({0});
        window.on_m_pushButtonImportExcel_clicked();
        QTRY_VERIFY_WITH_TIMEOUT(!window.isImporting(), 10000);   // read on a thread of its own
    }
    QSignalSpy commit(&window, &FormCreateMayaProjectJob::signalCommitNewBatchMayaJob);
    ModalAnswer answers({0});
    window.on_m_pushButtonOK_clicked();
    QCOMPARE(commit.size(), 0);
    QCOMPARE(answers.seen.size(), 1);
    QCOMPARE(answers.seen.at(0).title, QStringLiteral("提示"));
    QCOMPARE(answers.seen.at(0).text, QStringLiteral("当前项目还没有批次，请新建批次！"));
    QCOMPARE(answers.seen.at(0).buttons, QStringList{QStringLiteral("知道了")});
    // The import button keeps its state (off after the import).
    QVERIFY(!child<QPushButton>(window, "m_pushButtonImportExcel")->isEnabled());
    // A refused OK keeps the imported rows, so they needn't be read again once there is a batch.
    QCOMPARE(window.jobParams().size(), 2);
}

void TestMayaJobWindow::okWithoutAnImportTellsSo()
{
    FormCreateMayaProjectJob window;
    // The other way round from the test before: a batch is there and the rows are missing.
    window.slotGetProjectBatch({batch(5, QStringLiteral("100"))}, true);
    QSignalSpy commit(&window, &FormCreateMayaProjectJob::signalCommitNewBatchMayaJob);
    ModalAnswer answers({0});
    window.on_m_pushButtonOK_clicked();
    QCOMPARE(commit.size(), 0);
    QCOMPARE(answers.seen.size(), 1);
    QCOMPARE(answers.seen.at(0).text, QStringLiteral("请导入excel参数后再提交任务"));
    QCOMPARE(answers.seen.at(0).buttons, QStringList{QStringLiteral("确定")});
    // The import button must stay usable here, as importing is what the message asks for.
    QVERIFY(child<QPushButton>(window, "m_pushButtonImportExcel")->isEnabled());
}

void TestMayaJobWindow::anImportedSheetIsCommitted()
{
    FormCreateMayaProjectJob window;
    window.setFileIds({11, 22, 33});
    window.setProjectInfo(QStringLiteral("P9"), QStringLiteral("Maya项目"));
    QCOMPARE(child<QLabel>(window, "m_labelProjectName")->text(), QStringLiteral("Maya项目"));
    QVERIFY(child<QWidget>(window, "widget_3")->isHidden());
    // Two batches and no choice made: the last one, id 6 and name "200", is current and is what
    // the commit carries below.
    window.slotGetProjectBatch({batch(5, QStringLiteral("100")), batch(6, QStringLiteral("200"))}, true);
    window.setFileChooser([](QWidget *) { return workbook("two_scenes.xlsx"); });
    {
        ModalAnswer answers({0});
        window.on_m_pushButtonImportExcel_clicked();
        QTRY_VERIFY_WITH_TIMEOUT(!window.isImporting(), 10000);   // read on a thread of its own
        QCOMPARE(answers.seen.size(), 1);
        QCOMPARE(answers.seen.at(0).text, QStringLiteral("导入参数成功"));
        QCOMPARE(answers.seen.at(0).buttons, QStringList{QStringLiteral("确定")});
    }
    QCOMPARE(child<QLineEdit>(window, "m_lineEditExcelPath")->text(), workbook("two_scenes.xlsx"));
    // After a good import the button stays off until OK is pressed.
    QVERIFY(!child<QPushButton>(window, "m_pushButtonImportExcel")->isEnabled());
    QSignalSpy commit(&window, &FormCreateMayaProjectJob::signalCommitNewBatchMayaJob);
    QTest::mouseClick(child<QPushButton>(window, "m_pushButtonOK"), Qt::LeftButton);
    QCOMPARE(commit.size(), 1);
    // The commit carries the project id, the batch id as text, the file ids joined by commas, the
    // rows and the batch name. The id and the name of the batch must belong to the same entry,
    // here 6 and "200".
    const QVariantList args = commit.at(0);
    QCOMPARE(args.at(0).toString(), QStringLiteral("P9"));
    QCOMPARE(args.at(1).toString(), QStringLiteral("6"));
    QCOMPARE(args.at(2).toInt(), 0);
    QCOMPARE(args.at(3).toString(), QStringLiteral("2009"));
    QCOMPARE(args.at(4).toString(), QStringLiteral("11,22,33"));
    // The rows travel inside a QVariant. The second one has no first frames, so its text ends with
    // the bar.
    QCOMPARE(rowTexts(args.at(5).value<QList<CreateMayaJobParams_c>>()),
             (QStringList{QStringLiteral("shot_010.mb|masterLayer|1-100:10|21,41"), QStringLiteral("shot_020.ma|beauty,shadow|1-50|")}));
    QCOMPARE(args.at(6).toString(), QStringLiteral("200"));
    // OK enables the import again; the window waits for its host.
    QVERIFY(child<QPushButton>(window, "m_pushButtonImportExcel")->isEnabled());
}

void TestMayaJobWindow::theImportRunsOffTheWindowsThread()
{
    FormCreateMayaProjectJob window;
    window.slotGetProjectBatch({batch(5, QStringLiteral("100"))}, true);
    window.setFileChooser([](QWidget *) { return workbook("two_scenes.xlsx"); });
    auto *button = child<QPushButton>(window, "m_pushButtonImportExcel");
    // Stands before the import starts and lives to the end of the test, so it counts all messages
    // of both clicks.
    ModalAnswer answers({0});
    window.on_m_pushButtonImportExcel_clicked();
    // Back at once: the read goes on elsewhere, and the button says so.
    QVERIFY(window.isImporting());
    QVERIFY(!button->isEnabled());
    QCOMPARE(button->text(), QStringLiteral("读取中…"));
    // The message belongs to the end of the read, so none may have come yet.
    QVERIFY(answers.seen.isEmpty());
    window.on_m_pushButtonImportExcel_clicked();   // a second click while it reads starts nothing
    QTRY_VERIFY_WITH_TIMEOUT(!window.isImporting(), 10000);
    // One message after two clicks shows that the second click didn't start a read of its own.
    QCOMPARE(answers.seen.size(), 1);
    QCOMPARE(answers.seen.at(0).text, QStringLiteral("导入参数成功"));
    // The caption comes back when the read ends, but after a good import the button itself stays
    // off.
    QCOMPARE(button->text(), QStringLiteral("浏览"));
    QVERIFY(!button->isEnabled());
    QCOMPARE(window.jobParams().size(), 2);
}

void TestMayaJobWindow::closingWhileReadingStopsTheRead()
{
    // On the heap, so that the test decides when the window goes: in the middle of the read.
    auto *window = new FormCreateMayaProjectJob;
    window->setFileChooser([](QWidget *) { return workbook("wide.xlsx"); });
    window->on_m_pushButtonImportExcel_clicked();
    QVERIFY(window->isImporting());
    delete window;   // its read is told to stop and waited for: nothing runs on afterwards
}

void TestMayaJobWindow::oneSceneCarriesItsId()
{
    FormCreateMayaProjectJob window;
    // A single scene is kept as its id in text form, the same text that a list of ids gives joined
    // by commas.
    window.setFileId(44);
    QVERIFY(child<QWidget>(window, "widget_3")->isHidden());
    QCOMPARE(window.fileIdText(), QStringLiteral("44"));
    // An empty list must clear the id set before, so that it can't go out with a later commit.
    window.setFileIds({});
    QCOMPARE(window.fileIdText(), QString());
}

// Each row names a workbook and the exact message it must bring: two files that can't be read, a
// missing file name reported with its row and column, a sheet with nothing under its header, and
// one above the limit of 10000 rows.
void TestMayaJobWindow::aFailedImportCommitsNothing_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");
    QTest::newRow("truncated .xlsx") << "truncated.xlsx" << "无法读取所选的Excel文件！";
    QTest::newRow(".et") << "valid.et" << "无法读取所选的Excel文件！";
    QTest::newRow("empty column A") << "file_empty.xlsx" << "3行，1列文件名不能为空！";
    QTest::newRow("header only") << "header_only.xlsx" << "当前没有可供导入的参数！";
    QTest::newRow("one row more than a commit carries")
        << "rows_over_limit.xlsx" << "表格中的任务超过10000行，超过一次提交所能携带的行数，请分成几个表格提交！";
}

void TestMayaJobWindow::aFailedImportCommitsNothing()
{
    QFETCH(QString, file);
    QFETCH(QString, message);
    FormCreateMayaProjectJob window;
    window.setFileIds({11});
    window.slotGetProjectBatch({batch(5, QStringLiteral("100"))}, true);
    // A good import first: the failed one must empty it.
    window.setFileChooser([](QWidget *) { return workbook("two_scenes.xlsx"); });
    {
        ModalAnswer answers({0});
        window.on_m_pushButtonImportExcel_clicked();
        QTRY_VERIFY_WITH_TIMEOUT(!window.isImporting(), 10000);   // read on a thread of its own
    }
    QCOMPARE(window.jobParams().size(), 2);
    // The good import has turned the button off. It is turned on by hand, as it would be for a
    // user who chooses another file.
    child<QPushButton>(window, "m_pushButtonImportExcel")->setEnabled(true);
    // The file name is captured by value. Its UTF-8 bytes live until workbook has returned, and
    // workbook makes a string of its own from them.
    window.setFileChooser([file](QWidget *) { return workbook(file.toUtf8().constData()); });
    {
        ModalAnswer answers({0});
        window.on_m_pushButtonImportExcel_clicked();
        QTRY_VERIFY_WITH_TIMEOUT(!window.isImporting(), 10000);   // read on a thread of its own
        QCOMPARE(answers.seen.size(), 1);
        QCOMPARE(answers.seen.at(0).text, message);
    }
    QVERIFY(window.jobParams().isEmpty());
    // Reading turns the button off, so a failed import has to turn it on again, or no other file
    // could be chosen.
    QVERIFY(child<QPushButton>(window, "m_pushButtonImportExcel")->isEnabled());
    QSignalSpy commit(&window, &FormCreateMayaProjectJob::signalCommitNewBatchMayaJob);
    ModalAnswer answers({0});
    window.on_m_pushButtonOK_clicked();
    QCOMPARE(commit.size(), 0);
    // OK answers as if nothing had ever been imported: the rows of the earlier good sheet must not
    // go out in place of the failed one.
    QCOMPARE(answers.seen.at(0).text, QStringLiteral("请导入excel参数后再提交任务"));
}

void TestMayaJobWindow::aTooTallSheetIsRefusedInEnglish()
{
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral(KORVANE_QM)));
    QCoreApplication::installTranslator(&translator);
    // Takes the translator out however the test ends, also when a check returns early. The other
    // tests compare Chinese texts and would fail if it stayed installed.
    const auto restore = qScopeGuard([&translator] { QCoreApplication::removeTranslator(&translator); });
    // Built after the translator is installed, so the window's own texts are made under it too.
    FormCreateMayaProjectJob window;
    window.setFileIds({11});
    window.slotGetProjectBatch({batch(5, QStringLiteral("100"))}, true);
    window.setFileChooser([](QWidget *) { return workbook("rows_over_limit.xlsx"); });
    ModalAnswer answers({0});
    window.on_m_pushButtonImportExcel_clicked();
    QTRY_VERIFY_WITH_TIMEOUT(!window.isImporting(), 20000);
    QCOMPARE(answers.seen.size(), 1);
    QCOMPARE(answers.seen.at(0).text,
             QStringLiteral("The sheet holds more than 10000 job rows, more than one commit can carry. Split them over several sheets."));
    QVERIFY(window.jobParams().isEmpty());
    QVERIFY(child<QPushButton>(window, "m_pushButtonImportExcel")->isEnabled());
}

void TestMayaJobWindow::aCancelledChoiceKeepsThePath()
{
    FormCreateMayaProjectJob window;
    window.setFileChooser([](QWidget *) { return workbook("two_scenes.xlsx"); });
    {
        ModalAnswer answers({0});
        window.on_m_pushButtonImportExcel_clicked();
        QTRY_VERIFY_WITH_TIMEOUT(!window.isImporting(), 10000);   // read on a thread of its own
    }
    child<QPushButton>(window, "m_pushButtonImportExcel")->setEnabled(true);
    // An empty path stands for a file dialog that was cancelled.
    window.setFileChooser([](QWidget *) { return QString(); });
    ModalAnswer answers({0});
    window.on_m_pushButtonImportExcel_clicked();
    QTRY_VERIFY_WITH_TIMEOUT(!window.isImporting(), 10000);   // read on a thread of its own
    QCOMPARE(answers.seen.size(), 0);
    // A cancelled choice still empties the rows, although the path line below goes on naming the
    // earlier workbook. The path is therefore no sign that there is something to commit.
    QVERIFY(window.jobParams().isEmpty());
    QCOMPARE(child<QLineEdit>(window, "m_lineEditExcelPath")->text(), workbook("two_scenes.xlsx"));
}

void TestMayaJobWindow::cancelEndsThroughTheHost()
{
    FormCreateMayaProjectJob window;
    window.slotGetProjectBatch({batch(5, QStringLiteral("100"))}, true);
    QSignalSpy hide(&window, &FormCreateMayaProjectJob::signalHideMayaCreateJobWindow);
    QSignalSpy commit(&window, &FormCreateMayaProjectJob::signalCommitNewBatchMayaJob);
    QTest::mouseClick(child<QPushButton>(window, "m_pushButtonCancel"), Qt::LeftButton);
    // Cancel only sends a signal; ending the window is left to whoever hosts it. No commit may go
    // out along with it.
    QCOMPARE(hide.size(), 1);
    QCOMPARE(commit.size(), 0);
    QSignalSpy batches(&window, &FormCreateMayaProjectJob::signalShowBatchWindow);
    // The project id has to be set before the click, as the signal for the batch dialog carries
    // it.
    window.setProjectInfo(QStringLiteral("P9"), QString());
    QTest::mouseClick(child<QPushButton>(window, "m_pushButtonAddBatch"), Qt::LeftButton);
    QCOMPARE(batches.size(), 1);
    QCOMPARE(batches.at(0).at(0).toString(), QStringLiteral("P9"));
}

void TestMayaJobWindow::firstFrameWidgetsGoTogether()
{
    FormCreateMayaProjectJob window;
    // The line edit, its label and the two radio buttons are switched by one check box, so they
    // are checked as a group.
    const QList<QWidget *> group = {child<QWidget>(window, "m_lineEditFirstFrames"), child<QWidget>(window, "label_9"),
                                    child<QWidget>(window, "m_radioButtonRenderLeft"), child<QWidget>(window, "m_radioButtonPause")};
    for (QWidget *w : group)
        QVERIFY(!w->isEnabled());
    QVERIFY(child<QRadioButton>(window, "m_radioButtonRenderLeft")->isChecked());
    window.setFileIds({1});
    // setChecked doesn't emit clicked, so the slot that switches the group is called by hand after
    // it, here and below.
    child<QCheckBox>(window, "m_checkBoxSetFirstFrame")->setChecked(true);
    window.on_m_checkBoxSetFirstFrame_clicked();
    for (QWidget *w : group)
        QVERIFY(w->isEnabled());
    child<QCheckBox>(window, "m_checkBoxSetFirstFrame")->setChecked(false);
    window.on_m_checkBoxSetFirstFrame_clicked();
    for (QWidget *w : group)
        QVERIFY(!w->isEnabled());
}

void TestMayaJobWindow::theFileDialogOpensAtHome()
{
    // The folder and the filter are static, so they can be checked without opening a file dialog.
    QCOMPARE(FormCreateMayaProjectJob::workbookFolder(), QDir::homePath());
    QCOMPARE(FormCreateMayaProjectJob::workbookFilter(), QStringLiteral("Excel Files(*.xls *.xlsx *.et)"));
    FormCreateMayaProjectJob window;
    QCOMPARE(child<QLineEdit>(window, "m_lineEditExcelPath")->placeholderText(), QStringLiteral("从Excel导入"));
    auto *versions = child<StyledComboBox>(window, "m_comboBoxVersion");
    QCOMPARE(versions->count(), 7);
    QCOMPARE(versions->itemText(6), QStringLiteral("2015"));
    QCOMPARE(child<StyledComboBox>(window, "m_comboBoxJobType")->currentText(), QStringLiteral("试渲"));
}

// The main window is made 60 pixels smaller than the screen at the left and right and 40 at the
// top and bottom: 1280x800 gives 1160x720. The notice thus has a different amount of room in the
// two rows.
void TestMayaJobWindow::importNoticeLeavesTheButtonsWhole_data()
{
    QTest::addColumn<QRect>("screen");
    QTest::newRow("1280x800") << QRect(0, 0, 1280, 800);
    QTest::newRow("1920x1080") << QRect(0, 0, 1920, 1080);
}

// "导入参数成功" over its own greyed job window: every button of the window wholly under the
// notice or wholly clear of it, never half showing; the notice stays over the window.
void TestMayaJobWindow::importNoticeLeavesTheButtonsWhole()
{
    QFETCH(QRect, screen);
    // The area is shared by the whole process, so the guard on the next line sets it back even
    // when a check ends the test early.
    StandingBoxes::setScreenArea(screen);
    const auto reset = qScopeGuard([] { StandingBoxes::setScreenArea(QRect()); });
    QWidget main;
    main.setGeometry(screen.adjusted(60, 40, -60, -40));
    main.show();
    auto *window = new FormCreateMayaProjectJob(&main);
    // The job window sits in its real shell, owned by `main`, because the place of the notice is
    // measured against the shell's frame.
    auto *shell = new Dialog(window, QStringLiteral("Maya任务提交"), false, false, true, &main);
    shell->setPlacedBesideBoxes(true);
    shell->showDialogCenterOf(true, main.x(), main.y(), main.width(), main.height());
    window->setFileIds({11, 12});
    window->slotGetProjectBatch({batch(1, QStringLiteral("a"))}, true);
    window->setFileChooser([](QWidget *) { return workbook("two_scenes.xlsx"); });
    QString seen;
    // Starts with a text that no result gives, so the comparison at the end fails if no notice was
    // ever measured. A clean measurement sets it to an empty string.
    QString cut = QStringLiteral("no notice");
    bool over = false;
    // No ModalAnswer here: the real notice has to stand on the screen to be measured. The timer
    // looks for it every 5 ms and goes on firing even while a modal box runs its own event loop.
    // It is declared after the variables its lambda refers to, so it is destroyed before them.
    QTimer look;
    look.setInterval(5);
    connect(&look, &QTimer::timeout, this, [&] {
        for (Dialog *box : window->findChildren<Dialog *>()) {
            auto *text = box->findChild<QTextBrowser *>(QStringLiteral("textBrowser"));
            // The notice is known by its text; other dialogs and hidden ones are passed over.
            if (!box->isVisible() || !text || text->toPlainText() != QStringLiteral("导入参数成功"))
                continue;
            // Everything is measured before the click on btn0, because the click ends the notice.
            seen = text->toPlainText();
            cut = cutButton(shell, box);
            // Two conditions at once: the notice overlaps the shell, and its whole frame lies
            // within the screen area.
            over = shell->frameGeometry().intersects(box->frameGeometry()) && screen.contains(box->frameGeometry());
            box->findChild<QPushButton *>(QStringLiteral("btn0"))->click();
        }
    });
    look.start();
    window->on_m_pushButtonImportExcel_clicked();
    QTRY_VERIFY_WITH_TIMEOUT(!window->isImporting(), 10000);
    // The end of the read and the sight of the notice are separate events, so the test waits for
    // each of them.
    QTRY_COMPARE_WITH_TIMEOUT(seen, QStringLiteral("导入参数成功"), 10000);
    QCOMPARE(cut, QString());
    QVERIFY(over);
    // The shell goes first and takes itself off the list of `main`'s children, so `main` doesn't
    // delete it a second time.
    delete shell;
}

QTEST_MAIN(TestMayaJobWindow)
#include "tst_MayaJobWindow.moc"
