// The small widgets of the main window's screens: the progress cell's looks, the announcement
// strip's scrolling and stepping, the cover stack, the address step, the check-box cell, the
// picture button and the fly picture.

#include "CoverStackedWidget.h"
#include "DialogFlyPic.h"
#include "FormCheckBox.h"
#include "FormMyProgress.h"
#include "GifButton.h"
#include "LabelForAddress.h"
#include "LabelForProgress.h"
#include "StyledComboBox.h"
#include "WidgetAnnouncement.h"

#include <QCheckBox>
#include <QLabel>
#include <QListView>
#include <QPropertyAnimation>
#include <QSignalSpy>
#include <QtTest>

#include <initializer_list>

namespace {
QStringList texts(std::initializer_list<const char *> list)
{
    QStringList out;
    for (const char *t : list)
        out << QString::fromUtf8(t);
    return out;
}
} // namespace

// Each slot builds its own widgets, so no widget state passes from one test to the next. Qt Test
// runs a slot once for each row that its `_data` slot adds. The ticker tests stop the timer and
// call TimeOut themselves where the number of ticks matters.
class tst_MainWindowWidgets : public QObject
{
    Q_OBJECT

private slots:
    void progressLooks_data();
    void progressLooks();
    void progressUnknownKindChangesNothing();
    void progressClicksAndEnter();
    void tickerScrollsThroughTheList();
    void tickerSteps_data();
    void tickerSteps();
    void tickerEmptyAndPages();
    void tickerHiddenCostsNothing();
    void tickerStopsWhileMinimised();
    void tickerStepLooksAsTheLabel();
    void coverAndDiscover();
    void addressStep();
    void checkBoxCell();
    void gifButton();
    void flyPicture();
};

// The `kind` column is 0 for the list look, 1 for the error look and 2 for the capacity look.
// `contains` holds pieces of the style sheet, not the whole sheet, so a row pins only the part it
// is about. Column names and types must match the QFETCH lines in progressLooks.
void tst_MainWindowWidgets::progressLooks_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("percent");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("contains");
    QTest::newRow("list 0") << 0 << 0 << "0%" << texts({"background-color: #e2e7ee;", "font-size:12px;"});
    // Below zero the cell looks as it does at 0, in its text as well as its colour.
    QTest::newRow("list -5") << 0 << -5 << "0%" << texts({"background-color: #e2e7ee;"});
    QTest::newRow("list 100") << 0 << 100 << "100%" << texts({"background-color: #6f7d95;", "color:#ffffff;"});
    // Between the ends the sheet is a gradient whose edge lies 0.005 to each side of the percent:
    // 99 gives 0.99, so the filled colour stops at 0.985 and the edge colour at 0.995.
    QTest::newRow("list 99") << 0 << 99 << "99%" << texts({"stop:0.985 #6f7d95,", "stop:0.995 #95a7bc,", "stop:1 #e2e7ee);"});
    QTest::newRow("list 1") << 0 << 1 << "1%" << texts({"stop:0.005 #6f7d95,", "stop:0.015 #95a7bc,"});
    // This row and the next hold the point where the text colour turns: dark up to 55, white from
    // 56.
    QTest::newRow("list 55 dark") << 0 << 55 << "55%" << texts({"color:#354052;"});
    QTest::newRow("list 56 white") << 0 << 56 << "56%" << texts({"color:#ffffff;"});
    // Over 100 nothing is cut off: the text says 150% and the first stop is 1.50 - 0.005 = 1.495.
    QTest::newRow("list 150 not clamped") << 0 << 150 << "150%" << texts({"stop:1.495 #6f7d95,"});
    // The error look replaces the percent by a message only between the ends; the next two rows
    // show the plain number at 0 and at 100.
    QTest::newRow("error 50") << 1 << 50 << "上传异常" << texts({"stop:0.495 #b7380a,", "color:white;"});
    QTest::newRow("error 0") << 1 << 0 << "0%" << texts({"background-color: #95a7bc;"});
    QTest::newRow("error 100") << 1 << 100 << "100%" << texts({"background-color: #b7380a;"});
    QTest::newRow("capacity 50") << 2 << 50 << "50%" << texts({"border-radius:10px;", "stop:0.505 transparent,"});
}

void tst_MainWindowWidgets::progressLooks()
{
    QFETCH(int, kind);
    QFETCH(int, percent);
    QFETCH(QString, text);
    QFETCH(QStringList, contains);
    FormMyProgress cell(5, nullptr);
    cell.setProgressStyle(kind);
    cell.setProgress(percent);
    QCOMPARE(cell.label()->text(), text);
    for (const QString &part : contains)
        QVERIFY2(cell.label()->styleSheet().contains(part), qPrintable(cell.label()->styleSheet()));
    // The list look names a font size in its flat sheet for 0, but not in its gradient sheets. The
    // 150 row passes through this check too, as it is neither 0 nor 100.
    if (kind == 0 && percent > 0 && percent != 100)
        QVERIFY(!cell.label()->styleSheet().contains(QStringLiteral("font-size")));
}

void tst_MainWindowWidgets::progressUnknownKindChangesNothing()
{
    FormMyProgress cell(1, nullptr);
    cell.setProgress(40);
    const QString sheet = cell.label()->styleSheet();
    // Kind 3 lies outside the three looks. Once it is set, a new percent changes neither the text
    // nor the sheet, so the cell still shows the 40 set before.
    cell.setProgressStyle(3);
    cell.setProgress(80);
    QCOMPARE(cell.label()->text(), QStringLiteral("40%"));
    QCOMPARE(cell.label()->styleSheet(), sheet);
    // Without arguments the cell takes the capacity look and the id 0.
    FormMyProgress capacity;
    QCOMPARE(capacity.progressStyle(), 2);
    QCOMPARE(capacity.progressId(), 0);
}

void tst_MainWindowWidgets::progressClicksAndEnter()
{
    FormMyProgress cell(9, nullptr);
    cell.resize(100, 20);
    cell.show();
    QSignalSpy clicked(&cell, &FormMyProgress::signalClicked);
    QSignalSpy entered(&cell, &FormMyProgress::signalEnter);
    // The mouse events go to the inner label while the signal comes from the cell, so this also
    // covers the way from one to the other.
    LabelForProgress *label = cell.label();
    QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked.first().first().toInt(), 9);
    QTest::mouseClick(label, Qt::RightButton, {}, QPoint(5, 5));
    // A release 10 pixels past the label's right edge is no click, and neither is the right button
    // before it: the count stays at 1.
    QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(label->width() + 10, 5));
    QCOMPARE(clicked.count(), 1);
    // The event is sent straight to the cell, so the result doesn't depend on where the real
    // pointer is.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(&cell, &enter);
    QCOMPARE(entered.count(), 1);
    QCOMPARE(entered.first().first().toInt(), 9);
}

void tst_MainWindowWidgets::tickerScrollsThroughTheList()
{
    WidgetAnnouncement strip;
    strip.show();
    // One address for three texts: the lists may differ in length, and scrolling goes through the
    // texts all the same.
    strip.slotRecvAnnounceData({QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三")},
                               {QStringLiteral("http://127.0.0.1/1")}, 3);
    strip.slotShowAnnouncement(0);
    strip.slotAnnounceTimerState(false);  // steps by hand
    // Only changes of text are added, so the list shows the order of the texts and not how long
    // each one stayed.
    QStringList seen{strip.shownText()};
    // With 73 ticks to a text, the text changes at ticks 74, 147, 220 and 293. The loop makes 4 *
    // 73 + 1 = 293 ticks, so its last one just brings the fifth entry, the second text come round
    // again.
    for (int step = 0; step < 4 * 73 + 1; ++step) {
        strip.TimeOut();
        if (strip.shownText() != seen.last())
            seen << strip.shownText();
    }
    QCOMPARE(seen, (texts({"一", "二", "三", "一", "二"})));
    // Each text takes 73 steps, from 43 down to -29.
    strip.slotShowAnnouncement(0);
    // The count includes the tick that changes the text, so one is taken off below.
    int steps = 0;
    while (strip.shownText() == QStringLiteral("一")) {
        strip.TimeOut();
        ++steps;
    }
    QCOMPARE(steps - 1, 73);  // the next tick brings the next text
}

// `start` is the number of steps forward from the first text. `showType` is the argument under
// test: 0 goes to the first text, 1 to the previous and 2 to the next, the last two wrapping round
// at the ends.
void tst_MainWindowWidgets::tickerSteps_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("showType");
    QTest::addColumn<QString>("shown");
    QTest::newRow("previous from first wraps") << 0 << 1 << "三";
    QTest::newRow("next from last wraps") << 2 << 2 << "一";
    QTest::newRow("next") << 0 << 2 << "二";
    QTest::newRow("first") << 2 << 0 << "一";
}

void tst_MainWindowWidgets::tickerSteps()
{
    QFETCH(int, start);
    QFETCH(int, showType);
    QFETCH(QString, shown);
    WidgetAnnouncement strip;
    strip.slotRecvAnnounceData({QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三")}, {}, 3);
    strip.slotShowAnnouncement(0);
    // The strip is brought to its start through its own "next" step: with `start` 2 it stands on
    // the third text.
    for (int i = 0; i < start; ++i)
        strip.slotShowAnnouncement(2);
    strip.slotShowAnnouncement(showType);
    QCOMPARE(strip.shownText(), shown);
    // Every kind of step puts the text back to 44, one above the 43 of the first tick, so a new
    // text scrolls from the beginning.
    QCOMPARE(strip.textPosition(), 44);
}

void tst_MainWindowWidgets::tickerEmptyAndPages()
{
    WidgetAnnouncement strip;
    QSignalSpy enabled(&strip, &WidgetAnnouncement::signalSetAnnouncementBtnEnabled);
    QSignalSpy page(&strip, &WidgetAnnouncement::signalGetUrlPage);
    // Asked to show before any data has come, the strip puts up its placeholder, doesn't scroll
    // and has the step buttons turned off.
    strip.slotShowAnnouncement(-1);
    QCOMPARE(strip.shownText(), QStringLiteral("暂无公告"));
    QVERIFY(!strip.isScrolling());
    QCOMPARE(enabled.last().first().toBool(), false);
    QTest::mouseClick(&strip, Qt::LeftButton);
    QCOMPARE(page.count(), 0);  // nothing to open
    qputenv("KORVANE_URL_RECORDER", QByteArray());
    // Two texts with one empty address: the click below still signals once and hands on the empty
    // address.
    strip.slotRecvAnnounceData({QStringLiteral("a"), QStringLiteral("b")}, {QString()}, 2);
    strip.slotShowAnnouncement(0);
    QVERIFY(strip.isScrolling());
    QCOMPARE(enabled.last().first().toBool(), true);
    QTest::mouseClick(&strip, Qt::LeftButton);
    QCOMPARE(page.count(), 1);
    QCOMPARE(page.last().first().toString(), QString());
    // Pointer over the strip pauses it and says so; leaving resumes.
    QSignalSpy state(&strip, &WidgetAnnouncement::signalAnnounceTimerState);
    QEvent enter(QEvent::Enter), leave(QEvent::Leave);
    QApplication::sendEvent(&strip, &enter);
    QVERIFY(!strip.isScrolling());
    QApplication::sendEvent(&strip, &leave);
    QVERIFY(strip.isScrolling());
    QCOMPARE(state.count(), 2);
    QCOMPARE(state.at(0).first().toBool(), false);
    QCOMPARE(state.at(1).first().toBool(), true);
}

void tst_MainWindowWidgets::tickerHiddenCostsNothing()
{
    QWidget page;
    // The page owns the strip and hasn't been shown yet. isScrolling tells whether the strip is
    // meant to move, isTicking whether its timer runs, and the two differ while the page is
    // hidden.
    auto *strip = new WidgetAnnouncement(&page);
    strip->slotRecvAnnounceData({QStringLiteral("a")}, {}, 1);
    strip->slotShowAnnouncement(0);
    QVERIFY(strip->isScrolling());
    QVERIFY(!strip->isTicking());
    page.show();
    QVERIFY(strip->isTicking());
    page.hide();
    QVERIFY(!strip->isTicking());
    // Hiding must not clear the wish to scroll, or the strip would stand still when the page is
    // shown again.
    QVERIFY(strip->isScrolling());
}

void tst_MainWindowWidgets::tickerStopsWhileMinimised()
{
    QWidget page;
    auto *strip = new WidgetAnnouncement(&page);
    strip->slotRecvAnnounceData({QStringLiteral("a")}, {}, 1);
    strip->slotShowAnnouncement(0);
    page.show();
    QVERIFY(strip->isTicking());
    // Qt still counts a minimised window as visible, so this case needs its own test beside the
    // hidden page.
    page.showMinimized();
    QVERIFY(!strip->isTicking());
    QVERIFY(strip->isScrolling());
    page.showNormal();
    QVERIFY(strip->isTicking());
}

// A step copies the text from a picture of the label: it must look as the label paints itself.
void tst_MainWindowWidgets::tickerStepLooksAsTheLabel()
{
    WidgetAnnouncement strip;
    strip.show();
    strip.slotRecvAnnounceData({QStringLiteral("系统维护通知：本周六凌晨维护两小时 maintenance")}, {}, 1);
    strip.slotShowAnnouncement(0);
    strip.slotAnnounceTimerState(false);  // steps by hand
    auto *label = strip.findChild<QLabel *>(QStringLiteral("announcement"));
    QVERIFY(label);
    // Taken before the first tick, while the label still paints its text itself; the picture after
    // the tick must equal it pixel for pixel.
    const QImage painted = label->grab().toImage();
    strip.TimeOut();
    QCOMPARE(label->mapTo(&strip, QPoint()).y(), 43);  // in the strip, through its text line
    const QImage copied = label->grab().toImage();
    QCOMPARE(copied, painted);
    // Not a blank picture: the text is in it.
    int inked = 0;
    // Two blank pictures would be equal as well. Pixels that differ from the top left corner,
    // taken as background, are counted to show that there is text.
    for (int y = 0; y < painted.height(); ++y) {
        for (int x = 0; x < painted.width(); ++x)
            inked += painted.pixel(x, y) != painted.pixel(0, 0) ? 1 : 0;
    }
    QVERIFY(inked > 20);
}

void tst_MainWindowWidgets::coverAndDiscover()
{
    CoverStackedWidget stack;
    for (int i = 0; i < 3; ++i)
        stack.addWidget(new QWidget);
    stack.setCurrentIndex(2);
    stack.cover();
    QCOMPARE(stack.currentIndex(), 0);
    // The second cover comes when page 0 is already current. It must not overwrite the remembered
    // page, or discover would lead back to 0 instead of 2.
    stack.cover();
    stack.discover();
    QCOMPARE(stack.currentIndex(), 2);
}

void tst_MainWindowWidgets::addressStep()
{
    LabelForAddress folder(true);
    folder.path = QStringLiteral("/scenes/");
    folder.farmId = 2;
    folder.fileName = QStringLiteral("scenes");
    folder.resize(60, 20);
    QSignalSpy online(&folder, &LabelForAddress::signalPathPressed);
    QSignalSpy offline(&folder, &LabelForAddress::signalPathPressed_offline);
    // One click sends both signals, the online and the offline one; the online one carries path,
    // farm id and file name in that order.
    QTest::mouseClick(&folder, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(online.count(), 1);
    QCOMPARE(online.first(), (QList<QVariant>{QStringLiteral("/scenes/"), 2, QStringLiteral("scenes")}));
    QCOMPARE(offline.count(), 1);
    // The label is 60 wide, so a release at x = 100 is outside and sends nothing.
    QTest::mouseRelease(&folder, Qt::LeftButton, {}, QPoint(100, 5));
    QCOMPARE(online.count(), 1);
    LabelForAddress separator(false);
    QSignalSpy none(&separator, &LabelForAddress::signalPathPressed);
    QTest::mouseClick(&separator, Qt::LeftButton, {}, QPoint(1, 1));
    QCOMPARE(none.count(), 0);
    QCOMPARE(folder.styleSheet(), QStringLiteral("color:#6f7d95;"));
}

void tst_MainWindowWidgets::checkBoxCell()
{
    FormCheckBox cell(4);
    QSignalSpy clicked(&cell, &FormCheckBox::signalClicked);
    // Setting the state from code is silent; only the user's click signals.
    cell.setChecked(true);
    QVERIFY(cell.isChecked());
    QCOMPARE(clicked.count(), 0);
    // The box was checked, so the click unchecks it and the signal carries the cell's id 4 and the
    // state 0.
    cell.checkBox()->click();
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked.first(), (QList<QVariant>{4, 0}));
    cell.setSelectedColor();
    QVERIFY(cell.styleSheet().contains(QStringLiteral("#bdcddf")));
    QVERIFY(cell.styleSheet().contains(QStringLiteral("#df902f")));
    StyledComboBox combo;
    QVERIFY(qobject_cast<QListView *>(combo.view()));
}

void tst_MainWindowWidgets::gifButton()
{
    GifButton button;
    button.showPic();  // nothing set yet: no change, no crash
    QVERIFY(button.icon().isNull());
    button.setIcon_gif(QStringLiteral(":/resources/4.5.3/login/logo.gif"));
    QVERIFY(button.isPlaying());
    button.setIcon_gif(QString());  // ignored: keeps playing
    QVERIFY(button.isPlaying());
    // Setting a still picture stops the animation but keeps it: showGif below plays it again
    // without being given the file a second time.
    button.setIcon_pic(QStringLiteral(":/resources/4.5.3/login/close.png"));
    QVERIFY(!button.isPlaying());
    QVERIFY(!button.icon().isNull());
    button.showGif();
    QVERIFY(button.isPlaying());
}

void tst_MainWindowWidgets::flyPicture()
{
    DialogFlyPic fly;
    QVERIFY(!(fly.windowFlags() & Qt::BypassWindowManagerHint));
    QPixmap pic(10, 10);
    pic.fill(Qt::red);
    fly.slotFly(pic, QRect(0, 0, 10, 10), QRect(100, 100, 10, 10));
    QVERIFY(fly.isVisible());
    QCOMPARE(fly.geometryAnimation()->duration(), 1000);
    QCOMPARE(fly.opacityAnimation()->duration(), 2000);
    // The first flight takes 1000 ms and is still under way. The second call must start afresh
    // from its own rectangle, not carry on from where the picture is.
    fly.slotFly(pic, QRect(5, 5, 10, 10), QRect(50, 50, 10, 10));
    QCOMPARE(fly.geometryAnimation()->startValue().toRect(), QRect(5, 5, 10, 10));
    QCOMPARE(fly.geometryAnimation()->state(), QAbstractAnimation::Running);
}

QTEST_MAIN(tst_MainWindowWidgets)
#include "tst_MainWindowWidgets.moc"
