// Nothing of these is cut, in Chinese and in English: the opener's box shows the whole address to
// copy (no scroll bar, no line cut, the box on the screen), the transfer lists' collapse button
// lies wholly inside the main window at its smallest and a larger size, the Maya job window's
// workbook field shows its whole place-holder, and the order list's columns fit the window as it
// opens and maximised on a 1280 x 800 and a 1920 x 1080 screen (no side scroll bar, headers whole),
// as does the end of a text typed into its search box (the caret and the last letter) and every
// control of its tool row and announcement strip (the search box at least 114 x 28); the job
// windows' batch choice shows a batch name of the most digits the batch window takes.

#include "AddressOpener.h"
#include "ClientSettings.h"
#include "CommonFunc.h"
#include "Dialog.h"
#include "FormCreateMayaProjectJob.h"
#include "FormCreateProjectJob.h"
#include "FormOrderList_online.h"
#include "MainWindow.h"
#include "OperatorWindowRig.h"
#include "OrderListModel.h"
#include "ProjectMode.h"
#include "QtRegistry.h"
#include "Screenshots.h"
#include "TempEnv.h"
#include "TextChecks.h"
#include "ToolRowLooks.h"
#include "ui_MainWindow.h"

#include <QImage>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTranslator>
#include <QtTest>

namespace {

// What is cut of the opener's box showing `address`, empty when nothing: the text fits its box (no
// scroll bar is needed, no line is wider or lower than the box's view), and the box with its
// button lies on the screen, within 1280 x 800.
QString cutIn(Dialog *box, const QString &address, const QRect &screen)
{
    auto *browser = box->findChild<QTextBrowser *>(QStringLiteral("textBrowser"));
    auto *ok = box->findChild<QPushButton *>(QStringLiteral("btn0"));
    if (!browser || !ok)
        return QStringLiteral("no text or no button");
    QStringList cut;
    if (browser->toPlainText() != AddressOpener::failureText(address))
        cut << QStringLiteral("text: ") + browser->toPlainText();
    const QSize view = browser->viewport()->size();
    QTextDocument *text = browser->document();
    if (qRound(text->textWidth()) != view.width())
        cut << QStringLiteral("laid out for %1, shown in %2").arg(text->textWidth()).arg(view.width());
    if (browser->verticalScrollBar()->isVisible() || browser->verticalScrollBar()->maximum() > 0)
        cut << QStringLiteral("scroll bar");
    if (text->size().height() > view.height())
        cut << QStringLiteral("height %1 > %2").arg(text->size().height()).arg(view.height());
    if (text->idealWidth() > view.width())
        cut << QStringLiteral("width %1 > %2").arg(text->idealWidth()).arg(view.width());
    const QRect frame = box->frameGeometry();
    if (!screen.contains(frame) || frame.width() > 1280 || frame.height() > 800)
        cut << QStringLiteral("box %1,%2 %3x%4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height());
    // Nor does the box cut its own text or button.
    if (browser->viewport()->visibleRegion().boundingRect() != browser->viewport()->rect())
        cut << QStringLiteral("text cut by the box");
    if (!ok->isVisible() || ok->visibleRegion().boundingRect() != ok->rect())
        cut << QStringLiteral("button");
    return cut.join(QStringLiteral("; "));
}

// What hides the end of the box's text, empty when nothing: the caret after the last letter and
// that letter lie in the box's text area, in the part of the box its parents show, and under no
// other widget of its window.
QString endHiddenIn(QLineEdit *box)
{
    // Where the text stands in the box is settled as the box paints. The caret's rectangle
    // stands a few pixels out on each side of the caret's line.
    box->repaint();
    const int caret = box->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
    const int letter = box->fontMetrics().horizontalAdvance(box->text().right(1));
    QStyleOptionFrame option;
    option.initFrom(box);
    const QRect text = box->style()->subElementRect(QStyle::SE_LineEditContents, &option, box);
    const QRect end(caret - letter, text.top(), letter + 1, text.height());
    QStringList hidden;
    if (!text.contains(end))
        hidden << QStringLiteral("the end at %1..%2 beyond the text area %3..%4")
                      .arg(end.left()).arg(end.right()).arg(text.left()).arg(text.right());
    if (!(QRegion(end) - box->visibleRegion()).isEmpty())
        hidden << QStringLiteral("cut off by its parents");
    QWidget *window = box->window();
    const QRect inWindow(box->mapTo(window, end.topLeft()), end.size());
    for (QWidget *other : window->findChildren<QWidget *>()) {
        if (other == box || !other->isVisible() || other->window() != window || other->isAncestorOf(box) || box->isAncestorOf(other))
            continue;
        if (QRect(other->mapTo(window, QPoint(0, 0)), other->size()).intersects(inWindow))
            hidden << QStringLiteral("under %1").arg(other->objectName().isEmpty() ? QString::fromLatin1(other->metaObject()->className())
                                                                                  : other->objectName());
    }
    return hidden.join(QStringLiteral("; "));
}

// What of a row of controls is cut, covered or too narrow, empty when nothing: every widget shown
// in it lies wholly inside the row and under no other, a button and a combo box no narrower than
// their texts ask; a search box in it is at least 114 x 28 with its place-holder whole.
QString cutInRow(QWidget *row)
{
    QStringList cut;
    QList<QWidget *> shown;
    for (QWidget *w : row->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (w->isVisible())
            shown << w;
    }
    for (int i = 0; i < shown.size(); ++i) {
        QWidget *w = shown.at(i);
        const QString name = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
        if (!row->rect().contains(w->geometry()) || w->visibleRegion().boundingRect() != w->rect())
            cut << QStringLiteral("%1 cut at %2,%3 %4x%5").arg(name).arg(w->x()).arg(w->y()).arg(w->width()).arg(w->height());
        for (int j = i + 1; j < shown.size(); ++j) {
            if (shown.at(j)->geometry().intersects(w->geometry()))
                cut << QStringLiteral("%1 and %2 overlap").arg(name, shown.at(j)->objectName());
        }
        if ((qobject_cast<QPushButton *>(w) || qobject_cast<QComboBox *>(w)) && w->width() < w->sizeHint().width())
            cut << QStringLiteral("%1 %2 wide < %3").arg(name).arg(w->width()).arg(w->sizeHint().width());
        auto *box = qobject_cast<QLineEdit *>(w);
        if (!box)
            continue;
        if (box->width() < 114 || box->height() != 28)
            cut << QStringLiteral("%1 %2x%3").arg(name).arg(box->width()).arg(box->height());
        QStyleOptionFrame option;
        option.initFrom(box);
        const QRect text = box->style()->subElementRect(QStyle::SE_LineEditContents, &option, box);
        // A line edit keeps a 2-pixel margin on each side of its text.
        const int placeholder = box->fontMetrics().horizontalAdvance(box->placeholderText()) + 2 * 2;
        if (text.width() < placeholder)
            cut << QStringLiteral("place-holder %1 wide in %2").arg(placeholder).arg(text.width());
    }
    return cut.join(QStringLiteral("; "));
}

} // namespace

class tst_NothingCut : public QObject
{
    Q_OBJECT
private slots:
    void openerBoxShowsTheWholeAddress_data();
    void openerBoxShowsTheWholeAddress();
    void collapseButtonInsideTheWindow_data();
    void collapseButtonInsideTheWindow();
    void workbookPlaceholderWhole_data();
    void workbookPlaceholderWhole();
    void orderListWithoutSideScrollBar_data();
    void orderListWithoutSideScrollBar();
    void orderSearchShowsTheEndOfItsText_data();
    void orderSearchShowsTheEndOfItsText();
    void orderToolRowWhole_data();
    void orderToolRowWhole();
    void batchChoiceShowsAWholeName_data();
    void batchChoiceShowsAWholeName();

private:
    // Installs the English texts, or (for Chinese) nothing; false when they cannot be read.
    bool speak(bool english);
    // speak(), and the client's language setting to match, for a window that reads it.
    bool speakAsTheClient(bool english);
    QTranslator m_translator;
};

bool tst_NothingCut::speak(bool english)
{
    return ::speak(m_translator, english, QStringLiteral(KORVANE_QM));
}

bool tst_NothingCut::speakAsTheClient(bool english)
{
    if (english)
        platform::regWriteString(platform::RegHive::CurrentUser, CommonFunc::settingsKey(), QStringLiteral("Language"),
                                 QStringLiteral("en-us"));
    return speak(english);
}

void tst_NothingCut::openerBoxShowsTheWholeAddress_data()
{
    QTest::addColumn<bool>("english");
    QTest::addColumn<QString>("address");
    // The web pages' address as the token reply makes it, and a much longer one that cannot stand
    // on one line of the screen.
    const QString page = QStringLiteral("http://127.0.0.1:8080/client/login?u=demo&t=3f9a1c7e5b2d4f60a8c1e3b5d7f9a2c4"
                                        "e6b8d0f1a3c5e7b9d1f3a5c7e9b1d3f5&c=1111&r=myRenderOrderList");
    QString longer = QStringLiteral("https://127.0.0.1:8080/charge/pay.htm?order=XD20240301001");
    for (int i = 0; i < 12; ++i)
        longer += QStringLiteral("&item%1=%2").arg(i).arg(QStringLiteral("a1b2c3d4e5f6").repeated(2));
    QTest::newRow("Chinese, web page") << false << page;
    QTest::newRow("English, web page") << true << page;
    QTest::newRow("Chinese, longer than the screen") << false << longer;
    QTest::newRow("English, longer than the screen") << true << longer;
}

// Nothing opens the address (no xdg-open on PATH): the box offers it to copy, whole.
void tst_NothingCut::openerBoxShowsTheWholeAddress()
{
    QFETCH(bool, english);
    QFETCH(QString, address);
    QVERIFY(speak(english));
    const QByteArray recorder = qgetenv("KORVANE_URL_RECORDER");
    const QByteArray path = qgetenv("PATH");
    QTemporaryDir empty;
    QVERIFY(empty.isValid());
    auto restore = qScopeGuard([&] {
        qputenv("PATH", path);
        if (!recorder.isEmpty())
            qputenv("KORVANE_URL_RECORDER", recorder);
        QCoreApplication::removeTranslator(&m_translator);
    });
    qunsetenv("KORVANE_URL_RECORDER");
    qputenv("PATH", QFile::encodeName(empty.path()));

    // A window smaller than the screen, in its middle.
    QWidget window;
    const QRect screen = window.screen()->availableGeometry();
    window.resize(screen.size() * 4 / 5);
    window.move(screen.center() - window.rect().center());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const auto boxShowing = [&window](const QString &shown) -> Dialog * {
        if (AddressOpener::open(&window, shown))
            return nullptr;
        auto *box = window.findChild<Dialog *>(QStringLiteral("openFailedDialog"));
        return box && QTest::qWaitForWindowExposed(box) ? box : nullptr;
    };
    Dialog *box = boxShowing(address);
    QVERIFY(box);
    const QString shown = box->findChild<QTextBrowser *>(QStringLiteral("textBrowser"))->toPlainText();
    if (english)
        QVERIFY2(shown.startsWith(QStringLiteral("No browser could be opened.")), qPrintable(shown));
    QTRY_VERIFY2(cutIn(box, address, screen).isEmpty(), qPrintable(cutIn(box, address, screen)));
    box->findChild<QPushButton *>(QStringLiteral("btn0"))->click();
    QTRY_VERIFY_WITH_TIMEOUT(!window.findChild<Dialog *>(QStringLiteral("openFailedDialog")), 20000);

    // A later failure takes the open box over: it is sized anew for the other address, up from a
    // short one too, and stays on the screen.
    const QString feedback = QStringLiteral("http://127.0.0.1:8080/client_feedback.htm");
    box = boxShowing(feedback);
    QVERIFY(box);
    QTRY_VERIFY2(cutIn(box, feedback, screen).isEmpty(), qPrintable(cutIn(box, feedback, screen)));
    const QString other = address + (english ? QStringLiteral("&from=client&lang=en-us") : QStringLiteral("&from=client&lang=zh-cn"));
    QCOMPARE(boxShowing(other), box);
    QCOMPARE(window.findChildren<Dialog *>(QStringLiteral("openFailedDialog")).size(), 1);
    QTRY_VERIFY2(cutIn(box, other, screen).isEmpty(), qPrintable(cutIn(box, other, screen)));
    box->findChild<QPushButton *>(QStringLiteral("btn0"))->click();
    QTRY_VERIFY_WITH_TIMEOUT(!window.findChild<Dialog *>(QStringLiteral("openFailedDialog")), 20000);
}

void tst_NothingCut::collapseButtonInsideTheWindow_data()
{
    QTest::addColumn<bool>("english");
    QTest::addColumn<QSize>("size");
    QTest::newRow("Chinese, smallest") << false << QSize(900, 630);
    QTest::newRow("English, smallest") << true << QSize(900, 630);
    QTest::newRow("Chinese, wider") << false << QSize(1180, 760);
    QTest::newRow("English, wider") << true << QSize(1180, 760);
}

// The cover's collapse button, a picture at the bar's right end, shows whole inside the window's
// frame: neither the window's edge nor its one-pixel border cuts it.
void tst_NothingCut::collapseButtonInsideTheWindow()
{
    QFETCH(bool, english);
    QFETCH(QSize, size);
    TempEnv env;
    QVERIFY(speakAsTheClient(english));
    auto restore = qScopeGuard([&] { QCoreApplication::removeTranslator(&m_translator); });
    MainWindow w;
    Ui::MainWindow *ui = w.form();
    w.resize(size);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.size(), size);
    w.on_coverBtn_clicked();
    QPushButton *button = ui->discoverBtn;
    QTRY_VERIFY(button->isVisible());
    QCOMPARE(button->size(), QSize(67, 28));
    QCOMPARE(button->styleSheet().contains(QStringLiteral("英文版")), english);

    // Inside the central widget's border, and shown whole (no parent clips it).
    QWidget *central = ui->centralWidget;
    const QRect inside = central->rect().adjusted(1, 1, -1, -1);
    const QRect at(button->mapTo(central, QPoint(0, 0)), button->size());
    QVERIFY2(inside.contains(at), qPrintable(QStringLiteral("%1,%2 %3x%4 in %5x%6").arg(at.x()).arg(at.y())
                                                 .arg(at.width()).arg(at.height()).arg(central->width()).arg(central->height())));
    QCOMPARE(button->visibleRegion().boundingRect(), button->rect());
    // It stands off the window's right edge as far as the tabs stand off its left one, so its
    // right end shows and is not taken for the edge.
    const int tabsInset = ui->uploadingTabBtn->mapTo(central, QPoint(0, 0)).x() - inside.left();
    QVERIFY(tabsInset > 0);
    QCOMPARE(inside.right() - at.right(), tabsInset);
}

void tst_NothingCut::workbookPlaceholderWhole_data()
{
    QTest::addColumn<bool>("english");
    QTest::newRow("Chinese") << false;
    QTest::newRow("English") << true;
}

// The workbook field's place-holder ("Import from Excel" in English) reads whole in the window as
// it opens, before anything is typed.
void tst_NothingCut::workbookPlaceholderWhole()
{
    QFETCH(bool, english);
    QVERIFY(speak(english));
    auto restore = qScopeGuard([&] { QCoreApplication::removeTranslator(&m_translator); });
    FormCreateMayaProjectJob form;
    form.setFileId(1);   // as the window opens it: one scene, no manual parameters
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto *field = form.findChild<QLineEdit *>(QStringLiteral("m_lineEditExcelPath"));
    QVERIFY(field);
    QCOMPARE(field->placeholderText(), english ? QStringLiteral("Import from Excel") : QStringLiteral("从Excel导入"));
    // A line edit draws its text inside its frame and a small side margin on each end.
    QStyleOptionFrame option;
    option.initFrom(field);
    const QRect text = field->style()->subElementRect(QStyle::SE_LineEditContents, &option, field);
    const int needed = field->fontMetrics().horizontalAdvance(field->placeholderText()) + 2 * 2;
    QVERIFY2(text.width() >= needed, qPrintable(QStringLiteral("%1 < %2").arg(text.width()).arg(needed)));
    QVERIFY(keepScreenshot(&form, QStringLiteral("maya-workbook-field-%1.png").arg(english ? QStringLiteral("en-us") : QStringLiteral("zh-cn"))));
}

void tst_NothingCut::orderListWithoutSideScrollBar_data()
{
    QTest::addColumn<bool>("english");
    QTest::addColumn<QSize>("size");
    // The window opens at its smallest on every screen; maximised it takes a 1280 x 800 or a
    // 1920 x 1080 screen less a panel.
    const struct
    {
        const char *name;
        QSize size;
    } sizes[] = {{"as it opens", QSize(900, 630)}, {"1280x800", QSize(1280, 770)}, {"1920x1080", QSize(1920, 1050)}};
    for (const bool english : {false, true}) {
        for (const auto &size : sizes)
            QTest::addRow("%s, %s", english ? "English" : "Chinese", size.name) << english << size.size;
    }
}

// The order list's columns fit its view, a page of orders and its scroll bar in it: no scroll
// bar at the bottom, every header text whole.
void tst_NothingCut::orderListWithoutSideScrollBar()
{
    QFETCH(bool, english);
    QFETCH(QSize, size);
    TempEnv env;
    QVERIFY(speakAsTheClient(english));
    auto restore = qScopeGuard([&] { QCoreApplication::removeTranslator(&m_translator); });
    MainWindow w;
    auto *page = w.findChild<FormOrderList_online *>();
    QVERIFY(page);
    page->setUserType(1);   // a customer's own orders: the submitter column hidden
    QList<OrderMsg_c> orders;
    for (int i = 0; i < 30; ++i) {
        OrderMsg_c o;
        o.TRANS_ID = QStringLiteral("DD202403010%1").arg(i, 2, 10, QLatin1Char('0'));
        o.NAME = QStringLiteral("客厅效果图 %1").arg(i);
        o.onlineStage = 6;
        o.onlineStatus = 1;
        o.TOTAL_FRAME = 100;
        o.SUCCESS_FRAME = 40;
        o.NATURE_MONEY = 12.5;
        o.NICKNAME = QStringLiteral("演示用户");
        o.CREATE_TIME = QStringLiteral("2024-03-01 10:00:00");
        o.id = i + 1;
        orders << o;
    }
    page->slotRecvData(orders, 42, 1, 0, -1, QStringLiteral("2024-03-01"));
    w.resize(size);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.size(), size);
    auto *table = page->findChild<QTableView *>(QStringLiteral("m_tableWidget"));
    QVERIFY(table);
    QHeaderView *header = table->horizontalHeader();
    QTRY_VERIFY(table->verticalScrollBar()->isVisible());
    const auto cut = [&] {
        QStringList found;
        if (header->length() > table->viewport()->width())
            found << QStringLiteral("columns %1 wide in a view of %2").arg(header->length()).arg(table->viewport()->width());
        if (table->horizontalScrollBar()->maximum() > 0)
            found << QStringLiteral("scroll bar to %1").arg(table->horizontalScrollBar()->maximum());
        for (int c = 1; c < header->count(); ++c) {
            if (!header->isSectionHidden(c) && header->sectionSize(c) < header->sectionSizeHint(c))
                found << QStringLiteral("%1 %2 < %3").arg(table->model()->headerData(c, Qt::Horizontal).toString())
                             .arg(header->sectionSize(c)).arg(header->sectionSizeHint(c));
        }
        return found.join(QStringLiteral("; "));
    };
    QTRY_VERIFY2(cut().isEmpty(), qPrintable(cut()));
    QVERIFY(keepScreenshot(&w, QStringLiteral("order-list-%1-%2x%3.png")
                                   .arg(english ? QStringLiteral("en-us") : QStringLiteral("zh-cn")).arg(size.width())
                                   .arg(size.height())));
}

void tst_NothingCut::orderSearchShowsTheEndOfItsText_data()
{
    orderListWithoutSideScrollBar_data();
}

// 50 letters typed into the order list's search box, as many as it takes: the caret and the last
// letter show in the box, whatever the window's size and language (the tool row is wider than
// the smallest window leaves it; the box is what gives way).
void tst_NothingCut::orderSearchShowsTheEndOfItsText()
{
    QFETCH(bool, english);
    QFETCH(QSize, size);
    TempEnv env;
    QVERIFY(speakAsTheClient(english));
    auto restore = qScopeGuard([&] { QCoreApplication::removeTranslator(&m_translator); });
    MainWindow w;
    auto *page = w.findChild<FormOrderList_online *>();
    QVERIFY(page);
    page->setUserType(1);
    w.resize(size);
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QCOMPARE(w.size(), size);
    auto *box = page->findChild<QLineEdit *>(QStringLiteral("le_SearchContent"));
    QVERIFY(box && box->isVisible());
    box->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(box->hasFocus());
    const QString typed = QStringLiteral("abcdefghijklmnopqrstuvwxy").repeated(2);
    QTest::keyClicks(box, typed);
    QCOMPARE(box->text(), typed);
    settleLayouts();
    QVERIFY2(endHiddenIn(box).isEmpty(), qPrintable(endHiddenIn(box)));
    QVERIFY(keepScreenshot(&w, QStringLiteral("order-search-%1-%2x%3.png")
                                   .arg(english ? QStringLiteral("en-us") : QStringLiteral("zh-cn")).arg(size.width())
                                   .arg(size.height())));
}

void tst_NothingCut::orderToolRowWhole_data()
{
    orderListWithoutSideScrollBar_data();
}

// The order list's tool row as the window opens and maximised, in both languages: the search box
// at least its own 114 x 28 and nothing else of the row cut, covered or narrowed; the same of the
// announcement strip above it, which holds the transfer button.
void tst_NothingCut::orderToolRowWhole()
{
    QFETCH(bool, english);
    QFETCH(QSize, size);
    TempEnv env;
    QVERIFY(speakAsTheClient(english));
    auto restore = qScopeGuard([&] { QCoreApplication::removeTranslator(&m_translator); });
    MainWindow w;
    auto *page = w.findChild<FormOrderList_online *>();
    QVERIFY(page);
    page->setUserType(1);
    w.resize(size);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.size(), size);
    QCOMPARE(w.minimumSize(), QSize(900, 630));
    settleLayouts();
    auto *box = page->findChild<QLineEdit *>(QStringLiteral("le_SearchContent"));
    auto *transfers = page->findChild<QPushButton *>(QStringLiteral("m_pushButtonTransListCover"));
    QVERIFY(box && box->isVisible());
    QVERIFY(transfers && transfers->isVisible());
    for (QWidget *row : {box->parentWidget(), transfers->parentWidget()}) {
        printToolRow(qPrintable(row->objectName()), toolRowLooks(page, row, true));
        QVERIFY2(cutInRow(row).isEmpty(), qPrintable(cutInRow(row)));
    }
    QVERIFY(keepScreenshot(&w, QStringLiteral("order-tool-row-%1-%2x%3.png")
                                   .arg(english ? QStringLiteral("en-us") : QStringLiteral("zh-cn")).arg(size.width())
                                   .arg(size.height())));
}

QTEST_MAIN(tst_NothingCut)
void tst_NothingCut::batchChoiceShowsAWholeName_data()
{
    QTest::addColumn<bool>("english");
    QTest::addColumn<bool>("maya");
    for (const bool english : {false, true}) {
        QTest::addRow("%s, the Max job window", english ? "English" : "Chinese") << english << false;
        QTest::addRow("%s, the Maya job window", english ? "English" : "Chinese") << english << true;
    }
}

// Batch names are digits, up to 15 (the batch window's rule), and often differ only at their end:
// the job windows' choice, as the main window shows them with its looks, shows such a name whole.
void tst_NothingCut::batchChoiceShowsAWholeName()
{
    QFETCH(bool, english);
    QFETCH(bool, maya);
    QVERIFY(speak(english));
    auto restore = qScopeGuard([&] { QCoreApplication::removeTranslator(&m_translator); });
    OperatorWindow win;
    win.w.resize(1160, 720);
    win.w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&win.w));
    RecvProjectList_c project = win.tables.getProjectTable()->getProject(QStringLiteral("P1"));
    project.RENDER_TYPE = maya ? 1 : 2;
    win.w.slotCommitJob_offline(project, 55);
    QWidget *page = maya ? static_cast<QWidget *>(win.w.projectMode()->mayaJobWindow())
                         : static_cast<QWidget *>(win.w.findChild<FormCreateProjectJob *>());
    QVERIFY(page && page->isVisible());
    RecvProjectBatch_c first;
    first.id = 1;
    first.name = QStringLiteral("202403150000001");
    RecvProjectBatch_c widest = first;
    widest.id = 2;
    widest.name = QStringLiteral("888888888888888");
    const QList<RecvProjectBatch_c> batches{first, widest};
    // A batch just added: the last one is chosen.
    if (maya)
        win.w.projectMode()->mayaJobWindow()->slotGetProjectBatch(batches, false);
    else
        static_cast<FormCreateProjectJob *>(page)->slotGetProjectBatch(batches, false);
    QVERIFY(QTest::qWaitForWindowExposed(page->window()));
    auto *choice = page->findChild<QComboBox *>(QStringLiteral("m_comboBoxBatch"));
    QVERIFY(choice && choice->isVisible());
    settleLayouts();
    for (int i = 0; i < batches.size(); ++i) {
        const RecvProjectBatch_c &batch = batches.at(i);
        choice->setCurrentIndex(i);
        QStyleOptionComboBox option;
        option.initFrom(choice);
        option.editable = false;
        option.frame = true;
        option.currentText = choice->currentText();
        option.subControls = QStyle::SC_All;
        const QRect field = choice->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, choice);
        const int needed = choice->fontMetrics().horizontalAdvance(batch.name);
        QVERIFY2(field.width() >= needed, qPrintable(QStringLiteral("%1: %2 wide, shown in %3").arg(batch.name).arg(needed).arg(field.width())));
    }
    // Nor does it run under the button beside it, nor out of its window.
    auto *add = page->findChild<QPushButton *>(QStringLiteral("m_pushButtonAddBatch"));
    QVERIFY(add && add->isVisible());
    const QRect choiceAt(choice->mapTo(page->window(), QPoint(0, 0)), choice->size());
    const QRect addAt(add->mapTo(page->window(), QPoint(0, 0)), add->size());
    QVERIFY2(!choiceAt.intersects(addAt) && page->window()->rect().contains(choiceAt | addAt),
             qPrintable(QStringLiteral("choice %1,%2 %3x%4, button %5,%6 %7x%8").arg(choiceAt.x()).arg(choiceAt.y()).arg(choiceAt.width())
                            .arg(choiceAt.height()).arg(addAt.x()).arg(addAt.y()).arg(addAt.width()).arg(addAt.height())));
    // Its text clear of its picture (drawn at its left edge): the columns the text paints lie
    // right of every column the button paints without it.
    const QImage withText = add->grab().toImage();
    const QString text = add->text();
    add->setText(QString());
    const QImage bare = add->grab().toImage();
    add->setText(text);
    const QRgb background = bare.pixel(bare.width() - 1, bare.height() / 2);
    int pictureRight = -1;
    int textLeft = bare.width();
    for (int x = 0; x < bare.width(); ++x) {
        for (int y = 0; y < bare.height(); ++y) {
            if (bare.pixel(x, y) != background)
                pictureRight = x;
            if (withText.pixel(x, y) != bare.pixel(x, y))
                textLeft = qMin(textLeft, x);
        }
    }
    QVERIFY2(pictureRight >= 0 && textLeft > pictureRight,
             qPrintable(QStringLiteral("%1 from column %2, its picture to %3").arg(text).arg(textLeft).arg(pictureRight)));
    QVERIFY(keepScreenshot(page->window(), QStringLiteral("batch-choice-%1-%2.png")
                                               .arg(maya ? QStringLiteral("maya") : QStringLiteral("max"))
                                               .arg(english ? QStringLiteral("en-us") : QStringLiteral("zh-cn"))));
}

#include "tst_NothingCut.moc"
