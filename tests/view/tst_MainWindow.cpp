// The main window: its page map, the wiring of the setters (first and later login), navigation,
// the start of work by user type and edition, the transfer button, the frame's hit-test and a
// failed plug-in listen.

#include "ClientSettings.h"
#include "CommonFunc.h"
#include "CoverStackedWidget.h"
#include "DailyLog.h"
#include "DataBase.h"
#include "Desktop.h"
#include "Dialog.h"
#include "FormFloatMessage.h"
#include "FileDownloadTable.h"
#include "FormJobList_offline.h"
#include "FormNetCheck.h"
#include "FormMsgCenter.h"
#include "FormOperate.h"
#include "FormOrderList_online.h"
#include "FormRerenderManual_Max.h"
#include "FormRerenderManual_Maya.h"
#include "FormProject.h"
#include "FormSkyDrive_online.h"
#include "FormTaskArrangement.h"
#include "LogCapture.h"
#include "MainWindow.h"
#include "MainWindowPartners.h"
#include "ProjectMode.h"
#include "ModalAnswer.h"
#include "QtRegistry.h"
#include "RecvProcess.h"
#include "RecvProcess_FileDownload.h"
#include "RecvProcess_FileUpload.h"
#include "RecvProcess_WebDisk.h"
#include "SendProcess.h"
#include "SendProcess_FileDownload.h"
#include "SendProcess_FileUpload.h"
#include "SendProcess_WebDisk.h"
#include "TablesProcess.h"
#include "TcpClientSocket.h"
#include "TcpServer.h"
#include "Receivers.h"
#include "Screenshots.h"
#include "TempEnv.h"
#include "ScreenWiring.h"
#include "ThreadForCreateCtrl.h"
#include "CtrlMainWindow.h"
#include "CtrlMsgCenter.h"
#include "WidgetAnnouncement.h"
#include "Wiring.h"
#include "ui_MainWindow.h"

#include <QAbstractButton>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QStackedWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QScreen>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QPushButton>
#include <QScopeGuard>
#include <QtTest>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

using Partners = MainWindowPartners;

MainWindow::Periods fastPeriods()
{
    MainWindow::Periods p;
    p.accountMs = 20;
    p.announcementMs = 20;
    p.transListMs = 10;
    return p;
}

// One download of the demo user, queued under root.
FileDownloadMsg_c demoDownload(const QString &root, const QString &name, qint64 id)
{
    FileDownloadMsg_c msg;
    msg.username = QStringLiteral("demo");
    msg.localpath = root + QStringLiteral("/r/") + name;
    msg.filename = name;
    msg.id = id;
    msg.farmId = 1;
    return msg;
}

// The login window's first-login sequence, the plug-in port on any free port.
void firstLogin(MainWindow &w, Partners &p, int userType = 1, bool partner = false,
                ThreadForCreateCtrl *hub = nullptr)
{
    w.setPartnerToken(QStringLiteral("t1"));
    w.setSendProcess(&p.send, &p.sendUp, &p.sendDown, &p.sendDisk);
    w.setRecvProcess(&p.recv, &p.recvUp, &p.recvDown, &p.recvDisk);
    w.setThreadForCreateCtrl(hub);
    w.setTablesProcess(&p.tables);
    w.setUserName(QStringLiteral("demo"));
    w.setPassword(QStringLiteral("digest"));
    w.setPeriods(fastPeriods());
    w.setPluginPort(0);
    w.initView(nullptr, QStringLiteral("10001"), userType, 7, partner);
}

// Rows for a command with the business link up and down.
void linkUpAndDown()
{
    QTest::addColumn<bool>("linkDown");
    QTest::newRow("link up") << false;
    QTest::newRow("link down") << true;
}

} // namespace

class tst_MainWindow : public QObject
{
    Q_OBJECT

private slots:
    // The cases run as on a desktop with a system tray, but for the one without.
    void initTestCase()
    {
        CommonFunc::outputLog_Info(QStringLiteral("tst_MainWindow"));
        platform::setSystemTrayProbe([] { return true; });
    }
    void init();
    void cleanup();
    void cleanupTestCase() { m_pageMapWindow.reset(); }

    void pageMap_data();
    void pageMap();
    void formNamesOnlyAnUnnamedWindow();
    void constructionSelectsStartPages();
    void languageLook_data();
    void languageLook();
    void everyWireHoldsAndNoneIsDoubled();
    void laterLoginChangesOnlyStateAndToken();
    void controllersMeetTheWindowThroughTheirTable();
    void initView_data();
    void initView();
    void operatorAccountKeepsOnlineSlotsInert();
    void jobListDispatchAsksForTheWholeQueue_data();
    void jobListDispatchAsksForTheWholeQueue();
    void manualRerenderWaitsForTheLink_data();
    void manualRerenderWaitsForTheLink();
    void navigationRemembersPages();
    void oneAnnouncementLeader();
    void coverReturnsToThePageUnderIt();
    void transferButtonStates();
    void transferListCheckOnlyWhileShown();
    void announcementsReachEveryStrip();
    void announcementsGoToTheEightPages();
    void accountReplyLogsNoSecret();
    void failedListenStillStartsTheRest();
    void portNoticeCentredOverTheWindow();
    void pluginRefusalsShareOneNotice_data();
    void pluginRefusalsShareOneNotice();
    void idleStormOpensOneNotice();
    void pluginPortFollowsItsSetting();
    void hitTest_data();
    void hitTest();
    void closeHidesQuitAsksNothing();
    void trayBalloonsWithoutTray();
    void messageBoxesAnswerTheirLastButton();
    void burstsLoseNoNotice();
    void questionsStayInFrontOfNotices();
    void desktopWithoutTray_data();
    void desktopWithoutTray();
    void failedOpenShowsTheAddress();
    void openerThatFindsNothingIsTold_data();
    void openerThatFindsNothingIsTold();
    void networkCheckRunsPingInItsWindow();

private:
    // Made only by the tests that hand them to the window.
    Partners *partners()
    {
        if (!m_partners)
            m_partners = new Partners(m_env->root() + QStringLiteral("/qd4_2.db"));
        return m_partners;
    }

    TempEnv *m_env = nullptr;
    Partners *m_partners = nullptr;
    // The page map's rows read one window, made by the first of them and gone before the next
    // test: a window takes seconds to make on a busy machine, and reading its pages changes nothing.
    std::unique_ptr<MainWindow> m_pageMapWindow;
};

void tst_MainWindow::init()
{
    // The page map's window is theirs alone: no other test meets it among the windows.
    if (qstrcmp(QTest::currentTestFunction(), "pageMap") != 0)
        m_pageMapWindow.reset();
    m_env = new TempEnv;
    wiring::clearFailures();
}

void tst_MainWindow::cleanup()
{
    delete m_partners;
    m_partners = nullptr;
    delete m_env;
    m_env = nullptr;
}

void tst_MainWindow::pageMap_data()
{
    QTest::addColumn<QString>("stack");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("objectName");
    const struct
    {
        const char *stack;
        int index;
        const char *cls;
        const char *name;
    } rows[] = {
        {"mainStackedWidget", 0, "QWidget", "coverPage"},
        {"mainStackedWidget", 1, "QWidget", "onlinePage"},
        {"mainStackedWidget", 2, "QWidget", "offlinePage"},
        {"mainStackedWidget", 3, "QWidget", "materialPage"},
        {"mainStackedWidget", 4, "QWidget", "messagePage"},
        {"uploadDownloadStackedWidget", 0, "FormUploading", "uploadingPage"},
        {"uploadDownloadStackedWidget", 1, "FormDownloading", "downloadingPage"},
        {"uploadDownloadStackedWidget", 2, "FormTransferComplete", "transferCompletePage"},
        {"onlineStackedWidget", 0, "QWidget", "onlineTaskPage"},
        {"onlineStackedWidget", 1, "FormSkyDrive_online", "onlineSkyDrivePage"},
        {"onlineStackedWidget", 2, "FormRecycle", "RecyclePage"},
        {"onlineTaskStackedWidget", 0, "FormOrderList_online", "onlineTaskWidget"},
        {"onlineTaskStackedWidget", 1, "FormSubJobList_online", "onlineSubTaskWidget"},
        {"offlineStackedWidget", 0, "QWidget", "offlineProjectPage_Operate"},
        {"offlineStackedWidget", 1, "QWidget", "offlineIntoProjectPage"},
        {"offlineStackedWidget", 2, "QWidget", "offlineProjectPage"},
        {"offlineStackedWidget", 3, "QWidget", "offlineSubJobListPage_NOUSE"},
        {"offlineStackedWidget", 4, "QWidget", "RecyclePage_offline_NOUSE"},
        {"offlineProjectStackedWidget", 0, "QWidget", "offlineProjectDriversPage"},
        {"offlineProjectStackedWidget", 1, "QWidget", "offlineJobListPage"},
        {"offlineProjectStackedWidget", 2, "QWidget", "offlineSkyDrivePage"},
        {"offlineProjectStackedWidget", 3, "QWidget", "offlineSkyDriveResultPage"},
    };
    for (const auto &r : rows)
        QTest::newRow(r.name) << QString::fromLatin1(r.stack) << r.index << QString::fromLatin1(r.cls)
                              << QString::fromLatin1(r.name);
}

void tst_MainWindow::pageMap()
{
    QFETCH(QString, stack);
    QFETCH(int, index);
    QFETCH(QString, className);
    QFETCH(QString, objectName);
    if (!m_pageMapWindow)
        m_pageMapWindow = std::make_unique<MainWindow>();
    const MainWindow &w = *m_pageMapWindow;
    auto *stacked = w.findChild<QStackedWidget *>(stack);
    QVERIFY(stacked);
    QWidget *page = stacked->widget(index);
    QVERIFY(page);
    QCOMPARE(page->objectName(), objectName);
    QCOMPARE(QString::fromLatin1(page->metaObject()->className()), className);
    QCOMPARE(w.findChild<QWidget *>(objectName), page);
}

void tst_MainWindow::formNamesOnlyAnUnnamedWindow()
{
    MainWindow w;
    QCOMPARE(w.objectName(), QStringLiteral("MainWindow"));
    QCOMPARE(w.minimumSize(), QSize(900, 630));
    QMainWindow other;
    other.setObjectName(QStringLiteral("kept"));
    Ui::MainWindow form;
    form.setupUi(&other);
    QCOMPARE(other.objectName(), QStringLiteral("kept"));
}

void tst_MainWindow::constructionSelectsStartPages()
{
    MainWindow w;
    Ui::MainWindow *ui = w.form();
    QCOMPARE(ui->mainStackedWidget->currentWidget(), ui->onlinePage);
    QCOMPARE(ui->uploadDownloadStackedWidget->currentWidget(), ui->uploadingPage);
    QCOMPARE(ui->onlineStackedWidget->currentWidget(), ui->onlineTaskPage);
    QVERIFY(ui->uploadingTabBtn->styleSheet().startsWith(QStringLiteral("background-color:#6f7d95;")));
    QVERIFY(ui->downloadingTabBtn->styleSheet().startsWith(QStringLiteral("background-color:#ffffff;")));
    QVERIFY(ui->onlineTopWidget->isHidden());
    QVERIFY(ui->onlineTabBtn->isHidden());
    QVERIFY(ui->offlineTabBtn->isHidden());
    QCOMPARE(ui->mainButtonWidget->width(), 0);
    QVERIFY(w.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(!(w.windowFlags() & Qt::BypassWindowManagerHint));
    QCOMPARE(w.delOrderRecordDialog()->getTitle(), QStringLiteral("提示"));
    // One message centre page: the one in its dialog, which the controller serves.
    QCOMPARE(w.findChildren<FormMsgCenter *>(), QList<FormMsgCenter *>{w.msgCenterPage()});
    // The search panel is a child of the job list, not a window of its own.
    QCOMPARE(w.searchPanelDialog()->parentWidget(), static_cast<QWidget *>(ui->m_widgetOfflineJobTable));
    QVERIFY(!w.searchPanelDialog()->isWindow());
    // The main menu's entries in order; "帮助" and "网络诊断" open their menus.
    QStringList texts;
    for (QAction *a : w.mainMenu()->actions())
        texts << a->text();
    QCOMPARE(texts, (QStringList{QStringLiteral("设置"), QStringLiteral("消息"), QStringLiteral("帮助"),
                                 QStringLiteral("网络诊断"), QStringLiteral("意见反馈"), QStringLiteral("联系客服"),
                                 QStringLiteral("退出")}));
    QCOMPARE(w.mainMenu()->actions().at(2)->menu()->actions().size(), 5);
    QCOMPARE(w.mainMenu()->actions().at(3)->menu()->actions().size(), 2);
}

void tst_MainWindow::languageLook_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("chinese");
    QTest::newRow("missing") << QString() << true;
    QTest::newRow("zh") << QStringLiteral("zh-cn") << true;
    QTest::newRow("EN-US") << QStringLiteral("EN-US") << true;
    QTest::newRow("en-us") << QStringLiteral("en-us") << false;
}

void tst_MainWindow::languageLook()
{
    QFETCH(QString, language);
    QFETCH(bool, chinese);
    if (!language.isNull())
        platform::regWriteString(platform::RegHive::CurrentUser, CommonFunc::settingsKey(), QStringLiteral("Language"),
                                 language);
    MainWindow w;
    Ui::MainWindow *ui = w.form();
    QCOMPARE(ui->chargeBtn->styleSheet().contains(QStringLiteral("客户端新版界面-0-充值.png")), chinese);
    QCOMPARE(ui->chargeBtn->maximumWidth() == 42, chinese);
    QCOMPARE(ui->discoverBtn->styleSheet().contains(QStringLiteral("英文版")), !chinese);
}

void tst_MainWindow::everyWireHoldsAndNoneIsDoubled()
{
    const int heldBefore = wiring::heldCount();
    MainWindow w;
    firstLogin(w, *partners());
    QCOMPARE(wiring::failures(), QStringList());
    QVERIFY(wiring::heldCount() - heldBefore > 150);
    // Every on_<button>_clicked slot of the window is joined to its button, once (by pointer: the
    // form joins nothing by name).
    // The same for the slots of every page the window holds.
    int buttons = 0;
    QStringList notOnce;   // class::button and its number of joins
    QList<QObject *> owners = w.findChildren<QObject *>();
    owners.prepend(&w);
    for (QObject *owner : qAsConst(owners)) {
        const QMetaObject *meta = owner->metaObject();
        for (int i = QObject::staticMetaObject.methodCount(); i < meta->methodCount(); ++i) {
            const QString name = QString::fromLatin1(meta->method(i).methodSignature());
            if (!name.startsWith(QLatin1String("on_")) || !name.endsWith(QLatin1String("_clicked()")))
                continue;
            const QString object = name.mid(3, name.size() - 3 - int(qstrlen("_clicked()")));
            auto *button = owner->findChild<QAbstractButton *>(object);
            if (!button)
                continue;
            const int joins = receiverCount(button, SIGNAL(clicked(bool)));
            if (joins != 1)
                notOnce << QStringLiteral("%1::%2 %3").arg(QString::fromLatin1(meta->className()), object).arg(joins);
            if (owner == &w)
                ++buttons;
        }
    }
    QCOMPARE(notOnce, QStringList());
    QCOMPARE(buttons, 18);
    // Setters called again (as a second login that wired again would) add nothing.
    const QList<const char *> probes = {SIGNAL(signalSendInitFinished()), SIGNAL(signalSendGetAnnouncements(int,int)),
                                        SIGNAL(signalUploadFileAndOrder(QByteArray)), SIGNAL(signalShowTransBtn(int))};
    QList<int> before;
    for (const char *s : probes)
        before << receiverCount(&w, s);
    w.setSendProcess(&partners()->send, &partners()->sendUp, &partners()->sendDown, &partners()->sendDisk);
    w.setRecvProcess(&partners()->recv, &partners()->recvUp, &partners()->recvDown, &partners()->recvDisk);
    w.setTablesProcess(&partners()->tables);
    for (int i = 0; i < probes.size(); ++i)
        QCOMPARE(receiverCount(&w, probes.at(i)), before.at(i));
    QCOMPARE(before.at(0), 1);
    QCOMPARE(before.at(3), 8);
    QCOMPARE(receiverCount(&partners()->recv, SIGNAL(signalRecvAnnouncementData(QByteArray))), 1);
    QCOMPARE(wiring::failures(), QStringList());
}

void tst_MainWindow::laterLoginChangesOnlyStateAndToken()
{
    MainWindow w;
    firstLogin(w, *partners());
    w.setOfflineState();
    w.setOfflineState();
    QCOMPARE(w.offlineFlag(), 1);
    QSignalSpy init(&w, &MainWindow::signalSendInitFinished);
    const int held = wiring::heldCount();
    w.setOnlineState();
    w.setPartnerToken(QStringLiteral("t2"));
    w.afterLoginHook();
    QCOMPARE(w.offlineFlag(), 0);
    QCOMPARE(w.partnerToken(), QStringLiteral("t2"));
    QCOMPARE(init.count(), 0);
    QCOMPARE(wiring::heldCount(), held);
}

// The window and its pages reach the controllers through the factory's table: every row holds,
// each once, and neither handing over again nor a later login adds a connection.
void tst_MainWindow::controllersMeetTheWindowThroughTheirTable()
{
    Partners &p = *partners();
    ThreadForCreateCtrl hub;
    hub.setTable(&p.tables);
    hub.setSendProcess(&p.send);
    hub.setSendProcess_FileUpload(&p.sendUp);
    hub.setSendProcess_FileDownload(&p.sendDown);
    hub.setSendProcess_WebDisk(&p.sendDisk);
    hub.setRecvProcess(&p.recv);
    hub.setRecvProcess_FileUpload(&p.recvUp);
    hub.setRecvProcess_FileDownload(&p.recvDown);
    hub.setRecvProcess_WebDisk(&p.recvDisk);
    QSignalSpy ready(&hub, &ThreadForCreateCtrl::signalCtrlCreatorIsReady);
    hub.start();
    QTRY_VERIFY_WITH_TIMEOUT(ready.count() > 0, 20000);  // may come before a wait() would start
    // One report per controller, in the order they are made: the last one made ends the set.
    QTRY_VERIFY_WITH_TIMEOUT(hub.participant(ctrlwiring::Role(ctrlwiring::kFirstController + ctrlwiring::kControllerCount - 1)),
                             20000);
    {
        MainWindow w;
        firstLogin(w, p, 1, false, &hub);
        QCOMPARE(wiring::failures(), QStringList());
        int listed = 0;
        for (const auto *table : {&ctrlwiring::functions(), &screenwiring::functions()}) {
            for (const ctrlwiring::Function_c &f : *table) {
                QVERIFY2(hub.madeBy(QLatin1String(f.name)) == f.rowCount, f.name);
                listed += f.rowCount;
            }
        }
        QCOMPARE(hub.madeTotal(), listed);
        QCOMPARE(hub.participant(ctrlwiring::Role::FormSubJobList_online),
                 static_cast<QObject *>(w.form()->onlineTaskWidget->getSubJobListForm()));
        // Handed over again, and a later login: nothing doubles.
        w.setThreadForCreateCtrl(&hub);
        w.setOfflineState();
        w.setOnlineState();
        w.setPartnerToken(QStringLiteral("t2"));
        w.afterLoginHook();
        QCOMPARE(hub.madeTotal(), listed);
        QCOMPARE(receiverCount(&w, SIGNAL(signalSendQueryAccount())), 1);
        QCOMPARE(receiverCount(&w, SIGNAL(signalMsgCenterPolling(bool))), 1);
        QCOMPARE(receiverCount(hub.ctrlMainWindow(), SIGNAL(signalDialogShowMessage1(QString,QString,QString,int))), 1);
        QCOMPARE(receiverCount(w.msgCenterPage(), SIGNAL(signalRefreshMsg(int))), 1);
        // A controller's signal reaches its page once.
        QSignalSpy refresh(w.form()->onlineTaskWidget, &FormOrderList_online::signalRefreshOrderList);
        QMetaObject::invokeMethod(hub.ctrlMainWindow(), "signalNeedUpdateData_OrderOnline", Qt::QueuedConnection);
        QTRY_COMPARE_WITH_TIMEOUT(refresh.count(), 1, 20000);
        QTest::qWait(20);
        QCOMPARE(refresh.count(), 1);
        QCOMPARE(wiring::failures(), QStringList());
    }
    // The window went with its pages: the factory holds none of them.
    QVERIFY(!hub.participant(ctrlwiring::Role::MainWindow));
    QVERIFY(!hub.participant(ctrlwiring::Role::FormOrderList_online));
    hub.stop();
}

void tst_MainWindow::initView_data()
{
    QTest::addColumn<int>("userType");
    QTest::addColumn<bool>("partner");
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("arrangement");
    QTest::addColumn<QString>("baseSuffix");
    QTest::newRow("type 1") << 1 << false << QString() << true << "/client/";
    QTest::newRow("type 2") << 2 << false << QString() << true << "/client/";
    QTest::newRow("type 3") << 3 << false << QString() << false << "/client/";
    QTest::newRow("type 5") << 5 << false << QString() << true << "/client/";
    QTest::newRow("partner") << 1 << true << QString() << true << "/";
    QTest::newRow("en-us") << 1 << false << QStringLiteral("en-us") << true << "/client/";
    QTest::newRow("partner en-us") << 1 << true << QStringLiteral("en-us") << true << "/";
}

void tst_MainWindow::initView()
{
    QFETCH(int, userType);
    QFETCH(bool, partner);
    QFETCH(QString, language);
    QFETCH(bool, arrangement);
    QFETCH(QString, baseSuffix);
    const QString key = CommonFunc::settingsKey();
    platform::regWriteString(platform::RegHive::CurrentUser, key, QStringLiteral("WebHost"), QStringLiteral("127.0.0.1:1"));
    platform::regWriteString(platform::RegHive::CurrentUser, key, QStringLiteral("WebHostEn"), QStringLiteral("127.0.0.1:2"));
    if (!language.isEmpty())
        platform::regWriteString(platform::RegHive::CurrentUser, key, QStringLiteral("Language"), language);
    MainWindow w;
    QSignalSpy account(&w, &MainWindow::signalSendQueryAccount);
    QSignalSpy announcements(&w, &MainWindow::signalSendGetAnnouncements);
    QSignalSpy orders(&w, &MainWindow::signalNeedUpdateData_OrderOnline);
    QSignalSpy operate(&w, &MainWindow::signalNeedUpdateData_Project_Operate);
    QSignalSpy finished(&w, &MainWindow::signalSendInitFinished);
    QSignalSpy arrange(&w, &MainWindow::signalSendTaskArrangeEnabled);
    firstLogin(w, *partners(), userType, partner);
    Ui::MainWindow *ui = w.form();
    QCOMPARE(w.userType(), userType);
    QCOMPARE(ui->userLabel->text(), QStringLiteral("demo"));
    QCOMPARE(account.count(), partner ? 0 : 1);
    QCOMPARE(announcements.count(), 1);
    QCOMPARE(announcements.first(), (QList<QVariant>{1, 10}));
    QCOMPARE(orders.count(), 1);
    QCOMPARE(operate.count(), userType == 5 ? 1 : 0);   // one first page, not two
    QCOMPARE(finished.count(), 1);
    QCOMPARE(arrange.count(), 1);
    QCOMPARE(arrange.first().first().toBool(), arrangement);
    QCOMPARE(ui->onlineTaskWidget->button("m_pushButtonOrderDispatch")->isEnabled(), arrangement);
    QCOMPARE(ui->m_widgetOfflineJobTable->button("m_pushButtonOrderDispatch")->isEnabled(), arrangement);
    const bool english = language == QLatin1String("en-us") && !partner;
    QCOMPARE(w.webBaseUrl(), QStringLiteral("http://127.0.0.1:%1").arg(english ? 2 : 1) + baseSuffix);
    QVERIFY(ui->m_label_SkyDriveSpace->isHidden());
    QVERIFY(ui->m_progressBarOnlineSkyDriveCapacity->isHidden());
    QCOMPARE(ui->logoWidget->styleSheet().contains(QStringLiteral("ok_03")), !partner);
    if (partner)
        QCOMPARE(w.windowTitle(), QString());
    if (userType == 5) {
        QCOMPARE(ui->offlineTabBtn->text(), QStringLiteral("运营专线"));
        QCOMPARE(ui->mainStackedWidget->currentWidget(), ui->offlinePage);
        QCOMPARE(ui->offlineStackedWidget->currentWidget(), ui->offlineProjectPage_Operate);
        QCOMPARE(w.currentOfflinePage(), static_cast<QWidget *>(ui->offlineProjectPage_Operate));
    } else {
        QCOMPARE(ui->mainStackedWidget->currentWidget(), ui->onlinePage);
        QCOMPARE(ui->onlineTaskStackedWidget->currentWidget(), ui->onlineTaskWidget);
    }
    QVERIFY(w.tcpServer() && w.tcpServer()->isListening());
    QCOMPARE(w.tcpServer()->serverAddress(), QHostAddress(QHostAddress::LocalHost));
    QVERIFY(w.accountTimer().isActive());
    QVERIFY(w.announcementTimer().isActive());
    QVERIFY(w.transListTimer().isActive());
}

void tst_MainWindow::operatorAccountKeepsOnlineSlotsInert()
{
    MainWindow w;
    firstLogin(w, *partners(), 5);
    Ui::MainWindow *ui = w.form();
    QSignalSpy orders(&w, &MainWindow::signalNeedUpdateData_OrderOnline);
    w.on_onlineTabBtn_clicked();
    w.on_onlineTaskBtn_clicked();
    w.slotBackToOrderListFromSkyDrive();
    QCOMPARE(orders.count(), 0);
    QCOMPARE(ui->mainStackedWidget->currentWidget(), ui->offlinePage);
    // The operator's project list is the announcement page of the offline mode.
    QVERIFY(w.announcementPages().contains(ui->m_widgetProjectOperate));
    QVERIFY(!w.announcementPages().contains(ui->m_widgetProjectTable));
}

// The job list's dispatch button asks for the project's whole render queue (rendering jobs, page 1
// of 60000 rows) and shows the queue; while the business link is down nothing leaves or shows.
void tst_MainWindow::jobListDispatchAsksForTheWholeQueue_data()
{
    linkUpAndDown();
}

void tst_MainWindow::jobListDispatchAsksForTheWholeQueue()
{
    QFETCH(bool, linkDown);
    MainWindow w;
    firstLogin(w, *partners(), 5);
    if (linkDown)
        w.setOfflineState();
    FormJobList_offline *jobs = w.form()->m_widgetOfflineJobTable;
    jobs->setProject(QStringLiteral("XM20240301"), QStringLiteral("demo project"));
    QSignalSpy queue(&w, &MainWindow::signalSendRendingOrderRequest);
    QPushButton *dispatch = jobs->button("m_pushButtonOrderDispatch");
    QVERIFY(dispatch->isEnabled());
    dispatch->click();
    auto *arrangement = w.findChild<FormTaskArrangement *>();
    QVERIFY(arrangement);
    if (linkDown) {
        QCOMPARE(queue.count(), 0);
        QVERIFY(!shellOf(arrangement)->isVisible());
        return;
    }
    QCOMPARE(queue.count(), 1);
    QCOMPARE(queue.first(), (QList<QVariant>{QStringLiteral("XM20240301"), 1, 1, 60000}));
    QVERIFY(shellOf(arrangement)->isVisible());
    shellOf(arrangement)->hide();
}

// The manual re-render requests (247/828, 247/830) go out and the page hides while the business link
// is up; while it is down the link would drop them unsent, so nothing goes, the page stays open with
// its frames and the user is told. The window is not shown, so a page is asked whether it is hidden.
void tst_MainWindow::manualRerenderWaitsForTheLink_data()
{
    linkUpAndDown();
}

void tst_MainWindow::manualRerenderWaitsForTheLink()
{
    QFETCH(bool, linkDown);
    MainWindow w;
    firstLogin(w, *partners(), 5);
    if (linkDown)
        w.setOfflineState();
    auto *max = w.findChild<FormRerenderManual_Max *>();
    auto *maya = w.findChild<FormRerenderManual_Maya *>();
    QVERIFY(max && maya);
    QSignalSpy maxSent(w.projectMode(), &ProjectMode::signalSendRerenderManual_offline_max);
    QSignalSpy mayaSent(w.projectMode(), &ProjectMode::signalSendRerenderManual_offline_maya);
    shellOf(max)->show();
    emit max->signalRerenderManual(0, QStringLiteral("XM1"), QStringLiteral("XD1"), QStringLiteral("1-3"), QStringLiteral("cam"));
    if (linkDown) {
        QCOMPARE(maxSent.count(), 0);
        QVERIFY(!shellOf(max)->isHidden());
        QStringList notices;
        for (Dialog *box : w.findChildren<Dialog *>(QStringLiteral("noticeDialog")))
            notices << box->findChild<QTextBrowser *>(QStringLiteral("textBrowser"))->toPlainText();
        QCOMPARE(notices, QStringList{QStringLiteral("网络发生故障，现在处于离线状态，补帧请求没有发出，连接恢复后请再提交！")});
        shellOf(max)->hide();
    } else {
        QCOMPARE(maxSent.count(), 1);
        QCOMPARE(maxSent.first(), (QList<QVariant>{0, QStringLiteral("XM1"), QStringLiteral("XD1"), QStringLiteral("1-3"),
                                                   QStringLiteral("cam")}));
        QVERIFY(shellOf(max)->isHidden());
    }
    shellOf(maya)->show();
    emit maya->signalRerenderManual(1, QStringLiteral("XM2"), QStringLiteral("XD2"), QStringLiteral("5"), QStringLiteral("c"),
                                    QStringLiteral("layer1"));
    if (linkDown) {
        QCOMPARE(mayaSent.count(), 0);
        QVERIFY(!shellOf(maya)->isHidden());
        shellOf(maya)->hide();
    } else {
        QCOMPARE(mayaSent.count(), 1);
        QCOMPARE(mayaSent.first().at(5).toString(), QStringLiteral("layer1"));
        QVERIFY(shellOf(maya)->isHidden());
    }
}

void tst_MainWindow::navigationRemembersPages()
{
    MainWindow w;
    firstLogin(w, *partners());
    Ui::MainWindow *ui = w.form();
    QSignalSpy moveTo(&w, &MainWindow::signalMoveToSkyDriveByOrder);
    QSignalSpy update(&w, &MainWindow::signalUpdateSkyDrive_online);
    w.slotMoveToSkyDriveByOrder(QStringLiteral("A-1"), 3);
    QCOMPARE(moveTo.count(), 1);
    QCOMPARE(moveTo.first(), (QList<QVariant>{QStringLiteral("A-1"), 3}));
    QCOMPARE(ui->onlineStackedWidget->currentWidget(), ui->onlineSkyDrivePage);
    QCOMPARE(w.currentOnlinePage(), static_cast<QWidget *>(ui->onlineSkyDrivePage));
    QVERIFY(ui->onlineSkyDriveBtn->styleSheet().contains(QStringLiteral("45, 83, 125")));
    // The way back shows and refreshes the order list.
    QSignalSpy orders(&w, &MainWindow::signalNeedUpdateData_OrderOnline);
    w.slotBackToOrderListFromSkyDrive();
    QCOMPARE(orders.count(), 1);
    QCOMPARE(ui->onlineStackedWidget->currentWidget(), ui->onlineTaskPage);
    // Back to the web disk through the mode: it reloads.
    w.on_onlineSkyDriveBtn_clicked();
    w.on_onlineTabBtn_clicked();
    QCOMPARE(update.count(), 2);
    // The recycle bin is kept as the web-disk page; offline it does not change the page shown.
    w.on_m_pushButtonOnlineSkyDriveRecycle_clicked();
    QCOMPARE(w.currentSkyDrivePage(), static_cast<QWidget *>(ui->RecyclePage));
    w.slotBackToOrderListFromSkyDrive();
    w.setOfflineState();
    w.on_onlineSkyDriveBtn_clicked();
    QCOMPARE(ui->onlineStackedWidget->currentWidget(), ui->onlineTaskPage);
    QCOMPARE(w.currentOnlinePage(), static_cast<QWidget *>(ui->RecyclePage));
    // Offline mode with the project web disk remembered: the same folder again, ending in "/".
    QSignalSpy path(&w, &MainWindow::signalSetPath_OfflineSkyDrive);
    ui->m_widgetOfflineSkyDrive->slotSetPath(QStringLiteral("/p/scenes/"));
    w.on_m_offlineSkyDriverBtn_clicked();
    w.on_offlineTabBtn_clicked();
    QCOMPARE(path.count(), 1);
    QCOMPARE(path.first().first().toString(), QStringLiteral("/p/scenes/"));
    QCOMPARE(ui->offlineProjectStackedWidget->currentWidget(), ui->offlineSkyDrivePage);
    // The drive list: request and remembered page.
    QSignalSpy drives(&w, &MainWindow::signalSendRequestMayaDrivers);
    w.slotBackToDriversList(QStringLiteral("P7"));
    QCOMPARE(drives.count(), 1);
    QCOMPARE(w.currentOfflinePage(), static_cast<QWidget *>(ui->offlineProjectDriversPage));
}

void tst_MainWindow::oneAnnouncementLeader()
{
    MainWindow w;
    firstLogin(w, *partners());
    Ui::MainWindow *ui = w.form();
    // Many switches in a row.
    for (int i = 0; i < 5; ++i) {
        w.on_onlineSkyDriveBtn_clicked();
        w.on_onlineTaskBtn_clicked();
        w.on_m_offlineJobListBtn_clicked();
        w.on_onlineTaskBtn_clicked();
    }
    FormOrderList_online *leader = ui->onlineTaskWidget;
    QCOMPARE(receiverCount(leader, SIGNAL(signalAnnounceTimerState(bool))), 1);  // the window only
    QCOMPARE(receiverCount(&w, SIGNAL(signalAnnounceTimerState(bool))), w.announcementPages().size() - 1);
    // The leader's strip pauses every other strip once, and not itself through the window.
    QSignalSpy relayed(&w, &MainWindow::signalAnnounceTimerState);
    emit leader->signalAnnounceTimerState(false);
    QCOMPARE(relayed.count(), 1);
    ui->onlineTaskWidget->announcementStrip()->slotAnnounceTimerState(true);
    ui->m_widgetOfflineJobTable->announcementStrip()->slotAnnounceTimerState(true);
    emit leader->signalAnnounceTimerState(false);
    QVERIFY(!ui->m_widgetOfflineJobTable->announcementStrip()->isScrolling());
    QVERIFY(ui->onlineTaskWidget->announcementStrip()->isScrolling());
}

void tst_MainWindow::coverReturnsToThePageUnderIt()
{
    MainWindow w;
    firstLogin(w, *partners());
    Ui::MainWindow *ui = w.form();
    emit ui->m_widgetOfflineJobTable->signalShowTransList();
    QCOMPARE(ui->mainStackedWidget->currentWidget(), ui->coverPage);
    QCOMPARE(ui->uploadDownloadStackedWidget->currentWidget(), ui->uploadingPage);
    w.on_transferCompleteTabBtn_clicked();
    QCOMPARE(ui->uploadDownloadStackedWidget->currentWidget(), ui->transferCompletePage);
    w.on_coverBtn_clicked();  // covering twice keeps the page under the cover
    ui->discoverBtn->click();
    QCOMPARE(ui->mainStackedWidget->currentWidget(), ui->onlinePage);
}

void tst_MainWindow::transferButtonStates()
{
    MainWindow w;
    firstLogin(w, *partners());
    Ui::MainWindow *ui = w.form();
    w.setPeriods(fastPeriods());
    QSignalSpy shown(&w, &MainWindow::signalShowTransBtn);
    QCOMPARE(w.transBtnState(), -1);
    QTRY_COMPARE_WITH_TIMEOUT(w.transBtnState(), 0, 20000);
    QCOMPARE(shown.count(), 1);
    QCOMPARE(shown.first().first().toInt(), 0);
    QVERIFY(ui->m_widgetOfflineJobTable->transListButton()->isHidden());
    partners()->tables.getFileDownloadTable()->addMsg(demoDownload(m_env->root(), QStringLiteral("a.png"), 11));
    QTRY_COMPARE_WITH_TIMEOUT(w.transBtnState(), 1, 20000);
    QCOMPARE(shown.count(), 2);
    QVERIFY(!ui->m_widgetOfflineJobTable->transListButton()->isHidden());
    QTest::qWait(50);
    QCOMPARE(shown.count(), 2);  // no change, no signal
    partners()->tables.getFileDownloadTable()->clearMsg();
    QTRY_COMPARE_WITH_TIMEOUT(w.transBtnState(), 0, 20000);
    QCOMPARE(shown.count(), 3);
}

// Hidden to the tray the window checks no transfer list; shown again it checks at once and
// goes on at its period.
void tst_MainWindow::transferListCheckOnlyWhileShown()
{
    MainWindow w;
    firstLogin(w, *partners());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(w.transListTimer().isActive());
    QTRY_COMPARE_WITH_TIMEOUT(w.transBtnState(), 0, 20000);
    w.form()->closeButton->click();
    QVERIFY(w.isHidden());
    QVERIFY(!w.transListTimer().isActive());
    QVERIFY(w.accountTimer().isActive());   // the account refresh is no screen check
    QSignalSpy shown(&w, &MainWindow::signalShowTransBtn);
    partners()->tables.getFileDownloadTable()->addMsg(demoDownload(m_env->root(), QStringLiteral("b.png"), 12));
    QTRY_COMPARE_WITH_TIMEOUT(partners()->tables.getFileDownloadTable()->getMsgList().size(), 1, 20000);
    QTest::qWait(50);   // five periods
    QCOMPARE(shown.count(), 0);
    w.show();
    QCOMPARE(w.transBtnState(), 1);
    QCOMPARE(shown.count(), 1);
    QVERIFY(w.transListTimer().isActive());
    partners()->tables.getFileDownloadTable()->clearMsg();
    QTRY_COMPARE_WITH_TIMEOUT(w.transBtnState(), 0, 20000);
}

void tst_MainWindow::announcementsReachEveryStrip()
{
    MainWindow w;
    firstLogin(w, *partners());
    const QByteArray body = R"({"total":2,"rows":[{"noticeId":1,"CONTENT":"维护通知","NOTICE_URL":"http://127.0.0.1/n1"},)"
                            R"({"noticeId":2,"CONTENT":"新功能"}]})";
    w.slotRecvAnnouncementData(buildReplyPacket(1, 0, 255, 5, 0, 0, body));
    for (WidgetAnnouncement *strip : w.findChildren<WidgetAnnouncement *>())
        QCOMPARE(strip->shownText(), QStringLiteral("维护通知"));
    w.slotRecvAnnouncementData(buildReplyPacket(2, 0, 255, 5, 0, 0, R"({"total":0,"rows":[]})"));
    QCOMPARE(w.form()->onlineTaskWidget->announcementStrip()->shownText(), QStringLiteral("暂无公告"));
    // Another state or command changes nothing.
    w.slotRecvAnnouncementData(buildReplyPacket(3, 0, 255, 5, 0, 1, body));
    QCOMPARE(w.form()->onlineTaskWidget->announcementStrip()->shownText(), QStringLiteral("暂无公告"));
    // An announcement named by no whole id is left out: the next one leads.
    w.slotRecvAnnouncementData(buildReplyPacket(5, 0, 255, 5, 0, 0,
                                                R"({"total":3,"rows":[{"noticeId":1.5,"CONTENT":"无号"},{"CONTENT":"也无号"},)"
                                                R"({"noticeId":3,"CONTENT":"有号"}]})"));
    QCOMPARE(w.form()->onlineTaskWidget->announcementStrip()->shownText(), QStringLiteral("有号"));
    w.slotRecvAccountData(buildReplyPacket(4, 0, 255, 6, 0, 0, R"({"balance":120.5,"fee_dj":20})"));
    QCOMPARE(w.form()->balanceLabel->text(), QStringLiteral("100.50"));
}

// An account reply that carries secrets shows its balance and leaves no secret on standard error
// or in the daily log.
void tst_MainWindow::accountReplyLogsNoSecret()
{
    MainWindow w;
    firstLogin(w, *partners());
    QTemporaryDir logs;
    FILE *echo = std::tmpfile();
    QVERIFY(echo);
    DailyLog::setEchoStream(echo);
    DailyLog::setDataFolder(logs.path());
    QVERIFY(DailyLog::openToday());
    const QtMessageHandler previous = qInstallMessageHandler(logMessageHandler);
    w.slotRecvAccountData(buildReplyPacket(4, 0, 255, 6, 0, 0,
        R"({"balance":120.5,"fee_dj":20,"password":"pw-1","sessionId":"sid-2","uuid":"uu-3","token":"tk-4",)"
        R"("code":"cd-5","sign":"sg-6","page":"http://h/p?u=a&token=qt-7"})"));
    CommonFunc::outputLog_Info(QStringLiteral(R"(收到{"uuid":"uu-3"})"));
    qInstallMessageHandler(previous);
    const QString logFile = DailyLog::currentFileName();
    DailyLog::close();
    DailyLog::setEchoStream(nullptr);
    std::fflush(echo);
    std::rewind(echo);
    QByteArray echoed;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, echo)) > 0;)
        echoed.append(buffer, int(n));
    std::fclose(echo);
    QFile file(logFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray logged = file.readAll();
    QCOMPARE(w.form()->balanceLabel->text(), QStringLiteral("100.50"));
    QVERIFY(echoed.contains(R"("balance":120.5)"));
    QVERIFY(logged.contains(R"({"uuid":"***"})"));
    for (const char *secret : {"pw-1", "sid-2", "uu-3", "tk-4", "cd-5", "sg-6", "qt-7"}) {
        QVERIFY2(!echoed.contains(secret), secret);
        QVERIFY2(!logged.contains(secret), secret);
    }
}

// The eight list pages carry a strip each; the announcements and the show step reach those eight
// and nothing else, however many rows a reply has.
void tst_MainWindow::announcementsGoToTheEightPages()
{
    MainWindow w;
    firstLogin(w, *partners());
    Ui_MainWindow *ui = w.form();
    const QList<QWidget *> pages = {ui->onlineTaskWidget, ui->m_widgetProjectTable, ui->m_widgetProjectOperate,
                                    ui->m_widgetProjectDrivers, ui->onlineSkyDrivePage, ui->m_widgetOfflineSkyDrive,
                                    ui->m_widgetOfflineJobTable, ui->m_widgetOfflineSkyDrive_result};
    QCOMPARE(receiverCount(&w, SIGNAL(signalSendAnnounceData(QList<QString>,QList<QString>,int))), 8);
    QCOMPARE(receiverCount(&w, SIGNAL(signalShowAnnouncement(int))), 8);
    const QList<WidgetAnnouncement *> strips = w.findChildren<WidgetAnnouncement *>();
    QCOMPARE(strips.size(), 8);
    for (WidgetAnnouncement *strip : strips) {
        int owners = 0;
        for (QWidget *page : pages)
            owners += page->isAncestorOf(strip) ? 1 : 0;
        QCOMPARE(owners, 1);
    }
    QJsonArray rows;
    for (int i = 0; i < 12; ++i)
        rows.append(QJsonObject{{QStringLiteral("noticeId"), i + 1}, {QStringLiteral("CONTENT"), QStringLiteral("公告%1").arg(i)}});
    const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("total"), 12}, {QStringLiteral("rows"), rows}})
                                .toJson(QJsonDocument::Compact);
    w.slotRecvAnnouncementData(buildReplyPacket(1, 0, 255, 5, 0, 0, body));
    for (WidgetAnnouncement *strip : strips)
        QCOMPARE(strip->shownText(), QStringLiteral("公告0"));
}

void tst_MainWindow::failedListenStillStartsTheRest()
{
    QTcpServer taken;
    QVERIFY(taken.listen(QHostAddress::LocalHost, 0));
    MainWindow w;
    w.setSendProcess(&partners()->send, &partners()->sendUp, &partners()->sendDown, &partners()->sendDisk);
    w.setTablesProcess(&partners()->tables);
    w.setPeriods(fastPeriods());
    w.setPluginPort(taken.serverPort());
    QSignalSpy finished(&w, &MainWindow::signalSendInitFinished);
    QSignalSpy arrange(&w, &MainWindow::signalSendTaskArrangeEnabled);
    w.initView(nullptr, QString(), 1, 7, false);
    QVERIFY(!w.tcpServer()->isListening());
    QVERIFY(w.accountTimer().isActive());
    QVERIFY(w.announcementTimer().isActive());
    QVERIFY(w.transListTimer().isActive());
    QCOMPARE(finished.count(), 1);
    QCOMPARE(arrange.count(), 1);
    // The notice is up without waiting, and goes when closed.
    QPointer<Dialog> notice = w.findChild<Dialog *>(QStringLiteral("noticeDialog"));
    QVERIFY(notice);
    QVERIFY(notice->isVisible());
    QVERIFY(notice->findChild<QWidget *>()->findChildren<QLabel *>().size() > 0);
    notice->close();
    QTRY_VERIFY_WITH_TIMEOUT(!notice, 20000);
}

// The port taken by another program: the notice stands over the middle of the window, where the
// window is first shown and where it is when shown.
void tst_MainWindow::portNoticeCentredOverTheWindow()
{
    QTcpServer taken;
    QVERIFY(taken.listen(QHostAddress::LocalHost, 0));
    MainWindow w;
    w.setTablesProcess(&partners()->tables);
    w.setPeriods(fastPeriods());
    w.setPluginPort(taken.serverPort());
    w.initView(nullptr, QString(), 1, 7, false);
    QPointer<Dialog> notice = w.findChild<Dialog *>(QStringLiteral("noticeDialog"));
    QVERIFY(notice && notice->isVisible());
    const auto offCentre = [&] {
        return (notice->frameGeometry().center() - w.frameGeometry().center()).manhattanLength();
    };
    QVERIFY2(offCentre() <= 2, qPrintable(QStringLiteral("notice %1,%2 window %3,%4")
                                              .arg(notice->x()).arg(notice->y()).arg(w.x()).arg(w.y())));
    const QString text = notice->findChild<QTextBrowser *>(QStringLiteral("textBrowser"))->toPlainText();
    QVERIFY2(text.startsWith(QStringLiteral("监听无法启动: ")) && text.size() > 8, qPrintable(text));
    w.move(w.x() + 37, w.y() + 23);
    w.show();
    QTRY_VERIFY_WITH_TIMEOUT(offCentre() <= 2, 5000);
    notice->close();
    QTRY_VERIFY_WITH_TIMEOUT(!notice, 5000);
}

void tst_MainWindow::pluginRefusalsShareOneNotice_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("reason");   // the log's detail, never shown
    QTest::addColumn<QString>("words");    // what the user reads instead
    QTest::newRow("too slow") << int(TcpClientSocket::RefusedIncomplete)
                              << QStringLiteral("任务数据接收太慢 length=67108865 received=0")
                              << QStringLiteral("任务数据没有完整送达（连接中断或超时）。");
    QTest::newRow("too large") << int(TcpClientSocket::RefusedTooLarge)
                               << QStringLiteral("任务过大：600.0 MB，单个任务最多 512.0 MB")
                               << QStringLiteral("任务太大，超过了客户端能接收的上限。");
    QTest::newRow("malformed") << int(TcpClientSocket::RefusedMalformed)
                               << QStringLiteral("任务数据不是JSON对象（3 字节）") << QStringLiteral("任务数据无法识别。");
    QTest::newRow("busy") << int(TcpClientSocket::RefusedBusy)
                          << QStringLiteral("同时接收的任务数据超过上限，请稍后再提交（本任务 64.0 MB）")
                          << QStringLiteral("同时提交的任务太多，客户端暂时接收不了。");
}

// Refusals in a burst: one notice, in the user's words, that counts them while it is open; the
// details go to the daily log only. Once it is closed the next refusal opens a new one.
void tst_MainWindow::pluginRefusalsShareOneNotice()
{
    QFETCH(int, kind);
    QFETCH(QString, reason);
    QFETCH(QString, words);
    QTemporaryDir logs;
    QVERIFY(logs.isValid());
    FILE *echo = std::tmpfile();
    QVERIFY(echo);
    DailyLog::setEchoStream(echo);
    DailyLog::setDataFolder(logs.path());
    QVERIFY(DailyLog::openToday());
    const QtMessageHandler previous = qInstallMessageHandler(logMessageHandler);
    auto restore = qScopeGuard([&] {
        qInstallMessageHandler(previous);
        DailyLog::close();
        DailyLog::setEchoStream(nullptr);
        std::fclose(echo);
    });
    MainWindow w;
    firstLogin(w, *partners());
    const auto notices = [&] {
        QList<Dialog *> open;
        for (Dialog *d : w.findChildren<Dialog *>(QStringLiteral("pluginRefusalNotice")))
            if (d->isVisible())
                open << d;
        return open;
    };
    const auto textOf = [](Dialog *d) {
        return d->findChild<QTextBrowser *>(QStringLiteral("textBrowser"))->toPlainText();
    };
    w.slotPluginJobRefused(reason, kind);
    QCOMPARE(notices().size(), 1);
    QVERIFY2(textOf(notices().first()).contains(words), qPrintable(textOf(notices().first())));
    QVERIFY(!textOf(notices().first()).contains(reason));
    for (int i = 0; i < 40; ++i)
        w.slotPluginJobRefused(reason, kind);
    QCOMPARE(notices().size(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(textOf(notices().first()).contains(QStringLiteral("41 次")), 5000);
    const QString counted = textOf(notices().first());
    QVERIFY2(counted.contains(words), qPrintable(counted));
    QVERIFY(!counted.contains(QStringLiteral("length=")));
    QPointer<Dialog> first = notices().first();
    first->close();
    QTRY_VERIFY_WITH_TIMEOUT(!first, 5000);
    w.slotPluginJobRefused(reason, kind);
    QCOMPARE(notices().size(), 1);
    QVERIFY(!textOf(notices().first()).contains(QStringLiteral("次")));
    QFile log(DailyLog::currentFileName());
    QVERIFY(log.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromLocal8Bit(log.readAll()).count(QStringLiteral("插件任务未被接收：") + reason), 42);
    notices().first()->close();
}

// Idle local connections that time out together (the port's clock moved past their time-out)
// leave one notice, not one each.
void tst_MainWindow::idleStormOpensOneNotice()
{
    MainWindow w;
    firstLogin(w, *partners());
    qint64 clock = 0;
    w.tcpServer()->setClock([&clock] { return clock; });
    constexpr int kIdle = 60;
    std::vector<std::unique_ptr<QTcpSocket>> idle;
    for (int i = 0; i < kIdle; ++i) {
        idle.push_back(std::make_unique<QTcpSocket>());
        idle.back()->connectToHost(QHostAddress::LocalHost, w.tcpServer()->serverPort());
        QVERIFY(idle.back()->waitForConnected(5000));
    }
    QTRY_COMPARE_WITH_TIMEOUT(w.tcpServer()->socketCount(), kIdle, 5000);
    clock += TcpClientSocket::kIdleTimeoutMs;
    w.tcpServer()->sweepIdle();
    QTRY_COMPARE_WITH_TIMEOUT(w.tcpServer()->socketCount(), 0, 5000);
    int open = 0;
    for (Dialog *d : w.findChildren<Dialog *>())
        open += d->isVisible() && d->objectName() != QLatin1String("mainPageDialog") ? 1 : 0;
    QCOMPARE(open, 1);
    QCOMPARE(w.findChildren<Dialog *>(QStringLiteral("pluginRefusalNotice")).size(), 1);
}

// The plug-ins connect to the port their settings name; the window listens on the same one.
void tst_MainWindow::pluginPortFollowsItsSetting()
{
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();
    platform::regWriteString(platform::RegHive::CurrentUser, CommonFunc::settingsKey(), QStringLiteral("PluginJobPort"),
                             QString::number(port));
    MainWindow w;
    w.initView(nullptr, QString(), 1, 7, false);
    QVERIFY(w.tcpServer()->isListening());
    QCOMPARE(w.tcpServer()->serverPort(), port);
}

void tst_MainWindow::hitTest_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("expected");
    const int W = 900, H = 630;
    QTest::newRow("outer column") << 0 << H / 2 << 0;
    QTest::newRow("left") << 1 << H / 2 << 10;
    QTest::newRow("left inner edge") << 4 << H / 2 << 10;
    QTest::newRow("inside") << 5 << H / 2 << 0;
    QTest::newRow("right") << W - 1 << H / 2 << 11;
    QTest::newRow("right outer") << W << H / 2 << 0;
    QTest::newRow("top") << W / 2 << 1 << 12;
    QTest::newRow("bottom") << W / 2 << H - 4 << 15;
    QTest::newRow("top-left") << 1 << 1 << 13;
    QTest::newRow("top-right") << W - 4 << 2 << 14;
    QTest::newRow("bottom-left") << 3 << H - 1 << 16;
    QTest::newRow("bottom-right") << W - 1 << H - 1 << 17;
    QTest::newRow("outer row") << W / 2 << 0 << 0;
}

void tst_MainWindow::hitTest()
{
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(int, expected);
    QCOMPARE(MainWindow::hitTest(x, y, 900, 630), expected);
}

void tst_MainWindow::closeHidesQuitAsksNothing()
{
    MainWindow w;
    firstLogin(w, *partners());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.form()->closeButton->click();
    QVERIFY(w.isHidden());
    QVERIFY(w.tcpServer()->isListening());
    QSignalSpy quit(&w, &MainWindow::signalQuit);
    QAction *quitAction = w.mainMenu()->actions().last();
    QCOMPARE(quitAction->text(), QStringLiteral("退出"));
    quitAction->trigger();
    QCOMPARE(quit.count(), 1);
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    w.setQuitting(true);
    w.show();
    QVERIFY(w.close());
    QVERIFY(!w.tcpServer()->isListening());
}

void tst_MainWindow::trayBalloonsWithoutTray()
{
    MainWindow w;
    // Before initView there is no tray icon; offscreen there is no tray: nothing crashes or waits.
    w.slotShowTrayMsg(110500);
    w.slotTrayIconShowMessage(QStringLiteral("x"));
    QSystemTrayIcon tray;
    w.setPluginPort(0);
    w.initView(&tray, QString(), 1, 7, false);
    w.slotShowTrayMsg(12);
    w.slotTrayIconShowMessage(QStringLiteral("y"));
}

void tst_MainWindow::messageBoxesAnswerTheirLastButton()
{
    MainWindow w;
    firstLogin(w, *partners());
    QSignalSpy charge(&w, &MainWindow::signalSendGetChargeLink);
    QSignalSpy override(&w, &MainWindow::signalUploadProjectFile_DoOverride);
    {
        ModalAnswer answers({0, -1, 0});
        // The box does not wait for its answer; each is answered before the next arrives.
        w.slotDialogShowMessage(QStringLiteral("提示"), QStringLiteral("余额不足"), QStringLiteral("充值"),
                                QStringLiteral("取消"), 0);
        QTRY_COMPARE_WITH_TIMEOUT(charge.count(), 1, 20000);
        w.slotDialogShowMessage(QStringLiteral("提示"), QStringLiteral("余额不足"), QStringLiteral("充值"),
                                QStringLiteral("取消"), 0);
        QTRY_COMPARE_WITH_TIMEOUT(answers.seen.size(), 2, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!w.findChild<Dialog *>(QStringLiteral("noticeDialog")), 20000);
        w.slotShowDialogAskOverride(QStringLiteral("a.max"), 1, QStringLiteral("/p"), QByteArray("{}"));
        QCOMPARE(answers.seen.size(), 3);
        QCOMPARE(answers.seen.at(2).text, QStringLiteral("此位置已经存在名称为“a.max”的文件，您要使用正在移动的文件来替换它吗？"));
    }
    QCOMPARE(charge.count(), 1);  // the closed box counts as its last button
    QCOMPARE(override.count(), 1);
    QCOMPARE(override.first().at(2).toInt(), 1);
    {
        ModalAnswer answers({-1});
        w.slotShowDialogAskOverride(QStringLiteral("d"), 0, QStringLiteral("/p"), QByteArray("{}"));
    }
    QCOMPARE(override.count(), 2);
    QCOMPARE(override.last().at(2).toInt(), 0);
    // Each box went with its answer.
    QCOMPARE(w.findChildren<Dialog *>(QString(), Qt::FindDirectChildrenOnly).size(),
             w.findChildren<Dialog *>(QString(), Qt::FindDirectChildrenOnly).size());
    QTest::qWait(1);
    const int boxes = w.findChildren<Dialog *>(QStringLiteral("noticeDialog")).size();
    QCOMPARE(boxes, 0);
}

// A burst of messages loses none: every notice has a box of its own (two sub-job cancel
// failures with the same title show both codes); only the very same message again (several jobs
// refused while offline) brings its open box forward instead of stacking copies.
void tst_MainWindow::burstsLoseNoNotice()
{
    MainWindow w;
    firstLogin(w, *partners());
    w.setOfflineState();
    for (int i = 0; i < 3; ++i)
        w.slotCommitJob(QByteArray("{}"), -1);
    w.slotDialogShowMessage1(QStringLiteral("提示"), QStringLiteral("取消失败，错误码：11"), QStringLiteral("知道了"), 1);
    w.slotDialogShowMessage1(QStringLiteral("提示"), QStringLiteral("取消失败，错误码：12"), QStringLiteral("知道了"), 1);
    const QList<Dialog *> boxes = w.findChildren<Dialog *>(QStringLiteral("noticeDialog"));
    QStringList texts;
    for (Dialog *box : boxes) {
        QVERIFY(box->isVisible());
        texts << box->findChild<QTextBrowser *>(QStringLiteral("textBrowser"))->toPlainText();
    }
    texts.sort();
    QCOMPARE(texts, (QStringList{QStringLiteral("取消失败，错误码：11"), QStringLiteral("取消失败，错误码：12"),
                                 QStringLiteral("网络发生故障，现在处于离线状态，订单提交失败！")}));
    for (Dialog *box : boxes)
        box->findChild<QPushButton *>(QStringLiteral("btn0"))->click();
    QTRY_VERIFY_WITH_TIMEOUT(!w.findChild<Dialog *>(QStringLiteral("noticeDialog")), 20000);
    // Once answered, the same message opens a box of its own again.
    w.slotDialogShowMessage1(QStringLiteral("提示"), QStringLiteral("取消失败，错误码：12"), QStringLiteral("知道了"), 1);
    QCOMPARE(w.findChildren<Dialog *>(QStringLiteral("noticeDialog")).size(), 1);
}

// A notice that opens while a question waits neither blocks the question nor is blocked by it:
// it stands beside it as a window of it, answerable, and neither covers the other. Once the
// question is answered, notices are modal again.
void tst_MainWindow::questionsStayInFrontOfNotices()
{
    MainWindow w;
    firstLogin(w, *partners());
    w.slotDialogShowMessage(QStringLiteral("提示"), QStringLiteral("余额不足"), QStringLiteral("充值"),
                            QStringLiteral("取消"), 1);
    const auto boxOf = [&w](const QString &text) -> Dialog * {
        for (Dialog *box : w.findChildren<Dialog *>(QStringLiteral("noticeDialog"))) {
            if (box->findChild<QTextBrowser *>()->toPlainText() == text)
                return box;
        }
        return nullptr;
    };
    QPointer<Dialog> question = boxOf(QStringLiteral("余额不足"));
    QVERIFY(question && question->isVisible() && question->isModal());
    w.slotDialogShowMessage1(QStringLiteral("提示"), QStringLiteral("订单已经成功提交！"), QStringLiteral("知道了"), 1);
    w.slotDialogShowMessage1(QStringLiteral("提示"), QStringLiteral("文件已提交！"), QStringLiteral("知道了"), 1);
    QPointer<Dialog> first = boxOf(QStringLiteral("订单已经成功提交！"));
    QPointer<Dialog> second = boxOf(QStringLiteral("文件已提交！"));
    QVERIFY(first && first->isVisible() && second && second->isVisible());
    for (Dialog *notice : {first.data(), second.data()}) {
        QVERIFY(!notice->isModal());
        QCOMPARE(notice->parentWidget(), static_cast<QWidget *>(question));
        QVERIFY(!notice->frameGeometry().intersects(question->frameGeometry()));
    }
    QVERIFY(!first->frameGeometry().intersects(second->frameGeometry()));
    // The question still takes the input, and so do the notices beside it.
    QCOMPARE(QApplication::activeModalWidget(), static_cast<QWidget *>(question));
    clickAsUser(first->findChild<QPushButton *>(QStringLiteral("btn0")));
    QVERIFY(!first || !first->isVisible());
    // Once answered, the question is let go: the notice left goes back to the window.
    clickAsUser(question->findChild<QPushButton *>(QStringLiteral("btn1")));
    QVERIFY(!question || !question->isVisible());
    QVERIFY(second->isVisible());
    QCOMPARE(second->parentWidget(), static_cast<QWidget *>(&w));
    clickAsUser(second->findChild<QPushButton *>(QStringLiteral("btn0")));
    QTRY_VERIFY(!boxOf(QStringLiteral("文件已提交！")));
    w.slotDialogShowMessage1(QStringLiteral("提示"), QStringLiteral("三"), QStringLiteral("知道了"), 1);
    QVERIFY(boxOf(QStringLiteral("三"))->isModal());
}

// A desktop without a system tray: closing the window minimises it (the task bar brings it
// back) instead of hiding it to a tray that is not there, and a tray message shows as the
// floating message. With a tray, closing hides as before.
void tst_MainWindow::desktopWithoutTray_data()
{
    QTest::addColumn<bool>("tray");
    QTest::newRow("no tray") << false;
    QTest::newRow("tray") << true;
}

void tst_MainWindow::desktopWithoutTray()
{
    QFETCH(bool, tray);
    platform::setSystemTrayProbe([tray] { return tray; });
    const auto restore = qScopeGuard([] { platform::setSystemTrayProbe([] { return true; }); });
    MainWindow w;
    firstLogin(w, *partners());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(!w.close());
    QCOMPARE(w.isVisible(), !tray);
    QCOMPARE(w.isMinimized(), !tray);
    const auto floating = [] {
        QStringList texts;
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (auto *page = top->findChild<FormFloatMessage *>(); page && top->isVisible())
                texts << page->message();
        }
        return texts;
    };
    const QStringList before = floating();
    w.slotTrayIconShowMessage(QStringLiteral("文件已经加入下载列表"));
    const QStringList after = floating();
    QCOMPARE(after.size() - before.size(), tray ? 0 : 1);
    QCOMPARE(after.contains(QStringLiteral("文件已经加入下载列表")), !tray);
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->findChild<FormFloatMessage *>())
            top->close();
    }
}

// A web address that nothing can open (no xdg-open on PATH) is shown in a box to copy, and the
// log gets one line without the address's query.
void tst_MainWindow::failedOpenShowsTheAddress()
{
    const QByteArray recorder = qgetenv("KORVANE_URL_RECORDER");
    const QByteArray path = qgetenv("PATH");
    qunsetenv("KORVANE_URL_RECORDER");
    QTemporaryDir empty;
    QVERIFY(empty.isValid());
    qputenv("PATH", QFile::encodeName(empty.path()));
    MainWindow w;
    firstLogin(w, *partners());
    QStringList warnings;
    {
        const LogCapture log(LogCapture::PassOn::None, [](QtMsgType type, const QMessageLogContext &, const QString &text) {
            return type == QtWarningMsg ? std::optional<QString>(text) : std::nullopt;
        });
        w.slotAnyIdea();
        warnings = log.lines();
    }
    qputenv("PATH", path);
    if (!recorder.isEmpty())
        qputenv("KORVANE_URL_RECORDER", recorder);
    auto *box = w.findChild<Dialog *>(QStringLiteral("openFailedDialog"));
    QVERIFY(box);
    QVERIFY(box->isVisible());
    const QString address = ClientSettings::webBaseUrl() + QStringLiteral("/client_feedback.htm");
    const QString text = box->findChild<QTextBrowser *>(QStringLiteral("textBrowser"))->toPlainText();
    QVERIFY2(text.endsWith(QLatin1Char('\n') + address), qPrintable(text));
    QCOMPARE(box->getTitle(), QStringLiteral("提示"));
    const QStringList failed = warnings.filter(QStringLiteral("xdg-open"));
    QCOMPARE(failed.size(), 1);
    QVERIFY(failed.first().contains(address));
    box->findChild<QPushButton *>(QStringLiteral("btn0"))->click();
    QTRY_VERIFY_WITH_TIMEOUT(!w.findChild<Dialog *>(QStringLiteral("openFailedDialog")), 20000);
}

// An opener that runs and finds no browser or file manager ("no method available", exit 3) is
// told to the user as a missing one is: a box with the address or the folder, once it has
// ended; the call itself never waits for it. A folder that nothing opens is told the same way.
void tst_MainWindow::openerThatFindsNothingIsTold_data()
{
    QTest::addColumn<bool>("folder");      // the result folder, else the feedback page
    QTest::addColumn<bool>("hasOpener");   // an xdg-open on PATH that exits 3, else none at all
    QTest::newRow("feedback page, opener finds no browser") << false << true;
    QTest::newRow("result folder, opener finds no file manager") << true << true;
    QTest::newRow("result folder, no opener") << true << false;
}

void tst_MainWindow::openerThatFindsNothingIsTold()
{
    QFETCH(bool, folder);
    QFETCH(bool, hasOpener);
    const QByteArray recorder = qgetenv("KORVANE_URL_RECORDER");
    const QByteArray path = qgetenv("PATH");
    auto restore = qScopeGuard([&] {
        qputenv("PATH", path);
        if (!recorder.isEmpty())
            qputenv("KORVANE_URL_RECORDER", recorder);
    });
    qunsetenv("KORVANE_URL_RECORDER");
    QTemporaryDir bin;
    QVERIFY(bin.isValid());
    if (hasOpener) {
        QFile script(bin.filePath(QStringLiteral("xdg-open")));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\necho \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n");
        script.close();
        QVERIFY(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    }
    // The shell of the script, and nothing else of the system's programs.
    qputenv("PATH", QFile::encodeName(bin.path()) + (hasOpener ? QByteArray(":/bin:/usr/bin") : QByteArray()));
    const QString results = m_env->root() + QStringLiteral("/results");
    platform::regWriteString(platform::RegHive::CurrentUser, CommonFunc::settingsKey(), QStringLiteral("ResultDir"), results);
    MainWindow w;
    firstLogin(w, *partners());
    w.show();
    if (folder)
        w.slotOpenResultDir();
    else
        w.slotAnyIdea();
    QTRY_VERIFY_WITH_TIMEOUT(w.findChild<Dialog *>(QStringLiteral("openFailedDialog")), 10000);
    auto *box = w.findChild<Dialog *>(QStringLiteral("openFailedDialog"));
    QVERIFY(box->isVisible());
    const QString text = box->findChild<QTextBrowser *>(QStringLiteral("textBrowser"))->toPlainText();
    const QString shown = folder ? results : ClientSettings::webBaseUrl() + QStringLiteral("/client_feedback.htm");
    QVERIFY2(text.contains(QLatin1Char('\n') + shown), qPrintable(text));
    box->findChild<QPushButton *>(QStringLiteral("btn0"))->click();
    QTRY_VERIFY_WITH_TIMEOUT(!w.findChild<Dialog *>(QStringLiteral("openFailedDialog")), 20000);
}

// "网络监测" runs ping itself (no terminal, no shell) and shows what it prints in a window of its
// own, whole on the screen even beside a main window at the screen's corner; a host that is not a
// plain name or address starts nothing; its close button ends the run and opening it again starts
// a new one.
void tst_MainWindow::networkCheckRunsPingInItsWindow()
{
    MainWindow w;
    firstLogin(w, *partners());
    w.show();
    const QRect screen = w.screen()->availableGeometry();
    w.move(screen.right() - 300, screen.bottom() - 200);
    auto setHost = [](const QString &host) {
        platform::regWriteString(platform::RegHive::CurrentUser, CommonFunc::settingsKey(), QStringLiteral("BusinessHost"), host);
    };
    setHost(QStringLiteral("-c1;touch /tmp/x"));
    w.slotNetPing_clicked();
    auto *dialog = w.findChild<Dialog *>(QStringLiteral("netCheckDialog"));
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->getTitle(), QStringLiteral("网络监测"));
    QVERIFY(dialog->width() >= 480 && dialog->height() >= 300);   // room for what ping prints
    QVERIFY(dialog->isWindow());
    QVERIFY(!dialog->isModal());
    // A dialog of the main window: the desktop keeps it in front of the window it belongs to.
    QCOMPARE(dialog->windowType(), Qt::Dialog);
    QCOMPARE(dialog->parentWidget(), &w);
    QVERIFY2(screen.contains(dialog->frameGeometry()), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(dialog->x()).arg(dialog->y())
                                                                     .arg(dialog->width()).arg(dialog->height())));
    auto *page = dialog->findChild<FormNetCheck *>();
    QVERIFY(!page->isRunning());
    QCOMPARE(page->output(), QStringLiteral("服务器地址不合法：-c1;touch /tmp/x"));
    w.move(screen.topLeft());

    setHost(QStringLiteral("127.0.0.1"));
    w.slotNetPing_clicked();
    QCOMPARE(page->output().split(QLatin1Char('\n')).first(), QStringLiteral("ping 127.0.0.1"));
    if (!screenshotDir().isEmpty()) {
        QTest::qWait(3500);
        QVERIFY(keepScreenshot(dialog, QStringLiteral("network-check.png")));
    }
    // Over the main window's middle when the screen has room.
    if (screen.contains(w.frameGeometry()))
        QVERIFY(qAbs(dialog->geometry().center().x() - w.geometry().center().x()) <= 1);
    // Closing the window ends the run, by its button or by the title bar's close.
    dialog->findChild<QPushButton *>(QStringLiteral("m_pbClose"))->click();
    QVERIFY(!dialog->isVisible());
    QVERIFY(!page->isRunning());
    w.slotNetPing_clicked();
    QVERIFY(dialog->isVisible());
    QVERIFY(page->isRunning());
    dialog->findChild<QPushButton *>(QStringLiteral("closeBtn"))->click();
    QVERIFY(!dialog->isVisible());
    QVERIFY(!page->isRunning());
}

QTEST_MAIN(tst_MainWindow)
#include "tst_MainWindow.moc"
