// The profile manager's three grids: columns, choice lists, adding, removing, checking and
// collecting rows, the program browse and the duplicate rule.

#include "BvlStrings.h"
#include "CAppHelper.h"
#include "CProfileManageGrids.h"
#include "TempEnv.h"

#include <QFile>
#include <QHeaderView>
#include <QtTest>

namespace {

// Puts the three grids through their paces with a fixture built anew on each test's stack. A test
// shows the dialog and builds the grids over three placeholder widgets, fills them from a profile
// or by adding rules, acts on cells as a user would, and collects the rows into a second profile
// to compare. Two callbacks stand between the grids and the user: message ids are logged in a
// list, and the file chooser answers with a path set beforehand.
struct Window
{
    // Declared first, so the temporary root exists before the constructor uses it and outlives the
    // dialog and the grids, since members are destroyed in reverse order.
    TempEnv env;
    QWidget dialog;
    // The placeholders are children of the dialog, which deletes them; the dialog must therefore
    // be declared above them.
    QWidget *content = new QWidget(&dialog);
    QWidget *program = new QWidget(&dialog);
    QWidget *address = new QWidget(&dialog);
    CProfileManageGrids grids;
    QList<int> messages;
    // The path the next browse gets back. It is empty until a test sets it.
    QString chosen;

    // The helper is a singleton, so what an earlier test left in it is dropped before the start
    // menu folders are pointed into this test's temporary root.
    Window()
    {
        CAppHelper::resetForTest();
        CAppHelper::Instance()->setStartMenuFolders({env.root() + QStringLiteral("/apps")}, {});
        // All three share one place, as pages of a tab do, and fit the 620 by 320 dialog: 10 + 600
        // = 610 and 10 + 300 = 310.
        for (QWidget *w : {content, program, address})
            w->setGeometry(10, 10, 600, 300);
        // Both lambdas hold this, so the fixture has to stay where it was built for as long as the
        // grids live.
        grids.setMessageShower([this](int id) { messages << id; });
        grids.setFileChooser([this](const QString &) { return chosen; });
    }
    // The body runs before the members are destroyed, so the singleton is reset while the
    // temporary root still exists.
    ~Window() { CAppHelper::resetForTest(); }
    // The dialog is sized and shown before the grids are built. The result is that of createGrids,
    // which the calling test has to check.
    bool create()
    {
        dialog.resize(620, 320);
        dialog.show();
        return grids.createGrids(content, program, address);
    }
    // Writes a small shell script below the temporary root and returns its path. A new file gets
    // no execute bit from QFile, so the owner's is added to make it a program.
    QString makeProgram(const QString &name)
    {
        const QString path = env.root() + QStringLiteral("/bin/") + name;
        // mkpath also succeeds when the folder exists, so one test can make several programs.
        QDir().mkpath(env.root() + QStringLiteral("/bin"));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("#!/bin/sh\n");
        f.close();
        f.setPermissions(f.permissions() | QFile::ExeOwner);
        return path;
    }
};

// Only the target, its folder and the priority are set; the other fields keep their defaults,
// which the comparisons after collecting rely on. The file name and the folder are kept apart:
// b.exe in C:\B is target b.exe with refPath C:\B.
BvlProfileRule rule(const QString &target, const QString &refPath = QString())
{
    BvlProfileRule r;
    r.target = target;
    r.refPath = refPath;
    r.priority = 2;
    return r;
}

} // namespace

// The slots share no members: each builds its own Window, so their order does not matter.
class tst_bvlgrids : public QObject
{
    Q_OBJECT
private slots:
    void missingPlaceholderFails();
    void columnsAndWidths();
    void priorityChoices();
    void addRuleOfEachKind();
    void removeByItsMark();
    void checkedLimitsBecomeEditable();
    void collectDropsEmptyRows();
    void duplicateProgramInAnotherFolder();
    void browse();
    void hyperlinkOpensHttp();
};

// Calls createGrids directly with a null program placeholder. It has to report failure through its
// result, even though the other two widgets are valid.
void tst_bvlgrids::missingPlaceholderFails()
{
    Window w;
    QVERIFY(!w.grids.createGrids(w.content, nullptr, w.address));
}

void tst_bvlgrids::columnsAndWidths()
{
    Window w;
    QVERIFY(w.create());
    QVERIFY(w.grids.programGrid()->isVisibleTo(&w.dialog));
    QVERIFY(!w.grids.addressGrid()->isVisibleTo(&w.dialog)); // the program tab shows first
    QVERIFY(!w.program->isVisibleTo(&w.dialog));
    // The expected numbers of one grid. The widths belong to columns 1 and 2, which keep a fixed
    // size while the row as a whole fills the view.
    struct Expect
    {
        ReportGrid *grid;
        int columns;
        int enabledWidth;
        int priorityWidth;
    };
    for (const Expect &e : {Expect{w.grids.programGrid(), 9, 70, 70}, Expect{w.grids.addressGrid(), 6, 90, 100},
                            Expect{w.grids.contentGrid(), 4, 90, 100}}) {
        QCOMPARE(e.grid->columnCountOf(), e.columns);
        // Column 0 is hidden but still counts: the program grid's 9 columns are 8 that can be
        // seen, and the indexes used in the other tests include it.
        QVERIFY(e.grid->isColumnHidden(0));
        QCOMPARE(e.grid->columnWidth(1), e.enabledWidth);
        QCOMPARE(e.grid->columnWidth(2), e.priorityWidth);
        QCOMPARE(e.grid->columnAt(1).header, LoadResString(22005));
        // The address and content grids are hidden behind the program tab at first, so each grid
        // is shown before its layout is measured.
        e.grid->show();
        // Adds up the visible columns only, since a hidden column takes no room in the view.
        const auto used = [&e] {
            int sum = 0;
            for (int c = 0; c < e.columns; ++c)
                sum += e.grid->isColumnHidden(c) ? 0 : e.grid->columnWidth(c);
            return sum;
        };
        // The widths settle as events are handled, so the check is repeated until it holds or
        // times out. The message gives the sum, the view's width and the column count.
        QTRY_VERIFY2(used() <= e.grid->viewport()->width(), qPrintable(QStringLiteral("%1 %2 %3").arg(used()).arg(e.grid->viewport()->width()).arg(e.columns))); // no side scroll bar
        // Two pixels are allowed for rounding: in a view 598 wide the columns must add up to
        // between 596 and 598.
        QVERIFY(used() >= e.grid->viewport()->width() - 2);  // and no gap
    }
    QCOMPARE(w.grids.programGrid()->columnAt(4).header, QStringLiteral("DSCP"));
    QCOMPARE(w.grids.programGrid()->columnAt(8).headerIcon, 2);
    // The DSCP column takes typed values besides the listed ones, unlike the priority column,
    // which accepts a choice only.
    QCOMPARE(w.grids.programGrid()->columnAt(4).choices->mode, ReportChoices::AlsoTyping);
    QCOMPARE(w.grids.programGrid()->columnAt(4).choices->byValue(46)->caption, QStringLiteral("Expedited Forwarding-EF"));
    QCOMPARE(w.grids.programGrid()->columnAt(4).choices->byValue(56)->caption, LoadResString(22119) + QStringLiteral("-CS7"));
    QCOMPARE(w.grids.programChoices().choices.last().caption, LoadResString(22070));
    // The last entry is the one that starts the browse. It carries no value, so it can't be
    // mistaken for a program's path.
    QVERIFY(!w.grids.programChoices().choices.last().value.isValid());
}

void tst_bvlgrids::priorityChoices()
{
    Window w;
    QVERIFY(w.create());
    for (ReportGrid *g : {w.grids.programGrid(), w.grids.addressGrid(), w.grids.contentGrid()}) {
        const ReportChoices *c = g->columnAt(2).choices.get();
        QCOMPARE(c->mode, ReportChoices::ChooseOnly);
        QCOMPARE(c->byValue(3)->caption, LoadResString(22054));
        // byValue gives null for a value that is not listed, so the comparison turns into a plain
        // yes or no: yes for the first two grids, no for the content grid.
        QCOMPARE(c->byValue(0) != nullptr, g != w.grids.contentGrid()); // 22060 only with programs and addresses
    }
}

void tst_bvlgrids::addRuleOfEachKind()
{
    Window w;
    QVERIFY(w.create());
    QSignalSpy modified(&w.grids, &CProfileManageGrids::modified);
    w.grids.addRule(RULE_CONTENT_TYPE);
    w.grids.addRule(RULE_CONTENT_TYPE);
    w.grids.addRule(RULE_APP);
    w.grids.addRule(RULE_URL);
    // One signal for each addRule call, not for each row: the two content calls add four rows but
    // count as two.
    QCOMPARE(modified.count(), 4);
    // Each content type call adds a pair of rows, video and audio, so two calls give four. A
    // repeated content type is not refused.
    QCOMPARE(w.grids.contentGrid()->recordCount(), 4);
    BvlProfile p;
    w.grids.collectRules(&p, QStringLiteral("d"));
    // Target and priority are joined so that one comparison covers the values and their order:
    // video with priority 1 becomes video1.
    QStringList keys;
    for (const BvlProfileRule &r : p.contentTypeRules)
        keys << r.target + QString::number(r.priority);
    QCOMPARE(keys, (QStringList{QStringLiteral("video1"), QStringLiteral("audio1"), QStringLiteral("video1"), QStringLiteral("audio1")}));
    // The empty program and address rows are not collected, and leave their grids.
    QVERIFY(p.appRules.isEmpty());
    QVERIFY(p.urlRules.isEmpty());
    QCOMPARE(w.grids.programGrid()->recordCount(), 0);
    QCOMPARE(w.grids.addressGrid()->recordCount(), 0);
    QCOMPARE(p.description, QStringLiteral("d"));
}

void tst_bvlgrids::removeByItsMark()
{
    Window w;
    QVERIFY(w.create());
    BvlProfile p;
    p.appRules = {rule(QStringLiteral("a.exe"), QStringLiteral("C:\\A")), rule(QStringLiteral("b.exe"), QStringLiteral("C:\\B"))};
    w.grids.showProfile(p);
    // The spy is made after the profile is shown, so only what the clicks cause is counted.
    QSignalSpy modified(&w.grids, &CProfileManageGrids::modified);
    w.grids.programGrid()->clickCell(0, 3); // not the mark: nothing
    // Ends an edit that the click may have begun, so the row count is taken with no editor open.
    w.grids.programGrid()->endEdit(true);
    QCOMPARE(w.grids.programGrid()->recordCount(), 2);
    // Column 8 holds the remove mark. The row goes at once, without a question to the user.
    w.grids.programGrid()->clickCell(0, 8);
    QCOMPARE(w.grids.programGrid()->recordCount(), 1);
    QCOMPARE(modified.count(), 1);
    BvlProfile out;
    w.grids.collectRules(&out, QString());
    QCOMPARE(out.appRules.size(), 1);
    // The remaining row moves up to index 0 and keeps both its file name and its folder.
    QCOMPARE(out.appRules.first().target, QStringLiteral("b.exe"));
    QCOMPARE(out.appRules.first().refPath, QStringLiteral("C:\\B"));
}

void tst_bvlgrids::checkedLimitsBecomeEditable()
{
    Window w;
    QVERIFY(w.create());
    BvlProfile p;
    p.appRules = {rule(QStringLiteral("a.exe"), QStringLiteral("C:\\A"))};
    w.grids.showProfile(p);
    ReportGrid *g = w.grids.programGrid();
    // The rule's limit is 0, so the cell starts unchecked and refuses an editor. Checking it is
    // what opens it for typing.
    QVERIFY(!g->beginEdit(0, 5));
    g->toggleCheck(0, 5);
    QVERIFY(g->beginEdit(0, 5));
    g->setEditorText(QStringLiteral("40"));
    g->endEdit();
    BvlProfile out;
    w.grids.collectRules(&out, QString());
    // Column 5 is the inBw limit. The neighbouring limit was never checked, so it is collected as
    // 0.
    QCOMPARE(out.appRules.first().inBw, 40u);
    QCOMPARE(out.appRules.first().outBw, 0u);
}

void tst_bvlgrids::collectDropsEmptyRows()
{
    Window w;
    QVERIFY(w.create());
    BvlProfile p;
    BvlProfileRule full = rule(QStringLiteral("tool.exe"), QStringLiteral("D:\\Tools\\\\"));
    full.disabled = true;
    full.dscp = 46;
    full.procUse = 1;
    full.outBw = 25;
    p.appRules = {full, rule(QString())};
    p.urlRules = {rule(QStringLiteral("www.example.com")), rule(QString())};
    p.contentTypeRules = {rule(QStringLiteral("video"))};
    w.grids.showProfile(p);
    // Saves a picture of the filled grid only when the variable names a file. The window has to be
    // exposed first, or there may be nothing drawn to grab.
    if (!qEnvironmentVariableIsEmpty("BVL_GRID_SCREENSHOT")) {
        QVERIFY(QTest::qWaitForWindowExposed(&w.dialog));
        w.grids.programGrid()->grab().save(qEnvironmentVariable("BVL_GRID_SCREENSHOT"));
    }
    BvlProfile out;
    w.grids.collectRules(&out, QString());
    QCOMPARE(out.appRules.size(), 1);
    // A copy of the input with only the folder changed, so the comparison also shows that the
    // disabled flag, DSCP 46, procUse 1 and the limit of 25 survive the trip through the grid.
    BvlProfileRule expected = full;
    expected.refPath = QStringLiteral("D:\\Tools");
    QCOMPARE(out.appRules.first(), expected);
    QCOMPARE(out.urlRules.size(), 1);
    QCOMPARE(out.urlRules.first(), rule(QStringLiteral("www.example.com")));
    QCOMPARE(out.contentTypeRules.size(), 1);
    // Collecting also changes the grids: the row with an empty target is removed from view,
    // leaving one of two.
    QCOMPARE(w.grids.programGrid()->recordCount(), 1);
    QCOMPARE(w.grids.addressGrid()->recordCount(), 1);
}

void tst_bvlgrids::duplicateProgramInAnotherFolder()
{
    Window w;
    QVERIFY(w.create());
    BvlProfile p;
    p.appRules = {rule(QStringLiteral("Tool.EXE"), QStringLiteral("C:\\One")), rule(QStringLiteral("b.exe"), QStringLiteral("C:\\B"))};
    w.grids.showProfile(p);
    ReportGrid *g = w.grids.programGrid();
    // Only the file name counts, without regard to case or folder: tool.exe in D:\Two clashes with
    // Tool.EXE in C:\One. The second argument is the row that would take the path, and that row is
    // left out of the search.
    QVERIFY(w.grids.isDuplicateTarget(g, 1, QStringLiteral("D:\\Two\\tool.exe")));
    // Forward slashes separate folders too, so the name taken from this path is TOOL.exe.
    QVERIFY(w.grids.isDuplicateTarget(g, 1, QStringLiteral("/opt/two/TOOL.exe")));
    QVERIFY(!w.grids.isDuplicateTarget(g, 0, QStringLiteral("C:\\One\\tool.exe"))); // itself
    // The whole name has to match; a shared beginning such as tool is not enough.
    QVERIFY(!w.grids.isDuplicateTarget(g, 1, QStringLiteral("C:\\One\\tool2.exe")));
    // Given to the second row: refused with 22064, the path kept.
    g->record(1)->item(7)->SetCellValue(g, 1, 7, QStringLiteral("D:\\Two\\tool.exe"));
    QCOMPARE(w.messages, QList<int>{22064});
    // The cell's path is the rule's folder and target joined again: C:\B and b.exe.
    QCOMPARE(static_cast<CProfileTargetAppRecordItem *>(g->record(1)->item(7))->path(), QStringLiteral("C:\\B\\b.exe"));
}

void tst_bvlgrids::browse()
{
    Window w;
    QVERIFY(w.create());
    BvlProfile p;
    p.appRules = {rule(QStringLiteral("other"), QStringLiteral("/opt")), rule(QString())};
    w.grids.showProfile(p);
    ReportGrid *g = w.grids.programGrid();
    // The cast relies on column 7 holding this item type. The pointer is used until the end of the
    // test, so no row may be removed meanwhile.
    auto *cell = static_cast<CProfileTargetAppRecordItem *>(g->record(1)->item(7));
    // Not a program.
    w.chosen = w.env.root() + QStringLiteral("/notes.txt");
    QFile text(w.chosen);
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.close();
    // Called directly, the browse finishes before it returns, so its message and the cell can be
    // checked on the next lines.
    w.grids.OnBrowseProgram(cell);
    QCOMPARE(w.messages, QList<int>{22074});
    QVERIFY(cell->path().isEmpty());
    // The same file name as another row.
    w.messages.clear();
    // The new file lies in the temporary bin folder and the first row's in /opt, so only the
    // shared file name can cause the refusal.
    w.chosen = w.makeProgram(QStringLiteral("other"));
    w.grids.OnBrowseProgram(cell);
    QCOMPARE(w.messages, QList<int>{22064});
    QVERIFY(cell->path().isEmpty());
    // A program: the cell takes its path; picking the browse choice posts the browse.
    w.messages.clear();
    w.chosen = w.makeProgram(QStringLiteral("fresh"));
    QVERIFY(g->beginEdit(1, 7));
    g->pickChoice(LoadResString(22070));
    QVERIFY(cell->path().isEmpty()); // nothing yet: the browse runs after the commit
    // The browse was posted by the choice, so the event loop has to run before the path appears.
    QTRY_COMPARE(cell->path(), w.chosen);
    QVERIFY(w.messages.isEmpty());
    // The browse entry must still be last now that a new program has been taken.
    QCOMPARE(w.grids.programChoices().choices.last().caption, LoadResString(22070));
}

void tst_bvlgrids::hyperlinkOpensHttp()
{
    Window w;
    const QString recorder = w.env.root() + QStringLiteral("/urls.txt");
    // Set before the click, so the address that is opened ends up in a file the test can read.
    qputenv("KORVANE_URL_RECORDER", recorder.toLocal8Bit());
    QVERIFY(w.create());
    BvlProfile p;
    p.urlRules = {rule(QStringLiteral("www.example.com"))};
    w.grids.showProfile(p);
    w.grids.addressGrid()->clickCell(0, 4);
    qunsetenv("KORVANE_URL_RECORDER");
    QFile f(recorder);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll().trimmed(), QByteArray("http://www.example.com"));
}

// The class is declared in a source file, so its moc output has to be included below the main
// function this macro makes.
QTEST_MAIN(tst_bvlgrids)
#include "tst_bvlgrids.moc"
