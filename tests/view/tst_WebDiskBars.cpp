// The web disks' bars and forms: the two address bars (paths, history, crumbs, Home), the search
// box's keys, the recycle bin's header, and the widget trees of the recycle bin and project disk.

#include "FormAddress.h"
#include "HeaderViewRecycle.h"
#include "LabelForAddress.h"
#include "MyLineEdit.h"
#include "WebDiskForms.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QtTest>

namespace {

// Texts of the labels that can be clicked, from left to right. labels() may also hold labels that
// are not crumbs, which is why an index into it is not an index into this list.
QStringList crumbTexts(const AddressBarBase &bar)
{
    QStringList texts;
    for (LabelForAddress *label : bar.labels()) {
        if (label->clickable)
            texts.append(label->text());
    }
    return texts;
}

} // namespace

// The tests drive each widget through its slots, buttons and keys and read the outcome from its
// signals. Each test builds its own widgets, so none relies on another having run.
class TestWebDiskBars : public QObject
{
    Q_OBJECT

private slots:
    void onlinePathsAreNormalised_data();
    void onlinePathsAreNormalised();
    void historyDropsItsForwardPart();
    void sameFolderListsAgainWithoutHistory();
    void narrowBarShowsDotsForTheDeepestFolderLeft();
    void homeOfEachBar();
    void searchBoxKeys_data();
    void searchBoxKeys();
    void searchBoxLimitsItsText();
    void recycleHeaderToggles();
    void recycleAndProjectDiskForms();
};

// Rows with "record" true go through slotSetPath(), which passes the caller's file name on. The
// others go through slotGetPath(), which works the name out from the path.
void TestWebDiskBars::onlinePathsAreNormalised_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<bool>("record");   // slotSetPath, else slotGetPath
    QTest::addColumn<QString>("emitted");
    QTest::addColumn<QString>("filename");
    // What follows the last slash counts as a file name and is cut: "alice/a/b.png" becomes
    // "alice/a/".
    QTest::newRow("file part cut") << "alice/a/b.png" << true << "alice/a/" << "caller";
    QTest::newRow("root alone gains its slash") << "alice" << true << "alice/" << "caller";
    // Without a slash there is nothing to cut, and only the root's own name gets a slash added, so
    // "bob" passes unchanged.
    QTest::newRow("other word kept") << "bob" << true << "bob" << "caller";
    // The same word through the other slot gives an empty path, and the signal is still sent.
    QTest::newRow("shown: no slash, no path") << "bob" << false << "" << "";
    // A name is given only for a folder directly below the root; the next two rows show the root
    // and a deeper folder giving none.
    QTest::newRow("shown: one below root names itself") << "alice/renders/" << false << "alice/renders/" << "renders";
    QTest::newRow("shown: root names nothing") << "alice/" << false << "alice/" << "";
    QTest::newRow("shown: deeper names nothing") << "alice/a/b/" << false << "alice/a/b/" << "";
    // A backslash is no separator here, so "a\b" remains a single folder name.
    QTest::newRow("backslash untouched") << "alice/a\\b/" << true << "alice/a\\b/" << "caller";
}

void TestWebDiskBars::onlinePathsAreNormalised()
{
    QFETCH(QString, given);
    QFETCH(bool, record);
    FormAddress bar;
    bar.setRootPath(QStringLiteral("alice"));
    // Connected after setRootPath(), so the count below covers the one slot call alone.
    QSignalSpy spy(&bar, &FormAddress::signalSetPath);
    if (record)
        bar.slotSetPath(given, 3, QStringLiteral("caller"));
    else
        bar.slotGetPath(given);
    QCOMPARE(spy.count(), 1);
    QTEST(spy.at(0).at(0).toString(), "emitted");
    QTEST(spy.at(0).at(1).toString(), "filename");
    // What the bar shows must be the path it emitted, so both are compared with the same column.
    QTEST(bar.shownPath(), "emitted");
    // Shown only: the history never moves.
    QCOMPARE(bar.history().size(), record && !bar.shownPath().isEmpty() ? 1 : 0);
}

// Traced: three folders put the position at 2, two steps back at 0, one forward at 1, one back at
// 0. Setting "alice/x/" there drops the two entries ahead and adds itself, which leaves "alice/a/"
// and "alice/x/".
void TestWebDiskBars::historyDropsItsForwardPart()
{
    FormAddress bar;
    bar.setRootPath(QStringLiteral("alice"));
    for (const char *p : {"alice/a/", "alice/a/b/", "alice/a/b/c/"})
        bar.slotSetPath(QString::fromUtf8(p), -1, QString());
    QVERIFY(bar.backButton()->isEnabled());
    QVERIFY(!bar.forwardButton()->isEnabled());
    bar.slotGetPre();
    bar.slotGetPre();
    QCOMPARE(bar.shownPath(), QStringLiteral("alice/a/"));
    QCOMPARE(bar.historyPos(), 0);
    // At position 0 there is nothing to go back to, while the two later folders are still kept for
    // the forward button.
    QVERIFY(!bar.backButton()->isEnabled());
    QVERIFY(bar.forwardButton()->isEnabled());
    bar.slotGetNext();
    QCOMPARE(bar.shownPath(), QStringLiteral("alice/a/b/"));
    bar.slotGetPre();
    bar.slotSetPath(QStringLiteral("alice/x/"), -1, QString());
    QCOMPARE(bar.history(), (QStringList{QStringLiteral("alice/a/"), QStringLiteral("alice/x/")}));
    QVERIFY(!bar.forwardButton()->isEnabled());
    QVERIFY(bar.backButton()->isEnabled());
    // getPath() leaves off the closing slash that shownPath() and the history keep.
    QCOMPARE(bar.getPath(), QStringLiteral("alice/x"));

    // An empty path is emitted, takes the crumbs away and leaves the history.
    QSignalSpy spy(&bar, &FormAddress::signalSetPath);
    bar.slotSetPath(QString(), -1, QString());
    QCOMPARE(spy.count(), 1);
    QVERIFY(bar.labels().isEmpty());
    QCOMPARE(bar.history().size(), 2);
}

void TestWebDiskBars::sameFolderListsAgainWithoutHistory()
{
    FormAddress bar;
    // Wide enough for both crumbs, so no dots take the place of the first.
    bar.resize(800, 30);
    bar.setRootPath(QStringLiteral("alice"));
    bar.slotSetPath(QStringLiteral("alice/a/b/"), -1, QString());
    QCOMPARE(crumbTexts(bar), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    // Index 1, not 0, since the label before it is not the first folder's crumb. Each crumb
    // carries the full path down to its own folder.
    LabelForAddress *first = bar.labels().at(1);
    QCOMPARE(first->path, QStringLiteral("alice/a/"));
    QSignalSpy spy(&bar, &FormAddress::signalSetPath);
    LabelForAddress *deepest = bar.labels().last();
    // A click on the folder already shown must still send the signal, so that it is listed anew,
    // but must not add a second equal history entry.
    QTest::mouseClick(deepest, Qt::LeftButton);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("alice/a/b/"));
    QCOMPARE(bar.history().size(), 1);
    // A refresh lists the folder shown again.
    bar.refreshButton()->click();
    QCOMPARE(spy.count(), 2);
    QCOMPARE(bar.history().size(), 1);
}

void TestWebDiskBars::narrowBarShowsDotsForTheDeepestFolderLeft()
{
    FormAddress bar;
    bar.setRootPath(QStringLiteral("alice"));
    // Too narrow for the seven names. The bar gets its width before the path, as the crumbs are
    // laid out for the width it has at that moment.
    bar.resize(180, 30);
    bar.slotSetPath(QStringLiteral("alice/one/two/three/four/five/six/seven/"), -1, QString());
    const QStringList texts = crumbTexts(bar);
    // How many names fit depends on the font, so the test accepts a range and works out the rest
    // from what is there.
    QVERIFY2(texts.size() >= 1 && texts.size() < 7, qPrintable(texts.join(QLatin1Char(','))));
    QCOMPARE(texts.first(), QStringLiteral("..."));
    QCOMPARE(texts.last(), QStringLiteral("seven"));
    // The dots stand for the deepest folder that did not fit, and go there.
    LabelForAddress *dots = bar.labels().first();
    QCOMPARE(dots->text(), QStringLiteral("..."));
    // One of the texts is the dots, so the names shown are one fewer.
    const int shown = texts.size() - 1;
    const QStringList all{QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three"), QStringLiteral("four"),
                          QStringLiteral("five"), QStringLiteral("six"), QStringLiteral("seven")};
    // For example, with "...", "six" and "seven" shown is 2, so the first five names are joined
    // and the dots must lead to "alice/one/two/three/four/five/".
    QCOMPARE(dots->path, QStringLiteral("alice/") + all.mid(0, all.size() - shown).join(QLatin1Char('/')) + QLatin1Char('/'));
    QSignalSpy spy(&bar, &FormAddress::signalSetPath);
    QTest::mouseClick(dots, Qt::LeftButton);
    QCOMPARE(spy.at(0).at(0).toString(), dots->path);

    bar.resize(900, 30);
    bar.slotSetPath(QStringLiteral("alice/one/two/"), -1, QString());
    // With room again and a shorter path, the dots must be gone.
    QCOMPARE(crumbTexts(bar), (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
}

void TestWebDiskBars::homeOfEachBar()
{
    FormAddress online;
    online.setRootPath(QStringLiteral("alice"));
    online.slotSetPath(QStringLiteral("alice/a/"), -1, QString());
    QSignalSpy onlineSpy(&online, &FormAddress::signalSetPath);
    online.homeButton()->click();
    QCOMPARE(onlineSpy.count(), 1);
    QCOMPARE(onlineSpy.at(0).at(0).toString(), QStringLiteral("alice/"));
    QCOMPARE(onlineSpy.at(0).at(1).toString(), QString());
    // The root has no folders to show, so Home leaves no crumbs behind.
    QVERIFY(online.labels().isEmpty());

    struct Case
    {
        int renderType;
        int farmId;
        bool backToDrives;
    };
    // Only render type 1 together with farm 0 sends Home back to the drives. Changing either value
    // makes Home go to the project's root, "123/".
    for (const Case &c : {Case{1, 0, true}, Case{1, 1, false}, Case{2, 0, false}}) {
        FormAddress_offline bar;
        bar.resize(800, 30);
        RecvProjectList_c project;
        project.PROJECT_SEQ_ID = QStringLiteral("123");
        project.RENDER_TYPE = c.renderType;
        bar.setProjectInfo(project);
        bar.setFarmId(c.farmId);
        bar.slotSetPath(QStringLiteral("123/scenes/"));
        QCOMPARE(bar.homeButton()->text(), QStringLiteral("123"));
        // Both spies start after the path is set, so they count what Home does and nothing
        // earlier.
        QSignalSpy path(&bar, &FormAddress_offline::signalSetPath);
        QSignalSpy drives(&bar, &FormAddress_offline::singalBackToDriversList);
        bar.homeButton()->click();
        QCOMPARE(drives.count(), c.backToDrives ? 1 : 0);
        QCOMPARE(path.count(), c.backToDrives ? 0 : 1);
        if (c.backToDrives) {
            QCOMPARE(drives.at(0).at(0).toString(), QStringLiteral("123"));
            // Going back to the drives is only announced: the bar keeps its path.
            QCOMPARE(bar.shownPath(), QStringLiteral("123/scenes/"));
        } else {
            QCOMPARE(path.at(0).at(0).toString(), QStringLiteral("123/"));
        }
    }
}

// Both Enter keys search exactly once; Escape and F5 must not search.
void TestWebDiskBars::searchBoxKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("searches");
    QTest::newRow("Return") << int(Qt::Key_Return) << 1;
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << 1;
    QTest::newRow("Escape") << int(Qt::Key_Escape) << 0;
    QTest::newRow("F5") << int(Qt::Key_F5) << 0;
}

void TestWebDiskBars::searchBoxKeys()
{
    QFETCH(int, key);
    QWidget page;
    auto *box = new FormSkyDriveSearch(&page);
    QSignalSpy spy(box, &FormSkyDriveSearch::signalSearch);
    box->lineEdit()->setText(QStringLiteral("  DD01 "));
    QTest::keyClick(box->lineEdit(), Qt::Key(key));
    QTEST(spy.count(), "searches");
    // The Escape and F5 rows have no signal to read, and at(0) on an empty spy would be out of
    // range.
    if (spy.count()) {
        // As typed: blanks kept, no field and no match mode to choose.
        QCOMPARE(spy.at(0), (QList<QVariant>{0, QStringLiteral("  DD01 "), 0}));
    }
    // Keys stop at the box: the page never sees them.
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(box, &event);
    // A plain QWidget ignores a key, and Qt then offers it to the parent. The page is such a
    // widget, so an accepted event means the box itself took it.
    QVERIFY(event.isAccepted());
}

void TestWebDiskBars::searchBoxLimitsItsText()
{
    FormSkyDriveSearch box;
    QSignalSpy spy(&box, &FormSkyDriveSearch::signalSearch);
    // An empty box may still be searched: the signal goes out with an empty text.
    box.searchButton()->click();
    QCOMPARE(spy.at(0), (QList<QVariant>{0, QString(), 0}));
    // Sixty characters are typed and the box must stop at fifty, dropping the last ten.
    QTest::keyClicks(box.lineEdit(), QString(60, QLatin1Char('x')));
    QCOMPARE(box.lineEdit()->text().size(), 50);
    QCOMPARE(box.lineEdit()->placeholderText(), QStringLiteral("搜索文件"));
    QCOMPARE(box.size(), QSize(150, 28));
}

void TestWebDiskBars::recycleHeaderToggles()
{
    QTableWidget table(2, 4);
    // The table owns the header, so it is not deleted here.
    auto *header = new HeaderViewRecycle(Qt::Horizontal, &table);
    table.setHorizontalHeader(header);
    table.resize(600, 200);
    // All sections are 100 wide, so the 50 that centre() adds to a section's left edge hits its
    // middle.
    for (int c = 0; c < 4; ++c)
        table.setColumnWidth(c, 100);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    QSignalSpy sort(header, &SortableHeaderView::signalHeaderClicked);
    QSignalSpy all(header, &SortableHeaderView::signalSelectAll);
    // Coordinates of the header's viewport, which is the widget the mouse events are sent to.
    const auto centre = [&](int section) { return QPoint(header->sectionViewportPosition(section) + 50, header->height() / 2); };

    // Three clicks on the name: up, down, up.
    for (int expected : {0, 1, 0}) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, centre(1));
        QCOMPARE(sort.takeFirst(), (QList<QVariant>{1, expected}));
        QCOMPARE(header->sortState(1), expected);
    }
    // Another column clears the first one's arrow.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, centre(2));
    QCOMPARE(sort.takeFirst(), (QList<QVariant>{2, 0}));
    // -1 stands for a column without an arrow; one column at most carries the sort.
    QCOMPARE(header->sortState(1), -1);
    // The box: its own signal, the arrows stay.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, centre(0));
    // Section 0 holds the box. It starts unticked, so the first click reports true and the next
    // flip false.
    QCOMPARE(all.takeFirst(), (QList<QVariant>{true}));
    QVERIFY(sort.isEmpty());
    QCOMPARE(header->sortState(2), 0);
    // Press on the name, release over the box: the box flips, no sort changes.
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, centre(1));
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, centre(0));
    QCOMPARE(all.takeFirst(), (QList<QVariant>{false}));
    QVERIFY(sort.isEmpty());
    QCOMPARE(header->sortState(2), 0);
    // A release below the header's edge leaves the box.
    QMouseEvent below(QEvent::MouseButtonRelease, QPointF(centre(0).x(), header->height() + 3), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(header->viewport(), &below);
    QVERIFY(all.isEmpty());
}

void TestWebDiskBars::recycleAndProjectDiskForms()
{
    QWidget named;
    // A name given before setupUi() must survive it. The unnamed disk widget further down gets the
    // form's own name instead.
    named.setObjectName(QStringLiteral("mine"));
    Ui_FormRecycle recycle;
    recycle.setupUi(&named);
    QCOMPARE(named.objectName(), QStringLiteral("mine"));
    // Equal minimum and maximum fix the bar's height; it is measured again below once the window
    // is 500 high.
    QCOMPARE(recycle.widget->minimumHeight(), 40);
    QCOMPARE(recycle.widget->maximumHeight(), 40);
    QCOMPARE(recycle.m_pushButtonBack->text(), QStringLiteral("返回"));
    QCOMPARE(recycle.m_pushButtonRestore->text(), QStringLiteral("还原"));
    QCOMPARE(recycle.m_pushButtonDelete->iconSize(), QSize(19, 19));
    named.resize(900, 500);
    named.show();
    QVERIFY(QTest::qWaitForWindowExposed(&named));
    QCOMPARE(recycle.widget->height(), 40);
    // 450 is half of the width of 900: the buttons stay together on the left and do not spread
    // over the bar.
    QVERIFY(recycle.m_pushButtonDelete->geometry().right() < 450);

    QWidget disk;
    Ui_FormSkyDrive_offline project;
    project.setupUi(&disk);
    QCOMPARE(disk.objectName(), QStringLiteral("FormSkyDrive_offline"));
    QCOMPARE(disk.size(), QSize(682, 371));
    for (QPushButton *b : {project.m_pushButtonUpload, project.m_pushButtonDelete, project.m_pushButtonDownload,
                           project.m_pushButtonCommitJob})
        QCOMPARE(b->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(project.m_pushButtonCommitJob->text(), QStringLiteral("提交任务"));
    QCOMPARE(project.m_widgetOfflineSkyDriveAddress->objectName(), QStringLiteral("m_widgetOfflineSkyDriveAddress"));
    // The same size as the search box itself has in searchBoxLimitsItsText(), so the box fits its
    // place in the form.
    QCOMPARE(project.m_widgetOfflineSkyDriveSearch->minimumSize(), QSize(150, 28));
    // A disabled upload button takes the sheet's grey; download and commit have no rule of their own.
    QVERIFY(disk.styleSheet().contains(QStringLiteral("#m_pushButtonUpload:disabled,#m_pushButtonDelete:disabled{background:#f8f9f9;color:#b2b8c2;")));
    // The sheet addresses buttons by object name, so a missing "#" selector means that no rule of
    // its own exists for that button.
    QVERIFY(!disk.styleSheet().contains(QStringLiteral("#m_pushButtonDownload")));
    QVERIFY(!disk.styleSheet().contains(QStringLiteral("#m_pushButtonCommitJob")));
}

// Supplies main() with the QApplication the widgets need; the .moc include below brings in the
// generated code for the class defined here.
QTEST_MAIN(TestWebDiskBars)
#include "tst_WebDiskBars.moc"
