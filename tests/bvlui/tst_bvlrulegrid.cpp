// The rule grid's cells: what each accepts and refuses, how rows are built from rules, sorting,
// and the commit rule of the report control.

#include "CProfileRecord.h"
#include "ReportGrid.h"

#include <QComboBox>
#include <QtTest>

namespace {

// Edits grid cells the way a user would and compares the resulting text, ticks, signals and
// messages with expected values. A recording owner is registered through
// IRuleGridOwner::setCurrent; it answers the duplicate question from the grid's own rows and logs
// each message id instead of showing it. ProgramGrid bundles that owner with a one-row program
// grid, while the address tests build a six-column grid themselves. An edit runs from beginEdit
// through setEditorText to endEdit, and the owner has to stay registered until it is finished.
struct FakeOwner : IRuleGridOwner
{
    QList<int> messages;
    // Runs parallel to messages: entry i holds the value cellMessageShowing had while message i
    // was being reported.
    QList<bool> flagDuringMessage;
    bool isDuplicateTarget(ReportGrid *grid, int row, const QString &value) override
    {
        // Only rows of the same kind count, the row itself excluded; A-Z folded.
        const auto *self = static_cast<CProfileRecord *>(grid->record(row));
        for (int r = 0; r < grid->recordCount(); ++r) {
            const auto *other = static_cast<CProfileRecord *>(grid->record(r));
            if (r == row || other->kind() != self->kind())
                continue;
            // The target is read from column 4 in URL rows and from column 3 in the other kinds.
            // Rows of a different kind were skipped above, so the column fits the row being edited
            // too.
            const QString target = other->kind() == RULE_URL ? other->item(4)->text() : other->item(3)->text();
            // A blank target never counts as a duplicate, so several rows may be empty at once.
            // With "a.example.com" in another row, the value "A.Example.com" matches and ends the
            // scan.
            if (!target.isEmpty() && target.compare(value, Qt::CaseInsensitive) == 0)
                return true;
        }
        return false;
    }
    int getIconIndex(const QString &) override { return 0; }
    void showCellMessage(int id) override
    {
        messages << id;
        // The flag is copied during the call because it is down again once the edit has ended, as
        // dscp() checks.
        flagDuringMessage << cellMessageShowing;
    }
    void postBrowseProgram(CProfileTargetAppRecordItem *) override {}
};

// Each caption is paired with its number, so typing 46 ends up showing "Expedited Forwarding-EF",
// while 5, which has no entry, shows as "5".
std::shared_ptr<ReportChoices> dscpChoices()
{
    auto c = std::make_shared<ReportChoices>();
    c->mode = ReportChoices::AlsoTyping;
    c->choices = {{QStringLiteral("DEFAULT"), 0}, {QStringLiteral("Expedited Forwarding-EF"), 46}};
    return c;
}

// The limit decides how column 5 starts: 0 gives an unticked "0", 20 gives a ticked "20%". The
// other fields stay the same, so tests differ only in what they set themselves.
BvlProfileRule appRule(quint32 inBw = 0)
{
    BvlProfileRule r;
    r.priority = 3;
    r.target = QStringLiteral("app.exe");
    r.refPath = QStringLiteral("C:\\Apps");
    r.inBw = inBw;
    return r;
}

// A program grid with its columns and one row.
struct ProgramGrid
{
    ReportGrid grid;
    FakeOwner owner;
    ProgramGrid(quint32 inBw = 0)
    {
        // Registered before the row is created and edited, so the owner is in place for every edit
        // made through this fixture.
        IRuleGridOwner::setCurrent(&owner);
        // Nine columns, matching the nine cells of a program row. Column 0, which carries the
        // rule's id, is hidden, and column 4 gets the DSCP list.
        for (int i = 0; i < 9; ++i) {
            ReportGrid::Column c;
            c.width = 40;
            c.visible = i != 0;
            if (i == 4)
                c.choices = dscpChoices();
            grid.addColumn(c);
        }
        grid.addRecord(new CProfileRecord(QStringLiteral("app"), RULE_APP, appRule(inBw), nullptr));
        grid.populate();
    }
    // The body runs before the members are destroyed, so the registered pointer is cleared while
    // owner still exists.
    ~ProgramGrid() { IRuleGridOwner::setCurrent(nullptr); }
    ReportCell *cell(int column, int row = 0) { return grid.record(row)->item(column); }
    // Performs one whole edit; endEdit is where the text is accepted or refused. If no editor
    // opens, QVERIFY records the failure and leaves this helper before any text is set.
    void type(int column, const QString &text, int row = 0)
    {
        QVERIFY(grid.beginEdit(row, column));
        grid.setEditorText(text);
        grid.endEdit();
    }
};

} // namespace

class tst_bvlrulegrid : public QObject
{
    Q_OBJECT
private slots:
    void dscp_data();
    void dscp();
    void limits_data();
    void limits();
    void limitOpenedAndClosedKeepsItsValue();
    void uncheckedLimitIsNotEditable();
    void addresses_data();
    void addresses();
    void programPaths_data();
    void programPaths();
    void duplicatesRefused();
    void rowsByKind();
    void sortByCheckAndLimit();
    void tabMovesWithinTheRow();
};

// Typed numbers are accepted up to 63 and only in their plain spelling: a leading zero or a space
// on either side is refused, although the number itself would be in range.
void tst_bvlrulegrid::dscp_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown"); // "" when refused
    QTest::newRow("46") << "46" << "Expedited Forwarding-EF";
    QTest::newRow("5") << "5" << "5";
    QTest::newRow("63") << "63" << "63";
    QTest::newRow("64") << "64" << "";
    QTest::newRow("-1") << "-1" << "";
    QTest::newRow("07") << "07" << "";
    QTest::newRow("leading space") << " 5" << "";
    QTest::newRow("trailing space") << "5 " << "";
    QTest::newRow("choice caption") << "Expedited Forwarding-EF" << "Expedited Forwarding-EF";
}

void tst_bvlrulegrid::dscp()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    ProgramGrid g;
    QSignalSpy changed(&g.grid, &ReportGrid::valueChanged);
    g.type(4, typed);
    QCOMPARE(changed.count(), 1); // refused or not, the text differed from the caption
    if (shown.isEmpty()) {
        QCOMPARE(g.owner.messages, QList<int>{RuleGridStrings::BadDscp});
        QCOMPARE(g.owner.flagDuringMessage, QList<bool>{true});
        QVERIFY(!g.owner.cellMessageShowing);
        // A refusal puts back the caption the row started with.
        QCOMPARE(g.cell(4)->GetCellCaption(), QStringLiteral("DEFAULT"));
    } else {
        QVERIFY(g.owner.messages.isEmpty());
        QCOMPARE(g.cell(4)->GetCellCaption(), shown);
    }
}

// A bare number up to 100 is stored with a percent sign added; anything refused leaves the
// starting "20%".
void tst_bvlrulegrid::limits_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("refused");
    QTest::newRow("50") << "50" << "50%" << false;
    // Zero is stored without the percent sign, and the tick survives, unlike a row built with
    // limit 0, which starts unticked.
    QTest::newRow("0 stays ticked") << "0" << "0" << false;
    QTest::newRow("100") << "100" << "100%" << false;
    QTest::newRow("101") << "101" << "20%" << true;
    // The percent sign belongs to the stored text only; typing it is refused.
    QTest::newRow("50%") << "50%" << "20%" << true;
    QTest::newRow("letters") << "abc" << "20%" << true;
}

void tst_bvlrulegrid::limits()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(bool, refused);
    ProgramGrid g(20);
    QCOMPARE(g.cell(5)->text(), QStringLiteral("20%"));
    g.type(5, typed);
    QCOMPARE(g.cell(5)->text(), stored);
    QVERIFY(g.cell(5)->checked());
    QCOMPARE(g.owner.messages, refused ? QList<int>{RuleGridStrings::BadLimit} : QList<int>());
}

void tst_bvlrulegrid::limitOpenedAndClosedKeepsItsValue()
{
    ProgramGrid g(50);
    QSignalSpy changed(&g.grid, &ReportGrid::valueChanged);
    QVERIFY(g.grid.beginEdit(0, 5));
    QCOMPARE(g.cell(5)->text(), QString()); // the editor opens empty
    g.grid.endEdit();
    // Closing the empty editor brings back the old limit and is not treated as a bad entry, though
    // valueChanged still fires once.
    QCOMPARE(g.cell(5)->text(), QStringLiteral("50%"));
    QCOMPARE(changed.count(), 1);
    QVERIFY(g.owner.messages.isEmpty());
}

void tst_bvlrulegrid::uncheckedLimitIsNotEditable()
{
    ProgramGrid g(0);
    QCOMPARE(g.cell(5)->text(), QStringLiteral("0"));
    QVERIFY(!g.cell(5)->checked());
    // An unticked limit refuses to open, so beginEdit returns false and no editor is left behind.
    QVERIFY(!g.grid.beginEdit(0, 5));
    QVERIFY(!g.grid.isEditing());
}

// One or two dots pass, none or three do not, and a slash or space is refused whatever the dots.
void tst_bvlrulegrid::addresses_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("two dots") << "www.example.com" << true;
    QTest::newRow("one dot") << "example.com" << true;
    QTest::newRow("three dots") << "a.www.example.com" << false;
    QTest::newRow("no dot") << "localhost" << false;
    QTest::newRow("slash") << "example.com/x" << false;
    QTest::newRow("space") << "exa mple.com" << false;
    // An empty address is accepted and clears the cell, so the expected text is the typed empty
    // string.
    QTest::newRow("empty") << "" << true;
}

void tst_bvlrulegrid::addresses()
{
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    FakeOwner owner;
    IRuleGridOwner::setCurrent(&owner);
    ReportGrid grid;
    for (int i = 0; i < 6; ++i)
        grid.addColumn({});
    BvlProfileRule r;
    r.target = QStringLiteral("old.example.com");
    grid.addRecord(new CProfileRecord(QStringLiteral("url"), RULE_URL, r, nullptr));
    grid.populate();
    QVERIFY(grid.record(0)->item(4)->isLink());
    QVERIFY(grid.beginEdit(0, 4));
    grid.setEditorText(typed);
    grid.endEdit();
    // A refused address leaves the previous target in place and reports BadUrl exactly once.
    QCOMPARE(grid.record(0)->item(4)->text(), accepted ? typed : QStringLiteral("old.example.com"));
    QCOMPARE(owner.messages, accepted ? QList<int>() : QList<int>{RuleGridStrings::BadUrl});
    IRuleGridOwner::setCurrent(nullptr);
}

// Trailing separators of either sort are stripped, then one backslash and the file name are
// appended. "/opt/app/\" becomes "/opt/app" and then "/opt/app\app.exe"; separators further inside
// stay as they are.
void tst_bvlrulegrid::programPaths_data()
{
    QTest::addColumn<QString>("refPath");
    QTest::addColumn<QString>("path");
    QTest::newRow("two trailing backslashes") << "C:\\Apps\\\\" << "C:\\Apps\\app.exe";
    QTest::newRow("mixed trailing separators") << "/opt/app/\\" << "/opt/app\\app.exe";
    // With nothing in front, no backslash is added, so the result is not a path from the root.
    QTest::newRow("empty ref-path") << "" << "app.exe";
}

void tst_bvlrulegrid::programPaths()
{
    QFETCH(QString, refPath);
    QFETCH(QString, path);
    QCOMPARE(CProfileRecord::programPath(refPath, QStringLiteral("app.exe")), path);
}

void tst_bvlrulegrid::duplicatesRefused()
{
    FakeOwner owner;
    IRuleGridOwner::setCurrent(&owner);
    ReportGrid grid;
    for (int i = 0; i < 6; ++i)
        grid.addColumn({});
    for (const char *target : {"a.example.com", "b.example.com"}) {
        BvlProfileRule r;
        r.target = QLatin1String(target);
        grid.addRecord(new CProfileRecord(QStringLiteral("url"), RULE_URL, r, nullptr));
    }
    grid.populate();
    QVERIFY(grid.beginEdit(1, 4));
    // Valid as an address and different from row 0 only in case, so the refusal can come only from
    // the duplicate check.
    grid.setEditorText(QStringLiteral("A.Example.com"));
    grid.endEdit();
    QCOMPARE(grid.record(1)->item(4)->text(), QStringLiteral("b.example.com"));
    QCOMPARE(owner.messages, QList<int>{RuleGridStrings::Duplicate});
    QCOMPARE(owner.flagDuringMessage, QList<bool>{true});
    IRuleGridOwner::setCurrent(nullptr);
}

// The same rule is turned into each kind of row, giving 9, 6 and 4 cells. A column index therefore
// has a meaning only together with the row's kind.
void tst_bvlrulegrid::rowsByKind()
{
    BvlProfileRule r = appRule(7);
    r.disabled = true;
    r.procUse = 1;
    r.dscp = 46;
    CProfileRecord app(QStringLiteral("p"), RULE_APP, r, nullptr);
    QCOMPARE(app.itemCount(), 9);
    QCOMPARE(app.kind(), RULE_APP);
    QCOMPARE(app.item(0)->text(), QStringLiteral("p"));
    // Column 1 shows the opposite of disabled: a disabled rule is unticked.
    QVERIFY(!app.item(1)->checked());
    QVERIFY(app.item(3)->checked());
    QCOMPARE(app.item(5)->text(), QStringLiteral("7%"));
    QCOMPARE(app.item(6)->text(), QStringLiteral("0"));
    QCOMPARE(static_cast<CProfileTargetAppRecordItem *>(app.item(7))->path(), QStringLiteral("C:\\Apps\\app.exe"));
    QCOMPARE(app.item(8)->GetCellIcon(), 1);
    CProfileRecord url(QStringLiteral("u"), RULE_URL, r, nullptr);
    QCOMPARE(url.itemCount(), 6);
    QCOMPARE(url.item(5)->GetCellIcon(), 1);
    CProfileRecord content(QStringLiteral("c"), RULE_CONTENT_TYPE, r, nullptr);
    QCOMPARE(content.itemCount(), 4); // no remove cell
}

// Limits sort as numbers: compared as text, "30%" would come before "5%".
void tst_bvlrulegrid::sortByCheckAndLimit()
{
    ProgramGrid g(30);
    g.grid.addRecord(new CProfileRecord(QStringLiteral("app"), RULE_APP, appRule(5), nullptr));
    BvlProfileRule off = appRule(70);
    off.disabled = true;
    g.grid.addRecord(new CProfileRecord(QStringLiteral("app"), RULE_APP, off, nullptr));
    g.grid.populate();
    g.grid.sortByColumn(5, Qt::AscendingOrder);
    QCOMPARE(g.cell(5, 0)->text(), QStringLiteral("5%"));
    QCOMPARE(g.cell(5, 1)->text(), QStringLiteral("30%"));
    QCOMPARE(g.cell(5, 2)->text(), QStringLiteral("70%"));
    g.grid.sortByColumn(1, Qt::AscendingOrder); // unticked first
    // Only the disabled rule is unticked, so it must be the first row; the two enabled ones
    // follow.
    QVERIFY(!g.cell(1, 0)->checked());
    QVERIFY(g.cell(1, 2)->checked());
}

void tst_bvlrulegrid::tabMovesWithinTheRow()
{
    ProgramGrid g(10);
    QSignalSpy cancelled(&g.grid, &ReportGrid::editCancelled);
    QVERIFY(g.grid.beginEdit(0, 2));
    // Tab closes the priority editor and opens column 4, passing over column 3. The editor is then
    // a different widget, so it has to be fetched again before Escape is sent.
    QTest::keyClick(g.grid.editor(), Qt::Key_Tab);
    QCOMPARE(cancelled.count(), 1); // nothing typed into the priority
    QVERIFY(g.grid.isEditing());
    QVERIFY(qobject_cast<QComboBox *>(g.grid.editor())); // the DSCP list, which also takes typing
    QTest::keyClick(g.grid.editor(), Qt::Key_Escape);
    QVERIFY(!g.grid.isEditing());
    // Escape drops the edit, so the caption is still the starting one.
    QCOMPARE(g.cell(4)->GetCellCaption(), QStringLiteral("DEFAULT"));
}

// Supplies main() with a QApplication. The moc include after it is needed because the Q_OBJECT
// class is defined in this source file.
QTEST_MAIN(tst_bvlrulegrid)
#include "tst_bvlrulegrid.moc"
