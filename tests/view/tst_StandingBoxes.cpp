// The boxes and windows standing over the main window stay where they stand: a notice, a question
// or a job window that opens takes the free place nearest its own (centred over the window),
// beside those standing, and one that goes moves none of the rest. The free-place search itself
// is checked by a table.

#include "Dialog.h"
#include "Form.h"
#include "FormCreateProjectJob.h"
#include "FormDelOrderRecord.h"
#include "FormFloatMessage.h"
#include "FormUploadProjectFile.h"
#include "MainWindow.h"
#include "ModalAnswer.h"
#include "OperatorWindowRig.h"
#include "PackageHead.h"
#include "ProjectTable.h"
#include "Screenshots.h"
#include "StandingBoxes.h"
#include "TextChecks.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QMap>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTranslator>
#include <QVariantAnimation>
#include <QtTest>

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

QString translated(const char *text)
{
    return QCoreApplication::translate("MainWindow", text);
}

QString rectText(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The least distance (squared) from `wanted` at which a box of its size lies wholly on `screen`
// and `gap` clear of every standing frame: every place of the screen tried; -1 when none is free.
qint64 nearestFreeByTrial(const QRect &wanted, const QList<QRect> &standing, const QRect &screen, int gap)
{
    qint64 best = -1;
    QList<QRect> grown;
    for (const QRect &r : standing)
        grown << r.adjusted(-gap, -gap, gap, gap);
    for (int y = screen.top(); y + wanted.height() - 1 <= screen.bottom(); ++y) {
        const qint64 dy = y - wanted.y();
        if (best >= 0 && dy * dy > best)
            continue;
        for (int x = screen.left(); x + wanted.width() - 1 <= screen.right(); ++x) {
            const qint64 dx = x - wanted.x();
            const qint64 d = dx * dx + dy * dy;
            if (best >= 0 && d >= best)
                continue;
            const QRect place(QPoint(x, y), wanted.size());
            if (std::none_of(grown.cbegin(), grown.cend(), [&](const QRect &g) { return g.intersects(place); }))
                best = d;
        }
    }
    return best;
}

// The main window with the boxes of one row's steps, each known by a name: a message's text, a
// question's job, "job" for the job window.
struct Scene
{
    OperatorWindow win;
    QMap<QString, QPointer<Dialog>> boxes;

    // Opens what the step names and returns the names of the new boxes; answers a box and
    // returns nothing.
    QStringList take(const QString &step)
    {
        const QString what = step.section(QLatin1Char(':'), 1);
        if (step.startsWith(QLatin1String("notice:")))
            return {notice(what)};
        if (step.startsWith(QLatin1String("notices:"))) {
            // In one turn of the event loop.
            const QStringList texts = what.split(QLatin1Char('|'));
            return {notice(texts.at(0)), notice(texts.at(1))};
        }
        if (step.startsWith(QLatin1String("question:"))) {
            const QByteArray body = QStringLiteral(R"({"OPERATOR":"op1","RENDER_FLAG":1,"TRANS_ID":"%1"})").arg(what).toUtf8();
            win.w.slotRecvProjectData(buildReplyPacket(0, 0, 247, 872, 0, 0, body));
            boxes.insert(what, boxShowing(&win.w, what));
            return {what};
        }
        if (step == QLatin1String("committed")) {
            // A single job's commit answered: "文件已提交！" asks 查看任务 or 继续提交.
            // Answering a commit sent a moment ago, by the number the builder gave it.
            const int sn = 800 + boxes.size();
            win.tables.getProjectTable()->addSn_MaxCommit(sn);
            win.w.slotRecvProjectData(buildReplyPacket(sn, 0, 247, 820, 0, 8208, R"({"projectId":"P1","orderId":"XD77"})"));
            const QString text = s("文件已提交！");
            boxes.insert(text, boxShowing(&win.w, translated("文件已提交！")));
            return {text};
        }
        if (step == QLatin1String("upload")) {
            win.w.slotShowDialog_UploadProjectFile();
            boxes.insert(step, shellOf(win.w.findChild<FormUploadProjectFile *>()));
            return {step};
        }
        if (step == QLatin1String("job")) {
            win.w.slotCommitJob_offline(win.tables.getProjectTable()->getProject(s("P1")), 55);
            boxes.insert(step, shellOf(win.w.findChild<FormCreateProjectJob *>()));
            return {step};
        }
        // The first button, or the second ("answer2:").
        if (QPointer<Dialog> box = boxes.value(what)) {
            const bool second = step.startsWith(QLatin1String("answer2:"));
            auto *button = box->findChild<QPushButton *>(second ? QStringLiteral("btn1") : QStringLiteral("btn0"));
            clickAsUser(button ? button : box->findChild<QPushButton *>(QStringLiteral("btnContinue")));
        }
        return {};
    }
    QString notice(const QString &text)
    {
        const QString shown = translated(text.toUtf8().constData());
        win.w.slotDialogShowMessage1(translated("提示"), shown, translated("知道了"), 1);
        boxes.insert(text, boxShowing(&win.w, shown));
        return text;
    }
    QMap<QString, QRect> frames() const
    {
        QMap<QString, QRect> out;
        for (auto it = boxes.cbegin(); it != boxes.cend(); ++it) {
            if (*it && (*it)->isVisible())
                out.insert(it.key(), (*it)->frameGeometry());
        }
        return out;
    }
    // Where each goes with nothing else standing: a box centred over the window's frame; the job
    // window as the window shows its windows, centred by its width before its frame is drawn around
    // it (its height is fixed).
    QRect wanted(const QString &name) const
    {
        const QRect placed = boxes.value(name)->frameGeometry();
        if (name != QLatin1String("job"))
            return QRect(win.w.frameGeometry().center() - QPoint(placed.width() / 2, placed.height() / 2), placed.size());
        const QMargins frame = boxes.value(name)->findChild<QWidget *>(QStringLiteral("m_widgetMain"))->contentsMargins();
        return QRect(win.w.x() + (win.w.geometry().width() - placed.width() + frame.left() + frame.right()) / 2,
                     win.w.y() + (win.w.geometry().height() - placed.height()) / 2, placed.width(), placed.height());
    }
};

// The whole screen under a window system, for a person to look at.
bool keepScreen(const QString &name)
{
    if (screenshotDir().isEmpty() || QGuiApplication::platformName() == QLatin1String("offscreen"))
        return true;
    QTest::qWait(300);   // the window system draws what it was handed
    QDir().mkpath(screenshotDir());
    return QGuiApplication::primaryScreen()->grabWindow(0).save(screenshotDir() + QLatin1Char('/') + name);
}

} // namespace

Q_DECLARE_METATYPE(QList<QRect>)

class tst_StandingBoxes : public QObject
{
    Q_OBJECT
private slots:
    void freeOffset_data();
    void freeOffset();
    void standingBoxesStay_data();
    void standingBoxesStay();
    void cornerNoticesStayOutOfTheLayout();
    void keysStayWhereTheUserTypes_data();
    void keysStayWhereTheUserTypes();

private:
    bool speak(bool english);
    QTranslator m_translator;
};

bool tst_StandingBoxes::speak(bool english)
{
    return ::speak(m_translator, english, QStringLiteral(KORVANE_QM));
}

void tst_StandingBoxes::freeOffset_data()
{
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QList<QRect>>("boxes");          // where the new ones are wanted
    QTest::addColumn<QList<QRect>>("ownerButtons");
    QTest::addColumn<QList<QRect>>("standing");
    QTest::addColumn<QList<QRect>>("standingButtons"); // each of the standing frame holding it
    QTest::addColumn<QPoint>("offset");
    const QRect small(0, 0, 1280, 800);
    const QRect notice(439, 306, 402, 188);
    QTest::newRow("nothing stands: where wanted") << small << QList<QRect>{notice} << QList<QRect>() << QList<QRect>()
                                                  << QList<QRect>() << QPoint(0, 0);
    QTest::newRow("the wanted place is free") << small << QList<QRect>{notice} << QList<QRect>()
                                              << QList<QRect>{{0, 0, 300, 200}} << QList<QRect>() << QPoint(0, 0);
    // 196 up or 196 down: the lower.
    QTest::newRow("over a standing one: below it, as near as above")
        << small << QList<QRect>{notice} << QList<QRect>() << QList<QRect>{notice} << QList<QRect>() << QPoint(0, 196);
    QTest::newRow("below is off the screen: above")
        << small << QList<QRect>{{439, 450, 402, 188}} << QList<QRect>() << QList<QRect>{{439, 500, 402, 188}}
        << QList<QRect>() << QPoint(0, -146);
    // 410 left or right: the one further right.
    QTest::newRow("no room above or below: beside")
        << small << QList<QRect>{notice} << QList<QRect>() << QList<QRect>{{439, 100, 402, 600}} << QList<QRect>()
        << QPoint(410, 0);
    // The English question (188 high, 510 wide) over the job window: 195 pixels above it.
    QTest::newRow("no room for the whole space between: as much as there is")
        << small << QList<QRect>{{384, 305, 510, 188}} << QList<QRect>() << QList<QRect>{{440, 195, 402, 410}}
        << QList<QRect>() << QPoint(0, -305);
    QTest::newRow("no room for any space: touching")
        << small << QList<QRect>{{384, 305, 510, 188}} << QList<QRect>() << QList<QRect>{{440, 188, 402, 424}}
        << QList<QRect>() << QPoint(0, -305);
    // Nowhere free: a corner of the screen, where it covers least, not over the standing one's button.
    QTest::newRow("no free place: as little over it as may be, clear of its button")
        << QRect(0, 0, 800, 580) << QList<QRect>{{300, 250, 200, 100}} << QList<QRect>()
        << QList<QRect>{{50, 60, 700, 460}} << QList<QRect>{{600, 480, 72, 28}} << QPoint(-300, 230);
    // Up 22 would clear the owner's buttons but meet the box above: down 22 covers them whole.
    QTest::newRow("over its own window: its buttons covered, clear of what stands")
        << small << QList<QRect>{{437, 422, 402, 188}} << QList<QRect>{{680, 596, 72, 28}, {758, 596, 72, 28}}
        << QList<QRect>{{437, 100, 402, 310}} << QList<QRect>() << QPoint(0, 22);
    QTest::newRow("laid out together: they move as one")
        << small << QList<QRect>{{439, 207, 402, 188}, {439, 403, 402, 188}} << QList<QRect>() << QList<QRect>{notice}
        << QList<QRect>() << QPoint(410, 0);
    QTest::newRow("larger than the screen: no move")
        << small << QList<QRect>{{0, 0, 1400, 900}} << QList<QRect>() << QList<QRect>{{10, 10, 100, 100}}
        << QList<QRect>() << QPoint(0, 0);
}

// The nearest place the rule allows, among boxes that stay where they stand.
void tst_StandingBoxes::freeOffset()
{
    QFETCH(QRect, screen);
    QFETCH(QList<QRect>, boxes);
    QFETCH(QList<QRect>, ownerButtons);
    QFETCH(QList<QRect>, standing);
    QFETCH(QList<QRect>, standingButtons);
    QFETCH(QPoint, offset);
    StandingBoxes::Placement_c placement;
    placement.boxes = boxes;
    placement.ownerButtons = ownerButtons;
    placement.screen = screen;
    for (const QRect &frame : standing) {
        StandingBoxes::Standing_c s{frame, {}};
        for (const QRect &button : standingButtons) {
            if (frame.contains(button))
                s.buttons << button;
        }
        placement.standing << s;
    }
    QCOMPARE(StandingBoxes::freeOffset(placement), offset);
}

void tst_StandingBoxes::standingBoxesStay_data()
{
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<bool>("english");
    // Each step opens a box ("notice:" a message, "notices:" two in one turn, "question:" the
    // farm's priority-frame question for a job, "committed" the question after a job's commit,
    // "job" the Max job window) or answers one by its first button ("answer:" its text or job)
    // or its second ("answer2:").
    QTest::addColumn<QStringList>("steps");
    const QList<QPair<const char *, QStringList>> cases{
        {"job window while a notice stands", {s("notice:订单已经成功提交！"), s("job")}},
        {"question while the job window is open",
         {s("job"), s("question:T100"), s("notice:网络发生故障，现在处于离线状态，订单提交失败！")}},
        {"two questions one after the other while a notice stands",
         {s("notice:订单已经成功提交！"), s("question:T100"), s("question:T200")}},
        {"two questions standing, one answered", {s("question:T100"), s("question:T200"), s("answer:T100")}},
        {"a box closing while two others stand",
         {s("notice:订单已经成功提交！"), s("question:T100"), s("notice:网络发生故障，现在处于离线状态，订单提交失败！"),
          s("answer:订单已经成功提交！")}},
        {"the farm's question after the commit's",
         {s("committed"), s("question:T100"), s("answer2:文件已提交！")}},
        {"two notices in one turn beside the job window",
         {s("job"), s("notices:订单已经成功提交！|网络发生故障，现在处于离线状态，订单提交失败！")}},
    };
    for (const QRect &screen : {QRect(0, 0, 1280, 800), QRect(0, 0, 1920, 1080)}) {
        for (bool english : {false, true}) {
            for (const auto &c : cases) {
                QTest::addRow("%s, %dx%d, %s", c.first, screen.width(), screen.height(), english ? "English" : "Chinese")
                    << screen << english << c.second;
            }
        }
    }
}

// After every step the boxes that stood before stand where they stood, no two of those open
// cover each other and each lies whole on the screen; a new one lies as near its own place as any
// free place of the screen, and two in one turn are laid out together, one above the other.
void tst_StandingBoxes::standingBoxesStay()
{
    QFETCH(QRect, screen);
    QFETCH(bool, english);
    QFETCH(QStringList, steps);
    // Under a window system the screen is the one there is (pictures of it are kept).
    const bool offscreen = QGuiApplication::platformName() == QLatin1String("offscreen");
    if (!offscreen && QGuiApplication::primaryScreen()->availableGeometry() != screen)
        QSKIP("another screen size than this desktop's");
    QVERIFY(speak(english));
    const auto quiet = qScopeGuard([this] { QCoreApplication::removeTranslator(&m_translator); });
    if (offscreen)
        StandingBoxes::setScreenArea(screen);
    const auto reset = qScopeGuard([] { StandingBoxes::setScreenArea(QRect()); });
    Scene scene;
    scene.win.w.setGeometry(screen.adjusted(60, 40, -60, -40));
    scene.win.w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&scene.win.w));
    const QString row = QString::fromLatin1(QTest::currentDataTag()).section(QLatin1Char(','), 0, 0).replace(QLatin1Char(' '), QLatin1Char('-'));
    for (int i = 0; i < steps.size(); ++i) {
        const QMap<QString, QRect> before = scene.frames();
        const QStringList opened = scene.take(steps.at(i));
        for (const QString &name : opened) {
            QVERIFY2(scene.boxes.value(name) && scene.boxes.value(name)->isVisible(), qPrintable(name));
            // The loop turns: it stands, and the next one goes beside it.
            QTRY_VERIFY_WITH_TIMEOUT(StandingBoxes::isStanding(scene.boxes.value(name)), 10000);
        }
        if (opened.isEmpty())
            QTRY_COMPARE_WITH_TIMEOUT(scene.frames().size(), before.size() - 1, 10000);
        QVERIFY(keepScreen(QStringLiteral("standing-%1-%2-%3x%4-%5.png").arg(row, english ? QStringLiteral("en") : QStringLiteral("zh"))
                               .arg(screen.width()).arg(screen.height()).arg(i + 1)));
        const QMap<QString, QRect> after = scene.frames();
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            QVERIFY2(!after.contains(it.key()) || after.value(it.key()) == it.value(),
                     qPrintable(QStringLiteral("step %1 (%2) moved %3 from %4 to %5").arg(i + 1).arg(steps.at(i), it.key(),
                                rectText(it.value()), rectText(after.value(it.key())))));
        }
        const QList<QString> names = after.keys();
        for (int a = 0; a < names.size(); ++a) {
            QVERIFY2(screen.contains(after.value(names[a])), qPrintable(names[a] + QStringLiteral(" off the screen")));
            for (int b = a + 1; b < names.size(); ++b)
                QVERIFY2(!after.value(names[a]).intersects(after.value(names[b])),
                         qPrintable(QStringLiteral("step %1: %2 over %3").arg(i + 1).arg(names[a], names[b])));
        }
        if (opened.size() == 2) {
            const QRect first = after.value(opened.at(0));
            const QRect second = after.value(opened.at(1));
            QCOMPARE(second.top(), first.bottom() + 1 + StandingBoxes::gap);
            QCOMPARE(second.center().x(), first.center().x());
        } else if (opened.size() == 1) {
            // Closer to the standing ones where the screen has no room for the space between them.
            const QRect wanted = scene.wanted(opened.first());
            qint64 nearest = -1;
            for (int gap = StandingBoxes::gap; gap >= 0 && nearest < 0; --gap)
                nearest = nearestFreeByTrial(wanted, before.values(), screen, gap);
            const QPoint off = after.value(opened.first()).topLeft() - wanted.topLeft();
            QCOMPARE(qint64(off.x()) * off.x() + qint64(off.y()) * off.y(), nearest);
        }
    }
}

// A floating message keeps its corner and counts for nothing: a box wanted where it stands goes
// there as if nothing stood, and the message does not move.
void tst_StandingBoxes::cornerNoticesStayOutOfTheLayout()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    const QRect area = screen->availableGeometry();
    StandingBoxes::setScreenArea(area);
    const auto reset = qScopeGuard([] { StandingBoxes::setScreenArea(QRect()); });
    QPointer<Dialog> corner = FormFloatMessage::popUp(s("Korvane消息"), s("订单已经开始渲染"));
    QVERIFY(corner);
    const QRect cornerPlace(QPoint(screen->geometry().width() - corner->width(), area.y() + area.height() - corner->height()),
                            corner->size());
    QTRY_COMPARE_WITH_TIMEOUT(corner->geometry(), cornerPlace, 10000);
    // A window whose middle is the screen's corner: its box, kept on the screen, lies on the message.
    QWidget owner;
    owner.setGeometry(QRect(QPoint(0, 0), area.size()).translated(area.center()));
    owner.show();
    auto *form = new Form(&owner);
    form->setBtnText(s("知道了"), QString(), QString());
    form->setText(s("下载失败"));
    auto *box = new Dialog(form, s("提示"), &owner);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->showBoxOver(&owner, true);
    const QRect placed = box->frameGeometry();
    QCOMPARE(placed.topLeft(), StandingBoxes::tile(owner.frameGeometry(), {placed.size()}, area).constFirst());
    QVERIFY(placed.intersects(corner->frameGeometry()));
    QCOMPARE(corner->geometry(), cornerPlace);
    delete box;
    delete corner;
}

void tst_StandingBoxes::keysStayWhereTheUserTypes_data()
{
    // Steps as above ("notice:" the same text again brings the open box forward; with no modal box
    // standing a notice is modal over the main window), "upload" (the project upload window), "box"
    // (a message box over the job window, modal), "delete" (the delete confirmation over the main
    // window, modal, hidden by its buttons), "outcome:" (the farm's answer to a plug-in job's
    // commit, by its state: a newer one replaces the box of the one before), "corner" (a corner
    // notice, as a tray message without a tray), "corners:" (that many, one after another before the
    // event loop runs, as several tray messages of one link drop), "chooser" (a window-modal folder chooser over a
    // window of its own, as the settings page's), "close:" (a box's title-bar close button),
    // "key:Return:" / "key:Escape:" (a key typed into a box), "click:" (a press into a box: the job
    // window's camera field, a box's text); then the box that has the keys once the event loop has
    // settled ("main" for the main window, "chooser" for the chooser).
    QTest::addColumn<bool>("english");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("keys");
    // In both languages.
    const QList<std::tuple<const char *, QStringList, QString>> cases{
        {"job window opened beside a standing question", {s("question:T100"), s("job")}, s("job")},
        {"upload window opened beside a standing question", {s("question:T100"), s("upload")}, s("upload")},
        {"a question comes while the job window is open", {s("job"), s("question:T100")}, s("job")},
        {"a modal box over the job window goes while a question stands",
         {s("question:T100"), s("job"), s("box"), s("answer:box")}, s("job")},
        {"a modal box over the job window shown while a question stands", {s("question:T100"), s("job"), s("box")}, s("box")},
        {"the job window closed while a question stands", {s("question:T100"), s("job"), s("close:job")}, s("main")},
        {"a click into the job window after the question took the keys",
         {s("job"), s("question:T100"), s("click:job")}, s("job")},
        {"a click into a question standing on the job window", {s("question:T100"), s("job"), s("click:T100")}, s("T100")},
        {"a notice again raises its open box",
         {s("job"), s("notice:渲染失败"), s("click:job"), s("notice:渲染失败")}, s("job")},
        {"a notice shown beside the job window", {s("job"), s("notice:渲染失败")}, s("job")},
    };
    // The texts play no part: in Chinese only, to keep the test short.
    const QList<std::tuple<const char *, QStringList, QString>> chineseOnly{
        {"a question comes while the main window is in front", {s("question:T100")}, s("main")},
        {"a corner notice comes while the main window is in front", {s("corner")}, s("main")},
        {"a corner notice comes while the job window is open", {s("job"), s("corner")}, s("job")},
        {"corner notices come together while the main window is in front", {s("corners:3")}, s("main")},
        {"corner notices come together while the job window is open", {s("job"), s("corners:2")}, s("job")},
        {"a corner notice comes while a question is typed into", {s("job"), s("question:T100"), s("click:T100"), s("corner")},
         s("T100")},
        {"a click into a corner notice", {s("corner"), s("click:corner")}, s("corner")},
        {"a modal box over the job window closed by its close button", {s("job"), s("box"), s("close:box")}, s("job")},
        {"a modal box over the job window ended by its button", {s("job"), s("box"), s("answer:box")}, s("job")},
        {"a modal box over the job window ended by Return", {s("job"), s("box"), s("key:Return:box")}, s("job")},
        {"a modal box over the job window ended by Escape", {s("job"), s("box"), s("key:Escape:box")}, s("job")},
        {"a modal notice over the main window closed by its close button", {s("notice:渲染失败"), s("close:渲染失败")}, s("main")},
        {"a modal notice over the main window ended by Escape", {s("notice:渲染失败"), s("key:Escape:渲染失败")}, s("main")},
        {"the delete confirmation ended by its button", {s("delete"), s("answer:delete")}, s("main")},
        {"the delete confirmation closed by its close button", {s("delete"), s("close:delete")}, s("main")},
        {"the delete confirmation ended by Escape", {s("delete"), s("key:Escape:delete")}, s("main")},
        {"a modal box over the job window closed while a question stands on it",
         {s("question:T100"), s("job"), s("box"), s("close:box")}, s("job")},
        {"a click into a question beside a window-modal chooser", {s("question:T100"), s("chooser"), s("click:T100")},
         s("T100")},
        {"a click into a corner notice beside a window-modal chooser", {s("chooser"), s("corner"), s("click:corner")},
         s("corner")},
        {"a commit outcome replaced while a question on the job window has the keys",
         {s("job"), s("question:T100"), s("click:T100"), s("outcome:0"), s("outcome:1")}, s("T100")},
        {"a corner notice closed by a click while a window-modal chooser has the keys",
         {s("chooser"), s("corner"), s("close:corner")}, s("chooser")},
        {"a corner notice closed by a click while the main window has the keys", {s("corner"), s("close:corner")}, s("main")},
    };
    for (bool english : {false, true}) {
        for (const auto &c : cases) {
            QTest::addRow("%s, %s", std::get<0>(c), english ? "English" : "Chinese")
                << english << std::get<1>(c) << std::get<2>(c);
        }
    }
    for (const auto &c : chineseOnly)
        QTest::addRow("%s, Chinese", std::get<0>(c)) << false << std::get<1>(c) << std::get<2>(c);
}

// The window the user opened or clicked keeps the keys when the boxes standing move onto it or on
// from it and when a box the program raises (a question, a notice beside a modal box, a corner
// notice) shows or one it closes (a box replaced by a newer one) goes; a modal box takes them as it
// shows and gives them back as it goes, whichever way; a box takes them when clicked, and a corner
// notice closed by a click gives them back to the window that had them before. The offscreen platform activates every window it shows, so the
// state is read once the event loop has nothing left to do, not at the moment of a show.
void tst_StandingBoxes::keysStayWhereTheUserTypes()
{
    QFETCH(bool, english);
    QFETCH(QStringList, steps);
    QFETCH(QString, keys);
    QVERIFY(speak(english));
    const auto quiet = qScopeGuard([this] { QCoreApplication::removeTranslator(&m_translator); });
    Scene scene;
    // Made here, they go with the row: the corner notice has no parent, the chooser's window stands
    // apart from the main window (as the login window, the settings page's owner, does).
    QWidget aside;
    aside.setGeometry(QRect(900, 60, 300, 200));
    QPointer<Dialog> corner;
    QList<QPointer<Dialog>> together;
    QPointer<QFileDialog> chooser;
    const auto gone = qScopeGuard([&corner, &together] {
        delete corner;
        for (const QPointer<Dialog> &d : qAsConst(together))
            delete d;
    });
    scene.win.w.setGeometry(QRect(60, 40, 1160, 720));
    scene.win.w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&scene.win.w));
    const auto settle = [] {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    };
    for (const QString &step : qAsConst(steps)) {
        const QString what = step.section(QLatin1Char(':'), 1);
        if (step == QLatin1String("delete")) {
            scene.win.w.slotShowDelOrderRecord(s("XD77"), {});
            scene.boxes.insert(step, shellOf(scene.win.w.findChild<FormDelOrderRecord *>()));
            QVERIFY(scene.boxes.value(step) && scene.boxes.value(step)->isModal());
        } else if (step == QLatin1String("corner")) {
            corner = FormFloatMessage::popUp(s("Korvane消息"), s("订单已经开始渲染"));
            scene.boxes.insert(step, corner);
        } else if (step.startsWith(QLatin1String("corners:"))) {
            for (int i = 0; i < what.toInt(); ++i)
                together << FormFloatMessage::popUp(s("Korvane消息"), s("网络连接断开%1").arg(i));
        } else if (step == QLatin1String("chooser")) {
            aside.show();
            QVERIFY(QTest::qWaitForWindowExposed(&aside));
            chooser = new QFileDialog(&aside, s("选择目录"));
            chooser->setAttribute(Qt::WA_DeleteOnClose);
            chooser->setOption(QFileDialog::DontUseNativeDialog, true);
            chooser->setWindowModality(Qt::WindowModal);
            chooser->open();
            QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeModalWidget() == chooser, 10000);
        } else if (step.startsWith(QLatin1String("outcome:"))) {
            scene.win.w.slotRecvCommitJobData(buildReplyPacket(0, 0, 7, 1, 0, what.toInt(), "{}"));
        } else if (step == QLatin1String("answer:delete")) {
            clickAsUser(scene.boxes.value(what)->findChild<QPushButton *>(QStringLiteral("m_pushButtonDel")));
        } else if (step.startsWith(QLatin1String("key:"))) {
            const QString name = step.section(QLatin1Char(':'), 2);
            QVERIFY(scene.boxes.value(name));
            // The press ends the box (the release would reach a window on its way out).
            QTest::keyPress(scene.boxes.value(name)->windowHandle(),
                            step.section(QLatin1Char(':'), 1) == QLatin1String("Return") ? Qt::Key_Return : Qt::Key_Escape);
        } else if (step == QLatin1String("box")) {
            QWidget *job = scene.boxes.value(s("job"));
            QVERIFY(job);
            auto *form = new Form(job);
            form->setBtnText(s("确定"), QString(), QString());
            form->setText(s("请输入优先渲染帧！"));
            auto *box = new Dialog(form, s("提示"), job);
            box->setAttribute(Qt::WA_DeleteOnClose);
            box->showBoxOver(job, true);
            scene.boxes.insert(step, box);
        } else if (step.startsWith(QLatin1String("close:"))) {
            QVERIFY(scene.boxes.value(what));
            // Where the user sees it: a corner notice slides into its place first.
            QTRY_VERIFY_WITH_TIMEOUT(scene.boxes.value(what)->findChildren<QVariantAnimation *>().isEmpty(), 10000);
            clickAsUser(scene.boxes.value(what)->findChild<QPushButton *>(QStringLiteral("closeBtn")));
        } else if (step.startsWith(QLatin1String("click:"))) {
            Dialog *box = scene.boxes.value(what);
            QVERIFY(box);
            QTRY_VERIFY_WITH_TIMEOUT(box->findChildren<QVariantAnimation *>().isEmpty(), 10000);
            QWidget *into = what == QLatin1String("job")      ? box->findChild<QWidget *>(QStringLiteral("m_lineEditCameras"))
                            : what == QLatin1String("corner") ? box->findChild<QWidget *>(QStringLiteral("label_Msg"))
                                                              : box->findChild<QWidget *>(QStringLiteral("textBrowser"));
            QVERIFY(into);
            QTest::mouseClick(box->windowHandle(), Qt::LeftButton, Qt::NoModifier, into->mapTo(box, into->rect().center()));
        } else {
            scene.take(step);
        }
        // Each box shown stands (the boxes beside a modal one have moved onto it).
        for (const QPointer<Dialog> &box : qAsConst(scene.boxes)) {
            if (box && box->isVisible())
                QTRY_VERIFY_WITH_TIMEOUT(StandingBoxes::isStanding(box), 10000);
        }
        settle();
    }
    const QString row = QString::fromLatin1(QTest::currentDataTag()).section(QLatin1Char(','), 0, 0).replace(QLatin1Char(' '), QLatin1Char('-')).remove(QLatin1Char(':'));
    QVERIFY(keepScreen(QStringLiteral("keys-%1-%2.png").arg(row, english ? QStringLiteral("en") : QStringLiteral("zh"))));
    QWidget *expected = keys == QLatin1String("main")      ? static_cast<QWidget *>(&scene.win.w)
                        : keys == QLatin1String("chooser") ? static_cast<QWidget *>(chooser.data())
                                                           : scene.boxes.value(keys).data();
    QVERIFY(expected && expected->isVisible());
    const QWidget *active = QApplication::activeWindow();
    QVERIFY2(active == expected,
             qPrintable(QStringLiteral("the keys are with %1, not %2")
                            .arg(active ? active->windowTitle() + QLatin1Char(' ') + active->objectName() : s("none"),
                                 expected->windowTitle())));
}

QTEST_MAIN(tst_StandingBoxes)
#include "tst_StandingBoxes.moc"
