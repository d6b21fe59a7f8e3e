// Every corner notice on a desktop without a tray: the tray balloons' stand-ins (the login
// window's, 5 s; the main window's, 2 s), the message centre's pop-ups and the outcome of an order
// command, arriving together, on a small work area (1024 x 600) and a taller one (1280 x 800).
// They stand in one column in the corner, each whole inside the work area, none over another and
// none moving; those that find no place wait and show, in their order, as places free; at most
// five stand-ins stand or wait, and only the stand-ins go by themselves, their time counted from
// their showing. The keys stay where the user types throughout.

#include "CornerNotices.h"
#include "Desktop.h"
#include "Dialog.h"
#include "FormFloatMessage.h"
#include "FormMsgCenter.h"
#include "LoginTray.h"
#include "MainWindow.h"
#include "PackageHead.h"
#include "TablesProcess.h"
#include "TempEnv.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVariantAnimation>
#include <QtTest>

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// A text that wraps to many lines: its notice is much taller than a one-line one.
const char kLongText[] = "订单XD20240301001的第0001帧到第0100帧已经渲染完成，结果文件正在回传到您的结果目录，"
                         "请在传输列表中查看下载进度；如果下载失败，请检查本地磁盘空间与网络连接，"
                         "然后在结果下载页重新下载这些帧，或者联系客服人员处理这个问题。";

QTimer *balloonTime(Dialog *d)
{
    return d->findChild<QTimer *>(QStringLiteral("balloonTime"));
}

bool slidIn(Dialog *d)
{
    return d->findChildren<QVariantAnimation *>().isEmpty();
}

// The corner notices in the order they came, and how often each was shown.
struct Corner
{
    QList<QPointer<Dialog>> order;
    QHash<const Dialog *, int> shown;
    QObject counting;   // the counts end with this record

    // The notices a step has made (a text already standing or waiting makes none).
    void takeNew()
    {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            auto *shell = qobject_cast<Dialog *>(top);
            if (shell && shell->findChild<FormFloatMessage *>() && CornerNotices::holds(shell) && !order.contains(shell)) {
                order << shell;
                shown[shell] = shell->isVisible() ? 1 : 0;
                QObject::connect(shell, &Dialog::signalShownInCorner, &counting, [this, shell] { ++shown[shell]; });
            }
        }
    }
    QList<Dialog *> standing() const
    {
        QList<Dialog *> out;
        for (const QPointer<Dialog> &d : order) {
            if (d && d->isVisible())
                out << d;
        }
        return out;
    }
    // Each notice: its place (in one-line notice heights above the work area's foot), "w" while it
    // waits, "-" once gone; a stand-in's time after "@" (its timer runs while it stands and only then).
    QString state(int unit) const
    {
        const QRect area = CornerNotices::workArea();
        QStringList out;
        for (const QPointer<Dialog> &d : order) {
            if (!d || (!d->isVisible() && !CornerNotices::isWaiting(d))) {
                out << s("-");
                continue;
            }
            QString one;
            if (CornerNotices::isWaiting(d)) {
                one = s("w");
            } else {
                const int lift = area.bottom() - d->geometry().bottom();
                one = lift % unit ? QStringLiteral("%1px").arg(lift) : QString::number(lift / unit);
            }
            if (QTimer *time = balloonTime(d)) {
                const bool runs = time->isActive();
                one += QStringLiteral("@%1").arg(time->interval());
                if (runs == CornerNotices::isWaiting(d))
                    one += s(runs ? "(running while it waits)" : "(stopped while it stands)");
            }
            out << one;
        }
        return out.join(QLatin1Char(' '));
    }
};

} // namespace

class tst_CornerNotices : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void lowestFree_data();
    void lowestFree();
    void arrivingTogether_data();
    void arrivingTogether();
    void popUpsCountThoseWaiting();

private:
    void arrive(const QString &step);
    void closeByItsCross(Dialog *d);
    void checkTheColumn(const Corner &corner, const QMap<Dialog *, QRect> &before);

    TempEnv *env = nullptr;
    TablesProcess *tables = nullptr;
    MainWindow *window = nullptr;
    QWidget *loginWindow = nullptr;
    LoginTray *tray = nullptr;
    FormMsgCenter *centre = nullptr;
    QWidget *typing = nullptr;
    int nextId = 0;
};

void tst_CornerNotices::init()
{
    platform::setSystemTrayProbe([] { return false; });
    env = new TempEnv;
    tables = new TablesProcess;
    window = new MainWindow;
    window->setTablesProcess(tables);
    window->setPluginPort(0);
    window->initView(nullptr, s("10001"), 5, 7, false);
    loginWindow = new QWidget;
    tray = new LoginTray(s("Korvane"), false, loginWindow);
    centre = new FormMsgCenter;
    // The user types in a window of the client the whole time.
    typing = new QLineEdit;
    typing->show();
    typing->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), typing);
}

void tst_CornerNotices::cleanup()
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->findChild<FormFloatMessage *>())
            delete top;
    }
    delete centre;
    delete loginWindow;
    delete window;
    delete tables;
    delete env;
    delete typing;
    CornerNotices::setWorkArea(QRect());
    platform::setSystemTrayProbe({});
}

void tst_CornerNotices::lowestFree_data()
{
    QTest::addColumn<QList<int>>("taken");   // lift, height, lift, height, …
    QTest::addColumn<int>("tall");
    QTest::addColumn<int>("room");
    QTest::addColumn<int>("lift");
    QTest::newRow("an empty column") << QList<int>{} << 136 << 600 << 0;
    QTest::newRow("above the highest") << QList<int>{0, 136, 136, 136} << 136 << 600 << 272;
    QTest::newRow("a gap left below") << QList<int>{136, 136, 272, 136} << 136 << 600 << 0;
    QTest::newRow("a gap too small for it") << QList<int>{0, 136, 200, 136} << 136 << 600 << 336;
    QTest::newRow("in any order") << QList<int>{272, 136, 0, 136} << 136 << 600 << 136;
    QTest::newRow("exactly up to the top") << QList<int>{0, 136, 136, 136, 272, 136} << 136 << 544 << 408;
    QTest::newRow("one pixel short of the top") << QList<int>{0, 136, 136, 136, 272, 136} << 136 << 543 << -1;
    QTest::newRow("taller than the column") << QList<int>{} << 700 << 600 << -1;
}

void tst_CornerNotices::lowestFree()
{
    QFETCH(QList<int>, taken);
    QFETCH(int, tall);
    QFETCH(int, room);
    QFETCH(int, lift);
    QList<CornerNotices::Place_c> places;
    for (int i = 0; i + 1 < taken.size(); i += 2)
        places << CornerNotices::Place_c{taken.at(i), taken.at(i + 1)};
    QCOMPARE(CornerNotices::lowestFree(places, tall, room), lift);
}

// "L:text" the login window's balloon, "M:text" the main window's, "C" a pop-up of the message
// centre, "O" the outcome of a re-render command.
void tst_CornerNotices::arrive(const QString &step)
{
    const QString kind = step.left(1);
    QString text = step.section(QLatin1Char(':'), 1);
    if (text == QLatin1String("long"))
        text = s(kLongText);
    if (text == QLatin1String("huge"))
        text = s(kLongText).repeated(12);
    if (kind == QLatin1String("L")) {
        tray->showMessage(text, 5000);
    } else if (kind == QLatin1String("M")) {
        window->slotTrayIconShowMessage(text);
    } else if (kind == QLatin1String("C")) {
        MsgCenterRow_c row;
        row.ID = ++nextId;
        row.MESSAGE_CONTENT = s("订单%1渲染完成").arg(row.ID);
        row.STATUS = 0;
        centre->slotShowMessage({row}, 1, 0, QString());
    } else {
        const QByteArray body = QStringLiteral(R"({"orderId":"O%1","resolvingStatus":"00"})").arg(++nextId).toUtf8();
        window->slotRecvProjectData(buildReplyPacket(0, 0, 247, 829, 0, 0, body));
    }
}

// As the user closes one: once it stands still where they see it, a click on its ✕.
void tst_CornerNotices::closeByItsCross(Dialog *d)
{
    QTRY_VERIFY(slidIn(d));
    auto *cross = d->findChild<QPushButton *>(QStringLiteral("closeBtn"));
    QVERIFY(cross && cross->isVisible());
    QTest::mouseClick(d->windowHandle(), Qt::LeftButton, Qt::NoModifier, cross->mapTo(d, cross->rect().center()));
}

// Whole in the work area, at the place it was given (also while it slides in), over no other, and
// where it stood before the step; each shown once at most.
void tst_CornerNotices::checkTheColumn(const Corner &corner, const QMap<Dialog *, QRect> &before)
{
    const QRect area = CornerNotices::workArea();
    const QList<Dialog *> standing = corner.standing();
    for (Dialog *d : standing) {
        QVERIFY2(area.contains(d->geometry()),
                 qPrintable(QStringLiteral("%1 stands at %2,%3 %4x%5, outside the work area")
                                .arg(d->findChild<FormFloatMessage *>()->message().left(24))
                                .arg(d->geometry().x())
                                .arg(d->geometry().y())
                                .arg(d->width())
                                .arg(d->height())));
        QCOMPARE(d->geometry(), CornerNotices::placeOf(d));
        QCOMPARE(d->geometry().right(), area.right());
        if (before.contains(d))
            QCOMPARE(d->geometry(), before.value(d));
        for (Dialog *other : standing)
            QVERIFY(other == d || !other->geometry().intersects(d->geometry()));
    }
    for (auto at = corner.shown.cbegin(); at != corner.shown.cend(); ++at)
        QVERIFY2(at.value() <= 1, "a notice shown twice");
}

void tst_CornerNotices::arrivingTogether_data()
{
    QTest::addColumn<int>("height");   // of the work area: 1024 x 600, or 1280 wide
    // Arrivals (as for arrive()), "x:N" the N-th notice (from 0, in the order they came) closed by
    // its ✕, "t:N" its time runs out, "?STATE" the notices now (Corner::state).
    QTest::addColumn<QStringList>("steps");
    QTest::newRow("one of each")
        << 600 << QStringList{s("L:登录成功"), s("M:文件已经加入下载列表"), s("C"), s("O"), s("?0@5000 1@2000 2 3")};
    // Four fit at 600: those beyond wait, and each takes the place the next closed one leaves.
    QTest::newRow("outcomes and pop-ups beyond what fits, closed one by one")
        << 600
        << QStringList{s("O"), s("C"), s("O"), s("C"), s("O"), s("C"), s("?0 1 2 3 w w"), s("x:1"), s("?0 - 2 3 1 w"),
                       s("x:0"), s("?- - 2 3 1 0"), s("x:3"), s("?- - 2 - 1 0")};
    QTest::newRow("a stand-in waits before them, its time from its showing")
        << 600
        << QStringList{s("O"), s("O"), s("O"), s("O"), s("O"), s("M:网络连接断开"), s("?0 1 2 3 w w@2000"), s("x:2"),
                       s("?0 1 - 3 w 2@2000"), s("t:5"), s("?0 1 - 3 2 -")};
    QTest::newRow("a stand-in takes the oldest stand-in's place")
        << 600 << QStringList{s("C"), s("L:网络连接断开"), s("O"), s("M:文件已经加入上传列表"), s("L:登录成功"),
                              s("?0 - 2 3@2000 1@5000"), s("M:文件已经加入下载列表"), s("?0 - 2 - 1@5000 3@2000")};
    QTest::newRow("six stand-ins, four places")
        << 600 << QStringList{s("L:一"), s("M:二"), s("L:三"), s("M:四"), s("L:五"), s("M:六"),
                              s("?- - 2@5000 3@2000 0@5000 1@2000")};
    QTest::newRow("six stand-ins, five places")
        << 800 << QStringList{s("L:一"), s("M:二"), s("L:三"), s("M:四"), s("L:五"), s("M:六"),
                              s("?- 1@2000 2@5000 3@2000 4@5000 0@2000")};
    // Counted with those waiting: five stand-ins at most, the same text once.
    QTest::newRow("stand-ins waiting count among the five")
        << 600 << QStringList{s("O"), s("O"), s("O"), s("O"), s("L:一"), s("M:二"), s("L:三"), s("M:四"), s("L:五"),
                              s("?0 1 2 3 w@5000 w@2000 w@5000 w@2000 w@5000"), s("M:六"),
                              s("?0 1 2 3 - w@2000 w@5000 w@2000 w@5000 w@2000"), s("x:0"),
                              s("?- 1 2 3 - 0@2000 w@5000 w@2000 w@5000 w@2000")};
    QTest::newRow("the same text once, waiting or standing")
        << 600 << QStringList{s("O"), s("O"), s("O"), s("O"), s("L:网络连接断开"), s("M:网络连接断开"), s("?0 1 2 3 w@2000"),
                              s("x:0"), s("?- 1 2 3 0@2000"), s("L:网络连接断开"), s("?- 1 2 3 0@5000")};
    QTest::newRow("a tall stand-in waits for room enough")
        << 600 << QStringList{s("O"), s("O"), s("O"), s("M:网络连接断开"), s("M:long"), s("?0 1 2 3@2000 w@2000"), s("t:3"),
                              s("?0 1 2 - w@2000"), s("x:2"), s("?0 1 - - 2@2000")};
    // A wrapped text much taller than one line stands where it fits whole, and the next waits.
    QTest::newRow("a text of many lines")
        << 600 << QStringList{s("O"), s("M:huge"), s("?0 1@2000"), s("O"), s("?0 1@2000 w"), s("t:1"), s("?0 - 1")};
    // Taller than a low work area (a high task bar), it is cut to it, its ✕ on it, and the rest wait.
    QTest::newRow("a text taller than the work area")
        << 300 << QStringList{s("M:huge"), s("?0@2000"), s("O"), s("?0@2000 w"), s("t:0"), s("?- 0")};
    QTest::newRow("stand-ins among pop-ups, five places")
        << 800 << QStringList{s("C"), s("L:网络连接断开"), s("O"), s("M:文件已经加入上传列表"), s("C"), s("L:登录成功"),
                              s("?0 - 2 3@2000 4 1@5000")};
    QTest::newRow("pop-ups and outcomes stay beyond five")
        << 800 << QStringList{s("O"), s("C"), s("O"), s("C"), s("O"), s("C"), s("M:一"), s("?0 1 2 3 4 w w@2000"), s("x:3"),
                              s("?0 1 2 - 4 w 3@2000"), s("t:6"), s("?0 1 2 - 4 3 -")};
}

void tst_CornerNotices::arrivingTogether()
{
    QFETCH(int, height);
    QFETCH(QStringList, steps);
    CornerNotices::setWorkArea(QRect(0, 0, height == 600 ? 1024 : 1280, height));
    Corner corner;
    int unit = 0;   // a one-line notice's height
    for (const QString &step : qAsConst(steps)) {
        QMap<Dialog *, QRect> before;
        for (Dialog *d : corner.standing())
            before.insert(d, d->geometry());
        const QString kind = step.left(1);
        if (kind == QLatin1String("?")) {
            for (Dialog *d : corner.standing())
                QTRY_VERIFY(slidIn(d));
            QCOMPARE(corner.state(unit), step.mid(1));
            continue;
        }
        if (kind == QLatin1String("x") || kind == QLatin1String("t")) {
            Dialog *d = corner.order.value(step.mid(2).toInt());
            QVERIFY2(d && d->isVisible(), qPrintable(step));
            before.remove(d);
            QPointer<Dialog> going = d;
            if (kind == QLatin1String("x"))
                closeByItsCross(d);
            else
                QVERIFY(QMetaObject::invokeMethod(balloonTime(d), "timeout"));
            QVERIFY(!going || !going->isVisible());
        } else {
            arrive(step);
        }
        corner.takeNew();
        if (!unit && !corner.order.isEmpty())
            unit = corner.order.first()->height();
        checkTheColumn(corner, before);
        if (QTest::currentTestFailed())
            return;
        // The keys stay where the user types, also after a click on a notice's ✕.
        QTRY_COMPARE(QApplication::activeWindow(), typing);
        QCOMPARE(QApplication::focusWidget(), typing);
    }
}

// The message centre opens five pop-ups at most, counting those waiting for a place: a poll that
// brings the same messages again makes none, and one closed lets the next wait in its turn.
void tst_CornerNotices::popUpsCountThoseWaiting()
{
    CornerNotices::setWorkArea(QRect(0, 0, 1024, 600));
    QList<MsgCenterRow_c> poll;
    for (int id = 1; id <= 6; ++id) {
        MsgCenterRow_c row;
        row.ID = id;
        row.MESSAGE_CONTENT = s("消息%1").arg(id);
        row.STATUS = 0;
        poll << row;
    }
    centre->slotShowMessage(poll, 6, 0, QString());
    QCOMPARE(centre->popups().size(), 5);
    QCOMPARE(centre->openPopups(), 5);
    QCOMPARE(CornerNotices::isWaiting(centre->popups().at(4)), true);
    centre->slotShowMessage(poll, 6, 0, QString());
    QCOMPARE(centre->popups().size(), 5);
    const QPointer<Dialog> second = centre->popups().at(1);
    const QRect freed = second->geometry();
    closeByItsCross(second);
    QTRY_VERIFY(!second);
    QVERIFY(centre->popups().at(4)->isVisible());
    QCOMPARE(centre->popups().at(4)->geometry(), freed);
    QCOMPARE(centre->openPopups(), 4);
    centre->slotShowMessage(poll, 6, 0, QString());
    QCOMPARE(centre->popups().size(), 6);
    const QPointer<Dialog> sixth = centre->popups().last();
    QCOMPARE(sixth->findChild<FormFloatMessage *>()->message(), s("消息6"));
    QVERIFY(CornerNotices::isWaiting(sixth));
    QCOMPARE(centre->openPopups(), 5);
    // Closed by the program while it waits, it never comes, and the next place freed stays free.
    sixth->close();
    QVERIFY(!CornerNotices::holds(sixth));
    QCOMPARE(centre->openPopups(), 4);
    const QPointer<Dialog> first = centre->popups().first();
    closeByItsCross(first);
    QTRY_VERIFY(!first);
    QVERIFY(!sixth || !sixth->isVisible());
    QCOMPARE(centre->openPopups(), 3);
    QTRY_COMPARE(QApplication::activeWindow(), typing);
}

QTEST_MAIN(tst_CornerNotices)
#include "tst_CornerNotices.moc"
