// The web-disk pickers fed with listings: the lazy requests, what each picker keeps, the tree it
// builds, the double-click guard and its replay, the choices OK reports.

#include "FormSelectFile.h"
#include "FormSelectFolder.h"
#include "FormSelectPath.h"
#include "ModalAnswer.h"
#include "TempEnv.h"
#include "TreeViewSelectFile.h"

#include <QHeaderView>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QtTest>

#include <memory>

namespace {

// The listings below use this number as the first component of their paths, which is what makes
// the pickers keep them.
const QString kProject = QStringLiteral("123");

// Builds one listing record. When fileOrDir is left at -2, the kind follows from the suffix: an
// empty suffix gives 1, a folder, and "max" gives 0, a file. Pass fileOrDir for a mix this rule
// can't give, such as 2 with an empty suffix.
RecvWebDiskFile_c entry(const QString &path, qint64 id, const QString &suffix = QString(), int fileOrDir = -2)
{
    RecvWebDiskFile_c e;
    e.path = path;
    e.fileId = id;
    e.suffix = suffix;
    e.fileOrDir = fileOrDir != -2 ? fileOrDir : (suffix.isEmpty() ? 1 : 0);
    // These two differ from the 1 and 2 of a top-level request, so a request carrying 3 and 7 must
    // have taken them from the record.
    e.type = 7;
    e.orderType = 3;
    return e;
}

// Any kind other than "path" and "file" gives the folder picker, so a new kind needs its own
// branch here before a data row may use it.
std::unique_ptr<WebDiskPicker> makePicker(const QString &kind)
{
    std::unique_ptr<WebDiskPicker> picker;
    if (kind == QLatin1String("path"))
        picker = std::make_unique<FormSelectPath>();
    else if (kind == QLatin1String("file"))
        picker = std::make_unique<FormSelectFile>();
    else
        picker = std::make_unique<FormSelectFolder>();
    picker->setProjectNum(kProject);
    return picker;
}

QStringList paths(const WebDiskPicker &picker)
{
    QStringList out;
    for (const RecvWebDiskFile_c &r : picker.records())
        out << r.path;
    return out;
}

// Every item's full path, depth first.
QStringList treePaths(const WebDiskPicker &picker, const QModelIndex &parent = {})
{
    QStringList out;
    const QAbstractItemModel *model = picker.model();
    // The default, invalid parent stands for the top level. An item without children has no rows,
    // which ends the recursion.
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        out << picker.getFullPath(index);
        out << treePaths(picker, index);
    }
    return out;
}

// Sends real mouse events, so the picker must be shown first. A failed check in here returns from
// this helper only: the calling test is marked failed but runs on.
void doubleClick(WebDiskPicker &picker, const QString &path)
{
    QStandardItem *item = picker.findItemByPath(path);
    QVERIFY2(item, qPrintable(path));
    TreeViewSelectFile *view = picker.treeView();
    // The row must be laid out and in view to be clicked. scrollTo also expands collapsed parents.
    // Without that, "123/a" under a closed "123" would have an invalid rectangle.
    view->scrollTo(item->index());
    const QRect rect = view->visualRect(item->index());
    QVERIFY(rect.isValid());
    QSignalSpy clicked(view, &QTreeView::doubleClicked);
    // A user's double click follows a first click on the same row.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    // The view emits doubleClicked only if the row is the one pressed last. Without the click
    // before it, this event would count as a plain press and the spy would stay empty.
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    QCOMPARE(clicked.size(), 1);
}

// Sets the current item without the mouse, so it also works on a picker that was never shown.
void select(WebDiskPicker &picker, const QString &path)
{
    QStandardItem *item = picker.findItemByPath(path);
    QVERIFY2(item, qPrintable(path));
    picker.treeView()->setCurrentIndex(item->index());
}

} // namespace

// Each test makes its own pickers, hands them listings through slotRequestResult in place of a
// server, and reads the outcome from signals, records and tree items.
class TestWebDiskPickers : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void openingAsksForTheTopLevelOnly_data();
    void openingAsksForTheTopLevelOnly();
    void aFolderIsAskedForByItsOwnRecord();
    void whatEachPickerKeeps_data();
    void whatEachPickerKeeps();
    void aDuplicatePathAddsNothingAndIsNotReplayed();
    void missingFoldersAreMadeWithTheEntrysIcon();
    void twoQuickDoubleClicksAskOnce();
    void aReplayedDoubleClickOpensTheLoadedFolder();
    void folderTicksComeInTickOrder();
    void openingAgainForgetsTicksAndChoice();
    void okOfThePathPicker();
    void okOfTheFilePicker();
    void cancelAsksTheHostToHide();

private:
    std::unique_ptr<TempEnv> m_env;
};

void TestWebDiskPickers::init()
{
    // Qt Test calls this before each test function, and again for each row of a data-driven one.
    m_env = std::make_unique<TempEnv>();
}

void TestWebDiskPickers::cleanup()
{
    // Ends the old environment before the next one is built. Left to the assignment in init(), the
    // new one would be constructed while the old one still existed.
    m_env.reset();
}

void TestWebDiskPickers::openingAsksForTheTopLevelOnly_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("path") << "path";
    QTest::newRow("file") << "file";
    QTest::newRow("folder") << "folder";
}

void TestWebDiskPickers::openingAsksForTheTopLevelOnly()
{
    QFETCH(QString, kind);
    auto picker = makePicker(kind);
    // Filled first, so that the clearing below has something to clear. The single top-level row is
    // "123", with "123/a" beneath it.
    picker->slotRequestResult({entry(QStringLiteral("123"), 1), entry(QStringLiteral("123/a"), 2)});
    QCOMPARE(picker->model()->rowCount(), 1);
    QSignalSpy asks(picker.get(), &WebDiskPicker::signalRequestFile);
    QSignalSpy onlyInput(picker.get(), &WebDiskPicker::signalRequestFile_OnlyInput);
    // An empty path means a fresh opening: tree and records are dropped and the top level is asked
    // for.
    picker->initTree(QString());
    QCOMPARE(picker->model()->rowCount(), 0);
    QVERIFY(picker->records().isEmpty());
    QCOMPARE(asks.size(), 1);
    // No record stands behind the top level, hence the id -1 and the empty path.
    QCOMPARE(asks.at(0), (QVariantList{qlonglong(-1), 1, 1, 2, QString()}));
    // Holds for the file picker too, although that one uses this second signal when asked for
    // "123".
    QCOMPARE(onlyInput.size(), 0);
    QVERIFY(picker->treeView()->header()->isHidden());
    QCOMPARE(picker->treeView()->iconSize(), QSize(20, 20));
}

// A non-empty path makes initTree look up the kept record and send that record's id, orderType,
// type and path. Without a folder record for the path, nothing is sent.
void TestWebDiskPickers::aFolderIsAskedForByItsOwnRecord()
{
    FormSelectFile picker;
    picker.setProjectNum(kProject);
    picker.slotRequestResult({entry(QStringLiteral("123"), 1), entry(QStringLiteral("123/a"), 2),
                              entry(QStringLiteral("123/a/s.max"), 3, QStringLiteral("max"))});
    QSignalSpy asks(&picker, &WebDiskPicker::signalRequestFile);
    QSignalSpy onlyInput(&picker, &WebDiskPicker::signalRequestFile_OnlyInput);

    picker.initTree(QStringLiteral("123/a/s.max"));  // a file
    picker.initTree(QStringLiteral("123/b"));        // no record
    // Summing both spies catches a request on either signal.
    QCOMPARE(asks.size() + onlyInput.size(), 0);

    // The project's own top folder goes out on signalRequestFile_OnlyInput, the folder below it on
    // signalRequestFile.
    picker.initTree(QStringLiteral("123"));
    QCOMPARE(asks.size(), 0);
    QCOMPARE(onlyInput.size(), 1);
    QCOMPARE(onlyInput.at(0), (QVariantList{qlonglong(1), 1, 3, 7, QStringLiteral("123")}));

    // This lookup works only because asking for "123" left the records in place; an empty path
    // would have dropped them.
    picker.initTree(QStringLiteral("123/a"));
    QCOMPARE(asks.size(), 1);
    QCOMPARE(asks.at(0), (QVariantList{qlonglong(2), 1, 3, 7, QStringLiteral("123/a")}));
}

// Each row is a listing with a single entry, and "kept" says whether the picker takes it. The
// other columns are the picker kind, its project number and the entry's fields.
void TestWebDiskPickers::whatEachPickerKeeps_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("project");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<int>("fileOrDir");
    QTest::addColumn<bool>("kept");
    // The project's own folder is the first component, never a prefix of it.
    QTest::newRow("own folder") << "folder" << "123" << "123" << "" << 1 << true;
    QTest::newRow("below it") << "path" << "123" << "123/input" << "" << 1 << true;
    QTest::newRow("longer number") << "path" << "123" << "1234/input" << "" << 1 << false;
    QTest::newRow("number further down") << "file" << "123" << "input/123" << "" << 1 << false;
    QTest::newRow("no project number") << "file" << "" << "123/input" << "" << 1 << false;
    // The first component of "/input" is empty and so equals the empty project number. Comparing
    // the two alone would keep this entry.
    QTest::newRow("empty first part") << "file" << "" << "/input" << "" << 1 << false;
    // Scene files by their exact suffix.
    QTest::newRow("max") << "file" << "123" << "123/a.max" << "max" << 0 << true;
    QTest::newRow("ma") << "folder" << "123" << "123/a.ma" << "ma" << 0 << true;
    QTest::newRow("mb") << "file" << "123" << "123/a.mb" << "mb" << 0 << true;
    // The suffix comparison is case-sensitive.
    QTest::newRow("MAX") << "file" << "123" << "123/a.MAX" << "MAX" << 0 << false;
    QTest::newRow("Mb") << "folder" << "123" << "123/a.Mb" << "Mb" << 0 << false;
    QTest::newRow("txt") << "file" << "123" << "123/a.txt" << "txt" << 0 << false;
    // A kind of 2 is neither file nor folder. It is passed explicitly because entry() would turn
    // the empty suffix into a folder.
    QTest::newRow("odd kind") << "file" << "123" << "123/x" << "" << 2 << false;
    // The upload destination is a folder.
    QTest::newRow("path: file") << "path" << "123" << "123/a.max" << "max" << 0 << false;
    QTest::newRow("path: folder") << "path" << "123" << "123/out" << "" << 1 << true;
    // Server paths go through the one path check before they become keys of the tree.
    QTest::newRow("climbing") << "path" << "123" << "123/../etc" << "" << 1 << false;
    // The first component and the suffix are both acceptable here, so only the path check can
    // refuse it.
    QTest::newRow("climbing to a scene") << "file" << "123" << "123/../../a.max" << "max" << 0 << false;
    QTest::newRow("a dot segment") << "folder" << "123" << "123/./in" << "" << 1 << false;
    QTest::newRow("doubled separator") << "path" << "123" << "123//in" << "" << 1 << false;
    QTest::newRow("trailing separator") << "path" << "123" << "123/in/" << "" << 1 << false;
    // Split at "/" alone, this is "123" and one name ending in ".max", which would pass as a scene
    // of the project. The backslashes must therefore be refused as well.
    QTest::newRow("backslash inside") << "file" << "123" << "123/in\\..\\a.max" << "max" << 0 << false;
    QTest::newRow("a drive") << "path" << "123" << "123/C:" << "" << 1 << false;
    // A QString carries its length, so the NUL is an ordinary character in the middle of an
    // eight-character path and doesn't end it.
    QTest::newRow("NUL") << "path" << "123" << QStringLiteral("123/in") + QChar(0) + QStringLiteral("x") << "" << 1 << false;
}

void TestWebDiskPickers::whatEachPickerKeeps()
{
    QFETCH(QString, kind);
    QFETCH(QString, project);
    QFETCH(QString, path);
    QFETCH(QString, suffix);
    QFETCH(int, fileOrDir);
    QFETCH(bool, kept);
    auto picker = makePicker(kind);
    // Replaces the number makePicker() has set, which the rows with an empty project need.
    picker->setProjectNum(project);
    QSignalSpy replay(picker.get(), &WebDiskPicker::signalSetDoubleClicked);
    picker->slotRequestResult({entry(path, 9, suffix, fileOrDir)});
    // Records, tree and replay signal must agree: a kept entry shows up in all three, a refused
    // one in none.
    QCOMPARE(paths(*picker), kept ? QStringList{path} : QStringList());
    QCOMPARE(picker->findItemByPath(path) != nullptr, kept);
    QCOMPARE(replay.size(), kept ? 1 : 0);
}

void TestWebDiskPickers::aDuplicatePathAddsNothingAndIsNotReplayed()
{
    FormSelectFolder picker;
    picker.setProjectNum(kProject);
    picker.slotRequestResult({entry(QStringLiteral("123"), 1), entry(QStringLiteral("123/a"), 2)});
    // The tree's paths in order, so that an added item as well as a moved one would show below.
    const QStringList before = treePaths(picker);
    QSignalSpy replay(&picker, &WebDiskPicker::signalSetDoubleClicked);
    // The same paths again, one with other fields: the first record stays.
    picker.slotRequestResult({entry(QStringLiteral("123/a"), 99, QStringLiteral("max"), 0), entry(QStringLiteral("123"), 1)});
    QCOMPARE(treePaths(picker), before);
    QCOMPARE(picker.records().size(), 2);
    // Index 1 is "123/a", second in the first listing. It still has id 2 and kind 1, not the 99
    // and 0 of the repeat.
    QCOMPARE(picker.records().at(1).fileId, qint64(2));
    QCOMPARE(picker.records().at(1).fileOrDir, 1);
    // The replay is tied to a listing that added something, not to the arrival of a listing.
    QCOMPARE(replay.size(), 0);
    // An empty listing replays nothing either.
    picker.slotRequestResult({});
    QCOMPARE(replay.size(), 0);
}

void TestWebDiskPickers::missingFoldersAreMadeWithTheEntrysIcon()
{
    FormSelectFolder picker;
    picker.setProjectNum(kProject);
    picker.slotRequestResult({entry(QStringLiteral("123"), 1)});
    // Neither "123/a", "123/a/b" nor "123/c" has an entry of its own, so the picker has to make
    // these items from the longer paths.
    picker.slotRequestResult({entry(QStringLiteral("123/a/b/s.mb"), 5, QStringLiteral("mb")),
                              entry(QStringLiteral("123/c/d"), 6)});
    QCOMPARE(treePaths(picker), (QStringList{QStringLiteral("123"), QStringLiteral("123/a"), QStringLiteral("123/a/b"),
                                             QStringLiteral("123/a/b/s.mb"), QStringLiteral("123/c"),
                                             QStringLiteral("123/c/d")}));
    QStandardItem *scene = picker.findItemByPath(QStringLiteral("123/a/b/s.mb"));
    for (const char *made : {"123/a", "123/a/b"}) {
        QStandardItem *item = picker.findItemByPath(QString::fromLatin1(made));
        // Copies of one QIcon share a cache key, so equal keys show that the made folders got the
        // scene's own icon and not merely a similar one.
        QCOMPARE(item->icon().cacheKey(), scene->icon().cacheKey());
        // Made for a file: no box.
        QVERIFY(!item->isCheckable());
    }
    QVERIFY(!scene->isCheckable());
    // Made for a folder: boxes, none ticked.
    for (const char *made : {"123", "123/c", "123/c/d"}) {
        QStandardItem *item = picker.findItemByPath(QString::fromLatin1(made));
        QVERIFY(item->isCheckable());
        QCOMPARE(item->checkState(), Qt::Unchecked);
    }
    // The existing top item was not changed, only found.
    QCOMPARE(picker.model()->rowCount(), 1);
}

// Times run by the test's clock: the click at 10000 asks, the one at 10300 falls within the guard,
// and the third asks again. The third comes a full guard after the second, so it would pass even
// if the ignored click had restarted the guard.
void TestWebDiskPickers::twoQuickDoubleClicksAskOnce()
{
    FormSelectPath picker;
    qint64 now = 10000;
    // The lambda reads "now" by reference, so adding to the variable moves the picker's time on
    // without any waiting.
    picker.setClock([&now] { return now; });
    picker.setProjectNum(kProject);
    picker.slotRequestResult({entry(QStringLiteral("123"), 1), entry(QStringLiteral("123/a"), 2)});
    picker.show();
    // The mouse events in doubleClick() need a view that is shown and laid out.
    QVERIFY(QTest::qWaitForWindowExposed(&picker));
    QSignalSpy asks(&picker, &WebDiskPicker::signalRequestFile);
    doubleClick(picker, QStringLiteral("123/a"));
    now += 300;
    doubleClick(picker, QStringLiteral("123/a"));
    QCOMPARE(asks.size(), 1);
    now += WebDiskPicker::kDoubleClickGuardMs;
    doubleClick(picker, QStringLiteral("123/a"));
    QCOMPARE(asks.size(), 2);
    // Argument 4 of the request is the path.
    QCOMPARE(asks.at(1).at(4).toString(), QStringLiteral("123/a"));
}

void TestWebDiskPickers::aReplayedDoubleClickOpensTheLoadedFolder()
{
    FormSelectFile picker;
    qint64 now = 10000;
    picker.setClock([&now] { return now; });
    picker.setProjectNum(kProject);
    picker.slotRequestResult({entry(QStringLiteral("123"), 1)});
    picker.show();
    QVERIFY(QTest::qWaitForWindowExposed(&picker));
    QSignalSpy onlyInput(&picker, &WebDiskPicker::signalRequestFile_OnlyInput);
    doubleClick(picker, QStringLiteral("123"));
    QCOMPARE(onlyInput.size(), 1);
    // This index stays valid through the later listings, because they only add children below
    // "123" and no rows beside it.
    const QModelIndex top = picker.findItemByPath(QStringLiteral("123"))->index();
    // The first double click only asks. There is nothing below the folder to show yet, so the
    // opening is left to the replay.
    QVERIFY(!picker.treeView()->isExpanded(top));

    // The listing comes within the guard: the replay opens the folder and asks nothing more.
    picker.slotRequestResult({entry(QStringLiteral("123/a.max"), 2, QStringLiteral("max"))});
    QVERIFY(picker.treeView()->isExpanded(top));
    // The clock still stands at 10000, so the guard holds back the request a replayed double click
    // would otherwise send.
    QCOMPARE(onlyInput.size(), 1);

    // A late listing: the replay asks once more, the repeated listing adds nothing and ends it.
    picker.treeView()->collapse(top);
    now += 1000;
    // At 11000 the guard has run out, which makes this the second request.
    doubleClick(picker, QStringLiteral("123"));  // opens (the folder has children now) and asks
    QCOMPARE(onlyInput.size(), 2);
    now += 1000;
    QSignalSpy replay(&picker, &WebDiskPicker::signalSetDoubleClicked);
    // It is 12000 now and "123/b.ma" is new, so the replay passes the guard and sends the third
    // request.
    picker.slotRequestResult({entry(QStringLiteral("123/b.ma"), 3, QStringLiteral("ma"))});
    QCOMPARE(replay.size(), 1);
    QCOMPARE(onlyInput.size(), 3);
    // Both paths are already known, so no replay follows. This is what stops listing and replay
    // from setting each other off without end.
    picker.slotRequestResult({entry(QStringLiteral("123/a.max"), 2, QStringLiteral("max")),
                              entry(QStringLiteral("123/b.ma"), 3, QStringLiteral("ma"))});
    QCOMPARE(replay.size(), 1);
    QCOMPARE(onlyInput.size(), 3);
}

// The ids differ from tree order on purpose: by tree or by number they would read 12, 15, 31, by
// ticks they read 31, 12, 15.
void TestWebDiskPickers::folderTicksComeInTickOrder()
{
    FormSelectFolder picker;
    picker.setProjectNum(kProject);
    picker.slotRequestResult({entry(QStringLiteral("123"), 1), entry(QStringLiteral("123/a"), 12),
                              entry(QStringLiteral("123/b"), 15), entry(QStringLiteral("123/c"), 31),
                              entry(QStringLiteral("123/x/y"), 40)});
    QSignalSpy chosen(&picker, &FormSelectFolder::signalSelectFolder);
    auto tick = [&](const char *path, bool on) {
        picker.findItemByPath(QString::fromLatin1(path))->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    };
    tick("123/c", true);
    tick("123/a", true);
    tick("123/b", true);
    tick("123/b", false);  // ticked and unticked: as before
    tick("123/x", true);   // made for 123/x/y, no folder of its own
    tick("123/b", true);
    // "123/x" is ticked but missing here: it has no record and so no id to give. "123/b" left the
    // list when unticked and joined the end when ticked again.
    QCOMPARE(picker.tickedIds(), (QStringList{QStringLiteral("31"), QStringLiteral("12"), QStringLiteral("15")}));
    // Ticking a folder leaves its parent and children alone.
    QCOMPARE(picker.findItemByPath(QStringLiteral("123"))->checkState(), Qt::Unchecked);
    picker.on_m_pushButtonOK_clicked();
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(chosen.at(0), (QVariantList{QStringLiteral("31,12,15"), 1}));
    // OK gives the ticks away and clears them, so the next OK starts from nothing.
    QVERIFY(picker.tickedIds().isEmpty());

    // OK with nothing ticked tells so and gives nothing.
    ModalAnswer answers({0});
    // The answer is set up before this call because the message comes up during it.
    picker.on_m_pushButtonOK_clicked();
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(answers.seen.size(), 1);
    QCOMPARE(answers.seen.at(0).title, QStringLiteral("提示"));
    QCOMPARE(answers.seen.at(0).text, QStringLiteral("请至少选择一个文件夹"));
    QCOMPARE(answers.seen.at(0).buttons, QStringList{QStringLiteral("知道了")});
}

void TestWebDiskPickers::openingAgainForgetsTicksAndChoice()
{
    FormSelectFolder picker;
    picker.setProjectNum(kProject);
    picker.slotRequestResult({entry(QStringLiteral("123"), 1), entry(QStringLiteral("123/a"), 12)});
    picker.findItemByPath(QStringLiteral("123/a"))->setCheckState(Qt::Checked);
    select(picker, QStringLiteral("123/a"));
    QCOMPARE(picker.selectedPath(), QStringLiteral("123/a"));
    picker.on_m_pushButtonCancel_clicked();

    // The order of a new opening: first the project number, then initTree with an empty path,
    // which does the forgetting checked below.
    picker.setProjectNum(QStringLiteral("456"));
    picker.initTree(QString());
    QVERIFY(picker.tickedIds().isEmpty());
    QVERIFY(picker.selectedPath().isEmpty());
    // An OK without new ticks commits nothing of the last opening.
    QSignalSpy chosen(&picker, &FormSelectFolder::signalSelectFolder);
    ModalAnswer answers({0});
    picker.on_m_pushButtonOK_clicked();
    // The message replaces the signal; without the reset, id 12 of project 123 would be reported
    // under 456.
    QCOMPARE(chosen.size(), 0);
    QCOMPARE(answers.seen.size(), 1);
}

// With nothing chosen this picker shows no message and reports id -1, 0 and an empty path, so a
// receiver must be ready for that. With a choice, the middle value is the entry's fileOrDir, 1 for
// a folder.
void TestWebDiskPickers::okOfThePathPicker()
{
    FormSelectPath picker;
    picker.setProjectNum(kProject);
    QSignalSpy chosen(&picker, &WebDiskPicker::signalSelectFile);
    picker.on_m_pushButtonOK_clicked();
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(chosen.at(0), (QVariantList{qint64(-1), 0, QString()}));

    picker.slotRequestResult({entry(QStringLiteral("123"), 1), entry(QStringLiteral("123/out"), 8)});
    select(picker, QStringLiteral("123/out"));
    picker.on_m_pushButtonOK_clicked();
    QCOMPARE(chosen.at(1), (QVariantList{qint64(8), 1, QStringLiteral("123/out")}));
}

void TestWebDiskPickers::okOfTheFilePicker()
{
    FormSelectFile picker;
    picker.setProjectNum(kProject);
    picker.slotRequestResult({entry(QStringLiteral("123"), 1), entry(QStringLiteral("123/s.max"), 4, QStringLiteral("max"))});
    QSignalSpy chosen(&picker, &WebDiskPicker::signalSelectFile);
    select(picker, QStringLiteral("123"));
    {
        // The block ends the scripted answer before the second OK, which must succeed without a
        // message.
        ModalAnswer answers({0});
        picker.on_m_pushButtonOK_clicked();
        QCOMPARE(answers.seen.size(), 1);
        QCOMPARE(answers.seen.at(0).text, QStringLiteral("请选择一个文件"));
    }
    // A folder can be the current item, but OK refuses it and emits nothing.
    QCOMPARE(chosen.size(), 0);
    select(picker, QStringLiteral("123/s.max"));
    picker.on_m_pushButtonOK_clicked();
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(chosen.at(0), (QVariantList{qint64(4), 0, QStringLiteral("123/s.max")}));
}

void TestWebDiskPickers::cancelAsksTheHostToHide()
{
    for (const char *kind : {"path", "file", "folder"}) {
        auto picker = makePicker(QString::fromLatin1(kind));
        QSignalSpy cancel(picker.get(), &WebDiskPicker::signalCancel);
        // Clicks the real button, so the connection from button to signal is tested too; other
        // tests call the slot directly.
        QTest::mouseClick(picker->cancelButton(), Qt::LeftButton);
        QCOMPARE(cancel.size(), 1);
    }
}

// QTEST_MAIN creates the application object that widgets need. The moc file is included after it
// because the class with Q_OBJECT is defined in this source and not in a header.
QTEST_MAIN(TestWebDiskPickers)
#include "tst_WebDiskPickers.moc"
