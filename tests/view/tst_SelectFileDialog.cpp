// The stand-alone picker dialog fed with listings, as the other pickers are tested: its form, the
// requests, what it keeps (every new, safe path), the tree, the double click and its replay, OK
// and Cancel.

#include "SelectFileDialog.h"
#include "TempEnv.h"
#include "TreeViewSelectFile.h"

#include <QHeaderView>
#include <QLayout>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QtTest>

namespace {

RecvWebDiskFile_c entry(const QString &path, qint64 id, int fileOrDir = 1)
{
    RecvWebDiskFile_c e;
    e.path = path;
    e.fileId = id;
    e.fileOrDir = fileOrDir;
    e.suffix = fileOrDir == 0 ? QStringLiteral("txt") : QString();
    e.type = 7;
    e.orderType = 3;
    return e;
}

QStringList treePaths(const SelectFileDialog &dialog, const QModelIndex &parent = {})
{
    QStringList out;
    const QAbstractItemModel *model = dialog.model();
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        out << dialog.getFullPath(index) << treePaths(dialog, index);
    }
    return out;
}

void doubleClick(SelectFileDialog &dialog, const QString &path)
{
    QStandardItem *item = dialog.findItemByPath(path);
    QVERIFY2(item, qPrintable(path));
    TreeViewSelectFile *view = dialog.treeView();
    view->scrollTo(item->index());
    const QRect rect = view->visualRect(item->index());
    QVERIFY(rect.isValid());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
}

} // namespace

class tst_SelectFileDialog : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_env = std::make_unique<TempEnv>(); }
    void cleanup() { m_env.reset(); }
    void formAsBuilt();
    void requests();
    void keepsEveryNewSafePath_data();
    void keepsEveryNewSafePath();
    void aListingIsPlacedByItsPathsAndReplayed();
    void aLargeListingIsTakenASliceATurn();
    void doubleClickAsksForAFolderWithoutChildren();
    void ok_data();
    void ok();
    void cancelCloses();

private:
    std::unique_ptr<TempEnv> m_env;
};

void tst_SelectFileDialog::formAsBuilt()
{
    SelectFileDialog dialog;
    QCOMPARE(dialog.objectName(), QStringLiteral("SelectFileDialog"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("SelectFileDialog"));
    QCOMPARE(dialog.size(), QSize(400, 300));
    QCOMPARE(dialog.minimumSize(), QSize(0, 0));
    TreeViewSelectFile *view = dialog.treeView();
    QCOMPARE(view->objectName(), QStringLiteral("m_treeView"));
    QCOMPARE(view->editTriggers(), QAbstractItemView::NoEditTriggers);
    QVERIFY(!view->header()->isHidden());
    QCOMPARE(dialog.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("名称"));
    auto *ok = dialog.findChild<QPushButton *>(QStringLiteral("m_pushButtonOK"));
    auto *cancel = dialog.findChild<QPushButton *>(QStringLiteral("m_pushButtonCancel"));
    QCOMPARE(ok->text(), QStringLiteral("确定"));
    QCOMPARE(cancel->text(), QStringLiteral("取消"));
    QCOMPARE(ok->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(dialog.layout()->spacing(), 6);
    QCOMPARE(dialog.layout()->contentsMargins(), QMargins(11, 11, 11, 11));
}

void tst_SelectFileDialog::requests()
{
    SelectFileDialog dialog;
    QSignalSpy request(&dialog, &SelectFileDialog::signalRequestFile);
    dialog.slotRequestResult({entry(QStringLiteral("P1"), 5), entry(QStringLiteral("P1/a.txt"), 6, 0)});
    dialog.initTree(QString());
    QCOMPARE(request.size(), 1);
    QCOMPARE(request.at(0), (QVariantList{qlonglong(-1), 1, 1, 2, QString()}));
    // This one does not empty its tree when it opens.
    QCOMPARE(treePaths(dialog), (QStringList{QStringLiteral("P1"), QStringLiteral("P1/a.txt")}));
    dialog.initTree(QStringLiteral("P1"));   // the project's folder too: there is no project here
    QCOMPARE(request.size(), 2);
    QCOMPARE(request.at(1), (QVariantList{qlonglong(5), 1, 3, 7, QStringLiteral("P1")}));
    dialog.initTree(QStringLiteral("P1/a.txt"));   // a file
    dialog.initTree(QStringLiteral("P2"));         // nothing kept there
    QCOMPARE(request.size(), 2);
}

void tst_SelectFileDialog::keepsEveryNewSafePath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("fileOrDir");
    QTest::addColumn<bool>("kept");
    QTest::newRow("a folder of any project") << "X9/out" << 1 << true;
    QTest::newRow("a file of any kind") << "X9/readme.txt" << 0 << true;
    QTest::newRow("an odd kind") << "X9/odd" << 5 << true;
    QTest::newRow("climbing") << "X9/../../etc" << 1 << false;
    QTest::newRow("absolute") << "/etc/passwd" << 0 << false;
    QTest::newRow("doubled separator") << "X9//out" << 1 << false;
    QTest::newRow("backslashes") << "X9\\\\..\\\\out" << 1 << false;
    QTest::newRow("a drive") << "C:/Windows" << 1 << false;
    QTest::newRow("empty") << "" << 1 << false;
}

void tst_SelectFileDialog::keepsEveryNewSafePath()
{
    QFETCH(QString, path);
    QFETCH(int, fileOrDir);
    QFETCH(bool, kept);
    SelectFileDialog dialog;
    QVERIFY(dialog.appendFolderRecord(entry(QStringLiteral("X9/seen"), 1)));
    QCOMPARE(dialog.appendFolderRecord(entry(path, 9, fileOrDir)), kept);
    QCOMPARE(dialog.findItemByPath(path) != nullptr, kept);
    QCOMPARE(dialog.records().size(), kept ? 2 : 1);
    QVERIFY(!dialog.appendFolderRecord(entry(QStringLiteral("X9/seen"), 10)));   // a known path
}

void tst_SelectFileDialog::aListingIsPlacedByItsPathsAndReplayed()
{
    SelectFileDialog dialog;
    QSignalSpy replay(&dialog, &SelectFileDialog::signalSetDoubleClicked);
    dialog.slotRequestResult({entry(QStringLiteral("P1/a/b/c.txt"), 4, 0)});
    QCOMPARE(treePaths(dialog), (QStringList{QStringLiteral("P1"), QStringLiteral("P1/a"), QStringLiteral("P1/a/b"),
                                             QStringLiteral("P1/a/b/c.txt")}));
    QVERIFY(dialog.model()->itemFromIndex(dialog.model()->index(0, 0))->icon().isNull());
    QCOMPARE(replay.size(), 1);
    // The same listing again adds nothing but is replayed: the list was not empty.
    dialog.slotRequestResult({entry(QStringLiteral("P1/a/b/c.txt"), 4, 0)});
    QCOMPARE(dialog.records().size(), 1);
    QCOMPARE(replay.size(), 2);
    dialog.slotRequestResult({});
    QCOMPARE(replay.size(), 2);
}

// A listing of a hundred thousand entries does not hold the caller's thread: a turn of the event
// loop takes a slice of it, each slice reaches the shown tree in one insertion for each folder it
// fills, and a listing that comes meanwhile waits its turn. Every item, the deep ones too, is in
// the tree in the end.
void tst_SelectFileDialog::aLargeListingIsTakenASliceATurn()
{
    SelectFileDialog dialog;
    dialog.show();
    dialog.slotRequestResult({entry(QStringLiteral("P1"), 1), entry(QStringLiteral("P1/in"), 2)});
    QSignalSpy inserted(dialog.model(), &QAbstractItemModel::rowsInserted);
    QSignalSpy replay(&dialog, &SelectFileDialog::signalSetDoubleClicked);
    constexpr int kEntries = 100000;
    constexpr int kSlice = SelectFileDialog::kEntriesATurn;
    static_assert(kEntries % kSlice == 0, "the folder's files fill whole slices");
    QList<RecvWebDiskFile_c> listing;
    listing.reserve(kEntries + 3);
    for (int i = 0; i < kEntries; ++i)
        listing << entry(QStringLiteral("P1/in/frame_%1.exr").arg(i), 10 + i, 0);
    // A new folder with its own file, and an entry whose folders the listing does not name.
    listing << entry(QStringLiteral("P1/out"), 3) << entry(QStringLiteral("P1/out/a.txt"), 4, 0)
            << entry(QStringLiteral("P2/x/b.txt"), 5, 0);
    dialog.slotRequestResult(listing);
    QCOMPARE(dialog.records().size(), 2 + kSlice);
    QCOMPARE(replay.count(), 0);
    dialog.slotRequestResult({entry(QStringLiteral("P3"), 6)});
    QVERIFY(!dialog.findItemByPath(QStringLiteral("P3")));
    QTRY_COMPARE_WITH_TIMEOUT(replay.count(), 2, 60000);
    QCOMPARE(dialog.records().size(), kEntries + 6);
    QCOMPARE(dialog.records().last().path, QStringLiteral("P3"));
    // A slice of P1/in's files at a time; then P1 (out), P1/out, the top (P2), P2, P2/x; the top (P3).
    QCOMPARE(inserted.count(), kEntries / kSlice + 5 + 1);
    QStandardItem *in = dialog.findItemByPath(QStringLiteral("P1/in"));
    QCOMPARE(in->rowCount(), kEntries);
    QCOMPARE(in->child(kEntries - 1)->text(), QStringLiteral("frame_%1.exr").arg(kEntries - 1));
    QCOMPARE(dialog.getFullPath(dialog.findItemByPath(QStringLiteral("P2/x/b.txt"))->index()), QStringLiteral("P2/x/b.txt"));
    QCOMPARE(dialog.findItemByPath(QStringLiteral("P1/out/a.txt"))->model(), dialog.model());
    QCOMPARE(treePaths(dialog).size(), kEntries + 8);
}

void tst_SelectFileDialog::doubleClickAsksForAFolderWithoutChildren()
{
    SelectFileDialog dialog;
    dialog.slotRequestResult({entry(QStringLiteral("P1"), 1), entry(QStringLiteral("P2"), 2)});
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QSignalSpy request(&dialog, &SelectFileDialog::signalRequestFile);
    doubleClick(dialog, QStringLiteral("P1"));
    QCOMPARE(request.size(), 1);
    QCOMPARE(request.at(0).at(4).toString(), QStringLiteral("P1"));
    // Its listing: the replayed double click opens it and asks nothing, it has children now.
    dialog.slotRequestResult({entry(QStringLiteral("P1/in"), 3)});
    QVERIFY(dialog.treeView()->isExpanded(dialog.findItemByPath(QStringLiteral("P1"))->index()));
    QCOMPARE(request.size(), 1);
    doubleClick(dialog, QStringLiteral("P1"));   // no guard, but it has children: nothing
    QCOMPARE(request.size(), 1);
}

void tst_SelectFileDialog::ok_data()
{
    QTest::addColumn<QString>("selected");   // empty: nothing selected
    QTest::addColumn<QVariantList>("sent");
    QTest::newRow("nothing selected") << QString() << QVariantList{qint64(-1), 0, QString()};
    QTest::newRow("a folder") << "P1" << QVariantList{qint64(1), 1, QStringLiteral("P1")};
    QTest::newRow("a file") << "P1/a.txt" << QVariantList{qint64(2), 0, QStringLiteral("P1/a.txt")};
    QTest::newRow("an item without a record") << "Q/x" << QVariantList{qint64(-1), 0, QStringLiteral("Q")};
}

void tst_SelectFileDialog::ok()
{
    QFETCH(QString, selected);
    QFETCH(QVariantList, sent);
    SelectFileDialog dialog;
    dialog.slotRequestResult({entry(QStringLiteral("P1"), 1), entry(QStringLiteral("P1/a.txt"), 2, 0), entry(QStringLiteral("Q/x"), 3)});
    if (!selected.isEmpty()) {
        // "Q/x" selects its parent item "Q", which has no record of its own.
        const QString item = selected == QLatin1String("Q/x") ? QStringLiteral("Q") : selected;
        dialog.treeView()->setCurrentIndex(dialog.findItemByPath(item)->index());
    }
    QSignalSpy select(&dialog, &SelectFileDialog::signalSelectFile);
    dialog.findChild<QPushButton *>(QStringLiteral("m_pushButtonOK"))->click();
    QCOMPARE(select.size(), 1);
    QCOMPARE(select.at(0), sent);
}

void tst_SelectFileDialog::cancelCloses()
{
    SelectFileDialog dialog;
    dialog.show();
    QVERIFY(dialog.isVisible());
    QSignalSpy select(&dialog, &SelectFileDialog::signalSelectFile);
    dialog.findChild<QPushButton *>(QStringLiteral("m_pushButtonCancel"))->click();
    QVERIFY(!dialog.isVisible());
    QCOMPARE(select.size(), 0);
}

QTEST_MAIN(tst_SelectFileDialog)
#include "tst_SelectFileDialog.moc"
