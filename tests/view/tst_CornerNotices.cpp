// Every corner notice on a desktop without a tray: the tray balloons' stand-ins (the login
// window's, 5 s; the main window's, 2 s), the message centre's pop-ups and the outcome of an order
// command, arriving together. They stand in one stack, none over another and none moving, at most
// five stand-ins at once, and only the stand-ins go by themselves after the balloon's time.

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
#include <QPropertyAnimation>
#include <QScreen>
#include <QTimer>
#include <QtTest>

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// The shells in the corner and where they came to rest, in the order they came.
struct Corner
{
    QList<QPointer<Dialog>> order;

    // The shell a step has just shown (a text already standing shows none).
    void takeNew()
    {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            auto *shell = qobject_cast<Dialog *>(top);
            if (shell && shell->isVisible() && shell->findChild<FormFloatMessage *>() && !order.contains(shell))
                order << shell;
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
    // Once it has slid in: its foot above the work area's foot.
    static int lift(Dialog *d)
    {
        const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
        return work.bottom() - d->geometry().bottom();
    }
    static QString text(Dialog *d) { return d->findChild<FormFloatMessage *>()->message(); }
    static QTimer *time(Dialog *d) { return d->findChild<QTimer *>(QStringLiteral("balloonTime")); }
};

bool slidIn(Dialog *d)
{
    return !d->findChild<QPropertyAnimation *>();
}

} // namespace

class tst_CornerNotices : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void arrivingTogether_data();
    void arrivingTogether();

private:
    void arrive(const QString &step);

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
    platform::setSystemTrayProbe({});
}

// "L:text" the login window's balloon, "M:text" the main window's, "C" a pop-up of the message
// centre, "O" the outcome of a re-render command.
void tst_CornerNotices::arrive(const QString &step)
{
    const QString kind = step.left(1);
    const QString text = step.section(QLatin1Char(':'), 1);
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

void tst_CornerNotices::arrivingTogether_data()
{
    QTest::addColumn<QStringList>("steps");
    // The notices standing at the end, in the order they came: their places (from the corner, in
    // notice heights) and their time ("-": stays until it is closed).
    QTest::addColumn<QList<int>>("places");
    QTest::addColumn<QStringList>("times");
    QTest::newRow("one of each")
        << QStringList{s("L:登录成功"), s("M:文件已经加入下载列表"), s("C"), s("O")}
        << QList<int>{0, 1, 2, 3} << QStringList{s("5000"), s("2000"), s("-"), s("-")};
    QTest::newRow("balloons between pop-ups")
        << QStringList{s("C"), s("L:网络连接断开"), s("O"), s("M:文件已经加入上传列表"), s("C"), s("L:登录成功")}
        << QList<int>{0, 1, 2, 3, 4, 5} << QStringList{s("-"), s("5000"), s("-"), s("2000"), s("-"), s("5000")};
    QTest::newRow("a sixth balloon replaces the oldest")
        << QStringList{s("L:一"), s("M:二"), s("L:三"), s("M:四"), s("L:五"), s("M:六")}
        << QList<int>{1, 2, 3, 4, 0} << QStringList{s("2000"), s("5000"), s("2000"), s("5000"), s("2000")};
    QTest::newRow("six balloons among pop-ups")
        << QStringList{s("C"), s("L:一"), s("M:二"), s("L:三"), s("M:四"), s("L:五"), s("M:六"), s("O")}
        << QList<int>{0, 2, 3, 4, 5, 1, 6}
        << QStringList{s("-"), s("2000"), s("5000"), s("2000"), s("5000"), s("2000"), s("-")};
    QTest::newRow("the same text once, with the newest balloon's time")
        << QStringList{s("L:网络连接断开"), s("C"), s("L:网络连接断开"), s("M:网络连接断开")}
        << QList<int>{0, 1} << QStringList{s("2000"), s("-")};
    QTest::newRow("pop-ups and outcomes stay beyond five")
        << QStringList{s("O"), s("C"), s("O"), s("C"), s("O"), s("C"), s("M:一")}
        << QList<int>{0, 1, 2, 3, 4, 5, 6} << QStringList{s("-"), s("-"), s("-"), s("-"), s("-"), s("-"), s("2000")};
}

void tst_CornerNotices::arrivingTogether()
{
    QFETCH(QStringList, steps);
    QFETCH(QList<int>, places);
    QFETCH(QStringList, times);
    Corner corner;
    for (const QString &step : qAsConst(steps)) {
        QMap<Dialog *, QRect> before;
        for (Dialog *d : corner.standing())
            before.insert(d, d->geometry());
        arrive(step);
        corner.takeNew();
        // Those standing never move while one comes.
        for (Dialog *d : corner.standing()) {
            if (before.contains(d))
                QCOMPARE(d->geometry(), before.value(d));
        }
    }
    const QList<Dialog *> standing = corner.standing();
    QVERIFY(!standing.isEmpty());
    for (Dialog *d : standing)
        QTRY_VERIFY(slidIn(d));
    const int height = standing.first()->height();
    const int right = QGuiApplication::primaryScreen()->geometry().right();
    QStringList shownPlaces;
    QStringList shownTimes;
    for (Dialog *d : standing) {
        QCOMPARE(d->height(), height);
        QCOMPARE(d->geometry().right(), right);
        shownPlaces << QString::number(Corner::lift(d) / double(height));
        QTimer *time = Corner::time(d);
        shownTimes << (time && time->isActive() && time->isSingleShot() ? QString::number(time->interval()) : s("-"));
    }
    QStringList wanted;
    for (int p : places)
        wanted << QString::number(p);
    QCOMPARE(shownPlaces.join(QLatin1Char(' ')), wanted.join(QLatin1Char(' ')));
    QCOMPARE(shownTimes.join(QLatin1Char(' ')), times.join(QLatin1Char(' ')));
    for (int i = 0; i < standing.size(); ++i) {
        for (int j = i + 1; j < standing.size(); ++j)
            QVERIFY(!standing.at(i)->geometry().intersects(standing.at(j)->geometry()));
    }
    QCOMPARE(QApplication::activeWindow(), typing);

    // The first stand-in's time runs out: it alone goes, the others keep their places, and the
    // keys stay where the user types.
    Dialog *first = nullptr;
    for (Dialog *d : standing) {
        if (Corner::time(d)) {
            first = d;
            break;
        }
    }
    QVERIFY(first);
    QMap<Dialog *, QRect> kept;
    for (Dialog *d : standing) {
        if (d != first)
            kept.insert(d, d->geometry());
    }
    const int freed = Corner::lift(first) / height;
    QPointer<Dialog> gone = first;
    QVERIFY(QMetaObject::invokeMethod(Corner::time(first), "timeout"));
    QVERIFY(!gone || !gone->isVisible());
    QTRY_VERIFY(!gone);
    QCOMPARE(corner.standing().size(), standing.size() - 1);
    for (Dialog *d : corner.standing())
        QCOMPARE(d->geometry(), kept.value(d));
    QCOMPARE(QApplication::activeWindow(), typing);
    QCOMPARE(QApplication::focusWidget(), typing);

    // The next one takes the lowest place free, which may be the one just left.
    QList<int> taken;
    for (Dialog *d : corner.standing())
        taken << Corner::lift(d) / height;
    int lowest = 0;
    while (taken.contains(lowest))
        ++lowest;
    QVERIFY(lowest <= freed);
    arrive(s("M:又一条消息"));
    corner.takeNew();
    Dialog *next = corner.order.last();
    QCOMPARE(Corner::text(next), s("又一条消息"));
    QTRY_VERIFY(slidIn(next));
    QCOMPARE(Corner::lift(next), lowest * height);
    for (Dialog *d : corner.standing()) {
        if (d != next)
            QVERIFY(!d->geometry().intersects(next->geometry()));
    }
}

QTEST_MAIN(tst_CornerNotices)
#include "tst_CornerNotices.moc"
