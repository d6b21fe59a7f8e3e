// The list screens' widgets: the sortable header family, the line edits and balloon tip, the
// low-disk download-path page, and what keeps the table filters out of a view being destroyed.

#include "FormChangeDownloadPath_LessDiskFreeSpace.h"
#include "HeaderViewOperate.h"
#include "HeaderViewOrder.h"
#include "HeaderViewOrderOffline.h"
#include "HeaderViewProject.h"
#include "HeaderViewSkyDrive.h"
#include "LineEditPageNum.h"
#include "LineEditPassword.h"
#include "MyLineEdit.h"
#include "QBalloonTip.h"
#include "SkyDriveBrowser.h"
#include "StretchedColumn.h"
#include "QtRegistry.h"
#include "CommonFunc.h"
#include "TempEnv.h"

#include <QDir>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTableWidget>
#include <QtTest>

#include <unistd.h>

#include <functional>
#include <memory>

namespace {

QString resultDir()
{
    return platform::regReadString(platform::RegHive::CurrentUser, CommonFunc::settingsKey(), QStringLiteral("ResultDir"));
}

// A table that notes when its end begins (its most derived destructor runs first).
class EndingTable : public QTableWidget
{
public:
    using QTableWidget::QTableWidget;
    ~EndingTable() override { *ending = true; }
    bool *ending = nullptr;
};

// Notes the event types an object gets once a flag is set, and a reading taken at the first.
class EventNotes : public QObject
{
public:
    const bool *from = nullptr;
    std::function<bool()> read;
    QList<QEvent::Type> types;
    bool readAtFirst = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (*from) {
            if (types.isEmpty())
                readAtFirst = read();
            types << event->type();
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

class TestListWidgets : public QObject
{
    Q_OBJECT

private slots:
    void headerSortCycles_data();
    void headerSortCycles();
    void skyDriveBox();
    void orderOfflineBoxDisabled();
    void pageNumberKeys();
    void myLineEditMenuAndEnter();
    void passwordBox();
    void balloonTip();
    void lowDiskPage();
    void viewEndGuards_data();
    void viewEndGuards();
};

void TestListWidgets::headerSortCycles_data()
{
    QTest::addColumn<int>("member");
    QTest::addColumn<int>("sortable");
    QTest::addColumn<int>("other");
    QTest::addColumn<int>("notSortable");
    QTest::newRow("sky drive") << 0 << 3 << 2 << 1;
    QTest::newRow("order") << 1 << 2 << 8 << 4;
    QTest::newRow("order offline") << 2 << 7 << 1 << 2;
    QTest::newRow("project") << 3 << 0 << 5 << 6;
    QTest::newRow("operate") << 4 << 6 << 0 << 7;
}

void TestListWidgets::headerSortCycles()
{
    QFETCH(int, member);
    QFETCH(int, sortable);
    QFETCH(int, other);
    QFETCH(int, notSortable);
    QTableView table;
    QStandardItemModel model(0, 9);
    table.setModel(&model);
    SortableHeaderView *header = nullptr;
    switch (member) {
    case 0: header = new HeaderViewSkyDrive(Qt::Horizontal, &table); break;
    case 1: header = new HeaderViewOrder(Qt::Horizontal, &table); break;
    case 2: header = new HeaderViewOrderOffline(Qt::Horizontal, &table); break;
    case 3: header = new HeaderViewProject(Qt::Horizontal, &table); break;
    default: header = new HeaderViewOperate(Qt::Horizontal, &table); break;
    }
    table.setHorizontalHeader(header);
    QSignalSpy clicked(header, &SortableHeaderView::signalHeaderClicked);
    for (int i = 0; i < 3; ++i)
        emit header->sectionClicked(sortable);
    QCOMPARE(clicked.count(), 3);
    QCOMPARE(clicked.at(0), (QList<QVariant>{sortable, 0}));
    QCOMPARE(clicked.at(1), (QList<QVariant>{sortable, 1}));
    QCOMPARE(clicked.at(2), (QList<QVariant>{sortable, 0}));
    emit header->sectionClicked(other);
    QCOMPARE(clicked.last(), (QList<QVariant>{other, 0}));
    QCOMPARE(header->sortState(sortable), -1);
    emit header->sectionClicked(notSortable);
    QCOMPARE(clicked.count(), 4);
    QCOMPARE(header->sortState(other), 0);
    QCOMPARE(header->lastClicked(), notSortable);
    header->resetSortState();
    QCOMPARE(header->sortState(other), -1);
    // Painting with an arrow shown does not fail.
    emit header->sectionClicked(other);
    table.resize(600, 200);
    QVERIFY(!table.grab().isNull());
}

void TestListWidgets::skyDriveBox()
{
    QTableView table;
    QStandardItemModel model(0, 5);
    table.setModel(&model);
    auto *header = new HeaderViewSkyDrive(Qt::Horizontal, &table);
    table.setHorizontalHeader(header);
    table.resize(600, 200);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    QSignalSpy all(header, &SortableHeaderView::signalSelectAll);
    QVERIFY(header->hasNoRows());
    const QPoint inBox(header->sectionViewportPosition(0) + 10, header->height() / 2);
    // With no rows the greyed box does nothing.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, inBox);
    QCOMPARE(all.count(), 0);
    QVERIFY(!header->isChecked());
    header->slotNoRows(false);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, inBox);
    QCOMPARE(all.count(), 1);
    QCOMPARE(all.at(0).at(0).toBool(), true);
    QVERIFY(header->isChecked());
    // A release dragged below the header does not toggle; other sections do not either.
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, inBox);
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(inBox.x(), header->height() + 5));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(1) + 5, inBox.y()));
    QCOMPARE(all.count(), 1);
    header->slotNoRows(true);
    QVERIFY(header->isChecked());
    header->setChecked(false);
    QVERIFY(!header->isChecked());
}

void TestListWidgets::orderOfflineBoxDisabled()
{
    HeaderViewOrderOffline header(Qt::Horizontal);
    header.setChecked(true);
    QVERIFY(header.isChecked());
    header.setCheckBoxEnabled(false);
    header.setChecked(false);
    QVERIFY(header.isChecked());
    header.setCheckBoxEnabled(true);
    header.setChecked(false);
    QVERIFY(!header.isChecked());
}

void TestListWidgets::pageNumberKeys()
{
    LineEditPageNum box;
    QSignalSpy enter(&box, &LineEditPageNum::signalEnterPressed);
    QTest::keyClick(&box, Qt::Key_Return);
    QCOMPARE(enter.count(), 0);
    QTest::keyClick(&box, Qt::Key_0);
    QCOMPARE(box.text(), QString());
    QTest::keyClicks(&box, QStringLiteral("1"));
    QTest::keyClick(&box, Qt::Key_0);
    QCOMPARE(box.text(), QStringLiteral("10"));
    QTest::keyClicks(&box, QStringLiteral("ab"));
    QTest::keyClick(&box, Qt::Key_Left);
    QTest::keyClick(&box, Qt::Key_Backspace);
    QTest::keyClicks(&box, QStringLiteral("2"));
    QCOMPARE(box.text(), QStringLiteral("12"));
    QTest::keyClick(&box, Qt::Key_Enter);
    QCOMPARE(enter.count(), 1);
    QCOMPARE(enter.at(0).at(0).toInt(), 12);
    QCOMPARE(box.alignment(), Qt::AlignCenter);
}

void TestListWidgets::myLineEditMenuAndEnter()
{
    MyLineEdit box;
    box.setText(QStringLiteral("abc"));
    QScopedPointer<QMenu> menu(box.createMenu());
    QStringList enabled;
    for (QAction *a : menu->actions())
        if (!a->isSeparator() && a->isEnabled())
            enabled << a->text();
    QCOMPARE(enabled, (QStringList{QStringLiteral("粘贴(&P)"), QStringLiteral("全选(&A)")}));
    box.selectAll();
    menu.reset(box.createMenu());
    QCOMPARE(menu->actions().size(), 8);
    QVERIFY(menu->actions().at(5)->isEnabled());
    menu->actions().at(5)->trigger();  // delete
    QCOMPARE(box.text(), QString());
    QSignalSpy enter(&box, &MyLineEdit::signalEnterPressed);
    QTest::keyClick(&box, Qt::Key_Return);
    QCOMPARE(enter.count(), 1);
    box.setMaxLength(50);
    QCOMPARE(box.maxLength(), 50);
}

void TestListWidgets::passwordBox()
{
    bool caps = false;
    LineEditPassword::setCapsLockReader([&caps] { return caps; });
    LineEditPassword box;
    QCOMPARE(box.maxLength(), 50);
    QCOMPARE(box.placeholderText(), QStringLiteral("密码"));
    QCOMPARE(box.contextMenuPolicy(), Qt::NoContextMenu);
    box.setText(QString(50, QLatin1Char('a')));
    QTest::keyClick(&box, Qt::Key_B);
    QCOMPARE(box.text().size(), 50);
    QTest::keyClick(&box, Qt::Key_Backspace);
    QCOMPARE(box.text().size(), 49);
    QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(box.text().size(), 49);
    // Selected characters may be typed over at the limit.
    box.setText(QString(50, QLatin1Char('a')));
    box.setSelection(0, 10);
    QTest::keyClick(&box, Qt::Key_B);
    QCOMPARE(box.text().size(), 41);

    caps = true;
    QTest::keyClick(&box, Qt::Key_CapsLock);
    QVERIFY(LineEditPassword::isBalloonVisible());
    QCOMPARE(QBalloonTip::current()->message(), QStringLiteral("大写已锁定"));
    caps = false;
    QTest::keyClick(&box, Qt::Key_CapsLock);
    QVERIFY(!LineEditPassword::isBalloonVisible());
    LineEditPassword::setCapsLockReader({});
}

void TestListWidgets::balloonTip()
{
    QBalloonTip::showTip(QBalloonTip::Warning, QStringLiteral("t"), QStringLiteral("one"), nullptr, QPoint(50, 50), -1);
    QVERIFY(QBalloonTip::isTipVisible());
    QVERIFY(QBalloonTip::current()->arrowAtTop() && QBalloonTip::current()->arrowAtLeft());
    // Near the bottom right the arrow goes there and the balloon stays inside the screen.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QBalloonTip::showTip(QBalloonTip::NoIcon, QString(), QStringLiteral("two"), nullptr, screen.bottomRight() - QPoint(1, 1), 1000);
    QBalloonTip *tip = QBalloonTip::current();
    QVERIFY(!tip->arrowAtTop() && !tip->arrowAtLeft());
    QVERIFY(tip->pos().x() + tip->width() - 1 <= screen.right() - 2);  // the frame position: the window as placed
    // Empty title and message: the shown one goes, none comes.
    QBalloonTip::showTip(QBalloonTip::NoIcon, QString(), QString(), nullptr, QPoint(50, 50), 1000);
    QVERIFY(!QBalloonTip::isTipVisible());
    QBalloonTip::showTip(QBalloonTip::NoIcon, QString(), QStringLiteral("three"), nullptr, QPoint(50, 50), 1000);
    QTest::mouseClick(QBalloonTip::current(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!QBalloonTip::isTipVisible(), 20000);
}

void TestListWidgets::lowDiskPage()
{
    TempEnv env;
    // Opening the page stores nothing; it shows the default folder.
    FormChangeDownloadPath_LessDiskFreeSpace page;
    QCOMPARE(resultDir(), QString());
    QVERIFY(!page.shownPath().isEmpty());

    const QString start = env.root() + QStringLiteral("/results");
    QVERIFY(QDir().mkpath(start));
    QVERIFY(platform::regWriteString(platform::RegHive::CurrentUser, CommonFunc::settingsKey(), QStringLiteral("ResultDir"), start));
    page.initData();
    QCOMPARE(page.shownPath(), start);

    QSignalSpy hide(&page, &FormChangeDownloadPath_LessDiskFreeSpace::signalHideChangeDownPath);
    QSignalSpy changed(&page, &FormChangeDownloadPath_LessDiskFreeSpace::signalDownloadPathChanged);
    QString answer = env.root() + QStringLiteral("/missing");
    FormChangeDownloadPath_LessDiskFreeSpace::setFolderPicker([&answer](QWidget *, const QString &) { return answer; });

    // A missing folder is refused with a message, nothing stored.
    page.pbOpenFolder_Click();
    page.pbSave_Click();
    QVERIFY(!page.message().isEmpty());
    QCOMPARE(resultDir(), start);
    QCOMPARE(hide.count() + changed.count(), 0);

    // An unwritable one too.
    const QString locked = env.root() + QStringLiteral("/locked");
    QVERIFY(QDir().mkpath(locked));
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    if (::access(QFile::encodeName(locked).constData(), W_OK) != 0) {
        answer = locked;
        page.pbOpenFolder_Click();
        page.pbSave_Click();
        QVERIFY(!page.message().isEmpty());
        QCOMPARE(resultDir(), start);
    }

    // A cancelled chooser changes nothing; a good folder is stored and reported.
    const QString good = env.root() + QStringLiteral("/big disk");
    QVERIFY(QDir().mkpath(good));
    answer.clear();
    page.pbOpenFolder_Click();
    answer = good;
    page.pbOpenFolder_Click();
    QCOMPARE(page.shownPath(), good);
    page.pbSave_Click();
    QCOMPARE(resultDir(), good);
    QCOMPARE(hide.count(), 1);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0), (QList<QVariant>{start, good}));
    QCOMPARE(page.oldPath(), good);

    // Cancel only hides.
    page.findChild<QPushButton *>(QStringLiteral("pB_Cancel"))->click();
    QCOMPARE(hide.count(), 2);
    QCOMPARE(changed.count(), 1);
    FormChangeDownloadPath_LessDiskFreeSpace::setFolderPicker({});
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void TestListWidgets::viewEndGuards_data()
{
    QTest::addColumn<bool>("browser");
    QTest::newRow("SkyDriveBrowser, beside its table") << true;
    QTest::newRow("StretchedColumn, the view's child") << false;
}

// Both filters watch their view's viewport behind a QPointer to the view. Deleting the view shows
// what guards them while it is destroyed: the QPointer is still set when the viewport goes (it is
// cleared only in ~QObject, after ~QWidget has deleted the viewport) and at the first event the
// viewport gets once the end has begun, which is no Resize; the Resize check, placed first, is what
// keeps the filters out of the half-destroyed view.
void TestListWidgets::viewEndGuards()
{
    QFETCH(bool, browser);
    bool ending = false;
    QWidget holder;
    auto *table = new EndingTable(3, SkyDriveBrowser::ColumnCount, &holder);
    table->ending = &ending;
    holder.resize(600, 300);
    table->resize(600, 300);
    holder.show();
    QVERIFY(QTest::qWaitForWindowExposed(&holder));
    std::unique_ptr<SkyDriveBrowser> disk;
    QPointer<StretchedColumn> column;
    if (browser)
        disk = std::make_unique<SkyDriveBrowser>(table);
    else
        column = new StretchedColumn(table, 2, 100);
    const auto guarded = [&disk, &column] { return disk ? disk->guardsTable() : (column && column->guardsView()); };
    QVERIFY(guarded());
    EventNotes notes;
    notes.from = &ending;
    notes.read = guarded;
    table->viewport()->installEventFilter(&notes);
    bool guardedAtViewEnd = false;
    bool guardedWhenViewportWent = false;
    connect(table, &QObject::destroyed, this, [&] { guardedAtViewEnd = guarded(); });
    connect(table->viewport(), &QObject::destroyed, this, [&] { guardedWhenViewportWent = guarded(); });
    delete table;
    QVERIFY(ending);
    QVERIFY(guardedAtViewEnd);
    QVERIFY(guardedWhenViewportWent);
    QVERIFY(!notes.types.isEmpty());
    qInfo() << "the viewport's events during the view's end:" << notes.types;
    QVERIFY(notes.readAtFirst);
    QVERIFY(!notes.types.contains(QEvent::Resize));
    // Once the view is gone the browser's guard is clear: its own end leaves the table alone.
    if (disk)
        QVERIFY(!disk->guardsTable());
    else
        QVERIFY(!column);
}

QTEST_MAIN(TestListWidgets)
#include "tst_ListWidgets.moc"
