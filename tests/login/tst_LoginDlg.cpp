#include "Dialog.h"
#include "FarmCluster.h"
#include "FormFloatMessage.h"
#include "FormLoginByOtherMsg.h"
#include "Accelerator.h"
#include "BusinessAddress.h"
#include "LoginDlg.h"
#include "Desktop.h"
#include "Platform.h"
#include "PluginLocator.h"
#include "LoginHandlers.h"
#include "LoginProcess.h"
#include "LoginTable.h"
#include "MainWindow.h"
#include "RecvProcess.h"
#include "SendProcess.h"
#include "StartUp.h"
#include "TablesProcess.h"
#include "Receivers.h"
#include "TempEnv.h"
#include "TestFiles.h"
#include "ClientSettings.h"
#include "CommonFunc.h"
#include "Desktop.h"
#include "QtRegistry.h"
#include "WinPath.h"

#include "ClientRoot.h"
#include "CreateNewThread.h"
#include "DataBase.h"

#include <QCheckBox>
#include <QTranslator>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QJsonObject>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

class tst_LoginDlg : public QObject
{
    Q_OBJECT

private:
    struct Rig
    {
        TempEnv env;
        FarmCluster farm;
        // The run's own address file: the test binary's folder is shared by every run of it.
        QString iniPath = env.root() + QStringLiteral("/program/IPAndPort.ini");

        Rig()
        {
            installLoginHandlers(farm);
            farm.start();
            QVERIFY(writeTestFile(iniPath, QStringLiteral("{\"IP\":\"127.0.0.1\",\"PORT\":\"%1\"}").arg(farm.ports().business).toUtf8()));
            BusinessAddress::setAddressFolderForTests(QFileInfo(iniPath).absolutePath());
        }
        ~Rig() { BusinessAddress::setAddressFolderForTests(QString()); }
    };

    static QLabel *errorLabel(LoginDlg &dlg) { return dlg.findChild<QLabel *>(QStringLiteral("m_labelErrorMsg")); }
    static void typeLogin(LoginDlg &dlg, const QString &user, const QString &password)
    {
        dlg.findChild<QLineEdit *>(QStringLiteral("m_lineEditUserName"))->setText(user);
        auto *box = dlg.findChild<QLineEdit *>(QStringLiteral("m_lineEditPassWord"));
        box->clear();
        box->setText(password);
        if (box->text().isEmpty())   // the first key stroke on the saved placeholder only clears it
            box->setText(password);
    }
    static void click(LoginDlg &dlg, const char *name)
    {
        dlg.findChild<QPushButton *>(QLatin1String(name))->click();
    }
    // As the user does once the window is connected: demo's name and password typed, 登录, and
    // the window online. False (the failure recorded) when it is not.
    static bool logInAsDemo(LoginDlg &dlg)
    {
        [&dlg] {
            QTRY_COMPARE_WITH_TIMEOUT(dlg.loginState(), int(LOGIN_STATE_CONNECTED), 10000);
            typeLogin(dlg, QStringLiteral("demo"), QStringLiteral("demo123"));
            click(dlg, "m_pushButtonLogin");
            QTRY_COMPARE_WITH_TIMEOUT(dlg.loginState(), int(LOGIN_STATE_ONLINE), 10000);
        }();
        return !QTest::currentTestFailed();
    }
    static QString md5(const QString &text)
    {
        return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
    }

private slots:
    void initTestCase();
    void loginExchange();
    void keysAtStartInTheUserName();
    void failureStates_data();
    void failureStates();
    void captcha();
    void savedAndAutomaticLogin();
    void savedLoginArrivingWhileTheUserTypes_data();
    void savedLoginArrivingWhileTheUserTypes();
    void savedDigestGoesUnderItsNameOnly_data();
    void savedDigestGoesUnderItsNameOnly();
    void aTypedPasswordStaysWhenTheNameIsEdited();
    void businessLinkLossAndReturn();
    void linksFollowMovedPortsAfterRelogin();
    void userSwitchAndSessionEnd();
    void cleanQuit();
    void closeWithoutATrayQuits_data();
    void closeWithoutATrayQuits();
    void acceleratorProfileRewrite();
    void loginStartsTheAccelerator();
    void guideEndingUnwokenShowsTheClient();
    void pluginLocatorNamesTheProgram();
    void englishTexts_data();
    void englishTexts();
};

void tst_LoginDlg::initTestCase()
{
    // The business builder and dispatcher on threads of their own, as the start-up makes them; the
    // other kinds are left out here (their own tests cover them).
    LoginDlg::setWorkerKinds(1);
    LoginDlg::setBusinessRetryDelays(100, 200, 400);
    LoginDlg::setClientVersion(QStringLiteral("4.5.3.17"));
}

void tst_LoginDlg::loginExchange()
{
    Rig rig;
    LoginDlg dlg;
    QTRY_COMPARE_WITH_TIMEOUT(dlg.loginState(), int(LOGIN_STATE_CONNECTED), 10000);
    typeLogin(dlg, QStringLiteral("demo"), QStringLiteral("demo123"));
    dlg.findChild<QCheckBox *>(QStringLiteral("m_checkBoxSavePassword"))->setChecked(true);
    click(dlg, "m_pushButtonLogin");
    QTRY_COMPARE_WITH_TIMEOUT(dlg.loginState(), int(LOGIN_STATE_ONLINE), 10000);
    QVERIFY(dlg.mainWindow());
    QCOMPARE(dlg.currentWindow(), static_cast<QWidget *>(dlg.mainWindow()));
    QVERIFY(dlg.isHidden());
    QVERIFY(dlg.mainWindow()->isOnline());
    QCOMPARE(dlg.mainWindow()->userName(), QStringLiteral("演示用户"));
    QVERIFY(LoginTable::instance()->isBusinessLoggedIn());

    // The password travels as its digest, never as typed.
    const QList<ReceivedFrame> logins = rig.farm.business().framesFor(255, 1);
    QCOMPARE(logins.size(), 1);
    QCOMPARE(logins.first().json().value(QStringLiteral("userName")).toString(), QStringLiteral("demo"));
    QCOMPARE(logins.first().json().value(QStringLiteral("password")).toString(), md5(QStringLiteral("demo123")));
    QVERIFY(!logins.first().body.contains("demo123"));
    QCOMPARE(dlg.recvLogin().rows.size(), 1);
    dlg.slotShutdown();
}

// At start, on a desktop without a tray, the business link's "网络连接成功" slides up in the corner:
// the login window keeps the keys in its user-name field, so a name typed before any click lands
// there.
void tst_LoginDlg::keysAtStartInTheUserName()
{
    platform::setSystemTrayProbe([] { return false; });
    const auto restore = qScopeGuard([] { platform::setSystemTrayProbe({}); });
    const auto cornerNotices = [] {
        QSet<QWidget *> shown;
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (top->objectName() == QLatin1String("floatingMessage") && top->isVisible())
                shown << top;
        }
        return shown;
    };
    // Those the tests before left go first: they would go by themselves after the balloon's time,
    // and one saying "网络连接成功" would only be raised, not shown again.
    qDeleteAll(cornerNotices());
    Rig rig;
    LoginDlg dlg;
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QTRY_COMPARE_WITH_TIMEOUT(dlg.lastTrayMessage(), QStringLiteral("网络连接成功"), 10000);
    const QSet<QWidget *> corner = cornerNotices();
    const auto gone = qScopeGuard([&corner] { qDeleteAll(corner); });
    QCOMPARE(corner.size(), 1);
    QCOMPARE((*corner.cbegin())->findChild<FormFloatMessage *>()->message(), QStringLiteral("网络连接成功"));
    // What the window system was asked to do has been done.
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    auto *name = dlg.findChild<QLineEdit *>(QStringLiteral("m_lineEditUserName"));
    QCOMPARE(QApplication::activeWindow(), static_cast<QWidget *>(&dlg));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(name));
    for (char c : {'d', 'e', 'm', 'o'})
        QTest::keyClick(dlg.windowHandle(), c);
    QCOMPARE(name->text(), QStringLiteral("demo"));
    dlg.slotShutdown();
}

void tst_LoginDlg::failureStates_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("captchaNeeded");
    QTest::newRow("1 wrong password") << 1 << QByteArray("{}") << QStringLiteral("用户名密码不正确") << false;
    QTest::newRow("2 web site down") << 2 << QByteArray("{}") << QStringLiteral("网站无法访问") << false;
    QTest::newRow("3 frozen") << 3 << QByteArray("{}") << QStringLiteral("用户被冻结") << false;
    QTest::newRow("8 operator ip") << 8 << QByteArray("{}") << QStringLiteral("运营账号登录IP异常") << false;
    QTest::newRow("9 unknown") << 9 << QByteArray("{}") << QStringLiteral("未知原因导致登录失败，请联系客服") << false;
    QTest::newRow("10 outdated") << 10 << QByteArray("{\"newVersion\":\"5.0.1\"}") << QStringLiteral("请更新客户端至当前最新版本:5.0.1") << false;
    QTest::newRow("11 outdated") << 11 << QByteArray("{\"newVersion\":\"5.0.2\"}") << QStringLiteral("请更新客户端至当前最新版本:5.0.2") << false;
    QTest::newRow("12 outdated, address") << 12 << QByteArray("{\"newVersion\":7,\"netAddress\":\"ftp://x\"}") << QStringLiteral("请更新客户端至当前最新版本:") << false;
    QTest::newRow("13 server") << 13 << QByteArray("{}") << QStringLiteral("服务器异常导致登录失败，请联系客服") << false;
    QTest::newRow("41 captcha, password") << 41 << farmlogin::captchaPicture() << QStringLiteral("用户名密码不正确") << true;
    QTest::newRow("42 captcha, frozen") << 42 << farmlogin::captchaPicture() << QStringLiteral("用户被冻结") << true;
    QTest::newRow("43 captcha, server") << 43 << farmlogin::captchaPicture() << QStringLiteral("服务器未启动，请联系客服") << true;
    QTest::newRow("0 without a record") << 0 << QByteArray("[1,2]") << QStringLiteral("登录返回信息格式错误！") << false;
}

void tst_LoginDlg::failureStates()
{
    QFETCH(int, state);
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    QFETCH(bool, captchaNeeded);
    Rig rig;
    ScriptedReply reply;
    reply.state = state;
    reply.body = body;
    rig.farm.business().scriptReply(255, 1, reply);
    LoginDlg dlg;
    QTRY_COMPARE_WITH_TIMEOUT(dlg.loginState(), int(LOGIN_STATE_CONNECTED), 10000);
    typeLogin(dlg, QStringLiteral("demo"), QStringLiteral("demo123"));
    click(dlg, "m_pushButtonLogin");
    QTRY_COMPARE_WITH_TIMEOUT(errorLabel(dlg)->text(), message, 10000);
    QVERIFY(errorLabel(dlg)->isVisible());
    QCOMPARE(dlg.loginState(), int(LOGIN_STATE_CONNECTED));
    QVERIFY(!dlg.mainWindow());
    auto *pages = dlg.findChild<QStackedWidget *>(QStringLiteral("stackedWidget"));
    QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("m_pageLogin"));
    // With a captcha demanded, the next click opens the captcha page instead of sending.
    click(dlg, "m_pushButtonLogin");
    QCOMPARE(pages->currentWidget()->objectName(), captchaNeeded ? QStringLiteral("m_pageCaptcha") : QStringLiteral("m_pageCover"));
    dlg.slotShutdown();
}

void tst_LoginDlg::captcha()
{
    Rig rig;
    rig.farm.world().data.insert(QStringLiteral("login.captchaAfter"), 1);
    LoginDlg dlg;
    QTRY_COMPARE_WITH_TIMEOUT(dlg.loginState(), int(LOGIN_STATE_CONNECTED), 10000);
    typeLogin(dlg, QStringLiteral("demo"), QStringLiteral("wrong"));
    click(dlg, "m_pushButtonLogin");
    QTRY_COMPARE_WITH_TIMEOUT(errorLabel(dlg)->text(), QStringLiteral("用户名密码不正确"), 10000);
    auto *pages = dlg.findChild<QStackedWidget *>(QStringLiteral("stackedWidget"));
    typeLogin(dlg, QStringLiteral("demo"), QStringLiteral("demo123"));
    click(dlg, "m_pushButtonLogin");
    QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("m_pageCaptcha"));
    click(dlg, "m_pushButtonDetermine");
    QCOMPARE(dlg.findChild<QLabel *>(QStringLiteral("m_labelCaptchaErrMsg"))->text(), QStringLiteral("尚未输入验证码!"));
    auto *captchaBox = dlg.findChild<QLineEdit *>(QStringLiteral("m_lineEditCaptcha"));
    captchaBox->setText(QStringLiteral("4321"));
    click(dlg, "m_pushButtonDetermine");
    QVERIFY(captchaBox->text().isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(dlg.loginState(), int(LOGIN_STATE_ONLINE), 10000);
    const QList<ReceivedFrame> logins = rig.farm.business().framesFor(255, 1);
    QCOMPARE(logins.last().json().value(QStringLiteral("captcha")).toString(), QStringLiteral("4321"));
    QVERIFY(!logins.first().json().contains(QStringLiteral("captcha")));
    dlg.slotShutdown();
}

void tst_LoginDlg::savedAndAutomaticLogin()
{
    Rig rig;
    {
        LoginDlg dlg;
        QTRY_COMPARE_WITH_TIMEOUT(dlg.loginState(), int(LOGIN_STATE_CONNECTED), 10000);
        typeLogin(dlg, QStringLiteral("demo"), QStringLiteral("demo123"));
        dlg.findChild<QCheckBox *>(QStringLiteral("m_checkBoxAutoLogin"))->click();   // checks save too
        QVERIFY(dlg.findChild<QCheckBox *>(QStringLiteral("m_checkBoxSavePassword"))->isChecked());
        click(dlg, "m_pushButtonLogin");
        QTRY_COMPARE_WITH_TIMEOUT(dlg.loginState(), int(LOGIN_STATE_ONLINE), 10000);
        dlg.slotShutdown();
    }
    rig.farm.business().clearFrames();
    // The next start logs in by itself with the saved digest; the box shows only a placeholder.
    LoginDlg again;
    QTRY_COMPARE_WITH_TIMEOUT(again.loginState(), int(LOGIN_STATE_ONLINE), 10000);
    const QList<ReceivedFrame> logins = rig.farm.business().framesFor(255, 1);
    QCOMPARE(logins.size(), 1);
    QCOMPARE(logins.first().json().value(QStringLiteral("password")).toString(), md5(QStringLiteral("demo123")));
    QVERIFY(again.findChild<QLineEdit *>(QStringLiteral("m_lineEditPassWord"))->text() != QStringLiteral("demo123"));
    again.slotShutdown();
}

void tst_LoginDlg::savedLoginArrivingWhileTheUserTypes_data()
{
    // A saved login for "opdemo" (password kept, automatic login) or none; the letters typed into
    // the user name before the store's answer lands and after it; the name then; whether the
    // saved password and options were taken; the text shown selected when it landed.
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QString>("selected");
    QTest::newRow("nothing typed: the saved name, selected, typed over")
        << true << QString() << QStringLiteral("bob") << QStringLiteral("bob") << true << QStringLiteral("opdemo");
    QTest::newRow("another name begun: it stays, the saved login is not its")
        << true << QStringLiteral("al") << QStringLiteral("ice") << QStringLiteral("alice") << false << QString();
    QTest::newRow("the saved name typed whole: its saved login")
        << true << QStringLiteral("opdemo") << QString() << QStringLiteral("opdemo") << true << QString();
    QTest::newRow("no saved login: a name begun stays")
        << false << QStringLiteral("al") << QStringLiteral("ice") << QStringLiteral("alice") << false << QString();
}

// At a later start the keys are in the user name before the store has read the saved login.
void tst_LoginDlg::savedLoginArrivingWhileTheUserTypes()
{
    QFETCH(bool, saved);
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(QString, name);
    QFETCH(bool, taken);
    QFETCH(QString, selected);
    TempEnv env;
    const QString digest = md5(QStringLiteral("demo123"));
    DataBase store(env.root() + QStringLiteral("/saved.db"));
    if (saved)
        QVERIFY(store.saveUserInfo(Login_c{QStringLiteral("opdemo"), digest, true, true}));
    // A root not started: its store answers when the test says.
    ClientRoot root;
    LoginDlg dlg(&root);
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    auto *box = dlg.findChild<QLineEdit *>(QStringLiteral("m_lineEditUserName"));
    const auto type = [&dlg](const QString &letters) {
        for (const QChar c : letters)
            QTest::keyClick(dlg.windowHandle(), c.toLatin1());
    };
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget *>(box), 10000);
    type(before);
    QCOMPARE(box->text(), before);
    emit root.signalStoreReady(&store, nullptr);
    QCOMPARE(box->text(), before.isEmpty() && saved ? QStringLiteral("opdemo") : before);
    QCOMPARE(box->selectedText(), selected);
    // The saved password and options go with their own name only.
    QCOMPARE(dlg.session()->isPasswordSaved(), taken);
    QCOMPARE(dlg.session()->password(), taken ? digest : QString());
    QCOMPARE(dlg.findChild<QLineEdit *>(QStringLiteral("m_lineEditPassWord"))->text().isEmpty(), !taken);
    QCOMPARE(dlg.findChild<QCheckBox *>(QStringLiteral("m_checkBoxAutoLogin"))->isChecked(), taken);
    QCOMPARE(dlg.findChild<QCheckBox *>(QStringLiteral("m_checkBoxSavePassword"))->isChecked(), taken);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(box));
    type(after);
    QCOMPARE(box->text(), name);
    // A name typed once the saved login landed leaves its digest and its automatic login; the
    // saved 记住密码 stays ticked.
    const bool kept = taken && after.isEmpty();
    QCOMPARE(dlg.session()->isPasswordSaved(), kept);
    QCOMPARE(dlg.session()->password(), kept ? digest : QString());
    QCOMPARE(dlg.findChild<QLineEdit *>(QStringLiteral("m_lineEditPassWord"))->text().isEmpty(), !kept);
    QCOMPARE(dlg.findChild<QCheckBox *>(QStringLiteral("m_checkBoxAutoLogin"))->isChecked(), kept);
    QCOMPARE(dlg.findChild<QCheckBox *>(QStringLiteral("m_checkBoxSavePassword"))->isChecked(), taken);
}

void tst_LoginDlg::savedDigestGoesUnderItsNameOnly_data()
{
    // A saved login for "op" with its digest (saved: 0 none, 1 记住密码, 2 记住密码 and 自动登录);
    // the letters typed into the user name before the store's answer lands and right after it
    // (before the business link is up), by keys or put in by the program; the password typed for
    // 登录 when nothing went by itself; the farm asking for a captcha at every login; the partner
    // edition. Then: the name every login sent carries, whether op's saved digest goes with it,
    // whether the first went without a click, 自动登录 at the end, whether the login holds (a
    // relink after a lost link then sends the same). Late: op's saved login lands only after the
    // click that logged in, over op's name in the box (the window hands a saved login on only
    // under the name its box shows), so the session holds op's digest beside the name that logged
    // in when the relink goes; that relink carries no digest of op's (what else it carries, the
    // login having lost its password, is not asserted).
    QTest::addColumn<int>("saved");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<bool>("byKeys");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("captcha");
    QTest::addColumn<bool>("partner");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("digest");
    QTest::addColumn<bool>("automatic");
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<bool>("online");
    QTest::addColumn<bool>("late");
    const QString none;
    const QString op = QStringLiteral("op");
    const QString al = QStringLiteral("al");
    const QString x = QStringLiteral("x");
    // The store answering while the user types.
    QTest::newRow("nothing typed: the saved login goes by itself")
        << 2 << none << none << true << none << false << false << op << true << true << true << true << false;
    QTest::newRow("another name begun: not the saved login's")
        << 2 << al << QStringLiteral("ice") << true << x << false << false << QStringLiteral("alice") << false << false << false << false << false;
    QTest::newRow("the saved name typed whole: its saved login")
        << 2 << op << none << true << none << false << false << op << true << true << true << true << false;
    QTest::newRow("no saved login: a name begun")
        << 0 << al << QStringLiteral("ice") << true << x << false << false << QStringLiteral("alice") << false << false << false << false << false;
    // Typed after the store answered, over the saved name shown selected.
    QTest::newRow("automatic road: a name typed over")
        << 2 << none << al << true << x << false << false << al << false << false << false << false << false;
    QTest::newRow("记住密码 only, 登录: a name typed over")
        << 1 << none << al << true << x << false << false << al << false << false << false << false << false;
    QTest::newRow("a name typed over with its own password, relinked")
        << 2 << none << QStringLiteral("demo") << true << QStringLiteral("demo123") << false << false << QStringLiteral("demo") << false << false << false << true << false;
    QTest::newRow("the saved name typed again: the saved login stays left")
        << 2 << none << op << true << x << false << false << op << false << false << false << false << false;
    QTest::newRow("a name the program put in: no digest under it")
        << 1 << none << al << false << x << false << false << al << false << false << false << false << false;
    QTest::newRow("captcha page: the saved login by itself")
        << 2 << none << none << true << none << true << false << op << true << true << true << true << false;
    QTest::newRow("captcha page: a name typed over")
        << 2 << none << al << true << x << true << false << al << false << false << false << false << false;
    QTest::newRow("partner login: the saved login by itself")
        << 2 << none << none << true << none << false << true << op << true << true << true << false << false;
    QTest::newRow("partner login: a name typed over")
        << 2 << none << al << true << x << false << true << al << false << false << false << false << false;
    // The saved login landing after the click, the link dropped.
    QTest::newRow("a saved login landing after the click, relinked")
        << 0 << none << QStringLiteral("demo") << true << QStringLiteral("demo123") << false << false << QStringLiteral("demo") << false << false << false << true << true;
}

// A saved password is the password of the saved name: every road that sends a login (登录, the
// automatic login, the captcha page, the partner login, the relinks) sends it under that name
// only.
void tst_LoginDlg::savedDigestGoesUnderItsNameOnly()
{
    QFETCH(int, saved);
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(bool, byKeys);
    QFETCH(QString, password);
    QFETCH(bool, captcha);
    QFETCH(bool, partner);
    QFETCH(QString, name);
    QFETCH(bool, digest);
    QFETCH(bool, automatic);
    QFETCH(bool, ticked);
    QFETCH(bool, online);
    QFETCH(bool, late);
    Rig rig;
    const QString savedDigest = md5(QLatin1String(farmlogin::kOperatorPassword));
    if (saved) {
        QVERIFY(QDir().mkpath(QFileInfo(DataBase::defaultFile()).absolutePath()));
        DataBase store(DataBase::defaultFile());
        QVERIFY(store.saveUserInfo(Login_c{QStringLiteral("op"), savedDigest, saved == 2, true}));
    }
    if (captcha)
        rig.farm.world().data.insert(QStringLiteral("login.captchaAfter"), 0);
    if (partner) {
        const auto set = [](const QString &name, const QString &value) {
            platform::regWriteString(platform::RegHive::CurrentUser, CommonFunc::settingsKey(), name, value);
        };
        set(QStringLiteral("ThirdPart"), QStringLiteral("LumenoRender"));
        set(ClientSettings::partnerApiHostName(), QStringLiteral("127.0.0.1:%1").arg(rig.farm.ports().http));
        set(ClientSettings::partnerSignSuffixName(), QStringLiteral("&key=local-test-suffix"));
        rig.farm.http().setHttpHandler(QStringLiteral("/api/login.php"), [](const HttpRequest &) {
            return HttpReply::json("{\"result\":\"0\",\"detail\":\"拒绝\"}");
        });
        ScriptedReply id;
        id.body = "{\"sessionID\":77}";
        rig.farm.business().scriptReply(0, 50, id);
    }
    // Every login sent: the name and the password it carried.
    const auto logins = [&rig, partner] {
        QList<QPair<QString, QString>> sent;
        if (partner) {
            for (const HttpRequest &r : rig.farm.http().requests()) {
                if (r.path == QLatin1String("/api/login.php"))
                    sent << qMakePair(r.query.queryItemValue(QStringLiteral("username"), QUrl::FullyDecoded),
                                      r.query.queryItemValue(QStringLiteral("password"), QUrl::FullyDecoded));
            }
        } else {
            for (const ReceivedFrame &f : rig.farm.business().framesFor(255, 1))
                sent << qMakePair(f.json().value(QStringLiteral("userName")).toString(),
                                  f.json().value(QStringLiteral("password")).toString());
        }
        return sent;
    };

    // A root started when the test says: its store answers after the letters typed before.
    ClientRoot root;
    LoginDlg dlg(&root);
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    auto *nameBox = dlg.findChild<QLineEdit *>(QStringLiteral("m_lineEditUserName"));
    auto *passwordBox = dlg.findChild<QLineEdit *>(QStringLiteral("m_lineEditPassWord"));
    auto *autoBox = dlg.findChild<QCheckBox *>(QStringLiteral("m_checkBoxAutoLogin"));
    auto *pages = dlg.findChild<QStackedWidget *>(QStringLiteral("stackedWidget"));
    const auto type = [&dlg](const QString &letters) {
        for (const QChar c : letters)
            QTest::keyClick(dlg.windowHandle(), c.toLatin1());
    };
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget *>(nameBox), 10000);
    type(before);
    // Right after the store's answer, before anything of the business link.
    int answered = 0;
    connect(&root, &ClientRoot::signalStoreReady, &dlg, [&] {
        // The first answer only: the late one comes while the user types nowhere.
        if (++answered > 1)
            return;
        if (byKeys)
            type(after);
        else if (!after.isEmpty())
            nameBox->setText(after);
    }, Qt::DirectConnection);
    root.start();
    QTRY_COMPARE_WITH_TIMEOUT(answered, 1, 10000);
    QCOMPARE(nameBox->text(), name);
    // Beside another name the saved digest is neither in the box nor in the session.
    if (!digest && byKeys) {
        QVERIFY(passwordBox->text().isEmpty());
        QVERIFY(!dlg.session()->isPasswordSaved());
    }
    QCOMPARE(autoBox->isChecked(), ticked);

    if (!automatic) {
        QTRY_COMPARE_WITH_TIMEOUT(dlg.loginState(), int(LOGIN_STATE_CONNECTED), 10000);
        if (partner)
            QTRY_VERIFY_WITH_TIMEOUT(dlg.session()->hasPartnerSession(), 10000);
        // Nothing went by itself, and 登录 with the box empty sends nothing.
        QVERIFY(logins().isEmpty());
        click(dlg, "m_pushButtonLogin");
        QCOMPARE(errorLabel(dlg)->text(), QStringLiteral("请输入您的密码后再登录"));
        passwordBox->setFocus(Qt::OtherFocusReason);
        type(password);
        QCOMPARE(passwordBox->text(), password);
        click(dlg, "m_pushButtonLogin");
    }
    QTRY_VERIFY_WITH_TIMEOUT(!logins().isEmpty(), 10000);
    if (captcha) {
        QTRY_COMPARE_WITH_TIMEOUT(pages->currentWidget()->objectName(), QStringLiteral("m_pageCaptcha"), 10000);
        dlg.findChild<QLineEdit *>(QStringLiteral("m_lineEditCaptcha"))->setText(QStringLiteral("4321"));
        click(dlg, "m_pushButtonDetermine");
        QTRY_COMPARE_WITH_TIMEOUT(logins().size(), 2, 10000);
    }
    if (online) {
        QTRY_COMPARE_WITH_TIMEOUT(dlg.loginState(), int(LOGIN_STATE_ONLINE), 10000);
        if (!captcha) {
            // The store's answer only now, as the window takes it: op's saved login, op's name in
            // the box (put there by the program: the window is hidden).
            if (late) {
                DataBase lateStore(rig.env.root() + QStringLiteral("/late.db"));
                QVERIFY(lateStore.saveUserInfo(Login_c{QStringLiteral("op"), savedDigest, false, true}));
                nameBox->setText(QStringLiteral("op"));
                emit root.signalStoreReady(&lateStore, nullptr);
                QVERIFY(dlg.session()->isPasswordSaved());
            }
            // The relink after a lost link sends the login that held.
            for (FarmSession *s : rig.farm.business().sessions())
                s->close();
            QTRY_COMPARE_WITH_TIMEOUT(logins().size(), 2, 20000);
            if (!late)
                QTRY_COMPARE_WITH_TIMEOUT(dlg.loginState(), int(LOGIN_STATE_ONLINE), 20000);
        }
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(errorLabel(dlg)->isVisible() && dlg.loginState() == LOGIN_STATE_CONNECTED, 10000);
        QVERIFY(!dlg.mainWindow());
    }
    const QString typedDigest = md5(password);
    const QList<QPair<QString, QString>> sent = logins();
    for (int i = 0; i < sent.size(); ++i) {
        QCOMPARE(sent.at(i).first, name);
        QCOMPARE(sent.at(i).second == savedDigest, digest);
        if (!digest && !(late && i > 0))
            QCOMPARE(sent.at(i).second, typedDigest);
    }
    QCOMPARE(autoBox->isChecked(), ticked);
    dlg.slotShutdown();
}

// After a user switch the box still holds the password the user typed (the session its hash, for
// the name that logged in): a name edited then takes that typed password, never an empty one.
void tst_LoginDlg::aTypedPasswordStaysWhenTheNameIsEdited()
{
    Rig rig;
    LoginDlg dlg;
    if (!logInAsDemo(dlg))
        return;
    dlg.slotChangeUser();
    QTRY_COMPARE_WITH_TIMEOUT(dlg.loginState(), int(LOGIN_STATE_CONNECTED), 10000);
    auto *name = dlg.findChild<QLineEdit *>(QStringLiteral("m_lineEditUserName"));
    auto *password = dlg.findChild<QLineEdit *>(QStringLiteral("m_lineEditPassWord"));
    QCOMPARE(password->text(), QStringLiteral("demo123"));
    name->setFocus(Qt::OtherFocusReason);
    name->selectAll();
    for (char c : {'o', 'p'})
        QTest::keyClick(name, c);
    QCOMPARE(name->text(), QStringLiteral("op"));
    QCOMPARE(password->text(), QStringLiteral("demo123"));
    rig.farm.business().clearFrames();
    click(dlg, "m_pushButtonLogin");
    QTRY_COMPARE_WITH_TIMEOUT(errorLabel(dlg)->text(), QStringLiteral("用户名密码不正确"), 10000);
    const QList<ReceivedFrame> logins = rig.farm.business().framesFor(255, 1);
    QCOMPARE(logins.size(), 1);
    QCOMPARE(logins.first().json().value(QStringLiteral("userName")).toString(), QStringLiteral("op"));
    QCOMPARE(logins.first().json().value(QStringLiteral("password")).toString(), md5(QStringLiteral("demo123")));
    dlg.slotShutdown();
}

void tst_LoginDlg::businessLinkLossAndReturn()
{
    // The offline state lasts until the first retry: long enough here to be seen on a loaded machine.
    LoginDlg::setBusinessRetryDelays(1000, 2000, 4000);
    const auto restore = qScopeGuard([] { LoginDlg::setBusinessRetryDelays(100, 200, 400); });
    Rig rig;
    LoginDlg dlg;
    if (!logInAsDemo(dlg))
        return;
    QTRY_VERIFY_WITH_TIMEOUT(!LoginTable::instance()->getFarmIds().isEmpty(), 20000);
    // The first login handed the window everything before its start: the login's account, its
    // token, the workers (the window is wired and started its timers and plug-in port).
    QPointer<MainWindow> first = dlg.mainWindow();
    QCOMPARE(first->userName(), dlg.recvLogin().nickname);
    QCOMPARE(first->partnerToken(), dlg.session()->partnerToken());
    QCOMPARE(first->userType(), dlg.recvLogin().user_type);
    QVERIFY(first->accountTimer().isActive() && first->transListTimer().isActive());
    QVERIFY(first->tcpServer());
    QCOMPARE(dlg.loginProcess()->wiringFailures(), 0);
    QSignalSpy init(first.data(), &MainWindow::signalSendInitFinished);
    const int windowWires = receiverCount(first.data(), SIGNAL(signalSendGetAnnouncements(int,int)));
    for (FarmSession *s : rig.farm.business().sessions())
        s->close();
    QTRY_COMPARE_WITH_TIMEOUT(dlg.loginState(), int(LOGIN_STATE_OFFLINE), 20000);
    QVERIFY(!dlg.mainWindow()->isOnline());
    QCOMPARE(dlg.lastTrayMessage(), QStringLiteral("网络失去连接，目前处于离线状态"));
    QTRY_VERIFY_WITH_TIMEOUT(LoginTable::instance()->getFarmIds().isEmpty(), 20000);   // farms dropped
    // The link returns after the back-off and the login is sent again.
    QTRY_COMPARE_WITH_TIMEOUT(dlg.loginState(), int(LOGIN_STATE_ONLINE), 10000);
    QVERIFY(dlg.mainWindow()->isOnline());
    QCOMPARE(rig.farm.business().framesFor(255, 1).size(), 2);
    QTRY_VERIFY_WITH_TIMEOUT(!LoginTable::instance()->getFarmIds().isEmpty(), 20000);   // farms reopened
    // The later login keeps the window: state and token only, no second start, no new wires.
    QCOMPARE(dlg.mainWindow(), first.data());
    QCOMPARE(first->partnerToken(), dlg.session()->partnerToken());
    QCOMPARE(init.count(), 0);
    QCOMPARE(receiverCount(first.data(), SIGNAL(signalSendGetAnnouncements(int,int))), windowWires);
    QCOMPARE(dlg.loginProcess()->wiringFailures(), 0);
    dlg.slotShutdown();
}

// Every link of a farm is logged in (three uploads, the download, the web disk).
static bool farmLoggedIn(int farmId)
{
    LoginTable *table = LoginTable::instance();
    const QList<int> uploads = table->getUploadLinkIndexes(farmId);
    if (uploads.size() != 3)
        return false;
    for (int index : uploads) {
        if (!table->isLoggedIn_FileUpload(farmId, index))
            return false;
    }
    return table->isLoggedIn_FileDownload(farmId) && table->isLoggedIn_WebDisk(farmId);
}

// As the farm does it: a push moves farm 1's file servers to new ports and adds farm 2 there; the
// business link drops; the re-login's reply names both at the new ports. Every link logs in at the
// new ports at its first attempt, none dials the old ones.
void tst_LoginDlg::linksFollowMovedPortsAfterRelogin()
{
    LoginDlg::setWorkerKinds(CreateNewThread::kAllKinds);
    const auto restore = qScopeGuard([] { LoginDlg::setWorkerKinds(1); });
    Rig rig;
    FarmServer upload(FarmRole::Upload, nullptr, rig.farm.worldPtr());
    FarmServer download(FarmRole::Download, nullptr, rig.farm.worldPtr());
    FarmServer disk(FarmRole::WebDisk, nullptr, rig.farm.worldPtr());
    FarmServer *const moved[] = {&upload, &download, &disk};
    for (FarmServer *s : moved) {
        installLoginHandlers(*s);
        QVERIFY(s->listen(0));
    }
    LoginDlg dlg;
    if (!logInAsDemo(dlg))
        return;
    QTRY_VERIFY_WITH_TIMEOUT(farmLoggedIn(1), 10000);

    const QJsonObject farm1{{QStringLiteral("farmID"), 1}, {QStringLiteral("IP_U"), QStringLiteral("127.0.0.1")},
                            {QStringLiteral("IP_D"), QStringLiteral("127.0.0.1")}, {QStringLiteral("IP_W"), QStringLiteral("127.0.0.1")},
                            {QStringLiteral("PORT_U"), upload.serverPort()}, {QStringLiteral("PORT_D"), download.serverPort()},
                            {QStringLiteral("PORT_W"), disk.serverPort()}, {QStringLiteral("isUsable"), 1},
                            {QStringLiteral("isOfflineAble"), 1}};
    QJsonObject farm2 = farm1;
    farm2.insert(QStringLiteral("farmID"), 2);
    farm2.insert(QStringLiteral("isOfflineAble"), 0);
    // One new connection per link for the moved farm, and the added farm's five.
    QSignalSpy uploadOpened(&upload, &FarmServer::sessionOpened), downloadOpened(&download, &FarmServer::sessionOpened),
        diskOpened(&disk, &FarmServer::sessionOpened);
    farmlogin::pushFarm(rig.farm.business(), 2012, farm1);
    farmlogin::pushFarm(rig.farm.business(), 2010, farm2);
    QTRY_VERIFY_WITH_TIMEOUT(farmLoggedIn(1) && farmLoggedIn(2) && upload.sessions().size() == 6, 10000);
    QTest::qWait(100);   // room for a connection too many to show
    QCOMPARE(uploadOpened.count(), 6);
    QCOMPARE(downloadOpened.count(), 2);
    QCOMPARE(diskOpened.count(), 2);

    // The farm names both at the new ports now; the old file servers stay up, and must see no one.
    rig.farm.world().data.insert(QStringLiteral("login.farms"), QVariantList{farm1.toVariantMap(), farm2.toVariantMap()});
    QSignalSpy oldOpened(&rig.farm.upload(), &FarmServer::sessionOpened), oldDownload(&rig.farm.download(), &FarmServer::sessionOpened),
        oldDisk(&rig.farm.webDisk(), &FarmServer::sessionOpened);
    const int loginsBefore = upload.framesFor(10, 1001).size() + download.framesFor(10, 1001).size() + disk.framesFor(10, 1001).size();
    // From here a link that needed a second try would wait ten minutes for it: logged in within
    // the wait below, none did, however slow the machine.
    LoginProcess *process = dlg.loginProcess();
    QVERIFY(process);
    QVERIFY(QMetaObject::invokeMethod(process, [process] { process->setRetryDelays(600000, 600000, 600000); },
                                      Qt::BlockingQueuedConnection));
    for (FarmSession *s : rig.farm.business().sessions())
        s->close();
    QTRY_COMPARE_WITH_TIMEOUT(dlg.loginState(), int(LOGIN_STATE_OFFLINE), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(dlg.loginState(), int(LOGIN_STATE_ONLINE), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(farmLoggedIn(1) && farmLoggedIn(2), 60000);
    const int loginsAfter = upload.framesFor(10, 1001).size() + download.framesFor(10, 1001).size() + disk.framesFor(10, 1001).size();
    QCOMPARE(loginsAfter - loginsBefore, 10);
    QCOMPARE(oldOpened.count() + oldDownload.count() + oldDisk.count(), 0);
    dlg.slotShutdown();
}

void tst_LoginDlg::userSwitchAndSessionEnd()
{
    Rig rig;
    LoginDlg dlg;
    if (!logInAsDemo(dlg))
        return;
    QPointer<MainWindow> first = dlg.mainWindow();
    dlg.slotChangeUser();
    QVERIFY(!dlg.mainWindow());
    QCOMPARE(dlg.currentWindow(), static_cast<QWidget *>(&dlg));
    QVERIFY(dlg.isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!first, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(dlg.loginState(), int(LOGIN_STATE_CONNECTED), 10000);
    // Another login, then the server ends the session because of a login elsewhere.
    typeLogin(dlg, QStringLiteral("demo"), QStringLiteral("demo123"));
    click(dlg, "m_pushButtonLogin");
    QTRY_COMPARE_WITH_TIMEOUT(dlg.loginState(), int(LOGIN_STATE_ONLINE), 10000);
    QVERIFY(dlg.mainWindow() != first.data() || !first);
    farmlogin::pushSessionEnd(rig.farm.business(), 302);
    QTRY_VERIFY_WITH_TIMEOUT(!dlg.mainWindow(), 20000);
    auto *notice = dlg.findChild<FormLoginByOtherMsg *>();
    QTRY_VERIFY_WITH_TIMEOUT(notice->isVisible(), 20000);
    QVERIFY(notice->linkLine().contains(QStringLiteral("findPassword.htm")));
    QTRY_COMPARE_WITH_TIMEOUT(dlg.loginState(), int(LOGIN_STATE_CONNECTED), 10000);
    dlg.slotShutdown();
}

void tst_LoginDlg::cleanQuit()
{
    Rig rig;
    QList<QPointer<QThread>> threads;
    {
        LoginDlg dlg;
        if (!logInAsDemo(dlg))
            return;
        QTRY_VERIFY_WITH_TIMEOUT(dlg.loginProcess() && dlg.loginProcess()->linkThreadCount() == 5, 20000);
        for (QThread *t : dlg.findChildren<QThread *>())
            threads << t;
        threads << dlg.loginProcess()->thread();
        if (!qEnvironmentVariableIsEmpty("LOGIN_SCREENSHOT")) {
            dlg.slotChangeUser();
            QTRY_COMPARE_WITH_TIMEOUT(dlg.loginState(), int(LOGIN_STATE_CONNECTED), 10000);
            typeLogin(dlg, QStringLiteral("demo"), QString());
            QTest::qWait(300);
            dlg.grab().save(qEnvironmentVariable("LOGIN_SCREENSHOT"));
        }
        dlg.slotShutdown();
        QVERIFY(dlg.isQuitting());
        for (const QPointer<QThread> &t : threads)
            QVERIFY(!t || !t->isRunning());
    }
    QTRY_COMPARE_WITH_TIMEOUT(rig.farm.business().sessions().size(), 0, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(rig.farm.upload().sessions().size(), 0, 20000);
}

void tst_LoginDlg::closeWithoutATrayQuits_data()
{
    QTest::addColumn<bool>("tray");
    QTest::addColumn<bool>("iconShown");
    QTest::addColumn<bool>("quits");
    QTest::newRow("a tray: hidden into it") << true << true << false;
    QTest::newRow("no tray: the client ends") << false << true << true;
    QTest::newRow("a tray without the icon: the client ends") << true << false << true;
}

// 退出 is only in the tray's menu: the login window's close is the way out where no tray shows it.
void tst_LoginDlg::closeWithoutATrayQuits()
{
    QFETCH(bool, tray);
    QFETCH(bool, iconShown);
    QFETCH(bool, quits);
    platform::setSystemTrayProbe([tray] { return tray; });
    const auto restore = qScopeGuard([] { platform::setSystemTrayProbe({}); });
    Rig rig;
    LoginDlg dlg;
    QTRY_COMPARE_WITH_TIMEOUT(dlg.loginState(), int(LOGIN_STATE_CONNECTED), 10000);
    QCOMPARE(rig.farm.business().sessions().size(), 1);
    dlg.findChild<QSystemTrayIcon *>()->setVisible(iconShown);
    click(dlg, "closeBtn");
    QCOMPARE(dlg.isQuitting(), quits);
    QVERIFY(dlg.isHidden());
    QVERIFY(!dlg.isMinimized());
    if (quits) {
        // The quit path: the business link closes and is not made again.
        QTRY_COMPARE_WITH_TIMEOUT(rig.farm.business().sessions().size(), 0, 20000);
        QVERIFY(!dlg.findChild<QSystemTrayIcon *>()->isVisible());
        return;
    }
    QCOMPARE(dlg.loginState(), int(LOGIN_STATE_CONNECTED));
    QCOMPARE(rig.farm.business().sessions().size(), 1);
    dlg.slotShutdown();
}

void tst_LoginDlg::acceleratorProfileRewrite()
{
    TempEnv env;
    const QString folder = env.root() + QStringLiteral("/QzvAccelerator");
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/Profile-Default.xml");
    const QByteArray original = "<profiles><profile name=\"Default\"><map type=\"app\">"
                                "<treat target=\"Foxmail.exe\" priority=\"2\"/></map></profile></profiles>";
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(original);
    file.close();
    QVERIFY(Accelerator::rewriteProfile(path));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().contains("treat target=\"Korvane.exe\""));
    file.close();
    // A write that fails (a full disk: files may grow no further than 16 bytes) leaves the
    // profile whole, not truncated.
    rlimit saved{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 16;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool rewritten = Accelerator::rewriteProfile(path);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    QVERIFY(!rewritten);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().contains("treat target=\"Korvane.exe\" priority=\"2\""));
}

// The login hands over to the accelerator: the profile is made the client's own and Velocast,
// the real program, starts from the accelerator folder against the fake driver daemon.
void tst_LoginDlg::loginStartsTheAccelerator()
{
    Rig rig;
    const QString bin = qEnvironmentVariable("KORVANE_TEST_BIN");
    const QString run = rig.env.root() + QStringLiteral("/run");
    QVERIFY(QDir().mkpath(run));
    QFile::setPermissions(run, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", run.toLocal8Bit());
    qputenv("VELOCAST_MESSAGE_LOG", (rig.env.root() + QStringLiteral("/boxes.txt")).toLocal8Bit());
    const QString folder = Accelerator::folder();
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QFile::copy(bin + QStringLiteral("/Velocast"), folder + QStringLiteral("/Velocast")));
    QFile profile(folder + QStringLiteral("/Profile-Default.xml"));
    QVERIFY(profile.open(QIODevice::WriteOnly));
    profile.write("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<profiles><profile name=\"Default\"><map type=\"app\">"
                  "<treat target=\"Foxmail.exe\" priority=\"2\"/></map></profile></profiles>\n");
    profile.close();
    const QString drivers = rig.env.dataHome() + QStringLiteral("/halvorn/drives/C/Windows/System32/drivers");
    QVERIFY(QDir().mkpath(drivers));
    QFile driverFile(drivers + QStringLiteral("/brannicDrv.sys"));
    QVERIFY(driverFile.open(QIODevice::WriteOnly));
    driverFile.write(QByteArray::fromHex("BD04EFFE00000100" "02000100" "04000300"));
    driverFile.close();
    const QString recording = rig.env.root() + QStringLiteral("/driver.jsonl");
    QProcess daemon;
    daemon.start(bin + QStringLiteral("/fakedriver"), {QStringLiteral("--record"), recording});
    QVERIFY(daemon.waitForStarted(5000));
    QVERIFY(daemon.waitForReadyRead(5000));

    // Only accelerators started from this test's folder count.
    const auto ours = [folder](const QString &) {
        QList<quint32> ids;
        for (quint32 pid : platform::processIdsByName(QStringLiteral("Velocast"))) {
            const QString exe = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
            if (exe == folder + QStringLiteral("/Velocast"))
                ids << pid;
        }
        return ids;
    };
    Accelerator::setRunningLookup(ours);
    QList<quint32> started;
    {
        LoginDlg dlg;
        QTRY_COMPARE_WITH_TIMEOUT(dlg.loginState(), int(LOGIN_STATE_CONNECTED), 10000);
        QVERIFY(ours(QString()).isEmpty());
        typeLogin(dlg, QStringLiteral("demo"), QStringLiteral("demo123"));
        click(dlg, "m_pushButtonLogin");
        QTRY_COMPARE_WITH_TIMEOUT(dlg.loginState(), int(LOGIN_STATE_ONLINE), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(ours(QString()).size(), 1, 10000);
        started = ours(QString());
        const auto driverCalls = [&recording] {
            QFile f(recording);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        QTRY_VERIFY_WITH_TIMEOUT(driverCalls().contains("\"SetLevels\""), 10000);
        QVERIFY(profile.open(QIODevice::ReadOnly));
        QVERIFY(profile.readAll().contains("treat target=\"Korvane.exe\" priority=\"2\""));
        profile.close();
        dlg.slotShutdown();
    }
    Accelerator::setRunningLookup(nullptr);
    for (quint32 pid : started)
        ::kill(pid_t(pid), SIGTERM);
    QTRY_VERIFY_WITH_TIMEOUT(ours(QString()).isEmpty(), 10000);
    daemon.terminate();
    daemon.waitForFinished(5000);
    qunsetenv("VELOCAST_MESSAGE_LOG");
    if (oldRuntime.isNull())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", oldRuntime);
}

void tst_LoginDlg::guideEndingUnwokenShowsTheClient()
{
    Rig rig;
    // A guide that waits for its input to close, then ends without calling the client.
    QTemporaryDir install;
    QFile guide(install.path() + QStringLiteral("/Tourel"));
    QVERIFY(guide.open(QIODevice::WriteOnly));
    guide.write("#!/bin/sh\nread line\n");
    guide.close();
    guide.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    platform::regWriteString(platform::RegHive::CurrentUser, CommonFunc::settingsKey(), QStringLiteral("InstallDir"),
                             install.path());
    LoginDlg dlg;
    if (!logInAsDemo(dlg))
        return;
    auto *process = dlg.findChild<QProcess *>(QStringLiteral("guideProcess"));
    QVERIFY(process);
    QTRY_COMPARE_WITH_TIMEOUT(process->state(), QProcess::Running, 20000);
    QVERIFY(!dlg.mainWindow()->isVisible()); // the guide runs: the client waits hidden
    process->closeWriteChannel();
    QTRY_VERIFY_WITH_TIMEOUT(dlg.mainWindow()->isVisible(), 20000);
    dlg.slotShutdown();
}

// path.ini tells the plug-in where the client is: read back through the one path map the
// plug-in uses, its value must name this very program.
void tst_LoginDlg::pluginLocatorNamesTheProgram()
{
    Rig rig;
    // A file left world-readable by an older run is narrowed too.
    QDir().mkpath(QFileInfo(PluginLocator::file()).absolutePath());
    QFile old(PluginLocator::file());
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.close();
    QVERIFY(old.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther | QFileDevice::ReadGroup));
    LoginDlg dlg;
    QFile file(PluginLocator::file());
    QCOMPARE(file.permissions() & (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::WriteGroup
                                   | QFileDevice::ReadOther | QFileDevice::WriteOther),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    QVERIFY(text.startsWith(QStringLiteral("[Settings]\r\nclientpath=")));
    const QString value = text.section(QStringLiteral("clientpath="), 1).trimmed();
    const QString mapped = QString::fromStdString(platform::windowsToHostPath(value.toStdString()));
    QVERIFY(QFileInfo(mapped).isFile());
    QCOMPARE(QFileInfo(mapped).canonicalFilePath(), QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
    dlg.slotShutdown();
}

void tst_LoginDlg::englishTexts_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("loginText");
    QTest::addColumn<QString>("rememberText");
    QTest::newRow("en-us") << QStringLiteral("en-us") << QStringLiteral("Log in") << QStringLiteral("Remember me");
    QTest::newRow("default") << QString() << QStringLiteral("登 录") << QStringLiteral("记住密码");
}

// Language "en-us" loads the Korvane.qm built next to the program: the login window speaks English.
void tst_LoginDlg::englishTexts()
{
    QFETCH(QString, language);
    QFETCH(QString, loginText);
    QFETCH(QString, rememberText);
    Rig rig;
    platform::regWriteString(platform::RegHive::CurrentUser, CommonFunc::settingsKey(), QStringLiteral("Language"), language);
    platform::regWriteString(platform::RegHive::CurrentUser, CommonFunc::settingsKey(), QStringLiteral("InstallDir"),
                             qEnvironmentVariable("KORVANE_TEST_BIN"));
    QVERIFY(QFileInfo::exists(qEnvironmentVariable("KORVANE_TEST_BIN") + QStringLiteral("/Korvane.qm")));
    QTranslator translator;
    QCOMPARE(StartUp::installTranslator(translator), !language.isEmpty());
    const auto removeTranslator = qScopeGuard([&translator] { QCoreApplication::removeTranslator(&translator); });
    if (!language.isEmpty()) {
        QCOMPARE(QCoreApplication::translate("TransferStatus", "正在上传"), QStringLiteral("Uploading"));
        QCOMPARE(QCoreApplication::translate("MainWindow", "离线"), QStringLiteral("Offline"));
    }
    LoginDlg dlg;
    QCOMPARE(dlg.findChild<QPushButton *>(QStringLiteral("m_pushButtonLogin"))->text(), loginText);
    QCOMPARE(dlg.findChild<QCheckBox *>(QStringLiteral("m_checkBoxSavePassword"))->text(), rememberText);
    QTRY_COMPARE_WITH_TIMEOUT(dlg.loginState(), int(LOGIN_STATE_CONNECTED), 10000);
    if (!qEnvironmentVariableIsEmpty("LOGIN_SCREENSHOT_EN") && !language.isEmpty()) {
        dlg.show();
        QTest::qWait(300);
        dlg.grab().save(qEnvironmentVariable("LOGIN_SCREENSHOT_EN"));
    }
    dlg.slotShutdown();
}

QTEST_MAIN(tst_LoginDlg)
#include "tst_LoginDlg.moc"
