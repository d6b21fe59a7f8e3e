// With Language "en-us" the login window and the logged-in main window (order list and transfer
// lists) show no Chinese of their own: every text a user sees on a widget is English. Only what the
// farm sends stays as sent; those places are listed one by one. With "zh-cn" the same screens keep
// their Chinese texts. In both, no style sheet on the way names a property Qt does not know, and no
// slot is named for a signal that nothing has.

#include "BusinessHandlers.h"
#include "CommonFunc.h"
#include "CoverStackedWidget.h"
#include "Dialog.h"
#include "FormFloatMessage.h"
#include "FormDownloading.h"
#include "FormTransferComplete.h"
#include "FormUploading.h"
#include "FormOrderList_online.h"
#include "FormSubJobList_online.h"
#include "FormSubJobPreview.h"
#include "LogCapture.h"
#include "LoginDlg.h"
#include "MainWindow.h"
#include "OrderListModel.h"
#include "QtRegistry.h"
#include "Screenshots.h"
#include "StackRig.h"
#include "StartUp.h"

#include <QAbstractButton>
#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QTranslator>
#include <QtTest>

namespace {

// Han, kana, hangul, CJK punctuation and full-width forms.
bool hasCjk(const QString &text)
{
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if ((u >= 0x2E80 && u <= 0x9FFF) || (u >= 0xAC00 && u <= 0xD7AF) || (u >= 0xF900 && u <= 0xFAFF)
            || (u >= 0xFE30 && u <= 0xFE4F) || (u >= 0xFF00 && u <= 0xFFEF))
            return true;
    }
    return false;
}

QString nameOf(const QObject *o)
{
    return o->objectName().isEmpty() ? QString::fromLatin1(o->metaObject()->className()) : o->objectName();
}

// The widget's name with its named ancestors: "FormOrderList_online/m_tableWidget".
QString pathOf(const QWidget *w, const QWidget *top)
{
    QStringList parts;
    for (const QWidget *p = w; p && p != top; p = p->parentWidget()) {
        if (!p->objectName().isEmpty() || p == w)
            parts.prepend(nameOf(p));
    }
    return parts.join(QLatin1Char('/'));
}

// Farm data, not texts of the client: a widget by object name, or a column of a view ("name:col").
struct Exceptions
{
    QStringList widgets;
    QStringList columns;
    bool widget(const QWidget *w) const
    {
        for (const QWidget *p = w; p; p = p->parentWidget()) {
            if (widgets.contains(p->objectName()))
                return true;
        }
        return false;
    }
    bool column(const QWidget *view, int col) const
    {
        return columns.contains(view->objectName() + QLatin1Char(':') + QString::number(col));
    }
};

// Every user-facing text of the visible widgets under top, "path [kind]: text".
QStringList visibleTexts(QWidget *top, const Exceptions &farm)
{
    QStringList out;
    auto add = [&out](const QWidget *w, const QWidget *topWidget, const char *kind, const QString &text) {
        if (!text.isEmpty())
            out << pathOf(w, topWidget) + QStringLiteral(" [") + QLatin1String(kind) + QStringLiteral("]: ") + text;
    };
    add(top, top, "window title", top->windowTitle());
    QList<QWidget *> widgets = top->findChildren<QWidget *>();
    widgets.prepend(top);
    for (QWidget *w : qAsConst(widgets)) {
        if (w != top && !w->isVisibleTo(top))
            continue;
        if (farm.widget(w))
            continue;
        add(w, top, "tooltip", w->toolTip());
        if (auto *label = qobject_cast<QLabel *>(w))
            add(w, top, "label", label->text());
        if (auto *button = qobject_cast<QAbstractButton *>(w)) {
            add(w, top, "button", button->text());
            if (auto *push = qobject_cast<QPushButton *>(w); push && push->menu()) {
                QList<QMenu *> menus{push->menu()};
                while (!menus.isEmpty()) {
                    QMenu *menu = menus.takeFirst();
                    for (QAction *a : menu->actions()) {
                        add(w, top, "menu", a->text());
                        if (a->menu())
                            menus << a->menu();
                    }
                }
            }
        }
        if (auto *edit = qobject_cast<QLineEdit *>(w))
            add(w, top, "placeholder", edit->placeholderText());
        if (auto *box = qobject_cast<QGroupBox *>(w))
            add(w, top, "group", box->title());
        if (auto *combo = qobject_cast<QComboBox *>(w)) {
            for (int i = 0; i < combo->count(); ++i)
                add(w, top, "item", combo->itemText(i));
        }
        if (auto *bar = qobject_cast<QTabBar *>(w)) {
            for (int i = 0; i < bar->count(); ++i) {
                add(w, top, "tab", bar->tabText(i));
                add(w, top, "tab tooltip", bar->tabToolTip(i));
            }
        }
        if (auto *tabs = qobject_cast<QTabWidget *>(w)) {
            for (int i = 0; i < tabs->count(); ++i)
                add(w, top, "tab", tabs->tabText(i));
        }
        // A header shares its table's model: the table reads both.
        if (auto *view = qobject_cast<QAbstractItemView *>(w); view && view->model() && !qobject_cast<QHeaderView *>(w)) {
            const QAbstractItemModel *m = view->model();
            for (int c = 0; c < m->columnCount(); ++c) {
                add(w, top, "header", m->headerData(c, Qt::Horizontal).toString());
                add(w, top, "header tooltip", m->headerData(c, Qt::Horizontal, Qt::ToolTipRole).toString());
                if (farm.column(view, c))
                    continue;
                for (int r = 0; r < m->rowCount(); ++r) {
                    add(w, top, "cell", m->index(r, c).data().toString());
                    add(w, top, "cell tooltip", m->index(r, c).data(Qt::ToolTipRole).toString());
                }
            }
        }
    }
    return out;
}

QStringList withCjk(const QStringList &texts)
{
    QStringList found;
    for (const QString &t : texts) {
        if (hasCjk(t.section(QStringLiteral("]: "), 1)))
            found << t;
    }
    return found;
}

// Whether a widget named name shows text as kind.
bool shows(const QStringList &texts, const QString &name, const char *kind, const QString &text)
{
    const QString tail = name + QStringLiteral(" [") + QLatin1String(kind) + QStringLiteral("]: ") + text;
    for (const QString &t : texts) {
        if (t == tail || t.endsWith(QLatin1Char('/') + tail))
            return true;
    }
    return false;
}

// Qt's complaints about style sheets and slot names, gathered while the walk runs.
std::optional<QString> styleWarning(QtMsgType, const QMessageLogContext &, const QString &message)
{
    // Qt reports them as debug output; a slot named for a signal no child has, as a warning.
    if (message.startsWith(QLatin1String("Unknown property")) || message.contains(QLatin1String("No matching signal")))
        return message;
    return std::nullopt;
}

// One row of every state each transfer list can show, and both finished states of the completed
// list as a Chinese run stored them.
void fillTransferLists(MainWindow *w)
{
    auto *uploads = w->findChild<FormUploading *>();
    auto *downloads = w->findChild<FormDownloading *>();
    auto *completed = w->findChild<FormTransferComplete *>();
    QVERIFY(uploads && downloads && completed);
    for (int state = UPLOAD_WAITING; state <= UPLOAD_FAILED; ++state) {
        FileUploadMsg_c m;
        m.localId = 7000 + state;
        m.uploadFileId = 7000 + state;
        m.status = state;
        m.error = state == UPLOAD_FAILED ? 12 : 0;
        m.filename = QStringLiteral("scene%1.max").arg(state);
        m.localpath = QStringLiteral("/nowhere/scene%1.max").arg(state);
        m.filesize = 1000;
        m.completeSize = 400;
        m.numtype = 1;
        m.farmId = 1;
        uploads->slotRecvNewData(m);
    }
    for (const int state : {DOWNLOAD_WAITING, DOWNLOAD_RECEIVING, DOWNLOAD_PAUSED, DOWNLOAD_FAILED, DOWNLOAD_AWAITING_HASH}) {
        FileDownloadMsg_c m;
        m.localId = 8000 + state;
        m.id = 8000 + state;
        m.status = state;
        m.error = state == DOWNLOAD_FAILED ? 500000 : 0;
        m.filename = QStringLiteral("frame%1.png").arg(state);
        m.localpath = QStringLiteral("/nowhere/frame%1.png").arg(state);
        m.filesize = 2000;
        m.completeSize = 500;
        m.farmId = 1;
        downloads->slotRecvNewData(m);
    }
    const char *finished[] = {"上传完成", "下载完成"};
    for (int i = 0; i < 2; ++i) {
        TransCompleteMsg_c m;
        m.localId = 9000 + i;
        m.filename = QStringLiteral("done%1.jpg").arg(i);
        m.filesize = 2048;
        m.status = QString::fromUtf8(finished[i]);
        m.completetime = QStringLiteral("2016-04-01 10:00:0%1").arg(i);
        completed->slotRecvNewData_append(m);
    }
}

void save(QWidget *w, const QString &language, const char *name)
{
    QVERIFY(keepScreenshot(w, QStringLiteral("%1-%2.png").arg(QLatin1String(name), language)));
}

// One order of every state text the order list can show (the states of finished orders are
// reckoned from their frame counts), in place of the farm's rows for one look.
QList<OrderMsg_c> ordersOfEveryState()
{
    struct State
    {
        int stage, status, result, total, ok, failed, cancelled;
    };
    const State states[] = {{1, 2, 1, 0, 0, 0, 0},  {1, 2, 3, 0, 0, 0, 0},   {2, 1, 0, 0, 0, 0, 0},
                            {2, 2, 1, 0, 0, 0, 0},  {2, 2, 2, 0, 0, 0, 0},   {2, 3, 0, 0, 0, 0, 0},
                            {3, 1, 0, 0, 0, 0, 0},  {3, 2, 2, 0, 0, 0, 0},   {5, 2, 1, 0, 0, 0, 0},
                            {6, 1, 0, 0, 0, 0, 0},  {6, 2, 1, 0, 0, 0, 0},   {6, 2, 2, 10, 0, 8, 2},
                            {6, 2, 2, 10, 5, 3, 0}, {7, 2, 1, 10, 10, 0, 0}, {7, 2, 1, 10, 0, 0, 10},
                            {7, 2, 1, 10, 0, 7, 3}, {7, 2, 1, 10, 4, 3, 3},  {7, 2, 1, 10, 2, 1, 0}};
    QList<OrderMsg_c> list;
    int n = 0;
    for (const State &s : states) {
        OrderMsg_c o;
        o.id = 6000 + n;
        o.TRANS_ID = QString::number(6000 + n);
        o.NAME = QStringLiteral("state-%1").arg(n++);
        o.onlineStage = s.stage;
        o.onlineStatus = s.status;
        o.onlineResult = s.result;
        o.TOTAL_FRAME = s.total;
        o.SUCCESS_FRAME = s.ok;
        o.FAILURE_FRAME = s.failed;
        o.CANCEL_FRAME = s.cancelled;
        o.CREATE_TIME = QStringLiteral("2016-04-01 09:30:00");
        list << o;
    }
    return list;
}

// The demo order's sub-job panel beside the order list, then the preview of a rendering frame.
void subJobsAndPreview(MainWindow *w, FormOrderList_online *orders, const QString &language, bool english,
                       const Exceptions &farm)
{
    int row = -1;
    for (int i = 0; i < orders->rows().size(); ++i) {
        if (orders->rows().at(i).order.TRANS_ID == QString::fromUtf8(farmbusiness::kDemoOrder))
            row = i;
    }
    QVERIFY(row >= 0);
    orders->slotCellClicked(row, 1);
    orders->on_m_pushButtonSubList_clicked();
    FormSubJobList_online *panel = orders->getSubJobListForm();
    QTRY_COMPARE_WITH_TIMEOUT(panel->rows().size(), 30, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(!panel->infoText().isEmpty(), 10000);
    QTest::qWait(100);
    const QStringList texts = visibleTexts(w, farm);
    save(w, language, "subjobs");
    if (english)
        QVERIFY2(withCjk(texts).isEmpty(), qPrintable(withCjk(texts).join(QLatin1Char('\n'))));
    int rendering = -1;
    for (int i = 0; i < panel->rows().size() && rendering < 0; ++i) {
        if (panel->rows().at(i).subJob.status == 0)
            rendering = i;
    }
    QVERIFY(rendering >= 0);
    panel->slotCellClicked(rendering, 2);
    panel->on_m_pushButtonPreView_clicked();
    FormSubJobPreview *preview = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((preview = [w] {
        for (FormSubJobPreview *p : w->findChildren<FormSubJobPreview *>()) {
            if (p->isVisible() && p->hasPicture())
                return p;
        }
        return static_cast<FormSubJobPreview *>(nullptr);
    }()) != nullptr, 20000);
    QTest::qWait(100);
    QWidget *dialog = preview->window();
    QCOMPARE(dialog->size(), QSize(500, 480));
    const QStringList previewTexts = visibleTexts(dialog, farm);
    save(dialog, language, "preview");
    if (english)
        QVERIFY2(withCjk(previewTexts).isEmpty(), qPrintable(withCjk(previewTexts).join(QLatin1Char('\n'))));
    dialog->hide();
    panel->slotReturnToMyTask();
    QVERIFY(!orders->isSubJobPanelShown());
}

} // namespace

class tst_EnglishScreens : public QObject
{
    Q_OBJECT

private slots:
    void screens_data();
    void screens();
};

void tst_EnglishScreens::screens_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("en-us") << QStringLiteral("en-us");
    QTest::newRow("zh-cn") << QStringLiteral("zh-cn");
}

void tst_EnglishScreens::screens()
{
    QFETCH(QString, language);
    const bool english = language == QLatin1String("en-us");
    // Everything goes on to the handler before.
    const LogCapture styleWarnings(LogCapture::PassOn::All, styleWarning);
    stackrig::LocalFarm rig;
    QTranslator translator;
    QCOMPARE(stackrig::useLanguage(language, translator), english);
    const auto removeTranslator = qScopeGuard([&translator] { QCoreApplication::removeTranslator(&translator); });

    // Farm data shown as sent: the user's nickname, the order names, the announcement tickers (not
    // the transfer button beside the order list's) and the messages.
    Exceptions farm;
    farm.widgets << QStringLiteral("userLabel") << QStringLiteral("WidgetAnnouncement");
    farm.columns << QStringLiteral("m_tableWidget:%1").arg(int(OrderListModel::ColName));
    // The message centre's type and text columns.
    farm.columns << QStringLiteral("tw:1") << QStringLiteral("tw:2");

    LoginDlg dlg;
    const auto shutdown = qScopeGuard([&dlg] { stackrig::shutDown(dlg); });
    QTRY_COMPARE_WITH_TIMEOUT(dlg.loginState(), int(LOGIN_STATE_CONNECTED), 40000);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    const QStringList loginTexts = visibleTexts(&dlg, farm);
    save(&dlg, language, "login");
    if (english) {
        QVERIFY2(withCjk(loginTexts).isEmpty(), qPrintable(withCjk(loginTexts).join(QLatin1Char('\n'))));
    }
    QVERIFY2(shows(loginTexts, QStringLiteral("m_lineEditPassWord"), "placeholder",
                   english ? QStringLiteral("Password") : QStringLiteral("密码")),
             qPrintable(loginTexts.join(QLatin1Char('\n'))));

    stackrig::loginAsDemo(dlg);
    if (QTest::currentTestFailed())
        return;
    MainWindow *w = dlg.mainWindow();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    auto *orders = w->findChild<FormOrderList_online *>();
    QVERIFY(orders);
    // The sub-job panel inside the page has widgets of the same names: the page's own are wanted.
    auto *table = orders->table();
    QVERIFY(table);
    QTRY_VERIFY_WITH_TIMEOUT(table->model()->rowCount() >= 2, 20000);
    // The order page's own summary, not the one of the sub-job panel inside it.
    QLabel *pageInfo = nullptr;
    for (QLabel *label : orders->findChildren<QLabel *>(QStringLiteral("m_labelPageInfo"))) {
        if (!label->parentWidget()->inherits("SubJobListBase") && !orders->getSubJobListForm()->isAncestorOf(label))
            pageInfo = label;
    }
    QVERIFY(pageInfo);
    const int rows = table->model()->rowCount();
    QCOMPARE(pageInfo->text(), english ? QStringLiteral("Records: %1, per page: 30, pages: 1").arg(rows)
                                       : QStringLiteral("共%1条记录，每页30条，共1页").arg(rows));
    const QStringList orderTexts = visibleTexts(w, farm);
    save(w, language, "orders");
    if (english)
        QVERIFY2(withCjk(orderTexts).isEmpty(), qPrintable(withCjk(orderTexts).join(QLatin1Char('\n'))));
    QVERIFY2(shows(orderTexts, QStringLiteral("m_tableWidget"), "header",
                   english ? QStringLiteral("Order name") : QStringLiteral("任务名")),
             qPrintable(orderTexts.join(QLatin1Char('\n'))));
    // Every state an order can be in, each in the user's language; then the farm's rows again.
    {
        QList<OrderMsg_c> farmRows;
        for (const OrderListRow_c &row : orders->rows())
            farmRows << row.order;
        const QList<OrderMsg_c> states = ordersOfEveryState();
        orders->slotRecvData(states, states.size(), 1, 0, -1, QStringLiteral("2016-04-01"));
        QCOMPARE(table->model()->rowCount(), states.size());
        const QStringList stateTexts = visibleTexts(w, farm);
        save(w, language, "order-states");
        if (english)
            QVERIFY2(withCjk(stateTexts).isEmpty(), qPrintable(withCjk(stateTexts).join(QLatin1Char('\n'))));
        for (const char *state : {"渲染成功", "任务异常", "渲染失败", "部分失败"}) {
            const QString shown = english ? QCoreApplication::translate("FormOrderList_online", state) : QString::fromUtf8(state);
            QVERIFY2(!english || shown != QString::fromUtf8(state), state);
            QVERIFY2(shows(stateTexts, QStringLiteral("m_tableWidget"), "cell", shown), qPrintable(shown));
        }
        orders->slotRecvData(farmRows, farmRows.size(), 1, 0, -1, QStringLiteral("2016-04-01"));
        QCOMPARE(table->model()->rowCount(), rows);
    }

    // As large as a maximised window on a 1600 x 1000 screen (a bare X server has no window manager
    // to maximise, the offscreen screen is smaller), the order names take the room.
    auto *orderTable = qobject_cast<QTableView *>(table);
    QVERIFY(orderTable);
    const int normalName = orderTable->horizontalHeader()->sectionSize(OrderListModel::ColName);
    const QRect normalGeometry = w->geometry();
    w->setGeometry(QRect(0, 0, 1600, 1000));
    QTRY_VERIFY_WITH_TIMEOUT(orderTable->horizontalHeader()->sectionSize(OrderListModel::ColName) > normalName + 200, 20000);
    QTest::qWait(100);
    save(w, language, "orders-maximised");
    w->setGeometry(normalGeometry);
    // Back to its width, give or take the vertical scroll bar: on a slow machine the rows' scroll
    // bar may come or go after the first width was read.
    const int scrollBar = orderTable->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, orderTable->verticalScrollBar());
    QTRY_VERIFY2_WITH_TIMEOUT(qAbs(orderTable->horizontalHeader()->sectionSize(OrderListModel::ColName) - normalName) <= scrollBar,
                              qPrintable(QStringLiteral("%1 against %2").arg(orderTable->horizontalHeader()->sectionSize(OrderListModel::ColName)).arg(normalName)),
                              20000);

    // The sub-job panel and the frame preview; the farm's sub-job texts (download state) as sent.
    Exceptions subJobFarm = farm;
    subJobFarm.columns << QStringLiteral("m_tableWidget:%1").arg(int(SubJobListModel::ColDownload));
    subJobsAndPreview(w, orders, language, english, subJobFarm);
    if (QTest::currentTestFailed())
        return;

    // The transfer lists, each tab in turn, with a row of every state.
    fillTransferLists(w);
    if (QTest::currentTestFailed())
        return;
    auto *cover = w->findChild<CoverStackedWidget *>(QStringLiteral("mainStackedWidget"));
    QVERIFY(cover);
    w->findChild<QPushButton *>(QStringLiteral("coverBtn"))->click();
    QWidget *coverPage = w->findChild<QWidget *>(QStringLiteral("coverPage"));
    QTRY_VERIFY_WITH_TIMEOUT(coverPage->isVisible(), 20000);
    const struct
    {
        const char *button;
        const char *english;
        const char *chinese;
    } tabs[] = {{"uploadingTabBtn", "Uploads", "上传中"},
                {"downloadingTabBtn", "Downloads", "下载中"},
                {"transferCompleteTabBtn", "Completed", "传输完成"}};
    for (const auto &tab : tabs) {
        auto *button = w->findChild<QPushButton *>(QLatin1String(tab.button));
        QVERIFY(button);
        QCOMPARE(button->text(), english ? QString::fromUtf8(tab.english) : QString::fromUtf8(tab.chinese));
        button->click();
        QTest::qWait(100);
        const QStringList texts = visibleTexts(coverPage, farm);
        save(w, language, tab.button);
        if (english)
            QVERIFY2(withCjk(texts).isEmpty(), qPrintable(withCjk(texts).join(QLatin1Char('\n'))));
    }

    // The tray's menu while logged in.
    QMenu *tray = dlg.trayMenu();
    QVERIFY(tray);
    QStringList trayTexts;
    for (const QAction *a : tray->actions())
        trayTexts << QStringLiteral("tray [menu]: ") + a->text();
    QVERIFY2(shows(trayTexts, QStringLiteral("tray"), "menu", english ? QStringLiteral("&Quit") : QStringLiteral("退出(&Q)")),
             qPrintable(trayTexts.join(QLatin1Char('\n'))));
    if (english)
        QVERIFY2(withCjk(trayTexts).isEmpty(), qPrintable(withCjk(trayTexts).join(QLatin1Char('\n'))));
    // The main menu with its drawn pictures.
    auto *mainMenu = w->findChild<QMenu *>(QStringLiteral("m_mainMenu"));
    QVERIFY(mainMenu);
    mainMenu->popup(w->mapToGlobal(QPoint(w->width() - 200, 50)));
    QVERIFY(QTest::qWaitForWindowExposed(mainMenu));
    save(mainMenu, language, "main-menu");
    mainMenu->hide();
    tray->popup(QPoint(200, 200));
    QVERIFY(QTest::qWaitForWindowExposed(tray));
    save(tray, language, "tray-menu");
    tray->hide();

    // The dialogs of the main menu, each shown in turn over the window.
    const struct
    {
        const char *name;
        void (MainWindow::*show)();
        const char *shows; // a text the dialog must show, in both languages
    } dialogs[] = {{"settings", &MainWindow::slotShowSettings, nullptr},
                   {"messages", &MainWindow::slotShowMessageCenter, nullptr},
                   {"about", &MainWindow::slotShowAbout, "V4.5.3.17"},
                   {"plugins", &MainWindow::slotShowPluginManageForm, nullptr}};
    for (const auto &d : dialogs) {
        // The dialog this step opens: not one already up (a notice), nor a pushed message that may
        // float over the window meanwhile.
        QSet<QWidget *> before;
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (top->isVisible())
                before.insert(top);
        }
        (w->*d.show)();
        QWidget *shown = nullptr;
        QTRY_VERIFY2_WITH_TIMEOUT((shown = [&before] {
            for (QWidget *top : QApplication::topLevelWidgets()) {
                if (top->isVisible() && !before.contains(top) && qobject_cast<Dialog *>(top)
                    && !top->findChild<FormFloatMessage *>())
                    return top;
            }
            return static_cast<QWidget *>(nullptr);
        }()) != nullptr, d.name, 20000);
        QVERIFY(QTest::qWaitForWindowExposed(shown));
        QTest::qWait(100);
        const QStringList texts = visibleTexts(shown, farm);
        save(shown, language, d.name);
        if (d.shows)
            QVERIFY2(texts.join(QLatin1Char('\n')).contains(QLatin1String(d.shows)), qPrintable(texts.join(QLatin1Char('\n'))));
        if (english)
            QVERIFY2(withCjk(texts).isEmpty(), qPrintable(QLatin1String(d.name) + QLatin1Char('\n') + withCjk(texts).join(QLatin1Char('\n'))));
        shown->hide();
    }
    const QStringList warned = styleWarnings.lines();
    QVERIFY2(warned.isEmpty(), qPrintable(warned.join(QLatin1Char('\n'))));
}

QTEST_MAIN(tst_EnglishScreens)
#include "tst_EnglishScreens.moc"
