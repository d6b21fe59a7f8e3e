// The skinned dialog base and the image button: caption buttons, separators, the region, the
// paint cache, the state images, the pressed text and the focus cue.

#include "CSkinDialog.h"
#include "winWidget.h"

#include <QApplication>
#include <QLineEdit>
#include <QtTest>

// Checks the skinned dialog's layout, window mask and rendering count, and the image button's
// choice of picture, text position, focus cue and hover state. Dialog tests set a size, call
// OnInitDialog and then compare geometry or grab the widget to force painting. Button tests mostly
// query the drawing decisions directly, so they need no pixels; only the focus test shows a
// window, because real focus requires an active one.
class TestBvlSkin : public QObject
{
    Q_OBJECT

private slots:
    void captionButtons_data();
    void captionButtons();
    void region_data();
    void region();
    void renderedOncePerSize();
    void imageByStateAndCount_data();
    void imageByStateAndCount();
    void pressedTextOffset();
    void noFocusCueAfterMousePress();
    void hover();
};

// Separators stand between neighbouring buttons, so three buttons give two and a single button
// gives none.
void TestBvlSkin::captionButtons_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<QList<int>>("commands"); // from the right
    QTest::addColumn<int>("separators");
    QTest::newRow("0: none") << 0 << QList<int>{} << 0;
    QTest::newRow("4: help at the far right") << 4 << QList<int>{CSkinDialog::ID_HELP} << 0;
    QTest::newRow("31: close, minimise, help")
        << 31 << QList<int>{CSkinDialog::ID_CLOSE, CSkinDialog::ID_MINIMIZE, CSkinDialog::ID_HELP} << 2;
}

void TestBvlSkin::captionButtons()
{
    QFETCH(int, style);
    QFETCH(QList<int>, commands);
    QFETCH(int, separators);
    CSkinDialog dialog(22001, style, 0);
    // The width is set before OnInitDialog because the expected positions are all measured from
    // the right edge at 294.
    dialog.resize(294, 120);
    dialog.OnInitDialog();
    QCOMPARE(dialog.CaptionButtonCount(), commands.size());
    for (int i = 0; i < commands.size(); ++i) {
        CImageButton *b = dialog.CaptionButton(commands[i]);
        QVERIFY(b);
        // Buttons go leftwards in steps of 33, at x = 268, 235 and 202. Each is 20 wide, which
        // leaves a gap of 13.
        QCOMPARE(b->geometry(), QRect(294 - 26 - 33 * i, 6, 20, 20));
        QCOMPARE(b->ImageCount(), 3);
        QCOMPARE(b->focusPolicy(), Qt::NoFocus);
        QCOMPARE(b->objectName(), QString::number(commands[i]));
    }
    QCOMPARE(dialog.SeparatorRects().size(), separators);
    // This gives x = 262, two pixels wide, within the gap between the second button, ending at
    // 255, and the first, starting at 268.
    if (separators)
        QCOMPARE(dialog.SeparatorRects().first(), QRect(294 - 33 + 1, 3, 2, 25));
    // The title ends 65 pixels before the right edge whatever the buttons; the icon moves it.
    QCOMPARE(dialog.TitleRect().right() + 1, 294 - 65);
    QCOMPARE(dialog.TitleRect().left(), (style & CSkinDialog::SKIN_ICON) ? 31 : 21);
}

// The two heights sit on either side of the limit: 50 stays rectangular, 51 is the first to get
// cut corners.
void TestBvlSkin::region_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("cut");
    QTest::newRow("50: no region") << 50 << false;
    QTest::newRow("51: corners cut") << 51 << true;
}

void TestBvlSkin::region()
{
    QFETCH(int, height);
    QFETCH(bool, cut);
    CSkinDialog dialog(1, 1, 0);
    dialog.resize(200, height);
    dialog.OnInitDialog();
    dialog.show();
    QCOMPARE(dialog.HasRegion(), cut);
    // An empty mask means that none is set, so the window keeps its full rectangle.
    QCOMPARE(dialog.mask().isEmpty(), !cut);
    if (cut) {
        const QPolygon p = CSkinDialog::RegionFor(200, height);
        QCOMPARE(p, (QPolygon{QVector<QPoint>{{0, 1}, {1, 0}, {199, 0}, {200, 1}, {200, height - 2}, {198, height}, {2, height}, {0, height - 2}}}));
        QVERIFY(!dialog.mask().contains(QPoint(0, 0)));     // the top corner is cut by one pixel
        QVERIFY(dialog.mask().contains(QPoint(1, 1)));
        QVERIFY(!dialog.mask().contains(QPoint(0, height - 1))); // the bottom ones by two
        // The frame line is drawn only with a region.
        const QImage shot = dialog.grab().toImage();
        // rgb() includes the alpha byte, which is masked off before comparing. The point is on the
        // last row and halfway across, clear of the cut corners.
        QCOMPARE(shot.pixelColor(100, height - 1).rgb() & 0xFFFFFF, 0x759A17u);
    }
}

void TestBvlSkin::renderedOncePerSize()
{
    CSkinDialog dialog(1, 31, 0);
    dialog.resize(294, 120);
    dialog.OnInitDialog();
    dialog.setWindowTitle(QStringLiteral("First"));
    // Each grab() paints the dialog. The first has to render; the next at the same size must reuse
    // the stored picture and leave the count at 1.
    dialog.grab();
    QCOMPARE(dialog.RenderCount(), 1);
    dialog.grab();
    QCOMPARE(dialog.RenderCount(), 1);
    dialog.setWindowTitle(QStringLiteral("Second")); // a new title alone does not render
    dialog.grab();
    QCOMPARE(dialog.RenderCount(), 1);
    // Only the height changes, and that is enough to make the stored picture stale.
    dialog.resize(294, 140);
    dialog.grab();
    QCOMPARE(dialog.RenderCount(), 2);
}

// An index of -1 means that no picture is drawn, either because the list is empty or because
// images are switched off.
void TestBvlSkin::imageByStateAndCount_data()
{
    QTest::addColumn<int>("images");
    QTest::addColumn<bool>("useImages");
    QTest::addColumn<QList<int>>("indexes"); // normal, hover, pressed, disabled
    QTest::newRow("one serves all") << 1 << true << QList<int>{0, 0, 0, 0};
    QTest::newRow("three: disabled shows the third") << 3 << true << QList<int>{0, 1, 2, 2};
    QTest::newRow("four") << 4 << true << QList<int>{0, 1, 2, 3};
    QTest::newRow("images off") << 3 << false << QList<int>{-1, -1, -1, -1};
    QTest::newRow("none") << 0 << true << QList<int>{-1, -1, -1, -1};
}

void TestBvlSkin::imageByStateAndCount()
{
    QFETCH(int, images);
    QFETCH(bool, useImages);
    QFETCH(QList<int>, indexes);
    QWidget parent;
    CImageButton b(&parent, 22057);
    b.SetRect(QRect(0, 0, 101, 56));
    // The two picture ids alternate merely to fill the list; the index depends on how many there
    // are.
    for (int i = 0; i < images; ++i)
        b.AddIcon(i % 2 ? 1046 : 1045);
    b.m_bUseImages = useImages;
    // The cast relies on the enum running in the order normal, hover, pressed, disabled, the same
    // order as the expected list.
    for (int s = 0; s < 4; ++s)
        QCOMPARE(b.ImageIndex(CImageButton::State(s)), indexes[s]);
    b.setEnabled(false);
    QCOMPARE(b.DrawState(), CImageButton::Disabled);
    // A set size empties the list; a missing picture raises.
    b.SetSize(QSize(46, 46));
    QCOMPARE(b.ImageCount(), 0);
    bool raised = false;
    try {
        b.AddIcon(99999);
    } catch (const std::exception &) {
        raised = true;
    }
    QVERIFY(raised);
}

void TestBvlSkin::pressedTextOffset()
{
    QWidget parent;
    CImageButton b(QStringLiteral("OK"), &parent, 1);
    b.setGeometry(0, 0, 80, 28);
    b.m_ptText = QPoint(1, 0);
    // The offset moves the left edge to 1 while the right edge stays at 80, so the width drops to
    // 79. Pressing adds 2 to left and top, again with right and bottom fixed: 80 - 3 = 77 and 28 -
    // 2 = 26.
    QCOMPARE(b.TextRect(CImageButton::Normal), QRect(1, 0, 79, 28));
    QCOMPARE(b.TextRect(CImageButton::Pressed), QRect(3, 2, 77, 26)); // left and top move, so centred text moves by half
    // setDown gives the pressed state without any mouse event.
    b.setDown(true);
    QCOMPARE(b.DrawState(), CImageButton::Pressed);
}

void TestBvlSkin::noFocusCueAfterMousePress()
{
    QWidget window;
    auto *b = new CImageButton(QStringLiteral("OK"), &window, 1);
    b->setFocusPolicy(Qt::StrongFocus);
    // Called after the focus policy is set, and m_bTabStop is expected to be true straight
    // afterwards.
    b->Init();
    QVERIFY(b->m_bTabStop);
    b->setGeometry(10, 10, 80, 28);
    auto *edit = new QLineEdit(&window);
    edit->setGeometry(10, 50, 80, 20);
    window.show();
    QApplication::setActiveWindow(&window);
    // hasFocus() is true only in the active window, so the test must wait for activation before
    // clicking.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTest::mousePress(b, Qt::LeftButton);
    QTest::mouseRelease(b, Qt::LeftButton);
    QVERIFY(b->hasFocus());
    QVERIFY(b->m_bFocused);
    // The click does give the button focus; just the cue is held back.
    QVERIFY(!b->FocusCueShown());
    // Focus to another window of the program, then back by the keyboard: the cue shows.
    edit->setFocus(Qt::TabFocusReason);
    // Losing the focus clears the suppression, so the next arrival by Tab shows the cue.
    QVERIFY(!b->m_bNoFocusCue);
    b->setFocus(Qt::TabFocusReason);
    QVERIFY(b->FocusCueShown());
}

void TestBvlSkin::hover()
{
    QWidget window;
    CImageButton b(&window, 22013);
    b.setGeometry(0, 0, 46, 46);
    QEvent enter(QEvent::Enter);
    // The events are sent directly and handled before sendEvent returns, so the result depends
    // neither on the real pointer position nor on the window being shown.
    QApplication::sendEvent(&b, &enter);
    QVERIFY(b.Hovered());
    QCOMPARE(b.DrawState(), CImageButton::Hover);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&b, &leave);
    QVERIFY(!b.Hovered());
}

QTEST_MAIN(TestBvlSkin)
#include "tst_bvlskin.moc"
