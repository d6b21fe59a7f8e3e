// The dialog shell and the message page, offscreen: buttons, results, title bar, dragging, edge
// hit test, placement and the shadow.

#include "CustomShadowEffect.h"
#include "Desktop.h"
#include "Dialog.h"
#include "Form.h"
#include "FormFloatMessage.h"
#include "StandingBoxes.h"
#include "WidgetAnnouncement.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <QVariantAnimation>
#include <QtTest>

#include <functional>

namespace {

QStringList names(std::initializer_list<const char *> list)
{
    QStringList out;
    for (const char *name : list)
        out << QString::fromUtf8(name);
    return out;
}

QPushButton *button(QWidget *w, const char *name)
{
    return w->findChild<QPushButton *>(QLatin1String(name));
}

// Runs the shell's modal loop and, once it is the active modal window, acts on it. A guard
// ends the loop after 5 s so a broken case fails instead of hanging.
int execAndDo(Dialog *dialog, const std::function<void()> &action)
{
    QTimer poll;
    bool done = false;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!done && QApplication::activeModalWidget() == dialog) {
            done = true;
            action();
        }
    });
    poll.start(10);
    QTimer::singleShot(5000, dialog, [dialog] { dialog->hide(); });
    return dialog->execDialog();
}

Form *messagePage(const QString &b0, const QString &b1, const QString &b2)
{
    auto *form = new Form;
    form->setBtnText(b0, b1, b2);
    form->setText(QStringLiteral("消息"));
    return form;
}

} // namespace

Q_DECLARE_METATYPE(QList<QSize>)
Q_DECLARE_METATYPE(QList<QPoint>)
Q_DECLARE_METATYPE(QList<QRect>)

class tst_Dialog : public QObject
{
    Q_OBJECT
private slots:
    // The cases below draw the shadow as on a desktop with a compositing manager.
    void initTestCase() { platform::setCompositingProbe([] { return true; }); }
    void cleanupTestCase() { platform::setCompositingProbe({}); }
    void frameFollowsTheCompositor_data();
    void frameFollowsTheCompositor();
    void compositorThatComesAndGoes();
    void pageButtons_data();
    void pageButtons();
    void pictureColumn();
    void execResult_data();
    void execResult();
    void plainPageGivesMinusOne();
    void windowTitleFollowsTitle_data();
    void windowTitleFollowsTitle();
    void titleBarButtons_data();
    void titleBarButtons();
    void dragStartsOnTitleBarOnly_data();
    void dragStartsOnTitleBarOnly();
    void edgeHitTest_data();
    void edgeHitTest();
    void doubleClickOnTitle();
    void placement();
    void boxesSideBySide_data();
    void boxesSideBySide();
    void clearOfButtons_data();
    void clearOfButtons();
    void noticeOverItsWindowLeavesButtonsWhole_data();
    void noticeOverItsWindowLeavesButtonsWhole();
    void blockedShellsAreVeiled();
    void deletedModalBoxUnveils();
    void windowModalChooserVeilsItsChainOnly_data();
    void windowModalChooserVeilsItsChainOnly();
    void answerableGoesWithItsWindow();
    void longButtonTextsShowWhole();
    void cornerNotice();
    void closeLeavesHiddenWindowsHidden_data();
    void closeLeavesHiddenWindowsHidden();
    void deleteOnClose();
    void shadowBounds();
    void farmTextsArePlain_data();
    void farmTextsArePlain();
};

// Where a compositing manager runs the shell is translucent and draws its shadow in a 15-pixel
// margin; without one that margin would show black, so the shell is opaque and draws a plain
// one-pixel frame in the title bar's colour. Each showing asks again.
void tst_Dialog::frameFollowsTheCompositor_data()
{
    QTest::addColumn<bool>("composited");
    QTest::addColumn<int>("way");   // 0 centred over an owner, 1 where it stands, 2 a message box
    for (int way = 0; way < 3; ++way) {
        QTest::addRow("compositor, way %d", way) << true << way;
        QTest::addRow("no compositor, way %d", way) << false << way;
    }
}

void tst_Dialog::frameFollowsTheCompositor()
{
    QFETCH(bool, composited);
    QFETCH(int, way);
    platform::setCompositingProbe([composited] { return composited; });
    const auto restore = qScopeGuard([] { platform::setCompositingProbe([] { return true; }); });
    const auto check = [composited](Dialog *dialog) {
        auto *main = dialog->findChild<QWidget *>(QStringLiteral("m_widgetMain"));
        QCOMPARE(dialog->isShadowOn(), composited);
        QCOMPARE(dialog->isPlainFrameOn(), !composited);
        QCOMPARE(dialog->testAttribute(Qt::WA_TranslucentBackground), composited);
        const int margin = composited ? 15 : 1;
        QCOMPARE(main->contentsMargins(), QMargins(margin, margin, margin, margin));
        QCOMPARE(main->graphicsEffect() != nullptr, composited);
        if (!composited) {
            // The corner is the frame's colour, not a see-through (black) pixel.
            const QImage picture = dialog->grab().toImage();
            QCOMPARE(QColor(picture.pixel(0, 0)), QColor(89, 101, 116));
            QCOMPARE(qAlpha(picture.pixel(0, 0)), 255);
        }
    };
    if (way == 2) {
        Dialog dialog(messagePage(QStringLiteral("知道了"), QString(), QString()), QStringLiteral("提示"));
        execAndDo(&dialog, [&] {
            check(&dialog);
            dialog.hide();
        });
        QVERIFY(!dialog.isShadowOn() && !dialog.isPlainFrameOn());
        return;
    }
    Dialog dialog(new QLabel(QStringLiteral("设置")), QStringLiteral("设置"), false, false, false);
    dialog.resize(300, 200);
    if (way == 0)
        dialog.showDialogCenterOf(true, 0, 0, 800, 600);
    else
        dialog.showDialogCenter(false);
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    check(&dialog);
    dialog.hide();
    QVERIFY(!dialog.isShadowOn() && !dialog.isPlainFrameOn());
    QCOMPARE(dialog.findChild<QWidget *>(QStringLiteral("m_widgetMain"))->contentsMargins(), QMargins());
}

// A long-lived shell follows the desktop from one showing to the next: a compositor started (or
// ended) while it was hidden gives it the shadow (or the plain frame) at its next showing, its
// native window made anew with or without an alpha channel.
void tst_Dialog::compositorThatComesAndGoes()
{
    bool composited = false;
    platform::setCompositingProbe([&composited] { return composited; });
    const auto restore = qScopeGuard([] { platform::setCompositingProbe([] { return true; }); });
    Dialog dialog(new QLabel(QStringLiteral("设置")), QStringLiteral("设置"), false, false, false);
    dialog.resize(300, 200);
    for (const bool now : {false, true, false}) {
        composited = now;
        dialog.showDialogCenterOf(true, 0, 0, 800, 600);
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.isShadowOn(), now);
        QCOMPARE(dialog.testAttribute(Qt::WA_TranslucentBackground), now);
        QVERIFY(dialog.windowHandle());
        QCOMPARE(dialog.windowHandle()->requestedFormat().hasAlpha(), now);
        dialog.hide();
    }
}

// The title bar is drawn by the dialog; the window manager, the task bar and the window switcher
// name it by the same title.
void tst_Dialog::windowTitleFollowsTitle_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("windowTitle");
    QTest::newRow("settings") << QStringLiteral("设置") << QStringLiteral("设置");
    QTest::newRow("notice") << QStringLiteral("提示") << QStringLiteral("提示");
    QTest::newRow("untitled") << QString() << QStringLiteral("Korvane");
}

void tst_Dialog::windowTitleFollowsTitle()
{
    QFETCH(QString, title);
    QFETCH(QString, windowTitle);
    Dialog dialog(new QWidget, title, false, false, false, nullptr); // the dialog takes the page
    QCOMPARE(dialog.getTitle(), title);
    QCOMPARE(dialog.windowTitle(), windowTitle);
    auto *form = new Form;
    Dialog message(form, title, nullptr);
    QCOMPARE(message.windowTitle(), windowTitle);
    dialog.setTitle(QStringLiteral("消息中心"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("消息中心"));
}

void tst_Dialog::pageButtons_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QList<bool>>("shown");
    QTest::addColumn<int>("result");
    QTest::newRow("ok and cancel") << names({"确定", "取消", ""}) << QList<bool>{true, true, false} << 1;
    QTest::newRow("one button") << names({"知道了", "", ""}) << QList<bool>{true, false, false} << 0;
    QTest::newRow("three") << names({"是", "否", "取消"}) << QList<bool>{true, true, true} << 2;
    QTest::newRow("none") << names({"", "", ""}) << QList<bool>{false, false, false} << -1;
    QTest::newRow("gap in the middle") << names({"删除", "", "取消"}) << QList<bool>{true, false, true} << 2;
}

void tst_Dialog::pageButtons()
{
    QFETCH(QStringList, texts);
    QFETCH(QList<bool>, shown);
    QFETCH(int, result);

    Form form;
    QCOMPARE(form.getResult(), -1);
    form.setBtnText(texts.at(0), texts.at(1), texts.at(2));
    form.show();
    const char *names[] = {"btn0", "btn1", "btn2"};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(button(&form, names[i])->isVisible(), shown.at(i));
        if (shown.at(i))
            QCOMPARE(button(&form, names[i])->text(), texts.at(i));
    }
    QCOMPARE(form.getResult(), result);
}

void tst_Dialog::pictureColumn()
{
    Form form;
    form.setBtnText(QStringLiteral("确定"), QString(), QString());
    form.setText(QStringLiteral("注意"));
    form.show();
    QWidget *picture = form.findChild<QWidget *>(QStringLiteral("m_widgetPic"));
    auto *text = form.findChild<QTextBrowser *>(QStringLiteral("textBrowser"));
    QVERIFY(!picture->isVisible());
    QCOMPARE(text->toPlainText(), QStringLiteral("注意"));
    const int before = text->x();

    form.setIcon(Form::warningIcon());
    QTRY_VERIFY_WITH_TIMEOUT(text->x() >= before + 50, 20000);
    QVERIFY(picture->isVisible());
}

void tst_Dialog::execResult_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("press"); // a page button, "closeBtn" or "system" (a close request)
    QTest::addColumn<int>("result");
    const QStringList okCancel = names({"确定", "取消", ""});
    QTest::newRow("first button") << okCancel << "btn0" << 0;
    QTest::newRow("second button") << okCancel << "btn1" << 1;
    QTest::newRow("third button") << names({"是", "否", "取消"}) << "btn2" << 2;
    QTest::newRow("title-bar close gives the last button") << okCancel << "closeBtn" << 1;
    QTest::newRow("system close gives the last button") << okCancel << "system" << 1;
    QTest::newRow("single button, closed") << names({"知道了", "", ""}) << "closeBtn" << 0;
    QTest::newRow("no buttons, closed") << names({"", "", ""}) << "closeBtn" << -1;
}

void tst_Dialog::execResult()
{
    QFETCH(QStringList, texts);
    QFETCH(QString, press);
    QFETCH(int, result);

    Form *form = messagePage(texts.at(0), texts.at(1), texts.at(2));
    Dialog dialog(form, QStringLiteral("Korvane提示"));
    const int got = execAndDo(&dialog, [&] {
        if (press == QLatin1String("system"))
            dialog.close();
        else
            button(&dialog, press.toLatin1().constData())->click();
    });
    QCOMPARE(got, result);
    QVERIFY(!dialog.isVisible());
    QVERIFY(!dialog.isShadowOn()); // hiding takes the shadow margins off again
}

void tst_Dialog::plainPageGivesMinusOne()
{
    auto *page = new QLabel(QStringLiteral("page"));
    Dialog dialog(page, QStringLiteral("设置"), false, false, false);
    QCOMPARE(page->parentWidget()->objectName(), QStringLiteral("bodyWidget"));
    QCOMPARE(execAndDo(&dialog, [&] { button(&dialog, "closeBtn")->click(); }), -1);
}

void tst_Dialog::titleBarButtons_data()
{
    QTest::addColumn<bool>("showMin");
    QTest::addColumn<bool>("resizable");
    QTest::newRow("plain") << false << false;
    QTest::newRow("minimise") << true << false;
    QTest::newRow("resizable") << false << true;
    QTest::newRow("both") << true << true;
}

void tst_Dialog::titleBarButtons()
{
    QFETCH(bool, showMin);
    QFETCH(bool, resizable);
    Dialog dialog(new QWidget, QStringLiteral("标题"), showMin, resizable, false);
    dialog.show();
    QCOMPARE(button(&dialog, "minimizeBtn")->isVisible(), showMin);
    QCOMPARE(button(&dialog, "normalBtn")->isVisible(), resizable);
    QVERIFY(button(&dialog, "closeBtn")->isVisible());
    QCOMPARE(dialog.getTitle(), QStringLiteral("标题"));
    dialog.hideCloseBtn();
    QVERIFY(!button(&dialog, "closeBtn")->isVisible());
    QVERIFY(!button(&dialog, "closeBtn")->isEnabled());
}

void tst_Dialog::dragStartsOnTitleBarOnly_data()
{
    QTest::addColumn<bool>("shadow");
    QTest::addColumn<int>("y");
    QTest::addColumn<bool>("drags");
    // The title bar is 36 pixels high; with the shadow it lies 15 pixels below the top edge.
    QTest::newRow("shadow, in the margin") << true << 10 << false;
    QTest::newRow("shadow, first title row") << true << 16 << true;
    QTest::newRow("shadow, in the title") << true << 20 << true;
    QTest::newRow("shadow, last title row") << true << 50 << true;
    QTest::newRow("shadow, below the title") << true << 51 << false;
    QTest::newRow("no shadow, top edge") << false << 0 << false;
    QTest::newRow("no shadow, in the title") << false << 1 << true;
    QTest::newRow("no shadow, below the title") << false << 36 << false;
}

void tst_Dialog::dragStartsOnTitleBarOnly()
{
    QFETCH(bool, shadow);
    QFETCH(int, y);
    QFETCH(bool, drags);

    Dialog dialog(messagePage(QStringLiteral("确定"), QString(), QString()), QStringLiteral("提示"));
    dialog.show();
    if (shadow)
        dialog.setShadow();
    QTest::mousePress(&dialog, Qt::LeftButton, Qt::NoModifier, QPoint(100, y));
    QCOMPARE(dialog.isDragging(), drags);
    QTest::mouseRelease(&dialog, Qt::LeftButton, Qt::NoModifier, QPoint(100, y));
    QVERIFY(!dialog.isDragging());
}

void tst_Dialog::edgeHitTest_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("answer");
    // A 200 x 100 frame.
    QTest::newRow("left edge") << 1 << 50 << 10;
    QTest::newRow("right edge") << 199 << 50 << 11;
    QTest::newRow("top edge") << 100 << 4 << 12;
    QTest::newRow("bottom edge") << 100 << 96 << 15;
    QTest::newRow("top-left") << 2 << 2 << 13;
    QTest::newRow("top-right") << 198 << 2 << 14;
    QTest::newRow("bottom-left") << 2 << 98 << 16;
    QTest::newRow("bottom-right, 2 inside") << 198 << 98 << 17;
    QTest::newRow("0 from the left") << 0 << 50 << 0;
    QTest::newRow("inside") << 5 << 50 << 0;
    QTest::newRow("on the right border line") << 200 << 50 << 0;
}

void tst_Dialog::edgeHitTest()
{
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(int, answer);
    QCOMPARE(Dialog::hitTest(x, y, 200, 100), answer);
}

void tst_Dialog::doubleClickOnTitle()
{
    for (bool resizable : {false, true}) {
        Dialog dialog(new QWidget, QStringLiteral("标题"), false, resizable, false);
        dialog.show();
        QWidget *title = dialog.findChild<QWidget *>(QStringLiteral("titleWidget"));
        QTest::mouseDClick(title, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(dialog.isMaximized(), resizable, 20000);
    }
}

void tst_Dialog::placement()
{
    Dialog dialog(new QWidget, QString(), false, false, false);
    dialog.resize(300, 200);
    dialog.showDialogCenterOf(false, 100, 50, 801, 601);
    QCOMPARE(dialog.geometry(), QRect(100 + 250, 50 + 200, 300, 200));
    QVERIFY(!dialog.findChild<QWidget *>(QStringLiteral("titleWidget"))->isVisible());
    QCOMPARE(dialog.styleSheet(), QStringLiteral("#Dialog{border:0px;}"));
    QVERIFY(dialog.isShadowOn());

    dialog.moveDialogToCenter(1025, 769, 400, 300);
    QCOMPARE(dialog.geometry(), QRect(312, 234, 400, 300));
}

// Boxes over one window never cover each other while the screen holds them: one column centred
// over the window, or columns side by side; else each a step further. Always on the screen.
void tst_Dialog::boxesSideBySide_data()
{
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QList<QSize>>("sizes");
    QTest::addColumn<QList<QPoint>>("places");
    const QRect window(190, 85, 900, 630);   // centre (639, 399)
    const QSize box(400, 190);
    QTest::newRow("one, centred") << window << QList<QSize>{box} << QList<QPoint>{{439, 304}};
    QTest::newRow("two, one above the other")
        << window << QList<QSize>{box, QSize(460, 190)} << QList<QPoint>{{439, 205}, {409, 403}};
    QTest::newRow("five too tall for one column: two columns")
        << window << QList<QSize>{box, box, box, box, box}
        << QList<QPoint>{{235, 106}, {235, 304}, {235, 502}, {643, 205}, {643, 403}};
    QTest::newRow("kept on the screen") << QRect(-300, 600, 900, 630) << QList<QSize>{box}
                                        << QList<QPoint>{{0, 610}};
    QTest::newRow("no room: each a step further")
        << window << QList<QSize>{QSize(700, 500), QSize(700, 500)} << QList<QPoint>{{289, 149}, {317, 177}};
}

void tst_Dialog::boxesSideBySide()
{
    QFETCH(QRect, area);
    QFETCH(QList<QSize>, sizes);
    QFETCH(QList<QPoint>, places);
    const QRect screen(0, 0, 1280, 800);
    const QList<QPoint> got = StandingBoxes::tile(area, sizes, screen);
    QCOMPARE(got, places);
    for (int i = 0; i < got.size(); ++i)
        QVERIFY(screen.contains(QRect(got[i], sizes[i])));
}

// A box over a window's buttons moves the least it can so that each button is wholly under it or
// wholly clear, and stays on the screen; buttons already whole or clear keep it where it is.
void tst_Dialog::clearOfButtons_data()
{
    QTest::addColumn<QList<QRect>>("boxes");
    QTest::addColumn<QList<QRect>>("buttons");
    QTest::addColumn<int>("dy");
    const QRect ok(680, 596, 72, 28);
    const QRect cancel(758, 596, 72, 28);
    QTest::newRow("clear already") << QList<QRect>{{437, 303, 402, 188}} << QList<QRect>{ok, cancel} << 0;
    QTest::newRow("covered already") << QList<QRect>{{437, 500, 402, 188}} << QList<QRect>{ok, cancel} << 0;
    // Bottom at 609: the buttons show half below it; up to end 8 above them (587).
    QTest::newRow("half showing: up") << QList<QRect>{{437, 422, 402, 188}} << QList<QRect>{ok, cancel} << -22;
    // Top at 604: covering them from 8 above is the shorter way.
    QTest::newRow("top cuts them: up to cover") << QList<QRect>{{437, 604, 402, 120}} << QList<QRect>{ok, cancel} << -16;
    QTest::newRow("two boxes move together") << QList<QRect>{{437, 222, 402, 188}, {437, 418, 402, 188}}
                                             << QList<QRect>{ok, cancel} << -18;
    // No room above on the screen (top 0): covering them instead.
    QTest::newRow("kept on the screen") << QList<QRect>{{437, 0, 402, 40}, {437, 48, 402, 560}}
                                        << QList<QRect>{ok, cancel} << 24;
}

void tst_Dialog::clearOfButtons()
{
    QFETCH(QList<QRect>, boxes);
    QFETCH(QList<QRect>, buttons);
    QFETCH(int, dy);
    const QRect screen(0, 0, 1280, 800);
    QCOMPARE(StandingBoxes::clearOfButtons(boxes, buttons, screen), dy);
    for (const QRect &button : buttons) {
        bool covered = false;
        bool cut = false;
        for (const QRect &box : boxes) {
            covered = covered || box.translated(0, dy).contains(button);
            cut = cut || (box.translated(0, dy).intersects(button) && !box.translated(0, dy).contains(button));
        }
        QVERIFY(covered || !cut);
    }
}

void tst_Dialog::noticeOverItsWindowLeavesButtonsWhole_data()
{
    QTest::addColumn<int>("pageHeight");
    QTest::addColumn<QRect>("screen");
    for (int h : {200, 240, 262, 300, 420}) {
        QTest::addRow("%d high on 1280x800", h) << h << QRect(0, 0, 1280, 800);
        QTest::addRow("%d high on 1920x1080", h) << h << QRect(0, 0, 1920, 1080);
    }
}

// A notice over its own window (a job or batch window placed beside the boxes) stands over it,
// and leaves each of the window's buttons wholly covered or wholly clear.
void tst_Dialog::noticeOverItsWindowLeavesButtonsWhole()
{
    QFETCH(int, pageHeight);
    QFETCH(QRect, screen);
    StandingBoxes::setScreenArea(screen);
    const auto reset = qScopeGuard([] { StandingBoxes::setScreenArea(QRect()); });
    auto *page = new QWidget;
    page->setFixedSize(400, pageHeight);
    auto *rows = new QVBoxLayout(page);
    rows->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (const char *text : {"确定", "取消"}) {
        auto *b = new QPushButton(QString::fromUtf8(text), page);
        b->setFixedSize(72, 28);
        buttons->addWidget(b);
    }
    rows->addLayout(buttons);
    Dialog window(page, QStringLiteral("Maya任务提交"), false, false, false);
    window.setPlacedBesideBoxes(true);
    window.showDialogCenterOf(true, screen.x(), screen.y(), screen.width(), screen.height());
    auto *form = new Form(page);
    form->setBtnText(QStringLiteral("确定"), QString(), QString());
    form->setText(QStringLiteral("导入参数成功"));
    QPointer<Dialog> notice = new Dialog(form, QStringLiteral("提示"), page);
    notice->showBoxOver(page, true);
    const QRect over = notice->frameGeometry();
    QVERIFY(screen.contains(over));
    QVERIFY(window.frameGeometry().intersects(over));
    for (QPushButton *b : page->findChildren<QPushButton *>()) {
        if (b->window() != &window)
            continue;
        const QRect r(b->mapToGlobal(QPoint(0, 0)), b->size());
        QVERIFY2(over.contains(r) || !over.intersects(r), qPrintable(b->text()));
    }
    delete notice;
}

// A modal box veils the shells it blocks (not itself, not its own windows) while it stands, and
// the veil goes with it. The veil covers the page: the buttons under it take no click.
void tst_Dialog::blockedShellsAreVeiled()
{
    QWidget owner;
    owner.resize(600, 400);
    owner.show();
    auto *page = new QWidget;
    auto *pageButton = new QPushButton(QStringLiteral("确定"), page);
    auto *pageDialog = new Dialog(page, QStringLiteral("设置"), false, false, false, &owner);
    pageDialog->showDialogCenterOf(true, 0, 0, 600, 400);
    QVERIFY(QTest::qWaitForWindowExposed(pageDialog));
    QTest::qWait(0);
    QVERIFY(!pageDialog->isVeiled());
    auto *listDialog = new Dialog(new QLabel(QStringLiteral("插件")), QStringLiteral("插件列表"), false, false, false, pageDialog);
    auto *own = new Dialog(new QLabel(QStringLiteral("子")), QStringLiteral("子"), false, false, false, listDialog);
    listDialog->showDialogCenterOf(true, 0, 0, 600, 400);
    own->showDialogCenterOf(false, 0, 0, 600, 400);
    QTRY_VERIFY(pageDialog->isVeiled());
    QVERIFY(!listDialog->isVeiled());
    QVERIFY(!own->isVeiled());
    QCOMPARE(pageDialog->childAt(pageButton->mapTo(pageDialog, pageButton->rect().center())) == pageButton, false);
    listDialog->hide();
    QTRY_VERIFY(!pageDialog->isVeiled());
    QCOMPARE(pageDialog->childAt(pageButton->mapTo(pageDialog, pageButton->rect().center())), pageButton);
    delete pageDialog;
}

// A message box's buttons are 70 pixels wide; a longer text widens its button, a short one keeps it.
// A modal box deleted while it stands leaves nothing veiled behind it.
void tst_Dialog::deletedModalBoxUnveils()
{
    QWidget owner;
    owner.resize(600, 400);
    owner.show();
    auto *page = new QWidget;
    auto *pageDialog = new Dialog(page, QStringLiteral("设置"), false, false, false, &owner);
    pageDialog->showDialogCenterOf(true, 0, 0, 600, 400);
    auto *box = new Dialog(messagePage(QStringLiteral("知道了"), QString(), QString()), QStringLiteral("提示"), &owner);
    box->showBoxOver(&owner, true);
    QTRY_VERIFY(pageDialog->isVeiled());
    delete box;
    QTRY_VERIFY(!pageDialog->isVeiled());
    delete pageDialog;
}

void tst_Dialog::windowModalChooserVeilsItsChainOnly_data()
{
    QTest::addColumn<bool>("overModalBox");   // the chooser's window is a modal box (the settings page)
    QTest::newRow("over a window of its own") << false;
    QTest::newRow("over a modal box") << true;
}

// A window-modal chooser (the settings page's folder chooser) blocks only its own window and what
// stands on it: a shell there is veiled, while a box over another window and a corner notice stay
// usable, their buttons taking clicks; over a modal box, that box still blocks, and veils, them.
// When the chooser goes, its window is usable again.
void tst_Dialog::windowModalChooserVeilsItsChainOnly()
{
    QFETCH(bool, overModalBox);
    QWidget aside;
    aside.setGeometry(700, 60, 500, 400);
    aside.show();
    QWidget other;
    other.setGeometry(60, 60, 500, 400);
    other.show();
    QPointer<Dialog> onAside = new Dialog(messagePage(QStringLiteral("知道了"), QString(), QString()), QStringLiteral("提示"), &aside);
    onAside->showBoxOver(&aside, overModalBox);
    QPointer<Dialog> onOther = new Dialog(messagePage(QStringLiteral("知道了"), QString(), QString()), QStringLiteral("提示"), &other);
    onOther->showBoxOver(&other, false);
    QPointer<Dialog> corner = FormFloatMessage::popUp(QStringLiteral("Korvane消息"), QStringLiteral("订单已经开始渲染"));
    const auto gone = qScopeGuard([&corner] { delete corner; });
    auto *chooser = new QFileDialog(onAside, QStringLiteral("选择目录"));
    chooser->setAttribute(Qt::WA_DeleteOnClose);
    chooser->setOption(QFileDialog::DontUseNativeDialog, true);
    chooser->setWindowModality(Qt::WindowModal);
    chooser->open();
    QTRY_VERIFY(onAside->isVeiled());
    QCOMPARE(onOther->isVeiled(), overModalBox);
    QCOMPARE(corner->isVeiled(), overModalBox);
    if (!overModalBox) {
        const auto clickOn = [](Dialog *shell, const char *name) {
            // Where the user sees it: a corner notice slides into its place first.
            QTRY_VERIFY_WITH_TIMEOUT(shell->findChildren<QVariantAnimation *>().isEmpty(), 10000);
            auto *b = button(shell, name);
            QTest::mouseClick(shell->windowHandle(), Qt::LeftButton, Qt::NoModifier, b->mapTo(shell, b->rect().center()));
        };
        clickOn(corner, "closeBtn");
        QVERIFY(!corner || !corner->isVisible());
        clickOn(onOther, "btn0");
        QVERIFY(!onOther || !onOther->isVisible());
    }
    chooser->close();
    QTRY_VERIFY(!onAside->isVeiled());
    if (overModalBox) {
        QVERIFY(onOther->isVeiled());
        QVERIFY(corner->isVeiled());
    }
    delete onAside;
}

// A window deleted with a modal box on it and a question standing on that box: both go with it,
// nothing is handed to the window on its way out.
void tst_Dialog::answerableGoesWithItsWindow()
{
    auto *owner = new QWidget;
    owner->resize(600, 400);
    owner->show();
    StandingBoxes::setLastHome(owner);
    const auto reset = qScopeGuard([] { StandingBoxes::setLastHome(nullptr); });
    QPointer<Dialog> box = new Dialog(messagePage(QStringLiteral("知道了"), QString(), QString()), QStringLiteral("提示"), owner);
    box->showBoxOver(owner, true);
    QPointer<Dialog> question = new Dialog(new QLabel(QStringLiteral("继续渲染？")), QStringLiteral("提示"), false, false, false, owner);
    question->setAnswerableBesideModal(true);
    question->showBoxOver(owner, false);
    QCOMPARE(question->parentWidget(), static_cast<QWidget *>(box));
    delete owner;
    QVERIFY(box.isNull());
    QVERIFY(question.isNull());
}

void tst_Dialog::longButtonTextsShowWhole()
{
    auto *form = new Form;
    form->setBtnText(QStringLiteral("View jobs"), QStringLiteral("Submit more"), QStringLiteral("是"));
    form->setText(QStringLiteral("The files were submitted!"));
    Dialog dialog(form, QStringLiteral("Notice"));
    dialog.showDialogCenterOf(false, 0, 0, 800, 600);
    for (const char *name : {"btn0", "btn1", "btn2"}) {
        auto *button = dialog.findChild<QPushButton *>(QLatin1String(name));
        QVERIFY2(button->width() >= button->fontMetrics().horizontalAdvance(button->text()) + 8, name);
        QVERIFY(button->width() >= 70);
    }
}

void tst_Dialog::cornerNotice()
{
    auto *dialog = new Dialog(new QLabel(QStringLiteral("新消息")), QStringLiteral("Korvane消息"), false, false, true);
    dialog->showInCorner();
    QScreen *screen = QGuiApplication::primaryScreen();
    const QRect work = screen->availableGeometry();
    const QSize size = dialog->size();
    QTRY_COMPARE_WITH_TIMEOUT(dialog->geometry(), QRect(QPoint(screen->geometry().width() - size.width(),
                                                  work.y() + work.height() - size.height()),
                                           size), 20000);
    QVERIFY(dialog->geometry().right() == screen->geometry().width() - 1);
    QVERIFY(!dialog->isShadowOn());
    delete dialog;
}

void tst_Dialog::closeLeavesHiddenWindowsHidden_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("hidden");   // the main window hidden to the tray before
    QTest::newRow("notice, hidden") << "提示" << true;
    QTest::newRow("warning, hidden") << "警告" << true;
    QTest::newRow("notice, shown") << "提示" << false;
    QTest::newRow("warning, shown") << "警告" << false;
}

void tst_Dialog::closeLeavesHiddenWindowsHidden()
{
    QFETCH(QString, title);
    QFETCH(bool, hidden);

    QWidget top;
    top.show();
    if (hidden)
        top.hide();
    auto *owner = new QWidget(&top);
    Dialog *dialog = new Dialog(messagePage(QStringLiteral("确定"), QString(), QString()), title, owner);
    QCOMPARE(execAndDo(dialog, [&] { button(dialog, "btn0")->click(); }), 0);
    QCOMPARE(top.isVisible(), !hidden);
}

void tst_Dialog::deleteOnClose()
{
    QPointer<Dialog> dialog = new Dialog(new QWidget, QStringLiteral("x"), false, false, true);
    dialog->showDialogCenter(false);
    QVERIFY(dialog->isShadowOn());
    button(dialog, "closeBtn")->click();
    QTRY_VERIFY_WITH_TIMEOUT(dialog.isNull(), 20000);
}

void tst_Dialog::shadowBounds()
{
    CustomShadowEffect effect;
    QCOMPARE(effect.getDistance(), 4.0);
    QCOMPARE(effect.getBlurRadius(), 10.0);
    QCOMPARE(effect.getColor(), QColor(0, 0, 0, 80));
    effect.setBlurRadius(20.0);
    effect.setDistance(3.0);
    QCOMPARE(effect.boundingRectFor(QRectF(0, 0, 100, 50)), QRectF(-23, -23, 146, 96));
}

// Texts the farm sends (announcements, message details, pop-ups) are shown as written.
void tst_Dialog::farmTextsArePlain_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("bold") << QStringLiteral("<b>停机维护</b> 今晚");
    QTest::newRow("link") << QStringLiteral("<a href=\"http://example.invalid/\">点这里</a>");
    QTest::newRow("picture") << QStringLiteral("<img src=\"file:///etc/passwd\">");
    QTest::newRow("whole page") << QStringLiteral("<html><body><h1>大</h1></body></html>");
    QTest::newRow("plain with <") << QStringLiteral("a < b & c > d");
}

void tst_Dialog::farmTextsArePlain()
{
    QFETCH(QString, text);

    Form form;
    form.setText(text);
    auto *browser = form.findChild<QTextBrowser *>(QStringLiteral("textBrowser"));
    QCOMPARE(browser->toPlainText(), text);

    WidgetAnnouncement strip;
    strip.slotRecvAnnounceData({text}, {QString()}, 1);
    strip.slotShowAnnouncement(0);
    auto *label = strip.findChild<QLabel *>(QStringLiteral("announcement"));
    QCOMPARE(label->textFormat(), Qt::PlainText);
    QCOMPARE(label->text(), text);

    FormFloatMessage popup;
    popup.showMessage(text);
    auto *line = popup.findChild<QLabel *>(QStringLiteral("label_Msg"));
    QCOMPARE(line->textFormat(), Qt::PlainText);
    QCOMPARE(line->text(), text);
}

QTEST_MAIN(tst_Dialog)
#include "tst_Dialog.moc"
